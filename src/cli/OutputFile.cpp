#include "cli/OutputFile.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace kestrova::cli {

void CheckOutputFile(const std::string& path) {
    if (path == "-") return;
    if (path.empty()) throw EKestrovaError("Unable to write to an empty file name");
    const std::string obstacle = WriteObstacleOf(WriteTargetOf(path));
    if (!obstacle.empty()) throw EKestrovaError("Unable to write to " + path + ": " + obstacle);
}

std::optional<std::string> TryWriteOutputFile(const std::string& path, std::string_view content) {
    if (path == "-") {
        std::cout << content;
        std::cout.flush();
        if (!std::cout) return "Unable to write to the standard output";
        return std::nullopt;
    }
    try {
        CheckOutputFile(path);
        WriteFileAtomically(path, content);
    } catch (const EKestrovaError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> FlushStandardOutput() {
    std::cout.flush();
    errno = 0;
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!failed) return std::nullopt;
    const int err = errno;
    std::string message = "Unable to write to the standard output";
    if (err != 0) message += std::string(": ") + std::strerror(err);
    return message;
}

} // namespace kestrova::cli
