// Where a workspace reads its time frame's stop-loss and take-profit distances and decimals, and
// where it stores them back: the program's options file, or whatever a caller hands it.
#pragma once

#include "app/OptionsStore.h"

namespace kestrova {

class TWorkspaceOptions {
public:
    virtual ~TWorkspaceOptions() = default;
    virtual TTimeFrameParams Read(TTimeFrame timeFrame) const = 0;
    virtual void Store(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals) = 0;
};

// The options file (ReadTimeFrameParams; stores only what changed, see StoreTimeFrameParams).
TWorkspaceOptions& OptionsFileOfWorkspaces();

} // namespace kestrova
