/*
 * Reads and writes per-instrument settings kept as sections of an INI document, and works out what
 * sizing a position needs from an instrument's name and its section. TInstrumentBook wraps a
 * TIniFile that is loaded from a path or parsed from text. Find turns a section into
 * TInstrumentSettings and reads any value that is out of bounds or not a number as absent. Put
 * rewrites a section, and Save writes the whole document back. InstrumentFactsOf takes contract
 * size and currencies from the name, lets a found section override them, and PositionRequestOf
 * copies the result into a sizing request.
 */
#include "app/InstrumentStore.h"

#include "base/AppPaths.h"
#include "base/NumberText.h"
#include "base/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrova {

namespace {

// The bounds of a pip distance as every entry checks them.
constexpr int LeastPips = 1, MostPips = 100000;

// The codes IsCurrencyCode accepts, matched exactly and so only in upper case; the metals XAU and
// XAG are among them.
constexpr std::string_view CurrencyCodes[] = {"EUR", "USD", "GBP", "JPY", "CHF", "AUD", "CAD", "NZD", "SEK",
                                              "NOK", "DKK", "SGD", "HKD", "ZAR", "MXN", "TRY", "PLN", "CZK",
                                              "HUF", "CNH", "CNY", "RUB", "ILS", "THB", "XAU", "XAG"};

// Absent, not an integer after trimming, or outside least..most (both ends allowed) all give none;
// for example Decimals "6" with bounds 1..5 reads as absent, and " 3 " reads as 3.
std::optional<int> IntegerIn(const TIniFile& ini, const std::string& section, const std::string& key,
                             int least, int most) {
    const std::optional<std::string> text = ini.Find(section, key);
    if (!text) return std::nullopt;
    const std::optional<int> value = TryParseInteger(TrimBlanks(*text));
    if (!value || *value < least || *value > most) return std::nullopt;
    return value;
}

// A finite number; above zero unless zero is allowed.
std::optional<double> NumberOf(const TIniFile& ini, const std::string& section, const std::string& key,
                               bool zeroAllowed) {
    // Negative, NaN, infinite, zero when zero is not allowed, and anything from 1e12 up all read
    // as absent: ContractSize "0" is absent, while Cost "0" stays 0.
    const std::optional<std::string> text = ini.Find(section, key);
    if (!text) return std::nullopt;
    const std::optional<double> value = TryParsePrice(TrimBlanks(*text));
    if (!value || !std::isfinite(*value) || *value < 0 || (*value == 0 && !zeroAllowed) || *value >= 1e12)
        return std::nullopt;
    return value;
}

std::string UpperCase(std::string_view text) {
    return UpperCaseAscii(std::string(text));
}

} // namespace

// A linear search over a few dozen codes; "usd" does not match.
bool IsCurrencyCode(std::string_view code) {
    return std::find(std::begin(CurrencyCodes), std::end(CurrencyCodes), code) != std::end(CurrencyCodes);
}

std::string InstrumentsFilePath() {
    return InConfigFolder("instruments.ini");
}

TInstrumentBook TInstrumentBook::Load(const std::string& path) {
    TInstrumentBook book;
    book.Ini_ = TIniFile::Load(path);
    return book;
}

TInstrumentBook TInstrumentBook::Parse(std::string_view text) {
    TInstrumentBook book;
    book.Ini_ = TIniFile::Parse(text);
    return book;
}

std::vector<std::string> TInstrumentBook::Names() const {
    return Ini_.SectionNames();
}

