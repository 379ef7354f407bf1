// Loading a file into a new workspace from the command line, as the Load command does: the open
// dialog is answered with the file and the column prompt with --column (its preset without).
//
// For a price export the settings come from the flags given, else from what the export tells
// (the decimals of a pip, the time frame), else from the options file; the pip distances are the
// options file's for the time frame so chosen. Typed prices and workspace files take the flags,
// else what the workspace took from the options file (or the workspace file).
#pragma once

#include "base/ScriptedPrompt.h"
#include "cli/CliCommand.h"
#include "cli/RunSettings.h"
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

// Checks of option texts, each refusal naming the bounds (wrong usage, exit 2): a pip distance
// (a whole number within MinPipDistance..MaxPipDistance) and a seed (decimal digits, at most
// 2^64 - 1; "-1" is refused rather than wrapped round).
CLI::Validator PipDistance();
CLI::Validator Seed();

// Adds --decimals, --timeframe (0..6 or M5 M15 M30 H1 H4 D1 W1), --stop-loss and --take-profit
// to a subcommand.
void AddParameterOptions(CLI::App& sub, TTypedParameters& parameters);

// Types the parameters given into the workspace as a user would; the others keep what the
// workspace took from the options file.
void TypeParameters(TWorkspaceLogic& ws, const TTypedParameters& parameters);

// Adds the --column option to a subcommand.
void AddColumnOption(CLI::App& sub, std::optional<std::string>& column);

// Before the load: types the flags given into the workspace and notes them in the settings
// (file empty for typed prices).
TRunSettings PrepareSettings(TWorkspaceLogic& ws, const std::string& file,
                             const TTypedParameters& parameters);

// After the load. For a price export: the flags win over what the load took from it (from the
// closes it read and the time stamps of its last rows), which stands where no flag was given. For a workspace
// file: the flags are typed again over what it brought. Then the time frame, decimals and distances the
// workspace holds complete the settings.
void CompleteSettings(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::optional<std::string>& column,
                      const TTypedParameters& parameters, TRunSettings& settings);

// Runs Load with the answers queued on prompt. A message box the load showed ("Unsupported file
// format!") ends the command as an error with its text; errors of the load itself are thrown on.
void LoadIntoWorkspace(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::string& file,
                       const std::optional<std::string>& column);

} // namespace kestrova::cli
