/*
 * Tests TWorkspaceLogic::Calculate by what it leaves in view: the texts, signal kinds and chart
 * series of both horizons, the prompts it raises, how often it processes events, the sample files
 * it leaves behind and the options it stores. Each test builds a workspace and fills its short and
 * long rows from the standard price lists or a loaded file. Where results are compared, it fixes
 * the random seed first so they repeat. The fixture's TEventPrompt records every message, counts
 * event processing and runs OnEvents while the networks are taught, which tests use to read sample
 * files before they vanish, to disturb them, or to issue commands mid-calculation. Refusals are
 * checked as one message plus unchanged state: no events processed, NotCalculated still set and
 * the options file untouched.
 */
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "forms/ToolLinks.h"
#include "support/TempDir.h"

#include <fmt/format.h>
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

// Ten short-term prices used by FillRows; the tests also compare chart points and texts against
// these entries.
const auto& DefaultPrices = kestrova::test::StandardShortPrices;
// Ten long-term prices; the long chart and the levels checked below around 1.37 come from this
// list.
const auto& PeakPrices = kestrova::test::StandardLongPrices;
using kestrova::test::TEventPrompt;

// Fixture shared by every test: a temporary folder in which the sample files 1.txt and 2.txt are
// looked for, and the prompt that records what the workspace shows and when it processes events.
class CalculateTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TEventPrompt Prompt;

    // Types all ten prices of the short row and, unless longRow is false, of the long row too;
    // with longRow false the long row stays empty, so only the short horizon can be calculated.
    static void FillRows(TWorkspaceLogic& ws, bool longRow = true) {
        for (int i = 0; i < 10; ++i) {
            ws.SetPriceText(THorizon::Short, i, DefaultPrices[i]);
            if (longRow) ws.SetPriceText(THorizon::Long, i, PeakPrices[i]);
        }
    }
};

// What a trader sees of one calculation.
struct TShown {
    // The eight texts are compared as plain strings, so any change in formatting or decimals makes
    // two TShown values differ.
    std::string Label1, Label2, PredictedShort, PredictedLong, StopLossShort, StopLossLong, TakeProfitShort,
        TakeProfitLong;
    TSignalKind Kind1, Kind2;
    // The chart series of each horizon, which are the ten prices plus the predicted price, so
    // equality also covers the prediction to full precision.
    TVector Sum1, Sum2;
    bool operator==(const TShown&) const = default;
};

// Gathers the probability, predicted, stop loss and take profit texts, the kind and the chart of
// both horizons in a fixed order, so two workspaces can be compared with one ==.
TShown ShownOf(const TWorkspaceLogic& ws) {
    return {ws.Horizon(THorizon::Short).Texts.Probability,
            ws.Horizon(THorizon::Long).Texts.Probability,
            ws.Horizon(THorizon::Short).Texts.Predicted,
            ws.Horizon(THorizon::Long).Texts.Predicted,
            ws.Horizon(THorizon::Short).Texts.StopLoss,
            ws.Horizon(THorizon::Long).Texts.StopLoss,
            ws.Horizon(THorizon::Short).Texts.TakeProfit,
            ws.Horizon(THorizon::Long).Texts.TakeProfit,
            ws.Horizon(THorizon::Short).Kind,
            ws.Horizon(THorizon::Long).Kind,
            ws.Horizon(THorizon::Short).Chart,
            ws.Horizon(THorizon::Long).Chart};
}

// The levels a kind shows around the current price, with 30 / 30 pips and four decimals.
void ExpectLevels(TSignalKind kind, const std::string& stopLoss, const std::string& takeProfit, double price,
                  double factor) {
    // A NoTrade signal shows no levels at all, whatever the price and factor.
    if (kind == TSignalKind::NoTrade) {
        EXPECT_EQ(stopLoss, "");
        EXPECT_EQ(takeProfit, "");
        return;
    }
    // Buy puts the stop loss below the price and the take profit above it; Sell mirrors them. For
    // example, Buy at 1.33568 with factor 1 gives 1.33568 - 0.0030 = 1.33268, shown as "1.3327",
    // and 1.33868, shown as "1.3387".
    const double sign = kind == TSignalKind::Buy ? 1 : -1;
    EXPECT_EQ(stopLoss, FormatFixed(price - sign * factor * 30 / 10000, 4));
    EXPECT_EQ(takeProfit, FormatFixed(price + sign * factor * 30 / 10000, 4));
}

