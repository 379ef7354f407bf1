#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "prices/PriceFileReaders.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::ErrorOf;
using kestrova::test::TTempDir;

namespace {

using Texts = std::vector<std::string>;

} // namespace

TEST(ImportReaders, MetaTraderCsvGivesTheCloseOfEveryRow) {
    TLineList source;
    source.Add("kept");
    TScriptedPrompt prompt;
    ReadCsvPriceLines(DataFile("import_metatrader_60.csv"), source);
    ASSERT_EQ(source.Count(), 61u);
    EXPECT_EQ(source[0], "kept");
    EXPECT_EQ(source[1], "1.08029");
    EXPECT_EQ(source[60], "1.08188");
    EXPECT_TRUE(prompt.Shown.empty());
}

TEST(ImportReaders, CsvFirstLineThatIsAHeaderNamingTheCloseGivesTheColumn) {
    struct Case {
        const char* FirstLine;
        Texts Source; // of the first line, when it is a row, and of one row whose field k is "k.5",
                      // with as many fields as the first line
    };
    const Case cases[] = {
        {"Date,Time,Open,High,Low,Close,Volume", {"5.5"}},
        {"DateTime,Open,High,Low,Close,TickVolume,Spread", {"4.5"}},
        {"<DATE>\t<TIME>\t<OPEN>\t<HIGH>\t<LOW>\t<CLOSE>\t<TICKVOL>\t<VOL>\t<SPREAD>", {"5.5"}},
        {"Date;Close", {"1.5"}},
        {"  cLoSe  ,Volume", {"0.5"}},               // any letter case, blanks around the name
        {",,<close>,,Close", {"0.5"}},               // the first that names the close; empty fields count not
        {"Bar 1,Time,Open,High,Low,Close", {"5.5"}}, // digits inside a name are no number
        {"Date,Time,Open,High,Low,\"Close\",Volume", {"5.5"}}, // names in quotes count alike
        {"\"DateTime\",\"Open\",\"High\",\"Low\",\" close \",\"TickVolume\"", {"4.5"}},
        // Not a header naming the close: the first line is a row like any other, price in column 5.
        {"Date,Time,Open,High,Low,Last,Volume", {"Last", "5.5"}},
        {"Date,Time,Open,High,Low,Close Price,Volume", {"Close Price", "5.5"}},
        {"Date,Time,Open,High,Low,Close,2024", {"Close", "5.5"}},     // holds a number
        {"Date,Time,Open,High,Low,Close,\"2024\"", {"Close", "5.5"}}, // a number in quotes too
        {"Date,Time,Open,High,Low,Close, 1e-3 ", {"Close", "5.5"}},   // a price text, blanks around
        {"Date,Time,Open,High,Low,Close,0x1F", {"Close", "5.5"}},     // a whole number
        {"2024.03.01,10:00,1.1,1.2,1.0,1.15,Close", {"1.15", "5.5"}}, // a price row
    };
    TTempDir dir;
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        TLineList source;
        std::vector<std::string_view> firstFields;
        SplitFields(c.FirstLine, firstFields);
        std::string row;
        for (std::size_t k = 0; k < firstFields.size(); ++k) {
            if (k > 0) row += ',';
            row += std::to_string(k);
            row += ".5";
        }
        const std::string path = dir.Write("header.csv", std::string(c.FirstLine) + "\r\n" + row + "\r\n");
        EXPECT_EQ(ErrorOf([&] { ReadCsvPriceLines(path, source); }), "no error") << c.FirstLine;
        EXPECT_EQ(source.ToVector(), c.Source) << c.FirstLine;
        EXPECT_TRUE(prompt.Shown.empty()) << c.FirstLine;
    }
}

