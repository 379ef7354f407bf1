/*
 * Checks how a price export is read for its decimals, time frame and instrument. Fixture files are
 * turned into close lines by the reader their extension picks, then DetectExport works from the
 * path and those closes, reading row timestamps from the file itself. DetectFromRows takes a name,
 * closes and timestamps directly, so rules can be tested without files. The smaller steps are
 * tested one by one: written digits to pip decimals, name to time frame and instrument, row fields
 * to minutes, and the reading of timestamps from a file's end.
 */
#include "prices/ExportDetection.h"
#include "base/Errors.h"
#include "base/Instruments.h"
#include "base/ScriptedPrompt.h"
#include "prices/PriceFileReaders.h"
#include "support/TempDir.h"

#include <chrono>
#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::TTempDir;

namespace {

// Short names so that each case in the tables below fits on one line.
constexpr TTimeFrame M5 = TTimeFrame::M5, M15 = TTimeFrame::M15, M30 = TTimeFrame::M30, H1 = TTimeFrame::H1,
                     H4 = TTimeFrame::H4, D1 = TTimeFrame::D1, W1 = TTimeFrame::W1;

// Looks the name up in CurrencyNames and returns the first exact match's index, or nullopt.
// Expected currencies are written by name, so the tests still hold if the list's order changes.
std::optional<int> CurrencyNamed(std::string_view name) {
    for (int i = 0; i < CurrencyCount; ++i)
        if (name == CurrencyNames[i]) return i;
    return std::nullopt;
}

TExportDetection DetectFixture(const std::string& name) {
    const std::string path = DataFile(name);
    TLineList closes;
    TScriptedPrompt prompt;
    // The extension check is case-sensitive, and anything that is neither ".xml" nor ".txt" goes
    // to the CSV reader.
    if (path.ends_with(".xml"))
        ReadXmlPriceLines(path, closes);
    else if (path.ends_with(".txt"))
        ReadTxtPriceLines(path, closes);
    else
        ReadCsvPriceLines(path, closes);
    return DetectExport(path, closes);
}

} // namespace

