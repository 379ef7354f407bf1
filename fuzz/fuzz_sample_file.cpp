// Fuzzes the teaching-sample reader: the bytes are a sample file that an extended network
// loads into its fields. A file that loads is then taught for a few epochs with the last field
// as the output, as the signal calculation does with its own files, and the network is asked
// for the first row. Each step either works or ends with a program error.
#include "FuzzSupport.h"

#include "base/ScriptedPrompt.h"
#include "neural/NeuralNetExtended.h"

using kestrova::fuzz::Try;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string path = fuzz::WriteFile("1.txt", fuzz::Bytes(data, size));
    TScriptedPrompt prompt;
    TNeuralNetExtended net;
    net.SetSourceFileName(path);
    if (!Try([&] { net.LoadSourceFile(); })) return 0;

    const int fields = net.FieldCount();
    if (fields < 2 || fields > 64 || net.Fields(0).ValueCount() == 0) return 0;
    // The field's normalisation comes from the size, so that every rule gets its turn.
    const std::uint8_t norm = static_cast<std::uint8_t>(size % 4);
    for (int i = 0; i < fields; ++i) {
        net.Fields(i).SetFieldType(i + 1 == fields ? ftOutput : ftInput);
        net.Fields(i).SetNormType(norm);
        net.Fields(i).Alpha = 0.01;
    }
    const std::vector<double> firstRow = [&] {
        std::vector<double> row;
        for (int i = 0; i + 1 < fields; ++i)
            row.push_back(net.Fields(i).Value(0));
        return row;
    }();
    net.ClearNetwork();
    net.AddLayer(fields - 1);
    net.AddLayer(4);
    net.AddLayer(1);
    net.SetEpoch(true);
    net.SetEpochCount(3);
    net.SetStopTeach(false);
    net.SetContinueTeach(false);
    if (!Try([&] { net.TeachFromFields(); })) return 0;
    if (Try([&] { net.NormalizeAndCompute(firstRow); })) Try([&] { (void)net.Output(0); });
    return 0;
}
