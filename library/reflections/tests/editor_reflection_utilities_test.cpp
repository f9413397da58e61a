/*
 * Tests the editor build of the star of a propagation vector k, its listing and its little group
 * G_k, and the editor build of the magnetic absence rule. The star tests fill a record with
 * K_Star, compare the counts with known values and, in many cases, pass the record to check_star,
 * which tests the coset decomposition as a whole. Listing tests capture the written lines and
 * compare text and columns. The last tests of each part set the editor build beside the engine's,
 * to pin where the two agree and where they differ on purpose.
 */
#include "reflections/editor_reflection_utilities.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/channel_capture.h"
#include "reflections/magnetic_reflections.h"
#include "reflections/reflection_records.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "test_support/cells_and_groups.h"

namespace {

using namespace odx;

// Operator numbers and list positions are counted from 1 here, as in the listings, while the array
// starts at 0.
int number(const Star_Of_K_Type& s, int n) { return s.Operator_Numbers[static_cast<std::size_t>(n - 1)]; }
// The table is stored with the arm as first index, so row and column swap places in the lookup.
int coset(const Star_Of_K_Type& s, int row, int col) {
    return s.Coset_Table[static_cast<std::size_t>(col - 1)][static_cast<std::size_t>(row - 1)];
}

// What every star must satisfy: arms pairwise distinct modulo the lattice,
// each coset member sends k onto its arm, cosets of equal size covering the
// scanned operators once, representatives at entry 193-j.
void check_star(const Star_Of_K_Type& s, int scanned) {
    const Space_Group_Type& g = s.Group;
    const Vec3 k = s.Arms[0];
    ASSERT_GE(s.Arm_Count, 1);
    // The arms times the operators that keep k must give the number scanned: 3 arms with 16
    // operators each make 48.
    EXPECT_EQ(s.Little_Group_Count * s.Arm_Count, scanned);
    std::vector<int> seen(static_cast<std::size_t>(scanned + 1), 0);
    for (int j = 1; j <= s.Arm_Count; ++j) {
        for (int i = j + 1; i <= s.Arm_Count; ++i)
            EXPECT_FALSE(Is_K_Equivalent(s.Arms[j - 1], s.Arms[i - 1], g.SPG_lat)) << j << " " << i;
        // Representatives are stored from the end of the list backwards, arm 1 at entry 192 and
        // arm 2 at 191, so they stay clear of the G_k numerals that fill it from the front.
        const int rep = number(s, 193 - j);
        EXPECT_EQ(rep, s.Arm_Representatives[j - 1]);
        EXPECT_EQ(rep, j == 1 ? 1 : coset(s, 1, j));
        int members = 0;
        for (int r = (j == 1 ? 1 : 1); r <= 48; ++r) {
            // Row 1 of the first column holds 0 in place of the identity, so operator 1 is put in
            // by hand; without that the loop would stop at once for arm 1.
            const int op = (j == 1 && r == 1) ? 1 : coset(s, r, j);
            // A 0 marks the end of a shorter column.
            if (op == 0) break;
            ++members;
            ++seen[op];
            // The operator must carry k onto the arm up to a reciprocal lattice vector, not number
            // for number.
            EXPECT_TRUE(Is_K_Equivalent(Rotate_Real_Reflection(k, g.SymOp[op - 1].Rot), s.Arms[j - 1], g.SPG_lat))
                << "op " << op << " arm " << j;
        }
        EXPECT_EQ(members, s.Little_Group_Count) << "arm " << j;
    }
    // A count of exactly 1 shows both that no operator is missing and that no two cosets share
    // one.
    for (int op = 1; op <= scanned; ++op) EXPECT_EQ(seen[op], 1) << op;
    EXPECT_EQ(coset(s, 1, 1), 0);
    // The front of the operator list must repeat the first coset column, again with the identity
    // in place of its 0.
    for (int i = 1; i <= s.Little_Group_Count; ++i)
        EXPECT_EQ(number(s, i), i == 1 ? 1 : coset(s, i, 1));
}

TEST(EditorStarOfK, KnownStarsOfCubicGroups) {
    struct Case {
        std::string symbol;
        Vec3 k;
        int arms, little;
        bool minus;
    };
    // In each row arms times little equals the operators scanned: 6 * 8 = 48 on the Delta line, 12
    // * 1 = 12 for the general vector of P 2 1 3.
    const std::vector<Case> cases{
        {"P m -3 m", {0.0f, 0.0f, 0.0f}, 1, 48, true},   // Gamma: all 2N operators
        {"P m -3 m", {0.5f, 0.0f, 0.0f}, 3, 16, true},   // X
        {"P m -3 m", {0.5f, 0.5f, 0.0f}, 3, 16, true},   // M
        {"P m -3 m", {0.5f, 0.5f, 0.5f}, 1, 48, true},   // R
        {"P m -3 m", {0.13f, 0.0f, 0.0f}, 6, 8, false},  // Delta line, 4mm
        {"P m -3 m", {0.1f, 0.2f, 0.3f}, 48, 1, false},  // general
        {"F m -3 m", {1.0f, 0.0f, 0.0f}, 3, 16, true},   // X of the fcc zone
        {"P 2 1 3", {0.1f, 0.2f, 0.3f}, 12, 1, false},   // acentric: N = 12
        {"P 2 1 3", {0.0f, 0.0f, 0.0f}, 1, 12, true},
    };
    for (const auto& c : cases) {
        const Space_Group_Type g = odx_test::space_group(c.symbol);
        Star_Of_K_Type s;
        K_Star(c.k, g, s);
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(s.Arm_Count, c.arms);
        EXPECT_EQ(s.Little_Group_Count, c.little);
        EXPECT_EQ(s.K_Is_Minus_K, c.minus);
        // With code 1 the NumOps operators are the complete set; in the centric groups of this
        // list the inversion doubles them.
        check_star(s, g.Centred == 1 ? g.NumOps : 2 * g.NumOps);
    }
}

// Centre off the origin (code 0): operator N+1 is not the inversion, so k is
// tested against -k itself, and the scan stops at the last operator held.
TEST(EditorStarOfK, CentreOffTheOriginStaysWithinTheOperators) {
    const Space_Group_Type p = odx_test::space_group("P n n n:1");
    ASSERT_EQ(p.Centred, 0);
    // NumOps already counts the full group here, so a scan to twice that number would run past the
    // last operator.
    ASSERT_EQ(p.NumOps, p.Multip);
    Star_Of_K_Type s;
    K_Star({0.1f, 0.2f, 0.3f}, p, s, true);
    EXPECT_EQ(s.Arm_Count, 8);
    EXPECT_EQ(s.Little_Group_Count, 1);
    EXPECT_FALSE(s.K_Is_Minus_K);
    // The last argument of K_Star asks for the extension. G_k has one operator, so entry 2 is the
    // first place where an appended numeral can appear.
    EXPECT_NE(number(s, 2), 0);  // the coset sending k to -k appended
    check_star(s, p.Multip);

    const Space_Group_Type f = odx_test::space_group("F d d d:1");
    ASSERT_EQ(f.Centred, 0);
    ASSERT_GT(f.Multip, 2 * f.NumOps);
    K_Star({0.1f, 0.2f, 0.3f}, f, s);
    // A centring translation leaves k where it is, so taking it for the inversion would wrongly
    // make k equivalent to -k.
    EXPECT_FALSE(s.K_Is_Minus_K);  // operator N+1 is a centring translation here
    EXPECT_EQ(s.Arm_Count, 8);
    check_star(s, 2 * f.NumOps);
    K_Star({0.0f, 0.0f, 1.0f}, f, s);
    EXPECT_TRUE(s.K_Is_Minus_K);  // (0,0,2) is a lattice vector of F
    EXPECT_EQ(s.Arm_Count, 1);
}

// Arm counts from gemmi's operators (tools/reflections_oracle/star_of_k_oracle.py).
TEST(EditorStarOfK, ArmCountsAgreeWithGemmiTable) {
    // Each data row reads symbol | k1 k2 k3 | arms; blank lines and lines starting with # are
    // skipped.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/editor_star_arms.txt");
    ASSERT_TRUE(in.good());
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t a = line.find('|'), b = line.rfind('|');
        // Cutting at a - 1 drops the blank before the first bar, so the file must keep that blank.
        const std::string symbol = line.substr(0, a - 1);
        std::istringstream ks(line.substr(a + 1, b - a - 1));
        double k1, k2, k3;
        ks >> k1 >> k2 >> k3;
        const int arms = std::stoi(line.substr(b + 1));
        const Space_Group_Type g = odx_test::space_group(symbol);
        Star_Of_K_Type s;
        K_Star({static_cast<float>(k1), static_cast<float>(k2), static_cast<float>(k3)}, g, s);
        SCOPED_TRACE(line);
        EXPECT_EQ(s.Arm_Count, arms);
        // The smaller of the two limits covers groups whose centre is off the origin: with 8
        // operators held in total and NumOps = 8, the scan ends at 8 and not at 16.
        check_star(s, g.Centred == 1 ? g.NumOps : std::min(2 * g.NumOps, g.Multip));
        ++rows;
    }
    // The row count keeps a shortened or badly read file from passing unnoticed.
    EXPECT_EQ(rows, 55);
}

