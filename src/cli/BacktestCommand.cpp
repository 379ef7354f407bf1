// kestrova-cli backtest: a new workspace loads a price export as the import command does, takes
// the parameters a trader would type, and the signal is walked forward over the export's history.
// The result is printed as JSON or as a table of the horizons beside the two baselines; the
// trades can be written to a CSV file.

#include "cli/CliCommand.h"
#include "cli/LoadFile.h"
#include "cli/OutputFile.h"
#include "cli/RunSettings.h"

#include "backtest/Backtest.h"
#include "backtest/BacktestJson.h"
#include "backtest/ResultTexts.h"
#include "base/AppPaths.h"
#include "base/NumberText.h"
#include "prices/InputLimits.h"
#include "prices/PriceFileReaders.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <iostream>
#include <limits>
#include <memory>
#include <unistd.h>

namespace kestrova::cli {

namespace {

// The parsed command line, filled by CLI11 through the shared pointer the registrar creates;
// without flags a run evaluates 200 rows, holds trades at most 10 rows and tests both horizons.
struct TBacktestOptions {
    std::string File;
    int Bars = 200;
    int Hold = 10;
    std::string Horizon = "both";
    // Left empty when not given; the run passes a missing seed on as none and a missing thread
    // count as 0.
    std::optional<std::uint64_t> Seed;
    std::optional<int> Threads;
    TSettingFlags Typed;
    std::optional<std::string> Column;
    std::optional<std::string> Trades;
    std::optional<double> CostPips; // else the instrument's cost, else none
    bool OnePosition = false;
    bool Json = false;
};

// The cost is a decimal number of pips from 0 up (below a billion), written as prices are.
std::string CheckCost(const std::string& text) {
    // Accepts what TryParsePrice accepts, so the cost is written like a price; the negated range
    // test also refuses NaN, since every comparison with NaN is false. An empty text tells CLI11
    // the value passed.
    const std::optional<double> cost = TryParsePrice(text);
    if (!cost || !(*cost >= 0 && *cost < 1e9)) return "the cost must be a number of pips from 0 up: " + text;
    return {};
}

// A progress line on a terminal: rows done and the time left at the pace so far.
class TProgressLine {
public:
    // Drawn only when standard error is a terminal, so output redirected to a file gets no
    // carriage-return lines; the clock starts when the line is built, just before the backtest
    // runs.
    TProgressLine() : Shown_(::isatty(STDERR_FILENO) == 1), Start_(std::chrono::steady_clock::now()) {}
    void operator()(int done, int total) {
        if (!Shown_) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start_).count();
        // The time left is the pace so far times the rows still to do: 30 rows in 12 seconds with
        // 90 to go leaves 36 seconds, shown as 0:36; before the first row it shows 0:00.
        const long left = done > 0 ? std::lround(elapsed / done * (total - done)) : 0;
        // The leading carriage return redraws the same line, and the trailing blanks cover what a
        // longer earlier text left behind.
        std::fprintf(stderr, "\rBacktest: %d/%d rows, %ld:%02ld left   ", done, total, left / 60, left % 60);
        // The newline comes only at the end, so later output starts on a line of its own.
        if (done == total) std::fputs("\n", stderr);
        std::fflush(stderr);
    }

private:
    bool Shown_;
    std::chrono::steady_clock::time_point Start_;
};

// One strategy as JSON: its statistics object from StatisticsJson plus every row's signal and
// every trade; a missing prediction is written as JSON null, so the key is always present.
nlohmann::json StrategyJson(const TStrategyResult& r) {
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
                          {"pips", t.Pips},
                          {"gross_pips", t.GrossPips},
                          {"price_move", t.PriceMove},
                          {"percent", t.Percent}});
    nlohmann::json json = StatisticsJson(r.Statistics);
    json["signals"] = signals;
    json["trades_list"] = trades;
    return json;
}

// Horizons and baselines are keyed by strategy name, so two strategies of one group with the same
// name would leave only the last.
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

// An interval as two numbers at the given decimals, such as "1.20 to 3.45", or "-" when the
// statistics give none.
std::string Interval(const std::optional<TInterval>& interval, int decimals) {
    return interval ? fmt::format("{:.{}f} to {:.{}f}", interval->first, decimals, interval->second, decimals)
                    : "-";
}

