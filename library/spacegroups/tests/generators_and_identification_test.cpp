// Groups from generators ("GEN", "FIX", "ITC") and their identification.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "spacegroups/space_groups.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {
// A set makes the comparison independent of operator order. Multip must not exceed the number of
// texts, since it bounds the iterator range.
std::set<std::string> op_set(const Space_Group_Type& g) {
    return std::set<std::string>(g.SymopSymb.begin(), g.SymopSymb.begin() + g.Multip);
}
}  // namespace

// Every row: its operators, shuffled, with the inversion and the centring
// among them, rebuild the group and identify the first row with that group.
TEST(SpaceGroupFromGenerators, ShuffledOperatorListsFindTheFirstRowOfTheGroup) {
    Fill_SpaceGroup_Settings_Table();
    // The fixed seed repeats the same shuffles on each run, so a failing row can be reproduced.
    std::mt19937 rng(12345);
    int rows = 0;
    for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size(); ++r) {
        // Taken by value, so the row stays valid whatever the constructions below do to the table.
        const auto row = SpaceGroup_Settings_Table[r];
        Space_Group_Type ref;
        Set_SpaceGroup(row.HM, ref);
        ASSERT_FALSE(Symmetry_Error_Flag);
        std::vector<std::string> texts(ref.SymopSymb.begin(), ref.SymopSymb.end());
        std::shuffle(texts.begin(), texts.end(), rng);
        Space_Group_Type g;
        // The list is the complete group, so most of the generators are redundant, and the
        // identity may stand anywhere. The mode is given in lower case on purpose.
        Set_SpaceGroup(" ", g, texts, static_cast<int>(texts.size()), "gen");
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        EXPECT_EQ(op_set(g), op_set(ref)) << row.HM;
        // the first row whose group has the same operators
        std::size_t first = r;
        // Only earlier rows are searched; if none matches, the row itself is the first. Rows of
        // another group number are skipped before the costly construction.
        for (std::size_t k = 0; k < r; ++k) {
            Space_Group_Type o;
            if (SpaceGroup_Settings_Table[k].NumSpg != row.NumSpg) continue;
            Set_SpaceGroup(SpaceGroup_Settings_Table[k].HM, o);
            if (op_set(o) == op_set(ref)) {
                first = k;
                break;
            }
        }
        // Settings_Row_Of_Group counts from 1, while first is an index from 0: index 0 is expected
        // as row 1.
        EXPECT_EQ(Settings_Row_Of_Group(g), static_cast<int>(first) + 1) << row.HM;
        EXPECT_EQ(g.NumSpg, row.NumSpg);
        // The Hall symbol is that of the first matching row, which may differ from the row the
        // operators came from. The fields compared with ref below must agree for both rows.
        EXPECT_EQ(g.Hall, SpaceGroup_Settings_Table[first].Hall);
        EXPECT_EQ(g.Centred, ref.Centred);
        EXPECT_EQ(g.NumOps, ref.NumOps);
        EXPECT_EQ(g.SPG_lat, ref.SPG_lat);
        EXPECT_EQ(g.Laue, ref.Laue);
        ++rows;
    }
    // Shows that the loop really covered the full table, as an empty one would pass without a
    // single check.
    EXPECT_EQ(rows, 612);
}

// Three generators close to 8 operators: 2 centring translations times 2 for the inversion times
// the 2 counted in NumOps.
TEST(SpaceGroupFromGenerators, FewGeneratorsBuildTheWholeGroup) {
    Space_Group_Type g;
    std::vector<std::string> gens{"x+1/2,y+1/2,z", "-x,y,-z+1/2", "-x,-y,-z"};
    Set_SpaceGroup(" ", g, gens, 3, "GEN");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(g.NumSpg, 15);
    EXPECT_EQ(g.SPG_Symb, "C 1 2/c 1");
    EXPECT_EQ(g.Multip, 8);
    EXPECT_EQ(g.NumOps, 2);
    EXPECT_EQ(g.Num_gen, 1);
    EXPECT_EQ(g.SymopSymb[1], "-x,y,-z+1/2");  // generators follow the identity
    EXPECT_EQ(g.CrystalSys, "Monoclinic");
    // "C 1 2/C 1" has no row of its own, so no orbits
    EXPECT_EQ(g.Wyckoff.Num_Orbit, 0);
}

