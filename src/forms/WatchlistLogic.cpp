/*
 * Turns the rows of a TWatchEngine into what the watch-list window shows: cell texts, sort keys,
 * lot sizes, the status and progress lines, and the event lines. TWatchlistLogic owns the engine
 * and the list file (sources, per-file overrides, files left out, the notification switch). It
 * keeps three views of the rows: All_ as the engine last reported them, Shown_ filtered and
 * sorted, and Lots_ by file. Each command changes the engine, saves the list, polls and refreshes.
 * Engine callbacks are turned into reports that are either posted through Post or PostLater or
 * queued until DeliverQueued runs them. Refresh then rebuilds the derived state and calls
 * OnChange.
 */
#include "forms/WatchlistLogic.h"

#include "app/AccountStore.h"
#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Random.h"
#include "base/Text.h"
#include "base/UserPrompt.h"
#include "forms/WorkspaceLogic.h"
#include "prices/ExportDetection.h"
#include "prices/InputLimits.h"
#include "prices/PriceFileReaders.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <set>

namespace kestrova {

// There is one title for each of the WatchColumnCount columns, and a '\n' breaks a title over two
// header lines.
const std::array<const char*, WatchColumnCount> WatchColumnTitles = {"Instrument",
                                                                     "Time\nframe",
                                                                     "State",
                                                                     "Last row",
                                                                     "Close",
                                                                     "Short term",
                                                                     "Short\nrecord",
                                                                     "Long term",
                                                                     "Long\nrecord",
                                                                     "Lots",
                                                                     "Short\npredicted",
                                                                     "Short\nstop loss",
                                                                     "Short\ntake profit",
                                                                     "Long\npredicted",
                                                                     "Long\nstop loss",
                                                                     "Long\ntake profit",
                                                                     "Updated\nat",
                                                                     "Seed"};

// Item 0 stands for no override. Overrides() maps item i > 0 to TimeFrameAt(i - 1), and the form's
// constructor maps back with +1.
const std::array<const char*, 8> TWatchOverridesForm::TimeFrameItems = {
    "As detected", "5 Min", "15 Min", "30 Min", "1 Hour", "4 Hours", "1 Day", "1 Week"};
// Each item's index equals the decimals it names, so DecimalsComboBox holds the decimals directly,
// with 0 meaning no override.
const std::array<const char*, 6> TWatchOverridesForm::DecimalItems = {"As detected", "1", "2", "3", "4", "5"};

namespace {

// The enum's value picks the row's entry in Horizons.
std::size_t HorizonSlot(THorizon horizon) {
    return static_cast<std::size_t>(horizon);
}

const char* HorizonTitle(THorizon horizon) {
    return horizon == THorizon::Short ? "Short term" : "Long term";
}

// Flag gets a wording of its own, and the listed sources keep their SettingSourceName. Options,
// and any value not listed, fall through to "options".
const char* OriginName(TSettingSource origin) {
    switch (origin) {
    case TSettingSource::Flag:
        return "set for this export";
    case TSettingSource::Export:
    case TSettingSource::Instrument:
    case TSettingSource::Defaults:
    case TSettingSource::Fitted:
        return SettingSourceName(origin);
    case TSettingSource::Options:
        break;
    }
    return "options";
}

// "21:47:05" today, "2026-12-12 21:47" another day; in the user's time zone.
std::string LocalTimeText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    const std::time_t now = std::time(nullptr);
    std::tm at{}, today{};
    localtime_r(&seconds, &at);
    localtime_r(&now, &today);
    // A time on the same year and day of the year as now counts as today, so only its clock time
    // shows.
    if (at.tm_year == today.tm_year && at.tm_yday == today.tm_yday)
        return fmt::format("{:02}:{:02}:{:02}", at.tm_hour, at.tm_min, at.tm_sec);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday,
                       at.tm_hour, at.tm_min);
}

// Null while the row has no result for that horizon.
const TShownHorizon* HorizonOf(const TWatchRow& row, THorizon horizon) {
    const auto& h = row.Horizons[HorizonSlot(horizon)];
    return h ? &*h : nullptr;
}

// Only a finished record with a result has strategies, and the horizon's strategy is looked up by
// the name "short" or "long".
const TStrategyResult* RecordStrategy(const TWatchRecord& record, THorizon horizon) {
    if (record.State != TWatchRecord::TState::Done || !record.Result) return nullptr;
    const char* name = horizon == THorizon::Short ? "short" : "long";
    for (const TStrategyResult& strategy : record.Result->Horizons)
        if (strategy.Name == name) return &strategy;
    return nullptr;
}

std::string LowerCaseAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An absent value gives a default-constructed key. A present one has Missing false, the number and
// an empty text.
TWatchSortKey NumberKey(std::optional<double> value) {
    if (!value) return {};
    return {false, *value, {}};
}

// The text is lower-cased so that the sort ignores ASCII case; an empty text gives the default
// key.
TWatchSortKey TextKey(const std::string& text) {
    if (text.empty()) return {};
    return {false, 0, LowerCaseAscii(text)};
}

// The path as the list keeps it: absolute, without "." or ".." and without a trailing slash.
std::string ListPath(const std::string& path) {
    std::error_code error;
    // If the absolute path cannot be formed, the path is normalised as given.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    std::string text = absolute.lexically_normal().string();
    // Trailing slashes are dropped, but a lone "/" stays: "/data/fx/../eu/" becomes "/data/eu".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// "a/b.csv" gives "a", "/b.csv" gives "/", and "b.csv" gives ".".
std::string FolderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// A distance typed in the overrides dialog: empty for none, else a whole number of pips within
// the bounds a workspace accepts.
std::optional<int> DistanceOverride(const std::string& text, std::string_view name) {
    const std::string_view trimmed = TrimBlanks(text);
    // A blank field means no override.
    if (trimmed.empty()) return std::nullopt;
    const std::optional<int> pips = TryParseInteger(trimmed);
    if (!pips) throw EConvertError::NotInteger(std::string(trimmed));
    // A number out of range throws with the refusal as its message, e.g. "The take profit must be
    // from 1 to 100000 pips, not 200000."
    if (std::string refusal = PipDistanceRefusal(name, *pips); !refusal.empty())
        throw EKestrovaError(refusal);
    return pips;
}

} // namespace

