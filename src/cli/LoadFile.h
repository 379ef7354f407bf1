// Loading a file into a new workspace from the command line, as the Load command does: the open
// dialog is answered with the file and the column prompt with --column (its preset without).
#pragma once

#include "base/ScriptedPrompt.h"
#include "cli/CliCommand.h"
#include "forms/WorkspaceLogic.h"

#include <optional>
#include <string>

namespace kestrova::cli {

// The workspace parameters a trader types before calculating.
struct TTypedParameters {
    std::optional<int> TimeFrame;
    std::optional<int> Decimals;
    std::optional<std::string> StopLoss;
    std::optional<std::string> TakeProfit;
};

// Adds --decimals, --timeframe, --stop-loss and --take-profit to a subcommand.
void AddParameterOptions(CLI::App& sub, TTypedParameters& parameters);

// Types the parameters given into the workspace as a user would; the others keep what the
// workspace took from the options file.
void TypeParameters(TWorkspaceLogic& ws, const TTypedParameters& parameters);

// Adds the --column option to a subcommand.
void AddColumnOption(CLI::App& sub, std::optional<std::string>& column);

// Runs Load with the answers queued on prompt. A message box the load showed ("Unsupported file
// format!") ends the command as an error with its text; errors of the load itself are thrown on.
void LoadIntoWorkspace(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::string& file,
                       const std::optional<std::string>& column);

} // namespace kestrova::cli
