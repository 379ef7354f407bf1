// One column of a teaching sample: its values, its role for the network (input, output or
// ignored), its normalisation rule and the statistics the rule uses. The same rule turns the
// column into the network's range, turns one new raw value into it, and turns a network output
// back into the units of the column.
#pragma once

#include "neural/NeuralBaseTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// Field types.
inline constexpr std::uint8_t ftInput = 0;
inline constexpr std::uint8_t ftOutput = 1;
inline constexpr std::uint8_t ftIgnored = 2;

// Normalisation types.
inline constexpr std::uint8_t ntMinMax = 0;
inline constexpr std::uint8_t ntLogistic = 1;
inline constexpr std::uint8_t ntGaussLogistic = 2;
inline constexpr std::uint8_t ntNone = 3;

// Effective rules (NormKind): min-max input fields scale to [-1, 1], min-max output fields to [0, 1].
inline constexpr int nkMinMaxSymmetric = 0;
inline constexpr int nkLogistic = 1;
inline constexpr int nkGaussLogistic = 2;
inline constexpr int nkNone = 3;
inline constexpr int nkMinMaxUnit = 4;

class TNeuroField {
public:
    double Alpha = 0;
    TVectorFloat Values;
    double Disp = 0;
    bool Ind = false;
    std::string FieldName;
    double Max = 0;
    double Mid = 0;
    double Min = 0;

    std::uint8_t FieldType() const { return FieldType_; }
    // Above 2: ENeuralError "There is no field type %d"; the type stays as it was.
    void SetFieldType(std::uint8_t value);
    std::uint8_t NormType() const { return NormType_; }
    // Above 3: EFieldNormError "There is no normalization type %d"; the type stays as it was.
    void SetNormType(std::uint8_t value);

    // Index outside the values: EListError.
    double Value(int index) const;
    void SetValue(int index, double value);
    int ValueCount() const { return static_cast<int>(Values.size()); }
    // New values are 0; a negative count gives no values.
    void SetValueCount(int count);

    // The rule in effect, nk... above. A min-max field that is ignored is left as it is: it
    // feeds nothing, and a constant ignored column must not stop the normalisation.
    int NormKind() const;

    // Min and Max of the values (unchanged when there are none).
    void CalcMinMax();
    // Mean of the values (unchanged when there are none).
    void CalcMid();
    // Sample standard deviation around Mid (divisor n - 1); 0 for fewer than three values.
    void CalcDisp();

    // Replaces every value by its normalised value. A rule that divides by zero (Max = Min,
    // Disp = 0) raises EMathError and leaves the values as they were.
    void Normalize();
    // The rule for one new raw value, with the statistics kept from the last normalisation.
    double NormalizeValue(double x) const;
    // A network output y back in the units of the column. Logistic rules take y inside
    // (0, 1): at the limits it is moved to the nearest value whose inverse is finite, the
    // point where the logistic itself reaches 0 or 1 in double precision.
    double DenormalizeValue(double y) const;

private:
    std::uint8_t FieldType_ = ftInput;
    std::uint8_t NormType_ = ntMinMax;
};

// The fields of an extended network, in column order; the network owns them.
using TNeuroFields = std::vector<std::unique_ptr<TNeuroField>>;

} // namespace kestrova
