// What the watchlist knows of one export: the settings it is computed with, its signals, its
// record and its state, and the events of a signal that changed. Plain data, shared by the
// engine, the window's logic and kestrova-cli watch.
#pragma once

#include "backtest/Backtest.h"
#include "base/SignalKind.h"
#include "prices/ExportSettings.h"
#include "signal/ShownHorizon.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// What the user set for one export in place of what the export tells and the options file holds.
using TWatchOverrides = TGivenSettings;

// The settings an export is computed with, as `kestrova-cli signal FILE` would take them with the
// overrides given as flags, and the seed derived from the prices it computes on.
struct TWatchSettings : TExportSettings {
    std::uint64_t Seed = 0;
    std::vector<std::string> Warnings; // as `signal` prints them
};

// The walk-forward record of an export: the backtest of its last rows with the defaults.
struct TWatchRecord {
    enum class TState { Waiting, Calculating, Done, Error };
    TState State = TState::Waiting;
    std::string Error;                     // why there is none (too few rows...), when State is Error
    int Done = 0, Total = 0;               // rows, while calculating
    std::optional<TBacktestResult> Result; // the statistics: the per-row signals and trades are not kept
};

// The state of a row.
enum class TWatchState {
    Waiting,     // added, not read yet
    Writing,     // the file is changing or its last line is incomplete: the last complete state is shown
    Calculating, // read, its signals being calculated
    UpToDate,    // the signals are those of the file as it stands
    Error        // it could not be read or calculated: Error says why
};

// One export of the watchlist.
struct TWatchRow {
    std::string File; // the path as added (a folder's files: folder + "/" + name)
    TWatchState State = TWatchState::Waiting;
    std::string Error;
    TWatchOverrides Overrides;
    std::optional<TWatchSettings> Settings;
    std::optional<std::string>
        LastTime; // the last row's date and time, "2024.03.01 14:00" whatever the export's form
    std::optional<double> LastClose;
    std::array<std::optional<TShownHorizon>, 2> Horizons; // short, long; none before the first result
    // Per horizon: the kind before the last change, while the change is marked (until the user
    // acknowledges it).
    std::array<std::optional<TSignalKind>, 2> ChangedFrom;
    TWatchRecord Record;
    std::optional<std::chrono::system_clock::time_point> UpdatedAt;
    bool FromCache = false; // the result was restored from the cache, not calculated in this run
    int Calculations = 0;   // how often its signals were calculated in this run
};

// A horizon's signal changed when an export was recalculated.
struct TWatchEvent {
    std::chrono::system_clock::time_point Time;
    std::string File;
    std::string Instrument; // the instrument, else the file's name
    THorizon Horizon = THorizon::Short;
    TSignalKind From = TSignalKind::NoTrade;
    TSignalKind To = TSignalKind::NoTrade;
    // Whether a desktop notification is due: at most one per export and horizon per new last row.
    bool Notify = true;
};

const char*
WatchStateName(TWatchState state); // "waiting", "being written", "calculating", "up to date", "error"

} // namespace kestrova
