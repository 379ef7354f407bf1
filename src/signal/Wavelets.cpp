/*
 * Runs a periodic Daubechies wavelet transform. Decompose takes the sqrt(2)-scaled filter for the
 * order and runs AnalysisStep once per level, each time splitting the current approximation into a
 * half-length approximation and a detail. Reconstruct runs SynthesisStep from the coarsest level
 * back, drops the padding sample an odd level gained, and checks the final length against the
 * input's. Denoise zeroes the details before reconstructing.
 */
#include "signal/Wavelets.h"

#include "base/Errors.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

const char* const BadOrder = "Недопустимый порядок вейвлета";
const char* const SignalTooShort = "Длина сигнала не может быть меньше длины фильтра";
const char* const LengthMismatch = "Длина восстановленного сигнала не соответствует исходному";

// The scaling filters normalised to sum 1, to 14 decimals; the table below is the reference,
// values computed afresh differ from it in the last places.
const std::vector<TVector> StoredFilters = {
    {},
    {0.5, 0.5},
    {0.34150635094622, 0.59150635094587, 0.15849364905378, -0.09150635094587},
    {0.2352336038927, 0.57055845791731, 0.32518250026371, -0.09546720778426, -0.06041610415535,
     0.02490874986589},
    {0.16290171402562, 0.50547285754565, 0.44610006912319, -0.01978751311791, -0.13225358368437,
     0.02180815023739, 0.02325180053556, -0.00749349466513},
    {0.11320949129173, 0.42697177135271, 0.51216347213016, 0.09788348067375, -0.17132835769133,
     -0.02280056594205, 0.05485132932108, -0.00441340005433, -0.00889593505093, 0.0023587139692},
    {0.07887121600143, 0.34975190703757, 0.53113187994121, 0.22291566146505, -0.15999329944587,
     -0.09175903203003, 0.0689440464872, 0.01946160485396, -0.02233187416548, 0.00039162557603,
     0.00337803118151, -0.00076176690258},
    {0.05504971537285, 0.28039564181304, 0.51557424581833, 0.33218624110566, -0.10175691123173,
     -0.15841750564054, 0.05042323250485, 0.05700172257986, -0.02689122629486, -0.01171997078235,
     0.00887489618962, 0.00030375749776, -0.00127395235906, 0.00025011342658},
    {0.03847781105406, 0.22123362357624, 0.47774307521438, 0.41390826621166, -0.01119286766665,
     -0.20082931639111, 0.00033409704628, 0.09103817842345, -0.012281950523, -0.03117510332533,
     0.00988607964808, 0.00618442240954, -0.00344385962813, -0.00027700227421, 0.00047761485533,
     -0.0000830686306},
    {0.02692517479416, 0.17241715192471, 0.42767453217028, 0.46477285717278, 0.09418477475112,
     -0.20737588089628, -0.0684767745109, 0.10503417113714, 0.0217263377299, -0.04782363205882,
     0.00017744640673, 0.01581208292614, -0.00333981011324, -0.00302748028715, 0.00130648364018,
     0.00016290733601, -0.00017816487955, 0.00002782275679},
    {0.0188585787964,   0.13306109139687,  0.37278753574266,  0.4868140553661,   0.1988188708844,
     -0.17666810089647, -0.13855493935993, 0.09006372426666,  0.0658014935507,   -0.05048328559801,
     -0.02082962404385, 0.02348490704841,  0.00255021848393,  -0.00758950116768, 0.00098666268244,
     0.00140884329496,  -0.00048497391996, -0.00008235450295, 0.0000661771832,   -0.00000937920789},
};

// The order is checked here, so both Decompose and Reconstruct reject 0 and anything above 10;
// index 0 of the table is an empty filter.
const TVector& FilterOf(int order) {
    if (order < 1 || order > 10) throw EKestrovaError(BadOrder);
    return DaubechiesFilters()[static_cast<std::size_t>(order)];
}

} // namespace

const std::vector<TVector>& DaubechiesFilters() {
    // Built once, on the first call. The stored taps are multiplied by sqrt(2), so each filter's
    // taps sum to sqrt(2), and order 1 becomes two taps of about 0.7071.
    static const std::vector<TVector> filters = [] {
        const double root2 = std::sqrt(2.0);
        std::vector<TVector> scaled = StoredFilters;
        for (auto& filter : scaled)
            for (double& tap : filter)
                tap *= root2;
        return scaled;
    }();
    return filters;
}

