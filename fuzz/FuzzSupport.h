// What the file-reading fuzz targets share: a private temporary folder that also stands in for
// the folder of the executable (options file, teaching-sample files), files written into it
// from the fuzzer's bytes, and the line-splitting check every price reader must pass.
#pragma once

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "prices/PriceFileLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace kestrova::fuzz {

// Runs one step on fuzzed input: false when it refused the input with one of the program's own
// errors, which must carry a message; anything else escapes and stops the fuzzer.
template <typename TStep> bool Try(TStep step) {
    try {
        step();
    } catch (const EKestrovaError& e) {
        if (std::string_view(e.what()).empty()) __builtin_trap();
        return false;
    }
    return true;
}

// The folder, made once per process in memory-backed storage when there is some, and set as
// the folder of the executable.
inline const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern =
            (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
            "/kestrova-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        SetExecutableDir(pattern);
        return pattern;
    }();
    return folder;
}

// Replaces the file `name` in the folder with the bytes; returns its path.
inline std::string WriteFile(const std::string& name, std::string_view bytes) {
    const std::string path = Folder() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

inline void RemoveFile(const std::string& name) {
    ::unlink((Folder() + "/" + name).c_str());
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The answers to the column prompt: the usual ones, ones that name no field and one that is no
// integer. The input's size picks one, so that files taken from real exports stay seeds as
// they are.
inline const char* ColumnAnswer(std::size_t size) {
    static const char* const answers[] = {"4", "5", "0", "1", "-1", "7", "x", "2147483647"};
    return answers[size % (sizeof answers / sizeof answers[0])];
}

// The price-file line reader must give the same lines whatever its chunk size, and as a plain
// split at CR LF, LF and CR would, after a leading byte-order mark; a file with a NUL byte is
// refused as no text file. Anything else stops the fuzzer.
inline void CheckLineReader(const std::string& path, std::string_view text) {
    using Lines = std::vector<std::string>;
    auto split = [](std::string_view t) {
        if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
        Lines lines;
        std::size_t begin = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '\n' && t[i] != '\r') continue;
            lines.emplace_back(t.substr(begin, i - begin));
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            begin = i + 1;
        }
        if (begin < t.size()) lines.emplace_back(t.substr(begin));
        return lines;
    };
    const Lines expected = split(text);
    const bool binary = text.find('\0') != std::string_view::npos;
    for (std::size_t chunk : {16u, 37u, 65536u}) {
        try {
            TPriceFileLines reader(path, chunk);
            Lines lines;
            std::string_view line;
            while (reader.Next(line))
                lines.emplace_back(line);
            if (binary || lines != expected) __builtin_trap();
        } catch (const ENotTextFile&) {
            if (!binary) __builtin_trap();
        }
    }
}

} // namespace kestrova::fuzz
