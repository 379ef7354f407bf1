// The import of a large price export, end to end: `kestrova-cli import FILE` on a generated
// MetaTrader CSV of 1,000,000 rows (about 54 MB), against two yardsticks run the same way:
// bench_import_baseline (reads the whole file, splits every line, keeps each close as its own
// std::string) and pandas' read_csv of the close column (bench_import_pandas.py, Debian's
// python3-pandas). Each program is a whole process, timed from start to exit, in turns A B C A B C
// ...; the medians of wall time and peak resident memory are printed with the ratios.
//
//   bench_import [--rows N] [--runs R] [--file PATH] [--generate-only]
//
// Without --file the CSV is written to a temporary folder and removed afterwards. The import's
// target: no slower than the baseline, faster than pandas, peak memory under twice the file size.
#include "base/AppPaths.h"
#include "base/NumberText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Rows as a MetaTrader history export writes them: a random walk of a five-decimal quote.
void GenerateCsv(const std::string& path, long rows) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + path);
    std::uint64_t state = 88172645463325252ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    long close = 108000; // in units of 0.00001
    auto price = [](long v) { return fmt::format("{}.{:05}", v / 100000, v % 100000); };
    std::string line;
    for (long i = 0; i < rows; ++i) {
        long open = close;
        close = std::max(50000L, close + static_cast<long>(next() % 41) - 20);
        long high = std::max(open, close) + static_cast<long>(next() % 15);
        long low = std::min(open, close) - static_cast<long>(next() % 15);
        long minutes = i % (24 * 60);
        long day = 1 + (i / (24 * 60)) % 28, month = 1 + (i / (24 * 60 * 28)) % 12;
        line =
            fmt::format("2023.{:02}.{:02},{:02}:{:02},{},{},{},{},{}\r\n", month, day, minutes / 60,
                        minutes % 60, price(open), price(high), price(low), price(close), 100 + next() % 900);
        std::fwrite(line.data(), 1, line.size(), out);
    }
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
}

struct TRun {
    double Seconds = 0;
    double PeakMb = 0;
    int Status = -1;
};

TRun RunOnce(const std::vector<std::string>& command) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        std::vector<char*> argv;
        for (const auto& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    TRun run;
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.PeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    long rows = 1000000;
    int runs = 5;
    std::string file;
    bool generateOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc)
            rows = kestrova::ParseInteger(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, kestrova::ParseInteger(argv[++i]));
        else if (arg == "--file" && i + 1 < argc)
            file = argv[++i];
        else if (arg == "--generate-only")
            generateOnly = true;
        else {
            fmt::print(stderr, "usage: bench_import [--rows N] [--runs R] [--file PATH] [--generate-only]\n");
            return 2;
        }
    }
    std::filesystem::path temp;
    if (file.empty()) {
        temp = std::filesystem::temp_directory_path() / fmt::format("bench-import-{}", getpid());
        std::filesystem::create_directories(temp);
        file = (temp / "prices.csv").string();
    }
    if (generateOnly || !std::filesystem::exists(file)) GenerateCsv(file, rows);
    const double fileMb = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    fmt::print("file: {}, {} rows, {:.1f} MB\n", file, rows, fileMb);
    if (generateOnly) return 0;

    const std::string bench = kestrova::ExecutableDir();
    const std::string source = std::filesystem::path(__FILE__).parent_path().string();
    struct TProgram {
        const char* Name;
        std::vector<std::string> Command;
        std::vector<double> Seconds, PeakMb;
    };
    std::vector<TProgram> programs = {
        {"kestrova-cli import", {bench + "/../kestrova-cli", "import", file}, {}, {}},
        {"baseline", {bench + "/bench_import_baseline", file}, {}, {}},
        {"pandas read_csv", {"/usr/bin/python3", source + "/bench_import_pandas.py", file}, {}, {}},
    };
    for (int r = 0; r <= runs; ++r) { // the first round warms the file cache and is not counted
        for (auto& p : programs) {
            TRun run = RunOnce(p.Command);
            if (run.Status != 0) {
                fmt::print(stderr, "{} failed (status {})\n", p.Name, run.Status);
                return 1;
            }
            if (r == 0) continue;
            p.Seconds.push_back(run.Seconds);
            p.PeakMb.push_back(run.PeakMb);
        }
    }
    const double importSeconds = Median(programs[0].Seconds);
    fmt::print("{:<22} {:>12} {:>14} {:>12}\n", "program", "wall median", "peak median", "import/this");
    for (const auto& p : programs) {
        const double seconds = Median(p.Seconds);
        fmt::print("{:<22} {:>10.3f} s {:>11.1f} MB {:>12.2f}\n", p.Name, seconds, Median(p.PeakMb),
                   importSeconds / seconds);
    }
    fmt::print("import peak / file size: {:.2f}\n", Median(programs[0].PeakMb) / fileMb);
    if (!temp.empty()) std::filesystem::remove_all(temp);
    return 0;
}
