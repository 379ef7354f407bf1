/*
 * Runs the program's backtest subcommand on stored price exports and checks its JSON, its table,
 * its trades file and its refusals. Each test gets a fresh copy of the program in its own
 * temporary folder from the TCliTest fixture, and RunProcess returns the exit code and both output
 * streams. One test recomputes a backtest signal with the signal subcommand on a cut export.
 * Another compares a run without costs with a stored reference through ExpectSameFigures, and a
 * third checks how a cost and one position at a time change each trade.
 */
#include "CliTestSupport.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <map>

using kestrova::test::DataFile;
using kestrova::test::FileExists;
using kestrova::test::ReadFile;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {

// The program runs from a copy in a temporary folder, beside its own options file.
class BacktestCliTest : public kestrova::test::TCliTest {
protected:
    std::string Export = DataFile("import_metatrader_60.csv");
};

} // namespace

TEST_F(BacktestCliTest, JsonHoldsEveryFieldAndRowsMatchTheSignalOfTheCutExport) {
    // The trades file is written into the test's own folder.
    const std::string trades = Dir.File("trades.csv");
    auto r = RunProcess(Cli, {"backtest", Export, "--bars", "3", "--hold", "5", "--seed", "21", "--decimals",
                              "5", "--stop-loss", "8", "--take-profit", "12", "--trades", trades, "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Backtest:"), std::string::npos); // no progress line when stderr is no terminal
    const auto json = nlohmann::json::parse(r.Out);
    EXPECT_EQ(json.at("rows"), 60);
    EXPECT_EQ(json.at("bars"), 3);
    EXPECT_EQ(json.at("hold"), 5);
    EXPECT_EQ(json.at("decimals"), 5);
    // With 60 rows, --hold 5 and --bars 3, the first evaluated row is 60 - 5 - 3 = 52, so rows 52,
    // 53 and 54 are evaluated and each leaves 5 rows to hold.
    EXPECT_EQ(json.at("first_row"), 52);

    std::size_t tradeCount = 0;
    // Both horizons and both baselines must carry the same fields; the conditional picks the two
    // names of each group.
    for (const auto* group : {"horizons", "baselines"}) {
        for (const char* name : std::string(group) == "horizons"
                                    ? std::vector<const char*>{"short", "long"}
                                    : std::vector<const char*>{"last_move", "opposite_move"}) {
            SCOPED_TRACE(name);
            const auto& h = json.at(group).at(name);
            for (const char* key : {"buy", "sell", "no_trade", "trades", "wins", "win_rate", "win_rate_low",
                                    "win_rate_high", "total_pips", "average_pips", "profit_factor",
                                    "max_drawdown_pips", "direction_accuracy", "signals", "trades_list"})
                EXPECT_TRUE(h.contains(key)) << key;
            // Each of the 3 evaluated rows counts as exactly one of buy, sell or no trade.
            EXPECT_EQ(h.at("buy").get<int>() + h.at("sell").get<int>() + h.at("no_trade").get<int>(), 3);
            EXPECT_EQ(h.at("trades_list").size(), h.at("trades").get<std::size_t>());
            // There is one signal per evaluated row, and the first is row 52.
            ASSERT_EQ(h.at("signals").size(), 3u);
            EXPECT_EQ(h["signals"][0].at("row"), 52);
            // Baselines give a signal without a predicted value, so only theirs is null.
            EXPECT_EQ(h["signals"][0].at("predicted").is_null(), std::string(group) == "baselines");
            tradeCount += h.at("trades_list").size();
        }
    }
    const std::string csv = ReadFile(trades);
    EXPECT_TRUE(csv.starts_with("horizon,row,signal,entry,stop_loss,take_profit,exit_row,exit,reason,pips,"
                                "gross_pips,price_move,percent\n"));
    // The CSV has one line for its header plus one per trade of all four strategies, so its
    // newline count equals all the trades_list entries together plus one.
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), tradeCount + 1);

    // Row 53 is the signal of the export cut after it, with seed 21 + 53.
    std::string cut;
    const std::string all = ReadFile(Export);
    std::size_t at = 0;
    // Each find moves past one more newline, so after 54 of them at points just past row 53.
    for (int line = 0; line <= 53; ++line)
        at = all.find('\n', at) + 1;
    // The cut keeps rows 0 through 53, so the signal subcommand sees row 53 as its last row.
    const std::string cutFile = Dir.Write("cut.csv", all.substr(0, at));
    // Seed 74 is 21 + 53, and the other options match the backtest's, so this signal must equal
    // signals[1], the backtest's signal for row 53.
    auto s = RunProcess(Cli, {"signal", cutFile, "--seed", "74", "--decimals", "5", "--stop-loss", "8",
                              "--take-profit", "12", "--json"});
    ASSERT_EQ(s.ExitCode, 0) << s.Err;
    const auto signal = nlohmann::json::parse(s.Out);
    for (const char* horizon : {"short", "long"}) {
        EXPECT_EQ(json["horizons"][horizon]["signals"][1].at("signal"), signal[horizon].at("signal"))
            << horizon;
        EXPECT_EQ(json["horizons"][horizon]["signals"][1].at("predicted"), signal[horizon].at("predicted"))
            << horizon;
    }
    // Neither run leaves a 1.txt or a 2.txt in the test's folder.
    EXPECT_FALSE(FileExists(Dir.File("1.txt")) || FileExists(Dir.File("2.txt")));
}

