/*
 * Turns a table of fields read from a sample text (a header of names, then one line per row) into
 * the back-propagation network's patterns and back. LoadSourceText sizes and fills the fields.
 * PreparePatternsFromFields normalises them, gives the first UseForTeach percent of rows to
 * teaching and the rest to testing, copies fields into input or output columns by type, and
 * records the field behind each unit in two index maps. NormalizeAndCompute and GetOutput scale
 * through those maps, so they need that preparation first. DoEpochPassed turns the enabled limits
 * into a stop request.
 */
#include "neural/NeuralNetExtended.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "neural/NeuralErrors.h"
#include "neural/NeuralLimits.h"
#include "neural/SampleFile.h"

#include <typeinfo>

namespace kestrova {

// Nearest integer, ties to even, for the non-negative numerators and positive denominators passed
// here. 25 rows at 70 percent give 17.5, and 17 is odd, so 18; 5 rows at 50 percent give 2.5, so
// 2.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    const std::int64_t twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
    return quotient;
}

TNeuralNetExtended::TNeuralNetExtended() {
    TNeuralNetExtended::SetDefaults();
}

TNeuralNetExtended::~TNeuralNetExtended() = default;

// No stop condition is on by default, so DoBeforeTeach refuses to teach until an error limit or
// Epoch is enabled.
void TNeuralNetExtended::SetDefaults() {
    TNeuralNetBP::SetDefaults();
    SetEpoch(false);
    SetIdentError(0.05);
    MaxTeachError_ = false;
    MaxTeachErrorValue_ = 0.05;
    MaxTestError_ = false;
    MaxTestErrorValue_ = 0.05;
    MidTestError_ = false;
    MidTestErrorValue_ = 0.05;
    MidTeachError_ = false;
    MidTeachErrorValue_ = 0.05;
    FieldsLoaded_ = false;
    TeachIdent_ = false;
    TeachIdentCount_ = 100;
    TestAsValid_ = false;
    TestIdent_ = false;
    TestIdentCount_ = 100;
    UseForTeach_ = 100;
}

void TNeuralNetExtended::SetTeachIdentCount(int value) {
    TeachIdentCount_ = (value <= 0 || value > 100) ? 100 : value;
}

void TNeuralNetExtended::SetUseForTeach(int value) {
    UseForTeach_ = (value <= 0 || value > 100) ? 100 : value;
}

// --- fields ----------------------------------------------------------------------------------

TNeuroField& TNeuralNetExtended::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) throw EListError(index);
    return *Fields_[static_cast<std::size_t>(index)];
}

// A count over the limit throws before the old fields go. Otherwise every field is replaced by a
// new one, even when the count is unchanged.
void TNeuralNetExtended::SetFieldCount(int count) {
    if (count < 0) count = 0;
    if (count > neural_limits::MaxFieldCount)
        throw ENeuralRangeError(NeuralMessage(neural_msg::FieldCountLimit, count));
    Fields_.clear();
    for (int i = 0; i < count; ++i)
        Fields_.push_back(std::make_unique<TNeuroField>());
}

int TNeuralNetExtended::InputFieldCount() const {
    int count = 0;
    for (const auto& f : Fields_)
        count += f->FieldType() == ftInput;
    return count;
}

int TNeuralNetExtended::OutputFieldCount() const {
    int count = 0;
    for (const auto& f : Fields_)
        count += f->FieldType() == ftOutput;
    return count;
}

namespace {

int& MapEntry(TVectorInt& map, int i) {
    if (i < 0 || i >= static_cast<int>(map.size())) throw EListError(i);
    return map[static_cast<std::size_t>(i)];
}

// Existing entries stay and new ones are 0; the bound is a layer's unit count, since each entry
// serves one unit.
void ResizeMap(TVectorInt& map, int count) {
    if (count < 0) count = 0;
    if (count > neural_limits::MaxNeuronsInLayer) throw ENeuronCountError(neural_msg::NeuronCount);
    map.resize(static_cast<std::size_t>(count), 0);
}

} // namespace

int TNeuralNetExtended::InputFieldIndex(int i) const {
    return MapEntry(const_cast<TVectorInt&>(InputFieldIndex_), i);
}

int TNeuralNetExtended::OutputFieldIndex(int i) const {
    return MapEntry(const_cast<TVectorInt&>(OutputFieldIndex_), i);
}

void TNeuralNetExtended::SetInputFieldIndex(int i, int field) {
    MapEntry(InputFieldIndex_, i) = field;
}

