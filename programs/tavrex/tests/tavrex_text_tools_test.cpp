// Text surgery on fixed-length fields, the value tests and the file check of the calculator.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "test_support/text_files.h"

using namespace tavrex;

namespace {

// A field of 16 characters, as the callers' texts are padded.
std::string field(const std::string& s, std::size_t n = 16) { return s + std::string(n - s.size(), ' '); }

}  // namespace

TEST(TextTools, RemoveSubstring) {
    struct Case {
        std::string input, substring, expected;
    };
    const std::vector<Case> cases = {
        {"aabb", "ab", ""},         // the second occurrence forms once the first is gone
        {"a b  c", " ", "abc"},     // a blank packs the words together
        {"'3I4'", "'", "3I4"},
        {"abcab  c", "b  ", "abca  c"},  // found at its length, its trimmed length goes
        {"xyz", "q", "xyz"},
    };
    // Both sides are padded by field() to 16 characters, so the comparison also checks that the
    // result keeps the length of its input. A case text may not exceed 16 characters, since
    // field() subtracts its size from the width in unsigned arithmetic.
    for (const auto& c : cases) {
        // The substring goes in unpadded, because its trailing blanks take part in the search: "b
        // " is not the same request as "b".
        const std::string r = remove_substring(field(c.input), c.substring);
        EXPECT_EQ(r, field(c.expected)) << c.input << " less " << c.substring;
    }
}

TEST(TextTools, BlankIfContains) {
    // A hit blanks the whole text but keeps its length: seven characters in, seven blanks out, not
    // an empty string.
    EXPECT_EQ(blank_if_contains("abc.gif", ".gif"), std::string(7, ' '));
    EXPECT_EQ(blank_if_contains("abc.png", ".gif"), "abc.png");
}

