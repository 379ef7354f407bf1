// The extended network: loading a teaching-sample file into fields, the split of the rows, the
// checks before teaching, the stop conditions, outputs in the units of their fields, and a
// whole teaching run the way the program's Calculate drives it.
#include "neural/NeuralNetExtended.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "neural/NeuralErrors.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::TTempDir;

namespace {

// A sample file of windows over a series: four inputs and the next value, as Calculate writes it.
std::string WindowSample(const TVectorFloat& series) {
    // Five tab-separated columns with CRLF line ends; each row is four consecutive values and the
    // next one, so a series of 10 gives 10 - 4 = 6 rows.
    std::string text = "s1\ts2\ts3\ts4\tres\r\n";
    for (std::size_t i = 0; i + 4 < series.size(); ++i) {
        for (std::size_t k = 0; k < 5; ++k)
            text += FormatFixed(series[i + k], 5) + (k < 4 ? "\t" : "\r\n");
    }
    return text;
}

// Rows r = 0 .. rows-1 of "r<TAB>2r<TAB>r%3".
std::string CountingSample(int rows) {
    // LF line ends, unlike WindowSample; row 4, for example, is "4\t8\t1".
    std::string text = "a\tb\tc\n";
    for (int r = 0; r < rows; ++r)
        text += FormatInt(r) + "\t" + FormatInt(2 * r) + "\t" + FormatInt(r % 3) + "\n";
    return text;
}

void ProgramLayers(TNeuralNetExtended& net, std::initializer_list<int> counts) {
    // Clearing first removes the default "0" line, so the network gets exactly the given layers,
    // and each AddLayer rebuilds while AutoInit is on.
    net.ClearNetwork();
    for (int n : counts)
        net.AddLayer(n);
}

// Loads a window sample and sets the fields up as Calculate does.
void LoadWindows(TNeuralNetExtended& net, const TTempDir& dir, const TVectorFloat& series) {
    net.SetSourceFileName(dir.Write("1.txt", WindowSample(series)));
    net.LoadSourceFile();
    // Column 4 ("res") becomes the single output field; the other four keep their loaded type and
    // act as inputs.
    net.Fields(4).SetFieldType(ftOutput);
    for (int i = 0; i < 5; ++i) {
        net.Fields(i).Alpha = 0.01;
        net.Fields(i).SetNormType(ntLogistic);
    }
}

} // namespace

TEST(NeuralNetExtended, ClassDefaults) {
    TNeuralNetExtended net;
    // The extended network changes two base defaults: Epoch is off and IdentError is 0.05.
    EXPECT_FALSE(net.Epoch());
    EXPECT_EQ(net.EpochCount(), 10000);
    EXPECT_DOUBLE_EQ(net.IdentError(), 0.05);
    EXPECT_FALSE(net.MaxTeachError() || net.MaxTestError() || net.MidTeachError() || net.MidTestError());
    for (double v : {net.MaxTeachErrorValue(), net.MaxTestErrorValue(), net.MidTeachErrorValue(),
                     net.MidTestErrorValue()})
        EXPECT_DOUBLE_EQ(v, 0.05);
    EXPECT_FALSE(net.TeachIdent() || net.TestIdent() || net.TestAsValid() || net.FieldsLoaded());
    EXPECT_EQ(net.TeachIdentCount(), 100);
    EXPECT_EQ(net.TestIdentCount(), 100);
    EXPECT_EQ(net.UseForTeach(), 100);
    EXPECT_EQ(net.FieldCount(), 0);
    EXPECT_EQ(net.FileName(), "");

    // A refused UseForTeach value (0 or 101) leaves the default 100; 35 is within range and taken.
    net.SetUseForTeach(0);
    EXPECT_EQ(net.UseForTeach(), 100);
    net.SetUseForTeach(101);
    EXPECT_EQ(net.UseForTeach(), 100);
    net.SetUseForTeach(35);
    EXPECT_EQ(net.UseForTeach(), 35);
    // A negative TeachIdentCount leaves the default, while a TestIdentCount of 0 is accepted.
    net.SetTeachIdentCount(-5);
    EXPECT_EQ(net.TeachIdentCount(), 100);
    net.SetTestIdentCount(0);
    EXPECT_EQ(net.TestIdentCount(), 0);
}

