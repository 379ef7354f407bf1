/*
 * Runs the built program as a child process on export fixtures and hand-written files, then checks
 * the import command's JSON or table output, its stderr text and its exit code. Each test writes
 * files into the fixture's temporary folder Dir and starts the program Cli there, so nothing
 * carries over between tests. Exit code 1 marks a failure while reading the data, and 2 marks
 * wrong command-line usage. A run with --json is parsed whole, so output that is not valid JSON
 * fails the test at the parse.
 */
#include "CliTestSupport.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using kestrova::test::DataFile;
using kestrova::test::RunProcess;
using kestrova::test::TTempDir;

namespace {

// The program runs from a copy in a temporary folder, beside its own options file.
class ImportCliTest : public kestrova::test::TCliTest {
protected:
};

// Turns a JSON array of strings into a vector so that a whole list of ten fields compares in one
// EXPECT_EQ; get throws if any element is not a string, and that fails the test.
std::vector<std::string> Texts(const nlohmann::json& array) {
    return array.get<std::vector<std::string>>();
}

} // namespace

TEST_F(ImportCliTest, MetaTraderExport) {
    auto r = RunProcess(Cli, {"import", DataFile("import_metatrader_60.csv"), "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto json = nlohmann::json::parse(r.Out);
    // Sixty source lines: short_fields and long_fields both hold the ten newest closes as text
    // with the export's own digits, and long_prices keeps the newest 50 of the 60 as numbers,
    // oldest first.
    EXPECT_EQ(json.at("source_lines"), 60);
    const std::vector<std::string> last10{"1.0806", "1.0819", "1.0811", "1.0824", "1.0816",
                                          "1.0809", "1.0821", "1.0814", "1.0827", "1.0819"};
    EXPECT_EQ(Texts(json.at("short_fields")), last10);
    EXPECT_EQ(Texts(json.at("long_fields")), last10);
    ASSERT_EQ(json.at("long_prices").size(), 50u);
    // The doubles are compared exactly, so the parsed value must equal the literal's nearest
    // double.
    EXPECT_EQ(json["long_prices"][0].get<double>(), 1.08077);
    EXPECT_EQ(json["long_prices"][49].get<double>(), 1.08188);

    // Without --json the result is a text table, and the test only looks for whole lines in it.
    auto table = RunProcess(Cli, {"import", DataFile("import_tradestation.xml")});
    ASSERT_EQ(table.ExitCode, 0) << table.Err;
    EXPECT_NE(table.Out.find("Source lines: 12\n"), std::string::npos) << table.Out;
    EXPECT_NE(table.Out.find("1.2124\n"), std::string::npos) << table.Out;

    // The decimals act for that run only: the options file is never written.
    auto two = RunProcess(Cli, {"import", DataFile("import_dealbook.txt"), "--decimals", "2", "--json"});
    ASSERT_EQ(two.ExitCode, 0) << two.Err;
    // Rounded to two digits, the tenth short field 1.3123 reads 1.31.
    EXPECT_EQ(nlohmann::json::parse(two.Out)["short_fields"][9], "1.31");
    auto again = RunProcess(Cli, {"import", DataFile("import_dealbook.txt"), "--json"});
    EXPECT_EQ(nlohmann::json::parse(again.Out)["short_fields"][9], "1.3123");
    // SYS is the options file in the program's folder, so its absence shows the flag was never
    // saved.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("SYS")));
}

TEST_F(ImportCliTest, ExportsWithAHeaderOrSemicolons) {
    struct Case {
        const char* Fixture;
        int Rows;
        const char* Oldest;
        const char* Current;
    };
    const Case cases[] = {
        {"import_datetime_header.csv", 60, "1.08337", "1.0844"}, // not the tick volume of column 5
        {"import_semicolon_header.csv", 15, "0.65778", "0.6592"},
    };
    for (const auto& c : cases) {
        auto r = RunProcess(Cli, {"import", DataFile(c.Fixture), "--json"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        auto json = nlohmann::json::parse(r.Out);
        EXPECT_EQ(json.at("source_lines"), c.Rows) << c.Fixture;
        EXPECT_EQ(json["short_fields"][9], c.Current) << c.Fixture;
        EXPECT_EQ(json["long_fields"][9], c.Current) << c.Fixture;
        // long_prices is capped at 50, so the 60-row export gives 50 prices and the 15-row export
        // gives all 15.
        ASSERT_EQ(json.at("long_prices").size(), static_cast<std::size_t>(std::min(c.Rows, 50))) << c.Fixture;
        // The expected oldest price goes through stod, so both sides are parsed to the same
        // double.
        EXPECT_EQ(json["long_prices"][0].get<double>(), std::stod(c.Oldest)) << c.Fixture;
    }
}

TEST_F(ImportCliTest, ColumnAnswersThePrompt) {
    std::string rows;
    // Twelve tab-separated rows of four fields each; at i = 11 the second and third fields are
    // 1.1021 and 1.2021.
    for (int i = 0; i < 12; ++i)
        rows += "2024.03.01\t1.10" + std::to_string(10 + i) + "\t1.20" + std::to_string(10 + i) + "\t77\n";
    std::string file = Dir.Write("four-fields.csv", rows);
    // Without --column nobody answers: the first row too short ends the import, naming it.
    auto unanswered = RunProcess(Cli, {"import", file, "--json"});
    // The short row fails the read itself, so the exit code is 1 and not the usage code 2.
    EXPECT_EQ(unanswered.ExitCode, 1);
    EXPECT_EQ(unanswered.Err,
              "Line 1 of '" + file +
                  "' has 4 fields, too few for the close in field 5; --column N names the column to read, 0 "
                  "for the first field\n");
    EXPECT_TRUE(unanswered.Out.empty());
    // Columns count from 0, so column 2 is the third field, 1.20xx, and short_fields[9] is the
    // newest of the ten, row 12, which is 1.2021.
    auto second = RunProcess(Cli, {"import", file, "--column", "2", "--json"});
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(nlohmann::json::parse(second.Out)["short_fields"][9], "1.2021");
    // A column given as a word fails as an integer conversion at run time, with exit code 1.
    auto wrong = RunProcess(Cli, {"import", file, "--column", "two"});
    EXPECT_EQ(wrong.ExitCode, 1);
    EXPECT_EQ(wrong.Err, "'two' is not a valid integer value\n");
}

TEST_F(ImportCliTest, WorkspaceFileShowsWhatItHolds) {
    // An INI workspace with CRLF lines. The test expects Val_1_10 in short_fields[9] and Val_2_01
    // in long_fields[0], and two source lines out of five entries. The byte 0xE9 is not valid
    // UTF-8, so the JSON carries EF BF BD, the replacement character, in its place.
    std::string file = Dir.Write("w.SAV", "[Main]\r\nVal_1_10=1.3358\r\nVal_2_01=caf\xE9\r\n"
                                          "SumSignal_2_Count=3\r\nSumSignal_20=1.5\r\n");
    auto r = RunProcess(Cli, {"import", file, "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto json = nlohmann::json::parse(r.Out);
    EXPECT_EQ(json.at("source_lines"), 2);
    EXPECT_EQ(json["short_fields"][9], "1.3358");
    EXPECT_EQ(json["long_fields"][0], "caf\xEF\xBF\xBD"); // an 8-bit text is printed, not refused
    EXPECT_TRUE(json.at("long_prices").empty());
}

TEST_F(ImportCliTest, ErrorsAndUsage) {
    struct Case {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Err;
    };
    // Nine rows with 1.5 in the sixth field, where the default close is read: one row short of the
    // ten required.
    const std::string nine = Dir.Write("nine.csv", "a,b,c,d,e,1.5,f\r\n"
                                                   "a,b,c,d,e,1.5,f\r\na,b,c,d,e,1.5,f\r\na,b,c,d,e,1.5,f\r\n"
                                                   "a,b,c,d,e,1.5,f\r\na,b,c,d,e,1.5,f\r\na,b,c,d,e,1.5,f\r\n"
                                                   "a,b,c,d,e,1.5,f\r\na,b,c,d,e,1.5,f\r\n");
    // Every case fails while reading, so each expects exit 1, this exact stderr and an empty
    // stdout; a folder path counts as an unsupported format and not as a missing file.
    const Case cases[] = {
        {{"import", Dir.Write("prices.dat", "1\n")}, 1, "Unsupported file format!\n"},
        {{"import", Dir.File("missing.csv")}, 1, "File not found: " + Dir.File("missing.csv") + "\n"},
        {{"import", nine}, 1, "The export holds 9 price rows; at least 10 are needed.\n"},
        {{"import", Dir.Path() + "/"}, 1, "Unsupported file format!\n"},
    };
    for (const auto& c : cases) {
        auto r = RunProcess(Cli, c.Args);
        EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args[1];
        EXPECT_EQ(r.Err, c.Err) << c.Args[1];
        EXPECT_TRUE(r.Out.empty()) << c.Args[1];
    }
    // Exit 2 marks a usage error: the file argument is missing, or --decimals 9 is out of range.
    EXPECT_EQ(RunProcess(Cli, {"import"}).ExitCode, 2);
    EXPECT_EQ(RunProcess(Cli, {"import", nine, "--decimals", "9"}).ExitCode, 2);
}
