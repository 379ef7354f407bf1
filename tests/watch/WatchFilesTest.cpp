// What the watchlist sees of files without reading them: a complete last line, a replaced file,
// the exports of a folder.
#include "watch/WatchFiles.h"

#include "support/TempDir.h"
#include "watch/WatchTestExports.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrova;
using kestrova::test::TTempDir;
using kestrova::test::WriteFile;

// Each case writes a file and checks LastLineOf. After the loop, ExportRowFields is checked on the
// cut rows, and LastLineComplete is checked on paths that cannot be opened as files.
TEST(WatchFiles, LastLineIsCompleteAtALineEndAndNeverReadShortOfTheExportsFields) {
    TTempDir dir;
    using enum TLastLine;
    // A header and two data rows, each with seven comma-separated fields. These earlier rows give
    // the count that a trailing row without a line end is measured against.
    const std::string rows = "Date,Time,Open,High,Low,Close,Volume\n"
                             "2024.01.02,00:00,1.1,1.2,1.0,1.1,10\n"
                             "2024.01.02,01:00,1.1,1.2,1.0,1.1,10\n";
    // One row is separated by tabs and the other by runs of spaces. Since l.txt must still count 7
    // fields, both kinds of separator are expected to be treated alike.
    const std::string txtRows = "2024.01.02\t00:00\t1.1\t1.2\t1.0\t1.1\t10\n"
                                "2024.01.02   01:00   1.1   1.2   1.0   1.1   10\n";
    struct TCase {
        const char* Name;
        std::string Text;
        TLastLine Last;
    };
    // For comma files, i.csv ends in six fields against seven, so it is Incomplete. j.csv has
    // seven fields and k.csv eight, so both are Unterminated: only a short row counts as cut. An
    // empty file is Incomplete. A lone "\r" ends a line like "\n". XML is Complete once the
    // closing Workbook tag ends it, in any case and before trailing whitespace, while g.xml ends
    // in a newline but lacks the tag.
    const TCase cases[] = {
        {"a.csv", "2024.01.02,00:00,1.1\n", Complete},
        {"b.csv", "2024.01.02,00:00,1.1\r", Complete},
        {"c.csv", "2024.01.02,00:00,1.1", Unterminated}, // nothing tells its fields yet
        {"d.csv", "", Incomplete},
        {"e.xml", "<Workbook><Row/></Workbook>", Complete},
        {"f.XML", "<Workbook><Row/></WORKBOOK> \r\n\t", Complete},
        {"g.xml", "<Workbook><Row/>\n", Incomplete},
        {"h.txt", std::string(200, 'x') + "\n", Complete},
        // A row cut in its close: fewer fields than the header and the rows before.
        {"i.csv", rows + "2024.01.02,02:00,1.1,1.2,1.0,1.0", Incomplete},
        {"j.csv", rows + "2024.01.02,02:00,1.1,1.2,1.0,1.09,1", Unterminated},
        {"k.csv", rows + "2024.01.02,02:00,1.1,1.2,1.0,1.09,1,", Unterminated},
        {"l.txt", txtRows + "2024.01.02   02:00   1.1   1.2   1.0", Incomplete},
        {"m.txt", txtRows + "2024.01.02   02:00   1.1   1.2   1.0   1.1   1", Unterminated},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LastLineOf(dir.Write(c.Name, c.Text)), c.Last) << c.Name;
    EXPECT_EQ(ExportRowFields(dir.File("i.csv")), 7u);
    EXPECT_EQ(ExportRowFields(dir.File("l.txt")), 7u);
    // XML files yield no field count at all, rather than zero.
    EXPECT_FALSE(ExportRowFields(dir.File("e.xml")));
    // What cannot be looked at is left to the read, which says what is wrong.
    EXPECT_TRUE(LastLineComplete(dir.File("missing.csv")));
    EXPECT_TRUE(LastLineComplete(dir.Path()));
}

TEST(WatchFiles, StampsTellAChangeAndAReplacementOfTheSameSize) {
    TTempDir dir;
    const std::string file = dir.Write("EURUSD60.csv", "1.1\n");
    const TFileStamp first = StampOf(file);
    EXPECT_TRUE(first.Exists());
    EXPECT_EQ(first.Size, 4u);
    EXPECT_EQ(StampOf(file), first);

    // The rename replaces the file with one of equal size, so only the new inode makes the stamps
    // differ.
    dir.Write("EURUSD60.csv.part", "1.2\n");
    ASSERT_EQ(std::rename(dir.File("EURUSD60.csv.part").c_str(), file.c_str()), 0);
    const TFileStamp replaced = StampOf(file);
    EXPECT_EQ(replaced.Size, first.Size);
    EXPECT_NE(replaced.Inode, first.Inode);
    EXPECT_FALSE(replaced == first);

    const TFileStamp missing = StampOf(dir.File("gone.csv"));
    EXPECT_FALSE(missing.Exists());
    // A failed stat keeps its errno in Error.
    EXPECT_EQ(missing.Error, ENOENT);
}