TEST(SpaceGroupFromGenerators, UnidentifiedGroupsAreLabelledUnknown) {
    // P 4 with an extra centring (1/2,0,0): not a tabulated setting
    Space_Group_Type g;
    // The fourfold rotation carries (1/2,0,0) to (0,1/2,0), and their sum is (1/2,1/2,0). With the
    // zero vector that makes 4 translations, times 4 rotations the 16 operators expected below.
    std::vector<std::string> gens{"-y,x,z", "x+1/2,y,z"};
    Set_SpaceGroup(" ", g, gens, 2, "GEN");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(g.NumSpg, 0);
    EXPECT_EQ(g.SPG_Symb, "unknown");
    EXPECT_EQ(g.SG_setting, "Non-Conventional (user-given operators)");
    // The centring matches no standard letter and becomes "Z", but the point group is still found
    // from the rotations.
    EXPECT_EQ(g.SPG_lat, "Z");
    EXPECT_EQ(g.PG, "4");
    EXPECT_EQ(g.Multip, 16);  // four centring translations (0,0,0),(1/2,0,0),(0,1/2,0),(1/2,1/2,0)
}

// The error is not reset between these calls, so each construction has to replace the message of
// the one before.
TEST(SpaceGroupFromGenerators, Errors) {
    Space_Group_Type g;
    Set_SpaceGroup(" ", g, {}, 0, "GEN");
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Message, " Generators should be provided in GEN calling Set_SpaceGroup");
    Set_SpaceGroup(" ", g, {}, 0, "FIX");
    EXPECT_EQ(Symmetry_Error_Message, " Generators should be provided if FIX option is Used");
    // The first text is valid; the list fails at its second entry, and the message names the
    // offending character.
    Set_SpaceGroup(" ", g, {"-x,y,z", "x,y?,z"}, 2, "GEN");
    EXPECT_EQ(Symmetry_Error_Message, " Invalid character... ? in operator string");
    // Unlike 0.33333, which passes for 1/3 in the decimal test below, this translation is refused.
    Set_SpaceGroup(" ", g, {"x+0.1234,y,z"}, 1, "GEN");
    EXPECT_EQ(Symmetry_Error_Message, " Error in generators");
    // Applying it n times gives x+ny, which never returns to the identity, so the closure could
    // not end.
    Set_SpaceGroup(" ", g, {"x+y,y,z"}, 1, "GEN");  // integral, unimodular, of infinite order
    EXPECT_EQ(Symmetry_Error_Message, " Error in generators");
    // This matrix has determinant 2 and gets a message of its own.
    Set_SpaceGroup(" ", g, {"2x,y,z"}, 1, "GEN");
    EXPECT_EQ(Symmetry_Error_Message,
              "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
}

// The group is identified as number 14, yet the label stays as the caller wrote it. The 4
// operators split into 2 for NumOps and a factor 2 for the inversion, shown by Centred.
TEST(SetSpaceGroup, FixModeTakesTheListAsTheGroupAndKeepsTheLabel) {
    Space_Group_Type g;
    std::vector<std::string> ops{"x,y,z", "-x,-y,-z", "-x,y+1/2,-z+1/2", "x,-y+1/2,z+1/2"};
    Set_SpaceGroup("my P21/c", g, ops, 4, "fix");
    ASSERT_FALSE(Symmetry_Error_Flag);
    EXPECT_EQ(g.NumSpg, 14);
    EXPECT_EQ(g.SPG_Symb, "my P21/c");
    EXPECT_EQ(g.Centred, 2);
    EXPECT_EQ(g.NumOps, 2);
}

