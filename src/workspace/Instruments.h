// The currency and market selections of a workspace, in the order of its selectors (a workspace
// file stores the index).
#pragma once

namespace kestrova {

constexpr int CurrencyCount = 15;
extern const char* const CurrencyNames[CurrencyCount]; // "EUR/USD" .. "Other"
constexpr int MarketCount = 6;
extern const char* const MarketNames[MarketCount]; // "Forex" .. "Emini"

} // namespace kestrova