void TNeuralNetExtended::SetOutputFieldIndex(int i, int field) {
    MapEntry(OutputFieldIndex_, i) = field;
}

void TNeuralNetExtended::SetInputFieldIndexCount(int count) {
    ResizeMap(InputFieldIndex_, count);
}

void TNeuralNetExtended::SetOutputFieldIndexCount(int count) {
    ResizeMap(OutputFieldIndex_, count);
}

// --- sample file -----------------------------------------------------------------------------

int TNeuralNetExtended::TeachRowsOf(int rows) const {
    // Widened so that rows times the percentage cannot overflow int.
    return static_cast<int>(RoundHalfEven(static_cast<std::int64_t>(rows) * UseForTeach_, 100));
}

void TNeuralNetExtended::LoadSourceFile() {
    LoadSourceText(ReadSampleFile(SourceFileName_));
}

void TNeuralNetExtended::LoadSourceText(std::string_view text) {
    std::vector<std::string_view> lines = SplitSampleLines(text);
    if (lines.empty()) lines.emplace_back(); // an empty file: a header without names, no rows

    // New fields follow the header's column count. Once fields are loaded, a different count is
    // put to the user, and on No the present fields stay.
    const int columns = TNeuroDataSource::CountColumns(lines[0]);
    if (FieldsLoaded_) {
        if (columns != FieldCount()) {
            const std::string question = std::string(neural_msg::FieldsCountQuestion1) + "\r" +
                                         neural_msg::FieldsCountQuestion2 + FormatInt(columns);
            if (AskYesNo("Confirm", question, TMsgIcon::Question)) SetFieldCount(columns);
        }
    } else {
        SetFieldCount(columns);
    }
    TNeuroDataSource::ParseHeader(Fields_, lines[0]);

    const int rows = static_cast<int>(lines.size()) - 1;
    // At least one field is counted, so a header without names still bounds the rows.
    if (static_cast<std::int64_t>(rows) * std::max(FieldCount(), 1) > neural_limits::MaxSampleCells)
        throw ENeuralRangeError(NeuralMessage(neural_msg::PatternIndex, rows));
    if (UseForTeach_ == 100) {
        SetPatternCount(rows);
    } else {
        SetPatternCount(TeachRowsOf(rows));
        SetTestPatternCount(rows - PatternCount());
    }
    for (auto& field : Fields_)
        field->SetValueCount(rows);

    // One row vector serves every line; column k goes to field k.
    TVectorFloat row(Fields_.size(), 0.0);
    for (int r = 0; r < rows; ++r) {
        TNeuroDataSource::ParseRow(row, lines[static_cast<std::size_t>(r) + 1]);
        for (std::size_t k = 0; k < Fields_.size(); ++k)
            Fields_[k]->Values[static_cast<std::size_t>(r)] = row[k];
    }
}

void TNeuralNetExtended::NormalizeFields() {
    for (auto& field : Fields_) {
        field->CalcMinMax();
        field->Normalize();
    }
}

// --- teaching --------------------------------------------------------------------------------

void TNeuralNetExtended::CheckFieldCounts() const {
    if (InputCount() != InputFieldCount()) throw ENeuronNotEqualFieldError(neural_msg::InputFieldCount);
    if (OutputCount() != OutputFieldCount()) throw ENeuronNotEqualFieldError(neural_msg::OutputFieldCount);
}

void TNeuralNetExtended::TeachFromFields() {
    PreparePatternsFromFields();
    Teach();
}

void TNeuralNetExtended::PreparePatternsFromFields() {
    // LoadSourceText gives every field the same value count, so the first field stands for all.
    const int rows = Fields_.empty() ? 0 : Fields_.front()->ValueCount();
    if (UseForTeach_ == 100) {
        SetPatternCount(rows);
        SetTestPatternCount(0);
    } else {
        SetPatternCount(TeachRowsOf(rows));
        SetTestPatternCount(rows - PatternCount());
    }
    // While TeachStopped is set, the fields are copied as they stand.
    if (!TeachStopped()) NormalizeFields();
    // The maps are sized before the check, so they change even when it throws.
    SetOutputFieldIndexCount(OutputFieldCount());
    SetInputFieldIndexCount(InputFieldCount());
    // The patterns are sized by the layers: fields that do not fit them are refused before the copy.
    CheckFieldCounts();

    const int teachRows = PatternCount();
    // Fields of one type fill columns in field order, with the first teachRows values going into
    // teaching rows and the rest into test rows. Fields input, output, input give InputFieldIndex
    // {0, 2} and OutputFieldIndex {1}.
    auto copyFields = [&](std::uint8_t type, TMatrixFloat& teach, TMatrixFloat& test, TVectorInt& map) {
        std::size_t j = 0;
        for (std::size_t i = 0; i < Fields_.size(); ++i) {
            const TNeuroField& field = *Fields_[i];
            if (field.FieldType() != type) continue;
            for (int k = 0; k < teachRows; ++k)
                teach[static_cast<std::size_t>(k)][j] = field.Value(k);
            for (int k = teachRows; k < rows; ++k)
                test[static_cast<std::size_t>(k - teachRows)][j] = field.Value(k);
            map[j] = static_cast<int>(i);
            ++j;
        }
    };
    copyFields(ftInput, InputPatterns_, TestInputPatterns_, InputFieldIndex_);
    copyFields(ftOutput, OutputPatterns_, TestOutputPatterns_, OutputFieldIndex_);
}

