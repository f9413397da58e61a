#pragma once
// The CIF structure reader: data blocks, cell items, the atom-site and anisotropic
// loops, and the space group from the Hermann-Mauguin symbol, the Hall symbol or the
// symmetry operators, in that order of precedence. The lines are read as a CIF
// document (cif/cif_document.h); errors name the line of what was refused.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

void Read_CIF_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell, Space_Group_Type& spg,
                        Atom_List_Type& atoms, std::optional<char> frame = std::nullopt,
                        std::optional<int> block = std::nullopt);

// Atom-site loop and anisotropic loop of lines start..end; start returns the line at
// which the reading stopped (after the atom-site loop, or at it when its rows are refused).
void Read_CIF_Atom_Sites(std::span<const std::string> lines, int& start, int end, int& n_atoms,
                         Atom_List_Type& atoms);
// The name under which other programs call the atom-site reader.
inline void Read_CIF_Atoms(std::span<const std::string> lines, int& start, int end, int& n_atoms,
                           Atom_List_Type& atoms) {
    Read_CIF_Atom_Sites(lines, start, end, n_atoms, atoms);
}

// The quoted Hermann-Mauguin symbol of lines start..end, with its setting suffix
// normalised ("F d -3 m Z1" -> "F d -3 m :1", "R -3 m R" -> "R -3 m :R").
void Read_CIF_HM_Symbol(std::span<const std::string> lines, int& start, int end, std::string& symbol);

namespace cif_detail {
// Setting suffix of a Hermann-Mauguin symbol in the form the constructor knows.
std::string Normalise_HM_Suffix(std::string text);
}  // namespace cif_detail

}  // namespace odx