// The text must match the two scores formatted by FormatF, and the scores must add up to 100
// within 0.001, so they are percentages that share one whole.
void ExpectProbability(const std::string& text, float buy, float sell) {
    EXPECT_EQ(text, "Buy " + FormatF(buy) + "% Sell " + FormatF(sell) + "%");
    EXPECT_NEAR(buy + sell, 100.0, 1e-3);
}

} // namespace

TEST_F(CalculateTest, SeededCalculationOfBothRows) {
    // Receives the long-term prices when the support and resistance chart is fed; checked below
    // for ten points ending at 1.37.
    TChartSeries price("Price", {255, 0, 0});
    // Detached right after the first Calculate, so the series holds only the points of that
    // calculation.
    SetSupportPriceSeries(&price);
    std::string shortSample;
    // The sample file exists only while teaching, so its first contents are copied at the first
    // event in which it can be read.
    Prompt.OnEvents = [&] {
        if (shortSample.empty()) shortSample = ReadFile(Dir.File("1.txt"));
    };
    TShown first;
    {
        // Scoped so that this workspace is destroyed before the second one with the same seed is
        // built.
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(7);
        FillRows(ws);
        ws.Calculate();
        SetSupportPriceSeries(nullptr);

        EXPECT_FALSE(ws.NotCalculated() || ws.Horizon(THorizon::Short).NoData ||
                     ws.Horizon(THorizon::Long).NoData);
        EXPECT_FALSE(ws.Calculating() || ws.ProgressVisible);
        // The bar ends at 10000, the same count of event calls a short-only calculation makes in
        // the tests further down.
        EXPECT_EQ(ws.ProgressPosition, 10000);
        // Once per epoch of the short term, taught here, and every little while as long as the
        // long term, taught beside it on a thread of its own, is still going.
        EXPECT_GE(Prompt.ProcessEventsCalls, 10000);
        // A full calculation of both rows raises no message at all.
        EXPECT_TRUE(Prompt.Shown.empty());
        // Neither sample file is left in the folder once teaching ends.
        EXPECT_FALSE(FileExists(Dir.File("1.txt")));
        EXPECT_FALSE(FileExists(Dir.File("2.txt")));

        // The short-term network learnt the smoothed prices.
        EXPECT_TRUE(
            shortSample.starts_with("s1\ts2\ts3\ts4\tres\r\n1.33569\t1.33570\t1.33570\t1.33571\t1.33570\r\n"))
            << shortSample;
        EXPECT_TRUE(shortSample.ends_with("1.33570\t1.33570\t1.33570\t1.33569\t1.33568\r\n"));
        // Series holds the ten prices the short-term network learnt, the smoothed values seen in
        // the sample rather than the typed ones.
        ASSERT_EQ(ws.Horizon(THorizon::Short).Series.size(), 10u);
        EXPECT_NEAR(ws.Horizon(THorizon::Short).Series[0], 1.33569110, 5e-9);

        // Chart series: the prices and the predicted price.
        ASSERT_EQ(ws.Horizon(THorizon::Short).Chart.size(), 11u);
        ASSERT_EQ(ws.Horizon(THorizon::Long).Chart.size(), 11u);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(ws.Horizon(THorizon::Short).Chart[static_cast<std::size_t>(i)],
                      ParsePrice(DefaultPrices[i]));
            EXPECT_EQ(ws.Horizon(THorizon::Long).Chart[static_cast<std::size_t>(i)],
                      ParsePrice(PeakPrices[i]));
        }
        // The long horizon's Series equals the prices it was given, in contrast to the smoothed
        // short-term Series.
        EXPECT_EQ(ws.Prices(THorizon::Long), ws.Horizon(THorizon::Long).Series);
        // Loose tolerances, since the predictions depend on teaching; only their texts are
        // compared exactly, to four decimals.
        EXPECT_NEAR(ws.Horizon(THorizon::Short).Chart[10], 1.3357, 0.01);
        EXPECT_NEAR(ws.Horizon(THorizon::Long).Chart[10], 1.35, 0.1);
        EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.Predicted,
                  FormatFixed(ws.Horizon(THorizon::Short).Chart[10], 4));
        EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.Predicted,
                  FormatFixed(ws.Horizon(THorizon::Long).Chart[10], 4));

        ExpectProbability(ws.Horizon(THorizon::Short).Texts.Probability,
                          ws.Horizon(THorizon::Short).Scores.Buy, ws.Horizon(THorizon::Short).Scores.Sell);
        ExpectProbability(ws.Horizon(THorizon::Long).Texts.Probability, ws.Horizon(THorizon::Long).Scores.Buy,
                          ws.Horizon(THorizon::Long).Scores.Sell);
        // The short levels lie around 1.33568 at 30 pips; the long ones lie around 1.37 at 1.5
        // times that, 0.0045.
        ExpectLevels(ws.Horizon(THorizon::Short).Kind, ws.Horizon(THorizon::Short).Texts.StopLoss,
                     ws.Horizon(THorizon::Short).Texts.TakeProfit, 1.33568, 1);
        ExpectLevels(ws.Horizon(THorizon::Long).Kind, ws.Horizon(THorizon::Long).Texts.StopLoss,
                     ws.Horizon(THorizon::Long).Texts.TakeProfit, 1.37, 1.5);
        // The column shows the same kind as the horizon it belongs to.
        EXPECT_EQ(ws.Horizon(THorizon::Short).Column.Kind, ws.Horizon(THorizon::Short).Kind);
        EXPECT_TRUE(ws.Horizon(THorizon::Short).Column.ChartVisible &&
                    ws.Horizon(THorizon::Long).Column.ChartVisible);

        // The long term feeds the support and resistance chart.
        ASSERT_EQ(price.Count(), 10u);
        EXPECT_EQ(price.Points().back().Y, 1.37);
        // An empty source list keeps the ten short-term texts.
        EXPECT_EQ(ws.LongTermSource().Count(), 10u);
        // The first source text matches the first short-term price, as the comment above
        // describes.
        EXPECT_EQ(ws.LongTermSource()[0], "1.33580");
        EXPECT_TRUE(ws.Network(THorizon::Short).StopTeach()); // set after teaching, cleared before the next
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
    // alone is the undisturbed result, the reference for the run whose sample file is replaced.
    TShown alone, disturbed;
    {
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(7);
        FillRows(ws);
        ws.Calculate();
        alone = ShownOf(ws);
    }
    // A valid sample header followed by one row of nines, clearly unlike anything the workspace
    // writes.
    const std::string theirs = "s1\ts2\ts3\ts4\tres\r\n9\t9\t9\t9\t9\r\n";
    Prompt.OnEvents = [&] {
        // Once the file holds their contents, later events leave it alone, so it is replaced only
        // once.
        if (ReadFile(Dir.File("1.txt")) == theirs) return;
        // Removing the path before writing gives a new file under the same name instead of
        // rewriting the one the workspace created.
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
    // The workspace still leaves the other file in place, with its contents unchanged.
    EXPECT_EQ(ReadFile(Dir.File("1.txt")), theirs);
}

