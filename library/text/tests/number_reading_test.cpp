/*
 * Checks the readers that turn text lines into numbers: plain lists with GETNUM, values with
 * standard deviations, column counts of numeric formats, and lookups by keyword. Counts and lists
 * are often preset to odd values, so that a result left unwritten shows up. The outcome is judged
 * through the shared String_Error_Flag and String_Error_Message. The keyword tests search one
 * small set of lines and follow a line number that goes in as the start of the search and comes
 * back as the line found.
 */
#include "text/number_reading.h"

#include <gtest/gtest.h>

#include <cmath>

#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {
namespace {

std::string message() {
    return std::string(ftext::trim_right(String_Error_Message));
}

TEST(GETNUM, ReadsEveryWordAsARealAndItsIntegerPart) {
    std::vector<float> v(10, 9.0f);
    std::vector<int> iv(10, 9);
    int n = 0;
    // The integer part is taken from the digits as written, before the exponent is applied: 3e2 is
    // 300 as a real but 3 as an integer. Fractions are cut toward zero, so -2.5 gives -2.
    GETNUM("1 -2.5 3e2 .5", v, iv, n);
    EXPECT_FALSE(String_Error_Flag);
    ASSERT_EQ(n, 4);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], -2.5f);
    EXPECT_FLOAT_EQ(v[2], 300.0f);
    EXPECT_FLOAT_EQ(v[3], 0.5f);
    EXPECT_EQ(iv[0], 1);
    EXPECT_EQ(iv[1], -2);
    EXPECT_EQ(iv[2], 3);
    EXPECT_EQ(iv[3], 0);
    EXPECT_EQ(v[4], 0.0f);  // the rest of the lists is cleared
    EXPECT_EQ(iv[9], 0);
}

// Odd words that are still accepted: a second point is skipped (1.2.3 reads as 1.23), an exponent
// without digits counts for nothing (5E is 5), and a word with no digits before the exponent is 0.
// The lists start empty, so GETNUM has to size them.
TEST(GETNUM, ValuesOfSingleWords) {
    struct Case {
        const char* word;
        float value;
        int ivalue;
    };
    const Case cases[] = {
        {"1.2.3", 1.23f, 1}, {"5E", 5.0f, 5},      {"2.5e-2", 0.025f, 2}, {"-", 0.0f, 0},
        {"E3", 0.0f, 0},     {"-0.75", -0.75f, 0}, {"123", 123.0f, 123},  {"1.5E1", 15.0f, 1},
    };
    for (const auto& c : cases) {
        std::vector<float> v;
        std::vector<int> iv;
        int n = 0;
        GETNUM(c.word, v, iv, n);
        EXPECT_FALSE(String_Error_Flag) << c.word;
        ASSERT_EQ(n, 1) << c.word;
        EXPECT_FLOAT_EQ(v[0], c.value) << c.word;
        EXPECT_EQ(iv[0], c.ivalue) << c.word;
    }
}

// The count covers the words read before the refused one: "1 x 2" stops at x with 1. A leading
// plus, a D exponent or a comma is a bad character, while a misplaced minus, as in 1-2 or 2E--1,
// or a point in the exponent gives the message about limits.
TEST(GETNUM, RefusesWhatIsNotANumber) {
    struct Case {
        const char* line;
        const char* message;
        int count;
    };
    const char* bad_char = "The variable cannot be computed as a number in GETNUM";
    const char* limits = "Limits of digit variable exceeded in GETNUM";
    const Case cases[] = {
        {"+5", bad_char, 0},  {"1 x 2", bad_char, 1}, {"1.0D0", bad_char, 0}, {"1,2", bad_char, 0},
        {"1-2", limits, 0},   {"--1", limits, 0},     {"1E2.5", limits, 0},   {"3 1E-x", bad_char, 1},
        {"4 2E--1", limits, 1},
    };
    for (const auto& c : cases) {
        std::vector<float> v;
        std::vector<int> iv;
        int n = -1;
        GETNUM(c.line, v, iv, n);
        EXPECT_TRUE(String_Error_Flag) << c.line;
        EXPECT_EQ(message(), c.message) << c.line;
        EXPECT_EQ(n, c.count) << c.line;
    }
}

TEST(GETNUM, BlankLineGivesNoNumberAndNoError) {
    std::vector<float> v(3);
    std::vector<int> iv(3);
    int n = -1;
    // GETNUM has to clear this old error itself, since a blank line is no failure.
    Set_String_Error("old");
    GETNUM("    ", v, iv, n);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(String_Error_Flag);
}

