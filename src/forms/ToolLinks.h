// The single-instance tool windows register themselves here, so that workspaces can reach them
// without knowing their classes: the import and the long-term calculation feed the support and
// resistance "Price" series, and a decimals change refreshes the money manager.
#pragma once

#include "base/ChartSeries.h"

#include <functional>

namespace kestrova {

// The "Price" series of the support and resistance window, or nullptr while none exists.
TChartSeries* SupportPriceSeries();
void SetSupportPriceSeries(TChartSeries* series);

// Runs the money manager's show handling when a money manager exists; nothing otherwise.
bool MoneyManagerExists();
void RefreshMoneyManager();
void SetMoneyManagerRefresh(std::function<void()> refresh);

} // namespace kestrova
