// Cutting the rows of price exports into fields: tabs, commas and semicolons separate fields (a
// run of them counts as one separator), the spreadsheet XML's cells are found between their tags,
// and the blank-aligned columns of some TXT exports are turned into tab-separated ones.
//
// A row that holds a semicolon comes from an export whose regional settings write decimal commas:
// there the comma belongs to its field, so that "1,0805" stays one text (and is refused as no
// price) instead of being cut into two numbers that would read as prices.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// A position in a row being split.
struct TFieldCursor {
    std::string_view Text;
    std::size_t Position = 0;
    bool CommaSeparates = true; // false for a row that holds a semicolon
};

struct TNextField {
    std::string_view Field; // a view into the cursor's text
    bool Ended = false;     // the text has no more fields
};

// The field at the cursor; the cursor is left on the delimiter that ends it.
TNextField NextField(TFieldCursor& cursor);

// Fills list with the row's non-empty fields, as views into line; in a row that holds a semicolon
// the comma is no separator.
void SplitFields(std::string_view line, std::vector<std::string_view>& list);

// The text between the first start marker and the first end marker after it, without leading and
// trailing blanks and control characters; empty when either marker is missing.
std::string_view TextBetween(std::string_view line, std::string_view startMarker, std::string_view endMarker);

// Writes line into out with every three blanks in a row (from the left, without overlap) made a tab.
void ReplaceTripleBlanks(std::string_view line, std::string& out);

} // namespace kestrova
