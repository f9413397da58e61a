/*
 * Builds flat atom lists from molecules. Molecule_to_Atom_List copies the molecule, lets convert
 * bring the copy into the wanted description and then fills one record per atom;
 * Molecular_Crystal_to_Atom_List calls it for each placed molecule and packs the results behind
 * the free atoms. Failures travel through the shared Molecule_Error_Flag, which convert reads
 * after a conversion and the crystal version reads after each molecule.
 */
#include "molecules/molecule_description.h"

#include <string>

#include "molecules/cartesian_to_fractional.h"
#include "molecules/cartesian_to_zmatrix.h"
#include "molecules/fractional_conversions.h"
#include "molecules/fractional_to_cartesian.h"
#include "molecules/spherical_conversions.h"
#include "molecules/spherical_to_cartesian.h"
#include "molecules/spherical_to_zmatrix.h"
#include "molecules/zmatrix_to_cartesian.h"
#include "scattering/chemical_table.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

void empty_list(Atom_List_Type& atoms) {
    atoms.Atoms.clear();
    atoms.N_Atoms = 0;
}

// Brings the working copy into the description target; false when the conversion
// could not be made (the error state says why).
bool convert(Molecule_Type& w, char target, const Cell_Type* cell) {
    // A reference into w, which a conversion may rewrite; the letter is therefore copied into
    // source before any conversion runs.
    const std::string& from = w.Coordinates_Type;
    // A description that is not exactly one letter counts as unknown and is passed through
    // unconverted, as is one that already matches. Both return before the error flag is read.
    if (from.size() != 1 || from[0] == target) return true;
    const char source = from[0];
    auto needs_cell = [&] {
        if (cell != nullptr) return true;
        detail::set_molecule_error("You need the Cell_Type on this routine");
        return false;
    };
    switch (target) {
    case 'C':
        if (source == 'F') {
            if (!needs_cell()) return false;
            Fractional_to_Cartesian(w, *cell);
        } else if (source == 'S') {
            Spherical_to_Cartesian(w);
        } else if (source == 'Z') {
            Zmatrix_to_Cartesian(w);
        } else {
            return true;
        }
        break;
    case 'F':
        if (source != 'C' && source != 'S' && source != 'Z') return true;
        if (!needs_cell()) return false;
        // source does not change, so exactly one of these three runs although they are not chained
        // with else.
        if (source == 'C') Cartesian_to_Fractional(w, *cell);
        if (source == 'S') Spherical_to_Fractional(w, *cell);
        if (source == 'Z') Zmatrix_to_Fractional(w, *cell);
        break;
    case 'S':
        if (source == 'C') {
            Cartesian_to_Spherical(w);
        } else if (source == 'F') {
            if (!needs_cell()) return false;
            Fractional_to_Spherical(w, *cell);
        } else if (source == 'Z') {
            Zmatrix_to_Spherical(w);
        } else {
            return true;
        }
        break;
    case 'Z':
        if (source == 'C') {
            // The cell is optional on this route and may be null, so needs_cell is not asked; the
            // same holds from spherical coordinates.
            Cartesian_to_Zmatrix(w, nullptr, cell);
        } else if (source == 'F') {
            if (!needs_cell()) return false;
            Fractional_to_Zmatrix(w, *cell);
        } else if (source == 'S') {
            Spherical_to_ZMatrix(w, nullptr, cell);
        } else {
            return true;
        }
        break;
    default:
        return true;
    }
    return !Molecule_Error_Flag;
}

