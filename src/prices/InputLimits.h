// The bounds of what a trader types before Calculate, checked before any teaching.
//
// Stop-loss and take-profit distances, in pips: whole numbers from 1 up to a bound far beyond any
// real distance. A zero distance puts the stop on the entry, a negative one on the wrong side of
// it, and a huge one gives a level below zero.
//
// Prices: finite and within MaxPriceMagnitude, far beyond any quoted price, so that the spreads
// and levels computed from them stay finite and print as prices (1e308 would overflow).
#pragma once

#include "base/LineList.h"

#include <cstddef>
#include <span>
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

inline constexpr double MaxPriceMagnitude = 1e9;

// The message of the "Input error" box for a price that is not finite or beyond
// MaxPriceMagnitude ("The price 1e+308 is beyond the largest the program computes with
// (1000000000)."); empty for a price that is fine.
std::string PriceRefusal(double price);

// Why a signal cannot be calculated with these distances over these prices: the refusal of the
// first distance out of range, else of the first price out of bounds; empty when all are fine.
// Every road to a signal asks this before any teaching (the workspace's Calculate, the backtest
// in its window and on the command line, the watchlist's rows), so that a distance of 0 from the
// options file or a close of 1e308 in the rows computed is refused with the same reason
// everywhere rather than calculated or shown as "no data".
std::string CalculationRefusal(long long stopLoss, long long takeProfit, std::span<const double> prices);

// The same over the price texts history[first..] (the rows a calculation reads: the last fifty of
// a signal, or a backtest's rows from fifty before its first evaluated row on). A text that is no
// number is left to the conversion error of the calculation itself.
std::string CalculationRefusal(long long stopLoss, long long takeProfit, const TLineList& history,
                               std::size_t first);

} // namespace kestrova
