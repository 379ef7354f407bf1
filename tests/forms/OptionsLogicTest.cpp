/*
 * These tests check the options dialog. It edits per-time-frame stop loss and take profit
 * distances, shared decimals, and the account, all kept in the SYS options file, plus
 * per-instrument settings in instruments.ini. Open loads the stored values and notifies OnChange.
 * Choosing a time frame reloads that time frame and drops unapplied edits. Apply checks every
 * value first and then writes them all, or throws a refusal and writes none. ApplyAndClose also
 * closes with OK, and Cancel closes without writing. Every test works in its own temporary folder.
 */
#include "forms/OptionsLogic.h"
#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace kestrova;
using kestrova::test::FileExists;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

// The decimals are optional because a stored value outside the dialog's list shows no selection.
void ExpectShown(const TOptionsLogic& dlg, const std::string& sl, const std::string& tp,
                 std::optional<int> decimals) {
    EXPECT_EQ(dlg.StopLossText(), sl);
    EXPECT_EQ(dlg.TakeProfitText(), tp);
    EXPECT_EQ(dlg.Decimals(), decimals);
}

} // namespace

TEST(OptionsDialog, OpensAtFiveMinutesWithTheStoredValues) {
    TTempDir dir;
    TOptionsLogic dlg;
    int refreshes = 0;
    dlg.OnChange = [&] { ++refreshes; };
    dlg.Open();
    // Without a file the dialog opens on M5 with built-in 15 and 20 and 4 decimals, and opening
    // creates no file.
    EXPECT_EQ(dlg.TimeFrame(), TTimeFrame::M5);
    ExpectShown(dlg, "15", "20", 4);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(FileExists(OptionsFilePath()));

    WriteTimeFrameParams(TTimeFrame::M5, 12, 24, 2);
    TOptionsLogic again;
    again.Open();
    ExpectShown(again, "12", "24", 2);
}

TEST(OptionsDialog, TimeFrameChangeDropsUnappliedEdits) {
    TTempDir dir;
    WriteTimeFrameParams(TTimeFrame::H1, 55, 77, 5);
    TOptionsLogic dlg;
    dlg.Open();
    dlg.SetStopLossText("99");
    dlg.SetTakeProfitText("98");
    dlg.SetDecimals(1);
    // Reselecting the same time frame also reloads it, dropping the typed 99, 98 and 1.
    dlg.SetTimeFrame(TTimeFrame::H1);
    ExpectShown(dlg, "55", "77", 5);
    dlg.SetTimeFrame(TTimeFrame::M5);
    // Distances are kept per time frame, but the stored decimals of 5 are shared, so M5 shows its
    // built-ins with 5.
    ExpectShown(dlg, "15", "20", 5);
}

TEST(OptionsDialog, DefaultsShowBuiltInValuesAndStoreNothing) {
    TTempDir dir;
    WriteTimeFrameParams(TTimeFrame::W1, 1, 2, 1);
    std::string before = ReadFile(OptionsFilePath());
    TOptionsLogic dlg;
    dlg.Open();
    dlg.SetTimeFrame(TTimeFrame::W1);
    ExpectShown(dlg, "1", "2", 1);
    // The defaults appear only in the dialog: W1's built-ins are 100 and 160, and Cancel leaves
    // the file byte for byte as it was.
    dlg.RestoreDefaults();
    ExpectShown(dlg, "100", "160", 4);
    dlg.Cancel();
    EXPECT_EQ(dlg.ModalResult(), TModalResult::Cancel);
    EXPECT_EQ(ReadFile(OptionsFilePath()), before);
}

TEST(OptionsDialog, ApplyStoresTheSelectedTimeFrameAndStaysOpen) {
    TTempDir dir;
    TOptionsLogic dlg;
    bool closed = false;
    dlg.OnClose = [&] { closed = true; };
    dlg.Open();
    dlg.SetStopLossText("25");
    dlg.SetTakeProfitText("40");
    dlg.SetDecimals(2);
    dlg.Apply();
    EXPECT_FALSE(closed);
    EXPECT_EQ(dlg.ModalResult(), TModalResult::None);
    // M5 is stored under suffix 0, and the decimals key has no suffix.
    EXPECT_EQ(ReadFile(dir.File("SYS")), "[Main]\r\nStopLoss0=25\r\nTakeProfit0=40\r\nDecimals=2\r\n");
    TTimeFrameParams other = ReadTimeFrameParams(TTimeFrame::H1);
    // H1 has nothing stored, so it reads its built-in 50 together with the shared decimals of 2.
    EXPECT_EQ(other.StopLoss, 50);
    EXPECT_EQ(other.Decimals, 2);
}

