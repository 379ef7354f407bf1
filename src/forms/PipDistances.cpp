/*
 * Checks the stop-loss and take-profit distances a trader typed against
 * MinPipDistance..MaxPipDistance and builds the refusal text; when both distances are out of
 * range, only the stop loss is reported.
 */
#include "forms/PipDistances.h"

#include <fmt/format.h>

namespace kestrova {

std::string PipDistanceRefusal(std::string_view name, long long pips) {
    if (pips >= MinPipDistance && pips <= MaxPipDistance) return {};
    return fmt::format("The {} must be from {} to {} pips, not {}.", name, MinPipDistance, MaxPipDistance, pips);
}

std::string PipDistancesRefusal(long long stopLoss, long long takeProfit) {
    std::string refusal = PipDistanceRefusal("stop loss", stopLoss);
    return refusal.empty() ? PipDistanceRefusal("take profit", takeProfit) : refusal;
}

} // namespace kestrova
