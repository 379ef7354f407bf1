// What the watchlist sees of its files without reading them whole: a file's size, times and
// identity (to tell a change, and a replacement by rename), whether its last line is complete,
// and the exports in a folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestrova {

// A file as the system tells it (through symbolic links).
struct TFileStamp {
    int Error = 0;       // errno of stat; 0 when the file is there
    bool Regular = true; // false for a device, a pipe, a folder: never read
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    // The change time: set by every write and by every change of the times (touch -r, cp -p),
    // which the modification time may hide.
    std::int64_t ChangedNs = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0; // a new one: replaced by rename
    // Where the times cannot tell a rewrite of the same size (its change time within the last
    // few seconds, or a file system of one-second times), a hash of the content: of the whole
    // file up to ContentStampBytes, else of its last ContentStampBytes.
    std::optional<std::uint64_t> Content;
    bool Exists() const { return Error == 0; }
    bool operator==(const TFileStamp&) const = default;
};

// Bytes of a file that its stamp hashes at most.
constexpr std::uint64_t ContentStampBytes = 1u << 20;
// A change time closer than this to the look may be shared by a later write of the same size.
constexpr std::chrono::seconds TimesCannotTellWithin{2};

// resolution: the file system's time step (tests give one second to stand for such a system).
// withContent: the content is hashed whatever the times say.
TFileStamp StampOf(const std::string& path, std::chrono::nanoseconds resolution = std::chrono::nanoseconds(1),
                   bool withContent = false);

// Whether the stamp's times may yet be shared by a later write of the same size (see Content).
bool TimesCannotTell(const TFileStamp& stamp,
                     std::chrono::nanoseconds resolution = std::chrono::nanoseconds(1));

// How long ago, by the wall clock, the file was last changed (0 for a time in the future).
std::chrono::nanoseconds AgeOf(const TFileStamp& stamp);

// The state of a file's last line.
enum class TLastLine {
    Complete,     // ends with a line break (an XML export with its closing tag, blanks after it allowed)
    Unterminated, // no line break, but as many fields as the export's rows: may be read once quiet
    Incomplete,   // fewer fields than the export's rows (or nothing written yet): never read as it is
};

// The state of the last line of the file. A file that cannot be opened, or is no regular
// file, counts as complete (its read says what is wrong).
TLastLine LastLineOf(const std::string& path);
inline bool LastLineComplete(const std::string& path) {
    return LastLineOf(path) == TLastLine::Complete;
}

// The fields of an export's rows, as the price readers split them: the number most of its first
// complete lines hold (the header's included); none when it has no complete line. XML has none.
std::optional<std::size_t> ExportRowFields(const std::string& path);

// The path without slashes at its end ("/" stays).
std::string WithoutTrailingSlash(std::string path);

// The names of the exports (CSV, XML, TXT by extension) directly in a folder that are regular
// files, in name order; none when it cannot be read, and then *error says why.
std::vector<std::string> ExportsIn(const std::string& folder, std::error_code* error = nullptr);

// The text as it can be printed: every byte that is no part of valid UTF-8 and every control
// character as \xHH, and the backslash as \\, so that two different names never print alike.
std::string PrintableText(std::string_view text);

} // namespace kestrova