// Builds each number twice, from the generator table and from the settings table, and compares the
// operators as sets, because the two may list them in different orders.
TEST(SetSpaceGroup, ItcModeUsesTheGeneratorTable) {
    for (int n = 1; n <= 230; ++n) {
        Space_Group_Type a, b;
        Set_SpaceGroup(std::to_string(n), a, "ITC");
        ASSERT_FALSE(Symmetry_Error_Flag) << n << Symmetry_Error_Message;
        EXPECT_EQ(a.NumSpg, n);
        Set_SpaceGroup(std::to_string(n), b);
        // For these 24 numbers the sets must differ. An equal set would mean that one of the two
        // paths had changed its origin.
        if (n == 48 || n == 50 || n == 59 || n == 68 || n == 70 || n == 85 || n == 86 || n == 88 || n == 125 ||
            n == 126 || n == 129 || n == 130 || n == 133 || n == 134 || n == 137 || n == 138 || n == 141 ||
            n == 142 || n == 201 || n == 203 || n == 222 || n == 224 || n == 227 || n == 228)
            EXPECT_NE(op_set(a), op_set(b)) << n;  // origin choice 2 against the first setting
        else
            EXPECT_EQ(op_set(a), op_set(b)) << n;
    }
    Space_Group_Type g;
    // The mode also takes a symbol in place of a number, and its own name in lower case.
    Set_SpaceGroup("P 21/c", g, "itc");
    EXPECT_EQ(g.NumSpg, 14);
    Set_SpaceGroup("P 99/x", g, "ITC");
    EXPECT_TRUE(Symmetry_Error_Flag);
}

// One record goes through all these constructions, so a field left over from an earlier group
// would show in a later check.
TEST(SetSpaceGroup, SymbolsNumbersAndHallSymbols) {
    Space_Group_Type g;
    Set_SpaceGroup("p 21/c", g);
    EXPECT_EQ(g.NumSpg, 14);
    // The lower-case input comes back in the spelling of the table.
    EXPECT_EQ(g.SPG_Symb, "P 21/c");
    EXPECT_EQ(g.Hall, "-P 2ybc");
    EXPECT_EQ(g.Info, "b1");
    EXPECT_EQ(g.Laue, "2/m");
    EXPECT_EQ(g.PG, "2/m");
    EXPECT_EQ(g.CrystalSys, "Monoclinic");
    EXPECT_EQ(g.SPG_latsy, "mP");
    EXPECT_EQ(g.Centre, "Centric (-1 at origin)");
    EXPECT_EQ(g.Wyckoff.Num_Orbit, 4);
    EXPECT_FLOAT_EQ(g.R_Asym_Unit[1][1], 0.25f);

    Set_SpaceGroup("-p 2ybc", g);  // Hall symbol of the table, any case
    EXPECT_EQ(g.NumSpg, 14);
    Set_SpaceGroup("P 21 21 21", g);
    EXPECT_EQ(g.NumSpg, 19);
    EXPECT_EQ(g.Centre, "Acentric");
    // Leading blanks are skipped, and a number with several settings gives the first of them, here
    // the one marked ":1".
    Set_SpaceGroup("  227", g);
    EXPECT_EQ(g.SPG_Symb, "F d -3 m:1");
    EXPECT_EQ(g.Multip, 192);
    // At this origin the inversion is not a separate factor, so NumOps holds all 48 and 48 times 4
    // centring translations gives 192.
    EXPECT_EQ(g.Centred, 0);
    EXPECT_EQ(g.NumOps, 48);
    Set_SpaceGroup("R -3 m:R", g);
    // On rhombohedral axes the cell is primitive, so SPG_lat is "P" while SPG_latsy keeps "hR".
    // Without the suffix the hexagonal axes are taken, and 12 operators times 3 translations give
    // 36.
    EXPECT_EQ(g.SPG_lat, "P");
    EXPECT_EQ(g.SPG_latsy, "hR");
    EXPECT_EQ(g.Laue, "-3m R");
    EXPECT_FALSE(g.Hexa);
    Set_SpaceGroup("R -3 m", g);
    EXPECT_EQ(g.SPG_lat, "R");
    EXPECT_TRUE(g.Hexa);
    EXPECT_EQ(g.Multip, 36);
    // a Hall symbol outside the table: the group is identified
    Set_SpaceGroup("P 2yb (1 0 0)", g);
    ASSERT_FALSE(Symmetry_Error_Flag);
    // The Hall symbol stays as given and is not replaced by that of an identified row.
    EXPECT_EQ(g.Hall, "P 2yb (1 0 0)");
    EXPECT_EQ(g.Multip, 2);
    Set_SpaceGroup("-P 2ybc", g, "HAL");
    EXPECT_EQ(g.NumSpg, 14);
}

