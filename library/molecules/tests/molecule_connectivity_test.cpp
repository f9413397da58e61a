// Reference atoms N1, N2, N3 from interatomic distances, with the one renumbering of
// the atoms along the bonds.
#include <gtest/gtest.h>

#include <vector>

#include "molecules/connectivity.h"
#include "molecule_test_helpers.h"

namespace odx {
namespace {

using molecule_test::make_molecule;

std::vector<Vec3i> conn(const Molecule_Type& m) { return m.Atom_Conn; }

class ConnectivityTest : public testing::Test {
protected:
    void SetUp() override { Reset_Molecule_Error(); }
};

TEST_F(ConnectivityTest, RefusesAnythingButUpperCaseCartesianEvenWithoutAtoms) {
    for (const char* kind : {"c", "Z", "F", ""}) {
        Reset_Molecule_Error();
        Molecule_Type m = make_molecule({{0, 0, 0}, {1.5f, 0, 0}}, kind);
        const Molecule_Type before = m;
        Connectivity(m);
        EXPECT_TRUE(Molecule_Error_Flag) << kind;
        EXPECT_EQ(Molecule_Error_Message, "Error in Connectivity: the input molecule is not in Cartesian coordinates");
        EXPECT_TRUE(molecule_test::same_record(m, before));
    }
    Reset_Molecule_Error();
    Molecule_Type empty;
    empty.Coordinates_Type = "z";
    Connectivity(empty);
    EXPECT_TRUE(Molecule_Error_Flag);
    Reset_Molecule_Error();
    empty.Coordinates_Type = "C";
    Connectivity(empty);
    EXPECT_FALSE(Molecule_Error_Flag);
}

TEST_F(ConnectivityTest, OneAndTwoAtoms) {
    Molecule_Type one = make_molecule({{0, 0, 0}}, "C");
    one.Atom_Conn[0] = {5, 6, 7};
    Connectivity(one);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(one.Atom_Conn[0], (Vec3i{0, 0, 0}));
    Molecule_Type two = make_molecule({{0, 0, 0}, {1.5f, 0, 0}}, "C");
    Connectivity(two);
    EXPECT_EQ(conn(two), (std::vector<Vec3i>{{0, 0, 0}, {1, 0, 0}}));
}

TEST_F(ConnectivityTest, WindowEndsAreBondsAndHydrogenPairsAreNot) {
    // Atom 3 is at exactly dmax from atom 1 and 5.0 from atom 2: bonded only to atom 1.
    Molecule_Type m = make_molecule({{0, 0, 0}, {-2.0f, 0, 0}, {3.0f, 0, 0}}, "C");
    Connectivity(m, 0.6f, 3.0f);
    EXPECT_EQ(m.Atom_Z, (std::vector<int>{100, 101, 102}));  // no renumbering: both bonded to 1
    EXPECT_EQ(m.Atom_Conn[2], (Vec3i{1, 2, 0}));
    // Exactly dmin counts as well.
    Molecule_Type lo = make_molecule({{0, 0, 0}, {0.5f, 0, 0}}, "C");
    Connectivity(lo, 0.5f, 1.0f);
    EXPECT_EQ(lo.Atom_Conn[1], (Vec3i{1, 0, 0}));

    // Two hydrogens are never bonded, so H3 has no partner before it and the atoms
    // are renumbered: H1 H2 C -> H1 C H2.
    Molecule_Type h = make_molecule({{0, 0, 0}, {0.74f, 0, 0}, {0.37f, 1.0f, 0}}, "C", {"H", " H", "C"});
    Connectivity(h);
    EXPECT_EQ(h.Atom_Z, (std::vector<int>{100, 102, 101}));
    EXPECT_EQ(h.Atom_Species, (std::vector<std::string>{"H", "C", " H"}));
    // Deuterium and "H1" are ordinary atoms.
    Molecule_Type d = make_molecule({{0, 0, 0}, {0.74f, 0, 0}, {0.37f, 1.0f, 0}}, "C", {"D", "D", "H1"});
    Connectivity(d);
    EXPECT_EQ(d.Atom_Z, (std::vector<int>{100, 101, 102}));
}

TEST_F(ConnectivityTest, ChainOutOfOrderIsRenumberedAlongTheBonds) {
    // Bonds 1-2, 2-4, 4-3 only (1.5 apart; the others beyond dmax 2.0).
    Molecule_Type m = make_molecule({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 3.0f, 0}, {1.5f, 1.5f, 0}}, "C");
    m.Atom_Conn[3] = {9, 9, 9};
    Connectivity(m, 0.6f, 2.0f);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Atom_Z, (std::vector<int>{100, 101, 103, 102}));
    EXPECT_EQ(m.Atom_Label, (std::vector<std::string>{"A1", "A2", "A4", "A3"}));
    EXPECT_EQ(m.Atom_Coor[2], (Vec3{1.5f, 1.5f, 0}));
    EXPECT_EQ(m.Atom_Table_1[2][9], 4);
    EXPECT_EQ(conn(m), (std::vector<Vec3i>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}));
}

