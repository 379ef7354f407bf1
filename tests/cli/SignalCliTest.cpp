#include "base/IniFile.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using kestrova::test::FileExists;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {

const std::string ShortPrices =
    "1.33580,1.33550,1.33580,1.33570,1.33575,1.33565,1.33570,1.33570,1.33569,1.33568";
const std::string LongPrices = "1.3100,1.3350,1.3200,1.3450,1.3300,1.3550,1.3400,1.3650,1.3500,1.3700";

// The program runs from a copy in a temporary folder: its options file and teaching-sample files
// belong beside the executable.
class SignalCliTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Cli = Dir.File("kestrova-cli");
    void SetUp() override { std::filesystem::copy_file(KESTROVA_CLI_PATH, Cli); }
    std::string Stored(const std::string& key) const {
        return kestrova::TIniFile::Load(Dir.File("SYS")).ReadString("Main", key, "(missing)");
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
    EXPECT_EQ(Stored("StopLoss3"), "50");
    EXPECT_EQ(Stored("TakeProfit3"), "70");
    EXPECT_EQ(Stored("Decimals"), "2");

    auto table = RunProcess(Cli, {"signal", "--short", ShortPrices, "--seed", "2"});
    ASSERT_EQ(table.ExitCode, 0) << table.Err;
    EXPECT_NE(table.Out.find("Short term: "), std::string::npos);
    EXPECT_NE(table.Out.find("Long term:  no data"), std::string::npos);
}

TEST_F(SignalCliTest, ErrorsAndUsage) {
    auto notANumber = RunProcess(Cli, {"signal", "--short", "1,2,3,4,5,6,7,8,9,x"});
    EXPECT_EQ(notANumber.ExitCode, 1);
    EXPECT_EQ(notANumber.Err, "'x' is not a valid floating point value\n");
    EXPECT_FALSE(FileExists(Dir.File("1.txt")));

    auto badPips = RunProcess(Cli, {"signal", "--short", ShortPrices, "--stop-loss", "fifty"});
    EXPECT_EQ(badPips.ExitCode, 1);
    EXPECT_EQ(badPips.Err, "'fifty' is not a valid integer value\n");

    EXPECT_EQ(RunProcess(Cli, {"signal", "--short", "1,2,3"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"signal", "--short", ShortPrices, "--long", "1,2"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"signal"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"signal", "--short", ShortPrices, "--decimals", "6"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"signal", "--short", ShortPrices, "--timeframe", "7"}).ExitCode, 2);
}
