/*
 * Tests that every reader of a file the user names first checks that it is a regular file within a
 * size bound. Links to /dev/zero, pipes with no writer, devices and sockets are refused with a
 * message, so the reader neither blocks nor reads without end. ReadRegularFile is checked
 * directly, then the price export, workspace, sample and options readers. Once the odd options
 * file is gone, the options reader falls back to the defaults.
 */
#include "base/RegularFile.h"
#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "neural/SampleFile.h"
#include "prices/PriceExport.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"
#include "workspace/WorkspaceDocument.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kestrova;
using kestrova::test::ErrorOf;
using kestrova::test::TTempDir;

namespace {

// The names a reader meets that are no regular file: a link to an endless device, a pipe nobody
// writes to, a device, a socket.
struct TOddFiles {
    // Each odd name is built from the stem, so two instances in one folder do not clash.
    explicit TOddFiles(const TTempDir& dir, const std::string& stem) {
        Zero = dir.File(stem + "_zero");
        Pipe = dir.File(stem + "_pipe");
        Socket = dir.File(stem + "_socket");
        EXPECT_EQ(::symlink("/dev/zero", Zero.c_str()), 0);
        EXPECT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array and the zeroed address supplies its terminating NUL, so the
        // path is only bound when it is shorter than the array.
        if (Socket.size() < sizeof address.sun_path) {
            Socket.copy(address.sun_path, Socket.size());
            EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        // The socket stays open for the object's life, and the destructor closes it.
        SocketFd = fd;
    }
    ~TOddFiles() { ::close(SocketFd); }
    std::vector<std::string> All() const { return {Zero, Pipe, "/dev/null", Socket}; }
    std::string Zero, Pipe, Socket;
    int SocketFd = -1;
};

} // namespace

TEST(RegularFile, OnlyRegularFilesAreReadWithinTheirBound) {
    TTempDir dir;
    const TOddFiles odd(dir, "odd");
    for (const std::string& path : odd.All())
        EXPECT_EQ(ErrorOf([&] { ReadRegularFile(path); }),
                  "'" + path + "' is not a regular file but a device, a pipe or a socket")
            << path;
    const std::string text = dir.Write("text", "0123456789");
    EXPECT_EQ(ReadRegularFile(text), "0123456789");
    // The bound is inclusive: ten bytes pass a bound of ten and fail a bound of nine.
    EXPECT_EQ(ReadRegularFile(text, 10), "0123456789");
    EXPECT_EQ(ErrorOf([&] { ReadRegularFile(text, 9); }),
              "'" + text + "' is larger than 9 bytes, more than such a file ever holds");
    EXPECT_EQ(ErrorOf([&] { ReadRegularFile(dir.File("missing")); }), "File not found");
    // 21 is EISDIR on Linux, the error for reading a folder.
    EXPECT_EQ(ErrorOf([&] { ReadRegularFile(dir.Path()); }), "I/O error 21"); // a folder
    // Only the error code is checked here; the message for the pipe was checked above.
    try {
        ReadRegularFile(odd.Pipe);
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Code, EINVAL);
    }
}

// Each reader of a file the user names refuses a device, a pipe or a socket at once, with its
// message, instead of waiting for a writer or reading without end.
TEST(RegularFile, EveryReaderRefusesWhatIsNoRegularFileAtOnce) {
    TTempDir dir;
    // The price export reader gives its own message, "not a text file", for each of its three
    // extensions.
    for (const char* stem : {"EURUSD60.csv", "EURUSD60.txt", "EURUSD60.xml"}) {
        const std::string zero = dir.File(std::string("zero_") + stem);
        const std::string pipe = dir.File(std::string("pipe_") + stem);
        ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        for (const std::string& path : {zero, pipe})
            EXPECT_EQ(ErrorOf([&] { ReadPriceExportFile(path, TColumnPrompt::NobodyToAsk); }),
                      "'" + path + "' is not a text file")
                << path;
    }
    const TOddFiles odd(dir, "other");
    for (const std::string& path : odd.All()) {
        EXPECT_EQ(ErrorOf([&] { ReadWorkspaceDocument(path); }),
                  "'" + path + "' is not a regular file but a device, a pipe or a socket")
            << path;
        EXPECT_EQ(ErrorOf([&] { ReadSampleFile(path); }),
                  "'" + path + "' is not a regular file but a device, a pipe or a socket")
            << path;
    }

    // The options file: every command reads it; one that is no regular file stops it at once.
    ASSERT_EQ(::mkfifo(OptionsFilePath().c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf([] { ReadTimeFrameParams(TTimeFrame::H1); }),
              "The options file '" + OptionsFilePath() +
                  "' is not a regular file but a device, a pipe or a socket: it is not read");
    ::unlink(OptionsFilePath().c_str());
    {
        std::ofstream big(OptionsFilePath(), std::ios::binary);
        // The x's alone reach MaxOptionsFileBytes, so the header and line ends carry the file over
        // the bound.
        big << "[Main]\r\n; " << std::string(MaxOptionsFileBytes, 'x') << "\r\n";
    }
    EXPECT_EQ(ErrorOf([] { ReadTimeFrameParams(TTimeFrame::H1); }),
              "The options file '" + OptionsFilePath() +
                  "' is larger than 1024 KiB, far more than its settings take: it is not read");
    ::unlink(OptionsFilePath().c_str());
    // With no options file at all, the stop loss read equals the default one.
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::H1).StopLoss, DefaultTimeFrameParams(TTimeFrame::H1).StopLoss);
}
