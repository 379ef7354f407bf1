// What the watchlist sees of its files on disk without reading them: a file's size, time and
// identity (to tell a change, and a replacement by rename), whether its last line is complete,
// and the exports in a folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

// A file as the system tells it.
struct TFileStamp {
    int Error = 0; // errno of stat; 0 when the file is there
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0; // a new one: replaced by rename
    bool Exists() const { return Error == 0; }
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& path);

// How long ago, by the wall clock, the file was last changed (0 for a time in the future).
std::chrono::nanoseconds AgeOf(const TFileStamp& stamp);

// Whether the last line of the file is complete: it ends with a line break, an XML export with
// its closing tag (blanks after it allowed). An empty file has none; a file that cannot be opened,
// or is no regular file, counts as complete (its read says what is wrong).
bool LastLineComplete(const std::string& path);

// The path without slashes at its end ("/" stays).
std::string WithoutTrailingSlash(std::string path);

// The names of the exports (CSV, XML, TXT by extension) directly in a folder that are regular
// files, in name order; none when it cannot be read.
std::vector<std::string> ExportsIn(const std::string& folder);

} // namespace kestrova
