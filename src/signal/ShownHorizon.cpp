/*
 * Copies a horizon's kind, scores, texts and chart into the record that is shown. The scores pass
 * through ScoreNumber, and NoData keeps its default false.
 */
#include "signal/ShownHorizon.h"

namespace kestrova {

TShownHorizon ShownHorizonOf(TSignalKind kind, const TSignalScores& scores, const TSignalTexts& texts,
                             const TVector& chart) {
    TShownHorizon h;
    h.Kind = kind;
    h.Buy = ScoreNumber(scores.Buy);
    h.Sell = ScoreNumber(scores.Sell);
    h.Probability = texts.Probability;
    h.Predicted = texts.Predicted;
    h.StopLoss = texts.StopLoss;
    h.TakeProfit = texts.TakeProfit;
    h.Series = chart;
    return h;
}

TShownHorizon ShownHorizonOf(const THorizonResult& r) {
    // Takes the decision's scores, which DecideSignal has already corrected, not the raw step
    // scores.
    return ShownHorizonOf(r.Decision.Kind, r.Decision.Scores, r.Texts, r.Chart);
}

} // namespace kestrova
