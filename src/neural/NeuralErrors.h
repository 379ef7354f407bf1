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

inline constexpr const char* WeightIndex = "Неправильно указан номер веса %d";
inline constexpr const char* LayerIndex = "Неправильно указан номер слоя %d";
inline constexpr const char* NeuronIndex = "Неправильно указан номер нейрона %d";
inline constexpr const char* PatternIndex = "Выход за границы массива примеров %d";
inline constexpr const char* NeuronCount = "Неправильно указано количество нейронов";
inline constexpr const char* InputVectorDim = "Неправильно установлена размерность входного вектора";
inline constexpr const char* OutputVectorDim = "Неправильно установлена размерность выходного вектора";
inline constexpr const char* InputNeuronCount = "Неправильно установлено количество входных нейронов";
inline constexpr const char* InputFieldCount = "Неправильно установлено количество входных полей";
inline constexpr const char* OutputFieldCount = "Неправильно установлено количество выходных полей";
inline constexpr const char* NoStopCondition = "Не задано условие останова процесса обучения";
inline constexpr const char* FieldType = "Не существует типа поля %d";
inline constexpr const char* NormType = "Не существует типа нормализации %d";
inline constexpr const char* NotANumber = "Ошибка, выражение %s невозможно привести к числовому типу";
inline constexpr const char* NetworkFileName = "Неправильно указано имя файла %s";
inline constexpr const char* FieldsCountQuestion1 =
    "Количество полей в файле данных не соответствует значению AvailableFieldsCount";
inline constexpr const char* FieldsCountQuestion2 = "Установить новое значение AvailableFieldsCount = ";
// Texts of our own for the cases the engine refuses rather than crash on.
inline constexpr const char* FieldCountLimit = "Неправильно указано количество полей %d";
inline constexpr const char* LayerCountLimit = "Неправильно указано количество слоёв %d";
inline constexpr const char* NoPatterns = "Нет примеров для обучения";
inline constexpr const char* NotInitialised = "Сеть не инициализирована";
// The texts of floating-point failures.
inline constexpr const char* ZeroDivide = "Floating point division by zero";
inline constexpr const char* InvalidOp = "Invalid floating point operation";

} // namespace neural_msg

// The message with its %d replaced by the number.
std::string NeuralMessage(const char* text, long long number);
// The message with its %s replaced by the text.
std::string NeuralMessage(const char* text, const std::string& name);

} // namespace kestrova
