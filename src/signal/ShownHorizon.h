// One horizon's signal as the program shows it: the kind, the Buy and Sell percentages, the
// result area's texts and the chart. The one record of a shown signal: kestrova-cli signal
// prints it, the watchlist keeps it per export, its cache stores it.
#pragma once

#include "base/SignalKind.h"
#include "signal/HorizonCalculation.h"

#include <string>

namespace kestrova {

struct TShownHorizon {
    bool NoData = false;
    TSignalKind Kind = TSignalKind::NoTrade;
    double Buy = 0;          // percent, as ScoreNumber gives it
    double Sell = 0;         // percent
    std::string Probability; // "Buy 57.12% Sell 42.88%"
    std::string Predicted;
    std::string StopLoss;   // empty for No trade
    std::string TakeProfit; // empty for No trade
    TVector Series;         // the chart: the prices and the predicted price
    bool operator==(const TShownHorizon&) const = default;
};

// A calculated horizon as shown: from its parts (a workspace's result area), or from the one
// computation's result (the watchlist).
TShownHorizon ShownHorizonOf(TSignalKind kind, const TSignalScores& scores, const TSignalTexts& texts,
                             const TVector& chart);
TShownHorizon ShownHorizonOf(const THorizonResult& result);

} // namespace kestrova
