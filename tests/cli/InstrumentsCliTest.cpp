// An instrument's own settings (instruments.ini beside the options file), distances fitted to the
// export, the file name and rows that disagree on the time frame, costs per instrument, and the
// size of a position beside each Buy or Sell.
#include "CliTestSupport.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using kestrova::test::DataFile;
using kestrova::test::ReadFile;
using kestrova::test::RunProcess;

namespace {

class InstrumentsCliTest : public kestrova::test::TCliTest {
protected:
    // Appends --json and expects success. On failure it returns an empty object instead of
    // parsing, so the later lookups fail on their values rather than throwing at the parse.
    nlohmann::json Json(std::vector<std::string> args) {
        args.push_back("--json");
        const auto r = RunProcess(Cli, args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return r.ExitCode == 0 ? nlohmann::json::parse(r.Out) : nlohmann::json::object();
    }
    // A copy of a fixture under another name.
    std::string CopyAs(const char* fixture, const char* name) {
        // The copy's name matters: the program takes the instrument and sometimes the time frame
        // from the file name.
        return Dir.Write(name, ReadFile(DataFile(fixture)));
    }
};

// A 10,000 USD account risking 1 % a trade; together these three flags ask for a position size.
const std::vector<std::string> PositionFlags = {"--account",          "10000", "--risk", "1",
                                                "--account-currency", "USD"};

} // namespace

TEST_F(InstrumentsCliTest, TheInstrumentsSectionComesFirstAndEverySourceIsNamed) {
    const std::string file = DataFile("EURUSD60.csv");
    // No options file: the distances are the built-in ones, and say so.
    const nlohmann::json defaults = Json({"import", file})["settings"];
    // With no SYS or instruments.ini, decimals and time frame come from the export and both
    // distances from the built-in defaults.
    EXPECT_EQ(defaults["source"], (nlohmann::json{{"decimals", "export"},
                                                  {"time_frame", "export"},
                                                  {"stop_loss", "defaults"},
                                                  {"take_profit", "defaults"}}));
    EXPECT_EQ(defaults["time_frame_told_by"], "rows");
    EXPECT_FALSE(defaults.contains("cost"));
    // The text line of a signal names the source of each setting in brackets, matching the JSON's
    // source map.
    const auto line = RunProcess(Cli, {"signal", file, "--seed", "2"});
    EXPECT_NE(
        line.Out.find(", H1 (export, rows), 4 decimals (export; prices written with 5 digits), stop loss 50 "
                      "pips (defaults), take profit 70 pips (defaults), seed 2"),
        std::string::npos)
        << line.Out;

    // SYS holds the options and instruments.ini holds per-instrument sections; only the EURUSD
    // section applies to this file, so XAUUSD's 900 stays unused.
    Dir.Write("SYS", "[Main]\r\nStopLoss3=44\r\nTakeProfit3=66\r\n");
    Dir.Write("instruments.ini",
              "[EURUSD]\r\nStopLoss3=35\r\nDecimals=3\r\nCost=1.5\r\n[XAUUSD]\r\nStopLoss3=900\r\n");
    const nlohmann::json own = Json({"import", file})["settings"];
    EXPECT_EQ(own["stop_loss"], 35);
    // The section has no TakeProfit3, so the take profit falls back to the options file's 66.
    EXPECT_EQ(own["take_profit"], 66);
    EXPECT_EQ(own["decimals"], 3);
    EXPECT_EQ(own["cost"], 1.5);
    EXPECT_EQ(own["source"], (nlohmann::json{{"decimals", "instrument"},
                                             {"time_frame", "export"},
                                             {"stop_loss", "instrument"},
                                             {"take_profit", "options"},
                                             {"cost", "instrument"}}));
    // Flags win over the section; typed prices have no instrument.
    const nlohmann::json flagged = Json({"import", file, "--stop-loss", "20", "--decimals", "4"})["settings"];
    // Flags win over both files for the settings they name, and the source map reports "flag".
    EXPECT_EQ(flagged["stop_loss"], 20);
    EXPECT_EQ(flagged["source"]["stop_loss"], "flag");
    EXPECT_EQ(flagged["source"]["decimals"], "flag");
    const nlohmann::json typed = Json(
        {"signal", "--short", "1.1,1.2,1.1,1.2,1.1,1.2,1.1,1.2,1.1,1.2", "--timeframe", "H1", "--seed", "1"});
    // Prices typed with --short have no file name and so no instrument, which leaves the stop loss
    // at the options file's 44.
    EXPECT_EQ(typed["settings"]["stop_loss"], 44);
    EXPECT_EQ(typed["settings"]["source"]["stop_loss"], "options");
}

TEST_F(InstrumentsCliTest, FitDistancesGivesTheRulesPipsAndGoldAtTheOptionsDistancesWarns) {
    // Gold at the default distances sets off two warnings, each printed to stderr with a
    // command-line hint.
    const auto plain = RunProcess(Cli, {"import", DataFile("XAUUSD_H1.csv"), "--json"});
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    const nlohmann::json warned = nlohmann::json::parse(plain.Out);
    // The JSON warnings carry the same texts without the hint, so none of them holds "--".
    ASSERT_EQ(warned["warnings"].size(), 2u) << warned["warnings"];
    EXPECT_NE(
        plain.Err.find("below the export's median move from one row to the next (0.84): an ordinary row "
                       "decides the trade. Give a larger --stop-loss, or --fit-distances.\n"),
        std::string::npos)
        << plain.Err;
    // The JSON keeps the texts a window shows; the hint is the command line's own.
    EXPECT_EQ(warned["warnings"][0].get<std::string>().find("--"), std::string::npos);

    const auto fittedRun =
        RunProcess(Cli, {"import", DataFile("XAUUSD_H1.csv"), "--fit-distances", "--json"});
    // After fitting, the only hint left is a smaller take profit; --fit-distances is not offered
    // again.
    ASSERT_EQ(fittedRun.ExitCode, 0) << fittedRun.Err;
    // Distances already fitted are not sent to be fitted again.
    EXPECT_NE(fittedRun.Err.find("within the rows a trade is held. Give a smaller --take-profit.\n"),
              std::string::npos)
        << fittedRun.Err;
    const nlohmann::json fitted = nlohmann::json::parse(fittedRun.Out);
    EXPECT_EQ(fitted["settings"]["stop_loss"], 826); // 2 x 4.13 in pips of 0.01
    // The take profit is fitted on its own measure and is not the stop loss scaled.
    EXPECT_EQ(fitted["settings"]["take_profit"], 1157);
    EXPECT_EQ(fitted["settings"]["source"]["stop_loss"], "fitted");
    EXPECT_EQ(fitted["settings"]["source"]["take_profit"], "fitted");
    // Only the take profit, 2.8 times the median move over 10 rows, is rarely reached in these 40 rows.
    ASSERT_EQ(fitted["warnings"].size(), 1u) << fitted["warnings"];
    EXPECT_NE(
        fitted["warnings"][0].get<std::string>().find("The take profit of 1157 pips (11.57) lies beyond"),
        std::string::npos);
}

TEST_F(InstrumentsCliTest, TheRowsDecideTheTimeFrameAndADisagreeingNameWarns) {
    // The name says H4 but the fixture's rows are hourly, and the time frame the rows show
    // outranks the name.
    const std::string h4 = CopyAs("EURUSD60.csv", "EURUSD_H4.csv");
    const auto r = RunProcess(Cli, {"import", h4, "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const nlohmann::json json = nlohmann::json::parse(r.Out);
    EXPECT_EQ(json["settings"]["time_frame"], "H1");
    EXPECT_EQ(json["settings"]["time_frame_told_by"], "rows");
    // 50 pips is the H1 default stop loss, so the distances follow the time frame the rows decide.
    EXPECT_EQ(json["settings"]["stop_loss"], 50);
    ASSERT_FALSE(json["warnings"].empty());
    EXPECT_EQ(json["warnings"][0],
              "The file name says H4 but the rows are an hour apart: the rows decide, H1.");
    const auto line =
        RunProcess(Cli, {"signal", CopyAs("closes_only.csv", "EURUSD_H4_closes.csv"), "--seed", "1"});
    EXPECT_NE(line.Out.find("H4 (export, file name)"), std::string::npos) << line.Out;
}

TEST_F(InstrumentsCliTest, ABacktestTakesTheInstrumentsCostUnlessOneIsGiven) {
    // The instruments file gives EURUSD a cost, and copying the fixture as EURUSD60.csv makes the
    // backtest pick that section.
    Dir.Write("instruments.ini", "[EURUSD]\r\nCost=1.5\r\n");
    const std::string file = CopyAs("backtest_eurusd_60.csv", "EURUSD60.csv");
    // A fixed seed and fixed distances make both runs trade alike, so only the cost differs
    // between them.
    const std::vector<std::string> common = {"backtest",  file,    "--bars",      "12", "--seed",        "7",
                                             "--horizon", "short", "--stop-loss", "15", "--take-profit", "25",
                                             "--json"};
    const nlohmann::json net = Json(common);
    EXPECT_EQ(net["settings"]["cost"], 1.5);
    EXPECT_EQ(net["settings"]["source"]["cost"], "instrument");
    EXPECT_EQ(net["settings"]["costs"], "net of 1.5 pips a trade");
    std::vector<std::string> zero = common;
    // An explicit --cost 0 beats the instrument's cost and reports the result as before costs.
    zero.insert(zero.end(), {"--cost", "0"});
    const nlohmann::json gross = Json(zero);
    EXPECT_EQ(gross["settings"]["cost"], 0);
    EXPECT_EQ(gross["settings"]["source"]["cost"], "flag");
    EXPECT_EQ(gross["settings"]["costs"], "before costs");
    const auto& netTrades = net["horizons"]["short"]["trades_list"];
    const auto& grossTrades = gross["horizons"]["short"]["trades_list"];
    ASSERT_EQ(netTrades.size(), grossTrades.size());
    // Each net trade is exactly 1.5 pips below its gross twin, within rounding.
    for (std::size_t i = 0; i < netTrades.size(); ++i)
        EXPECT_NEAR(netTrades[i]["pips"].get<double>(), grossTrades[i]["pips"].get<double>() - 1.5, 1e-9);

    // The watchlist's record takes the same cost and says so (here one of too few rows).
    const nlohmann::json watch = Json({"watch", DataFile("EURUSD60.csv"), "--record", "--no-cache"});
    EXPECT_EQ(watch["rows"][0]["record"]["cost"], 1.5);
    EXPECT_EQ(watch["rows"][0]["record"]["costs"], "net of 1.5 pips a trade");
}

TEST_F(InstrumentsCliTest, EachBuyOrSellGetsThePositionItsStopLossAllows) {
    // EURUSD H1 at 50 pips, 10 USD a pip: 1 % of 10,000 allows 100 / 500 = 0.2 lots.
    const std::string cross = CopyAs("EURUSD60.csv", "EURGBP60.csv");
    int sized = 0;
    // Five seeds raise the odds that at least one horizon gives a Buy or Sell; the sized counter
    // checks that this happened.
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        std::vector<std::string> args = {"signal", DataFile("EURUSD60.csv"), "--seed", seed};
        args.insert(args.end(), PositionFlags.begin(), PositionFlags.end());
        const nlohmann::json json = Json(args);
        std::vector<std::string> crossArgs = {"signal", cross, "--seed", seed};
        crossArgs.insert(crossArgs.end(), PositionFlags.begin(), PositionFlags.end());
        const nlohmann::json crossJson = Json(crossArgs);
        for (const char* horizon : {"short", "long"}) {
            const nlohmann::json& h = json[horizon];
            // A horizon with no data or no trade must not carry a position at all.
            if (h["no_data"].get<bool>() || h["signal"] == "No trade") {
                EXPECT_FALSE(h.contains("position"));
                continue;
            }
            ++sized;
            EXPECT_EQ(h["position"],
                      (nlohmann::json{
                          {"lots", 0.2}, {"risk_money", 100.0}, {"pip_value", 10.0}, {"currency", "USD"}}));
            if (crossJson[horizon]["signal"] != "No trade") {
                EXPECT_EQ(crossJson[horizon]["position"],
                          (nlohmann::json{{"lots", nullptr},
                                          {"reason", "No rate of GBP against USD is known to convert the pip "
                                                     "value into the account's currency."}}));
            }
        }
        // The same run without --json prints the position as one text line under the short
        // horizon.
        std::vector<std::string> table = {"signal", DataFile("EURUSD60.csv"), "--seed", seed};
        table.insert(table.end(), PositionFlags.begin(), PositionFlags.end());
        const auto text = RunProcess(Cli, table);
        if (json["short"]["signal"] != "No trade") {
            EXPECT_NE(text.Out.find("  position 0.2 lots (risk 100.00 USD, pip value 10.00 USD)\n"),
                      std::string::npos)
                << text.Out;
        }
    }
    EXPECT_GT(sized, 0);

    // Flags that do not go together are wrong usage.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--account", "10000"},
          {"--account", "10000", "--risk", "1"},
          {"--rate", "GBPUSD=1.27"},
          {"--account", "0", "--risk", "1", "--account-currency", "USD"},
          {"--account", "10000", "--risk", "1", "--account-currency", "US"},
          {"--account", "10000", "--risk", "1", "--account-currency", "USD", "--rate", "GBP=1"}}) {
        std::vector<std::string> args = {"signal", DataFile("EURUSD60.csv")};
        args.insert(args.end(), wrong.begin(), wrong.end());
        EXPECT_EQ(RunProcess(Cli, args).ExitCode, 2) << wrong[0] << " " << wrong.size();
    }
}