// ---- Texts of a row ------------------------------------------------------------------------------

std::string WatchRowName(const TWatchRow& row) {
    // The instrument found in the row's settings wins when it is not empty; otherwise the file's
    // name is used.
    if (row.Settings && row.Settings->Instrument && !row.Settings->Instrument->empty())
        return *row.Settings->Instrument;
    return FileNameOf(row.File);
}

std::set<std::string> WatchFilesNamedTwice(const std::vector<TWatchRow>& rows) {
    // Rows are counted by name and time frame together in a first pass, and the second pass
    // collects every file whose pair occurs more than once; these are the rows whose names get
    // their file added.
    const auto key = [](const TWatchRow& row) {
        return WatchRowName(row) + "\t" + WatchCellText(row, TWatchColumn::TimeFrame);
    };
    std::map<std::string, int> counts;
    for (const TWatchRow& row : rows)
        ++counts[key(row)];
    std::set<std::string> files;
    for (const TWatchRow& row : rows)
        if (counts[key(row)] > 1) files.insert(row.File);
    return files;
}

std::string WatchShownName(const std::string& name, const std::string& file, bool withFile) {
    // With the file asked for and a different name, "EURUSD" from "eu_h1.csv" shows as "EURUSD
    // (eu_h1.csv)".
    if (!withFile || name == FileNameOf(file)) return name;
    return name + " (" + FileNameOf(file) + ")";
}

std::optional<TSignalKind> WatchSignalKind(const TWatchRow& row, THorizon horizon) {
    const TShownHorizon* h = HorizonOf(row, horizon);
    // A horizon marked NoData counts as having no signal.
    if (!h || h->NoData) return std::nullopt;
    return h->Kind;
}

std::string WatchRecordText(const TWatchRecord& record, THorizon horizon) {
    // Waiting, calculating and error records return their own text; only Done goes on to the
    // statistics.
    switch (record.State) {
    case TWatchRecord::TState::Waiting:
        return "waiting";
    case TWatchRecord::TState::Calculating:
        return fmt::format("calculating {}/{}", record.Done, record.Total);
    case TWatchRecord::TState::Error:
        return record.Error;
    case TWatchRecord::TState::Done:
        break;
    }
    const TStrategyResult* strategy = RecordStrategy(record, horizon);
    if (!strategy) return "-";
    const TBacktestStatistics& s = strategy->Statistics;
    const std::string verdict = s.Verdict ? s.Verdict->Text : std::string();
    // No trades, or no win rate, gives "no trades", with the verdict appended when there is one.
    if (s.Trades == 0 || !s.WinRate) return verdict.empty() ? "no trades" : "no trades, " + verdict;
    // For a win rate of 0.534 with bounds 0.41 and 0.66 and 3.27 average pips this builds "53%
    // (41-66%), 3.3 pips". Adding 0.0 turns -0.0 into 0.0, so a zero average never prints as
    // "-0.0".
    std::string text = fmt::format("{:.0f}%", *s.WinRate * 100);
    if (s.WinRateLow && s.WinRateHigh)
        text += fmt::format(" ({:.0f}-{:.0f}%)", *s.WinRateLow * 100, *s.WinRateHigh * 100);
    if (s.AveragePips) text += fmt::format(", {:.1f} pips", *s.AveragePips + 0.0);
    if (!verdict.empty()) text += ", " + verdict;
    return text;
}

std::string WatchCellText(const TWatchRow& row, TWatchColumn column) {
    // Part 0 is the probability, 1 the predicted price, 2 the stop loss and 3 the take profit. A
    // NoData horizon says "no data" only in its probability cell and leaves the others empty.
    const auto horizonText = [&](THorizon horizon, int part) -> std::string {
        const TShownHorizon* h = HorizonOf(row, horizon);
        if (!h) return {};
        if (h->NoData) return part == 0 ? "no data" : std::string();
        switch (part) {
        case 0:
            return h->Probability;
        case 1:
            return h->Predicted;
        case 2:
            return h->StopLoss;
        default:
            return h->TakeProfit;
        }
    };
    const TWatchSettings* settings = row.Settings ? &*row.Settings : nullptr;
    switch (column) {
    case TWatchColumn::Instrument:
        return WatchRowName(row);
    case TWatchColumn::TimeFrame:
        return settings ? std::string(TimeFrameCode(settings->TimeFrame)) : std::string();
    case TWatchColumn::LastTime:
        return row.LastTime.value_or(std::string());
    case TWatchColumn::Close:
        if (!row.LastClose) return {};
        // A close is written with the export's own digits when they are known, and in general form
        // otherwise.
        if (settings && settings->Digits) return FormatFixed(*row.LastClose, *settings->Digits, 0);
        return FormatGeneral(*row.LastClose);
    case TWatchColumn::ShortSignal:
        return horizonText(THorizon::Short, 0);
    case TWatchColumn::ShortPredicted:
        return horizonText(THorizon::Short, 1);
    case TWatchColumn::ShortStopLoss:
        return horizonText(THorizon::Short, 2);
    case TWatchColumn::ShortTakeProfit:
        return horizonText(THorizon::Short, 3);
    case TWatchColumn::ShortRecord:
        // Record cells stay empty until the export's settings have been read.
        return row.Settings ? WatchRecordText(row.Record, THorizon::Short) : std::string();
    case TWatchColumn::LongSignal:
        return horizonText(THorizon::Long, 0);
    case TWatchColumn::LongPredicted:
        return horizonText(THorizon::Long, 1);
    case TWatchColumn::LongStopLoss:
        return horizonText(THorizon::Long, 2);
    case TWatchColumn::LongTakeProfit:
        return horizonText(THorizon::Long, 3);
    case TWatchColumn::LongRecord:
        return row.Settings ? WatchRecordText(row.Record, THorizon::Long) : std::string();
    case TWatchColumn::State:
        // An errored row shows its error text in place of the state name, unless that text is
        // empty.
        if (row.State == TWatchState::Error && !row.Error.empty()) return row.Error;
        return WatchStateName(row.State);
    // This cell is always empty here; the lots come from WatchLotsOf.
    case TWatchColumn::Lots: // needs the account: WatchLotsOf
        return {};
    case TWatchColumn::UpdatedAt:
        return row.UpdatedAt ? LocalTimeText(*row.UpdatedAt) : std::string();
    case TWatchColumn::Seed:
        return settings ? FormatInt(static_cast<long long>(settings->Seed)) : std::string();
    }
    return {};
}