TEST_F(ConnectivityTest, StarAroundAtomOneKeepsItsOrder) {
    // Atoms 2, 3, 4 bonded only to atom 1, atom 5 only to atom 4 (dmax 1.6).
    Molecule_Type m = make_molecule(
        {{0, 0, 0}, {1.5f, 0, 0}, {0, 1.4f, 0}, {0, 0, 1.3f}, {0, 0, 2.8f}}, "C");
    Connectivity(m, 0.6f, 1.6f);
    EXPECT_EQ(m.Atom_Z, (std::vector<int>{100, 101, 102, 103, 104}));
    EXPECT_EQ(conn(m), (std::vector<Vec3i>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}, {4, 1, 2}}));
}

TEST_F(ConnectivityTest, TwoFragmentsNeedNoError) {
    // Bonds 1-2, 2-3 and 4-5, 5-6; the fragments 10 apart.
    Molecule_Type m = make_molecule({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0},
                                     {10, 0, 0}, {11.5f, 0, 0}, {11.5f, 1.5f, 0}}, "C");
    Connectivity(m, 0.6f, 1.6f);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Atom_Z, (std::vector<int>{100, 101, 102, 104, 103, 105}));
    EXPECT_EQ(m.Atom_Conn[3], (Vec3i{1, 2, 3}));
    for (int i = 3; i < 6; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_LT(m.Atom_Conn[i][k], i + 1);
}

TEST_F(ConnectivityTest, NearestPartnerWinsAndTiesGoToTheLowerNumber) {
    // Atom 4 is bonded to atoms 1, 2, 3; nearest is 3, then a tie of 1 and 2.
    Molecule_Type m = make_molecule({{0, 0, 0}, {2.0f, 0, 0}, {1.0f, 1.2f, 0}, {1.0f, 0.5f, 0.3f}}, "C");
    Connectivity(m, 0.2f, 2.5f);
    EXPECT_EQ(m.Atom_Conn[3][0], 3);
    Molecule_Type tie = make_molecule({{0, 0, 0}, {2.0f, 0, 0}, {1.0f, 0, 1.0f}}, "C");
    Connectivity(tie, 0.6f, 2.5f);
    EXPECT_EQ(tie.Atom_Conn[2], (Vec3i{1, 2, 0}));
}

TEST_F(ConnectivityTest, IsolatedAtomsGoToTheEndAndEveryReferenceIsValid) {
    // Atom 2 has no partner at all: it ends last; the others keep their order.
    Molecule_Type m = make_molecule({{0, 0, 0}, {50, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {3.0f, 1.5f, 0}}, "C");
    Connectivity(m, 0.6f, 1.6f);
    EXPECT_EQ(m.Atom_Z, (std::vector<int>{100, 102, 103, 104, 101}));
    for (int i = 1; i < 5; ++i) {
        const Vec3i& c = m.Atom_Conn[i];
        EXPECT_GE(c[0], 1);
        EXPECT_LE(c[0], i);
        if (i >= 2) {
            EXPECT_NE(c[0], c[1]);
        }
        if (i >= 3) {
            EXPECT_TRUE(c[2] >= 1 && c[2] != c[0] && c[2] != c[1] && c[2] <= i);
        }
    }
    // No bond at all, and coincident atoms with dmin 0: still a complete result.
    Molecule_Type none = make_molecule({{0, 0, 0}, {9, 0, 0}, {0, 9, 0}, {0, 0, 9}}, "C");
    Connectivity(none);
    EXPECT_EQ(conn(none), (std::vector<Vec3i>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}));
    Molecule_Type same = make_molecule({{0, 0, 0}, {0, 0, 0}, {1.2f, 0, 0}, {1.2f, 1.2f, 0}}, "C");
    Connectivity(same, 0.0f, 1.5f);
    EXPECT_FALSE(Molecule_Error_Flag);
    for (int i = 3; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_GE(same.Atom_Conn[i][k], 1);
}

TEST_F(ConnectivityTest, AnEarlierErrorStaysSet) {
    detail::set_molecule_error("earlier");
    Molecule_Type m = make_molecule({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}}, "C");
    Connectivity(m);
    EXPECT_TRUE(Molecule_Error_Flag);
    EXPECT_EQ(Molecule_Error_Message, "earlier");
    EXPECT_EQ(m.Atom_Conn[2], (Vec3i{2, 1, 0}));
}

}  // namespace
}  // namespace odx
