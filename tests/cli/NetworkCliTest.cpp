// kestrova-cli network as a process: a network file read and computed, the warning when its
// sample file cannot be loaded, and the errors.
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using kestrova::test::DataFile;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {
const std::string Cli = KESTROVA_CLI_PATH;
}

TEST(NetworkCli, ComputesTheNetworkReadFromTheFile) {
    // The network file's inputs follow it on the command line, one value per input neuron; a clean
    // run prints nothing on stderr.
    auto r = RunProcess(Cli, {"network", DataFile("neural_wave.ini"), "1", "-1", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    auto json = nlohmann::json::parse(r.Out);
    EXPECT_EQ(json.at("layers"), nlohmann::json::parse("[2, 2, 1]"));
    // The expected output is recomputed here: two hidden neurons and one output, each through 1 /
    // (1 + e^(−2s)), matching the layer sizes 2, 2, 1.
    auto logistic = [](double s) { return 1 / (1 + std::exp(-2 * s)); };
    const double h0 = logistic(0.1 - 0.2 + 0.3), h1 = logistic(-0.1 + 0.2 - 0.3);
    EXPECT_DOUBLE_EQ(json.at("outputs").at(0).get<double>(), logistic(1.5 * h0 - 1.5 * h1 + 0.25));

    auto table = RunProcess(Cli, {"network", DataFile("neural_wave.ini"), "1", "-1"});
    ASSERT_EQ(table.ExitCode, 0) << table.Err;
    // The table's first line lists the layer sizes separated by tabs.
    EXPECT_EQ(table.Out.substr(0, table.Out.find('\n')), "layers\t2\t2\t1");
    EXPECT_NE(table.Out.find("output 0\t0."), std::string::npos);
}

TEST(NetworkCli, AMissingSampleFileIsAWarningAndTheNetworkIsStillUsed) {
    // --json may come before the file. The network's sample file cannot be found, yet the run
    // still succeeds, with one warning line on stderr.
    auto r = RunProcess(Cli, {"network", "--json", DataFile("neural_two_inputs.ini"), "1", "1"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "warning: File not found\n");
    auto json = nlohmann::json::parse(r.Out);
    EXPECT_EQ(json.at("layers"), nlohmann::json::parse("[2, 1]"));
    EXPECT_DOUBLE_EQ(json.at("outputs").at(0).get<double>(), 1 / (1 + std::exp(-0.35)));
}

TEST(NetworkCli, ErrorsAndUsage) {
    TTempDir dir;
    auto wrongCount = RunProcess(Cli, {"network", DataFile("neural_two_inputs.ini"), "1"});
    EXPECT_EQ(wrongCount.ExitCode, 1);
    // The warning appears before the input-count error, so the file is read first and the count of
    // inputs is checked afterwards.
    EXPECT_EQ(wrongCount.Err, "warning: File not found\nWrong number of input neurons\n");

    auto badValue = RunProcess(Cli, {"network", DataFile("neural_two_inputs.ini"), "1", "x"});
    EXPECT_EQ(badValue.ExitCode, 1);
    // An input that is not a number fails as a floating-point conversion, with exit code 1.
    EXPECT_EQ(badValue.Err, "'x' is not a valid floating point value\n");

    // An unknown normalization type in the Phase2 section fails the read of the network file.
    auto badFile = RunProcess(Cli, {"network", dir.Write("n.ini", "[Phase2]\nNormType_0=7\n")});
    EXPECT_EQ(badFile.ExitCode, 1);
    EXPECT_EQ(badFile.Err, "There is no normalization type 7\n");

    // A folder where a file is expected is reported as a wrong file name.
    auto folder = RunProcess(Cli, {"network", dir.Path()});
    EXPECT_EQ(folder.ExitCode, 1);
    EXPECT_EQ(folder.Err, "Wrong file name " + dir.Path() + "\n");

    // With no network file the call is a usage error, exit code 2.
    EXPECT_EQ(RunProcess(Cli, {"network"}).ExitCode, 2);
}
