/*
 * Checks how an export's settings are chosen: time frame, decimals, stop loss, take profit and
 * cost, each with the source it came from. ResolveExportSettings takes the path, the detection,
 * the settings given by flags, a per-time-frame options function, a default time frame and an
 * instrument-section lookup. The tests pass small functions for the last two so that each source
 * shows in the results. Flags beat fitting, fitting beats the instrument section, the section
 * beats the export, and the export beats options or built-in values. Fitted distances are also
 * checked against the median-move rule, worked out apart from the program.
 */
#include "prices/ExportSettings.h"

#include "base/LineList.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::TTempDir;

namespace {

// Options that tell the time frame they were read for: stop loss 10 + its position, take profit
// 20 + it, decimals 3.
TTimeFrameParams OptionsOf(TTimeFrame frame) {
    // The stop loss encodes which time frame's options were used. H1 gives 13 and 23 (index 3),
    // M15 gives 11 (index 1), D1 gives 15, H4 gives 14 and W1 gives 16. The 3 decimals show up
    // only when the export tells no decimals.
    return {10 + TimeFrameIndex(frame), 20 + TimeFrameIndex(frame), 3};
}

// Digits are always one more than the decimals, for example 4 decimals with 5 digits.
// TimeFrameFrom is left at its default, and the one test that needs it sets it afterwards.
TExportDetection Told(std::optional<TTimeFrame> frame, std::optional<int> decimals) {
    TExportDetection d;
    d.TimeFrame = frame;
    d.Decimals = decimals;
    d.Digits = decimals ? std::optional<int>(*decimals + 1) : std::nullopt;
    d.Instrument.Symbol = "EURUSD";
    d.TypicalMove = 0.0012;
    return d;
}

// A section lookup that finds nothing for any name, so no instrument settings take part.
std::optional<TInstrumentSettings> NoSection(const std::string&) {
    return std::nullopt;
}

} // namespace

// When the export tells nothing, the frame is DefaultTimeFrame, reported as coming from options,
// and that frame's options give 11 and 21. A given D1 uses D1's options (15 and 25) rather than
// the detected H1's. A stop loss given alone leaves the take profit to the export's H4 options
// (24).
TEST(ExportSettings, TheGivenWinThenTheExportThenTheOptionsOfTheTimeFrameChosen) {
    TTempDir dir;
    dir.Write("SYS", "[Main]\r\n");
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
        const TExportSettings s = ResolveExportSettings("/x/EURUSD60.csv", c.Detected, c.Given, OptionsOf,
                                                        DefaultTimeFrame, NoSection);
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
        // TimeFrameDetected records only whether the export told a frame, even when a flag
        // overrode it.
        EXPECT_EQ(s.TimeFrameDetected, c.Detected.TimeFrame.has_value());
    }
}

// The workspace's W1 is passed as the default frame, so W1 is used and its options give 10 + 6 =
// 16.
TEST(ExportSettings, AWorkspaceKeepsItsOwnTimeFrameWhenTheExportTellsNone) {
    const TExportSettings s =
        ResolveExportSettings("prices.csv", Told(std::nullopt, 4), {}, OptionsOf, TTimeFrame::W1, NoSection);
    EXPECT_EQ(s.TimeFrame, TTimeFrame::W1);
    EXPECT_EQ(s.StopLoss, 16);
}

