// A calculation the program refuses is an error in every command: exit 1 with the reason on
// stderr, never "no data", a signal computed on a distance of 0, or the old results of a file
// printed as new. The same reason comes from every command, as from the workspace's Calculate.
#include "CliTestSupport.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using kestrova::test::DataFile;
using kestrova::test::ReadFile;
using kestrova::test::RunProcess;

namespace {

class RefusalsCliTest : public kestrova::test::TCliTest {
protected:
    // An hourly export (its distances are those of "StopLoss3", "TakeProfit3").
    std::string Export = DataFile("import_metatrader_60.csv");
    std::string Prices = "1.1,1.2,1.3,1.2,1.1,1.2,1.3,1.2,1.1,1.2";

    // The export with the close of its row `fromEnd` rows before the last replaced.
    std::string WithClose(const std::string& name, const std::string& close, int fromEnd) {
        std::vector<std::string> lines;
        std::string text = ReadFile(Export);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        std::string& line = lines[lines.size() - 1 - static_cast<std::size_t>(fromEnd)];
        std::size_t comma = std::string::npos;
        for (int i = 0; i < 5; ++i)
            comma = line.find(',', comma + 1);
        const std::size_t next = line.find(',', comma + 1);
        line = line.substr(0, comma + 1) + close + line.substr(next);
        std::string out;
        for (const std::string& l : lines)
            out += l + "\n";
        return Dir.Write(name, out);
    }
};

TEST_F(RefusalsCliTest, DistancesAndPricesThatCannotBeUsedAreErrorsInEveryCommand) {
    const std::string zeroStop = "[Main]\r\nStopLoss3=0\r\n";
    const std::string hugeTake = "[Main]\r\nTakeProfit3=100001\r\n";
    const std::string negativeTyped = "[Main]\r\nStopLoss1=-5\r\n";
    const std::string notZero = "The stop loss must be from 1 to 100000 pips, not 0.\n";
    const std::string huge =
        "The price 1e+308 is beyond the largest the program computes with (1000000000).\n";
    const std::string tenBillion =
        "The price 10000000000 is beyond the largest the program computes with (1000000000).\n";
    const std::string lastHuge = WithClose("last-huge.csv", "1e308", 0);
    const std::string earlierHuge = WithClose("earlier-huge.csv", "1e10", 30); // long term only
    const struct {
        std::string Options; // the options file beside the program
        std::vector<std::string> Args;
        std::string Err;
    } cases[] = {
        {zeroStop, {"signal", Export, "--json", "--seed", "1"}, notZero},
        {zeroStop, {"signal", Export}, notZero},
        {hugeTake,
         {"signal", Export, "--json"},
         "The take profit must be from 1 to 100000 pips, not 100001.\n"},
        {negativeTyped,
         {"signal", "--short", Prices, "--json"},
         "The stop loss must be from 1 to 100000 pips, not -5.\n"},
        {zeroStop, {"backtest", Export, "--bars", "2", "--hold", "2", "--json"}, notZero},
        {"", {"signal", lastHuge, "--json"}, huge},
        {"", {"signal", earlierHuge}, tenBillion},
        {"", {"backtest", lastHuge, "--bars", "2", "--hold", "2"}, huge},
        {"", {"backtest", earlierHuge, "--bars", "2", "--hold", "2"}, tenBillion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1] + " " + c.Options);
        std::filesystem::remove(Dir.File("SYS"));
        if (!c.Options.empty()) Dir.Write("SYS", c.Options);
        const auto r = RunProcess(Cli, c.Args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
}

// The watchlist agrees with signal: a refused export is a row in error with the same reason.
TEST_F(RefusalsCliTest, WatchShowsTheRefusalAsTheRowsError) {
    const std::string lastHuge = WithClose("last-huge.csv", "1e308", 0);
    const struct {
        std::string Options;
        std::string File;
        std::string Error;
    } cases[] = {
        {"[Main]\r\nStopLoss3=0\r\n", Export, "The stop loss must be from 1 to 100000 pips, not 0."},
        {"", lastHuge, "The price 1e+308 is beyond the largest the program computes with (1000000000)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        std::filesystem::remove(Dir.File("SYS"));
        if (!c.Options.empty()) Dir.Write("SYS", c.Options);
        const auto r = RunProcess(Cli, {"watch", c.File, "--json", "--no-cache"});
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        const nlohmann::json row = nlohmann::json::parse(r.Out)["rows"][0];
        EXPECT_EQ(row["state"], "error");
        EXPECT_EQ(row["error"], c.Error);
        EXPECT_TRUE(row["short"].is_null());
        const auto signal = RunProcess(Cli, {"signal", c.File});
        EXPECT_EQ(signal.ExitCode, 1);
        EXPECT_EQ(signal.Err, c.Error + "\n");
    }
}

// A workspace file stored as not calculated is calculated afresh: prices it cannot be calculated
// on are refused, and its stored results never printed as new ones.
TEST_F(RefusalsCliTest, AWorkspaceFileNotCalculatedIsNeverPrintedFromItsOldResults) {
    std::string stored = "[Main]\r\n";
    for (int i = 1; i <= 10; ++i)
        stored += "Val_1_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=" +
                  (i == 10 ? "1e308" : "1.1") + "\r\n";
    stored += "BuySell=0\r\nPredictedPriceShort=1.2345\r\nShortTermProbability=Buy 90%\r\n"
              "ShortTermNoData=0\r\nLongTermNoData=1\r\nNotCalculated=1\r\n";
    const std::string file = Dir.Write("old.SAV", stored);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"signal", file}, std::vector<std::string>{"signal", file, "--json"}}) {
        const auto r = RunProcess(Cli, args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "The price 1e+308 is beyond the largest the program computes with (1000000000).\n");
        EXPECT_EQ(r.Out, "");
    }
}

// A workspace file that is not there, or is a folder, is said so; nothing counts as loaded.
TEST_F(RefusalsCliTest, AMissingWorkspaceFileOrAFolderIsAnError) {
    const std::string missing = Dir.File("nope.SAV");
    const std::string folder = Dir.File("folder.SAV");
    std::filesystem::create_directory(folder);
    const struct {
        std::vector<std::string> Args;
        std::string Err;
    } cases[] = {
        {{"signal", missing}, "File not found: " + missing + "\n"},
        {{"signal", missing, "--json"}, "File not found: " + missing + "\n"},
        {{"levels", missing}, "File not found: " + missing + "\n"},
        {{"import", missing}, "File not found: " + missing + "\n"},
        {{"signal", folder}, "'" + folder + "' is a folder, not a workspace file\n"},
        {{"levels", folder, "--json"}, "'" + folder + "' is a folder, not a workspace file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
        const auto r = RunProcess(Cli, c.Args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
}

} // namespace
