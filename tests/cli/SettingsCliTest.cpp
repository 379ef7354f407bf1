// The settings a command takes for an export (flags, else what the export tells, else the options
// file), the settings object and header line every result names them in, and the warnings.
#include "CliTestSupport.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using kestrova::test::DataFile;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {

class SettingsCliTest : public kestrova::test::TCliTest {
protected:
    nlohmann::json Json(const std::vector<std::string>& args) {
        std::vector<std::string> all = args;
        all.push_back("--json");
        const auto r = RunProcess(Cli, all);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return r.ExitCode == 0 ? nlohmann::json::parse(r.Out) : nlohmann::json::object();
    }
};

const char* const YenPrices = "110.12,110.35,110.28,110.51,110.44,110.62,110.58,110.71,110.66,110.83";

} // namespace

TEST_F(SettingsCliTest, EachKindOfExportGetsItsDecimalsAndTimeFrameWithoutFlags) {
    struct Case {
        const char* Fixture;
        const char* Instrument; // null: none
        const char* TimeFrame;
        const char* TimeFrameFrom;
        int Decimals, Digits, StopLoss, TakeProfit;
        const char* LastField; // the last close in the workspace's row
    };
    const Case cases[] = {
        {"EURUSD60.csv", "EURUSD", "H1", "export", 4, 5, 50, 70, "1.0999"},
        {"USDJPY1440.csv", "USDJPY", "D1", "export", 2, 3, 80, 120, "102.86"},
        {"XAUUSD_H1.csv", "XAUUSD", "H1", "export", 2, 2, 50, 70, "1502.80"},
        {"eurusd_export.csv", "EURUSD", "M30", "export", 4, 5, 40, 50, "1.1094"},
        {"usdjpy_semicolons.csv", "USDJPY", "H1", "export", 2, 3, 50, 70, "105.61"},
        {"import_tags_header.csv", nullptr, "M15", "export", 2, 3, 30, 30, "149.98"},
        {"import_tradestation.xml", nullptr, "D1", "export", 4, 4, 80, 120, "1.2124"},
        {"closes_only.csv", nullptr, "M15", "defaults", 4, 4, 30, 30, "1.3074"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fixture);
        const nlohmann::json json = Json({"import", DataFile(c.Fixture)});
        ASSERT_TRUE(json.contains("settings"));
        const nlohmann::json& s = json["settings"];
        EXPECT_EQ(s["file"], DataFile(c.Fixture));
        EXPECT_EQ(s["instrument"], c.Instrument ? nlohmann::json(c.Instrument) : nlohmann::json(nullptr));
        EXPECT_EQ(s["time_frame"], c.TimeFrame);
        EXPECT_EQ(s["decimals"], c.Decimals);
        EXPECT_EQ(s["digits"], c.Digits);
        EXPECT_EQ(s["stop_loss"], c.StopLoss);
        EXPECT_EQ(s["take_profit"], c.TakeProfit);
        // No options file: the distances are the built-in ones.
        EXPECT_EQ(s["source"], (nlohmann::json{{"decimals", "export"},
                                               {"time_frame", c.TimeFrameFrom},
                                               {"stop_loss", "defaults"},
                                               {"take_profit", "defaults"}}));
        EXPECT_EQ(json["short_fields"][9], c.LastField);
    }
}

TEST_F(SettingsCliTest, FlagsWinOverTheExportAndTheExportOverTheOptionsFile) {
    Dir.Write("SYS", "[Main]\r\nDecimals=5\r\nStopLoss3=44\r\nTakeProfit3=66\r\nStopLoss5=11\r\n");
    const std::string file = DataFile("EURUSD60.csv");
    const nlohmann::json detected = Json({"import", file})["settings"];
    EXPECT_EQ(detected["decimals"], 4); // the export's pip, not the options file's 5
    EXPECT_EQ(detected["stop_loss"], 44);
    EXPECT_EQ(detected["take_profit"], 66);

    for (const char* frame : {"D1", "d1", "5"}) {
        const nlohmann::json flagged =
            Json({"import", file, "--decimals", "3", "--timeframe", frame, "--take-profit", "99"});
        EXPECT_EQ(flagged["settings"]["time_frame"], "D1") << frame;
        EXPECT_EQ(flagged["settings"]["decimals"], 3);
        EXPECT_EQ(flagged["settings"]["stop_loss"], 11);
        EXPECT_EQ(flagged["settings"]["take_profit"], 99);
        EXPECT_EQ(flagged["settings"]["source"], (nlohmann::json{{"decimals", "flag"},
                                                                 {"time_frame", "flag"},
                                                                 {"stop_loss", "options"},
                                                                 {"take_profit", "flag"}}));
        EXPECT_EQ(flagged["short_fields"][9], "1.100");
    }

    // Typed prices keep the options file's decimals.
    const nlohmann::json typed = Json({"signal", "--short", YenPrices, "--timeframe", "H1", "--seed", "1"});
    EXPECT_EQ(typed["settings"]["decimals"], 5);
    EXPECT_EQ(typed["settings"]["file"], nullptr);
    EXPECT_EQ(typed["settings"]["digits"], nullptr);
    EXPECT_EQ(typed["settings"]["seed"], 1);
    EXPECT_EQ(typed["settings"]["source"]["decimals"], "options");
    EXPECT_EQ(typed["warnings"], nlohmann::json::array());

    for (const char* wrong : {"H2", "7", "M1", ""}) {
        const auto r = RunProcess(Cli, {"import", file, "--timeframe", wrong});
        EXPECT_EQ(r.ExitCode, 2) << wrong;
    }
}

