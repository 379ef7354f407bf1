// The Watchlist window's logic: the table's texts, order and filter from hand-made rows, the
// overrides dialog, and the window driven as a user drives it (scripted prompt) over a running
// engine and real exports.
#include "forms/WatchlistLogic.h"

#include "app/OptionsStore.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/ScriptedPrompt.h"
#include "forms/WorkspaceLogic.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

// Builds a shown horizon whose probability text is written from the two percentages with two
// decimals, so 57.12 and 42.88 give "Buy 57.12% Sell 42.88%". Only a Buy or Sell gets stop-loss
// and take-profit texts, so No trade leaves them empty.
TShownHorizon Horizon(TSignalKind kind, double buy, double sell) {
    TShownHorizon h;
    h.Kind = kind;
    h.Buy = buy;
    h.Sell = sell;
    h.Probability = fmt::format("Buy {:.2f}% Sell {:.2f}%", buy, sell);
    h.Predicted = "1.10990";
    if (kind != TSignalKind::NoTrade) {
        h.StopLoss = "1.10480";
        h.TakeProfit = "1.11680";
    }
    return h;
}

// With no trades the rates and the average pips keep their defaults. The verdict's text follows
// the edge flag.
TBacktestStatistics Statistics(int trades, double winRate, double low, double high, double pips, bool edge) {
    TBacktestStatistics s;
    s.Trades = trades;
    if (trades > 0) {
        s.WinRate = winRate;
        s.WinRateLow = low;
        s.WinRateHigh = high;
        s.AveragePips = pips;
    }
    s.Verdict = TVerdict{edge, edge ? "edge" : "no evidence of an edge", {}};
    return s;
}

// A row the engine could have made of an hourly EURUSD export.
TWatchRow ComputedRow(const std::string& file = "/data/EURUSD60.csv") {
    TWatchRow row;
    row.File = file;
    row.State = TWatchState::UpToDate;
    TWatchSettings s;
    s.File = file;
    s.Instrument = "EURUSD";
    s.TimeFrame = TTimeFrame::H1;
    s.Decimals = 4;
    // Decimals 4 serve the model and digits 5 describe how the export writes prices; the Close
    // cell uses the digits, so 1.1098 shows as 1.10980.
    s.Digits = 5;
    s.StopLoss = 50;
    s.TakeProfit = 70;
    s.Seed = 4503599627370495; // 2^52 - 1: shown whole
    // Both settings are marked as read from the export, and the details text names that source.
    s.TimeFrameFrom = TSettingSource::Export;
    s.DecimalsFrom = TSettingSource::Export;
    row.Settings = s;
    row.LastTime = "2019.08.27 15:00";
    row.LastClose = 1.1098;
    row.Horizons[0] = Horizon(TSignalKind::Buy, 57.12, 42.88);
    // Short Buy and long No trade, so the row passes the Buy/Sell filter through its short
    // horizon.
    row.Horizons[1] = Horizon(TSignalKind::NoTrade, 50.5, 49.5);
    row.Record.State = TWatchRecord::TState::Done;
    TBacktestResult result;
    result.Bars = 200;
    result.Hold = 10;
    // The short record has 150 trades at 48 %, a range of 41 to 55.4 % and −0.8 pips; the long
    // record has no trades.
    result.Horizons = {{"short", {}, {}, Statistics(150, 0.48, 0.41, 0.554, -0.8, false)},
                       {"long", {}, {}, Statistics(0, 0, 0, 0, 0, false)}};
    row.Record.Result = result;
    return row;
}

// Only the file is set; the cells checked below show what such a row reads as.
TWatchRow PendingRow(const std::string& file) {
    TWatchRow row;
    row.File = file;
    return row;
}

// The rows' files in their order, so that orders can be compared.
std::vector<std::string> Files(const std::vector<TWatchRow>& rows) {
    std::vector<std::string> files;
    for (const TWatchRow& row : rows)
        files.push_back(row.File);
    return files;
}

} // namespace

