// Reading a whole network from a network file: the sample file it was taught from, its fields
// with their statistics, the teaching and stop settings, the layers and every weight. Reading
// stops at the first error; what was read before it stays in effect.
#include "neural/NeuralNetExtended.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "neural/NeuralErrors.h"
#include "neural/NeuralLimits.h"
#include "neural/SampleFile.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace kestrova {

namespace {

// A key is the prefix followed by the numbers joined with "_": Key("W_", 0, 2, 1) gives W_0_2_1.
std::string Key(const char* prefix, long long a) {
    return prefix + FormatInt(a);
}

std::string Key(const char* prefix, long long a, long long b) {
    return Key(prefix, a) + "_" + FormatInt(b);
}

std::string Key(const char* prefix, long long a, long long b, long long c) {
    return Key(prefix, a, b) + "_" + FormatInt(c);
}

// The network file as INI text. A file that does not exist reads as all defaults; one that
// exists but cannot be read (a folder, no permission, beyond the size bound) is an error.
TIniFile OpenNetworkFile(const std::string& path) {
    struct stat st {};
    // Only a failed stat with ENOENT or ENOTDIR counts as no file, and errno is looked at only
    // after stat failed; any other failure goes on to ReadWholeFile, which raises the error.
    if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return TIniFile();
    try {
        return TIniFile::Parse(ReadWholeFile(path, neural_limits::MaxNetworkFileBytes));
    } catch (const EInOutError& e) {
        // The read error keeps its code, but its text becomes "Wrong file name" with the path.
        throw EInOutError(e.Code, NeuralMessage(neural_msg::NetworkFileName, path));
    }
}

// A sample file named relative to the network file lies beside it.
std::string BesideNetworkFile(const std::string& networkFile, const std::string& name) {
    if (name.empty()) return name;
    const std::filesystem::path sample(name);
    if (sample.is_absolute()) return name;
    const auto folder = std::filesystem::path(networkFile).parent_path();
    // For a network file nets/a.net the name s.csv becomes nets/s.csv; for a.net, which has no
    // folder, the name stays s.csv.
    return folder.empty() ? name : (folder / sample).string();
}

} // namespace

void TNeuralNetExtended::SetFileName(const std::string& value) {
    // The network file is read in full, SourceFileName_ included, before LoadSourceFile runs.
    ReadNetworkFile(value);
    LoadSourceFile();
}

void TNeuralNetExtended::ReadNetworkFile(const std::string& value) {
    // Should OpenNetworkFile throw, IniFile_ stays empty and FileName_ keeps the former name, and
    // the Read* methods return at once on an empty IniFile_.
    IniFile_.reset();
    IniFile_ = std::make_unique<TIniFile>(OpenNetworkFile(value));
    FileName_ = value;
    // The order counts: ReadSampleSettings needs FileName_ set just above, and ReadNetwork sets
    // the epoch count after ReadTeachSettings, so Network/Epoch replaces Phase4/EpochC.
    ReadSampleSettings();
    ReadFieldSettings();
    ReadTeachSettings();
    ReadNetwork();
}

void TNeuralNetExtended::ReadSampleSettings() {
    if (!IniFile_) return;
    SourceFileName_ = BesideNetworkFile(FileName_, IniFile_->ReadString("Phase1", "LearnSampleFileName", ""));
}

void TNeuralNetExtended::ReadFieldSettings() {
    if (!IniFile_) return;
    const TIniFile& ini = *IniFile_;
    const char* section = "Phase2";
    // Without the key the count is 1; the loop then reads as many fields as FieldCount reports
    // after SetFieldCount.
    SetFieldCount(ini.ReadInteger(section, "AvailableFieldsCount", 1));
    for (int i = 0; i < FieldCount(); ++i) {
        TNeuroField& field = *Fields_[static_cast<std::size_t>(i)];
        field.FieldName = ini.ReadString(section, Key("FieldName_", i), "");
        // Both types are stored in one byte, as the file's integers are taken.
        field.SetFieldType(static_cast<std::uint8_t>(ini.ReadInteger(section, Key("FieldType_", i), 0)));
        // As with the field type just above, the cast keeps the low byte: 258 becomes 2 and -1
        // becomes 255.
        field.SetNormType(static_cast<std::uint8_t>(ini.ReadInteger(section, Key("NormType_", i), 0)));
        field.Max = ini.ReadFloat(section, Key("Max_", i), 0);
        field.Min = ini.ReadFloat(section, Key("Min_", i), 0);
        field.Mid = ini.ReadFloat(section, Key("Mid_", i), 0);
        field.Disp = ini.ReadFloat(section, Key("Disp_", i), 0);
        field.Alpha = ini.ReadFloat(section, Key("Alpha_", i), 0);
        field.Ind = ini.ReadBool(section, Key("Ind_", i), false);
    }
    // Set even when the section is missing and every field got its defaults.
    FieldsLoaded_ = true;
}

