// What the watchlist sees of files without reading them: a complete last line, a replaced file,
// the exports of a folder.
#include "watch/WatchFiles.h"

#include "support/TempDir.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::TTempDir;

TEST(WatchFiles, LastLineIsCompleteAtALineEndOrAtTheEndOfAWorkbook) {
    TTempDir dir;
    struct TCase {
        const char* Name;
        std::string Text;
        bool Complete;
    };
    const TCase cases[] = {
        {"a.csv", "2024.01.02,00:00,1.1\n", true},      {"b.csv", "2024.01.02,00:00,1.1\r", true},
        {"c.csv", "2024.01.02,00:00,1.1", false},       {"d.csv", "", false},
        {"e.xml", "<Workbook><Row/></Workbook>", true}, {"f.XML", "<Workbook><Row/></WORKBOOK> \r\n\t", true},
        {"g.xml", "<Workbook><Row/>\n", false},         {"h.txt", std::string(200, 'x') + "\n", true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LastLineComplete(dir.Write(c.Name, c.Text)), c.Complete) << c.Name;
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

    dir.Write("EURUSD60.csv.part", "1.2\n");
    ASSERT_EQ(std::rename(dir.File("EURUSD60.csv.part").c_str(), file.c_str()), 0);
    const TFileStamp replaced = StampOf(file);
    EXPECT_EQ(replaced.Size, first.Size);
    EXPECT_NE(replaced.Inode, first.Inode);
    EXPECT_FALSE(replaced == first);

    const TFileStamp missing = StampOf(dir.File("gone.csv"));
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(missing.Error, ENOENT);
}

TEST(WatchFiles, AFolderListsItsExportFilesInNameOrder) {
    TTempDir dir;
    for (const char* name : {"b.csv", "A.XML", "c.txt", "notes.md", "d.Csv", ".hidden.doc"})
        dir.Write(name, "1.1\n");
    std::filesystem::create_directory(dir.File("folder.csv")); // no file
    EXPECT_EQ(ExportsIn(dir.Path()), (std::vector<std::string>{"A.XML", "b.csv", "c.txt", "d.Csv"}));
    EXPECT_TRUE(ExportsIn(dir.File("missing")).empty());

    EXPECT_EQ(WithoutTrailingSlash("/data/exports//"), "/data/exports");
    EXPECT_EQ(WithoutTrailingSlash("/"), "/");
    EXPECT_EQ(WithoutTrailingSlash("exports"), "exports");
}
