// Opening a file for reading when it must be a regular file: a price export, the options file,
// a workspace file, a network or sample file. A device (/dev/zero, a terminal), a pipe or a socket
// under such a name, directly or through a link, is refused at once: opening never waits for a
// writer and reading never runs on without end.
#pragma once

#include "base/Errors.h"

#include <cstdint>
#include <limits>
#include <string>

namespace kestrova {

// A name that is a device, a pipe or a socket: "'%s' is not a regular file but a device, a pipe
// or a socket". Code EINVAL, so that callers that report I/O errors by code see one.
class ENotRegularFile : public EInOutError {
public:
    explicit ENotRegularFile(const std::string& path);
};

// A regular file larger than the reader's bound: "'%s' is larger than %s, more than such a file
// ever holds". Code EFBIG.
class EFileTooLarge : public EInOutError {
public:
    EFileTooLarge(const std::string& path, std::uint64_t maxBytes);
};

// A regular file open for reading; closed with the object.
class TRegularFile {
public:
    // Opens path without waiting on a pipe. Throws EInOutError ("File not found", "I/O error %d";
    // a folder gives EISDIR's), ENotRegularFile for anything but a regular file, EFileTooLarge for
    // a file larger than maxBytes.
    explicit TRegularFile(const std::string& path,
                          std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    int Descriptor() const { return Fd_; }
    // The size when it was opened.
    std::uint64_t Size() const { return Size_; }
    // Reads the rest of the file, at most maxBytes of it (a file that grew beyond them is refused
    // as larger than the bound). Throws EInOutError on a failed read.
    std::string ReadAll();

private:
    std::string Path_;
    std::uint64_t MaxBytes_;
    int Fd_ = -1;
    std::uint64_t Size_ = 0;
};

// The whole of a regular file of at most maxBytes; throws as TRegularFile does.
std::string ReadRegularFile(const std::string& path,
                            std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

} // namespace kestrova
