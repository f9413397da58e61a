// Sites written with rounded coordinates (1/3 as 0.3333): their images are one site in
// the multiplicities and occupancies of the readers and in the atoms of the cell, and
// images across the cell edge (0 and 0.99999) are one position.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "atoms/atoms_in_cell.h"
#include "atoms/site_images.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "structure_test_support.h"

namespace odx {
namespace {

using namespace test_support;

Space_Group_Type group(const char* symbol) {
    Space_Group_Type g;
    Set_SpaceGroup(symbol, g);
    return g;
}

struct Site_Case {
    const char* group;
    Vec3 x;
    int mult;
};

// Written to four or three decimals, and a site 0.02 away from a special one that
// stays where it is.
const Site_Case sites[] = {
    {"P 63/m m c", {0.3333f, 0.6667f, 0.25f}, 2},   {"P 63/m m c", {0.333f, 0.667f, 0.25f}, 2},
    {"P 63/m m c", {0.3533f, 0.6667f, 0.25f}, 12},  {"P 63/m m c", {0.31f, 0.62f, 0.11f}, 12},
    {"P 6/m m m", {0.8333f, 0.6667f, 0.5f}, 6},     {"P -3 m 1", {0.3333f, 0.6667f, 0.1234f}, 2},
    {"F d -3 m", {0.625f, 0.625f, 0.625f}, 8},      {"R -3 m", {0.0f, 0.0f, 0.8333f}, 6},
    {"P 1", {0.3333f, 0.6667f, 0.25f}, 1},
};

// The exact count of distinct images takes a rounded special site for a general one:
// the reason the listings and the occupancy ratios use the merged count.
TEST(SiteImages, TheExactCountMultipliesARoundedSpecialSite) {
    const Space_Group_Type g = group("P 63/m m c");
    EXPECT_EQ(Site_Multiplicity(Vec3{0.33333333f, 0.66666667f, 0.25f}, g), 2);
    EXPECT_GT(Site_Multiplicity(Vec3{0.3333f, 0.6667f, 0.25f}, g), 2);
    EXPECT_EQ(Merged_Site_Multiplicity(Vec3{0.3333f, 0.6667f, 0.25f}, g), 2);
}

// The listing tolerance: special positions written to three decimals, whose images lie up
// to 0.0015 apart (the 0.001 rule counts 10 or 12 images), keep their multiplicity; a site
// 0.004 off a mirror (images 0.008 apart) stays general, where 0.01 folds it.
TEST(SiteImages, ListingToleranceKeepsRoundedSitesAndSplitsSitesOffAMirror) {
    const Site_Case cases[] = {
        {"P 62 2 2", {0.209f, 0.417f, 0.5f}, 6},     {"P 63/m m c", {0.457f, 0.913f, 0.25f}, 6},
        {"P 63/m m c", {0.171f, 0.341f, 0.25f}, 6},  {"P 63/m", {0.333f, 0.667f, 0.25f}, 2},
        {"P 63/m", {0.3985f, 0.3687f, 0.254f}, 12}, {"P 63/m", {0.3985f, 0.3687f, 0.25f}, 6},
        {"R -3 m", {0.0f, 0.0f, 0.833f}, 6},
    };
    for (const Site_Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.x[0]) + " " + std::to_string(c.x[2]));
        const Space_Group_Type g = group(c.group);
        EXPECT_EQ(Merged_Site_Multiplicity(c.x, g, Listing_Site_Tolerance), c.mult);
    }
}

TEST(SiteImages, RoundedSpecialPositionsKeepTheirMultiplicity) {
    for (const Site_Case& c : sites) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.x[0]) + " " + std::to_string(c.x[1]));
        const Space_Group_Type g = group(c.group);
        ASSERT_GT(g.Multip, 0);
        EXPECT_EQ(Merged_Site_Multiplicity(c.x, g), c.mult);
    }
}

// The counts asked for again, and after a change of the group's operators, centring
// translations or tolerance, are those of a thread that never counted before.
TEST(SiteImages, RepeatedAndChangedQuestionsGiveAFreshThreadsCounts) {
    auto fresh = [](const Vec3& x, const Space_Group_Type& g, float tolerance) {
        int m = 0;
        std::thread([&] { m = Merged_Site_Multiplicity(x, g, tolerance); }).join();
        return m;
    };
    Space_Group_Type g = group("F d -3 m");
    ASSERT_GT(g.Multip, 1);
    const std::vector<Vec3> xs{{0.625f, 0.625f, 0.625f}, {0.3f, 0.1f, 0.2f}, {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}};
    std::vector<std::function<void()>> changes{
        [] {},
        [&] { g.SymOp[1].Tr[0] += 0.25f; },                        // an operator's translation
        [&] { g.SymOp[2].Rot = g.SymOp[0].Rot; },                  // an operator's rotation
        [&] { g.Latt_trans.pop_back(); },                          // a centring translation fewer
        [&] { g.NumLat = 1; },
        [&] { g.Multip = g.Multip / 2; },
    };
    for (std::size_t c = 0; c < changes.size(); ++c) {
        changes[c]();
        for (float tolerance : {Site_Image_Tolerance, 0.3f})
            for (int pass = 0; pass < 2; ++pass)
                for (const Vec3& x : xs)
                    EXPECT_EQ(Merged_Site_Multiplicity(x, g, tolerance), fresh(x, g, tolerance))
                        << "change " << c << ", tolerance " << tolerance << ", pass " << pass << ", x " << x[0];
    }
}

