// What a price export tells about itself, so that a workspace can take settings that fit the
// instrument instead of one set for all: the decimals of a pip (from the digits the closes are
// written with), the time frame (from the platform's period in the file name, else from the
// spacing of the rows' timestamps) and the instrument (from the file name).
#pragma once

#include "base/LineList.h"
#include "base/TimeFrame.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The time frames of a workspace by selector index 0..6, as traders write them.
inline constexpr std::array<std::string_view, 7> TimeFrameCodes{"M5", "M15", "M30", "H1", "H4", "D1", "W1"};

// The digits after the decimal mark (point or comma) of a price text: "1.09863" 5, "1515.5" 1,
// "150" 0.
int WrittenDigits(std::string_view priceText);

// The decimals of a pip for prices written with `digits`: quotes with 5 or 3 digits carry a
// fractional pip (1.09863: 4, 101.753: 2); others count their digits (1515.53: 2). Always 1..5.
int PipDecimalsOf(int digits);

// The time frame named in an export's file name (folders and extension ignored): the period in
// minutes right after the symbol ("EURUSD60.csv", "USDJPY1440.csv") or a code after a separator
// ("XAUUSD_H1.csv", "EURUSD-M15-2024.csv").
std::optional<int> TimeFrameOfFileName(std::string_view fileName);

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

struct TExportDetection {
    std::optional<int> Digits;   // the most digits the last closes are written with
    std::optional<int> Decimals; // the pip decimals of those digits
    std::optional<int> TimeFrame;
    TTimeFrameClue TimeFrameFrom = TTimeFrameClue::None;
    TInstrument Instrument;
    // The median move between consecutive closes of the last rows, in price; none below two prices.
    std::optional<double> TypicalMove;
};

// A stop-loss or take-profit distance below this share of the typical move from one row to the
// next is passed by an ordinary row: the next row rather than the signal decides the trade.
inline constexpr double TypicalMoveShare = 0.1;

// "The stop loss of 50 pips (0.50) is below a tenth of the export's typical move from one row to
// the next (6.42): an ordinary row decides the trade."; empty when the distance
// fits or the typical move is unknown. name: "stop loss" or "take profit"; digits: those the
// prices are written with, when known.
std::string DistanceWarning(std::string_view name, int pips, int decimals, std::optional<double> typicalMove,
                            std::optional<int> digits);

// Where a setting came from: given by the user (a flag of kestrova-cli, a watchlist row's own
// setting), told by the export, or the options file's for the time frame.
enum class TSettingSource { Flag, Export, Options };

// "flag", "export", "options".
const char* SettingSourceName(TSettingSource source);

// The settings an export (or typed prices) is calculated with and where each came from: what
// kestrova-cli prints as its settings and the watchlist shows for a row.
struct TExportSettings {
    std::optional<std::string> File; // the file read, as given; none for typed prices
    std::optional<std::string> Instrument;
    int TimeFrame = 1; // 0..6
    int Decimals = 4;
    std::optional<int> Digits; // the digits the export's closes are written with
    int StopLoss = 0;          // pips
    int TakeProfit = 0;
    TSettingSource TimeFrameFrom = TSettingSource::Options; // Flag: the user gave it (a flag, an override)
    TSettingSource DecimalsFrom = TSettingSource::Options;
    TSettingSource StopLossFrom = TSettingSource::Options;
    TSettingSource TakeProfitFrom = TSettingSource::Options;
    // What the export told: whether it named a time frame, and its typical move from one row to
    // the next (in price); both unknown for typed prices and workspace files.
    bool ExportRead = false; // the settings are those of an export that was read
    bool TimeFrameDetected = false;
    std::optional<double> TypicalMove;
};

// What does not fit, as kestrova-cli prints it: a distance that an ordinary row of the export
// passes (DistanceWarning, naming the option that changes it), an export whose time frame
// nothing told.
std::vector<std::string> SettingsFitWarnings(const TExportSettings& settings);

// The rows the digits and the typical move are taken from: the last ones.
inline constexpr std::size_t DetectionRows = 200;

// What the digits of the closes and the time stamps tell. timestamps: oldest first.
TExportDetection DetectFromRows(std::string_view fileName, const TLineList& closes,
                                const std::vector<long long>& timestamps);

// The same for an export on disk whose closes a reader took; the time stamps are read from the
// file (a file that cannot be read tells no time stamps).
TExportDetection DetectExport(const std::string& fileName, const TLineList& closes);

} // namespace kestrova
