/*
 * Checks how molecule and crystal records are created, emptied, resized and copied, and how the
 * shared error state is set and cleared. The helpers carry the pattern: fill puts recognisable
 * values into a record, the constructor under test is run on it, and the two expect functions look
 * for anything left behind. Starting from filled records matters, because a fresh one could hide a
 * field that the constructor forgets.
 */
#include <gtest/gtest.h>

#include "molecules/molecule_records.h"

namespace odx {
namespace {

// The per-atom arrays run in parallel and are indexed by the same atom number, so they must share
// one length. An array added to the record needs a line here too.
void expect_arrays(const Molecule_Type& m, std::size_t n) {
    EXPECT_EQ(m.Atom_Label.size(), n);
    EXPECT_EQ(m.Atom_Species.size(), n);
    EXPECT_EQ(m.Atom_Z.size(), n);
    EXPECT_EQ(m.Atom_Pair_Ints.size(), n);
    EXPECT_EQ(m.Atom_Coor.size(), n);
    EXPECT_EQ(m.Atom_Coor_Codes.size(), n);
    EXPECT_EQ(m.Atom_Coor_Numbers.size(), n);
    EXPECT_EQ(m.Atom_Biso.size(), n);
    EXPECT_EQ(m.Atom_Biso_Code.size(), n);
    EXPECT_EQ(m.Atom_Biso_Number.size(), n);
    EXPECT_EQ(m.Atom_Occ.size(), n);
    EXPECT_EQ(m.Atom_Occ_Code.size(), n);
    EXPECT_EQ(m.Atom_Occ_Number.size(), n);
    EXPECT_EQ(m.Atom_Int.size(), n);
    EXPECT_EQ(m.Atom_Table_1.size(), n);
    EXPECT_EQ(m.Atom_Table_2.size(), n);
    EXPECT_EQ(m.Atom_Conn.size(), n);
}

// Gives the fields values that differ from the empty ones, often in the last position of an array,
// such as T_Tensor[5] and Atom_Table_2[i][9], so that a partial reset shows. New_Molecule is
// called first because it sizes the arrays written in the loop.
void fill(Molecule_Type& m, int n) {
    New_Molecule(m, n);
    m.Molecule_Name = "benzene";
    m.In_Crystal = m.Matrix_Defined = m.Connectivity_Defined = true;
    m.TypeAngles = "E";
    m.Coordinates_Type = "C";
    m.TypeThermal = "TLS";
    m.Centre = {0.1f, 0.2f, 0.3f};
    m.Orientation_Numbers = {1, 2, 3};
    m.T_Tensor[5] = 7.0f;
    m.S_Numbers[2][1] = 4;
    m.Orientation_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int i = 0; i < n; ++i) {
        m.Atom_Label[i] = "C" + std::to_string(i + 1);
        m.Atom_Species[i] = "C";
        m.Atom_Coor[i] = {1.0f * i, 2.0f, 3.0f};
        m.Atom_Table_2[i][9] = i + 1;
        m.Atom_Conn[i] = {i, 0, 0};
        m.Atom_Occ[i] = 1.0f;
    }
}

// Looks at one or two members of each kind in the part that does not depend on the number of
// atoms. A default record would not pass, as its texts hold zero characters instead of being
// empty.
void expect_empty_fixed_part(const Molecule_Type& m) {
    EXPECT_EQ(m.N_Atoms, 0);
    EXPECT_EQ(m.Molecule_Name, "");
    EXPECT_FALSE(m.In_Crystal);
    EXPECT_FALSE(m.Matrix_Defined);
    EXPECT_FALSE(m.Connectivity_Defined);
    EXPECT_EQ(m.TypeAngles, "");
    EXPECT_EQ(m.Coordinates_Type, "");
    EXPECT_EQ(m.TypeThermal, "");
    EXPECT_EQ(m.Centre, Vec3{});
    EXPECT_EQ(m.Orientation_Numbers, Vec3i{});
    EXPECT_EQ(m.T_Tensor, Six_Reals{});
    EXPECT_EQ(m.S_Numbers, Mat3i{});
    EXPECT_EQ(m.Orientation_Matrix, Mat3{});  // the zero matrix, not the identity
}

TEST(MoleculeRecords, EmptyingReleasesEverythingForAnyNonPositiveCount) {
    // A negative count is treated as zero and raises no complaint; the call below without a count
    // does the same.
    for (int count : {0, -5}) {
        Molecule_Type m;
        fill(m, 8);
        New_Molecule(m, count);
        expect_empty_fixed_part(m);
        expect_arrays(m, 0);
    }
    Molecule_Type m;
    fill(m, 8);
    New_Molecule(m);
    expect_empty_fixed_part(m);
    expect_arrays(m, 0);
}

// New atoms start with occupancy and tables at zero and with empty texts; sensible values such as
// a full occupancy are left to whoever fills the record.
TEST(MoleculeRecords, OneAtomMoleculeHasBlankAndZeroArrays) {
    Molecule_Type m;
    New_Molecule(m, 1);
    EXPECT_EQ(m.N_Atoms, 1);
    expect_arrays(m, 1);
    EXPECT_EQ(m.Atom_Label[0], "");
    EXPECT_EQ(m.Atom_Species[0], "");
    EXPECT_EQ(m.Atom_Conn[0], (Vec3i{0, 0, 0}));
    EXPECT_EQ(m.Atom_Table_1[0], (std::array<int, 10>{}));
    EXPECT_EQ(m.Atom_Table_2[0], (std::array<int, 10>{}));
    EXPECT_EQ(m.Coordinates_Type, "");
}

TEST(MoleculeRecords, RedimensioningKeepsNoOldValue) {
    Molecule_Type m;
    fill(m, 8);
    // Shrinking from 8 to 3 is the telling case: simply resizing the vectors would keep the first
    // three atoms, whose labels were C1 to C3.
    New_Molecule(m, 3);
    EXPECT_EQ(m.N_Atoms, 3);
    expect_arrays(m, 3);
    m.N_Atoms = 0;  // compare the fixed part apart from the count
    expect_empty_fixed_part(m);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.Atom_Label[i], "");
        EXPECT_EQ(m.Atom_Coor[i], Vec3{});
        EXPECT_EQ(m.Atom_Occ[i], 0.0f);
        EXPECT_EQ(m.Atom_Conn[i], Vec3i{});
        EXPECT_EQ(m.Atom_Table_2[i][9], 0);
    }
}

