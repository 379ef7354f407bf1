// What a price export tells about itself, so that a workspace can take settings that fit the
// instrument instead of one set for all: the decimals of a pip (from the digits the closes are
// written with), the time frame (from the platform's period in the file name, else from the
// spacing of the rows' timestamps) and the instrument (from the file name).
#pragma once

#include "base/LineList.h"
#include "base/TimeFrame.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The digits after the decimal mark (point or comma) of a price text: "1.09863" 5, "1515.5" 1,
// "150" 0.
int WrittenDigits(std::string_view priceText);

// The decimals of a pip for prices written with `digits`: quotes with 5 or 3 digits carry a
// fractional pip (1.09863: 4, 101.753: 2); others count their digits (1515.53: 2). Always 1..5.
int PipDecimalsOf(int digits);

// The time frame named in an export's file name (folders and extension ignored): the period in
// minutes right after the symbol ("EURUSD60.csv", "USDJPY1440.csv") or a code after a separator
// ("XAUUSD_H1.csv", "EURUSD-M15-2024.csv").
std::optional<TTimeFrame> TimeFrameOfFileName(std::string_view fileName);

// The instrument a file name names and the workspace selections it matches.
struct TInstrument {
    std::string Symbol;          // "EURUSD", "XAUUSD"; empty when the name names none
    std::optional<int> Currency; // index into CurrencyNames
    std::optional<int> Market;   // index into MarketNames
};

// A currency pair or precious metal anywhere in the name ("EURUSD60.csv", "backtest_usdjpy.csv",
// "GOLD_H1.csv"), else the symbol before the period of the platform's form ("US30_H1.csv",
// "AAPL1440.csv"). Pairs of the currency list select it (gold and XAU pairs select GOLD), other
// pairs select "Other"; pairs and metals select the Forex market.
TInstrument InstrumentOfFileName(std::string_view fileName);

// The time stamp of a row of fields in minutes since 1970, from its first field (a date, with
// the time after a blank or 'T') and, when that holds no time, the time in the second field.
// Dates: 2024.03.01, 2024-03-01, 2024/03/01, 01.03.2024 and 01-03-2024 (day first), 03/01/2024
// (month first, unless the first number is no month).
std::optional<long long> RowTimestamp(const std::vector<std::string_view>& fields);

// The time stamps of the last `rows` data rows of an export (CSV, XML or TXT, by extension), oldest
// first; rows without one are left out. Only the end of the file is read, so that an export of
// millions of rows costs no more than a small one. Throws EInOutError when the file cannot be
// read and ENotTextFile for a folder, device or pipe.
std::vector<long long> ReadExportTimestamps(const std::string& fileName, std::size_t rows = 200);

// How the time frame was told.
enum class TTimeFrameClue { None, FileName, Timestamps };

// "file name", "rows", or "" for none.
const char* TimeFrameClueName(TTimeFrameClue clue);

struct TExportDetection {
    std::optional<int> Digits;   // the most digits the last closes are written with
    std::optional<int> Decimals; // the pip decimals of those digits
    std::optional<TTimeFrame> TimeFrame;
    TTimeFrameClue TimeFrameFrom = TTimeFrameClue::None;
    TInstrument Instrument;
    // The median move between consecutive closes of the last rows, in price; none below two prices.
    std::optional<double> TypicalMove;
    // What the file name and the rows each told of the time frame. The rows decide when they tell;
    // the name decides when they do not.
    std::optional<TTimeFrame> NameTimeFrame;
    std::optional<TTimeFrame> RowsTimeFrame;
    // The moves over the rows a trade is held (|close[t+HoldRows] - close[t]| over the last
    // FitRows closes), in price: their median and 95th percentile; none below HoldRows + 1 prices.
    std::optional<double> HoldMoveMedian;
    std::optional<double> HoldMoveHigh;
};

// The rows a trade is held (as a backtest holds it by default) and the closes the hold moves are
// taken from: the last ones.
inline constexpr std::size_t HoldRows = 10;
inline constexpr std::size_t FitRows = 500;

// The absolute moves |close[t+hold] - close[t]| with both rows among the last `rows` readable closes.
std::vector<double> HoldMoves(const TLineList& closes, std::size_t hold = HoldRows,
                              std::size_t rows = FitRows);

// The rows the digits and the typical move are taken from: the last ones.
inline constexpr std::size_t DetectionRows = 200;

// What the digits of the closes and the time stamps tell. timestamps: oldest first.
TExportDetection DetectFromRows(std::string_view fileName, const TLineList& closes,
                                const std::vector<long long>& timestamps);

// The same for an export on disk whose closes a reader took; the time stamps are read from the
// file (a file that cannot be read tells no time stamps).
TExportDetection DetectExport(const std::string& fileName, const TLineList& closes);

} // namespace kestrova
