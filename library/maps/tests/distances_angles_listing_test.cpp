// Distances-and-angles listing: the coordination table and the listing lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/geometry_state.h"
#include "maps/distances_angles_listing.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "test_support/channel_capture.h"
#include "test_support/cells_and_groups.h"
#include "text/fixed_text.h"

namespace odx {
namespace {

// Runs the distance search on small cells whose neighbours can be counted by hand, then checks its
// two results: the global Coordination_Table and the text written to a unit. atoms_at builds the
// atom list and listing captures the text. Each search replaces the table and the geometry error
// flag, so a test has to read them before its next call. Table entries are addressed as
// (neighbour, atom), both counted from 0.
Atom_List_Type atoms_at(const std::vector<std::pair<std::string, Vec3>>& xs) {
    Atom_List_Type a;
    // N_Atoms and the vector size are set together and have to agree; atom fields other than label
    // and position keep their defaults.
    a.N_Atoms = static_cast<int>(xs.size());
    a.Atoms.resize(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        a.Atoms[i].Label = xs[i].first;
        a.Atoms[i].Coords = xs[i].second;
    }
    return a;
}

// Runs the search with the unit that capture hands to the callback and returns the written lines.
// The global table is filled as well, so a caller can check both.
std::vector<std::string> listing(float dmax, float dangl, const Cell_Type& cell, const Space_Group_Type& spg,
                                 const Atom_List_Type& atoms) {
    return odx_test::capture([&](int u) { Distances_And_Angles_Listing(dmax, dangl, cell, spg, atoms, u); },
                             "maps_dist.lst", 71);
}

TEST(DistancesAndAnglesListing, FaceNeighboursAcrossTranslations) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    const Atom_List_Type a = atoms_at({{"Fe1", {0, 0, 0}}});
    Distances_And_Angles_Listing(4.0f, 0.0f, cell, p1, a);  // exactly dmax is listed
    EXPECT_FALSE(Geometry_Error_Flag);
    // This is a reference to the global table, not a copy: the call with 3.99 further down changes
    // what t shows.
    const auto& t = Coordination_Table;
    ASSERT_EQ(t.Neighbour_Count[0], 6);
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(t.Neighbour_Atom(n, 0), 0);
        EXPECT_FLOAT_EQ(t.Neighbour_Distance(n, 0), 4.0f);
        EXPECT_EQ(t.Neighbour_Operator(n, 0), 0);
        const Vec3 tr = t.Neighbour_Translation(n, 0);
        // The absolute translations add up to 1, so each neighbour lies one cell away along a
        // single axis.
        EXPECT_FLOAT_EQ(std::fabs(tr[0]) + std::fabs(tr[1]) + std::fabs(tr[2]), 1.0f);
    }
    // First in loop order: t1 = -1.
    EXPECT_EQ(t.Neighbour_Translation(0, 0), (Vec3{-1, 0, 0}));
    Distances_And_Angles_Listing(3.99f, 0.0f, cell, p1, a);
    EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 0);
}

TEST(DistancesAndAnglesListing, SameImageOnceDifferentAtomsBoth) {
    const Cell_Type cell = odx_test::cubic_cell(5.0f);
    // Under -1 the atom at the origin maps onto itself: each image once.
    const Space_Group_Type pm1 = odx_test::space_group("P -1");
    const Atom_List_Type a = atoms_at({{"O1", {0, 0, 0}}});
    // 5.1 reaches the six face neighbours at 5 but not the edge neighbours at 7.07. Both operators
    // of P -1 produce the same six images, so a count of 12 would mean repeats were kept.
    Distances_And_Angles_Listing(5.1f, 0.0f, cell, pm1, a);
    EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 6);
    // Two atoms on one place, a third 1 A away: the third sees both.
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    // C lies 0.2 of a 5 A cell from A and B, which is 1 A. Equal distance and position do not
    // merge A and B, because they are different atoms of the list.
    const Atom_List_Type b = atoms_at({{"A", {0.5f, 0.5f, 0.5f}}, {"B", {0.5f, 0.5f, 0.5f}}, {"C", {0.7f, 0.5f, 0.5f}}});
    Distances_And_Angles_Listing(1.5f, 0.0f, cell, p1, b);
    const auto& t = Coordination_Table;
    ASSERT_EQ(t.Neighbour_Count[2], 2);
    EXPECT_EQ(t.Neighbour_Atom(0, 2), 0);
    EXPECT_EQ(t.Neighbour_Atom(1, 2), 1);
    EXPECT_NEAR(t.Neighbour_Distance(0, 2), 1.0f, 1e-5f);
    // A sees C but not B on top of it.
    ASSERT_EQ(t.Neighbour_Count[0], 1);
    EXPECT_EQ(t.Neighbour_Atom(0, 0), 2);
}

TEST(DistancesAndAnglesListing, TooManyDistancesStopsAtTheAtom) {
    const Cell_Type cell = odx_test::cubic_cell(0.5f);
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    const Atom_List_Type a = atoms_at({{"Dense1x", {0, 0, 0}}, {"D2", {0.5f, 0.5f, 0.5f}}});
    // A radius of 4.1 spans 8.2 cells of 0.5 A, a sphere with roughly 2300 lattice points, far
    // more than the table takes for one atom.
    Distances_And_Angles_Listing(4.1f, 0.0f, cell, p1, a);
    EXPECT_TRUE(Geometry_Error_Flag);
    // The label is cut to five characters in the message, so Dense1x appears as Dense.
    EXPECT_EQ(Geometry_Error_Message, " => Too many distances around atom: Dense");
    EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 0);
    // D2 would have neighbours just as close, so its zero count shows that the search ended at the
    // first atom.
    EXPECT_EQ(Coordination_Table.Neighbour_Count[1], 0);
}

