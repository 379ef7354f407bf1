// Fuzzes the watchlist's list file: the bytes are read as the list; a list that reads is written
// and read back as the same list.
#include "FuzzSupport.h"

#include "watch/WatchListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string path = fuzz::WriteFile("watchlist.json", fuzz::Bytes(data, size));
    TWatchListFile list;
    if (!fuzz::Try([&] { list = ReadWatchList(path); })) return 0;
    const std::string again = fuzz::Folder() + "/again.json";
    WriteWatchList(again, list);
    if (!(ReadWatchList(again) == list)) __builtin_trap();
    return 0;
}