TEST(NeuralNetExtended, LoadSourceFileMakesOneFieldPerColumn) {
    TTempDir dir;
    TNeuralNetExtended net;
    // The sample mixes CRLF, LF and CR line ends, and all three end a row, giving three rows. The
    // header's "close price" loses its space.
    net.SetSourceFileName(dir.Write("s.txt", "s1\ts2\tclose price\r\n1.5\t2\t3\n4\t5\r6\t7.25\t8\r\n"));
    net.LoadSourceFile();
    ASSERT_EQ(net.FieldCount(), 3);
    EXPECT_EQ(net.Fields(2).FieldName, "closeprice");
    EXPECT_EQ(net.Fields(0).Values, (TVectorFloat{1.5, 4, 6}));
    EXPECT_EQ(net.Fields(1).Values, (TVectorFloat{2, 5, 7.25}));
    EXPECT_EQ(net.Fields(2).Values, (TVectorFloat{3, 3, 8})); // a short row repeats the row before
    // With UseForTeach at 100, all three rows become teaching patterns.
    EXPECT_EQ(net.PatternCount(), 3);
    EXPECT_THROW(net.Fields(3), EListError);
}

TEST(NeuralNetExtended, UseForTeachSplitsRowsRoundingHalvesToEven) {
    struct Case {
        int rows, useForTeach, teach, test;
    };
    TTempDir dir;
    // The teaching rows are rows x percent / 100 rounded half to even, and the rest are test rows.
    // For 10 rows at 25% that is 2.5, giving 2 and leaving 8; at 35% it is 3.5, giving 4. For 1
    // row at 1% it is 0.01, giving 0 teaching rows.
    for (const Case& c : {Case{7, 100, 7, 0}, Case{10, 25, 2, 8}, Case{10, 35, 4, 6}, Case{10, 15, 2, 8},
                          Case{3, 50, 2, 1}, Case{1, 1, 0, 1}}) {
        TNeuralNetExtended net;
        ProgramLayers(net, {2, 3, 1});
        net.SetUseForTeach(c.useForTeach);
        net.SetSourceFileName(dir.Write("s.txt", CountingSample(c.rows)));
        net.LoadSourceFile();
        EXPECT_EQ(net.PatternCount(), c.teach) << c.rows << " " << c.useForTeach;
        EXPECT_EQ(net.TestPatternCount(), c.test) << c.rows << " " << c.useForTeach;
    }
    EXPECT_EQ(RoundHalfEven(25, 10), 2);
    EXPECT_EQ(RoundHalfEven(35, 10), 4);
    EXPECT_EQ(RoundHalfEven(26, 10), 3);
}

