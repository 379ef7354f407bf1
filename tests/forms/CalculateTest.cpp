#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "forms/ToolLinks.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

using namespace kestrova;
#include "prices/PriceFileReaders.h"
#include "support/StandardWorkspace.h"

using kestrova::test::FileExists;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

const auto& DefaultPrices = kestrova::test::StandardShortPrices;
const auto& PeakPrices = kestrova::test::StandardLongPrices;
using kestrova::test::TEventPrompt;

class CalculateTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TEventPrompt Prompt;

    static void FillRows(TWorkspaceLogic& ws, bool longRow = true) {
        for (int i = 0; i < 10; ++i) {
            ws.SetShortPrice(i, DefaultPrices[i]);
            if (longRow) ws.SetLongPrice(i, PeakPrices[i]);
        }
    }
};

// What a trader sees of one calculation.
struct TShown {
    std::string Label1, Label2, PredictedShort, PredictedLong, StopLossShort, StopLossLong, TakeProfitShort,
        TakeProfitLong;
    TSignalKind Kind1, Kind2;
    TVector Sum1, Sum2;
    bool operator==(const TShown&) const = default;
};

TShown ShownOf(const TWorkspaceLogic& ws) {
    return {ws.ShortProbabilityText(), ws.LongProbabilityText(), ws.PredictedShortText(),
            ws.PredictedLongText(),    ws.StopLossShortText(),   ws.StopLossLongText(),
            ws.TakeProfitShortText(),  ws.TakeProfitLongText(),  ws.ShortSignalKind(),
            ws.LongSignalKind(),       ws.ShortChart(),          ws.LongChart()};
}

// The levels a kind shows around the current price, with 30 / 30 pips and four decimals.
void ExpectLevels(TSignalKind kind, const std::string& stopLoss, const std::string& takeProfit, double price,
                  double factor) {
    if (kind == TSignalKind::NoTrade) {
        EXPECT_EQ(stopLoss, "");
        EXPECT_EQ(takeProfit, "");
        return;
    }
    const double sign = kind == TSignalKind::Buy ? 1 : -1;
    EXPECT_EQ(stopLoss, FormatFixed(price - sign * factor * 30 / 10000, 4));
    EXPECT_EQ(takeProfit, FormatFixed(price + sign * factor * 30 / 10000, 4));
}

void ExpectProbability(const std::string& text, float buy, float sell) {
    EXPECT_EQ(text, "Buy " + FormatF(buy) + "% Sell " + FormatF(sell) + "%");
    EXPECT_NEAR(buy + sell, 100.0, 1e-3);
}

} // namespace