// Each symbol gets a new record, and all end in the same general message, whether they fail as a
// Hermann-Mauguin or as a Hall symbol, such as "P 2 (1 2)" with two shift values where three are
// needed.
TEST(SetSpaceGroup, BadSymbolsLeaveAnEmptyRecordAndTheMessage) {
    const char* bad[] = {"P 4/x m m", "Q 2 2 2", "?", "-P 7", "P 2 (1 2)", "P 2 2 2 2 2 2"};
    for (const char* s : bad) {
        Space_Group_Type g;
        Set_SpaceGroup(s, g);
        EXPECT_TRUE(Symmetry_Error_Flag) << s;
        EXPECT_EQ(Symmetry_Error_Message, " => the HM symbol or the number is incorrect") << s;
        EXPECT_EQ(g.NumSpg, 0);
        EXPECT_EQ(g.Multip, 0);
        EXPECT_TRUE(g.CrystalSys.empty());
    }
    Space_Group_Type g;
    // 231 and 0 lie just outside the range 1 to 230 on either side and have a message different
    // from that of a bad symbol.
    Set_SpaceGroup("231", g);
    EXPECT_EQ(Symmetry_Error_Message, " Number of Space Group out of limits");
    Set_SpaceGroup("0", g);
    EXPECT_EQ(Symmetry_Error_Message, " Number of Space Group out of limits");
    // A blank symbol is an error here, although it is accepted in "GEN" mode, where the operators
    // define the group.
    Set_SpaceGroup("   ", g);
    EXPECT_TRUE(Symmetry_Error_Flag);
}

// The source is rebuilt as another group after the assignment, so storage shared between the two
// would show as a changed b.
TEST(SetSpaceGroup, RecordCopiesAreIndependent) {
    Space_Group_Type a, b;
    Set_SpaceGroup("P m -3 m", a);
    b = a;
    Set_SpaceGroup("P 1", a);
    EXPECT_EQ(b.Multip, 48);
    EXPECT_EQ(b.SymOp.size(), 48u);
    EXPECT_TRUE(Equal_Space_Groups(b, b));
    EXPECT_FALSE(Equal_Space_Groups(a, b));
    Space_Group_Type empty;
    // An empty record equals nothing, not even itself.
    EXPECT_FALSE(Equal_Space_Groups(empty, empty));
}

TEST(LaueAndPointGroup, FromOperatorsMatchTheTableForEveryRow) {
    Fill_SpaceGroup_Settings_Table();
    for (const auto& row : SpaceGroup_Settings_Table) {
        Space_Group_Type g;
        Set_SpaceGroup(row.HM, g);
        std::string laue, pg;
        Laue_And_Point_Group_From_Operators(g, laue, pg);
        // The rows number Laue classes and point groups from 1, hence the shift by one into the
        // lists.
        EXPECT_EQ(laue, Laue_Class_List[row.Laue - 1]) << row.HM;
        EXPECT_EQ(pg, Point_Group_List[row.Pg - 1]) << row.HM;
    }
    Space_Group_Type empty;
    std::string laue, pg;
    Laue_And_Point_Group_From_Operators(empty, laue, pg);
    // An empty record has nothing to classify, and this is reported through the error message.
    EXPECT_EQ(Symmetry_Error_Message, " No symmetry operators are given");
}

// Trailing blanks are ignored, and the older forms "m3" and "m3m" are accepted beside the listed
// names.
TEST(LaueClassNumber, NamesAndOtherForms) {
    EXPECT_EQ(Laue_Class_Number("-1   "), 1);
    EXPECT_EQ(Laue_Class_Number("-3m R"), 7);
    EXPECT_EQ(Laue_Class_Number("-31m"), 10);
    EXPECT_EQ(Laue_Class_Number("m3"), 13);
    EXPECT_EQ(Laue_Class_Number("m3m"), 14);
    EXPECT_EQ(Laue_Class_Number("6/mmm"), 12);
    // Without its axis the name fits several entries, such as "-3m R" and "-31m", so it counts as
    // unknown and gives 0.
    EXPECT_EQ(Laue_Class_Number("-3m"), 0);
}