TEST(NeuralNetExtended, LoadFailuresKeepWhatWasRead) {
    TTempDir dir;
    TNeuralNetExtended net;
    net.SetSourceFileName(dir.File("missing.txt"));
    try {
        net.LoadSourceFile();
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    // A directory path is refused as an I/O error, the same as a missing file.
    net.SetSourceFileName(dir.Path());
    EXPECT_THROW(net.LoadSourceFile(), EInOutError);

    net.SetSourceFileName(dir.Write("bad.txt", "a\tb\n1\t2\n3\tx\n5\t6\n"));
    try {
        net.LoadSourceFile();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Error: the expression x cannot be converted to a number");
    }
    // The header had already been read, so the field names are kept after the failure.
    EXPECT_EQ(net.Fields(1).FieldName, "b");
    // Field 0 keeps a slot for each of the three rows. Only row 0 was stored: even the 3 in the
    // failing row is not kept, and the later row stays 0.
    EXPECT_EQ(net.Fields(0).Values, (TVectorFloat{1, 0, 0}));

    // A header without rows, and an empty file, give fields without values.
    net.SetSourceFileName(dir.Write("header.txt", "a\tb\r\n"));
    net.LoadSourceFile();
    EXPECT_EQ(net.FieldCount(), 2);
    EXPECT_EQ(net.Fields(0).ValueCount(), 0);
    net.SetSourceFileName(dir.Write("empty.txt", ""));
    net.LoadSourceFile();
    // An empty file still yields one field, with no values and no patterns.
    EXPECT_EQ(net.FieldCount(), 1);
    EXPECT_EQ(net.PatternCount(), 0);
}

TEST(NeuralNetExtended, ChecksBeforeTeachingComeBeforeAnyWeightChanges) {
    TTempDir dir;
    const TVectorFloat series{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    {
        TNeuralNetExtended net;
        LoadWindows(net, dir, series);
        ProgramLayers(net, {3, 4, 1});
        try {
            // Three input units against four input fields is refused before any teaching.
            net.TeachFromFields();
            FAIL();
        } catch (const ENeuronNotEqualFieldError& e) {
            EXPECT_STREQ(e.what(), "Wrong number of input fields");
        }
        ProgramLayers(net, {4, 4, 2});
        // Two output units against one output field is refused in the same way.
        EXPECT_THROW(net.TeachFromFields(), ENeuronNotEqualFieldError);
    }
    TNeuralNetExtended net;
    LoadWindows(net, dir, series);
    ProgramLayers(net, {4, 4, 4, 1});
    net.LayersBP(3).NeuronsBP(0).SetWeight(0, 0.5);
    // Epoch is off by default and no error or ident condition is set, so nothing could end the
    // run.
    try {
        net.TeachFromFields();
        FAIL();
    } catch (const EBPStopCondition& e) {
        EXPECT_STREQ(e.what(), "No condition is set to stop the teaching");
    }
    // Normalised and copied into the patterns, but not taught.
    EXPECT_DOUBLE_EQ(net.Fields(0).Values[0], 1 / (1 + std::exp(-0.01)));
    // Row 5 of series 1..10 is the window 6, 7, 8, 9 with result 10, so input column 3 holds 9
    // (0.09) and the output holds 10 (0.1).
    EXPECT_DOUBLE_EQ(net.InputPattern(5, 3), 1 / (1 + std::exp(-0.09)));
    EXPECT_DOUBLE_EQ(net.OutputPattern(5, 0), 1 / (1 + std::exp(-0.1)));
    EXPECT_EQ(net.InputFieldIndex(3), 3);
    EXPECT_EQ(net.OutputFieldIndex(0), 4);
    // The weight of 0.5 is untouched, so the refusal came before the weights were set up.
    EXPECT_DOUBLE_EQ(net.LayersBP(3).NeuronsBP(0).GetWeight(0), 0.5);

    // No rows at all: a clear refusal rather than a division by zero.
    TNeuralNetExtended empty;
    empty.SetSourceFileName(dir.Write("h.txt", "a\tb\n"));
    empty.LoadSourceFile();
    empty.Fields(1).SetFieldType(ftOutput);
    empty.SetEpoch(true);
    ProgramLayers(empty, {1, 1});
    // Epoch is on, so a stop condition exists; the refusal is only for the lack of rows.
    EXPECT_THROW(empty.TeachFromFields(), ENeuralError);
}

TEST(NeuralNetExtended, StopConditionsEndTeachingAfterTheEpochWhereTheyHold) {
    TTempDir dir;
    const TVectorFloat series{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        const char* name;
        void (*enable)(TNeuralNetExtended&);
        // Each holds test reads the statistics inside OnEpochPassed, so firstHeld marks the epoch
        // after which teaching should end.
        bool (*holds)(const TNeuralNetExtended&); // the condition, as the epoch left the statistics
        bool stops;                               // within the 30 epochs
    };
    const Case cases[] = {
        {"MaxTeachError", [](TNeuralNetExtended& n) { n.SetMaxTeachError(true); },
         [](const TNeuralNetExtended& n) { return n.TeachErrorMax() < 0.05; }, true},
        {"MidTeachError",
         [](TNeuralNetExtended& n) {
             n.SetMidTeachError(true);
             n.SetMidTeachErrorValue(0.002);
         },
         [](const TNeuralNetExtended& n) { return n.TeachErrorMid() < 0.002; }, true},
        {"MaxTestError without test rows", [](TNeuralNetExtended& n) { n.SetMaxTestError(true); },
         [](const TNeuralNetExtended&) { return true; }, true},
        {"MidTestError without test rows", [](TNeuralNetExtended& n) { n.SetMidTestError(true); },
         [](const TNeuralNetExtended&) { return true; }, true},
        {"MaxTeachError at zero never holds",
         [](TNeuralNetExtended& n) {
             n.SetMaxTeachError(true);
             n.SetMaxTeachErrorValue(0);
         },
         [](const TNeuralNetExtended&) { return false; }, false},
        {"TeachIdent",
         [](TNeuralNetExtended& n) {
             n.SetEpoch(true);
             n.SetTeachIdent(true);
             n.SetIdentError(0.01);
         },
         [](const TNeuralNetExtended& n) { return n.TeachIdentified() == n.PatternCount(); }, true},
        {"TestIdent without test rows",
         [](TNeuralNetExtended& n) {
             n.SetEpoch(true);
             n.SetTestIdent(true);
             n.SetTestIdentCount(0);
         },
         [](const TNeuralNetExtended&) { return false; }, false},
    };
    for (const Case& c : cases) {
        TNeuralNetExtended net;
        // A fixed seed makes the drawn weights, and so the epoch where each condition first holds,
        // the same on every run.
        net.Random().SetFixedSeed(4);
        LoadWindows(net, dir, series);
        ProgramLayers(net, {4, 4, 4, 1});
        net.SetEpochCount(30);
        c.enable(net);
        int epochs = 0, firstHeld = 0, after = 0;
        bool sawStop = false;
        net.OnEpochPassed = [&](TNeuralNetBP& n) {
            ++epochs;
            if (!firstHeld && c.holds(static_cast<TNeuralNetExtended&>(n))) firstHeld = epochs;
            // Records whether StopTeach was already set when the epoch's callback ran.
            sawStop = n.StopTeach();
        };
        net.OnAfterTeach = [&](TNeuralNetBP&) { ++after; };
        net.TeachFromFields();
        const bool stopped = firstHeld != 0;
        EXPECT_EQ(stopped, c.stops) << c.name;
        // Teaching ends in the very epoch where the condition first holds; without a stop it runs
        // all 30.
        EXPECT_EQ(epochs, stopped ? firstHeld : 30) << c.name;
        EXPECT_EQ(sawStop, stopped) << c.name;
        EXPECT_EQ(net.TeachStopped(), stopped) << c.name;
        // OnAfterTeach fires once after a full run, but not after a run that a condition stopped.
        EXPECT_EQ(after, stopped ? 0 : 1) << c.name;
        if (std::string(c.name).find("without test rows") != std::string::npos && stopped) {
            EXPECT_EQ(epochs, 1) << c.name;
        }
    }
}

TEST(NeuralNetExtended, ContinuingAStoppedRunKeepsTheNormalisedFields) {
    TTempDir dir;
    TNeuralNetExtended net;
    net.Random().SetFixedSeed(8);
    LoadWindows(net, dir, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ProgramLayers(net, {4, 4, 4, 1});
    net.SetEpoch(true);
    net.SetEpochCount(10);
    net.OnEpochPassed = [](TNeuralNetBP& n) {
        // Setting StopTeach from the callback ends the run after epoch 4 and marks it as stopped.
        if (n.CurrentEpoch() == 4) n.SetStopTeach(true);
    };
    net.TeachFromFields();
    ASSERT_TRUE(net.TeachStopped());
    const TVectorFloat normalised = net.Fields(0).Values;

    int epochs = 0;
    net.OnEpochPassed = [&](TNeuralNetBP&) { ++epochs; };
    net.SetStopTeach(false);
    net.SetContinueTeach(true);
    net.TeachFromFields();
    // With ContinueTeach on, the fields are not normalised a second time.
    EXPECT_EQ(net.Fields(0).Values, normalised);
    EXPECT_EQ(epochs, 7); // epoch 4 again, then 5 .. 10
    // The run resumes at epoch 4 and goes through 10; CurrentEpoch then sits one past EpochCount.
    EXPECT_EQ(net.CurrentEpoch(), 11);
}

TEST(NeuralNetExtended, OutputsComeBackInTheUnitsOfTheirField) {
    TTempDir dir;
    TNeuralNetExtended net;
    LoadWindows(net, dir, {1, 2, 3, 4, 5, 6});
    ProgramLayers(net, {4, 1});
    // Before a teaching the index maps are empty: a clear error, not a read past them.
    EXPECT_THROW(net.NormalizeAndCompute({1, 2, 3, 4}), ENeuronNotEqualFieldError);
    net.Compute({0, 0, 0, 0});
    // A plain Compute works on the network alone, but Output needs the output field map to convert
    // back.
    EXPECT_THROW(net.Output(0), ENeuronNotEqualFieldError);

    net.SetMaxTeachError(true);
    // A maximum teaching error of 1 gives teaching a stop condition, so the call fills the index
    // maps.
    net.SetMaxTeachErrorValue(1);
    net.TeachFromFields();
    TNeuronBP& unit = net.LayersBP(1).NeuronsBP(0);
    for (int j = 0; j < 5; ++j)
        unit.SetWeight(j, 0);
    net.NormalizeAndCompute({1, 2, 3, 4});
    // With all weights at zero the unit gives the logistic of 0, which is 0.5; converted back to
    // field units that is 0.
    EXPECT_DOUBLE_EQ(net.UnitOutput(0), 0.5);
    EXPECT_EQ(net.Output(0), 0);
    // Weight 4 is the extra weight after the four inputs. At ln 3 the unit gives 3/4, and the
    // inverse -ln(1/0.75 - 1)/0.01 = ln 3 / 0.01, about 109.86.
    unit.SetWeight(4, std::log(3.0));
    net.NormalizeAndCompute({1, 2, 3, 4});
    EXPECT_NEAR(net.Output(0), -std::log(1.0 / 3) / 0.01, 1e-9);
    EXPECT_NEAR(net.Output(0), 109.86, 0.01);
    EXPECT_THROW(net.NormalizeAndCompute({1, 2, 3}), EInOutDimensionError);
    EXPECT_THROW(net.Output(1), ENeuralRangeError);
}

TEST(NeuralNetExtended, TaughtOnASmoothSeriesItPredictsTheNextValue) {
    // 50 closes of a slow wave, the program's shape: 46 windows, 4-4-4-1, 10000 epochs.
    auto price = [](int i) { return 100 + 20 * std::sin(i / 8.0); };
    TVectorFloat series;
    for (int i = 0; i < 50; ++i)
        series.push_back(price(i));
    // The four latest closes form the window whose next value, price(50), the network should
    // predict.
    const TVectorFloat latest{price(46), price(47), price(48), price(49)};

    TTempDir dir;
    auto predict = [&](std::uint8_t normType) {
        TNeuralNetExtended net;
        // A fixed seed makes both trained networks repeatable, so the tolerances below hold on
        // every run.
        net.Random().SetFixedSeed(2024);
        LoadWindows(net, dir, series);
        for (int i = 0; i < 5; ++i)
            net.Fields(i).SetNormType(normType);
        ProgramLayers(net, {4, 4, 4, 1});
        // Epoch on and no error condition set, so all 10000 epochs run and CurrentEpoch ends at
        // 10001.
        net.SetEpoch(true);
        net.TeachFromFields();
        EXPECT_EQ(net.CurrentEpoch(), 10001);
        net.NormalizeAndCompute(latest);
        return net.Output(0);
    };
    // Scaled to the range of each column the wave is learnt closely (the range is 40 wide).
    EXPECT_NEAR(predict(ntMinMax), price(50), 0.5);
    // The program's own setting squeezes prices into a narrow band around 0.73 and learns less
    // of the shape, but stays in the neighbourhood of the next value.
    EXPECT_NEAR(predict(ntLogistic), price(50), 5.0);
}
