// Bad formats and bad values: each returns an error that names the problem, and
// nothing is thrown or crashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/format.h"

namespace {

struct BadFormat {
    const char* fmt;
    const char* words;  // what the message must say
};

TEST(FormatErrors, BadFormatTextIsNamedWithItsColumn) {
    const BadFormat cases[] = {
        {"(I5,Q3)", "Unknown edit descriptor 'Q' at column 5"},
        {"(I5,Z8)", "Unknown edit descriptor 'Z'"},
        {"(I5,(F8.3)", "Unbalanced parenthesis: missing ')'"},
        {"(I5))", "Unbalanced parenthesis: extra ')'"},
        {"((I5)", "Unbalanced parenthesis"},
        {"I5", "Format must begin with '('"},
        {"", "Format must begin with '('"},
        {"(A,'abc)", "Unterminated quoted text"},
        {"(F8)", "Decimals required in F8"},
        {"(E12)", "Decimals required"},
        {"(I)", "Width required after I"},
        {"(F8.)", "Digits required after the point"},
        {"(T)", "Position required"},
        {"(P,F8.3)", "Scale factor P needs a number"},
        {"(0I5)", "Repeat count must be positive"},
        {"(I5) x", "Text after the closing parenthesis"},
        {"(+3I5)", "scale factor"},
        {"(I5,#)", "Unexpected character '#'"},
        {"(G12)", "Decimals required in G12"},
    };
    for (const BadFormat& c : cases) {
        rt::IoResult r = rt::check_format(c.fmt);
        EXPECT_EQ(r.iostat, rt::iostat_format_error) << c.fmt;
        EXPECT_NE(r.message.find(c.words), std::string::npos) << c.fmt << " -> " << r.message;
        // The same error comes back from a write and a read, never an exception.
        std::string out;
        EXPECT_EQ(rt::format_to(out, c.fmt, 1).iostat, rt::iostat_format_error) << c.fmt;
        int n = 0;
        EXPECT_EQ(rt::read_from("12345", c.fmt, n).iostat, rt::iostat_format_error) << c.fmt;
    }
}

TEST(FormatErrors, DeeplyNestedGroupsAreRefusedNotOverflowed) {
    std::string fmt(200, '(');
    fmt += "I5";
    fmt += std::string(200, ')');
    rt::IoResult r = rt::check_format(fmt);
    EXPECT_TRUE(r.error());
    EXPECT_NE(r.message.find("nested too deeply"), std::string::npos) << r.message;
}

TEST(FormatErrors, ValueOfTheWrongTypeNamesTheItemAndTheDescriptor) {
    std::string out;
    rt::IoResult r = rt::format_to(out, "(I5,F8.3)", 3, 4);
    EXPECT_EQ(r.iostat, rt::iostat_type_error);
    EXPECT_EQ(r.message, "Wrong type for item 2: F needs a real, got an integer");
    EXPECT_EQ(out, "    3");  // what was written before the fault

    EXPECT_EQ(rt::format_to(out, "(I5)", 2.5).message, "Wrong type for item 1: I needs an integer, got a real");
    EXPECT_EQ(rt::format_to(out, "(A)", 2.5f).message, "Wrong type for item 1: A needs a text, got a real");
    EXPECT_EQ(rt::format_to(out, "(L2)", 1).message, "Wrong type for item 1: L needs a logical, got an integer");
    EXPECT_EQ(rt::format_to(out, "(F8.2)", "x").message, "Wrong type for item 1: F needs a real, got a text");

    int n = 0;
    double x = 0;
    EXPECT_EQ(rt::read_from("  1.5", "(F5.0)", n).message, "Wrong type for item 1: F needs a real, got an integer");
    EXPECT_EQ(rt::read_from("  1.5", "(I5)", x).message, "Wrong type for item 1: I needs an integer, got a real");
}

TEST(FormatErrors, FormatWithoutDataDescriptorsCannotTakeValues) {
    std::string out;
    rt::IoResult r = rt::format_to(out, "('text')", 1);
    EXPECT_EQ(r.iostat, rt::iostat_items_error);
    EXPECT_NE(r.message.find("no data edit descriptor for item 1"), std::string::npos);
    // A reversion group without data descriptors would loop for ever.
    r = rt::format_to(out, "(I3,('x'))", 1, 2);
    EXPECT_EQ(r.iostat, rt::iostat_items_error);
    // Without values the literal is simply written.
    EXPECT_EQ(rt::format("('text')"), "text");
}

// The exponent text is sized from e: a wide exponent fills its field or, when the field
// cannot hold it, gives asterisks, never a text longer than the field.
TEST(FormatErrors, WideExponentsAreWrittenOrStarredWithinTheField) {
    struct Wide {
        const char* fmt;
        double value;
        const char* text;
    };
    const Wide cases[] = {
        {"(E40.4E20)", 1.5, "            0.1500E+00000000000000000001"},
        {"(ES32.2E24)", -2.0e-300, " -2.00E-000000000000000000000300"},
        {"(E12.4E20)", 1.5, "************"},
        {"(G8.1E100)", 1.5, "********"},
    };
    for (const Wide& c : cases) {
        std::string out;
        EXPECT_TRUE(rt::format_to(out, c.fmt, c.value).ok()) << c.fmt;
        EXPECT_EQ(out, c.text) << c.fmt;
    }
}

// Repeat counts multiply: a format is refused when one pass through it would ask for
// more than max_format_size edits and characters, and a format without data
// descriptors is refused before it runs when values are given.
TEST(FormatErrors, FormatsThatExpandBeyondTheLimitAreRefusedWhenParsed) {
    struct Size {
        std::string fmt;
        bool too_large;
    };
    const long long m = rt::max_format_size;
    const Size cases[] = {
        {"(20000(20000/))", true},
        {"(30000(30000(1h )))", true},
        {"(I5,20000(20000/))", true},
        {"(2000000X)", true},
        {"(" + std::to_string(m - 1) + "X)", false},  // one edit and its m - 1 blanks
        {"(" + std::to_string(m) + "X)", true},
        {"(2(" + std::to_string(m / 2 - 1) + "X))", false},
        {"(2(" + std::to_string(m / 2) + "X))", true},
        {"(3(I5,2(F8.3,1X)),A)", false},
        {"(32(32(32(16(I1)))))", false},  // 2**19 edits of two units: just at the limit
        {"(32(32(32(32(I1)))))", true},
    };
    for (const Size& c : cases) {
        rt::IoResult r = rt::check_format(c.fmt);
        if (c.too_large) {
            EXPECT_EQ(r.iostat, rt::iostat_format_error) << c.fmt;
            EXPECT_NE(r.message.find("Format expands to more than 1048576 edits and characters"), std::string::npos)
                << r.message;
            std::string out;
            EXPECT_EQ(rt::format_to(out, c.fmt, 1).iostat, rt::iostat_format_error) << c.fmt;
            EXPECT_EQ(rt::format_to(out, c.fmt).iostat, rt::iostat_format_error) << c.fmt;
        } else {
            EXPECT_TRUE(r.ok()) << c.fmt << ": " << r.message;
        }
    }

    // No data descriptor: an error at once, with nothing written.
    std::string out = "left over";
    rt::IoResult r = rt::format_to(out, "(500(500/))", 1);
    EXPECT_EQ(r.iostat, rt::iostat_items_error);
    EXPECT_EQ(out, "");
    EXPECT_EQ(rt::format("(3/)"), "\n\n\n");  // without values the records are written
}

TEST(FormatErrors, UnreadableNumbersAreReportedWithTheField) {
    int n = 0;
    double x = 0;
    bool l = false;
    rt::IoResult r = rt::read_from("  1x3", "(I5)", n);
    EXPECT_EQ(r.iostat, rt::iostat_value_error);
    EXPECT_EQ(r.message, "Bad integer '1x3' for item 1");
    r = rt::read_from("1.2.3", "(F5.0)", x);
    EXPECT_EQ(r.message, "Bad real number '1.2.3' for item 1");
    r = rt::read_from("  q", "(L3)", l);
    EXPECT_EQ(r.message, "Bad logical '  q' for item 1");
    r = rt::read_from("99999999999", "(I11)", n);
    EXPECT_EQ(r.message, "Integer '99999999999' too large for item 1");
    r = rt::read_from("1e999", "(F5.0)", x);
    EXPECT_EQ(r.iostat, rt::iostat_value_error);
}

TEST(FormatErrors, UnitsThatAreNotOpenOrOutOfRange) {
    rt::IoResult r = rt::write(77, "(I5)", 1);
    EXPECT_EQ(r.iostat, rt::iostat_unit_error);
    EXPECT_EQ(r.message, "Unit 77 is not open");
    int n = 0;
    EXPECT_EQ(rt::read(77, "(I5)", n).message, "Unit 77 is not open");
    EXPECT_EQ(rt::read_list(77, n).message, "Unit 77 is not open");
    EXPECT_EQ(rt::write_list(77, n).message, "Unit 77 is not open");
    EXPECT_EQ(rt::write(0, "(I5)", 1).message, "Unit 0 is out of range (1 to 499)");
    EXPECT_EQ(rt::write(500, "(I5)", 1).message, "Unit 500 is out of range (1 to 499)");
    EXPECT_EQ(rt::write(-3, "(I5)", 1).iostat, rt::iostat_unit_error);
    // A bad format is reported before the unit.
    EXPECT_EQ(rt::write(77, "(Q5)", 1).iostat, rt::iostat_format_error);
}

TEST(FormatErrors, QuotedTextCannotBeRead) {
    int a = 0, b = 0;
    EXPECT_EQ(rt::read_from("12xy34", "(I3,'ab',I2)", a, b).iostat, rt::iostat_format_error);
}

TEST(FormatErrors, ReadingPastTheLastInternalRecordIsAnEndOfFile) {
    int a = 0, b = 0;
    rt::IoResult r = rt::read_from("12", "(I2,/,I2)", a, b);
    EXPECT_TRUE(r.end_of_file());
    EXPECT_EQ(a, 12);
}

}  // namespace