TEST(WatchlistTexts, CellsOfARowAsTheTableShowsThem) {
    const TWatchRow row = ComputedRow();
    const std::vector<std::pair<TWatchColumn, std::string>> cells = {
        {TWatchColumn::Instrument, "EURUSD"},
        {TWatchColumn::TimeFrame, "H1"},
        {TWatchColumn::LastTime, "2019.08.27 15:00"},
        {TWatchColumn::Close, "1.10980"}, // with the digits the export writes
        {TWatchColumn::ShortSignal, "Buy 57.12% Sell 42.88%"},
        {TWatchColumn::ShortPredicted, "1.10990"},
        {TWatchColumn::ShortStopLoss, "1.10480"},
        {TWatchColumn::ShortTakeProfit, "1.11680"},
        {TWatchColumn::ShortRecord, "48% (41-55%), -0.8 pips, no evidence of an edge"},
        {TWatchColumn::LongSignal, "Buy 50.50% Sell 49.50%"},
        {TWatchColumn::LongStopLoss, ""}, // No trade has no levels
        {TWatchColumn::LongRecord, "no trades, no evidence of an edge"},
        {TWatchColumn::State, "up to date"},
        {TWatchColumn::Seed, "4503599627370495"},
    };
    // Each column's text, with the column's title in any failure message.
    for (const auto& [column, text] : cells)
        EXPECT_EQ(WatchCellText(row, column), text) << WatchColumnTitles[static_cast<std::size_t>(column)];
    EXPECT_EQ(WatchSignalKind(row, THorizon::Short), TSignalKind::Buy);
    EXPECT_EQ(WatchSignalKind(row, THorizon::Long), TSignalKind::NoTrade);
    const std::string details = WatchRowDetails(row);
    // The details name where each setting came from: the export for time frame and decimals, the
    // options for the stop loss, whose source is left at its default here.
    EXPECT_NE(details.find("H1 (export), 4 decimals (export; prices written with 5 digits)"),
              std::string::npos)
        << details;
    EXPECT_NE(details.find("stop loss 50 pips (options)"), std::string::npos) << details;

    // A row before its first result, and the states of a row and of its record.
    const TWatchRow pending = PendingRow("/data/GBPUSD240.csv");
    // Without settings the instrument cell falls back to the file's name.
    EXPECT_EQ(WatchCellText(pending, TWatchColumn::Instrument), "GBPUSD240.csv");
    EXPECT_EQ(WatchCellText(pending, TWatchColumn::ShortSignal), "");
    EXPECT_EQ(WatchCellText(pending, TWatchColumn::ShortRecord), "");
    // No horizon yet means no signal kind at all, not No trade.
    EXPECT_FALSE(WatchSignalKind(pending, THorizon::Short));

    TWatchRow failed = ComputedRow();
    failed.State = TWatchState::Error;
    failed.Error = "The file '/data/EURUSD60.csv' is gone.";
    // An error replaces the state text, while the last result's cells stay.
    EXPECT_EQ(WatchCellText(failed, TWatchColumn::State), failed.Error);
    EXPECT_EQ(WatchCellText(failed, TWatchColumn::ShortSignal),
              "Buy 57.12% Sell 42.88%"); // the last result stays

    struct TRecordCase {
        TWatchRecord::TState State;
        int Done, Total;
        std::string Error;
        std::string Text;
    };
    // A record's text follows its state: waiting, calculating with done/total, or the error
    // itself.
    for (const TRecordCase& c : std::vector<TRecordCase>{
             {TWatchRecord::TState::Waiting, 0, 0, "", "waiting"},
             {TWatchRecord::TState::Calculating, 57, 200, "", "calculating 57/200"},
             {TWatchRecord::TState::Error, 0, 0, "Only 30 rows can be evaluated",
              "Only 30 rows can be evaluated"},
         }) {
        TWatchRecord record;
        record.State = c.State;
        record.Done = c.Done;
        record.Total = c.Total;
        record.Error = c.Error;
        EXPECT_EQ(WatchRecordText(record, THorizon::Short), c.Text);
    }
}

