/*
 * Sizes a position in lots: the account's risk money is divided by the stop-loss distance times
 * the pip value, converted into the account currency directly, through the instrument's price, or
 * through a rate table. That table comes from "PAIR=rate" texts or from the newest listed close of
 * each pair, and can be merged with fallback rates. A missing input leaves a reason instead of a
 * size.
 */
#include "tools/PositionSize.h"

#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace kestrova {

namespace {

bool IsCode(std::string_view text) {
    return text.size() == 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The decimals a lot step is written with: 0.01 → 2, 1 → 0.
int StepDecimals(double step) {
    int decimals = 0;
    while (decimals < 8 &&
           std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}

// Lots rounded down to a whole number of steps, written as the step is.
double RoundDownToStep(double lots, double step) {
    // The 1e-9 keeps 0.3 / 0.1, which computes just under 3, at three steps; the final rounding
    // drops binary noise. Example: 0.379 lots at step 0.01 give 0.37.
    const double steps = std::floor(lots / step + 1e-9);
    const double scale = std::pow(10.0, StepDecimals(step));
    return std::round(steps * step * scale) / scale;
}

// The factor that turns an amount in `from` into one in `to`; none when no rate is known.
std::optional<double> ConversionFactor(const std::string& from, const std::string& to, const TRates& rates) {
    if (from == to) return 1.0;
    // A direct quote FROMTO multiplies; only the reverse pair TOFROM is inverted.
    if (const auto direct = rates.find(from + to); direct != rates.end()) return direct->second;
    if (const auto inverse = rates.find(to + from); inverse != rates.end()) return 1.0 / inverse->second;
    return std::nullopt;
}

} // namespace

TPositionSize SizePosition(const TAccount& account, const TPositionRequest& r, const TRates& rates) {
    TPositionSize size;
    size.Currency = account.Currency;
    // Example: an account of 10000 at 2 percent risks 200.
    size.RiskMoney = account.Size * account.RiskPercent / 100;
    if (!r.ContractSize || !r.QuoteCurrency) {
        size.Reason = "The instrument's contract size or quote currency is not known: give them in the "
                      "instrument's settings.";
        return size;
    }
    if (!(r.StopLossPips > 0)) {
        size.Reason = "A position size needs a stop-loss distance.";
        return size;
    }
    // Example: contract 100000 with 4 decimals gives a pip worth 10 in the quote currency; a
    // 20-pip stop with 200 at risk then gives 1 lot.
    const double quotePipValue = *r.ContractSize * std::pow(10.0, -r.Decimals);
    const std::string& quote = *r.QuoteCurrency;
    std::optional<double> pipValue;
    if (quote == account.Currency) {
        pipValue = quotePipValue;
    } else if (r.BaseCurrency && *r.BaseCurrency == account.Currency) {
        if (!r.Price || !(*r.Price > 0)) {
            size.Reason = fmt::format("The price of the instrument is not known to convert {} into {}.",
                                      quote, account.Currency);
            return size;
        }
        // When the account holds the base currency, dividing the quote pip value by the price
        // converts it: 1000 JPY at a price of 150 is about 6.67.
        pipValue = quotePipValue / *r.Price;
    } else if (const auto factor = ConversionFactor(quote, account.Currency, rates)) {
        pipValue = quotePipValue * *factor;
    } else {
        size.Reason = fmt::format("No rate of {} against {} is known to convert the pip value into the "
                                  "account's currency.",
                                  quote, account.Currency);
        return size;
    }
    size.PipValue = pipValue;
    const double lots = size.RiskMoney / (r.StopLossPips * *pipValue);
    const double rounded = RoundDownToStep(lots, r.LotStep);
    // Below the smallest lot the result is 0 lots, and the reason shows the unrounded allowance
    // cut to four decimals.
    if (rounded < r.MinLot - 1e-12) {
        size.Lots = 0;
        size.Reason = fmt::format("The risk allows {} lots, below the smallest lot of {}.",
                                  FormatGeneral(std::floor(lots * 1e4) / 1e4), FormatGeneral(r.MinLot));
        return size;
    }
    size.Lots = rounded;
    // Above the largest lot the size is capped with a warning, not refused.
    if (rounded > r.MaxLot) {
        size.Lots = r.MaxLot;
        size.Warning = fmt::format("The risk allows {} lots; the size is capped at the largest lot of {}.",
                                   FormatGeneral(rounded), FormatGeneral(r.MaxLot));
    }
    return size;
}

std::optional<std::pair<std::string, double>> ParseRate(std::string_view text) {
    const std::size_t equals = text.find('=');
    // The equals sign must stand at index 6; an absent one gives npos. Only the six code letters
    // are uppercased. Example: "eurusd=1.0850" gives EURUSD and 1.085.
    if (equals != 6) return std::nullopt;
    std::string pair(text.substr(0, 6));
    for (char& c : pair)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!IsCode(std::string_view(pair).substr(0, 3)) || !IsCode(std::string_view(pair).substr(3, 3)))
        return std::nullopt;
    const std::optional<double> rate = TryParsePrice(text.substr(equals + 1));
    if (!rate || !std::isfinite(*rate) || !(*rate > 0)) return std::nullopt;
    return std::pair{pair, *rate};
}

TRates RatesOfCloses(const std::vector<TListedClose>& closes) {
    TRates rates;
    std::map<std::string, std::string, std::less<>> newest;
    for (const TListedClose& c : closes) {
        std::string pair = c.Instrument;
        for (char& ch : pair)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (pair.size() != 6 || !IsCode(std::string_view(pair).substr(0, 3)) ||
            !IsCode(std::string_view(pair).substr(3, 3)) || !std::isfinite(c.Close) || !(c.Close > 0))
            continue;
        const auto seen = newest.find(pair);
        // Times are compared as text, and on equal times the earlier entry in the list stays.
        if (seen != newest.end() && !(c.Time > seen->second)) continue;
        newest[pair] = c.Time;
        rates[pair] = c.Close;
    }
    return rates;
}

TRates WithFallbackRates(TRates given, const TRates& fallback) {
    for (const auto& [pair, rate] : fallback) {
        const std::string reverse = pair.substr(3, 3) + pair.substr(0, 3);
        // A given rate wins over a fallback for the same pair in either direction.
        if (!given.contains(pair) && !given.contains(reverse)) given.emplace(pair, rate);
    }
    return given;
}

std::string PositionText(const TPositionSize& size) {
    if (!size.Lots) return size.Reason;
    std::string text = fmt::format("{} lots (risk {:.2f} {}, pip value {:.2f} {})", FormatGeneral(*size.Lots),
                                   size.RiskMoney, size.Currency, size.PipValue.value_or(0), size.Currency);
    // Reason, then Warning, follow the figures after colons, as in "1 lots (risk 200.00 USD, pip
    // value 10.00 USD)".
    if (!size.Reason.empty()) text += ": " + size.Reason;
    if (!size.Warning.empty()) text += ": " + size.Warning;
    return text;
}

} // namespace kestrova