TEST_F(CalculateTest, ASecondCalculateIsRefusedUntilThePricesOrParametersChange) {
    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(3);
    FillRows(ws, false);
    ws.Calculate();
    const TShown before = ShownOf(ws);
    // Event count after the first run, so the refused second run can be shown to process none.
    const int events = Prompt.ProcessEventsCalls;
    ws.Calculate();
    // Unchanged prices and parameters make Calculate raise one information message and change
    // nothing shown.
    ASSERT_EQ(Prompt.Shown.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Caption, "Information");
    EXPECT_EQ(Prompt.Shown[0].Text, "Signal was already calculated for this data");
    EXPECT_EQ(Prompt.Shown[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(ShownOf(ws), before);
    EXPECT_EQ(Prompt.ProcessEventsCalls, events);

    // Changing one price is enough to allow a new calculation, which takes another 10000 event
    // calls.
    ws.SetPriceText(THorizon::Short, 0, "1.33581");
    ws.Calculate();
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_EQ(Prompt.ProcessEventsCalls, events + 10000);
}

// Levels made with other distances, decimals or time frame no longer belong to what is on show:
// they go at once, and Calculate runs again.
TEST_F(CalculateTest, ChangedParametersDropTheResultsAndCalculateRunsAgain) {
    // Each entry changes one parameter that the levels depend on: stop loss, take profit, decimals
    // or time frame.
    const std::function<void(TWorkspaceLogic&)> changes[] = {
        [](TWorkspaceLogic& ws) { ws.SetStopLossText("45"); },
        [](TWorkspaceLogic& ws) { ws.SetTakeProfitText("45"); },
        [](TWorkspaceLogic& ws) { ws.SetDecimals(3); },
        [](TWorkspaceLogic& ws) { ws.SetTimeFrame(TTimeFrame::H1); },
    };
    for (std::size_t c = 0; c < std::size(changes); ++c) {
        SCOPED_TRACE(c);
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(3);
        FillRows(ws, false);
        ws.Calculate();
        ASSERT_TRUE(ws.Horizon(THorizon::Short).Column.SignalVisible);
        changes[c](ws);
        // A parameter change at once marks the workspace not calculated, hides the signal and
        // chart, and clears the level and probability texts, so no stale levels stay in view.
        EXPECT_TRUE(ws.NotCalculated());
        // The dropped results no longer count as unsaved.
        EXPECT_FALSE(ws.HasUnsavedResults());
        EXPECT_FALSE(ws.Horizon(THorizon::Short).Column.SignalVisible ||
                     ws.Horizon(THorizon::Short).Column.ChartVisible);
        EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.StopLoss + ws.Horizon(THorizon::Short).Texts.TakeProfit +
                      ws.Horizon(THorizon::Short).Texts.Probability,
                  "");
        const int events = Prompt.ProcessEventsCalls;
        // Because NotCalculated is set again, this Calculate is not refused and teaches afresh.
        ws.Calculate();
        EXPECT_EQ(Prompt.ProcessEventsCalls, events + 10000);
        EXPECT_TRUE(ws.Horizon(THorizon::Short).Column.SignalVisible);
    }
    // None of the four changes or recalculations raises a message.
    EXPECT_TRUE(Prompt.Shown.empty());
}

TEST_F(CalculateTest, IncompleteRowsLeaveTheirColumnsEmpty) {
    TWorkspaceLogic ws;
    // The stop loss is stored even though neither row can be taught.
    ws.SetStopLossText("44");
    // One long price in an otherwise empty workspace leaves both rows incomplete.
    ws.SetPriceText(THorizon::Long, 3, "1.2");
    ws.Calculate();
    // With nothing to teach, Calculate still counts as done: NotCalculated is cleared, both
    // horizons get NoData, and no events are processed.
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_TRUE(ws.Horizon(THorizon::Short).NoData && ws.Horizon(THorizon::Long).NoData);
    EXPECT_FALSE(ws.Horizon(THorizon::Short).Column.SignalVisible ||
                 ws.Horizon(THorizon::Long).Column.SignalVisible);
    EXPECT_EQ(Prompt.ProcessEventsCalls, 0);
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M15).StopLoss, 44);
    // With no long-term data there are no source texts.
    EXPECT_TRUE(ws.LongTermSource().Empty());

    TWorkspaceLogic shortOnly;

    shortOnly.Random().SetFixedSeed(5);
    FillRows(shortOnly, false);
    // Only the first long price is typed, so the short row is taught and the long one is left with
    // NoData and empty texts.
    shortOnly.SetPriceText(THorizon::Long, 0, "1.2");
    shortOnly.Calculate();
    EXPECT_FALSE(shortOnly.NotCalculated() || shortOnly.Horizon(THorizon::Short).NoData);
    EXPECT_TRUE(shortOnly.Horizon(THorizon::Long).NoData);
    EXPECT_TRUE(shortOnly.Horizon(THorizon::Short).Column.SignalVisible);
    EXPECT_FALSE(shortOnly.Horizon(THorizon::Long).Column.SignalVisible);
    EXPECT_EQ(shortOnly.Horizon(THorizon::Long).Texts.Probability, "");
}