namespace {

// Random formats and records built from the characters formats are made of: whatever
// comes, the engine answers with a result or an error with a message.
TEST(FormatErrors, RandomFormatsAndRecordsNeverBreakTheEngine) {
    const std::string alphabet = "()(),,,IFEDGALXTPSBNZHQ0123456789.'/:+- ";
    const std::string digits = "0123456789 .+-eEdDtTfF,*/'";
    unsigned seed = 12345u;
    auto next = [&seed](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 8) % n);
    };
    int ok = 0;
    for (int k = 0; k < 20000; ++k) {
        std::string fmt = "(";
        std::size_t len = 1 + next(14);
        for (std::size_t i = 0; i < len; ++i) fmt += alphabet[next(alphabet.size())];
        if (next(3)) fmt += ')';
        std::string rec;
        for (std::size_t i = 0, n = next(20); i < n; ++i) rec += digits[next(digits.size())];
        std::string out;
        rt::IoResult w = rt::format_to(out, fmt, 1.5, -7, "text", true, 2.5f, 1e300);
        if (!w.ok()) {
            EXPECT_FALSE(w.message.empty()) << fmt;
        }
        if (w.iostat != rt::iostat_format_error) ++ok;
        int i = 0;
        double x = 0;
        float f = 0;
        bool l = false;
        std::string s;
        rt::IoResult r = rt::read_from(rec, fmt, i, x, f, l, s);
        if (r.error()) {
            EXPECT_FALSE(r.message.empty()) << fmt;
        }
        r = rt::read_list_from(rec, i, x, s, l);
        if (r.error()) {
            EXPECT_FALSE(r.message.empty()) << rec;
        }
        EXPECT_LE(w.message.size(), 150u);
    }
    EXPECT_GT(ok, 100);  // some of them are good formats
}

