/*
 * Tests the time-frame settings kept in the options file: built-in stop-loss and take-profit
 * distances with four decimals when there is no file, a write that creates the file holding only
 * the keys it set, one Decimals value shared by every time frame, lenient number reading, the
 * read-only mode that keeps writes in memory, and the file's place in the user's configuration
 * folder once installed.
 */
#include "app/OptionsStore.h"
#include "base/IniFile.h"
#include "forms/OptionsLogic.h"
#include "support/InstalledFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {
void ExpectParams(const TTimeFrameParams& p, int sl, int tp, int dec) {
    EXPECT_EQ(p.StopLoss, sl);
    EXPECT_EQ(p.TakeProfit, tp);
    EXPECT_EQ(p.Decimals, dec);
}
} // namespace

TEST(OptionsStore, BuiltInDefaultsWithoutAFile) {
    TTempDir dir;
    // Built-in distances indexed by TimeFrameIndex; reading them must not create the file.
    const int sl[] = {15, 30, 40, 50, 70, 80, 100}, tp[] = {20, 30, 50, 70, 90, 120, 160};
    for (const TTimeFrame frame : AllTimeFrames) {
        const int i = TimeFrameIndex(frame);
        ExpectParams(ReadTimeFrameParams(frame), sl[i], tp[i], 4);
    }
    EXPECT_FALSE(kestrova::test::FileExists(OptionsFilePath()));
}

TEST(OptionsStore, WriteCreatesTheFileAndDecimalsAreShared) {
    TTempDir dir;
    WriteTimeFrameParams(TTimeFrame::M5, 25, 40, 2);
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M5), 25, 40, 2);
    ExpectParams(ReadTimeFrameParams(TTimeFrame::H1), 50, 70, 2);
    // Only the written frame's keys and Decimals are stored, numbered by time-frame index (M5 is
    // 0).
    EXPECT_EQ(ReadFile(dir.File("SYS")), "[Main]\r\nStopLoss0=25\r\nTakeProfit0=40\r\nDecimals=2\r\n");
    WriteTimeFrameParams(TTimeFrame::H1, 55, 75, 5);
    // Decimals is one key for all frames, so the H1 write of 5 changes M5 as well.
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M5), 25, 40, 5);
    ExpectParams(ReadTimeFrameParams(TTimeFrame::H1), 55, 75, 5);
}

TEST(OptionsStore, UnreadableValuesReadAsDefaults) {
    TTempDir dir;
    dir.Write("SYS", "[Main]\nStopLoss2=abc\nTakeProfit2=0x10\nDecimals=\n");
    // "abc" falls back to 40, "0x10" reads as hexadecimal 16, and an empty Decimals reads as 4.
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M30), 40, 16, 4);
}

TEST(OptionsStore, BlanksTypedAfterANumberAreIgnored) {
    TTempDir dir;
    dir.Write("SYS", "[Main]\r\nStopLoss2=16 \r\nTakeProfit2= 24  \r\nDecimals=2 \r\n");
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M30), 16, 24, 2);
}

TEST(OptionsStore, ReadOnlyModeKeepsWritesInMemoryOverTheFile) {
    TTempDir dir;
    const std::string stored = "; mine\n[Main]\nStopLoss0=25\nDecimals=3\n";
    dir.Write("SYS", stored);
    SetOptionsFileReadOnly(true);
    // The write overlays the file in memory: M30 gets 11, 22 and 5, while M5 keeps the stored 25,
    // the default 20 and the shared new 5.
    WriteTimeFrameParams(TTimeFrame::M30, 11, 22, 5);
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M30), 11, 22, 5);
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M5), 25, 20, 5);
    // The options dialog writes through the same place, and a later write wins.
    TOptionsLogic dlg;
    dlg.Open();
    dlg.SetStopLossText("30");
    dlg.Apply();
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M5), 30, 20, 5);
    // LoadOptions returns the in-memory values, and the file itself stays byte for byte as stored.
    EXPECT_EQ(LoadOptions().ReadInteger("Main", "StopLoss2", 0), 11);
    EXPECT_EQ(ReadFile(dir.File("SYS")), stored);

    SetOptionsFileReadOnly(false);
    // Leaving read-only mode drops the in-memory values; a real write then keeps the comment,
    // writes CRLF line ends and appends the new keys after the stored ones.
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M30), 40, 50, 3);
    WriteTimeFrameParams(TTimeFrame::M30, 11, 22, 5);
    EXPECT_EQ(ReadFile(dir.File("SYS")), "; mine\r\n[Main]\r\nStopLoss0=25\r\nDecimals=5\r\nStopLoss2=11\r\n"
                                         "TakeProfit2=22\r\n");
}

TEST(OptionsStore, InstalledTheFileLivesInTheUsersConfigurationFolder) {
    kestrova::test::TInstalledFolders installed;
    // M15 is index 1, built in as 30 and 30.
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M15), 30, 30, 4);
    WriteTimeFrameParams(TTimeFrame::M15, 35, 45, 2);
    EXPECT_EQ(OptionsFilePath(), installed.Config + "/kestrova/SYS");
    EXPECT_EQ(ReadFile(OptionsFilePath()), "[Main]\r\nStopLoss1=35\r\nTakeProfit1=45\r\nDecimals=2\r\n");
    ExpectParams(ReadTimeFrameParams(TTimeFrame::M15), 35, 45, 2);
    // Nothing is written into the folder of the installed program.
    EXPECT_TRUE(kestrova::test::TInstalledFolders::Names(installed.Bin).empty());
}
