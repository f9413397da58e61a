// Magnetic groups from the database, setting changes, control-file blocks,
// orbits and moment constraints, and the group listing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_group_listing.h"
#include "magnetic/magnetic_groups.h"
#include "magnetic/magnetic_orbits.h"
#include "magnetic/magnetic_pcr_reader.h"
#include "magnetic/magnetic_symmetry_state.h"
#include "runtime/channels.h"
#include "test_support/channel_capture.h"

using namespace odx;

namespace {

// Failures show only in the global error flag and message, which the next lookup overwrites, so a
// caller checks them at once. The database arrays stay allocated after the call.
Magnetic_Space_Group_Type group_of(const std::string& text, const std::string& setting = "") {
    Magnetic_Space_Group_Type g;
    Magnetic_Space_Group_From_Database(text, setting, g, std::nullopt, std::nullopt, true);
    return g;
}

// Compares components with an absolute tolerance and no reduction modulo the lattice: 0 and 1
// count as different.
bool near(const Vec3& a, const Vec3& b) {
    return std::fabs(a[0] - b[0]) < 1e-5f && std::fabs(a[1] - b[1]) < 1e-5f && std::fabs(a[2] - b[2]) < 1e-5f;
}

}  // namespace

// A newly declared record and one passed through Init_Magnetic_Space_Group are different states.
// Both flags have opposite values, and Init sets Multip to 0 but leaves the operator list and the
// texts as they were.
TEST(MagneticRecord, DeclaredStateAndInit) {
    Magnetic_Space_Group_Type g;
    EXPECT_TRUE(g.Magnetic_Cell);
    EXPECT_FALSE(g.Moment_Text_Mxyz);
    g = group_of("62.448");
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);  // a BNS number is no symbol
    g = group_of("Pnma");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag);
    auto ops = g.Operators;
    std::string centro = g.Centrosymmetry_Text;
    Init_Magnetic_Space_Group(g);
    EXPECT_FALSE(g.Magnetic_Cell);
    EXPECT_TRUE(g.Moment_Text_Mxyz);
    EXPECT_EQ(g.Multip, 0);
    EXPECT_EQ(g.Operators.size(), ops.size());
    EXPECT_EQ(g.Centrosymmetry_Text, centro);
    Magnetic_Space_Group_Type big = group_of("Fm-3m");
    Magnetic_Space_Group_Type small = group_of("Pmmm");
    // Assigning a larger group must enlarge each operator list. Fm-3m has 48 point operations
    // times 4 centrings, so 192 operators.
    small = big;
    EXPECT_EQ(small.Multip, 192);
    EXPECT_EQ(small.Operators.size(), 192u);
    EXPECT_EQ(small.Magnetic_Operator_Texts.size(), 192u);
}

TEST(MagneticFromDatabase, TriclinicGroupOne) {
    auto g = group_of("1");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(g.Multip, 1);
    EXPECT_EQ(g.Operator_Texts[0], "x,y,z");
    EXPECT_EQ(g.Magnetic_Operator_Texts[0], "u,v,w");
    EXPECT_EQ(g.Magnetic_Operators[0].Time_Reversal, 1.0f);
    EXPECT_EQ(g.Crystal_System, "Triclinic");
    EXPECT_EQ(g.Lattice_Type, "P");
    EXPECT_TRUE(g.Standard_Setting);
    EXPECT_EQ(g.Centrosymmetry_Text, "Non-Centrosymmetric");
}

// Legal numbers run from 1 to 1651, and the message shows the number right-aligned in four places.
// Symbols are compared with case, so pnma is not Pnma. After a failed lookup the record has Multip
// 0 but Magnetic_Cell still true, the state of a declared record and not that of Init.
TEST(MagneticFromDatabase, IllegalNumbersAndSymbols) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"1652", " => The number of the Shubnikov group: 1652 is illegal!"},
        {"0", " => The number of the Shubnikov group:    0 is illegal!"},
        {"pnma", " => The BNS symbol: pnma is illegal!"},
        {"", " => The BNS symbol:  is illegal!"},
    };
    for (const auto& c : cases) {
        auto g = group_of(c.text);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.text;
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, c.message);
        EXPECT_EQ(g.Multip, 0);
        EXPECT_TRUE(g.Magnetic_Cell);
    }
}

TEST(MagneticFromDatabase, NumberReadInFreeFormat) {
    // The first item of the text is the number; a BNS number is no integer.
    for (const char* text : {"12", "  12", "12 P2'/m", "12,"}) {
        auto g = group_of(text);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << text << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(g.Shubnikov_Number, 12) << text;
    }
    // The text is not cut to its leading 3: as it does not read as an integer, it is looked up as
    // a symbol, and the message says so.
    group_of("3.1");
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " => The BNS symbol: 3.1 is illegal!");
}