TEST(EditorStarOfK, ZeroVectorInCentricGroupHasOneArmAndAllOperators) {
    const Space_Group_Type g = odx_test::space_group("P 4/m m m");
    Star_Of_K_Type s;
    K_Star({0.0f, 0.0f, 0.0f}, g, s);
    EXPECT_EQ(s.Little_Group_Count, 2 * g.NumOps);
    EXPECT_EQ(s.Arm_Count, 1);
    EXPECT_TRUE(s.K_Is_Minus_K);
    const auto lines = odx_test::capture([&](int u) { Write_K_Star(s, u); }, "editor_star_gamma.txt");
    // One arm: its line and the 15 further G_k operators below it.
    int below = 0;
    // Further coset members are indented by 49 blanks, whereas the first operator of an arm shares
    // the line with its vector. That is why 16 operators leave 15 lines here.
    for (const auto& l : lines)
        if (l.rfind(std::string(49, ' ') + "Op: (", 0) == 0) ++below;
    EXPECT_EQ(below, 15);
}

TEST(EditorStarOfK, GeneralVectorInP1) {
    const Space_Group_Type g = odx_test::space_group("P 1");
    Star_Of_K_Type s;
    K_Star({0.1f, 0.2f, 0.3f}, g, s, true);
    EXPECT_EQ(s.Little_Group_Count, 1);
    EXPECT_EQ(s.Arm_Count, 1);
    // Entry 192 is 193-1, the representative of the first arm, which is the identity.
    EXPECT_EQ(number(s, 192), 1);
    EXPECT_FALSE(s.K_Is_Minus_K);
    K_Star({0.5f, 0.0f, 0.5f}, g, s);
    EXPECT_TRUE(s.K_Is_Minus_K);  // 2k is a lattice vector
}

