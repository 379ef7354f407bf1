// The readers of the three kinds of trading-platform export: MetaTrader CSV, TradeStation
// spreadsheet XML and DealBook 360 / VT Trader TXT. Each takes one price text per data row, in
// file order, and appends it unconverted to a list of source texts.
#pragma once

#include "base/Errors.h"
#include "base/LineList.h"
#include "base/UserPrompt.h"
#include "prices/FieldSplitter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The file types of the open dialog, in the order shown; the first is selected at opening.
const std::vector<TFileFilter>& PriceFileFilters();

// A row of an export that cannot be read: "Line %d of '%s' ...". Nothing is computed on it.
class EPriceRowError : public EKestrovaError {
public:
    EPriceRowError(const std::string& fileName, std::size_t line, const std::string& what);
};

// A row too short for the price column when nobody can be asked for another one.
class EShortPriceRow : public EKestrovaError {
public:
    using EKestrovaError::EKestrovaError;
};

// A column answer that names no field of the row: "List index out of bounds (%d)".
class EPriceColumnError : public EListError {
public:
    using EListError::EListError;
};

// The fewest price rows a workspace fills its two rows from.
inline constexpr std::size_t MinimumPriceRows = 10;

// An export with fewer price rows than a workspace needs: "The export holds N price rows; at
// least 10 are needed."
class ETooFewPriceRows : public EKestrovaError {
public:
    explicit ETooFewPriceRows(std::size_t rows, std::size_t needed = MinimumPriceRows);
};

// Thrown from the input box of a prompt that cannot ask (kestrova-cli without --column); the
// reader turns it into an EShortPriceRow naming the row.
class EColumnNotAnswered : public EKestrovaError {
public:
    EColumnNotAnswered() : EKestrovaError("The price column was not given") {}
};

// Who names another column when a row is too short for the price column: the user, in the
// prompt's input box; an answer given beforehand (kestrova-cli --column); or nobody (a worker
// thread of the watchlist, kestrova-cli without --column), when such a row is an EShortPriceRow
// naming it.
class TColumnPrompt {
public:
    static const TColumnPrompt Ask;
    static const TColumnPrompt NobodyToAsk;
    static TColumnPrompt Answered(std::string column) {
        return TColumnPrompt(TWho::Given, std::move(column));
    }

    bool AsksUser() const { return Who_ == TWho::User; }
    bool CanAnswer() const { return Who_ != TWho::Nobody; }
    // The given answer; none when the user is asked or nobody can answer.
    std::optional<std::string> GivenAnswer() const {
        return Who_ == TWho::Given ? std::optional<std::string>(Answer_) : std::nullopt;
    }
    bool operator==(const TColumnPrompt&) const = default;

private:
    enum class TWho { User, Nobody, Given };
    explicit TColumnPrompt(TWho who, std::string answer = {}) : Who_(who), Answer_(std::move(answer)) {}
    TWho Who_;
    std::string Answer_;
};

inline const TColumnPrompt TColumnPrompt::Ask{TColumnPrompt::TWho::User};
inline const TColumnPrompt TColumnPrompt::NobodyToAsk{TColumnPrompt::TWho::Nobody};

// The column that holds the price. A row too short for it makes the user name another one
// ("Unusual price data loading"); the answer holds for this row and every later row.
class TPriceColumn {
public:
    TPriceColumn(int column, std::string fileName, TColumnPrompt prompt = TColumnPrompt::Ask)
        : Column_(column), FileName_(std::move(fileName)), Prompt_(std::move(prompt)) {}
    // The price field of a split row, line its number in the file (from 1). Throws EConvertError
    // for an answer that is no integer, EPriceColumnError for a column that names no field of the row,
    // and EShortPriceRow when the prompt cannot ask.
    std::string_view Pick(const std::vector<std::string_view>& fields, std::size_t line);
    int Column() const { return Column_; }

private:
    int Column_;
    std::string FileName_;
    TColumnPrompt Prompt_;
};

// The price text of a field as the source list keeps it: a decimal comma becomes a point. In a
// row whose commas are no separators, a price holding a comma that is not one decimal comma, and
// any price of an ambiguous row, throw EPriceRowError naming the line. The result may view
// buffer.
std::string_view PriceTextOf(std::string_view field, TCommaRole role, std::string& buffer,
                             const std::string& fileName, std::size_t line);

// A file of text whose first rows hold no number: "'%s' is no price export: its first rows hold
// no number". Nobody is asked for a price column in it.
class ENoPriceExport : public EKestrovaError {
public:
    explicit ENoPriceExport(const std::string& fileName);
};

// Refuses a close that reads as a number of zero or less, naming its line: "Line %d of '%s' has
// the close %s, where a price above zero is needed". A text that is no number is left to the
// conversion of the prices a calculation takes.
void CheckPriceAboveZero(std::string_view price, const std::string& fileName, std::size_t line);

// The CSV and TXT readers take the rows of an export as its own layout has them: every row has
// as many fields as the header naming the close, or, without one, as the first row (lines with
// no field at all are no rows). A row with another count is refused naming its line ("Line %d of
// '%s' has %d fields where the rows before it have %d", "... where the header has %d"): its close
// would be another column's number. The column prompt is asked only where the layout itself is too
// short for the close, at the first row (see ReadRows in the source for when).
//
// CSV: every line a data row, the close in the column CloseColumnWithoutHeader gives for the first
// row (5 after a date and a time in fields of their own, 4 after both in one field or after a date
// with no time); but a first line that is a header naming the close (see HeaderCloseColumn) is no
// data row, and the column it names holds the price.
void ReadCsvPriceLines(const std::string& fileName, TLineList& source,
                       const TColumnPrompt& prompt = TColumnPrompt::Ask);
// A first line beginning with "Date" is a header and the price is in column 5; otherwise the
// first three lines, or four when the third does not begin with "Time", are skipped and the
// price is in column 4. Three blanks in a row separate fields like a tab.
void ReadTxtPriceLines(const std::string& fileName, TLineList& source,
                       const TColumnPrompt& prompt = TColumnPrompt::Ask);
// Every fourth numeric cell of the file, counted across rows.
void ReadXmlPriceLines(const std::string& fileName, TLineList& source);

// True for the extensions of a price export: CSV, XML and TXT in any letter case.
bool IsPriceExportName(const std::string& fileName);

// The reader of the file's extension (CSV, XML or TXT in any letter case); EKestrovaError for
// another extension.
void ReadPriceExport(const std::string& fileName, TLineList& source, const TColumnPrompt& prompt);

} // namespace kestrova
