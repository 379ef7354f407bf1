// kestrova-cli watch as a whole process: each export as `signal FILE --seed <its seed>` prints it,
// the records as `backtest` gives them, errors and usage, the cache, and --follow.
#include "CliTestSupport.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include "app/OptionsStore.h"
#include "prices/ExportDetection.h"
#include "watch/SignalJson.h"
#include "watch/WatchEngine.h"
#include "watch/WatchTestExports.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using kestrova::test::DataFile;
using kestrova::test::ReadFile;
using kestrova::test::RunProcess;
using kestrova::test::WriteFile;

namespace {

// Adds to the shared CLI fixture one helper: the reference result that each watch row is compared
// against, taken from a separate `signal` run of the same program.
class WatchCliTest : public kestrova::test::TCliTest {
protected:
    // Runs `signal FILE --seed SEED --json`, with any extra flags appended after those. The exit
    // code is checked but the method still parses stdout, so a failed run also fails at `parse`
    // when its output is not JSON.
    nlohmann::json SignalOf(const std::string& file, std::uint64_t seed,
                            std::vector<std::string> flags = {}) {
        std::vector<std::string> args{"signal", file, "--seed", std::to_string(seed), "--json"};
        args.insert(args.end(), flags.begin(), flags.end());
        const auto r = RunProcess(Cli, args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return nlohmann::json::parse(r.Out);
    }
};

// The exports of tests/data in each of their kinds.
const std::vector<std::string> Exports = {
    "EURUSD60.csv",        "USDJPY1440.csv",  "XAUUSD_H1.csv",         "import_tradestation.xml",
    "import_dealbook.txt", "closes_only.csv", "usdjpy_semicolons.csv", "import_semicolon_decimal_comma.csv"};

// A single watch run over every export, so this also covers several kinds of export being handled
// side by side in one process.
TEST_F(WatchCliTest, EachExportAsSignalPrintsItWithTheRowsSeedAndTheCacheRepeatsIt) {
    std::vector<std::string> args{"watch", "--json"};
    for (const std::string& name : Exports)
        args.push_back(DataFile(name));
    const auto r = RunProcess(Cli, args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The rows are checked by position against `Exports`, so the program must print them in the
    // order the files were given.
    const nlohmann::json rows = nlohmann::json::parse(r.Out).at("rows");
    ASSERT_EQ(rows.size(), Exports.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const nlohmann::json& row = rows[i];
        SCOPED_TRACE(Exports[i]);
        EXPECT_EQ(row["file"], DataFile(Exports[i]));
        EXPECT_EQ(row["state"], "ok");
        // The row's own seed is passed back to `signal`, so both runs draw the same random values
        // and their results can be compared for equality.
        const nlohmann::json signal = SignalOf(row["file"], row["seed"].get<std::uint64_t>());
        EXPECT_EQ(row["settings"], signal["settings"]);
        EXPECT_EQ(row["warnings"], signal["warnings"]);
        EXPECT_EQ(row["short"], signal["short"]);
        EXPECT_EQ(row["long"], signal["long"]);
        // `last_close` must equal the second-to-last value of the long horizon's series. For a
        // series of n values that is index n - 2.
        EXPECT_EQ(row["last_close"], signal["long"]["series"][signal["long"]["series"].size() - 2]);
    }
    // The second run reads the cache beside the program and prints the same.
    EXPECT_FALSE(std::filesystem::is_empty(Dir.File("cache")));
    const auto again = RunProcess(Cli, args);
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out, r.Out);
}

TEST_F(WatchCliTest, RowOverridesActAsSignalsFlags) {
    struct TCase {
        const char* File;
        // The override fields are, in order, time frame, decimals, stop loss and take profit. An
        // empty `{}` leaves that setting alone, as the second case shows: only `--decimals` and
        // `--stop-loss` are passed to `signal` there.
        kestrova::TWatchOverrides Overrides;
        std::vector<std::string> Flags;
    };
    const TCase cases[] = {
        {"EURUSD60.csv", {kestrova::TTimeFrame::D1, {}, {}, {}}, {"--timeframe", "5"}},
        {"USDJPY1440.csv", {{}, 3, 40, {}}, {"--decimals", "3", "--stop-loss", "40"}},
        {"import_dealbook.txt",
         {kestrova::TTimeFrame::H1, {}, {}, 90},
         {"--timeframe", "3", "--take-profit", "90"}},
        {"XAUUSD_H1.csv",
         {kestrova::TTimeFrame::M5, 1, 500, 700},
         {"--timeframe", "M5", "--decimals", "1", "--stop-loss", "500", "--take-profit", "700"}},
    };
    // The engine is driven in-process rather than through the program, with records off, so that
    // only the settings and horizons are compared.
    kestrova::TWatchEngineConfig config;
    config.Threads = 2;
    config.Records = false;
    config.ReadAtFirstLook = true;
    // as the program without an options file
    config.TimeFrameParams = [](kestrova::TTimeFrame frame) {
        return kestrova::DefaultTimeFrameParams(frame);
    };
    // Overrides are set after each `Add`, keyed by the same path string. `Poll` then starts the
    // work, and `WaitIdle` gives it two minutes.
    kestrova::TWatchEngine engine(config);
    for (const TCase& c : cases) {
        engine.Add({DataFile(c.File), false});
        engine.SetOverrides(DataFile(c.File), c.Overrides);
    }
    engine.Poll();
    ASSERT_TRUE(engine.WaitIdle(std::chrono::minutes(2)));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const auto row = engine.Row(DataFile(c.File));
        // A row without settings prints its error text. Without that output, a failed export would
        // show only as a missing value.
        ASSERT_TRUE(row && row->Settings) << (row ? row->Error : "");
        // The flags in each case are the CLI spelling of that case's overrides. The settings
        // `signal` reports must therefore match the engine's settings field by field.
        const nlohmann::json signal = SignalOf(DataFile(c.File), row->Settings->Seed, c.Flags);
        const nlohmann::json& s = signal["settings"];
        EXPECT_EQ(s["time_frame"], kestrova::TimeFrameCode(row->Settings->TimeFrame));
        EXPECT_EQ(s["decimals"], row->Settings->Decimals);
        EXPECT_EQ(s["stop_loss"], row->Settings->StopLoss);
        EXPECT_EQ(s["take_profit"], row->Settings->TakeProfit);
        EXPECT_EQ(signal["warnings"], nlohmann::json(row->Settings->Warnings));
        // `Horizons[0]` is the short horizon and `Horizons[1]` the long one. `HorizonJson` turns
        // them into the same JSON shape that `signal` prints.
        EXPECT_EQ(signal["short"], kestrova::HorizonJson(*row->Horizons[0]));
        EXPECT_EQ(signal["long"], kestrova::HorizonJson(*row->Horizons[1]));
    }
}

TEST_F(WatchCliTest, UnreadableExportIsAnErrorRowTheOthersAreComputedAndUsageIsChecked) {
    const std::string missing = Dir.File("missing.csv");
    // A single price row: the expected error below says at least 10 rows are needed.
    const std::string few = Dir.Write("few.csv", "2024.01.02,00:00,1.1,1.1,1.1,1.1,1\n");
    // `--no-cache` keeps the run from writing a cache, which the `exists` check below relies on.
    const auto r = RunProcess(Cli, {"watch", DataFile("EURUSD60.csv"), missing, few, "--json", "--no-cache"});
    // One failing row makes the exit code 1, yet all three rows are still printed, the good one
    // with state `ok`.
    EXPECT_EQ(r.ExitCode, 1);
    const nlohmann::json rows = nlohmann::json::parse(r.Out).at("rows");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["state"], "ok");
    EXPECT_EQ(rows[1]["state"], "error");
    EXPECT_EQ(rows[1]["error"], "File not found: " + missing);
    EXPECT_TRUE(rows[1]["short"].is_null());
    EXPECT_EQ(rows[2]["error"], "The export holds 1 price row; at least 10 are needed.");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("cache")));

    const auto table = RunProcess(Cli, {"watch", DataFile("EURUSD60.csv"), missing});
    EXPECT_EQ(table.ExitCode, 1);
    // Without `--json` each row is a table line: file name, two spaces, then symbol and time
    // frame, last time, close and the short signal. The error row uses the same two-space layout.
    EXPECT_NE(table.Out.find("EURUSD60.csv  EURUSD H1  2019.08.27 15:00  close 1.09987  short "),
              std::string::npos)
        << table.Out;
    EXPECT_NE(table.Out.find(missing + "  error: File not found: " + missing), std::string::npos)
        << table.Out;

    // Usage errors exit with 2, unlike a failing row's 1. A bare `watch` with no files and
    // `--threads 0` each count as usage errors.
    for (const std::vector<std::string>& usage :
         {std::vector<std::string>{"watch"}, {"watch", DataFile("EURUSD60.csv"), "--threads", "0"}})
        EXPECT_EQ(RunProcess(Cli, usage).ExitCode, 2);
}

