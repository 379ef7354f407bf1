#include "forms/OptionsLogic.h"
#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kestrova;
using kestrova::test::FileExists;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

void ExpectShown(const TFrmOptions& dlg, const std::string& sl, const std::string& tp, int decimalsIndex) {
    EXPECT_EQ(dlg.StopLossText(), sl);
    EXPECT_EQ(dlg.TakeProfitText(), tp);
    EXPECT_EQ(dlg.DecimalsIndex(), decimalsIndex);
}

} // namespace

TEST(OptionsDialog, OpensAtFiveMinutesWithTheStoredValues) {
    TTempDir dir;
    TFrmOptions dlg;
    int refreshes = 0;
    dlg.OnChange = [&] { ++refreshes; };
    dlg.FormCreate();
    EXPECT_EQ(dlg.TimeFrameIndex(), 0);
    ExpectShown(dlg, "15", "20", 3);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(FileExists(OptionsFilePath()));

    WriteTimeFrameParams(0, 12, 24, 2);
    TFrmOptions again;
    again.FormCreate();
    ExpectShown(again, "12", "24", 1);
}

TEST(OptionsDialog, TimeFrameChangeDropsUnappliedEdits) {
    TTempDir dir;
    WriteTimeFrameParams(3, 55, 77, 5);
    TFrmOptions dlg;
    dlg.FormCreate();
    dlg.SetStopLossText("99");
    dlg.SetTakeProfitText("98");
    dlg.SetDecimalsIndex(0);
    dlg.SetTimeFrameIndex(3);
    ExpectShown(dlg, "55", "77", 4);
    dlg.SetTimeFrameIndex(0);
    ExpectShown(dlg, "15", "20", 4);
}

TEST(OptionsDialog, DefaultsShowBuiltInValuesAndStoreNothing) {
    TTempDir dir;
    WriteTimeFrameParams(6, 1, 2, 1);
    std::string before = ReadFile(OptionsFilePath());
    TFrmOptions dlg;
    dlg.FormCreate();
    dlg.SetTimeFrameIndex(6);
    ExpectShown(dlg, "1", "2", 0);
    dlg.Button3Click();
    ExpectShown(dlg, "100", "160", 3);
    dlg.Button2Click();
    EXPECT_EQ(dlg.ModalResult(), TModalResult::Cancel);
    EXPECT_EQ(ReadFile(OptionsFilePath()), before);
}

TEST(OptionsDialog, ApplyStoresTheSelectedTimeFrameAndStaysOpen) {
    TTempDir dir;
    TFrmOptions dlg;
    bool closed = false;
    dlg.OnClose = [&] { closed = true; };
    dlg.FormCreate();
    dlg.SetStopLossText("25");
    dlg.SetTakeProfitText("40");
    dlg.SetDecimalsIndex(1);
    dlg.Button4Click();
    EXPECT_FALSE(closed);
    EXPECT_EQ(dlg.ModalResult(), TModalResult::None);
    EXPECT_EQ(ReadFile(dir.File("SYS")), "[Main]\r\nStopLoss0=25\r\nTakeProfit0=40\r\nDecimals=2\r\n");
    TTimeFrameParams other = ReadTimeFrameParams(3);
    EXPECT_EQ(other.StopLoss, 50);
    EXPECT_EQ(other.Decimals, 2);
}

TEST(OptionsDialog, TextsThatAreNoWholeNumberStoreZero) {
    struct Case {
        const char* Text;
        int Stored;
    } cases[] = {{"abc", 0}, {"", 0}, {"1.5", 0}, {"-7", -7}, {" 12", 12}, {"0x10", 16}};
    for (const Case& c : cases) {
        TTempDir dir;
        TFrmOptions dlg;
        dlg.FormCreate();
        dlg.SetStopLossText(c.Text);
        dlg.Button4Click();
        EXPECT_EQ(ReadTimeFrameParams(0).StopLoss, c.Stored) << c.Text;
        EXPECT_EQ(ReadTimeFrameParams(0).TakeProfit, 20) << c.Text;
    }
}

TEST(OptionsDialog, OkAppliesAndClosesCancelKeepsWhatWasApplied) {
    TTempDir dir;
    TFrmOptions dlg;
    int closes = 0;
    dlg.OnClose = [&] { ++closes; };
    dlg.FormCreate();
    dlg.SetTimeFrameIndex(2);
    dlg.SetTakeProfitText("66");
    dlg.Button1Click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dlg.ModalResult(), TModalResult::OK);
    EXPECT_EQ(ReadTimeFrameParams(2).TakeProfit, 66);

    TFrmOptions second;
    second.OnClose = [&] { ++closes; };
    second.FormCreate();
    second.SetTimeFrameIndex(2);
    EXPECT_EQ(second.TakeProfitText(), "66");
    second.SetTakeProfitText("10");
    second.Button2Click();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(ReadTimeFrameParams(2).TakeProfit, 66);
}

TEST(OptionsDialog, StoredDecimalsOutsideTheListShowNoSelectionAndAreKept) {
    TTempDir dir;
    dir.Write("SYS", "[Main]\r\nDecimals=7\r\n");
    TFrmOptions dlg;
    dlg.FormCreate();
    EXPECT_EQ(dlg.DecimalsIndex(), -1);
    dlg.Button4Click();
    EXPECT_EQ(ReadTimeFrameParams(0).Decimals, 7);
    dlg.SetDecimalsIndex(2);
    dlg.Button4Click();
    EXPECT_EQ(ReadTimeFrameParams(0).Decimals, 3);
}

TEST(OptionsDialog, FailedWriteReportsTheFileAndDoesNotClose) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("SYS")); // a folder where the file should go
    TFrmOptions dlg;
    bool closed = false;
    dlg.OnClose = [&] { closed = true; };
    dlg.FormCreate();
    try {
        dlg.Button1Click();
        FAIL() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + OptionsFilePath());
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(dlg.ModalResult(), TModalResult::None);
}