TEST(MoleculeRecords, CopiesAreDeepAndIndependent) {
    Molecule_Type empty;
    Molecule_Type copy_of_empty = empty;
    expect_arrays(copy_of_empty, 0);

    Molecule_Type source;
    fill(source, 4);
    Molecule_Type copy = source;
    expect_arrays(copy, 4);
    // Writes to the copy at three depths: a coordinate, a text and a table entry. The source must
    // still show what fill gave it: 2.0 for atom 3, C2 for atom 2 and 4 for atom 4.
    copy.Atom_Coor[2][0] = 99.0f;
    copy.Atom_Label[1] = "X";
    copy.Atom_Table_2[3][9] = -1;
    EXPECT_EQ(source.Atom_Coor[2][0], 2.0f);
    EXPECT_EQ(source.Atom_Label[1], "C2");
    EXPECT_EQ(source.Atom_Table_2[3][9], 4);
    EXPECT_EQ(copy.Molecule_Name, "benzene");
    EXPECT_EQ(copy.S_Numbers[2][1], 4);
}

TEST(MoleculeRecords, ErrorStateIsCutAndCleared) {
    // A message of 200 characters is cut to 150. Trailing blanks are dropped as well, which is why
    // other tests compare against trimmed texts.
    detail::set_molecule_error(std::string(200, 'x'));
    EXPECT_TRUE(Molecule_Error_Flag);
    EXPECT_EQ(Molecule_Error_Message.size(), 150u);
    Reset_Molecule_Error();
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(Molecule_Error_Message, "");
    detail::set_molecule_error("Error in X: trailing blanks   ");
    EXPECT_EQ(Molecule_Error_Message, "Error in X: trailing blanks");
    // The error state is global, so it is reset here to keep it from reaching a later test.
    Reset_Molecule_Error();
}

