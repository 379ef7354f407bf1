// The watchlist over 100 exports of 2,000 rows (random walks of EURUSD and a few other
// instruments, hourly, with time stamps), three figures:
//   (a) the first fill of the signals (no records, no cache) against 1.2 x (100 x the CPU time of
//       one `kestrova-cli signal FILE` process / cores);
//   (b) reopening from the cache;
//   (c) one export rewritten: from the end of the write until its new signal is there (the file
//       settles for the engine's settle time first).
// A plain timing main: bench_watch [--cli PATH] [--keep FOLDER] [--threads K]. --keep leaves the
// exports in FOLDER (for timing whole kestrova-cli runs over them).
#include "app/OptionsStore.h"
#include "base/AppPaths.h"
#include "watch/WatchEngine.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

struct TInstrument {
    const char* Name;
    long long Start; // in points
    int Digits;
    int Step; // the largest move of a row, in points
};

constexpr TInstrument Instruments[] = {
    {"EURUSD", 108500, 5, 40},  {"GBPUSD", 126700, 5, 55}, {"USDJPY", 149800, 3, 45},
    {"XAUUSD", 203500, 2, 250}, {"AUDUSD", 65900, 5, 30},
};

std::string Price(long long points, int digits) {
    long long scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    return fmt::format("{}.{:0{}}", points / scale, points % scale, digits);
}

// One hourly row from 2023.01.02 on, weekends left out.
std::string Row(int i, long long open, long long close, int digits, std::uint64_t volume) {
    const int day = (i / 24) / 5 * 7 + (i / 24) % 5; // Mondays to Fridays
    const auto date = std::chrono::year_month_day(std::chrono::sys_days(std::chrono::year(2023) / 1 / 2) +
                                                  std::chrono::days(day));
    return fmt::format("{:04}.{:02}.{:02},{:02}:00,{},{},{},{},{}\n", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), i % 24,
                       Price(open, digits), Price(std::max(open, close) + 7, digits),
                       Price(std::min(open, close) - 6, digits), Price(close, digits), volume);
}

struct TWalk {
    std::uint64_t Seed;
    long long Price;
    int Rows = 0;
};

std::string Rows(const TInstrument& instrument, TWalk& walk, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        walk.Seed = walk.Seed * 6364136223846793005ull + 1442695040888963407ull;
        const long long open = walk.Price;
        walk.Price +=
            static_cast<long long>((walk.Seed >> 33) % static_cast<std::uint64_t>(2 * instrument.Step + 1)) -
            instrument.Step;
        text += Row(walk.Rows++, open, walk.Price, instrument.Digits, 100 + (walk.Seed >> 50));
    }
    return text;
}

