// kestrova-cli watch: the watchlist over export files and folders. Each export is computed as
// `signal FILE` with the settings it tells and the seed of its prices, printed as a table or as
// JSON; with --follow the program keeps watching and prints one JSON line per export that was
// calculated again, until SIGINT or SIGTERM.

#include "cli/CliCommand.h"
#include "cli/OutputFile.h"
#include "cli/RunSettings.h"

#include "app/OptionsStore.h"
#include "backtest/BacktestJson.h"
#include "backtest/JsonNumbers.h"
#include "backtest/ListVerdicts.h"
#include "base/AppPaths.h"
#include "base/NumberText.h"
#include "forms/WatchlistLogic.h"
#include "prices/ExportDetection.h"
#include "watch/SignalJson.h"
#include "watch/WatchEngine.h"
#include "watch/WatchFiles.h"

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrova::cli {

namespace {

struct TWatchOptions {
    std::vector<std::string> Paths;
    bool Json = false;
    bool Record = false;
    bool Follow = false;
    std::optional<int> Threads;
    bool NoCache = false;
    TPositionFlags Position;
};

std::atomic<bool> StopRequested{false};

extern "C" void RequestStop(int) {
    StopRequested = true;
}

nlohmann::json RecordJson(const TWatchRecord& record, double costPips) {
    nlohmann::json json = {{"short", nullptr},
                           {"long", nullptr},
                           {"error", nullptr},
                           {"cost", costPips},
                           {"costs", CostsText(costPips)}};
    if (record.State == TWatchRecord::TState::Error) json["error"] = record.Error;
    if (record.Result)
        for (const TStrategyResult& s : record.Result->Horizons)
            json[s.Name] = StatisticsJson(s.Statistics);
    return json;
}

// The records' verdicts across the whole list, written into the rows, and the list's count of
// tests and edges: {"tests", "edges", "expected_by_chance"}.
nlohmann::json AdjustAcrossList(std::vector<TWatchRow>& rows) {
    std::vector<TBacktestResult*> records;
    for (TWatchRow& row : rows)
        records.push_back(row.Record.Result ? &*row.Record.Result : nullptr);
    const TListVerdicts list = ApplyVerdictsAcrossList(records);
    return {{"tests", list.Tests}, {"edges", list.Edges}, {"expected_by_chance", list.ExpectedByChance}};
}

// Names and messages as they can be printed: what is no UTF-8 escaped (PrintableText), so that
// two names never print alike.
nlohmann::json PrintableSettingsJson(const TWatchSettings& settings) {
    nlohmann::json json = ExportSettingsJson(settings, settings.Seed);
    if (settings.File) json["file"] = PrintableText(*settings.File);
    if (settings.Instrument) json["instrument"] = PrintableText(*settings.Instrument);
    return json;
}

nlohmann::json PrintableTexts(const std::vector<std::string>& texts) {
    nlohmann::json json = nlohmann::json::array();
    for (const std::string& text : texts)
        json.push_back(PrintableText(text));
    return json;
}

// A horizon, with the size of a position when it is a Buy or Sell and one is asked for.
nlohmann::json HorizonOfRow(const TWatchRow& row, std::size_t horizon, const TPositionFlags& position,
                            const TRates& listed) {
    const TShownHorizon& h = *row.Horizons[horizon];
    nlohmann::json json = HorizonJson(h);
    if (position.Given() && !h.NoData && (h.Kind == TSignalKind::Buy || h.Kind == TSignalKind::Sell))
        if (const auto size = PositionOf(*row.Settings, position, row.LastClose, listed))
            json["position"] = PositionJson(*size);
    return json;
}

// The rates of a cross come from --rate, else from the last close of a listed export of the pair.
nlohmann::json RowJson(const TWatchRow& row, bool record, const TPositionFlags& position,
                       const TRates& listed) {
    const bool ok = row.State != TWatchState::Error && row.Settings && row.Horizons[0] && row.Horizons[1];
    nlohmann::json json = {
        {"file", PrintableText(row.File)},
        {"state", ok ? "ok" : "error"},
        {"error", ok ? nlohmann::json(nullptr) : nlohmann::json(PrintableText(row.Error))},
        {"seed", row.Settings ? nlohmann::json(row.Settings->Seed) : nlohmann::json(nullptr)},
        {"settings", row.Settings ? PrintableSettingsJson(*row.Settings) : nlohmann::json(nullptr)},
        {"warnings", row.Settings ? PrintableTexts(row.Settings->Warnings) : nlohmann::json::array()},
        {"last_time", ok ? OrNull(row.LastTime) : nlohmann::json(nullptr)},
        {"last_close", ok ? OrNull(row.LastClose) : nlohmann::json(nullptr)},
        {"short", ok ? HorizonOfRow(row, 0, position, listed) : nlohmann::json(nullptr)},
        {"long", ok ? HorizonOfRow(row, 1, position, listed) : nlohmann::json(nullptr)}};
    if (record) json["record"] = RecordJson(row.Record, row.Settings ? row.Settings->Cost : 0);
    return json;
}

std::string HorizonCell(const std::optional<TShownHorizon>& h) {
    if (!h) return "-";
    if (h->NoData) return "no data";
    return fmt::format("{} ({})", SignalKindName(h->Kind), h->Probability);
}

std::string RecordCell(const TWatchRecord& record, double costPips) {
    if (record.State == TWatchRecord::TState::Error) return "record: " + record.Error;
    if (!record.Result) return "record: -";
    std::string text = "record (" + CostsText(costPips) + "):";
    for (const TStrategyResult& s : record.Result->Horizons) {
        const TBacktestStatistics& st = s.Statistics;
        text += fmt::format(" {} win rate {}", s.Name,
                            st.WinRate ? fmt::format("{:.1f}%", *st.WinRate * 100) : std::string("-"));
        if (st.WinRateInterval)
            text += fmt::format(" ({:.1f}-{:.1f}%)", st.WinRateInterval->first * 100,
                                st.WinRateInterval->second * 100);
        text +=
            fmt::format(", average {} pips", st.AveragePips ? fmt::format("{:.2f}", *st.AveragePips) : "-");
        if (st.Verdict) text += ", " + st.Verdict->Text;
        text += ";";
    }
    text.pop_back();
    return text;
}

void PrintTable(const std::vector<TWatchRow>& rows, bool record) {
    for (const TWatchRow& row : rows) {
        if (row.State == TWatchState::Error || !row.Settings) {
            std::cout << PrintableText(row.File) << "  error: " << PrintableText(row.Error) << "\n";
            continue;
        }
        const TWatchSettings& s = *row.Settings;
        std::cout << PrintableText(row.File) << "  "
                  << PrintableText(s.Instrument.value_or(FileNameOf(row.File))) << " "
                  << TimeFrameCode(s.TimeFrame) << "  " << row.LastTime.value_or("-") << "  close "
                  << (row.LastClose ? FormatFixed(*row.LastClose, s.Digits.value_or(s.Decimals), 1) : "-")
                  << "  short " << HorizonCell(row.Horizons[0]) << "  long " << HorizonCell(row.Horizons[1]);
        if (record) std::cout << "  " << RecordCell(row.Record, s.Cost);
        std::cout << "\n";
    }
}

// One line, flushed at once: a script reads each line as it comes. False when it could not be
// written (main says why).
bool PrintLine(const nlohmann::json& json) {
    std::cout << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return !FlushStandardOutput();
}

bool RecordSettled(const TWatchRow& row) {
    return row.Record.State == TWatchRecord::TState::Done || row.Record.State == TWatchRecord::TState::Error;
}

// Polls until SIGINT or SIGTERM, printing a line for each export calculated again; false when the
// output cannot be written.
bool Follow(TWatchEngine& engine, const TWatchOptions& o, std::mutex& eventLock,
            std::map<std::string, std::vector<TWatchEvent>>& events) {
    std::map<std::string, std::pair<std::optional<std::chrono::system_clock::time_point>, TWatchState>> shown;
    for (const TWatchRow& row : engine.Rows())
        shown[row.File] = {row.UpdatedAt, row.State};
    std::map<std::string, bool> pending; // calculated again, its line not printed yet
    auto nextPoll = std::chrono::steady_clock::now();
    while (!StopRequested) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextPoll) {
            engine.Poll(now);
            nextPoll = now + std::chrono::milliseconds(250);
            if (const auto due = engine.NextPollDue(); due && *due < nextPoll) nextPoll = std::max(*due, now);
        }
        std::vector<TWatchRow> rows = engine.Rows();
        std::optional<nlohmann::json> records; // worked out once a line is due
        for (TWatchRow& row : rows) {
            auto& [updated, state] = shown[row.File];
            const bool newResult = row.UpdatedAt != updated;
            const bool newError = row.State == TWatchState::Error && state != TWatchState::Error;
            updated = row.UpdatedAt;
            state = row.State;
            if (newResult || newError) pending[row.File] = true;
            if (!pending.contains(row.File)) continue;
            if (o.Record && row.State != TWatchState::Error && !RecordSettled(row)) continue;
            pending.erase(row.File);
            nlohmann::json changes = nlohmann::json::array();
            {
                std::lock_guard lock(eventLock);
                for (const TWatchEvent& e : events[row.File])
                    changes.push_back({{"horizon", e.Horizon == THorizon::Short ? "short" : "long"},
                                       {"from", SignalKindName(e.From)},
                                       {"to", SignalKindName(e.To)}});
                events.erase(row.File);
            }
            const std::time_t printedAt =
                std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
            nlohmann::json line = {{"time", fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(printedAt))},
                                   {"file", PrintableText(row.File)},
                                   {"changes", changes}};
            if (o.Record) {
                if (!records) records = AdjustAcrossList(rows);
                line["records"] = *records;
            }
            line["row"] = RowJson(row, o.Record, o.Position, WatchListRates(rows));
            if (!PrintLine(line)) return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int RunWatch(const TWatchOptions& o) {
    if (o.Paths.empty()) throw CLI::RequiredError("PATH");
    CheckPositionFlags(o.Position);
    if (o.Follow) {
        // From here on SIGINT and SIGTERM end the run cleanly, also before the first line.
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    TWatchEngineConfig config;
    config.Threads = o.Threads.value_or(0);
    config.Records = o.Record;
    config.CacheFolder = o.NoCache ? std::string() : WatchCacheFolder();
    config.ReadAtFirstLook = true;
    // The options file is read once, as the run found it.
    std::array<TTimeFrameParams, TimeFrameCount> params;
    for (const TTimeFrame tf : AllTimeFrames)
        params[static_cast<std::size_t>(TimeFrameIndex(tf))] = ReadTimeFrameParams(tf);
    config.TimeFrameParams = [params](TTimeFrame frame) {
        return params[static_cast<std::size_t>(TimeFrameIndex(frame))];
    };

    std::mutex eventLock;
    std::map<std::string, std::vector<TWatchEvent>> events;
    TWatchEngine engine(config);
    engine.OnEvent = [&](const TWatchEvent& e) {
        std::lock_guard lock(eventLock);
        events[e.File].push_back(e);
    };
    for (const std::string& path : o.Paths) {
        std::error_code error;
        engine.Add({path, std::filesystem::is_directory(path, error)});
    }
    engine.Poll();
    // A follow asked to stop while the first results are calculated ends as a follow does; the
    // engine stops its calculations on the way out.
    while (!engine.WaitIdle(std::chrono::milliseconds(100)))
        if (StopRequested) return ExitOk;
    if (StopRequested) return ExitOk;
    std::vector<TWatchRow> rows = engine.Rows();
    const nlohmann::json records = o.Record ? AdjustAcrossList(rows) : nlohmann::json(nullptr);
    {
        std::lock_guard lock(eventLock);
        events.clear();
    }
    bool failed = false;
    // A folder that cannot be listed is an error of the run, not a list without rows.
    for (const std::string& error : engine.FolderErrors()) {
        std::cerr << "error: " << PrintableText(error) << "\n";
        failed = true;
    }
    for (const TWatchRow& row : rows) {
        failed = failed || row.State == TWatchState::Error;
        if (row.Settings)
            for (const std::string& text : row.Settings->Warnings)
                std::cerr << "warning: " << PrintableText(row.File) << ": " << PrintableText(text) << "\n";
    }
    if (o.Json || o.Follow) {
        nlohmann::json list = nlohmann::json::array();
        const TRates listed = WatchListRates(rows);
        for (const TWatchRow& row : rows)
            list.push_back(RowJson(row, o.Record, o.Position, listed));
        nlohmann::json out = {{"rows", list}};
        if (o.Record) out["records"] = records;
        if (o.Follow) {
            if (!PrintLine(out)) return ExitError;
        } else
            PrintJson(out);
    } else {
        PrintTable(rows, o.Record);
        if (o.Record)
            std::cout << fmt::format(
                "Across the list: {} of {} horizons show an edge; about {} would by chance.\n",
                WholeNumberOf<int>(records.at("edges")), WholeNumberOf<int>(records.at("tests")),
                FormatGeneral(records.at("expected_by_chance").get<double>()));
    }
    if (!o.Follow) return failed ? ExitError : ExitOk;
    return Follow(engine, o, eventLock, events) ? ExitOk : ExitError;
}

const TCommandRegistrar registrar(
    "watch", "The watchlist: the signals of export files and folders, kept current with --follow",
    [](CLI::App& sub) -> TCommandRunner {
        auto o = std::make_shared<TWatchOptions>();
        sub.add_option("paths", o->Paths, "price exports (CSV, XML, TXT) and folders of them")->required();
        sub.add_flag("--json", o->Json, "print one JSON object");
        sub.add_flag("--record", o->Record, "add each export's record (the backtest of its last 200 rows)");
        sub.add_flag(
            "--follow", o->Follow,
            "keep watching and print one JSON line per export calculated again (until SIGINT/SIGTERM)");
        sub.add_option("--threads", o->Threads, "worker threads (default: one per core)")
            ->check(CLI::Range(1, 1024));
        sub.add_flag("--no-cache", o->NoCache, "calculate everything, neither reading nor writing the cache");
        AddPositionOptions(sub, o->Position);
        return [o] { return RunWatch(*o); };
    });

} // namespace

} // namespace kestrova::cli
