/*
 * Tests the warnings raised when an export's resolved settings fit its prices badly. A warning
 * comes when the stop loss or take profit lies below the median move from one row to the next,
 * when the take profit lies beyond 95 in 100 of the moves over the rows a trade is held, or when
 * the time frame in the file name disagrees with the spacing of the rows. KindsOf reduces the
 * warnings to their kinds for comparison, and SettingsFitWarnings gives their texts.
 * SettingsOfFixture reads a data file and resolves its settings with no options file and no
 * instrument settings, so the defaults or fitted distances come from the data alone.
 */
#include "prices/SettingsWarnings.h"
#include "prices/PriceExport.h"
#include "prices/PriceFileReaders.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::TTempDir;

namespace {

// Keeps only the kinds, in the order SettingsWarningsOf returns them, so a case compares as one
// vector.
std::vector<TSettingsWarningKind> KindsOf(const TExportSettings& s) {
    std::vector<TSettingsWarningKind> kinds;
    for (const TSettingsWarning& w : SettingsWarningsOf(s))
        kinds.push_back(w.Kind);
    return kinds;
}

// An export's settings as the workspace resolves them, with no options file and no sections.
TExportSettings SettingsOfFixture(const std::string& fixture, const TGivenSettings& given = {}) {
    // The fixture is read first for its detection, and ResolveExportSettings then takes the same
    // path alongside that detection.
    const TPriceExport read = ReadPriceExportFile(DataFile(fixture), TColumnPrompt::NobodyToAsk);
    // The lookup returns no instrument settings for any name, so only the defaults and the given
    // settings apply.
    return ResolveExportSettings(DataFile(fixture), read.Detection, given, nullptr, DefaultTimeFrame,
                                 [](const std::string&) { return std::optional<TInstrumentSettings>(); });
}

} // namespace

TEST(SettingsWarnings, GoldAtTheOptionsHourlyDistancesWarnsAndFittedDistancesDoNot) {
    TTempDir dir;
    // 50 and 70 pips of gold at 2 decimals are 0.50 and 0.70; its median hourly move is 0.84.
    const TExportSettings gold = SettingsOfFixture("XAUUSD_H1.csv");
    ASSERT_EQ(gold.TimeFrame, TTimeFrame::H1);
    EXPECT_EQ(gold.StopLossFrom, TSettingSource::Defaults);
    EXPECT_EQ(KindsOf(gold),
              (std::vector<TSettingsWarningKind>{TSettingsWarningKind::StopLossBelowRowMove,
                                                 TSettingsWarningKind::TakeProfitBelowRowMove}));
    const std::vector<std::string> texts = SettingsFitWarnings(gold);
    EXPECT_EQ(texts[0],
              "The stop loss of 50 pips (0.50) is below the export's median move from one row to the "
              "next (0.84): an ordinary row decides the trade.");
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("--"), std::string::npos) << text;

    // FitDistances makes the resolution derive the distances from the data, and the source then
    // reads Fitted instead of Defaults.
    TGivenSettings fit;
    fit.FitDistances = true;
    const TExportSettings fitted = SettingsOfFixture("XAUUSD_H1.csv", fit);
    EXPECT_EQ(fitted.StopLossFrom, TSettingSource::Fitted);
    // 826 and 1157 pips: beyond a row's move; the take profit, 2.8 times the median move over 10
    // rows, lies beyond 95 in 100 of those moves of these 40 rows (9.27).
    EXPECT_EQ(KindsOf(fitted),
              std::vector<TSettingsWarningKind>{TSettingsWarningKind::TakeProfitRarelyReached});
}

// One settings object is reused across the cases at 4 decimals. The typical row move of 0.0010 is
// 10 pips and the hold move of 0.0050 is 50 pips. So a stop of 9 warns and a stop of 10 does not,
// and a take profit of 51 warns while 50 does not.
TEST(SettingsWarnings, EachRuleHoldsAndGoes) {
    TExportSettings s;
    s.ExportRead = true;
    s.TimeFrameDetected = true;
    s.TimeFrame = TTimeFrame::H1;
    s.Decimals = 4;
    s.Digits = 5;
    s.TypicalMove = 0.0010;  // 10 pips
    s.HoldMoveHigh = 0.0050; // 50 pips
    using K = TSettingsWarningKind;
    const struct {
        const char* Name;
        int StopLoss, TakeProfit;
        // Name_ and Rows are the time frames taken from the file name and from the spacing of the
        // rows; in most cases both are left unset.
        std::optional<TTimeFrame> Name_, Rows;
        std::vector<K> Kinds;
    } cases[] = {
        {"fits", 10, 50, std::nullopt, std::nullopt, {}},
        {"stop below a row", 9, 50, std::nullopt, std::nullopt, {K::StopLossBelowRowMove}},
        {"both below a row",
         5,
         9,
         std::nullopt,
         std::nullopt,
         {K::StopLossBelowRowMove, K::TakeProfitBelowRowMove}},
        {"take profit rarely reached", 20, 51, std::nullopt, std::nullopt, {K::TakeProfitRarelyReached}},
        {"name and rows disagree", 20, 40, TTimeFrame::H4, TTimeFrame::H1, {K::TimeFramesDisagree}},
        {"name and rows agree", 20, 40, TTimeFrame::H1, TTimeFrame::H1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        s.StopLoss = c.StopLoss;
        s.TakeProfit = c.TakeProfit;
        s.NameTimeFrame = c.Name_;
        s.RowsTimeFrame = c.Rows;
        EXPECT_EQ(KindsOf(s), c.Kinds);
    }
    // H4 is named but the rows are 30 minutes apart, so the text names the frame of the rows, M30,
    // as the one that decides.
    s.NameTimeFrame = TTimeFrame::H4;
    s.RowsTimeFrame = TTimeFrame::M30;
    EXPECT_EQ(SettingsFitWarnings(s)[0],
              "The file name says H4 but the rows are 30 minutes apart: the rows decide, M30.");
    // With the name cleared, only the take profit warns: 70 pips is 0.0070 against the 0.00500
    // hold move, so its text comes first.
    s.NameTimeFrame.reset();
    s.TakeProfit = 70;
    EXPECT_EQ(SettingsFitWarnings(s)[0],
              "The take profit of 70 pips (0.0070) lies beyond 95 in 100 of the export's moves over 10 rows "
              "(0.00500): it is rarely reached within the rows a trade is held.");
    // Unknown moves tell nothing.
    s.TypicalMove.reset();
    s.HoldMoveHigh.reset();
    // Even a stop of 1 pip raises nothing now, and with the name unset the two time frames no
    // longer disagree.
    s.StopLoss = 1;
    EXPECT_EQ(KindsOf(s), std::vector<K>{});
}
