/*
 * Keeps the watchlist in a JSON file between runs. ReadWatchList takes the raw text from
 * ReadListText, which treats a missing file as no list. It then requires a top-level object with
 * format 1 and the keys sources, overrides, left_out and notifications, and turns any failure into
 * one EKestrovaError naming the path. WriteWatchList builds the same shape and writes unset
 * override values as null, so what it writes reads back as the same list. OptionalInt and
 * OptionalJson translate between null-or-absent JSON values and empty optionals.
 */
#include "watch/WatchListFile.h"

#include "backtest/JsonNumbers.h"
#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "prices/InputLimits.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

constexpr int ListFormat = 1;
// A list of ten thousand exports is far below this.
constexpr std::size_t MaxListBytes = 64u << 20;

// The file's text; none when there is no file. Throws the text of what else went wrong.
std::optional<std::string> ReadListText(const std::string& path) {
    // O_NONBLOCK stops open from waiting on a FIFO that has no writer; the regular-file check
    // below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file gives no text rather than an error; any other open failure becomes the
        // errno message.
        if (errno == ENOENT) return std::nullopt;
        throw std::runtime_error(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("it is no file");
    }
    // The size is checked before reading, so a file over 64 MiB is refused without being loaded.
    if (static_cast<std::size_t>(st.st_size) > MaxListBytes) {
        ::close(fd);
        throw std::runtime_error("it is far larger than any watchlist");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried; the loop ends only at end of file, a
        // zero-byte read.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved first because close may overwrite it.
            const int err = errno;
            ::close(fd);
            throw std::runtime_error(std::strerror(err));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

std::optional<int> OptionalInt(const nlohmann::json& object, const char* key, int low, int high) {
    if (!object.contains(key) || object.at(key).is_null()) return std::nullopt;
    // Absent and null both mean unset. Any other value must be a whole number inside the inclusive
    // bounds: "decimals": 6 against 1..5 throws with the message "decimals" is 6, outside 1..5.
    const int value = WholeNumberOf<int>(object.at(key));
    if (value < low || value > high)
        throw std::runtime_error(fmt::format("\"{}\" is {}, outside {}..{}", key, value, low, high));
    return value;
}

nlohmann::json OptionalJson(const std::optional<int>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

std::string WatchListPath() {
    return InConfigFolder("watchlist.json");
}

TWatchListFile ReadWatchList(const std::string& path) {
    TWatchListFile list;
    try {
        const std::optional<std::string> text = ReadListText(path);
        // No file gives the default list: no sources, overrides or left-out files, with
        // notifications on.
        if (!text) return list;
        const nlohmann::json json = nlohmann::json::parse(*text);
        if (!json.is_object()) throw std::runtime_error("it holds no JSON object");
        // json.at throws when a key is missing, so each of the five keys is required, and the
        // catch below reports a missing key like any other damage.
        if (WholeNumberOf<int>(json.at("format")) != ListFormat)
            throw std::runtime_error("it was written in another format");
        for (const nlohmann::json& item : json.at("sources")) {
            TWatchSource source;
            source.Path = item.at("path").get<std::string>();
            source.Folder = item.at("folder").get<bool>();
            if (source.Path.empty()) throw std::runtime_error("a source has an empty path");
            list.Sources.push_back(std::move(source));
        }
        for (const auto& [file, item] : json.at("overrides").items()) {
            TWatchOverrides o;
            // The file stores the time frame as an index, the same TimeFrameIndex value that
            // WriteWatchList produces.
            if (const auto frame = OptionalInt(item, "time_frame", 0, TimeFrameCount - 1))
                o.TimeFrame = TimeFrameAt(*frame);
            o.Decimals = OptionalInt(item, "decimals", 1, 5);
            o.StopLoss = OptionalInt(item, "stop_loss", MinPipDistance, MaxPipDistance);
            o.TakeProfit = OptionalInt(item, "take_profit", MinPipDistance, MaxPipDistance);
            // An entry that overrides nothing is no override (and is not written back).
            if (!o.Empty()) list.Overrides[file] = o;
        }
        list.LeftOut = json.at("left_out").get<std::vector<std::string>>();
        list.Notifications = json.at("notifications").get<bool>();
    } catch (const std::exception& e) {
        // Any std::exception, including JSON parse and type errors, is rewrapped so that the
        // caller gets the path and the reason in one message.
        throw EKestrovaError(
            fmt::format("The watchlist '{}' cannot be read: {}. It is left as it is.", path, e.what()));
    }
    return list;
}

void WriteWatchList(const std::string& path, const TWatchListFile& list) {
    nlohmann::json sources = nlohmann::json::array();
    for (const TWatchSource& s : list.Sources)
        sources.push_back({{"path", s.Path}, {"folder", s.Folder}});
    nlohmann::json overrides = nlohmann::json::object();
    for (const auto& [file, o] : list.Overrides)
        if (!o.Empty())
            overrides[file] = {{"time_frame", o.TimeFrame ? nlohmann::json(TimeFrameIndex(*o.TimeFrame))
                                                          : nlohmann::json(nullptr)},
                               {"decimals", OptionalJson(o.Decimals)},
                               {"stop_loss", OptionalJson(o.StopLoss)},
                               {"take_profit", OptionalJson(o.TakeProfit)}};
    const nlohmann::json json = {{"format", ListFormat},
                                 {"sources", sources},
                                 {"overrides", overrides},
                                 {"left_out", list.LeftOut},
                                 {"notifications", list.Notifications}};
    // JSON holds UTF-8 only: a file name that is none is kept with replacement characters and
    // shows as gone after a restart, rather than the whole list failing to save.
    const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Only the user reads the list, as before.
    WriteFileAtomically(path, text, 0600);
}

} // namespace kestrova
