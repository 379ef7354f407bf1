#include "cli/OutputFile.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace kestrova::cli {

namespace {

// Set once a failed write to the standard output has been reported, so that it is said once.
bool StandardOutputFailureReported = false;

// Flushes the standard output; the message of a failed write to it, naming the system's reason
// where it is known (earlierError: the reason of a write that failed before, as a flush that
// finds the stream already failed has none of its own).
std::optional<std::string> StandardOutputFailure(int earlierError = 0) {
    errno = 0;
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!failed) return std::nullopt;
    const int err = errno != 0 ? errno : earlierError;
    std::string message = "Unable to write to the standard output";
    if (err != 0) message += std::string(": ") + std::strerror(err);
    return message;
}

} // namespace

void CheckOutputFile(const std::string& path) {
    if (path == "-") return;
    if (path.empty()) throw EKestrovaError("Unable to write to an empty file name");
    const std::string obstacle = WriteObstacleOf(WriteTargetOf(path));
    if (!obstacle.empty()) throw EKestrovaError("Unable to write to " + path + ": " + obstacle);
}

std::optional<std::string> TryWriteOutputFile(const std::string& path, std::string_view content) {
    if (path == "-") {
        if (StandardOutputFailureReported) return std::nullopt;
        std::cout << content;
        std::optional<std::string> failure = StandardOutputFailure();
        if (failure) StandardOutputFailureReported = true;
        return failure;
    }
    try {
        CheckOutputFile(path);
        WriteFileAtomically(path, content);
    } catch (const EKestrovaError& e) {
        return WriteFailureText(e);
    }
    return std::nullopt;
}

std::string WriteFailureText(const EKestrovaError& error) {
    // The window says "Unable to write to PATH"; a script's log says why as well.
    if (const auto* write = dynamic_cast<const EAtomicWriteError*>(&error); write && !write->Reason.empty())
        return std::string(write->what()) + ": " + write->Reason;
    return error.what();
}

std::optional<std::string> FlushStandardOutput(int earlierError) {
    std::optional<std::string> failure = StandardOutputFailure(earlierError);
    if (!failure) return std::nullopt;
    if (StandardOutputFailureReported) return "";
    StandardOutputFailureReported = true;
    return failure;
}

} // namespace kestrova::cli
