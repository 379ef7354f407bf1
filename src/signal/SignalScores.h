// From a price series with its predicted price to a trading signal: the weighted move scores,
// the Buy / Sell / No-trade decision with its stop-loss and take-profit levels, and the texts
// the result area shows.
#pragma once

#include "base/Random.h"
#include "base/SignalKind.h"
#include "signal/Wavelets.h"

#include <array>
#include <string>

namespace kestrova {

// Weights of the last ten steps of a series, oldest step first; each table sums to 100.
using TStepWeights = std::array<double, 10>;
extern const TStepWeights ShortTermStepWeights; // 1, 1, 2, 3, 5, 8, 10, 12, 15, 43
extern const TStepWeights LongTermStepWeights;  // 1, 2, 3, 4, 5, 7, 10, 12, 15, 41

// Stop-loss and take-profit distances are the pip fields times this factor.
constexpr double ShortTermDistanceFactor = 1.0;
constexpr double LongTermDistanceFactor = 1.5;

// The two percentages, kept in single precision as the scores have always been.
struct TSignalScores {
    float Buy = 0;
    float Sell = 0;
};

// The weighted steps of the last ten moves of series (at least 11 values): a rise counts for
// Buy, a fall for Sell, an unchanged step half for each. Prices are compared in single precision.
TSignalScores StepScores(const TVector& series, const TStepWeights& weights);

// Narrows the gap by the draw r in [0, 1): the leader loses r, the other side gains it; a tie
// is tipped towards Buy.
TSignalScores NarrowByDraw(TSignalScores scores, double r);

// StepScores, then NarrowByDraw with a draw from random, re-seeded from the clock first unless
// its seed is fixed. Fails with EKestrovaError when the series holds fewer than 11 values.
TSignalScores SignalScores(const TVector& series, const TStepWeights& weights, TRandomSource& random);

struct TSignalDecision {
    TSignalKind Kind = TSignalKind::NoTrade;
    TSignalScores Scores;
    bool HasLevels = false; // stop loss and take profit apply (the leading side was Buy or Sell)
    double StopLoss = 0;
    double TakeProfit = 0;
};

// The decision for the scores: the leading side gives the kind and the levels around the
// current price (distanceFactor * pips / pipDivisor), the probability correction moves
// `correction` points from the leader to the other side, and a lead below 10 points (less than
// 55 %) becomes No trade. No trade keeps no levels when the scores were equal; when the lead
// was only too small the levels are computed but not shown.
TSignalDecision DecideSignal(TSignalScores scores, double correction, double currentPrice, int stopLossPips,
                             int takeProfitPips, double distanceFactor, int pipDivisor);

struct TSignalTexts {
    std::string Probability; // "Buy 57.12% Sell 42.88%"
    std::string Predicted;
    std::string StopLoss;   // empty for No trade
    std::string TakeProfit; // empty for No trade
};

// The result texts: prices with `decimals` decimals and a minimum width of 4.
TSignalTexts SignalTexts(const TSignalDecision& decision, double predicted, int decimals);

// The percentages back from a probability line "Buy 57.12% Sell 42.88%"; zeros when the text
// has another form (a workspace file keeps only the line).
TSignalScores ScoresOfProbabilityText(const std::string& text);

// A single-precision score as the shortest decimal that names it: 97.04, not 97.04000091552734.
double ScoreNumber(float score);

} // namespace kestrova
