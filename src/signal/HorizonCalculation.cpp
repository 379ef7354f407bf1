/*
 * Runs one horizon's teach, predict and decide cycle on a network, split so callers can do the
 * teaching themselves. PrepareHorizon scales the series by TeachingScale, writes it as sample
 * text, optionally passes it through the hand-over, and builds the network. Teach, alone or
 * through TeachTogether, trains it. FinishHorizon predicts from the four query prices, appends the
 * prediction to the prices, then scores and decides on that chart. THorizonTeaching carries the
 * scale from preparing to finishing, so both steps divide and multiply by the same power of ten.
 */
#include "signal/HorizonCalculation.h"

#include "signal/TeachingSample.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

constexpr double LargestTaughtPrice = 500;

TVector Scaled(const TVector& values, double scale) {
    // A scale of 1 returns the values unchanged.
    if (scale == 1) return values;
    TVector scaled(values.size());
    std::transform(values.begin(), values.end(), scaled.begin(), [scale](double v) { return v / scale; });
    return scaled;
}

// Loads the sample into the network, sets up four input fields and the output field, builds
// the 4-4-4-1 layers and their patterns, ready to teach.
void PrepareTeaching(TNeuralNetExtended& net, const std::string& sample) {
    net.LoadSourceText(sample);
    // Field 4 becomes the output; the loop gives all five fields 0 to 4 the same alpha and
    // logistic normalisation.
    net.Fields(4).SetFieldType(ftOutput);
    for (int i = 0; i < 5; ++i) {
        net.Fields(i).Alpha = 0.01;
        net.Fields(i).SetNormType(ntLogistic);
    }
    // Clears the network before adding layers, so layers from an earlier call do not pile up.
    net.ClearNetwork();
    net.AddLayer(4);
    net.AddLayer(4);
    net.AddLayer(4);
    net.AddLayer(1);
    net.SetStopTeach(false);
    net.SetContinueTeach(false);
    net.PreparePatternsFromFields();
}

// The network's answer, in the units it learnt, for the four most recent prices.
double Predict(TNeuralNetExtended& net, const std::array<double, 4>& recent, double scale) {
    TVectorFloat query(static_cast<std::size_t>(net.InputFieldCount()));
    // Copies at most four prices, even if the network reports more inputs, dividing by the same
    // scale the sample was taught with.
    for (std::size_t i = 0; i < query.size() && i < recent.size(); ++i)
        query[i] = scale == 1 ? recent[i] : recent[i] / scale;
    net.NormalizeAndCompute(query);
    return net.Output(0);
}

} // namespace

int PipDivisorOf(int decimals) {
    // Decimals 4 gives 10000 and decimals 0 gives 1.
    int divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    return divisor;
}

const TStepWeights& StepWeightsOf(THorizon horizon) {
    return horizon == THorizon::Short ? ShortTermStepWeights : LongTermStepWeights;
}

double DistanceFactorOf(THorizon horizon) {
    return horizon == THorizon::Short ? ShortTermDistanceFactor : LongTermDistanceFactor;
}

THorizonInputs InputsOfRow(THorizon horizon, const std::array<double, 10>& row, TVector prices,
                           int stopLossPips, int takeProfitPips, int decimals, int pipDivisor) {
    THorizonInputs in;
    in.Horizon = horizon;
    in.Prices = std::move(prices);
    // The last four of the ten row prices form the query, and the last of them is the current
    // price.
    std::copy(row.end() - 4, row.end(), in.Query.begin());
    in.CurrentPrice = row.back();
    in.StopLossPips = stopLossPips;
    in.TakeProfitPips = takeProfitPips;
    in.Decimals = decimals;
    in.PipDivisor = pipDivisor;
    return in;
}

TVector HorizonSeries(THorizon horizon, const TVector& prices, TDecomposition* decomposition) {
    // Long-term prices are learnt as they are. Only the short term goes through Decompose and
    // Denoise, and the decomposition is kept only when a pointer is given.
    if (horizon == THorizon::Long) return prices;
    TDecomposition d = Decompose(prices, 2, 2);
    TVector series = Denoise(d);
    if (decomposition) *decomposition = std::move(d);
    return series;
}

double TeachingScale(const TVector& prices) {
    double largest = 0;
    for (double p : prices)
        largest = std::max(largest, std::fabs(p));
    // An infinite largest price would never fall below the threshold, so a non-finite largest
    // gives scale 1.
    if (!std::isfinite(largest)) return 1;
    double scale = 1;
    // A largest price of 1234.5 needs scale 10, giving 123.45. A largest of 499 keeps 1, and
    // exactly 500 already needs 10.
    while (largest / scale >= LargestTaughtPrice)
        scale *= 10;
    return scale;
}