// Writes the fields of a one by one from index i of the per-atom arrays; what the molecule is not
// asked for gets a fixed neutral value, with isotropic thermal motion described by Biso alone.
void fill_atom(const Molecule_Type& w, int i, Atom_Type& a) {
    a.Label = ftext::fit(w.Labels()[i], 20);
    a.Scatt_Symbol = ftext::fit(w.Species()[i], 4);
    // Needs Scatt_Symbol from the line above, already cut to four characters.
    Chemical_Symbol_From_Label(a.Scatt_Symbol, a.Chem_Symbol);
    a.Active = true;
    a.Atomic_Number = w.Atomic_Numbers()[i];
    a.Mult = 1;
    a.Coords = w.Coordinates()[i];
    a.Coords_Sigma = {};
    a.Coords_Mult = w.Coordinate_Multipliers()[i];
    a.Coords_Code = w.Coordinate_Codes()[i];
    a.Occ = w.Occupancy()[i];
    a.Occ_Sigma = 0.0f;
    a.Occ_Mult = w.Occupancy_Multipliers()[i];
    a.Occ_Code = w.Occupancy_Codes()[i];
    a.Biso = w.Biso()[i];
    a.Biso_Sigma = 0.0f;
    a.Biso_Mult = w.Biso_Multipliers()[i];
    a.Biso_Code = w.Biso_Codes()[i];
    a.Aniso_Kind = "none";
    a.Thermal_Kind = "isotr";
    a.U = {};
    a.U_Sigma = {};
    a.U_Equiv = 0.0f;
    a.U_Mult = {};
    a.U_Code = {};
    a.Charge = 0.0f;
    a.Moment = 0.0f;
    a.Table_Index = {};
    a.Free_Count = 0;
    a.Free_Values = {};
}

}  // namespace

void Molecule_to_Atom_List(const Molecule_Type& molecule, Atom_List_Type& atoms, std::optional<std::string_view> letter,
                           const Cell_Type* cell) {
    // Emptied before any check, so each early return leaves an empty list and not the atoms of an
    // earlier call.
    empty_list(atoms);
    if (molecule.N_Atoms < 1) return;
    char target = 'F';
    if (letter) {
        const std::string_view t = ftext::skip_blanks(*letter);
        target = t.empty() ? ' ' : t[0];  // t[0] of an empty letter would read past it
    }
    Molecule_Type w = molecule;
    if (!convert(w, target, cell)) return;

    Allocate_Atom_List(w.N_Atoms, atoms);
    for (int i = 0; i < w.N_Atoms; ++i) fill_atom(w, i, atoms.Atoms[i]);
}

void Molecular_Crystal_to_Atom_List(const Molecular_Crystal_Type& crystal, Atom_List_Type& atoms) {
    empty_list(atoms);
    const int n_free = crystal.N_Free > 0 ? crystal.N_Free : 0;
    // The total includes molecules that are skipped below, so it is an upper limit for the records
    // filled. With 2 free atoms, an unplaced molecule of 3 and a placed one of 4, it is 9: the
    // placed atoms take indices 2 to 5, and 6 to 8 keep their defaults.
    int total = n_free;
    for (int k = 0; k < crystal.N_Mol && k < static_cast<int>(crystal.Molecules.size()); ++k)
        if (crystal.Molecules[k].N_Atoms > 0) total += crystal.Molecules[k].N_Atoms;
    if (total <= 0) return;

    Allocate_Atom_List(total, atoms);
    int k = 0;
    for (; k < n_free && k < static_cast<int>(crystal.Free_Atoms.size()); ++k) atoms.Atoms[k] = crystal.Free_Atoms[k];
    // Molecules start behind the full free-atom block even if Free_Atoms held fewer than n_free
    // records.
    k = n_free;
    Atom_List_Type part;
    for (int j = 0; j < crystal.N_Mol && j < static_cast<int>(crystal.Molecules.size()); ++j) {
        const Molecule_Type& m = crystal.Molecules[j];
        // k does not advance for a skipped molecule, so the atoms of the placed ones stay
        // contiguous.
        if (m.N_Atoms <= 0 || !m.In_Crystal) continue;
        Molecule_to_Atom_List(m, part, "F", &crystal.Cell);
        // Leaves the list at its full length, with the atoms copied so far in place.
        if (Molecule_Error_Flag) return;
        for (int i = 0; i < part.N_Atoms; ++i) atoms.Atoms[k++] = part.Atoms[i];
        empty_list(part);
    }
}

}  // namespace odx