// The iterator is dereferenced unchecked, so this relies on HasSection and SameText agreeing,
// ignoring letter case, that the section exists.
std::optional<TInstrumentSettings> TInstrumentBook::Find(std::string_view name) const {
    if (name.empty() || !Ini_.HasSection(name)) return std::nullopt;
    const std::vector<std::string> names = Names();
    const auto stored =
        std::find_if(names.begin(), names.end(), [name](const std::string& n) { return SameText(n, name); });
    TInstrumentSettings s;
    // The name takes the file's own spelling rather than the caller's, so Put with this result
    // addresses the stored section.
    s.Name = *stored;
    const std::string& section = *stored;
    s.Decimals = IntegerIn(Ini_, section, "Decimals", 1, 5);
    for (int i = 0; i < TimeFrameCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Keys run StopLoss0, TakeProfit0 up to index TimeFrameCount-1, each bounded by
        // LeastPips..MostPips, so "StopLoss3=0" reads as absent.
        s.StopLoss[at] = IntegerIn(Ini_, section, "StopLoss" + std::to_string(i), LeastPips, MostPips);
        s.TakeProfit[at] = IntegerIn(Ini_, section, "TakeProfit" + std::to_string(i), LeastPips, MostPips);
    }
    s.Cost = NumberOf(Ini_, section, "Cost", true);
    s.ContractSize = NumberOf(Ini_, section, "ContractSize", false);
    if (const auto quote = Ini_.Find(section, "QuoteCurrency")) {
        // Trimmed and upper-cased, then kept only as exactly three letters A to Z: " usd " becomes
        // "USD", while "US1" or "USDX" is dropped; it need not be in CurrencyCodes.
        const std::string code = UpperCase(TrimBlanks(*quote));
        if (code.size() == 3 &&
            std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            s.QuoteCurrency = code;
    }
    s.LotStep = NumberOf(Ini_, section, "LotStep", false);
    s.MinLot = NumberOf(Ini_, section, "MinLot", false);
    s.MaxLot = NumberOf(Ini_, section, "MaxLot", false);
    return s;
}

void TInstrumentBook::Put(const TInstrumentSettings& s) {
    // Erasing first means a setting absent from s removes the key the old section had instead of
    // leaving it behind.
    Ini_.EraseSection(s.Name);
    TIniFile& ini = Ini_;
    const std::string& name = s.Name;
    const auto integer = [&](const std::string& key, const std::optional<int>& value) {
        if (value) ini.WriteInteger(name, key, *value);
    };
    const auto number = [&](const char* key, const std::optional<double>& value) {
        if (value) ini.WriteFloat(name, key, *value);
    };
    integer("Decimals", s.Decimals);
    for (int i = 0; i < TimeFrameCount; ++i) {
        integer("StopLoss" + std::to_string(i), s.StopLoss[static_cast<std::size_t>(i)]);
        integer("TakeProfit" + std::to_string(i), s.TakeProfit[static_cast<std::size_t>(i)]);
    }
    number("Cost", s.Cost);
    number("ContractSize", s.ContractSize);
    // Written as it stands; Find checks it again when it is read back.
    if (s.QuoteCurrency) ini.WriteString(name, "QuoteCurrency", *s.QuoteCurrency);
    number("LotStep", s.LotStep);
    number("MinLot", s.MinLot);
    number("MaxLot", s.MaxLot);
}

void TInstrumentBook::Remove(std::string_view name) {
    Ini_.EraseSection(name);
}

void TInstrumentBook::Save(const std::string& path) const {
    // The configuration folder is made even when path lies elsewhere.
    MakeConfigFolder();
    Ini_.Save(path);
}

// An empty name returns before any file is read; otherwise every call loads the instruments file
// afresh.
std::optional<TInstrumentSettings> ReadInstrumentSettings(std::string_view name) {
    if (name.empty()) return std::nullopt;
    return TInstrumentBook::Load().Find(name);
}

TInstrumentFacts InstrumentFactsOf(std::string_view name, const std::optional<TInstrumentSettings>& section) {
    TInstrumentFacts f;
    const std::string upper = UpperCase(name);
    // Takes the three letters at position at, keeping them only when they are a known code, else
    // USD: "XAUEUR" at 3 gives "EUR", and "GOLD" at 4 finds nothing and gives "USD".
    const auto quoteAfter = [&upper](std::size_t at) -> std::optional<std::string> {
        const std::string rest = upper.size() >= at + 3 ? upper.substr(at, 3) : std::string();
        return IsCurrencyCode(rest) ? rest : std::string("USD");
    };
    // XAU is tested before the six-letter pair rule, so "XAUUSD" gets a contract size of 100, not
    // 100,000.
    if (upper.starts_with("XAU") || upper.starts_with("GOLD")) {
        f.ContractSize = 100;
        f.BaseCurrency = "XAU";
        f.QuoteCurrency = upper.starts_with("XAU") ? quoteAfter(3) : quoteAfter(4);
    } else if (upper.starts_with("XAG") || upper.starts_with("SILVER")) {
        f.ContractSize = 5000;
        f.BaseCurrency = "XAG";
        f.QuoteCurrency = upper.starts_with("XAG") ? quoteAfter(3) : quoteAfter(6);
    } else if (upper.size() == 6 && IsCurrencyCode(upper.substr(0, 3)) &&
               IsCurrencyCode(upper.substr(3, 3))) {
        f.ContractSize = 100000;
        f.BaseCurrency = upper.substr(0, 3);
        f.QuoteCurrency = upper.substr(3, 3);
    }
    // A section's quote replaces the name's, which can leave base and quote equal: EURUSD with
    // QuoteCurrency EUR loses its base below. Lot values missing from the section keep the
    // struct's 0.01, 0.01 and 100.
    if (section) {
        if (section->ContractSize) f.ContractSize = section->ContractSize;
        if (section->QuoteCurrency) f.QuoteCurrency = section->QuoteCurrency;
        if (section->LotStep) f.LotStep = *section->LotStep;
        if (section->MinLot) f.MinLot = *section->MinLot;
        if (section->MaxLot) f.MaxLot = *section->MaxLot;
    }
    // The instrument's base is the quote's other side only while its quote is the name's own.
    if (f.BaseCurrency && f.QuoteCurrency && *f.BaseCurrency == *f.QuoteCurrency) f.BaseCurrency.reset();
    return f;
}

// Copies without checking decimals, pips or price; whatever checks there are lie with the
// request's consumer.
TPositionRequest PositionRequestOf(const TInstrumentFacts& facts, int decimals, double stopLossPips,
                                   std::optional<double> price) {
    TPositionRequest request;
    request.ContractSize = facts.ContractSize;
    request.BaseCurrency = facts.BaseCurrency;
    request.QuoteCurrency = facts.QuoteCurrency;
    request.LotStep = facts.LotStep;
    request.MinLot = facts.MinLot;
    request.MaxLot = facts.MaxLot;
    request.Decimals = decimals;
    request.StopLossPips = stopLossPips;
    request.Price = price;
    return request;
}

} // namespace kestrova
