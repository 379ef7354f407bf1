#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "prices/PriceFileReaders.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::TTempDir;

namespace {

using Texts = std::vector<std::string>;

std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const EKestrovaError& e) {
        return e.what();
    }
    return "no error";
}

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
        Texts Source; // of the first line, when it is a row, and of one row whose field k is "k.5"
    };
    const Case cases[] = {
        {"Date,Time,Open,High,Low,Close,Volume", {"5.5"}},
        {"DateTime,Open,High,Low,Close,TickVolume,Spread", {"4.5"}},
        {"<DATE>\t<TIME>\t<OPEN>\t<HIGH>\t<LOW>\t<CLOSE>\t<TICKVOL>\t<VOL>\t<SPREAD>", {"5.5"}},
        {"Date;Close", {"1.5"}},
        {"  cLoSe  ,Volume", {"0.5"}},               // any letter case, blanks around the name
        {",,<close>,,Close", {"0.5"}},               // the first that names the close; empty fields count not
        {"Bar 1,Time,Open,High,Low,Close", {"5.5"}}, // digits inside a name are no number
        // Not a header naming the close: the first line is a row like any other, price in column 5.
        {"Date,Time,Open,High,Low,Last,Volume", {"Last", "5.5"}},
        {"Date,Time,Open,High,Low,Close Price,Volume", {"Close Price", "5.5"}},
        {"Date,Time,Open,High,Low,\"Close\",Volume", {"\"Close\"", "5.5"}},
        {"Date,Time,Open,High,Low,Close,2024", {"Close", "5.5"}},     // holds a number
        {"Date,Time,Open,High,Low,Close, 1e-3 ", {"Close", "5.5"}},   // a price text, blanks around
        {"Date,Time,Open,High,Low,Close,0x1F", {"Close", "5.5"}},     // a whole number
        {"2024.03.01,10:00,1.1,1.2,1.0,1.15,Close", {"1.15", "5.5"}}, // a price row
    };
    TTempDir dir;
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        TLineList source;
        const std::string path =
            dir.Write("header.csv", std::string(c.FirstLine) + "\r\n0.5,1.5,2.5,3.5,4.5,5.5,6.5,7.5\r\n");
        EXPECT_EQ(ErrorOf([&] { ReadCsvPriceLines(path, source); }), "no error") << c.FirstLine;
        EXPECT_EQ(source.ToVector(), c.Source) << c.FirstLine;
        EXPECT_TRUE(prompt.Shown.empty()) << c.FirstLine;
    }
}

TEST(ImportReaders, RowTooShortForTheColumnANameGaveAsksAsForAnyOther) {
    TTempDir dir;
    const std::string path = dir.Write("short.csv", "DateTime,Open,High,Low,Close,TickVolume\n"
                                                    "2024.03.04 00:00,1.1,1.2,1.0,1.15,937\n"
                                                    "2024.03.04 01:00,1.16,1.17\n"
                                                    "2024.03.04 02:00,1.18,1.19,1.14,1.17,880\n");
    TScriptedPrompt prompt;
    prompt.Inputs = {std::nullopt};
    TLineList source;
    EXPECT_EQ(ErrorOf([&] { ReadCsvPriceLines(path, source); }), "no error");
    // Cancel takes the preset, the short row's last field, which then holds for the later rows.
    EXPECT_EQ(source.ToVector(), (Texts{"1.15", "1.17", "1.19"}));
    ASSERT_EQ(prompt.Shown.size(), 1u);
    EXPECT_EQ(prompt.Shown[0].Preset, "2");

    // A header with no rows after it gives no rows.
    TLineList none;
    ReadCsvPriceLines(dir.Write("only.csv", "Date,Close\n"), none);
    EXPECT_TRUE(none.Empty());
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

TEST(ImportReaders, ShortRowAsksForTheColumn) {
    TTempDir dir;
    std::string path = dir.Write("five.csv", "a,b,c,d,e,f,g\n1,2,3,4,5\n1,2,3,4,6,7\n,,\n");
    TScriptedPrompt prompt;
    prompt.Inputs = {"4", std::nullopt};
    TLineList source;
    // The third row is long enough for column 4; the empty fourth row asks again, preset "-1", and
    // Cancel answers with the preset, which names no field.
    EXPECT_EQ(ErrorOf([&] { ReadCsvPriceLines(path, source); }), "List index out of bounds (-1)");
    EXPECT_EQ(source.ToVector(), (Texts{"f", "5", "6"}));
    ASSERT_EQ(prompt.Shown.size(), 2u);
    EXPECT_EQ(prompt.Shown[0].Kind, "input");
    EXPECT_EQ(prompt.Shown[0].Caption, "Unusual price data loading");
    EXPECT_EQ(prompt.Shown[0].Text, "Please specify the colomn number with price data to load");
    EXPECT_EQ(prompt.Shown[0].Preset, "4");
    EXPECT_EQ(prompt.Shown[1].Preset, "-1");
}

TEST(ImportReaders, ColumnAnswers) {
    TTempDir dir;
    std::string path = dir.Write("five.csv", "a,b\n1,2,3,4,5\n");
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
