#include "tools/PositionSize.h"
#include "app/InstrumentStore.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// The request of an instrument as its name tells it, with a stop loss and the last price.
TPositionRequest RequestOf(const char* symbol, int decimals, double stopLossPips, double price) {
    const TInstrumentFacts facts = InstrumentFactsOf(symbol, std::nullopt);
    return PositionRequestOf(facts, decimals, stopLossPips, price);
}

} // namespace

TEST(PositionSize, LotsEqualTheHandComputation) {
    // Account 10,000 at 1 % risk: 100 in the account's currency.
    const struct {
        const char* Symbol;
        int Decimals;
        double StopLoss, Price;
        const char* Account;
        double PipValue, Lots;
    } cases[] = {
        // 100,000 x 0.0001 = 10 USD a pip; 100 / (20 x 10) = 0.5.
        {"EURUSD", 4, 20, 1.0850, "USD", 10, 0.50},
        // 100,000 x 0.01 = 1,000 JPY a pip = 1,000 / 150 USD; 100 / (30 x 6.6667) = 0.5.
        {"USDJPY", 2, 30, 150.00, "USD", 1000.0 / 150, 0.50},
        // 100 oz x 0.01 = 1 USD a pip; 100 / (500 x 1) = 0.2.
        {"XAUUSD", 2, 500, 2350.00, "USD", 1, 0.20},
        // 10 USD a pip = 10 / 1.085 EUR; 100 / (20 x 9.2166) = 0.5425, down to the step: 0.54.
        {"EURUSD", 4, 20, 1.0850, "EUR", 10 / 1.085, 0.54},
        // 7 pips: 100 / 70 = 1.4286 lots, down to 1.42.
        {"EURUSD", 4, 7, 1.0850, "USD", 10, 1.42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Symbol) + " in " + c.Account);
        const TPositionSize size =
            SizePosition({10000, 1, c.Account}, RequestOf(c.Symbol, c.Decimals, c.StopLoss, c.Price));
        ASSERT_TRUE(size.Lots.has_value()) << size.Reason;
        EXPECT_DOUBLE_EQ(*size.Lots, c.Lots);
        EXPECT_NEAR(*size.PipValue, c.PipValue, 1e-12);
        EXPECT_DOUBLE_EQ(size.RiskMoney, 100);
        EXPECT_EQ(size.Currency, c.Account);
        EXPECT_EQ(size.Reason, "");
    }
}

TEST(PositionSize, ACrossNeedsARateAndSaysWhyWithoutOne) {
    const TPositionRequest cross = RequestOf("EURGBP", 4, 20, 0.8550);
    const TPositionSize none = SizePosition({10000, 1, "USD"}, cross);
    EXPECT_FALSE(none.Lots.has_value());
    EXPECT_EQ(none.Reason, "No rate of GBP against USD is known to convert the pip value into the account's "
                           "currency.");
    EXPECT_EQ(none.Reason.find("--"), std::string::npos);
    // 10 GBP a pip at 1.25 USD a pound is 12.5 USD; given either way round.
    for (const TRates& rates : {TRates{{"GBPUSD", 1.25}}, TRates{{"USDGBP", 0.8}}}) {
        const TPositionSize size = SizePosition({10000, 1, "USD"}, cross, rates);
        ASSERT_TRUE(size.Lots.has_value());
        EXPECT_NEAR(*size.PipValue, 12.5, 1e-12);
        EXPECT_DOUBLE_EQ(*size.Lots, 0.4);
    }
    // An instrument whose name tells no contract has no size until its section gives one.
    EXPECT_FALSE(SizePosition({10000, 1, "USD"}, RequestOf("US30", 1, 50, 39000)).Lots.has_value());
}

TEST(PositionSize, TheLotLimitsHold) {
    // 1 % of 100 over 50 pips of 10 USD: 0.002 lots, below the smallest lot.
    const TPositionSize small = SizePosition({100, 1, "USD"}, RequestOf("EURUSD", 4, 50, 1.1));
    EXPECT_EQ(small.Lots, 0.0);
    EXPECT_NE(small.Reason.find("below the smallest lot of 0.01"), std::string::npos) << small.Reason;
    // 5 % of ten million over 10 pips: 5,000 lots, capped at 100 with a warning.
    const TPositionSize large = SizePosition({1e7, 5, "USD"}, RequestOf("EURUSD", 4, 10, 1.1));
    EXPECT_EQ(large.Lots, 100.0);
    EXPECT_NE(large.Warning.find("capped at the largest lot of 100"), std::string::npos) << large.Warning;
    // A lot step of 0.1 rounds down to it.
    TPositionRequest stepped = RequestOf("EURUSD", 4, 7, 1.1);
    stepped.LotStep = 0.1;
    stepped.MinLot = 0.1;
    EXPECT_DOUBLE_EQ(*SizePosition({10000, 1, "USD"}, stepped).Lots, 1.4);
}

TEST(PositionSize, RatesAreReadAsPairsOfCodes) {
    EXPECT_EQ(ParseRate("GBPUSD=1.27"), (std::pair<std::string, double>{"GBPUSD", 1.27}));
    EXPECT_EQ(ParseRate("gbpusd=1.27"), (std::pair<std::string, double>{"GBPUSD", 1.27}));
    for (const char* wrong :
         {"GBPUSD", "GBPUSD=", "GBPUSD=0", "GBPUSD=-1", "GBPUS=1.2", "GBP/USD=1.2", "GBPUSD=x"})
        EXPECT_FALSE(ParseRate(wrong).has_value()) << wrong;
}

TEST(PositionSize, AListsPairsGiveTheRatesOfACross) {
    // Of two exports of GBPUSD the newer last row counts; gold is a pair of codes too (one ounce in
    // USD); an index and a close that is no price give no rate.
    const TRates listed = RatesOfCloses({{"GBPUSD", "2024.03.01 10:00", 1.20},
                                         {"gbpusd", "2024.03.01 14:00", 1.25},
                                         {"GBPUSD", "2024.02.28 14:00", 1.30},
                                         {"XAUUSD", "2024.03.01 14:00", 2350},
                                         {"US30", "2024.03.01 14:00", 39000},
                                         {"USDJPY", "2024.03.01 14:00", 0}});
    EXPECT_EQ(listed, (TRates{{"GBPUSD", 1.25}, {"XAUUSD", 2350}}));
    // EURGBP in a USD account: 10 GBP a pip times 1.25, whichever way round the list has the pair.
    const TPositionRequest cross = RequestOf("EURGBP", 4, 20, 0.8550);
    for (const char* pair : {"GBPUSD", "USDGBP"}) {
        const double close = std::string(pair) == "GBPUSD" ? 1.25 : 0.8;
        const TPositionSize size =
            SizePosition({10000, 1, "USD"}, cross, RatesOfCloses({{pair, "2024.03.01 14:00", close}}));
        ASSERT_TRUE(size.PipValue.has_value()) << pair;
        EXPECT_NEAR(*size.PipValue, 12.5, 1e-12) << pair;
    }
    // A rate the trader gave wins over the list's, also when given the other way round.
    EXPECT_EQ(WithFallbackRates({{"USDGBP", 0.5}}, listed), (TRates{{"USDGBP", 0.5}, {"XAUUSD", 2350}}));
    EXPECT_EQ(WithFallbackRates({{"EURJPY", 160}}, listed),
              (TRates{{"EURJPY", 160}, {"GBPUSD", 1.25}, {"XAUUSD", 2350}}));
}
