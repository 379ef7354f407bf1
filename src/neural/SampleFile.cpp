/*
 * Reads files whole under a byte bound and cuts the text into lines that are views into it, so the
 * text must outlive them.
 */
#include "neural/SampleFile.h"

#include "base/Errors.h"
#include "base/RegularFile.h"
#include "neural/NeuralLimits.h"

namespace kestrova {

std::string ReadWholeFile(const std::string& path, std::int64_t maxBytes) {
    // A negative bound is passed on as zero.
    return ReadRegularFile(path, maxBytes < 0 ? 0 : static_cast<std::uint64_t>(maxBytes));
}

std::string ReadSampleFile(const std::string& path) {
    return ReadWholeFile(path, neural_limits::MaxSampleFileBytes);
}

std::vector<std::string_view> SplitSampleLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Empty lines between breaks are kept, as in "a\n\nb", which gives "a", "", "b".
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
        // CR LF counts as one break; a lone CR or LF is one each.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

} // namespace kestrova
