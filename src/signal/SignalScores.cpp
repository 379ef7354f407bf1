/*
 * Scores the last ten steps of a series into Buy and Sell weights, narrows the gap by a random
 * draw, decides a signal with its levels, and formats and parses the texts. The chain runs
 * StepScores, then NarrowByDraw through SignalScores, then DecideSignal, then SignalTexts.
 * ScoresOfProbabilityText reads the Probability text back, and ScoreNumber gives the double a
 * float score prints as.
 */
#include "signal/SignalScores.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Random.h"

#include <charconv>
#include <cmath>

namespace kestrova {

// Each set of weights sums to 100, so Buy + Sell is 100 before any draw and the scores read as
// percentages. Weight k applies to step k, and the last weight to the step into the final value.
const TStepWeights ShortTermStepWeights = {1, 1, 2, 3, 5, 8, 10, 12, 15, 43};
const TStepWeights LongTermStepWeights = {1, 2, 3, 4, 5, 7, 10, 12, 15, 41};

TSignalScores StepScores(const TVector& series, const TStepWeights& weights) {
    if (series.size() < 11) throw EKestrovaError("A signal needs at least 11 values in its series");
    const std::size_t first = series.size() - 11;
    TSignalScores s;
    for (std::size_t k = 0; k < 10; ++k) {
        // Comparing as float means differences finer than float precision count as unchanged, and
        // an unchanged step's weight is split evenly.
        const float a = static_cast<float>(series[first + k]);
        const float b = static_cast<float>(series[first + k + 1]);
        const double w = weights[k];
        if (a < b) {
            s.Buy = static_cast<float>(s.Buy + w);
        } else if (a > b) {
            s.Sell = static_cast<float>(s.Sell + w);
        } else {
            s.Buy = static_cast<float>(s.Buy + w / 2);
            s.Sell = static_cast<float>(s.Sell + w / 2);
        }
    }
    return s;
}

TSignalScores NarrowByDraw(TSignalScores s, double r) {
    // Moves r from the leading score toward the other, and on a tie Buy gains. For example, 70/30
    // with r 0.4 becomes 69.6/30.4.
    if (s.Buy > s.Sell) {
        s.Buy = static_cast<float>(s.Buy - r);
        s.Sell = static_cast<float>(s.Sell + r);
    } else {
        s.Buy = static_cast<float>(s.Buy + r);
        s.Sell = static_cast<float>(s.Sell - r);
    }
    return s;
}

TSignalScores SignalScores(const TVector& series, const TStepWeights& weights, TRandomSource& random) {
    TSignalScores s = StepScores(series, weights);
    random.Randomize();
    return NarrowByDraw(s, random.Unit());
}

TSignalDecision DecideSignal(TSignalScores s, double correction, double currentPrice, int stopLossPips,
                             int takeProfitPips, double distanceFactor, int pipDivisor) {
    TSignalDecision d;
    // With factor 1, 50 pips and divisor 10000, the distance is 0.005.
    const double stopDistance = distanceFactor * stopLossPips / pipDivisor;
    const double profitDistance = distanceFactor * takeProfitPips / pipDivisor;
    // The correction widens the leader's lead. A tie is NoTrade without levels.
    if (s.Sell < s.Buy) {
        d.Kind = TSignalKind::Buy;
        s.Buy = static_cast<float>(s.Buy - correction);
        s.Sell = static_cast<float>(s.Sell + correction);
        d.StopLoss = currentPrice - stopDistance;
        d.TakeProfit = currentPrice + profitDistance;
        d.HasLevels = true;
    } else if (s.Sell > s.Buy) {
        d.Kind = TSignalKind::Sell;
        s.Buy = static_cast<float>(s.Buy + correction);
        s.Sell = static_cast<float>(s.Sell - correction);
        d.StopLoss = currentPrice + stopDistance;
        d.TakeProfit = currentPrice - profitDistance;
        d.HasLevels = true;
    } else {
        d.Kind = TSignalKind::NoTrade;
    }
    // A gap under 10 turns a Buy or Sell into NoTrade, even though its levels stay set. 57/43 with
    // correction 0.05 keeps a 13.9 gap and trades, while 54/46 falls to about 7.9 and does not.
    if (std::fabs(static_cast<double>(s.Buy) - static_cast<double>(s.Sell)) < 10)
        d.Kind = TSignalKind::NoTrade;
    d.Scores = s;
    return d;
}

TSignalTexts SignalTexts(const TSignalDecision& d, double predicted, int decimals) {
    TSignalTexts t;
    t.Probability = "Buy " + FormatF(d.Scores.Buy) + "% Sell " + FormatF(d.Scores.Sell) + "%";
    t.Predicted = FormatFixed(predicted, decimals);
    // Level texts are written only for a trade, so NoTrade leaves them empty.
    if (d.Kind != TSignalKind::NoTrade) {
        t.StopLoss = FormatFixed(d.StopLoss, decimals);
        t.TakeProfit = FormatFixed(d.TakeProfit, decimals);
    }
    return t;
}

TSignalScores ScoresOfProbabilityText(const std::string& text) {
    const std::string buyMark = "Buy ", sellMark = "% Sell ";
    // Any text that does not start with "Buy " and end with '%' gives zero scores.
    if (text.rfind(buyMark, 0) != 0 || text.size() < 2 || text.back() != '%') return {};
    const auto sellAt = text.find(sellMark, buyMark.size());
    if (sellAt == std::string::npos) return {};
    auto buy = TryParsePrice(std::string_view(text).substr(buyMark.size(), sellAt - buyMark.size()));
    const std::size_t sellBegin = sellAt + sellMark.size();
    // The Sell number stops one character short of the end, which excludes the trailing '%'.
    auto sell = TryParsePrice(std::string_view(text).substr(sellBegin, text.size() - 1 - sellBegin));
    if (!buy || !sell) return {};
    return {static_cast<float>(*buy), static_cast<float>(*sell)};
}

double ScoreNumber(float score) {
    char text[32];
    // Prints the float in its shortest form and parses that as a double, so 57.12f yields 57.12
    // rather than the float's exact binary value. If parsing fails, the plain conversion of the
    // score remains.
    const auto end = std::to_chars(text, text + sizeof text, score).ptr;
    double value = score;
    std::from_chars(text, end, value);
    return value;
}

} // namespace kestrova
