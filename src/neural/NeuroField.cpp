/*
 * Keeps one sample column's values and the statistics (Min, Max, Mid, Disp) that its normalisation
 * uses, and maps values into and out of the network's range. NormKind picks the rule from NormType
 * and FieldType, and NormalizeValue and DenormalizeValue switch on it. The statistics must
 * therefore be set before any mapping: Min and Max by CalcMinMax, while Mid and Disp are filled by
 * Normalize itself for the Gauss rule. Every division by a statistic goes through Divide, which
 * raises EMathError on a zero divisor.
 */
#include "neural/NeuroField.h"

#include "neural/NeuralErrors.h"
#include "neural/NeuralLimits.h"
#include "neural/RoundedLog.h"
#include "neural/TeachingExp.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

// A quotient whose divisor is 0 fails as the floating-point unit reports it: 0/0 is an invalid
// operation, anything else over 0 a division by zero.
[[noreturn]] void DivisionFails(double numerator) {
    throw EMathError(numerator == 0 ? neural_msg::InvalidOp : neural_msg::ZeroDivide);
}

double Divide(double numerator, double divisor) {
    if (divisor == 0) DivisionFails(numerator);
    return numerator / divisor;
}

double Logistic(double s) {
    return 1.0 / (1.0 + TeachingExp(-s));
}

// -ln(1/y - 1), the argument the logistic turns into y.
double Logit(double y) {
    constexpr double edge = 0x1.0p-53;
    // The clamp keeps 1/y - 1 finite and above 0, so the log stays finite for y = 0 or y = 1.
    y = std::clamp(y, edge, 1.0 - edge);
    return 0.0 - RoundedLog(1.0 / y - 1.0); // 0 - ... : the inverse of 0.5 is 0, not -0
}

} // namespace

void TNeuroField::SetFieldType(std::uint8_t value) {
    // The value is unsigned, so only the upper bound needs checking; the throw comes before the
    // store.
    if (value > ftIgnored) throw ENeuralError(NeuralMessage(neural_msg::FieldType, value));
    FieldType_ = value;
}

void TNeuroField::SetNormType(std::uint8_t value) {
    if (value > ntNone) throw EFieldNormError(NeuralMessage(neural_msg::NormType, value));
    NormType_ = value;
}

double TNeuroField::Value(int index) const {
    if (index < 0 || index >= ValueCount()) throw EListError(index);
    return Values[static_cast<std::size_t>(index)];
}

void TNeuroField::SetValue(int index, double value) {
    if (index < 0 || index >= ValueCount()) throw EListError(index);
    Values[static_cast<std::size_t>(index)] = value;
}

void TNeuroField::SetValueCount(int count) {
    // A negative count empties the values instead of failing.
    if (count < 0) count = 0;
    if (count > neural_limits::MaxSampleCells)
        throw ENeuralRangeError(NeuralMessage(neural_msg::PatternIndex, count));
    Values.resize(static_cast<std::size_t>(count), 0.0);
}

int TNeuroField::NormKind() const {
    // Apart from min-max, the kind equals the type: ntLogistic 1 is nkLogistic 1, ntGaussLogistic
    // 2 is nkGaussLogistic 2, ntNone 3 is nkNone 3.
    if (NormType_ != ntMinMax) return NormType_;
    if (FieldType_ == ftOutput) return nkMinMaxUnit;
    if (FieldType_ == ftIgnored) return nkNone;
    return nkMinMaxSymmetric;
}

void TNeuroField::CalcMinMax() {
    if (Values.empty()) return;
    // Seeding with the first value keeps Min and Max among the real values, with no sentinel.
    Min = Values[0];
    Max = Values[0];
    for (std::size_t i = 1; i < Values.size(); ++i) {
        if (Values[i] < Min) Min = Values[i];
        if (Values[i] > Max) Max = Values[i];
    }
}

void TNeuroField::CalcMid() {
    if (Values.empty()) return;
    double sum = 0;
    for (double v : Values)
        sum += v;
    Mid = sum / static_cast<double>(Values.size());
}

void TNeuroField::CalcDisp() {
    const std::size_t n = Values.size();
    // With fewer than three values Disp is 0, so a Gauss-logistic normalisation then fails in
    // Divide. Example: values 1, 2, 3 with Mid 2 give the sum 2, divided by 2 gives 1, and the
    // square root gives Disp 1.
    if (n <= 2) {
        Disp = 0;
        return;
    }
    double sum = 0;
    for (double v : Values)
        sum += (v - Mid) * (v - Mid);
    Disp = std::sqrt(sum / static_cast<double>(n - 1));
}

void TNeuroField::Normalize() {
    const int kind = NormKind();
    if (kind == nkNone) return;
    if (kind == nkGaussLogistic) {
        CalcMid();
        CalcDisp();
    }
    // Every value divides by the same statistic: the first one shows whether the rule fails,
    // before any value is replaced.
    if (!Values.empty()) NormalizeValue(Values[0]);
    for (double& v : Values)
        v = NormalizeValue(v);
}

double TNeuroField::NormalizeValue(double x) const {
    switch (NormKind()) {
    case nkMinMaxSymmetric:
        // Example: Min 10, Max 20, x 15 gives (5 * 2) / 10 - 1 = 0, and x 10 gives -1.
        return Divide((x - Min) * 2, Max - Min) - 1;
    case nkMinMaxUnit:
        // Same field, x 15 gives 0.5.
        return Divide(x - Min, Max - Min);
    case nkLogistic:
        // With Alpha 0 every x maps to 0.5.
        return Logistic(Alpha * x);
    case nkGaussLogistic:
        return Logistic(Divide(x - Mid, Disp));
    default:
        return x;
    }
}

double TNeuroField::DenormalizeValue(double y) const {
    switch (NormKind()) {
    case nkMinMaxSymmetric:
        // This inverts the symmetric rule: Min 10, Max 20, y 0 gives 15.
        return Min + (y + 1) * (Max - Min) / 2;
    case nkMinMaxUnit:
        return Min + y * (Max - Min);
    case nkLogistic:
        // Alpha 0 makes this division raise EMathError.
        return Divide(Logit(y), Alpha);
    case nkGaussLogistic:
        // With Disp 0 every y returns Mid.
        return Mid + Disp * Logit(y);
    default:
        return y;
    }
}

} // namespace kestrova
