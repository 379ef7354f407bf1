/*
 * Classifies the fields of a split export line so a reader can find the close column. Each test
 * first strips spaces and one pair of enclosing double quotes. HeaderCloseColumn finds a named
 * close in a line holding no number. CloseColumnWithoutHeader picks 4 or 5 from the date and time
 * shapes of a data row.
 */
#include "prices/PriceFileHeader.h"

#include "base/IniFile.h"
#include "base/NumberText.h"

#include <algorithm>

namespace kestrova {

namespace {

// Only spaces are stripped, so a tab left around a field makes DigitGroups return 0.
std::string_view WithoutBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// A name as a header writes it: blanks around it, and the double quotes some exports put
// around every name ("\"Close\"").
std::string_view WithoutBlanks(std::string_view text, bool unquote) {
    text = WithoutBlanks(text);
    if (unquote && text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = WithoutBlanks(text.substr(1, text.size() - 2));
    return text;
}

bool NamesTheClose(std::string_view field) {
    const std::string_view name = WithoutBlanks(field, true);
    return SameText(name, "Close") || SameText(name, "<CLOSE>");
}

// Groups of digits joined by one of the separators; the count of groups, 0 when the text is
// anything else.
int DigitGroups(std::string_view text, std::string_view separators) {
    // For "2016.03.21" with "./-" this returns 3. A leading, doubled or trailing separator gives
    // 0, as does any other character, so "12:30:" gives 0.
    int groups = 0;
    bool inDigits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inDigits) ++groups;
            inDigits = true;
        } else if (inDigits && separators.find(c) != std::string_view::npos) {
            inDigits = false;
        } else {
            return 0;
        }
    }
    return inDigits ? groups : 0;
}

} // namespace

bool ReadsAsNumber(std::string_view field) {
    const std::string_view text = WithoutBlanks(field, true);
    return TryParsePrice(text).has_value() || TryParseInteger(text).has_value();
}

bool HoldsDate(std::string_view field) {
    return DigitGroups(WithoutBlanks(field, true), "./-") == 3;
}

bool HoldsTime(std::string_view field) {
    const int groups = DigitGroups(WithoutBlanks(field, true), ":");
    return groups == 2 || groups == 3;
}

int CloseColumnWithoutHeader(const std::vector<std::string_view>& fields) {
    if (fields.empty()) return 5;
    if (HoldsDateAndTime(fields[0])) return 4;
    // A date followed by a time field is the split layout. So "2016.03.21","1.1" gives 4 and
    // "2016.03.21","00:00" gives 5.
    if (HoldsDate(fields[0]) && (fields.size() < 2 || !HoldsTime(fields[1]))) return 4;
    return 5;
}

bool HoldsDateAndTime(std::string_view field) {
    const std::string_view text = WithoutBlanks(field, true);
    // Splits at the first blank or T, and extra blanks after it are skipped, so two blanks before
    // the time still pass.
    const std::size_t gap = text.find_first_of(" T");
    if (gap == std::string_view::npos) return false;
    std::string_view time = text.substr(gap + 1);
    while (!time.empty() && time.front() == ' ')
        time.remove_prefix(1);
    const int timeGroups = DigitGroups(time, ":");
    return DigitGroups(text.substr(0, gap), "./-") == 3 && (timeGroups == 2 || timeGroups == 3);
}

std::optional<int> HeaderCloseColumn(const std::vector<std::string_view>& fields) {
    // Any field that reads as a number marks a data row, even when another field is Close.
    if (fields.empty() || std::any_of(fields.begin(), fields.end(), ReadsAsNumber)) return std::nullopt;
    const auto close = std::find_if(fields.begin(), fields.end(), NamesTheClose);
    if (close == fields.end()) return std::nullopt;
    return static_cast<int>(close - fields.begin());
}

} // namespace kestrova
