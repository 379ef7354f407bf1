/*
 * Runs the built program's denoise subcommand directly, without the copying fixture, and checks
 * the smoothed series it prints, its refusals and their exit codes.
 */
#include "support/RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using kestrova::test::RunProcess;

namespace {
const std::string Cli = KESTROVA_CLI_PATH;
}

TEST(DenoiseCli, PrintsTheSmoothedSeriesAsJson) {
    auto r = RunProcess(Cli, {"denoise", "--order", "2", "--levels", "2", "1.33580", "1.33550", "1.33580",
                              "1.33570", "1.33575", "1.33565", "1.33570", "1.33570", "1.33569", "1.33568",
                              "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto series = nlohmann::json::parse(r.Out).at("series");
    // The smoothed series keeps one value per input, 10 here.
    ASSERT_EQ(series.size(), 10u);
    // The expected values must agree to within 5e-9, half a unit of the eighth decimal.
    EXPECT_NEAR(series[0].get<double>(), 1.33569110, 5e-9);
    EXPECT_NEAR(series[9].get<double>(), 1.33568147, 5e-9);
}

TEST(DenoiseCli, ErrorsAndUsage) {
    auto tooShort = RunProcess(Cli, {"denoise", "--order", "3", "--levels", "1", "1", "2", "3", "4"});
    EXPECT_EQ(tooShort.ExitCode, 2);
    // One level of order 3 needs 5 values: 4 are refused with exit 2 and nothing on stdout, while
    // 5 pass.
    EXPECT_EQ(tooShort.Err, "--levels: 1 level of order 3 needs at least 5 values; 4 were given\n");
    EXPECT_TRUE(tooShort.Out.empty());
    EXPECT_EQ(RunProcess(Cli, {"denoise", "--order", "3", "--levels", "1", "1", "2", "3", "4", "5"}).ExitCode,
              0);

    auto notANumber = RunProcess(Cli, {"denoise", "--order", "1", "--levels", "1", "1", "x"});
    // A value that is not a number exits with 1, not with the 2 of the errors below.
    EXPECT_EQ(notANumber.ExitCode, 1);
    EXPECT_EQ(notANumber.Err, "'x' is not a valid floating point value\n");

    // Leaving out --order, giving no command, or giving an unknown command each exits with 2.
    EXPECT_EQ(RunProcess(Cli, {"denoise", "--levels", "1", "1", "2"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"no-such-command"}).ExitCode, 2);
}

TEST(DenoiseCli, NegativeValuesAreValuesNotOptions) {
    // --json before the values does not stop -1 and -3 from being read as values, so all four
    // reach the series.
    auto r = RunProcess(Cli, {"denoise", "--order", "1", "--levels", "1", "--json", "-1", "2", "-3", "4"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(nlohmann::json::parse(r.Out).at("series").size(), 4u);
}