TEST(WatchFiles, AFolderListsItsExportFilesInNameOrder) {
    TTempDir dir;
    // The expected list keeps only .csv, .xml and .txt names, matched in any case. It drops
    // notes.md and the dotted .doc file.
    for (const char* name : {"b.csv", "A.XML", "c.txt", "notes.md", "d.Csv", ".hidden.doc"})
        dir.Write(name, "1.1\n");
    // The name ends in .csv but is a directory, so it must not be listed.
    std::filesystem::create_directory(dir.File("folder.csv")); // no file
    EXPECT_EQ(ExportsIn(dir.Path()), (std::vector<std::string>{"A.XML", "b.csv", "c.txt", "d.Csv"}));
    EXPECT_TRUE(ExportsIn(dir.File("missing")).empty());

    // A run of trailing slashes is all removed, but the root "/" is kept.
    EXPECT_EQ(WithoutTrailingSlash("/data/exports//"), "/data/exports");
    EXPECT_EQ(WithoutTrailingSlash("/"), "/");
    EXPECT_EQ(WithoutTrailingSlash("exports"), "exports");
}

// touch -r, cp -p, or two writes of the same size within one tick of a file system's clock: size,
// modification time and inode stay, and the change time or the content tells.
TEST(WatchFiles, StampsTellARewriteThatKeepsSizeModificationTimeAndInode) {
    TTempDir dir;
    const std::string file = dir.Write("EURUSD60.csv", "2024.01.02,00:00,1.10000\n");
    // The rewrite is tested at a one-nanosecond clock step and at a one-second step.
    for (const std::chrono::nanoseconds resolution :
         {std::chrono::nanoseconds(1), std::chrono::nanoseconds(std::chrono::seconds(1))}) {
        SCOPED_TRACE(resolution.count());
        const TFileStamp before = StampOf(file, resolution);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The new digit is 1 % 7 + 1 = 2 on the first pass and 1000000000 % 7 + 1 = 7 on the
        // second. Either way the text keeps its 25 bytes and differs from the "0" written first.
        WriteFile(file, "2024.01.02,00:00,1.1000" + std::to_string(resolution.count() % 7 + 1) + "\n");
        // Setting the access and modification times back to their pre-write values leaves only the
        // change time and the bytes as changed.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        const TFileStamp after = StampOf(file, resolution);
        EXPECT_EQ(after.Size, before.Size);
        EXPECT_EQ(after.ModifiedNs, before.ModifiedNs);
        EXPECT_EQ(after.Inode, before.Inode);
        EXPECT_FALSE(after == before);
        // Within a time step only the content tells; a look with it hashes it whatever the times.
        ASSERT_TRUE(after.Content && before.Content);
        EXPECT_NE(*after.Content, *before.Content);
        // Passing true asks for the hash whatever the times say, and it must equal the hash the
        // plain look already took.
        EXPECT_EQ(StampOf(file, resolution, true).Content, after.Content);
    }
}

TEST(WatchFiles, DevicesAndPipesAreNoRegularFilesAndAreNeverOpenedToWait) {
    TTempDir dir;
    const std::string fifo = dir.File("EURUSD60.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.File("GBPUSD60.csv");
    // The link is followed, so the stamp sees a device, not a link.
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const std::string& path : {fifo, zero}) {
        const TFileStamp stamp = StampOf(path);
        EXPECT_TRUE(stamp.Exists()) << path;
        EXPECT_FALSE(stamp.Regular) << path;
        EXPECT_FALSE(stamp.Content) << path;
        // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never ends. So
        // neither path is read, and both report Complete.
        EXPECT_EQ(LastLineOf(path), TLastLine::Complete) << path; // left to the read
        EXPECT_FALSE(ExportRowFields(path)) << path;
    }
    // Both names end in .csv, yet neither is a regular file, so the folder lists nothing.
    EXPECT_TRUE(ExportsIn(dir.Path()).empty());
}

TEST(WatchFiles, FolderThatCannotBeListedSaysWhy) {
    TTempDir dir;
    std::error_code error;
    // The error is filled in when listing fails and cleared when a later listing succeeds.
    EXPECT_TRUE(ExportsIn(dir.File("missing"), &error).empty());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    dir.Write("a.csv", "1\n");
    EXPECT_EQ(ExportsIn(dir.Path(), &error).size(), 1u);
    EXPECT_FALSE(error);
}

TEST(WatchFiles, NamesThatAreNoUtf8PrintApart) {
    // Bytes that do not form valid UTF-8 print as backslash-x hex escapes, and a typed backslash
    // is doubled so the two cannot be confused. Valid multi-byte text passes through unchanged,
    // while a newline and DEL are escaped.
    const std::pair<std::string, std::string> cases[] = {
        {"EURUSD\xff"
         "60.csv",
         "EURUSD\\xff60.csv"},
        {"EURUSD\xfe"
         "60.csv",
         "EURUSD\\xfe60.csv"},
        {"EURUSD\\xff60.csv", "EURUSD\\\\xff60.csv"}, // a backslash typed as such
        {"caf\xc3\xa9/\xe2\x82\xac\xf0\x9f\x92\xb6.csv", "caf\xc3\xa9/\xe2\x82\xac\xf0\x9f\x92\xb6.csv"},
        {"line\nbreak\x7f", "line\\x0abreak\\x7f"},
        {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82",
         "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 \\xe2\\x82"},
    };
    for (const auto& [name, printed] : cases)
        EXPECT_EQ(PrintableText(name), printed);
}