TEST_F(WatchCliTest, RecordIsTheBacktestWithTheDefaultsAndTheRowsSeed) {
    const std::string file = DataFile("backtest_eurusd_60.csv");
    const auto r = RunProcess(Cli, {"watch", file, "--record", "--json", "--no-cache"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const nlohmann::json row = nlohmann::json::parse(r.Out).at("rows").at(0);
    // `dump()` of the unsigned seed gives its decimal text, which is the form `--seed` takes.
    const auto backtest = RunProcess(Cli, {"backtest", file, "--seed", row["seed"].dump(), "--json"});
    ASSERT_EQ(backtest.ExitCode, 0) << backtest.Err;
    nlohmann::json expected = nlohmann::json::parse(backtest.Out).at("horizons");
    for (const char* horizon : {"short", "long"}) {
        // The row's record leaves out `signals` and `trades_list`, so they are removed from the
        // backtest's horizons before comparing.
        expected[horizon].erase("signals");
        expected[horizon].erase("trades_list");
        EXPECT_EQ(row["record"][horizon], expected[horizon]) << horizon;
    }
    EXPECT_TRUE(row["record"]["error"].is_null());
    // Across the list: one test per horizon with a p-value.
    const nlohmann::json records = nlohmann::json::parse(r.Out).at("records");
    int tests = 0;
    // Counts the horizons whose record has a p-value: 0, 1 or 2. `records.tests` must equal this
    // count, and `expected_by_chance` must be a twentieth of it; with 2 tests that is 0.1.
    for (const char* horizon : {"short", "long"})
        tests += !row["record"][horizon]["p_value"].is_null();
    EXPECT_EQ(records.at("tests"), tests);
    EXPECT_EQ(records.at("expected_by_chance").get<double>(), tests / 20.0);
    EXPECT_LE(records.at("edges").get<int>(), tests);
}

// Runs the program with its output on a pipe, for --follow.
class TFollowingProcess {
public:
    // Forks the program with stdout on a pipe; stderr is inherited. If `pipe` fails, both `Pid_`
    // and `Out_` stay -1.
    TFollowingProcess(const std::string& program, const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // In the child, stdout becomes the pipe's write end and both pipe ends are closed. `execv`
        // takes a null-terminated argv whose first entry is the program path.
        Pid_ = fork();
        if (Pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // `_exit` skips the test process's own cleanup in the forked child. Exit 127 marks
            // that `execv` failed.
            _exit(127);
        }
        // The parent closes its write end so that `read` sees end of file once the child exits. If
        // it kept that end open, `Line` would wait out its whole time instead.
        close(fds[1]);
        Out_ = fds[0];
    }
    // Only a process that `End` did not reap is killed with SIGKILL and waited for. This way a
    // failed assertion does not leave the child running or unreaped.
    ~TFollowingProcess() {
        if (Pid_ > 0 && !Ended_) {
            kill(Pid_, SIGKILL);
            waitpid(Pid_, nullptr, 0);
        }
        if (Out_ >= 0) close(Out_);
    }
    TFollowingProcess(const TFollowingProcess&) = delete;
    TFollowingProcess& operator=(const TFollowingProcess&) = delete;

    // The next line printed, within the time; "" when none came.
    std::string Line(std::chrono::seconds within) {
        // Output arrives in chunks of any size, so bytes are kept in `Buffer_` and only whole
        // lines are returned. A partial line stays buffered for the next call.
        const auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            // A line already buffered is returned at once, without waiting on the pipe.
            if (const auto newline = Buffer_.find('\n'); newline != std::string::npos) {
                std::string line = Buffer_.substr(0, newline);
                Buffer_.erase(0, newline + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // The deadline is fixed once at entry, so repeated polls together never wait longer
            // than `within`.
            if (left.count() <= 0) return {};
            pollfd p{Out_, POLLIN, 0};
            // A timeout or an interrupted `poll` loops back to the time check. With `Out_` at -1
            // the pipe is never ready, so the call simply waits out its time and returns "".
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            const ssize_t n = read(Out_, chunk, sizeof chunk);
            // End of file (the child closed stdout) or a read error ends the wait with "", even if
            // the deadline has not passed.
            if (n <= 0) return {};
            Buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Sends the signal and returns the exit code.
    int End(int signal) {
        // `waitpid` reaps the child, and `Ended_` tells the destructor not to kill it again. A
        // death by the signal itself returns -1, so a result of 0 means the program handled the
        // signal and exited normally.
        kill(Pid_, signal);
        int status = 0;
        waitpid(Pid_, &status, 0);
        Ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t Pid_ = -1;
    int Out_ = -1;
    bool Ended_ = false;
    std::string Buffer_;
};

TEST_F(WatchCliTest, FollowPrintsALinePerRecalculatedExportAndEndsOnSigterm) {
    // The export is copied into the temporary directory, so the appends below never touch the test
    // data.
    const std::string file = Dir.Write("EURUSD60.csv", ReadFile(DataFile("EURUSD60.csv")));
    TFollowingProcess follow(Cli, {"watch", file, "--follow", "--no-cache"});
    const nlohmann::json first = nlohmann::json::parse(follow.Line(std::chrono::seconds(60)));
    ASSERT_EQ(first.at("rows").size(), 1u);
    EXPECT_EQ(first["rows"][0]["state"], "ok");

    {
        std::ofstream out(file, std::ios::app | std::ios::binary);
        // A complete price row but without its newline. The program must wait for the line to end
        // before reading it, which the 2-second `Line` below checks.
        out << "2019.08.27,16:00,1.09987,1.10001,1.09900,1.09920,140";
    }
    // The half line is not read; completed, the export is calculated again.
    EXPECT_EQ(follow.Line(std::chrono::seconds(2)), "");
    {
        std::ofstream out(file, std::ios::app | std::ios::binary);
        out << "\n";
    }
    const std::string line = follow.Line(std::chrono::seconds(60));
    ASSERT_FALSE(line.empty());
    const nlohmann::json change = nlohmann::json::parse(line);
    EXPECT_EQ(change["file"], file);
    // Only the length is checked: the time must have the 20 characters of the sample UTC
    // timestamp.
    EXPECT_EQ(change["time"].get<std::string>().size(), std::string("2024-03-01T14:00:00Z").size());
    EXPECT_TRUE(change["changes"].is_array());
    EXPECT_EQ(change["row"]["state"], "ok");
    EXPECT_EQ(change["row"]["last_time"], "2019.08.27 16:00");
    EXPECT_EQ(change["row"]["last_close"], 1.0992);
    const nlohmann::json signal = SignalOf(file, change["row"]["seed"].get<std::uint64_t>());
    EXPECT_EQ(change["row"]["short"], signal["short"]);
    // SIGTERM must end `--follow` with exit code 0, not with death by the signal.
    EXPECT_EQ(follow.End(SIGTERM), 0);
}

// An export renamed away and back, then replaced by a link to /dev/zero: each is a line, the
// device is never read, and SIGTERM still ends the run.
TEST_F(WatchCliTest, FollowReportsAnExportBackAfterItWentAndNeverReadsADevice) {
    // `aside` is where the export is renamed to, so it can later be renamed back.
    const std::string file = Dir.Write("EURUSD60.csv", ReadFile(DataFile("EURUSD60.csv")));
    const std::string aside = Dir.File("EURUSD60.csv.bak");
    TFollowingProcess follow(Cli, {"watch", file, "--follow", "--no-cache"});
    const nlohmann::json first = nlohmann::json::parse(follow.Line(std::chrono::seconds(60)));
    ASSERT_EQ(first.at("rows").at(0).at("state"), "ok");
    const auto nextRow = [&] {
        const std::string line = follow.Line(std::chrono::seconds(30));
        return line.empty() ? nlohmann::json() : nlohmann::json::parse(line).at("row");
    };

    // Renaming the file away counts as the file being gone, and that change must produce a line of
    // its own.
    std::filesystem::rename(file, aside);
    nlohmann::json row = nextRow();
    EXPECT_EQ(row["state"], "error");
    EXPECT_EQ(row["error"], "The file '" + file + "' is gone");
    std::filesystem::rename(aside, file);
    row = nextRow();
    EXPECT_EQ(row["state"], "ok");
    // Back under its name with the same content, the export must give the same seed and short
    // horizon as the first run.
    EXPECT_EQ(row["seed"], first["rows"][0]["seed"]);
    EXPECT_EQ(row["short"], first["rows"][0]["short"]);

    std::filesystem::rename(file, aside);
    // The path now names a device. The row must be an error saying it is not a regular file, and
    // the test checks that the run still ends cleanly on SIGTERM afterwards.
    std::filesystem::create_symlink("/dev/zero", file);
    row = nextRow();
    EXPECT_EQ(row["state"], "error");
    EXPECT_EQ(row["error"], "'" + file + "' is not a regular file");
    EXPECT_EQ(follow.End(SIGTERM), 0);
}

// Each signal gets a fresh process. The object is destroyed at the end of each loop pass, after
// `End` has already reaped the process.
TEST_F(WatchCliTest, SignalBeforeTheFirstFollowLineEndsTheRunCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // The first records take long: the signal comes while they are calculated.
        TFollowingProcess follow(Cli, {"watch", DataFile("backtest_eurusd_60.csv"), "--record", "--follow",
                                       "--no-cache", "--threads", "1"});
        // `--record` with one thread makes the first calculation slow, so a one-second pause lands
        // the signal during it. The exit code must still be 0.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(follow.End(signal), 0);
    }
}

// Runs the program with its output in files; where the test runs as root (who reads every
// folder), as the user nobody.
kestrova::test::TProcessResult
RunAsOtherUser(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    // The output goes into files rather than pipes, and they are opened by the parent before the
    // fork. The child therefore needs no rights to create them after dropping its user.
    const std::string out = folder + "/out.txt", err = folder + "/err.txt";
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        // Supplementary groups go first, then the group, then the user. Once the user is no longer
        // root, changing the group would be refused. Any failure exits with 126.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes its copies of the descriptors, waits for the child, and only then reads
    // both files, so all output is complete.
    close(outFd);
    close(errFd);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

TEST_F(WatchCliTest, FolderThatCannotBeReadIsAnErrorWithItsReason) {
    // Group and other write bits are removed from the temporary directory, while its read and
    // execute bits are kept. The other user can therefore still reach the folder inside it.
    std::filesystem::permissions(Dir.Path(), std::filesystem::perms::all &
                                                 ~std::filesystem::perms::others_write &
                                                 ~std::filesystem::perms::group_write);
    const std::string locked = Dir.File("exports");
    std::filesystem::create_directory(locked);
    WriteFile(locked + "/EURUSD60.csv", ReadFile(DataFile("EURUSD60.csv")));
    // Only the owner's write bit is left, so the folder cannot be listed by the unprivileged user.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write);
    const auto r = RunAsOtherUser(Cli, {"watch", locked, "--json", "--no-cache"}, Dir.Path());
    // Owner rights are restored before any check, so the folder can be read and removed again even
    // if a check fails.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_NE(r.Err.find("error: The folder '" + locked + "' cannot be read: Permission denied"),
              std::string::npos)
        << r.Err;
    // An unreadable folder adds no rows. Its reason goes to stderr, and the exit code is 1.
    EXPECT_TRUE(nlohmann::json::parse(r.Out).at("rows").empty());
}

TEST_F(WatchCliTest, NamesThatAreNoUtf8PrintApart) {
    // The literal is split because `"\xff60"` would be read as a single hex escape swallowing the
    // digits 6 and 0. Neither file exists, so both rows are errors.
    const std::string ff = Dir.File("EURUSD\xff"
                                    "60.csv"),
                      fe = Dir.File("EURUSD\xfe"
                                    "60.csv");
    const auto json = RunProcess(Cli, {"watch", ff, fe, "--json", "--no-cache"});
    EXPECT_EQ(json.ExitCode, 1);
    const nlohmann::json rows = nlohmann::json::parse(json.Out).at("rows");
    ASSERT_EQ(rows.size(), 2u);
    // A byte that is not UTF-8 is printed as the text `\xff`. The two names thus stay distinct and
    // valid in JSON, and the same escaping applies in the table.
    EXPECT_EQ(rows[0]["file"], Dir.Path() + "/EURUSD\\xff60.csv");
    EXPECT_EQ(rows[1]["file"], Dir.Path() + "/EURUSD\\xfe60.csv");
    EXPECT_EQ(rows[1]["error"], "File not found: " + Dir.Path() + "/EURUSD\\xfe60.csv");
    const auto table = RunProcess(Cli, {"watch", ff, fe, "--no-cache"});
    EXPECT_NE(table.Out.find(Dir.Path() + "/EURUSD\\xff60.csv  error: File not found: " + Dir.Path() +
                             "/EURUSD\\xff60.csv\n"),
              std::string::npos)
        << table.Out;
    EXPECT_NE(table.Out.find("/EURUSD\\xfe60.csv  error"), std::string::npos) << table.Out;
}

} // namespace