void AnalysisStep(const TVector& x, const TVector& h, TVector& a, TVector& d) {
    const std::size_t n = x.size(), L = h.size(), N = L / 2;
    // An odd length is padded to an even m with one sample, the mean of the last and first values.
    // e then repeats the first L - 2 samples after position m, so every L-tap window wraps around.
    // Example, order 1 and x = {1, 2, 3}: e = {1, 2, 3, 2}, a = {3, 5} / sqrt(2), d = {-1, 1} /
    // sqrt(2).
    const std::size_t m = n % 2 == 0 ? n : n + 1;
    if (m < L) throw EKestrovaError(SignalTooShort);
    TVector e(m + L - 2, 0.0);
    std::copy(x.begin(), x.end(), e.begin());
    if (n % 2 == 1) e[n] = (x[n - 1] + x[0]) / 2;
    for (std::size_t j = 0; j + 2 < L; ++j)
        e[m + j] = x[j];
    a.assign(m / 2, 0.0);
    d.assign(m / 2, 0.0);
    for (std::size_t i = 0; i < m / 2; ++i) {
        double ai = 0, di = 0;
        for (std::size_t k = 0; k < N; ++k) {
            // a[i] is the sum of e[2i + t] * h[t]. d[i] uses the mirrored taps h[L - 1 - t] with
            // alternating sign, the high-pass partner of h.
            ai = e[2 * i + 2 * k] * h[2 * k] + ai + e[2 * i + 2 * k + 1] * h[2 * k + 1];
            di = e[2 * i + 2 * k] * h[L - 1 - 2 * k] + di - e[2 * i + 2 * k + 1] * h[L - 2 - 2 * k];
        }
        a[i] = ai;
        d[i] = di;
    }
}

// The output has c extra leading slots filled with the last c of the n coefficients, so index c +
// i holds v[i]. Entries past v.size() stay zero.
TVector PeriodicExtend(const TVector& v, int n, int c) {
    TVector out(static_cast<std::size_t>(n + c), 0.0);
    for (std::size_t i = 0; i < v.size() && static_cast<int>(i) < n; ++i)
        out[static_cast<std::size_t>(c) + i] = v[i];
    for (int i = 0; i < c; ++i)
        out[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(n + i)];
    return out;
}

TVector SynthesisStep(const TVector& h, const TVector& a, const TVector& d, bool dropLast) {
    const int L = static_cast<int>(h.size());
    const int c = L / 2 - 1;
    const int n = static_cast<int>(std::max(a.size(), d.size()));
    const TVector A = PeriodicExtend(a, n, c);
    const TVector D = PeriodicExtend(d, n, c);
    TVector r(static_cast<std::size_t>(2 * n), 0.0);
    for (int i = 0; i < n; ++i) {
        double even = 0, odd = 0;
        for (int j = 0; j <= c; ++j) {
            const double Aij = A[static_cast<std::size_t>(i + j)], Dij = D[static_cast<std::size_t>(i + j)];
            // Each coefficient index i gives two output samples, an even and an odd one. They
            // combine the current and c preceding coefficients, taken periodically, with the even-
            // and odd-indexed taps in reverse order, which undoes the analysis step.
            even = Aij * h[static_cast<std::size_t>(L - 2 - 2 * j)] + even +
                   Dij * h[static_cast<std::size_t>(2 * j + 1)];
            odd = Aij * h[static_cast<std::size_t>(L - 1 - 2 * j)] + odd -
                  Dij * h[static_cast<std::size_t>(2 * j)];
        }
        r[static_cast<std::size_t>(2 * i)] = even;
        r[static_cast<std::size_t>(2 * i + 1)] = odd;
    }
    // This removes the sample AnalysisStep added to make an odd length even.
    if (dropLast && !r.empty()) r.pop_back();
    return r;
}

TDecomposition Decompose(const TVector& signal, int order, int levels) {
    const TVector& h = FilterOf(order);
    TDecomposition result;
    result.Order = static_cast<int>(h.size() / 2);
    result.SignalLength = static_cast<int>(signal.size());
    result.Approximation = signal;
    // A negative level count is treated as zero: there are no details, and the approximation is
    // the signal itself.
    result.Details.resize(static_cast<std::size_t>(std::max(levels, 0)));
    for (std::size_t level = 0; level < result.Details.size(); ++level) {
        TVector a;
        AnalysisStep(result.Approximation, h, a, result.Details[level]);
        result.Approximation = std::move(a);
    }
    return result;
}

TVector Reconstruct(const TDecomposition& decomposition) {
    const TVector& h = FilterOf(decomposition.Order);
    TVector p = decomposition.Approximation;
    for (int level = static_cast<int>(decomposition.Details.size()) - 1; level >= 0; --level) {
        // The input of level k had the length of Details[k - 1], since a and d share lengths, or
        // SignalLength at level 0. When that length was odd, the analysis padded it, so one sample
        // is dropped here. Example: 7 samples, order 2, two levels give details of 4 and 2; level
        // 1 keeps 4 samples, and level 0 drops 8 to 7.
        bool dropLast = level > 0 ? decomposition.Details[static_cast<std::size_t>(level - 1)].size() % 2 == 1
                                  : decomposition.SignalLength % 2 != 0;
        p = SynthesisStep(h, p, decomposition.Details[static_cast<std::size_t>(level)], dropLast);
    }
    if (static_cast<int>(p.size()) != decomposition.SignalLength) throw EKestrovaError(LengthMismatch);
    return p;
}

TVector Denoise(TDecomposition& decomposition) {
    for (auto& detail : decomposition.Details)
        std::fill(detail.begin(), detail.end(), 0.0);
    return Reconstruct(decomposition);
}

} // namespace kestrova