// Exports that were read from the wrong column or cut in two: each is read from its close, or
// refused with the line that cannot be read unambiguously.
TEST(ImportReaders, ExportFormsAreReadFromTheCloseOrRefusedNamingTheLine) {
    struct Case {
        const char* Name;
        const char* Content;
        Texts Source;
        std::string Error; // "{}" stands for the file's path
    };
    const Case cases[] = {
        {"quoted header names",
         "\"DateTime\",\"Open\",\"High\",\"Low\",\"Close\",\"TickVolume\",\"Spread\"\n"
         "2024.03.04 00:00,158.10,158.30,157.90,158.20,16638,0\n",
         {"158.20"},
         ""},
        {"date and time in the first field",
         "2016.03.21 00:00:00,111.524,111.973,111.215,111.959,109529,0\n"
         "2016.03.21 01:00:00,111.959,112.100,111.900,112.050,8000,0\n",
         {"111.959", "112.050"},
         ""},
        {"other date and time forms",
         "21/03/2016 00:00,1,2,3,4.5,9\n2016-03-21T01:00,1,2,3,4.6,9\n",
         {"4.5", "4.6"},
         ""},
        {"date and time in fields of their own", "2016.03.21,00:00,1,2,3,4.5,9\n", {"4.5"}, ""},
        {"a date without a time: a daily export, the close after open, high and low",
         "2016.03.21,1,2,3,4.5,9,7\n",
         {"4.5"},
         ""},
        {"tabs and decimal commas",
         "2020.08.04\t12:30:00\t1,17985\t1,18012\t1,17950\t1,17990\t131\n",
         {"1.17990"},
         ""},
        {"semicolons and decimal commas",
         "04.03.2024;00:00;0,93512;0,93562;0,93493;0,93559;712\n",
         {"0.93559"},
         ""},
        {"tabs with commas between fields as before",
         "2020.08.04,12:30\t1.1\t1.2\t1.0\t1.15\t7\n",
         {"1.15"},
         ""},
        {"tabs mixing decimal commas and commas between fields",
         "2020.08.04\t12:30\t1,1\t1,2\t1,0\t1,15\t7\n2020.08.04,12:35\t1,1\t1,2\t1,0\t1,16\t7\n",
         {"1.15"},
         "Line 2 of '{}' mixes numbers with a decimal comma and commas between fields: it cannot be read "
         "unambiguously"},
        {"a price with two commas",
         "d;t;1;2;3;1,5;7\nd;t;1;2;3;1,234,5;7\n",
         {"1.5"},
         "Line 2 of '{}' holds the price '1,234,5', which is no number with one decimal comma: it cannot be "
         "read unambiguously"},
        {"a price with grouping",
         "d;t;1;2;3;5.145,47;7\n",
         {},
         "Line 1 of '{}' holds the price '5.145,47', which is no number with one decimal comma: it cannot be "
         "read unambiguously"},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        TLineList source;
        const std::string path = dir.Write("export.csv", c.Content);
        std::string error = c.Error;
        if (const auto at = error.find("{}"); at != std::string::npos) error.replace(at, 2, path);
        EXPECT_EQ(ErrorOf([&] { ReadCsvPriceLines(path, source); }), error.empty() ? "no error" : error)
            << c.Name;
        EXPECT_EQ(source.ToVector(), c.Source) << c.Name;
        EXPECT_TRUE(prompt.Shown.empty()) << c.Name;
    }

    // The TXT reader reads decimal commas alike and names the line in the file, headers counted.
    TScriptedPrompt prompt;
    TLineList source;
    const std::string txt = dir.Write("export.txt", "Date\tTime\tOpen\tHigh\tLow\tClose\n"
                                                    "03/01/2024\t01:00\t1,3010\t1,3018\t1,3004\t1,3013\n"
                                                    "03/01/2024\t02:00\t1,3013\t1,3018\t1,3004\t1,3,1\n");
    EXPECT_EQ(ErrorOf([&] { ReadTxtPriceLines(txt, source); }),
              "Line 3 of '" + txt +
                  "' mixes numbers with a decimal comma and commas between fields: it cannot be read "
                  "unambiguously");
    EXPECT_EQ(source.ToVector(), (Texts{"1.3013"}));
}

