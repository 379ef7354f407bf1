// The global signal parameters in the options file "SYS" beside the executable: a stop-loss and
// a take-profit distance in pips per time frame, and one number of decimals for all of them.
// Every call opens the file afresh; nothing is cached.
#pragma once

#include <string>

namespace kestrova {

constexpr int TimeFrameCount = 7;
extern const char* const TimeFrameNames[TimeFrameCount]; // "5 Min" .. "1 Week"

struct TTimeFrameParams {
    int StopLoss = 0;
    int TakeProfit = 0;
    int Decimals = 0;
};

// The built-in values of a time frame (0..6), decimals 4.
TTimeFrameParams DefaultTimeFrameParams(int timeFrame);

// The path of the options file.
std::string OptionsFilePath();

// Stop loss, take profit and decimals stored for the time frame; built-in values where a key is
// missing or not an integer.
TTimeFrameParams ReadTimeFrameParams(int timeFrame);

// Stores "StopLoss<i>", "TakeProfit<i>" and "Decimals"; creates the file on first write.
// Throws EWriteError "Unable to write to %s" and leaves the old file whole when it cannot.
void WriteTimeFrameParams(int timeFrame, int stopLoss, int takeProfit, int decimals);

} // namespace kestrova