// --threads 1 and --threads 2 must print the same bytes. A run limited to --horizon long drops
// short from the JSON, while the long horizon and the baselines keep exactly the figures of the
// full run.
TEST_F(BacktestCliTest, SameSeedSameOutputWhateverTheThreadsAndAHorizonLeftOut) {
    const std::vector<std::string> common = {"backtest", Export,   "--bars", "2",     "--hold",
                                             "3",        "--seed", "5",      "--json"};
    // Runs the common arguments plus --threads and any extra options.
    auto withThreads = [&](const char* threads, std::vector<std::string> more = {}) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--threads", threads});
        args.insert(args.end(), more.begin(), more.end());
        return RunProcess(Cli, args);
    };
    const auto one = withThreads("1");
    ASSERT_EQ(one.ExitCode, 0) << one.Err;
    EXPECT_EQ(withThreads("2").Out, one.Out);
    const auto longOnly = withThreads("2", {"--horizon", "long"});
    ASSERT_EQ(longOnly.ExitCode, 0) << longOnly.Err;
    const auto a = nlohmann::json::parse(one.Out), b = nlohmann::json::parse(longOnly.Out);
    EXPECT_FALSE(b.at("horizons").contains("short"));
    EXPECT_EQ(b["horizons"]["long"], a["horizons"]["long"]);
    EXPECT_EQ(b["baselines"], a["baselines"]);
}

TEST_F(BacktestCliTest, TableAndRefusals) {
    auto table = RunProcess(Cli, {"backtest", Export, "--bars", "2", "--hold", "3", "--horizon", "short"});
    ASSERT_EQ(table.ExitCode, 0) << table.Err;
    // With 60 rows, --hold 3 and --bars 2, the first evaluated row is 60 - 3 - 2 = 55, so the
    // table covers rows 55 and 56.
    EXPECT_NE(table.Out.find("Backtest of import_metatrader_60.csv: rows 55..56 of 60"), std::string::npos)
        << table.Out;
    for (const char* line : {"Short term", "Last move", "Opposite move"})
        EXPECT_NE(table.Out.find(line), std::string::npos) << line;
    // --horizon short leaves the long-term section out of the table, while both baselines stay.
    EXPECT_EQ(table.Out.find("Long term"), std::string::npos);

    // Exit 1 is for a request this export cannot serve, and exit 2 is for an option that is
    // rejected; the expected text need only appear somewhere in stderr.
    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Error;
    } refusals[] = {
        {{"--bars", "50"}, 1, "Only 41 rows of this export can be evaluated with 10 rows to hold"},
        {{"--bars", "0"}, 2, "--bars"},
        {{"--horizon", "middle"}, 2, "--horizon"},
        {{"--decimals", "6"}, 2, "--decimals"},
        {{"--stop-loss", "ten"}, 2, "--stop-loss: 'ten' is no whole number of pips"},
    };
    for (const auto& c : refusals) {
        std::vector<std::string> args = {"backtest", Export};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const auto r = RunProcess(Cli, args);
        EXPECT_EQ(r.ExitCode, c.Exit) << c.Args[0];
        EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    }
    // A file holding only a [Main] section is not taken as a price export, and the backtest stops
    // with exit 1.
    const auto workspace = RunProcess(Cli, {"backtest", Dir.Write("saved.SAV", "[Main]\r\n")});
    EXPECT_EQ(workspace.ExitCode, 1);
    EXPECT_NE(workspace.Err.find("A backtest needs a price export"), std::string::npos) << workspace.Err;
}

