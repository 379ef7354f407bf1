#include "neural/SampleFile.h"

#include "base/Errors.h"
#include "neural/NeuralLimits.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

class TFileHandle {
public:
    explicit TFileHandle(int fd) : Fd(fd) {}
    ~TFileHandle() {
        if (Fd >= 0) ::close(Fd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Fd;
};

} // namespace

std::string ReadWholeFile(const std::string& path, std::int64_t maxBytes) {
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd < 0) throw EInOutError::FromErrno(errno);
    struct stat st {};
    if (::fstat(file.Fd, &st) != 0) throw EInOutError::FromErrno(errno);
    if (S_ISDIR(st.st_mode)) throw EInOutError::FromErrno(EISDIR);
    if (!S_ISREG(st.st_mode)) throw EInOutError::FromErrno(EINVAL);
    if (st.st_size > maxBytes) throw EInOutError::FromErrno(EFBIG);
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(file.Fd, text.data() + done, text.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EInOutError::FromErrno(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

std::string ReadSampleFile(const std::string& path) {
    return ReadWholeFile(path, neural_limits::MaxSampleFileBytes);
}

std::vector<std::string_view> SplitSampleLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

} // namespace kestrova
