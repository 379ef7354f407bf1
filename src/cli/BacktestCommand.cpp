// kestrova-cli backtest: a new workspace loads a price export as the import command does, takes
// the parameters a trader would type, and the signal is walked forward over the export's history.
// The result is printed as JSON or as a table of the horizons beside the two baselines; the
// trades can be written to a CSV file.

#include "cli/CliCommand.h"
#include "cli/LoadFile.h"

#include "backtest/Backtest.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/NumberText.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace kestrova::cli {

namespace {

struct TBacktestOptions {
    std::string File;
    int Bars = 200;
    int Hold = 10;
    std::string Horizon = "both";
    std::optional<std::uint64_t> Seed;
    std::optional<int> Threads;
    TTypedParameters Typed;
    std::optional<std::string> Column;
    std::optional<std::string> Trades;
    bool Json = false;
};

std::string UpperExtension(const std::string& file) {
    std::string extension = ExtensionOf(file);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return extension;
}

// A progress line on a terminal: rows done and the time left at the pace so far.
class TProgressLine {
public:
    TProgressLine() : Shown_(::isatty(STDERR_FILENO) == 1), Start_(std::chrono::steady_clock::now()) {}
    void operator()(int done, int total) {
        if (!Shown_) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start_).count();
        const long left = done > 0 ? std::lround(elapsed / done * (total - done)) : 0;
        std::fprintf(stderr, "\rBacktest: %d/%d rows, %ld:%02ld left   ", done, total, left / 60, left % 60);
        if (done == total) std::fputs("\n", stderr);
        std::fflush(stderr);
    }

private:
    bool Shown_;
    std::chrono::steady_clock::time_point Start_;
};

