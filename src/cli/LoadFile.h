// Loading a file into a new workspace from the command line, as the Load command does: the
// workspace opens the file with the settings given as flags and the column given with --column.
//
// For a price export the settings come from the flags given, else from what the export tells
// (the decimals of a pip, the time frame), else from the options file (ResolveExportSettings).
// Typed prices and workspace files take the flags, else what the workspace took from the options
// file (or the workspace file).
#pragma once

#include "base/ScriptedPrompt.h"
#include "cli/CliCommand.h"
#include "cli/RunSettings.h"
#include "forms/WorkspaceLogic.h"
#include "prices/ExportSettings.h"

#include <optional>
#include <string>

namespace kestrova::cli {

// The settings a trader gives as flags, as CLI11 parses them.
struct TSettingFlags {
    std::optional<int> TimeFrame; // position 0..6
    std::optional<int> Decimals;
    std::optional<int> StopLoss;
    std::optional<int> TakeProfit;
    bool FitDistances = false; // --fit-distances: distances not given are fitted to the export
    TGivenSettings Given() const;
};

// Checks of option texts, each refusal naming the option and the bounds (wrong usage, exit 2): a
// pip distance (a whole number within MinPipDistance..MaxPipDistance) and a seed (decimal digits,
// at most 2^64 - 1; "-1" is refused rather than wrapped round).
CLI::Validator PipDistance();
CLI::Validator Seed();
// A whole number within min..max ("'0' is no whole number from 1 to 2147483647 rows"), rather
// than CLI11's own ranges, which print their bounds as floating-point numbers.
CLI::Validator WholeNumberIn(int min, int max, const std::string& unit);

// Adds --decimals, --timeframe (M5 M15 M30 H1 H4 D1 W1, or 0..6), --stop-loss, --take-profit and
// --fit-distances to a subcommand.
void AddParameterOptions(CLI::App& sub, TSettingFlags& flags);

// Adds the --column option to a subcommand.
void AddColumnOption(CLI::App& sub, std::optional<std::string>& column);

// Opens the file in the workspace with the flags given and completes the settings of the run from
// what the workspace then holds. A message box the load showed ("Unsupported file format!") ends
// the command as an error with its text; errors of the load itself are thrown on.
TRunSettings OpenInWorkspace(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::string& file,
                             const TSettingFlags& flags, const std::optional<std::string>& column);

// Ends the command as an error with the text of the first message box shown since `since` (a
// refusal such as "Unsupported file format!" or Calculate's "Input error"): a box the desktop
// program shows is never passed over on the command line.
void ThrowMessageShown(const TScriptedPrompt& prompt, std::size_t since);

// The settings of a run that opened the file: the export's as the workspace imported it, or
// those a workspace file brought with the flags typed over them. Also after an import that
// stopped at too few prices (a backtest then says how many rows it can evaluate).
TRunSettings SettingsOfOpenedFile(const TWorkspaceLogic& ws, const std::string& file,
                                  const TSettingFlags& flags);

// Typed prices: types the flags into the workspace and takes the settings of the run from it.
TRunSettings TypeFlags(TWorkspaceLogic& ws, const TSettingFlags& flags);

} // namespace kestrova::cli
