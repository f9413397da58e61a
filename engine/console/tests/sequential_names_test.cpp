/*
 * Compares the text Numbered_Name returns for pairs of number and width with a fixed table.
 */
#include "console/console_sequential.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(SequentialNamesTest, NumbersArePlainOrZeroPadded) {
    struct Case {
        int number, width;
        const char* text;
    };
    // With width 0, positive numbers come bare but 0 and -3 are right-aligned in nine columns;
    // 1234 overflows width 3 and gives asterisks.
    const Case cases[] = {
        {1, 0, "1"},          {120, 0, "120"},     {999999999, 0, "999999999"},
        {0, 0, "        0"},  {-3, 0, "       -3"}, {7, 3, "007"},
        {120, 3, "120"},      {1234, 3, "***"},    {5, 8, "00000005"},
    };
    for (const Case& c : cases) EXPECT_EQ(Numbered_Name(c.number, c.width), c.text) << c.number << "/" << c.width;
}

}  // namespace
}  // namespace korvane