// Fractions shown as percents at one decimal: 0.512 and 0.634 give "51.2-63.4%".
std::string PercentInterval(const std::optional<TInterval>& interval) {
    return interval ? fmt::format("{:.1f}-{:.1f}%", interval->first * 100, interval->second * 100) : "-";
}

// Prints three tables with one row per strategy, horizons before baselines, then the verdict of
// each horizon that has one. The last evaluated row is FirstRow + Bars - 1: first row 300 with 200
// bars ends at 499.
void PrintTable(const TBacktestResult& r, const std::string& file) {
    std::cout << "Backtest of " << FileNameOf(file) << ": rows " << r.FirstRow << ".."
              << r.FirstRow + r.Bars - 1 << " of " << r.Rows << ", trades held at most " << r.Hold
              << " rows, " << r.Decimals << " decimals, cost " << FormatGeneral(r.CostPips) << " pips a trade"
              << (r.OnePosition ? ", one position at a time" : "") << "\n";
    // A cost of exactly zero makes the figures gross; any other cost means they are shown with the
    // cost taken off.
    std::cout << (r.CostPips == 0 ? "Pips, prices and percents are before costs.\n\n"
                                  : "Pips, prices and percents are net of the cost.\n\n");
    // Pointers into r, valid while r lives, so the three tables walk the same order without
    // copying results.
    std::vector<const TStrategyResult*> strategies;
    for (const auto* group : {&r.Horizons, &r.Baselines})
        for (const TStrategyResult& s : *group)
            strategies.push_back(&s);

    // The header widths match the row format below column for column; a change to one needs the
    // same change to the other.
    std::cout << fmt::format("{:<15} {:>13} {:>6} {:>22} {:>11} {:>9} {:>7} {:>10} {:>9} {:>9}\n", "",
                             "Buy/Sell/none", "trades", "win rate (Wilson 95%)", "total pips", "avg pips",
                             "profit", "drawdown", "direction", "over hold");
    for (const TStrategyResult* s : strategies) {
        const TBacktestStatistics& st = s->Statistics;
        const std::string counts = fmt::format("{}/{}/{}", st.Buy, st.Sell, st.NoTrade);
        // The Wilson bounds appear only beside a win rate; without one the column shows "-".
        const std::string rate = st.WinRate
                                     ? fmt::format("{} ({}-{})", PercentText(st.WinRate),
                                                   PercentText(st.WinRateLow), PercentText(st.WinRateHigh))
                                     : "-";
        std::cout << fmt::format("{:<15} {:>13} {:>6} {:>22} {:>11.1f} {:>9} {:>7} {:>10.1f} {:>9} {:>9}\n",
                                 StrategyTitle(s->Name), counts, st.Trades, rate, st.TotalPips,
                                 FixedText(st.AveragePips, 2), FixedText(st.ProfitFactor, 2),
                                 st.MaxDrawdownPips, PercentText(st.DirectionAccuracy),
                                 PercentText(st.HoldDirectionAccuracy));
    }

    std::cout << "\nBlock bootstrap, 95% (holds for overlapping trades; none below 10 trades):\n";
    std::cout << fmt::format("{:<15} {:>15} {:>20} {:>22} {:>22} {:>14} {:>10} {:>6} {:>8} {:>11}\n", "",
                             "win rate", "average pips", "minus Last move", "minus Opposite move",
                             "total price", "avg %", "block", "p-value", "detectable");
    for (const TStrategyResult* s : strategies) {
        const TBacktestStatistics& st = s->Statistics;
        // The two comparison columns stay empty when Versus has fewer entries, and entries past
        // the second are not shown.
        std::string versus[2] = {"", ""};
        for (std::size_t i = 0; i < st.Versus.size() && i < 2; ++i)
            versus[i] = Interval(st.Versus[i].second, 2);
        // The total price gets one decimal more than the instrument's prices.
        std::cout << fmt::format("{:<15} {:>15} {:>20} {:>22} {:>22} {:>14} {:>10} {:>6} {:>8} {:>11}\n",
                                 StrategyTitle(s->Name), PercentInterval(st.WinRateInterval),
                                 Interval(st.AveragePipsInterval, 2), versus[0], versus[1],
                                 fmt::format("{:.{}f}", st.TotalPrice, r.Decimals + 1),
                                 st.AveragePercent ? fmt::format("{:.4f}%", *st.AveragePercent) : "-",
                                 st.BootstrapBlock ? FormatInt(*st.BootstrapBlock) : "-",
                                 FixedText(st.PValue, 4), FixedText(st.DetectablePips, 2));
    }

    std::cout << "\nQuarters of the evaluated rows (trades, win rate, average pips):\n";
    for (const TStrategyResult* s : strategies) {
        // Each quarter becomes one cell of trades, win rate and average pips, as many cells as the
        // statistics hold.
        std::cout << fmt::format("{:<15}", StrategyTitle(s->Name));
        for (const TQuarterStatistics& q : s->Statistics.Quarters)
            std::cout << fmt::format(" {:>24}", fmt::format("{} / {} / {}", q.Trades, PercentText(q.WinRate),
                                                            FixedText(q.AveragePips, 2)));
        std::cout << '\n';
    }

    std::cout << "\nBlock: rows of a bootstrap block, chosen from the trades. p-value: one-sided, of an "
                 "average at or below zero. Detectable: an edge below these pips a trade could not be told "
                 "from none in these rows.\n\n";
    // Verdicts are printed for horizons only; baselines get none here even when they carry one.
    for (const TStrategyResult& s : r.Horizons)
        if (s.Statistics.Verdict)
            std::cout << StrategyTitle(s.Name) << ": " << s.Statistics.Verdict->Text << " ("
                      << s.Statistics.Verdict->Reason << ")\n";
}