namespace {

// Compares what the program printed before costs and the bootstrap came with what it prints now:
// every field of the reference has the same value, pips and sums of pips up to the noise of
// binary fractions that the exact pips no longer carry.
void ExpectSameFigures(const nlohmann::json& reference, const nlohmann::json& now, const std::string& where) {
    // Keys that the program prints now but the reference lacks are ignored, so new fields do not
    // fail the comparison. A missing key or a changed array length ends only that branch of the
    // recursion, through ASSERT.
    if (reference.is_object()) {
        ASSERT_TRUE(now.is_object()) << where;
        for (const auto& [key, value] : reference.items()) {
            ASSERT_TRUE(now.contains(key)) << where << "." << key;
            ExpectSameFigures(value, now.at(key), where + "." + key);
        }
    } else if (reference.is_array()) {
        ASSERT_TRUE(now.is_array()) << where;
        ASSERT_EQ(now.size(), reference.size()) << where;
        for (std::size_t i = 0; i < reference.size(); ++i)
            ExpectSameFigures(reference[i], now[i], where + "[" + std::to_string(i) + "]");
    } else if (reference.is_number_float()) {
        ASSERT_TRUE(now.is_number()) << where;
        const double a = reference.get<double>(), b = now.get<double>();
        // The tolerance is relative above 1 and absolute below it: for a = 150 it is 1.5e-7, and
        // for a = 0.3 it is 1e-9.
        EXPECT_NEAR(b, a, 1e-9 * std::max(1.0, std::abs(a))) << where;
    } else {
        // Integers, strings, booleans and nulls must be equal.
        EXPECT_EQ(now, reference) << where;
    }
}

} // namespace

