#include "cli/LoadFile.h"

#include "base/Errors.h"

namespace kestrova::cli {

void AddColumnOption(CLI::App& sub, std::optional<std::string>& column) {
    sub.add_option("--column", column,
                   "answer to the column prompt of an unusual export (the zero-based column of the price)");
}

void LoadIntoWorkspace(TfrmNeuralNetExtend& ws, TScriptedPrompt& prompt, const std::string& file,
                       const std::optional<std::string>& column) {
    prompt.StandingInput = column;
    prompt.FileNames.push_back(file);
    const std::size_t shownBefore = prompt.Shown.size();
    ws.LoadButtonClick();
    for (std::size_t i = shownBefore; i < prompt.Shown.size(); ++i)
        if (prompt.Shown[i].Kind == "message") throw EKestrovaError(prompt.Shown[i].Text);
}

} // namespace kestrova::cli
