/*
 * Tests loading a price export into a workspace through the open dialog. The scripted prompt is
 * given the file to answer, TWorkspaceLogic::Load reads it, and the checks look at the two price
 * rows, the long-term source texts and prices, the chart series registered as the support
 * window's, the caption and the mode band. A successful load puts the last ten closes into both
 * rows. It puts the last fifty, or all of them if fewer, into the long-term prices and the chart.
 * Each failing case checks that the workspace keeps what it held before the load began, whether
 * the error is thrown or shown as a message.
 */
#include "WorkspaceStates.h"
#include "forms/WorkspaceLogic.h"

#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "forms/ToolLinks.h"
#include "prices/PriceFileReaders.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::TTempDir;

namespace {

// Each test gets its own temporary folder and scripted prompt; Load queues one dialog answer per
// call, so a test that loads twice queues two answers.
class ImportPriceFileTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TScriptedPrompt Prompt;
    // Stands in for the support window's price chart; a successful load replaces its points with
    // the long-term prices.
    TChartSeries Price{"Price", {0, 0, 255}, 3};

    // Registered for each test and cleared in the destructor, so no test's loads reach a series
    // destroyed with an earlier fixture.
    ImportPriceFileTest() { SetSupportPriceSeries(&Price); }
    ~ImportPriceFileTest() override { SetSupportPriceSeries(nullptr); }

    // Load with the given answer to the open dialog; the error that ended it, or "".
    std::string Load(TWorkspaceLogic& ws, std::optional<std::string> file) {
        // Passing nullopt answers the dialog as cancelled.
        Prompt.FileNames.push_back(std::move(file));
        // Errors thrown as EKestrovaError are returned as text. Errors the workspace shows through
        // the prompt instead, such as an unsupported format, return "" and are read from
        // Prompt.LastMessage().
        try {
            ws.Load();
        } catch (const EKestrovaError& e) {
            return e.what();
        }
        return "";
    }

    // A CSV whose closes are the given texts.
    std::string Csv(const std::string& name, const std::vector<std::string>& closes) {
        std::string text;
        // Each close goes into the sixth field of a row whose other fields are fixed, so only the
        // close differs between rows; the file is written with CRLF endings.
        for (const auto& close : closes)
            text += "2024.03.01,10:00,1,1,1," + close + ",5\r\n";
        return Dir.Write(name, text);
    }

    // Copies the row's texts so a test can hold them and compare them after a later load.
    static std::vector<std::string> Row(const TWorkspaceLogic& ws, THorizon row) {
        const auto& texts = ws.Horizon(row).PriceTexts;
        return {texts.begin(), texts.end()};
    }
    static std::vector<double> Ys(const TChartSeries& series) {
        std::vector<double> ys;
        for (const auto& p : series.Points())
            ys.push_back(p.Y);
        return ys;
    }
};

// Gives distinct closes with four decimals: Numbered(3) is {"1.1001", "1.1002", "1.1003"}.
// Counting from 1001 keeps four digits after the point while count stays below 9000.
std::vector<std::string> Numbered(int count, const std::string& prefix = "1.") {
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i)
        texts.push_back(prefix + std::to_string(1000 + i));
    return texts;
}

} // namespace

