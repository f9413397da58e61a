// Focused checks of formatted output: layout rules that a table of single values misses.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "runtime/format.h"

namespace {

TEST(FormatWrite, RoundsExactTiesToEven) {
    // 0.125 and 0.375 are exact in binary, so both are true ties: the last digit goes to the even
    // 2 and the even 8.
    EXPECT_EQ(rt::format("(F5.2)", 0.125), " 0.12");
    EXPECT_EQ(rt::format("(F5.2)", 0.375), " 0.38");
    EXPECT_EQ(rt::format("(F5.0)", 2.5), "   2.");
    EXPECT_EQ(rt::format("(F5.0)", 3.5), "   4.");
}

TEST(FormatWrite, NegativeValueRoundingToZeroKeepsItsSign) {
    EXPECT_EQ(rt::format("(F5.2)", -0.001), "-0.00");
    // With the optional zero before the point dropped, -.500 still needs five columns, so the
    // field of four fills with asterisks.
    EXPECT_EQ(rt::format("(F4.3)", -0.5), "****");
    EXPECT_EQ(rt::format("(F4.3)", 0.5), ".500");
}

TEST(FormatWrite, TrailingPositioningDoesNotExtendTheRecord) {
    // The blanks of 5x appear only because the literal after them writes something further right.
    EXPECT_EQ(rt::format("('[',a,5x,']')", "ab"), "[ab     ]");
    EXPECT_EQ(rt::format("(a,5x)", "ab"), "ab");
    EXPECT_EQ(rt::format("(a,t10)", "ab"), "ab");
    // x lands in column 10 behind five filled blanks. T2 then goes back and Z overwrites the b,
    // without cutting off what stands to its right.
    EXPECT_EQ(rt::format("(a,t10,a,t2,a)", "abcd", "x", "Z"), "aZcd     x");
}

TEST(FormatWrite, SlashAndReversionStartNewRecords) {
    EXPECT_EQ(rt::format("(i5,/,i5)", 1, 2), "    1\n    2");
    EXPECT_EQ(rt::format("(2i3)", 1, 2, 3, 4, 5), "  1  2\n  3  4\n  5");
    // Reversion goes back to the last inner group, not to the leading i3, so later records hold
    // two values each. Values that run out exactly at the group's end start no empty record.
    EXPECT_EQ(rt::format("(i3,(2i3))", 1, 2, 3, 4, 5, 6, 7), "  1  2  3\n  4  5\n  6  7");
    // The group is reused with its repeat count of 2, so 4 and 5 share one record.
    EXPECT_EQ(rt::format("(i3,2(1x,i2,'|'))", 1, 2, 3, 4, 5), "  1  2|  3|\n  4|  5|");
}

TEST(FormatWrite, ColonStopsWhenValuesRunOut) {
    EXPECT_EQ(rt::format("(i3,:,'x')", 1), "  1");
    // Without a colon, output goes on through literals until a field needs a value that is not
    // there.
    EXPECT_EQ(rt::format("(i3,'x')", 1), "  1x");
    EXPECT_EQ(rt::format("(3(i2,:,','))", 1, 2), " 1, 2");
}

TEST(FormatWrite, SequencesExpandElementByElement) {
    std::vector<double> v{1.0, 2.5, -3.25};
    std::array<int, 2> n{7, 8};
    EXPECT_EQ(rt::format("(3F6.2,2I3)", v, n), "  1.00  2.50 -3.25  7  8");
}
TEST(FormatWrite, CharactersAndTextsGoThroughA) {
    // A without a width takes the length of its text; A3 keeps the leftmost three characters of
    // abcdef.
    EXPECT_EQ(rt::format("(A,A3,A)", 'x', std::string("abcdef"), std::string_view("z")), "xabcz");
    EXPECT_EQ(rt::format("(A,2X,A)", "left", "right"), "left  right");
}

TEST(FormatWrite, RealsOfSingleAndDoublePrecisionKeepTheirOwnDigits) {
    // The float nearest 0.1 is about 0.10000000149, which shows at the ninth decimal; the double's
    // error lies far beyond it.
    EXPECT_EQ(rt::format("(F12.9)", 0.1f), " 0.100000001");
    EXPECT_EQ(rt::format("(F12.9)", 0.1), " 0.100000000");
}

TEST(FormatWrite, MessagesWriteIntegersTooWideForTheirFieldWhole) {
    EXPECT_EQ(rt::format("(a,i5,a)", " handles", 1234567, " points"), " handles***** points");
    EXPECT_EQ(rt::format_whole("(a,i5,a)", " handles", 1234567, " points"), " handles1234567 points");
    // The five digits alone would fit i5; the sign makes six characters, so the field widens.
    EXPECT_EQ(rt::format_whole("(a,i5,a)", " handles", -12345, " points"), " handles-12345 points");
    EXPECT_EQ(rt::format_whole("(i5,i3.2)", 42, 7), "   42 07");   // fitting fields as always
    // Only that statement: a later plain format writes asterisks again.
    EXPECT_EQ(rt::format("(i2)", 123), "**");
}

}  // namespace
