/*
 * Fills the first placeholder of a message text: %d with the number as FormatInt writes it, %s
 * with the name; a text without that placeholder comes back as it is.
 */
#include "neural/NeuralErrors.h"

#include "base/NumberText.h"

namespace kestrova {

namespace {

std::string ReplaceFirst(const char* text, std::string_view placeholder, const std::string& value) {
    std::string result(text);
    auto at = result.find(placeholder);
    if (at != std::string::npos) result.replace(at, placeholder.size(), value);
    return result;
}

} // namespace

std::string NeuralMessage(const char* text, long long number) {
    return ReplaceFirst(text, "%d", FormatInt(number));
}

std::string NeuralMessage(const char* text, const std::string& name) {
    return ReplaceFirst(text, "%s", name);
}

} // namespace kestrova
