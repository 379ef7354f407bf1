// kestrova-cli denoise: the wavelet smoothing of a series, as the short-term signal uses it.

#include "cli/CliCommand.h"

#include "base/NumberText.h"
#include "signal/Wavelets.h"

#include <fmt/format.h>
#include <iostream>
#include <memory>

namespace kestrova::cli {

namespace {

// CLI11 fills these fields while parsing, and the runner reads them only afterwards. The series
// stays as texts, so each value is read by ParsePrice.
struct TDenoiseOptions {
    int Order = 2;
    int Levels = 2;
    std::vector<std::string> Values;
    bool Json = false;
};

// The fewest values a decomposition over levels can take: every level halves the series, and
// the last one still needs as many values as the filter (twice the order) less one.
long long FewestValues(int order, int levels) {
    // Zero levels decompose nothing, so any number of values is enough.
    if (levels <= 0) return 0;
    // The last level needs 2 * order - 1 values, and each earlier level needs twice the next
    // level's count less one. Order 2 over 2 levels gives 3, then 2 * 3 - 1 = 5. Order 10 over 30
    // levels stays near 9.7e9, well inside long long.
    long long needed = 2LL * order - 1;
    for (int level = 1; level < levels; ++level)
        needed = 2 * needed - 1;
    return needed;
}

int RunDenoise(const TDenoiseOptions& options) {
    const long long needed = FewestValues(options.Order, options.Levels);
    // A series that is too short is refused before any value is parsed, as a CLI11 ValidationError
    // naming --levels. For example: "2 levels of order 2 need at least 5 values; 3 were given".
    if (static_cast<long long>(options.Values.size()) < needed)
        throw CLI::ValidationError(
            "--levels",
            fmt::format("{} level{} of order {} need{} at least {} values; {} {} given", options.Levels,
                        options.Levels == 1 ? "" : "s", options.Order, options.Levels == 1 ? "s" : "", needed,
                        options.Values.size(), options.Values.size() == 1 ? "was" : "were"));
    TVector signal;
    signal.reserve(options.Values.size());
    for (const auto& text : options.Values)
        signal.push_back(ParsePrice(text));
    // The smoothed series comes from denoising the decomposition.
    TDecomposition decomposition = Decompose(signal, options.Order, options.Levels);
    TVector smooth = Denoise(decomposition);
    if (options.Json) {
        PrintJson({{"series", smooth}});
    } else {
        std::cout << "#\tvalue\tsmoothed\n";
        // Rows are numbered from 1, showing each value as typed next to its smoothed value with 8
        // decimals.
        for (std::size_t i = 0; i < smooth.size(); ++i)
            std::cout << (i + 1) << "\t" << FormatGeneral(signal[i]) << "\t" << FormatFixed(smooth[i], 8)
                      << "\n";
    }
    return ExitOk;
}

const TCommandRegistrar
    registrar("denoise", "Smooth a series with the Daubechies wavelet of an order over levels",
              [](CLI::App& sub) -> TCommandRunner {
                  // The options live in a shared_ptr because CLI11 writes into the fields bound
                  // here, after this setup lambda has returned. The runner keeps the same object
                  // alive through its captured pointer.
                  auto options = std::make_shared<TDenoiseOptions>();
                  sub.add_option("--order", options->Order, "wavelet order 1..10")
                      ->required()
                      ->check(CLI::Range(1, 10));
                  sub.add_option("--levels", options->Levels, "decomposition levels 0..30")
                      ->required()
                      ->check(CLI::Range(0, 30));
                  sub.add_flag("--json", options->Json, "print one JSON object");
                  sub.add_option("values", options->Values, "the series, oldest first")->required();
                  return [options] { return RunDenoise(*options); };
              });

} // namespace

} // namespace kestrova::cli