// A row with a field more or fewer than the export's own would give another column's number as the
// close; a close of zero or less is no price; text with no number is no export. Each is refused
// naming the line, and nobody is asked for a column.
TEST(ImportReaders, RowsOfAnotherLayoutNoPricesAndTextAreRefusedNamingTheLine) {
    struct Case {
        const char* Name;
        const char* File; // its extension chooses the reader
        std::string Content;
        Texts Source;
        std::string Error; // "{}" stands for the file's path
    };
    const std::string h1 = "2024.03.04,00:00,1.1,1.2,1.0,1.15,937\n"
                           "2024.03.04,01:00,1.1,1.2,1.0,1.16,880\n";
    const std::string header = "Date,Time,Open,High,Low,Close,Volume\n";
    const std::string xmlCells =
        "<Data ss:Type=\"Number\" >1.2</Data>\n<Data ss:Type=\"Number\" >1.1</Data>\n"
        "<Data ss:Type=\"Number\" >1.3</Data>\n";
    const Case cases[] = {
        {"the close dropped: the volume moves into its column",
         "a.csv",
         h1 + "2024.03.04,02:00,1.1,1.2,1.0,937\n" + h1,
         {"1.15", "1.16"},
         "Line 3 of '{}' has 6 fields where the rows before it have 7"},
        {"a field more: the low would be read",
         "a.csv",
         h1 + "2024.03.04,02:00,1.1,1.1,1.2,1.0,1.17,937\n",
         {"1.15", "1.16"},
         "Line 3 of '{}' has 8 fields where the rows before it have 7"},
        {"the last row one field short",
         "a.csv",
         h1 + h1 + "2024.03.04,02:00,1.1,1.2,1.0,1.17\n",
         {"1.15", "1.16", "1.15", "1.16"},
         "Line 5 of '{}' has 6 fields where the rows before it have 7"},
        {"a first row that differs from the header",
         "a.csv",
         header + "2024.03.04 00:00,1.1,1.2,1.0,1.15,9\n",
         {},
         "Line 2 of '{}' has 6 fields where the header has 7"},
        {"a row after the header too short for its close",
         "a.csv",
         header + h1 + "2024.03.04,02:00,1.16,1.17\n",
         {"1.15", "1.16"},
         "Line 4 of '{}' has 4 fields where the rows before it have 7"},
        {"semicolons and decimal commas, a field fewer",
         "a.csv",
         "04.03.2024;00:00;0,9;0,9;0,9;0,93;7\n04.03.2024;01:00;0,9;0,9;0,9;0,94\n",
         {"0.93"},
         "Line 2 of '{}' has 6 fields where the rows before it have 7"},
        {"a TXT row a field short",
         "a.txt",
         "Date\tTime\tOpen\tHigh\tLow\tClose\n03/01/2024\t01:00\t1.3\t1.4\t1.2\t1.31\n03/01/"
         "2024\t1.3\t1.4\t1.2\t1.32\n",
         {"1.31"},
         "Line 3 of '{}' has 5 fields where the rows before it have 6"},
        {"a close of zero",
         "a.csv",
         h1 + "2024.03.04,02:00,1.1,1.2,1.0,0.00000,937\n",
         {"1.15", "1.16"},
         "Line 3 of '{}' has the close 0.00000, where a price above zero is needed"},
        {"a negative close",
         "a.csv",
         "2024.03.04,00:00,1.1,1.2,1.0,-1.15,937\n",
         {},
         "Line 1 of '{}' has the close -1.15, where a price above zero is needed"},
        {"a negative close with a decimal comma",
         "a.csv",
         "04.03.2024;00:00;0,9;0,9;0,9;-0,93;7\n",
         {},
         "Line 1 of '{}' has the close -0.93, where a price above zero is needed"},
        {"a TXT close of zero",
         "a.txt",
         "Date\tTime\tOpen\tHigh\tLow\tClose\n03/01/2024\t01:00\t1\t1\t1\t0\n",
         {},
         "Line 2 of '{}' has the close 0, where a price above zero is needed"},
        {"an XML close of zero",
         "a.xml",
         xmlCells + "<Data ss:Type=\"Number\" >0</Data>\n",
         {},
         "Line 4 of '{}' has the close 0, where a price above zero is needed"},
        {"text with no number",
         "a.csv",
         "Dear trader,\nthe prices you asked for\nare on their way.\n",
         {},
         "'{}' is no price export: its first rows hold no number"},
        {"text with no number after the lines a TXT export begins with",
         "a.txt",
         "one\ntwo\nthree\nfour\nfive\nsix\n",
         {},
         "'{}' is no price export: its first rows hold no number"},
        {"a short first row, then one of another layout",
         "a.csv",
         "2024.03.04,1.15\n2024.03.04,1.1,1.2,1.16\n",
         {},
         "Line 2 of '{}' has 4 fields where the rows before it have 2"},
        // Read as before: lines with no field are no rows; the close of an export's own layout.
        {"empty lines and a last line of separators",
         "a.csv",
         h1 + "\n\n" + h1 + ",,\n",
         {"1.15", "1.16", "1.15", "1.16"},
         ""},
        {"dates and closes with decimal commas: a layout too short, the prompt answered",
         "a.csv",
         "04.03.2024;0,93\n05.03.2024;0,94\n",
         {"0.93", "0.94"},
         ""},
        {"a text that is no number is left to the conversion",
         "a.csv",
         "2024.03.04,00:00,1.1,1.2,1.0,n/a,937\n",
         {"n/a"},
         ""},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        TLineList source;
        const std::string path = dir.Write(c.File, c.Content);
        std::string error = c.Error;
        if (const auto at = error.find("{}"); at != std::string::npos) error.replace(at, 2, path);
        EXPECT_EQ(ErrorOf([&] { ReadPriceExport(path, source, TColumnPrompt::Ask); }),
                  error.empty() ? "no error" : error)
            << c.Name;
        EXPECT_EQ(source.ToVector(), c.Source) << c.Name;
        // Only an export whose own layout is too short asks (Cancel takes the row's last field).
        EXPECT_EQ(prompt.Shown.size(), std::string(c.Name).find("prompt") != std::string::npos ? 1u : 0u)
            << c.Name;
    }
}

