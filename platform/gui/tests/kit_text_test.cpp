// The kit's blank trims: only the blank counts, the inside of a text is kept.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gui/core/kit_text.h"

namespace gui {
namespace {

TEST(KitText, TrimsCutOnlyBlanksAtTheirEnds) {
    struct Case {
        std::string_view in, left, both;
    };
    const Case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  *.cif ", "*.cif ", "*.cif"},
        {"a b", "a b", "a b"},
        {" \t1.5\t ", "\t1.5\t ", "\t1.5\t"},  // a tab is no blank
        {"12\r", "12\r", "12\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ktext::skip_blanks(c.in), c.left) << '"' << c.in << '"';
        EXPECT_EQ(ktext::adjustl(c.in), std::string(c.both)) << '"' << c.in << '"';
    }
}

}  // namespace
}  // namespace gui
