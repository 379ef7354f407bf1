#include "CliTestSupport.h"
#include "support/InstalledFolders.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using kestrova::test::FileExists;
using kestrova::test::ReadFile;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {

const std::string ShortPrices =
    "1.33580,1.33550,1.33580,1.33570,1.33575,1.33565,1.33570,1.33570,1.33569,1.33568";
const std::string LongPrices = "1.3100,1.3350,1.3200,1.3450,1.3300,1.3550,1.3400,1.3650,1.3500,1.3700";

// The program runs from a copy in a temporary folder: its options file and teaching-sample files
// belong beside the executable.
class SignalCliTest : public kestrova::test::TCliTest {
protected:
    // The files of the folder but the program itself.
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            if (entry.path().filename() != "kestrova-cli") names.push_back(entry.path().filename());
        return names;
    }
};

} // namespace

TEST_F(SignalCliTest, SeededRunPrintsBothHorizonsAndRepeats) {
    const std::vector<std::string> args = {"signal",   "--short", ShortPrices, "--long",
                                           LongPrices, "--seed",  "7",         "--json"};
    auto r = RunProcess(Cli, args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto json = nlohmann::json::parse(r.Out);
    for (const char* horizon : {"short", "long"}) {
        const auto& h = json.at(horizon);
        EXPECT_FALSE(h.at("no_data").get<bool>()) << horizon;
        const int kind = h.at("kind").get<int>();
        EXPECT_EQ(h.at("signal"), kind == 0 ? "Buy" : kind == 1 ? "Sell" : "No trade");
        EXPECT_NEAR(h.at("buy").get<double>() + h.at("sell").get<double>(), 100, 1e-3);
        EXPECT_EQ(h.at("series").size(), 11u);
        EXPECT_EQ(h.at("predicted").get<std::string>().size(), 6u); // four decimals
        EXPECT_EQ(h.at("stop_loss").get<std::string>().empty(), kind == 2);
    }
    EXPECT_EQ(json["short"]["series"][0].get<double>(), 1.3358);
    EXPECT_EQ(json["long"]["series"][9].get<double>(), 1.37);
    EXPECT_FALSE(FileExists(Dir.File("1.txt")) || FileExists(Dir.File("2.txt")));
    EXPECT_EQ(RunProcess(Cli, args).Out, r.Out);
}

TEST_F(SignalCliTest, ParametersAreTypedBeforeCalculating) {
    auto r = RunProcess(Cli, {"signal", "--short",
                              "110.10,110.20,110.30,110.40,110.50,110.60,110.70,110.80,110.90,111.00",
                              "--decimals", "2", "--timeframe", "3", "--stop-loss", "50", "--take-profit",
                              "70", "--seed", "1", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto json = nlohmann::json::parse(r.Out);
    EXPECT_TRUE(json.at("long").at("no_data").get<bool>());
    const auto& h = json.at("short");
    EXPECT_EQ(h.at("predicted").get<std::string>().find('.'),
              h.at("predicted").get<std::string>().size() - 3);
    // Nine rises outweigh any last step: Buy, 50 and 70 pips of 0.01 around 111.00.
    EXPECT_EQ(h.at("kind"), 0);
    EXPECT_EQ(h.at("stop_loss"), "110.50");
    EXPECT_EQ(h.at("take_profit"), "111.70");

    auto table = RunProcess(Cli, {"signal", "--short", ShortPrices, "--seed", "2"});
    ASSERT_EQ(table.ExitCode, 0) << table.Err;
    EXPECT_NE(table.Out.find("Short term: "), std::string::npos);
    EXPECT_NE(table.Out.find("Long term:  no data"), std::string::npos);
}

// What a run types in lasts for that run: the options file stays as it was, byte for byte, or
// absent, and the next run sees the stored values again. The numbers are those the program gave
// for this seed when it still stored the typed values.
TEST_F(SignalCliTest, TypedOptionsLastForOneRunOnly) {
    const std::vector<std::string> prices = {"signal",   "--short", ShortPrices, "--long",
                                             LongPrices, "--seed",  "7",         "--json"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = prices;
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = RunProcess(Cli, args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return r.Out.empty() ? nlohmann::json() : nlohmann::json::parse(r.Out);
    };
    auto levels = [](const nlohmann::json& json, const char* horizon) {
        const auto& h = json.at(horizon);
        return h.at("predicted").get<std::string>() + " " + h.at("stop_loss").get<std::string>() + " " +
               h.at("take_profit").get<std::string>();
    };
    const std::vector<std::string> typed = {"--decimals",  "5",  "--timeframe",   "2",
                                            "--stop-loss", "25", "--take-profit", "35"};

    auto plain = with({});
    EXPECT_EQ(plain["short"]["buy"].get<double>(), 59.33401);
    EXPECT_EQ(plain["long"]["buy"].get<double>(), 34.827087);
    EXPECT_EQ(levels(plain, "short"), "1.3357 1.3327 1.3387");
    EXPECT_EQ(levels(plain, "long"), "1.3519 1.3745 1.3655");
    auto set = with(typed);
    EXPECT_EQ(set["short"]["signal"], "Buy");
    EXPECT_EQ(set["long"]["signal"], "Sell");
    EXPECT_EQ(levels(set, "short"), "1.33570 1.33543 1.33603");
    EXPECT_EQ(levels(set, "long"), "1.35190 1.37038 1.36947");
    EXPECT_TRUE(Left().empty()) << "an absent options file stays absent";
    EXPECT_EQ(with({}), plain);

    // A hand-edited file: three decimals, 40 and 60 pips for "15 Min", a comment and odd spacing.
    const std::string stored = "; mine\r\n[Main]\r\nStopLoss1=40\r\nTakeProfit1=60\r\nDecimals = 3\r\n";
    Dir.Write("SYS", stored);
    auto before = with({});
    EXPECT_EQ(before["short"]["predicted"], "1.336");
    EXPECT_EQ(with(typed), set);
    EXPECT_EQ(with({"--decimals", "2", "--stop-loss", "20"})["short"]["predicted"], "1.34");
    EXPECT_EQ(ReadFile(Dir.File("SYS")), stored);
    EXPECT_EQ(Left(), std::vector<std::string>{"SYS"});
    EXPECT_EQ(with({}), before);
}

// Installed where it cannot write, the program reads the user's options and leaves no file behind:
// its teaching samples went to a private folder under the runtime folder, gone at the end.
TEST_F(SignalCliTest, AnInstalledCopyReadsTheUsersOptionsAndLeavesNothingBehind) {
    kestrova::test::TInstalledFolders installed;
    const std::string cli = installed.Bin + "/kestrova-cli";
    chmod(installed.Bin.c_str(), 0700);
    std::filesystem::copy_file(KESTROVA_CLI_PATH, cli);
    chmod(installed.Bin.c_str(), 0555);
    std::filesystem::create_directories(installed.Config + "/kestrova");
    const std::string stored = "[Main]\r\nDecimals=3\r\n";
    std::ofstream(installed.Config + "/kestrova/SYS") << stored;

    auto r = RunProcess(cli, {"signal", "--short", ShortPrices, "--long", LongPrices, "--seed", "7",
                              "--decimals", "5", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(nlohmann::json::parse(r.Out)["short"]["predicted"], "1.33570");
    auto again = RunProcess(cli, {"signal", "--short", ShortPrices, "--seed", "7", "--json"});
    EXPECT_EQ(nlohmann::json::parse(again.Out)["short"]["predicted"], "1.336");
    EXPECT_EQ(ReadFile(installed.Config + "/kestrova/SYS"), stored);
    EXPECT_EQ(kestrova::test::TInstalledFolders::Names(installed.Bin),
              std::vector<std::string>{"kestrova-cli"});
    EXPECT_TRUE(kestrova::test::TInstalledFolders::Names(installed.Runtime).empty());
}

TEST_F(SignalCliTest, ErrorsAndUsage) {
    auto notANumber = RunProcess(Cli, {"signal", "--short", "1,2,3,4,5,6,7,8,9,x"});
    EXPECT_EQ(notANumber.ExitCode, 1);
    EXPECT_EQ(notANumber.Err, "'x' is not a valid floating point value\n");
    EXPECT_FALSE(FileExists(Dir.File("1.txt")));

    auto badPips = RunProcess(Cli, {"signal", "--short", ShortPrices, "--stop-loss", "fifty"});
    // Wrong usage naming the option, and no warning about a distance nobody gave.
    EXPECT_EQ(badPips.ExitCode, 2);
    EXPECT_EQ(badPips.Err.rfind("--stop-loss: 'fifty' is no whole number of pips\n", 0), 0u) << badPips.Err;

    EXPECT_EQ(RunProcess(Cli, {"signal", "--short", "1,2,3"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"signal", "--short", ShortPrices, "--long", "1,2"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"signal"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"signal", "--short", ShortPrices, "--decimals", "6"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"signal", "--short", ShortPrices, "--timeframe", "7"}).ExitCode, 2);
}