// The typical move is only checked for presence because its value depends on each fixture's data.
// Digits are the written decimals of the closes and Decimals are the pip decimals: 5 digits give 4
// and 3 give 2, while gold's 2 stay 2.
TEST(ExportDetection, EachKindOfExportGetsItsDecimalsTimeFrameAndInstrument) {
    struct Case {
        const char* File;
        int Digits, Decimals;
        std::optional<TTimeFrame> TimeFrame;
        TTimeFrameClue From;
        const char* Symbol;
        std::optional<int> Currency;
    };
    const auto none = std::optional<int>{};
    const Case cases[] = {
        // The platform's period in the name, which the rows confirm: the rows decide.
        {"EURUSD60.csv", 5, 4, H1, TTimeFrameClue::Timestamps, "EURUSD", CurrencyNamed("EUR/USD")},
        {"USDJPY1440.csv", 3, 2, D1, TTimeFrameClue::Timestamps, "USDJPY", CurrencyNamed("USD/JPY")},
        {"XAUUSD1440.csv", 2, 2, D1, TTimeFrameClue::Timestamps, "XAUUSD", CurrencyNamed("GOLD")},
        // A tab export with <CLOSE> and a code in the name.
        {"XAUUSD_H1.csv", 2, 2, H1, TTimeFrameClue::Timestamps, "XAUUSD", CurrencyNamed("GOLD")},
        // From the spacing of the rows: date and time in one field, semicolons with the day first,
        // month-first dates of the spreadsheet XML, times with seconds.
        {"eurusd_export.csv", 5, 4, M30, TTimeFrameClue::Timestamps, "EURUSD", CurrencyNamed("EUR/USD")},
        {"usdjpy_semicolons.csv", 3, 2, H1, TTimeFrameClue::Timestamps, "USDJPY", CurrencyNamed("USD/JPY")},
        {"import_semicolon_header.csv", 5, 4, H4, TTimeFrameClue::Timestamps, "", none},
        {"import_tags_header.csv", 3, 2, M15, TTimeFrameClue::Timestamps, "", none},
        {"import_tradestation.xml", 4, 4, D1, TTimeFrameClue::Timestamps, "", none},
        {"import_daily_header.csv", 5, 4, D1, TTimeFrameClue::Timestamps, "", none},
        // Neither tells: no time stamps, or rows a day and an hour apart.
        {"closes_only.csv", 4, 4, std::nullopt, TTimeFrameClue::None, "", none},
        {"import_vttrader.txt", 4, 4, std::nullopt, TTimeFrameClue::None, "", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const TExportDetection d = DetectFixture(c.File);
        EXPECT_EQ(d.Digits, c.Digits);
        EXPECT_EQ(d.Decimals, c.Decimals);
        EXPECT_EQ(d.TimeFrame, c.TimeFrame);
        EXPECT_EQ(d.TimeFrameFrom, c.From);
        EXPECT_EQ(d.Instrument.Symbol, c.Symbol);
        EXPECT_EQ(d.Instrument.Currency, c.Currency);
        EXPECT_TRUE(d.TypicalMove.has_value());
    }
}

// A comma counts like a point ("1,09863" gives 4 like "1.09863"). A whole number such as "24350"
// still gives 1. "1.1e-3" gives 1, like one written digit.
TEST(ExportDetection, PipDecimalsOfWrittenDigits) {
    const std::pair<const char*, int> cases[] = {
        {"1.09863", 4}, {"101.753", 2}, {"1515.53", 2},  {"1.0986", 4},  {"101.75", 2}, {"1515.530", 2},
        {"24350.5", 1}, {"24350", 1},   {"0.123456", 5}, {"1,09863", 4}, {"1.1e-3", 1},
    };
    for (const auto& [text, decimals] : cases)
        EXPECT_EQ(PipDecimalsOf(WrittenDigits(text)), decimals) << text;
}

// The first row has six digits, and the 200 rows after it leave it outside the rows that count.
// Every tenth of those rows has only four digits, so the most seen is 5 and the result is 5 digits
// and 4 decimals.
TEST(ExportDetection, DigitsAreTheMostOfTheLastRows) {
    // An export that drops trailing zeros writes 1.0986 for 1.09860; an old row with more digits
    // than the last ones does not count.
    TLineList closes;
    closes.Add("1.123456");
    for (int i = 0; i < 200; ++i)
        closes.Add(i % 10 == 0 ? "1.0986" : "1.09863");
    // The empty last argument means no timestamps, so only the closes and the name count.
    const TExportDetection d = DetectFromRows("prices.csv", closes, {});
    EXPECT_EQ(d.Digits, 5);
    EXPECT_EQ(d.Decimals, 4);
}

// Two forms of name are recognised. The first is a count of minutes right after the symbol: 60 for
// H1, 1440 for D1, 5 for M5, 15 for M15, 240 for H4, 10080 for W1. The second is a code such as
// H1, m30 or D1 set off by an underscore or hyphen, in any case and with any directory before it.
// A count with no workspace frame (1, 43200), a code with no symbol before it, or digits after no
// symbol all give nullopt.
TEST(ExportDetection, TimeFrameOfTheFileName) {
    const std::pair<const char*, std::optional<TTimeFrame>> cases[] = {
        {"/exports/EURUSD60.csv", H1}, {"USDJPY1440.csv", D1},
        {"GBPUSD5.CSV", M5},           {"EURUSD15.csv", M15},
        {"AUDUSD240.csv", H4},         {"EURUSD10080.csv", W1},
        {"XAUUSD_H1.csv", H1},         {"eurusd-m30-2019.csv", M30},
        {"US30_D1.csv", D1},           {"EURUSD_H1_201901020000_201912310000.csv", H1},
        {"EURUSD1.csv", std::nullopt}, {"EURUSD43200.csv", std::nullopt},
        {"EURUSD.csv", std::nullopt},  {"H1.csv", std::nullopt},
        {"2019_60.csv", std::nullopt}, {"prices_60.csv", std::nullopt},
    };
    for (const auto& [name, frame] : cases)
        EXPECT_EQ(TimeFrameOfFileName(name), frame) << name;
}

// Market is 0 whenever a currency entry matched and nullopt otherwise. Known pairs get their own
// entry, XAU symbols and GOLD get GOLD, and a six-letter pair that is not in the list gets
// "Other". Symbols such as AAPL or US30 keep their text with neither currency nor market.
TEST(ExportDetection, InstrumentOfTheFileName) {
    struct Case {
        const char* Name;
        const char* Symbol;
        std::optional<int> Currency;
        std::optional<int> Market;
    };
    const Case cases[] = {
        {"EURUSD60.csv", "EURUSD", CurrencyNamed("EUR/USD"), 0},
        {"gbpjpy_H4.csv", "GBPJPY", CurrencyNamed("GBP/JPY"), 0},
        {"EURUSDm240.csv", "EURUSD", CurrencyNamed("EUR/USD"), 0}, // a broker's suffix
        {"backtest_usdchf_60.csv", "USDCHF", CurrencyNamed("USD/CHF"), 0},
        {"GOLD60.csv", "GOLD", CurrencyNamed("GOLD"), 0},
        {"XAUEUR_D1.csv", "XAUEUR", CurrencyNamed("GOLD"), 0},
        {"USDSEK1440.csv", "USDSEK", CurrencyNamed("Other"), 0}, // a pair the list lacks
        {"AAPL1440.csv", "AAPL", std::nullopt, std::nullopt},    // the platform's form
        {"US30_H1.csv", "US30", std::nullopt, std::nullopt},
        {"prices.csv", "", std::nullopt, std::nullopt},
        {"import_metatrader_60.csv", "", std::nullopt, std::nullopt},
        {"H1GOLD.csv", "GOLD", CurrencyNamed("GOLD"), 0},         // the period before the symbol
        {"#EURUSD60.csv", "EURUSD", CurrencyNamed("EUR/USD"), 0}, // a broker's mark before it
        {"s60.csv", "", std::nullopt, std::nullopt},              // one letter is no symbol
    };
    for (const Case& c : cases) {
        const TInstrument instrument = InstrumentOfFileName(c.Name);
        EXPECT_EQ(instrument.Symbol, c.Symbol) << c.Name;
        EXPECT_EQ(instrument.Currency, c.Currency) << c.Name;
        EXPECT_EQ(instrument.Market, c.Market) << c.Name;
    }
}

// Minutes are counted from 1970-01-01, so 18322 days puts first at 2020-03-01. Seconds are
// dropped: 16:30:59 gives the same minute as 16:30. Slashed dates are read month first unless the
// first number exceeds 12, so 13/03/2020 is twelve days after first.
TEST(ExportDetection, RowTimestamps) {
    const long long day = 24 * 60;
    const long long first = 18322 * day; // 2020.03.01
    struct Case {
        std::vector<std::string_view> Fields;
        std::optional<long long> Minutes;
    };
    const Case cases[] = {
        {{"2020.03.01", "16:30", "1.1"}, first + 16 * 60 + 30},
        {{"2020-03-01T16:30:00.000"}, first + 16 * 60 + 30},
        {{"2020.03.01 16:30:59", "1.1"}, first + 16 * 60 + 30},
        {{"2020/03/01"}, first},
        {{"01.03.2020", "00:05"}, first + 5},
        {{"01-03-2020", "1.1"}, first},
        {{"03/01/2020", "16:30"}, first + 16 * 60 + 30}, // month first
        {{"13/03/2020"}, first + 12 * day},              // the first number is no month: day first
        {{"\"2020.03.01\"", "16:30"}, first + 16 * 60 + 30},
        {{"2020.02.30", "16:30"}, std::nullopt},
        {{"2020.03.01x"}, first},
        {{"1.30512", "1.30601"}, std::nullopt},
        {{"20200301", "163000"}, std::nullopt},
        {{"Date", "Time"}, std::nullopt},
        {{}, std::nullopt},
    };
    // An impossible date (February 30), a price, compact digits, a header or no fields give
    // nullopt. Text after a valid date ("2020.03.01x") still yields the date.
    for (const Case& c : cases)
        EXPECT_EQ(RowTimestamp(c.Fields), c.Minutes) << (c.Fields.empty() ? "" : c.Fields[0]);
}

// In the daily series the gaps between neighbouring stamps include 0 for the duplicated row, a
// negative one for the row out of order, and three days over the weekend. Their median is still a
// day, so the result is D1. In the H4 series the gaps are 4, 4, 8 and 4 hours, with a median of
// four hours.
TEST(ExportDetection, TimeFrameOfTheRowsIsTheMedianSpacing) {
    const long long h = 60;
    auto detect = [](const char* name, const std::vector<long long>& stamps) {
        return DetectFromRows(name, TLineList(), stamps);
    };
    // Daily rows over weekends and a holiday, with a duplicated row and one out of order.
    const std::vector<long long> daily{0,       24 * h,  48 * h,  48 * h,  120 * h, 144 * h, 168 * h,
                                       192 * h, 180 * h, 216 * h, 240 * h, 312 * h, 336 * h};
    EXPECT_EQ(detect("prices.csv", daily).TimeFrame, D1);
    EXPECT_EQ(detect("prices.csv", {0, 4 * h, 8 * h, 16 * h, 20 * h}).TimeFrame, H4);
    // Minute and two-hour rows are no time frame of the workspace; one row tells nothing.
    EXPECT_EQ(detect("prices.csv", {0, 1, 2, 3}).TimeFrame, std::nullopt);
    EXPECT_EQ(detect("prices.csv", {0, 2 * h, 4 * h}).TimeFrame, std::nullopt);
    EXPECT_EQ(detect("prices.csv", {0}).TimeFrame, std::nullopt);
    // The rows decide when they tell, whatever the name says; the name tells what the rows do not.
    // Digits after a symbol that is no pair give way to rows that disagree: they belong to it.
    const struct {
        const char* Name;
        std::vector<long long> Stamps;
        std::optional<TTimeFrame> TimeFrame, NameTimeFrame, RowsTimeFrame;
        TTimeFrameClue From;
    } cases[] = {
        {"EURUSD_H4.csv", {0, 30, 60, 90}, M30, H4, M30, TTimeFrameClue::Timestamps},
        {"EURUSD60.csv", {0, 24 * h, 48 * h}, D1, H1, D1, TTimeFrameClue::Timestamps},
        {"EURUSD240.csv", {0, 4 * h, 8 * h}, H4, H4, H4, TTimeFrameClue::Timestamps},
        {"EURUSD_H4.csv", {}, H4, H4, std::nullopt, TTimeFrameClue::FileName},
        {"EURUSD_H4.csv", {0, 2 * h, 4 * h}, H4, H4, std::nullopt, TTimeFrameClue::FileName},
        {"US30.csv", {0, h, 2 * h}, H1, std::nullopt, H1, TTimeFrameClue::Timestamps},
        {"US30.csv", {}, M30, M30, std::nullopt, TTimeFrameClue::FileName},
    };
    // The rows' frame wins whenever they give one, even against the name (EURUSD60 with daily rows
    // gives D1). The name's frame is used, with clue FileName, when the rows give none: no stamps,
    // or two-hour spacing. For US30 the 30 is taken as a period only when no rows disagree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TExportDetection d = detect(c.Name, c.Stamps);
        EXPECT_EQ(d.TimeFrame, c.TimeFrame);
        EXPECT_EQ(d.NameTimeFrame, c.NameTimeFrame);
        EXPECT_EQ(d.RowsTimeFrame, c.RowsTimeFrame);
        EXPECT_EQ(d.TimeFrameFrom, c.From);
    }
    // When the rows overrule the 30, the digits stay part of the symbol.
    EXPECT_EQ(detect("US30.csv", {0, h, 2 * h}).Instrument.Symbol, "US30");
}

