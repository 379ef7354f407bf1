// Fuzzes the workspace-file reader through a workspace's Load of a ".SAV" file. Whatever the
// bytes, the load either succeeds or ends with a program error; what it loads saves and
// reopens unchanged, and the long-term chart series stays within what a calculation uses.
#include "FuzzSupport.h"

#include "base/IniFile.h"
#include "base/ScriptedPrompt.h"
#include "forms/WorkspaceLogic.h"

namespace {

using kestrova::TWorkspaceLogic;

bool SameState(const TWorkspaceLogic& a, const TWorkspaceLogic& b) {
    for (const kestrova::THorizon row : kestrova::WorkspaceHorizons)
        if (a.Horizon(row).PriceTexts != b.Horizon(row).PriceTexts) return false;
    return a.Horizon(kestrova::THorizon::Short).AddText == b.Horizon(kestrova::THorizon::Short).AddText &&
           a.Horizon(kestrova::THorizon::Long).Chart == b.Horizon(kestrova::THorizon::Long).Chart &&
           a.LongTermSource() == b.LongTermSource() && a.TimeFrame() == b.TimeFrame() &&
           a.Market() == b.Market() && a.Currency() == b.Currency() &&
           a.Horizon(kestrova::THorizon::Short).Kind == b.Horizon(kestrova::THorizon::Short).Kind &&
           a.Horizon(kestrova::THorizon::Long).Kind == b.Horizon(kestrova::THorizon::Long).Kind &&
           a.Horizon(kestrova::THorizon::Short).Texts.Probability ==
               b.Horizon(kestrova::THorizon::Short).Texts.Probability &&
           a.Horizon(kestrova::THorizon::Long).Texts.Probability ==
               b.Horizon(kestrova::THorizon::Long).Texts.Probability &&
           a.Horizon(kestrova::THorizon::Short).Texts.StopLoss ==
               b.Horizon(kestrova::THorizon::Short).Texts.StopLoss &&
           a.Horizon(kestrova::THorizon::Long).Texts.Predicted ==
               b.Horizon(kestrova::THorizon::Long).Texts.Predicted &&
           a.NotCalculated() == b.NotCalculated() &&
           a.Horizon(kestrova::THorizon::Short).Column.SignalVisible ==
               b.Horizon(kestrova::THorizon::Short).Column.SignalVisible &&
           a.Horizon(kestrova::THorizon::Long).Column.ChartVisible ==
               b.Horizon(kestrova::THorizon::Long).Column.ChartVisible;
}

std::string Load(TWorkspaceLogic& ws, kestrova::TScriptedPrompt& prompt, const std::string& path) {
    prompt.FileNames.push_back(path);
    try {
        ws.Load();
    } catch (const kestrova::EKestrovaError& e) {
        return e.what();
    }
    return "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string path = fuzz::WriteFile("workspace.SAV", fuzz::Bytes(data, size));
    TScriptedPrompt prompt;
    TWorkspaceLogic ws;
    if (!Load(ws, prompt, path).empty()) return 0;
    // Every value a calculation can use, and never more: fifty prices and the prediction.
    if (ws.Horizon(kestrova::THorizon::Long).Chart.size() > 51 ||
        ws.Horizon(kestrova::THorizon::Short).Chart.size() != 11)
        __builtin_trap();
    if (ws.LongTermSource().Count() + 1 < ws.Horizon(kestrova::THorizon::Long).Chart.size()) __builtin_trap();

    // Reals are stored in their shortest form: after one save they are what the file holds.
    const std::string first = fuzz::Folder() + "/first.SAV";
    const std::string second = fuzz::Folder() + "/second.SAV";
    ws.WriteWorkspaceFile(first);
    TWorkspaceLogic once;
    if (!Load(once, prompt, first).empty()) __builtin_trap();
    once.WriteWorkspaceFile(second);
    TWorkspaceLogic twice;
    if (!Load(twice, prompt, second).empty()) __builtin_trap();
    if (!SameState(once, twice)) __builtin_trap();
    if (TIniFile::Load(first).ToText() != TIniFile::Load(second).ToText()) __builtin_trap();
    return 0;
}
