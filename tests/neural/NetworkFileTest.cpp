// Reading a network from a network file: settings, fields, layers and weights, the sample file
// it names, the question when that file has another column count, and the errors that end
// the reading where they occur, bounded ones included.
#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "neural/NeuralErrors.h"
#include "neural/NeuralNetExtended.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::TTempDir;

namespace {

double Logistic(double alpha, double s) {
    return 1 / (1 + std::exp(-alpha * s));
}

// Reads the file and returns the message of the error that ended the reading ("" when none).
std::string ReadError(TNeuralNetExtended& net, const std::string& path) {
    try {
        net.SetFileName(path);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(NetworkFile, NetworkSectionAloneGivesTheWeightsButNoSampleFile) {
    TNeuralNetExtended net;
    // The sample file name is empty, so loading it fails after the network was read.
    EXPECT_EQ(ReadError(net, DataFile("neural_two_inputs.ini")), "File not found");
    EXPECT_EQ(net.FileName(), DataFile("neural_two_inputs.ini"));
    EXPECT_TRUE(net.FieldsLoaded());
    EXPECT_EQ(net.FieldCount(), 1);
    ASSERT_EQ(net.LayerCount(), 2);
    EXPECT_EQ(net.LayersBP(1).NeuronsBP(0).Weights(), (TVectorFloat{0.5, -0.25, 0.1}));
    net.Compute({1, 1});
    EXPECT_NEAR(net.UnitOutput(0), 0.5866, 1e-4);
    EXPECT_DOUBLE_EQ(net.UnitOutput(0), Logistic(1, 0.35));
}

TEST(NetworkFile, EverySectionIsReadWithItsDefaultsAndClamps) {
    TNeuralNetExtended net;
    net.SetFileName(DataFile("neural_wave.ini"));
    EXPECT_EQ(net.SourceFileName(), DataFile("neural_wave_sample.txt"));

    ASSERT_EQ(net.FieldCount(), 3);
    const TNeuroField &x1 = net.Fields(0), &x2 = net.Fields(1), &y = net.Fields(2);
    EXPECT_EQ(x1.FieldName, "x1");
    EXPECT_EQ(x1.Max, 4);
    EXPECT_EQ(x2.FieldType(), ftInput);
    EXPECT_EQ(x2.NormType(), ntGaussLogistic);
    EXPECT_EQ(x2.Mid, 2.5);
    EXPECT_EQ(x2.Disp, 1.25);
    EXPECT_EQ(y.FieldType(), ftOutput);
    EXPECT_EQ(y.Alpha, 0.5);
    EXPECT_TRUE(y.Ind);
    EXPECT_FALSE(x1.Ind);
    // The sample file beside the network file was loaded into the fields.
    EXPECT_EQ(y.Values, (TVectorFloat{0.5, 1.5, 2.5, 3}));
    EXPECT_EQ(net.PatternCount(), 4);

    EXPECT_EQ(net.UseForTeach(), 100); // 0 is out of range
    EXPECT_DOUBLE_EQ(net.IdentError(), 0.02);
    EXPECT_FALSE(net.TestAsValid());  // "True" is no integer: the default
    EXPECT_TRUE(net.Epoch());         // the flag of "Phase4"
    EXPECT_EQ(net.EpochCount(), 500); // "Epoch" of "Network" comes after "EpochC"
    EXPECT_TRUE(net.MaxTeachError());
    EXPECT_DOUBLE_EQ(net.MaxTeachErrorValue(), 0.01);
    EXPECT_DOUBLE_EQ(net.MidTestErrorValue(), 0.05);
    EXPECT_EQ(net.TeachIdentCount(), 100);
    EXPECT_EQ(net.TestIdentCount(), 0);
    EXPECT_DOUBLE_EQ(net.Alpha(), 2);
    EXPECT_DOUBLE_EQ(net.Momentum(), 0.9);  // "Miu" 1.5
    EXPECT_DOUBLE_EQ(net.TeachRate(), 0.1); // "TeachSpeed" 0
    EXPECT_TRUE(net.AutoInit());

    EXPECT_EQ(net.NeuronsInLayer().Lines(), (std::vector<std::string>{"2", "2", "1"}));
    EXPECT_EQ(net.LayersBP(1).NeuronsBP(1).Weights(), (TVectorFloat{-0.1, -0.2, -0.3}));
    net.Compute({1, 1});
    const double h0 = Logistic(2, 0.6), h1 = Logistic(2, -0.6);
    EXPECT_DOUBLE_EQ(net.UnitOutput(0), Logistic(2, 1.5 * h0 - 1.5 * h1 + 0.25));
}

TEST(NetworkFile, AnotherColumnCountInTheSampleAsksBeforeReplacingTheFields) {
    TTempDir dir;
    dir.Write("s.txt", "a\tb\tc\n1\t2\t3\n");
    const std::string path = dir.Write("n.ini", "[Phase1]\nLearnSampleFileName=s.txt\n[Phase2]\n"
                                                "AvailableFieldsCount=2\nFieldType_1=1\nMax_1=9\n");
    for (bool yes : {true, false}) {
        TScriptedPrompt prompt;
        prompt.Answers.push_back(yes ? TMsgResult::Yes : TMsgResult::No);
        TNeuralNetExtended net;
        net.SetFileName(path);
        ASSERT_EQ(prompt.Shown.size(), 1u);
        EXPECT_EQ(prompt.Shown[0].Text, "The number of fields in the data file does not match "
                                        "AvailableFieldsCount\rSet the new value AvailableFieldsCount = 3");
        EXPECT_EQ(prompt.Shown[0].Buttons, TMsgButtons::YesNo);
        if (yes) {
            ASSERT_EQ(net.FieldCount(), 3);
            EXPECT_EQ(net.Fields(1).FieldType(), ftInput); // new fields
            EXPECT_EQ(net.Fields(2).Values, TVectorFloat{3});
        } else {
            ASSERT_EQ(net.FieldCount(), 2); // kept, the third column dropped
            EXPECT_EQ(net.Fields(1).Max, 9);
            EXPECT_EQ(net.Fields(1).FieldName, "b");
            EXPECT_EQ(net.Fields(1).Values, TVectorFloat{2});
        }
    }
}

TEST(NetworkFile, AnErrorEndsTheReadingWhereItOccurs) {
    TTempDir dir;
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"[Phase2]\nAvailableFieldsCount=2\nFieldName_1=b\nFieldType_1=3\n[Phase4]\nUseForTeach=50\n",
         "There is no field type 3"},
        {"[Phase2]\nNormType_0=4\n", "There is no normalization type 4"},
        {"[Network]\nCountLayers=2\nLayer_0=3\nLayer_1=-2\n", "Wrong number of neurons"},
    };
    for (const Case& c : cases) {
        TNeuralNetExtended net;
        EXPECT_EQ(ReadError(net, dir.Write("n.ini", c.text)), c.message);
    }
    TNeuralNetExtended fields;
    ReadError(fields, dir.Write("n.ini", cases[0].text));
    EXPECT_EQ(fields.Fields(1).FieldName, "b"); // read before the error
    EXPECT_EQ(fields.UseForTeach(), 100);       // after it: not read
    EXPECT_FALSE(fields.FieldsLoaded());

    TNeuralNetExtended layers;
    ReadError(layers, dir.Write("n.ini", cases[2].text));
    EXPECT_FALSE(layers.AutoInit());
    EXPECT_EQ(layers.NeuronsInLayer().Lines(), std::vector<std::string>{"3"});

    // A type of 258 is taken as the byte 2: ignored, no error.
    TNeuralNetExtended byte;
    EXPECT_EQ(ReadError(byte, dir.Write("n.ini", "[Phase2]\nFieldType_0=258\n")), "File not found");
    EXPECT_EQ(byte.Fields(0).FieldType(), ftIgnored);
}

TEST(NetworkFile, MissingFileReadsAsDefaultsAndUnreadableFileIsRefused) {
    TTempDir dir;
    TNeuralNetExtended net;
    EXPECT_EQ(ReadError(net, dir.File("none.ini")), "File not found"); // then the empty sample name
    EXPECT_EQ(net.FieldCount(), 1);
    EXPECT_EQ(net.LayerCount(), 0);
    EXPECT_EQ(net.EpochCount(), 10000);

    try {
        net.SetFileName(dir.Path());
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Wrong file name " + dir.Path());
    }
    EXPECT_EQ(net.FileName(), dir.File("none.ini"));
}

TEST(NetworkFile, HostileSizesEndWithAnErrorInsteadOfExhaustingMemory) {
    TTempDir dir;
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"[Network]\nCountLayers=2000000000\n", "Wrong number of layers 2000000000"},
        {"[Phase2]\nAvailableFieldsCount=2000000000\n", "Wrong number of fields 2000000000"},
        {"[Network]\nCountLayers=1\nLayer_0=2000000000\n", "Wrong number of neurons"},
        {"[Network]\nCountLayers=2\nLayer_0=50000\nLayer_1=50000\n", "Wrong number of neurons"},
    };
    for (const Case& c : cases) {
        TNeuralNetExtended net;
        EXPECT_EQ(ReadError(net, dir.Write("n.ini", c.text)), c.message);
    }
    // Negative counts read as none.
    TNeuralNetExtended negative;
    ReadError(negative, dir.Write("n.ini", "[Phase2]\nAvailableFieldsCount=-5\n[Network]\nCountLayers=-1\n"));
    EXPECT_EQ(negative.FieldCount(), 0);
    EXPECT_EQ(negative.LayerCount(), 0);

    // A sample file with more columns than the engine takes.
    std::string header = "a";
    for (int i = 0; i < 1000; ++i)
        header += "\tb";
    TNeuralNetExtended wide;
    wide.SetSourceFileName(dir.Write("wide.txt", header + "\n"));
    try {
        wide.LoadSourceFile();
        FAIL();
    } catch (const ENeuralRangeError& e) {
        EXPECT_STREQ(e.what(), "Wrong number of fields 1001");
    }
    // 1000 columns and 10001 one-number rows (each repeating the row before): too many values.
    std::string tall = header.substr(0, header.size() - 2) + "\n";
    for (int r = 0; r < 10001; ++r)
        tall += "1\n";
    wide.SetSourceFileName(dir.Write("tall.txt", tall));
    try {
        wide.LoadSourceFile();
        FAIL();
    } catch (const ENeuralRangeError& e) {
        EXPECT_STREQ(e.what(), "Pattern index out of bounds 10001");
    }
    // A network file beyond 64 MiB is not read at all.
    const std::string huge = dir.Write("huge.ini", "[Network]\n");
    std::filesystem::resize_file(huge, (64u << 20) + 1);
    TNeuralNetExtended big;
    EXPECT_EQ(ReadError(big, huge), "Wrong file name " + huge);
}