// A daily export without a header and without a time: date, open, high, low, close, volume.
TEST(ImportReaders, DailyExportWithoutTimeIsReadFromItsClose) {
    TScriptedPrompt prompt;
    TLineList source;
    ReadCsvPriceLines(DataFile("import_daily_no_time.csv"), source);
    ASSERT_EQ(source.Count(), 15u);
    EXPECT_EQ(source[0], "1.10343"); // not the volume 50271
    EXPECT_EQ(source[14], "1.09473");
    EXPECT_TRUE(prompt.Shown.empty());
}

TEST(ImportReaders, TxtLayouts) {
    struct Case {
        const char* File;
        Texts FirstTwo;
        std::size_t Count;
    };
    const Case cases[] = {
        {"import_dealbook.txt", {"1.3013", "1.3023"}, 12}, // "Date" header: column 5 from line 2
        {"import_vttrader.txt", {"1.3015", "1.3025"}, 12}, // "Time" on line 3: column 4 from line 4
        {"import_notes.txt", {"1.3017", "1.3027"}, 12},    // four lines skipped, column 4
    };
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        TLineList source;
        ReadTxtPriceLines(DataFile(c.File), source);
        ASSERT_EQ(source.Count(), c.Count) << c.File;
        EXPECT_EQ((Texts{std::string(source[0]), std::string(source[1])}), c.FirstTwo) << c.File;
        EXPECT_TRUE(prompt.Shown.empty()) << c.File;
    }
}

TEST(ImportReaders, TxtHeaderWordsAreCaseSensitiveAndShortFilesHaveNoRows) {
    TTempDir dir;
    TScriptedPrompt prompt;
    TLineList source;
    // "date" is no header: lines 1 to 4 are skipped and column 4 is the fifth field.
    ReadTxtPriceLines(dir.Write("a.txt", "date\nx\nTime\nd\tt\t1\t2\t3\t4\n"), source);
    EXPECT_EQ(source.ToVector(), (Texts{"3"}));
    source.Clear();
    ReadTxtPriceLines(dir.Write("b.txt", "one\ntwo\n"), source);
    ReadTxtPriceLines(dir.Write("c.txt", ""), source);
    EXPECT_TRUE(source.Empty());
}

TEST(ImportReaders, TxtRowsAreSplitAtSemicolonsToo) {
    TTempDir dir;
    TScriptedPrompt prompt;
    TLineList source;
    ReadTxtPriceLines(dir.Write("semicolons.txt", "Date;Time;Open;High;Low;Close\n"
                                                  "03/01/2024;01:00;1.3010;1.3018;1.3004;1.3013\n"
                                                  "03/02/2024   02:00;1.3020;1.3028;1.3014;1.3023\n"),
                      source);
    EXPECT_EQ(source.ToVector(), (Texts{"1.3013", "1.3023"}));
    EXPECT_TRUE(prompt.Shown.empty());
}

TEST(ImportReaders, XmlTakesEveryFourthNumericCellOfTheFile) {
    TLineList four;
    ReadXmlPriceLines(DataFile("import_tradestation.xml"), four);
    ASSERT_EQ(four.Count(), 12u);
    EXPECT_EQ(four[0], "1.2014");
    EXPECT_EQ(four[11], "1.2124");

    // With a volume cell the count runs across rows: close, low, high, open, volume, close, ...
    TLineList five;
    ReadXmlPriceLines(DataFile("import_tradestation_volume.xml"), five);
    ASSERT_EQ(five.Count(), 15u);
    Texts all = five.ToVector();
    EXPECT_EQ((Texts{all.begin(), all.begin() + 6}),
              (Texts{"1.2014", "1.2013", "1.2039", "1.2040", "1004", "1.2054"}));

    // The marker is exact: other spacing or case is not a numeric cell, nor is a cell split over lines.
    TTempDir dir;
    TLineList odd;
    ReadXmlPriceLines(dir.Write("odd.xml", "<Data ss:Type=\"Number\">1</Data>\n"
                                           "<data ss:Type=\"Number\" >2</data>\n"
                                           "<Data ss:Type=\"Number\" >\n3</Data>\n"
                                           "<Data ss:Type=\"Number\" > 4 </Data>\n"
                                           "<Data ss:Type=\"Number\" >5</Data>\n"
                                           "<Data ss:Type=\"Number\" >6</Data>\n"),
                      odd);
    EXPECT_EQ(odd.ToVector(), (Texts{"6"})); // cells 1..4: the split one (empty), 4, 5, 6
}

