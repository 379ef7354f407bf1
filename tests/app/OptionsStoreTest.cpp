#include "app/OptionsStore.h"
#include "base/IniFile.h"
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
    const int sl[] = {15, 30, 40, 50, 70, 80, 100}, tp[] = {20, 30, 50, 70, 90, 120, 160};
    for (int i = 0; i < 7; ++i)
        ExpectParams(ReadTimeFrameParams(i), sl[i], tp[i], 4);
    EXPECT_FALSE(kestrova::test::FileExists(OptionsFilePath()));
}

TEST(OptionsStore, WriteCreatesTheFileAndDecimalsAreShared) {
    TTempDir dir;
    WriteTimeFrameParams(0, 25, 40, 2);
    ExpectParams(ReadTimeFrameParams(0), 25, 40, 2);
    ExpectParams(ReadTimeFrameParams(3), 50, 70, 2);
    EXPECT_EQ(ReadFile(dir.File("SYS")), "[Main]\r\nStopLoss0=25\r\nTakeProfit0=40\r\nDecimals=2\r\n");
    WriteTimeFrameParams(3, 55, 75, 5);
    ExpectParams(ReadTimeFrameParams(0), 25, 40, 5);
    ExpectParams(ReadTimeFrameParams(3), 55, 75, 5);
}

TEST(OptionsStore, UnreadableValuesReadAsDefaults) {
    TTempDir dir;
    dir.Write("SYS", "[Main]\nStopLoss2=abc\nTakeProfit2=0x10\nDecimals=\n");
    ExpectParams(ReadTimeFrameParams(2), 40, 16, 4);
}

TEST(OptionsStore, BlanksTypedAfterANumberAreIgnored) {
    TTempDir dir;
    dir.Write("SYS", "[Main]\r\nStopLoss2=16 \r\nTakeProfit2= 24  \r\nDecimals=2 \r\n");
    ExpectParams(ReadTimeFrameParams(2), 16, 24, 2);
}