TWatchSortKey WatchSortKey(const TWatchRow& row, TWatchColumn column) {
    const auto signalKey = [&](THorizon horizon) -> TWatchSortKey {
        const TShownHorizon* h = HorizonOf(row, horizon);
        if (!h || h->NoData) return {};
        // Buy, then Sell, then No trade; the surest first within each.
        return NumberKey(SignalKindCode(h->Kind) * 1000.0 - std::max(h->Buy, h->Sell));
    };
    const auto priceKey = [&](TWatchColumn textColumn) {
        // Price cells are parsed back from their shown text, so a cell that does not parse sorts
        // as missing.
        return NumberKey(TryParsePrice(WatchCellText(row, textColumn)));
    };
    const auto recordKey = [&](THorizon horizon) -> TWatchSortKey {
        const TStrategyResult* strategy = RecordStrategy(row.Record, horizon);
        if (!strategy || !strategy->Statistics.WinRate) return {};
        return NumberKey(*strategy->Statistics.WinRate);
    };
    switch (column) {
    case TWatchColumn::TimeFrame:
        return row.Settings ? NumberKey(TimeFrameIndex(row.Settings->TimeFrame)) : TWatchSortKey{};
    case TWatchColumn::Close:
        return NumberKey(row.LastClose);
    case TWatchColumn::ShortSignal:
        return signalKey(THorizon::Short);
    case TWatchColumn::LongSignal:
        return signalKey(THorizon::Long);
    case TWatchColumn::ShortPredicted:
    case TWatchColumn::ShortStopLoss:
    case TWatchColumn::ShortTakeProfit:
    case TWatchColumn::LongPredicted:
    case TWatchColumn::LongStopLoss:
    case TWatchColumn::LongTakeProfit:
        return priceKey(column);
    case TWatchColumn::ShortRecord:
        return recordKey(THorizon::Short);
    case TWatchColumn::LongRecord:
        return recordKey(THorizon::Long);
    case TWatchColumn::UpdatedAt:
        if (!row.UpdatedAt) return {};
        // The update time sorts as seconds since the epoch.
        return NumberKey(std::chrono::duration<double>(row.UpdatedAt->time_since_epoch()).count());
    case TWatchColumn::Seed:
        return row.Settings ? NumberKey(static_cast<double>(row.Settings->Seed)) : TWatchSortKey{};
    case TWatchColumn::Lots: // by the lots of WatchRowsOnShow
    case TWatchColumn::Instrument:
    case TWatchColumn::LastTime:
    case TWatchColumn::State:
        break;
    }
    // The columns left over sort by their lower-cased cell text. For Lots, WatchRowsOnShow builds
    // the keys itself and never asks here.
    return TextKey(WatchCellText(row, column));
}

TWatchLots WatchLotsOf(const TWatchRow& row, const std::optional<TAccount>& sizingAccount,
                       const TRates& rates, const TInstrumentBook& book) {
    const auto trades = [&](THorizon horizon) {
        const std::optional<TSignalKind> kind = WatchSignalKind(row, horizon);
        return kind && *kind != TSignalKind::NoTrade;
    };
    // No lots are given without settings, for an errored row, or when neither horizon says Buy or
    // Sell; the result is an empty TWatchLots.
    if (!row.Settings || row.State == TWatchState::Error ||
        (!trades(THorizon::Short) && !trades(THorizon::Long)))
        return {};
    // Without a sizing account, a row that trades still gets "no size" and a tip on what to set.
    if (!sizingAccount)
        return {"no size",
                "Give the account's size, currency and risk per trade (Options, Account) to see the lots "
                "this stop loss allows.",
                std::nullopt};
    const TAccount& account = *sizingAccount;
    const TWatchSettings& s = *row.Settings;
    const std::string name = s.Instrument.value_or(std::string());
    // The instrument book is searched only when the row names an instrument.
    const TInstrumentFacts facts = InstrumentFactsOf(name, name.empty() ? std::nullopt : book.Find(name));
    const TPositionSize size =
        SizePosition(account, PositionRequestOf(facts, s.Decimals, s.StopLoss, row.LastClose), rates);
    TWatchLots lots;
    lots.Lots = size.Lots;
    const std::string stop =
        fmt::format("stop loss {} pips, risk {}% of {} {}", s.StopLoss, FormatGeneral(account.RiskPercent),
                    FormatGeneral(account.Size), account.Currency);
    // When no size comes out, the sizing's reason becomes the tip.
    if (!size.Lots) {
        lots.Text = "no size";
        lots.Tip = size.Reason;
        // The hint is added only when the reason starts with "No rate" and both the quote currency
        // and the contract size are known but the pip value is not. With quote JPY and a USD
        // account it suggests "JPYUSD or USDJPY".
        if (facts.QuoteCurrency && size.PipValue == std::nullopt && facts.ContractSize &&
            size.Reason.find("No rate") == 0)
            lots.Tip += fmt::format(" Add an export of {0}{1} or {1}{0} to the list to use its last close.",
                                    *facts.QuoteCurrency, account.Currency);
        return lots;
    }
    lots.Text = FormatGeneral(*size.Lots);
    lots.Tip = PositionText(size) + "\n" + stop;
    return lots;
}