TEST_F(CalculateTest, SeededCalculationOfBothRows) {
    TChartSeries price("Price", {255, 0, 0});
    SetSupportPriceSeries(&price);
    std::string shortSample;
    Prompt.OnEvents = [&] {
        if (shortSample.empty()) shortSample = ReadFile(Dir.File("1.txt"));
    };
    TShown first;
    {
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(7);
        FillRows(ws);
        ws.Calculate();
        SetSupportPriceSeries(nullptr);

        EXPECT_FALSE(ws.NotCalculated() || ws.ShortTermNoData() || ws.LongTermNoData());
        EXPECT_FALSE(ws.Calculating() || ws.ProgressVisible);
        EXPECT_EQ(ws.ProgressPosition, 10000);
        // Once per epoch of the short term, taught here, and every little while as long as the
        // long term, taught beside it on a thread of its own, is still going.
        EXPECT_GE(Prompt.ProcessEventsCalls, 10000);
        EXPECT_TRUE(Prompt.Shown.empty());
        EXPECT_FALSE(FileExists(Dir.File("1.txt")));
        EXPECT_FALSE(FileExists(Dir.File("2.txt")));

        // The short-term network learnt the smoothed prices.
        EXPECT_TRUE(
            shortSample.starts_with("s1\ts2\ts3\ts4\tres\r\n1.33569\t1.33570\t1.33570\t1.33571\t1.33570\r\n"))
            << shortSample;
        EXPECT_TRUE(shortSample.ends_with("1.33570\t1.33570\t1.33570\t1.33569\t1.33568\r\n"));
        ASSERT_EQ(ws.ShortSeries().size(), 10u);
        EXPECT_NEAR(ws.ShortSeries()[0], 1.33569110, 5e-9);

        // Chart series: the prices and the predicted price.
        ASSERT_EQ(ws.ShortChart().size(), 11u);
        ASSERT_EQ(ws.LongChart().size(), 11u);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(ws.ShortChart()[static_cast<std::size_t>(i)], ParsePrice(DefaultPrices[i]));
            EXPECT_EQ(ws.LongChart()[static_cast<std::size_t>(i)], ParsePrice(PeakPrices[i]));
        }
        EXPECT_EQ(ws.LongPrices(), ws.LongSeries());
        EXPECT_NEAR(ws.ShortChart()[10], 1.3357, 0.01);
        EXPECT_NEAR(ws.LongChart()[10], 1.35, 0.1);
        EXPECT_EQ(ws.PredictedShortText(), FormatFixed(ws.ShortChart()[10], 4));
        EXPECT_EQ(ws.PredictedLongText(), FormatFixed(ws.LongChart()[10], 4));

        ExpectProbability(ws.ShortProbabilityText(), ws.ShortBuy(), ws.ShortSell());
        ExpectProbability(ws.LongProbabilityText(), ws.LongBuy(), ws.LongSell());
        ExpectLevels(ws.ShortSignalKind(), ws.StopLossShortText(), ws.TakeProfitShortText(), 1.33568, 1);
        ExpectLevels(ws.LongSignalKind(), ws.StopLossLongText(), ws.TakeProfitLongText(), 1.37, 1.5);
        EXPECT_EQ(ws.ShortColumn.SignalPicture, ws.ShortSignalKind());
        EXPECT_TRUE(ws.ShortColumn.ChartVisible && ws.LongColumn.ChartVisible);

        // The long term feeds the support and resistance chart.
        ASSERT_EQ(price.Count(), 10u);
        EXPECT_EQ(price.Points().back().Y, 1.37);
        // An empty source list keeps the ten short-term texts.
        EXPECT_EQ(ws.LongTermSource().Count(), 10u);
        EXPECT_EQ(ws.LongTermSource()[0], "1.33580");
        EXPECT_TRUE(ws.ShortNetwork().StopTeach()); // set after teaching, cleared before the next
        first = ShownOf(ws);
    }
    // The same seed gives the same result.
    TWorkspaceLogic again;
    again.Random().SetFixedSeed(7);
    FillRows(again);
    again.Calculate();
    EXPECT_EQ(ShownOf(again), first);

    // The pip distances were stored before calculating.
    EXPECT_EQ(TIniFile::Load(OptionsFilePath()).ReadString("Main", "StopLoss1", ""), "30");
}

// Another process calculating in the same folder replaces "1.txt" with its own samples while
// this one teaches: neither the result nor the other process's file is touched.
TEST_F(CalculateTest, ASampleFileOfAnotherProcessIsNeitherReadNorRemoved) {
    TShown alone, disturbed;
    {
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(7);
        FillRows(ws);
        ws.Calculate();
        alone = ShownOf(ws);
    }
    const std::string theirs = "s1\ts2\ts3\ts4\tres\r\n9\t9\t9\t9\t9\r\n";
    Prompt.OnEvents = [&] {
        if (ReadFile(Dir.File("1.txt")) == theirs) return;
        ASSERT_EQ(::unlink(Dir.File("1.txt").c_str()), 0);
        Dir.Write("1.txt", theirs);
    };
    {
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(7);
        FillRows(ws);
        ws.Calculate();
        disturbed = ShownOf(ws);
    }
    EXPECT_EQ(disturbed, alone);
    EXPECT_EQ(ReadFile(Dir.File("1.txt")), theirs);
}

