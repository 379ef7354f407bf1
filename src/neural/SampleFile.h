// Reading the engine's input files whole: a teaching-sample file is read into memory and split
// into lines; a network file is read the same way before it is parsed as INI text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The whole file. A file that cannot be opened or read raises EInOutError with the system's
// reason ("File not found", "I/O error %d"); so does a folder, and a file larger than maxBytes.
std::string ReadWholeFile(const std::string& path, std::int64_t maxBytes);

// The teaching-sample file, within the engine's size bound.
std::string ReadSampleFile(const std::string& path);

// Lines split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string_view> SplitSampleLines(std::string_view text);

} // namespace kestrova
