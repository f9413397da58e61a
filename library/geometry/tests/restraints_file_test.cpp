/*
 * Calls the distance and restraint routines on small crystals whose answers can be worked out by
 * hand or taken from a reference table. Most tests set a space group and a cell, build a list with
 * atoms(), run Write_Distances_Angles_Restraints, then read its results from the globals
 * Coordination_Table and Geometry_Error_Flag. A new run replaces those globals, so they must be
 * checked before the next call. The tests of printed output also read back the listing, restraint
 * and CIF files, which are tied to numbered channels and have to be closed before reading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cell/lattice_searches.h"
#include "geometry/distances_angles.h"
#include "geometry/geometry_state.h"
#include "geometry/restraint_lists.h"
#include "geometry/restraints_file.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "test_support/cells_and_groups.h"
#include "test_support/text_files.h"
#include "text/fixed_text.h"

using namespace odx;

namespace {

// Fills labels and fractional coordinates and leaves the other atom fields at their defaults.
// N_Atoms is stored separately from the vector, so it must be set after the last push_back to
// agree with it.
Atom_List_Type atoms(std::initializer_list<std::pair<const char*, Vec3>> list) {
    Atom_List_Type l;
    for (const auto& [lab, x] : list) {
        Atom_Type a;
        a.Label = lab;
        a.Coords = x;
        l.Atoms.push_back(a);
    }
    l.N_Atoms = static_cast<int>(l.Atoms.size());
    return l;
}

// The name is appended unchanged, so trailing blanks in it survive; the listing test relies on
// that to check how a padded file name is handled.
std::string tmp_path(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / ("odx_geom_a_" + name)).string();
}

// Searching backwards from position 0 can match nothing but the start of the line, so leading
// blanks in the prefix count and text further along is ignored.
int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

}  // namespace

// The result is six characters wide: one character gets two leading blanks, two to five get one,
// and the seven of Oxygen1 are cut to six with no blank in front.
TEST(DisplayLabel, LeadingBlanksByLength) {
    EXPECT_EQ(Display_Label("O"), "  O   ");
    EXPECT_EQ(Display_Label("O1"), " O1   ");
    EXPECT_EQ(Display_Label("Fe12"), " Fe12 ");
    EXPECT_EQ(Display_Label("Oxygen1"), "Oxygen");
    EXPECT_EQ(Display_Label("Ab345"), " Ab345");
}

// Both ions sit on special positions, where many of the 192 operators give the same site. Finding
// 6 neighbours rather than a multiple of 6 shows that coinciding images are merged.
TEST(DistanceSearch, RockSaltNeighboursOnSpecialPositions) {
    Space_Group_Type spg;
    Set_SpaceGroup("F m -3 m", spg);
    ASSERT_EQ(spg.Multip, 192);
    const Cell_Type c = odx_test::cubic_cell(5.64f);
    const auto list = atoms({{"Na1", {0, 0, 0}}, {"Cl1", {0.5f, 0.5f, 0.5f}}});
    Write_Distances_Angles_Restraints(3.0f, 0.0f, c, spg, list);
    EXPECT_FALSE(Geometry_Error_Flag);
    const auto& ct = Coordination_Table;
    ASSERT_EQ(ct.Atom_Count, 2);
    // Each ion sees six of the other kind at a/2, one per distinct site.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(ct.Neighbour_Count[static_cast<std::size_t>(i)], 6);
        for (int n = 0; n < 6; ++n) {
            // With two atoms numbered 0 and 1, 1 - i is the other ion, so a neighbour of the same
            // kind would fail here.
            EXPECT_EQ(ct.Neighbour_Atom(n, i), 1 - i);
            EXPECT_NEAR(ct.Neighbour_Distance(n, i), 2.82f, 1e-5f);
            // Operators are numbered from 1 in the table but stored from 0. The neighbour is
            // rebuilt as operator first, translation second, which proves that the stored pair
            // really leads to the stored distance.
            const Vec3 p = Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(ct.Neighbour_Operator(n, i) - 1)],
                                                   list.Atoms[static_cast<std::size_t>(1 - i)].Coords);
            const Vec3 t = ct.Neighbour_Translation(n, i);
            const Vec3 x = list.Atoms[static_cast<std::size_t>(i)].Coords;
            EXPECT_NEAR(Distance_Fractional(x, Vec3{p[0] + t[0], p[1] + t[1], p[2] + t[2]}, c), 2.82f, 1e-5f);
        }
    }
    // The identity images of Cl1 are all beyond 3 angstrom: the first neighbour comes
    // from a centring operator.
    EXPECT_GT(ct.Neighbour_Operator(0, 0), 48);
}

TEST(DistanceSearch, TranslationBoxCoversSmallCells) {
    // One atom in P1 with a = 1.2: every lattice point within 3 angstrom but itself.
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Cell_Type c = odx_test::cubic_cell(1.2f);
    const auto list = atoms({{"X", {0.1f, 0.2f, 0.3f}}});
    int expected = 0;
    // Counts by brute force over a box wider than needed. A point qualifies when i*i + j*j + k*k
    // is at most 6, since 1.2 * sqrt(6) = 2.94 and the next possible sum, 8, gives 3.39. That
    // makes 80 neighbours, none close enough to the limit for rounding to matter.
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j)
            for (int k = -5; k <= 5; ++k) {
                const float d = 1.2f * std::sqrt(static_cast<float>(i * i + j * j + k * k));
                if ((i || j || k) && d <= 3.0f) ++expected;
            }
    Write_Distances_Angles_Restraints(3.0f, 0.0f, c, spg, list);
    ASSERT_FALSE(Geometry_Error_Flag);
    EXPECT_EQ(Coordination_Table.Neighbour_Count[0], expected);
    // t1 outermost, t3 innermost, all ascending: the first is (-2, 0, 0) ... check order.
    const Vec3 first = Coordination_Table.Neighbour_Translation(0, 0);
    EXPECT_EQ(first[0], -2.0f);
    for (int n = 1; n < expected; ++n) {
        const Vec3 a = Coordination_Table.Neighbour_Translation(n - 1, 0);
        const Vec3 b = Coordination_Table.Neighbour_Translation(n, 0);
        // The tuples compare t1 first, then t2, then t3. Strictly less also rules out the same
        // translation being stored twice.
        EXPECT_TRUE(std::tie(a[0], a[1], a[2]) < std::tie(b[0], b[1], b[2]));
    }
}

// X alone has 32 images of itself within 1.0 in a cell of 0.5, well above the table size
// trunc((1.0 / 0.4)^3) = trunc(15.625) = 15.
TEST(DistanceSearch, TooManyNeighboursStopsWithMessage) {
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Cell_Type c = odx_test::cubic_cell(0.5f);
    const auto list = atoms({{"X", {0, 0, 0}}, {"Y1", {0.5f, 0.5f, 0.5f}}});
    Write_Distances_Angles_Restraints(1.0f, 1.0f, c, spg, list);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, " => Too many distances around atom:   X");
    EXPECT_EQ(Coordination_Table.Max_Neighbours, 15);
    // After the stop the counts read zero although distances were already written, the last of
    // them in slot 14. The counts, not the distances, tell which entries are valid.
    EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 0);
    EXPECT_EQ(Coordination_Table.Neighbour_Count[1], 0);
    EXPECT_GT(Coordination_Table.Neighbour_Distance(14, 0), 0.0f);
    // Exactly Max_Neighbours is accepted: 6 neighbours at 0.7 and trunc((0.73/0.4)^3) = 6 slots.
    Write_Distances_Angles_Restraints(0.73f, 0.0f, odx_test::cubic_cell(0.7f), spg, atoms({{"X", {0, 0, 0}}}));
    // The failed run before this one left the flag set, so this also shows that a new run clears
    // it.
    EXPECT_FALSE(Geometry_Error_Flag);
    EXPECT_EQ(Coordination_Table.Max_Neighbours, 6);
    EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 6);
}

// Runs one structure through the three outputs together. The test opens channels 61 and 63 itself,
// while 62 is opened and closed by the routine under the name in res, whose trailing blanks are
// deliberate.
TEST(DistanceSearch, ListingAnglesRestraintsAndCif) {
    Space_Group_Type spg;
    Set_SpaceGroup("F m -3 m", spg);
    const Cell_Type c = odx_test::cubic_cell(5.64f);
    const auto list = atoms({{"Na1", {0, 0, 0}}, {"Cl1", {0.5f, 0.5f, 0.5f}}});
    const std::string lis = tmp_path("dist.lis"), res = tmp_path("restr.tpcr  "), cif = tmp_path("geom.cif");
    ASSERT_TRUE(rt::open_write(61, lis).ok());
    ASSERT_TRUE(rt::open_write(63, cif).ok());
    Write_Distances_Angles_Restraints(3.0f, 3.0f, c, spg, list, 61, 62, 63, res);
    EXPECT_FALSE(Geometry_Error_Flag);
    rt::close(61);
    rt::close(63);
    // The channel must be free again on return, otherwise the restraint file could not be read
    // back reliably below.
    EXPECT_FALSE(rt::is_open(62));

    const auto l = odx_test::file_lines(lis);
    ASSERT_GT(l.size(), 10u);
    EXPECT_EQ(l[3], "    Distances less than  3.0000  to atom:  Na1    0.0000  0.0000  0.0000");
    // First distance line: Na1 to Cl1 by the identity.
    std::string first_distance;
    // Takes the first line for atom 1 with neighbour 2 by its prefix, so the test does not depend
    // on how many heading lines come before it.
    for (const auto& s : l)
        if (s.rfind("    1   2  ", 0) == 0) {
            first_distance = s;
            break;
        }
    ASSERT_FALSE(first_distance.empty());
    EXPECT_EQ(first_distance.substr(13, 32), "  ( Na1  )-( Cl1  ): 2.82000    ");
    // Translation text from column 72, operator text from column 85, blanks up to 111.
    EXPECT_EQ(first_distance.substr(69, 3), "  (");
    EXPECT_EQ(first_distance.size(), 111u);
    EXPECT_EQ(first_distance[84], 'x');
    // 15 angle blocks per atom: 12 right angles and 3 straight ones.
    EXPECT_EQ(count_prefix(l, "     Atm-1   Atm-2   Atm-3"), 30);
    EXPECT_EQ(count_prefix(l, "   -  Angles around atom: "), 2);

    // The file exists under the name without its trailing blanks, so reading and removing it both
    // need the trimmed form.
    const auto r = odx_test::file_lines(odx::ftext::trimmed(res));
    ASSERT_GT(r.size(), 11u);
    EXPECT_EQ(r[0], " FILE with lines for soft distance and angle constraints (restraints).");
    // Every Na-Cl distance prints alike: one restraint line, one DFIX line.
    EXPECT_EQ(count_prefix(r, "=> Total number of independent distances:     1"), 1);
    // The table holds twelve Na-Cl entries, six seen from each ion, and they must collapse into
    // one restraint.
    EXPECT_EQ(count_prefix(r, "DFIX "), 1);
    EXPECT_EQ(count_prefix(r, "DFIX   2.82000  0.00000  Na1  Cl1"), 1);
    EXPECT_EQ(count_prefix(r, "=> Help for possible angle restraints around atom Na1"), 1);
    EXPECT_GE(count_prefix(r, "AFIX "), 1);

    const auto cl = odx_test::file_lines(cif);
    // The CIF lists the symmetry operators as quoted lines, one for each of the 192 operators of
    // the group.
    EXPECT_EQ(count_prefix(cl, "'"), 192);
    EXPECT_EQ(count_prefix(cl, "_symmetry_space_group_name_H-M       'F m -3 m'"), 1);
    // Unlike the restraints, the CIF bond loop keeps symmetry-equivalent bonds, so the six from
    // Na1 all appear.
    EXPECT_EQ(count_prefix(cl, "Na1   Cl1   2.82000  "), 6);
    EXPECT_EQ(count_prefix(cl, "   _geom_angle_publ_flag"), 1);
    std::remove(lis.c_str());
    std::remove(odx::ftext::trimmed(res).c_str());
    std::remove(cif.c_str());
}

// A translation is coded as 5 plus its value, one digit per axis: {1, -1, 0} gives 645. For {5,
// -6, 4} the sums are 10, -1 and 9; the first two do not fit in a digit and become asterisks. The
// flag adds a question mark inside the same twelve-character width.
TEST(CifCodes, DigitsAndAsterisks) {
    EXPECT_EQ(Cif_Symmetry_Code(1, {0, 0, 0}), "   1_555    ");
    EXPECT_EQ(Cif_Symmetry_Code(12, {1, -1, 0}, true), "  12_645 ?  ");
    EXPECT_EQ(Cif_Symmetry_Code(3, {5, -6, 4}), "   3_**9    ");
}

namespace {

// Distance of two fractional points from the metric of (a, b, c, alpha, beta, gamma),
// in double precision: the oracle for the propagated cell deviations.
double metric_distance(const std::array<double, 6>& p, const Vec3& x0, const Vec3& x1) {
    const double d2r = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(p[3] * d2r), cb = std::cos(p[4] * d2r), cg = std::cos(p[5] * d2r);
    // The metric tensor holds squared edges on the diagonal and products such as a * b *
    // cos(gamma) off it, so the squared distance is the quadratic form of the fractional
    // difference, with no Cartesian frame involved.
    const double g[3][3] = {{p[0] * p[0], p[0] * p[1] * cg, p[0] * p[2] * cb},
                            {p[0] * p[1] * cg, p[1] * p[1], p[1] * p[2] * ca},
                            {p[0] * p[2] * cb, p[1] * p[2] * ca, p[2] * p[2]}};
    double s = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += (x1[i] - x0[i]) * g[i][j] * (x1[j] - x0[j]);
    return std::sqrt(s);
}

}  // namespace

// The deviation of a distance cannot depend on how the Cartesian axes are placed in the cell. The
// expected value therefore comes from the frame-free metric and must be met with both frame
// settings.
TEST(DistanceSearch, CellDeviationsPropagateInEitherFrame) {
    const Vec3 len{5.1f, 6.2f, 7.3f}, ang{84.0f, 101.0f, 95.0f};
    const Vec3 slen{0.002f, 0.003f, 0.004f}, sang{0.05f, 0.08f, 0.03f};
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Vec3 x0{0.1f, 0.2f, 0.3f}, x1{0.35f, 0.15f, 0.55f};
    const auto list = atoms({{"A1", x0}, {"B1", x1}});
    const std::array<double, 6> p0{len[0], len[1], len[2], ang[0], ang[1], ang[2]};
    const std::array<double, 6> sp{slen[0], slen[1], slen[2], sang[0], sang[1], sang[2]};
    // Sums (derivative * sigma) squared over the six cell parameters, treating them as
    // uncorrelated. atoms() sets no positional deviations, so the cell is the sole source of
    // error.
    double var = 0.0;
    for (int k = 0; k < 6; ++k) {
        auto hi = p0, lo = p0;
        // Steps are in angstrom for the three lengths and in degrees for the three angles. The
        // derivatives are then per degree, which matches sigmas given in degrees.
        const double h = k < 3 ? 1e-4 : 1e-3;
        hi[static_cast<std::size_t>(k)] += h;
        lo[static_cast<std::size_t>(k)] -= h;
        const double der = (metric_distance(hi, x0, x1) - metric_distance(lo, x0, x1)) / (2 * h);
        var += der * der * sp[static_cast<std::size_t>(k)] * sp[static_cast<std::size_t>(k)];
    }
    const double expected = std::sqrt(var);
    for (std::optional<char> frame : {std::optional<char>{}, std::optional<char>{'A'}}) {
        Cell_Type c;
        Define_Cell(len, ang, c, frame, slen, sang);
        Write_Distances_Angles_Restraints(2.5f, 0.0f, c, spg, list);
        ASSERT_FALSE(Geometry_Error_Flag);
        const auto& ct = Coordination_Table;
        bool found = false;
        for (int n = 0; n < ct.Neighbour_Count[0]; ++n) {
            const Vec3 t = ct.Neighbour_Translation(n, 0);
            // The oracle uses x1 as given, so the B1 entry without translation has to be picked;
            // it lies about 2.03 angstrom away, inside the 2.5 limit. Other B1 images would have a
            // different distance and sigma.
            if (ct.Neighbour_Atom(n, 0) == 1 && t == Vec3{}) {
                found = true;
                EXPECT_NEAR(ct.Neighbour_Distance(n, 0), metric_distance(p0, x0, x1), 1e-4);
                EXPECT_NEAR(ct.Neighbour_Distance_Sigma(n, 0), expected, 2e-5 + 1e-3 * expected)
                    << "frame " << (frame ? *frame : 'C');
            }
        }
        // Without this check the test would pass with nothing compared if the pair were absent
        // from the table.
        EXPECT_TRUE(found);
    }
}

namespace {

// O at the origin with two H at 1 angstrom and 100 degrees in a large P1 cell.
Atom_List_Type water() {
    // The coordinates are fractional, so 0.1 means 1 angstrom in a cell edge of 10 and the helper
    // must be used with such a cell. The two H are 2 * sin(50) = 1.53 angstrom apart, just over
    // the 1.5 limit used with them.
    const float c100 = std::cos(100.0f * 3.14159265f / 180.0f), s100 = std::sin(100.0f * 3.14159265f / 180.0f);
    return atoms({{"O", {0, 0, 0}}, {"H1", {0.1f, 0, 0}}, {"H2", {0.1f * c100, 0.1f * s100, 0}}});
}

}  // namespace

// With no file name given, the restraint file goes under a default name into the current
// directory, so the test moves into a directory of its own first.
TEST(RestraintsFile, WideAngleGivesOnlyVertexLinesAndDefaultName) {
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Cell_Type c = odx_test::cubic_cell(10.0f);
    const auto old = std::filesystem::current_path();
    const auto dir = std::filesystem::path(::testing::TempDir()) / "odx_geom_a_default";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    const std::string cif = (dir / "w.cif").string();
    ASSERT_TRUE(rt::open_write(66, cif).ok());
    // Restraint distances only up to 0.9 angstrom: none of the O-H bonds qualifies.
    Write_Distances_Angles_Restraints(1.5f, 1.5f, c, spg, water(), 0, 65, 66, std::nullopt, 0.9f);
    rt::close(66);
    // The working directory belongs to the whole process; it is put back before the results are
    // checked so that later tests start from the usual place.
    std::filesystem::current_path(old);
    EXPECT_FALSE(Geometry_Error_Flag);
    const auto r = odx_test::file_lines((dir / "ODX_Restraints.tpcr").string());
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(count_prefix(r, "=> Total number of independent distances:     0"), 1);
    EXPECT_EQ(count_prefix(r, "DFIX"), 0);
    // 100 degrees at O, 40 at each H: only the lines with O as vertex.
    std::vector<std::string> help;
    bool in_o = false;
    for (const auto& l : r) {
        // Collects the body of the section headed by atom O. The heading needs a blank on both
        // sides of O, lines starting with = are skipped, and an empty line ends the section.
        if (l.rfind("=> Help for possible angle restraints around atom ", 0) == 0) in_o = l.find(" O ") != std::string::npos;
        else if (in_o && !l.empty() && l[0] != '=') help.push_back(l);
        if (l.empty()) in_o = false;
    }
    ASSERT_EQ(help.size(), 2u);
    // The same 100 degree angle is offered once from each end, H1-O-H2 and H2-O-H1, which is why
    // the total below is 2.
    EXPECT_EQ(help[0], "H1     O       H2      1   1   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000 100.00   0.00");
    EXPECT_EQ(help[1], "H2      O      H1      1   1   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000 100.00   0.00");
    EXPECT_EQ(count_prefix(r, "AFIX   100.000    0.000  H1  O  H2"), 1);
    EXPECT_EQ(count_prefix(r, "AFIX   100.000    0.000  H2  O  H1"), 1);
    EXPECT_EQ(count_prefix(r, "=> Total number of possible angle restraints:     2"), 1);
    const auto cl = odx_test::file_lines(cif);
    // Bonds beyond the restraint limit still reach the CIF loop: 2 from O, 1 from each H.
    EXPECT_EQ(count_prefix(cl, "O     H1    1.00000       1_555 ?"), 1);
    // A bond appears once from each of its atoms, so O-H1 comes back here as H1-O.
    EXPECT_EQ(count_prefix(cl, "H1    O     1.00000       1_555 ?"), 1);
    EXPECT_EQ(count_prefix(cl, " H1    O   H2    100.000        1_555    1_555 ?"), 1);
    std::filesystem::remove_all(dir);
}

// With gamma at 120 degrees, H1 and H2 lie 1 angstrom from O along a and b, so there is a real 120
// degree angle at O. No angle restraint may come of it, because the listing picks candidates by
// operator number 1.
TEST(RestraintsFile, HexagonalAxesHaveNoIdentityOfNumberOne) {
    Space_Group_Type spg;
    Set_SpaceGroup("P 6", spg);
    ASSERT_TRUE(spg.Hexa);
    Cell_Type c;
    Define_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 120.0f}, c);
    const std::string res = tmp_path("hexa.tpcr");
    Write_Distances_Angles_Restraints(1.5f, 1.5f, c, spg, atoms({{"O", {0.3f, 0.2f, 0.1f}}, {"H1", {0.4f, 0.2f, 0.1f}}, {"H2", {0.3f, 0.3f, 0.1f}}}), std::nullopt, 67, std::nullopt, res);
    const auto r = odx_test::file_lines(res);
    // The identity is number 25 on hexagonal axes: no vertex lines, no C/D candidates.
    for (const auto& l : r) {
        EXPECT_NE(l.rfind("H1     O", 0), 0u) << l;
        EXPECT_NE(l.rfind("AFIX   120.000    0.000  H", 0), 0u) << l;
    }
    // Shows the number directly: the untranslated O-H1 pair carries operator 25.
    EXPECT_EQ(count_prefix(r, "  O     H1     25   0.00000   0.00000   0.00000      1.0000 0.0000"), 1);
    // H1-O seen from H1 repeats O-H1: two distinct distances only.
    EXPECT_EQ(count_prefix(r, "=> Total number of independent distances:     2"), 1);
    EXPECT_EQ(count_prefix(r, "=> Total number of possible angle restraints:     0"), 1);
    std::remove(res.c_str());
}

// Reads keyword lines into the current structure and runs the search when end is reached, so the
// cell, atom and neighbours lines must come before it.
TEST(DistanceSearch, NeighbourDistancesAgreeWithReferenceTable) {
    // Reference distances generated by tools/geometry_oracle/neighbour_distances.py.
    std::ifstream f(std::string(TEST_DATA_DIR) + "/neighbour_distances.txt");
    ASSERT_TRUE(f.good());
    std::string line;
    std::string name, symbol;
    Vec3 len{}, ang{};
    float dmax = 0.0f;
    Atom_List_Type list;
    std::vector<std::vector<float>> expected;
    int structures = 0;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "structure") {
            in >> name;
            // The name is a single word, and the rest of the line is kept whole because space
            // group symbols contain blanks.
            std::getline(in, symbol);
            // Atoms and expected distances are appended line by line, so those of the previous
            // structure must be dropped here. The cell values need no reset, as a cell line
            // overwrites them.
            list = Atom_List_Type{};
            expected.clear();
        } else if (key == "cell") {
            // Swallows the word standing between the last angle and the distance limit.
            std::string w;
            in >> len[0] >> len[1] >> len[2] >> ang[0] >> ang[1] >> ang[2] >> w >> dmax;
        } else if (key == "atom") {
            Atom_Type a;
            in >> a.Label >> a.Coords[0] >> a.Coords[1] >> a.Coords[2];
            list.Atoms.push_back(a);
            list.N_Atoms = static_cast<int>(list.Atoms.size());
        } else if (key == "neighbours") {
            // The atom number i is read just to get past it. The lists are stored in file order,
            // so the neighbours lines must follow the order of the atoms.
            int i = 0, n = 0;
            in >> i >> n;
            std::vector<float> d(static_cast<std::size_t>(n));
            for (auto& v : d) in >> v;
            expected.push_back(d);
        } else if (key == "end") {
            ++structures;
            Space_Group_Type spg;
            Set_SpaceGroup(symbol, spg);
            Cell_Type c;
            Define_Cell(len, ang, c);
            Write_Distances_Angles_Restraints(dmax, dmax, c, spg, list);
            ASSERT_FALSE(Geometry_Error_Flag) << name;
            for (int i = 0; i < list.N_Atoms; ++i) {
                const auto& ct = Coordination_Table;
                std::vector<float> got;
                for (int n = 0; n < ct.Neighbour_Count[static_cast<std::size_t>(i)]; ++n)
                    got.push_back(ct.Neighbour_Distance(n, i));
                // The table is ordered by the search, not by distance. Sorting lets the values be
                // paired with the reference lists, which have to be in ascending order.
                std::sort(got.begin(), got.end());
                const auto& want = expected[static_cast<std::size_t>(i)];
                // Sizes must agree before the loop below indexes both lists with the same n.
                ASSERT_EQ(got.size(), want.size()) << name << " atom " << i + 1;
                for (std::size_t n = 0; n < got.size(); ++n) EXPECT_NEAR(got[n], want[n], 2e-4f) << name;
            }
        }
    }
    // Guards against an empty or shortened data file, which would otherwise pass without comparing
    // anything.
    EXPECT_EQ(structures, 3);
}
