#pragma once
// Asymmetric atoms expanded into all atoms of a cell, the cell table of all positions,
// the orbit of each atom with Cartesian coordinates, and density peaks merged with
// an atom list.
#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

struct Atom_Orbit {
    int Mult = 0;
    std::string Chem_Symbol;
    std::vector<std::string> Labels;
    std::vector<Vec3> Positions;
};

struct Atom_Orbit_List {
    int N_Atoms = 0;
    std::vector<Atom_Orbit> Orbits;
};

// The images of the active atoms of a, with images closer than Site_Merge_Distance
// angstrom in the cell taken as one atom, as the structure readers count a site's
// multiplicity (fractions of the axes alone would merge split sites of a large cell).
// conventional: all Multip operators; else the first NumOps (2 NumOps for a group
// centric at the origin).
void Atoms_In_Unit_Cell(const Space_Group_Type& spg, const Cell_Type& cell, const Atom_List_Type& a,
                        Atom_List_Type& b, bool conventional);
void Fill_Cell_Atom_Table(int unit, bool list, bool conventional, const Space_Group_Type& spg, Atom_List_Type& a,
                          Cell_Atom_Table& table);
void Write_Atoms_In_Cell(const Space_Group_Type& spg, const Cell_Type& cell, const Atom_List_Type& a,
                         Atom_Orbit_List& orbits, std::optional<int> unit = std::nullopt);
// peaks: n entries of x, y, z, height.
void Peaks_To_Atom_List(const Cell_Type& cell, const Atom_List_Type& a, int n, const std::vector<std::array<float, 4>>& peaks,
                        const Space_Group_Type& spg, Atom_List_Type& b);

}  // namespace odx
