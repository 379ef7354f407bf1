#include "prices/PriceFileReaders.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "prices/FieldSplitter.h"
#include "prices/PriceFileHeader.h"
#include "prices/PriceFileLines.h"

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

std::string_view TPriceColumn::Pick(const std::vector<std::string_view>& fields) {
    const long long count = static_cast<long long>(fields.size());
    if (count < static_cast<long long>(Column_) + 1) {
        std::string preset = FormatInt(count - 1);
        auto answer = Prompt().InputBox("Unusual price data loading",
                                        "Please specify the colomn number with price data to load", preset);
        Column_ = ParseInteger(answer ? *answer : preset);
    }
    if (Column_ < 0 || Column_ >= count) throw EListError(Column_);
    return fields[static_cast<std::size_t>(Column_)];
}

void ReadCsvPriceLines(const std::string& fileName, TLineList& source) {
    TPriceFileLines lines(fileName);
    std::vector<std::string_view> fields;
    std::string_view line;
    if (!lines.Next(line)) return;
    SplitFields(line, fields);
    const std::optional<int> named = HeaderCloseColumn(fields);
    TPriceColumn column(named.value_or(5));
    if (!named) source.Add(column.Pick(fields));
    while (lines.Next(line)) {
        SplitFields(line, fields);
        source.Add(column.Pick(fields));
    }
}

void ReadTxtPriceLines(const std::string& fileName, TLineList& source) {
    TPriceFileLines lines(fileName);
    std::string_view line;
    int column = 4;
    if (lines.Next(line) && line.starts_with("Date")) {
        column = 5;
    } else {
        lines.Next(line);
        bool timeHeader = lines.Next(line) && line.starts_with("Time");
        if (!timeHeader) lines.Next(line);
    }
    TPriceColumn price(column);
    std::vector<std::string_view> fields;
    std::string row;
    while (lines.Next(line)) {
        ReplaceTripleBlanks(line, row);
        SplitFields(row, fields);
        source.Add(price.Pick(fields));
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

} // namespace kestrova