TEST(MagneticFromDatabase, OgSymbolFoundAndKeepOptionHonoured) {
    // Starting without arrays shows that the lookup loads the database itself. It releases them
    // again, because the keep argument is absent here.
    Deallocate_Magnetic_Database();
    Magnetic_Space_Group_Type g;
    Magnetic_Space_Group_From_Database("P_2s1", "", g);  // OG symbol of group 3
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Shubnikov_Number, 3);
    EXPECT_EQ(g.Magnetic_Type, 4);
    EXPECT_EQ(g.Lattice_Type, "P_S");
    EXPECT_EQ(g.Parent_Symbol, "P1");
    EXPECT_FALSE(Database_Allocated);
    Magnetic_Space_Group_From_Database("3", "", g, std::nullopt, std::nullopt, false);
    EXPECT_TRUE(Database_Allocated);  // present, whatever its value
}

TEST(MagneticFromDatabase, KeptDatabaseIsReadAgainOnTheNextCall) {
    auto g = group_of("1");
    ASSERT_TRUE(Database_Allocated);
    BNS_Symbol(0) = "Q1";  // stale arrays left by a caller
    g = group_of("1");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.BNS_Symbol, "P1");
    EXPECT_EQ(g.Parent_Symbol, "P1");
}

// In a grey group time reversal itself is an operator, which appears as an anti-centring with zero
// translation. P1 thus has 2 operators, and the 8 of Pnma become 16, half of them primed.
TEST(MagneticFromDatabase, GreyGroupHasEveryOperatorTwice) {
    auto g = group_of("P11'");
    ASSERT_EQ(g.Multip, 2);
    EXPECT_EQ(g.Magnetic_Type, 2);
    EXPECT_EQ(g.Anti_Centring_Count, 1);
    EXPECT_TRUE(near(g.Anti_Centring_Vectors[0], Vec3{}));
    EXPECT_EQ(g.Magnetic_Operators[1].Time_Reversal, -1.0f);
    EXPECT_EQ(g.Magnetic_Operator_Texts[1], "-u,-v,-w");
    auto grey = group_of("Pnma1'");
    EXPECT_EQ(grey.Multip, 16);
    int primed = 0;
    for (const auto& m : grey.Magnetic_Operators) primed += m.Time_Reversal < 0.0f;
    EXPECT_EQ(primed, 8);
}

TEST(MagneticFromDatabase, ParentTextAndSettings) {
    Magnetic_Space_Group_Type g;
    // The fourth argument is the parent text and the fifth asks for moments written as mx,my,mz. A
    // parent text without a number between symbol and transformation gives Parent_Number 0; the
    // later call with 62 in that place fills it.
    Magnetic_Space_Group_From_Database("Pnma", "", g, std::string_view("Pnma a,b,c;0,0,0"), true, true);
    EXPECT_EQ(g.Parent_Number, 0);
    EXPECT_EQ(g.Transform_From_Parent, "a,b,c;0,0,0");
    EXPECT_EQ(g.Magnetic_Operator_Texts[0], "mx,my,mz");
    Magnetic_Space_Group_From_Database("Pnma", "", g, std::string_view("Pnma 62 a,b,c;0,0,0"), std::nullopt, true);
    EXPECT_EQ(g.Parent_Number, 62);
    // The identity setting and an empty one must give the same result, with Standard_Setting true.
    // No parent text is passed, so the parent Pnma comes from the symbol without its primes.
    auto a = group_of("Pn'ma'", "a,b,c;0,0,0");
    auto b = group_of("Pn'ma'", "");
    EXPECT_TRUE(a.Standard_Setting);
    EXPECT_EQ(a.Operator_Texts, b.Operator_Texts);
    EXPECT_EQ(a.Parent_Symbol, "Pnma");
    EXPECT_EQ(a.Parent_Number, 62);
    EXPECT_EQ(a.Centrosymmetry_Code, 2);
    // The 8 operators are halved because the centre lies at the origin, which is what
    // centrosymmetry code 2 stands for.
    EXPECT_EQ(a.Reduced_Operator_Count, 4);
}

