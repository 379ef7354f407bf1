#include "prices/PriceFileLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

namespace kestrova {

ENotTextFile::ENotTextFile(const std::string& path)
    : EKestrovaError(fmt::format("'{}' is not a text file", path)) {}

ELineTooLong::ELineTooLong(const std::string& path, std::size_t limit)
    : EKestrovaError(fmt::format("'{}' has a line longer than {} characters", path, limit)) {}

TPriceFileLines::TPriceFileLines(const std::string& path, std::size_t chunkSize, std::size_t maxLine) try
    : Path_(path), File_(path), ChunkSize_(chunkSize < 16 ? 16 : chunkSize), MaxLine_(maxLine) {
    const auto fileSize = static_cast<std::size_t>(File_.Size());
    // A small file needs no full chunk; the buffer grows if the file does.
    Buffer_.resize(std::max<std::size_t>(std::min(ChunkSize_, fileSize + 1), 16));
} catch (const ENotRegularFile&) {
    throw ENotTextFile(path);
}

bool TPriceFileLines::Fill() {
    if (AtEof_) return false;
    // Keep the unread bytes, moved to the front; grow when a line fills the whole buffer.
    std::size_t unread = End_ - Begin_;
    if (Begin_ > 0) {
        std::memmove(Buffer_.data(), Buffer_.data() + Begin_, unread);
        Begin_ = 0;
        End_ = unread;
    }
    if (Buffer_.size() - End_ < std::min(ChunkSize_, Buffer_.size()) / 2) {
        // Only a line without its end fills the buffer this far.
        if (unread > MaxLine_) throw ELineTooLong(Path_, MaxLine_);
        Buffer_.resize(Buffer_.size() * 2);
    }
    for (;;) {
        ssize_t n = ::read(File_.Descriptor(), Buffer_.data() + End_, Buffer_.size() - End_);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EInOutError::FromErrno(errno);
        }
        if (n == 0) {
            AtEof_ = true;
            return false;
        }
        const char* fresh = Buffer_.data() + End_;
        if (std::memchr(fresh, '\0', static_cast<std::size_t>(n)) != nullptr) throw ENotTextFile(Path_);
        End_ += static_cast<std::size_t>(n);
        return true;
    }
}

bool TPriceFileLines::Next(std::string_view& line) {
    if (!Started_) {
        Started_ = true;
        while (End_ - Begin_ < 3 && Fill()) {
        }
        if (End_ - Begin_ >= 3 && std::memcmp(Buffer_.data() + Begin_, "\xEF\xBB\xBF", 3) == 0) Begin_ += 3;
    }
    std::size_t scanned = 0; // bytes after Begin_ known to hold no line end
    for (;;) {
        const char* base = Buffer_.data() + Begin_;
        const std::size_t unread = End_ - Begin_;
        std::size_t at = scanned;
        while (at < unread && base[at] != '\n' && base[at] != '\r')
            ++at;
        // A CR as the last byte read may be the first half of a CR LF: read on before deciding.
        bool crAtEdge = at + 1 == unread && base[at] == '\r' && !AtEof_;
        if (at < unread && !crAtEdge) {
            line = std::string_view(base, at);
            std::size_t used = at + 1;
            if (base[at] == '\r' && used < unread && base[used] == '\n') ++used;
            Begin_ += used;
            return true;
        }
        if (!Fill()) {
            if (crAtEdge) continue;
            if (End_ == Begin_) return false;
            line = std::string_view(Buffer_.data() + Begin_, End_ - Begin_);
            Begin_ = End_;
            return true;
        }
        scanned = at;
    }
}

} // namespace kestrova
