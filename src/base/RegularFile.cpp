/*
 * Opens a path read-only and keeps the descriptor only when fstat shows a regular file within the
 * byte bound. ReadAll then reads it into one string, growing the buffer if the file grew after
 * opening, but never past the bound. Each refusal closes the descriptor before throwing, and the
 * destructor closes any descriptor that was kept.
 */
#include "base/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

std::string SizeText(std::uint64_t bytes) {
    // The bound is shown in the largest unit that divides it exactly: 2097152 gives "2 MiB", while
    // 1536 gives "1536 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return fmt::format("{} KiB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

} // namespace

ENotRegularFile::ENotRegularFile(const std::string& path)
    : EInOutError(EINVAL, fmt::format("'{}' is not a regular file but a device, a pipe or a socket", path)) {}

EFileTooLarge::EFileTooLarge(const std::string& path, std::uint64_t maxBytes)
    : EInOutError(EFBIG, fmt::format("'{}' is larger than {}, more than such a file ever holds", path,
                                     SizeText(maxBytes))) {}

TRegularFile::TRegularFile(const std::string& path, std::uint64_t maxBytes)
    : Path_(path), MaxBytes_(maxBytes) {
    // Not blocking: opening a pipe without a writer would wait for one.
    Fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (Fd_ < 0) {
        // A socket cannot be opened at all (ENXIO): say what it is rather than the system's code.
        const int openError = errno;
        // A name that exists but is neither a regular file nor a folder gets ENotRegularFile;
        // anything else, a missing file included, throws the open error.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            throw ENotRegularFile(path);
        throw EInOutError::FromErrno(openError);
    }
    int err = 0;
    if (::fstat(Fd_, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    // Only a regular file within the bound is kept; a folder sets err to EISDIR and falls through
    // to the close below.
    if (err == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= maxBytes) {
        // Reads of a regular file never block; the flag is dropped all the same.
        const int flags = ::fcntl(Fd_, F_GETFL);
        if (flags >= 0) ::fcntl(Fd_, F_SETFL, flags & ~O_NONBLOCK);
        Size_ = static_cast<std::uint64_t>(st.st_size);
        return;
    }
    ::close(Fd_);
    Fd_ = -1;
    // Checked in order: a failed fstat or a folder first, then the kind of file, then the size.
    if (err != 0) throw EInOutError::FromErrno(err);
    if (!S_ISREG(st.st_mode)) throw ENotRegularFile(path);
    throw EFileTooLarge(path, maxBytes);
}

TRegularFile::~TRegularFile() {
    if (Fd_ >= 0) ::close(Fd_);
}

std::string TRegularFile::ReadAll() {
    std::string text;
    text.resize(static_cast<std::size_t>(Size_));
    std::size_t done = 0;
    for (;;) {
        // A full buffer means the file grew or is exactly its opening size; a further read decides
        // which.
        if (done == text.size()) {
            // The file grew since it was opened: read on, within the bound.
            if (text.size() >= MaxBytes_) {
                char probe = 0;
                ssize_t got = 0;
                do
                    got = ::read(Fd_, &probe, 1);
                while (got < 0 && errno == EINTR);
                if (got < 0) throw EInOutError::FromErrno(errno);
                if (got == 0) break;
                throw EFileTooLarge(Path_, MaxBytes_);
            }
            const std::uint64_t grown =
                std::min<std::uint64_t>(MaxBytes_, text.size() + 4096 + text.size() / 2);
            text.resize(static_cast<std::size_t>(grown));
        }
        const ssize_t got = ::read(Fd_, text.data() + done, text.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EInOutError::FromErrno(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    // Trimmed to the bytes read, so a file that shrank after opening gives the shorter text.
    text.resize(done);
    return text;
}

std::string ReadRegularFile(const std::string& path, std::uint64_t maxBytes) {
    TRegularFile file(path, maxBytes);
    return file.ReadAll();
}

} // namespace kestrova
