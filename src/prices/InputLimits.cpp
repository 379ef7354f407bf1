#include "prices/InputLimits.h"

#include <cmath>
#include <fmt/format.h>

namespace kestrova {

std::string PipDistanceRefusal(std::string_view name, long long pips) {
    if (pips >= MinPipDistance && pips <= MaxPipDistance) return {};
    return fmt::format("The {} must be from {} to {} pips, not {}.", name, MinPipDistance, MaxPipDistance,
                       pips);
}

std::string PipDistancesRefusal(long long stopLoss, long long takeProfit) {
    std::string refusal = PipDistanceRefusal("stop loss", stopLoss);
    return refusal.empty() ? PipDistanceRefusal("take profit", takeProfit) : refusal;
}

std::string PriceRefusal(double price) {
    if (std::isfinite(price) && std::fabs(price) <= MaxPriceMagnitude) return {};
    return fmt::format("The price {} is beyond the largest the program computes with ({}).", price,
                       MaxPriceMagnitude);
}

} // namespace kestrova