TEST_F(BacktestCliTest, WithoutCostsEveryFigureOfTheReferenceStays) {
    // --cost 0 removes costs, so net and gross pips coincide and the figures can match the
    // reference.
    auto r = RunProcess(Cli, {"backtest", DataFile("backtest_eurusd_60.csv"), "--bars", "40", "--seed", "7",
                              "--decimals", "4", "--stop-loss", "15", "--take-profit", "25", "--cost", "0",
                              "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const auto now = nlohmann::json::parse(r.Out);
    const auto reference = nlohmann::json::parse(ReadFile(DataFile("backtest_eurusd_60_reference.json")));
    ExpectSameFigures(reference, now, "backtest");
    // The mend: a move of whole points is a whole number of tenths of a pip, exactly.
    for (const auto& trade : now["horizons"]["short"]["trades_list"]) {
        const double pips = trade.at("pips").get<double>();
        // A whole number of tenths survives being multiplied by 10, rounded and divided back: 12.3
        // goes to 123 and back to 12.3.
        EXPECT_EQ(pips, std::round(pips * 10) / 10) << trade.dump();
        // With no cost, the net pips are the gross pips.
        EXPECT_EQ(trade.at("gross_pips"), trade.at("pips"));
    }
}

TEST_F(BacktestCliTest, CostsOnePositionIntervalsAndTheVerdict) {
    const std::string trades = Dir.File("trades.csv");
    const std::vector<std::string> common = {"backtest",      DataFile("backtest_eurusd_60.csv"),
                                             "--bars",        "24",
                                             "--seed",        "7",
                                             "--decimals",    "4",
                                             "--stop-loss",   "15",
                                             "--take-profit", "25"};
    auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> args = common;
        args.insert(args.end(), more.begin(), more.end());
        return RunProcess(Cli, args);
    };
    // The run without --cost is the gross reference that each net trade is checked against.
    const auto gross = run({"--json"});
    const auto net = run({"--cost", "1.5", "--one-position", "--json", "--trades", trades});
    ASSERT_EQ(gross.ExitCode, 0) << gross.Err;
    ASSERT_EQ(net.ExitCode, 0) << net.Err;
    const auto g = nlohmann::json::parse(gross.Out), n = nlohmann::json::parse(net.Out);

    for (const char* group : {"horizons", "baselines"}) {
        for (const auto& [name, strategy] : n.at(group).items()) {
            SCOPED_TRACE(name);
            // Each trade of one position at a time is the trade of the same row without it, less
            // the cost, and opens only once the one before has closed.
            std::map<int, nlohmann::json> all;
            // Maps each row of the gross run to its trade, so that the trade the same row opens
            // there can be looked up.
            for (const auto& t : g[group][name]["trades_list"])
                all[t.at("row").get<int>()] = t;
            // freeFrom is the exit row of the previous trade; a trade may open on that row but not
            // before it.
            int freeFrom = 0;
            double sum = 0;
            for (const auto& t : strategy.at("trades_list")) {
                const int row = t.at("row").get<int>();
                EXPECT_GE(row, freeFrom);
                freeFrom = t.at("exit_row").get<int>();
                ASSERT_TRUE(all.count(row));
                EXPECT_EQ(t.at("gross_pips"), all[row].at("pips"));
                EXPECT_NEAR(t.at("pips").get<double>(), t.at("gross_pips").get<double>() - 1.5, 1e-9);
                // With --decimals 4 the test takes one pip as 1e-4 of price: 10 pips give a price
                // move of 0.001, which at an entry of 1.1 is about 0.0909 percent.
                EXPECT_NEAR(t.at("price_move").get<double>(), t.at("pips").get<double>() / 1e4, 1e-12);
                EXPECT_NEAR(t.at("percent").get<double>(),
                            t.at("price_move").get<double>() / t.at("entry").get<double>() * 100, 1e-12);
                sum += t.at("pips").get<double>();
            }
            EXPECT_NEAR(strategy.at("total_pips").get<double>(), sum, 1e-9);
            int quarterTrades = 0;
            ASSERT_EQ(strategy.at("quarters").size(), 4u);
            for (const auto& q : strategy["quarters"])
                quarterTrades += q.at("trades").get<int>();
            // The four quarters share the trades between them, so their counts add up to the
            // total.
            EXPECT_EQ(quarterTrades, strategy.at("trades").get<int>());
            // Below ten trades there is no interval, p-value, detectable edge or block.
            const bool enough = strategy.at("trades").get<int>() >= 10;
            for (const char* interval : {"win_rate_interval", "average_pips_interval"}) {
                if (!enough) {
                    EXPECT_TRUE(strategy.at(interval).is_null()) << interval;
                    continue;
                }
                ASSERT_EQ(strategy.at(interval).size(), 2u) << interval;
                EXPECT_LE(strategy[interval][0].get<double>(), strategy[interval][1].get<double>());
            }
            for (const char* figure : {"p_value", "detectable_pips", "bootstrap_block"})
                EXPECT_EQ(strategy.at(figure).is_null(), !enough) << figure;
            if (enough) {
                const auto& interval = strategy["average_pips_interval"];
                // detectable_pips is the half-width of the average pips interval: for an interval
                // of [-3, 5] it is 4.
                EXPECT_DOUBLE_EQ(strategy["detectable_pips"].get<double>(),
                                 (interval[1].get<double>() - interval[0].get<double>()) / 2);
                // When there are enough trades, the bootstrap block is at least 10.
                EXPECT_GE(strategy["bootstrap_block"].get<int>(), 10);
            }
            EXPECT_TRUE(strategy.contains("hold_direction_accuracy"));
            // Only the horizons carry a verdict; the baselines are what they are compared with
            // under versus.
            EXPECT_EQ(strategy.contains("verdict"), std::string(group) == "horizons");
            if (std::string(group) == "horizons") {
                EXPECT_TRUE(strategy.at("versus").contains("last_move"));
                EXPECT_TRUE(strategy.at("versus").contains("opposite_move"));
                // At most 24 rows held 10 each: far too few trades for anything but this.
                EXPECT_EQ(strategy.at("verdict"), "no evidence of an edge");
                EXPECT_NE(strategy.at("verdict_reason").get<std::string>().find("too few trades"),
                          std::string::npos);
            }
        }
    }
    // The trades file holds the same trades with their net and gross pips and the price units.
    const std::string csv = ReadFile(trades);
    const auto& first = n["baselines"]["last_move"]["trades_list"].at(0);
    // The file's line for that trade begins with the strategy name, the row and the signal.
    EXPECT_NE(csv.find(fmt::format("\nlast_move,{},{},", first.at("row").get<int>(),
                                   first.at("signal").get<std::string>())),
              std::string::npos);
    // The line ends with net pips, gross pips, price move and percent, written as fmt's {} writes
    // each double, so the check fails if the file writes them in another form.
    EXPECT_NE(csv.find(fmt::format(",{},{},{},{}\n", first.at("pips").get<double>(),
                                   first.at("gross_pips").get<double>(), first.at("price_move").get<double>(),
                                   first.at("percent").get<double>())),
              std::string::npos)
        << csv;

    // The table form of the net run names the cost, the bootstrap, the quarters and the verdict
    // with its reason.
    const auto table = run({"--cost", "1.5", "--one-position"});
    ASSERT_EQ(table.ExitCode, 0) << table.Err;
    for (const char* text :
         {"cost 1.5 pips a trade, one position at a time", "Block bootstrap, 95%",
          "Quarters of the evaluated rows", "Short term: no evidence of an edge (", "too few trades"})
        EXPECT_NE(table.Out.find(text), std::string::npos) << text << "\n" << table.Out;

    // A negative cost, text, nan and a value as large as 1e9 are each refused with exit 2 and an
    // error naming --cost.
    for (const char* cost : {"-1", "abc", "nan", "1e9"}) {
        const auto refused = run({"--cost", cost});
        EXPECT_EQ(refused.ExitCode, 2) << cost;
        EXPECT_NE(refused.Err.find("--cost"), std::string::npos) << refused.Err;
    }
}
