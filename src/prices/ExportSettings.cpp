/*
 * Turns what an export told of itself and what the user gave into one set of settings, each tagged
 * with where it came from. ResolveExportSettings settles the time frame first (given, else
 * detected, else the fallback), because the options it then reads are per time frame; decimals and
 * distances start from those options and are overwritten by the instrument's section, then fitted
 * distances, then the user's values, so the last write wins. FitDistances and PipsRoundedUp turn a
 * median hold move into pip distances within MinPipDistance..MaxPipDistance. The options and
 * instrument lookups can be passed in as functions, or are read from their files when null.
 */
#include "prices/ExportSettings.h"

#include "prices/InputLimits.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

// Distances in pips of a move in price, rounded up; a hair of rounding noise of the difference of
// two prices does not add a pip.
int PipsRoundedUp(double pips) {
    // Taking 1e-6 off before rounding up keeps 20.0000001 pips at 20 instead of 21, while 20.3
    // still becomes 21; the result is clamped to the distance bounds before it is made an int.
    const double rounded = std::ceil(pips - 1e-6);
    return static_cast<int>(std::clamp(rounded, double(MinPipDistance), double(MaxPipDistance)));
}

} // namespace

// The switch has no default, so each enumerator is named; Options breaks out to the return below,
// which also serves a value outside the enum.
const char* SettingSourceName(TSettingSource source) {
    switch (source) {
    case TSettingSource::Flag:
        return "flag";
    case TSettingSource::Export:
        return "export";
    case TSettingSource::Instrument:
        return "instrument";
    case TSettingSource::Defaults:
        return "defaults";
    case TSettingSource::Fitted:
        return "fitted";
    case TSettingSource::Options:
        break;
    }
    return "options";
}

// Matches the name against each source's text in turn, so a source missing from this list can
// never be found by name.
std::optional<TSettingSource> SettingSourceOfName(std::string_view name) {
    for (TSettingSource source :
         {TSettingSource::Flag, TSettingSource::Export, TSettingSource::Options, TSettingSource::Instrument,
          TSettingSource::Defaults, TSettingSource::Fitted})
        if (name == SettingSourceName(source)) return source;
    return std::nullopt;
}

TTimeFrameParams OptionsFileParams(TTimeFrame timeFrame) {
    return ReadTimeFrameParams(timeFrame);
}

TSettingSource OptionsOrDefaults() {
    return OptionsFileExists() ? TSettingSource::Options : TSettingSource::Defaults;
}

std::optional<TFittedDistances> FitDistances(std::optional<double> holdMoveMedian, int decimals) {
    if (!holdMoveMedian || !std::isfinite(*holdMoveMedian)) return std::nullopt;
    TFittedDistances fitted;
    fitted.StopLoss = PipsRoundedUp(2 * *holdMoveMedian * std::pow(10.0, decimals));
    // The take profit scales the stop loss after it was rounded and clamped, not the raw pips.
    fitted.TakeProfit = PipsRoundedUp(1.4 * fitted.StopLoss);
    return fitted;
}

TExportSettings ResolveExportSettings(const std::string& file, const TExportDetection& detected,
                                      const TGivenSettings& given, const TTimeFrameOptions& options,
                                      TTimeFrame fallback, const TInstrumentLookup& instrument) {
    TExportSettings s;
    s.File = file;
    if (!detected.Instrument.Symbol.empty()) s.Instrument = detected.Instrument.Symbol;
    s.Digits = detected.Digits;
    s.TypicalMove = detected.TypicalMove;
    s.HoldMoveMedian = detected.HoldMoveMedian;
    s.HoldMoveHigh = detected.HoldMoveHigh;
    s.TimeFrameDetected = detected.TimeFrame.has_value();
    s.NameTimeFrame = detected.NameTimeFrame;
    s.RowsTimeFrame = detected.RowsTimeFrame;
    s.ExportRead = true;
    // The instrument's section is looked up only when the file name gave a symbol; a lookup passed
    // in replaces ReadInstrumentSettings.
    const std::optional<TInstrumentSettings> section =
        !s.Instrument ? std::nullopt
                      : (instrument ? instrument(*s.Instrument) : ReadInstrumentSettings(*s.Instrument));
    const TSettingSource fromOptions = OptionsOrDefaults();

    // A time frame brings its distances and the options' decimals; the instrument's and the
    // export's decimals, then what the user gave, come after it.
    if (given.TimeFrame) {
        s.TimeFrame = *given.TimeFrame;
        s.TimeFrameFrom = TSettingSource::Flag;
    } else if (detected.TimeFrame) {
        s.TimeFrame = *detected.TimeFrame;
        s.TimeFrameFrom = TSettingSource::Export;
        s.TimeFrameToldBy = detected.TimeFrameFrom;
    } else {
        s.TimeFrame = fallback;
        s.TimeFrameFrom = fromOptions;
    }
    // The options of the time frame just chosen; their decimals are clamped to 1..5 and all three
    // values count as the options' or the defaults' until a later step overwrites them.
    const TTimeFrameParams params = options ? options(s.TimeFrame) : OptionsFileParams(s.TimeFrame);
    s.Decimals = std::clamp(params.Decimals, 1, 5);
    s.DecimalsFrom = fromOptions;
    s.StopLoss = params.StopLoss;
    s.TakeProfit = params.TakeProfit;
    s.StopLossFrom = s.TakeProfitFrom = fromOptions;
    // Decimals: given, else the instrument's section, else the export's; with none of them the
    // options' value stays.
    if (given.Decimals) {
        s.Decimals = *given.Decimals;
        s.DecimalsFrom = TSettingSource::Flag;
    } else if (section && section->Decimals) {
        s.Decimals = *section->Decimals;
        s.DecimalsFrom = TSettingSource::Instrument;
    } else if (detected.Decimals) {
        s.Decimals = *detected.Decimals;
        s.DecimalsFrom = TSettingSource::Export;
    }
    // The chosen time frame's index picks the section's stop loss and take profit for that time
    // frame.
    const auto frame = static_cast<std::size_t>(TimeFrameIndex(s.TimeFrame));
    if (section) {
        if (section->StopLoss[frame]) {
            s.StopLoss = *section->StopLoss[frame];
            s.StopLossFrom = TSettingSource::Instrument;
        }
        if (section->TakeProfit[frame]) {
            s.TakeProfit = *section->TakeProfit[frame];
            s.TakeProfitFrom = TSettingSource::Instrument;
        }
    }
    // Fitting uses the decimals resolved above, so given decimals change the fitted pips; with too
    // few closes the fit gives none and the earlier distances stand.
    if (given.FitDistances)
        if (const std::optional<TFittedDistances> fitted =
                FitDistances(detected.HoldMoveMedian, s.Decimals)) {
            s.StopLoss = fitted->StopLoss;
            s.TakeProfit = fitted->TakeProfit;
            s.StopLossFrom = s.TakeProfitFrom = TSettingSource::Fitted;
        }
    if (given.StopLoss) {
        s.StopLoss = *given.StopLoss;
        s.StopLossFrom = TSettingSource::Flag;
    }
    if (given.TakeProfit) {
        s.TakeProfit = *given.TakeProfit;
        s.TakeProfitFrom = TSettingSource::Flag;
    }
    // Cost has no options value: given, else the section's, else it stays 0 with the source
    // Defaults.
    if (given.Cost) {
        s.Cost = *given.Cost;
        s.CostFrom = TSettingSource::Flag;
    } else if (section && section->Cost) {
        s.Cost = *section->Cost;
        s.CostFrom = TSettingSource::Instrument;
    }
    return s;
}

} // namespace kestrova
