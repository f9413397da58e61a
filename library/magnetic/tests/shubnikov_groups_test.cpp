// Shubnikov groups from primed symbols, against the database, and their listing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "magnetic/magnetic_groups.h"
#include "magnetic/shubnikov_groups.h"
#include "spacegroups/symmetry_symbols.h"
#include "text/fixed_text.h"
#include "runtime/channels.h"
#include "test_support/channel_capture.h"

using namespace odx;

namespace {

using Key = std::tuple<Mat3i, int, int, int, int>;
// Turns a translation into whole 48ths from 0 to 47, so that float noise and whole-cell shifts
// don't make equal operators differ. For example 1/3 gives 16, and -0.25 gives -12, which becomes
// 36, the same as 0.75. The final addition is needed because % keeps the sign of a negative
// operand.
int in48(float t) {
    int v = static_cast<int>(std::lround(48.0f * t)) % 48;
    return v < 0 ? v + 48 : v;
}

}  // namespace

// Builds each group twice, from the spaced symbol and from the database, and compares the
// operators with their signs. Rotations and translations must agree too, so both sources have to
// use the same setting and origin.
TEST(ShubnikovGroups, SignsAreThoseOfTheDatabaseGroup) {
    struct Case {
        std::string symbol, bns;
    } cases[] = {
        {"P n' m a'", "Pn'ma'"},     {"P 21' 21' 21", "P2_1'2_1'2_1"}, {"P 4'/m m' m", "P4'/mm'm"},
        {"F m' -3' m", "Fm'-3'm"},   {"P -1'", "P-1'"},                {"P 6' m' m", "P6'm'm"},
        {"C 2'/c", "C2'/c"},         {"P 4/m' b' m'", "P4/m'b'm'"},    {"P n m a", "Pnma"},
        {"R -3' c", "R-3'c"},        {"P -6' m 2'", "P-6'm2'"},   {"P -3 1 m'", "P-31m'"},
        {"I a' -3' d", "Ia'-3'd"},   {"P 42'/n b c'", "P4_2'/nbc'"},  {"C m' c' a", "Cm'c'a"},        {"I 41'/a m' d", "I4_1'/am'd"},   {"P 63/m' m' c'", "P6_3/m'm'c'"},
        // Axes and planes by their direction, not by their text: the first in-plane 2 of
        // P622 lies along a-b, no mirror of P3m1 is free of "x", no glide of Fd-3m holds
        // "x,y,0".
        {"P 6' 2' 2", "P6'2'2"},     {"P 3 m' 1", "P3m'1"},            {"F d' -3' m", "Fd'-3'm"},
        {"P 6' m m'", "P6'mm'"},     {"P -6' 2 m'", "P-6'2m'"},
    };
    for (const auto& c : cases) {
        Shubnikov_Group_Record r;
        Magnetic_Symmetry_Type ms;
        // A marker value: finding the default name afterwards shows that the call resets the
        // record it is given.
        ms.Model_Name = "x";
        Shubnikov_Group_From_Symbol(c.symbol, r, ms);
        EXPECT_EQ(ms.Model_Name, "Unnamed Model");
        // Stops before the comparison if no group was built, since the operator loop would then
        // add nothing.
        ASSERT_GT(r.Space_Group.Multip, 0) << c.symbol;
        Magnetic_Space_Group_Type db;
        Magnetic_Space_Group_From_Database(c.bns, "", db, std::nullopt, std::nullopt, true);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << c.bns;
        std::set<Key> a, b;
        for (int i = 0; i < r.Space_Group.Multip; ++i) {
            const auto& o = r.Space_Group.SymOp[static_cast<std::size_t>(i)];
            // The sign is part of the key, so an operator with the right rotation and translation
            // but the wrong sign counts as a mismatch.
            a.insert({o.Rot, in48(o.Tr[0]), in48(o.Tr[1]), in48(o.Tr[2]), r.Time_Reversal_Signs[static_cast<std::size_t>(i)]});
        }
        for (int i = 0; i < db.Multip; ++i) {
            const auto& o = db.Operators[static_cast<std::size_t>(i)];
            // The database sign is rounded to an integer to give it the same type as the sign on
            // the other side.
            b.insert({o.Rot, in48(o.Tr[0]), in48(o.Tr[1]), in48(o.Tr[2]),
                      static_cast<int>(std::lround(db.Magnetic_Operators[static_cast<std::size_t>(i)].Time_Reversal))});
        }
        // Sets are compared because the two sources may list their operators in different orders.
        EXPECT_EQ(a, b) << c.symbol;
    }
}

