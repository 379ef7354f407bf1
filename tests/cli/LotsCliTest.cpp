/*
 * Runs the lots command as a child process with account, risk, pip cost, open, limit, stop and
 * decimals given as flags, checking the JSON numbers, their formatted labels, the text table and
 * the errors. Lots builds each argument list in a fixed order and ends it with --json, so a test
 * that wants the table removes that last element. Exit code 1 marks a calculation or input failure
 * and 2 a usage error.
 */
#include "support/RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using kestrova::test::RunProcess;

namespace {

// KESTROVA_CLI_PATH is a macro that the build must define; it is the path of the program under
// test.
const std::string Cli = KESTROVA_CLI_PATH;

std::vector<std::string> Lots(const std::string& account, const std::string& risk, const std::string& pipCost,
                              const std::string& open, const std::string& limit, const std::string& stop,
                              const std::string& decimals) {
    return {"lots", "--account", account, "--risk", risk, "--pip-cost", pipCost,  "--open",
            open,   "--limit",   limit,   "--stop", stop, "--decimals", decimals, "--json"};
}

} // namespace

TEST(LotsCli, PrintsTheResultsOfTheMoneyManager) {
    struct TCase {
        std::vector<std::string> Args;
        double RiskMoney, TradeRisk, Lots;
        const char *RiskLabel, *TradeRiskLabel, *LotsLabel;
    };
    // Open 1.2000 and stop 1.1950 are 50 pips apart at 4 decimals. At pip cost 1, risking 4 % of
    // 10,000 gives 400 money and 50 trade risk, so 400 / 50 = 8 lots. Pip cost 10 raises both the
    // risk money and the trade risk tenfold, still 8 lots. At 2 decimals the same gap is 0.5 pips,
    // giving 400 / 0.5 = 800 lots. Risking 7 % gives 700 / 50 = 14 lots.
    const TCase cases[] = {
        {Lots("10000", "4", "1", "1.2000", "1.2100", "1.1950", "4"), 400, 50, 8, "400$", "50.00$", "8.00"},
        {Lots("10000", "4", "10.0", "1.2000", "1.2100", "1.1950", "4"), 4000, 500, 8, "4000$", "500.00$",
         "8.00"},
        {Lots("10000", "4", "1", "1.2000", "1.2100", "1.1950", "2"), 400, 0.5, 800, "400$", "0.50$",
         "800.00"},
        {Lots("10000", "7", "1", "1.2000", "1.2100", "1.1950", "4"), 700, 50, 14, "700$", "50.00$", "14.00"},
    };
    for (const auto& c : cases) {
        auto r = RunProcess(Cli, c.Args);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        auto json = nlohmann::json::parse(r.Out);
        EXPECT_DOUBLE_EQ(json.at("risk_money").get<double>(), c.RiskMoney);
        EXPECT_NEAR(json.at("trade_risk").get<double>(), c.TradeRisk, 1e-9);
        EXPECT_NEAR(json.at("lots").get<double>(), c.Lots, 1e-9);
        // The limit is 100 pips from the open against 50 to the stop, so the profit ratio is 2 in
        // every case.
        EXPECT_NEAR(json.at("profit_ratio").get<double>(), 2, 1e-9);
        const auto& labels = json.at("labels");
        EXPECT_EQ(labels.at("risk"), c.RiskLabel);
        EXPECT_EQ(labels.at("trade_risk"), c.TradeRiskLabel);
        EXPECT_EQ(labels.at("lots_to_trade"), c.LotsLabel);
        EXPECT_EQ(labels.at("profit_ratio"), "2.00");
        std::vector<std::string> keys;
        // nlohmann::json stores object keys sorted, so this lists the labels alphabetically and
        // pins their exact set.
        for (const auto& [key, value] : labels.items())
            keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"lots_to_trade", "profit_ratio", "reward_pips", "risk",
                                                  "risk_pips", "trade_reward", "trade_risk"}));
    }
}

TEST(LotsCli, ReadableTable) {
    auto args = Lots("10000", "4", "1", "1.2000", "1.2100", "1.1950", "4");
    // Drops the final --json, so the result prints as a padded text table.
    args.pop_back();
    auto r = RunProcess(Cli, args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("RISK =                        400$\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("LOTS TO TRADE =               8.00\n"), std::string::npos) << r.Out;
}

TEST(LotsCli, ErrorsAndUsage) {
    // A stop equal to the open means zero risk, and the lots cannot be computed.
    auto equal = RunProcess(Cli, Lots("10000", "4", "1", "1.2000", "1.2100", "1.2000", "4"));
    EXPECT_EQ(equal.ExitCode, 1);
    EXPECT_EQ(equal.Err, "Error in calculations\n");
    EXPECT_TRUE(equal.Out.empty());

    // A bad price prints its own message and then the calculation failure, both on stderr, with
    // exit code 1.
    auto badPrice = RunProcess(Cli, Lots("10000", "4", "1", "1.2x", "1.2100", "1.1950", "4"));
    EXPECT_EQ(badPrice.ExitCode, 1);
    EXPECT_EQ(badPrice.Err, "Incorrect input value\nError in calculations\n");

    // The account must be a whole number; a value that fails to convert is a runtime error, not a
    // usage error.
    auto badAccount = RunProcess(Cli, Lots("10k", "4", "1", "1.2000", "1.2100", "1.1950", "4"));
    EXPECT_EQ(badAccount.ExitCode, 1);
    EXPECT_EQ(badAccount.Err, "'10k' is not a valid integer value\n");

    // Missing required flags, or decimals given as a word, are usage errors with exit code 2.
    EXPECT_EQ(RunProcess(Cli, {"lots", "--account", "10000", "--risk", "4"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, Lots("10000", "4", "1", "1.2", "1.21", "1.19", "four")).ExitCode, 2);
}

TEST(LotsCli, DecimalsOutsideOneToFiveAreAUsageError) {
    struct TCase {
        const char* Decimals;
        int ExitCode;
    };
    // Only 1 to 5 decimals pass; 0, −1, 6 and 12 must fail as usage errors naming --decimals.
    const TCase cases[] = {{"0", 2}, {"-1", 2}, {"6", 2}, {"12", 2}, {"1", 0}, {"5", 0}};
    for (const auto& c : cases) {
        auto r = RunProcess(Cli, Lots("10000", "4", "1", "1.2000", "1.2100", "1.1950", c.Decimals));
        EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Decimals << ": " << r.Err;
        if (c.ExitCode == 2) {
            EXPECT_NE(r.Err.find("--decimals"), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find("usage: kestrova-cli <"), std::string::npos) << r.Err;
            EXPECT_TRUE(r.Out.empty()) << c.Decimals;
        }
    }
}