// The section is named EURUSD so that it matches the file's symbol. Its stop loss is set at index
// 3 (H1), but its take profit only at index 4 (H4). The H1 take profit therefore falls through to
// the built-in 70.
TEST(ExportSettings, TheInstrumentComesBeforeTheExportAndTheOptionsAndFittingBeforeTheInstrument) {
    TTempDir dir; // no options file: what the options give are the built-in values
    TInstrumentSettings gold;
    gold.Name = "EURUSD";
    gold.Decimals = 2;
    gold.StopLoss[3] = 500;
    gold.TakeProfit[4] = 900; // another time frame's
    gold.Cost = 30;
    const auto section = [&gold](const std::string& name) {
        return name == "EURUSD" ? std::optional<TInstrumentSettings>(gold) : std::nullopt;
    };
    constexpr auto F = TSettingSource::Flag, I = TSettingSource::Instrument, D = TSettingSource::Defaults,
                   T = TSettingSource::Fitted, E = TSettingSource::Export;
    TExportDetection told = Told(TTimeFrame::H1, 4);
    told.TimeFrameFrom = TTimeFrameClue::Timestamps;
    // At 2 decimals the median 4.13 is 413 pips. Twice that gives a stop loss of 826, and 1.4 ×
    // 826 = 1156.4 rounds up to a take profit of 1157.
    told.HoldMoveMedian = 4.13; // a fitted stop loss of 826 pips at 2 decimals, take profit 1157
    TGivenSettings fit;
    fit.FitDistances = true;
    TGivenSettings fitWithStop = fit;
    fitWithStop.StopLoss = 40;
    TGivenSettings cost;
    // A given cost of zero still counts as given: its source is Flag, not the section's 30.
    cost.Cost = 0;
    const struct {
        const char* Name;
        TGivenSettings Given;
        int Decimals, StopLoss, TakeProfit;
        double Cost;
        TSettingSource DecimalsFrom, StopLossFrom, TakeProfitFrom, CostFrom;
    } cases[] = {
        {"the section", {}, 2, 500, 70, 30, I, I, D, I},
        {"fitted", fit, 2, 826, 1157, 30, I, T, T, I},
        {"a flag beats the fit", fitWithStop, 2, 40, 1157, 30, I, F, T, I},
        {"a cost of 0 given", cost, 2, 500, 70, 0, I, I, D, F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TExportSettings s = ResolveExportSettings("EURUSD60.csv", told, c.Given, DefaultTimeFrameParams,
                                                        DefaultTimeFrame, section);
        EXPECT_EQ(s.TimeFrameFrom, E);
        EXPECT_EQ(s.TimeFrameToldBy, TTimeFrameClue::Timestamps);
        EXPECT_EQ(s.Decimals, c.Decimals);
        EXPECT_EQ(s.StopLoss, c.StopLoss);
        EXPECT_EQ(s.TakeProfit, c.TakeProfit);
        EXPECT_EQ(s.Cost, c.Cost);
        EXPECT_EQ(s.DecimalsFrom, c.DecimalsFrom);
        EXPECT_EQ(s.StopLossFrom, c.StopLossFrom);
        EXPECT_EQ(s.TakeProfitFrom, c.TakeProfitFrom);
        EXPECT_EQ(s.CostFrom, c.CostFrom);
    }
    // Another instrument has no section: the export, then the built-in values, and no cost.
    const TExportSettings other = ResolveExportSettings("GBPUSD60.csv", Told(TTimeFrame::H1, 4), {}, nullptr,
                                                        DefaultTimeFrame, NoSection);
    EXPECT_EQ(other.StopLoss, 50);
    EXPECT_EQ(other.StopLossFrom, D);
    EXPECT_EQ(other.Cost, 0);
    EXPECT_EQ(other.CostFrom, D);
    // With an options file they are the options'.
    dir.Write("SYS", "[Main]\r\nStopLoss3=44\r\n");
    // Only StopLoss3 is written, yet the take profit's source also becomes Options: once the file
    // exists, both distances come from it.
    const TExportSettings withOptions = ResolveExportSettings("GBPUSD60.csv", Told(TTimeFrame::H1, 4), {},
                                                              nullptr, DefaultTimeFrame, NoSection);
    EXPECT_EQ(withOptions.StopLoss, 44);
    EXPECT_EQ(withOptions.StopLossFrom, TSettingSource::Options);
    EXPECT_EQ(withOptions.TakeProfitFrom, TSettingSource::Options);
}

namespace {

// The closes of an export by a plain reading of its sixth field, oldest first.
std::vector<double> ClosesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<double> closes;
    std::string line;
    while (std::getline(in, line)) {
        for (char& c : line)
            if (c == '\t') c = ',';
        std::stringstream fields(line);
        std::string field;
        // Tabs were turned into commas first, so tab exports split the same way. The loop stops at
        // the sixth field, or at the last field of a shorter line, and that field is the close.
        for (int i = 0; i < 6 && std::getline(fields, field, ','); ++i) {
        }
        // Lines whose field is not a number, such as a header, are skipped. stod also takes a
        // leading number and ignores any text after it.
        try {
            closes.push_back(std::stod(field));
        } catch (const std::exception&) {
        }
    }
    return closes;
}

// Each close is written in fixed form with the given number of digits, so 1.0986 at 5 digits
// becomes "1.09860" and the written digits match the fixture's.
TLineList LinesOf(const std::vector<double>& closes, int digits) {
    TLineList lines;
    for (double c : closes) {
        std::ostringstream text;
        text.setf(std::ios::fixed);
        text.precision(digits);
        text << c;
        lines.Add(text.str());
    }
    return lines;
}

} // namespace

