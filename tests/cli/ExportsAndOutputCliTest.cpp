// kestrova-cli over exports that used to be read from the wrong column, over rows it cannot read,
// and with output that cannot be written: each ends in the right numbers or in an error and a
// failing exit code, never in a result computed on something else or reported as success.
#include "CliTestSupport.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

using kestrova::test::DataFile;
using kestrova::test::FileExists;
using kestrova::test::ReadFile;
using kestrova::test::RunProcess;
using kestrova::test::TProcessResult;
using kestrova::test::TTempDir;

namespace {

class ExportsAndOutputCliTest : public kestrova::test::TCliTest {
protected:
    std::string Export = DataFile("import_metatrader_60.csv");

    // Runs the program through the shell, for redirections and the file-creation mask.
    TProcessResult Shell(const std::string& script, const std::vector<std::string>& args) {
        std::vector<std::string> all{"-c", script, Cli};
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess("/bin/sh", all);
    }

    // Twelve rows made by row(i) for i = 0..11.
    std::string Rows(const std::string& name, const std::string& header,
                     const std::function<std::string(int)>& row) {
        std::string text = header;
        for (int i = 0; i < 12; ++i)
            text += row(i) + "\r\n";
        return Dir.Write(name, text);
    }
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Two(int i) {
    return fmt::format("{:02d}", i);
}

} // namespace

TEST_F(ExportsAndOutputCliTest, ExportsAreReadFromTheirClose) {
    struct Case {
        const char* Name;
        std::string File;
        const char* Current; // the last close as the workspace shows it
    };
    const Case cases[] = {
        {"quoted header names",
         Rows("quoted.csv", "\"DateTime\",\"Open\",\"High\",\"Low\",\"Close\",\"TickVolume\",\"Spread\"\r\n",
              [](int i) {
                  return "2024.03.04 " + Two(i) + ":00,158.10,158.30,157.90,158.1" + Two(i) + ",16638,0";
              }),
         "158.11"}, // three digits: a yen-like quote, two decimals of a pip
        {"date and time in the first field",
         Rows("datetime.csv", "",
              [](int i) {
                  return "2016.03.21 " + Two(i) + ":00:00,111.524,111.973,111.215,111.9" + Two(i) +
                         ",109529,0";
              }),
         "111.91"},
        {"tabs and decimal commas",
         Rows("tabs.csv", "",
              [](int i) {
                  return "2020.08.04\t" + Two(i) + ":30:00\t1,17985\t1,18012\t1,17950\t1,179" + Two(i) +
                         "\t131";
              }),
         "1.1791"},
        {"semicolons and decimal commas",
         Rows("semicolons.csv", "Date;Time;Open;High;Low;Close;Volume\r\n",
              [](int i) {
                  return "04.03.2024;" + Two(i) + ":00;0,93512;0,93562;0,93493;0,935" + Two(i) + ";712";
              }),
         "0.9351"},
        {"a daily export without header and time", DataFile("import_daily_no_time.csv"), "1.0947"},
    };
    for (const auto& c : cases) {
        const auto r = RunProcess(Cli, {"import", c.File, "--json"});
        ASSERT_EQ(r.ExitCode, 0) << c.Name << ": " << r.Err;
        EXPECT_EQ(nlohmann::json::parse(r.Out)["short_fields"][9], c.Current) << c.Name;
    }

    const std::string cut = Rows("cut.csv", "", [](int i) {
        return i == 7 ? std::string("2020.08.04,12:30\t1,1\t1,2\t1,0\t1,15\t7")
                      : "2020.08.04\t12:30\t1,1\t1,2\t1,0\t1,15\t7";
    });
    const auto refused = RunProcess(Cli, {"import", cut});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Err,
              "Line 8 of '" + cut +
                  "' mixes numbers with a decimal comma and commas between fields: it cannot be read "
                  "unambiguously\n");
    EXPECT_TRUE(refused.Out.empty());
}

// A row with a field fewer than the export's own would give another column's number as the close:
// it stops the command naming its line, and no --column makes it readable.
TEST_F(ExportsAndOutputCliTest, ARowOfAnotherLayoutStopsTheCommandNamingItsLine) {
    const std::string file = Rows("short.csv", "", [](int i) {
        return i == 6 ? std::string("2024.03.01,10:00,1.1,1.2")
                      : "2024.03.01,10:00,1.1,1.2,1.0,1.1" + Two(i) + ",7";
    });
    const std::string error = "Line 7 of '" + file + "' has 4 fields where the rows before it have 7\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", file}, std::vector<std::string>{"signal", file, "--seed", "1"},
          std::vector<std::string>{"import", file, "--column", "3"}}) {
        const auto r = RunProcess(Cli, args);
        EXPECT_EQ(r.ExitCode, 1) << args.size();
        EXPECT_EQ(r.Err, error) << args.size();
        EXPECT_TRUE(r.Out.empty()) << args.size();
    }
}