// More positions than the thread's table holds, some of them on special positions, asked
// twice in two orders: each count is that of a fresh thread.
TEST(SiteImages, ManyPositionsGiveAFreshThreadsCounts) {
    const Space_Group_Type g = group("F d -3 m");
    std::vector<Vec3> xs;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k) xs.push_back({0.125f * float(i), 0.125f * float(j), 0.125f * float(k)});
    std::vector<int> expected(xs.size());
    std::thread([&] {
        for (std::size_t q = 0; q < xs.size(); ++q) {
            // A fresh table for every position: the group changes between them.
            Space_Group_Type other = g;
            other.NumLat = 1;
            Merged_Site_Multiplicity(xs[q], other);
            expected[q] = Merged_Site_Multiplicity(xs[q], g);
        }
    }).join();
    EXPECT_NE(*std::min_element(expected.begin(), expected.end()), *std::max_element(expected.begin(), expected.end()));
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t n = 0; n < xs.size(); ++n) {
            const std::size_t q = pass == 0 ? n : xs.size() - 1 - n;
            EXPECT_EQ(Merged_Site_Multiplicity(xs[q], g), expected[q]) << "pass " << pass << ", position " << q;
        }
}

TEST(SiteImages, SameSiteComparesModuloOne) {
    EXPECT_TRUE(Same_Site({0.0f, 0.5f, 0.2f}, {0.99999905f, 0.5f, 0.2f}));
    EXPECT_TRUE(Same_Site({0.3333f, 0.0f, 0.0f}, {-0.6667f + 1.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(Same_Site({0.30f, 0.0f, 0.0f}, {0.32f, 0.0f, 0.0f}));
    const std::vector<Vec3> body{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    EXPECT_TRUE(Same_Site({0.1f, 0.1f, 0.1f}, {0.6f, 0.6f, 0.6001f}, body));
    EXPECT_FALSE(Same_Site({0.1f, 0.1f, 0.1f}, {0.6f, 0.6f, 0.6001f}));
}

// The readers' multiplicity and occupancy steps: an occupancy left 0 in a keyword file
// becomes Mult / Multip, a SHELX site keeps its written occupation factor.
TEST(SiteImages, ReadersUseTheMergedMultiplicity) {
    for (const Site_Case& c : sites) {
        const std::string xyz = std::to_string(c.x[0]) + " " + std::to_string(c.x[1]) + " " + std::to_string(c.x[2]);
        SCOPED_TRACE(std::string(c.group) + " " + xyz);
        const Structure s =
            from_lines({"cell 3.1 3.1 5.2 90 90 120", std::string("spgr ") + c.group, "atom X1 C " + xyz + " 0.5 0"},
                       nullptr);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 1);
        EXPECT_EQ(s.atoms.Atoms[0].Mult, c.mult);
        EXPECT_NEAR(s.atoms.Atoms[0].Occ, static_cast<float>(c.mult) / static_cast<float>(s.spg.Multip), 1e-6f);
    }
    // P 63/m m c from SHELX lines (the centring-free hexagonal group of 24 operators).
    const Structure r = from_lines({"TITL x", "CELL 0.71073 3.1 3.1 5.2 90 90 120", "LATT 1", "SYMM -Y,X-Y,Z",
                                    "SYMM -X+Y,-X,Z", "SYMM -X,-Y,1/2+Z", "SYMM Y,-X+Y,1/2+Z", "SYMM X-Y,X,1/2+Z",
                                    "SYMM Y,X,-Z", "SYMM X-Y,-Y,-Z", "SYMM -X,-X+Y,-Z", "SYMM -Y,-X,1/2-Z",
                                    "SYMM -X+Y,Y,1/2-Z", "SYMM X,X-Y,1/2-Z", "SFAC C", "UNIT 2",
                                    "C1 1 0.3333 0.6667 0.25 10.08333 0.01", "HKLF 4", "END"},
                                   "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(r.spg.Multip, 24);
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    EXPECT_EQ(r.atoms.Atoms[0].Mult, 2);
    EXPECT_NEAR(r.atoms.Atoms[0].Occ, 0.08333f, 1e-5f);
}

Atom_List_Type atoms_of(const std::vector<std::pair<const char*, Vec3>>& sites_in) {
    Atom_List_Type a;
    Allocate_Atom_List(static_cast<int>(sites_in.size()), a);
    for (std::size_t k = 0; k < sites_in.size(); ++k) {
        a.Atoms[k].Label = sites_in[k].first;
        a.Atoms[k].Coords = sites_in[k].second;
        a.Atoms[k].Occ = 1.0f;
    }
    return a;
}

TEST(SiteImages, AtomsInTheCellOfCorundumAndOfRoundedSites) {
    struct Case {
        const char* group;
        std::vector<std::pair<const char*, Vec3>> atoms;
        int in_cell;
    } cases[] = {
        // Corundum: 12 Al and 18 O; O lies on x = 0 images, Al on the 3-fold axis.
        {"R -3 c", {{"Al", {0.0f, 0.0f, 0.35216f}}, {"O", {0.30624f, 0.0f, 0.25f}}}, 30},
        {"R -3 c", {{"Al", {0.0f, 0.0f, 0.3522f}}, {"O", {0.3062f, 0.0f, 0.25f}}}, 30},
        // Graphite-like sites at 1/3, 2/3 written to four decimals.
        {"P 63/m m c", {{"C1", {0.0f, 0.0f, 0.25f}}, {"C2", {0.3333f, 0.6667f, 0.25f}}}, 4},
        {"F m -3 m", {{"Na", {0.0f, 0.0f, 0.0f}}, {"Cl", {0.5f, 0.5f, 0.5f}}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const Space_Group_Type g = group(c.group);
        const Atom_List_Type a = atoms_of(c.atoms);
        Cell_Type cell;
        Define_Cell({4.76f, 4.76f, 12.99f}, {90, 90, 120}, cell);
        Atom_List_Type b;
        Atoms_In_Unit_Cell(g, cell, a, b, true);
        EXPECT_EQ(b.N_Atoms, c.in_cell);
        // Each image carries the occupancy of the operators that map the atom onto it:
        // the whole cell holds Multip per atom.
        float occ = 0.0f;
        for (const Atom_Type& x : b.Atoms) occ += x.Occ;
        EXPECT_NEAR(occ, static_cast<float>(g.Multip * static_cast<int>(c.atoms.size())), 1e-3f);
        // The orbit listing and the cell table agree on the count.
        Atom_Orbit_List orbits;
        Write_Atoms_In_Cell(g, cell, a, orbits);
        int total = 0;
        for (const Atom_Orbit& o : orbits.Orbits) total += o.Mult;
        EXPECT_EQ(total, c.in_cell);
        Atom_List_Type t = a;
        Cell_Atom_Table table;
        Allocate_Cell_Atom_Table(t.N_Atoms, g.Multip, 3.0f, table);
        Fill_Cell_Atom_Table(6, false, true, g, t, table);
        EXPECT_EQ(table.N_Atoms, c.in_cell);
    }
}

// An atom a hair above z = 0 on the inversion centre of P -1: its image at 0.99999 is
// the same site across the cell edge, so the cell holds it once with the occupancy of
// both operators, and its table entry once with Mult 1; a general atom stays two.
TEST(SiteImages, AtomsInTheCellAcrossTheCellEdge) {
    const Space_Group_Type g = group("P -1");
    Cell_Type cell;
    Define_Cell({10.0f, 10.0f, 10.0f}, {90, 90, 90}, cell);
    const struct {
        Vec3 x;
        int in_cell;
        float occ_first;
    } cases[] = {{{0.5f, 0.5f, 0.00001f}, 1, 2.0f},
                 {{0.5f, 0.99999f, 0.5f}, 1, 2.0f},
                 // refined a hair off the centre: once at the origin as at 1/2
                 {{0.5f, 0.5f, -0.0003f}, 1, 2.0f},
                 {{0.5f, 0.5f, 0.4997f}, 1, 2.0f},
                 {{0.0f, 0.0f, 0.0f}, 1, 2.0f},
                 {{0.1f, 0.2f, 0.3f}, 2, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x[0] << " " << c.x[1] << " " << c.x[2]);
        const Atom_List_Type a = atoms_of({{"M", c.x}});
        Atom_List_Type b;
        Atoms_In_Unit_Cell(g, cell, a, b, true);
        ASSERT_EQ(b.N_Atoms, c.in_cell);
        EXPECT_FLOAT_EQ(b.Atoms[0].Occ, c.occ_first);
        Atom_List_Type t = a;
        Cell_Atom_Table table;
        Allocate_Cell_Atom_Table(t.N_Atoms, g.Multip, 3.0f, table);
        Fill_Cell_Atom_Table(6, false, true, g, t, table);
        EXPECT_EQ(table.N_Atoms, c.in_cell);
        EXPECT_EQ(t.Atoms[0].Mult, c.in_cell);
    }
}

}  // namespace
}  // namespace odx
