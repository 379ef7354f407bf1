// What the side tools (support and resistance levels, money manager) read from a workspace,
// and how they find the active one. The workspace implements this; the main window (or a test,
// or kestrova-cli) says which workspace is active.
#pragma once

#include "base/SignalKind.h"
#include "signal/HorizonCalculation.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

class TToolWorkspace {
public:
    virtual ~TToolWorkspace() = default;

    // The prices the horizon was calculated from, oldest first: the short row, or the long-term
    // prices (the long row, or up to fifty of a loaded file).
    virtual const std::vector<double>& Prices(THorizon horizon) const = 0;
    virtual bool NoData(THorizon horizon) const = 0; // its row was incomplete
    virtual int Decimals() const = 0;
    virtual bool NotCalculated() const = 0;
    virtual TSignalKind SignalKind(THorizon horizon) const = 0;
    virtual std::string CurrentPriceText() const = 0; // the newest short-term price as typed
    // The horizon's result levels as shown.
    virtual std::string StopLossLevelText(THorizon horizon) const = 0;
    virtual std::string TakeProfitLevelText(THorizon horizon) const = 0;
    // The instrument of the export shown ("EURUSD"); empty for typed prices or when not known.
    virtual std::string Instrument() const { return {}; }
};

// The active workspace, or nullptr when none is open.
TToolWorkspace* ActiveWorkspace();
void SetActiveWorkspaceProvider(std::function<TToolWorkspace*()> provider);

} // namespace kestrova
