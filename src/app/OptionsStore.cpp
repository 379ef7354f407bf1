#include "app/OptionsStore.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"

#include <string>

namespace kestrova {

const char* const TimeFrameNames[TimeFrameCount] = {"5 Min",   "15 Min", "30 Min", "1 Hour",
                                                    "4 Hours", "1 Day",  "1 Week"};

namespace {

constexpr const char* Section = "Main";
constexpr int BuiltInDecimals = 4;
constexpr int BuiltInStopLoss[TimeFrameCount] = {15, 30, 40, 50, 70, 80, 100};
constexpr int BuiltInTakeProfit[TimeFrameCount] = {20, 30, 50, 70, 90, 120, 160};

int Clamped(int timeFrame) {
    return timeFrame < 0 ? 0 : (timeFrame >= TimeFrameCount ? TimeFrameCount - 1 : timeFrame);
}

} // namespace

TTimeFrameParams DefaultTimeFrameParams(int timeFrame) {
    int i = Clamped(timeFrame);
    return {BuiltInStopLoss[i], BuiltInTakeProfit[i], BuiltInDecimals};
}

std::string OptionsFilePath() {
    return InExecutableDir("SYS");
}

TTimeFrameParams ReadTimeFrameParams(int timeFrame) {
    TTimeFrameParams p = DefaultTimeFrameParams(timeFrame);
    TIniFile ini = TIniFile::Load(OptionsFilePath());
    std::string index = std::to_string(timeFrame);
    p.StopLoss = ini.ReadInteger(Section, "StopLoss" + index, p.StopLoss);
    p.TakeProfit = ini.ReadInteger(Section, "TakeProfit" + index, p.TakeProfit);
    p.Decimals = ini.ReadInteger(Section, "Decimals", p.Decimals);
    return p;
}

void WriteTimeFrameParams(int timeFrame, int stopLoss, int takeProfit, int decimals) {
    const std::string path = OptionsFilePath();
    TIniFile ini = TIniFile::Load(path);
    std::string index = std::to_string(timeFrame);
    ini.WriteInteger(Section, "StopLoss" + index, stopLoss);
    ini.WriteInteger(Section, "TakeProfit" + index, takeProfit);
    ini.WriteInteger(Section, "Decimals", decimals);
    ini.Save(path);
}

} // namespace kestrova