// A distance Calculate could not use is never stored: Apply refuses it with the reason, the
// stored value stays, and OK leaves the dialog open.
TEST(OptionsDialog, DistancesThatCannotBeUsedAreRefusedAndTheStoredValueKept) {
    struct Case {
        const char* Text;
        const char* Refusal; // empty: stored
        int Stored;
    } cases[] = {
        {"abc", "'abc' is not a valid integer value", 12},
        {"", "'' is not a valid integer value", 12},
        {"1.5", "'1.5' is not a valid integer value", 12},
        {"0", "The stop loss must be from 1 to 100000 pips, not 0.", 12},
        {"-7", "The stop loss must be from 1 to 100000 pips, not -7.", 12},
        {"100001", "The stop loss must be from 1 to 100000 pips, not 100001.", 12},
        {" 12", "", 12},
        {"0x10", "", 16},
        {"100000", "", 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TTempDir dir;
        WriteTimeFrameParams(TTimeFrame::M5, 12, 24, 4);
        TOptionsLogic dlg;
        int closes = 0;
        dlg.OnClose = [&] { ++closes; };
        dlg.Open();
        dlg.SetStopLossText(c.Text);
        std::string refusal;
        try {
            // A refusal throws before closing. The stored value stays, and the text stays as
            // typed.
            dlg.ApplyAndClose();
        } catch (const EKestrovaError& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal, c.Refusal);
        EXPECT_EQ(closes, refusal.empty() ? 1 : 0);
        EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M5).StopLoss, c.Stored);
        EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M5).TakeProfit, 24);
        EXPECT_EQ(dlg.StopLossText(), c.Text); // left as typed, to be put right
    }
    // The take profit is held to the same bounds.
    TTempDir dir;
    TOptionsLogic dlg;
    dlg.Open();
    dlg.SetTakeProfitText("0");
    EXPECT_THROW(dlg.Apply(), EKestrovaError);
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M5).TakeProfit, 20);
}

TEST(OptionsDialog, OkAppliesAndClosesCancelKeepsWhatWasApplied) {
    TTempDir dir;
    TOptionsLogic dlg;
    int closes = 0;
    dlg.OnClose = [&] { ++closes; };
    dlg.Open();
    dlg.SetTimeFrame(TTimeFrame::M30);
    dlg.SetTakeProfitText("66");
    dlg.ApplyAndClose();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dlg.ModalResult(), TModalResult::OK);
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M30).TakeProfit, 66);

    TOptionsLogic second;
    second.OnClose = [&] { ++closes; };
    second.Open();
    second.SetTimeFrame(TTimeFrame::M30);
    EXPECT_EQ(second.TakeProfitText(), "66");
    second.SetTakeProfitText("10");
    // Cancel closes like OK but writes nothing, so the applied 66 stays and the typed 10 is lost.
    second.Cancel();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M30).TakeProfit, 66);
}

TEST(OptionsDialog, StoredDecimalsOutsideTheListShowNoSelectionAndAreKept) {
    TTempDir dir;
    dir.Write("SYS", "[Main]\r\nDecimals=7\r\n");
    TOptionsLogic dlg;
    dlg.Open();
    // A stored 7 is not in the list, so nothing is selected, and Apply without a choice writes the
    // 7 back unchanged.
    EXPECT_EQ(dlg.Decimals(), std::nullopt);
    dlg.Apply();
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M5).Decimals, 7);
    dlg.SetDecimals(3);
    dlg.Apply();
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::M5).Decimals, 3);
}

TEST(OptionsDialog, FailedWriteReportsTheFileAndDoesNotClose) {
    TTempDir dir;
    // A folder in place of the file makes the write fail. The error names the options file, the
    // dialog stays open and its result stays None.
    std::filesystem::create_directory(dir.File("SYS")); // a folder where the file should go
    TOptionsLogic dlg;
    bool closed = false;
    dlg.OnClose = [&] { closed = true; };
    dlg.Open();
    try {
        dlg.ApplyAndClose();
        FAIL() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + OptionsFilePath());
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(dlg.ModalResult(), TModalResult::None);
}

