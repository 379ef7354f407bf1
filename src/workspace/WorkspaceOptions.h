// Where a workspace reads its time frame's stop-loss and take-profit distances and decimals, and
// where it stores them back: the program's options file, or whatever a caller hands it.
#pragma once

#include "app/InstrumentStore.h"
#include "app/OptionsStore.h"

#include <optional>
#include <string>

namespace kestrova {

class TWorkspaceOptions {
public:
    virtual ~TWorkspaceOptions() = default;
    virtual TTimeFrameParams Read(TTimeFrame timeFrame) const = 0;
    virtual void Store(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals) = 0;
    // The settings of a workspace that shows an instrument's export belong to that instrument: the
    // options file keeps what typed prices and unknown instruments use. Where a caller keeps no
    // instruments, they go to Store.
    virtual TTimeFrameParams ReadForInstrument(const std::string& instrument, TTimeFrame timeFrame) const {
        (void)instrument;
        return Read(timeFrame);
    }
    virtual void StoreForInstrument(const std::string& instrument, TTimeFrame timeFrame, int stopLoss,
                                    int takeProfit, int decimals) {
        (void)instrument;
        Store(timeFrame, stopLoss, takeProfit, decimals);
    }
    // The instrument's own section as stored: what its settings and facts come from. None where a
    // caller keeps no instruments.
    virtual std::optional<TInstrumentSettings> InstrumentSection(const std::string& instrument) const {
        (void)instrument;
        return std::nullopt;
    }
};

// The options file (ReadTimeFrameParams; stores only what changed, see StoreTimeFrameParams), and
// the instruments file beside it for an instrument's settings (StoreInstrumentParams).
TWorkspaceOptions& OptionsFileOfWorkspaces();

} // namespace kestrova