TEST(FormatErrors, HugeWidthsAndCountsStayBounded) {
    std::string out;
    EXPECT_TRUE(rt::format_to(out, "(F1000.990)", 1.0).ok());
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_TRUE(rt::format_to(out, "(E2000.1990)", 1.0).ok());
    EXPECT_EQ(out.size(), 2000u);
    EXPECT_TRUE(rt::format_to(out, "(I5000)", 1).ok());
    EXPECT_EQ(out.size(), 5000u);
    EXPECT_TRUE(rt::check_format("(99999999999I5)").error());
    double x = 0;
    EXPECT_TRUE(rt::read_from(std::string(5000, '1'), "(F5000.0)", x).error() || x > 1e300);
}

}  // namespace

// Reversion repeats a pass once per value: the steps of one statement are bounded, so
// that a pass of 777777 slashes is not run fourteen times over (ten million records).
TEST(FormatErrors, TheWorkOfOneStatementIsBounded) {
    const std::vector<double> v(14, 1.5);
    std::string out;
    const rt::IoResult r = rt::format_to(out, "(777777/,F10.08)", v);
    EXPECT_EQ(r.iostat, rt::iostat_format_error);
    EXPECT_NE(r.message.find("steps for 14 values"), std::string::npos) << r.message;
    // One pass of the same format and ordinary reversion over many values still run.
    std::string one;
    EXPECT_TRUE(rt::format_to(one, "(777777/,F10.08)", 1.5).ok());
    std::string many;
    const std::vector<double> w(100000, 0.25);
    EXPECT_TRUE(rt::format_to(many, "(1X,10F6.2,/)", w).ok());
}