TEST(TextTools, ReplaceString) {
    struct Case {
        std::string input, search, replacement, expected;
    };
    // Replacements may lengthen the text as long as the field has room: "a_b_c" grows from 5 to 7
    // characters and the padding shrinks by 2.
    const std::vector<Case> cases = {
        {"R -3 2::R", "::R", ":R", "R -3 2:R"},
        {"a_b_c", "_", "\\_", "a\\_b\\_c"},   // shared character: two passes
        {"banana", "a", "b", "bbnbnb"},       // no shared character: one pass
        {"a/b", "/", "//", "a//b"},           // the marker is "!" since the input holds "/"
        {"a\\b", "\\", "\\bs ", "a\\bs b"},   // the trailing blank of the replacement is kept
        {"1,2,3", ",", " ", "1 2 3"},
        {"&lt;x", "&lt;", " < ", " < x"},
        {"<H2>T</H2>", "<H2>", "*** ", "*** T</H2>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replace_string(field(c.input), c.search, c.replacement), field(c.expected)) << c.input;
}

TEST(TextTools, ReplaceStringCutsToTheField) {
    // Without padding the field is just 3 characters wide. The full result would be a, backslash,
    // underscore, b, so the last character falls off.
    EXPECT_EQ(replace_string("a_b", "_", "\\_"), "a\\_");
    EXPECT_EQ(replace_string("a!b/c", "b", "bb"), "a!bb/");  // neither marker free: still ends
}

TEST(TextTools, ReplaceStringTmpRenamesCoordinates) {
    std::string s = field("x,y,z");
    // The order matters: x goes first because the later replacements "x2" and "x3" bring in new x
    // characters. Replacing x last would turn "x2" into "x12".
    s = replace_string_tmp(s, "x", "x1");
    s = replace_string_tmp(s, "y", "x2");
    s = replace_string_tmp(s, "z", "x3");
    EXPECT_EQ(s, field("x1,x2,x3"));
    EXPECT_EQ(replace_string_tmp(field("-x+1/2"), "x", "x1"), field("-x1+1/2"));
}

TEST(TextTools, ReplaceStringSimple) {
    // The width of 48 is needed here, as the expected text takes 43 characters (three groups of
    // 13, two blanks between them and "P "); the default of 16 could not hold it.
    EXPECT_EQ(replace_string_simple(field("P 21 21 21", 48), "21", "2<sub>1</sub>"),
              field("P 2<sub>1</sub> 2<sub>1</sub> 2<sub>1</sub>", 48));
    EXPECT_EQ(replace_string_simple(field("x-1/3"), "-1/3", "+1/3"), field("x+1/3"));
    // A replacement holding the search (which callers avoid) still ends.
    EXPECT_EQ(replace_string_simple(field("aa"), "a", "aa"), field("aaaa"));
}

TEST(TextTools, AlphaNumericClasses) {
    struct Case {
        char c;
        bool alpha, numeric;
    };
    // Punctuation found in symbols and operators counts as alpha, while the point and the minus
    // sign count as numeric. The plus sign, the blank, the equals sign and the quote belong to
    // neither class, and no case belongs to both.
    const std::vector<Case> cases = {{'a', true, false}, {'Z', true, false}, {',', true, false},
                                     {'\\', true, false}, {'/', true, false}, {')', true, false},
                                     {'7', false, true},  {'.', false, true}, {'-', false, true},
                                     {'+', false, false}, {' ', false, false}, {'=', false, false},
                                     {'\'', false, false}};
    for (const auto& c : cases) {
        // The flags start as the opposite of what is expected, so an output that the function
        // leaves unset fails the test.
        bool alpha = !c.alpha, numeric = !c.numeric;
        test_alpha_numeric(c.c, alpha, numeric);
        EXPECT_EQ(alpha, c.alpha) << c.c;
        EXPECT_EQ(numeric, c.numeric) << c.c;
    }
}

TEST(TextTools, ValueTests) {
    EXPECT_FALSE(test_multiple(7, 2));
    EXPECT_TRUE(test_multiple(-4, 2));
    EXPECT_TRUE(test_multiple(0, 5));
    // The two word tests are not mirror images: "No" is not accepted as a no, although "Yes" is
    // accepted as a yes below.
    EXPECT_FALSE(is_no_value("No"));
    EXPECT_TRUE(is_no_value("no"));
    EXPECT_TRUE(is_no_value("0"));
    EXPECT_TRUE(is_yes_value("Yes"));
    EXPECT_TRUE(is_yes_value("yes"));
    EXPECT_TRUE(is_yes_value("1"));
    EXPECT_FALSE(is_yes_value(""));
    // Zero counts as positive in both sign functions, so the result is 1 or -1 and never 0.
    EXPECT_EQ(sign_of(0.0f), 1.0f);
    EXPECT_EQ(sign_of(-0.5f), -1.0f);
    EXPECT_EQ(sign_of_integer(-3), -1.0f);
    EXPECT_EQ(sign_of_integer(0), 1.0f);
}

TEST(TextTools, FileExistReportsOnlyForOut) {
    rt::open_write(log_unit, "text_tools.log");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // its existence is tested.
    std::ofstream("here.txt") << "x\n";
    bool exists = false;
    test_file_exist("here.txt   ", exists, "out");
    EXPECT_TRUE(exists);
    // The flag is still true from the call before, so this also shows that a missing file resets
    // it, here without a message.
    test_file_exist("missing.txt", exists, "in");
    EXPECT_FALSE(exists);
    test_file_exist("missing.txt", exists, "out");
    EXPECT_FALSE(exists);
    test_file_exist("missing.gif", exists, "output");
    // The log is closed before it is read back, so that buffered lines have reached the disk.
    rt::close(log_unit);
    // A report takes two lines, a blank one and the message. Two of the calls report, "out" and
    // "output" alike, and the "in" call adds nothing between them.
    const std::vector<std::string> expected = {"   ", "   >>> missing.txt does not exist !", "   ",
                                               "   >>> missing.gif does not exist !"};
    EXPECT_EQ(odx_test::file_lines("text_tools.log"), expected);
}
