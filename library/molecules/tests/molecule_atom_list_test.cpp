// A molecule as an atom list in a chosen description, and a molecular crystal as one
// atom list.
#include <gtest/gtest.h>

#include <vector>

#include "cell/cell_type.h"
#include "molecules/molecule_description.h"
#include "ethanol_table.h"
#include "molecule_test_helpers.h"

namespace odx {
namespace {

using molecule_test::expect_vec_near;

// Sets just the two conversion matrices and leaves the rest of the cell at its defaults. Expected
// values therefore hold for conversions that work through these matrices, not for code that reads
// other cell fields.
Cell_Type oracle_cell() {
    Cell_Type cell;
    cell.Cr_Orth_cel = ethanol::cr_orth;
    cell.Orth_Cr_cel = ethanol::orth_cr;
    return cell;
}

// Cartesian ethanol with centre and Euler angles, but without an orientation matrix set here, so a
// conversion has to build it from the angles. It is returned by value, which lets each test change
// its own molecule freely.
Molecule_Type placed_ethanol() {
    std::vector<Vec3> c(ethanol::cartesian, ethanol::cartesian + ethanol::n_atoms);
    std::vector<std::string> sp(ethanol::species, ethanol::species + ethanol::n_atoms);
    Molecule_Type m = molecule_test::make_molecule(c, "C", sp);
    for (int i = 0; i < ethanol::n_atoms; ++i) m.Atom_Label[i] = ethanol::labels[i];
    m.In_Crystal = true;
    m.TypeAngles = "E";
    m.Centre = ethanol::centre;
    m.Orientation = ethanol::euler;
    return m;
}

class AtomListTest : public testing::Test {
protected:
    // The error flag and message are global and outlive a call, so a failure in one test would
    // otherwise carry over into the next one.
    void SetUp() override { Reset_Molecule_Error(); }
};

TEST_F(AtomListTest, DefaultIsFractionalAndTheRecordsAreFilled) {
    const Cell_Type cell = oracle_cell();
    Molecule_Type m = placed_ethanol();
    m.Atom_Species[0] = "FE3+";
    // Distinct values on atom 2 show which source field ends in which target field. The names
    // cross over: the molecule's Codes arrive as Coords_Mult, Occ_Mult and Biso_Mult, its Numbers
    // as Coords_Code, Occ_Code and Biso_Code.
    m.Atom_Coor_Codes[1] = {11.0f, 21.0f, 0.0f};
    m.Atom_Coor_Numbers[1] = {1, 2, 0};
    m.Atom_Occ[1] = 0.5f;
    m.Atom_Occ_Code[1] = 31.0f;
    m.Atom_Occ_Number[1] = 3;
    m.Atom_Biso_Code[1] = 41.0f;
    m.Atom_Biso_Number[1] = 4;
    // The copy is compared after the call, because the conversion to fractional must work on its
    // own molecule and leave the caller's in Cartesian form.
    const Molecule_Type before = m;
    Atom_List_Type atoms;
    // With std::nullopt as the description the result is fractional, which is why the cell has to
    // be passed although no letter asks for it.
    Molecule_to_Atom_List(m, atoms, std::nullopt, &cell);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_TRUE(molecule_test::same_record(m, before));
    ASSERT_EQ(atoms.N_Atoms, ethanol::n_atoms);
    for (int i = 0; i < ethanol::n_atoms; ++i) {
        const Atom_Type& a = atoms.Atoms[i];
        expect_vec_near(a.Coords, ethanol::fractional[i], 3e-6f);
        EXPECT_EQ(a.Label, ethanol::labels[i]);
        EXPECT_TRUE(a.Active);
        EXPECT_EQ(a.Mult, 1);
        EXPECT_EQ(a.Aniso_Kind, "none");
        EXPECT_EQ(a.Thermal_Kind, "isotr");
        EXPECT_EQ(a.Atomic_Number, 100 + i);
        EXPECT_EQ(a.Biso, 0.5f + static_cast<float>(i));
        EXPECT_EQ(a.Coords_Sigma, (Vec3{}));
    }
    // The scattering symbol keeps the whole species text, while the chemical symbol is the element
    // alone in normal case: "FE3+" gives "Fe".
    EXPECT_EQ(atoms.Atoms[0].Scatt_Symbol, "FE3+");
    EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "Fe");
    EXPECT_EQ(atoms.Atoms[2].Chem_Symbol, "O");
    const Atom_Type& b = atoms.Atoms[1];
    EXPECT_EQ(b.Coords_Mult, (Vec3{11.0f, 21.0f, 0.0f}));
    EXPECT_EQ(b.Coords_Code, (Vec3i{1, 2, 0}));
    EXPECT_EQ(b.Occ, 0.5f);
    EXPECT_EQ(b.Occ_Mult, 31.0f);
    EXPECT_EQ(b.Occ_Code, 3);
    EXPECT_EQ(b.Biso_Mult, 41.0f);
    EXPECT_EQ(b.Biso_Code, 4);
}

TEST_F(AtomListTest, LetterChoosesTheConversion) {
    const Cell_Type cell = oracle_cell();
    const Molecule_Type m = placed_ethanol();
    Atom_List_Type atoms;
    // Same description, unknown or lower-case letters: coordinates as they stand, no cell.
    for (const char* letter : {"C", "c", "X", "", "  C"}) {
        // The same list is filled again on each pass, so a call must replace what the previous one
        // left and not append to it.
        Molecule_to_Atom_List(m, atoms, letter);
        EXPECT_FALSE(Molecule_Error_Flag) << letter;
        ASSERT_EQ(atoms.N_Atoms, ethanol::n_atoms);
        // Exact equality is right here: the coordinates are copied without arithmetic, so even a
        // rounding difference would betray an unwanted conversion.
        EXPECT_EQ(atoms.Atoms[4].Coords, m.Atom_Coor[4]);
    }
    // Leading blanks are skipped before the letter is read. The "  C" case above can't show this,
    // since an unknown letter gives the same result; here the coordinates must really become
    // spherical.
    Molecule_to_Atom_List(m, atoms, "  S");
    EXPECT_FALSE(Molecule_Error_Flag);
    for (int i = 0; i < ethanol::n_atoms; ++i) expect_vec_near(atoms.Atoms[i].Coords, ethanol::spherical[i], 2e-4f);
    Molecule_to_Atom_List(m, atoms, "F", &cell);
    for (int i = 0; i < ethanol::n_atoms; ++i) expect_vec_near(atoms.Atoms[i].Coords, ethanol::fractional[i], 3e-6f);
}

TEST_F(AtomListTest, MissingCellIsAnErrorOnlyWhereTheConversionNeedsIt) {
    Molecule_Type m = placed_ethanol();
    Atom_List_Type atoms;
    Molecule_to_Atom_List(m, atoms, "F");
    EXPECT_TRUE(Molecule_Error_Flag);
    EXPECT_EQ(Molecule_Error_Message, "You need the Cell_Type on this routine");
    // A failed conversion leaves an empty list, not a partly filled one, so callers can't mistake
    // old atoms for a result.
    EXPECT_EQ(atoms.N_Atoms, 0);
    EXPECT_TRUE(atoms.Atoms.empty());

    // Z-matrix without a cell: the molecule is placed in a crystal and its atom 1 is
    // off the origin, so the Z-matrix conversion itself refuses.
    Reset_Molecule_Error();
    Molecule_to_Atom_List(m, atoms, "Z");
    EXPECT_EQ(Molecule_Error_Message,
              "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided");
    EXPECT_EQ(atoms.N_Atoms, 0);

    // Outside a crystal it succeeds without a cell and the source keeps its order.
    Reset_Molecule_Error();
    m.In_Crystal = false;
    // Only the coordinates change places; labels and species stay where they were.
    std::swap(m.Atom_Coor[1], m.Atom_Coor[5]);  // H3 next to C1: connectivity renumbers
    const Molecule_Type before = m;
    Molecule_to_Atom_List(m, atoms, "Z");
    EXPECT_FALSE(Molecule_Error_Flag);
    // The renumbering along the bonds takes place on a working copy, so the caller's atom order
    // survives even though the list may follow another one.
    EXPECT_TRUE(molecule_test::same_record(m, before));
    ASSERT_EQ(atoms.N_Atoms, ethanol::n_atoms);
    EXPECT_EQ(atoms.Atoms[0].Coords, (Vec3{}));
    // In a Z-matrix row the first value is a distance, for atom 2 the one to atom 1.
    EXPECT_NEAR(atoms.Atoms[1].Coords[0], molecule_test::distance(m.Atom_Coor[0], m.Atom_Coor[1]), 1e-6f);
}

TEST_F(AtomListTest, EmptyMoleculeGivesAnEmptyListWithoutError) {
    Atom_List_Type atoms;
    Allocate_Atom_List(3, atoms);
    // Fractional output is requested without a cell, yet no error results: a molecule without
    // atoms is settled before the cell is asked for. The three atoms allocated beforehand show
    // that an old list is really emptied.
    Molecule_to_Atom_List(Molecule_Type{}, atoms, "F");
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(atoms.N_Atoms, 0);
    EXPECT_TRUE(atoms.Atoms.empty());
}

TEST_F(AtomListTest, CrystalListsFreeAtomsThenPlacedMolecules) {
    Molecular_Crystal_Type crystal;
    New_Molecular_Crystal(crystal, 2, 2);
    crystal.Cell = oracle_cell();
    crystal.Free_Atoms[0].Label = "Na1";
    crystal.Free_Atoms[1].Label = "Cl1";
    crystal.Free_Atoms[1].Coords = {0.5f, 0.5f, 0.5f};
    // The first three atoms of the placed ethanol molecule.
    Molecule_Type& m0 = crystal.Molecules[0];
    m0 = molecule_test::make_molecule({ethanol::cartesian[0], ethanol::cartesian[1], ethanol::cartesian[2]}, "C");
    for (int i = 0; i < 3; ++i) m0.Atom_Label[i] = ethanol::labels[i];
    m0.In_Crystal = true;
    m0.TypeAngles = "E";
    m0.Centre = ethanol::centre;
    m0.Orientation = ethanol::euler;
    // Its three atoms still count towards the size of the list, although they are not converted.
    crystal.Molecules[1] = molecule_test::make_molecule({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "C");  // not placed

    Atom_List_Type atoms;
    Molecular_Crystal_to_Atom_List(crystal, atoms);
    EXPECT_FALSE(Molecule_Error_Flag);
    // 2 free atoms + 3 placed + 3 unplaced = 8. Entries 0 and 1 are the free atoms, 2 to 4 the
    // first molecule and 5 to 7 the second.
    ASSERT_EQ(atoms.N_Atoms, 8);
    ASSERT_EQ(atoms.Atoms.size(), 8u);
    EXPECT_EQ(atoms.Atoms[0].Label, "Na1");
    EXPECT_EQ(atoms.Atoms[1].Coords, (Vec3{0.5f, 0.5f, 0.5f}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(atoms.Atoms[2 + i].Label, ethanol::labels[i]);
        expect_vec_near(atoms.Atoms[2 + i].Coords, ethanol::fractional[i], 3e-6f);
    }
    Atom_Type fresh;
    Default_Atom(fresh);
    // Entries reserved for the unplaced molecule keep the state Default_Atom gives, so they are
    // compared with a fresh atom rather than with written-out constants.
    for (int i = 5; i < 8; ++i) {
        EXPECT_TRUE(atoms.Atoms[i].Label.empty());
        EXPECT_EQ(atoms.Atoms[i].Coords, fresh.Coords);
        EXPECT_EQ(atoms.Atoms[i].Info, fresh.Info);
    }

    // An error left from before stops the list after the first converted molecule.
    detail::set_molecule_error("earlier");
    Molecular_Crystal_to_Atom_List(crystal, atoms);
    // The full size is set before the molecules are converted, so stopping early shortens nothing:
    // the free atoms are in place and the entries from index 2 on stay blank.
    ASSERT_EQ(atoms.N_Atoms, 8);
    EXPECT_EQ(atoms.Atoms[0].Label, "Na1");
    EXPECT_TRUE(atoms.Atoms[2].Label.empty());

    Reset_Molecule_Error();
    Molecular_Crystal_Type empty;
    // The list still holds eight entries from the call before, so this also checks that an empty
    // crystal clears it.
    Molecular_Crystal_to_Atom_List(empty, atoms);
    EXPECT_EQ(atoms.N_Atoms, 0);
    EXPECT_TRUE(atoms.Atoms.empty());
}

TEST_F(AtomListTest, CrystalWithANegativeAtomCountStillHoldsEveryPlacedAtom) {
    Molecular_Crystal_Type crystal;
    New_Molecular_Crystal(crystal, 1, 2);
    crystal.Cell = oracle_cell();
    crystal.Free_Atoms[0].Label = "Na1";
    // Added up as it stands, the count would give 1 - 2 + n_atoms, two entries too few for the
    // atoms that follow. It has to count as zero.
    crystal.Molecules[0].N_Atoms = -2;  // a damaged count: no atoms, not fewer than none
    crystal.Molecules[1] = placed_ethanol();

    Atom_List_Type atoms;
    Molecular_Crystal_to_Atom_List(crystal, atoms);
    EXPECT_FALSE(Molecule_Error_Flag);
    ASSERT_EQ(atoms.N_Atoms, 1 + ethanol::n_atoms);
    ASSERT_EQ(atoms.Atoms.size(), static_cast<std::size_t>(1 + ethanol::n_atoms));
    EXPECT_EQ(atoms.Atoms[0].Label, "Na1");
    for (int i = 0; i < ethanol::n_atoms; ++i) {
        // The molecule with the negative count takes no entries, so ethanol starts directly after
        // the single free atom, at index 1.
        EXPECT_EQ(atoms.Atoms[1 + i].Label, ethanol::labels[i]);
        expect_vec_near(atoms.Atoms[1 + i].Coords, ethanol::fractional[i], 3e-6f);
    }
}

}  // namespace
}  // namespace odx
