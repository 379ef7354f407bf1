/*
 * Holds the process-wide links that let workspaces and single-instance tool windows reach each
 * other: the support window's Price series, the money manager's refresh callback and the
 * active-workspace provider. Each setter replaces the stored value, and a nullptr or an empty
 * callback means nothing is registered.
 */
#include "forms/ToolLinks.h"

#include "forms/ToolWorkspace.h"
#include "forms/WorkspaceLogic.h"

namespace kestrova {

namespace {
TChartSeries* g_priceSeries = nullptr;
std::function<void()> g_moneyManagerRefresh;
std::function<TToolWorkspace*()> g_activeWorkspace;
} // namespace

TChartSeries* SupportPriceSeries() {
    return g_priceSeries;
}
void SetSupportPriceSeries(TChartSeries* series) {
    g_priceSeries = series;
}

bool MoneyManagerExists() {
    return static_cast<bool>(g_moneyManagerRefresh);
}
void RefreshMoneyManager() {
    if (g_moneyManagerRefresh) g_moneyManagerRefresh();
}
void SetMoneyManagerRefresh(std::function<void()> refresh) {
    g_moneyManagerRefresh = std::move(refresh);
}

std::string WorkspaceInstrument(const TToolWorkspace& workspace) {
    if (std::string name = workspace.Instrument(); !name.empty()) return name;
    const auto* logic = dynamic_cast<const TWorkspaceLogic*>(&workspace);
    // The exported symbol is used only for a TWorkspaceLogic whose long-term prices come from a
    // file and that has an export detection.
    if (!logic || logic->LongTermMode() != ModeFromFile || !logic->ExportDetection()) return {};
    return logic->ExportDetection()->Instrument.Symbol;
}

TToolWorkspace* ActiveWorkspace() {
    return g_activeWorkspace ? g_activeWorkspace() : nullptr;
}
void SetActiveWorkspaceProvider(std::function<TToolWorkspace*()> provider) {
    g_activeWorkspace = std::move(provider);
}

} // namespace kestrova
