#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using kestrova::test::DataFile;
using kestrova::test::FileExists;
using kestrova::test::ReadFile;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {

// The program runs from a copy in a temporary folder, beside its own options file.
class BacktestCliTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Cli = Dir.File("kestrova-cli");
    std::string Export = DataFile("import_metatrader_60.csv");
    void SetUp() override { std::filesystem::copy_file(KESTROVA_CLI_PATH, Cli); }
};

} // namespace

TEST_F(BacktestCliTest, JsonHoldsEveryFieldAndRowsMatchTheSignalOfTheCutExport) {
    const std::string trades = Dir.File("trades.csv");
    auto r = RunProcess(Cli, {"backtest", Export, "--bars", "3", "--hold", "5", "--seed", "21", "--decimals",
                              "5", "--stop-loss", "8", "--take-profit", "12", "--trades", trades, "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, ""); // no progress line when stderr is no terminal
    const auto json = nlohmann::json::parse(r.Out);
    EXPECT_EQ(json.at("rows"), 60);
    EXPECT_EQ(json.at("bars"), 3);
    EXPECT_EQ(json.at("hold"), 5);
    EXPECT_EQ(json.at("decimals"), 5);
    EXPECT_EQ(json.at("first_row"), 52);

    std::size_t tradeCount = 0;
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
            EXPECT_EQ(h.at("buy").get<int>() + h.at("sell").get<int>() + h.at("no_trade").get<int>(), 3);
            EXPECT_EQ(h.at("trades_list").size(), h.at("trades").get<std::size_t>());
            ASSERT_EQ(h.at("signals").size(), 3u);
            EXPECT_EQ(h["signals"][0].at("row"), 52);
            EXPECT_EQ(h["signals"][0].at("predicted").is_null(), std::string(group) == "baselines");
            tradeCount += h.at("trades_list").size();
        }
    }
    const std::string csv = ReadFile(trades);
    EXPECT_TRUE(
        csv.starts_with("horizon,row,signal,entry,stop_loss,take_profit,exit_row,exit,reason,pips\n"));
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), tradeCount + 1);

    // Row 53 is the signal of the export cut after it, with seed 21 + 53.
    std::string cut;
    const std::string all = ReadFile(Export);
    std::size_t at = 0;
    for (int line = 0; line <= 53; ++line)
        at = all.find('\n', at) + 1;
    const std::string cutFile = Dir.Write("cut.csv", all.substr(0, at));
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
    EXPECT_FALSE(FileExists(Dir.File("1.txt")) || FileExists(Dir.File("2.txt")));
}

TEST_F(BacktestCliTest, SameSeedSameOutputWhateverTheThreadsAndAHorizonLeftOut) {
    const std::vector<std::string> common = {"backtest", Export,   "--bars", "2",     "--hold",
                                             "3",        "--seed", "5",      "--json"};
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
    EXPECT_NE(table.Out.find("Backtest of import_metatrader_60.csv: rows 55..56 of 60"), std::string::npos)
        << table.Out;
    for (const char* line : {"Short term", "Last move", "Opposite move"})
        EXPECT_NE(table.Out.find(line), std::string::npos) << line;
    EXPECT_EQ(table.Out.find("Long term"), std::string::npos);

    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Error;
    } refusals[] = {
        {{"--bars", "50"}, 1, "Only 41 rows of this export can be evaluated with 10 rows to hold"},
        {{"--bars", "0"}, 2, "--bars"},
        {{"--horizon", "middle"}, 2, "--horizon"},
        {{"--decimals", "6"}, 2, "--decimals"},
        {{"--stop-loss", "ten"}, 1, "'ten' is not a valid integer value"},
    };
    for (const auto& c : refusals) {
        std::vector<std::string> args = {"backtest", Export};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const auto r = RunProcess(Cli, args);
        EXPECT_EQ(r.ExitCode, c.Exit) << c.Args[0];
        EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    }
    const auto workspace = RunProcess(Cli, {"backtest", Dir.Write("saved.SAV", "[Main]\r\n")});
    EXPECT_EQ(workspace.ExitCode, 1);
    EXPECT_NE(workspace.Err.find("A backtest needs a price export"), std::string::npos) << workspace.Err;
}
