#pragma once
// Atom lists out of memory: the text listing (positions, displacement parameters and,
// for anisotropic atoms, beta/U/B conversions with the principal axes), and the fixed
// binary form used inside the density-map and size-strain files.
#include "atoms/atom_records.h"
#include "cell/cell_type.h"

namespace odx {

inline constexpr std::size_t Atom_Binary_Size = 599;

// mode 0 or 1; the principal-axes blocks need the cell.
void Write_Atom_List(const Atom_List_Type& atoms, int mode = 0, int unit = 6, const Cell_Type* cell = nullptr);
// On a stream unit the bytes follow one another; on a sequential unit the count and
// each atom are records of their own.
void Write_Atom_List_Binary(const Atom_List_Type& atoms, int unit);
void Read_Atom_List_Binary(Atom_List_Type& atoms, int unit, bool& ok);

}  // namespace odx