TEST_F(ImportPriceFileTest, SixtyMetaTraderRows) {
    TWorkspaceLogic ws;
    // Marked as calculated first, so the last check shows that a load clears the calculated state.
    MarkCalculated(ws);
    EXPECT_EQ(Load(ws, DataFile("import_metatrader_60.csv")), "");

    ASSERT_EQ(Prompt.Shown.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Kind, "open");
    ASSERT_EQ(Prompt.Shown[0].Filters.size(), 5u);
    EXPECT_EQ(Prompt.Shown[0].Filters[0].Label, "CSV (Metatrader)");
    EXPECT_EQ(ws.Caption, "Calculate - import_metatrader_60.csv");
    // The file answered the dialog, so the long term switches from typed prices to file mode, the
    // long row is hidden and the mode selector moves onto the band.
    EXPECT_EQ(ws.LongTermMode(), ModeFromFile);
    EXPECT_TRUE(ws.ModeSelectorOnBand);
    EXPECT_FALSE(ws.LongRowVisible);

    // The source keeps each row's close text as written in the file, with five decimals, while the
    // rows show them with the workspace's four.
    ASSERT_EQ(ws.LongTermSource().Count(), 60u);
    EXPECT_EQ(ws.LongTermSource()[0], "1.08029");
    EXPECT_EQ(ws.LongTermSource()[59], "1.08188");
    // Closes 51..60 with the workspace's four decimals, in both rows (1.08215 is held just below).
    const std::vector<std::string> last10{"1.0806", "1.0819", "1.0811", "1.0824", "1.0816",
                                          "1.0809", "1.0821", "1.0814", "1.0827", "1.0819"};
    EXPECT_EQ(Row(ws, THorizon::Short), last10);
    EXPECT_EQ(Row(ws, THorizon::Long), last10);
    // Closes 11..60 become the long-term prices and the chart.
    ASSERT_EQ(ws.Prices(THorizon::Long).size(), 50u);
    EXPECT_DOUBLE_EQ(ws.Prices(THorizon::Long)[0], 1.08077);
    EXPECT_DOUBLE_EQ(ws.Prices(THorizon::Long)[49], 1.08188);
    EXPECT_EQ(ws.Horizon(THorizon::Long).Series.size(), 50u);
    // The chart holds one entry more than the series: 51 against 50 here, and 11 against 10 in the
    // next test.
    EXPECT_EQ(ws.Horizon(THorizon::Long).Chart.size(), 51u);
    EXPECT_EQ(Ys(Price), ws.Prices(THorizon::Long));
    // Points are numbered from 0 in the order of the prices, oldest first.
    EXPECT_EQ(Price.Points()[49].X, 49);
    EXPECT_FALSE(ws.Horizon(THorizon::Long).NoData);
    EXPECT_TRUE(ws.NotCalculated());
}

TEST_F(ImportPriceFileTest, TenRowsAreEnoughNineAreNot) {
    TWorkspaceLogic ws;
    std::vector<std::string> closes = Numbered(9);
    // The last of the ten rows is "1.46", which the row shows filled out to the workspace's four
    // decimals.
    closes.push_back("1.46");
    EXPECT_EQ(Load(ws, Csv("ten.csv", closes)), "");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 9), "1.4600");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 0), "1.1001");
    EXPECT_EQ(ws.Prices(THorizon::Long).size(), 10u);
    EXPECT_EQ(ws.Horizon(THorizon::Long).Chart.size(), 11u);
    EXPECT_EQ(Price.Count(), 10u);

    // Set before the failing loads and kept through them: the fives load below shows " 5.0" with
    // this one decimal.
    ws.SetDecimals(1);
    EXPECT_EQ(Load(ws, Csv("nine.csv", {"5", "5", "5", "5", "5", "5", "5", "5", "5"})),
              "The export holds 9 price rows; at least 10 are needed.");
    EXPECT_EQ(ws.LongTermSource().Count(), 10u);           // the file loaded before stays
    EXPECT_EQ(ws.PriceText(THorizon::Short, 9), "1.4600"); // no field changed
    EXPECT_EQ(Price.Count(), 10u);

    // An empty file counts as zero rows and fails with the same message, not as an unreadable
    // file.
    EXPECT_EQ(Load(ws, Dir.Write("empty.csv", "")), "The export holds 0 price rows; at least 10 are needed.");

    EXPECT_EQ(Load(ws, Csv("fives.csv", std::vector<std::string>(10, "5"))), "");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 0), " 5.0");
}