// The signs form a group: with 4+ primed its cube 4- is primed and its square 2 not, and a
// primed inversion primes the centred inversion too.
TEST(ShubnikovGroups, SignsOfPowersAndProductsOfThePrimedOperators) {
    // In the C-centred cases the inversion at 1/4,1/4,0 is the one at the origin combined with the
    // translation (1/2,1/2,0). Its sign is therefore -1 * 1 = -1, while the bare translation keeps
    // 1.
    struct Case {
        const char* symbol;
        const char* op;  // operator symbol, as written from its text
        int sign;
    } cases[] = {
        {"P 4'", "4+ 0,0,z", -1}, {"P 4'", "4- 0,0,z", -1}, {"P 4'", "2 0,0,z", 1},
        {"C -1'", "-1 0,0,0", -1}, {"C -1'", "-1 1/4,1/4,0", -1}, {"C -1'", "t (1/2,1/2,0)", 1},
    };
    for (const Case& c : cases) {
        Shubnikov_Group_Record r;
        Magnetic_Symmetry_Type ms;
        Shubnikov_Group_From_Symbol(c.symbol, r, ms);
        // Stays -1 if no operator has the wanted symbol; the assertion after the loop then ends
        // the test before it can be used as an index.
        int found = -1;
        for (int i = 0; i < r.Space_Group.Multip; ++i) {
            std::string s;
            Symmetry_Symbol_From_Text(r.Space_Group.SymopSymb[static_cast<std::size_t>(i)], s, 100);
            // Surrounding blanks are removed first, as the comparison is exact.
            if (ftext::trimmed(s) == c.op) found = i;
        }
        ASSERT_GE(found, 0) << c.symbol << " " << c.op;
        EXPECT_EQ(r.Time_Reversal_Signs[static_cast<std::size_t>(found)], c.sign) << c.symbol << " " << c.op;
    }
}

TEST(ShubnikovGroups, SymbolTextAndListing) {
    Shubnikov_Group_Record r;
    Magnetic_Symmetry_Type ms;
    Shubnikov_Group_From_Symbol("  P N' M A'", r, ms);
    // Leading blanks are dropped and the letters after the lattice letter are put in lower case,
    // with the primes kept in place.
    EXPECT_EQ(r.Shubnikov_Symbol_Text, "P n' m a'");
    const auto l = odx_test::capture([&](int u) { Write_Shubnikov_Group_Info(r, u); }, "shubnikov.txt", 81);
    // Guards the fixed line indices used below.
    ASSERT_GT(l.size(), 30u);
    EXPECT_EQ(l[2], "        Information on Space Group: ");
    EXPECT_EQ(l[5], " =>       Shubnikov Symbol: P n' m a'                     ");
    EXPECT_EQ(l[6], " =>  Number of Space group:  62");
    auto c = std::find(l.begin(), l.end(), " => Centring vectors:  0");
    ASSERT_NE(c, l.end());
    // Without centring vectors the listing still holds one line of 100 blanks where they would
    // stand.
    EXPECT_EQ(c[1], std::string(100, ' '));
    int symm = 0;
    for (const auto& s : l)
        if (s.rfind(" => SYMM(", 0) == 0) {
            ++symm;
            // The symbol column starts at 49 whatever the length of the operator text before it.
            EXPECT_EQ(s.substr(49, 8), "Symbol: ");
        }
    // The lattice is primitive, so the eight lines are the eight operators of the point group mmm.
    EXPECT_EQ(symm, 8);
}

// A lattice part with a subscript builds the group of its bare letter and keeps
// the symbol whole; a face-centred group lists its three centring vectors on
// two lines, two to a line.
TEST(ShubnikovGroups, SubscriptedLatticeAndFaceCentredListing) {
    Shubnikov_Group_Record r;
    Magnetic_Symmetry_Type ms;
    Shubnikov_Group_From_Symbol("C_c 2/c", r, ms);
    EXPECT_EQ(r.Shubnikov_Symbol_Text, "C_c 2/c");
    EXPECT_EQ(r.Space_Group.NumSpg, 15);
    // Four operators of 2/m times two lattice points of C give 8.
    EXPECT_EQ(r.Space_Group.Multip, 8);
    // The symbol has no prime, so no sign is reversed; the subscript alone does not change one.
    for (int i = 0; i < r.Space_Group.Multip; ++i) EXPECT_EQ(r.Time_Reversal_Signs[static_cast<std::size_t>(i)], 1);
    // Both records are used again on purpose: the listing below has to show the F group with
    // nothing left over from the C group.
    Shubnikov_Group_From_Symbol("F m' -3' m", r, ms);
    const auto l = odx_test::capture([&](int u) { Write_Shubnikov_Group_Info(r, u); }, "shubnikov_f.txt", 87);
    auto c = std::find(l.begin(), l.end(), " => Centring vectors:  3");
    ASSERT_NE(c, l.end());
    // Checked before the cuts at column 50, because substr throws when the start lies beyond the
    // end of the string.
    ASSERT_EQ(c[1].size(), 100u);
    EXPECT_EQ(c[1].substr(0, 9), " => Latt(");
    EXPECT_EQ(c[1].substr(50, 13), " => Latt( 2):");
    EXPECT_EQ(c[2].substr(0, 13), " => Latt( 3):");
    // Three vectors in pairs leave the right half of the second line empty, and it is filled with
    // blanks to the full width.
    EXPECT_EQ(c[2].substr(50), std::string(50, ' '));
    EXPECT_EQ(c[3], "");
    EXPECT_EQ(c[4], " => List of all Symmetry Operators and Symmetry Symbols");
    int symm = 0;
    for (const auto& s : l) symm += s.rfind(" => SYMM(", 0) == 0;
    // The centring is multiplied out in the list: 48 operators of m-3m times 4 lattice points of F
    // make 192.
    EXPECT_EQ(symm, 192);
}
