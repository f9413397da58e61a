// Distance searches over a whole-cell atom set and over an asymmetric unit.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "geometry/distance_search.h"
#include "geometry/geometry_state.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "test_support/cells_and_groups.h"
#include "test_support/text_files.h"
#include "text/fixed_text.h"

namespace odx {
namespace {

// Builds a set with multiplicity 1. The dmax given here fixes the number of neighbour rows and may
// differ from the one passed to P1_dist later, which the limit test uses. Labels have the form
// name_number, and the part from the underscore on is dropped in the distinct-distance list.
Cell_Atom_Table set_of(const std::vector<std::pair<std::string, Vec3>>& atoms, float dmax) {
    Cell_Atom_Table set;
    Allocate_Cell_Atom_Table(static_cast<int>(atoms.size()), 1, dmax, set);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        set.Labels[i] = atoms[i].first;
        set.Coords[i] = atoms[i].second;
    }
    return set;
}

// Output channel shared by the tests. Each one closes it before reading the file back, so that the
// listing is complete and the number is free for the next test.
constexpr int unit = 77;

TEST(P1Dist, CubicAtomListingNeighboursAndMatrix) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    Cell_Atom_Table set = set_of({{"Fe1_1", {0, 0, 0}}}, 4.0f);
    const std::string path = ::testing::TempDir() + "/p1dist.lis";
    ASSERT_TRUE(rt::open_write(unit, path).ok());
    P1_dist(4.0f, cell, spg, set, unit);
    rt::close(unit);
    EXPECT_FALSE(Geometry_Error_Flag);
    ASSERT_EQ(set.N_Neighbours[0], 6);  // the partner at exactly dmax is kept, the atom itself is not
    EXPECT_FLOAT_EQ(set.Distances(0, 0), 4.0f);
    EXPECT_EQ(set.Translations(0, 0), (Vec3{-1, 0, 0}));
    EXPECT_EQ(set.Translations(5, 0), (Vec3{1, 0, 0}));
    EXPECT_EQ(set.N_Distinct, 1);
    EXPECT_EQ(set.Distinct_Labels.data[0].substr(0, 8), "Fe1 Fe1 ");

    const auto l = odx_test::file_lines(path);
    // 12 heading lines, 6 neighbour lines and 10 lines of the matrix block make 28. The first
    // neighbour is therefore at index 12 and the matrix block starts at index 18.
    ASSERT_EQ(l.size(), 28u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[2], "    " + std::string(67, '-'));
    EXPECT_EQ(l[3], "    Distances less than  4.0000  to atom: Fe1_1   0.0000  0.0000  0.0000");
    EXPECT_EQ(l[9], " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    const std::string first = l[12];
    // 40 columns for the numbers, labels and distance, 21 for the translation text and 3 * 8 for
    // the coordinates of the image give 85.
    ASSERT_EQ(first.size(), 85u);
    EXPECT_EQ(first.substr(0, 40), "    1   1   (Fe1_1 )-(Fe1_1 ):    4.0000");
    // Only trailing blanks are trimmed; the two leading ones belong to the layout.
    EXPECT_EQ(odx::ftext::trimmed(first.substr(40, 21)), "  (-1,0,0)");
    EXPECT_EQ(first.substr(61), " -1.0000  0.0000  0.0000");
    EXPECT_EQ(l[18], "");
    EXPECT_EQ(l[20], " -------------------");
    EXPECT_EQ(l[21], " Neighbouring matrix");
    EXPECT_EQ(l[24], "       1");
    // The matrix entry is the number of contacts between the two atoms, here the six images of
    // atom 1 around itself.
    EXPECT_EQ(l[26], "  1    6");
}

TEST(P1Dist, CentringTranslationsAndFractionText) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("I m m m", spg);
    ASSERT_EQ(spg.NumLat, 2);
    // The body-centre images lie at 4 * 0.866 = 3.464, inside 3.5, while the cell edge of 4.0 is
    // outside. All eight neighbours thus come from the centring vector.
    Cell_Atom_Table set = set_of({{"Na1_1", {0, 0, 0}}}, 3.5f);
    const std::string path = ::testing::TempDir() + "/p1cent.lis";
    ASSERT_TRUE(rt::open_write(unit, path).ok());
    P1_dist(3.5f, cell, spg, set, unit);
    rt::close(unit);
    ASSERT_EQ(set.N_Neighbours[0], 8);
    // The stored translation includes the centring part: -1 + 1/2 = -0.5 in each component.
    EXPECT_EQ(set.Translations(0, 0), (Vec3{-0.5f, -0.5f, -0.5f}));
    EXPECT_EQ(set.N_Distinct, 1);
    const auto l = odx_test::file_lines(path);
    EXPECT_EQ(odx::ftext::trimmed(l[12].substr(40, 21)), "  (-1/2,-1/2,-1/2)");
}

