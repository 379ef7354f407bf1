// The options file as a user may leave it: edited by hand, or in a folder that refuses writes.
// Reading never fails, and a write keeps what the user put there or, when it cannot be done,
// leaves the file exactly as it was.
#include "app/OptionsStore.h"
#include "forms/OptionsLogic.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

const std::string HandEdited = "; my settings\r\n"
                               "[main]\r\n"
                               "  stoploss0 = 0x1F\r\n"
                               "TakeProfit0=-7\r\n"
                               "Decimals=99999999999\r\n"
                               "StopLoss1=1.5\r\n"
                               "[Extra]\r\n"
                               "Mine=kept\r\n";

} // namespace

TEST(OptionsRobustness, HandEditedFileReadsByTheRulesAndKeepsItsOtherLinesOnWrite) {
    TTempDir dir;
    dir.Write("SYS", HandEdited);
    const TTimeFrameParams zero = ReadTimeFrameParams(TTimeFrame::M5);
    EXPECT_EQ(zero.StopLoss, 31);   // hexadecimal, blanks around the name and the sign
    EXPECT_EQ(zero.TakeProfit, -7); // kept as stored: callers use it as it is
    EXPECT_EQ(zero.Decimals, 4);    // beyond the integers: the default
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M15).StopLoss, 30); // no whole number: the default

    TOptionsLogic dlg;
    dlg.Open();
    EXPECT_EQ(dlg.Decimals(), 4);
    dlg.SetStopLossText("25");
    dlg.SetTakeProfitText("40"); // the stored -7 is refused by Apply
    dlg.Apply();
    const TIniFile after = TIniFile::Load(OptionsFilePath());
    EXPECT_EQ(after.ReadString("Main", "StopLoss0", ""), "25");
    EXPECT_EQ(after.ReadString("Extra", "Mine", ""), "kept");
    EXPECT_EQ(after.ReadString("Main", "StopLoss1", ""), "1.5");
    EXPECT_TRUE(ReadFile(OptionsFilePath()).starts_with("; my settings\r\n[main]\r\n"));
}

TEST(OptionsRobustness, AWriteThatCannotBeDoneLeavesTheFileAsItWas) {
    TTempDir dir;
    dir.Write("SYS", HandEdited);
    TOptionsLogic dlg;
    dlg.Open();
    dlg.SetStopLossText("25");
    dlg.SetTakeProfitText("40");
    auto apply = [&] {
        try {
            dlg.Apply();
        } catch (const EWriteError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    FailFileWritesForTesting(1); // a full disk
    EXPECT_EQ(apply(), "Unable to write to " + OptionsFilePath());
    EXPECT_EQ(ReadFile(OptionsFilePath()), HandEdited);
    if (geteuid() != 0) { // the super-user writes into a read-only folder anyway
        chmod(dir.Path().c_str(), 0500);
        EXPECT_EQ(apply(), "Unable to write to " + OptionsFilePath());
        chmod(dir.Path().c_str(), 0700);
        EXPECT_EQ(ReadFile(OptionsFilePath()), HandEdited);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "no temporary file left";
}