// Rates come from the last close of every row with an instrument and a close, except errored rows;
// all rows count, not only those on show.
TRates WatchListRates(const std::vector<TWatchRow>& rows) {
    std::vector<TListedClose> closes;
    for (const TWatchRow& row : rows)
        if (row.State != TWatchState::Error && row.Settings && row.Settings->Instrument && row.LastClose)
            closes.push_back(
                {*row.Settings->Instrument, row.LastTime.value_or(std::string()), *row.LastClose});
    return RatesOfCloses(closes);
}

std::vector<TWatchRow> WatchRowsOnShow(std::vector<TWatchRow> rows, bool buySellOnly, TWatchColumn column,
                                       bool ascending, const std::map<std::string, TWatchLots>& lots) {
    // Filtering comes before sorting, so the sort works on the rows that will show.
    if (buySellOnly) {
        const auto trades = [](const TWatchRow& row, THorizon h) {
            const std::optional<TSignalKind> kind = WatchSignalKind(row, h);
            return kind && *kind != TSignalKind::NoTrade;
        };
        std::erase_if(rows, [&](const TWatchRow& row) {
            return !trades(row, THorizon::Short) && !trades(row, THorizon::Long);
        });
    }
    std::vector<std::pair<TWatchSortKey, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (column != TWatchColumn::Lots) {
            keys.emplace_back(WatchSortKey(rows[i], column), i);
            continue;
        }
        // Lots keys are looked up by file in the lots passed in, and a file with no entry gets a
        // missing key.
        const auto size = lots.find(rows[i].File);
        keys.emplace_back(NumberKey(size == lots.end() ? std::nullopt : size->second.Lots), i);
    }
    // The stable sort keeps the engine's order among rows with equal keys.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const TWatchSortKey& x = a.first;
        const TWatchSortKey& y = b.first;
        // A missing key sorts after a present one in either direction, and two missing keys count
        // as equal. With ascending Close, 1.2, missing and 0.9 give 0.9, 1.2, missing; descending
        // gives 1.2, 0.9, missing.
        if (x.Missing != y.Missing) return y.Missing;
        if (x.Missing) return false;
        if (x.Number != y.Number) return ascending ? x.Number < y.Number : x.Number > y.Number;
        if (x.Text != y.Text) return ascending ? x.Text < y.Text : x.Text > y.Text;
        return false;
    });
    std::vector<TWatchRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(rows[key.second]));
    return sorted;
}

std::string WatchRowDetails(const TWatchRow& row) {
    std::string text = row.File;
    if (row.Settings) {
        const TWatchSettings& s = *row.Settings;
        // The first line is the file, then e.g. "EURUSD, H1 (options), 4 decimals (…), stop loss
        // 30 pips (…), take profit 60 pips (…), seed 7", followed by one line per warning.
        text += fmt::format("\n{}{} ({}), {} decimals ({}",
                            s.Instrument ? *s.Instrument + ", " : std::string(), TimeFrameCode(s.TimeFrame),
                            OriginName(s.TimeFrameFrom), s.Decimals, OriginName(s.DecimalsFrom));
        if (s.Digits) text += fmt::format("; prices written with {} digits", *s.Digits);
        text += fmt::format("), stop loss {} pips ({}), take profit {} pips ({}), seed {}", s.StopLoss,
                            OriginName(s.StopLossFrom), s.TakeProfit, OriginName(s.TakeProfitFrom), s.Seed);
        for (const std::string& warning : s.Warnings)
            text += "\n" + warning;
    }
    if (row.State == TWatchState::Error && !row.Error.empty()) text += "\n" + row.Error;
    // The error and the cache note are appended whether or not the settings are known.
    if (row.FromCache) text += "\nRestored from the cache.";
    return text;
}

TWatchEventLine WatchEventLineOf(const TWatchEvent& event, bool withFile) {
    // The parts are the local time, the shown name, the horizon, "from → to", and the file.
    return {LocalTimeText(event.Time), WatchShownName(event.Instrument, event.File, withFile),
            HorizonTitle(event.Horizon),
            fmt::format("{} \u2192 {}", SignalKindName(event.From), SignalKindName(event.To)), event.File};
}

TWatchNotice WatchNoticeOf(const TWatchEvent& event, bool withFile) {
    // The notice's title names the instrument and the new signal; its body names the horizon and
    // the change.
    return {fmt::format("{}: {}", WatchShownName(event.Instrument, event.File, withFile),
                        SignalKindName(event.To)),
            fmt::format("{}: {} \u2192 {}", HorizonTitle(event.Horizon), SignalKindName(event.From),
                        SignalKindName(event.To))};
}

// ---- The overrides dialog ------------------------------------------------------------------------

