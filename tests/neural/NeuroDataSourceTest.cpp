// The teaching-sample line reader: columns, header names and rows of numbers.
#include "neural/NeuroDataSource.h"
#include "base/Errors.h"
#include "neural/SampleFile.h"

#include <gtest/gtest.h>

using namespace kestrova;

// Each case pairs a line with the column count CountColumns must give. A run of tabs and blanks
// after a tab counts as one separator, and leading or trailing blanks and tabs add no column, so
// "\t\t1\t" is one column. An empty line still counts as one column, and a blank without a tab
// does not split, so "a b" is one.
TEST(NeuroDataSource, ColumnsAreSeparatedByATabAndAnyBlanksAfterIt) {
    struct Case {
        const char* line;
        int columns;
    };
    for (const Case& c : {Case{"1\t\t2", 2}, Case{"  1\t2  ", 2}, Case{"", 1}, Case{"1 \t \t 2\t3", 3},
                          Case{"\t\t1\t", 1}, Case{"a b", 1}, Case{"1\t\x01\x02 2", 2}}) {
        EXPECT_EQ(TNeuroDataSource::CountColumns(c.line), c.columns) << c.line;
    }
}

TEST(NeuroDataSource, HeaderNamesKeepLettersAndDigitsOnly) {
    TNeuroFields fields;
    for (int i = 0; i < 5; ++i)
        fields.push_back(std::make_unique<TNeuroField>());
    // Each tab-separated name goes to the field at the same position, in order.
    TNeuroDataSource::ParseHeader(fields, "s1\ts2\ts3\ts4\tres");
    std::vector<std::string> names;
    for (auto& f : fields)
        names.push_back(f->FieldName);
    EXPECT_EQ(names, (std::vector<std::string>{"s1", "s2", "s3", "s4", "res"}));

    // A second header overwrites names already set and removes every character that is not a
    // letter or digit, so a column of only dashes gets an empty name. Fields past the header's
    // last column keep their old names.
    TNeuroDataSource::ParseHeader(fields, "close price\tVol-2\t---\t\xD1\x86\x65na");
    EXPECT_EQ(fields[0]->FieldName, "closeprice");
    EXPECT_EQ(fields[1]->FieldName, "Vol2");
    EXPECT_EQ(fields[2]->FieldName, "");
    EXPECT_EQ(fields[3]->FieldName, "ena");
    EXPECT_EQ(fields[4]->FieldName, "res"); // no column for it: untouched

    TNeuroFields two;
    for (int i = 0; i < 2; ++i)
        two.push_back(std::make_unique<TNeuroField>());
    // When a header has more columns than there are fields, only the existing fields are filled
    // and the extra columns are ignored, not refused.
    TNeuroDataSource::ParseHeader(two, "a\tb\tc\td");
    EXPECT_EQ(two[1]->FieldName, "b");
}

TEST(NeuroDataSource, RowsFillTheVectorUpToTheirLastColumn) {
    TVectorFloat values{9, 9, 9};
    // Each column's number goes into the vector at its own position, so slots past the row's last
    // column keep their old value, as the 9 does. Blanks around a number and exponent form are
    // accepted.
    TNeuroDataSource::ParseRow(values, " 1.5\t-2e1 ");
    EXPECT_EQ(values, (TVectorFloat{1.5, -20, 9}));
    TNeuroDataSource::ParseRow(values, "1\t2\t3\t4\t5"); // extra columns dropped
    EXPECT_EQ(values, (TVectorFloat{1, 2, 3}));

    values = {0, 0};
    // A failed column throws EConvertError naming the text, but columns before it are already
    // written, which is why values[0] holds 1.5 afterwards.
    try {
        TNeuroDataSource::ParseRow(values, "1.5\tabc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Error: the expression abc cannot be converted to a number");
    }
    EXPECT_EQ(values[0], 1.5);
    // An empty row and a decimal comma both fail conversion.
    EXPECT_THROW(TNeuroDataSource::ParseRow(values, ""), EConvertError);
    EXPECT_THROW(TNeuroDataSource::ParseRow(values, "1,5"), EConvertError);
}

TEST(NeuroDataSource, SampleTextSplitsAtEveryKindOfLineBreak) {
    // CR LF, a lone LF and a lone CR each end a line. A final break adds no trailing empty line,
    // but two breaks in a row leave an empty line between them.
    auto lines = SplitSampleLines("a\r\nb\nc\rd\r\n");
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitSampleLines("a\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_TRUE(SplitSampleLines("").empty());
}
