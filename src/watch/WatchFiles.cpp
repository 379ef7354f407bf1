/*
 * Inspects watched files without reading them whole. StampOf records the file's type, size, times
 * (rounded down to the time resolution), device and inode. When asked, or when the times are too
 * recent to tell a rewrite, it also hashes the last ContentStampBytes of the file. AgeOf and
 * TimesCannotTell compare a stamp's times with the wall clock. LastLineOf judges from the file's
 * tail whether its last line is complete, using ExportRowFields to learn how many fields a row of
 * that export has. ExportsIn lists a folder's export names in name order, and PrintableText
 * escapes a text for messages.
 */
#include "watch/WatchFiles.h"

#include "base/AppPaths.h"
#include "base/Text.h"
#include "prices/FieldSplitter.h"
#include "prices/PriceFileReaders.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

// The value is rounded down to a multiple of resolution: with one second, 12.7 s becomes 12 s. The
// only caller clamps resolution to at least 1, which keeps the modulo defined.
std::int64_t Nanoseconds(const timespec& t, std::int64_t resolution) {
    const std::int64_t ns = static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    return ns - ns % resolution;
}

std::int64_t WallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Up to `count` bytes of the open file from `from`; fewer where it ends.
std::string BytesAt(int fd, std::uint64_t from, std::size_t count) {
    // pread reads at an offset without moving the file position. The loop continues after a short
    // read and stops at end of file or on an error, returning only the bytes it got.
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// A 64-bit FNV-1a hash of the bytes.
std::uint64_t HashOf(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool IsTxt(const std::string& path) {
    return UpperCaseAscii(ExtensionOf(path)) == ".TXT";
}

// The fields of one line as the price readers split it.
std::size_t FieldsOf(std::string_view line, bool txt) {
    std::vector<std::string_view> fields;
    if (!txt) {
        SplitFields(line, fields);
        return fields.size();
    }
    std::string row;
    ReplaceTripleBlanks(line, row);
    SplitFields(row, fields);
    return fields.size();
}

} // namespace

bool TimesCannotTell(const TFileStamp& stamp, std::chrono::nanoseconds resolution) {
    // A change time at most one time step plus a margin ago may be shared by a write still to
    // come: only the content tells such a write of the same size.
    const std::int64_t window = std::chrono::nanoseconds(TimesCannotTellWithin).count() +
                                std::max<std::int64_t>(1, resolution.count());
    // The stamp's change time is already rounded, so with a one-second resolution the window also
    // grows by that second.
    return WallClockNs() - stamp.ChangedNs < window;
}

TFileStamp StampOf(const std::string& path, std::chrono::nanoseconds resolution, bool withContent) {
    TFileStamp stamp;
    struct stat st {};
    // A failed stat leaves every field but Error at its default; the caller learns of the failure
    // from the stamp, not from an exception.
    if (::stat(path.c_str(), &st) != 0) {
        stamp.Error = errno;
        return stamp;
    }
    const std::int64_t step = std::max<std::int64_t>(1, resolution.count());
    stamp.Regular = S_ISREG(st.st_mode);
    stamp.Size = static_cast<std::uint64_t>(st.st_size);
    // Both times are rounded to the same step, so a file system that keeps whole seconds and one
    // that keeps nanoseconds compare alike.
    stamp.ModifiedNs = Nanoseconds(st.st_mtim, step);
    stamp.ChangedNs = Nanoseconds(st.st_ctim, step);
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    if (!stamp.Regular) {
        stamp.Size = 0; // a device tells nothing by its size, and is never read
        return stamp;
    }
    // Content keeps its default unless the hash is taken. It also keeps it when the file cannot be
    // opened, or turns out not to be regular once open.
    if (withContent || TimesCannotTell(stamp, resolution)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            struct stat opened {};
            if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
                const std::uint64_t size = static_cast<std::uint64_t>(opened.st_size);
                // The size comes from the opened descriptor, not from the earlier stat, so the
                // range fits the file as it is now. A file no larger than ContentStampBytes is
                // hashed whole.
                const std::uint64_t from = size > ContentStampBytes ? size - ContentStampBytes : 0;
                stamp.Content = HashOf(BytesAt(fd, from, static_cast<std::size_t>(size - from)));
            }
            ::close(fd);
        }
    }
    return stamp;
}

std::chrono::nanoseconds AgeOf(const TFileStamp& stamp) {
    // The result is clamped at zero, so a modification time ahead of the wall clock gives an age
    // of zero.
    return std::chrono::nanoseconds(std::max<std::int64_t>(0, WallClockNs() - stamp.ModifiedNs));
}

