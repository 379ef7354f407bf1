// What the side tools (support and resistance levels, money manager) read from a workspace,
// and how they find the active one. The workspace implements this; the main window (or a test,
// or kestrova-cli) says which workspace is active.
#pragma once

#include "base/SignalKind.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

class TToolWorkspace {
public:
    virtual ~TToolWorkspace() = default;

    virtual const std::vector<double>& LongPrices() const = 0; // the long-term input prices, oldest first
    virtual bool LongTermNoData() const = 0;
    virtual int Decimals() const = 0;
    virtual bool NotCalculated() const = 0;
    virtual TSignalKind ShortSignalKind() const = 0;
    virtual TSignalKind LongSignalKind() const = 0;
    virtual std::string CurrentPriceText() const = 0;  // the newest short-term price as typed
    virtual std::string StopLossShortText() const = 0; // the result levels as shown
    virtual std::string TakeProfitShortText() const = 0;
    virtual std::string StopLossLongText() const = 0;
    virtual std::string TakeProfitLongText() const = 0;
};

// The active workspace, or nullptr when none is open.
TToolWorkspace* ActiveWorkspace();
void SetActiveWorkspaceProvider(std::function<TToolWorkspace*()> provider);

} // namespace kestrova