// The account and the instruments are applied with the distances, all or nothing: one value that
// cannot be used leaves every file as it was and says which value it is.
TEST(OptionsDialog, AccountAndInstrumentsAreStoredWithOkAndRefusedWhole) {
    TTempDir dir;
    dir.Write("instruments.ini", "[XAUUSD]\r\nDecimals=2\r\nStopLoss3=500\r\nTakeProfit3=700\r\n"
                                 "[EURUSD]\r\nCost=1\r\n[USDJPY]\r\nDecimals=2\r\n");
    TOptionsLogic dlg;
    dlg.Open();
    // Rows follow the file's section order: 0 is XAUUSD, 1 is EURUSD and 2 is USDJPY.
    ASSERT_EQ(dlg.Instruments().size(), 3u);
    EXPECT_EQ(dlg.AccountSizeText(), "");
    dlg.SetInstrumentTimeFrame(TTimeFrame::H1);
    // H1 reads suffix 3, so XAUUSD shows its StopLoss3 of 500, and EURUSD has no H1 distance.
    EXPECT_EQ(dlg.InstrumentText(0, TInstrumentField::StopLoss), "500");
    EXPECT_EQ(dlg.InstrumentText(0, TInstrumentField::Decimals), "2");
    EXPECT_EQ(dlg.InstrumentText(1, TInstrumentField::StopLoss), "");

    dlg.SetAccountSizeText("10000");
    dlg.SetAccountCurrencyText("usd");
    dlg.SetRiskPercentText("1");
    dlg.SetInstrumentText(0, TInstrumentField::TakeProfit, "650");
    dlg.SetInstrumentText(0, TInstrumentField::Cost, "30");
    // Each time frame's instrument edits survive the switch. The D1 stop of 2000 is later written
    // as StopLoss5.
    dlg.SetInstrumentTimeFrame(TTimeFrame::D1); // the edit of H1 is kept
    dlg.SetInstrumentText(0, TInstrumentField::StopLoss, "2000");
    dlg.RemoveInstrument(2);
    const std::string instrumentsBefore = ReadFile(dir.File("instruments.ini"));

    struct Refused {
        std::size_t Row;
        TInstrumentField Field;
        const char* Text;
        const char* Refusal;
    } refusals[] = {
        {0, TInstrumentField::LotStep, "-1", "XAUUSD: the lot step must be a number above 0, not '-1'."},
        {1, TInstrumentField::Decimals, "7",
         "EURUSD: the decimals must be a whole number from 1 to 5, not '7'."},
        {1, TInstrumentField::QuoteCurrency, "dollar",
         "EURUSD: the quote currency must be a code of three letters such as USD, not 'DOLLAR'."},
        {1, TInstrumentField::TakeProfit, "0",
         "EURUSD, 1 Day: The take profit must be from 1 to 100000 pips, not 0."},
        {1, TInstrumentField::MinLot, "200", "EURUSD: the smallest lot (200) is above the largest (100)."},
    };
    // Each refusal names the instrument, and for distances also the time frame. It leaves both
    // files untouched, then restores the field and clears the largest lot so that the next case
    // fails only on its own value.
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.Text);
        const std::string kept = dlg.InstrumentText(r.Row, r.Field);
        dlg.SetInstrumentText(r.Row, r.Field, r.Text);
        if (r.Field == TInstrumentField::MinLot)
            dlg.SetInstrumentText(r.Row, TInstrumentField::MaxLot, "100");
        try {
            dlg.Apply();
            ADD_FAILURE() << "applied";
        } catch (const EKestrovaError& e) {
            EXPECT_EQ(std::string(e.what()), r.Refusal);
        }
        EXPECT_EQ(ReadFile(dir.File("instruments.ini")), instrumentsBefore);
        EXPECT_FALSE(FileExists(dir.File("SYS")));
        dlg.SetInstrumentText(r.Row, r.Field, kept);
        dlg.SetInstrumentText(r.Row, TInstrumentField::MaxLot, "");
    }
    // A risk percentage of 0 is refused in the same all-or-nothing way.
    dlg.SetRiskPercentText("0");
    EXPECT_THROW(dlg.Apply(), EKestrovaError);
    dlg.SetRiskPercentText("1");

    dlg.ApplyAndClose();
    EXPECT_EQ(dlg.ModalResult(), TModalResult::OK);
    // The removed USDJPY is gone and XAUUSD carries its edits. Its H1 take profit of 650 is
    // written as TakeProfit3.
    EXPECT_EQ(ReadFile(dir.File("instruments.ini")),
              "[EURUSD]\r\nCost=1\r\n"
              "[XAUUSD]\r\nDecimals=2\r\nStopLoss3=500\r\nTakeProfit3=650\r\nStopLoss5=2000\r\nCost=30\r\n");
    TOptionsLogic again;
    again.Open();
    EXPECT_EQ(again.AccountSizeText(), "10000");
    // The currency typed as "usd" is stored in upper case.
    EXPECT_EQ(again.AccountCurrencyText(), "USD");
    EXPECT_EQ(again.RiskPercentText(), "1");
    EXPECT_EQ(again.Instruments().size(), 2u);
}
