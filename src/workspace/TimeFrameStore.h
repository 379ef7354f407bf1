// How a workspace stores its time frame's pip distances and the decimals in the options file.
#pragma once

#include "app/InstrumentStore.h"
#include "app/OptionsStore.h"
#include "base/TimeFrame.h"

#include <optional>
#include <string>

namespace kestrova {

// WriteTimeFrameParams, unless the options file holds exactly these values already: workspaces
// store them on creation, on every decimals change and before every calculation, usually
// unchanged, and every store is a synced replace of the file.
void StoreTimeFrameParams(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals);

// The same for an instrument: its section of the instruments file gains the decimals and the
// time frame's distances, unless it holds them already. While the options are only read
// (kestrova-cli) they are kept in memory instead, as the options file's are.
void StoreInstrumentParams(const std::string& instrument, TTimeFrame timeFrame, int stopLoss, int takeProfit,
                           int decimals);

// The instrument's decimals and distances of the time frame, as stored (in memory first, then its
// section); what it holds none of comes from fallback.
// The instrument's section as stored: in memory first, then the instruments file; none without one.
std::optional<TInstrumentSettings> ReadInstrumentSection(const std::string& instrument);

TTimeFrameParams ReadInstrumentParams(const std::string& instrument, TTimeFrame timeFrame,
                                      TTimeFrameParams fallback);

} // namespace kestrova