TEST(DistancesAndAnglesListing, EmptyListWritesNothing) {
    const Atom_List_Type none;
    const auto lines = listing(3.0f, 3.0f, odx_test::cubic_cell(4.0f), odx_test::space_group("P 1"), none);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Coordination_Table.Atom_Count, 0);
}

TEST(DistancesAndAnglesListing, ListingLines) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    // The seven-character label shows the cut to five in the listing, where it prints as Fe123.
    const Atom_List_Type a = atoms_at({{"Fe12345", {0, 0, 0}}});
    const auto lines = listing(4.0f, 4.5f, cell, p1, a);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "    " + std::string(67, '-'));
    // trimmed removes trailing blanks only; the four leading ones are part of the expected text.
    EXPECT_EQ(odx::ftext::trimmed(lines[3]), "    Distances less than  4.0000  to atom: Fe123  0.0000  0.0000  0.0000");
    EXPECT_EQ(odx::ftext::trimmed(lines[9]),
              " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
    // First distance line after two blank lines.
    const std::string& d = lines[12];
    // Fixed columns: indices, labels and distance fill 0-39, the neighbour's coordinates 40-66,
    // the translation starts at 69 and the operator at 84. x_ext = -1.0000 is the atom's x = 0
    // plus the translation -1.
    EXPECT_EQ(d.substr(0, 40), "    1   1   1  (Fe123)-(Fe123):   4.0000");
    EXPECT_EQ(d.substr(40, 27), "    -1.0000  0.0000  0.0000");
    EXPECT_EQ(d.substr(67, 2), "  ");
    EXPECT_EQ(d.substr(69, 8), "(-1,0,0)");
    EXPECT_EQ(odx::ftext::trimmed(d.substr(84)), "x,y,z");
    // Angle heading after the six distance lines.
    EXPECT_EQ(lines[18], "");
    EXPECT_EQ(lines[20], "   " + std::string(55, '-'));
    EXPECT_EQ(odx::ftext::trimmed(lines[21]), "   -  Angles around atom: Fe123  0.0000  0.0000  0.0000");
    // First pair: neighbours -x and -y.
    EXPECT_EQ(lines[24], "");
    // The central atom is Atm-2. Two perpendicular neighbours at 4 are 4 * sqrt(2) = 5.6569 apart,
    // giving 90 degrees at the centre and 45 at each neighbour. That d13 exceeds the 4.5 passed as
    // dangl, and the pair is still listed.
    EXPECT_EQ(odx::ftext::trimmed(lines[25]), "     Atm-1   Atm-2   Atm-3            d12 =  4.0000  d23 =  4.0000   d13 =  5.6569");
    EXPECT_EQ(odx::ftext::trimmed(lines[26]), "    (Fe123)-(Fe123)-(Fe123):  90.000");
    EXPECT_EQ(odx::ftext::trimmed(lines[27]), "    (Fe123)-(Fe123)-(Fe123):  45.000");
    EXPECT_EQ(odx::ftext::trimmed(lines[28]), "    (Fe123)-(Fe123)-(Fe123):  45.000");
    EXPECT_EQ(odx::ftext::trimmed(lines[29]), "         (Fe123) : -1.0000  0.0000  0.0000  (Fe123) :  0.0000 -1.0000  0.0000");
    // 15 pairs of the six neighbours, six lines each.
    EXPECT_EQ(lines.size(), 24u + 15u * 6u);
}

TEST(DistancesAndAnglesListing, CombinedOperatorColumns) {
    const Cell_Type cell = odx_test::cubic_cell(6.0f);
    const Space_Group_Type pmmm = odx_test::space_group("P m m m");
    // Four operators doubled by the centre give eight, so the combined ones are numbers 5 to 8.
    // The expected lines below rest on this split.
    ASSERT_EQ(pmmm.Centred, 2);
    ASSERT_EQ(pmmm.NumOps, 4);
    const Atom_List_Type a = atoms_at({{"X", {0.1f, 0.2f, 0.3f}}});
    // The nearest mirror image is 2 * 0.1 * 6 = 1.2 A away, beyond the limit of 1, so no distance
    // line comes into play.
    const auto lines = listing(1.0f, 0.0f, cell, pmmm, a);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
    // Printed operator numbers count from 1 while SymopSymb counts from 0, hence k - 1. The i2
    // field pads 5 to two characters.
    auto entry = [&](int k) { return " => SYMM(" + rt::format("(i2)", k) + "): " + pmmm.SymopSymb[k - 1]; };
    // Two operators share a line: the first takes columns 0 to 33 and the second starts at 35.
    EXPECT_EQ(odx::ftext::trimmed(lines[2].substr(0, 34)), entry(5));
    EXPECT_EQ(odx::ftext::trimmed(lines[2].substr(35)), entry(6));
    EXPECT_EQ(odx::ftext::trimmed(lines[3].substr(0, 34)), entry(7));
    EXPECT_EQ(odx::ftext::trimmed(lines[3].substr(35)), entry(8));
    EXPECT_EQ(odx::ftext::trimmed(lines[4]), "");
    EXPECT_EQ(lines[5], "");  // distance heading of the atom
}

}  // namespace
}  // namespace odx