TEST(WatchlistTexts, SortsNumbersAsNumbersWithEmptyCellsLastAndFiltersBuySell) {
    std::vector<TWatchRow> rows;
    const auto add = [&](const std::string& name, std::optional<double> close,
                         std::optional<TShownHorizon> shortTerm, std::optional<TShownHorizon> longTerm) {
        TWatchRow row = ComputedRow("/data/" + name);
        row.Settings->Instrument = name;
        row.LastClose = close;
        row.Horizons = {shortTerm, longTerm};
        rows.push_back(row);
    };
    // Six rows: a Sell, two short Buys, a long-term Buy, one with No trade on both horizons, and c
    // with no close and no horizons.
    const TShownHorizon none = Horizon(TSignalKind::NoTrade, 50, 50);
    add("a", 100.0, Horizon(TSignalKind::Sell, 20, 80), none);
    add("b", 9.5, Horizon(TSignalKind::Buy, 55, 45), none);
    add("c", std::nullopt, std::nullopt, std::nullopt);
    add("d", 10.25, none, Horizon(TSignalKind::Buy, 90, 10));
    add("e", 0.5, Horizon(TSignalKind::Buy, 70, 30), none);
    add("f", 7.0, none, none);

    struct TCase {
        TWatchColumn Column;
        bool Ascending;
        bool BuySellOnly;
        std::vector<std::string> Order;
    };
    // Close ascending gives e 0.5, f 7, b 9.5, d 10.25, a 100; descending reverses them, but c,
    // with no close, is last either way. By short signal e (Buy 70) comes before b (Buy 55), then
    // the Sell a, then the No trades d and f, and c without a signal last. Instrument descending
    // puts c in its place among the names. The Buy/Sell filter drops f, which has No trade on both
    // horizons, and c, which has none, but keeps d for its long-term Buy.
    for (const TCase& c : std::vector<TCase>{
             {TWatchColumn::Close,
              true,
              false,
              {"/data/e", "/data/f", "/data/b", "/data/d", "/data/a", "/data/c"}},
             {TWatchColumn::Close,
              false,
              false,
              {"/data/a", "/data/d", "/data/b", "/data/f", "/data/e", "/data/c"}},
             // Buy before Sell before No trade, the surest first.
             {TWatchColumn::ShortSignal,
              true,
              false,
              {"/data/e", "/data/b", "/data/a", "/data/d", "/data/f", "/data/c"}},
             {TWatchColumn::Instrument,
              false,
              false,
              {"/data/f", "/data/e", "/data/d", "/data/c", "/data/b", "/data/a"}},
             {TWatchColumn::Close, true, true, {"/data/e", "/data/b", "/data/d", "/data/a"}},
         }) {
        // The failure message names the column and the direction.
        EXPECT_EQ(Files(WatchRowsOnShow(rows, c.BuySellOnly, c.Column, c.Ascending)), c.Order)
            << WatchColumnTitles[static_cast<std::size_t>(c.Column)] << (c.Ascending ? " up" : " down");
    }
}

TEST(WatchlistTexts, RowsThatWouldReadTheSameNameTheirFilesInTheTableChangesAndNotices) {
    TWatchRow hourly = ComputedRow("/data/EURUSD60.csv");
    TWatchRow sameHourly = ComputedRow("/data/eurusd_h1.csv");
    TWatchRow daily = ComputedRow("/data/EURUSD1440.csv");
    daily.Settings->TimeFrame = TTimeFrame::D1;
    TWatchRow unread = PendingRow("/data/GBPUSD60.csv"); // named by its file already
    TWatchRow unreadToo = PendingRow("/other/GBPUSD60.csv");
    // The two hourly EURUSD exports would both read EURUSD H1, so both are flagged. The daily one
    // differs by time frame, and the unread row has no settings.
    EXPECT_EQ(WatchFilesNamedTwice({hourly, sameHourly, daily, unread}),
              (std::set<std::string>{"/data/EURUSD60.csv", "/data/eurusd_h1.csv"}));
    EXPECT_EQ(WatchFilesNamedTwice({hourly, daily}), std::set<std::string>{});
    // A name that is the file's name already is not repeated.
    EXPECT_EQ(WatchFilesNamedTwice({unread, unreadToo}).size(), 2u);
    // A name that already is the file's name gets no second copy in parentheses.
    EXPECT_EQ(WatchShownName("GBPUSD60.csv", unread.File, true), "GBPUSD60.csv");

    TWatchEvent event;
    event.File = "/data/eurusd_h1.csv";
    event.Instrument = "EURUSD";
    event.Horizon = THorizon::Short;
    event.From = TSignalKind::NoTrade;
    event.To = TSignalKind::Buy;
    // When flagged as named twice, the event line and the notice add the file's name in
    // parentheses; otherwise they show only the instrument.
    EXPECT_EQ(WatchEventLineOf(event, true).Instrument, "EURUSD (eurusd_h1.csv)");
    EXPECT_EQ(WatchEventLineOf(event).Instrument, "EURUSD");
    EXPECT_EQ(WatchNoticeOf(event, true).Title, "EURUSD (eurusd_h1.csv): Buy");
    EXPECT_EQ(WatchNoticeOf(event).Title, "EURUSD: Buy");
}

