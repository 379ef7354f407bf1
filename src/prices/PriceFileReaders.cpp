#include "prices/PriceFileReaders.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Text.h"
#include "prices/FieldSplitter.h"
#include "prices/PriceFileHeader.h"
#include "prices/PriceFileLines.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>

namespace kestrova {

const std::vector<TFileFilter>& PriceFileFilters() {
    static const std::vector<TFileFilter> filters{
        {"CSV (Metatrader)", {"*.CSV"}},
        {"XML (TradeStation)", {"*.XML"}},
        {"TXT (DealBook360, VT Trader)", {"*.TXT"}},
        {"SAV (Kestrova)", {"*.SAV"}},
        {"All Supported Files", {"*.CSV", "*.XML", "*.TXT", "*.SAV"}},
    };
    return filters;
}

EPriceRowError::EPriceRowError(const std::string& fileName, std::size_t line, const std::string& what)
    : EKestrovaError(fmt::format("Line {} of '{}' {}", line, fileName, what)) {}

ETooFewPriceRows::ETooFewPriceRows(std::size_t rows, std::size_t needed)
    : EKestrovaError(fmt::format("The export holds {} price row{}; at least {} are needed.", rows,
                                 rows == 1 ? "" : "s", needed)) {}

std::string_view TPriceColumn::Pick(const std::vector<std::string_view>& fields, std::size_t line) {
    const long long count = static_cast<long long>(fields.size());
    if (count < static_cast<long long>(Column_) + 1) {
        std::string preset = FormatInt(count - 1);
        const auto refusal = [&] {
            return EShortPriceRow(
                fmt::format("Line {} of '{}' has {} field{}, too few for the close in field {}", line,
                            FileName_, count, count == 1 ? "" : "s", static_cast<long long>(Column_) + 1));
        };
        if (!Prompt_.CanAnswer()) throw refusal();
        std::optional<std::string> answer = Prompt_.GivenAnswer();
        if (Prompt_.AsksUser()) {
            try {
                answer =
                    Prompt().InputBox("Unusual price data loading",
                                      "Please specify the column number with price data to load", preset);
            } catch (const EColumnNotAnswered&) {
                throw refusal();
            }
        }
        Column_ = ParseInteger(answer ? *answer : preset);
    }
    if (Column_ < 0 || Column_ >= count) throw EPriceColumnError(Column_);
    return fields[static_cast<std::size_t>(Column_)];
}

std::string_view PriceTextOf(std::string_view field, TCommaRole role, std::string& buffer,
                             const std::string& fileName, std::size_t line) {
    if (role == TCommaRole::Ambiguous)
        throw EPriceRowError(
            fileName, line,
            "mixes numbers with a decimal comma and commas between fields: it cannot be read "
            "unambiguously");
    const std::size_t comma = field.find(',');
    if (role == TCommaRole::Separator || comma == std::string_view::npos) return field;
    if (!IsDecimalCommaNumber(field))
        throw EPriceRowError(
            fileName, line,
            fmt::format("holds the price '{}', which is no number with one decimal comma: it "
                        "cannot be read unambiguously",
                        field));
    buffer.assign(field);
    buffer[comma] = '.';
    return buffer;
}

ENoPriceExport::ENoPriceExport(const std::string& fileName)
    : EKestrovaError(fmt::format("'{}' is no price export: its first rows hold no number", fileName)) {}

void CheckPriceAboveZero(std::string_view price, const std::string& fileName, std::size_t line) {
    // Only a text with a minus sign or without a digit from 1 to 9 before its exponent can read as
    // zero or less; the others need no conversion.
    bool mayBeNoPrice = price.find('-') != std::string_view::npos;
    if (!mayBeNoPrice) {
        mayBeNoPrice = true;
        for (char c : price) {
            if (c == 'e' || c == 'E') break;
            if (c >= '1' && c <= '9') {
                mayBeNoPrice = false;
                break;
            }
        }
    }
    if (!mayBeNoPrice) return;
    const std::optional<double> value = TryParsePrice(price);
    if (value && !(*value > 0))
        throw EPriceRowError(
            fileName, line,
            fmt::format("has the close {}, where a price above zero is needed", TrimBlanks(price)));
}

namespace {

// A row of a CSV or TXT export: its fields, the role of its commas and its line in the file.
struct TPriceRow {
    std::string_view Text; // the line as it was split
    std::vector<std::string_view> Fields;
    TCommaRole Role = TCommaRole::Separator;
    std::size_t Line = 0; // from 1
};

// The lines of a CSV or TXT export, counted from 1, and its rows: a line without any field (empty,
// or blanks and separators only) is no row.
class TExportRows {
public:
    TExportRows(const std::string& fileName, bool blankColumns)
        : Lines_(fileName), BlankColumns_(blankColumns) {}

    // The next line as it stands; false after the last.
    bool NextLine(std::string_view& line) {
        if (!Lines_.Next(line)) return false;
        ++Number_;
        return true;
    }

