/*
 * Keeps the shared molecule error state and sets up molecule and crystal records.
 * New_Molecular_Crystal prepares each molecule through New_Molecule, which leaves the array sizes
 * to Resize_Molecule_Atoms.
 */
#include "molecules/molecule_records.h"

#include <algorithm>

#include "text/fixed_text.h"

namespace odx {

namespace {
constexpr std::size_t message_width = 150;
}

void Reset_Molecule_Error() {
    Molecule_Error_Flag = false;
    Molecule_Error_Message.clear();
}

namespace detail {
void set_molecule_error(std::string_view message) {
    // A later error replaces the earlier message; the flag stays set until Reset_Molecule_Error.
    Molecule_Error_Flag = true;
    Molecule_Error_Message = ftext::fit(message, message_width);
}
}  // namespace detail

void New_Molecule(Molecule_Type& molecule, int n) {
    // The default value (assigning releases every array), with blank texts.
    molecule = Molecule_Type{};
    molecule.Molecule_Name.clear();
    molecule.TypeAngles.clear();
    molecule.Coordinates_Type.clear();
    molecule.TypeThermal.clear();
    if (n <= 0) return;
    Resize_Molecule_Atoms(molecule, n);
}

void Resize_Molecule_Atoms(Molecule_Type& molecule, int n) {
    const auto count = static_cast<std::size_t>(std::max(n, 0));
    // N_Atoms and the arrays change together here, so a new per-atom array must be added to this
    // list or its length will differ. A negative n gives zero atoms.
    molecule.N_Atoms = static_cast<int>(count);
    molecule.Atom_Label.resize(count);
    molecule.Atom_Species.resize(count);
    molecule.Atom_Z.resize(count, 0);
    molecule.Atom_Pair_Ints.resize(count, {});
    molecule.Atom_Coor.resize(count, {});
    molecule.Atom_Coor_Codes.resize(count, {});
    molecule.Atom_Coor_Numbers.resize(count, {});
    molecule.Atom_Biso.resize(count, 0.0f);
    molecule.Atom_Biso_Code.resize(count, 0.0f);
    molecule.Atom_Biso_Number.resize(count, 0);
    // New entries get occupancy 0; read_atom supplies its own default of 1.
    molecule.Atom_Occ.resize(count, 0.0f);
    molecule.Atom_Occ_Code.resize(count, 0.0f);
    molecule.Atom_Occ_Number.resize(count, 0);
    molecule.Atom_Int.resize(count, 0);
    molecule.Atom_Table_1.resize(count, {});
    molecule.Atom_Table_2.resize(count, {});
    molecule.Atom_Conn.resize(count, {});
}

void New_Molecular_Crystal(Molecular_Crystal_Type& crystal, int n_free, int n_mol) {
    crystal = Molecular_Crystal_Type{};
    if (n_mol >= 1) {
        crystal.N_Mol = n_mol;
        crystal.Molecules.resize(static_cast<std::size_t>(n_mol));
        // resize creates molecules whose texts hold zero characters, and this call blanks them.
        for (auto& m : crystal.Molecules) New_Molecule(m);
    }
    if (n_free >= 1) {
        crystal.N_Free = n_free;
        crystal.Free_Atoms.resize(static_cast<std::size_t>(n_free));
        for (auto& a : crystal.Free_Atoms) Default_Atom(a);
    }
}

}  // namespace odx