TEST(WatchlistOverrides, TheDialogsFieldsGiveTheOverridesOrTheRefusal) {
    TWatchRow row = ComputedRow();
    row.Overrides.Decimals = 3;
    row.Overrides.StopLoss = 40;
    // The form opens on the row's overrides. Combo index 0 means no override, and the decimals
    // combo shows 3 at index 3. An unset take profit leaves the edit empty, and the hint shows the
    // setting now in force with its source.
    const TWatchOverridesForm shown(row);
    EXPECT_EQ(shown.Title, "Settings of EURUSD60.csv");
    EXPECT_EQ(shown.TimeFrameComboBox, 0);
    EXPECT_EQ(shown.DecimalsComboBox, 3);
    EXPECT_EQ(shown.StopLossEdit, "40");
    EXPECT_EQ(shown.TakeProfitEdit, "");
    EXPECT_EQ(shown.TimeFrameHint, "now H1 (export)");
    // Reading the fields straight back gives the same overrides.
    EXPECT_EQ(shown.Overrides(), row.Overrides);

    struct TCase {
        int TimeFrame, Decimals;
        std::string StopLoss, TakeProfit;
        TWatchOverrides Expected;
        std::string Refusal;
    };
    // Blank or space-only edits mean no override, and blanks around a number are trimmed.
    // Time-frame index 5 is H4 and 1 is M5, and decimals index 2 is 2 decimals. 100000 is
    // accepted; 0 and 100001 are refused with the range sentence, and 12.5 is refused as no
    // integer.
    for (const TCase& c : std::vector<TCase>{
             {0, 0, "", "  ", {}, ""},
             {5, 2, " 120 ", "", {TTimeFrame::H4, 2, 120, std::nullopt}, ""},
             {1, 0, "", "100000", {TTimeFrame::M5, std::nullopt, std::nullopt, 100000}, ""},
             {0, 0, "0", "", {}, "The stop loss must be from 1 to 100000 pips, not 0."},
             {0, 0, "", "100001", {}, "The take profit must be from 1 to 100000 pips, not 100001."},
             {0, 0, "12.5", "", {}, "'12.5' is not a valid integer value"},
         }) {
        TWatchOverridesForm form;
        form.TimeFrameComboBox = c.TimeFrame;
        form.DecimalsComboBox = c.Decimals;
        form.StopLossEdit = c.StopLoss;
        form.TakeProfitEdit = c.TakeProfit;
        // An empty Refusal means the fields must give Expected; otherwise Overrides must throw
        // with that text.
        if (c.Refusal.empty()) {
            EXPECT_EQ(form.Overrides(), c.Expected) << c.StopLoss << "/" << c.TakeProfit;
        } else {
            try {
                form.Overrides();
                ADD_FAILURE() << "no refusal of " << c.StopLoss << "/" << c.TakeProfit;
            } catch (const EKestrovaError& e) {
                EXPECT_EQ(std::string(e.what()), c.Refusal);
            }
        }
    }
}

TEST(WatchlistTexts, LotsOfATradeAtTheAccountsRiskOrWhyThereAreNone) {
    // 1 % of 10,000 USD over the row's 50 pips of 10 USD: 0.2 lots.
    const TAccount usd{10000, 1, "USD"};
    TWatchRow eurusd = ComputedRow();
    // No listed rates are needed here, because the quote currency is the account's.
    const TWatchLots sized = WatchLotsOf(eurusd, usd, {});
    EXPECT_EQ(sized.Text, "0.2");
    EXPECT_EQ(sized.Lots, 0.2);
    // The tip shows how the size came about: 1 % of 10,000 is 100 USD, and over 50 pips × 10.00
    // USD, which is 500 USD a lot, that gives 0.2.
    EXPECT_NE(sized.Tip.find("pip value 10.00 USD"), std::string::npos) << sized.Tip;
    EXPECT_NE(sized.Tip.find("stop loss 50 pips"), std::string::npos) << sized.Tip;
    // No trade on either horizon, or no result yet: empty.
    TWatchRow idle = eurusd;
    // Short No trade together with the row's long No trade leaves nothing to size.
    idle.Horizons[0] = Horizon(TSignalKind::NoTrade, 50, 50);
    EXPECT_EQ(WatchLotsOf(idle, usd, {}).Text, "");
    EXPECT_EQ(WatchLotsOf(PendingRow("/data/GBPUSD60.csv"), usd, {}).Text, "");
    // A cross: sized only with a rate of its quote currency, here the close of a listed GBPUSD.
    TWatchRow cross = ComputedRow("/data/EURGBP60.csv");
    cross.Settings->Instrument = "EURGBP";
    cross.LastClose = 0.855;
    // EURGBP is quoted in GBP, and with no GBP rate the row gets "no size" and a tip naming the
    // exports that would supply one.
    const TWatchLots none = WatchLotsOf(cross, usd, {});
    EXPECT_EQ(none.Text, "no size");
    EXPECT_FALSE(none.Lots.has_value());
    EXPECT_NE(none.Tip.find("No rate of GBP against USD"), std::string::npos) << none.Tip;
    EXPECT_NE(none.Tip.find("Add an export of GBPUSD or USDGBP"), std::string::npos) << none.Tip;
    TWatchRow gbpusd = ComputedRow("/data/GBPUSD60.csv");
    gbpusd.Settings->Instrument = "GBPUSD";
    gbpusd.LastClose = 1.25;
    // The rates come from the listed rows' closes, here GBPUSD at 1.25.
    const TRates listed = WatchListRates({cross, gbpusd, PendingRow("/data/USDJPY60.csv")});
    // 10 GBP a pip = 12.5 USD; 100 / (50 x 12.5) = 0.16.
    EXPECT_EQ(WatchLotsOf(cross, usd, listed).Text, "0.16");
    // Below the smallest lot: 0, and why.
    const TWatchLots small = WatchLotsOf(eurusd, TAccount{100, 1, "USD"}, {});
    EXPECT_EQ(small.Text, "0");
    EXPECT_NE(small.Tip.find("below the smallest lot of 0.01"), std::string::npos) << small.Tip;
    // Without an account in the options nothing is sized, and the tip says where to set one.
    const TWatchLots unset = WatchLotsOf(eurusd, std::nullopt, {});
    EXPECT_EQ(unset.Text, "no size");
    EXPECT_NE(unset.Tip.find("(Options, Account)"), std::string::npos) << unset.Tip;
    // The Lots column sorts by the lots, rows without a size last.
    const std::map<std::string, TWatchLots> lots = {
        {eurusd.File, sized}, {cross.File, none}, {gbpusd.File, WatchLotsOf(gbpusd, usd, listed)}};
    // Descending by lots puts sized rows first and the cross without a size last.
    EXPECT_EQ(Files(WatchRowsOnShow({cross, eurusd, gbpusd}, false, TWatchColumn::Lots, false, lots)),
              (std::vector<std::string>{eurusd.File, gbpusd.File, cross.File}));
}

