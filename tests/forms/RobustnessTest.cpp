// Hostile and damaged input to a workspace: files that are no price export, absurd sizes in a
// workspace file, folders that refuse writes, and a teaching-sample name that links elsewhere.
// Each ends with a clear message or a bounded result, and no file of the user's is lost.
#include "forms/WorkspaceLogic.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "prices/PriceFileLines.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

class RobustnessTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TScriptedPrompt Prompt;

    // Load with the given file; the error that ended it, or "".
    std::string Load(TWorkspaceLogic& ws, const std::string& file) {
        Prompt.FileNames.push_back(file);
        try {
            ws.Load();
        } catch (const EKestrovaError& e) {
            return e.what();
        }
        return "";
    }

    static void TypeRows(TWorkspaceLogic& ws) {
        for (int i = 0; i < 10; ++i) {
            ws.SetPriceText(THorizon::Short, i, "1.33" + std::to_string(10 + i));
            ws.SetPriceText(THorizon::Long, i, "1.3" + std::to_string(10 + i));
        }
    }
};

} // namespace

TEST_F(RobustnessTest, FilesThatAreNoPriceExportEndWithAClearErrorAndChangeNoField) {
    // Every byte but NUL, in a scrambled order: lines of garbage.
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(static_cast<char>(1 + (i * 37) % 255));
    std::string garbageLines;
    for (int i = 0; i < 40; ++i)
        garbageLines += garbage.substr(static_cast<std::size_t>(i) * 50, 50) + "\n";

    const std::string longLine = Dir.File("one-line.csv");
    {
        // A 100 MB line: refused once it has outgrown any price row, without holding all of it.
        std::ofstream out(longLine, std::ios::binary);
        const std::string block(1 << 20, '7');
        for (int i = 0; i < 100; ++i)
            out << block;
    }
    struct TCase {
        std::string File;
        std::string Message;
    };
    const TCase cases[] = {
        {Dir.Write("nul.csv", std::string("1.3\0\x01\x02", 6)), "' is not a text file"},
        // Garbage has no layout of its own: a row of another field count is refused first.
        {Dir.Write("garbage.txt", garbage), "' has 2 fields where the rows before it have 3"},
        {Dir.Write("lines.csv", garbageLines), "' has 1 field where the rows before it have 2"},
        {Dir.Write("lines.xml", garbageLines), "The export holds 0 price rows; at least 10 are needed."},
        {longLine, "' has a line longer than 4194304 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TWorkspaceLogic ws;
        TypeRows(ws);
        const std::string message = Load(ws, c.File);
        EXPECT_TRUE(message.ends_with(c.Message)) << message;
        EXPECT_EQ(ws.PriceText(THorizon::Short, 9), "1.3319");
        EXPECT_EQ(ws.PriceText(THorizon::Long, 9), "1.319");
    }
}

TEST(PriceFileLines, ALineIsRefusedOnlyOnceItOutgrowsTheLimit) {
    TTempDir dir;
    const std::string path =
        dir.Write("rows.csv", std::string(3000, 'x') + "\n" + std::string(9000, 'y') + "\n");
    TPriceFileLines lines(path, 16, 4096);
    std::string_view line;
    ASSERT_TRUE(lines.Next(line));
    EXPECT_EQ(line.size(), 3000u);
    EXPECT_THROW(lines.Next(line), ELineTooLong);
}

TEST_F(RobustnessTest, WorkspaceFileWithAbsurdCountsReadsBounded) {
    const struct {
        const char* Count;
        std::size_t Series;
    } cases[] = {{"2147483647", 51}, {"0x7FFFFFFF", 51}, {"99999999999", 0}, {"-2147483648", 0}, {"51", 51}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        TWorkspaceLogic ws;
        const std::string file = Dir.Write("huge.SAV", std::string("[Main]\r\nSumSignal_2_Count=") + c.Count +
                                                           "\r\nSumSignal_22147483646=7\r\n");
        EXPECT_EQ(Load(ws, file), "");
        EXPECT_EQ(ws.Horizon(THorizon::Long).Chart.size(), c.Series);
        EXPECT_EQ(ws.LongTermSource().Count(), c.Series == 0 ? 0 : c.Series - 1);
        if (c.Series == 51 && std::string(c.Count) != "51") {
            EXPECT_EQ(ws.Horizon(THorizon::Long).Chart.back(), 7); // the last key
        }
    }
}

TEST_F(RobustnessTest, WorkspaceFileOfAbsurdSizeIsNotReadIntoMemory) {
    // 100 MB that look like a workspace file at the start: far beyond any file Save writes.
    const std::string path = Dir.Write("huge.SAV", "[Main]\r\nVal_1_01=1.5\r\nNotCalculated=0\r\n");
    ASSERT_EQ(truncate(path.c_str(), 100 << 20), 0);
    TWorkspaceLogic ws;
    TypeRows(ws);
    EXPECT_EQ(Load(ws, path), "");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 0),
              ""); // as any file that is no workspace file: every key missing
    EXPECT_TRUE(ws.NotCalculated());
    EXPECT_EQ(ws.Caption, "Calculate - huge.SAV");
}