TEST_F(InstrumentsCliTest, WatchTakesTheRateOfACrossFromAListedPairUnlessARateIsGiven) {
    // EURGBP in a USD account needs GBP in USD: the last close of the listed GBPUSD (a copy of the
    // EURUSD export, so both rows compute alike), else a --rate, which wins over the list.
    const std::string cross = CopyAs("EURUSD60.csv", "EURGBP60.csv");
    const std::string pair = CopyAs("EURUSD60.csv", "GBPUSD60.csv");
    // Listing GBPUSD beside the cross lets its last close serve as the GBP-to-USD rate.
    std::vector<std::string> args = {"watch", cross, pair, "--no-cache"};
    args.insert(args.end(), PositionFlags.begin(), PositionFlags.end());
    const nlohmann::json listed = Json(args);
    ASSERT_EQ(listed["rows"].size(), 2u);
    // Row 1 is GBPUSD, and its last close is the rate the cross's pip value is converted with.
    const double close = listed["rows"][1]["last_close"].get<double>();
    std::vector<std::string> alone = {"watch", cross, "--no-cache"};
    alone.insert(alone.end(), PositionFlags.begin(), PositionFlags.end());
    const nlohmann::json unlisted = Json(alone);
    // USDGBP=0.5 means one USD is 0.5 GBP, so a 10 GBP pip is worth 20 USD. The given rate wins
    // over the listed pair.
    args.insert(args.end(), {"--rate", "USDGBP=0.5"});
    const nlohmann::json given = Json(args);
    int sized = 0;
    for (const char* horizon : {"short", "long"}) {
        const nlohmann::json& h = listed["rows"][0][horizon];
        if (h["no_data"].get<bool>() || h["signal"] == "No trade") continue;
        ++sized;
        // 10 GBP a pip converted at the GBPUSD close gives 10 × close in USD.
        EXPECT_NEAR(h["position"]["pip_value"].get<double>(), 10 * close, 1e-9);
        EXPECT_EQ(h["position"]["currency"], "USD");
        // Run alone, the cross finds no rate, so its lots are null.
        EXPECT_EQ(unlisted["rows"][0][horizon]["position"]["lots"], nullptr);
        EXPECT_NEAR(given["rows"][0][horizon]["position"]["pip_value"].get<double>(), 20.0, 1e-9);
    }
    EXPECT_GT(sized, 0);
}
