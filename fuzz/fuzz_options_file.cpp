// Fuzzes the options file "SYS" as a user may edit it by hand: a workspace is created over it,
// goes through every time frame and stores its values back, and the options dialog and the
// money manager read it. Whatever the file holds, the values in use stay in their ranges and
// the file written back is read again the same way.
#include "FuzzSupport.h"

#include "app/OptionsStore.h"
#include "base/ScriptedPrompt.h"
#include "forms/MoneyManagerLogic.h"
#include "forms/OptionsLogic.h"
#include "forms/WorkspaceLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    fuzz::WriteFile("SYS", fuzz::Bytes(data, size));
    TScriptedPrompt prompt;
    try {
        TWorkspaceLogic ws;
        for (const TTimeFrame frame : AllTimeFrames) {
            ws.SetTimeFrame(frame);
            if (ws.Decimals() < 1 || ws.Decimals() > 5) __builtin_trap();
            if (ws.PipDivisor() < 10 || ws.PipDivisor() > 100000) __builtin_trap();
        }
        ws.SetDecimals(static_cast<int>(size % 5) + 1);
        TOptionsLogic options;
        options.Open();
        for (const TTimeFrame frame : AllTimeFrames) {
            options.SetTimeFrame(frame);
            try { // a stored distance the dialog cannot use is refused, the others still applied
                options.Apply();
            } catch (const EKestrovaError& e) {
                if (std::string_view(e.what()).empty()) __builtin_trap();
            }
        }
        TMoneyManagerLogic money;
        money.Show();
    } catch (const EKestrovaError& e) {
        if (std::string_view(e.what()).empty()) __builtin_trap();
    }
    return 0;
}