// A file that cannot be loaded leaves the workspace as it was: nothing half loaded, no "From
// File" band of a first load saying the data was loaded, the caption and the rows as before.
TEST_F(ImportPriceFileTest, AFileThatCannotBeLoadedLeavesTheWorkspaceAsItWas) {
    // A folder with a workspace extension, so the load has to tell a folder from a workspace file.
    const std::string folder = Dir.File("folder.SAV");
    std::filesystem::create_directory(folder);
    const struct {
        std::string File;
        std::string Error;
    } cases[] = {
        {Dir.File("nope.SAV"), "File not found: " + Dir.File("nope.SAV")},
        {folder, "'" + folder + "' is a folder, not a workspace file"},
        {Dir.File("nope.csv"), "File not found: " + Dir.File("nope.csv")},
        {Csv("four.csv", {"1.1", "1.2", "1.3", "1.4"}),
         "The export holds 4 price rows; at least 10 are needed."},
        {Csv("word.csv", {"1.1", "1.2", "1.3", "1.4", "x", "1.2", "1.3", "1.4", "1.5", "1.6"}),
         "'x' is not a valid floating point value"},
        {Dir.Write("prices.dat", "1.1\n"), "Unsupported file format!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // A fresh workspace with typed rows: the band of the first load closes again.
        TWorkspaceLogic fresh;
        for (int i = 0; i < 10; ++i)
            fresh.SetPriceText(THorizon::Short, i, "1.2" + std::to_string(i));
        // Some of these errors are thrown and some are shown by the prompt; counting messages
        // before the load tells which kind occurred.
        const std::size_t shown = Prompt.Messages().size();
        const std::string error = Load(fresh, c.File);
        EXPECT_EQ(error.empty() ? Prompt.LastMessage() : error, c.Error);
        // Exactly one message is shown when the error was not thrown, and none when it was.
        EXPECT_EQ(Prompt.Messages().size() - shown, error.empty() ? 1u : 0u);
        EXPECT_EQ(fresh.LongTermMode(), ModeManual);
        EXPECT_FALSE(fresh.FromFileBandVisible);
        EXPECT_FALSE(fresh.ModeSelectorOnBand);
        EXPECT_TRUE(fresh.LongRowVisible);
        EXPECT_EQ(fresh.Caption, "Calculate");
        EXPECT_TRUE(fresh.LongTermSource().Empty());
        EXPECT_EQ(fresh.PriceText(THorizon::Short, 9), "1.29");

        // A workspace that holds an export keeps it, on its band, under its name.
        TWorkspaceLogic loaded;
        // Second half of each case: the same failing file loaded over a workspace that already
        // holds a ten-row export.
        ASSERT_EQ(Load(loaded, Csv("ten.csv", Numbered(10))), "");
        const std::vector<std::string> before = Row(loaded, THorizon::Short);
        // The returned error is not checked here, since the first half already compared it; only
        // the kept state matters.
        Load(loaded, c.File);
        EXPECT_EQ(loaded.LongTermMode(), ModeFromFile);
        EXPECT_TRUE(loaded.FromFileBandVisible);
        EXPECT_EQ(loaded.Caption, "Calculate - ten.csv");
        EXPECT_EQ(loaded.LongTermSource().Count(), 10u);
        EXPECT_EQ(Row(loaded, THorizon::Short), before);
        EXPECT_TRUE(loaded.ImportSettings().has_value());
    }
}

TEST_F(ImportPriceFileTest, EveryReaderByExtensionInAnyLetterCase) {
    struct Case {
        const char* Fixture;
        const char* SavedAs;
        std::size_t Rows;
        const char* Current;
    };
    const Case cases[] = {
        {"import_metatrader_60.csv", "prices.csv", 60, "1.0819"},
        {"import_tradestation.xml", "prices.Xml", 12, "1.2124"},
        {"import_tradestation_volume.xml", "prices.XML", 15, "1012.0000"}, // the last cell is a volume
        {"import_dealbook.txt", "prices.txt", 12, "1.3123"},
        {"import_vttrader.txt", "prices.TXT", 12, "1.3125"},
        {"import_notes.txt", "prices.tXt", 12, "1.3127"},
    };
    for (const auto& c : cases) {
        TWorkspaceLogic ws;
        // The fixture's bytes are written under a name whose extension differs in letter case, so
        // the reader has to be picked by the extension compared without case.
        std::string path = Dir.Write(c.SavedAs, kestrova::test::ReadFile(DataFile(c.Fixture)));
        EXPECT_EQ(Load(ws, path), "") << c.Fixture;
        EXPECT_EQ(ws.LongTermSource().Count(), c.Rows) << c.Fixture;
        EXPECT_EQ(ws.PriceText(THorizon::Short, 9), c.Current) << c.Fixture;
        EXPECT_EQ(ws.PriceText(THorizon::Long, 9), c.Current) << c.Fixture;
    }
}

TEST_F(ImportPriceFileTest, ExportsWithHeadersAndSemicolons) {
    struct Case {
        const char* Fixture;
        std::string Error;
        std::size_t Rows;
        const char* Oldest; // the first source text
        const char* First;  // Edit1: the close ten rows from the end
        const char* Current;
    };
    const Case cases[] = {
        // Date and time in one field; without the header's name column 5 would be the tick volume.
        {"import_datetime_header.csv", "", 60, "1.08399", "1.0833", "1.0844"},
        // Three-digit quotes: a pip has 2 decimals.
        {"import_tags_header.csv", "", 24, "150.070", "150.18", "149.98"},
        {"import_daily_header.csv", "", 30, "1.10343", "1.1000", "1.1014"},
        {"import_semicolon.csv", "", 20, "1.26510", "1.2649", "1.2669"},
        {"import_semicolon_header.csv", "", 15, "0.65778", "0.6580", "0.6592"},
        // Decimal commas are decimal marks, never cut into two numbers.
        {"import_semicolon_decimal_comma.csv", "", 15, "0.93559", "0.9351", "0.9356"},
        // A header naming no close is a row as before: it fails once it is among the last fifty,
        // and nothing of the workspace changes.
        {"import_header_no_close.csv", "'Last' is not a valid floating point value", 0, "", "old", "old"},
    };
    for (const auto& c : cases) {
        TWorkspaceLogic ws;
        ws.SetPriceText(THorizon::Short, 0, "old");
        ws.SetPriceText(THorizon::Short, 9, "old");
        EXPECT_EQ(Load(ws, DataFile(c.Fixture)), c.Error) << c.Fixture;
        ASSERT_EQ(ws.LongTermSource().Count(), c.Rows) << c.Fixture;
        // With zero rows the source is empty, so there is no oldest text to read.
        if (c.Rows > 0) {
            EXPECT_EQ(ws.LongTermSource()[0], c.Oldest) << c.Fixture;
        }
        EXPECT_EQ(ws.PriceText(THorizon::Short, 0), c.First) << c.Fixture;
        EXPECT_EQ(ws.PriceText(THorizon::Short, 9), c.Current) << c.Fixture;
        if (c.Error.empty()) {
            EXPECT_EQ(ws.PriceText(THorizon::Long, 9), c.Current) << c.Fixture;
            // Fewer than fifty rows give all of them as long-term prices: 24 rows give 24, and 60
            // rows give 50.
            EXPECT_EQ(ws.Prices(THorizon::Long).size(), std::min<std::size_t>(c.Rows, 50)) << c.Fixture;
            EXPECT_EQ(Ys(Price), ws.Prices(THorizon::Long)) << c.Fixture;
        }
    }
    // No case shows a message box, so every failure in this test is thrown rather than reported
    // through the prompt.
    EXPECT_EQ(Prompt.Shown.size(), std::size(cases)); // the open dialogs only
}

TEST_F(ImportPriceFileTest, UnsupportedExtensionChangesNothing) {
    TWorkspaceLogic ws;
    ASSERT_EQ(Load(ws, DataFile("import_metatrader_60.csv")), "");
    const std::vector<double> prices = ws.Prices(THorizon::Long);
    for (const char* name : {"prices.dat", "prices"}) {
        // A name with an unknown extension and a name with no extension both end in the
        // information message rather than a thrown error, so Load returns "".
        EXPECT_EQ(Load(ws, Dir.Write(name, "1,2,3,4,5,6,7\n")), "");
        EXPECT_EQ(Prompt.LastMessage(), "Unsupported file format!");
        EXPECT_EQ(Prompt.Shown.back().Caption, "Information");
        EXPECT_EQ(Prompt.Shown.back().Icon, TMsgIcon::Information);
        EXPECT_EQ(ws.LongTermSource().Count(), 60u);
        EXPECT_EQ(ws.PriceText(THorizon::Short, 9), "1.0819");
        EXPECT_EQ(ws.Prices(THorizon::Long), prices);
        EXPECT_EQ(Price.Count(), 50u);
        EXPECT_EQ(ws.LongTermMode(), ModeFromFile);
        EXPECT_EQ(ws.Caption, "Calculate - import_metatrader_60.csv");
    }
}

TEST_F(ImportPriceFileTest, CancelledDialogGoesBackToManual) {
    TWorkspaceLogic ws;
    // Cancelling a first load leaves the manual mode and the plain caption.
    EXPECT_EQ(Load(ws, std::nullopt), "");
    EXPECT_EQ(ws.LongTermMode(), ModeManual);
    EXPECT_EQ(ws.Caption, "Calculate");
    EXPECT_TRUE(ws.LongRowVisible);

    ASSERT_EQ(Load(ws, DataFile("import_metatrader_60.csv")), "");
    // Cancelling after an export returns to manual mode but keeps the export's source and row
    // texts.
    EXPECT_EQ(Load(ws, std::nullopt), "");
    EXPECT_EQ(ws.LongTermMode(), ModeManual);
    EXPECT_EQ(ws.Caption, "Calculate");
    EXPECT_FALSE(ws.ModeSelectorOnBand);
    EXPECT_TRUE(ws.LongRowVisible);
    EXPECT_EQ(ws.LongTermSource().Count(), 60u);
    EXPECT_EQ(ws.PriceText(THorizon::Long, 9), "1.0819");
}

TEST_F(ImportPriceFileTest, NotANumberAmongTheLastTenRows) {
    TWorkspaceLogic ws;
    ws.SetPriceText(THorizon::Short, 8, "old9");
    ws.SetPriceText(THorizon::Long, 9, "old20");
    std::vector<std::string> closes = Numbered(12);
    // Index 10 is the eleventh of twelve closes, inside the last ten (closes 3 to 12) that fill
    // the rows.
    closes[10] = "n/a";
    EXPECT_EQ(Load(ws, Csv("bad.csv", closes)), "'n/a' is not a valid floating point value");
    // The bad value is found before any field is written: field 7 stays empty and field 8 keeps
    // its typed text.
    EXPECT_EQ(ws.PriceText(THorizon::Short, 7), ""); // found before any field changes
    EXPECT_EQ(ws.PriceText(THorizon::Short, 8), "old9");
    EXPECT_EQ(ws.PriceText(THorizon::Long, 9), "old20");
    EXPECT_EQ(ws.LongTermMode(), ModeManual);
    EXPECT_EQ(ws.PriceText(THorizon::Long, 0), "");
    // The workspace held no export before this load, so after the failure the long term still has
    // no data and the chart has no points.
    EXPECT_TRUE(ws.Horizon(THorizon::Long).NoData);
    EXPECT_EQ(Price.Count(), 0u);
}

TEST_F(ImportPriceFileTest, NotANumberAmongTheOlderLongTermRows) {
    TWorkspaceLogic ws;
    ASSERT_EQ(Load(ws, DataFile("import_metatrader_60.csv")), "");
    std::vector<std::string> closes = Numbered(60);
    // Index 15 lies among the fifty long-term closes (indices 10 to 59) but before the last ten,
    // so the rows alone would never read it.
    closes[15] = "1.2.3";
    EXPECT_EQ(Load(ws, Csv("older.csv", closes)), "'1.2.3' is not a valid floating point value");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 9), "1.0819"); // the earlier file's rows stay
    EXPECT_EQ(ws.PriceText(THorizon::Long, 9), "1.0819");
    EXPECT_EQ(ws.LongTermSource().Count(), 60u);
    EXPECT_FALSE(ws.Horizon(THorizon::Long).NoData);
    // The chart's last point is still the earlier file's sixtieth close.
    EXPECT_EQ(Price.Points().back().Y, 1.08188); // the chart keeps the earlier file's prices
}

