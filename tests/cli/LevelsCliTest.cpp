/*
 * Runs the levels command as a child process on small written exports and on a fixture, checking
 * the trend, support and resistance points, the sigma and the error messages. A period set by
 * --start and --end picks the rows the lines are fitted over, and without them the whole loaded
 * price series is used. Exit code 1 marks a failure of the computation or a missing data set.
 */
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

class LevelsCliTest : public kestrova::test::TCliTest {
protected:
};

} // namespace

TEST_F(LevelsCliTest, LinesOverAPeriodOfTheLoadedPrices) {
    std::string rows;
    // Ten rows whose sixth field is the close; only the first three, 1, 3 and 2, fall inside the
    // period 0..2.
    for (const char* close : {"1", "3", "2", "5", "5", "5", "5", "5", "5", "5"})
        rows += std::string("2024.03.01,10:00,0,0,0,") + close + ",1\n";
    const std::string file = Dir.Write("few.csv", rows);
    auto r = RunProcess(Cli, {"levels", file, "--start", "0", "--end", "2", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto json = nlohmann::json::parse(r.Out);
    // Reads one coordinate of one line point: axis 0 is the row index, axis 1 the price.
    auto point = [&](const char* line, int i, int axis) { return json.at(line)[i][axis].get<double>(); };
    EXPECT_EQ(point("trend", 0, 0), 0);
    // Least squares over (0,1), (1,3), (2,2) gives slope 0.5 about the mean point (1,2), so the
    // trend runs from 1.5 at row 0 to 2.5 at row 2.
    EXPECT_NEAR(point("trend", 0, 1), 1.5, 1e-12);
    EXPECT_EQ(point("trend", 1, 0), 2);
    EXPECT_NEAR(point("trend", 1, 1), 2.5, 1e-12);
    // The residuals −0.5, 1 and −0.5 give a sigma of √(1.5/3) ≈ 0.70711; support lies that far
    // below the trend (1.5 − 0.70711) and resistance that far above it (2.5 + 0.70711).
    EXPECT_NEAR(point("support", 0, 1), 0.79289, 1e-5);
    EXPECT_NEAR(point("resistance", 1, 1), 3.20711, 1e-5);
    EXPECT_NEAR(json.at("sigma").get<double>(), 0.70711, 1e-5);

    auto whole = RunProcess(Cli, {"levels", DataFile("import_metatrader_60.csv"), "--json"});
    ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
    auto all = nlohmann::json::parse(whole.Out);
    EXPECT_EQ(all["trend"][0][0], 0);
    // With no period given, the lines cover the 50 loaded prices, rows 0 to 49.
    EXPECT_EQ(all["trend"][1][0], 49);

    auto table = RunProcess(Cli, {"levels", DataFile("import_metatrader_60.csv")});
    ASSERT_EQ(table.ExitCode, 0) << table.Err;
    EXPECT_NE(table.Out.find("Period: 0 .. 49\n"), std::string::npos) << table.Out;
}

TEST_F(LevelsCliTest, NoDataAndEmptyPeriod) {
    // This workspace flags its long-term data as absent, so the command fails before any fitting.
    // The expected message keeps a CRLF inside it.
    auto noData = RunProcess(Cli, {"levels", Dir.Write("w.SAV", "[Main]\r\nLongTermNoData=1\r\n")});
    EXPECT_EQ(noData.ExitCode, 1);
    EXPECT_EQ(noData.Err,
              "No data loaded. To build Support/Resistance levels you should first load\r\nthe price "
              "data into Kestrova using \"Load\" command from main menu\n");

    // A period of a single row leaves nothing to divide by, and the expected message is the
    // floating-point error text itself.
    auto empty =
        RunProcess(Cli, {"levels", DataFile("import_metatrader_60.csv"), "--start", "20", "--end", "20"});
    EXPECT_EQ(empty.ExitCode, 1);
    EXPECT_EQ(empty.Err, "Floating point division by zero\n");
}