// Distances and prices the levels cannot be computed from are refused before anything is taught
// or stored.
TEST_F(CalculateTest, DistancesAndPricesOutOfRangeAreRefusedBeforeTeaching) {
    // One refused input: the pip texts, the fifth short price and the expected message, or null
    // where only the caption is checked.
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
        // Names the case in failures, since several cases share the same caption.
        SCOPED_TRACE(c.StopLoss + std::string("/") + c.TakeProfit + "/" + c.Price);
        Prompt.Shown.clear();
        TWorkspaceLogic ws;
        FillRows(ws);
        ws.SetPriceText(THorizon::Short, 4, c.Price);
        ws.SetStopLossText(c.StopLoss);
        ws.SetTakeProfitText(c.TakeProfit);
        // Snapshot of the options file, or empty if none exists, so the case can show Calculate
        // stored nothing.
        const std::string options = FileExists(OptionsFilePath()) ? ReadFile(OptionsFilePath()) : "";
        const int events = Prompt.ProcessEventsCalls;
        ws.Calculate();
        ASSERT_EQ(Prompt.Shown.size(), 1u);
        EXPECT_EQ(Prompt.Shown[0].Caption, "Input error");
        if (c.Message) {
            EXPECT_EQ(Prompt.Shown[0].Text, c.Message);
        }
        // Each refusal comes before teaching, so no event is processed and the workspace stays not
        // calculated.
        EXPECT_EQ(Prompt.ProcessEventsCalls, events);
        EXPECT_TRUE(ws.NotCalculated());
        EXPECT_EQ(FileExists(OptionsFilePath()) ? ReadFile(OptionsFilePath()) : "", options);
    }
}

