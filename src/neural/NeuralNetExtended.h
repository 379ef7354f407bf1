// The network the program teaches its signals with: a back-propagation network that loads a
// teaching-sample file into fields, normalises them, splits the rows into teaching and test
// patterns, teaches under stop conditions on the errors, and answers in the units of its
// output fields. It can also take all of that, and trained weights, from a network file.
#pragma once

#include "neural/NeuralNetBP.h"
#include "neural/NeuroDataSource.h"
#include "neural/NeuroField.h"

#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

class TIniFile;

class TNeuralNetExtended : public TNeuralNetBP {
public:
    TNeuralNetExtended();
    ~TNeuralNetExtended() override;

    // --- fields ----------------------------------------------------------------------------
    // Index outside the fields: EListError.
    TNeuroField& Fields(int index) const;
    int FieldCount() const { return static_cast<int>(Fields_.size()); }
    // Replaces the fields by count new ones (a negative count gives none; beyond the engine's
    // bound: ENeuralRangeError). References taken before are no longer valid.
    void SetFieldCount(int count);
    int InputFieldCount() const;
    int OutputFieldCount() const;
    bool FieldsLoaded() const { return FieldsLoaded_; }

    // For input (output) unit i, the index of its field.
    int InputFieldIndex(int i) const;
    int OutputFieldIndex(int i) const;
    void SetInputFieldIndex(int i, int field);
    void SetOutputFieldIndex(int i, int field);
    void SetInputFieldIndexCount(int count);
    void SetOutputFieldIndexCount(int count);
    int InputFieldIndexCount() const { return static_cast<int>(InputFieldIndex_.size()); }
    int OutputFieldIndexCount() const { return static_cast<int>(OutputFieldIndex_.size()); }

    // --- sample file, patterns, teaching ---------------------------------------------------
    // Reads SourceFileName into the fields. When the fields came from a network file and the
    // column count differs, asks the user whether to replace them.
    void LoadSourceFile();
    // The same for a teaching sample already in memory.
    void LoadSourceText(std::string_view text);
    // CalcMinMax, then Normalize, for every field in order.
    void NormalizeFields();
    // Builds the teaching and test patterns from the fields and teaches.
    void TeachFromFields();
    // TeachFromFields up to the teaching, for a network that is then taught with others
    // (TeachTogether).
    void PreparePatternsFromFields();
    // One raw value per input field, in input-field order: normalises them by their fields'
    // rules and computes the network.
    void NormalizeAndCompute(const TVectorFloat& inputs);
    // Output unit index, back in the units of its field.
    double GetOutput(int index) const override;

    // --- network file ----------------------------------------------------------------------
    const std::string& FileName() const { return FileName_; }
    // Reads the network file (ReadNetworkFile), then its teaching-sample file (LoadSourceFile).
    void SetFileName(const std::string& value);
    // The reading part of SetFileName: opens the file and reads its four sections. A file that
    // exists but cannot be read raises EInOutError "Wrong file name %s".
    void ReadNetworkFile(const std::string& value);
    void ReadSampleSettings();
    void ReadFieldSettings();
    void ReadTeachSettings();
    void ReadNetwork();

    // --- properties ------------------------------------------------------------------------
    const std::string& SourceFileName() const { return SourceFileName_; }
    void SetSourceFileName(const std::string& value) { SourceFileName_ = value; }
    bool MaxTeachError() const { return MaxTeachError_; }
    void SetMaxTeachError(bool value) { MaxTeachError_ = value; }
    double MaxTeachErrorValue() const { return MaxTeachErrorValue_; }
    void SetMaxTeachErrorValue(double value) { MaxTeachErrorValue_ = value; }
    bool MaxTestError() const { return MaxTestError_; }
    void SetMaxTestError(bool value) { MaxTestError_ = value; }
    double MaxTestErrorValue() const { return MaxTestErrorValue_; }
    void SetMaxTestErrorValue(double value) { MaxTestErrorValue_ = value; }
    bool MidTeachError() const { return MidTeachError_; }
    void SetMidTeachError(bool value) { MidTeachError_ = value; }
    double MidTeachErrorValue() const { return MidTeachErrorValue_; }
    void SetMidTeachErrorValue(double value) { MidTeachErrorValue_ = value; }
    bool MidTestError() const { return MidTestError_; }
    void SetMidTestError(bool value) { MidTestError_ = value; }
    double MidTestErrorValue() const { return MidTestErrorValue_; }
    void SetMidTestErrorValue(double value) { MidTestErrorValue_ = value; }
    bool TestAsValid() const { return TestAsValid_; }
    void SetTestAsValid(bool value) { TestAsValid_ = value; }
    bool TeachIdent() const { return TeachIdent_; }
    void SetTeachIdent(bool value) { TeachIdent_ = value; }
    int TeachIdentCount() const { return TeachIdentCount_; }
    void SetTeachIdentCount(int value); // outside 1..100 gives 100
    bool TestIdent() const { return TestIdent_; }
    void SetTestIdent(bool value) { TestIdent_ = value; }
    int TestIdentCount() const { return TestIdentCount_; }
    void SetTestIdentCount(int value) { TestIdentCount_ = value; }
    int UseForTeach() const { return UseForTeach_; }
    void SetUseForTeach(int value); // outside 1..100 gives 100
    // True when no stop condition on the errors or on the patterns recognised is set: the
    // teaching then runs every epoch (unless an event stops it).
    bool StopsOnlyAtEpochCount() const {
        return !MaxTeachError_ && !MaxTestError_ && !MidTeachError_ && !MidTestError_ && !TeachIdent_ &&
               !TestIdent_;
    }

protected:
    void SetDefaults() override;
    void DoBeforeTeach() override;
    void DoEpochPassed() override;
    bool OwnTeachingSteps() const override;

private:
    // Teaching rows out of rows, for UseForTeach below 100.
    int TeachRowsOf(int rows) const;
    void CheckFieldCounts() const;

    std::string SourceFileName_;
    std::string FileName_;
    std::unique_ptr<TIniFile> IniFile_;
    TNeuroFields Fields_;
    bool MaxTeachError_ = false;
    double MaxTeachErrorValue_ = 0.05;
    bool MaxTestError_ = false;
    double MaxTestErrorValue_ = 0.05;
    bool MidTeachError_ = false;
    double MidTeachErrorValue_ = 0.05;
    bool MidTestError_ = false;
    double MidTestErrorValue_ = 0.05;
    bool FieldsLoaded_ = false;
    bool TestAsValid_ = false;
    bool TeachIdent_ = false;
    int TeachIdentCount_ = 100;
    bool TestIdent_ = false;
    int TestIdentCount_ = 100;
    int UseForTeach_ = 100;
    TVectorInt OutputFieldIndex_;
    TVectorInt InputFieldIndex_;
};

// numerator / denominator (denominator > 0) rounded to the nearest whole number, a half to the
// even neighbour: 250 / 100 gives 2, 350 / 100 gives 4.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator);

} // namespace kestrova
