// The account a position size is taken with lives in its own section of the options file: old
// files without it read as no account, and the section leaves the rest of the file as it was.
#include "app/AccountStore.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

// The old file's Main keys stay readable and unchanged, whatever the account section does.
TEST(AccountStore, AnOldOptionsFileHasNoAccountAndKeepsItsValuesWhenOneIsStored) {
    TTempDir dir;
    const std::string old = "[Main]\r\nStopLoss3=55\r\nDecimals=2\r\n";
    // The file named SYS in the temporary folder is the options file here, as the comparisons
    // against OptionsFilePath below show.
    dir.Write("SYS", old);
    EXPECT_EQ(ReadAccountSettings(), TAccountSettings{});
    EXPECT_FALSE(ReadAccountSettings().Complete());

    WriteAccountSettings({});
    EXPECT_EQ(ReadFile(OptionsFilePath()), old); // nothing to store: the file is not touched

    // The account is appended as its own section after the untouched old lines, with CRLF line
    // ends and the numbers in their shortest form (10000, 1.5).
    WriteAccountSettings({10000.0, std::string("EUR"), 1.5});
    EXPECT_EQ(ReadFile(OptionsFilePath()),
              old + "[Account]\r\nSize=10000\r\nCurrency=EUR\r\nRiskPercent=1.5\r\n");
    const TAccountSettings read = ReadAccountSettings();
    EXPECT_TRUE(read.Complete());
    EXPECT_EQ(read.Size, 10000.0);
    EXPECT_EQ(read.Currency, "EUR");
    EXPECT_EQ(read.RiskPercent, 1.5);
    // StopLoss3 belongs to H1, so the Main section still reads after the account section was
    // added.
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::H1).StopLoss, 55);

    // Writing the distances keeps the account, and an account cleared drops its keys.
    WriteTimeFrameParams(TTimeFrame::H1, 60, 90, 2);
    EXPECT_TRUE(ReadAccountSettings().Complete());
    // Only the currency is set here; the size and risk read back as not set.
    WriteAccountSettings({std::nullopt, std::string("USD"), std::nullopt});
    EXPECT_EQ(ReadAccountSettings(), (TAccountSettings{std::nullopt, std::string("USD"), std::nullopt}));
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::H1).TakeProfit, 90);
}

// On read, a size of -5, a currency that is not three letters and a risk of 150 all read as not
// set, while blanks around a size are ignored, a lower-case currency comes back upper-cased and a
// risk of exactly 100 is kept.
TEST(AccountStore, ValuesOutOfTheirBoundsReadAsNotSetAndTypedOnesAreRefusedWithTheReason) {
    TTempDir dir;
    dir.Write("SYS", "[Account]\r\nSize=-5\r\nCurrency=dollars\r\nRiskPercent=150\r\n");
    EXPECT_EQ(ReadAccountSettings(), TAccountSettings{});
    dir.Write("SYS", "[Account]\r\nSize= 2500.5 \r\nCurrency=usd\r\nRiskPercent=100\r\n");
    EXPECT_EQ(ReadAccountSettings(), (TAccountSettings{2500.5, std::string("USD"), 100.0}));

    // Each case pairs a check with typed text and the exact message it must return.
    struct Case {
        std::string (*Check)(std::string_view);
        const char* Text;
        const char* Refusal; // empty: accepted
    } cases[] = {
        {AccountSizeRefusal, "", ""},
        {AccountSizeRefusal, "10000", ""},
        {AccountSizeRefusal, "0", "The account size must be a number above 0, not '0'."},
        {AccountSizeRefusal, "ten", "The account size must be a number above 0, not 'ten'."},
        {AccountCurrencyRefusal, "eur", ""},
        {AccountCurrencyRefusal, "EURO",
         "The account currency must be a code of three letters such as USD, not 'EURO'."},
        {RiskPercentRefusal, "0.5", ""},
        {RiskPercentRefusal, "0",
         "The risk per trade must be a percentage above 0 and at most 100, not '0'."},
        {RiskPercentRefusal, "101",
         "The risk per trade must be a percentage above 0 and at most 100, not '101'."},
    };
    // SCOPED_TRACE makes a failing expectation name the text of its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Check(c.Text), c.Refusal);
    }
}

// In read-only mode the write is kept in memory only: the read returns it and no options file is
// created, and once the mode is off the read finds no account.
TEST(AccountStore, AReadOnlyOptionsFileKeepsTheAccountInMemory) {
    TTempDir dir;
    SetOptionsFileReadOnly(true);
    WriteAccountSettings({5000.0, std::string("GBP"), 2.0});
    EXPECT_EQ(ReadAccountSettings().Currency, "GBP");
    EXPECT_FALSE(test::FileExists(OptionsFilePath()));
    SetOptionsFileReadOnly(false);
    EXPECT_EQ(ReadAccountSettings(), TAccountSettings{});
}
