/*
 * Checks the import field splitter's four helpers against tables of inputs and expected outputs.
 * SplitFields treats any run of tabs, commas and semicolons as one separator, except that a comma
 * stays inside its field in a row that holds a semicolon. NextField applies the same rules one
 * field at a time through a cursor. TextBetween takes trimmed text between two markers, and
 * ReplaceTripleBlanks turns space-aligned columns into tab-separated ones that SplitFields can
 * then split.
 */
#include "prices/FieldSplitter.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Seeds the output with a stale entry, so every case also shows that SplitFields clears it, then
// copies the views into strings for comparison.
std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string_view> views{"left over"};
    SplitFields(line, views);
    return {views.begin(), views.end()};
}

} // namespace

TEST(ImportFieldSplitter, RunsOfTabsCommasAndSemicolonsAreOneSeparator) {
    using V = std::vector<std::string>;
    struct Case {
        std::string_view Line;
        V Fields;
    };
    const Case cases[] = {
        {"2009.01.02,07:00,1.3980,1.3995,1.3970,1.3990,123",
         {"2009.01.02", "07:00", "1.3980", "1.3995", "1.3970", "1.3990", "123"}},
        {"a,,b\t\t,\tc", {"a", "b", "c"}},
        {",\t,a,b,,", {"a", "b"}},
        {" 1.5 , x y ", {" 1.5 ", " x y "}}, // blanks belong to fields
        {"", {}},
        {",,\t,", {}},
        {"single", {"single"}},
        {"2024.03.04;08:00;1.26512;1.26539", {"2024.03.04", "08:00", "1.26512", "1.26539"}},
        {";a;;b\t;\tc;", {"a", "b", "c"}},
        {";;\t;", {}},
        // In a row with semicolons the comma belongs to its field: decimal commas stay whole.
        {"04.03.2024;00:00;0,93512;0,93562", {"04.03.2024", "00:00", "0,93512", "0,93562"}},
        {"a,b;c\td,e", {"a,b", "c", "d,e"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.Line), c.Fields) << c.Line;
}

// After "ab" the cursor rests on the first comma, at position 2, and the next call skips the whole
// ",," run. A trailing separator yields one last empty field with Ended set.
TEST(ImportFieldSplitter, NextFieldStopsOnTheDelimiterAfterAField) {
    TFieldCursor cursor{"ab,,cd", 0};
    TNextField first = NextField(cursor);
    EXPECT_EQ(first.Field, "ab");
    EXPECT_FALSE(first.Ended);
    EXPECT_EQ(cursor.Position, 2u);
    TNextField second = NextField(cursor);
    EXPECT_EQ(second.Field, "cd");
    EXPECT_TRUE(second.Ended);

    TFieldCursor trailing{"ab,", 0};
    NextField(trailing);
    TNextField last = NextField(trailing);
    EXPECT_TRUE(last.Field.empty());
    EXPECT_TRUE(last.Ended);
}

// Blanks and control bytes around the text are trimmed, while bytes of 0x80 and above stay. A
// missing marker, or an end marker that appears only before the start, gives an empty result. The
// end marker is searched for only after the whole start marker.
TEST(ImportFieldSplitter, TextBetweenTrimsAndNeedsBothMarkers) {
    const std::string_view start = "<Data ss:Type=\"Number\" >";
    EXPECT_EQ(TextBetween("<Cell><Data ss:Type=\"Number\" > 1.3990\t</Data></Cell>", start, "</Data>"),
              "1.3990");
    EXPECT_EQ(TextBetween("<Data ss:Type=\"Number\" >1.2</Data><Data>x</Data>", start, "</Data>"), "1.2");
    EXPECT_EQ(TextBetween("<Data ss:Type=\"Number\" >1.2", start, "</Data>"), "");
    EXPECT_EQ(TextBetween("</Data><Data ss:Type=\"Number\" >", start, "</Data>"), "");
    EXPECT_EQ(TextBetween("1.2</Data>", start, "</Data>"), "");
    EXPECT_EQ(TextBetween("<a>\x01 \xB0x \r</a>", "<a>", "</a>"), "\xB0x"); // 8-bit bytes are text
    EXPECT_EQ(TextBetween("<ab>", "<ab", "b"), ""); // end marker inside the start marker
}

// Blanks are replaced left to right in threes, so four blanks give a tab and one blank, and two
// blanks stay as they are. The stale output is overwritten on every call.
TEST(ImportFieldSplitter, ThreeBlanksBecomeATabFromTheLeft) {
    struct Case {
        std::string_view Line;
        std::string_view Expected;
    };
    const Case cases[] = {
        {"01/02/2009   1.3980   1.3995   1.3970   1.3990", "01/02/2009\t1.3980\t1.3995\t1.3970\t1.3990"},
        {"a    b", "a\t b"},
        {"a      b", "a\t\tb"},
        {"a  b", "a  b"},
        {"     ", "\t  "},
    };
    std::string out = "stale";
    for (const auto& c : cases) {
        ReplaceTripleBlanks(c.Line, out);
        EXPECT_EQ(out, c.Expected) << c.Line;
    }
    ReplaceTripleBlanks("01/02/2009   1.3980   1.3995   1.3970   1.3990", out);
    std::vector<std::string_view> fields;
    SplitFields(out, fields);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[4], "1.3990");
}