// ---- The window over a running engine ----------------------------------------------------------

namespace {

class WatchlistLogicTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TScriptedPrompt Prompt;

    // Each engine test uses its own list file in the temporary folder, with no cache, two worker
    // threads, no settle delay and the default parameters per time frame instead of the options
    // file's.
    TWatchlistConfig Config(bool records = false) const {
        TWatchlistConfig config;
        config.ListFile = Dir.File("watchlist.json");
        config.UseCache = false;
        config.Records = records;
        config.Threads = 2;
        config.SettleTime = std::chrono::milliseconds(0);
        config.TimeFrameParams = [](TTimeFrame frame) { return DefaultTimeFrameParams(frame); };
        return config;
    }

    // A fixture copied into the test's folder.
    std::string Copy(const std::string& fixture, const std::string& name) const {
        // The target's folders are created first, so fixtures can go into subfolders such as
        // exports/.
        std::filesystem::create_directories(std::filesystem::path(Dir.File(name)).parent_path());
        std::filesystem::copy_file(DataFile(fixture), Dir.File(name));
        return Dir.File(name);
    }

    // Polls until every row has its result (or its error), then hands the reports over as the
    // window's thread would.
    static void Settle(TWatchlistLogic& window) {
        // Five minutes at most before the test fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (std::chrono::steady_clock::now() < deadline) {
            window.Poll();
            // Waits up to 20 seconds for the workers to go idle before taking their reports.
            window.Engine().WaitIdle(std::chrono::milliseconds(20000));
            // Without this hand-over the rows would never see the workers' results.
            window.DeliverQueued();
            window.Refresh();
            const auto& rows = window.Rows();
            // Done when every row is up to date or failed; a row still waiting or calculating
            // keeps the loop going.
            if (std::all_of(rows.begin(), rows.end(), [](const TWatchRow& r) {
                    return r.State == TWatchState::UpToDate || r.State == TWatchState::Error;
                }))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "the rows did not settle";
    }
};

} // namespace

TEST_F(WatchlistLogicTest, DamagedListFileIsNamedAndLeftAsItIsUntilTheUserChangesTheList) {
    // A list file cut off in the middle of its JSON.
    const std::string damaged = "{\"sources\": [ {\"path\": ";
    Dir.Write("watchlist.json", damaged);
    const std::string fixture = Copy("EURUSD60.csv", "EURUSD60.csv");
    {
        TWatchlistLogic window(Config());
        window.Start();
        // The prompt names the damaged file and says it is left as it is, and no rows are watched.
        EXPECT_NE(Prompt.LastMessage().find(Dir.File("watchlist.json")), std::string::npos)
            << Prompt.LastMessage();
        EXPECT_NE(Prompt.LastMessage().find("It is left as it is."), std::string::npos)
            << Prompt.LastMessage();
        EXPECT_EQ(window.AllRows(), 0u);
        // Changing the filter does not write the list, so the damaged file stays byte for byte.
        window.SetBuySellOnly(true); // no change of the list
        EXPECT_EQ(ReadFile(Dir.File("watchlist.json")), damaged);
        // Adding a path changes the list, so once the window is gone the file holds the new list.
        window.AddPaths({fixture});
    }
    EXPECT_NE(ReadFile(Dir.File("watchlist.json")), damaged);
    EXPECT_EQ(ReadWatchList(Dir.File("watchlist.json")).Sources,
              (std::vector<TWatchSource>{{fixture, false}}));
    EXPECT_TRUE(TWatchlistLogic::ListWanted(Dir.File("watchlist.json")));
}