TEST(P1Dist, DistinctDistancesByValueAndLabelPair) {
    const Cell_Type cell = odx_test::cubic_cell(10.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    // Si1-O1 at 1.6 twice and O1-Si1 back (one entry), Si1-O2 at 1.6 (new entry); O1-O2 is beyond dmax
    Cell_Atom_Table set = set_of({{"Si1_1", {0.5f, 0.5f, 0.5f}},
                                  {"O1_1", {0.66f, 0.5f, 0.5f}},
                                  {"O1_2", {0.34f, 0.5f, 0.5f}},
                                  {"O2_1", {0.5f, 0.66f, 0.5f}}},
                                 2.0f);
    P1_dist(2.0f, cell, spg, set);
    ASSERT_FALSE(Geometry_Error_Flag);
    EXPECT_EQ(set.N_Neighbours[0], 3);
    // O1_1 and O1_2 both count as O1, and the order within a pair does not matter, so the three
    // contacts at 1.6 reduce to two entries. The O1-O2 distance is 2.26.
    EXPECT_EQ(set.N_Distinct, 2);
    EXPECT_EQ(set.Distinct_Labels.data[0].substr(0, 8), "Si1 O1  ");
    EXPECT_EQ(set.Distinct_Labels.data[1].substr(0, 8), "Si1 O2  ");
}

TEST(P1Dist, TooManyNeighboursStopsAndKeepsCounts) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    // B is 0.4 from A, but the limit 3*NINT(0.74048*(0.9/1.1)^3) is 3*NINT(0.41) = 0, so the first
    // contact already exceeds it.
    Cell_Atom_Table set = set_of({{"A_1", {0, 0, 0}}, {"B_1", {0.1f, 0, 0}}}, 0.9f);
    // A marker value: a stopped search must leave the distinct count as it found it.
    set.N_Distinct = 42;
    P1_dist(0.9f, cell, spg, set);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, "Too many connected atoms! in sub. P1_dist");
    EXPECT_EQ(set.N_Neighbours[0], 0);
    EXPECT_EQ(set.N_Distinct, 42);

    Cell_Atom_Table empty = set_of({}, 3.0f);
    P1_dist(3.0f, cell, spg, empty);
    // The previous call raised the flag, so a false value here shows that P1_dist resets the error
    // state itself. An empty set is a valid input.
    EXPECT_FALSE(Geometry_Error_Flag);
    EXPECT_EQ(empty.N_Distinct, 0);
}

TEST(P1Dist, StopsAtCoordinationLimitOrSetRows) {
    // simple cubic a = 1: about 120 neighbours within 3 A; limit 3*NINT(0.74048*(3/1.1)^3) = 45
    const Cell_Type cell = odx_test::cubic_cell(1.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    // The rows follow the same expression without the factor 3: 0.74048*(5/1.1)^3 = 69.5, rounded
    // to 70. The limit of 45 is therefore reached before the rows run out.
    Cell_Atom_Table roomy = set_of({{"X_1", {0, 0, 0}}}, 5.0f);  // 70 rows
    const std::string path = ::testing::TempDir() + "/p1limit.lis";
    ASSERT_TRUE(rt::open_write(unit, path).ok());
    P1_dist(3.0f, cell, spg, roomy, unit);
    rt::close(unit);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, "Too many connected atoms! in sub. P1_dist");
    const auto l = odx_test::file_lines(path);
    EXPECT_EQ(l.size(), 12u + 46u);  // the 46th line is written, no matrix block
    EXPECT_EQ(roomy.N_Neighbours[0], 0);
    // Distances are stored as they are found, whereas the neighbour count still reads 0 after the
    // stop.
    EXPECT_NE(roomy.Distances(44, 0), 0.0f);  // 45 recorded
    EXPECT_EQ(roomy.Distances(45, 0), 0.0f);

    // A set prepared for dmax = 3 has 15 rows: the search stops before writing a 16th.
    Cell_Atom_Table tight = set_of({{"X_1", {0, 0, 0}}}, 3.0f);
    ASSERT_EQ(tight.Neighbour_Index.rows(), 15);
    P1_dist(3.0f, cell, spg, tight);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(tight.N_Neighbours[0], 0);
}

