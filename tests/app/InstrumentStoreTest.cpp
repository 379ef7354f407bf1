/*
 * Tests the instrument book, which keeps one section per instrument name in its own file. A save
 * and a load return each section unchanged and in the order it was put, lookups ignore letter
 * case, values out of their bounds read as absent, and an instrument's contract facts come from
 * its section or else are worked out from its name.
 */
#include "app/InstrumentStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::TTempDir;

TEST(InstrumentStore, ASectionGoesAndComesBackWhole) {
    TTempDir dir;
    const std::string path = dir.File("instruments.ini");
    TInstrumentSettings gold;
    gold.Name = "XAUUSD";
    gold.Decimals = 2;
    gold.StopLoss[3] = 500;
    gold.TakeProfit[3] = 700;
    gold.Cost = 30;
    gold.ContractSize = 100;
    gold.QuoteCurrency = "USD";
    gold.LotStep = 0.01;
    gold.MinLot = 0.01;
    gold.MaxLot = 50;
    TInstrumentSettings euro;
    euro.Name = "EURUSD";
    euro.Cost = 1.2;
    TInstrumentBook book;
    book.Put(gold);
    book.Put(euro);
    book.Save(path);

    TInstrumentBook read = TInstrumentBook::Load(path);
    // Names keeps the order the sections were put in, and Find matches without regard to case; an
    // unknown or empty name finds nothing.
    EXPECT_EQ(read.Names(), (std::vector<std::string>{"XAUUSD", "EURUSD"}));
    EXPECT_EQ(read.Find("xauusd"), gold);
    EXPECT_EQ(read.Find("EURUSD"), euro);
    EXPECT_EQ(read.Find("GBPUSD"), std::nullopt);
    EXPECT_EQ(read.Find(""), std::nullopt);

    // Changing one replaces its keys; removing one leaves the other.
    euro.Cost.reset();
    // The reload compares equal only if the reset Cost comes back absent and the new StopLoss0 is
    // kept.
    euro.StopLoss[0] = 12;
    read.Put(euro);
    read.Remove("XAUUSD");
    read.Save(path);
    const TInstrumentBook again = TInstrumentBook::Load(path);
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"EURUSD"}));
    EXPECT_EQ(again.Find("EURUSD"), euro);
    // A missing file loads as an empty book rather than failing.
    EXPECT_EQ(TInstrumentBook::Load(dir.File("missing.ini")).Names(), std::vector<std::string>{});
}

// Decimals of 7, a stop-loss of 0, a take-profit of 100001, a non-number, a negative cost, a zero
// contract, a two-letter currency, NaN and 1e30 each read as absent; a value with blanks around it
// (90) and a plain 20 are kept.
TEST(InstrumentStore, ValuesOutOfTheirBoundsReadAsAbsent) {
    const TInstrumentBook book =
        TInstrumentBook::Parse("[EURUSD]\r\nDecimals=7\r\nStopLoss3=0\r\nTakeProfit3=100001\r\n"
                               "StopLoss4=abc\r\nTakeProfit4= 90 \r\nCost=-1\r\n"
                               "ContractSize=0\r\nQuoteCurrency=us\r\nLotStep=nan\r\n"
                               "MinLot=1e30\r\nMaxLot=20\r\n");
    const TInstrumentSettings s = *book.Find("EURUSD");
    EXPECT_EQ(s.Decimals, std::nullopt);
    EXPECT_EQ(s.StopLoss[3], std::nullopt);
    EXPECT_EQ(s.TakeProfit[3], std::nullopt);
    EXPECT_EQ(s.StopLoss[4], std::nullopt);
    EXPECT_EQ(s.TakeProfit[4], 90);
    EXPECT_EQ(s.Cost, std::nullopt);
    EXPECT_EQ(s.ContractSize, std::nullopt);
    EXPECT_EQ(s.QuoteCurrency, std::nullopt);
    EXPECT_EQ(s.LotStep, std::nullopt);
    EXPECT_EQ(s.MinLot, std::nullopt);
    EXPECT_EQ(s.MaxLot, 20);
}

// With no section, the contract size and both currencies follow from the name (GOLD and SILVER
// count as XAU and XAG), a name such as US30 gets none, and the lot step and limits fall back to
// 0.01, 0.01 and 100.
TEST(InstrumentStore, FactsComeFromTheSectionElseTheName) {
    const struct {
        const char* Name;
        std::optional<double> Contract;
        std::optional<std::string> Base, Quote;
    } cases[] = {
        {"EURUSD", 100000, "EUR", "USD"}, {"USDJPY", 100000, "USD", "JPY"},
        {"XAUUSD", 100, "XAU", "USD"},    {"XAUEUR", 100, "XAU", "EUR"},
        {"GOLD", 100, "XAU", "USD"},      {"XAGUSD", 5000, "XAG", "USD"},
        {"SILVER", 5000, "XAG", "USD"},   {"US30", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TInstrumentFacts f = InstrumentFactsOf(c.Name, std::nullopt);
        EXPECT_EQ(f.ContractSize, c.Contract);
        EXPECT_EQ(f.BaseCurrency, c.Base);
        EXPECT_EQ(f.QuoteCurrency, c.Quote);
        EXPECT_EQ(f.LotStep, 0.01);
        EXPECT_EQ(f.MinLot, 0.01);
        EXPECT_EQ(f.MaxLot, 100);
    }
    // A section takes precedence over the name: US30 gets its contract size, quote currency and
    // lot step from it.
    TInstrumentSettings index;
    index.Name = "US30";
    index.ContractSize = 1;
    index.QuoteCurrency = "USD";
    index.LotStep = 0.1;
    const TInstrumentFacts f = InstrumentFactsOf("US30", index);
    EXPECT_EQ(f.ContractSize, 1);
    EXPECT_EQ(f.QuoteCurrency, "USD");
    EXPECT_EQ(f.LotStep, 0.1);
}
