// The floor the engine is measured against: the program's teaching algorithm (on-line
// back-propagation with momentum, logistic units, patterns in a random order drawn by rejection)
// written with fixed arrays for the one 4-4-4-1 shape the program teaches. It draws the same
// random numbers in the same order as the engine, so with the same seed it ends with the very
// weights of the engine; the benchmarks check that before they measure.
#pragma once

#include "base/Random.h"
#include "neural/NeuralNetBP.h"

#include <algorithm>
#include <cmath>

namespace kestrova::bench {

// Teaches a 4-4-4-1 network on a fixed-array pattern set with plain loops. Teach fills every
// weight from the random source. Then, each epoch, it draws a permutation of the patterns, runs
// each pattern forward and computes deltas back from the output. It changes the weights in place
// with momentum after every pattern. SameWeights compares the result against an engine network, so
// Teach must run first, and Count must not exceed MaxFixedPatterns.
constexpr int MaxFixedPatterns = 64;

// Each row is four inputs and its one target; only the first Count rows are read.
struct TFixedPatterns {
    int Count = 0;
    double Inputs[MaxFixedPatterns][4];
    double Targets[MaxFixedPatterns];
};

class TFixedArrayNet {
public:
    // Each unit's row holds its four input weights, then its bias at index 4; W3 is the single
    // output unit.
    double W1[4][5], W2[4][5], W3[5];
    // These hold the last epoch only: the largest and the mean of half the squared error.
    double TeachErrorMax = 0, TeachErrorMid = 0;
    int TeachIdentified = 0;

    void Teach(const TFixedPatterns& s, int epochs, TRandomSource& random) {
        const double alpha = 1, rate = 0.1, momentum = 0.9, identError = 0.05;
        // Randomize runs here and again before the shuffles, and weights are drawn layer by layer;
        // any change in the order or number of draws makes SameWeights fail.
        random.Randomize();
        for (auto& unit : W1)
            for (double& w : unit)
                w = random.Unit();
        for (auto& unit : W2)
            for (double& w : unit)
                w = random.Unit();
        for (double& w : W3)
            w = random.Unit();
        // These are the previous step of every weight, for momentum; they start at zero, so the
        // first update is a plain gradient step.
        double D1[4][5] = {}, D2[4][5] = {}, D3[5] = {};
        random.Randomize();
        int order[MaxFixedPatterns];
        bool marks[MaxFixedPatterns];
        // der takes the unit's output, not its sum: for y = 0.5 it gives 0.25 with alpha 1.
        auto act = [alpha](double x) { return 1.0 / (1.0 + std::exp(-alpha * x)); };
        auto der = [alpha](double y) { return alpha * y * (1.0 - y); };
        const int n = s.Count;
        for (int epoch = 1; epoch <= epochs; ++epoch) {
            double sum = 0;
            TeachErrorMax = 0;
            TeachIdentified = 0;
            for (int i = 0; i < n; ++i)
                marks[i] = false;
            // The permutation is drawn by rejection: each slot redraws until it finds an index not
            // yet taken.
            for (int i = 0; i < n; ++i) {
                int r = random.Int(n);
                while (marks[r])
                    r = random.Int(n);
                marks[r] = true;
                order[i] = r;
            }
            for (int k = 0; k < n; ++k) {
                const int p = order[k];
                const double* x = s.Inputs[p];
                double h1[4], h2[4];
                for (int i = 0; i < 4; ++i) {
                    double a = 0;
                    for (int j = 0; j < 4; ++j)
                        a += W1[i][j] * x[j];
                    h1[i] = act(a + W1[i][4]);
                }
                for (int i = 0; i < 4; ++i) {
                    double a = 0;
                    for (int j = 0; j < 4; ++j)
                        a += W2[i][j] * h1[j];
                    h2[i] = act(a + W2[i][4]);
                }
                double a = 0;
                for (int j = 0; j < 4; ++j)
                    a += W3[j] * h2[j];
                const double out = act(a + W3[4]);
                const double diff = out - s.Targets[p];
                const double e = diff * diff / 2;
                // Half the squared error below 0.05 means the output lies within about 0.316 of
                // the target.
                if (e < identError) ++TeachIdentified;
                sum += e;
                // The first pattern of the epoch resets the maximum.
                TeachErrorMax = k == 0 ? e : std::max(TeachErrorMax, e);

                const double d3 = diff * der(out);
                double d2[4], d1[4];
                // All deltas use the weights as they were before this pattern; the updates below
                // come only after d1 has read W2.
                for (int i = 0; i < 4; ++i)
                    d2[i] = der(h2[i]) * (W3[i] * d3);
                for (int i = 0; i < 4; ++i) {
                    double back = 0;
                    for (int k2 = 0; k2 < 4; ++k2)
                        back += W2[k2][i] * d2[k2];
                    d1[i] = der(h1[i]) * back;
                }
                Adjust(W1, D1, d1, x, rate, momentum);
                Adjust(W2, D2, d2, h1, rate, momentum);
                const double step = -rate * d3;
                for (int j = 0; j < 4; ++j) {
                    const double d = step * h2[j] + momentum * D3[j];
                    W3[j] += d;
                    D3[j] = d;
                }
                const double d = step + momentum * D3[4];
                W3[4] += d;
                D3[4] = d;
            }
            // The mean is over the n patterns of this epoch.
            TeachErrorMid = sum / n;
        }
    }

    // True when the network holds exactly these weights (a 4-4-4-1 network).
    bool SameWeights(const TNeuralNetBP& net) const {
        bool same = true;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 5; ++j) {
                // Exact double equality: only bit-for-bit identical teaching passes.
                same = same && net.LayersBP(1).NeuronsBP(i).GetWeight(j) == W1[i][j];
                same = same && net.LayersBP(2).NeuronsBP(i).GetWeight(j) == W2[i][j];
            }
        for (int j = 0; j < 5; ++j)
            same = same && net.LayersBP(3).NeuronsBP(0).GetWeight(j) == W3[j];
        return same;
    }

private:
    // Each step is -rate·delta·input plus momentum times the previous step; the bias treats its
    // input as 1.
    static void Adjust(double (&w)[4][5], double (&dw)[4][5], const double (&delta)[4], const double* y,
                       double rate, double momentum) {
        for (int i = 0; i < 4; ++i) {
            const double step = -rate * delta[i];
            for (int j = 0; j < 4; ++j) {
                const double d = step * y[j] + momentum * dw[i][j];
                w[i][j] += d;
                dw[i][j] = d;
            }
            const double d = step + momentum * dw[i][4];
            w[i][4] += d;
            dw[i][4] = d;
        }
    }
};

} // namespace kestrova::bench
