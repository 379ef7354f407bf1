// The watchlist as it is kept between runs: its sources, the overrides of its rows and whether
// signal changes are notified. A JSON file "watchlist.json" in the options file's folder; a file
// that cannot be read as one is refused with a message naming it and what is wrong, and is left
// as it is (the list starts empty and is not saved over it until the user changes the list).
#pragma once

#include "watch/WatchEngine.h"

#include <map>
#include <string>
#include <vector>

namespace kestrova {

struct TWatchListFile {
    std::vector<TWatchSource> Sources;
    std::map<std::string, TWatchOverrides> Overrides; // by row file
    std::vector<std::string> LeftOut;                 // files of folders the user removed
    bool Notifications = true;
    bool operator==(const TWatchListFile&) const = default;
};

// InConfigFolder("watchlist.json").
std::string WatchListPath();

// The list stored at path; an empty list when there is no file. Throws EKestrovaError
// "The watchlist 'PATH' cannot be read: WHAT. It is left as it is." for a damaged file.
TWatchListFile ReadWatchList(const std::string& path);

// Writes the list atomically (a temporary file renamed over the old one); throws EWriteError.
void WriteWatchList(const std::string& path, const TWatchListFile& list);

} // namespace kestrova
