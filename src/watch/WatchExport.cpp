/*
 * Turns one export file into what the watchlist computes on. HashOfFile hashes the file's bytes in
 * 64 KiB pieces. ReadWatchExport loads the price texts, checks the ones the calculation reads, and
 * takes the detection, last time and last close. ResolveWatchSettings then derives the settings
 * and the seed from that result. The hash is taken by the caller and only stored here, so hashing
 * and reading are separate opens of the file, and failures come out as exceptions that name it.
 */
#include "watch/WatchExport.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "prices/PriceFileReaders.h"
#include "prices/SettingsWarnings.h"
#include "watch/WatchEngine.h"

#include "signal/HorizonCalculation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrova {

// Each byte is xored in and then multiplied by the FNV prime. Passing an earlier result as hash
// continues the same hash, so a file hashed piece by piece gets the value it would get hashed
// whole.
std::uint64_t ContentHash(std::string_view bytes, std::uint64_t hash) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string HexOf(std::uint64_t value) {
    return fmt::format("{:016x}", value);
}

std::string TimestampText(long long minutes) {
    using namespace std::chrono;
    // This is floor division, so negative minutes fall on the days before the epoch. For example,
    // -1 gives day -1 and 1439 minutes into it, printed as 1969.12.31 23:59.
    const sys_days day{days{minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440}};
    const long long inDay = minutes - static_cast<long long>(day.time_since_epoch().count()) * 1440;
    const year_month_day date{day};
    return fmt::format("{:04}.{:02}.{:02} {:02}:{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), inDay / 60,
                       inDay % 60);
}

std::uint64_t HashOfFile(const std::string& path) {
    // O_NONBLOCK keeps the open itself from hanging on a pipe or device; the fstat check below
    // then refuses anything that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const EInOutError e = EInOutError::FromErrno(errno);
        throw EInOutError(e.Code, std::string(e.what()) + ": " + path);
    }
    // Only a regular file is read, and only so far: a device or a pipe may never end.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EInOutError(EINVAL, "'" + path + "' is not a regular file");
    }
    std::uint64_t hash = ContentHash({});
    std::uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const EInOutError e = EInOutError::FromErrno(errno);
            ::close(fd);
            throw EInOutError(e.Code, std::string(e.what()) + ": " + path);
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // The running total is checked after each piece, so a file that grows while it is read
        // stops as soon as it passes the limit.
        if (total > MaxWatchedExportBytes) {
            ::close(fd);
            throw EInOutError(EFBIG, "'" + path + "' is larger than the 1 GiB an export may hold");
        }
        hash = ContentHash(std::string_view(buffer.data(), static_cast<std::size_t>(n)), hash);
    }
    ::close(fd);
    return hash;
}

TWatchExport ReadWatchExport(const std::string& path, std::uint64_t hash) {
    TWatchExport content;
    content.Hash = hash;
    try {
        ReadPriceExport(path, content.History, TColumnPrompt::NobodyToAsk);
    } catch (const EInOutError& e) {
        // "File not found" and its kin say which file, as the Load command says them.
        throw EInOutError(e.Code, std::string(e.what()) + ": " + path);
    }
    const std::size_t count = content.History.Count();
    if (count < MinimumPriceRows) throw ETooFewPriceRows(count);
    // The prices the calculation reads, so that one export's wrong price stops only its own row.
    for (std::size_t i = count - std::min(count, MaxLongTermPrices); i < count; ++i)
        ParsePrice(content.History[i]);
    std::vector<long long> timestamps;
    try {
        // Timestamps are optional. When they cannot be read, detection runs on the history alone
        // and LastTime stays empty.
        timestamps = ReadExportTimestamps(path, DetectionRows);
    } catch (const EKestrovaError&) {
        // The reader that took the closes reports what is wrong with the file.
    }
    content.Detection = DetectFromRows(path, content.History, timestamps);
    if (!timestamps.empty()) content.LastTime = TimestampText(timestamps.back());
    // The history holds at least MinimumPriceRows rows here, so the newest index exists; LastClose
    // is whatever TryParsePrice gives for that text.
    content.LastClose = TryParsePrice(content.History[content.History.Count() - 1]);
    return content;
}

TWatchSettings ResolveWatchSettings(const std::string& file, const TWatchExport& content,
                                    const TWatchOverrides& overrides,
                                    const TTimeFrameOptions& timeFrameParams) {
    TWatchSettings s;
    // An empty TimeFrameParams function falls back to DefaultTimeFrameParams for every frame. The
    // seed and the warnings are set afterwards, so the warnings see the fully resolved settings.
    static_cast<TExportSettings&>(s) = ResolveExportSettings(
        file, content.Detection, overrides,
        timeFrameParams ? timeFrameParams : [](TTimeFrame frame) { return DefaultTimeFrameParams(frame); });
    s.Seed = SeedOfPrices(content.History);
    s.Warnings = SettingsFitWarnings(s);
    return s;
}

} // namespace kestrova
