// kestrova-cli network: reads a network file (and the teaching-sample file it names) into an
// extended network and computes it for raw input values, printing the unit counts of the
// layers and the outputs of the last layer as the units give them.

#include "cli/CliCommand.h"

#include "base/NumberText.h"
#include "base/ScriptedPrompt.h"
#include "neural/NeuralNetExtended.h"

#include <iostream>
#include <memory>

namespace kestrova::cli {

namespace {

struct TNetworkOptions {
    std::string NetFile;
    std::vector<std::string> Values;
    bool Json = false;
};

int RunNetwork(const TNetworkOptions& options) {
    TVectorFloat inputs;
    inputs.reserve(options.Values.size());
    for (const auto& text : options.Values)
        inputs.push_back(ParsePrice(text));

    // No one to ask: a column-count question is answered No, and said so.
    TScriptedPrompt prompt;
    TNeuralNetExtended net;
    net.ReadNetworkFile(options.NetFile);
    try {
        net.LoadSourceFile();
    } catch (const std::exception& e) {
        std::cerr << "warning: " << e.what() << "\n";
    }
    for (const auto& shown : prompt.Shown)
        std::cerr << "warning: " << shown.Text << " (answered No)\n";

    net.Compute(inputs);
    std::vector<int> layers;
    for (int i = 0; i < net.LayerCount(); ++i)
        layers.push_back(net.Layers(i).NeuronCount());
    TVectorFloat outputs;
    for (int i = 0; i < net.OutputCount(); ++i)
        outputs.push_back(net.UnitOutput(i));

    if (options.Json) {
        PrintJson({{"layers", layers}, {"outputs", outputs}});
        return ExitOk;
    }
    std::cout << "layers";
    for (int count : layers)
        std::cout << "\t" << count;
    std::cout << "\n";
    for (std::size_t i = 0; i < outputs.size(); ++i)
        std::cout << "output " << i << "\t" << FormatGeneral(outputs[i]) << "\n";
    return ExitOk;
}

const TCommandRegistrar
    registrar("network", "Read a network file and compute the network for raw inputs",
              [](CLI::App& sub) -> TCommandRunner {
                  auto options = std::make_shared<TNetworkOptions>();
                  sub.add_option("netfile", options->NetFile, "the network file")->required();
                  sub.add_option("values", options->Values, "one raw value per input unit");
                  sub.add_flag("--json", options->Json, "print one JSON object");
                  return [options] { return RunNetwork(*options); };
              });

} // namespace

} // namespace kestrova::cli