// Calculate says which row it left out, at the row's first empty price.
TEST_F(CalculateTest, AnIncompleteRowIsNamedAtItsFirstEmptyPrice) {
    TWorkspaceLogic ws;
    FillRows(ws);
    // Two long prices emptied; the notice names the first of them.
    ws.SetPriceText(THorizon::Long, 3, "");
    ws.SetPriceText(THorizon::Long, 7, "");
    ws.Random().SetFixedSeed(5);
    ws.Calculate();
    EXPECT_EQ(ws.IncompleteRowNotice.Row, THorizon::Long);
    // Position is zero-based, while the text counts from one: position 3 becomes "Price 4", and
    // "(2 of 10)" counts the two emptied prices.
    EXPECT_EQ(ws.IncompleteRowNotice.Position, 3);
    EXPECT_EQ(ws.IncompleteRowNotice.Title, "Long-term row incomplete");
    EXPECT_EQ(ws.IncompleteRowNotice.Text,
              "Price 4 of the long-term row is empty (2 of 10), so its signal was not calculated.");
    ws.SetPriceText(THorizon::Long, 3, "1.2");
    // The notice is tied to the prices it was made for.
    EXPECT_EQ(ws.IncompleteRowNotice.Row, std::nullopt); // any price change takes it away

    TWorkspaceLogic empty;
    // A fully empty workspace names the short row at position 0, with its own wording for a row
    // that is entirely empty.
    empty.Calculate();
    EXPECT_EQ(empty.IncompleteRowNotice.Row, THorizon::Short);
    EXPECT_EQ(empty.IncompleteRowNotice.Position, 0);
    EXPECT_EQ(empty.IncompleteRowNotice.Text,
              "The short-term row is empty, so its signal was not calculated.");

    TWorkspaceLogic complete;
    FillRows(complete);
    complete.Calculate();
    // With both rows complete no notice is set.
    EXPECT_EQ(complete.IncompleteRowNotice.Row, std::nullopt);
}

TEST_F(CalculateTest, APipTextThatIsNoNumberChangesNothing) {
    TWorkspaceLogic ws;
    FillRows(ws);
    // The pip text has a letter O where a zero would be, so it is no integer.
    ws.SetTakeProfitText("3O");
    // Read before Calculate so the test can show the failed conversion wrote no options.
    const std::string options = ReadFile(OptionsFilePath());
    try {
        ws.Calculate();
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        // The conversion error escapes Calculate as an exception rather than a prompt.
        EXPECT_STREQ(e.what(), "'3O' is not a valid integer value");
    }
    EXPECT_TRUE(ws.NotCalculated());
    EXPECT_EQ(ReadFile(OptionsFilePath()), options);
    // The text as typed is kept, not cleared or corrected.
    EXPECT_EQ(ws.TakeProfitText(), "3O");
    EXPECT_EQ(Prompt.ProcessEventsCalls, 0);
}

