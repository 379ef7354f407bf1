// kestrova-cli import: a new workspace loads a price export or a workspace file, and what it
// took from it is printed: the settings it took, the number of source rows, the two price rows and
// the long-term prices.

#include "cli/CliCommand.h"
#include "cli/LoadFile.h"

#include <iostream>
#include <memory>

namespace kestrova::cli {

namespace {

// Typed receives the parameter flags, and Column holds the answer to the column prompt, left empty
// when --column is not given.
struct TImportOptions {
    std::string File;
    TSettingFlags Typed;
    std::optional<std::string> Column;
    bool Json = false;
};

// Copies one horizon's price texts into a vector that both PrintJson and PrintRow can take.
std::vector<std::string> Row(const TWorkspaceLogic& ws, THorizon row) {
    const auto& texts = ws.Horizon(row).PriceTexts;
    return {texts.begin(), texts.end()};
}

void PrintRow(const char* title, const std::vector<std::string>& texts) {
    std::cout << title;
    for (const auto& text : texts)
        std::cout << "  " << text;
    std::cout << "\n";
}

int RunImport(const TImportOptions& o) {
    // The scripted prompt stands in for a user, and OpenInWorkspace turns any message box it
    // records into an error.
    TScriptedPrompt prompt;
    TWorkspaceLogic ws;
    TRunSettings settings = OpenInWorkspace(ws, prompt, o.File, o.Typed, o.Column);
    // The fit warnings go only into the JSON object, while the command-line warnings are printed
    // in both modes before the results.
    const std::vector<std::string> warnings = SettingsFitWarnings(settings);
    PrintWarnings(CommandLineWarnings(settings));

    const auto shortFields = Row(ws, THorizon::Short);
    const auto longFields = Row(ws, THorizon::Long);
    if (o.Json) {
        PrintJson({{"settings", SettingsJson(settings)},
                   {"warnings", warnings},
                   {"source_lines", ws.LongTermSource().Count()},
                   {"short_fields", shortFields},
                   {"long_fields", longFields},
                   {"long_prices", ws.Prices(THorizon::Long)}});
        return ExitOk;
    }
    std::cout << SettingsLine(settings) << "\n";
    std::cout << "Source lines: " << ws.LongTermSource().Count() << "\n";
    PrintRow("Short term: ", shortFields);
    PrintRow("Long term:  ", longFields);
    // The text output gives only the number of long-term prices, and the JSON object lists them.
    std::cout << "Long-term prices: " << ws.Prices(THorizon::Long).size() << "\n";
    return ExitOk;
}

const TCommandRegistrar
    registrar("import", "Load a price export (CSV, XML, TXT) or a workspace file (SAV) into a new workspace",
              [](CLI::App& sub) -> TCommandRunner {
                  // Shared with the runner so that the fields CLI11 fills while parsing are the
                  // ones RunImport reads.
                  auto o = std::make_shared<TImportOptions>();
                  sub.add_option("file", o->File, "the file to load")->required();
                  AddParameterOptions(sub, o->Typed);
                  AddColumnOption(sub, o->Column);
                  sub.add_flag("--json", o->Json, "print one JSON object");
                  return [o] { return RunImport(*o); };
              });

} // namespace

} // namespace kestrova::cli