void TNeuralNetExtended::ReadTeachSettings() {
    if (!IniFile_) return;
    const TIniFile& ini = *IniFile_;
    const char* section = "Phase4";
    // Each key missing from Phase4 takes the default written beside it.
    SetUseForTeach(ini.ReadInteger(section, "UseForTeach", 100));
    SetIdentError(ini.ReadFloat(section, "IdentErr", 0.05));
    TestAsValid_ = ini.ReadBool(section, "TestAsValid", false);
    SetEpoch(ini.ReadBool(section, "Epoch", false));
    SetEpochCount(ini.ReadInteger(section, "EpochC", 10000));
    MaxTeachError_ = ini.ReadBool(section, "MaxTeachErr", false);
    MaxTeachErrorValue_ = ini.ReadFloat(section, "MaxTeachErrV", 0.05);
    MidTeachError_ = ini.ReadBool(section, "MidTeachErr", false);
    MidTeachErrorValue_ = ini.ReadFloat(section, "MidTeachErrV", 0.05);
    TeachIdent_ = ini.ReadBool(section, "TeachIdent", false);
    SetTeachIdentCount(ini.ReadInteger(section, "TeachIdentC", 100));
    MaxTestError_ = ini.ReadBool(section, "MaxTestErr", false);
    MaxTestErrorValue_ = ini.ReadFloat(section, "MaxTestErrV", 0.05);
    MidTestError_ = ini.ReadBool(section, "MidTestErr", false);
    MidTestErrorValue_ = ini.ReadFloat(section, "MidTestErrV", 0.05);
    TestIdent_ = ini.ReadBool(section, "TestIdent", false);
    TestIdentCount_ = ini.ReadInteger(section, "TestIdentC", 100);
}

void TNeuralNetExtended::ReadNetwork() {
    if (!IniFile_) return;
    const TIniFile& ini = *IniFile_;
    const char* section = "Network";
    // ClearNetwork first, so that only the layers listed in the file remain.
    ClearNetwork();
    SetAlpha(ini.ReadFloat(section, "Alpha", 1));
    SetMomentum(ini.ReadFloat(section, "Miu", 0.9));
    SetTeachRate(ini.ReadFloat(section, "TeachSpeed", 0.1));
    SetEpochCount(ini.ReadInteger(section, "Epoch", 10000));
    const int layers = ini.ReadInteger(section, "CountLayers", 0);
    // A negative count adds no layer; one above MaxLayerCount is refused before any layer is
    // added.
    if (layers > neural_limits::MaxLayerCount)
        throw ENeuralRangeError(NeuralMessage(neural_msg::LayerCountLimit, layers));
    // AutoInit is off while the layers are added one by one, and Init then builds them all at
    // once, with zeroed weights that the loop below fills.
    SetAutoInit(false);
    for (int i = 0; i < layers; ++i)
        AddLayer(ini.ReadInteger(section, Key("Layer_", i), 0));
    SetAutoInit(true);
    Init();
    for (int a = 1; a < LayerCount(); ++a) {
        const int below = Layers(a - 1).NeuronCount();
        TLayer& layer = Layers(a);
        // Weight k of unit n in layer a comes from W_<a-1>_<k>_<n>, and the extra weight at index
        // below from WT_<a-1>_<n>; a missing key gives 0. With layers of 3 and 2 units, unit 1 of
        // layer 1 reads W_0_0_1 to W_0_2_1, then WT_0_1 into index 3.
        for (int n = 0; n < layer.NeuronCount(); ++n) {
            TNeuron& unit = layer.Neurons(n);
            for (int k = 0; k < below; ++k)
                unit.SetWeight(k, ini.ReadFloat(section, Key("W_", a - 1, k, n), 0));
            unit.SetWeight(below, ini.ReadFloat(section, Key("WT_", a - 1, n), 0));
        }
    }
}

} // namespace kestrova