TEST_F(CalculateTest, ASecondCalculateIsRefusedUntilThePricesOrParametersChange) {
    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(3);
    FillRows(ws, false);
    ws.Calculate();
    const TShown before = ShownOf(ws);
    const int events = Prompt.ProcessEventsCalls;
    ws.Calculate();
    ASSERT_EQ(Prompt.Shown.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Caption, "Information");
    EXPECT_EQ(Prompt.Shown[0].Text, "Signal was already calculated for this data");
    EXPECT_EQ(Prompt.Shown[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(ShownOf(ws), before);
    EXPECT_EQ(Prompt.ProcessEventsCalls, events);

    ws.SetPriceText(1, "1.33581");
    ws.Calculate();
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_EQ(Prompt.ProcessEventsCalls, events + 10000);
}

// Levels made with other distances, decimals or time frame no longer belong to what is on show:
// they go at once, and Calculate runs again.
TEST_F(CalculateTest, ChangedParametersDropTheResultsAndCalculateRunsAgain) {
    const std::function<void(TWorkspaceLogic&)> changes[] = {
        [](TWorkspaceLogic& ws) { ws.SetStopLossText("45"); },
        [](TWorkspaceLogic& ws) { ws.SetTakeProfitText("45"); },
        [](TWorkspaceLogic& ws) { ws.SetDecimalsIndex(2); },
        [](TWorkspaceLogic& ws) { ws.SetTimeFrame(3); },
    };
    for (std::size_t c = 0; c < std::size(changes); ++c) {
        SCOPED_TRACE(c);
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(3);
        FillRows(ws, false);
        ws.Calculate();
        ASSERT_TRUE(ws.ShortColumn.SignalVisible);
        changes[c](ws);
        EXPECT_TRUE(ws.NotCalculated());
        EXPECT_FALSE(ws.HasUnsavedResults());
        EXPECT_FALSE(ws.ShortColumn.SignalVisible || ws.ShortColumn.ChartVisible);
        EXPECT_EQ(ws.StopLossShortText() + ws.TakeProfitShortText() + ws.ShortProbabilityText(), "");
        const int events = Prompt.ProcessEventsCalls;
        ws.Calculate();
        EXPECT_EQ(Prompt.ProcessEventsCalls, events + 10000);
        EXPECT_TRUE(ws.ShortColumn.SignalVisible);
    }
    EXPECT_TRUE(Prompt.Shown.empty());
}

TEST_F(CalculateTest, IncompleteRowsLeaveTheirColumnsEmpty) {
    TWorkspaceLogic ws;
    ws.SetStopLossText("44");
    ws.SetLongPrice(3, "1.2");
    ws.Calculate();
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_TRUE(ws.ShortTermNoData() && ws.LongTermNoData());
    EXPECT_FALSE(ws.ShortColumn.SignalVisible || ws.LongColumn.SignalVisible);
    EXPECT_EQ(Prompt.ProcessEventsCalls, 0);
    EXPECT_EQ(ReadTimeFrameParams(1).StopLoss, 44);
    EXPECT_TRUE(ws.LongTermSource().Empty());

    TWorkspaceLogic shortOnly;

    shortOnly.Random().SetFixedSeed(5);
    FillRows(shortOnly, false);
    shortOnly.SetLongPrice(0, "1.2");
    shortOnly.Calculate();
    EXPECT_FALSE(shortOnly.NotCalculated() || shortOnly.ShortTermNoData());
    EXPECT_TRUE(shortOnly.LongTermNoData());
    EXPECT_TRUE(shortOnly.ShortColumn.SignalVisible);
    EXPECT_FALSE(shortOnly.LongColumn.SignalVisible);
    EXPECT_EQ(shortOnly.LongProbabilityText(), "");
}

// Distances and prices the levels cannot be computed from are refused before anything is taught
// or stored.
TEST_F(CalculateTest, DistancesAndPricesOutOfRangeAreRefusedBeforeTeaching) {
    struct TCase {
        const char* StopLoss;
        const char* TakeProfit;
        const char* Price; // the fifth short-term price
        const char* Message;
    };
    const TCase cases[] = {
        {"0", "30", "1.33575", "The stop loss must be from 1 to 100000 pips, not 0."},
        {"30", "-5", "1.33575", "The take profit must be from 1 to 100000 pips, not -5."},
        {"100001", "30", "1.33575", "The stop loss must be from 1 to 100000 pips, not 100001."},
        {"30", "30", "1e308", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.StopLoss + std::string("/") + c.TakeProfit + "/" + c.Price);
        Prompt.Shown.clear();
        TWorkspaceLogic ws;
        FillRows(ws);
        ws.SetShortPrice(4, c.Price);
        ws.SetStopLossText(c.StopLoss);
        ws.SetTakeProfitText(c.TakeProfit);
        const std::string options = FileExists(OptionsFilePath()) ? ReadFile(OptionsFilePath()) : "";
        const int events = Prompt.ProcessEventsCalls;
        ws.Calculate();
        ASSERT_EQ(Prompt.Shown.size(), 1u);
        EXPECT_EQ(Prompt.Shown[0].Caption, "Input error");
        if (c.Message) {
            EXPECT_EQ(Prompt.Shown[0].Text, c.Message);
        }
        EXPECT_EQ(Prompt.ProcessEventsCalls, events);
        EXPECT_TRUE(ws.NotCalculated());
        EXPECT_EQ(FileExists(OptionsFilePath()) ? ReadFile(OptionsFilePath()) : "", options);
    }
}

// Calculate says which row it left out, at the row's first empty price.
TEST_F(CalculateTest, AnIncompleteRowIsNamedAtItsFirstEmptyPrice) {
    TWorkspaceLogic ws;
    FillRows(ws);
    ws.SetLongPrice(3, "");
    ws.SetLongPrice(7, "");
    ws.Random().SetFixedSeed(5);
    ws.Calculate();
    EXPECT_EQ(ws.IncompleteRowNotice.Field, 14);
    EXPECT_EQ(ws.IncompleteRowNotice.Title, "Long-term row incomplete");
    EXPECT_EQ(ws.IncompleteRowNotice.Text,
              "Price 4 of the long-term row is empty (2 of 10), so its signal was not calculated.");
    ws.SetLongPrice(3, "1.2");
    EXPECT_EQ(ws.IncompleteRowNotice.Field, 0); // any price change takes it away

    TWorkspaceLogic empty;
    empty.Calculate();
    EXPECT_EQ(empty.IncompleteRowNotice.Field, 1);
    EXPECT_EQ(empty.IncompleteRowNotice.Text,
              "The short-term row is empty, so its signal was not calculated.");

    TWorkspaceLogic complete;
    FillRows(complete);
    complete.Calculate();
    EXPECT_EQ(complete.IncompleteRowNotice.Field, 0);
}

TEST_F(CalculateTest, APipTextThatIsNoNumberChangesNothing) {
    TWorkspaceLogic ws;
    FillRows(ws);
    ws.SetTakeProfitText("3O");
    const std::string options = ReadFile(OptionsFilePath());
    try {
        ws.Calculate();
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'3O' is not a valid integer value");
    }
    EXPECT_TRUE(ws.NotCalculated());
    EXPECT_EQ(ReadFile(OptionsFilePath()), options);
    EXPECT_EQ(ws.TakeProfitText(), "3O");
    EXPECT_EQ(Prompt.ProcessEventsCalls, 0);
}

TEST_F(CalculateTest, ALongTermPriceThatIsNoNumberEndsTheCalculationCleanly) {
    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(11);
    FillRows(ws);
    ws.SetLongPrice(4, "1,33");
    try {
        ws.Calculate();
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1,33' is not a valid floating point value");
    }
    EXPECT_TRUE(ws.NotCalculated());
    EXPECT_TRUE(ws.ShortColumn.SignalVisible); // the short term stays on show
    EXPECT_FALSE(ws.LongColumn.SignalVisible);
    EXPECT_FALSE(ws.Calculating() || ws.ProgressVisible);
    EXPECT_FALSE(FileExists(Dir.File("1.txt")) || FileExists(Dir.File("2.txt")));

    ws.SetLongPrice(4, "1.33"); // corrected, it calculates
    ws.Calculate();
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_TRUE(ws.LongColumn.SignalVisible);
}

TEST_F(CalculateTest, CommandsThatWouldDisturbTheCalculationAreRefused) {
    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(13);
    FillRows(ws);
    ws.SetShortAddText("1.4");
    bool tried = false, closed = true;
    int options = 0;
    ws.OnOptionsRequest = [&] { ++options; };
    Prompt.OnEvents = [&] {
        if (tried) return;
        tried = true;
        EXPECT_TRUE(ws.Calculating());
        EXPECT_TRUE(ws.ProgressVisible);
        ws.Calculate();
        ws.ClearAll();
        ws.ClearShortRow();
        ws.AddShortPrice();
        ws.SetPriceText(3, "9");
        ws.SetTimeFrame(5);
        ws.SetDecimalsIndex(0);
        ws.SetStopLossText("1");
        ws.Load();
        ws.SetLongTermMode(ModeFromFile);
        ws.ApplyTimeFrame();
        ws.ShowOptions();
        closed = ws.Close();
    };
    ws.Calculate();
    EXPECT_TRUE(tried);
    EXPECT_FALSE(closed);
    EXPECT_EQ(options, 0);
    EXPECT_TRUE(Prompt.Shown.empty());
    EXPECT_GE(Prompt.ProcessEventsCalls, 10000);
    EXPECT_EQ(ws.PriceText(3), DefaultPrices[2]);
    EXPECT_EQ(ws.ShortAddText(), "1.4");
    EXPECT_EQ(ws.TimeFrame(), 1);
    EXPECT_EQ(ws.DecimalsIndex(), 3);
    EXPECT_EQ(ws.StopLossText(), "30");
    EXPECT_EQ(ws.LongTermMode(), ModeManual);
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_TRUE(ws.ShortColumn.SignalVisible && ws.LongColumn.SignalVisible);
    EXPECT_FALSE(ws.Calculating());
}

namespace {

// A price export of `rows` closes rising by 0.0001, written in the test's folder.
std::string WriteExport(const TTempDir& dir, const std::string& name, int rows) {
    std::string text;
    for (int i = 0; i < rows; ++i)
        text += "2024.03.01,10:00,1,1,1," + FormatFixed(1.2 + 0.0001 * i, 4) + ",5\r\n";
    return dir.Write(name, text);
}

} // namespace

TEST_F(CalculateTest, FromAFileOnlyTheLastFiftyPricesAreLearnt) {
    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(17);
    Prompt.FileNames.push_back(WriteExport(Dir, "prices.csv", 120));
    ws.Load();
    ASSERT_EQ(ws.LongTermMode(), ModeFromFile);
    ASSERT_EQ(ws.LongTermSource().Count(), 120u);
    std::string longSample;
    Prompt.OnEvents = [&] {
        if (longSample.empty()) longSample = ReadFile(Dir.File("2.txt"));
    };
    ws.Calculate();
    ASSERT_FALSE(ws.NotCalculated());
    std::size_t lines = 0;
    for (char c : longSample)
        lines += c == '\n';
    EXPECT_EQ(lines, 1u + 46u);
    EXPECT_TRUE(longSample.starts_with("s1\ts2\ts3\ts4\tres\r\n1.20700\t1.20710\t"))
        << longSample.substr(0, 60);
    ASSERT_EQ(ws.LongPrices().size(), 50u);
    EXPECT_DOUBLE_EQ(ws.LongPrices().front(), 1.2070);
    EXPECT_DOUBLE_EQ(ws.LongPrices().back(), 1.2119);
    EXPECT_EQ(ws.LongChart().size(), 51u);
    // The nine rises of the last ten steps give Buy whatever the predicted step does.
    EXPECT_EQ(ws.LongSignalKind(), TSignalKind::Buy);
    EXPECT_EQ(ws.StopLossLongText(), "1.2074"); // 1.2119 - 1.5 * 30 pips
    EXPECT_FALSE(FileExists(Dir.File("2.txt")));
}

// An import that stopped at its ten-row check leaves fewer than ten prices in the source list:
// the long term is refused before its network is taught, and shows nothing.
TEST_F(CalculateTest, FromAFileWithFewerThanTenPricesTheLongTermStopsBeforeTeaching) {
    for (int count : {4, 5, 9}) {
        SCOPED_TRACE(count);
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(19);
        FillRows(ws);
        Prompt.FileNames.push_back(WriteExport(Dir, "short.csv", count));
        try { // too few rows for the price fields
            ws.Load();
            ADD_FAILURE() << "no error";
        } catch (const ETooFewPriceRows& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The export holds " + std::to_string(count) + " price rows; at least 10 are needed.");
        }
        ASSERT_EQ(ws.LongTermMode(), ModeFromFile);
        ASSERT_EQ(ws.LongTermSource().Count(), static_cast<std::size_t>(count));
        try {
            ws.Calculate();
            ADD_FAILURE() << "no error";
        } catch (const EKestrovaError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The long-term signal needs at least 10 prices; the loaded data holds only " +
                          std::to_string(count) + ".");
        }
        EXPECT_EQ(ws.LongNetwork().CurrentEpoch(), 0);
        EXPECT_TRUE(ws.NotCalculated());
        EXPECT_TRUE(ws.LongTermNoData());
        EXPECT_TRUE(ws.ShortColumn.SignalVisible);
        EXPECT_FALSE(ws.LongColumn.SignalVisible || ws.ProgressVisible);
        EXPECT_FALSE(FileExists(Dir.File("2.txt")));
    }
}

TEST_F(CalculateTest, TheOptionsFileIsRewrittenOnlyWhenAValueChanges) {
    TWorkspaceLogic ws;
    FillRows(ws, false);
    FailFileWritesForTesting(1);
    TWorkspaceLogic second; // stores the same values: nothing to write
    ws.SetStopLossText("31");
    try {
        ws.Calculate();
        ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + OptionsFilePath());
    }
    FailFileWritesForTesting(0);
    EXPECT_TRUE(ws.NotCalculated());
    EXPECT_EQ(Prompt.ProcessEventsCalls, 0);
    EXPECT_EQ(ReadTimeFrameParams(1).StopLoss, 30);
}

// Calculate teaches the two horizons side by side; what it shows, and where it leaves the random
// sequence, is what teaching one after the other gives, seed after seed and Calculate after
// Calculate.
TEST_F(CalculateTest, HorizonsSideBySideEqualOneAfterTheOther) {
    TWorkspaceLogic together, apart;
    together.Random().SetFixedSeed(23);
    apart.Random().SetFixedSeed(23);
    FillRows(together);
    FillRows(apart);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // A price typed again makes the workspace calculate again.
        together.SetPriceText(1, "");
        together.SetPriceText(1, DefaultPrices[0]);
        together.Calculate();
        apart.CalculateShortTermSignal();
        apart.CalculateLongTermSignal();
        EXPECT_TRUE(ShownOf(together) == ShownOf(apart));
        EXPECT_TRUE(together.Random() == apart.Random());
        EXPECT_TRUE(together.ShortNetwork().StopTeach()); // set after teaching, as one after the other
    }
}