TEST_F(CalculateTest, ALongTermPriceThatIsNoNumberEndsTheCalculationCleanly) {
    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(11);
    FillRows(ws);
    // A comma instead of a decimal point makes this long price no floating point value.
    ws.SetPriceText(THorizon::Long, 4, "1,33");
    try {
        // The error is raised after the short term is taught, as the checks below show.
        ws.Calculate();
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1,33' is not a valid floating point value");
    }
    EXPECT_TRUE(ws.NotCalculated());
    EXPECT_TRUE(ws.Horizon(THorizon::Short).Column.SignalVisible); // the short term stays on show
    EXPECT_FALSE(ws.Horizon(THorizon::Long).Column.SignalVisible);
    // Even when the error ends the calculation, progress is hidden, the calculating state is
    // cleared and both sample files are removed.
    EXPECT_FALSE(ws.Calculating() || ws.ProgressVisible);
    EXPECT_FALSE(FileExists(Dir.File("1.txt")) || FileExists(Dir.File("2.txt")));

    ws.SetPriceText(THorizon::Long, 4, "1.33"); // corrected, it calculates
    ws.Calculate();
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_TRUE(ws.Horizon(THorizon::Long).Column.SignalVisible);
}

TEST_F(CalculateTest, CommandsThatWouldDisturbTheCalculationAreRefused) {
    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(13);
    FillRows(ws);
    // An added price waiting in the short row; the refused AddPrice below must leave this text in
    // place.
    ws.SetAddText(THorizon::Short, "1.4");
    bool tried = false, closed = true;
    int options = 0;
    // Counts option requests, which ShowOptions must not make while calculating.
    ws.OnOptionsRequest = [&] { ++options; };
    // At the first event, teaching is running; every command below is tried once and must be
    // ignored.
    Prompt.OnEvents = [&] {
        if (tried) return;
        tried = true;
        EXPECT_TRUE(ws.Calculating());
        EXPECT_TRUE(ws.ProgressVisible);
        ws.Calculate();
        ws.ClearAll();
        ws.ClearRow(THorizon::Short);
        ws.AddPrice(THorizon::Short);
        ws.SetPriceText(THorizon::Short, 2, "9");
        ws.SetTimeFrame(TTimeFrame::D1);
        ws.SetDecimals(1);
        ws.SetStopLossText("1");
        ws.Load();
        ws.SetLongTermMode(ModeFromFile);
        ws.ApplyTimeFrame();
        ws.ShowOptions();
        // Close reports false while calculating, and the workspace keeps running.
        closed = ws.Close();
    };
    ws.Calculate();
    EXPECT_TRUE(tried);
    EXPECT_FALSE(closed);
    EXPECT_EQ(options, 0);
    EXPECT_TRUE(Prompt.Shown.empty());
    EXPECT_GE(Prompt.ProcessEventsCalls, 10000);
    // Each attempted change left its value as before: price, added text, time frame, decimals,
    // stop loss and long-term mode.
    EXPECT_EQ(ws.PriceText(THorizon::Short, 2), DefaultPrices[2]);
    EXPECT_EQ(ws.Horizon(THorizon::Short).AddText, "1.4");
    EXPECT_EQ(ws.TimeFrame(), TTimeFrame::M15);
    EXPECT_EQ(ws.Decimals(), 4);
    EXPECT_EQ(ws.StopLossText(), "30");
    EXPECT_EQ(ws.LongTermMode(), ModeManual);
    // The calculation still finishes normally with both signals shown.
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_TRUE(ws.Horizon(THorizon::Short).Column.SignalVisible &&
                ws.Horizon(THorizon::Long).Column.SignalVisible);
    EXPECT_FALSE(ws.Calculating());
}