TEST_F(ExportsAndOutputCliTest, OutputThatCannotBeWrittenIsNoSuccess) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", Export, "--json"}, std::vector<std::string>{"import", Export}}) {
        const auto r = Shell("\"$0\" \"$@\" > /dev/full", args);
        EXPECT_EQ(r.ExitCode, 1) << args.size();
        // After the warnings of the settings, if any.
        EXPECT_NE(r.Err.find("Unable to write to the standard output"), std::string::npos) << r.Err;
    }
    // A subcommand's help, and trades written to the standard output:
    // each failure is said once, with its reason.
    const std::string full = "Unable to write to the standard output: No space left on device\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"signal", "--help"},
          std::vector<std::string>{"backtest", Export, "--bars", "2", "--hold", "2", "--seed", "5",
                                   "--trades", "-"},
          std::vector<std::string>{"backtest", Export, "--bars", "2", "--hold", "2", "--seed", "5",
                                   "--trades", "-", "--json"}}) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const auto r = Shell("\"$0\" \"$@\" > /dev/full", args);
        EXPECT_EQ(r.ExitCode, 1);
        // After the warnings of the settings, if any: the failure ends the output, said once.
        ASSERT_TRUE(r.Err.ends_with(full)) << r.Err;
        EXPECT_EQ(r.Err.find("Unable to write"), r.Err.size() - full.size()) << r.Err;
    }
}

TEST_F(ExportsAndOutputCliTest, OutputFilesAreCheckedFirstAndWrittenSafely) {
    const std::vector<std::string> quick{"backtest", Export,   "--bars", "2",     "--hold",
                                         "2",        "--seed", "5",      "--json"};
    auto withTrades = [&](const std::string& target) {
        std::vector<std::string> args = quick;
        args.insert(args.end(), {"--trades", target});
        return args;
    };

    // A missing folder and a target that is no regular file are refused before any row is computed.
    const std::string nowhere = Dir.File("missing/trades.csv");
    const auto missing = RunProcess(Cli, withTrades(nowhere));
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Err,
              "Unable to write to " + nowhere + ": the folder " + Dir.File("missing") + " does not exist\n");
    EXPECT_TRUE(missing.Out.empty());
    const std::string fifo = Dir.File("pipe.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto pipe = RunProcess(Cli, withTrades(fifo));
    EXPECT_EQ(pipe.ExitCode, 1);
    EXPECT_EQ(pipe.Err, "Unable to write to " + fifo + ": it is not a regular file\n");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    const auto device = RunProcess(Cli, withTrades("/dev/null"));
    EXPECT_EQ(device.ExitCode, 1);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    // Through a link to the file it leads to; an existing file keeps its mode, a new one gets the
    // mask's.
    const std::string target = Dir.Write("kept.csv", "old");
    chmod(target.c_str(), 0604);
    const std::string link = Dir.File("link.csv");
    ASSERT_EQ(symlink("kept.csv", link.c_str()), 0);
    const auto linked = RunProcess(Cli, withTrades(link));
    ASSERT_EQ(linked.ExitCode, 0) << linked.Err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target).rfind("horizon,row,signal,", 0), 0u);
    EXPECT_EQ(ModeOf(target), 0604u);
    const auto masked = Shell("umask 027; exec \"$0\" \"$@\"", withTrades(Dir.File("new.csv")));
    ASSERT_EQ(masked.ExitCode, 0) << masked.Err;
    EXPECT_EQ(ModeOf(Dir.File("new.csv")), 0640u);

    // "-" is the standard output: the trades, then the results.
    auto toOut = RunProcess(Cli, withTrades("-"));
    ASSERT_EQ(toOut.ExitCode, 0) << toOut.Err;
    EXPECT_EQ(toOut.Out.rfind("horizon,row,signal,", 0), 0u);
    EXPECT_EQ(toOut.Out.substr(toOut.Out.find('{')), linked.Out);

    // A write that fails only at the end still prints the results, and exits 1: here files may
    // not grow beyond 0 bytes, and what the program prints goes through a pipe, which no such
    // limit holds.
    const std::string late = Dir.File("late.csv");
    std::vector<std::string> args{
        "-c", "set -o pipefail; trap '' XFSZ; (ulimit -f 0; exec \"$0\" \"$@\" 2>&1) | cat", Cli};
    const auto lateArgs = withTrades(late);
    args.insert(args.end(), lateArgs.begin(), lateArgs.end());
    const auto full = RunProcess("/bin/bash", args);
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_EQ(full.Out.substr(full.Out.find('{')),
              linked.Out + "Unable to write to " + late + ": File too large\n");
    EXPECT_FALSE(FileExists(late));
}

