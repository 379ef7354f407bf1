/*
 * Cuts rows into fields as views into the row's text, without copying. NextField moves a cursor
 * across the text, skipping runs of delimiters. SplitFields decides once for each row, by whether
 * it holds a semicolon, if a comma separates, and keeps only non-empty fields. TextBetween reads a
 * value between two markers, and ReplaceTripleBlanks turns blank-aligned columns into
 * tab-separated ones.
 */
#include "prices/FieldSplitter.h"

namespace kestrova {

namespace {

bool IsDelimiter(char c, bool commaSeparates) {
    return c == '\t' || c == ';' || (c == ',' && commaSeparates);
}

// Blanks and control characters, the bytes a cell's value is trimmed of.
bool IsTrimmed(char c) {
    // The cast to unsigned keeps bytes above 127, such as those inside UTF-8 characters, from
    // reading as negative and being trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

// Example "a,,b": the first call returns "a" with the cursor on the first comma; the second skips
// both commas and returns "b" as Ended. For "a," the second call reaches the end with no field and
// returns an empty Ended field, which SplitFields drops.
TNextField NextField(TFieldCursor& cursor) {
    const std::string_view text = cursor.Text;
    std::size_t& at = cursor.Position;
    if (text.empty()) return {{}, true};
    std::size_t begin = std::string_view::npos;
    for (;;) {
        if (at >= text.size()) {
            if (begin == std::string_view::npos) return {{}, true};
            return {text.substr(begin, at - begin), true};
        }
        if (IsDelimiter(text[at], cursor.CommaSeparates)) {
            if (begin != std::string_view::npos) return {text.substr(begin, at - begin), false};
            while (at < text.size() && IsDelimiter(text[at], cursor.CommaSeparates))
                ++at;
            continue;
        }
        if (begin == std::string_view::npos) begin = at;
        ++at;
    }
}

void SplitFields(std::string_view line, std::vector<std::string_view>& list) {
    list.clear();
    TFieldCursor cursor{line, 0, line.find(';') == std::string_view::npos};
    TNextField next;
    do {
        next = NextField(cursor);
        if (!next.Field.empty()) list.push_back(next.Field);
    } while (!next.Ended);
}

std::string_view TextBetween(std::string_view line, std::string_view startMarker,
                             std::string_view endMarker) {
    std::size_t p = line.find(startMarker);
    if (p == std::string_view::npos) return {};
    // The end marker is searched from the start marker's own position, so one that overlaps the
    // start marker lands before `from` and gives empty.
    std::size_t q = line.find(endMarker, p);
    std::size_t from = p + startMarker.size();
    if (q == std::string_view::npos || q < from) return {};
    std::string_view value = line.substr(from, q - from);
    while (!value.empty() && IsTrimmed(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsTrimmed(value.back()))
        value.remove_suffix(1);
    return value;
}

void ReplaceTripleBlanks(std::string_view line, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        // Near the end, compare sees fewer than three characters, which never match, so they are
        // copied; "a    b" (four blanks) becomes "a", a tab, a blank and "b".
        if (line.compare(i, 3, "   ") == 0) {
            out.push_back('\t');
            i += 3;
        } else {
            out.push_back(line[i++]);
        }
    }
}

} // namespace kestrova