namespace {

// A price export of `rows` closes rising by 0.0001, written in the test's folder.
std::string WriteExport(const TTempDir& dir, const std::string& name, int rows) {
    // Each line carries a date, a time, three 1s, the close and a 5; the close is 1.2 for row 0
    // and rises by 0.0001 per row, so 120 rows end at 1.2119.
    std::string text;
    for (int i = 0; i < rows; ++i)
        text += "2024.03.01,10:00,1,1,1," + FormatFixed(1.2 + 0.0001 * i, 4) + ",5\r\n";
    return dir.Write(name, text);
}

} // namespace

TEST_F(CalculateTest, FromAFileOnlyTheLastFiftyPricesAreLearnt) {
    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(17);
    // Load takes the file name from the prompt, which hands out FileNames in order.
    Prompt.FileNames.push_back(WriteExport(Dir, "prices.csv", 120));
    ws.Load();
    ASSERT_EQ(ws.LongTermMode(), ModeFromFile);
    ASSERT_EQ(ws.LongTermSource().Count(), 120u);
    std::string longSample;
    // Copies the long-term sample file at the first event, before it is removed.
    Prompt.OnEvents = [&] {
        if (longSample.empty()) longSample = ReadFile(Dir.File("2.txt"));
    };
    ws.Calculate();
    ASSERT_FALSE(ws.NotCalculated());
    std::size_t lines = 0;
    for (char c : longSample)
        lines += c == '\n';
    // A header line plus 46 samples: 50 prices make 50 - 4 = 46 windows of four inputs and one
    // result.
    EXPECT_EQ(lines, 1u + 46u);
    EXPECT_TRUE(longSample.starts_with("s1\ts2\ts3\ts4\tres\r\n1.20700\t1.20710\t"))
        << longSample.substr(0, 60);
    ASSERT_EQ(ws.Prices(THorizon::Long).size(), 50u);
    // Rows 70 to 119 of the export, closes 1.2070 to 1.2119.
    EXPECT_DOUBLE_EQ(ws.Prices(THorizon::Long).front(), 1.2070);
    EXPECT_DOUBLE_EQ(ws.Prices(THorizon::Long).back(), 1.2119);
    // The 50 learnt prices plus the prediction.
    EXPECT_EQ(ws.Horizon(THorizon::Long).Chart.size(), 51u);
    // The nine rises of the last ten steps give Buy whatever the predicted step does.
    EXPECT_EQ(ws.Horizon(THorizon::Long).Kind, TSignalKind::Buy);
    // 1.5 times 30 pips is 0.0045, and 1.2119 - 0.0045 = 1.2074.
    EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.StopLoss, "1.2074"); // 1.2119 - 1.5 * 30 pips
    EXPECT_FALSE(FileExists(Dir.File("2.txt")));
}

// A workspace file whose long-term series holds fewer than ten prices: the long term is refused
// before its network is taught, and shows nothing. (An export that short is refused by the load.)
TEST_F(CalculateTest, FromAFileWithFewerThanTenPricesTheLongTermStopsBeforeTeaching) {
    // 4, 5 and 9 prices, all below the ten the long term needs.
    for (int count : {4, 5, 9}) {
        SCOPED_TRACE(count);
        std::string stored = "[Main]\r\n";
        for (int i = 0; i < 10; ++i) {
            stored += fmt::format("Val_1_{:02}={}\r\n", i + 1, DefaultPrices[i]);
            stored += fmt::format("Val_2_{:02}={}\r\n", i + 1, PeakPrices[i]);
        }
        // The file declares count + 1 entries from index 0 to count, while the load keeps count of
        // them, as the assertion below requires.
        stored += fmt::format("SumSignal_2_Count={}\r\n", count + 1);
        for (int i = 0; i <= count; ++i)
            stored += fmt::format("SumSignal_2{}=1.3{}\r\n", i, i);
        // The workspace file marks itself not calculated, so Calculate does not refuse as already
        // calculated.
        stored += "NotCalculated=1\r\n";
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(19);
        Prompt.FileNames.push_back(Dir.Write("short.SAV", stored));
        ws.Load();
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
        // Epoch 0 shows the long-term network was never taught.
        EXPECT_EQ(ws.Network(THorizon::Long).CurrentEpoch(), 0);
        EXPECT_TRUE(ws.NotCalculated());
        EXPECT_TRUE(ws.Horizon(THorizon::Long).NoData);
        // The short term was taught and stays on show; only the long term is refused.
        EXPECT_TRUE(ws.Horizon(THorizon::Short).Column.SignalVisible);
        EXPECT_FALSE(ws.Horizon(THorizon::Long).Column.SignalVisible || ws.ProgressVisible);
        EXPECT_FALSE(FileExists(Dir.File("2.txt")));
    }
}