TEST(GETNUM, ListsGrowAndLargeIntegerPartsAreHeldAtTheLimit) {
    std::vector<float> v(2);
    std::vector<int> iv(2);
    int n = 0;
    GETNUM("1 2 3 4 5 6 7 8 9 10 11 12", v, iv, n);
    EXPECT_EQ(n, 12);
    // The lists may be longer than the count, so only a lower bound is asked here; n tells how
    // many entries were read.
    ASSERT_GE(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[11], 12.0f);
    EXPECT_EQ(iv[11], 12);

    GETNUM("12345678901 -98765432109.5", v, iv, n);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(v[0], 12345678901.0f);
    // 12345678901 is beyond the int range and is held at the largest int, while the real keeps its
    // size.
    EXPECT_EQ(iv[0], 2147483647);
    EXPECT_EQ(iv[1], -2147483647 - 1);

    // Beyond the single-precision range a long number overflows to infinity, not NaN.
    GETNUM("1" + std::string(45, '0') + " -2" + std::string(45, '0'), v, iv, n);
    ASSERT_EQ(n, 2);
    EXPECT_TRUE(std::isinf(v[0]) && v[0] > 0.0f) << v[0];
    EXPECT_TRUE(std::isinf(v[1]) && v[1] < 0.0f) << v[1];
}

TEST(ReadNumbersSigma, ReadsValuesWithStandardDeviations) {
    struct Case {
        const char* line;
        std::vector<float> values, sigmas;
    };
    // The deviation counts in units of the last decimal written: 1.234(5) is 5 x 0.001, 12.5(13)
    // is 13 x 0.1, and 120(4) is 4 whole units. A value without parentheses gets 0, text glued on
    // after the closing one is ignored, and ! or # ends the line.
    const Case cases[] = {
        {"1.234(5)", {1.234f}, {0.005f}},
        {"12.5(13)", {12.5f}, {1.3f}},
        {"120(4)", {120.0f}, {4.0f}},
        {"-0.05(12)", {-0.05f}, {0.12f}},
        {"1.234(5) 2.5 ! comment", {1.234f, 2.5f}, {0.005f, 0.0f}},
        {"  3.0(2)x  7 # note", {3.0f, 7.0f}, {0.2f, 0.0f}},
    };
    for (const auto& c : cases) {
        std::vector<float> v, s;
        int n = 0;
        Read_Numbers_Sigma(c.line, v, s, n);
        EXPECT_FALSE(String_Error_Flag) << c.line << " " << message();
        ASSERT_EQ(n, static_cast<int>(c.values.size())) << c.line;
        for (int i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(i)], c.values[static_cast<std::size_t>(i)]) << c.line;
            EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(i)], c.sigmas[static_cast<std::size_t>(i)]) << c.line;
        }
    }
}

// The count in 1(x) is 1 because the value itself is readable and only its deviation is not; (5)
// has no value at all and gives 0.
TEST(ReadNumbersSigma, ReportsBadForms) {
    struct Case {
        const char* line;
        const char* message;
        int count;
    };
    const Case cases[] = {
        {"   ", "Blank line", 0},
        {"1.2(3", "Wrong format using Standard values", 0},
        {"1.2)3(", "Wrong format using Standard values", 0},
        {"2 1.2)", "Wrong format using Standard values", 1},
        {"(5)", "Bad format", 0},
        {"1 a(2)", "Bad format", 1},
        {"1(x)", "Bad format", 1},
    };
    for (const auto& c : cases) {
        std::vector<float> v, s;
        int n = -1;
        Read_Numbers_Sigma(c.line, v, s, n);
        EXPECT_TRUE(String_Error_Flag) << c.line;
        EXPECT_EQ(message(), c.message) << c.line;
        EXPECT_EQ(n, c.count) << c.line;
    }
}