// Refuses, before any row is computed, a distance out of range or a price out of bounds in the
// rows the backtest reads: the fifty before its first evaluated row and every row after it.
void RefuseBacktestRows(const TLineList& history, int bars, int hold, int stopLoss, int takeProfit) {
    // A history longer than an int can count skips the check rather than overflow the casts below.
    if (history.Count() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
    const int firstRow = FirstEvaluatedRow(static_cast<int>(history.Count()), bars, hold);
    // Reading starts MaxLongTermPrices - 1 rows before the first evaluated row, clamped at row 0:
    // if MaxLongTermPrices is 50, a first row of 100 starts the reading at 51 and a first row of
    // 30 at 0.
    const int firstRead = std::max(0, firstRow - static_cast<int>(MaxLongTermPrices) + 1);
    // An empty text means the rows pass; any refusal is thrown as an error before RunBacktest
    // starts.
    if (std::string refusal =
            CalculationRefusal(stopLoss, takeProfit, history, static_cast<std::size_t>(firstRead));
        !refusal.empty())
        throw EKestrovaError(refusal);
}

// The order matters: the file kind and the trades path are checked before anything loads, the rows
// are refused before any is computed, and the trades file is written after the run but before
// printing, so a bad --trades path fails early and a late write failure still leaves the results
// printed.
int RunBacktestCommand(const TBacktestOptions& o) {
    if (!IsPriceExportName(o.File))
        throw EKestrovaError("A backtest needs a price export (CSV, XML or TXT): '" + o.File + "' is none.");
    if (o.Trades) CheckOutputFile(*o.Trades);
    // Installed for the whole command, so every dialog the workspace raises while loading is
    // answered from empty queues with the default answers.
    TScriptedPrompt prompt;
    TWorkspaceLogic ws;
    // Loads the export into ws and applies the typed parameters and the column choice; the
    // returned settings also record where each value came from.
    TRunSettings run = OpenInWorkspace(ws, prompt, o.File, o.Typed, o.Column);
    run.Seed = o.Seed;
    // The workspace keeps stop loss and take profit as text; they are parsed once and serve both
    // the refusal check and the backtest settings.
    const int stopLoss = ParseInteger(ws.StopLossText());
    const int takeProfit = ParseInteger(ws.TakeProfitText());
    RefuseBacktestRows(ws.LongTermSource(), o.Bars, o.Hold, stopLoss, takeProfit);
    // --cost overrides any cost found in the settings and is reported as coming from the flag.
    if (o.CostPips) {
        run.Cost = *o.CostPips;
        run.CostFrom = TSettingSource::Flag;
    }
    // Computed after the cost is settled, so the fit warnings see the flag's cost; they are kept
    // for the JSON output, while the command-line warnings are printed at once.
    const std::vector<std::string> warnings = SettingsFitWarnings(run);
    PrintWarnings(CommandLineWarnings(run));

    TBacktestSettings settings;
    settings.Bars = o.Bars;
    settings.Hold = o.Hold;
    // "both" turns on both horizons, "short" and "long" only one; CLI11 refuses any other text.
    settings.Short = o.Horizon != "long";
    settings.Long = o.Horizon != "short";
    settings.Seed = o.Seed;
    // 0 when --threads is absent, which the option's help describes as one thread per core.
    settings.Threads = o.Threads.value_or(0);
    settings.Decimals = ws.Decimals();
    settings.StopLossPips = stopLoss;
    settings.TakeProfitPips = takeProfit;
    settings.CostPips = run.Cost;
    settings.OnePosition = o.OnePosition;

    // The callback captures progress by reference; both live until RunBacktest returns.
    TProgressLine progress;
    TBacktestControl control;
    control.OnProgress = [&progress](int done, int total) { progress(done, total); };
    // Runs on the workspace's long-term history, the same rows RefuseBacktestRows checked.
    const TBacktestResult result = RunBacktest(ws.LongTermSource(), settings, control);

    // The results are printed even when the trades file cannot be written at the end.
    const auto tradesFailure = o.Trades ? TryWriteOutputFile(*o.Trades, TradesCsv(result)) : std::nullopt;
    if (o.Json) {
        nlohmann::json out = ResultJson(result);
        // SettingsJson(run) is extended with this command's bars, hold, cost, cost source, cost
        // text and one-position flag.
        out["settings"] = SettingsJson(run);
        out["settings"]["bars"] = o.Bars;
        out["settings"]["hold"] = o.Hold;
        out["settings"]["cost"] = run.Cost;
        out["settings"]["source"]["cost"] = SettingSourceName(run.CostFrom);
        out["settings"]["costs"] = CostsText(run.Cost);
        out["settings"]["one_position"] = o.OnePosition;
        // The fit warnings go only into the JSON; the table output does not print them.
        out["warnings"] = warnings;
        PrintJson(out);
    } else {
        std::cout << SettingsLine(run) << "\n";
        PrintTable(result, o.File);
    }
    // A failed trades file turns the exit into an error only after the results are printed.
    if (tradesFailure) {
        std::cerr << *tradesFailure << "\n";
        return ExitError;
    }
    return ExitOk;
}

// Registers the subcommand when this namespace-scope object is constructed; the builder declares
// the options and returns the runner that is called after parsing.
const TCommandRegistrar registrar(
    "backtest", "Walk the signal forward over the history of a price export and sum up its trades",
    [](CLI::App& sub) -> TCommandRunner {
        // Shared between the option callbacks and the runner, so the options outlive this builder.
        auto o = std::make_shared<TBacktestOptions>();
        sub.add_option("file", o->File, "the price export (CSV, XML, TXT)")->required();
        // --bars and --hold take whole numbers from 1 up to the largest int.
        sub.add_option("--bars", o->Bars, "rows to evaluate, the last ones with --hold rows after them")
            ->transform(WholeNumberIn(1, std::numeric_limits<int>::max(), "rows"));
        sub.add_option("--hold", o->Hold, "rows a trade is held at most")
            ->transform(WholeNumberIn(1, std::numeric_limits<int>::max(), "rows"));
        sub.add_option("--horizon", o->Horizon, "short, long or both")
            ->check(CLI::IsMember({"short", "long", "both"}));
        sub.add_option("--seed", o->Seed, "row t draws with seed S+t, so that a run repeats")->check(Seed());
        sub.add_option("--threads", o->Threads, "worker threads (default: one per core)")
            ->check(CLI::Range(1, 1024));
        AddParameterOptions(sub, o->Typed);
        AddColumnOption(sub, o->Column);
        sub.add_option("--trades", o->Trades, "write every trade to this CSV file");
        // CLI11 runs CheckCost on the text before calling this function, so ParsePrice only sees a
        // text already accepted.
        sub.add_option_function<std::string>(
               "--cost", [o](const std::string& text) { o->CostPips = ParsePrice(text); },
               "spread plus commission in pips, taken off every trade (default 0)")
            ->check(CLI::Validator(CheckCost, "PIPS"));
        sub.add_flag("--one-position", o->OnePosition,
                     "open a trade only when the strategy's previous trade has closed");
        sub.add_flag("--json", o->Json, "print one JSON object");
        // The runner reads the options when it is called, after CLI11 has filled them.
        return [o] { return RunBacktestCommand(*o); };
    });

} // namespace

} // namespace kestrova::cli