TWatchOverridesForm::TWatchOverridesForm(const TWatchRow& row) {
    Title = "Settings of " + FileNameOf(row.File);
    const TWatchOverrides& o = row.Overrides;
    // The time frame index is shifted by 1 because item 0 is "As detected"; blank edits and item 0
    // mean no override.
    TimeFrameComboBox = o.TimeFrame ? TimeFrameIndex(*o.TimeFrame) + 1 : 0;
    DecimalsComboBox = o.Decimals ? *o.Decimals : 0;
    StopLossEdit = o.StopLoss ? FormatInt(*o.StopLoss) : std::string();
    TakeProfitEdit = o.TakeProfit ? FormatInt(*o.TakeProfit) : std::string();
    // The "now" hints show only once the export's settings have been resolved.
    if (row.Settings) {
        const TWatchSettings& s = *row.Settings;
        TimeFrameHint = fmt::format("now {} ({})", TimeFrameCode(s.TimeFrame), OriginName(s.TimeFrameFrom));
        DecimalsHint = fmt::format("now {} ({})", s.Decimals, OriginName(s.DecimalsFrom));
        StopLossHint = fmt::format("now {} pips ({})", s.StopLoss, OriginName(s.StopLossFrom));
        TakeProfitHint = fmt::format("now {} pips ({})", s.TakeProfit, OriginName(s.TakeProfitFrom));
    }
}

TWatchOverrides TWatchOverridesForm::Overrides() const {
    TWatchOverrides o;
    // An index outside the items counts as no override.
    if (TimeFrameComboBox > 0 && TimeFrameComboBox < static_cast<int>(TimeFrameItems.size()))
        o.TimeFrame = TimeFrameAt(TimeFrameComboBox - 1);
    if (DecimalsComboBox > 0 && DecimalsComboBox < static_cast<int>(DecimalItems.size()))
        o.Decimals = DecimalsComboBox;
    // The stop loss is checked first, so when both distances are refused, its error is the one
    // thrown.
    o.StopLoss = DistanceOverride(StopLossEdit, "stop loss");
    o.TakeProfit = DistanceOverride(TakeProfitEdit, "take profit");
    return o;
}

// ---- The window ----------------------------------------------------------------------------------

TWatchlistLogic::TWatchlistLogic(TWatchlistConfig config)
    : Config_(std::move(config)), ListFile_(Config_.ListFile.empty() ? WatchListPath() : Config_.ListFile) {
    // Options are read before the engine exists, because the default TimeFrameParams reads
    // Options_.
    ReadOptions();
    TWatchEngineConfig engine;
    engine.Threads = Config_.Threads;
    engine.Records = Config_.Records;
    // A cache folder is set only when the cache is in use; the configured folder wins over the
    // default one.
    if (Config_.UseCache)
        engine.CacheFolder = Config_.CacheFolder.empty() ? WatchCacheFolder() : Config_.CacheFolder;
    engine.TimeFrameParams = Config_.TimeFrameParams ? Config_.TimeFrameParams : [this](TTimeFrame frame) {
        // This takes OptionsLock_, the lock ReadOptions holds while replacing Options_, since the
        // engine may call it from its workers.
        const std::lock_guard lock(OptionsLock_);
        return Options_[static_cast<std::size_t>(TimeFrameIndex(frame))];
    };
    engine.SettleTime = Config_.SettleTime;
    engine.IncompleteLineTime = Config_.IncompleteLineTime;
    Engine_ = std::make_unique<TWatchEngine>(std::move(engine));
    // Engine callbacks go through EngineRowsChanged and EngineEvent, which hand their work to
    // Report instead of touching the window's state directly.
    Engine_->OnRowsChanged = [this] { EngineRowsChanged(); };
    Engine_->OnEvent = [this](const TWatchEvent& event) { EngineEvent(event); };
}

TWatchlistLogic::~TWatchlistLogic() {
    // The workers end here, while everything they report to is still whole.
    Engine_.reset();
}

bool TWatchlistLogic::ListWanted(const std::string& listFile) {
    try {
        // A list with at least one source is wanted. One that cannot be read also counts as
        // wanted, and Start then shows the reason as a warning.
        return !ReadWatchList(listFile.empty() ? WatchListPath() : listFile).Sources.empty();
    } catch (const EKestrovaError&) {
        return true;
    }
}

void TWatchlistLogic::ReadOptions() {
    // Without an account set in the options nothing is sized; an options file that cannot be read
    // sets none (the time frames' options below say why it cannot be read).
    try {
        // An account given in the configuration wins over the one in the settings; a read error
        // leaves no account, and nothing is sized.
        Account_ = Config_.Account ? Config_.Account : SizingAccountOf(ReadAccountSettings());
    } catch (const EKestrovaError&) {
        Account_.reset();
    }
    Instruments_ = TInstrumentBook::Load();
    // With parameters given by the configuration, Options_ is never read, so the per-frame options
    // are not loaded.
    if (Config_.TimeFrameParams) return;
    std::array<TTimeFrameParams, TimeFrameCount> options{};
    // All frames are read into a local array first, so the lock is held only while the array is
    // copied into Options_.
    for (const TTimeFrame frame : AllTimeFrames)
        options[static_cast<std::size_t>(TimeFrameIndex(frame))] = ReadTimeFrameParams(frame);
    const std::lock_guard lock(OptionsLock_);
    Options_ = options;
}

void TWatchlistLogic::Start() {
    try {
        List_ = ReadWatchList(ListFile_);
    } catch (const EKestrovaError& e) {
        // A list that cannot be read starts the window with no sources, after a warning.
        List_ = {};
        ShowMessage(Caption, e.what(), TMsgIcon::Warning);
    }
    // Sources are added first, then their overrides are applied, then rows the user removed from
    // watched folders are taken out again.
    for (const TWatchSource& source : List_.Sources)
        Engine_->Add(source);
    for (const auto& [file, overrides] : List_.Overrides)
        Engine_->SetOverrides(file, overrides);
    for (const std::string& file : List_.LeftOut)
        Engine_->RemoveRow(file);
    Poll();
    Refresh();
}

