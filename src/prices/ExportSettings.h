// The settings an export is calculated with, and the one rule that chooses them: what the user
// gave wins (a flag of kestrova-cli, a watchlist row's own setting), else the instrument's own
// settings (instruments.ini), else what the export tells of itself (its time frame, the decimals
// of its closes), else the options of the time frame so chosen, else the built-in values when
// there is no options file. Distances fitted to the export's volatility stand in for the
// instrument's and the options' when asked for. kestrova-cli, the watchlist and the workspace's
// import all resolve an export's settings here.
#pragma once

#include "app/InstrumentStore.h"
#include "app/OptionsStore.h"
#include "base/TimeFrame.h"
#include "prices/ExportDetection.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The time frame of a new workspace, which an export that tells none keeps.
inline constexpr TTimeFrame DefaultTimeFrame = TTimeFrame::M15;

// Where a setting came from: given by the user (a flag of kestrova-cli, a watchlist row's own
// setting), the instrument's section of instruments.ini, told by the export, the options of the
// time frame, the built-in values (no options file), or fitted to the export's volatility.
enum class TSettingSource { Flag, Export, Options, Instrument, Defaults, Fitted };

// "flag", "export", "options", "instrument", "defaults", "fitted".
const char* SettingSourceName(TSettingSource source);
// The source of that name; none for another text.
std::optional<TSettingSource> SettingSourceOfName(std::string_view name);

// What the user gave for one export; each setting not given is resolved.
struct TGivenSettings {
    TGivenSettings() = default;
    // The four settings of a workspace's fields, as a list {time frame, decimals, stop loss, take profit}.
    TGivenSettings(std::optional<TTimeFrame> timeFrame, std::optional<int> decimals,
                   std::optional<int> stopLoss, std::optional<int> takeProfit)
        : TimeFrame(timeFrame), Decimals(decimals), StopLoss(stopLoss), TakeProfit(takeProfit) {}
    std::optional<TTimeFrame> TimeFrame;
    std::optional<int> Decimals;   // 1..5
    std::optional<int> StopLoss;   // pips, MinPipDistance..MaxPipDistance
    std::optional<int> TakeProfit; // pips
    std::optional<double> Cost;    // pips a trade, >= 0
    bool FitDistances = false;     // distances not given are fitted to the export (FitDistances)
    bool Empty() const {
        return !TimeFrame && !Decimals && !StopLoss && !TakeProfit && !Cost && !FitDistances;
    }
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
    double Cost = 0; // pips a trade
    TSettingSource CostFrom = TSettingSource::Defaults;
    // Who decided the time frame the export told (its file name or its rows), and what the name
    // told when the rows decided otherwise.
    TTimeFrameClue TimeFrameToldBy = TTimeFrameClue::None;
    std::optional<TTimeFrame> NameTimeFrame;
    std::optional<TTimeFrame> RowsTimeFrame;
    // The moves over the rows a trade is held: median and 95th percentile (ExportDetection).
    std::optional<double> HoldMoveMedian;
    std::optional<double> HoldMoveHigh;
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

// The section of an instrument: none when it has none.
using TInstrumentLookup = std::function<std::optional<TInstrumentSettings>(const std::string& name)>;

// Distances fitted to an export: the stop loss twice the median move over the rows a trade is
// held, in pips rounded up; the take profit 1.4 times the stop loss, rounded up; both within the
// bounds of a distance. None when the export holds too few prices.
struct TFittedDistances {
    int StopLoss = 0;
    int TakeProfit = 0;
};
std::optional<TFittedDistances> FitDistances(std::optional<double> holdMoveMedian, int decimals);

// Options or, when there is no options file, the built-in values.
TSettingSource OptionsOrDefaults();

// The settings of an export from what it told and what the user gave. Each setting: the given
// one (or fitted, when asked for), else the instrument's section (decimals, distances of the time
// frame, cost), else the export's (time frame, decimals), else the options of the time frame
// chosen, whose time frame is `fallback` when neither the user nor the export names one; what
// the options give counts as the built-in values when there is no options file.
// options: null for the options file; instrument: null for instruments.ini.
TExportSettings ResolveExportSettings(const std::string& file, const TExportDetection& detected,
                                      const TGivenSettings& given, const TTimeFrameOptions& options,
                                      TTimeFrame fallback = DefaultTimeFrame,
                                      const TInstrumentLookup& instrument = nullptr);

} // namespace kestrova
