#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "support/TempDir.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

// The id of a process that has ended.
pid_t EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::size_t EntriesIn(const std::string& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

} // namespace

TEST(AtomicFile, WritesGoThroughLinksKeepModesAndNeverReplaceOtherKindsOfFile) {
    TTempDir dir;
    // A link is written through: the file it leads to gets the content, the link stays a link.
    const std::string target = dir.Write("target.csv", "old");
    const std::string link = dir.File("link.csv");
    ASSERT_EQ(symlink("target.csv", link.c_str()), 0);
    WriteFileAtomically(link, "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "new");

    // An existing file keeps its mode, less set-user-ID and set-group-ID; a new one gets the mode
    // asked for less the file-creation mask.
    chmod(target.c_str(), 0604);
    WriteFileAtomically(target, "again");
    EXPECT_EQ(ModeOf(target), 0604u);
    ASSERT_EQ(chmod(target.c_str(), 06750), 0);
    WriteFileAtomically(link, "once more");
    EXPECT_EQ(ModeOf(target), 0750u);
    EXPECT_EQ(ReadFile(target), "once more");
    const mode_t mask = umask(027);
    WriteFileAtomically(dir.File("fresh.csv"), "x");
    WriteFileAtomically(dir.File("private.json"), "x", 0600);
    umask(mask);
    EXPECT_EQ(ModeOf(dir.File("fresh.csv")), 0640u);
    EXPECT_EQ(ModeOf(dir.File("private.json")), 0600u);

    // A pipe (as a device would be) is refused and stays what it was.
    const std::string fifo = dir.File("pipe.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(WriteFileAtomically(fifo, "x"), EWriteError);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(WriteObstacleOf(fifo), "it is not a regular file");
    EXPECT_EQ(WriteObstacleOf(dir.File("missing/x.csv")),
              "the folder " + dir.File("missing") + " does not exist");
    EXPECT_EQ(WriteObstacleOf(dir.File("new.csv")), "");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryBehind) {
    TTempDir dir;
    const std::string path = dir.Write("list.json", "old content");
    FailFileWritesForTesting(1);
    EXPECT_THROW(WriteFileAtomically(path, std::string(1 << 20, 'x')), EWriteError);
    EXPECT_EQ(ReadFile(path), "old content");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    // A folder that is not there: nothing is written, nothing is left.
    EXPECT_THROW(WriteFileAtomically(dir.File("missing/list.json"), "x"), EWriteError);
}

// The failure says why, beside the "Unable to write to PATH" every window shows.
TEST(AtomicFile, AFailedWriteCarriesTheSystemsReason) {
    TTempDir dir;
    const std::string path = dir.Write("list.json", "old content");
    const struct {
        std::string Path;
        int Failing;
        std::string Reason;
    } cases[] = {
        {path, 1, "No space left on device"},
        {dir.File("missing/list.json"), 0, "No such file or directory"},
        {"/dev/null", 0, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        FailFileWritesForTesting(c.Failing);
        try {
            WriteFileAtomically(c.Path, "new");
            ADD_FAILURE() << "written";
        } catch (const EAtomicWriteError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + c.Path);
            EXPECT_EQ(e.Reason, c.Reason);
        }
    }
    FailFileWritesForTesting(0);
}

// The super-user rewriting a user's file leaves it to that user and group, as install(1) does,
// and never with a set-user-ID or set-group-ID bit.
TEST(AtomicFile, TheSuperUserKeepsTheOwnerAndGroupAndDropsSetIdBits) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the super-user";
    TTempDir dir;
    const std::string path = dir.Write("trades.csv", "old");
    ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod(path.c_str(), 06754), 0);
    WriteFileAtomically(path, "new");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 0754u);
    EXPECT_EQ(ReadFile(path), "new");
    // A file of the super-user's own stays so; a new file is the writer's.
    const std::string own = dir.Write("own.csv", "old");
    WriteFileAtomically(own, "new");
    WriteFileAtomically(dir.File("fresh.csv"), "new");
    for (const std::string& file : {own, dir.File("fresh.csv")}) {
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
    }
}

TEST(AtomicFile, WritersAtOnceNeverShareATemporaryFile) {
    TTempDir dir;
    const std::string path = dir.File("cache.json");
    // Each writer's content is whole whichever rename lands last; a shared temporary name would
    // mix contents or fail a rename.
    constexpr int Writers = 8;
    constexpr int Writes = 40;
    std::vector<std::string> contents;
    for (int w = 0; w < Writers; ++w)
        contents.push_back(
            std::string(static_cast<std::size_t>(20000 + w * 1000), static_cast<char>('a' + w)));
    std::vector<int> failures(Writers, 0);
    {
        std::vector<std::jthread> threads;
        for (int w = 0; w < Writers; ++w)
            threads.emplace_back([&, w] {
                for (int k = 0; k < Writes; ++k) {
                    try {
                        WriteFileAtomically(path, contents[static_cast<std::size_t>(w)]);
                    } catch (const EWriteError&) {
                        ++failures[static_cast<std::size_t>(w)];
                    }
                }
            });
    }
    for (int w = 0; w < Writers; ++w)
        EXPECT_EQ(failures[static_cast<std::size_t>(w)], 0);
    const std::string last = ReadFile(path);
    EXPECT_NE(std::find(contents.begin(), contents.end(), last), contents.end());
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(AtomicFile, TemporaryFilesOfEndedProcessesAreRemovedAtTheNextWrite) {
    TTempDir dir;
    const std::string ended = std::to_string(EndedProcessId());
    const std::string stale = dir.Write(".SYS." + ended + ".a1b2c3", "half");
    const std::string fresh = dir.Write(".SYS." + ended + ".d4e5f6", "half");   // just written
    const std::string living = dir.Write(".SYS.1.g7h8i9", "half");              // a process that runs
    const std::string other = dir.Write(".OTHER." + ended + ".a1b2c3", "half"); // another file's
    const std::string foreign = dir.Write(".SYS." + ended + ".tmp", "half");    // not our pattern
    const timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
    for (const std::string& path : {stale, living, other, foreign})
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    WriteFileAtomically(dir.File("SYS"), "[Main]\n");
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const std::string& path : {fresh, living, other, foreign})
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(ReadFile(dir.File("SYS")), "[Main]\n");
}