TEST(SetSpaceGroup, LatticeLettersAndLaueSymbolsOfCallers) {
    Space_Group_Type g;
    Set_SpaceGroup("C", g);  // a lattice letter alone: its centring translations
    ASSERT_FALSE(Symmetry_Error_Flag);
    // The two translations are (0,0,0) and (1/2,1/2,0); with the identity as the only rotation
    // they make 2 operators of group 1.
    EXPECT_EQ(g.NumLat, 2);
    EXPECT_EQ(g.Multip, 2);
    EXPECT_EQ(g.NumSpg, 1);
    Set_SpaceGroup("P m - 3 m", g);
    EXPECT_EQ(g.NumSpg, 221);
    // The short symbol is taken as the "-3m1" form, number 164, and not as the "-31m" one.
    Set_SpaceGroup("P -3 m", g);
    EXPECT_EQ(g.NumSpg, 164);
    EXPECT_EQ(g.Laue, "-3m1");
    Set_SpaceGroup("R -3 m", g);
    EXPECT_EQ(g.NumSpg, 166);
    // With an empty list, a zero count and an empty mode, the symbol alone decides the group.
    Set_SpaceGroup("-P 2ybc", g, {}, 0, "", "y");
    EXPECT_EQ(g.NumSpg, 14);
}

// Starts with both tables released, so the construction has to refill them before it can look up
// the symbol and its orbits.
TEST(SetSpaceGroup, RefillsReleasedTables) {
    Remove_SpaceGroup_Settings_Table();
    Remove_Wyckoff_Orbit_Table();
    Space_Group_Type g;
    Set_SpaceGroup("P 2", g);
    ASSERT_FALSE(Symmetry_Error_Flag);
    EXPECT_EQ(g.NumSpg, 3);
    EXPECT_EQ(g.Wyckoff.Num_Orbit, 4);
    EXPECT_EQ(SpaceGroup_Settings_Table.size(), 612u);
    // The generator path needs the settings table as well, to identify the group, and must refill
    // it by itself.
    Remove_SpaceGroup_Settings_Table();
    Set_SpaceGroup(" ", g, {"-x,y,-z"}, 1, "GEN");
    EXPECT_EQ(g.NumSpg, 3);
    EXPECT_EQ(g.SPG_Symb, "P 1 2 1");
}

// The list and its count may follow the mode in either order; both overloads must lead to the same
// operators in the same order.
TEST(SetSpaceGroup, ModeFirstArgumentOrders) {
    Space_Group_Type a, b;
    std::vector<std::string> gens{"-x,y+1/2,-z", "-x,-y,-z"};
    Set_SpaceGroup(" ", a, "GEN", gens, 2);
    Set_SpaceGroup(" ", b, "GEN", 2, gens);
    EXPECT_EQ(a.NumSpg, 11);
    EXPECT_EQ(a.SymopSymb, b.SymopSymb);
}

// The decimal texts also use capitals, blanks and a leading translation. Equal output texts show
// that 0.33333 was turned into exactly 1/3 and not merely compared with a tolerance.
TEST(SpaceGroupFromGenerators, DecimalTranslationsOfRealFilesGiveTheSameGroup) {
    Space_Group_Type exact, decimal;
    Set_SpaceGroup(" ", exact, {"-y,x-y,z+1/3", "-x,-y,z+1/2"}, 2, "GEN");
    Set_SpaceGroup(" ", decimal, {"-Y, X-Y, 0.33333+Z", "-X,-Y,0.5+Z"}, 2, "GEN");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(exact.Multip, 6);
    EXPECT_EQ(decimal.NumSpg, exact.NumSpg);
    EXPECT_EQ(decimal.SymopSymb, exact.SymopSymb);
    EXPECT_GE(exact.NumSpg, 169);
    EXPECT_LE(exact.NumSpg, 173);
}
