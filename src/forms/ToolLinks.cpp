#include "forms/ToolLinks.h"

#include "forms/ToolWorkspace.h"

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

TToolWorkspace* ActiveWorkspace() {
    return g_activeWorkspace ? g_activeWorkspace() : nullptr;
}
void SetActiveWorkspaceProvider(std::function<TToolWorkspace*()> provider) {
    g_activeWorkspace = std::move(provider);
}

} // namespace kestrova
