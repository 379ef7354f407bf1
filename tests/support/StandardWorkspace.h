// What the workspace tests share: the standard price rows and a prompt that runs a step of the
// test each time a calculation lets events through.
#pragma once

#include "base/ScriptedPrompt.h"

#include <functional>

namespace kestrova::test {

// Ten closes of a quiet one-hour EURUSD run, oldest first, and ten peaks and valleys before them.
inline const char* const StandardShortPrices[10] = {"1.33580", "1.33550", "1.33580", "1.33570", "1.33575",
                                                    "1.33565", "1.33570", "1.33570", "1.33569", "1.33568"};
inline const char* const StandardLongPrices[10] = {"1.3100", "1.3350", "1.3200", "1.3450", "1.3300",
                                                   "1.3550", "1.3400", "1.3650", "1.3500", "1.3700"};

class TEventPrompt : public TScriptedPrompt {
public:
    std::function<void()> OnEvents;
    void ProcessEvents() override {
        TScriptedPrompt::ProcessEvents();
        if (OnEvents) OnEvents();
    }
};

} // namespace kestrova::test
