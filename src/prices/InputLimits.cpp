/*
 * Turns the distances and prices of a calculation into the text of a refusal, empty when all are
 * in bounds. Distances are checked first, stop loss before take profit, then each price in order,
 * and the first failure is returned.
 */
#include "prices/InputLimits.h"

#include "base/NumberText.h"

#include <cmath>
#include <fmt/format.h>
#include <optional>

namespace kestrova {

std::string PipDistanceRefusal(std::string_view name, long long pips) {
    // Both bounds are inclusive: 1 and 100000 pass, while 0 and 100001 are refused.
    if (pips >= MinPipDistance && pips <= MaxPipDistance) return {};
    return fmt::format("The {} must be from {} to {} pips, not {}.", name, MinPipDistance, MaxPipDistance,
                       pips);
}

std::string PipDistancesRefusal(long long stopLoss, long long takeProfit) {
    std::string refusal = PipDistanceRefusal("stop loss", stopLoss);
    return refusal.empty() ? PipDistanceRefusal("take profit", takeProfit) : refusal;
}

std::string PriceRefusal(double price) {
    // NaN and both infinities fail isfinite; fabs makes -2e9 as out of bounds as 2e9.
    if (std::isfinite(price) && std::fabs(price) <= MaxPriceMagnitude) return {};
    return fmt::format("The price {} is beyond the largest the program computes with ({}).", price,
                       MaxPriceMagnitude);
}

std::string CalculationRefusal(long long stopLoss, long long takeProfit, std::span<const double> prices) {
    if (std::string refusal = PipDistancesRefusal(stopLoss, takeProfit); !refusal.empty()) return refusal;
    for (const double price : prices)
        if (std::string refusal = PriceRefusal(price); !refusal.empty()) return refusal;
    return {};
}

std::string CalculationRefusal(long long stopLoss, long long takeProfit, const TLineList& history,
                               std::size_t first) {
    if (std::string refusal = PipDistancesRefusal(stopLoss, takeProfit); !refusal.empty()) return refusal;
    // Texts that TryParsePrice cannot read are skipped, not refused; a first at or past Count()
    // checks no price.
    for (std::size_t i = first; i < history.Count(); ++i)
        if (const std::optional<double> price = TryParsePrice(history[i]))
            if (std::string refusal = PriceRefusal(*price); !refusal.empty()) return refusal;
    return {};
}

} // namespace kestrova
