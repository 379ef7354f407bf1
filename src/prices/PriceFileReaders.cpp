#include "prices/PriceFileReaders.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Text.h"
#include "prices/FieldSplitter.h"
#include "prices/PriceFileHeader.h"
#include "prices/PriceFileLines.h"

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
                fmt::format("Line {} of '{}' holds {} fields, too few for the price in column {} "
                            "(counted from 0)",
                            line, FileName_, count, Column_));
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

void ReadCsvPriceLines(const std::string& fileName, TLineList& source, const TColumnPrompt& prompt) {
    TPriceFileLines lines(fileName);
    std::vector<std::string_view> fields;
    std::string text;
    std::string_view line;
    if (!lines.Next(line)) return;
    std::size_t number = 1;
    TCommaRole role = SplitFields(line, fields);
    const std::optional<int> named = HeaderCloseColumn(fields);
    if (named) {
        if (!lines.Next(line)) return;
        ++number;
        role = SplitFields(line, fields);
    }
    // Without a header, a first field that holds both the date and the time moves the close one
    // column to the left of where exports with separate date and time fields have it.
    const int column = named ? *named : !fields.empty() && HoldsDateAndTime(fields[0]) ? 4 : 5;
    TPriceColumn price(column, fileName, prompt);
    for (;;) {
        source.Add(PriceTextOf(price.Pick(fields, number), role, text, fileName, number));
        if (!lines.Next(line)) break;
        ++number;
        role = SplitFields(line, fields);
    }
}

void ReadTxtPriceLines(const std::string& fileName, TLineList& source, const TColumnPrompt& prompt) {
    TPriceFileLines lines(fileName);
    std::string_view line;
    int column = 4;
    std::size_t number = 0;
    if (lines.Next(line) && ++number && line.starts_with("Date")) {
        column = 5;
    } else {
        number += lines.Next(line);
        bool timeHeader = lines.Next(line) && ++number && line.starts_with("Time");
        if (!timeHeader) number += lines.Next(line);
    }
    TPriceColumn price(column, fileName, prompt);
    std::vector<std::string_view> fields;
    std::string row;
    std::string text;
    while (lines.Next(line)) {
        ++number;
        ReplaceTripleBlanks(line, row);
        const TCommaRole role = SplitFields(row, fields);
        source.Add(PriceTextOf(price.Pick(fields, number), role, text, fileName, number));
    }
}

void ReadXmlPriceLines(const std::string& fileName, TLineList& source) {
    static constexpr std::string_view numberCell = "<Data ss:Type=\"Number\" >";
    TPriceFileLines lines(fileName);
    int counter = 0;
    std::string_view line;
    while (lines.Next(line)) {
        if (line.find(numberCell) == std::string_view::npos) continue;
        std::string_view value = TextBetween(line, numberCell, "</Data>");
        if (++counter == 4) {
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