TEST(MagneticSetting, DoubledCellAndShiftedOrigin) {
    auto p = group_of("P-1");
    // The new cell holds two old lattice points, so the 2 operators of P-1 become 4. The old
    // translation a is half of the new axis and turns into the centring (1/2,0,0).
    auto d = group_of("P-1", "2a,b,c;0,0,0");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(d.Multip, 4);
    EXPECT_EQ(d.Centring_Count, 2);
    EXPECT_TRUE(near(d.Centring_Vectors[1], Vec3{0.5f, 0.0f, 0.0f}));
    EXPECT_FALSE(d.Standard_Setting);
    EXPECT_EQ(d.Transform_From_Standard, "2a,b,c;0,0,0   -> det:   2.00");
    EXPECT_EQ(d.Transform_From_Parent, "");
    // The origin moves halfway between two inversion centres, so the nearest centre lies at 1/4.
    // The code drops to 1, and both operators remain in the reduced count because the centre can
    // no longer be split off.
    auto s = group_of("P-1", "a,b,c;1/4,0,0");
    EXPECT_EQ(s.Centrosymmetry_Code, 1);
    EXPECT_EQ(s.Centrosymmetry_Text, "Centrosymmetric, -1 not @the origin");
    EXPECT_TRUE(near(s.Centre_Coordinates, Vec3{0.25f, 0.0f, 0.0f}));
    EXPECT_EQ(s.Reduced_Operator_Count, 2);
    // A shift of 1/2 lands on another inversion centre, so the code is 2 again.
    auto h = group_of("P-1", "a,b,c;1/2,0,0");
    EXPECT_EQ(h.Centrosymmetry_Code, 2);
    // A cell doubled along c of a C-centred group: the centrings close.
    auto c = group_of("C2", "a,b,2c;0,0,0");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(c.Multip, 8);
    EXPECT_EQ(c.Centring_Count, 4);
    bool body = false;
    for (const auto& v : c.Centring_Vectors) body = body || near(v, Vec3{0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(body);
    // The images of the old axes may coincide: a centring is listed once.
    auto cc = group_of("P-1", "a-b,a+b,c;0,0,0");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(cc.Multip, 4);
    ASSERT_EQ(cc.Centring_Count, 2);
    EXPECT_TRUE(near(cc.Centring_Vectors[1], Vec3{0.5f, 0.5f, 0.0f}));
    EXPECT_EQ(cc.Lattice_Type, "C");
    auto t4 = group_of("P_S1");
    auto t4d = group_of("P_S1", "2a,b,c;0,0,0");
    // Anti-centrings multiply with the cell volume just as centrings do.
    EXPECT_EQ(t4d.Anti_Centring_Count, 2 * t4.Anti_Centring_Count);
    (void)p;
}

// Settings whose centrings are not all images of old lattice points: each lattice point of
// the new cell once, every operator shifted by each of them.
TEST(MagneticSetting, CentringsOfTheNewCellAreCompleteAndListedOnce) {
    struct Case {
        const char* group;
        const char* setting;
        int multip, centrings;
        Vec3 needed;  // a centring that only a sum of others reaches
    };
    // In I222 with a doubled, the old centring becomes (1/4,1/2,1/2), and adding (1/2,0,0) gives
    // the needed (3/4,1/2,1/2). In the last case a equals a' - b'/2 and contributes (0,1/2,0), c
    // contributes (0,0,1/2), and their sum is the needed vector. The old centring is a' itself and
    // adds nothing.
    const Case cases[] = {
        {"C2", "a,b,2c;0,0,0", 8, 4, {0.5f, 0.5f, 0.5f}},
        {"I222", "2a,b,c;0,0,0", 16, 4, {0.75f, 0.5f, 0.5f}},
        // The old centring is a translation of the new cell: no image of it is listed.
        {"C2", "1/2a+1/2b,-a+b,2c;0,0,0", 8, 4, {0.0f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        auto g = group_of(c.group, c.setting);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << c.setting << ": " << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(g.Multip, c.multip) << c.setting;
        ASSERT_EQ(g.Centring_Count, c.centrings) << c.setting;
        // Counts the matches, so a result of 1 shows that the needed centring is present and not
        // repeated.
        int found = 0;
        for (int i = 0; i < g.Centring_Count; ++i)
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(near(g.Centring_Vectors[std::size_t(i)], g.Centring_Vectors[std::size_t(j)]))
                    << c.setting << ": centring " << i << " repeats " << j;
        for (const auto& v : g.Centring_Vectors) found += near(v, c.needed) ? 1 : 0;
        EXPECT_EQ(found, 1) << c.setting;
        // Two operators are the same only if rotation, translation and time reversal all agree. A
        // primed and an unprimed operator with equal coordinates are distinct.
        for (int i = 0; i < g.Multip; ++i)
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(g.Operators[std::size_t(i)].Rot == g.Operators[std::size_t(j)].Rot &&
                             near(g.Operators[std::size_t(i)].Tr, g.Operators[std::size_t(j)].Tr) &&
                             g.Magnetic_Operators[std::size_t(i)].Time_Reversal ==
                                 g.Magnetic_Operators[std::size_t(j)].Time_Reversal)
                    << c.setting << ": operator " << i << " repeats " << j;
    }
}

TEST(MagneticSetting, RefusedSettings) {
    // The determinants are 1/2 and -1, and both are refused with the same message.
    for (const char* s : {"1/2a,b,c;0,0,0", "-a,b,c;0,0,0"}) {
        auto g = group_of("P-1", s);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << s;
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, " => The transformation matrix should have a positive determinant!");
    }
    // Set_Magnetic_Space_Group is called directly here, and a setting made of blanks counts as
    // empty.
    Magnetic_Space_Group_Type in = group_of("P-1"), out;
    Set_Magnetic_Space_Group("   ", in, out);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " => The string containing the setting change is empty!");
    Set_Magnetic_Space_Group("a,b,c;0,0,0", in, out);
    // A direct call marks the result as non-standard even for the identity setting, while the
    // database lookup with the same text reports a standard one. The operators are unchanged.
    EXPECT_FALSE(out.Standard_Setting);
    EXPECT_EQ(out.Transform_From_Standard, "a,b,c;0,0,0   -> det:   1.00");
    EXPECT_EQ(out.Operator_Texts, in.Operator_Texts);
}

TEST(MagneticOrbits, ProportionalComponentsAndTheirLabels) {
    // A stabilizer whose moment sum is (28, 14, 0): m_z forbidden, m_x = 2 m_y.
    Magnetic_Space_Group_Type g;
    g.Multip = 2;
    g.Operators.assign(2, {});
    g.Magnetic_Operators.assign(2, {});
    g.Operator_Texts = {"x,y,z", "x,y,z"};
    g.Magnetic_Operator_Texts = {"mx,my,mz", "3my-2mz,my,-mz"};
    // Both operators have the identity as their position part, so each point is fixed by both and
    // the stabiliser is the whole group, whatever position is passed.
    for (auto& o : g.Operators) o.Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    g.Magnetic_Operators[0].Moment_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    g.Magnetic_Operators[1].Moment_Rotation = {{{0, 3, -2}, {0, 1, 0}, {0, 0, -1}}};
    Vec3 m{1.0f, 2.0f, 3.0f}, codes{1.0f, 1.0f, 1.0f};
    int np = 0;
    const auto lines = odx_test::capture([&](int u) { Moment_Site_Constraints(Vec3{0.1f, 0.2f, 0.3f}, m, g, np, codes, nullptr, nullptr, nullptr, u); },
                                         "proportional.txt", 78);
    // Each call takes three parameter numbers, here 1 to 3, one per component. A code is ten times
    // the number plus the multiplier: m_y has 21, parameter 2 times 1, and m_x follows it with 22,
    // parameter 2 times 2. The value m_y = 2 is kept, m_x becomes 4 and m_z 0.
    EXPECT_EQ(np, 3);
    EXPECT_TRUE(near(codes, Vec3{22.0f, 21.0f, 0.0f}));
    EXPECT_TRUE(near(m, Vec3{4.0f, 2.0f, 0.0f}));
    ASSERT_EQ(lines.size(), 5u);
    // The last relation found shows the other label as its letter again.
    EXPECT_EQ(lines[3], "     Codes and multipliers:  2b  b    c      2.000  1.000  0.000");
}

TEST(MagneticOrbits, OrbitsStabilizersAndConstraints) {
    auto g = group_of("Pn'ma'");
    int n = 0;
    std::vector<Vec3> pos, mom;
    Magnetic_Orbit(Vec3{0.1f, 0.25f, 0.3f}, Vec3{1.0f, 2.0f, 3.0f}, g, n, pos, mom);
    // The point lies on the mirror plane at y = 1/4, so the 8 operators give pairs of equal
    // images.
    EXPECT_EQ(n, 4);
    // 4c site of Pnma: moment along b only in Pn'ma'.
    Vec3 m{1.0f, 2.0f, 3.0f};
    Vec3 codes{1.0f, 1.0f, 1.0f};
    int count = 5;
    Moment_Site_Constraints(Vec3{0.1f, 0.25f, 0.3f}, m, g, count, codes);
    // The counter rises by three, from 5 to 8, although just one component is free. m_y takes the
    // second of the numbers 6, 7 and 8, which gives the code 71.
    EXPECT_EQ(count, 8);
    EXPECT_EQ(codes[0], 0.0f);
    EXPECT_EQ(codes[1], 71.0f);
    EXPECT_EQ(codes[2], 0.0f);
    EXPECT_TRUE(near(m, Vec3{0.0f, 2.0f, 0.0f}));
    // General position: nothing constrained.
    Vec3 m2{1.0f, 2.0f, 3.0f};
    Vec3 c2{1.0f, 1.0f, 1.0f};
    count = 5;
    Moment_Site_Constraints(Vec3{0.11f, 0.13f, 0.37f}, m2, g, count, c2);
    // With the same starting value the general position uses all three numbers, each with
    // multiplier 1.
    EXPECT_TRUE(near(c2, Vec3{61.0f, 71.0f, 81.0f}));
    EXPECT_TRUE(near(m2, Vec3{1.0f, 2.0f, 3.0f}));
    // No refinement asked: moment unchanged.
    Vec3 m3{1.0f, 2.0f, 3.0f}, c3{};
    Moment_Site_Constraints(Vec3{0.0f, 0.0f, 0.0f}, m3, g, count, c3);
    EXPECT_TRUE(near(m3, Vec3{1.0f, 2.0f, 3.0f}));
    int order = 0;
    std::vector<int> idx;
    std::vector<Vec3> tr;
    Magnetic_Site_Stabilizer(Vec3{0.0f, 0.0f, 0.0f}, g, order, idx, tr);
    // The origin is fixed by the identity and the inversion.
    EXPECT_EQ(order, 2);
    auto one = group_of("1");
    Magnetic_Orbit_Of_Point(Vec3{1.5f, 0.0f, 0.0f}, one, n, pos);
    EXPECT_EQ(n, 1);
    // The first point of the orbit is returned as given and is not brought into the range from 0
    // to 1.
    EXPECT_EQ(pos[0][0], 1.5f);
    // Grey group: every moment vanishes.
    auto grey = group_of("Pnma1'");
    Vec3 m4{1.0f, 2.0f, 3.0f}, c4{1.0f, 1.0f, 1.0f};
    // Each operator has a primed partner with the opposite moment rotation, so the sum over the
    // stabiliser vanishes and both moment and codes are set to zero.
    Moment_Site_Constraints(Vec3{0.11f, 0.13f, 0.37f}, m4, grey, count, c4);
    EXPECT_TRUE(near(m4, Vec3{}));
    EXPECT_TRUE(near(c4, Vec3{}));
}

TEST(MagneticPcr, ExplicitFormWithCentringAndAntiCentring) {
    std::vector<std::string> lines{
        "P_Cc   number:  9.41  <--Magnetic Space Group",
        "Transform to standard: a,b,c;0,0,0",
        "Parent Space Group: Cc  IT_number:    9",
        "Transform from Parent: a,b,c;0,0,0",
        "  Nsym  Cen  N_Clat  N_Ant",
        "     4    2      1      1",
        "Centring vectors",
        "  0.5 0.5 0.0",
        "Anti-Centring vectors",
        "  0.0 0.0 0.5",
        "! comment",
        "SYMM_1 x,y,z mx,my,mz +1",
        "SYMM_2 -x,y,-z -mx,my,-mz +1",
        "SYMM_3 x,-y,z mx,-my,mz -1 ! a comment",
        "SYMM_4 -x,-y,-z mx,my,mz +1",
    };
    Magnetic_Space_Group_Type g;
    // The line range is numbered from 1 and includes both ends.
    Read_PCR_Magnetic_Space_Group(lines, 1, static_cast<int>(lines.size()), g, "PCR");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.BNS_Symbol, "P_Cc");
    EXPECT_EQ(g.BNS_Number, "  9.41");
    EXPECT_EQ(g.Parent_Symbol, "Cc");
    EXPECT_EQ(g.Parent_Number, 9);
    // The 4 operators read are doubled by the inversion because Cen is 2. These 8 are then
    // repeated for the one centring and the one anti-centring, so 8 times 3 gives 24.
    EXPECT_EQ(g.Multip, 24);
    EXPECT_EQ(g.Magnetic_Type, 4);
    EXPECT_TRUE(g.Moment_Text_Mxyz);
    EXPECT_EQ(g.Magnetic_Operators[2].Time_Reversal, -1.0f);  // m_y with mx,-my,mz is primed
    // Storage order: 0 to 3 as read, 4 to 7 combined with the inversion, 8 to 15 with the
    // centring, 16 to 23 with the anti-centring. Index 4 is therefore the inverted identity and
    // index 16 the primed translation by c/2.
    EXPECT_EQ(g.Operator_Texts[4], "-x,-y,-z");
    EXPECT_EQ(g.Magnetic_Operator_Texts[16], "-mx,-my,-mz");
    EXPECT_EQ(g.Magnetic_Operators[16].Time_Reversal, -1.0f);
    EXPECT_EQ(g.Operator_Texts[16], "x,y,z+1/2");
    // The optional last argument switches the moment texts to u,v,w; without it they are written
    // in mx,my,mz.
    Read_PCR_Magnetic_Space_Group(lines, 1, static_cast<int>(lines.size()), g, "PCR", std::string_view("uvw"));
    EXPECT_FALSE(g.Moment_Text_Mxyz);
    EXPECT_EQ(g.Magnetic_Operator_Texts[1], "-u,v,-w");
}

TEST(MagneticPcr, CflModeAndParentWithoutNumber) {
    // Mode CFL reads nothing: its note goes to the screen, the record stays as reset.
    Reset_Magnetic_Symmetry_Error();
    std::vector<std::string> lines{"P1 number: 1.1 <--Magnetic Space", "N_Clat", "1 1 0 0", "S1 x,y,z,+1"};
    Magnetic_Space_Group_Type g;
    // A value planted to show that the record is reset. The blanks before the mode name must not
    // prevent it from being recognised.
    g.Multip = 7;
    testing::internal::CaptureStdout();
    Read_PCR_Magnetic_Space_Group(lines, 1, 4, g, "  CFL");
    // The note is written through the channel layer, so unit 6 is flushed before the captured text
    // is fetched; otherwise the note could still be in a buffer.
    rt::flush(6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" => CFL file not yet implemented!"), std::string::npos) << out;
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(g.Multip, 0);
    EXPECT_TRUE(g.Operators.empty());
    EXPECT_TRUE(g.Moment_Text_Mxyz);
    // A parent number that does not read is 0; the parent symbol is still taken.
    std::vector<std::string> parent{"Pn'ma' number: 62.448 <--Magnetic Space", "Parent Space Group: Pnma IT_number: sixty-two",
                                    "Transform from Parent: a,b,c;0,0,0", "N_Clat", "1 1 0 0", "S1 x,y,z,+1"};
    Read_PCR_Magnetic_Space_Group(parent, 1, 6, g, "PCR");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Parent_Number, 0);
    EXPECT_EQ(g.Parent_Symbol, "Pnma");
    EXPECT_EQ(g.Transform_From_Parent, "a,b,c;0,0,0");
    EXPECT_EQ(g.BNS_Symbol, "Pn'ma'");
    EXPECT_EQ(g.BNS_Number, " 62.448");  // leading blank kept
}

