/*
 * Tests TIniFile, which parses text into sections of keys and reads them without regard to letter
 * case, giving a default for anything missing or unparseable. It edits keys in place and saves
 * with CRLF line ends. Comments, blank lines and order survive a save; new keys go after the last
 * key of their section and new sections go at the end. A failed save leaves the old file as it
 * was.
 */
#include "base/IniFile.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

TEST(IniFile, ReadsRegardlessOfLetterCaseWithDefaults) {
    auto ini =
        TIniFile::Parse("[main]\nStopLoss0=25\r\nNAME= spaced \nBad=abc\nHex=0x10\nFlag=2\nReal=1.5\n");
    EXPECT_EQ(ini.ReadInteger("Main", "stoploss0", 0), 25);
    EXPECT_EQ(ini.ReadString("MAIN", "name", "x"), " spaced ");
    EXPECT_EQ(ini.ReadInteger("Main", "Bad", 40), 40);
    EXPECT_EQ(ini.ReadInteger("Main", "Hex", 0), 16);
    // Any non-zero integer reads as true; an unparseable value gives the default.
    EXPECT_TRUE(ini.ReadBool("Main", "Flag", false));
    EXPECT_FALSE(ini.ReadBool("Main", "Bad", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Real", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadString("Main", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Other", "StopLoss0", "def"), "def");
}

TEST(IniFile, IntegersAreReadWithoutTheBlanksAroundThem) {
    struct Case {
        const char* Value;
        int Expected;
    };
    // 99 is the default, so a result of 99 means the text was refused. Spaces around the number
    // are allowed; a tab, an inner space or trailing text are not.
    const Case cases[] = {
        {"16 ", 16}, {" 16", 16}, {"  -16  ", -16}, {"0x10 ", 16}, {"16 x", 99},
        {"1 6", 99}, {"   ", 99}, {"", 99},         {"16\t", 99},
    };
    for (const auto& c : cases) {
        const auto ini = TIniFile::Parse(std::string("[Main]\nKey=") + c.Value + "\n");
        EXPECT_EQ(ini.ReadInteger("Main", "Key", 99), c.Expected) << '"' << c.Value << '"';
        // A bool reads true exactly when the text parses to a non-zero integer; otherwise the
        // default false comes back.
        EXPECT_EQ(ini.ReadBool("Main", "Key", false), c.Expected != 0 && c.Expected != 99) << c.Value;
        EXPECT_EQ(ini.ReadString("Main", "Key", ""), c.Value); // the text itself is kept as stored
    }
}

TEST(IniFile, WritingOneKeyKeepsTheRestAndUsesCrLf) {
    TTempDir dir;
    std::string path = dir.Write("SYS", "; note\n[Main]\nDecimals=4\nStopLoss1=30\n\n[Other]\nA=1\n");
    TIniFile ini = TIniFile::Load(path);
    ini.WriteInteger("main", "decimals", 2);
    ini.WriteInteger("Main", "TakeProfit1", 45);
    ini.WriteString("New", "Key", "v");
    ini.Save(path);
    // The existing key keeps the file's spelling, Main and Decimals. TakeProfit1 lands before
    // Main's blank line, [New] is appended last, and every LF becomes CRLF.
    EXPECT_EQ(ReadFile(path), "; "
                              "note\r\n[Main]\r\nDecimals=2\r\nStopLoss1=30\r\nTakeProfit1=45\r\n\r\n[Other]"
                              "\r\nA=1\r\n[New]\r\nKey=v\r\n");
}

TEST(IniFile, MissingOrNonIniFileReadsEmpty) {
    TTempDir dir;
    EXPECT_FALSE(TIniFile::Load(dir.File("nothing")).HasSection("Main"));
    EXPECT_FALSE(TIniFile::Load(dir.Path()).HasSection("Main")); // a folder
    // The length is given because the text begins with a NUL byte, which would otherwise end the
    // string at once.
    auto garbage = TIniFile::Parse(std::string("\x00\x01\xff=\n[[[\n", 9));
    EXPECT_EQ(garbage.ReadString("Main", "x", "d"), "d");
}

TEST(IniFile, FailedWriteLeavesTheOldFileWhole) {
    TTempDir dir;
    std::string path = dir.Write("SYS", "[Main]\r\nDecimals=4\r\n");
    TIniFile ini = TIniFile::Load(path);
    ini.WriteInteger("Main", "Decimals", 2);
    // A full disk (or, for a normal user, a read-only folder) fails the write half-way.
    kestrova::FailFileWritesForTesting(1);
    try {
        ini.Save(path);
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    EXPECT_EQ(ReadFile(path), "[Main]\r\nDecimals=4\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "no temporary file left";
    // The super-user can write whatever the folder's mode, so this step is skipped for it; 0500
    // stops a new file being made in the folder.
    if (geteuid() != 0) {
        chmod(dir.Path().c_str(), 0500);
        EXPECT_THROW(ini.Save(path), EWriteError);
        chmod(dir.Path().c_str(), 0700);
        EXPECT_EQ(ReadFile(path), "[Main]\r\nDecimals=4\r\n");
    }
}

TEST(IniFile, WriteToAFolderPathFails) {
    TTempDir dir;
    TIniFile ini;
    ini.WriteString("Main", "A", "1");
    EXPECT_THROW(ini.Save(dir.Path()), EWriteError);
    EXPECT_THROW(ini.Save(dir.File("missing/sub/file")), EWriteError);
}

TEST(IniFile, LookUpsSeeWritesAndCopiesStandAlone) {
    // Main and main are two sections whose names differ only in case; reads search them in order.
    TIniFile ini = TIniFile::Parse("[Main]\nA=1\n[main]\nB=2\nA=3\n");
    EXPECT_EQ(ini.ReadString("MAIN", "a", ""), "1"); // the first section holding the key wins
    EXPECT_EQ(ini.ReadString("Main", "b", ""), "2");
    // The copy must not see later writes to the original.
    TIniFile copy = ini;
    ini.WriteString("Main", "A", "9");
    ini.WriteString("Main", "C", "4");
    EXPECT_EQ(ini.ReadString("Main", "A", ""), "9");
    EXPECT_EQ(ini.ReadString("Main", "C", ""), "4");
    EXPECT_EQ(copy.ReadString("Main", "A", ""), "1");
    EXPECT_FALSE(copy.Find("Main", "C").has_value());
}
