// An instrument's own settings, kept in "instruments.ini" beside the options file: one section
// per instrument name as the export's file name tells it ("EURUSD", "XAUUSD"), with the decimals
// of a pip, the distances of each time frame, the cost of a trade and the facts a position size
// needs (contract size, quote currency, lot step, smallest and largest lot). A key that is absent
// falls back to what the export tells, the options file and the built-in values; the facts fall
// back to what the name tells (InstrumentFactsOf).
//
// Only the desktop program writes the file (through the atomic writer); kestrova-cli reads it.
#pragma once

#include "base/IniFile.h"
#include "base/TimeFrame.h"
#include "tools/PositionSize.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// One section; every setting is optional.
struct TInstrumentSettings {
    std::string Name;
    std::optional<int> Decimals;                                 // "Decimals", 1..5
    std::array<std::optional<int>, TimeFrameCount> StopLoss{};   // "StopLoss0".."StopLoss6", pips
    std::array<std::optional<int>, TimeFrameCount> TakeProfit{}; // "TakeProfit0".."TakeProfit6"
    std::optional<double> Cost;                                  // "Cost", pips a trade, >= 0
    std::optional<double> ContractSize;                          // "ContractSize", units per lot, > 0
    std::optional<std::string> QuoteCurrency;                    // "QuoteCurrency", three letters
    std::optional<double> LotStep;                               // "LotStep", > 0
    std::optional<double> MinLot;                                // "MinLot", > 0
    std::optional<double> MaxLot;                                // "MaxLot", > 0
    bool operator==(const TInstrumentSettings&) const = default;
};

// The path of the instruments file: beside the options file.
std::string InstrumentsFilePath();

// The instruments file as a document of sections. Values that are out of their bounds or no
// number read as absent, so a hand-edited file never brings a distance the calculation refuses.
class TInstrumentBook {
public:
    TInstrumentBook() = default;
    // A missing or unreadable file gives an empty book.
    static TInstrumentBook Load(const std::string& path = InstrumentsFilePath());
    static TInstrumentBook Parse(std::string_view text);

    // The instruments in the order of the file.
    std::vector<std::string> Names() const;
    // The section of the name (letter case ignored); none when the file has none.
    std::optional<TInstrumentSettings> Find(std::string_view name) const;
    // Replaces the section of settings.Name with its settings (absent ones are left out; a
    // section with none is no longer listed).
    void Put(const TInstrumentSettings& settings);
    void Remove(std::string_view name);

    // Writes the book atomically; throws EWriteError "Unable to write to %s" and leaves the old
    // file whole when it cannot. Makes the configuration folder when it is missing.
    void Save(const std::string& path = InstrumentsFilePath()) const;
    std::string ToText() const { return Ini_.ToText(); }

private:
    TIniFile Ini_;
};

// The section of the instrument in the instruments file; none for an empty name or no section.
std::optional<TInstrumentSettings> ReadInstrumentSettings(std::string_view name);

// What a position size needs to know of an instrument.
struct TInstrumentFacts {
    std::optional<double> ContractSize; // none: the trader has to give one
    std::optional<std::string> BaseCurrency;
    std::optional<std::string> QuoteCurrency;
    double LotStep = 0.01;
    double MinLot = 0.01;
    double MaxLot = 100;
};

// The facts of an instrument: its section's, else what the name tells. A pair of two currency
// codes (EURUSD): 100,000 units a lot, the quote currency its last three letters. Gold (XAU..., GOLD):
// 100, silver (XAG..., SILVER): 5,000, quoted in the last three letters of the name, USD when it
// names none. Anything else has no contract size until its section gives one. Lots: step 0.01,
// from 0.01 to 100.
TInstrumentFacts InstrumentFactsOf(std::string_view name, const std::optional<TInstrumentSettings>& section);

// What a position size needs of an instrument with these facts: the decimals of its pip, the
// stop-loss distance in pips and its own price (its last close, or the order's open price). Every
// caller that sizes a position for an instrument builds its request here.
TPositionRequest PositionRequestOf(const TInstrumentFacts& facts, int decimals, double stopLossPips,
                                   std::optional<double> price);

// Whether the three letters are a currency code the program knows ("EUR", "USD", "JPY", ...).
bool IsCurrencyCode(std::string_view code);

} // namespace kestrova
