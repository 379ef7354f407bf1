#include "CliTestSupport.h"
#include "base/IniFile.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using kestrova::test::DataFile;
using kestrova::test::FileExists;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {

class SignalFileCliTest : public kestrova::test::TCliTest {
protected:
};

// What a horizon shows, without the percentages, which a reopened file gives back only to the two
// decimals of its probability line.
nlohmann::json Shown(nlohmann::json horizon) {
    horizon.erase("buy");
    horizon.erase("sell");
    return horizon;
}

} // namespace

TEST_F(SignalFileCliTest, ExportCalculatedSavedAndReopened) {
    const std::string saved = Dir.File("calc.SAV");
    auto r = RunProcess(
        Cli, {"signal", DataFile("import_metatrader_60.csv"), "--seed", "5", "--save", saved, "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto json = nlohmann::json::parse(r.Out);
    ASSERT_FALSE(json["short"]["no_data"].get<bool>());
    ASSERT_FALSE(json["long"]["no_data"].get<bool>());
    EXPECT_EQ(json["short"]["series"].size(), 11u);
    EXPECT_EQ(json["long"]["series"].size(), 51u); // the last fifty closes and the predicted price
    EXPECT_EQ(json["long"]["series"][0].get<double>(), 1.08077);

    const auto ini = kestrova::TIniFile::Load(saved);
    EXPECT_EQ(ini.ReadString("Main", "NotCalculated", ""), "0");
    EXPECT_EQ(ini.ReadString("Main", "SumSignal_2_Count", ""), "51");
    EXPECT_EQ(ini.ReadString("Main", "Val_2_10", ""), "1.0819");

    // Reopened, the stored results are printed as they were, without a calculation.
    auto reopened = RunProcess(Cli, {"signal", saved, "--json"});
    ASSERT_EQ(reopened.ExitCode, 0) << reopened.Err;
    auto again = nlohmann::json::parse(reopened.Out);
    for (const char* horizon : {"short", "long"}) {
        for (const char* side : {"buy", "sell"})
            EXPECT_NEAR(again[horizon][side].get<double>(), json[horizon][side].get<double>(), 0.005 + 1e-6)
                << horizon << " " << side;
        auto before = Shown(json[horizon]), after = Shown(again[horizon]);
        // The predicted price is kept with fifteen significant digits.
        EXPECT_NEAR(after["series"].back().get<double>(), before["series"].back().get<double>(), 1e-12);
        before["series"].erase(before["series"].size() - 1);
        after["series"].erase(after["series"].size() - 1);
        EXPECT_EQ(after, before) << horizon;
    }
}

TEST_F(SignalFileCliTest, ColumnOfAnUnusualExport) {
    std::string rows;
    for (int i = 0; i < 12; ++i)
        rows += "2024.03.01\t1.30" + std::to_string(10 + i) + "\t1.10" + std::to_string(10 + 3 * i) + "\n";
    const std::string file = Dir.Write("three-fields.csv", rows);
    auto r = RunProcess(Cli, {"signal", file, "--column", "1", "--seed", "1", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto json = nlohmann::json::parse(r.Out);
    EXPECT_EQ(json["short"]["series"][9].get<double>(), 1.3021);
    EXPECT_EQ(json["long"]["series"].size(), 13u);
}

TEST_F(SignalFileCliTest, ErrorsAndUsage) {
    auto both =
        RunProcess(Cli, {"signal", DataFile("import_dealbook.txt"), "--short", "1,2,3,4,5,6,7,8,9,10"});
    EXPECT_EQ(both.ExitCode, 2);

    auto unsupported = RunProcess(Cli, {"signal", Dir.Write("p.dat", "1\n")});
    EXPECT_EQ(unsupported.ExitCode, 1);
    EXPECT_EQ(unsupported.Err, "Unsupported file format!\n");

    const std::string nowhere = Dir.File("missing-folder/out.SAV");
    auto save = RunProcess(Cli, {"signal", DataFile("import_dealbook.txt"), "--timeframe", "H1", "--seed",
                                 "1", "--save", nowhere});
    EXPECT_EQ(save.ExitCode, 1);
    EXPECT_EQ(save.Err, "Unable to write to " + nowhere + ": the folder " + Dir.File("missing-folder") +
                            " does not exist\n");
    EXPECT_TRUE(save.Out.empty()) << "refused before the calculation";
    EXPECT_FALSE(FileExists(nowhere));
}
