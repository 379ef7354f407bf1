#include "prices/ExportSettings.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Options that tell the time frame they were read for: stop loss 10 + its position, take profit
// 20 + it, decimals 3.
TTimeFrameParams OptionsOf(TTimeFrame frame) {
    return {10 + TimeFrameIndex(frame), 20 + TimeFrameIndex(frame), 3};
}

TExportDetection Told(std::optional<TTimeFrame> frame, std::optional<int> decimals) {
    TExportDetection d;
    d.TimeFrame = frame;
    d.Decimals = decimals;
    d.Digits = decimals ? std::optional<int>(*decimals + 1) : std::nullopt;
    d.Instrument.Symbol = "EURUSD";
    d.TypicalMove = 0.0012;
    return d;
}

} // namespace

TEST(ExportSettings, TheGivenWinThenTheExportThenTheOptionsOfTheTimeFrameChosen) {
    constexpr auto F = TSettingSource::Flag, E = TSettingSource::Export, O = TSettingSource::Options;
    const struct {
        const char* Name;
        TExportDetection Detected;
        TGivenSettings Given;
        TTimeFrame TimeFrame;
        int Decimals, StopLoss, TakeProfit;
        TSettingSource TimeFrameFrom, DecimalsFrom, StopLossFrom, TakeProfitFrom;
    } cases[] = {
        {"the export tells both", Told(TTimeFrame::H1, 4), {}, TTimeFrame::H1, 4, 13, 23, E, E, O, O},
        {"the export tells nothing",
         Told(std::nullopt, std::nullopt),
         {},
         TTimeFrame::M15,
         3,
         11,
         21,
         O,
         O,
         O,
         O},
        {"a given time frame brings its own distances",
         Told(TTimeFrame::H1, 2),
         {TTimeFrame::D1, std::nullopt, std::nullopt, std::nullopt},
         TTimeFrame::D1,
         2,
         15,
         25,
         F,
         E,
         O,
         O},
        {"everything given",
         Told(TTimeFrame::H1, 4),
         {TTimeFrame::M5, 1, 500, 700},
         TTimeFrame::M5,
         1,
         500,
         700,
         F,
         F,
         F,
         F},
        {"distances given alone",
         Told(TTimeFrame::H4, 4),
         {std::nullopt, std::nullopt, 5, std::nullopt},
         TTimeFrame::H4,
         4,
         5,
         24,
         E,
         E,
         F,
         O},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TExportSettings s = ResolveExportSettings("/x/EURUSD60.csv", c.Detected, c.Given, OptionsOf);
        EXPECT_EQ(s.TimeFrame, c.TimeFrame);
        EXPECT_EQ(s.Decimals, c.Decimals);
        EXPECT_EQ(s.StopLoss, c.StopLoss);
        EXPECT_EQ(s.TakeProfit, c.TakeProfit);
        EXPECT_EQ(s.TimeFrameFrom, c.TimeFrameFrom);
        EXPECT_EQ(s.DecimalsFrom, c.DecimalsFrom);
        EXPECT_EQ(s.StopLossFrom, c.StopLossFrom);
        EXPECT_EQ(s.TakeProfitFrom, c.TakeProfitFrom);
        EXPECT_EQ(s.File, "/x/EURUSD60.csv");
        EXPECT_EQ(s.Instrument, "EURUSD");
        EXPECT_TRUE(s.ExportRead);
        EXPECT_EQ(s.TimeFrameDetected, c.Detected.TimeFrame.has_value());
    }
}

TEST(ExportSettings, AWorkspaceKeepsItsOwnTimeFrameWhenTheExportTellsNone) {
    const TExportSettings s =
        ResolveExportSettings("prices.csv", Told(std::nullopt, 4), {}, OptionsOf, TTimeFrame::W1);
    EXPECT_EQ(s.TimeFrame, TTimeFrame::W1);
    EXPECT_EQ(s.StopLoss, 16);
}