// At 4 decimals, EURUSD60's median of 0.002615 is 26.15 pips. Twice that is 52.3, which rounds up
// to a stop loss of 53, and 1.4 × 53 = 74.2 rounds up to 75.
TEST(ExportSettings, FittedDistancesFollowTheRule) {
    // Worked out apart from the program over the fixtures: the median of |close[t+10] - close[t]|
    // over the last 500 rows, twice it in pips rounded up, the take profit 1.4 times that.
    const struct {
        const char* Fixture;
        int Digits, Decimals, StopLoss, TakeProfit;
    } fixtures[] = {
        {"XAUUSD_H1.csv", 2, 2, 826, 1157},       // median 4.13
        {"backtest_eurusd_60.csv", 5, 4, 43, 61}, // median 0.00215
        {"EURUSD60.csv", 5, 4, 53, 75},           // median 0.002615
        {"USDJPY1440.csv", 3, 2, 442, 619},       // median 2.2095
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.Fixture);
        const std::vector<double> closes = ClosesOf(DataFile(f.Fixture));
        ASSERT_GT(closes.size(), 20u);
        const TExportDetection d = DetectFromRows(f.Fixture, LinesOf(closes, f.Digits), {});
        const auto fitted = FitDistances(d.HoldMoveMedian, f.Decimals);
        ASSERT_TRUE(fitted.has_value());
        EXPECT_EQ(fitted->StopLoss, f.StopLoss);
        EXPECT_EQ(fitted->TakeProfit, f.TakeProfit);
    }

    // A series longer than 500 rows: only the last 500 count. Rows before them move ten times as
    // much, so that taking them would show.
    std::vector<double> series;
    double price = 1.2;
    for (int i = 0; i < 900; ++i) {
        // (i × 7919) mod 23 − 11 lies in −11..11. It is scaled by 0.001 for the first 400 rows and
        // by 0.0001 after, and each price is rounded to 5 decimals. The last 500 rows are rows 400
        // to 899, all of them small steps.
        const double step = ((i * 7919) % 23 - 11) * (i < 400 ? 0.001 : 0.0001);
        price += step;
        series.push_back(std::round(price * 1e5) / 1e5);
    }
    std::vector<double> moves;
    // t runs from 400 to 889, giving 490 moves. With an even count, the median is the mean of the
    // middle two, at indices 244 and 245.
    for (std::size_t t = series.size() - 500; t + 10 < series.size(); ++t)
        moves.push_back(std::fabs(series[t + 10] - series[t]));
    std::sort(moves.begin(), moves.end());
    const double median = (moves[moves.size() / 2 - 1] + moves[moves.size() / 2]) / 2;
    // Twice the median in pips at 4 decimals, rounded up. The 1e-6 keeps a product that should be
    // whole but lands just above it from going up one more.
    const int stop = static_cast<int>(std::ceil(2 * median * 1e4 - 1e-6));
    const TExportDetection d = DetectFromRows("x.csv", LinesOf(series, 5), {});
    ASSERT_TRUE(d.HoldMoveMedian.has_value());
    EXPECT_NEAR(*d.HoldMoveMedian, median, 1e-12);
    EXPECT_EQ(FitDistances(d.HoldMoveMedian, 4)->StopLoss, stop);
    EXPECT_EQ(FitDistances(d.HoldMoveMedian, 4)->TakeProfit, static_cast<int>(std::ceil(1.4 * stop - 1e-6)));
    // Ten rows or fewer hold no move over ten rows.
    EXPECT_FALSE(DetectFromRows("x.csv", LinesOf({1.1, 1.2, 1.3}, 5), {}).HoldMoveMedian.has_value());
}