TEST_F(WatchlistLogicTest, AFolderThatCannotBeReadIsNamedInTheStatusUntilItCanBe) {
    TWatchlistLogic window(Config());
    window.Start();
    std::filesystem::create_directory(Dir.File("exports"));
    window.AddPaths({Dir.File("exports")});
    // The folder is added and then removed from under the window.
    std::filesystem::remove(Dir.File("exports"));
    window.Poll();
    window.Refresh();
    const std::string error =
        "The folder '" + Dir.File("exports") + "' cannot be read: No such file or directory";
    // Poll notices the missing folder, and the status names it before the no-exports text. Once
    // the folder is back, the next Poll clears the error.
    EXPECT_EQ(window.FolderErrors(), std::vector<std::string>{error});
    EXPECT_EQ(window.StatusText(), error + ". No exports: add files or a folder of price exports.");
    std::filesystem::create_directory(Dir.File("exports"));
    window.Poll();
    window.Refresh();
    EXPECT_TRUE(window.FolderErrors().empty());
    EXPECT_EQ(window.StatusText(), "No exports: add files or a folder of price exports.");
}

TEST_F(WatchlistLogicTest, FilesFoldersAndDropsAreAddedRemovedAndKeptBetweenRuns) {
    const std::string eurusd = Copy("EURUSD60.csv", "EURUSD60.csv");
    const std::string usdjpy = Copy("USDJPY1440.csv", "exports/USDJPY1440.csv");
    const std::string gold = Copy("XAUUSD_H1.csv", "exports/XAUUSD_H1.csv");
    const std::string dropped = Copy("XAUUSD1440.csv", "dropped/XAUUSD1440.csv");
    // Not an export; it is refused when dropped, and the message lists the extensions that are
    // accepted.
    Dir.Write("notes.png", "not an export");
    {
        TWatchlistLogic window(Config());
        window.Start();
        // Scripted answers stand in for the file and folder dialogs.
        Prompt.FileLists.push_back({eurusd});
        window.AddFiles();
        Prompt.Folders.push_back(Dir.File("exports"));
        window.AddFolder();
        window.AddPaths({dropped, Dir.File("notes.png")});
        EXPECT_EQ(
            Prompt.LastMessage(),
            "Only price exports (CSV, XML, TXT) and folders of them can be watched. Left out: notes.png.");
        Settle(window);
        EXPECT_EQ(window.StatusText(), "4 exports: 4 up to date");
        window.SetBuySellOnly(true);
        // The " (N on show)" note appears only when the filter hides rows, that is, when fewer
        // than 4 are on show.
        EXPECT_EQ(window.StatusText().find(fmt::format(" ({} on show)", window.Rows().size())) !=
                      std::string::npos,
                  window.Rows().size() != 4u)
            << window.StatusText();
        window.SetBuySellOnly(false);
        // By instrument, then in the list's order.
        EXPECT_EQ(Files(window.Rows()), (std::vector<std::string>{eurusd, usdjpy, gold, dropped}));
        window.SortBy(TWatchColumn::Instrument); // the same column again: the other way round
        // Descending puts XAUUSD before USDJPY before EURUSD, with the two XAUUSD rows still in
        // list order.
        EXPECT_EQ(Files(window.Rows()), (std::vector<std::string>{gold, dropped, usdjpy, eurusd}));
        // Back to ascending.
        window.SortBy(TWatchColumn::Instrument);
        window.Remove(gold); // a file of the folder: left out while the folder is watched
        // Overrides with no time frame, 2 decimals, a 300-pip stop loss and no take profit; after
        // settling, the row's settings show them.
        window.SetOverrides(usdjpy, {std::nullopt, 2, 300, std::nullopt});
        Settle(window);
        EXPECT_EQ(Files(window.Rows()), (std::vector<std::string>{eurusd, usdjpy, dropped}));
        ASSERT_TRUE(window.Row(usdjpy) && window.Row(usdjpy)->Settings);
        EXPECT_EQ(window.Row(usdjpy)->Settings->StopLoss, 300);
        EXPECT_EQ(window.Row(usdjpy)->Settings->Decimals, 2);
    }
    // The next run watches the same list.
    TWatchlistLogic again(Config());
    again.Start();
    Settle(again);
    // Another window on the same list file finds the three rows, with gold still left out and
    // usdjpy's overrides kept.
    EXPECT_EQ(again.AllRows(), 3u);
    EXPECT_FALSE(again.Row(gold));
    ASSERT_TRUE(again.Row(usdjpy) && again.Row(usdjpy)->Settings);
    EXPECT_EQ(again.Row(usdjpy)->Overrides, (TWatchOverrides{std::nullopt, 2, 300, std::nullopt}));
    // Left out of its folder, then added on its own: watched, also in the next run.
    again.AddPaths({gold});
    EXPECT_TRUE(again.Row(gold));
    {
        TWatchlistLogic third(Config());
        third.Start();
        // A third window opened now already sees gold.
        EXPECT_TRUE(third.Row(gold));
    }
    again.Remove(gold);
    // With the folder no longer watched its files go, and with gold and dropped removed as well
    // only eurusd is left.
    again.RemoveFolder(Dir.File("exports"));
    again.Remove(dropped);
    EXPECT_EQ(Files(again.Rows()), (std::vector<std::string>{eurusd}));
    const TWatchListFile kept = ReadWatchList(Dir.File("watchlist.json"));
    EXPECT_EQ(kept.Sources, (std::vector<TWatchSource>{{eurusd, false}}));
    // Nothing is left out any more, since the folder is no longer watched.
    EXPECT_TRUE(kept.LeftOut.empty());
}