TEST(MagneticPcr, FormsModesAndErrors) {
    Reset_Magnetic_Symmetry_Error();
    // The form without operator lines: symbol and setting are looked up in the database, and the
    // parent line supplies the symbol and number of the parent.
    std::vector<std::string> db{"Pn'ma'  <-- Magnetic Space group", "Transform from standard: a,b,c;0,0,0",
                                "Parent space group: Pnma IT_number: 62 <--"};
    Magnetic_Space_Group_Type g;
    Read_PCR_Magnetic_Space_Group(db, 1, 3, g, "PCR");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.BNS_Symbol, "Pn'ma'");
    EXPECT_EQ(g.Parent_Number, 62);
    EXPECT_EQ(g.Multip, 8);
    // The "Transform from Parent:" line extends the parent text with or without a parent
    // line before it: the database then takes the parent from that text, not from the symbol.
    std::vector<std::string> no_parent{"Pn'ma'  <-- Magnetic Space group", "Transform from standard: a,b,c;0,0,0",
                                       "", "Transform from Parent: 2a,b,c;0,0,0 <--"};
    Read_PCR_Magnetic_Space_Group(no_parent, 1, 4, g, "PCR");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Parent_Symbol, "2a,b,c;0,0,0");
    EXPECT_EQ(g.Parent_Number, 0);
    EXPECT_EQ(g.Multip, 8);
    std::vector<std::string> plain{"P1 number: 1.1 <--Magnetic Space", "N_Clat", "1 1 0 0", "S1 x,y,z,+1"};
    // An unknown mode resets the record and raises no error, even though the lines themselves are
    // valid.
    Read_PCR_Magnetic_Space_Group(plain, 1, 4, g, "xyz");
    EXPECT_EQ(g.Multip, 0);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {{"P1 number: 1.1 <-- no group"}, " The Magnetic Space Group symbol is not provided in the PCR file! "},
        {{"P1 number: 1.1 <-- Magnetic Space"}, " The number of symmetry operators is not provided in the PCR file! "},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 1 0", "x,y,z"},
         " 'Centring vectors' line is not provided in the PCR file! "},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 0 0", "S1 x,y,z mx,my,mz 1 9"},
         " Error in Shubnikov operator: S1 x,y,z mx,my,mz 1 9"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 0 0", "S1 x,y,z,a"},
         " Error reading the time inversion in line: S1 x,y,z,a"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 0 0", "", "S1 x,y,z,+1"},
         " Error in Shubnikov operator: "},
        {{"P-1' number: 2.6 <-- Magnetic Space", "N_Clat", "2 1 0 0", "S1 x,y,z,+1", "  ", "S2 -x,-y,-z,-1"},
         " Error reading the time inversion in line: "},
        // The time-inversion message shows the line as given: indentation and comment kept.
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 0 0", "    S1 x,y,z mx,my,mz XX ! first   "},
         " Error reading the time inversion in line:     S1 x,y,z mx,my,mz XX ! first"},
        {{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 0 0", "  S1 x,y,z,a"},
         " Error reading the time inversion in line:   S1 x,y,z,a"},
        {{"Pnma <-- Magnetic Space", "transform FROM standard: x"},
         " The transformation from standard is needed even if it is: a,b,c;0,0,0 "},
    };
    for (const auto& c : cases) {
        // The flag is cleared before each case, so that an error left by the previous one cannot
        // satisfy the check.
        Reset_Magnetic_Symmetry_Error();
        Read_PCR_Magnetic_Space_Group(c.lines, 1, static_cast<int>(c.lines.size()), g, "PCR");
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
        // Trailing blanks are cut from the expected text because the stored message has none.
        // Leading blanks stay and are compared.
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, c.message.substr(0, c.message.find_last_not_of(' ') + 1)) << c.lines[0];
    }
    // A negative Cen counts as 1; the database setting runs from column 26 to the marker.
    Reset_Magnetic_Symmetry_Error();
    std::vector<std::string> neg{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 -1 0 0", "S1 x,y,z,+1"};
    Read_PCR_Magnetic_Space_Group(neg, 1, 4, g, "PCR");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Centrosymmetry_Code, 1);
    EXPECT_EQ(g.Multip, 1);
    // A negative N_Ant counts as no anti-centring.
    std::vector<std::string> no_anti{"P1 number: 1.1 <-- Magnetic Space", "N_Clat", "1 1 0 -2", "S1 x,y,z,+1"};
    Read_PCR_Magnetic_Space_Group(no_anti, 1, 4, g, "PCR");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Anti_Centring_Count, 0);
    EXPECT_TRUE(g.Anti_Centring_Vectors.empty());
    EXPECT_EQ(g.Magnetic_Type, 0);
    EXPECT_EQ(g.Multip, 1);
    // The label fills columns 1 to 24, so of the two blanks after it the second, in column 26,
    // belongs to the setting. That is why the stored transformation begins with one blank.
    std::vector<std::string> marked{"P-1  <-- Magnetic Space group", "Transform from standard:  2a,b,c;0,0,0 <--"};
    Read_PCR_Magnetic_Space_Group(marked, 1, 2, g, "PCR");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Multip, 4);
    EXPECT_EQ(g.Transform_From_Standard, " 2a,b,c;0,0,0   -> det:   2.00");
    // Without the marker the setting is the first word after the label: no leading blank is kept,
    // and the words behind it are ignored.
    std::vector<std::string> bare{"P-1  <-- Magnetic Space group", "Transform from standard:   2a,b,c;0,0,0  first word"};
    Read_PCR_Magnetic_Space_Group(bare, 1, 2, g, "PCR");
    EXPECT_EQ(g.Transform_From_Standard, "2a,b,c;0,0,0   -> det:   2.00");
    // Position-only form: t = -1 gives -det(R) R.
    Reset_Magnetic_Symmetry_Error();
    std::vector<std::string> p{"P-1' number: 2.6 <-- Magnetic Space", "N_Clat", "2 1 0 0", "S1 x,y,z,+1", "S2 -x,-y,-z,-1"};
    Read_PCR_Magnetic_Space_Group(p, 1, 5, g, "PCR");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(g.Magnetic_Operators[1].Time_Reversal, -1.0f);
    // For the inversion det(R) is -1, so -det(R) R equals R, whose first element is -1.
    EXPECT_EQ(g.Magnetic_Operators[1].Moment_Rotation[0][0], -1);
    // A time-reversal value other than +1 (0, 2) primes the operator: the moment rotation stays
    // -det(R) R, never a null or doubled matrix.
    for (const char* tv : {"0", "2", "-3"}) {
        Reset_Magnetic_Symmetry_Error();
        std::vector<std::string> q{"P-1' number: 2.6 <-- Magnetic Space", "N_Clat", "2 1 0 0", "S1 x,y,z,+1",
                                   std::string("S2 -x,-y,-z,") + tv};
        Read_PCR_Magnetic_Space_Group(q, 1, 5, g, "PCR");
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << tv << ": " << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(g.Magnetic_Operators[1].Time_Reversal, -1.0f) << tv;
        const Mat3i minus_det_r{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
        EXPECT_EQ(g.Magnetic_Operators[1].Moment_Rotation, minus_det_r) << tv;
        EXPECT_EQ(g.Magnetic_Operator_Texts[1], "-u,-v,-w") << tv;
    }
    // The result has the length of the argument (a field of 40 here); a longer one is cut.
    EXPECT_EQ(Operator_To_Moment_Text(Pad_Text("-x,-y,z", 40), false), "-u,-v,w");
    EXPECT_EQ(Operator_To_Moment_Text(Pad_Text("-x,-y,z", 40), true), "-mx,-my,mz");
    // Only the lower-case letters x, y and z are replaced; a capital X stays.
    EXPECT_EQ(Operator_To_Moment_Text(Pad_Text("X,y,z", 40), false), "X,v,w");
    // The argument has 7 characters and the full result "-mx,-my,mz" has 10, so the cut leaves
    // "-mx,-my". The u,v,w form below has exactly 7 and fits.
    EXPECT_EQ(Operator_To_Moment_Text("-x,-y,z", true), "-mx,-my");
    EXPECT_EQ(Operator_To_Moment_Text("-x,-y,z", false), "-u,-v,w");
}