TEST_F(ImportPriceFileTest, FileThatCannotBeReadLeavesTheLoadedExport) {
    TWorkspaceLogic ws;
    ASSERT_EQ(Load(ws, DataFile("import_metatrader_60.csv")), "");
    EXPECT_EQ(Load(ws, Dir.File("typed-name.csv")), "File not found: " + Dir.File("typed-name.csv"));
    EXPECT_EQ(ws.LongTermSource().Count(), 60u);
    EXPECT_EQ(ws.Caption, "Calculate - import_metatrader_60.csv");
    // The explicit length of 16 keeps the embedded NUL bytes, where a plain C string would stop at
    // the first one. The .xml name passes the format check, so the failure comes from the content.
    std::string binary = Dir.Write("image.xml", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    EXPECT_EQ(Load(ws, binary), "'" + binary + "' is not a text file");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 9), "1.0819");
}

TEST_F(ImportPriceFileTest, WithoutASupportWindowOnlyTheChartIsLeftOut) {
    // Cleared for this test only, and the destructor clears it again; the load still fills the
    // long-term prices with no chart to draw them.
    SetSupportPriceSeries(nullptr);
    TWorkspaceLogic ws;
    EXPECT_EQ(Load(ws, DataFile("import_metatrader_60.csv")), "");
    EXPECT_EQ(ws.Prices(THorizon::Long).size(), 50u);
}
