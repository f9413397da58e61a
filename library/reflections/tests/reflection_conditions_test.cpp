/*
 * Checks the listing of reflection conditions by capturing what is written to an output channel
 * and reading back the row numbers of the conditions found. Exact row lists are compared for some
 * groups, and only selected rows for others. The last test compares the text variant, which fills
 * a caller's vector, with the channel output line by line.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "test_support/channel_capture.h"
#include "reflections/reflection_conditions.h"
#include "spacegroups/set_spacegroup.h"

using namespace odx;

namespace {

// Uses a non-fatal check because the fatal form cannot appear in a function that returns a value.
Space_Group_Type group(const char* s) {
    Space_Group_Type g;
    Set_SpaceGroup(s, g);
    EXPECT_FALSE(Symmetry_Error_Flag) << s;
    return g;
}

// Row numbers of the condition lines of a listing.
std::vector<int> rows_of(const std::vector<std::string>& lines) {
    // The prefix is six characters long and the number fills the next two; in "     # 1:" the
    // field is " 1", which stoi reads as 1.
    std::vector<int> r;
    for (const std::string& l : lines)
        if (l.rfind("     #", 0) == 0) r.push_back(std::stoi(l.substr(6, 2)));
    return r;
}

std::vector<std::string> listing(const Space_Group_Type& g) {
    return odx_test::capture([&](int u) { Reflection_Conditions(g, u); }, "reflection_conditions_listing.txt");
}

}  // namespace

TEST(ReflectionConditions, TriclinicHasNone) {
    const auto lines = listing(group("P 1"));
    EXPECT_TRUE(rows_of(lines).empty());
    // The headings and the three "no condition" lines are written even when nothing is found, so
    // the length is fixed at 15.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], " ");
    EXPECT_EQ(lines[1], "  >>> Integral reflections conditions for centred lattices:");
    EXPECT_EQ(lines[2], " " + std::string(58, '-'));
    EXPECT_EQ(lines[4], "      =====>>> no general reflection condition");
    EXPECT_EQ(lines[6], "  >>> Zonal reflections conditions for glide planes:");
    EXPECT_EQ(lines[9], "      =====>>> no zonal reflection condition");
    EXPECT_EQ(lines[14], "      =====>>> no serial reflection condition");
}

TEST(ReflectionConditions, CentredMonoclinicGlide) {
    const auto lines = listing(group("C 1 2/c 1"));
    EXPECT_EQ(rows_of(lines), (std::vector<int>{1, 7, 11, 12, 13, 17, 40, 44, 48}));
    // Channel lines keep their trailing padding, so the 40 blanks are part of the match.
    const std::string expected =
        "     # 1: " + std::string("(h k l)    h+k=2n : xy0 centred face (C)") + std::string(40, ' ');
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
}

TEST(ReflectionConditions, ScrewAxesAndPairs) {
    // Only screw axes contribute here, so the complete row lists can be compared.
    EXPECT_EQ(rows_of(listing(group("P 41"))), (std::vector<int>{49, 50, 51}));
    EXPECT_EQ(rows_of(listing(group("P 61"))), (std::vector<int>{52, 53, 54, 55, 56, 57, 58}));
    EXPECT_EQ(rows_of(listing(group("P 31"))), (std::vector<int>{53, 54}));
    const auto cubic = rows_of(listing(group("P 42 3 2")));
    EXPECT_TRUE(std::find(cubic.begin(), cubic.end(), 40) != cubic.end());
    EXPECT_TRUE(std::find(cubic.begin(), cubic.end(), 41) != cubic.end());
    const auto p4cc = rows_of(listing(group("P 4 c c")));
    EXPECT_TRUE(std::find(p4cc.begin(), p4cc.end(), 25) != p4cc.end());
    EXPECT_TRUE(std::find(p4cc.begin(), p4cc.end(), 28) != p4cc.end());
    const auto fd3m = rows_of(listing(group("F d -3 m")));
    for (int r : {1, 2, 3, 5, 10, 14, 18}) EXPECT_TRUE(std::find(fd3m.begin(), fd3m.end(), r) != fd3m.end()) << r;
    EXPECT_EQ(rows_of(listing(group("R -3 c"))).front(), 6);
}

TEST(ReflectionConditions, TextVariantAndSilentRun) {
    const Space_Group_Type g = group("C 1 2/c 1");
    Reflection_Conditions(g);  // nothing written
    EXPECT_TRUE(Reflection_Condition_Table_Filled);
    EXPECT_EQ(Reflection_Condition_Table[24], Reflection_Condition_Table[27]);
    // Filling the vector with junk shows that the line after the last one written is cleared.
    std::vector<std::string> lines(100, "junk");
    int n = 0;
    Reflection_Conditions_Text(g, n, lines);
    const auto channel = listing(g);
    ASSERT_EQ(static_cast<std::size_t>(n), channel.size());
    for (int i = 0; i < n; ++i) {
        // The text variant drops trailing blanks, so the channel line is trimmed before comparing.
        std::string c = channel[i];
        while (!c.empty() && c.back() == ' ') c.pop_back();
        EXPECT_EQ(lines[i], c);
    }
    EXPECT_EQ(lines[n], "");
    // A vector too short for the listing limits the count to its size.
    std::vector<std::string> few(5);
    Reflection_Conditions_Text(g, n, few);
    EXPECT_EQ(n, 5);
}