TEST(MagneticListing, BannerAndSymbolColumn) {
    auto g = group_of("Pn'ma'");
    const auto lines = odx_test::capture([&](int u) { Write_Magnetic_SpaceGroup_Info(g, u, true); }, "magnetic_listing.txt", 77);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[2], "        Information on Magnetic Space Group: ");
    int symm = 0;
    for (const auto& l : lines)
        if (l.rfind(" => SYMM(", 0) == 0) {
            ++symm;
            // Index 49 is column 50, where the symbols line up when the operator text is short
            // enough.
            EXPECT_EQ(l.substr(49, 8), "Symbol: ") << l;
        }
    EXPECT_EQ(symm, 8);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " =>  BNS number and symbol: 62.448  Pn'ma'"), lines.end());
}

TEST(MagneticListing, EveryDatabaseGroupListsItsOperatorsWithSymbolsAtColumn50) {
    auto path = std::filesystem::path("magnetic_all_listings.txt");
    // One unit stays open for all the groups, so their listings follow one another in a single
    // file, and the banners and SYMM lines can be compared with running totals.
    ASSERT_TRUE(rt::open_write(83, path.string()).ok());
    int expected = 0;
    for (int n = 1; n <= 1651; ++n) {
        auto g = group_of(std::to_string(n));
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag);
        expected += g.Multip;
        Write_Magnetic_SpaceGroup_Info(g, 83, true);
    }
    // Closing the unit makes sure that the complete text is on disk before it is read back.
    rt::close(83);
    std::ifstream f(path);
    int banners = 0, symm = 0, misplaced = 0;
    for (std::string l; std::getline(f, l);) {
        if (l == "        Information on Magnetic Space Group: ") ++banners;
        if (l.rfind(" => SYMM(", 0) == 0) {
            ++symm;
            // At column 50, or one blank after an operator text that reaches it.
            const std::size_t pos = l.find("Symbol: ");
            const bool at_column = pos == 49;
            // The character before the symbol is the separating blank, and the one before that
            // must belong to the operator text. A gap of two or more blanks beyond column 50 thus
            // counts as misplaced.
            const bool after_long_text = pos != std::string::npos && pos > 49 && l[pos - 2] != ' ';
            if (!at_column && !after_long_text) ++misplaced;
        }
    }
    EXPECT_EQ(banners, 1651);
    EXPECT_EQ(symm, expected);
    EXPECT_EQ(misplaced, 0);
}

