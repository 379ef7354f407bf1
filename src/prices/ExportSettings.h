// The settings an export is calculated with, and the one rule that chooses them: what the user
// gave wins (a flag of kestrova-cli, a watchlist row's own setting), else what the export tells
// of itself (its time frame, the decimals of its closes), else the options of the time frame so
// chosen. kestrova-cli, the watchlist and the workspace's import all resolve an export's
// settings here.
#pragma once

#include "app/OptionsStore.h"
#include "base/TimeFrame.h"
#include "prices/ExportDetection.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

// The time frame of a new workspace, which an export that tells none keeps.
inline constexpr TTimeFrame DefaultTimeFrame = TTimeFrame::M15;

// Where a setting came from: given by the user (a flag of kestrova-cli, a watchlist row's own
// setting), told by the export, or the options of the time frame.
enum class TSettingSource { Flag, Export, Options };

// "flag", "export", "options".
const char* SettingSourceName(TSettingSource source);

// What the user gave for one export; each setting not given is resolved.
struct TGivenSettings {
    std::optional<TTimeFrame> TimeFrame;
    std::optional<int> Decimals;   // 1..5
    std::optional<int> StopLoss;   // pips, MinPipDistance..MaxPipDistance
    std::optional<int> TakeProfit; // pips
    bool Empty() const { return !TimeFrame && !Decimals && !StopLoss && !TakeProfit; }
    bool operator==(const TGivenSettings&) const = default;
};

// The settings an export (or typed prices) is calculated with and where each came from: what
// kestrova-cli prints as its settings and the watchlist shows for a row.
struct TExportSettings {
    std::optional<std::string> File; // the file read, as given; none for typed prices
    std::optional<std::string> Instrument;
    TTimeFrame TimeFrame = DefaultTimeFrame;
    int Decimals = 4;
    std::optional<int> Digits; // the digits the export's closes are written with
    int StopLoss = 0;          // pips
    int TakeProfit = 0;
    TSettingSource TimeFrameFrom = TSettingSource::Options;
    TSettingSource DecimalsFrom = TSettingSource::Options;
    TSettingSource StopLossFrom = TSettingSource::Options;
    TSettingSource TakeProfitFrom = TSettingSource::Options;
    // What the export told: whether it named a time frame, and its typical move from one row to
    // the next (in price); both unknown for typed prices and workspace files.
    bool ExportRead = false; // the settings are those of an export that was read
    bool TimeFrameDetected = false;
    std::optional<double> TypicalMove;
};

// The options of a time frame: its distances and the decimals that come with it.
using TTimeFrameOptions = std::function<TTimeFrameParams(TTimeFrame)>;

// The options file as this process sees it.
TTimeFrameParams OptionsFileParams(TTimeFrame timeFrame);

// The settings of an export from what it told and what the user gave. Each setting: the given
// one, else the export's (time frame, decimals), else the options of the time frame chosen, whose
// time frame is `fallback` when neither the user nor the export names one.
TExportSettings ResolveExportSettings(const std::string& file, const TExportDetection& detected,
                                      const TGivenSettings& given, const TTimeFrameOptions& options,
                                      TTimeFrame fallback = DefaultTimeFrame);

} // namespace kestrova