// A loaded price Calculate cannot compute with, anywhere among the fifty it learns, is refused
// before either horizon is taught, with the reason every other command gives.
TEST_F(CalculateTest, LoadedPricesBeyondTheBoundAreRefusedBeforeEitherHorizonIsTaught) {
    // Row 119 is the last and current price; row 80 is among the fifty learnt rows 70 to 119 but
    // is not the current one.
    for (const int row : {119, 80}) { // the current price; a long-term price only
        SCOPED_TRACE(row);
        std::string text;
        for (int i = 0; i < 120; ++i)
            text +=
                "2024.03.01,10:00,1,1,1," + (i == row ? "1e10" : FormatFixed(1.2 + 0.0001 * i, 4)) + ",5\r\n";
        TWorkspaceLogic ws;
        Prompt.FileNames.push_back(Dir.Write("prices.csv", text));
        ws.Load();
        ASSERT_EQ(ws.LongTermSource().Count(), 120u);
        Prompt.Shown.clear();
        ws.Calculate();
        ASSERT_EQ(Prompt.Shown.size(), 1u);
        EXPECT_EQ(Prompt.Shown[0].Caption, "Input error");
        EXPECT_EQ(Prompt.Shown[0].Text,
                  "The price 10000000000 is beyond the largest the program computes with (1000000000).");
        // The short term is not taught either: the check covers all loaded prices before any
        // teaching starts.
        EXPECT_EQ(ws.Network(THorizon::Short).CurrentEpoch(), 0);
        EXPECT_TRUE(ws.NotCalculated());
        EXPECT_FALSE(ws.Horizon(THorizon::Short).Column.SignalVisible);
        EXPECT_FALSE(ws.Horizon(THorizon::Long).Column.SignalVisible);
    }
}

TEST_F(CalculateTest, TheOptionsFileIsRewrittenOnlyWhenAValueChanges) {
    TWorkspaceLogic ws;
    FillRows(ws, false);
    // Makes the next file write fail.
    FailFileWritesForTesting(1);
    // Builds a workspace that stores the options already on disk; since nothing changed, it does
    // not write, and the single failure is left for Calculate below.
    TWorkspaceLogic second; // stores the same values: nothing to write
    // A changed stop loss forces Calculate to write the options file and hit the failure.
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
    // The failed write leaves the stored stop loss at 30 and nothing is taught.
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M15).StopLoss, 30);
}

// Calculate teaches the two horizons side by side; what it shows, and where it leaves the random
// sequence, is what teaching one after the other gives, seed after seed and Calculate after
// Calculate.
TEST_F(CalculateTest, HorizonsSideBySideEqualOneAfterTheOther) {
    // Two workspaces with the same seed and prices: one calculates both horizons together, the
    // other one after the other.
    TWorkspaceLogic together, apart;
    together.Random().SetFixedSeed(23);
    apart.Random().SetFixedSeed(23);
    FillRows(together);
    FillRows(apart);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // A price typed again makes the workspace calculate again.
        together.SetPriceText(THorizon::Short, 0, "");
        together.SetPriceText(THorizon::Short, 0, DefaultPrices[0]);
        together.Calculate();
        // The short horizon is taught before the long one, the order the random sequence of the
        // joint Calculate has to match.
        apart.CalculateSignal(THorizon::Short);
        apart.CalculateSignal(THorizon::Long);
        EXPECT_TRUE(ShownOf(together) == ShownOf(apart));
        // After each run both random generators are in the same state, so the next run starts
        // equal too.
        EXPECT_TRUE(together.Random() == apart.Random());
        EXPECT_TRUE(
            together.Network(THorizon::Short).StopTeach()); // set after teaching, as one after the other
    }
}