void SetUpSignalNetwork(TNeuralNetExtended& net) {
    net.SetAlpha(1);
    net.SetAutoInit(true);
    net.SetContinueTeach(false);
    net.SetEpoch(true);
    net.SetEpochCount(TeachEpochs);
    net.SetMomentum(0.9);
    net.NeuronsInLayer().Assign({"0"});
    net.SetPatternCount(0);
    net.SetTeachRate(0.1);
    net.SetIdentError(0.05);
    net.SetMaxTeachError(false);
    net.SetMaxTeachErrorValue(0.05);
    net.SetMaxTestError(false);
    net.SetMaxTestErrorValue(0.05);
    net.SetMidTeachError(false);
    net.SetMidTeachErrorValue(0.05);
    net.SetMidTestError(false);
    net.SetMidTestErrorValue(0.05);
    net.SetTestAsValid(false);
    net.SetTeachIdent(false);
    net.SetTeachIdentCount(100);
    net.SetTestIdent(false);
    net.SetTestIdentCount(0);
    net.SetUseForTeach(100);
}

THorizonTeaching PrepareHorizon(TNeuralNetExtended& net, const THorizonInputs& in, const TVector& series,
                                const TSampleHandOver& handOver) {
    THorizonTeaching teaching;
    teaching.Scale = TeachingScale(in.Prices);
    const std::string sample = TeachingSampleText(Scaled(series, teaching.Scale));
    // The network loads whatever text the hand-over returns, not necessarily the sample as built.
    PrepareTeaching(net, handOver ? handOver(sample) : sample);
    return teaching;
}

THorizonResult FinishHorizon(TNeuralNetExtended& net, const THorizonInputs& in,
                             const THorizonTeaching& teaching) {
    const double scale = teaching.Scale;
    THorizonResult r;
    // The answer comes back in taught units, and multiplying by the scale restores price units.
    r.Predicted = Predict(net, in.Query, scale) * scale;

    r.Chart = in.Prices;
    // The predicted price becomes the chart's last value, so the heaviest step weight falls on the
    // step into it; SignalScores needs at least 11 values here.
    r.Chart.push_back(r.Predicted);
    // The score's draw comes from the network's own random source, after all of its teaching
    // draws.
    const TSignalScores scores = SignalScores(r.Chart, StepWeightsOf(in.Horizon), net.Random());
    // The network's maximum test error value serves as the score correction (0.05 as
    // SetUpSignalNetwork sets it).
    r.Decision = DecideSignal(scores, net.MaxTestErrorValue(), in.CurrentPrice, in.StopLossPips,
                              in.TakeProfitPips, DistanceFactorOf(in.Horizon), in.PipDivisor);
    r.Texts = SignalTexts(r.Decision, r.Predicted, in.Decimals);
    return r;
}

THorizonResult CalculateHorizon(TNeuralNetExtended& net, const THorizonInputs& in, const TVector& series,
                                const TSampleHandOver& handOver) {
    const THorizonTeaching teaching = PrepareHorizon(net, in, series, handOver);
    net.Teach();
    return FinishHorizon(net, in, teaching);
}

void CalculateHorizonsTogether(std::span<THorizonTask> tasks) {
    std::vector<THorizonTeaching> teachings;
    std::vector<TNeuralNetBP*> nets;
    teachings.reserve(tasks.size());
    nets.reserve(tasks.size());
    // Every task is prepared, without a hand-over, before any teaching. Net, Inputs and Series
    // must all be set, and teachings[i] stays aligned with tasks[i].
    for (THorizonTask& task : tasks) {
        teachings.push_back(PrepareHorizon(*task.Net, *task.Inputs, *task.Series));
        nets.push_back(task.Net);
    }
    TNeuralNetBP::TeachTogether(nets);
    for (std::size_t i = 0; i < tasks.size(); ++i)
        tasks[i].Result = FinishHorizon(*tasks[i].Net, *tasks[i].Inputs, teachings[i]);
}

void SkipHorizonDraws(const TNeuralNetExtended& net, TRandomSource& random) {
    // Mirrors the draw order of CalculateHorizon: the teaching's draws first, then the Randomize
    // and Unit that SignalScores makes.
    net.SkipTeachingDraws(random);
    random.Randomize();
    random.Unit();
}

} // namespace kestrova
