// The global signal parameters in the options file "SYS" (its folder: base/AppPaths.h): a
// stop-loss and a take-profit distance in pips per time frame, and one number of decimals for all
// of them. Every call opens the file afresh; nothing is cached. kestrova-cli keeps the file
// read-only: what a run types into a workspace stays in memory for that run.
#pragma once

#include "base/IniFile.h"
#include "base/TimeFrame.h"

#include <cstdint>
#include <string>

namespace kestrova {

struct TTimeFrameParams {
    int StopLoss = 0;
    int TakeProfit = 0;
    int Decimals = 0;
};

// The built-in values of a time frame, decimals 4.
TTimeFrameParams DefaultTimeFrameParams(TTimeFrame timeFrame);

// The path of the options file.
std::string OptionsFilePath();

// On: for the rest of the process the options file is only read; writes are kept in memory and
// read back over the file. Off (tests) forgets them and writes go to the file again.
void SetOptionsFileReadOnly(bool on);
bool OptionsFileReadOnly();

// The largest options file read: its few settings, with comments and other sections, take a few KiB.
inline constexpr std::uint64_t MaxOptionsFileBytes = 1u << 20;

// Whether the options file exists. Without it every option is a built-in value (what a run of
// kestrova-cli keeps in memory is typed over those, not options of the user's).
bool OptionsFileExists();

// The options as this process sees them: the file, with the writes kept in memory over it. A
// missing or unreadable file holds no values; an options file that is a device, a pipe or larger
// than MaxOptionsFileBytes throws EInOutError naming it, at once.
TIniFile LoadOptions();

// Stop loss, take profit and decimals stored for the time frame; built-in values where a key is
// missing or not an integer.
TTimeFrameParams ReadTimeFrameParams(TTimeFrame timeFrame);

// Stores "StopLoss<i>", "TakeProfit<i>" (i the time frame's position) and "Decimals"; creates the file (and
// its folder) on first write. Throws EWriteError "Unable to write to %s" and leaves the old file whole when
// it cannot.
void WriteTimeFrameParams(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals);

} // namespace kestrova
