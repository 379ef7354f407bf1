/*
 * Backs the workspaces' settings interface with the program's options file and the instruments
 * file beside it: each override passes straight through to a free store function, and callers
 * share the single object that OptionsFileOfWorkspaces creates on first use.
 */
#include "workspace/WorkspaceOptions.h"

#include "workspace/TimeFrameStore.h"

namespace kestrova {

namespace {

class TOptionsFile final : public TWorkspaceOptions {
public:
    TTimeFrameParams Read(TTimeFrame timeFrame) const override { return ReadTimeFrameParams(timeFrame); }
    void Store(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals) override {
        StoreTimeFrameParams(timeFrame, stopLoss, takeProfit, decimals);
    }
    TTimeFrameParams ReadForInstrument(const std::string& instrument, TTimeFrame timeFrame) const override {
        // The instrument's read is also handed the time frame's general settings from the options
        // file.
        return ReadInstrumentParams(instrument, timeFrame, ReadTimeFrameParams(timeFrame));
    }
    void StoreForInstrument(const std::string& instrument, TTimeFrame timeFrame, int stopLoss, int takeProfit,
                            int decimals) override {
        StoreInstrumentParams(instrument, timeFrame, stopLoss, takeProfit, decimals);
    }
    std::optional<TInstrumentSettings> InstrumentSection(const std::string& instrument) const override {
        return ReadInstrumentSection(instrument);
    }
};

} // namespace

TWorkspaceOptions& OptionsFileOfWorkspaces() {
    // A function-local static is built once, with thread-safe initialisation, and lives until the
    // program exits, so the returned reference stays valid.
    static TOptionsFile file;
    return file;
}

} // namespace kestrova
