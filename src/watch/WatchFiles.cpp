#include "watch/WatchFiles.h"

#include "base/AppPaths.h"
#include "base/Text.h"
#include "prices/PriceFileReaders.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

TFileStamp StampOf(const std::string& path) {
    TFileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        stamp.Error = errno;
        return stamp;
    }
    stamp.Size = static_cast<std::uint64_t>(st.st_size);
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    return stamp;
}

std::chrono::nanoseconds AgeOf(const TFileStamp& stamp) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return std::chrono::nanoseconds(std::max<std::int64_t>(0, now - stamp.ModifiedNs));
}

bool LastLineComplete(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;
    struct stat st {};
    char tail[64];
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const off_t from = std::max<off_t>(0, st.st_size - static_cast<off_t>(sizeof tail));
        n = ::pread(fd, tail, static_cast<std::size_t>(st.st_size - from), from);
    } else if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
    ::close(fd);
    if (n <= 0) return false; // empty: nothing written yet
    std::string_view text(tail, static_cast<std::size_t>(n));
    if (UpperCaseAscii(ExtensionOf(path)) != ".XML") return text.back() == '\n' || text.back() == '\r';
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return UpperCaseAscii(std::string(text)).ends_with("</WORKBOOK>");
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> ExportsIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsPriceExportName(name)) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kestrova