void Write(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

double Seconds(TClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The CPU time of one `kestrova-cli signal FILE` process, the mean over the files.
double SignalProcessCpu(const std::string& cli, const std::vector<std::string>& files) {
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    for (const std::string& file : files) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl(cli.c_str(), cli.c_str(), "signal", file.c_str(), "--json", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("signal failed on " + file);
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto cpu = [](const rusage& r) {
        return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    return (cpu(after) - cpu(before)) / static_cast<double>(files.size());
}

// The CPU time of this process so far.
double ProcessCpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

kestrova::TWatchEngineConfig Config(const std::string& cache, int threads) {
    kestrova::TWatchEngineConfig config;
    config.Threads = threads;
    config.Records = false;
    config.CacheFolder = cache;
    config.TimeFrameParams = [](kestrova::TTimeFrame timeFrame) {
        return kestrova::DefaultTimeFrameParams(timeFrame);
    };
    config.ReadAtFirstLook = true;
    return config;
}

} // namespace

int main(int argc, char** argv) {
    std::string cli = kestrova::ExecutableDir() + "/../kestrova-cli";
    std::string keep;
    int threads = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--cli") cli = argv[i + 1];
        if (option == "--keep") keep = argv[i + 1];
        if (option == "--threads") threads = std::stoi(argv[i + 1]);
    }
    const int cores =
        threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string root = keep;
    if (root.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrova-bench-watch-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        root = pattern;
    }
    const std::string folder = root + "/exports";
    const std::string cache = root + "/cache";
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(cache);
    std::filesystem::create_directories(folder);

    std::vector<std::string> files;
    std::vector<TWalk> walks;
    for (int i = 0; i < 100; ++i) {
        // Most of a trader's list is one major pair in several copies; a few others beside it.
        const TInstrument& instrument = Instruments[i < 60 ? 0 : 1 + i % 4];
        TWalk walk{static_cast<std::uint64_t>(1000 + i), instrument.Start};
        files.push_back(fmt::format("{}/{}60_{:03}.csv", folder, instrument.Name, i));
        Write(files.back(), Rows(instrument, walk, 2000));
        walks.push_back(walk);
    }

    double signalCpu = 0;
    if (access(cli.c_str(), X_OK) == 0)
        signalCpu = SignalProcessCpu(cli, std::vector<std::string>(files.begin(), files.begin() + 10));

    // (a) The first fill.
    const double cpuBefore = ProcessCpu();
    const auto fillStart = TClock::now();
    {
        kestrova::TWatchEngine engine(Config(cache, threads));
        engine.Add({folder, true});
        engine.Poll();
        engine.WaitIdle();
        for (const kestrova::TWatchRow& row : engine.Rows())
            if (row.State != kestrova::TWatchState::UpToDate)
                throw std::runtime_error(row.File + ": " + row.Error);
    }
    const double fill = Seconds(TClock::now() - fillStart);
    const double fillCpu = ProcessCpu() - cpuBefore;

    // (b) Reopening from the cache.
    const auto reopenStart = TClock::now();
    int fromCache = 0;
    {
        kestrova::TWatchEngine engine(Config(cache, threads));
        engine.Add({folder, true});
        engine.Poll();
        engine.WaitIdle();
        for (const kestrova::TWatchRow& row : engine.Rows())
            fromCache += row.FromCache;
    }
    const double reopen = Seconds(TClock::now() - reopenStart);

    // (c) One export rewritten while the list is watched; the window polls on the file's
    // notification and when NextPollDue says.
    double latency = 0;
    {
        auto config = Config(cache, threads);
        config.ReadAtFirstLook = true;
        kestrova::TWatchEngine engine(config);
        engine.Add({folder, true});
        engine.Poll();
        engine.WaitIdle();
        const std::string& file = files[7];
        const int before = engine.Row(file)->Calculations;
        std::string text;
        {
            TWalk walk = walks[7];
            TWalk fresh{static_cast<std::uint64_t>(1000 + 7), Instruments[0].Start};
            text = Rows(Instruments[0], fresh, 2000) + Rows(Instruments[0], walk, 1);
        }
        std::string temporary = file + ".part";
        Write(temporary, text);
        std::filesystem::rename(temporary, file); // replaced by rename, as platforms write
        const auto written = TClock::now();
        engine.Poll(written); // the notification
        for (;;) {
            const auto row = engine.Row(file);
            if (row->Calculations > before && row->State == kestrova::TWatchState::UpToDate) break;
            const auto due = engine.NextPollDue();
            const auto now = TClock::now();
            if (due && *due <= now) engine.Poll(now);
            std::this_thread::sleep_for(2ms);
            if (now - written > 30s) throw std::runtime_error("the rewritten export was not calculated");
        }
        latency = Seconds(TClock::now() - written);
    }

    const double bound = signalCpu > 0 ? 1.2 * (100 * signalCpu / cores) : 0;
    std::printf("exports: 100 x 2000 rows, %d worker threads\n", cores);
    if (signalCpu > 0) std::printf("one signal process: %.3f s CPU (mean of 10)\n", signalCpu);
    std::printf("(a) first fill of the signals: %.2f s (bound 1.2 x 100 x %.3f / %d = %.2f s) %s\n", fill,
                signalCpu, cores, bound,
                signalCpu > 0 ? (fill <= bound ? "holds" : "MISSED") : "(no kestrova-cli)");
    std::printf("    its CPU time: %.2f s, %.3f s an export (%.2f of one signal process's)\n", fillCpu,
                fillCpu / 100, signalCpu > 0 ? fillCpu / 100 / signalCpu : 0.0);
    std::printf("(b) reopening from the cache: %.3f s, %d of 100 from the cache (bound 0.5 s) %s\n", reopen,
                fromCache, reopen <= 0.5 && fromCache == 100 ? "holds" : "MISSED");
    std::printf(
        "(c) one export rewritten -> its new signal: %.3f s after the write, of which %.3f s settling "
        "(bound 1 s) %s\n",
        latency, Seconds(Config(cache, threads).SettleTime), latency <= 1.0 ? "holds" : "MISSED");
    if (keep.empty()) std::filesystem::remove_all(root);
    return 0;
}
