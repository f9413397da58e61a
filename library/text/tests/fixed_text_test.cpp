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