TEST_F(RobustnessTest, FolderThatRefusesWritesKeepsTheOldWorkspaceFile) {
    TWorkspaceLogic ws;
    TypeRows(ws);
    const std::string sub = Dir.File("locked");
    std::filesystem::create_directory(sub);
    const std::string path = sub + "/old.SAV";
    std::ofstream(path, std::ios::binary) << "[Main]\r\nVal_1_01=kept\r\n";

    auto save = [&] {
        Prompt.FileNames.push_back(path);
        try {
            ws.Save();
        } catch (const EWriteError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // A full disk fails the write once the temporary file was written.
    FailFileWritesForTesting(1);
    EXPECT_EQ(save(), "Unable to write to " + path);
    EXPECT_EQ(ReadFile(path), "[Main]\r\nVal_1_01=kept\r\n");
    if (geteuid() != 0) { // the super-user writes anyway
        chmod(sub.c_str(), 0500);
        EXPECT_EQ(save(), "Unable to write to " + path);
        chmod(sub.c_str(), 0700);
        EXPECT_EQ(ReadFile(path), "[Main]\r\nVal_1_01=kept\r\n");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), {}), 1) << "no temporary file left";
    EXPECT_EQ(ws.Caption, "Calculate");
}

TEST_F(RobustnessTest, TeachingSampleNamesNeverWriteThroughALink) {
    // Someone left links named like the teaching-sample files: a symbolic and a hard link to
    // files of the user's elsewhere, then a symbolic link to a place that does not exist yet.
    TTempDir elsewhere;
    SetExecutableDir(Dir.Path());
    const std::string precious = elsewhere.Write("precious.txt", "the user's own notes\n");
    const std::string diary = elsewhere.Write("diary.txt", "dear diary\n");
    ASSERT_EQ(symlink(precious.c_str(), Dir.File("1.txt").c_str()), 0);
    ASSERT_EQ(link(diary.c_str(), Dir.File("2.txt").c_str()), 0);

    TWorkspaceLogic ws;
    ws.Random().SetFixedSeed(3);
    TypeRows(ws);
    ws.Calculate();
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_EQ(ReadFile(precious), "the user's own notes\n");
    EXPECT_EQ(ReadFile(diary), "dear diary\n");
    for (const char* name : {"1.txt", "2.txt"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Dir.File(name)))) << name;

    ASSERT_EQ(symlink(elsewhere.File("new.txt").c_str(), Dir.File("1.txt").c_str()), 0);
    ws.SetPriceText(THorizon::Short, 0, "1.3302");
    ws.Calculate();
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_FALSE(std::filesystem::exists(elsewhere.File("new.txt")));

    // A folder in the way cannot be replaced: the calculation says where it could not write.
    std::filesystem::create_directory(Dir.File("1.txt"));
    ws.SetPriceText(THorizon::Short, 0, "1.3301");
    try {
        ws.Calculate();
        ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + Dir.File("1.txt"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(Dir.File("1.txt")));
}
