#include "prices/ExportSettings.h"

#include <algorithm>

namespace kestrova {

const char* SettingSourceName(TSettingSource source) {
    switch (source) {
    case TSettingSource::Flag:
        return "flag";
    case TSettingSource::Export:
        return "export";
    case TSettingSource::Options:
        break;
    }
    return "options";
}

TTimeFrameParams OptionsFileParams(TTimeFrame timeFrame) {
    return ReadTimeFrameParams(timeFrame);
}

TExportSettings ResolveExportSettings(const std::string& file, const TExportDetection& detected,
                                      const TGivenSettings& given, const TTimeFrameOptions& options,
                                      TTimeFrame fallback) {
    TExportSettings s;
    s.File = file;
    if (!detected.Instrument.Symbol.empty()) s.Instrument = detected.Instrument.Symbol;
    s.Digits = detected.Digits;
    s.TypicalMove = detected.TypicalMove;
    s.TimeFrameDetected = detected.TimeFrame.has_value();
    s.ExportRead = true;
    // A time frame brings its distances and the options' decimals; the export's decimals, then
    // what the user gave, come after it.
    if (given.TimeFrame) {
        s.TimeFrame = *given.TimeFrame;
        s.TimeFrameFrom = TSettingSource::Flag;
    } else if (detected.TimeFrame) {
        s.TimeFrame = *detected.TimeFrame;
        s.TimeFrameFrom = TSettingSource::Export;
    } else {
        s.TimeFrame = fallback;
    }
    const TTimeFrameParams params = options ? options(s.TimeFrame) : OptionsFileParams(s.TimeFrame);
    s.Decimals = std::clamp(params.Decimals, 1, 5);
    s.StopLoss = params.StopLoss;
    s.TakeProfit = params.TakeProfit;
    if (given.Decimals) {
        s.Decimals = *given.Decimals;
        s.DecimalsFrom = TSettingSource::Flag;
    } else if (detected.Decimals) {
        s.Decimals = *detected.Decimals;
        s.DecimalsFrom = TSettingSource::Export;
    }
    if (given.StopLoss) {
        s.StopLoss = *given.StopLoss;
        s.StopLossFrom = TSettingSource::Flag;
    }
    if (given.TakeProfit) {
        s.TakeProfit = *given.TakeProfit;
        s.TakeProfitFrom = TSettingSource::Flag;
    }
    return s;
}

} // namespace kestrova