TEST(MagneticListing, LongOperatorTextIsNotOverwrittenByTheSymbol) {
    auto g = group_of("Pn'ma'");
    ASSERT_GT(g.Operator_Texts.size(), 1u);
    // The texts are replaced in the record, since the listing prints them as stored. With the
    // 15-character prefix the line reaches column 61, so the symbol has to move from column 50 to
    // column 63.
    g.Operator_Texts[1] = "-x+1/2+y,-y+1/2-z,z+1/2-x";
    g.Magnetic_Operator_Texts[1] = "-mx+my,-my-mz,mz-mx";
    std::vector<std::string> symm;
    for (const auto& l : odx_test::capture([&](int u) { Write_Magnetic_SpaceGroup_Info(g, u, true); }, "long_listing.txt", 77))
        if (l.rfind(" => SYMM(", 0) == 0) symm.push_back(l);
    ASSERT_GT(symm.size(), 1u);
    EXPECT_EQ(symm[1].rfind(" => SYMM(  2): -x+1/2+y,-y+1/2-z,z+1/2-x; -mx+my,-my-mz,mz-mx Symbol: ", 0), 0u) << symm[1];
    // A short operator in the same listing keeps its symbol at column 50: the shift applies line
    // by line.
    EXPECT_EQ(symm[0].substr(49, 8), "Symbol: ");
}

