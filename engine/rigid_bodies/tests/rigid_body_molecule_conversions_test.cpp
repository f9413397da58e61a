// The rigid-body molecules' own conversions: connectivity by distance, Cartesian
// coordinates to a Z-matrix and back, and the error state of a missing partner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "molecules/molecule_records.h"
#include "rigid_bodies/rigid_body_molecules.h"

namespace korvane {
namespace {

odx::Molecule_Type molecule(const std::vector<std::string>& labels, const std::vector<odx::Vec3>& xyz) {
    odx::Molecule_Type m;
    odx::New_Molecule(m, static_cast<int>(labels.size()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        m.Atom_Label[i] = labels[i];
        m.Atom_Coor[i] = xyz[i];
    }
    m.Coordinates_Type = "C";
    m.Orientation_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return m;
}

TEST(RigidBodyConnectivity, PartnersAreTheNearestAndTheLowestNumberedBondedAtoms) {
    struct Case {
        const char* name;
        std::vector<std::string> labels;
        std::vector<odx::Vec3> xyz;
        std::vector<odx::Vec3i> conn;
    };
    const std::vector<Case> cases = {
        // C1 ... C4, C3 within 3 A of C1 as well: C4's N1 is its nearest atom C3, N2 the
        // lowest-numbered atom bonded to C3 (C1, not the nearer C2), N3 then C2.
        {"chain", {"C1", "C2", "C3", "C4"}, {{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, {3.5f, 1.5f, 0.5f}},
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 2}}},
        // Atoms too far apart for any bond: the fallbacks 1, 2 and 1, 2, 3.
        {"apart", {"A", "B", "C", "D"}, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}},
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}},
        // Two atoms labelled H alone are never bonded; H and H1 are: the third atom's
        // nearest bonded partner is then H1 (atom 2), not the nearer H (atom 1).
        {"hydrogen", {"H", "H1", " H"}, {{0, 0, 0}, {1.0f, 0, 0}, {0.0f, 0.7f, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
    };
    for (const Case& c : cases) {
        odx::Molecule_Type m = molecule(c.labels, c.xyz);
        Connectivity(m);
        for (std::size_t i = 0; i < c.conn.size(); ++i)
            EXPECT_EQ(m.Atom_Conn[i], c.conn[i]) << c.name << " atom " << i + 1;
    }
}

// Torsions of +60 and -60 come back with their signs; a torsion of -180 reads 180; the
// Z-matrix placed again gives the Cartesian coordinates in the frame of atoms 1-3.
TEST(RigidBodyZmatrix, CartesianAndZmatrixInvertEachOther) {
    odx::Cell_Type cell;
    odx::Define_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, cell);
    for (float torsion : {60.0f, -60.0f, 180.0f}) {
        odx::Molecule_Type z;
        odx::New_Molecule(z, 4);
        z.Coordinates_Type = "Z";
        z.Orientation_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        z.Atom_Coor = {{0, 0, 0}, {1.5f, 0, 0}, {1.4f, 110.0f, 0}, {1.3f, 105.0f, torsion}};
        z.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
        odx::Molecule_Type c = z;
        Molecule_Zmatrix_To_Cartesian(c);
        EXPECT_EQ(c.Coordinates_Type, "C");
        EXPECT_NEAR(c.Atom_Coor[1][0], 1.5f, 1e-6f);
        EXPECT_NEAR(c.Atom_Coor[2][2], 0.0f, 1e-6f);
        odx::Molecule_Type back = c;
        back.Connectivity_Defined = true;
        RB_Molecule_Error = false;
        Cartesian_to_Zmatrix(back, cell);
        ASSERT_FALSE(RB_Molecule_Error) << RB_Molecule_Error_Message;
        EXPECT_EQ(back.Coordinates_Type, "Z");
        for (int i = 1; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(back.Atom_Coor[static_cast<std::size_t>(i)][k], z.Atom_Coor[static_cast<std::size_t>(i)][k], 2e-3f)
                    << "torsion " << torsion << " atom " << i + 1 << " value " << k;
        EXPECT_NEAR(back.Centre[0], 0.0f, 1e-6f);  // atom 1 at the frame's origin
    }
}

TEST(RigidBodyZmatrix, AMissingPartnerSetsTheErrorAndConvertsNothing) {
    odx::Cell_Type cell;
    odx::Define_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, cell);
    odx::Molecule_Type m = molecule({"C1", "C2", "C3", "O4"}, {{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, {3.5f, 1.5f, 0.5f}});
    m.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 1}};
    m.Connectivity_Defined = true;
    RB_Molecule_Error = false;
    Cartesian_to_Zmatrix(m, cell);
    EXPECT_TRUE(RB_Molecule_Error);
    EXPECT_EQ(RB_Molecule_Error_Message, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: O4    ");
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_FLOAT_EQ(m.Atom_Coor[3][0], 3.5f);
    RB_Molecule_Error = false;
}

}  // namespace
}  // namespace korvane

TEST(RigidBodyMolecule, InitClearsTheRecordAndAllocationOfNoAtomsKeepsTheCount) {
    using namespace korvane;
    RB_Molecule_Type mol;
    Init_Molecule(mol, 4);
    mol.Molecule_Name = "RGB_C";
    mol.Centre = {0.1f, 0.2f, 0.3f};
    mol.Atom_Coor[3] = {1.0f, 2.0f, 3.0f};
    Allocate_Molecule_Atoms(mol, 0);
    EXPECT_EQ(mol.N_Atoms, 4);
    EXPECT_TRUE(mol.Atom_Coor.empty());
    EXPECT_TRUE(mol.Atom_Label.empty());
    EXPECT_EQ(mol.Molecule_Name, "RGB_C");
    Allocate_Molecule_Atoms(mol, 3);
    EXPECT_EQ(mol.N_Atoms, 3);
    ASSERT_EQ(mol.Atom_Conn.size(), 3u);
    EXPECT_EQ(mol.Atom_Coor[2], (odx::Vec3{0.0f, 0.0f, 0.0f}));
    Init_Molecule(mol, 2);
    EXPECT_TRUE(mol.Molecule_Name.empty());
    EXPECT_EQ(mol.Centre, (odx::Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(mol.Connectivity_Defined);
    EXPECT_EQ(mol.N_Atoms, 2);
    EXPECT_EQ(mol.Atom_Biso.size(), 2u);
}