// The prompt is for an export whose own layout is too short for the close: every row has fewer
// fields than the close's column. It is asked once, at the first row, preset to its last field.
TEST(ImportReaders, ShortLayoutAsksForTheColumnOnce) {
    TTempDir dir;
    std::string path = dir.Write("five.csv", "1,2,3,4,5\n1,2,3,4,6\n\n1,2,3,4,7\n");
    TScriptedPrompt prompt;
    prompt.Inputs = {"4"};
    TLineList source;
    EXPECT_EQ(ErrorOf([&] { ReadCsvPriceLines(path, source); }), "no error");
    EXPECT_EQ(source.ToVector(), (Texts{"5", "6", "7"}));
    ASSERT_EQ(prompt.Shown.size(), 1u);
    EXPECT_EQ(prompt.Shown[0].Kind, "input");
    EXPECT_EQ(prompt.Shown[0].Caption, "Unusual price data loading");
    EXPECT_EQ(prompt.Shown[0].Text, "Please specify the column number with price data to load");
    EXPECT_EQ(prompt.Shown[0].Preset, "4");
}

// A prompt that cannot ask for the column, as kestrova-cli without --column.
class TNoColumnPrompt : public TScriptedPrompt {
public:
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        throw EColumnNotAnswered();
    }
};

TEST(ImportReaders, ShortLayoutWithNobodyToAskNamesTheLineInFieldsCountedFromOne) {
    TTempDir dir;
    const std::string csv = dir.Write("short.csv", "2024.03.04,00:00,1,2,3\n2024.03.04,01:00,1,2,3\n");
    TNoColumnPrompt prompt;
    TLineList source;
    EXPECT_EQ(ErrorOf([&] { ReadCsvPriceLines(csv, source); }),
              "Line 1 of '" + csv + "' has 5 fields, too few for the close in field 6");
    EXPECT_TRUE(source.Empty());

    const std::string txt = dir.Write("short.txt", "Date\tTime\tOpen\tHigh\tLow\tClose\nd\tt\t1\t2\n");
    EXPECT_EQ(ErrorOf([&] { ReadTxtPriceLines(txt, source); }),
              "Line 2 of '" + txt + "' has 4 fields, too few for the close in field 6");
    EXPECT_EQ(ErrorOf([&] { ReadPriceExport(txt, source, TColumnPrompt::NobodyToAsk); }),
              "Line 2 of '" + txt + "' has 4 fields, too few for the close in field 6");
}

TEST(ImportReaders, ColumnAnswers) {
    TTempDir dir;
    // A first line of names, then rows of the same layout.
    std::string path = dir.Write("two.csv", "a,b\n1,2\n");
    struct Case {
        std::optional<std::string> Answer;
        std::string Error;
        Texts Source;
    };
    const Case cases[] = {
        {std::nullopt, "no error", {"b", "2"}}, // Cancel: the preset, the last field
        {"0", "no error", {"a", "1"}},
        {"0x1", "no error", {"b", "2"}},
        {"x", "'x' is not a valid integer value", {}},
        {"2", "List index out of bounds (2)", {}},
        {"-3", "List index out of bounds (-3)", {}},
    };
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        prompt.Inputs = {c.Answer};
        TLineList source;
        EXPECT_EQ(ErrorOf([&] { ReadCsvPriceLines(path, source); }), c.Error) << c.Answer.value_or("cancel");
        EXPECT_EQ(source.ToVector(), c.Source) << c.Answer.value_or("cancel");
    }
}

TEST(ImportReaders, ListOfFileTypes) {
    const auto& filters = PriceFileFilters();
    ASSERT_EQ(filters.size(), 5u);
    EXPECT_EQ(filters[0].Label, "CSV (Metatrader)");
    EXPECT_EQ(filters[1].Label, "XML (TradeStation)");
    EXPECT_EQ(filters[2].Label, "TXT (DealBook360, VT Trader)");
    EXPECT_EQ(filters[3].Label, "SAV (Kestrova)");
    EXPECT_EQ(filters[4].Label, "All Supported Files");
    EXPECT_EQ(filters[4].Patterns, (Texts{"*.CSV", "*.XML", "*.TXT", "*.SAV"}));
}