// The absolute moves are 1.5, 0.5, 3, 1 and 0.2. Sorted they run 0.2, 0.5, 1, 1.5, 3, so the
// middle one, 1.0, is the median. A single close has no move, so there is none.
TEST(ExportDetection, TypicalMoveIsTheMedianMoveOfTheLastRows) {
    TLineList closes;
    for (const char* text : {"1515.00", "1516.50", "1516.00", "1519.00", "1518.00", "oops", "1518.20"})
        closes.Add(text);
    // Moves 1.5, 0.5, 3, 1, 0.2 (the text that is no price is skipped).
    const TExportDetection d = DetectFromRows("XAUUSD60.csv", closes, {});
    ASSERT_TRUE(d.TypicalMove.has_value());
    EXPECT_NEAR(*d.TypicalMove, 1.0, 1e-9);
    TLineList one;
    one.Add("1.1");
    EXPECT_FALSE(DetectFromRows("x.csv", one, {}).TypicalMove.has_value());
}

// The path names a file that is not in the directory. DetectExport still takes the decimals from
// the closes and the symbol from the name, and reports no time-frame clue. ReadExportTimestamps on
// the same path throws, so DetectExport absorbs that failure.
TEST(ExportDetection, AnUnreadableFileTellsNoTimestamps) {
    TTempDir dir;
    TLineList closes;
    closes.Add("1.10000");
    const TExportDetection d = DetectExport(dir.File("EURUSD.csv"), closes);
    EXPECT_EQ(d.Decimals, 4);
    EXPECT_EQ(d.Instrument.Symbol, "EURUSD");
    EXPECT_EQ(d.TimeFrameFrom, TTimeFrameClue::None);
    EXPECT_THROW(ReadExportTimestamps(dir.File("EURUSD.csv")), EKestrovaError);
}

