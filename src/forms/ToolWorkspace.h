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

    virtual const std::vector<double>& LongPrices() const = 0; // FLongPrices
    virtual bool LongTermNoData() const = 0;                   // FLongTermNoData
    virtual int Decimals() const = 0;                          // FDecimals
    virtual bool NotCalculated() const = 0;                    // FNotCalculated
    virtual TSignalKind ShortSignalKind() const = 0;
    virtual TSignalKind LongSignalKind() const = 0;
    virtual std::string CurrentPriceText() const = 0;          // text of Edit10
    virtual std::string StopLossShortText() const = 0;         // StopLossShortStaticText
    virtual std::string TakeProfitShortText() const = 0;       // TakeProfitShortStaticText
    virtual std::string StopLossLongText() const = 0;          // StopLossLongStaticText
    virtual std::string TakeProfitLongText() const = 0;        // TakeProfitLongStaticText
};

// The active workspace, or nullptr when none is open.
TToolWorkspace* ActiveWorkspace();
void SetActiveWorkspaceProvider(std::function<TToolWorkspace*()> provider);

} // namespace kestrova
