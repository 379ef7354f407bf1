/*
 * Tests TPriceFileLines, which reads a file in chunks of a given size and hands out one line per
 * call to Next until Next returns false. The cases cover the three line-end forms, a byte order
 * mark at the start, and lines that span chunk boundaries. They also cover the EKestrovaError
 * messages given for files that are missing, folders, binary, named pipes or unreadable.
 */
#include "base/Errors.h"
#include "prices/PriceFileLines.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova;
using kestrova::test::TTempDir;

namespace {

// Collects every line, then checks that Next keeps returning false once the end has been reached.
std::vector<std::string> ReadAll(const std::string& path, std::size_t chunk = 256 * 1024) {
    TPriceFileLines lines(path, chunk);
    std::vector<std::string> out;
    std::string_view line;
    while (lines.Next(line))
        out.emplace_back(line);
    EXPECT_FALSE(lines.Next(line)); // stays at the end
    return out;
}

// Gives the message of the EKestrovaError that the read throws, or "no error" when reading
// completes.
std::string ErrorOf(const std::string& path) {
    try {
        ReadAll(path);
    } catch (const EKestrovaError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

// A lone CR ends a line just as LF does, so "a\rb\r\n\nc" yields an empty third line. Only the
// full three-byte mark at the very start is dropped, and a file holding just "\n" gives one empty
// line.
TEST(ImportPriceFileLines, LineEndsAndByteOrderMark) {
    using V = std::vector<std::string>;
    struct Case {
        std::string Content;
        V Lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\n\nc", {"a", "b", "", "c"}},
        {"\xEF\xBB\xBF"
         "Date,x\r\n1",
         {"Date,x", "1"}},
        {"x\xEF\xBB\xBF\n", {"x\xEF\xBB\xBF"}}, // only a mark at the very start is dropped
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB", {"\xEF\xBB"}},
        {"", {}},
        {"\n", {""}},
        {"caf\xE9,1.5\r\n", {"caf\xE9,1.5"}}, // 8-bit text
    };
    TTempDir dir;
    for (const auto& c : cases) {
        std::string path = dir.Write("lines.csv", c.Content);
        EXPECT_EQ(ReadAll(path), c.Lines) << c.Content;
    }
}

TEST(ImportPriceFileLines, LinesAcrossChunkBoundariesAndLongerThanAChunk) {
    TTempDir dir;
    // With 16-byte reads every kind of line end lands on a boundary somewhere, CR LF split included.
    std::string content;
    std::vector<std::string> expected;
    // Line lengths run from 0 to 36 and the three line ends rotate, so with 16- and 17-byte chunks
    // a CR LF pair is split across two reads somewhere.
    for (int i = 0; i < 200; ++i) {
        std::string line(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26));
        expected.push_back(line);
        content += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    std::string path = dir.Write("chunks.csv", content);
    for (std::size_t chunk : {16u, 17u, 64u, 4096u})
        EXPECT_EQ(ReadAll(path, chunk), expected) << chunk;
}

TEST(ImportPriceFileLines, FilesThatCannotBeReadGiveClearErrors) {
    TTempDir dir;
    EXPECT_EQ(ErrorOf(dir.File("missing.csv")), "File not found");
    EXPECT_EQ(ErrorOf(dir.File("missing/x.csv")), "File not found");
    std::filesystem::create_directory(dir.File("folder.csv"));
    EXPECT_EQ(ErrorOf(dir.File("folder.csv")), "I/O error 21");

    std::string binary = dir.Write("image.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    EXPECT_EQ(ErrorOf(binary), "'" + binary + "' is not a text file");
    // 300000 bytes run past the default 256 KiB chunk, so a NUL is still caught after the first
    // read.
    std::string late = dir.Write("late.csv", std::string(300000, 'x') + std::string(1, '\0'));
    EXPECT_EQ(ErrorOf(late), "'" + late + "' is not a text file");

    std::string fifo = dir.File("pipe.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf(fifo), "'" + fifo + "' is not a text file"); // and does not wait for a writer

    if (geteuid() != 0) { // the superuser reads anything
        std::string locked = dir.Write("locked.csv", "1\n");
        chmod(locked.c_str(), 0);
        EXPECT_EQ(ErrorOf(locked), "I/O error 13");
    }
}