TEST(DistanceListingWithSymmetry, OperatorBlockLayout) {
    struct Case { const char* group; std::vector<std::string> lines; };
    const Case cases[] = {
        {"P m m m", {" => SYMM( 5): -x,-y,-z", " => SYMM( 7):"}},
        {"P -3", {"", " => SYMM( 5):"}},
    };
    for (const Case& c : cases) {
        Space_Group_Type spg;
        Set_SpaceGroup(c.group, spg);
        const std::string path = ::testing::TempDir() + "/symblock.lis";
        ASSERT_TRUE(rt::open_write(unit, path).ok());
        // With an empty atom list the file holds nothing but the operator block.
        Distance_Listing_With_Symmetry(unit, 2.0f, odx_test::cubic_cell(5.0f), spg, Atom_List_Type{});
        rt::close(unit);
        const auto l = odx_test::file_lines(path);
        ASSERT_EQ(l.size(), 3u) << c.group;
        EXPECT_EQ(l[0], " => Symmetry operators combined with inversion centre:");
        EXPECT_EQ(l[1].size(), 80u);
        EXPECT_EQ(l[1].substr(0, c.lines[0].size()), c.lines[0]) << c.group;
        EXPECT_EQ(l[2].substr(0, c.lines[1].size()), c.lines[1]) << c.group;
        // Two operators share a line, odd numbers on the left and even ones on the right. P m m m
        // starts at 5, so 5 and 6 share the first line. P -3 starts at 4, which leaves the left
        // half blank and puts 5 on the next line.
        EXPECT_EQ(l[1].substr(34, 12), "  => SYMM( " + std::string(c.group[2] == 'm' ? "6" : "4")) << c.group;
    }
}

TEST(DistanceListingWithSymmetry, ImagesThroughOperatorsListedOncePerPair) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P -1", spg);
    Atom_List_Type atoms;
    Allocate_Atom_List(1, atoms);
    atoms.Atoms[0].Label = "Cu1";
    atoms.Atoms[0].Coords = {0, 0, 0};  // on the inversion centre: operator 2 repeats operator 1
    const std::string path = ::testing::TempDir() + "/withsym.lis";
    Set_Geometry_Error("earlier failure");  // the listing leaves the error state as it was
    ASSERT_TRUE(rt::open_write(unit, path).ok());
    Distance_Listing_With_Symmetry(unit, 4.0f, cell, spg, atoms);
    rt::close(unit);
    const auto l = odx_test::file_lines(path);
    // Two lines of operator block, 12 of heading and 6 neighbours. The heading indices of the
    // P1_dist listing are shifted by 2, and no matrix block follows.
    ASSERT_EQ(l.size(), 2u + 12u + 6u);
    EXPECT_EQ(l[5], "    Distances less than  4.0000  to atom: Cu1    0.0000  0.0000  0.0000");
    EXPECT_EQ(l[11], " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    const std::string first = l[14];
    ASSERT_EQ(first.size(), 89u);
    EXPECT_EQ(first.substr(0, 42), "    1   1   1   (Cu1  )-(Cu1  ):    4.0000");
    EXPECT_EQ(odx::ftext::trimmed(first.substr(42, 23)), "  (-1,0,0)");
    // Columns 9 to 12 hold the operator number. Operator 2 would give the same six images, so only
    // operator 1 appears.
    for (std::size_t i = 14; i < l.size(); ++i) EXPECT_EQ(l[i].substr(9, 4), "   1");
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, "earlier failure");
    // The error state is global, so it is cleared here to keep it out of later tests.
    Reset_Geometry_Error();
}

}  // namespace
}  // namespace odx
