// The instruments a workspace can name: its currency and market lists.
#include "workspace/Instruments.h"

namespace kestrova {

const char* const CurrencyNames[CurrencyCount] = {"EUR/USD", "USD/CHF", "GBP/USD", "USD/JPY", "AUD/USD",
                                                  "EUR/GBP", "EUR/CHF", "EUR/JPY", "GBP/CHF", "GBP/JPY",
                                                  "EUR/AUD", "USD/CAD", "NZD/USD", "GOLD",    "Other"};

const char* const MarketNames[MarketCount] = {"Forex",   "SpreadBetting", "Stocks",
                                              "Futures", "Indices",       "Emini"};

} // namespace kestrova