TEST_F(SettingsCliTest, YenLevelsSitTheirDistancesInYenPipsFromThePrice) {
    const nlohmann::json json = Json({"signal", DataFile("USDJPY1440.csv"), "--seed", "3"});
    const double close = 102.86; // the last close, 102.860
    for (const char* horizon : {"short", "long"}) {
        SCOPED_TRACE(horizon);
        const nlohmann::json& h = json[horizon];
        ASSERT_FALSE(h["no_data"].get<bool>());
        if (h["signal"] == "No trade") continue;
        const double direction = h["signal"] == "Buy" ? 1 : -1;
        // D1: 80 and 120 pips, a pip 0.01 yen; the long-term levels lie 1.5 times as far.
        const double scale = std::string(horizon) == "long" ? 1.5 : 1.0;
        EXPECT_NEAR(std::stod(h["stop_loss"].get<std::string>()), close - direction * 0.80 * scale, 1e-9);
        EXPECT_NEAR(std::stod(h["take_profit"].get<std::string>()), close + direction * 1.20 * scale, 1e-9);
        EXPECT_EQ(h["predicted"].get<std::string>().find('.'), 3u);
        EXPECT_EQ(h["predicted"].get<std::string>().size(), 6u); // two decimals
    }
}

TEST_F(SettingsCliTest, WarningsNameTheDistanceAndTheTypicalMove) {
    // Gold D1 moves about ten dollars a day: 80 and 120 pips at 2 decimals are 0.80 and 1.20.
    const auto r = RunProcess(Cli, {"signal", DataFile("XAUUSD1440.csv"), "--seed", "1", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const nlohmann::json json = nlohmann::json::parse(r.Out);
    ASSERT_EQ(json["warnings"].size(), 2u) << json["warnings"];
    const std::string warning = json["warnings"][0];
    EXPECT_NE(warning.find("stop loss of 80 pips (0.80)"), std::string::npos) << warning;
    EXPECT_NE(warning.find("median move from one row to the next (10.14)"), std::string::npos) << warning;
    EXPECT_NE(r.Err.find("warning: " + warning + " Give a larger --stop-loss, or --fit-distances.\n"),
              std::string::npos)
        << r.Err;

    // Distances given that fit give no warning.
    const nlohmann::json wide = Json({"signal", DataFile("XAUUSD1440.csv"), "--stop-loss", "1200",
                                      "--take-profit", "1500", "--seed", "1"});
    EXPECT_EQ(wide["warnings"], nlohmann::json::array());

    // An export that tells no time frame says which distances it took.
    const auto unknown = RunProcess(Cli, {"import", DataFile("closes_only.csv")});
    EXPECT_NE(
        unknown.Err.find("warning: Neither the export's file name nor its rows tell its time frame: the M15 "
                         "distances are used. Give --timeframe.\n"),
        std::string::npos)
        << unknown.Err;
    const auto told = RunProcess(Cli, {"import", DataFile("closes_only.csv"), "--timeframe", "H4"});
    EXPECT_EQ(told.Err.find("Neither"), std::string::npos) << told.Err;

    // A backtest of gold at its time frame's distances warns too, and names its settings.
    const auto backtest =
        RunProcess(Cli, {"backtest", DataFile("XAUUSD1440.csv"), "--bars", "3", "--hold", "2", "--horizon",
                         "short", "--seed", "4", "--cost", "1.5", "--json"});
    ASSERT_EQ(backtest.ExitCode, 0) << backtest.Err;
    const nlohmann::json result = nlohmann::json::parse(backtest.Out);
    EXPECT_EQ(result["warnings"].size(), 2u);
    EXPECT_EQ(result["settings"]["decimals"], 2);
    EXPECT_EQ(result["settings"]["time_frame"], "D1");
    EXPECT_EQ(result["settings"]["seed"], 4);
    EXPECT_EQ(result["settings"]["bars"], 3);
    EXPECT_EQ(result["settings"]["hold"], 2);
    EXPECT_EQ(result["settings"]["cost"], 1.5);
    EXPECT_EQ(result["settings"]["one_position"], false);
    EXPECT_NE(backtest.Err.find("warning: The stop loss of 80 pips"), std::string::npos) << backtest.Err;
}

TEST_F(SettingsCliTest, TheTableBeginsWithTheSettingsLine) {
    const auto signal = RunProcess(Cli, {"signal", DataFile("EURUSD60.csv"), "--seed", "9"});
    ASSERT_EQ(signal.ExitCode, 0) << signal.Err;
    const auto version = RunProcess(Cli, {"--version"});
    ASSERT_EQ(version.ExitCode, 0);
    ASSERT_FALSE(version.Out.empty());
    EXPECT_EQ(signal.Out.substr(0, signal.Out.find('\n') + 1),
              "Settings: " + DataFile("EURUSD60.csv") +
                  ", EURUSD, H1 (export, rows), 4 decimals (export; prices written with 5 digits), stop loss "
                  "50 pips "
                  "(defaults), take profit 70 pips (defaults), seed 9, version " +
                  version.Out.substr(std::string("kestrova-cli ").size()));
    const auto typed = RunProcess(Cli, {"signal", "--short", YenPrices, "--decimals", "2"});
    EXPECT_EQ(typed.Out.substr(0, typed.Out.find(',')), "Settings: typed prices");
}

TEST_F(SettingsCliTest, LevelsWriteTheExportsDecimals) {
    const auto r = RunProcess(Cli, {"levels", DataFile("USDJPY1440.csv"), "--start", "0", "--end", "20"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Levels are written with one decimal more than the prices: 2 + 1 for a yen pair.
    const std::string sigma = r.Out.substr(r.Out.find("Sigma: ") + 7);
    EXPECT_EQ(sigma.find('.'), sigma.size() - 5) << r.Out; // "0.xyz\n"
}
