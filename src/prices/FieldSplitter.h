// Cutting the rows of price exports into fields: tabs, commas and semicolons separate fields (a
// run of them counts as one separator), the spreadsheet XML's cells are found between their tags,
// and the blank-aligned columns of some TXT exports are turned into tab-separated ones.
//
// A row separated by semicolons or tabs may come from an export whose regional settings write
// decimal commas ("1,0805"): there the comma belongs to its field and is the decimal mark, and a
// number is never cut into two that would read as prices (see CommaRoleOf).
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
    bool CommaSeparates = true; // false where the comma belongs to its field
};

struct TNextField {
    std::string_view Field; // a view into the cursor's text
    bool Ended = false;     // the text has no more fields
};

// The field at the cursor; the cursor is left on the delimiter that ends it.
TNextField NextField(TFieldCursor& cursor);

// What the commas of a row are.
enum class TCommaRole {
    Separator,   // between fields: a row without semicolons whose tab-separated fields hold no
                 // number with a decimal comma (or a row without tabs and semicolons)
    DecimalMark, // inside fields: a row that holds a semicolon, or a tab-separated row whose
                 // fields with a comma are all numbers with one decimal comma ("1,17985")
    Ambiguous,   // a tab-separated row that mixes numbers with a decimal comma and other
                 // fields holding commas: it cannot be read unambiguously
};

TCommaRole CommaRoleOf(std::string_view line);

// A number written with one decimal comma and nothing else: a sign, digits, a comma, digits
// (blanks around it allowed).
bool IsDecimalCommaNumber(std::string_view field);

// Fills list with the row's non-empty fields, as views into line, and returns the role of its
// commas: they separate fields only in a row whose role is Separator.
TCommaRole SplitFields(std::string_view line, std::vector<std::string_view>& list);

// The text between the first start marker and the first end marker after it, without leading and
// trailing blanks and control characters; empty when either marker is missing.
std::string_view TextBetween(std::string_view line, std::string_view startMarker, std::string_view endMarker);

// Writes line into out with every three blanks in a row (from the left, without overlap) made a tab.
void ReplaceTripleBlanks(std::string_view line, std::string& out);

} // namespace kestrova
