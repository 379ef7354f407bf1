// Fuzzes the network-file reader with the teaching-sample file it names. The input is the
// network file, optionally followed by a line "--sample--" and the content of "sample.txt"
// beside it. Reading, computing the network read, and teaching on from its weights for a few
// epochs either work or end with a program error.
#include "FuzzSupport.h"

#include "base/ScriptedPrompt.h"
#include "neural/NeuralNetExtended.h"

using kestrova::fuzz::Try;

namespace {

constexpr std::string_view SampleMarker = "\n--sample--\n";

long long WeightCount(const kestrova::TNeuralNetExtended& net) {
    long long weights = 0;
    for (int a = 1; a < net.LayerCount(); ++a)
        weights +=
            static_cast<long long>(net.Layers(a).NeuronCount()) * (net.Layers(a - 1).NeuronCount() + 1);
    return weights;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    std::string_view text = fuzz::Bytes(data, size);
    const std::size_t marker = text.find(SampleMarker);
    if (marker != std::string_view::npos) {
        fuzz::WriteFile("sample.txt", text.substr(marker + SampleMarker.size()));
        text = text.substr(0, marker);
    } else {
        fuzz::RemoveFile("sample.txt");
    }
    const std::string path = fuzz::WriteFile("network.ini", text);

    TScriptedPrompt prompt;
    prompt.Answers.push_back(size % 2 ? TMsgResult::Yes : TMsgResult::No);
    TNeuralNetExtended net;
    if (!Try([&] { net.ReadNetworkFile(path); })) return 0;
    const bool sampleRead = Try([&] { net.LoadSourceFile(); });

    if (net.LayerCount() == 0) return 0;
    TVectorFloat inputs(static_cast<std::size_t>(net.InputCount()), 0.5);
    Try([&] { net.Compute(inputs); });
    for (int i = 0; i < net.OutputCount(); ++i)
        (void)net.UnitOutput(i);

    if (!sampleRead || WeightCount(net) > 10000) return 0;
    net.SetEpoch(true);
    net.SetEpochCount(3);
    net.SetStopTeach(false);
    net.SetContinueTeach(true);
    if (!Try([&] { net.TeachFromFields(); })) return 0;
    TVectorFloat raw(static_cast<std::size_t>(net.InputFieldCount()), 1.0);
    if (Try([&] { net.NormalizeAndCompute(raw); }))
        for (int i = 0; i < net.OutputCount(); ++i)
            Try([&] { (void)net.Output(i); });
    return 0;
}