// ---- Commands --------------------------------------------------------------------------------------

void TWatchlistLogic::AddFiles() {
    const std::vector<std::string> files = Prompt().OpenFiles(PriceFileFilters());
    if (files.empty()) return;
    // Each chosen file is watched on its own, in the list's path form.
    for (const std::string& file : files)
        Engine_->Add({ListPath(file), false});
    SaveList();
    Poll();
    Refresh();
}

void TWatchlistLogic::AddFolder() {
    const std::optional<std::string> folder = Prompt().ChooseFolder("Add Folder");
    // A cancelled or empty choice changes nothing.
    if (!folder || folder->empty()) return;
    Engine_->Add({ListPath(*folder), true});
    SaveList();
    Poll();
    Refresh();
}

void TWatchlistLogic::AddPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> passedOver;
    bool added = false;
    for (const std::string& path : paths) {
        std::error_code error;
        const std::string listed = ListPath(path);
        // A failed filesystem check reports through error and counts as false, so such a path is
        // named in the message.
        if (std::filesystem::is_directory(listed, error)) {
            Engine_->Add({listed, true});
            added = true;
        } else if (IsPriceExportName(listed) && std::filesystem::is_regular_file(listed, error)) {
            Engine_->Add({listed, false});
            added = true;
        } else {
            passedOver.push_back(FileNameOf(listed));
        }
    }
    // The list is saved, polled and refreshed only when at least one path was added.
    if (added) {
        SaveList();
        Poll();
        Refresh();
    }
    if (!passedOver.empty()) {
        std::string names;
        for (const std::string& name : passedOver)
            names += (names.empty() ? "" : ", ") + name;
        ShowMessage(
            Caption,
            "Only price exports (CSV, XML, TXT) and folders of them can be watched. Left out: " + names + ".",
            TMsgIcon::Information);
    }
}

void TWatchlistLogic::Remove(const std::string& file) {
    // A file of a watched folder stays out while the folder is watched.
    Engine_->RemoveRow(file);
    // The row's overrides go with it.
    List_.Overrides.erase(file);
    SaveList();
    Refresh();
}

void TWatchlistLogic::RemoveFolder(const std::string& folder) {
    Engine_->Remove({folder, true});
    for (auto it = List_.Overrides.begin(); it != List_.Overrides.end();)
        it = Engine_->Row(it->first) ? std::next(it) : List_.Overrides.erase(it);
    SaveList();
    Refresh();
}

void TWatchlistLogic::SetOverrides(const std::string& file, const TWatchOverrides& overrides) {
    Engine_->SetOverrides(file, overrides);
    // Empty overrides are removed from the list rather than stored.
    if (overrides.Empty())
        List_.Overrides.erase(file);
    else
        List_.Overrides[file] = overrides;
    SaveList();
    Refresh();
}

TWatchOverridesForm TWatchlistLogic::OverridesForm(const std::string& file) const {
    const std::optional<TWatchRow> row = Row(file);
    return row ? TWatchOverridesForm(*row) : TWatchOverridesForm();
}

void TWatchlistLogic::OptionsChanged() {
    // Options are read again before sizing, so a changed account or instrument book applies to the
    // lots. The rows are then re-sorted, because the Lots column may have changed.
    ReadOptions();
    Engine_->OptionsChanged();
    SizeRows();
    Shown_ = WatchRowsOnShow(All_, BuySellOnly_, SortColumn_, SortAscending_, Lots_);
    Changed();
    Poll();
}

void TWatchlistLogic::Acknowledge(const std::string& file) {
    const auto row =
        std::find_if(All_.begin(), All_.end(), [&](const TWatchRow& r) { return r.File == file; });
    // Only a row with a changed signal on either horizon is acknowledged; an unknown file does
    // nothing.
    if (row == All_.end() || (!row->ChangedFrom[0] && !row->ChangedFrom[1])) return;
    Engine_->Acknowledge(file);
    Refresh();
}

void TWatchlistLogic::SetNotifications(bool on) {
    // Setting the same value again neither saves nor notifies.
    if (on == List_.Notifications) return;
    List_.Notifications = on;
    SaveList();
    Changed();
}

void TWatchlistLogic::SetBuySellOnly(bool on) {
    if (on == BuySellOnly_) return;
    BuySellOnly_ = on;
    Shown_ = WatchRowsOnShow(All_, BuySellOnly_, SortColumn_, SortAscending_, Lots_);
    Changed();
}

void TWatchlistLogic::SortBy(TWatchColumn column) {
    // Picking the sorted column again flips the direction; a new column starts ascending.
    SortBy(column, column == SortColumn_ ? !SortAscending_ : true);
}

void TWatchlistLogic::SortBy(TWatchColumn column, bool ascending) {
    // A sort that is already in force does nothing.
    if (column == SortColumn_ && ascending == SortAscending_) return;
    SortColumn_ = column;
    SortAscending_ = ascending;
    Shown_ = WatchRowsOnShow(All_, BuySellOnly_, SortColumn_, SortAscending_, Lots_);
    Changed();
}

void TWatchlistLogic::SaveList() {
    // Sources and files left out come from the engine, while the overrides and the notification
    // switch are kept in List_. The config folder is created only for the default list path.
    List_.Sources = Engine_->Sources();
    List_.LeftOut = Engine_->LeftOut();
    if (Config_.ListFile.empty()) MakeConfigFolder();
    WriteWatchList(ListFile_, List_);
}