// The per-pattern steps are inherited unchanged.
bool TNeuralNetExtended::OwnTeachingSteps() const {
    return typeid(*this) == typeid(TNeuralNetExtended);
}

// TeachIdent or TestIdent alone is no stop condition here: an error limit or Epoch must be on.
void TNeuralNetExtended::DoBeforeTeach() {
    CheckFieldCounts();
    if (!MaxTeachError_ && !MaxTestError_ && !MidTeachError_ && !MidTestError_ && !Epoch())
        throw EBPStopCondition(neural_msg::NoStopCondition);
    TNeuralNetBP::DoBeforeTeach();
}

void TNeuralNetExtended::DoEpochPassed() {
    // Limits compare strictly and only ever set StopTeach, never clear it; the base handler runs
    // after them.
    if (MaxTeachError_ && TeachErrorMax() < MaxTeachErrorValue_) SetStopTeach(true);
    if (MidTeachError_ && TeachErrorMid() < MidTeachErrorValue_) SetStopTeach(true);
    if (MaxTestError_ && TestErrorMax() < MaxTestErrorValue_) SetStopTeach(true);
    if (MidTestError_ && TestErrorMid() < MidTestErrorValue_) SetStopTeach(true);
    // A share of no patterns is no share at all: without rows the condition never holds.
    if (TeachIdent_ && PatternCount() > 0 &&
        RoundHalfEven(static_cast<std::int64_t>(TeachIdentified()) * 100, PatternCount()) >= TeachIdentCount_)
        SetStopTeach(true);
    if (TestIdent_ && TestPatternCount() > 0 &&
        RoundHalfEven(static_cast<std::int64_t>(TestIdentified()) * 100, TestPatternCount()) >=
            TestIdentCount_)
        SetStopTeach(true);
    TNeuralNetBP::DoEpochPassed();
}

// --- computing -------------------------------------------------------------------------------

void TNeuralNetExtended::NormalizeAndCompute(const TVectorFloat& inputs) {
    // Every input is scaled by its mapped field into a temporary first, so a bad length, map or
    // field index throws before any input unit changes. Propagate then runs directly, not through
    // Compute.
    const int n = InputCount();
    if (static_cast<int>(inputs.size()) != n) throw EInOutDimensionError(neural_msg::InputNeuronCount);
    if (static_cast<int>(InputFieldIndex_.size()) < n)
        throw ENeuronNotEqualFieldError(neural_msg::InputFieldCount);
    TVectorFloat normalised(inputs.size());
    for (int i = 0; i < n; ++i) {
        const int field = InputFieldIndex_[static_cast<std::size_t>(i)];
        if (field < 0 || field >= FieldCount()) throw ENeuronNotEqualFieldError(neural_msg::InputFieldCount);
        normalised[static_cast<std::size_t>(i)] =
            Fields_[static_cast<std::size_t>(field)]->NormalizeValue(inputs[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < n; ++i)
        Layers(0).Neurons(i).Output = normalised[static_cast<std::size_t>(i)];
    Propagate();
}

// The unit's value is read first, which rejects an index outside the last layer; it is then
// unscaled by the field mapped to that output unit.
double TNeuralNetExtended::GetOutput(int index) const {
    const double y = UnitOutput(index);
    if (index >= static_cast<int>(OutputFieldIndex_.size()))
        throw ENeuronNotEqualFieldError(neural_msg::OutputFieldCount);
    const int field = OutputFieldIndex_[static_cast<std::size_t>(index)];
    if (field < 0 || field >= FieldCount()) throw ENeuronNotEqualFieldError(neural_msg::OutputFieldCount);
    return Fields_[static_cast<std::size_t>(field)]->DenormalizeValue(y);
}

} // namespace kestrova
