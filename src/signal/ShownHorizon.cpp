#include "signal/ShownHorizon.h"

namespace kestrova {

TShownHorizon ShownHorizonOf(const THorizonResult& r) {
    TShownHorizon h;
    h.Kind = r.Decision.Kind;
    h.Buy = ScoreNumber(r.Decision.Scores.Buy);
    h.Sell = ScoreNumber(r.Decision.Scores.Sell);
    h.Probability = r.Texts.Probability;
    h.Predicted = r.Texts.Predicted;
    h.StopLoss = r.Texts.StopLoss;
    h.TakeProfit = r.Texts.TakeProfit;
    h.Series = r.Chart;
    return h;
}

} // namespace kestrova