// The default record holds the zero character in every position of its four texts;
// New_Molecule differs from it only in giving them blank.
TEST(MoleculeRecords, DefaultTextsAreZeroCharactersAndNewMoleculeBlanksThem) {
    const Molecule_Type d;
    // The lengths matter: a string of 80 zero characters is not equal to an empty one, so code
    // that tests a default record for an empty name gets false until New_Molecule has run.
    EXPECT_EQ(d.Molecule_Name, std::string(80, '\0'));
    EXPECT_EQ(d.TypeAngles, std::string(1, '\0'));
    EXPECT_EQ(d.Coordinates_Type, std::string(1, '\0'));
    EXPECT_EQ(d.TypeThermal, std::string(3, '\0'));
    EXPECT_EQ(d.N_Atoms, 0);
    EXPECT_EQ(d.Orientation_Matrix, Mat3{});
    expect_arrays(d, 0);

    Molecule_Type m;
    New_Molecule(m);
    expect_empty_fixed_part(m);
    expect_arrays(m, 0);
}

TEST(MolecularCrystal, ConstructorDimensionsAndResets) {
    struct Case {
        int n_free, n_mol;
        int want_free, want_mol;
    };
    // The two counts are limited to zero independently: with -4 and 1 there are no free atoms but
    // still one molecule.
    for (const Case c : {Case{0, 0, 0, 0}, Case{3, 0, 3, 0}, Case{0, 2, 0, 2}, Case{0, -1, 0, 0}, Case{-4, 1, 0, 1}}) {
        // The crystal is given old contents first, including a filled molecule, so that the checks
        // tell a real reset from values that were never set.
        Molecular_Crystal_Type x;
        x.N_Spare_1 = 5;
        x.N_Spare_2 = -2;
        x.Cell.volume = 100.0f;
        x.SpG.NumSpg = 14;
        x.SpG.SymopSymb = {"x,y,z"};
        x.Free_Atoms.resize(7);
        x.N_Free = 7;
        x.Molecules.resize(2);
        x.N_Mol = 2;
        fill(x.Molecules[0], 5);
        New_Molecular_Crystal(x, c.n_free, c.n_mol);
        EXPECT_EQ(x.N_Free, c.want_free);
        EXPECT_EQ(x.N_Mol, c.want_mol);
        EXPECT_EQ(x.Free_Atoms.size(), static_cast<std::size_t>(c.want_free));
        EXPECT_EQ(x.Molecules.size(), static_cast<std::size_t>(c.want_mol));
        EXPECT_EQ(x.N_Spare_1, 0);
        EXPECT_EQ(x.N_Spare_2, 0);
        EXPECT_EQ(x.Cell.volume, 0.0f);
        EXPECT_EQ(x.SpG.NumSpg, 0);
        EXPECT_TRUE(x.SpG.SymopSymb.empty());
        // Each molecule in the new crystal is empty in the New_Molecule sense, with blank texts
        // and no atoms; its own size has to be set afterwards.
        for (const auto& m : x.Molecules) {
            expect_empty_fixed_part(m);
            expect_arrays(m, 0);
        }
        for (const auto& a : x.Free_Atoms) {
            EXPECT_EQ(a.Label, "");
            EXPECT_EQ(a.Wyckoff_Letter, ".");
            EXPECT_TRUE(a.Active);
            EXPECT_EQ(a.Info, "None");
            EXPECT_EQ(a.Thermal_Kind, "isotr");
        }
    }
}

}  // namespace
}  // namespace odx
