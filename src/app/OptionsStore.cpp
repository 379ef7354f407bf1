/*
 * Keeps the per-time-frame stop-loss and take-profit distances and one shared decimals value in
 * the "Main" section of the options file, using built-in values where keys are missing. Every read
 * parses the file anew. A write reads, changes and saves the whole file unless the process-wide
 * overlay is on. With the overlay on, writes are appended to an in-memory list under a mutex, and
 * LoadOptions replays that list over the file in order. ReadOptionsFile turns a missing or
 * unreadable file into an empty document, but throws for special files and oversized files.
 */
#include "app/OptionsStore.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/RegularFile.h"

#include <cerrno>
#include <fmt/format.h>

#include <mutex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace kestrova {

namespace {

constexpr const char* Section = "Main";
constexpr int BuiltInDecimals = 4;
// Indexed by TimeFrameIndex: index 2 gives a stop loss of 40 and a take profit of 50.
constexpr int BuiltInStopLoss[TimeFrameCount] = {15, 30, 40, 50, 70, 80, 100};
constexpr int BuiltInTakeProfit[TimeFrameCount] = {20, 30, 50, 70, 90, 120, 160};

// Writes kept in memory while the file is read-only, in the order they were made.
struct TOverlay {
    // Guards both On and Values; every function touching them takes it.
    std::mutex Lock;
    bool On = false;
    // Duplicate keys are kept; because replay follows this order, the latest write of a key is
    // applied last.
    std::vector<std::pair<std::string, long long>> Values;
};

// A function-local static, built on first use with initialisation that C++ makes thread-safe.
TOverlay& Overlay() {
    static TOverlay overlay;
    return overlay;
}

// The options file as it is on disk: missing, unreadable or a folder, it holds no values; a
// device, a pipe or a file beyond MaxOptionsFileBytes is refused without waiting or reading it.
TIniFile ReadOptionsFile(const std::string& path) {
    std::string text;
    try {
        text = ReadRegularFile(path, MaxOptionsFileBytes);
    } catch (const ENotRegularFile&) {
        throw EInOutError(EINVAL,
                          fmt::format("The options file '{}' is not a regular file but a device, a pipe "
                                      "or a socket: it is not read",
                                      path));
    } catch (const EFileTooLarge&) {
        // The shift turns bytes into KiB: 1 << 20 bytes reads as 1024.
        throw EInOutError(EFBIG, fmt::format("The options file '{}' is larger than {} KiB, far more than its "
                                             "settings take: it is not read",
                                             path, MaxOptionsFileBytes >> 10));
    } catch (const EInOutError&) {
        // Any other input/output failure, such as a missing file, counts as a file with no values.
        return TIniFile();
    }
    return TIniFile::Parse(text);
}

} // namespace

TTimeFrameParams DefaultTimeFrameParams(TTimeFrame timeFrame) {
    const int i = TimeFrameIndex(timeFrame);
    return {BuiltInStopLoss[i], BuiltInTakeProfit[i], BuiltInDecimals};
}

std::string OptionsFilePath() {
    return InConfigFolder("SYS");
}

void SetOptionsFileReadOnly(bool on) {
    TOverlay& overlay = Overlay();
    std::lock_guard<std::mutex> hold(overlay.Lock);
    overlay.On = on;
    // Cleared in both directions, so turning the overlay on starts from the file alone.
    overlay.Values.clear();
}

bool OptionsFileReadOnly() {
    TOverlay& overlay = Overlay();
    std::lock_guard<std::mutex> hold(overlay.Lock);
    return overlay.On;
}

bool OptionsFileExists() {
    struct stat st {};
    // A folder or other non-regular entry at the path counts as no file.
    return ::stat(OptionsFilePath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TIniFile LoadOptions() {
    // The file is read outside the lock; only replaying the overlay holds it.
    TIniFile ini = ReadOptionsFile(OptionsFilePath());
    TOverlay& overlay = Overlay();
    std::lock_guard<std::mutex> hold(overlay.Lock);
    for (const auto& [key, value] : overlay.Values)
        ini.WriteInteger(Section, key, value);
    return ini;
}

TTimeFrameParams ReadTimeFrameParams(TTimeFrame timeFrame) {
    TTimeFrameParams p = DefaultTimeFrameParams(timeFrame);
    const TIniFile ini = LoadOptions();
    const std::string index = std::to_string(TimeFrameIndex(timeFrame));
    p.StopLoss = ini.ReadInteger(Section, "StopLoss" + index, p.StopLoss);
    p.TakeProfit = ini.ReadInteger(Section, "TakeProfit" + index, p.TakeProfit);
    // Decimals has one key for all time frames, so the last write from any time frame sets it for
    // all of them.
    p.Decimals = ini.ReadInteger(Section, "Decimals", p.Decimals);
    return p;
}

void WriteTimeFrameParams(TTimeFrame timeFrame, int stopLoss, int takeProfit, int decimals) {
    const std::string index = std::to_string(TimeFrameIndex(timeFrame));
    const std::pair<std::string, long long> values[] = {
        {"StopLoss" + index, stopLoss}, {"TakeProfit" + index, takeProfit}, {"Decimals", decimals}};
    {
        TOverlay& overlay = Overlay();
        std::lock_guard<std::mutex> hold(overlay.Lock);
        // The lock is released at the closing brace, before any disk work; in read-only mode the
        // disk is never touched.
        if (overlay.On) {
            for (const auto& [key, value] : values)
                overlay.Values.emplace_back(key, value);
            return;
        }
    }
    MakeConfigFolder();
    const std::string path = OptionsFilePath();
    // Read-modify-write keeps other sections and keys; a device or oversized file throws here
    // before anything is saved.
    TIniFile ini = ReadOptionsFile(path);
    for (const auto& [key, value] : values)
        ini.WriteInteger(Section, key, value);
    ini.Save(path);
}

} // namespace kestrova
