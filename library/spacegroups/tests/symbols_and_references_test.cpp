// Geometric symbols of operators and the reference point operators.
#include <gtest/gtest.h>

#include <array>

#include "spacegroups/space_groups.h"

using namespace odx;

// The expected texts follow one pattern: the kind, the screw or glide part in brackets when there
// is one, then the place of the element. For "-x+1/2,-y,z+1/2" the half along z lies along the
// axis and becomes (0,0,1/2), while the half along x shifts the axis to 1/4, since x = -x+1/2
// holds there. Rotoinversions other than -1 add the inversion point after a semicolon:
// "-y+1/2,x,-z" needs x = -y+1/2, y = x and z = -z, which gives 1/4,1/4,0.
TEST(SymmetrySymbol, KindsScrewsGlidesAndLocations) {
    struct Case {
        const char* op;
        const char* symbol;
    } cases[] = {
        {"x,y,z", "1"},
        {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
        {"-x,-y,-z", "-1 0,0,0"},
        {"-x+1/2,-y,-z+1/2", "-1 1/4,0,1/4"},
        {"-x,-y,z", "2 0,0,z"},
        {"-x+1/2,-y,z+1/2", "2 (0,0,1/2) 1/4,0,z"},
        {"-x,y+1/2,-z+1/2", "2 (0,1/2,0) 0,y,1/4"},
        {"-y,x,z+1/4", "4+ (0,0,1/4) 0,0,z"},
        {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
        {"-y+1/2,x,-z", "-4- 1/4,1/4,z; 1/4,1/4,0"},
        {"z,x,y", "3+ x,x,x"},
        {"z,-x,-y", "3+ -x,x,-x"},
        {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
        {"x-y,x,z+1/6", "6+ (0,0,1/6) 0,0,z"},
        {"y,-x+y,-z", "-3+ 0,0,z; 0,0,0"},
        {"-x,y,z", "m 0,y,z"},
        {"x,y,-z+1/2", "m x,y,1/4"},
        {"x+1/2,y,-z+1/4", "a (1/2,0,0) x,y,1/8"},
        {"x,-y+1/2,z+1/2", "c (0,0,1/2) x,1/4,z"},
        {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
        {"x+1/4,-y+1/4,z+3/4", "d (1/4,0,3/4) x,1/8,z"},
        {"-y,-x,z+1/2", "c (0,0,1/2) x,-x,z"},
        {"y+1/4,x+1/4,-z+1/4", "2 (1/4,1/4,0) x,x,1/8"},
    };
    for (const auto& c : cases) {
        std::string s;
        Symmetry_Symbol_From_Text(c.op, s);
        EXPECT_EQ(s, c.symbol) << c.op;
    }
    // The old content shows that a text which cannot be read empties the result instead of leaving
    // the previous symbol in it.
    std::string s = "old";
    Symmetry_Symbol_From_Text("x,y,w", s);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(Symmetry_Error_Message, " Invalid character... w in operator string");
    // The last argument limits the length of the result, so "2 (0,0,1/2) 0,0,z" is cut after five
    // characters, in the middle of the screw part.
    Symmetry_Symbol_From_Text("-x,-y,z+1/2", s, 5);
    EXPECT_EQ(s, "2 (0,");
}

namespace {
// The kind in a reference symbol and a point of its element.
void check_reference(const Reference_Point_Operator& r) {
    // The kind stands right-aligned in the first three columns, so " 3+" loses its leading blank
    // here to match the computed symbol.
    std::string kind = r.Symbol.substr(0, 3);
    kind.erase(0, kind.find_first_not_of(' '));
    // With a zero translation the computed symbol has no screw or glide part, and its kind ends at
    // the first blank, or at the end of the text for "1".
    std::string computed = Symmetry_Symbol(r.Rot, Vec3{});
    SCOPED_TRACE(r.Symbol + " / " + computed);
    EXPECT_EQ(computed.substr(0, computed.find(' ')), kind);
    // the element of the symbol is fixed by the rotation (or by minus it)
    std::string loc = r.Symbol.substr(5, r.Symbol.size() - 6);
    // Without its blanks the location reads as an operator: " x, x, x" becomes "x,x,x".
    std::string l;
    for (char c : loc)
        if (c != ' ') l += c;
    Symmetry_Operator_Type place = Read_Symmetry_Operator(l);
    ASSERT_FALSE(Symmetry_Error_Flag);
    // Three unequal parameters give a general point of the element, so a wrong axis cannot pass
    // because two coordinates happen to agree. For "x,x,x" the point is (0.17,0.17,0.17).
    Vec3 p = Apply_Symmetry_Operator(place, Vec3{0.17f, 0.29f, 0.41f});
    Symmetry_Operator_Type op{r.Rot, Vec3{}};
    // A rotoinversion sends a vector along its axis to the opposite one. Its negative is the plain
    // rotation, which leaves the axis points where they are.
    if (kind[0] == '-' && kind != "-1") {
        for (auto& row : op.Rot)
            for (auto& e : row) e = -e;
    }
    // Identity and inversion have no axis or plane, so for them the comparison of kinds and the
    // readable location are enough.
    if (kind == "1" || kind == "-1") return;
    Vec3 q = Apply_Symmetry_Operator(op, p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], p[i], 1e-5f);
}
}  // namespace

TEST(ReferenceOperators, SymbolsAgreeWithTheComputedElements) {
    // The arrays count from 0 while Reference_Rotation counts from 1: c[4] is the rotation z,x,y
    // that the later tests ask for as number 5.
    const auto& c = Cubic_Reference_Operations();
    for (const auto& r : c) check_reference(r);
    const auto& h = Hexagonal_Reference_Operations();
    for (const auto& r : h) check_reference(r);
    EXPECT_EQ(c[4].Symbol, " 3+ ( x, x, x)");
    EXPECT_EQ(c[0].Text, "( x, y, z)");
    EXPECT_EQ(c[4].Disp_Text, "( Dz, Dx, Dy)");
    EXPECT_EQ(h[1].Text, "(  -y, x-y, z)");
    EXPECT_EQ(h[4].Symbol, " 6- ( 0, 0, z)");
    EXPECT_EQ(h[17].Symbol, "-6+ ( 0, 0, z)");
    EXPECT_EQ(c[24].Rot, (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
    // check_reference cuts the symbols at fixed columns, the kind from 0 and the location from 5
    // up to the closing bracket, so the width is part of the format.
    for (const auto& r : c) EXPECT_EQ(r.Symbol.size(), 14u);
}

TEST(ReferenceOperators, HexagonalTextsKeepALoneXAtTheLeft) {
    // The second twelve texts are the negatives of the first twelve in the same order: entry 2 is
    // -y,x-y,z and entry 14 is y,-x+y,-z.
    const std::array<const char*, 24> texts{
        "( x  ,   y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)", "(-x  ,  -y, z)", "(   y,-x+y, z)", "( x-y, x  , z)",
        "(   y, x  ,-z)", "( x-y,  -y,-z)", "(-x  ,-x+y,-z)", "(  -y,-x  ,-z)", "(-x+y,   y,-z)", "( x  , x-y,-z)",
        "(-x  ,  -y,-z)", "(   y,-x+y,-z)", "( x-y, x  ,-z)", "( x  ,   y,-z)", "(  -y, x-y,-z)", "(-x+y,-x  ,-z)",
        "(  -y,-x  , z)", "(-x+y,   y, z)", "( x  , x-y, z)", "(   y, x  , z)", "( x-y,  -y, z)", "(-x  ,-x+y, z)"};
    const auto& h = Hexagonal_Reference_Operations();
    for (std::size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(h[k].Text, texts[k]) << "entry " << k + 1;
}

TEST(ReferenceOperators, CheckReferenceRotations) {
    int k = 0;
    // The two numbers bound the search, both in the joint numbering where 1 to 24 are the cubic
    // rotations and 25 to 36 the hexagonal ones.
    Check_Reference_Rotations(Reference_Rotation(16), 1, 24, k);
    EXPECT_EQ(k, 16);
    Mat3i inv4 = Reference_Rotation(16);
    for (auto& row : inv4)
        for (auto& e : row) e = -e;
    // A matrix that is minus a reference rotation is found too, and the negative sign of the
    // result tells it apart from the rotation itself.
    Check_Reference_Rotations(inv4, 1, 36, k);
    EXPECT_EQ(k, -16);
    Check_Reference_Rotations(Reference_Rotation(26), 25, 36, k);
    EXPECT_EQ(k, 26);
    // Rotation 26 is the threefold -y,x-y,z of the hexagonal axes, which has no equal among the
    // cubic entries. The result is then 0, and the message names the group that belongs to the
    // searched range.
    Check_Reference_Rotations(Reference_Rotation(26), 1, 24, k);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(Symmetry_Error_Message,
              " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
    Check_Reference_Rotations(Reference_Rotation(5), 25, 36, k);
    EXPECT_EQ(Symmetry_Error_Message,
              " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P 6/m m m");
    // A range that is neither 1 to 24 nor 25 to 36 gets the message that names both groups.
    Check_Reference_Rotations(Reference_Rotation(26), 2, 20, k);
    EXPECT_EQ(Symmetry_Error_Message, " Try to re-write your S.O. using a rotational part identical to a S.O. of "
                                      "the space group P m -3 m or P 6/m m m");
}

TEST(ReferenceOperators, IndexSymbolAndDatabaseText) {
    std::string text;
    Hexagonal_Reference_Flag = false;
    EXPECT_EQ(Reference_Rotation_Index(Reference_Rotation(5), text), 5);
    EXPECT_EQ(text, "z,x,y");
    // The symbol comes back without the leading blank that the stored reference symbol has.
    Reference_Rotation_Symbol(Reference_Rotation(5), text);
    EXPECT_EQ(text, "3+ ( x, x, x)");
    // The second argument is the time reversal sign: -1 adds the prime after the bracket, 1 leaves
    // it out.
    Database_Operator_Text(2, -1, Vec3{0.0f, 0.0f, 0.5f}, text);
    EXPECT_EQ(text, "(-x,-y,z | 0,0,1/2)'");
    // With the flag set, indices count within the hexagonal list, so joint number 26 becomes 2.
    // The flag is global and is put back at the end, because later tests in the same process would
    // otherwise see hexagonal numbering.
    Hexagonal_Reference_Flag = true;
    EXPECT_EQ(Reference_Rotation_Index(Reference_Rotation(26), text), 2);
    Database_Operator_Text(6, 1, Vec3{0.0f, 0.0f, 1.0f / 6.0f}, text);
    EXPECT_EQ(text, "(x-y,x,z | 0,0,1/6)");
    Hexagonal_Reference_Flag = false;
}

#include "spacegroups/spacegroup_tables.h"

// Every operator of every group: the element that its symbol names is where
// the operator acts as its screw or glide part alone.
TEST(SymmetrySymbol, ElementsOfEveryOperatorOfEveryGroupAreConsistent) {
    Fill_SpaceGroup_Settings_Table();
    int n = 0;
    for (const auto& row : SpaceGroup_Settings_Table) {
        Space_Group_Type g;
        Set_SpaceGroup(row.HM, g);
        for (int k = 0; k < g.Multip; ++k) {
            const auto& op = g.SymOp[k];
            std::string s = Symmetry_Symbol(op.Rot, op.Tr);
            SCOPED_TRACE(row.HM + ": " + g.SymopSymb[k] + " -> " + s);
            ASSERT_FALSE(s.empty());
            std::string kind = s.substr(0, s.find(' '));
            // Identity and pure translations have no element to test.
            if (kind == "1" || kind == "t") continue;
            std::string rest = s.substr(s.find(' ') + 1);
            Vec3 glide{};
            if (rest[0] == '(') {
                // From "(0,0,1/2) 1/4,0,z" this takes "0,0,1/2". The operator reader serves for
                // plain numbers too, as they end up in its translation, and the step of 2 skips
                // the bracket and the blank after it.
                std::string g3 = rest.substr(1, rest.find(')') - 1);
                glide = Read_Symmetry_Operator(g3).Tr;
                rest = rest.substr(rest.find(')') + 2);
            }
            // In a rotoinversion symbol the axis comes before the semicolon and the inversion
            // point after it. Other symbols have no semicolon and are taken whole.
            std::string loc = rest.substr(0, rest.find(';'));
            Symmetry_Operator_Type place = Read_Symmetry_Operator(loc);
            ASSERT_FALSE(Symmetry_Error_Flag) << loc;
            Vec3 p = Apply_Symmetry_Operator(place, Vec3{0.123f, 0.231f, 0.312f});
            if (kind == "-1" || (kind[0] == '-' && kind != "-1")) {
                // the inversion point is fixed
                std::string point = kind == "-1" ? loc : rest.substr(rest.find("; ") + 2);
                Vec3 c = Read_Symmetry_Operator(point).Tr;
                Vec3 q = Apply_Symmetry_Operator(op, c);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], c[i], 1e-5f);
                if (kind == "-1") continue;
                // the axis goes through it, along the rotation axis of -W
                Symmetry_Operator_Type minus;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) minus.Rot[i][j] = -op.Rot[i][j];
                // The difference of two axis points is a direction, so the translation drops out
                // and -W alone must leave it unchanged.
                Vec3 d{p[0] - c[0], p[1] - c[1], p[2] - c[2]};
                Vec3 md = Apply_Symmetry_Operator(minus, d);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(md[i], d[i], 1e-5f);
            } else {
                Vec3 q = Apply_Symmetry_Operator(op, p);
                // A point of the element moves by the screw or glide part only. For
                // "-x+1/2,-y,z+1/2" the point (1/4,0,0.312) goes to (1/4,0,0.812), a shift of
                // (0,0,1/2).
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i] - p[i], glide[i], 1e-5f);
            }
            ++n;
        }
    }
    // A lower bound on the tested operators, since an empty table would let the loops pass without
    // a single check. Identities, translations and inversions are not in the count.
    EXPECT_GT(n, 7000);
}
