/*
 * Checks that arrays of texts read as empty before anything is written, keep what is written, and
 * copy, compare and assign like ordinary vectors of strings. Each array is released with the same
 * element width it was allocated with.
 */
#include "state/dynamic_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/refinement_arrays.h"

namespace korvane {
namespace {

TEST(TextStorage, ReadsAsEmptyTextsUntilWrittenAndKeepsWhatIsWritten) {
    Dyn_Array<std::string> a;
    ASSERT_TRUE(Allocate_Array(a, 60, 5000, 2));
    const auto& read = a;
    EXPECT_EQ(read.size(), 10000u);
    EXPECT_EQ(read(4999, 1), "");
    a(17, 1) = "  12.5  3.1";
    EXPECT_EQ(read(17, 1), "  12.5  3.1");
    EXPECT_EQ(read(18, 1), "");
    const std::vector<std::string> copy = a.data;
    ASSERT_EQ(copy.size(), 10000u);
    // The first index runs fastest: element (17, 1) of 5000 rows lies at 17 + 5000 x 1 = 5017.
    EXPECT_EQ(copy[5017], "  12.5  3.1");
    EXPECT_TRUE(a.data == copy);
    std::vector<std::string> other(10000);
    EXPECT_FALSE(a.data == other);
    a.data = other;
    EXPECT_EQ(read(17, 1), "");
    Release_Array(a, 60);
    EXPECT_EQ(a.size(), 0u);
}

TEST(TextStorage, AnUnwrittenArrayCopiesAsEmptyTexts) {
    Dyn_Array<std::string> a;
    ASSERT_TRUE(Allocate_Array(a, 20, 3));
    const std::vector<std::string> copy = a.data;
    EXPECT_EQ(copy, std::vector<std::string>(3));
    int n = 0;
    for (const std::string& s : a.data) n += s.empty();
    EXPECT_EQ(n, 3);
    Release_Array(a, 20);
}

}  // namespace
}  // namespace korvane
