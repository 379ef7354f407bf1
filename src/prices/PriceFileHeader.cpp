#include "prices/PriceFileHeader.h"

#include "base/IniFile.h"
#include "base/NumberText.h"

#include <algorithm>

namespace kestrova {

namespace {

std::string_view WithoutBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool NamesTheClose(std::string_view field) {
    const std::string_view name = WithoutBlanks(field);
    return SameText(name, "Close") || SameText(name, "<CLOSE>");
}

bool ReadsAsNumber(std::string_view field) {
    const std::string_view text = WithoutBlanks(field);
    return TryParsePrice(text).has_value() || TryParseInteger(text).has_value();
}

} // namespace

std::optional<int> HeaderCloseColumn(const std::vector<std::string_view>& fields) {
    if (fields.empty() || std::any_of(fields.begin(), fields.end(), ReadsAsNumber)) return std::nullopt;
    const auto close = std::find_if(fields.begin(), fields.end(), NamesTheClose);
    if (close == fields.end()) return std::nullopt;
    return static_cast<int>(close - fields.begin());
}

} // namespace kestrova
