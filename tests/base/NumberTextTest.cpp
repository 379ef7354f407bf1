/*
 * Tests number text in both directions: fixed and general formatting, and strict parsing of
 * integers and prices. All of it uses a dot as the decimal separator whatever the C or C++ locale
 * says. CommaLocale switches the C locale to the first comma locale it finds and sets it back to
 * "C" when the test ends.
 */
#include "base/NumberText.h"
#include "base/Errors.h"

#include <clocale>
#include <gtest/gtest.h>
#include <locale>

using namespace kestrova;

namespace {

// Runs the checks under a locale whose decimal separator is a comma, as a desktop may set it.
class CommaLocale {
public:
    CommaLocale() {
        // The first of these locales that the system has is used; none may be installed, in which
        // case Active stays false.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                Active = true;
                break;
            }
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool Active = false;
};

} // namespace

TEST(NumberText, FixedFormatsPadAndRound) {
    struct Case {
        double Value;
        int Decimals;
        const char* Text;
    } cases[] = {{1.46, 4, "1.4600"}, {5, 1, " 5.0"},        {1.335689, 5, "1.33569"}, {0.5, 0, "   0"},
                 {-1.25, 2, "-1.25"}, {1234.5, 1, "1234.5"}, {1.19499999, 4, "1.1950"}};
    // The cases show a minimum width of four, padded on the left (" 5.0", "   0"). Longer text is
    // not cut (1234.5), and 0.5 rounds to 0 at no decimals.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.Value, c.Decimals), c.Text) << c.Value;
    EXPECT_EQ(FormatF(52.3456), "52.35");
    EXPECT_EQ(Format2(8), "8.00");
}

TEST(NumberText, GeneralFormIsShortestUpTo15Digits) {
    struct Case {
        double Value;
        const char* Text;
    } cases[] = {{1.3358, "1.3358"}, {0, "0"},           {1.33580, "1.3358"},
                 {-2.5, "-2.5"},     {100, "100"},       {0.1 + 0.2, "0.3"},
                 {1e-7, "1E-7"},     {1.5e20, "1.5E20"}, {123456789012345.0, "123456789012345"}};
    // The general form keeps up to 15 significant digits, so 0.1 + 0.2 prints as 0.3. It writes an
    // exponent with a capital E, no plus sign and no leading zeros.
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.Value), c.Text);
    // What is written reads back as the same number where 15 digits hold it.
    for (double v : {1.33569110, 1.2, 109.861228866811})
        EXPECT_DOUBLE_EQ(ParsePrice(FormatGeneral(v)), v);
}

TEST(NumberText, IntegerParsing) {
    EXPECT_EQ(ParseInteger("42"), 42);
    EXPECT_EQ(ParseInteger("-7"), -7);
    EXPECT_EQ(ParseInteger("0x10"), 16);
    EXPECT_EQ(ParseInteger("0X1f"), 31);
    EXPECT_EQ(ParseInteger("  12"), 12);
    EXPECT_EQ(ParseInteger("2147483647"), 2147483647);
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit in an int
    // before the minus applies.
    EXPECT_EQ(ParseInteger("-2147483648"), -2147483647 - 1);
    // Leading spaces are accepted but trailing ones are not, and anything beyond the 32-bit int
    // range is refused, hex included.
    for (const char* bad : {"", "abc", "12 ", "1.5", "0x", "2147483648", "0x1FFFFFFFF", "--1", " "})
        EXPECT_FALSE(TryParseInteger(bad).has_value()) << bad;
    try {
        ParseInteger("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(NumberText, PriceSyntax) {
    struct Good {
        const char* Text;
        double Value;
    } good[] = {{"1.33580", 1.3358}, {" 5.0", 5}, {"  -2.5  ", -2.5}, {"+3", 3}, {"1e3", 1000},
                {"2.5E-2", 0.025},   {".5", 0.5}, {"7.", 7},          {"0", 0}};
    for (const auto& g : good)
        EXPECT_DOUBLE_EQ(ParsePrice(g.Text), g.Value) << g.Text;
    // Refused here: a comma, a tab, infinity, NaN, hex, a bare exponent, a sign apart from its
    // digits, trailing text and a value beyond the range of double.
    for (const char* bad : {"", " ", "abc", "1,5", "1.2.3", "inf", "nan", "0x10", "1e", "1e+", "- 1", "1 2",
                            "\t1", "1.5x", "1e999"})
        EXPECT_FALSE(TryParsePrice(bad).has_value()) << bad;
    try {
        ParsePrice("1,5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }
}

TEST(NumberText, IndependentOfTheLocale) {
    CommaLocale comma;
    if (!comma.Active) {
        // Without a comma locale installed, check at least that the C++ global locale does not leak in.
        std::locale::global(std::locale(std::locale::classic(), new std::numpunct<char>()));
    }
    EXPECT_EQ(FormatFixed(1.46, 4), "1.4600");
    EXPECT_EQ(FormatF(52.3456), "52.35");
    EXPECT_EQ(FormatGeneral(1.3358), "1.3358");
    EXPECT_DOUBLE_EQ(ParsePrice("1.3358"), 1.3358);
    EXPECT_FALSE(TryParsePrice("1,3358").has_value());
    std::locale::global(std::locale::classic());
}