nlohmann::json Optional(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json StrategyJson(const TStrategyResult& r) {
    const TBacktestStatistics& st = r.Statistics;
    nlohmann::json signals = nlohmann::json::array();
    for (const TRowSignal& s : r.Signals)
        signals.push_back(
            {{"row", s.Row},
             {"signal", SignalKindName(s.Kind)},
             {"predicted", s.Predicted ? nlohmann::json(*s.Predicted) : nlohmann::json(nullptr)}});
    nlohmann::json trades = nlohmann::json::array();
    for (const TTrade& t : r.Trades)
        trades.push_back({{"row", t.Row},
                          {"signal", SignalKindName(t.Kind)},
                          {"entry", t.Entry},
                          {"stop_loss", t.StopLoss},
                          {"take_profit", t.TakeProfit},
                          {"exit_row", t.ExitRow},
                          {"exit", t.Exit},
                          {"reason", ExitReasonName(t.Reason)},
                          {"pips", t.Pips}});
    return {{"buy", st.Buy},
            {"sell", st.Sell},
            {"no_trade", st.NoTrade},
            {"trades", st.Trades},
            {"wins", st.Wins},
            {"win_rate", Optional(st.WinRate)},
            {"win_rate_low", Optional(st.WinRateLow)},
            {"win_rate_high", Optional(st.WinRateHigh)},
            {"total_pips", st.TotalPips},
            {"average_pips", Optional(st.AveragePips)},
            {"profit_factor", Optional(st.ProfitFactor)},
            {"max_drawdown_pips", st.MaxDrawdownPips},
            {"direction_accuracy", Optional(st.DirectionAccuracy)},
            {"signals", signals},
            {"trades_list", trades}};
}

nlohmann::json ResultJson(const TBacktestResult& r) {
    nlohmann::json horizons = nlohmann::json::object();
    for (const TStrategyResult& s : r.Horizons)
        horizons[s.Name] = StrategyJson(s);
    nlohmann::json baselines = nlohmann::json::object();
    for (const TStrategyResult& s : r.Baselines)
        baselines[s.Name] = StrategyJson(s);
    return {{"rows", r.Rows},         {"bars", r.Bars},          {"hold", r.Hold},
            {"decimals", r.Decimals}, {"first_row", r.FirstRow}, {"horizons", horizons},
            {"baselines", baselines}};
}

std::string Percent(const std::optional<double>& share) {
    return share ? fmt::format("{:.1f}%", *share * 100) : "-";
}

std::string Fixed(const std::optional<double>& value, int decimals) {
    return value ? fmt::format("{:.{}f}", *value, decimals) : "-";
}

void PrintTable(const TBacktestResult& r, const std::string& file) {
    std::cout << "Backtest of " << FileNameOf(file) << ": rows " << r.FirstRow << ".."
              << r.FirstRow + r.Bars - 1 << " of " << r.Rows << ", trades held at most " << r.Hold
              << " rows, " << r.Decimals << " decimals\n\n";
    std::cout << fmt::format("{:<15} {:>13} {:>6} {:>22} {:>11} {:>9} {:>7} {:>10} {:>9}\n", "",
                             "Buy/Sell/none", "trades", "win rate (95% interval)", "total pips", "avg pips",
                             "profit", "drawdown", "direction");
    auto row = [](const char* title, const TStrategyResult& s) {
        const TBacktestStatistics& st = s.Statistics;
        const std::string counts = fmt::format("{}/{}/{}", st.Buy, st.Sell, st.NoTrade);
        const std::string rate = st.WinRate ? fmt::format("{} ({}-{})", Percent(st.WinRate),
                                                          Percent(st.WinRateLow), Percent(st.WinRateHigh))
                                            : "-";
        std::cout << fmt::format("{:<15} {:>13} {:>6} {:>22} {:>11.1f} {:>9} {:>7} {:>10.1f} {:>9}\n", title,
                                 counts, st.Trades, rate, st.TotalPips, Fixed(st.AveragePips, 2),
                                 Fixed(st.ProfitFactor, 2), st.MaxDrawdownPips,
                                 Percent(st.DirectionAccuracy));
    };
    for (const TStrategyResult& s : r.Horizons)
        row(s.Name == "short" ? "Short term" : "Long term", s);
    for (const TStrategyResult& s : r.Baselines)
        row(s.Name == "last_move" ? "Last move" : "Opposite move", s);
}

int RunBacktestCommand(const TBacktestOptions& o) {
    const std::string extension = UpperExtension(o.File);
    if (extension != ".CSV" && extension != ".XML" && extension != ".TXT")
        throw EKestrovaError("A backtest needs a price export (CSV, XML or TXT): '" + o.File + "' is none.");
    TScriptedPrompt prompt;
    TWorkspaceLogic ws;
    TypeParameters(ws, o.Typed);
    try {
        LoadIntoWorkspace(ws, prompt, o.File, o.Column);
    } catch (const EListError&) {
        // Fewer than ten prices: the history is read all the same, and the count of rows that can
        // be evaluated says what is wrong.
        if (ws.LongTermSource().Count() >= 10) throw;
    }
    TypeParameters(ws, o.Typed);

    TBacktestSettings settings;
    settings.Bars = o.Bars;
    settings.Hold = o.Hold;
    settings.Short = o.Horizon != "long";
    settings.Long = o.Horizon != "short";
    settings.Seed = o.Seed;
    settings.Threads = o.Threads.value_or(0);
    settings.Decimals = ws.Decimals();
    settings.StopLossPips = ParseInteger(ws.StopLossText());
    settings.TakeProfitPips = ParseInteger(ws.TakeProfitText());

    TProgressLine progress;
    TBacktestControl control;
    control.OnProgress = [&progress](int done, int total) { progress(done, total); };
    const TBacktestResult result = RunBacktest(ws.LongTermSource(), settings, control);

    if (o.Trades) WriteFileAtomically(*o.Trades, TradesCsv(result));
    if (o.Json)
        PrintJson(ResultJson(result));
    else
        PrintTable(result, o.File);
    return ExitOk;
}

const TCommandRegistrar registrar(
    "backtest", "Walk the signal forward over the history of a price export and sum up its trades",
    [](CLI::App& sub) -> TCommandRunner {
        auto o = std::make_shared<TBacktestOptions>();
        sub.add_option("file", o->File, "the price export (CSV, XML, TXT)")->required();
        sub.add_option("--bars", o->Bars, "rows to evaluate, the last ones with --hold rows after them")
            ->check(CLI::PositiveNumber);
        sub.add_option("--hold", o->Hold, "rows a trade is held at most")->check(CLI::PositiveNumber);
        sub.add_option("--horizon", o->Horizon, "short, long or both")
            ->check(CLI::IsMember({"short", "long", "both"}));
        sub.add_option("--seed", o->Seed, "row t draws with seed S+t, so that a run repeats");
        sub.add_option("--threads", o->Threads, "worker threads (default: one per core)")
            ->check(CLI::Range(1, 1024));
        AddParameterOptions(sub, o->Typed);
        AddColumnOption(sub, o->Column);
        sub.add_option("--trades", o->Trades, "write every trade to this CSV file");
        sub.add_flag("--json", o->Json, "print one JSON object");
        return [o] { return RunBacktestCommand(*o); };
    });

} // namespace

} // namespace kestrova::cli
