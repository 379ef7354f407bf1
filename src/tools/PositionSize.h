// The size of a position a signal's stop loss allows at the trader's risk: the value of a pip of
// one lot, in the quote currency and then in the account's currency, and the lots that risk that
// share of the account over the stop-loss distance, rounded down to the lot step.
//
// The desktop program's money manager, result area and watchlist and kestrova-cli's signal and
// watch all size positions here; the texts suit a window (no command-line words in them).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

// The trader's account: its size, its currency and the risk of one trade in percent of it.
struct TAccount {
    double Size = 0;        // > 0
    double RiskPercent = 0; // > 0, at most 100
    std::string Currency;   // three letters, "USD"
};

// Known rates by pair: "GBPUSD" → 1.27 means one GBP costs 1.27 USD.
using TRates = std::map<std::string, double, std::less<>>;

// What a position size needs of the instrument and the signal.
struct TPositionRequest {
    std::optional<double> ContractSize; // units per lot; none: not known
    std::optional<std::string> BaseCurrency;
    std::optional<std::string> QuoteCurrency; // none: not known
    double LotStep = 0.01, MinLot = 0.01, MaxLot = 100;
    int Decimals = 4;            // of a pip
    double StopLossPips = 0;     // > 0
    std::optional<double> Price; // the instrument's own price (its last close)
};

struct TPositionSize {
    std::optional<double> Lots;     // none: no size (Reason says why); 0 below the smallest lot
    double RiskMoney = 0;           // in the account's currency
    std::optional<double> PipValue; // of one lot, in the account's currency
    std::string Currency;           // the account's
    std::string Reason;             // why there is no size, or why it is 0
    std::string Warning;            // the size was capped at the largest lot
};

// Pip value of one lot in the quote currency: contract × 10^-decimals. Converted to the account's
// currency as is when that is the quote, with the instrument's own price when it is the base,
// else with a rate of the quote against the account's currency (either way round). Lots: risk
// money / (stop-loss pips × pip value), rounded down to the lot step; 0 with a reason below the
// smallest lot, the largest with a warning above it.
TPositionSize SizePosition(const TAccount& account, const TPositionRequest& request,
                           const TRates& rates = {});

// "EURUSD=1.0850" → {"EURUSD", 1.085}; none when it is not two currency codes of three letters,
// '=' and a positive number.
std::optional<std::pair<std::string, double>> ParseRate(std::string_view text);

// The last close of an export in a list (the watchlist): its instrument's name, the date and
// time of its last row ("2024.03.01 14:00") and the close.
struct TListedClose {
    std::string Instrument;
    std::string Time;
    double Close = 0;
};

// The rates the exports of a list give: the last close of each pair of two currency codes
// ("GBPUSD" at 1.27: one GBP costs 1.27 USD). Of two exports of one pair the one whose last row
// is newer counts, the first listed when they end alike. A position in an account whose
// currency is neither side of the instrument converts its pip value from the quote currency Q to
// the account's currency A with the pair QA (times its close) or AQ (divided by it): EURGBP in a
// USD account takes GBPUSD or USDGBP.
TRates RatesOfCloses(const std::vector<TListedClose>& closes);

// The given rates, then the fallback's for the pairs given neither way round, so that a rate
// the trader gave always wins over one the list tells.
TRates WithFallbackRates(TRates given, const TRates& fallback);

// "0.54 lots (risk 100.00 USD, pip value 9.22 USD)" or the reason.
std::string PositionText(const TPositionSize& size);

} // namespace kestrova
