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

}  // namespace odx
