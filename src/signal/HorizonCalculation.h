// One horizon's signal from its prices: the series the network learns (the short-term prices
// smoothed by the wavelet, the long-term prices as they are), a 4-4-4-1 network taught on
// windows of it, the predicted next price, and the decision with its levels and texts.
//
// The workspace's Calculate and the backtest both run this; the workspace adds its sample file,
// progress bar and result area, the backtest runs it in memory on worker threads, many horizons
// taught side by side. Every draw (weights, pattern order, the score's draw) comes from the
// network's own random source.
#pragma once

#include "neural/NeuralNetExtended.h"
#include "signal/SignalScores.h"
#include "signal/Wavelets.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kestrova {

enum class THorizon { Short = 0, Long = 1 };

// Epochs of one teaching.
constexpr int TeachEpochs = 10000;

// The most long-term prices a calculation takes from a loaded file (its last ones).
constexpr std::size_t MaxLongTermPrices = 50;

// The fewest long-term prices a calculation can use: ten moves need eleven values, the
// predicted price being the last.
constexpr std::size_t MinLongTermPrices = 10;

// Pips per price unit for the decimals: the integer part of 10 to the power decimals.
int PipDivisorOf(int decimals);

// The step weights and the distance factor of a horizon.
const TStepWeights& StepWeightsOf(THorizon horizon);
double DistanceFactorOf(THorizon horizon);

// What a horizon is calculated from.
struct THorizonInputs {
    THorizon Horizon = THorizon::Short;
    TVector Prices;                // oldest first: the short row, or the long-term prices
    std::array<double, 4> Query{}; // the four most recent prices of the row as typed
    double CurrentPrice = 0;       // the last price of the row as typed
    int StopLossPips = 0;
    int TakeProfitPips = 0;
    int Decimals = 4;
    int PipDivisor = 10000;
};

struct THorizonResult {
    double Predicted = 0;
    TVector Chart; // the prices and the predicted price
    TSignalDecision Decision;
    TSignalTexts Texts;
};

// The inputs of a horizon whose row of ten prices (as typed, oldest first) ends with the current
// price; prices are the row itself for the short term, the long-term prices for the long term.
THorizonInputs InputsOfRow(THorizon horizon, const std::array<double, 10>& row, TVector prices,
                           int stopLossPips, int takeProfitPips, int decimals, int pipDivisor);

// The series the network of the horizon learns from its prices; for the short term the wavelet
// decomposition behind it goes to *decomposition when given.
TVector HorizonSeries(THorizon horizon, const TVector& prices, TDecomposition* decomposition = nullptr);

// The power of ten the prices are divided by while the network learns them and scaled back by
// afterwards, so that the logistic rule of the fields still tells the prices apart: 1 while the
// largest price lies below 500, otherwise the smallest power of ten that brings it below 500.
double TeachingScale(const TVector& prices);

// The settings a workspace gives each of its two networks when it is created.
void SetUpSignalNetwork(TNeuralNetExtended& net);

// Given the teaching-sample text, returns the text the network loads; the workspace writes its
// sample file here and reads it back. Without it the network loads the text as it is.
using TSampleHandOver = std::function<std::string(const std::string& sampleText)>;

// Teaches net on the series (as HorizonSeries gave it), predicts the next price and decides.
// The network's epoch events run as set on net; an exception thrown from them ends the teaching.
THorizonResult CalculateHorizon(TNeuralNetExtended& net, const THorizonInputs& inputs, const TVector& series,
                                const TSampleHandOver& handOver = {});

// CalculateHorizon in its three steps, for callers that teach the network in between themselves
// (with other networks, or on another thread): the sample loaded and the network built, ready
// to teach; then, once taught, the prediction and the decision.
struct THorizonTeaching {
    double Scale = 1; // see TeachingScale
};
THorizonTeaching PrepareHorizon(TNeuralNetExtended& net, const THorizonInputs& inputs, const TVector& series,
                                const TSampleHandOver& handOver = {});
THorizonResult FinishHorizon(TNeuralNetExtended& net, const THorizonInputs& inputs,
                             const THorizonTeaching& teaching);

// One horizon of many calculated together.
struct THorizonTask {
    TNeuralNetExtended* Net = nullptr;
    const THorizonInputs* Inputs = nullptr;
    const TVector* Series = nullptr;
    std::optional<THorizonResult> Result; // set when done
};

// CalculateHorizon for every task, their networks taught side by side in lanes
// (TNeuralNetBP::TeachTogether): each result is the very one CalculateHorizon gives alone.
void CalculateHorizonsTogether(std::span<THorizonTask> tasks);

// Advances random past every draw CalculateHorizon makes with the network as it stands after
// PrepareHorizon (its teaching and the score's draw), without teaching. The networks of the
// signal teach all their epochs, so the draws depend on the counts alone.
void SkipHorizonDraws(const TNeuralNetExtended& net, TRandomSource& random);

} // namespace kestrova
