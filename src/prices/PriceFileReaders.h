// The readers of the three kinds of trading-platform export: MetaTrader CSV, TradeStation
// spreadsheet XML and DealBook 360 / VT Trader TXT. Each takes one price text per data row, in
// file order, and appends it unconverted to a list of source texts.
#pragma once

#include "base/LineList.h"
#include "base/UserPrompt.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The file types of the open dialog, in the order shown; the first is selected at opening.
const std::vector<TFileFilter>& PriceFileFilters();

// The column that holds the price. A row too short for it makes the user name another one
// ("Unusual price data loading"); the answer holds for this row and every later row.
class TPriceColumn {
public:
    explicit TPriceColumn(int column) : Column_(column) {}
    // The price field of a split row. Throws EConvertError for an answer that is no integer and
    // EListError for a column that names no field of the row.
    std::string_view Pick(const std::vector<std::string_view>& fields);
    int Column() const { return Column_; }

private:
    int Column_;
};

// Every line a data row, price in column 5; but a first line that is a header naming the close
// (see HeaderCloseColumn) is no data row, and the column it names holds the price.
void ReadCsvPriceLines(const std::string& fileName, TLineList& source);
// A first line beginning with "Date" is a header and the price is in column 5; otherwise the
// first three lines, or four when the third does not begin with "Time", are skipped and the
// price is in column 4. Three blanks in a row separate fields like a tab.
void ReadTxtPriceLines(const std::string& fileName, TLineList& source);
// Every fourth numeric cell of the file, counted across rows.
void ReadXmlPriceLines(const std::string& fileName, TLineList& source);

} // namespace kestrova