TEST(EditorStarOfK, CentricTriclinicListingWithAndWithoutExtension) {
    const Space_Group_Type g = odx_test::space_group("P -1");
    Star_Of_K_Type s;
    K_Star({0.1f, 0.2f, 0.3f}, g, s);
    EXPECT_EQ(s.Arm_Count, 2);
    // Entry 191 belongs to arm 2, reached by operator 2, the inversion.
    EXPECT_EQ(number(s, 191), 2);
    EXPECT_EQ(coset(s, 1, 2), 2);
    // Without the third argument nothing is appended, so the entry after G_k stays 0.
    EXPECT_EQ(number(s, 2), 0);
    auto lines = odx_test::capture([&](int u) { Write_K_Star(s, u); }, "editor_star_p-1.txt");
    // The listing is compared in full, blanks included, so a change of spacing or wording in
    // Write_K_Star has to be repeated here.
    const std::vector<std::string> expected{
        "",
        "      PROPAGATION VECTOR GROUP INFORMATION",
        "      ====================================",
        "",
        " => The input propagation vector is: K=(  0.1000  0.2000  0.3000 )",
        " => K .. IS NOT .. equivalent to -K ",
        " => The operators following the k-vectors constitute the co-set decomposition G[Gk]",
        "    The list of equivalent k-vectors are also given on the right of operators.     ",
        " => Numerals of the extended little group operators:  {  1 }",
        " => The star of K is formed by the following   2 vectors:",
        "",
        "",
        "           k_1  = (  0.1000  0.2000  0.3000 )    Op: (  1) x,y,z",
        "",
        "  Eqv. -K: k_2  = ( -0.1000 -0.2000 -0.3000 )    Op: (  2) -x,-y,-z",
        "",
        " => G_k has the following symmetry operators: ",
        "",
        "      1 SYMM(  1) = x,y,z",
    };
    EXPECT_EQ(lines, expected);

    K_Star({0.1f, 0.2f, 0.3f}, g, s, false);  // the value of the switch is not read
    EXPECT_EQ(number(s, 1), 1);
    // The inversion is now appended as the second numeral, yet the little group count below stays
    // 1: the count covers G_k alone, not its extension.
    EXPECT_EQ(number(s, 2), 2);
    EXPECT_EQ(s.Little_Group_Count, 1);
    lines = odx_test::capture([&](int u) { Write_K_Star(s, u); }, "editor_star_p-1_ext.txt");
    // Stops the test before lines[8] would be read from a listing that is too short.
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[8], " => Numerals of the extended little group operators:  {  1,  2 }");
}

