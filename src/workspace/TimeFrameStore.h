// How a workspace stores its time frame's pip distances and the decimals in the options file.
#pragma once

#include "base/TimeFrame.h"

namespace kestrova {

// WriteTimeFrameParams, unless the options file holds exactly these values already: workspaces
// store them on creation, on every decimals change and before every calculation, usually
// unchanged, and every store is a synced replace of the file.
void StoreTimeFrameParams(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals);

} // namespace kestrova
