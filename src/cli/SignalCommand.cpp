// kestrova-cli signal: a new workspace gets its prices, its parameters as a trader would type
// them, then Calculate; both horizons are printed as JSON or as a short table.
//
// The run has three stages, each its own function: the parameters (time frame, decimals, pip
// distances), the prices (typed rows, or a file loaded as the Load command does), and the output.
// A workspace that already holds a calculated result is printed without calculating again.

#include "cli/CliCommand.h"
#include "cli/LoadFile.h"
#include "cli/OutputFile.h"
#include "cli/RunSettings.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "forms/WorkspaceLogic.h"
#include "prices/InputLimits.h"
#include "signal/ShownHorizon.h"
#include "signal/SignalScores.h"
#include "watch/SignalJson.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

namespace kestrova::cli {

namespace {

struct TSignalOptions {
    std::string Short; // ten comma-separated prices, oldest first
    std::string Long;
    TSettingFlags Typed;
    std::optional<std::uint64_t> Seed;
    bool Json = false;
    std::string File;                  // a price export or workspace file instead of typed rows
    std::optional<std::string> Column; // the answer to the column prompt of an unusual export
    std::optional<std::string> Save;   // the workspace file written after the calculation
    TPositionFlags Position;
};

std::vector<std::string> SplitPrices(const std::string& list, const char* option) {
    std::vector<std::string> texts;
    std::string_view rest = list;
    while (true) {
        const auto comma = rest.find(',');
        texts.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (texts.size() != 10)
        throw CLI::ValidationError(option, "ten comma-separated prices are needed, oldest first");
    // A price the calculation would overflow on is refused before any teaching; a text that is no
    // number is left to the workspace's own conversion error.
    for (const auto& text : texts)
        if (const auto price = TryParsePrice(text))
            if (std::string refusal = PriceRefusal(*price); !refusal.empty()) throw EKestrovaError(refusal);
    return texts;
}

void FillPrices(TWorkspaceLogic& ws, const TSignalOptions& o) {
    if (o.Short.empty()) throw CLI::RequiredError("FILE (or the typed rows --short P1,...,P10)");
    const auto shortTexts = SplitPrices(o.Short, "--short");
    for (int i = 0; i < 10; ++i)
        ws.SetPriceText(THorizon::Short, i, shortTexts[static_cast<std::size_t>(i)]);
    if (!o.Long.empty()) {
        const auto longTexts = SplitPrices(o.Long, "--long");
        for (int i = 0; i < 10; ++i)
            ws.SetPriceText(THorizon::Long, i, longTexts[static_cast<std::size_t>(i)]);
    }
}

TShownHorizon ShownHorizonOf(const TWorkspaceLogic& ws, THorizon horizon) {
    const TWorkspaceHorizon& w = ws.Horizon(horizon);
    TShownHorizon h = ShownHorizonOf(w.Kind, w.Scores, w.Texts, w.Chart);
    h.NoData = w.NoData;
    return h;
}

// The size of a position each Buy or Sell allows, when asked for.
std::optional<TPositionSize> PositionOfRun(const TWorkspaceLogic& ws, const TRunSettings& settings,
                                           const TPositionFlags& flags) {
    return PositionOf(settings, flags, TryParsePrice(ws.PriceText(THorizon::Short, PricesPerRow - 1)));
}

bool Trades(const TShownHorizon& h) {
    return !h.NoData && (h.Kind == TSignalKind::Buy || h.Kind == TSignalKind::Sell);
}

nlohmann::json HorizonWithPosition(const TShownHorizon& h, const std::optional<TPositionSize>& position) {
    nlohmann::json json = HorizonJson(h);
    if (position && Trades(h)) json["position"] = PositionJson(*position);
    return json;
}

void PrintTable(const TWorkspaceLogic& ws, const std::optional<TPositionSize>& position) {
    for (THorizon horizon : {THorizon::Short, THorizon::Long}) {
        const TShownHorizon h = ShownHorizonOf(ws, horizon);
        std::cout << (horizon == THorizon::Short ? "Short term: " : "Long term:  ");
        if (h.NoData) {
            std::cout << "no data\n";
            continue;
        }
        std::cout << SignalKindName(h.Kind) << "  (" << h.Probability << ")  predicted " << h.Predicted;
        if (!h.StopLoss.empty())
            std::cout << "  stop loss " << h.StopLoss << "  take profit " << h.TakeProfit;
        if (position && Trades(h)) std::cout << "  " << PositionLine(*position);
        std::cout << "\n";
    }
}

int RunSignal(const TSignalOptions& o) {
    if (o.Save) {
        if (*o.Save == "-")
            throw CLI::ValidationError("--save", "a workspace file is written to a file, not to -");
        CheckOutputFile(*o.Save);
    }
    CheckPositionFlags(o.Position);
    TScriptedPrompt prompt;
    TWorkspaceLogic ws;
    if (!o.File.empty() && (!o.Short.empty() || !o.Long.empty()))
        throw CLI::ValidationError("FILE", "give either FILE or typed rows (--short, --long)");
    if (o.Seed) ws.Random().SetFixedSeed(*o.Seed);
    TRunSettings settings;
    if (!o.File.empty()) {
        settings = OpenInWorkspace(ws, prompt, o.File, o.Typed, o.Column);
    } else {
        settings = TypeFlags(ws, o.Typed);
        FillPrices(ws, o);
    }
    settings.Seed = o.Seed;
    if (ws.NotCalculated()) {
        // A refusal (a distance or price out of bounds) is an error, never "no data", and comes
        // before any warning about the settings refused.
        const std::size_t shownBefore = prompt.Shown.size();
        ws.Calculate();
        ThrowMessageShown(prompt, shownBefore);
    }
    std::vector<std::string> warnings = SettingsFitWarnings(settings);
    PrintWarnings(CommandLineWarnings(settings));
    const std::optional<TPositionSize> position = PositionOfRun(ws, settings, o.Position);
    if (position && !position->Warning.empty()) {
        warnings.push_back(position->Warning);
        PrintWarnings({position->Warning});
    }
    // The results are printed even when the workspace file cannot be written at the end.
    std::optional<std::string> saveFailure;
    if (o.Save) {
        try {
            ws.WriteWorkspaceFile(*o.Save);
        } catch (const EKestrovaError& e) {
            saveFailure = WriteFailureText(e);
        }
    }
    if (o.Json) {
        PrintJson({{"settings", SettingsJson(settings)},
                   {"warnings", warnings},
                   {"short", HorizonWithPosition(ShownHorizonOf(ws, THorizon::Short), position)},
                   {"long", HorizonWithPosition(ShownHorizonOf(ws, THorizon::Long), position)}});
    } else {
        std::cout << SettingsLine(settings) << "\n";
        PrintTable(ws, position);
    }
    if (saveFailure) {
        std::cerr << *saveFailure << "\n";
        return ExitError;
    }
    return ExitOk;
}

const TCommandRegistrar registrar(
    "signal", "Calculate the short-term and long-term signals of a workspace",
    [](CLI::App& sub) -> TCommandRunner {
        auto o = std::make_shared<TSignalOptions>();
        sub.add_option("--short", o->Short, "the ten short-term prices P1,...,P10, oldest first");
        sub.add_option("--long", o->Long, "the ten long-term prices (peaks and valleys), oldest first");
        AddParameterOptions(sub, o->Typed);
        sub.add_option("--seed", o->Seed, "a fixed seed for every random draw, so that a run repeats")
            ->check(Seed());
        sub.add_flag("--json", o->Json, "print one JSON object");
        sub.add_option("file", o->File,
                       "a price export (CSV, XML, TXT) or workspace file (SAV) to load instead");
        AddColumnOption(sub, o->Column);
        AddPositionOptions(sub, o->Position);
        sub.add_option("--save", o->Save, "write the workspace to this workspace file after the calculation");
        return [o] { return RunSignal(*o); };
    });

} // namespace

} // namespace kestrova::cli
