// Feeds arbitrary bytes to the price-export readers as a file: the line reader must give the same
// lines whatever its chunk size, and as a plain split at CR LF, LF and CR would; the CSV, TXT and
// XML readers may refuse the file with an error of the program but nothing else.
#include "base/Errors.h"
#include "base/LineList.h"
#include "workspace/PriceFileLines.h"
#include "workspace/PriceFileReaders.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines ReadLines(const std::string& path, std::size_t chunk) {
    kestrova::TPriceFileLines reader(path, chunk);
    Lines lines;
    std::string_view line;
    while (reader.Next(line))
        lines.emplace_back(line);
    return lines;
}

Lines SplitPlainly(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Lines lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(begin, i - begin));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (begin < text.size()) lines.emplace_back(text.substr(begin));
    return lines;
}

template <typename Read> void ReadOrRefuse(Read read, const std::string& path) {
    kestrova::TLineList source;
    try {
        read(path, source);
    } catch (const kestrova::EKestrovaError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("prices", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const bool binary = text.find('\0') != std::string_view::npos;
    for (std::size_t chunk : {16u, 37u, 65536u}) {
        try {
            if (ReadLines(path, chunk) != SplitPlainly(text)) __builtin_trap();
            if (binary) __builtin_trap();
        } catch (const kestrova::ENotTextFile&) {
            if (!binary) __builtin_trap();
        }
    }
    ReadOrRefuse(kestrova::ReadCsvPriceLines, path);
    ReadOrRefuse(kestrova::ReadTxtPriceLines, path);
    ReadOrRefuse(kestrova::ReadXmlPriceLines, path);
    return 0;
}