// ---- Workspace and backtest --------------------------------------------------------------------

void TWatchlistLogic::ShowInWorkspace(TWorkspaceLogic& ws, const TWatchRow& row) {
    if (!row.Settings) throw EKestrovaError("The export '" + row.File + "' has not been read yet.");
    const TWatchSettings& s = *row.Settings;
    // The row's settings as they were resolved, whatever the workspace held before.
    ws.Open(row.File, TGivenSettings{s.TimeFrame, s.Decimals, s.StopLoss, s.TakeProfit});
    // When the import gave no long-term prices, nothing is calculated.
    if (ws.LongTermSource().Empty()) return; // the import said why
    // The fixed seed is built from the workspace's Random() and the row's seed, and it stays alive
    // until Calculate returns.
    const TFixedSeed seed(ws.Random(), s.Seed);
    ws.Calculate();
}

TBacktestExport TWatchlistLogic::RecordExport(const TWatchRow& row) {
    TBacktestExport e;
    e.File = row.File;
    // Fields the row cannot supply keep the TBacktestExport defaults.
    if (row.Settings) {
        e.Decimals = row.Settings->Decimals;
        e.StopLoss = row.Settings->StopLoss;
        e.TakeProfit = row.Settings->TakeProfit;
        e.Seed = row.Settings->Seed;
    }
    if (row.Record.Result) {
        e.Bars = row.Record.Result->Bars;
        e.Hold = row.Record.Result->Hold;
    }
    return e;
}

void TWatchlistLogic::OpenInWorkspace(const std::string& file) {
    const std::optional<TWatchRow> row = Row(file);
    if (!row) return;
    if (!row->Settings) {
        ShowMessage(Caption, "The export '" + FileNameOf(file) + "' has not been read yet.",
                    TMsgIcon::Information);
        return;
    }
    // Without a NewWorkspace callback, or when it returns no workspace, nothing opens.
    if (!NewWorkspace) return;
    if (TWorkspaceLogic* ws = NewWorkspace()) ShowInWorkspace(*ws, *row);
}

void TWatchlistLogic::OpenRecord(const std::string& file) {
    const std::optional<TWatchRow> row = Row(file);
    if (!row) return;
    if (!row->Settings) {
        ShowMessage(Caption, "The export '" + FileNameOf(file) + "' has not been read yet.",
                    TMsgIcon::Information);
        return;
    }
    // The backtest opens only when OpenBacktest is set.
    if (OpenBacktest) OpenBacktest(RecordExport(*row));
}

// ---- What the view shows ---------------------------------------------------------------------------

std::optional<TWatchRow> TWatchlistLogic::Row(const std::string& file) const {
    // The row comes as a copy from All_, the snapshot of the last Refresh, not from the engine's
    // live state.
    const auto row =
        std::find_if(All_.begin(), All_.end(), [&](const TWatchRow& r) { return r.File == file; });
    if (row == All_.end()) return std::nullopt;
    return *row;
}

void TWatchlistLogic::Refresh() {
    // Every field derived from the rows is rebuilt here from the engine's current rows.
    All_ = Engine_->Rows();
    NamedTwice_ = WatchFilesNamedTwice(All_);
    // Each record's verdict is shown as it holds across the whole list, not as if it stood alone.
    std::vector<TBacktestResult*> records;
    for (TWatchRow& row : All_)
        records.push_back(row.Record.Result ? &*row.Record.Result : nullptr);
    // The pointers go into All_, which does not change size until the next Refresh, and rows
    // without a result pass null.
    AcrossList_ = ApplyVerdictsAcrossList(records);
    // Up-to-date and errored rows count as settled; progress counts settled rows until all are
    // settled.
    int settled = 0;
    for (const TWatchRow& row : All_)
        if (row.State == TWatchState::UpToDate || row.State == TWatchState::Error) ++settled;
    ProgressDone_ = settled;
    ProgressTotal_ = static_cast<int>(All_.size());
    ProgressRecords_ = false;
    // With records on, progress then switches to bars. For three 200-bar rows (one calculating
    // 40/200, one waiting, one done) it gives 240 of 600. Errored records add nothing.
    if (settled == ProgressTotal_ && Config_.Records) {
        // The signals are in: the records' rows show the progress.
        int done = 0, total = 0;
        for (const TWatchRow& row : All_) {
            if (row.State != TWatchState::UpToDate) continue;
            const TWatchRecord& r = row.Record;
            // A waiting record with no result counts the default bar number of TBacktestSettings.
            const int bars = r.Result ? r.Result->Bars : TBacktestSettings().Bars;
            if (r.State == TWatchRecord::TState::Calculating) {
                done += r.Done;
                total += r.Total;
            } else if (r.State == TWatchRecord::TState::Waiting) {
                total += bars;
            } else if (r.State == TWatchRecord::TState::Done) {
                done += bars;
                total += bars;
            }
        }
        ProgressDone_ = done;
        ProgressTotal_ = total;
        ProgressRecords_ = true;
    }
    FolderErrors_ = Engine_->FolderErrors();
    SizeRows();
    Shown_ = WatchRowsOnShow(All_, BuySellOnly_, SortColumn_, SortAscending_, Lots_);
    Changed();
}

void TWatchlistLogic::SizeRows() {
    // Lots_ is rebuilt from scratch, so a removed file loses its entry. Rates come from the whole
    // list.
    const TRates rates = WatchListRates(All_);
    Lots_.clear();
    for (const TWatchRow& row : All_)
        Lots_[row.File] = WatchLotsOf(row, Account_, rates, Instruments_);
}