TEST_F(WatchlistLogicTest, ARowOpenedInAWorkspaceShowsTheRowsNumbersAndItsRecordOpensTheBacktest) {
    const std::string eurusd = Copy("EURUSD60.csv", "EURUSD60.csv");
    const std::string gold = Copy("XAUUSD_H1.csv", "XAUUSD_H1.csv");
    // An export under a daily-sounding name, given the D1 time frame by override below.
    const std::string daily = Copy("backtest_eurusd_60.csv", "eurusd_daily.csv");
    TWatchlistLogic window(Config());
    window.Start();
    window.AddPaths({eurusd, gold, daily});
    // Settings of the user's own, typed into the workspace as a user would.
    window.SetOverrides(gold, {std::nullopt, 1, 250, 400});
    window.SetOverrides(daily, {TTimeFrame::D1, std::nullopt, std::nullopt, std::nullopt});
    Settle(window);

    std::vector<std::unique_ptr<TWorkspaceLogic>> workspaces;
    // Each opened workspace is kept here so its fields can be checked after OpenInWorkspace.
    window.NewWorkspace = [&] { return workspaces.emplace_back(std::make_unique<TWorkspaceLogic>()).get(); };
    for (const std::string& file : {eurusd, gold, daily}) {
        SCOPED_TRACE(file);
        const std::optional<TWatchRow> row = window.Row(file);
        // The row must have settings and both horizons; otherwise the failure shows the row's
        // error.
        ASSERT_TRUE(row && row->Settings && row->Horizons[0] && row->Horizons[1]) << (row ? row->Error : "");
        window.OpenInWorkspace(file);
        ASSERT_FALSE(workspaces.empty());
        const TWorkspaceLogic& ws = *workspaces.back();
        // The workspace takes the row's settings, overrides included, and shows the row's texts
        // and signal kinds.
        EXPECT_EQ(ws.TimeFrame(), row->Settings->TimeFrame);
        EXPECT_EQ(ws.Decimals(), row->Settings->Decimals);
        EXPECT_EQ(ws.StopLossText(), FormatInt(row->Settings->StopLoss));
        EXPECT_EQ(ws.TakeProfitText(), FormatInt(row->Settings->TakeProfit));
        const TShownHorizon& s = *row->Horizons[0];
        const TShownHorizon& l = *row->Horizons[1];
        EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.Probability, s.Probability);
        EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.Predicted, s.Predicted);
        EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.StopLoss, s.StopLoss);
        EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.TakeProfit, s.TakeProfit);
        EXPECT_EQ(ws.Horizon(THorizon::Short).Kind, s.Kind);
        EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.Probability, l.Probability);
        EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.Predicted, l.Predicted);
        EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.StopLoss, l.StopLoss);
        EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.TakeProfit, l.TakeProfit);
        EXPECT_EQ(ws.Horizon(THorizon::Long).Kind, l.Kind);
        // The workspace's own draws follow the clock again after this Calculate.
        EXPECT_FALSE(workspaces.back()->Random().Fixed());
    }
    // workspaces[1] belongs to gold and workspaces[2] to the daily export, in the loop's order.
    EXPECT_EQ(workspaces[1]->StopLossText(), "250");
    EXPECT_EQ(workspaces[1]->Decimals(), 1);
    EXPECT_EQ(workspaces[2]->TimeFrame(), TTimeFrame::D1);

    // The record's click: the backtest of the export with the row's settings and seed.
    std::optional<TBacktestExport> opened;
    // OpenRecord hands the export to be backtested to this callback instead of opening a window.
    window.OpenBacktest = [&](const TBacktestExport& e) { opened = e; };
    window.OpenRecord(gold);
    ASSERT_TRUE(opened);
    TBacktestLogic backtest;
    backtest.Open(*opened);
    EXPECT_EQ(backtest.Title(), "Backtest - XAUUSD_H1.csv");
    EXPECT_EQ(backtest.DecimalComboBox(), 0);
    EXPECT_EQ(backtest.StopLossEdit(), "250");
    EXPECT_EQ(backtest.TakeProfitEdit(), "400");
    // The seed is shown as the whole number from the row's settings.
    EXPECT_EQ(backtest.SeedEdit(), FormatInt(static_cast<long long>(window.Row(gold)->Settings->Seed)));
    // 200 bars and a hold of 10.
    EXPECT_EQ(backtest.BarsEdit(), "200");
    EXPECT_EQ(backtest.HoldEdit(), "10");
}

