// Writing a file so that a reader, a crash or a second writer never sees half of it: the content
// goes to a temporary file of a unique name beside the file, is synced, and is renamed over it;
// the folder is synced after. Every file the programs write goes through here: the options and
// workspace files, the watchlist and its cache, kestrova-cli's output files.
#pragma once

#include "base/Errors.h"

#include <string>
#include <string_view>

namespace kestrova {

// What WriteFileAtomically throws: "Unable to write to PATH" as every window says it, with the
// system's reason ("No space left on device") beside it for those that print it too.
class EAtomicWriteError : public EWriteError {
public:
    EAtomicWriteError(const std::string& path, std::string reason)
        : EWriteError(path), Reason(std::move(reason)) {}
    std::string Reason;
};

// Replaces the file at path with content, atomically. A symbolic link at path is written
// through (the link stays, the file it leads to is replaced). An existing file keeps its
// permissions without the set-user-ID and set-group-ID bits, and, when the super-user rewrites
// it, its owner and group (as install(1) would); a new one gets newFileMode less the
// file-creation mask. Throws EAtomicWriteError on failure, and for a path that names something other
// than a regular file (a device, a pipe, a folder); the file stays as it was then. Temporary
// files left by processes that died during a write of the same file are removed.
void WriteFileAtomically(const std::string& path, std::string_view content, unsigned newFileMode = 0666);

// All of content to the open file fd, however many pieces the system takes it in and however
// often a signal interrupts it; false (errno set) when a write fails.
bool WriteAllTo(int fd, std::string_view content);

// Where a write to path lands: path itself, or the end of the chain of symbolic links at path.
std::string WriteTargetOf(const std::string& path);

// Why a write to target (see WriteTargetOf) cannot be done, as far as can be told before writing:
// "it is not a regular file", "the folder F does not exist", ...; empty when nothing is in the way.
std::string WriteObstacleOf(const std::string& target);

// Makes the next `count` atomic writes fail after their temporary file was written, as a full
// disk would (tests only).
void FailFileWritesForTesting(int count);

} // namespace kestrova