TEST_F(ExportsAndOutputCliTest, OptionsOutsideTheirLimitsAreRefusedNamingThem) {
    const std::string prices = "1.1,1.2,1.3,1.2,1.1,1.2,1.3,1.2,1.1,1.2";
    const struct {
        std::vector<std::string> Args;
        std::string Limit;
    } refusals[] = {
        {{"signal", "--short", prices, "--stop-loss", "0"}, "1..100000"},
        {{"signal", "--short", prices, "--stop-loss", "-5"}, "1..100000"},
        {{"signal", "--short", prices, "--take-profit", "2147483647"}, "1..100000"},
        {{"signal", "--short", prices, "--take-profit", "99999999999"}, "1..100000"},
        {{"backtest", Export, "--stop-loss", "100001"}, "1..100000"},
        {{"signal", "--short", prices, "--seed", "-1"}, "0 to 18446744073709551615"},
        {{"signal", "--short", prices, "--seed", "18446744073709551616"}, "0 to 18446744073709551615"},
        {{"backtest", Export, "--seed", "-1"}, "0 to 18446744073709551615"},
        {{"denoise", "--order", "11", "--levels", "1", "1", "2", "3", "4"}, "not in range 1 to 10"},
        {{"denoise", "--order", "2", "--levels", "3", "1", "2", "3", "4"},
         "3 levels of order 2 need at least 9 values; 4 were given"},
    };
    for (const auto& c : refusals) {
        const auto r = RunProcess(Cli, c.Args);
        EXPECT_EQ(r.ExitCode, 2) << c.Args.back() << ": " << r.Err;
        EXPECT_NE(r.Err.find(c.Limit), std::string::npos) << r.Err;
        EXPECT_TRUE(r.Out.empty()) << c.Args.back();
    }
    // Usage errors name the option and its range in whole numbers, with no warning before them.
    const struct {
        std::vector<std::string> Args;
        std::string Err;
    } usage[] = {
        {{"signal", "--short", prices, "--stop-loss", "12.5"},
         "--stop-loss: '12.5' is no whole number of pips\n"},
        {{"signal", Export, "--take-profit", "abc"}, "--take-profit: 'abc' is no whole number of pips\n"},
        {{"backtest", Export, "--stop-loss", "12.5"}, "--stop-loss: '12.5' is no whole number of pips\n"},
        {{"backtest", Export, "--bars", "0"}, "--bars: '0' is no whole number from 1 to 2147483647 rows\n"},
        {{"backtest", Export, "--hold", "0"}, "--hold: '0' is no whole number from 1 to 2147483647 rows\n"},
        {{"backtest", Export, "--hold", "1.5"},
         "--hold: '1.5' is no whole number from 1 to 2147483647 rows\n"},
        {{"signal", Export, "--timeframe", "X1"},
         "--timeframe: 'X1' is no time frame: M5, M15, M30, H1, H4, D1 or W1 (or 0..6)\n"},
        {{"signal", Export, "--timeframe", "7"},
         "--timeframe: '7' is no time frame: M5, M15, M30, H1, H4, D1 or W1 (or 0..6)\n"},
        {{"signal"}, "FILE (or the typed rows --short P1,...,P10) is required\n"},
    };
    for (const auto& c : usage) {
        SCOPED_TRACE(c.Args.back());
        const auto r = RunProcess(Cli, c.Args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Err.substr(0, r.Err.find("usage: ")), c.Err);
        EXPECT_TRUE(r.Out.empty());
    }
    const auto help = RunProcess(Cli, {"signal", "--help"});
    EXPECT_NE(help.Out.find("M5|M15|M30|H1|H4|D1|W1"), std::string::npos) << help.Out;
    EXPECT_EQ(help.Out.find("[0 - 6]"), std::string::npos) << help.Out;

    const auto overflow = RunProcess(Cli, {"signal", "--short", "1e308,1,1,1,1,1,1,1,1,1", "--seed", "1"});
    EXPECT_EQ(overflow.ExitCode, 1);
    EXPECT_EQ(overflow.Err,
              "The price 1e+308 is beyond the largest the program computes with (1000000000).\n");
    EXPECT_TRUE(overflow.Out.empty());
    const auto largest = RunProcess(Cli, {"signal", "--short", prices, "--seed", "18446744073709551615",
                                          "--stop-loss", "100000", "--take-profit", "1", "--json"});
    EXPECT_EQ(largest.ExitCode, 0) << largest.Err;
}
