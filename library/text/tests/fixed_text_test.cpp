#include "text/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace odx;

namespace {

struct Field_Case {
    const char* text;
    std::size_t width;
    const char* padded;  // pad: cut or blank-filled to the width
    const char* fitted;  // fit: cut to the width, trailing blanks dropped
};

}  // namespace

TEST(FixedText, PadAndFitGiveTheFieldOfTheWidth) {
    const Field_Case cases[] = {
        {"Fe1", 5, "Fe1  ", "Fe1"},
        {"Fe1", 3, "Fe1", "Fe1"},
        {"Fe12345", 3, "Fe1", "Fe1"},
        {"", 2, "  ", ""},
        {"ab  ", 3, "ab ", "ab"},
        {"  a", 4, "  a ", "  a"},  // leading blanks belong to the text
        {"abc", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' width " + std::to_string(c.width));
        EXPECT_EQ(ftext::pad(c.text, c.width), c.padded);
        EXPECT_EQ(ftext::fit(c.text, c.width), c.fitted);
    }
}

TEST(FixedText, TrimmedDropsOnlyTrailingBlanks) {
    EXPECT_EQ(ftext::trimmed("  O1  "), "  O1");
    EXPECT_EQ(ftext::trimmed("    "), "");
    EXPECT_EQ(ftext::trimmed("a\t"), "a\t");  // only the blank counts
}

// The free-form trims cut only the characters of their set, and only at the ends: the
// blanks and tabs of a scattering-table species, the carriage return of a line written
// on another system.
TEST(FixedText, StripCutsTheCharactersOfItsSetAtTheEndsOnly) {
    struct Case {
        const char* text;
        const char* set;
        const char* right;
        const char* left;
        const char* both;
    };
    const Case cases[] = {
        {" \tFe3+ \t", " \t", " \tFe3+", "Fe3+ \t", "Fe3+"},
        {"TITLE  x \r", " \r", "TITLE  x", "TITLE  x \r", "TITLE  x"},
        {"a\tb", " \t", "a\tb", "a\tb", "a\tb"},  // inside the text nothing is cut
        {"a\r\n", " ", "a\r\n", "a\r\n", "a\r\n"},  // outside the set nothing is cut
        {" \t \r", " \t\r", "", "", ""},
        {"", " ", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(ftext::strip_right(c.text, c.set), c.right);
        EXPECT_EQ(ftext::strip_left(c.text, c.set), c.left);
        EXPECT_EQ(ftext::strip(c.text, c.set), c.both);
    }
    // The view stays within the text it was given.
    const std::string s = "  x  ";
    EXPECT_EQ(ftext::strip(s, " ").data(), s.data() + 2);
}
