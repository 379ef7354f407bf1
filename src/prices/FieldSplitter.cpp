#include "prices/FieldSplitter.h"

namespace kestrova {

namespace {

bool IsDelimiter(char c, bool commaSeparates) {
    return c == '\t' || c == ';' || (c == ',' && commaSeparates);
}

// Blanks and control characters, the bytes a cell's value is trimmed of.
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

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

bool IsDecimalCommaNumber(std::string_view field) {
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    if (!field.empty() && (field.front() == '-' || field.front() == '+')) field.remove_prefix(1);
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == field.size()) return false;
    for (std::size_t i = 0; i < field.size(); ++i)
        if (i != comma && (field[i] < '0' || field[i] > '9')) return false;
    return true;
}

TCommaRole CommaRoleOf(std::string_view line) {
    if (line.find(',') == std::string_view::npos) return TCommaRole::Separator;
    if (line.find(';') != std::string_view::npos) return TCommaRole::DecimalMark;
    if (line.find('\t') == std::string_view::npos) return TCommaRole::Separator;
    bool decimal = false;
    bool other = false;
    TFieldCursor cursor{line, 0, false};
    TNextField next;
    do {
        next = NextField(cursor);
        if (next.Field.find(',') == std::string_view::npos) continue;
        (IsDecimalCommaNumber(next.Field) ? decimal : other) = true;
    } while (!next.Ended);
    if (!decimal) return TCommaRole::Separator;
    return other ? TCommaRole::Ambiguous : TCommaRole::DecimalMark;
}

TCommaRole SplitFields(std::string_view line, std::vector<std::string_view>& list) {
    list.clear();
    const TCommaRole role = CommaRoleOf(line);
    TFieldCursor cursor{line, 0, role == TCommaRole::Separator};
    TNextField next;
    do {
        next = NextField(cursor);
        if (!next.Field.empty()) list.push_back(next.Field);
    } while (!next.Ended);
    return role;
}

std::string_view TextBetween(std::string_view line, std::string_view startMarker,
                             std::string_view endMarker) {
    std::size_t p = line.find(startMarker);
    if (p == std::string_view::npos) return {};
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
        if (line.compare(i, 3, "   ") == 0) {
            out.push_back('\t');
            i += 3;
        } else {
            out.push_back(line[i++]);
        }
    }
}

} // namespace kestrova
