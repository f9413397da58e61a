#pragma once
// Writes a structure (cell, space group, atoms) as a library keyword file (.cfl), or
// its atom block alone, on an output channel that the caller has opened.
#include <optional>
#include <string_view>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

namespace cfl_detail {
// The title, cell and space-group lines that open a written keyword file.
void Write_CFL_Cell_And_Group(int unit, const Cell_Type& cell, const Space_Group_Type& spg,
                              std::optional<std::string_view> title);
}  // namespace cfl_detail

void Write_CFL(int unit, const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms,
               std::optional<std::string_view> title = std::nullopt);
void Write_CFL_Atoms(const Atom_List_Type& atoms, int unit = 6, const Cell_Type* cell = nullptr);

// Does the group's symbol, read again from a keyword file's 20-character Spgr field, build the
// same operators (up to lattice translations)?  A symbol with a change of origin or basis
// ("P 42/m m c (a,b+1/2,c)") or one longer than the field does not.
bool CFL_Symbol_Reads_Back(const Space_Group_Type& spg);
// Write_CFL, except that where the symbol would not read back the group's operators are
// written as SYMM lines in place of the Spgr line, with the symbol kept in the comment.
void Write_CFL_Reading_Back(int unit, const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms);

}  // namespace odx
