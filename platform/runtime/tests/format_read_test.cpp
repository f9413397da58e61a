// Focused checks of formatted and list-directed input beyond single fields.
#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "runtime/format.h"

namespace {

TEST(FormatRead, MixedItemsFromOneRecord) {
    std::string name;
    int n = 0;
    double x = 0;
    bool flag = false;
    long long big = 0;
    // The fields cover columns 1-4, 5-8, 9-14, 15-16 and 17-28, so every blank in the text counts.
    // The point written in 3.25 sets the value, not the .2 of F6.2.
    ASSERT_TRUE(rt::read_from("Si    12  3.25 T 12345678901", "(A4,I4,F6.2,L2,I12)", name, n, x, flag, big).ok());
    EXPECT_EQ(name, "Si");  // trailing blanks are not kept
    EXPECT_EQ(n, 12);
    EXPECT_EQ(x, 3.25);
    EXPECT_TRUE(flag);
    EXPECT_EQ(big, 12345678901LL);
}

TEST(FormatRead, TextWithoutWidthTakesTheRestOfTheRecord) {
    std::string a, b;
    ASSERT_TRUE(rt::read_from("key  value with blanks   ", "(A5,A)", a, b).ok());
    EXPECT_EQ(a, "key");
    EXPECT_EQ(b, "value with blanks");
    ASSERT_TRUE(rt::read_from("  lead", "(A)", a).ok());
    EXPECT_EQ(a, "  lead");  // leading blanks are kept
}

TEST(FormatRead, SlashAndReversionMoveToTheNextRecord) {
    std::vector<std::string> recs{"  1  2", "  3  4", "  5"};
    std::array<int, 5> v{};
    ASSERT_TRUE(rt::read_items_from(recs, "(2I3)", rt::in_items(v)).ok());
    EXPECT_EQ(v, (std::array<int, 5>{1, 2, 3, 4, 5}));
    int a = 0, b = 0;
    // The second call starts again at the first record: I3 takes 1, the slash drops the rest of
    // that record, 3X skips the 3 and I3 takes 4.
    ASSERT_TRUE(rt::read_items_from(recs, "(I3,/,3X,I3)", rt::in_items(a, b)).ok());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
    std::array<int, 7> more{};
    // Item 6 falls on the blank columns after the 5, but item 7 needs a fourth record.
    EXPECT_TRUE(rt::read_items_from(recs, "(2I3)", rt::in_items(more)).end_of_file());
}

TEST(FormatRead, PositioningAndValuesOutsideTheRecord) {
    int a = -1, b = -1, c = -1;
    // T1 goes back to the letter a, which I1 cannot read as an integer.
    ASSERT_TRUE(rt::read_from("abc123def456", "(T4,I3,TR3,I3,T1,I1)", a, b, c).iostat == rt::iostat_value_error);
    // After 456 the position is column 13; TL8 moves it back to column 5, so I2 reads the 23 of
    // 123 again.
    ASSERT_TRUE(rt::read_from("abc123def456", "(T4,I3,TR3,I3,TL8,I2)", a, b, c).ok());
    EXPECT_EQ(a, 123);
    EXPECT_EQ(b, 456);
    EXPECT_EQ(c, 23);
    // Past the end of the record the fields read as blanks, i.e. zero.
    ASSERT_TRUE(rt::read_from("7", "(I1,I5,T40,I3)", a, b, c).ok());
    EXPECT_EQ(a, 7);
    // b and c held 456 and 23 before this read, so the zeros show that blank fields are stored,
    // not skipped.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
}

TEST(FormatRead, ComplexValuesTakeTwoFields) {
    std::complex<double> z;
    ASSERT_TRUE(rt::read_from("  1.5 -2.0", "(2F5.1)", z).ok());
    EXPECT_EQ(z, std::complex<double>(1.5, -2.0));
    EXPECT_EQ(rt::format("(2F6.2)", std::complex<float>(1.0f, -0.5f)), "  1.00 -0.50");
}

TEST(FormatRead, SinglePrecisionIsRoundedOnceFromTheDecimalText) {
    // Halfway between two floats only in the last decimal: rounding through double would differ.
    float f = 0;
    // The text lies just above 1 + 2^-24, the midpoint between 1 and the next float. A double
    // would lose the final 1, and the tie would then round to 1.0f.
    ASSERT_TRUE(rt::read_from("1.00000005960464477539062500001", "(F40.0)", f).ok());
    EXPECT_EQ(f, 1.00000011920928955078125f);
    ASSERT_TRUE(rt::read_from("0.1", "(F5.0)", f).ok());
    EXPECT_EQ(f, 0.1f);
}

TEST(ListRead, SeparatorsNullsRepeatsAndSlash) {
    int a = -1, b = -1, c = -1, d = -1;
    // The empty place between the commas is a null value that leaves b as it was; 2*7 supplies
    // both c and d.
    ASSERT_TRUE(rt::read_list_from(" 1 ,, 2*7 ", a, b, c, d).ok());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(d, 7);
    a = b = c = -1;
    // A slash ends the read with success and leaves the remaining items unchanged, whereas text
    // that merely runs out is an end of file.
    ASSERT_TRUE(rt::read_list_from("5/ 6 7", a, b, c).ok());
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, -1);
    // Line ends separate like blanks; a quoted text keeps its blanks and commas.
    std::string s;
    double x = 0;
    ASSERT_TRUE(rt::read_list_from("'a, b'\r\n\n  2.5d1", s, x).ok());
    EXPECT_EQ(s, "a, b");
    EXPECT_EQ(x, 25.0);
}

TEST(ListRead, TooFewValuesIsAnEndOfFileAndBadValuesAreNamed) {
    int a = 0, b = 0;
    EXPECT_TRUE(rt::read_list_from("1", a, b).end_of_file());
    rt::IoResult r = rt::read_list_from("1 2.5", a, b);
    EXPECT_EQ(r.iostat, rt::iostat_value_error);
    EXPECT_EQ(r.message, "Bad integer '2.5' for item 2 in list input");
    bool l = false;
    EXPECT_EQ(rt::read_list_from("yes", l).message, "Bad logical 'yes' for item 1 in list input");
    EXPECT_EQ(rt::read_list_from("0*3", a).iostat, rt::iostat_value_error);
}

TEST(ListWrite, LayoutOfMixedItems) {
    // The real takes 17 columns, the last four blank, the integer 12 and the logical 2. That puts
    // 14 blanks before 42.
    EXPECT_EQ(rt::format_list("a=", 1.0f, 42, true), " a=   1.00000000              42 T");
    EXPECT_EQ(rt::format_list(2.5, "x", "y"), "   2.5000000000000000      xy");
    // A text next to a number is set off by a blank, while two adjacent texts, as in xy above, are
    // joined directly.
    EXPECT_EQ(rt::format_list(1, "b", 2), "           1 b           2");
    EXPECT_EQ(rt::format_list(10000000000LL), "          10000000000");
    EXPECT_EQ(rt::format_list(), "");
}

}  // namespace
