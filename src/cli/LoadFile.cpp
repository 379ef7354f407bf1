#include "cli/LoadFile.h"

#include "base/Errors.h"

namespace kestrova::cli {

void AddColumnOption(CLI::App& sub, std::optional<std::string>& column) {
    sub.add_option("--column", column,
                   "answer to the column prompt of an unusual export (the zero-based column of the price)");
}

void AddParameterOptions(CLI::App& sub, TTypedParameters& p) {
    sub.add_option("--decimals", p.Decimals, "decimals of the prices")->check(CLI::Range(1, 5));
    sub.add_option("--timeframe", p.TimeFrame, "time frame 0..6 (5 Min .. 1 Week)")->check(CLI::Range(0, 6));
    sub.add_option("--stop-loss", p.StopLoss, "stop-loss distance in pips");
    sub.add_option("--take-profit", p.TakeProfit, "take-profit distance in pips");
}

void TypeParameters(TWorkspaceLogic& ws, const TTypedParameters& p) {
    if (p.TimeFrame) ws.SetTimeFrame(*p.TimeFrame);
    if (p.Decimals) ws.SetDecimalsIndex(*p.Decimals - 1);
    if (p.StopLoss) ws.SetStopLossText(*p.StopLoss);
    if (p.TakeProfit) ws.SetTakeProfitText(*p.TakeProfit);
}

void LoadIntoWorkspace(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::string& file,
                       const std::optional<std::string>& column) {
    prompt.StandingInput = column;
    prompt.FileNames.push_back(file);
    const std::size_t shownBefore = prompt.Shown.size();
    ws.Load();
    for (std::size_t i = shownBefore; i < prompt.Shown.size(); ++i)
        if (prompt.Shown[i].Kind == "message") throw EKestrovaError(prompt.Shown[i].Text);
}

} // namespace kestrova::cli
