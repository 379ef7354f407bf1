// The files kestrova-cli writes on request (--trades, --save) and its standard output.
//
// An output file is checked before the work starts, so that a path in a missing folder or one
// naming a device is refused at once rather than after every row was computed; it is written at
// the end through WriteFileAtomically (a link is written through, an existing file keeps its
// permissions). "-" names the standard output.
#pragma once

#include "base/Errors.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::cli {

// Throws EKestrovaError "Unable to write to PATH: REASON" when the file cannot be written as far
// as can be told now: a target that is no regular file, a missing or read-only folder.
void CheckOutputFile(const std::string& path);

// Writes content to path ("-": the standard output). Returns the error message when it failed,
// with the system's reason ("Unable to write to PATH: No space left on device").
std::optional<std::string> TryWriteOutputFile(const std::string& path, std::string_view content);

// The message of a failed write, with the system's reason where the error carries one.
std::string WriteFailureText(const EKestrovaError& error);

// Flushes the standard output; the message of a write to it that failed (a full disk, a closed
// pipe, /dev/full), else nothing. A failure is told once: when TryWriteOutputFile("-") has told
// it already, the message is empty. earlierError: the system's reason of a write that failed
// before (errno after it), said when the flush finds none of its own.
std::optional<std::string> FlushStandardOutput(int earlierError = 0);

} // namespace kestrova::cli