std::optional<std::size_t> ExportRowFields(const std::string& path) {
    // XML exports get no field count.
    if (UpperCaseAscii(ExtensionOf(path)) == ".XML") return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string head;
    // Only the first 16384 bytes are looked at; a file that is not regular leaves head empty and
    // so yields no count.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) head = BytesAt(fd, 0, 16384);
    ::close(fd);
    // The first complete lines (each ended by a line break), blank ones left out.
    std::map<std::size_t, int> counts;
    int lines = 0;
    std::size_t start = 0;
    // At most 20 non-blank lines are counted. A trailing piece with no break is never counted. A
    // CRLF pair leaves an empty piece between the \r and the \n, which the blank check skips.
    for (std::size_t i = 0; i < head.size() && lines < 20; ++i) {
        if (head[i] != '\n' && head[i] != '\r') continue;
        const std::string_view line = std::string_view(head).substr(start, i - start);
        start = i + 1;
        if (TrimBlanks(line).empty()) continue;
        ++counts[FieldsOf(line, IsTxt(path))];
        ++lines;
    }
    if (counts.empty()) return std::nullopt;
    // The most frequent count; of equally frequent ones the largest.
    const auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        // For example, counts of {5 fields: 3 lines, 7: 3, 2: 1} give 7, the larger of the two
        // most frequent.
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return most->first;
}

TLastLine LastLineOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A file that cannot be opened, or is not regular, counts as complete, so this check does not
    // hold it back.
    if (fd < 0) return TLastLine::Complete;
    struct stat st {};
    std::string tail;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return TLastLine::Complete;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Only the last 4096 bytes are read. A last line longer than that finds no break in the tail
    // and so counts as Unterminated.
    const std::uint64_t from = size > 4096 ? size - 4096 : 0;
    tail = BytesAt(fd, from, static_cast<std::size_t>(size - from));
    ::close(fd);
    if (tail.empty()) return TLastLine::Incomplete; // nothing written yet
    std::string_view text(tail);
    if (UpperCaseAscii(ExtensionOf(path)) == ".XML") {
        // For XML, trailing whitespace is stripped, and the file is complete only when it ends
        // with the closing workbook tag, compared without regard to case.
        while (!text.empty() &&
               (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return UpperCaseAscii(std::string(text)).ends_with("</WORKBOOK>") ? TLastLine::Complete
                                                                          : TLastLine::Incomplete;
    }
    // A line break at the very end means the last row is whole.
    if (text.back() == '\n' || text.back() == '\r') return TLastLine::Complete;
    const auto lineStart = text.find_last_of("\r\n");
    const std::optional<std::size_t> fields = ExportRowFields(path);
    // Without a complete line before it, the export tells nothing of its rows yet.
    if (!fields || lineStart == std::string_view::npos) return TLastLine::Unterminated;
    // The unterminated last line is compared with the usual row width. With rows of 7 fields, a
    // tail of 4 fields is Incomplete, a row still being written. A tail of 7 or more is
    // Unterminated, a whole row lacking only its break.
    return FieldsOf(text.substr(lineStart + 1), IsTxt(path)) < *fields ? TLastLine::Incomplete
                                                                       : TLastLine::Unterminated;
}

std::string WithoutTrailingSlash(std::string path) {
    // A lone '/' is kept: '/data//' becomes '/data', while '/' stays '/'.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> ExportsIn(const std::string& folder, std::error_code* error) {
    std::vector<std::string> names;
    std::error_code listError;
    // The error_code forms keep a listing failure from throwing, and the loop stops at the first
    // error.
    std::filesystem::directory_iterator it(folder, listError), end;
    for (; !listError && it != end; it.increment(listError)) {
        const std::string name = it->path().filename().string();
        if (!IsPriceExportName(name)) continue;
        std::error_code typeError;
        // Entries whose type cannot be read, and entries that are not regular files, are skipped;
        // is_regular_file follows symbolic links.
        if (!it->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    if (error) *error = listError;
    // On a listing error the partial list is dropped, so the caller gets either every name or
    // none, together with the error.
    if (listError) names.clear();
    // The names are sorted so rows come in name order, whatever order the directory yields.
    std::sort(names.begin(), names.end());
    return names;
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = byte(i);
        // Backslash is doubled, so an escape in the output can always be told apart from a literal
        // backslash.
        if (c == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        // Control bytes and DEL become \xNN, so a text cannot break a message line.
        if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length, and the bounds of its second byte (no overlong forms,
        // no surrogates, nothing beyond U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;
        // Lead bytes 0x80 to 0xc1 and 0xf5 and above leave length at 0, so they are escaped: 0xc0
        // and 0xc1 would only start overlong forms, and 0xf5 and above lie beyond U+10FFFF.
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            // For example, after e0 the second byte must be at least a0, because e0 80 to 9f would
            // encode what fits in two bytes. After ed it must be at most 9f, which refuses the
            // surrogates D800 to DFFF.
            if (c == 0xe0) low = 0xa0;
            if (c == 0xed) high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0) low = 0x90;
            if (c == 0xf4) high = 0x8f;
        }
        // A sequence cut off by the end of the text is invalid too.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = byte(i + k);
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xbf;
        }
        // Only the lead byte is escaped, and the scan resumes at the next byte, so valid text
        // right after a broken sequence is kept.
        if (!valid) {
            out += fmt::format("\\x{:02x}", c);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

} // namespace kestrova
