#include "workspace/TimeFrameStore.h"

#include "app/OptionsStore.h"
#include "base/IniFile.h"
#include "base/NumberText.h"

#include <optional>
#include <string>

namespace kestrova {

void StoreTimeFrameParams(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals) {
    const TIniFile stored = LoadOptions();
    const std::string index = FormatInt(TimeFrameIndex(timeFrame));
    auto holds = [&stored](const std::string& key, int value) {
        const std::optional<std::string> text = stored.Find("Main", key);
        return text && *text == FormatInt(value);
    };
    if (holds("StopLoss" + index, stopLoss) && holds("TakeProfit" + index, takeProfit) &&
        holds("Decimals", decimals))
        return;
    WriteTimeFrameParams(timeFrame, stopLoss, takeProfit, decimals);
}

} // namespace kestrova