TEST(EditorStarOfK, HalfVectorDependsOnTheLattice) {
    Star_Of_K_Type s;
    K_Star({0.5f, 0.0f, 0.0f}, odx_test::space_group("P 2/m"), s, true);
    EXPECT_TRUE(s.K_Is_Minus_K);
    EXPECT_EQ(number(s, s.Little_Group_Count + 1), 0);  // nothing appended
    // k and -k differ by (1,0,0). That is a reciprocal lattice vector for P, but C centring
    // requires h+k to be even, and 1+0 is odd.
    EXPECT_TRUE(Is_K_Equivalent({0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}, "P"));
    EXPECT_FALSE(Is_K_Equivalent({0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}, "C"));
}

TEST(EditorStarOfK, AcentricNonEquivalentKListsTheWarning) {
    const Space_Group_Type g = odx_test::space_group("P 2 1 3");
    Star_Of_K_Type s;
    // A twofold rotation of this group turns k into -k, so -k belongs to the star; the warning
    // depends on the two being equivalent by a lattice vector, which they are not.
    K_Star({0.1f, 0.0f, 0.0f}, g, s);
    EXPECT_FALSE(s.K_Is_Minus_K);
    const auto lines = odx_test::capture([&](int u) { Write_K_Star(s, u); }, "editor_star_p213.txt");
    // Also protects the subtractions below, which would wrap round on a shorter listing.
    ASSERT_GE(lines.size(), 6u);
    // The lines are counted from the end so that the length of the star above them does not
    // matter.
    EXPECT_EQ(lines[lines.size() - 6], "");
    EXPECT_EQ(lines[lines.size() - 5],
              " => The original space group is non-centrosymmetric and K is not equivalent to -K");
    EXPECT_EQ(lines[lines.size() - 2], "    to be real values.   ");
    EXPECT_EQ(lines.back(), "");
}

TEST(EditorStarOfK, ArmLabelsWidenFromTheTenthArmAndCosetLinesAreCut) {
    const Space_Group_Type g = odx_test::space_group("P m -3 m");
    Star_Of_K_Type s;
    K_Star({0.1f, 0.2f, 0.0f}, g, s);  // 24 arms, G_k = {1, m_z}
    ASSERT_EQ(s.Arm_Count, 24);
    const auto lines = odx_test::capture([&](int u) { Write_K_Star(s, u); }, "editor_star_labels.txt");
    std::vector<std::string> heads, below;
    for (const auto& l : lines) {
        // The equals sign is found at a fixed column even for two-digit arm numbers, because k_10
        // uses the blank that follows k_9.
        if (l.find(" = (") == 15) heads.push_back(l);
        if (l.rfind(std::string(49, ' ') + "Op: (", 0) == 0) below.push_back(l);
    }
    ASSERT_EQ(heads.size(), 24u);
    EXPECT_EQ(heads[8].substr(11, 4), "k_9 ");
    EXPECT_EQ(heads[9].substr(11, 4), "k_10");
    // Each of the 24 arms has two coset members; the first stands on the arm's own line and the
    // second gives one line below.
    ASSERT_EQ(below.size(), 24u);
    // Width W: the longest operator text of the group.
    std::size_t w = 0;
    // Trailing blanks do not count. For a text of blanks only, find_last_not_of returns npos and
    // adding 1 wraps to 0, so it cannot widen the column.
    for (const auto& t : g.SymopSymb) w = std::max(w, t.find_last_not_of(' ') + 1);
    for (const auto& l : below) {
        EXPECT_EQ(l.substr(59 + w, 7), "  -> ( ") << l;
        // After the arrow come three numbers of 8 characters, 24 in all, and the closing blank and
        // bracket.
        EXPECT_EQ(l.size(), 59 + w + 7 + 24 + 2) << l;
    }
}