TEST(MagneticSetting, SettingChangeKeepsTheGroupIdentity) {
    // The first type-4 group of the database: BNS and OG numbers and symbols differ.
    Magnetic_Space_Group_Type in, out;
    // The type is tested before each lookup, so the loop ends with the first type-4 record still
    // in the variable.
    for (int n = 1; n <= 1651 && in.Magnetic_Type != 4; ++n) in = group_of(std::to_string(n));
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    ASSERT_EQ(in.Magnetic_Type, 4);
    // The two numbers must differ here, or a mix-up of the BNS and OG fields would go unnoticed
    // below.
    ASSERT_NE(in.BNS_Number, in.OG_Number);
    Set_Magnetic_Space_Group("a,2b,c;0,0,0", in, out);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(out.Shubnikov_Number, in.Shubnikov_Number);
    EXPECT_EQ(out.BNS_Number, in.BNS_Number);
    EXPECT_EQ(out.OG_Number, in.OG_Number);
    EXPECT_EQ(out.BNS_Symbol, in.BNS_Symbol);
    EXPECT_EQ(out.OG_Symbol, in.OG_Symbol);
    EXPECT_EQ(out.Magnetic_Type, 4);
    EXPECT_EQ(out.Parent_Number, in.Parent_Number);
    // Checked in addition to equality, which would also hold if the parent were missing from both
    // records.
    EXPECT_GT(out.Parent_Number, 0);
    EXPECT_EQ(out.Parent_Symbol, in.Parent_Symbol);
    EXPECT_FALSE(out.Parent_Symbol.empty());
    EXPECT_EQ(out.Crystal_System, in.Crystal_System);
}
