// Listings, the binary record, symmetry-code labels and setting changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "runtime/channels.h"
#include "runtime/unformatted.h"
#include "spacegroups/space_groups.h"

using namespace odx;

namespace {

// Groups are built by symbol, passed through the listing, binary, label or setting-change
// routines, and the results are compared with literal texts or with a second group. Listings go
// through runtime unit 77 into a temporary file, which is closed before an ordinary stream reads
// it back whole. The binary tests use unit 78 in a fixed order: open for writing, write, close,
// reopen for reading. The setting-change tests read the global Symmetry_Error_Flag and
// Symmetry_Error_Message right after the call they judge, since those carry the outcome.
std::string listing(const Space_Group_Type& g, bool full) {
    std::string path = ::testing::TempDir() + "/sg_listing.txt";
    rt::open_write(77, path);
    Write_SpaceGroup_Info(g, 77, full);
    rt::close(77);
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Takes the first Multip texts into a set, so two groups that list the same operators in another
// order compare equal. SymopSymb must hold at least Multip entries.
std::set<std::string> op_set(const Space_Group_Type& g) {
    return std::set<std::string>(g.SymopSymb.begin(), g.SymopSymb.begin() + g.Multip);
}

}  // namespace

TEST(WriteSpaceGroupInfo, ShortAndFullListings) {
    Space_Group_Type g;
    Set_SpaceGroup("C 2/c", g);
    std::string s = listing(g, false);
    EXPECT_NE(s.find("        Information on Space Group: "), std::string::npos);
    EXPECT_NE(s.find(" =>   Number of Space group:   15\n"), std::string::npos);
    EXPECT_NE(s.find(" =>  Hermann-Mauguin Symbol: C 2/c\n"), std::string::npos);
    // Two reduced operators, doubled by the inversion and doubled again by the C centring, give
    // the multiplicity 2 x 2 x 2 = 8 expected below.
    EXPECT_NE(s.find(" =>  Reduced Number of S.O.:    2\n"), std::string::npos);
    EXPECT_NE(s.find(" =>    General multiplicity:    8\n"), std::string::npos);
    EXPECT_NE(s.find(" => List of S.O. without inversion and lattice centring translations"), std::string::npos);
    EXPECT_NE(s.find(" => SYMM(2): -x,y,-z+1/2\n"), std::string::npos);
    // The short listing ends at the reduced operators, so a third one here would mean that
    // inversion or centring partners had slipped in.
    EXPECT_EQ(s.find(" => SYMM(3)"), std::string::npos);
    EXPECT_EQ(s.find(" => Centring vectors:"), std::string::npos);
    EXPECT_EQ(s.find("Special Wyckoff"), std::string::npos);

    std::string f = listing(g, true);
    // One string across three lines pins the order and the adjacency of the heading and both
    // vectors, which separate searches would not.
    EXPECT_NE(f.find(" => Centring vectors:\n => Latt(1): (0,0,0)\n => Latt(2): (1/2,1/2,0)\n"), std::string::npos);
    EXPECT_NE(f.find(" => List of all Symmetry Operators and Symmetry Symbols"), std::string::npos);
    EXPECT_NE(f.find(" => SYMM(8): "), std::string::npos);
    EXPECT_NE(f.find("Symbol: -1 0,0,0"), std::string::npos);
    EXPECT_NE(f.find(" => Special Wyckoff Positions for C 2/c"), std::string::npos);
}

TEST(WriteSpaceGroupInfo, NonConventionalCentringIsAlwaysListed) {
    Space_Group_Type g;
    // With "GEN" the group comes from the two generator texts and the symbol stays blank. The
    // generator x+1/2,y,z is a pure translation, so it turns up as the centring vector (1/2,0,0),
    // which no standard lattice letter describes.
    Set_SpaceGroup(" ", g, {"-y,x,z", "x+1/2,y,z"}, 2, "GEN");
    std::string s = listing(g, false);
    EXPECT_NE(s.find(" => Non-conventional Centring vectors:"), std::string::npos);
    EXPECT_NE(s.find(" => Latt(2): (1/2,0,0)"), std::string::npos);
}

TEST(SpaceGroupBinary, WriteThenReadGivesTheSameRecord) {
    Space_Group_Type g, back;
    Set_SpaceGroup("F d -3 m", g);
    std::string path = ::testing::TempDir() + "/sg.bin";
    ASSERT_TRUE(rt::open_unformatted_write(78, path).ok());
    Write_SpaceGroup_Binary(g, 78);
    // The overload with the unit first writes to the same open file, so the file now holds the
    // group twice and the loop below reads one copy per pass.
    Write_SpaceGroup_Binary(78, g);
    rt::close(78);
    ASSERT_TRUE(rt::open_unformatted_read(78, path).ok());
    bool ok = false;
    // The second pass reads into a record that is already filled, so lists that were appended to
    // instead of replaced would show up as wrong lengths.
    for (int pass = 0; pass < 2; ++pass) {
        Read_SpaceGroup_Binary(78, back, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(back.NumSpg, 227);
        EXPECT_EQ(back.SPG_Symb, g.SPG_Symb);
        EXPECT_EQ(back.Hall, g.Hall);
        EXPECT_EQ(back.Multip, 192);
        EXPECT_EQ(back.NumLat, 4);
        EXPECT_EQ(back.Latt_trans, g.Latt_trans);
        EXPECT_EQ(back.SymopSymb, g.SymopSymb);
        for (int i = 0; i < g.Multip; ++i) {
            // Exact comparison is right here: the floats are meant to travel in binary form, with
            // no rounding through text.
            EXPECT_EQ(back.SymOp[i].Rot, g.SymOp[i].Rot);
            EXPECT_EQ(back.SymOp[i].Tr, g.SymOp[i].Tr);
        }
        EXPECT_EQ(back.R_Asym_Unit, g.R_Asym_Unit);
        EXPECT_EQ(back.Wyckoff.Num_Orbit, g.Wyckoff.Num_Orbit);
        EXPECT_EQ(back.Wyckoff.Orbit[3].Str_Orbit, g.Wyckoff.Orbit[3].Str_Orbit);
        EXPECT_EQ(back.Centre, g.Centre);
    }
    // Both copies have been consumed, so this third read has to report the end through ok.
    Read_SpaceGroup_Binary(78, back, ok);  // past the end
    EXPECT_FALSE(ok);
    rt::close(78);
}

// The hexagonal-axes flag (the ninth record) is a logical of the file: -1 true, 0 false.
TEST(SpaceGroupBinary, TheHexagonalFlagIsMinusOneForTrue) {
    for (const auto& [symbol, expected] : {std::pair{"P 6", -1}, std::pair{"P 1", 0}}) {
        SCOPED_TRACE(symbol);
        Space_Group_Type g, back;
        Set_SpaceGroup(symbol, g);
        const std::string path = ::testing::TempDir() + "/sg_hexa.bin";
        ASSERT_TRUE(rt::open_unformatted_write(78, path).ok());
        Write_SpaceGroup_Binary(g, 78);
        rt::close(78);
        ASSERT_TRUE(rt::open_unformatted_read(78, path).ok());
        rt::RecordReader r;
        for (int k = 0; k < 9; ++k) {
            // A new reader for each record keeps nothing of the one before; after nine turns r
            // holds the ninth record, with its read position at the start.
            r = rt::RecordReader{};
            ASSERT_TRUE(rt::read_unformatted(78, r).ok());
        }
        // Starts at a value that is neither -1 nor 0, so a get that stored nothing would fail the
        // comparison.
        int flag = 7;
        r.get(flag);
        EXPECT_EQ(flag, expected);
        rt::close(78);
        // Nine records have been consumed by hand, so the file is opened again to let the group
        // reader start from the first one.
        ASSERT_TRUE(rt::open_unformatted_read(78, path).ok());
        bool ok = false;
        Read_SpaceGroup_Binary(78, back, ok);
        rt::close(78);
        ASSERT_TRUE(ok);
        EXPECT_EQ(back.Hexa, expected != 0);
    }
}

TEST(SymmetryCodeLabel, Forms) {
    std::string t;
    Symmetry_Code_Label(3, Vec3{0.0f, 0.0f, 0.0f}, t);
    EXPECT_EQ(t, "_3");
    Symmetry_Code_Label(1, Vec3{0.0f, 0.0f, 0.0f}, t);
    EXPECT_EQ(t, "");
    // Each cell shift is written as one digit, 5 plus the shift: 1, 0, -1 become 6, 5, 4. With a
    // shift present even operator 1 keeps its number, while without one its label is empty.
    Symmetry_Code_Label(1, Vec3{1.0f, 0.0f, -1.0f}, t);
    EXPECT_EQ(t, "_1.654");
    // 5 + 5 = 10 does not fit into one digit, so a star takes its place and the label keeps three
    // characters after the point.
    Symmetry_Code_Label(12, Vec3{5.0f, 0.0f, 0.0f}, t);
    EXPECT_EQ(t, "_12.*55");
    // Operator number 0 gives an empty label even though there is a shift; t still holds the text
    // of the previous call, so this also shows that it is cleared.
    Symmetry_Code_Label(0, Vec3{1.0f, 0.0f, 0.0f}, t);
    EXPECT_EQ(t, "");
}

TEST(SettingChanges, OriginShiftCarriesOneOriginChoiceOntoTheOther) {
    Space_Group_Type o1, o2, moved;
    Set_SpaceGroup("P n n n:1", o1);
    Set_SpaceGroup("P n n n", o2);
    Mat3 unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The unit matrix leaves the axes alone and only the origin moves. In the first origin choice
    // the inversion centre lies at (1/4,1/4,1/4), and the shift brings it to the origin, as in the
    // second choice.
    similar_SG(unit, Vec3{0.25f, 0.25f, 0.25f}, o1, moved);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(op_set(moved), op_set(o2));
    EXPECT_EQ(moved.NumSpg, 48);
    Space_Group_Type copy;
    // With no change of axes and no shift the order of the operators must survive too, hence the
    // comparison of the lists themselves and not of sets.
    similar_SG(unit, Vec3{}, o1, copy);
    EXPECT_EQ(copy.SymopSymb, o1.SymopSymb);
    EXPECT_EQ(copy.SPG_Symb, o1.SPG_Symb);
}

TEST(SettingChanges, CentredCellToPrimitiveAndBack) {
    Space_Group_Type c;
    Set_SpaceGroup("C 2/m", c);
    // primitive cell a' = (a-b)/2, b' = (a+b)/2, c' = c (columns of P)
    Mat3 P{{{0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    Nonconventional_Space_Group_Type n;
    // The determinant of P is 0.25 + 0.25 = 0.5, so the new cell has half the volume: centring
    // translations fall from 2 to 1 and the multiplicity from 8 to 4.
    Setting_Change_NonConv(P, Vec3{}, c, n, "IT");
    ASSERT_FALSE(Symmetry_Error_Flag);
    EXPECT_EQ(n.NumLat, 1);
    EXPECT_EQ(n.Multip, 4);
    Space_Group_Type p;
    // The rotations are integral in this primitive cell, so the ordinary record can hold them;
    // lattice letter and point group have to be right for the new axes.
    Copy_SpgN_To_Spg(n, p);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(p.Multip, 4);
    EXPECT_EQ(p.SPG_lat, "P");
    EXPECT_EQ(p.PG, "2/m");
    // a doubled cell has twice the centring translations
    Mat3 D{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Starts again from the C-centred group, not from n. The determinant is 2, so 2 translations
    // become 4 and 8 operators become 16.
    Setting_Change_NonConv(D, Vec3{}, c, n, "it");
    EXPECT_EQ(n.NumLat, 4);
    EXPECT_EQ(n.Multip, 16);
    // Two equal rows make the determinant zero, so the matrix has no inverse and the call must end
    // in the error state.
    Mat3 S{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
    Setting_Change_NonConv(S, Vec3{}, c, n);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Message, "Inversion Matrix Failed on: Setting_Change_NonConv");
}

TEST(SettingChanges, NonIntegralOperatorsCannotBeCopied) {
    Space_Group_Type c;
    Set_SpaceGroup("P 4", c);
    Mat3 P{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};  // a doubled: the 4-fold matrix is not integral
    Nonconventional_Space_Group_Type n;
    // With a doubled, the rotation -y,x,z becomes -y/2,2x,z. The nonconventional record is filled
    // first, and the failure is looked for only after the copy into the ordinary one.
    Setting_Change_NonConv(P, Vec3{}, c, n, "IT");
    Space_Group_Type p;
    Copy_SpgN_To_Spg(n, p);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Message, "No copy was possible for SpgN to Spg");
}

TEST(SettingChanges, NotationChangesAndBack) {
    Space_Group_Type g, orig;
    Set_SpaceGroup("P 21/c", g);
    // The change below works on g in place, so the starting operators are kept for comparison.
    orig = g;
    std::string t, inv;
    Change_Setting_Notation("it", "ml", g, t, inv);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(g.SG_setting, "Changed from IT to ML");
    EXPECT_EQ(t, "z,x,y");
    // The two texts undo each other: z,x,y takes (x,y,z) to (z,x,y), and y,z,x picks the second,
    // third and first of those, which is (x,y,z) again.
    EXPECT_EQ(inv, "y,z,x");
    // Shows that the operators really changed; otherwise the round trip below would pass with a
    // call that did nothing.
    EXPECT_NE(op_set(g), op_set(orig));
    Change_Setting_Notation("ML", "IT", g, t, inv);
    EXPECT_EQ(op_set(g), op_set(orig));
    Change_Setting_Notation(" ", "IT", g, t, inv);
    EXPECT_EQ(Symmetry_Error_Message, " Blank Option");
    // A default-constructed record has no group in it, so the change is refused and Multip stays
    // 0.
    Space_Group_Type none;
    Change_Setting_Notation("IT", "KO", none, t, inv);
    EXPECT_EQ(Symmetry_Error_Message, " Space Group Not Defined...");
    EXPECT_EQ(none.Multip, 0);
}
