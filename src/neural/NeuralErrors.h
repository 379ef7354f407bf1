// The error kinds of the network engine and their fixed message texts. Messages with a number
// or a name take it in place of the %d / %s of the text.
#pragma once

#include "base/Errors.h"

#include <string>

namespace kestrova {

// The engine's generic error (an unknown field type, an unbuilt network, no patterns).
class ENeuralError : public EKestrovaError {
public:
    using EKestrovaError::EKestrovaError;
};

// An unknown normalisation type.
class EFieldNormError : public ENeuralError {
public:
    using ENeuralError::ENeuralError;
};

// An input or output vector whose length does not fit the network.
class EInOutDimensionError : public ENeuralError {
public:
    using ENeuralError::ENeuralError;
};

// A layer size that cannot be built.
class ENeuronCountError : public ENeuralError {
public:
    using ENeuralError::ENeuralError;
};

// The input or output units do not match the input or output fields.
class ENeuronNotEqualFieldError : public ENeuralError {
public:
    using ENeuralError::ENeuralError;
};

// Teaching was asked for without any condition that ends it.
class EBPStopCondition : public ENeuralError {
public:
    using ENeuralError::ENeuralError;
};

// A layer, unit, weight, pattern or field index outside its range.
class ENeuralRangeError : public ENeuralError {
public:
    using ENeuralError::ENeuralError;
};

// A layer taken over from an object of another class.
class EInvalidCast : public EKestrovaError {
public:
    EInvalidCast() : EKestrovaError("Invalid class typecast") {}
};

namespace neural_msg {

inline constexpr const char* WeightIndex = "Wrong weight number %d";
inline constexpr const char* LayerIndex = "Wrong layer number %d";
inline constexpr const char* NeuronIndex = "Wrong neuron number %d";
inline constexpr const char* PatternIndex = "Pattern index out of bounds %d";
inline constexpr const char* NeuronCount = "Wrong number of neurons";
inline constexpr const char* InputVectorDim = "Wrong size of the input vector";
inline constexpr const char* OutputVectorDim = "Wrong size of the output vector";
inline constexpr const char* InputNeuronCount = "Wrong number of input neurons";
inline constexpr const char* InputFieldCount = "Wrong number of input fields";
inline constexpr const char* OutputFieldCount = "Wrong number of output fields";
inline constexpr const char* NoStopCondition = "No condition is set to stop the teaching";
inline constexpr const char* FieldType = "There is no field type %d";
inline constexpr const char* NormType = "There is no normalization type %d";
inline constexpr const char* NotANumber = "Error: the expression %s cannot be converted to a number";
inline constexpr const char* NetworkFileName = "Wrong file name %s";
inline constexpr const char* FieldsCountQuestion1 =
    "The number of fields in the data file does not match AvailableFieldsCount";
inline constexpr const char* FieldsCountQuestion2 = "Set the new value AvailableFieldsCount = ";
// Texts of our own for the cases the engine refuses rather than crash on.
inline constexpr const char* FieldCountLimit = "Wrong number of fields %d";
inline constexpr const char* LayerCountLimit = "Wrong number of layers %d";
inline constexpr const char* NoPatterns = "No patterns to teach";
inline constexpr const char* NotInitialised = "The network is not initialised";
// The texts of floating-point failures.
inline constexpr const char* ZeroDivide = "Floating point division by zero";
inline constexpr const char* InvalidOp = "Invalid floating point operation";

} // namespace neural_msg

// The message with its %d replaced by the number.
std::string NeuralMessage(const char* text, long long number);
// The message with its %s replaced by the text.
std::string NeuralMessage(const char* text, const std::string& name);

} // namespace kestrova