// Repeat counts multiply the width, and the decimals take no columns of their own: 3 x 4 + 2 + 10
// = 24. An X without a count adds nothing, so (X,I2) gives 2.
TEST(NumColFromNumFmt, AddsTheWidthsOfTheFields) {
    struct Case {
        const char* format;
        int ncol;
    };
    const Case cases[] = {{"(3I4,2X,F10.3)", 24}, {"(10X,I5)", 15}, {"( 2f8.2 , i3 )", 19}, {"(X,I2)", 2}};
    for (const auto& c : cases) {
        Reset_String_Error();
        int n = -1;
        NumCol_from_NumFmt(c.format, n);
        EXPECT_EQ(n, c.ncol) << c.format;
        EXPECT_FALSE(String_Error_Flag) << c.format;
    }
    int n = -1;
    NumCol_from_NumFmt("(A10)", n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(message(), "Illegal format string passed to subroutine:  NumCol_from_NumFmt");
}

// Repeat counts times widths and the running column are counted without overflow: a
// record wider than an int can count, or a negative count, is an illegal format.
TEST(NumColFromNumFmt, WidthsBeyondAnIntAreIllegalNotWrapped) {
    struct Case {
        const char* format;
        int ncol;  // 0: illegal
    };
    // 9 x 99999999 is 899999991: two such groups still fit an int, a third would reach 2699999973
    // and pass 2147483647. In the fourth format each product fits and only the running sum is too
    // large.
    const Case cases[] = {
        {"(2*99999F)", 0},                        // 99999 x 99999
        {"(9I99999999,9I99999999)", 1799999982},  // still an int
        {"(9I99999999,9I99999999,9I99999999)", 0},
        {"(99999I9999,99999I9999,99999I9999)", 0},
        {"(-5I4)", 0},
        {"(3I4,-2X)", 0},
    };
    for (const auto& c : cases) {
        Reset_String_Error();
        int n = -1;
        NumCol_from_NumFmt(c.format, n);
        EXPECT_EQ(n, c.ncol) << c.format;
        EXPECT_EQ(String_Error_Flag, c.ncol == 0) << c.format;
    }
}

class KeywordReaders : public ::testing::Test {
protected:
    // Lines are counted from 1. The word cell stands in a comment, as CELL, inside Ucell and at
    // the start of cellx, so comment rules, blanks and the start line decide which one is found.
    std::vector<std::string> lines{
        "! cell 9 9 9",       // comment line
        "Title  a test",      //
        "# spgr P 1",         //
        "  CELL 5.43 5.43 5.43 90 90 90",
        "Space  P n m a",
        "Ucell 1.0(2) 2.00(15)",
        "cellx  bad 1",
    };
};

TEST_F(KeywordReaders, TextAfterKeywordKeepsTheLinesCase) {
    int first = 1;
    std::string text;
    // The end of 99 lies beyond the seven lines, which is allowed. On success, first becomes the
    // number of the line found.
    Text_After_Keyword(lines, first, 99, "space", text);
    EXPECT_EQ(text, "P n m a");
    EXPECT_EQ(first, 5);

    first = 1;
    Text_After_Keyword(lines, first, 99, "spgr", text);
    EXPECT_EQ(text, "P 1");
    EXPECT_EQ(first, 3);
    first = 1;
    Text_After_Keyword(lines, first, 99, "spgr", text, '#');
    EXPECT_EQ(text, "");
    EXPECT_EQ(first, 1);
}

TEST_F(KeywordReaders, CommentLinesAreNotSearchedAndRangesAreKept) {
    int first = 1;
    std::string text = "x";
    Text_After_Keyword(lines, first, 3, "cell", text);  // line 1 holds it but is a comment
    EXPECT_EQ(text, "");
    EXPECT_EQ(first, 1);
    first = 9;
    Text_After_Keyword(lines, first, 7, "cell", text);
    EXPECT_EQ(first, 9);
}

TEST_F(KeywordReaders, TrailingBlanksOfTheKeywordArePartOfTheSearch) {
    int first = 1;
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    Numbers_After_Keyword(lines, first, 99, "cell ", v, iv, n);
    EXPECT_EQ(first, 4);
    ASSERT_EQ(n, 6);
    EXPECT_FLOAT_EQ(v[0], 5.43f);
    EXPECT_FLOAT_EQ(v[5], 90.0f);

    first = 5;  // from line 5 on, "cell" alone matches inside "Ucell"
    std::string low;
    // When the numbers cannot be read, first stays at 5 as if nothing had been found, yet the text
    // after the keyword is still handed back through the last argument.
    Numbers_After_Keyword(lines, first, 99, "cell", v, iv, n, std::nullopt, &low);
    EXPECT_TRUE(String_Error_Flag);  // "1.0(2)" is not a GETNUM number
    EXPECT_EQ(first, 5);
    EXPECT_EQ(low, "1.0(2) 2.00(15)");

    // Leading blanks of the keyword move to its end: " cel" is searched as "cel ",
    // which no line holds, and " cellx" as "cellx ".
    first = 1;
    std::string text = "x";
    Text_After_Keyword(lines, first, 99, " cel", text);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(text, "");
    Text_After_Keyword(lines, first, 99, " cellx", text);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(text, "bad 1");
}

TEST_F(KeywordReaders, NumbersWithSigmaAndTextWithNumbers) {
    int first = 1;
    std::vector<float> v, s;
    int n = 0;
    Numbers_Sigma_After_Keyword(lines, first, 99, "ucell", v, s, n);
    EXPECT_EQ(first, 6);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(s[0], 0.2f);
    EXPECT_FLOAT_EQ(s[1], 0.15f);

    first = 1;
    std::string text;
    std::vector<float> rv(3, 7.0f);
    std::vector<int> iv(3, 7);
    int count = -1;
    Text_And_Numbers_After_Keyword(lines, first, 99, "title", text, rv, iv, count);
    EXPECT_EQ(text, "a test");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rv[0], 0.0f);
}

}  // namespace
}  // namespace odx