const TWatchLots& TWatchlistLogic::Lots(const std::string& file) const {
    // An unknown file gets a reference to one static empty TWatchLots.
    static const TWatchLots none;
    const auto lots = Lots_.find(file);
    return lots == Lots_.end() ? none : lots->second;
}

std::string TWatchlistLogic::ProgressText() const {
    // With no rows, nothing shows.
    if (ProgressTotal_ == 0) return {};
    return fmt::format("{} {} of {}", ProgressRecords_ ? "Records, rows" : "Signals", ProgressDone_,
                       ProgressTotal_);
}

std::string TWatchlistLogic::StatusText() const {
    // A folder that cannot be read leads the line: its exports are missing from the table.
    std::string folders;
    for (const std::string& error : FolderErrors_)
        folders += error + (error.ends_with('.') ? " " : ". ");
    if (All_.empty()) return folders + "No exports: add files or a folder of price exports.";
    int upToDate = 0, calculating = 0, waiting = 0, writing = 0, errors = 0, records = 0;
    std::string running;
    for (const TWatchRow& row : All_) {
        switch (row.State) {
        case TWatchState::UpToDate:
            ++upToDate;
            break;
        case TWatchState::Calculating:
            ++calculating;
            break;
        case TWatchState::Waiting:
            ++waiting;
            break;
        case TWatchState::Writing:
            ++writing;
            break;
        case TWatchState::Error:
            ++errors;
            break;
        }
        if (row.Record.State == TWatchRecord::TState::Done || row.Record.State == TWatchRecord::TState::Error)
            ++records;
        // Only the first calculating record is named in the line.
        if (row.Record.State == TWatchRecord::TState::Calculating && running.empty())
            running = fmt::format("{} {}/{}", WatchRowName(row), row.Record.Done, row.Record.Total);
    }
    // This gives, e.g., "4 exports: 2 up to date, 1 calculating, 1 error (3 on show); records 1 of
    // 4".
    std::string text = folders + fmt::format("{} {}: {} up to date", All_.size(),
                                             All_.size() == 1 ? "export" : "exports", upToDate);
    if (calculating) text += fmt::format(", {} calculating", calculating);
    if (waiting) text += fmt::format(", {} waiting", waiting);
    if (writing) text += fmt::format(", {} being written", writing);
    if (errors) text += fmt::format(", {} {}", errors, errors == 1 ? "error" : "errors");
    if (Shown_.size() != All_.size()) text += fmt::format(" ({} on show)", Shown_.size());
    if (Config_.Records) {
        text += fmt::format("; records {} of {}", records, All_.size());
        if (!running.empty()) text += " (" + running + ")";
        // The across-list sentence appears only once at least one horizon was tested.
        if (AcrossList_.Tests > 0)
            text +=
                fmt::format("; {} of {} horizons show an edge; about {} would by chance", AcrossList_.Edges,
                            AcrossList_.Tests, FormatGeneral(AcrossList_.ExpectedByChance));
    }
    return text;
}

std::vector<std::string> TWatchlistLogic::WatchedPaths() const {
    std::set<std::string> paths;
    for (const TWatchSource& source : List_.Sources) {
        paths.insert(source.Path);
        // A single file also puts its folder among the paths.
        if (!source.Folder) paths.insert(FolderOf(source.Path));
    }
    for (const TWatchRow& row : All_)
        paths.insert(row.File);
    return {paths.begin(), paths.end()};
}

// ---- The engine ------------------------------------------------------------------------------------

void TWatchlistLogic::Touch(const std::string& path) {
    Engine_->Touch(path);
}

void TWatchlistLogic::Poll() {
    Engine_->Poll();
}

std::optional<TWatchEngine::TClock::time_point> TWatchlistLogic::NextPollDue() const {
    return Engine_->NextPollDue();
}

void TWatchlistLogic::Changed() {
    if (OnChange) OnChange();
}

void TWatchlistLogic::Report(bool later, std::function<void()> report) {
    // Later reports prefer PostLater and fall back to Post. With neither set, the report is queued
    // under QueueLock_ until DeliverQueued runs it.
    const auto& post = later && PostLater ? PostLater : Post;
    if (post) {
        post(std::move(report));
        return;
    }
    const std::lock_guard lock(QueueLock_);
    Queue_.push_back(std::move(report));
}

void TWatchlistLogic::DeliverQueued() {
    while (true) {
        std::function<void()> report;
        {
            const std::lock_guard lock(QueueLock_);
            // Each report is taken off under the lock but run with the lock released. A report
            // that calls Report again therefore does not block, and what it adds is delivered in
            // the same loop.
            if (Queue_.empty()) return;
            report = std::move(Queue_.front());
            Queue_.pop_front();
        }
        report();
    }
}

void TWatchlistLogic::EngineRowsChanged() {
    // exchange returns the flag's old value, so while a refresh is pending, more row changes add
    // no second one.
    if (RefreshPosted_->exchange(true)) return;
    Report(true, [this] {
        // The flag is cleared before Refresh, so rows that change during it post a new refresh.
        RefreshPosted_->store(false);
        Refresh();
    });
}

void TWatchlistLogic::EngineEvent(const TWatchEvent& event) {
    // The event is copied into the report, which may run after the engine's call has returned.
    Report(false, [this, event] {
        const bool withFile = NamedTwice_.contains(event.File);
        Events_.push_front(WatchEventLineOf(event, withFile));
        // Events are kept newest first, and the oldest are dropped past MaxEvents.
        while (Events_.size() > MaxEvents)
            Events_.pop_back();
        // A notice goes out only when the event asks for one, the list's notifications are on and
        // OnNotify is set.
        if (event.Notify && List_.Notifications && OnNotify) OnNotify(WatchNoticeOf(event, withFile));
        Changed();
    });
}

} // namespace kestrova
