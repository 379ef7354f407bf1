// The stop-loss and take-profit distances a trader types, in pips: whole numbers from 1 up to a
// bound far beyond any real distance. A zero distance puts the stop on the entry, a negative one on
// the wrong side of it, and a huge one gives a level below zero.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

inline constexpr int MinPipDistance = 1;
inline constexpr int MaxPipDistance = 100000;

// The message of the "Input error" box for a distance outside MinPipDistance..MaxPipDistance
// ("The stop loss must be from 1 to 100000 pips, not 0."); empty for a distance that is fine.
// name is what the window calls the field: "stop loss", "take profit".
std::string PipDistanceRefusal(std::string_view name, long long pips);

// The refusal of the first of the two distances that is out of range; empty when both are fine.
std::string PipDistancesRefusal(long long stopLoss, long long takeProfit);

} // namespace kestrova
