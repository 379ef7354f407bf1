// Periodic multi-level discrete wavelet transform with the Daubechies scaling filters of orders
// 1 to 10, its exact inverse, and the smoothing that drops every detail level. The short-term
// prices are smoothed with order 2 over two levels before the network learns them.
#pragma once

#include <vector>

namespace kestrova {

using TVector = std::vector<double>;

struct TDecomposition {
    int Order = 0;                // N: the filter has 2N taps
    int SignalLength = 0;         // samples of the decomposed input
    TVector Approximation;        // coarsest approximation
    std::vector<TVector> Details; // Details[0] is the finest level
};

// The filter table, h[0] .. h[2N-1] for N = 1..10 (index N), already scaled by sqrt(2).
const std::vector<TVector>& DaubechiesFilters();

// Fails with "Недопустимый порядок вейвлета" for an order outside 1..10 and with
// "Длина сигнала не может быть меньше длины фильтра" when a level is shorter than the filter.
TDecomposition Decompose(const TVector& signal, int order, int levels);

// Fails with "Недопустимый порядок вейвлета" or "Длина восстановленного сигнала не соответствует исходному".
TVector Reconstruct(const TDecomposition& decomposition);

// Zeroes every detail of the decomposition (which keeps them zeroed) and reconstructs it.
TVector Denoise(TDecomposition& decomposition);

// The single steps, exposed for tests.
void AnalysisStep(const TVector& x, const TVector& h, TVector& a, TVector& d);
TVector SynthesisStep(const TVector& h, const TVector& a, const TVector& d, bool dropLast);
TVector PeriodicExtend(const TVector& v, int n, int c);

} // namespace kestrova