TEST(EditorStarOfK, EquivalenceUnderTheLittleGroup) {
    const Space_Group_Type g = odx_test::space_group("P 4/m m m");
    Star_Of_K_Type empty;
    // A star that was never built has no operators to try, so even two identical vectors are
    // reported as not equivalent.
    EXPECT_FALSE(Is_K_Equivalent_Under_Gk({0.1f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, empty));
    Star_Of_K_Type s;
    // The mirror m_z sends 0.25 to -0.25; the difference 0.5 is no lattice vector, so this mirror
    // is not part of G_k.
    K_Star({0.0f, 0.0f, 0.25f}, g, s);  // G_k = 4mm along c
    EXPECT_EQ(s.Little_Group_Count, 8);
    EXPECT_TRUE(Is_K_Equivalent_Under_Gk({0.3f, 0.1f, 0.0f}, {0.3f, 0.1f, 0.0f}, s));
    EXPECT_TRUE(Is_K_Equivalent_Under_Gk({0.3f, 0.1f, 0.2f}, {-0.1f, 0.3f, 0.2f}, s));   // 4 along c
    EXPECT_FALSE(Is_K_Equivalent_Under_Gk({0.3f, 0.1f, 0.2f}, {0.3f, 0.1f, -0.2f}, s));  // m_z not in G_k
    // The first components differ by 0.00015 here and by 0.0005 in the next check, one on each
    // side of the tolerance.
    EXPECT_TRUE(Is_K_Equivalent_Under_Gk({0.3f, 0.1f, 0.2f}, {0.30015f, 0.1f, 0.2f}, s));  // within 2e-4
    EXPECT_FALSE(Is_K_Equivalent_Under_Gk({0.3f, 0.1f, 0.2f}, {0.3005f, 0.1f, 0.2f}, s));

    // Friedel mates: acentric group (code 1) with k equivalent to -k.
    Star_Of_K_Type a;
    K_Star({0.5f, 0.0f, 0.0f}, odx_test::space_group("P 2 2 2"), a);
    ASSERT_TRUE(a.K_Is_Minus_K);
    const Vec3 h{0.2f, 0.3f, 0.4f}, mh{-0.2f, -0.3f, -0.4f};
    // The twofold axes reverse two components at a time, so no operator of this group turns h into
    // -h. Leaving out the last argument must act like passing false; only true accepts the mate.
    EXPECT_EQ(Is_K_Equivalent_Under_Gk(h, mh, a), false);
    EXPECT_FALSE(Is_K_Equivalent_Under_Gk(h, mh, a, false));
    EXPECT_TRUE(Is_K_Equivalent_Under_Gk(h, mh, a, true));
    // Centre at the origin: no Friedel shortcut.
    Star_Of_K_Type c;
    K_Star({0.0f, 0.0f, 0.25f}, odx_test::space_group("P 4/m"), c);
    EXPECT_FALSE(Is_K_Equivalent_Under_Gk(h, mh, c, true));
}

TEST(EditorStarOfK, SpaceGroupOfTheLittleGroup) {
    Star_Of_K_Type s;
    Space_Group_Type gk;
    K_Star({0.1f, 0.2f, 0.3f}, odx_test::space_group("P 4/m m m"), s);
    Space_Group_Of_Gk(s, gk);  // no generators at all
    EXPECT_EQ(gk.Multip, 1);
    EXPECT_EQ(gk.NumSpg, 1);

    // The same record is filled again for each case, so each K_Star call must replace what the
    // previous one left.
    K_Star({0.1f, 0.2f, 0.3f}, odx_test::space_group("F m -3 m"), s);
    Space_Group_Of_Gk(s, gk);  // the two F centring generators only
    // G_k holds only the identity, and the F lattice multiplies it by 4.
    EXPECT_EQ(gk.Multip, 4);
    EXPECT_EQ(gk.SPG_lat, "F");

    K_Star({0.0f, 0.0f, 0.25f}, odx_test::space_group("P 4/m m m"), s);
    Space_Group_Of_Gk(s, gk);
    EXPECT_EQ(gk.Multip, 8);
    EXPECT_EQ(gk.NumSpg, 99);  // P 4 m m

    // Extension of a star built without it: nothing more.
    K_Star({0.1f, 0.2f, 0.3f}, odx_test::space_group("P -1"), s);
    // Asking for the extension here cannot add what K_Star did not append to the record; the
    // switch has to be given when the star is built.
    Space_Group_Of_Gk(s, gk, true);
    EXPECT_EQ(gk.Multip, 1);
    // With it, the inversion joins G_k.
    K_Star({0.1f, 0.2f, 0.3f}, odx_test::space_group("P -1"), s, true);
    Space_Group_Of_Gk(s, gk, true);
    EXPECT_EQ(gk.Multip, 2);
    EXPECT_EQ(gk.NumSpg, 2);
}

TEST(EditorStarOfK, EngineListingReadsTheSameRecord) {
    Star_Of_K_Type s;
    K_Star({0.13f, 0.0f, 0.0f}, odx_test::space_group("P m -3 m"), s);
    EXPECT_TRUE(s.Minus_K_In_Star);  // centric: -k is always an arm
    const auto mine = odx_test::capture([&](int u) { Write_K_Star(s, u); }, "editor_star_same_a.txt");
    const auto engine = odx_test::capture([&](int u) { Write_Gk_Star(s, u); }, "editor_star_same_b.txt");
    ASSERT_EQ(mine.size(), engine.size());
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (i != 5 && i != 8) {
            EXPECT_EQ(mine[i], engine[i]) << i;
        }
    Star_Of_K_Type old;
    Set_Gk_Star({0.13f, 0.0f, 0.0f}, odx_test::space_group("P m -3 m"), old);
    // The engine's build keeps the representatives beside the operator list,
    // whose entries after G_k stay 0; the editor's build holds them at 193-j.
    ASSERT_EQ(old.Arm_Count, s.Arm_Count);
    for (int j = 1; j <= old.Arm_Count; ++j) {
        EXPECT_EQ(old.Arm_Representatives[j - 1], number(s, 193 - j));
        EXPECT_EQ(number(old, 193 - j), 0);
    }
}

// ---- magnetic absences, editor build ----

Magnetic_Space_Group_Type magnetic_group(int type, const std::vector<std::pair<Mat3i, Vec3>>& ops) {
    Magnetic_Space_Group_Type g;
    g.Magnetic_Type = type;
    g.Reduced_Operator_Count = static_cast<int>(ops.size());
    g.Multip = static_cast<int>(ops.size());
    for (const auto& [r, t] : ops) {
        g.Operators.push_back({r, t});
        g.Magnetic_Operators.push_back({r, 1.0f});
    }
    return g;
}

// The qualified name matters: with namespace odx in use, the plain name reaches the engine's
// build, which follows other rules.
bool editor_absent(const Vec3i& h, const Magnetic_Space_Group_Type& g) {
    return editor_build::Is_Absent_Magnetic_Reflection(h, g);
}

constexpr Mat3i I3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i MinusI3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
constexpr Mat3i TwoZ{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};

TEST(EditorMagneticAbsences, ByMagneticType) {
    Magnetic_Space_Group_Type grey = magnetic_group(2, {{I3, {}}});
    EXPECT_TRUE(editor_absent({1, 2, 3}, grey));

    Magnetic_Space_Group_Type t4 = magnetic_group(4, {{I3, {}}});
    EXPECT_TRUE(editor_absent({0, 0, 1}, t4));
    // The count and the vector list are separate fields and must be set together.
    t4.Anti_Centring_Count = 1;
    t4.Anti_Centring_Vectors = {{0.0f, 0.0f, 0.5f}};
    // The vector (0,0,1/2) gives h.t = 0.5 for l = 1, which allows the reflection, and a whole
    // number for l = 2, which forbids it.
    EXPECT_FALSE(editor_absent({0, 0, 1}, t4));
    EXPECT_TRUE(editor_absent({0, 0, 2}, t4));

    Magnetic_Space_Group_Type t1 = magnetic_group(1, {{I3, {}}});
    for (const Vec3i& h : {Vec3i{0, 0, 0}, Vec3i{1, 0, 0}, Vec3i{-3, 2, 7}}) EXPECT_FALSE(editor_absent(h, t1));
    // With no operators to sum over, the total is 0 and the reflection counts as absent; the empty
    // type 3 group below gives the same result.
    t1.Reduced_Operator_Count = 0;
    EXPECT_TRUE(editor_absent({1, 0, 0}, t1));
    Magnetic_Space_Group_Type t3 = magnetic_group(3, {});
    EXPECT_TRUE(editor_absent({1, 0, 0}, t3));
    Magnetic_Space_Group_Type unset;
    // A group whose type was never set reports nothing as absent.
    EXPECT_FALSE(editor_absent({1, 0, 0}, unset));
}

TEST(EditorMagneticAbsences, PhasesAndTracesOfInvariantOperators) {
    // Identity plus a moment rotation -1: only h = 0 is left unchanged by it.
    Magnetic_Space_Group_Type g = magnetic_group(1, {{I3, {}}, {MinusI3, {0.0f, 0.0f, 0.5f}}});
    // The second operator turns (0,0,1) into (0,0,-1), so it is left out of the sum and the
    // identity's trace of 3 remains.
    EXPECT_FALSE(editor_absent({0, 0, 1}, g));  // S = 3
    // Moment rotation -1 with translation 0: at h = 0 S = 3 - 3.
    g.Operators[1].Tr = {};
    EXPECT_TRUE(editor_absent({0, 0, 0}, g));

    // Traces summing to zero: two operators of trace -3 and +3 with phases.
    Magnetic_Space_Group_Type z = magnetic_group(3, {{I3, {}}, {I3, {0.0f, 0.0f, 0.5f}}});
    // h.t = 1/2 reverses the sign of the second trace; for l = 2 the product is 1 and the sign
    // comes back.
    EXPECT_TRUE(editor_absent({0, 0, 1}, z));   // 3 - 3
    EXPECT_FALSE(editor_absent({0, 0, 2}, z));  // 3 + 3
    // h.t = 1/3 contributes -(trace): 3 + (-1)*3 = 0.
    z.Operators[1].Tr = {0.0f, 0.0f, 1.0f / 3.0f};
    // The plain cosine of 120 degrees is -0.5 and would leave 3 - 1.5 = 1.5, so this result
    // depends on the phase counting as a whole -1.
    EXPECT_TRUE(editor_absent({0, 0, 1}, z));
    // h.t = 1/4 contributes nothing.
    z.Operators[1].Tr = {0.0f, 0.0f, 0.25f};
    // At a quarter turn the phase is 0, which leaves the identity's 3.
    EXPECT_FALSE(editor_absent({0, 0, 1}, z));
}

TEST(EditorMagneticAbsences, UsesReducedSetAndMomentRotations) {
    // The engine's build runs over all Multip operators and tests the crystal
    // rotation; this one over the reduced set and the moment rotation.
    Magnetic_Space_Group_Type g = magnetic_group(1, {{I3, {}}, {I3, {0.0f, 0.0f, 0.5f}}});
    // Cutting the reduced count to 1 while Multip stays 2 separates the builds: one sums the
    // identity alone and gets 3, the other adds the second operator and gets 3 - 3 = 0.
    g.Reduced_Operator_Count = 1;
    EXPECT_FALSE(editor_build::Is_Absent_Magnetic_Reflection({0, 0, 1}, g));
    EXPECT_TRUE(Is_Absent_Magnetic_Reflection({0, 0, 1}, g));
    Magnetic_Space_Group_Type m = magnetic_group(1, {{I3, {}}, {TwoZ, {0.0f, 0.0f, 0.5f}}});
    // This must come after magnetic_group, which stored the twofold matrix in both places.
    m.Magnetic_Operators[1].Moment_Rotation = I3;  // moment rotation differs from the crystal one
    // h = (1,0,0): unchanged by the moment rotation I, phase 1: S = 3 + 3.
    EXPECT_FALSE(editor_build::Is_Absent_Magnetic_Reflection({1, 0, 0}, m));
    // Now h.t = 0.5 for h = (1,0,0), so the second operator enters with a minus sign in the build
    // that counts it.
    m.Operators[1].Tr = {0.5f, 0.0f, 0.0f};
    EXPECT_TRUE(editor_build::Is_Absent_Magnetic_Reflection({1, 0, 0}, m));  // 3 - 3
    EXPECT_FALSE(Is_Absent_Magnetic_Reflection({1, 0, 0}, m));  // the crystal twofold moves h
}

}  // namespace