TEST_F(WatchlistLogicTest, SignalChangesAreListedAndNotifiedWhileNotificationsAreOn) {
    TWatchlistLogic window(Config());
    window.Start();
    std::vector<TWatchNotice> notices;
    window.OnNotify = [&](const TWatchNotice& notice) { notices.push_back(notice); };
    // Sends an event to the engine as a worker thread would report it.
    const auto change = [&](TSignalKind from, TSignalKind to, bool notify) {
        TWatchEvent event;
        event.Time = std::chrono::system_clock::now();
        event.File = "/data/EURUSD60.csv";
        event.Instrument = "EURUSD";
        event.Horizon = THorizon::Long;
        event.From = from;
        event.To = to;
        event.Notify = notify;
        window.Engine().OnEvent(event); // as a worker reports it
    };
    change(TSignalKind::NoTrade, TSignalKind::Buy, true);
    change(TSignalKind::Buy, TSignalKind::Sell, false); // the same bar again: listed, not notified
    EXPECT_TRUE(window.Events().empty());               // nothing before the window's thread runs the reports
    window.DeliverQueued();
    ASSERT_EQ(window.Events().size(), 2u);
    // Newest first; the arrow is U+2192.
    EXPECT_EQ(window.Events()[0].Change, "Buy \u2192 Sell");
    EXPECT_EQ(window.Events()[1].Change, "No trade \u2192 Buy");
    EXPECT_EQ(window.Events()[1].Horizon, "Long term");
    // Only the first event was marked to notify.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Title, "EURUSD: Buy");
    EXPECT_EQ(notices[0].Text, "Long term: No trade \u2192 Buy");

    // With notifications off, events are still listed but no notice is sent, and the choice is
    // saved in the list file.
    window.SetNotifications(false);
    change(TSignalKind::Sell, TSignalKind::Buy, true);
    window.DeliverQueued();
    EXPECT_EQ(window.Events().size(), 3u);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_FALSE(ReadWatchList(Dir.File("watchlist.json")).Notifications);
}

TEST_F(WatchlistLogicTest, OptionsSavedInTheOptionsDialogReachTheRowsThatUseThem) {
    const std::string eurusd = Copy("EURUSD60.csv", "EURUSD60.csv"); // one hour
    const std::string gold = Copy("XAUUSD_H1.csv", "XAUUSD_H1.csv");
    TWatchlistConfig config = Config();
    config.TimeFrameParams = nullptr; // the options file's
    TWatchlistLogic window(config);
    window.Start();
    window.AddPaths({eurusd, gold});
    window.SetOverrides(gold, {std::nullopt, std::nullopt, 120, 130});
    Settle(window);
    ASSERT_TRUE(window.Row(eurusd)->Settings);
    // Before the change the row uses the options' H1 stop loss.
    EXPECT_EQ(window.Row(eurusd)->Settings->StopLoss, ReadTimeFrameParams(TTimeFrame::H1).StopLoss);

    // H1 gets a stop loss of 77 and a take profit of 99. OptionsChanged makes the rows pick them
    // up, which the settle below waits for.
    WriteTimeFrameParams(TTimeFrame::H1, 77, 99, 4);
    window.OptionsChanged();
    Settle(window);
    // eurusd has no overrides, so it takes the new options.
    EXPECT_EQ(window.Row(eurusd)->Settings->StopLoss, 77);
    EXPECT_EQ(window.Row(eurusd)->Settings->TakeProfit, 99);
    EXPECT_EQ(window.Row(gold)->Settings->StopLoss, 120); // its own stay
    EXPECT_EQ(window.Row(gold)->Settings->TakeProfit, 130);
}