// The file is 12000 daily rows followed by 300 four-hour rows, with CRLF endings. Exactly 200
// stamps come back, oldest first, all of them from the four-hour rows: the last is the final
// minute and the first is 199 × 240 minutes earlier.
TEST(ExportDetection, TimestampsAreTheLastRowsOfALargeFile) {
    // Daily rows, then four-hour ones: only the last rows tell, and only the file's end is read.
    std::string text;
    long long minutes = 0;
    // Advances the running minute count by step and appends a row: the date as YYYY.MM.DD from
    // std::chrono days since 1970, the time as HH:MM, four prices, and a last field that varies
    // from row to row.
    auto row = [&text, &minutes](long long step) {
        minutes += step;
        const long long day = minutes / (24 * 60), minute = minutes % (24 * 60);
        const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day))};
        text +=
            fmt::format("{:04}.{:02}.{:02},{:02}:{:02},1.1,1.2,1.0,1.15,{}\r\n", int(date.year()),
                        unsigned(date.month()), unsigned(date.day()), minute / 60, minute % 60, minutes % 97);
    };
    for (int i = 0; i < 12000; ++i)
        row(24 * 60);
    for (int i = 0; i < 300; ++i)
        row(4 * 60);
    TTempDir dir;
    const std::string path = dir.Write("prices.csv", text);
    const std::vector<long long> stamps = ReadExportTimestamps(path);
    ASSERT_EQ(stamps.size(), 200u);
    EXPECT_EQ(stamps.back(), minutes);
    EXPECT_EQ(stamps.front(), minutes - 199 * 4 * 60);
    TLineList closes;
    closes.Add("1.15");
    EXPECT_EQ(DetectExport(path, closes).TimeFrame, H4);
}