    // The next row, its views valid until the next call; false after the last.
    bool NextRow(TPriceRow& row) {
        std::string_view line;
        while (NextLine(line)) {
            if (BlankColumns_) {
                ReplaceTripleBlanks(line, Blanked_);
                line = Blanked_;
            }
            row.Text = line;
            row.Role = SplitFields(line, row.Fields);
            row.Line = Number_;
            if (!row.Fields.empty()) return true;
        }
        return false;
    }

private:
    TPriceFileLines Lines_;
    bool BlankColumns_;
    std::string Blanked_;
    std::size_t Number_ = 0;
};

// Reads the data rows from row, the first, to the end. Every row has as many fields as the
// export's own layout: its header's (headerFields) or, without one, its first row's; a row with
// another count would give another column's number as the close and is refused naming its line.
// The close is in column; a first row too short for it makes the prompt name another column, once
// the next row is seen to share its layout and one of the two holds a number (a file of text with
// no number is no export, and nobody is asked about it).
void ReadRows(TExportRows& rows, TPriceRow& row, std::optional<std::size_t> headerFields, int column,
              const std::string& fileName, const TColumnPrompt& prompt, TLineList& source) {
    const std::size_t fields = headerFields.value_or(row.Fields.size());
    const auto check = [&](const TPriceRow& r, bool rowsBefore) {
        if (r.Fields.size() == fields) return;
        throw EPriceRowError(fileName, r.Line,
                             fmt::format("has {} field{} where {} {}", r.Fields.size(),
                                         r.Fields.size() == 1 ? "" : "s",
                                         rowsBefore ? "the rows before it have" : "the header has", fields));
    };
    TPriceColumn price(column, fileName, prompt);
    std::string text;
    const auto add = [&](const TPriceRow& r, bool rowsBefore) {
        // A row that cannot be split unambiguously says so before its count of fields, which
        // depends on the split.
        if (r.Role == TCommaRole::Ambiguous) PriceTextOf({}, r.Role, text, fileName, r.Line);
        check(r, rowsBefore);
        const std::string_view close =
            PriceTextOf(price.Pick(r.Fields, r.Line), r.Role, text, fileName, r.Line);
        CheckPriceAboveZero(close, fileName, r.Line);
        source.Add(close);
    };
    if (!headerFields && row.Fields.size() <= static_cast<std::size_t>(column)) {
        const std::string held(row.Text);
        TPriceRow first{held, {}, row.Role, row.Line};
        SplitFields(held, first.Fields);
        const auto number = [](std::string_view field) {
            return ReadsAsNumber(field) || IsDecimalCommaNumber(field);
        };
        bool holdsNumber = std::any_of(first.Fields.begin(), first.Fields.end(), number);
        const bool more = rows.NextRow(row);
        if (more) {
            check(row, true);
            holdsNumber = holdsNumber || std::any_of(row.Fields.begin(), row.Fields.end(), number);
        }
        if (!holdsNumber) throw ENoPriceExport(fileName);
        add(first, false);
        if (!more) return;
    }
    bool rowsBefore = false;
    for (;;) {
        add(row, rowsBefore);
        rowsBefore = true;
        if (!rows.NextRow(row)) return;
    }
}

} // namespace

void ReadCsvPriceLines(const std::string& fileName, TLineList& source, const TColumnPrompt& prompt) {
    TExportRows rows(fileName, false);
    TPriceRow row;
    if (!rows.NextRow(row)) return;
    const std::optional<int> named = HeaderCloseColumn(row.Fields);
    std::optional<std::size_t> headerFields;
    if (named) {
        headerFields = row.Fields.size();
        if (!rows.NextRow(row)) return;
    }
    const int column = named ? *named : CloseColumnWithoutHeader(row.Fields);
    ReadRows(rows, row, headerFields, column, fileName, prompt, source);
}

void ReadTxtPriceLines(const std::string& fileName, TLineList& source, const TColumnPrompt& prompt) {
    TExportRows rows(fileName, true);
    std::string_view line;
    int column = 4;
    if (rows.NextLine(line) && line.starts_with("Date")) {
        column = 5;
    } else {
        rows.NextLine(line);
        const bool timeHeader = rows.NextLine(line) && line.starts_with("Time");
        if (!timeHeader) rows.NextLine(line);
    }
    TPriceRow row;
    if (!rows.NextRow(row)) return;
    ReadRows(rows, row, std::nullopt, column, fileName, prompt, source);
}

void ReadXmlPriceLines(const std::string& fileName, TLineList& source) {
    static constexpr std::string_view numberCell = "<Data ss:Type=\"Number\" >";
    TPriceFileLines lines(fileName);
    int counter = 0;
    std::size_t number = 0;
    std::string_view line;
    while (lines.Next(line)) {
        ++number;
        if (line.find(numberCell) == std::string_view::npos) continue;
        std::string_view value = TextBetween(line, numberCell, "</Data>");
        if (++counter == 4) {
            CheckPriceAboveZero(value, fileName, number);
            source.Add(value);
            counter = 0;
        }
    }
}

bool IsPriceExportName(const std::string& fileName) {
    const std::string extension = UpperCaseAscii(ExtensionOf(fileName));
    return extension == ".CSV" || extension == ".XML" || extension == ".TXT";
}

void ReadPriceExport(const std::string& fileName, TLineList& source, const TColumnPrompt& prompt) {
    const std::string extension = UpperCaseAscii(ExtensionOf(fileName));
    if (extension == ".CSV")
        ReadCsvPriceLines(fileName, source, prompt);
    else if (extension == ".XML")
        ReadXmlPriceLines(fileName, source);
    else if (extension == ".TXT")
        ReadTxtPriceLines(fileName, source, prompt);
    else
        throw EKestrovaError("'" + fileName + "' is no price export (CSV, XML or TXT).");
}

} // namespace kestrova
