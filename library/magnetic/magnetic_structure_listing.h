#pragma once
// Listing of a magnetic structure described by moment matrices, basis
// functions or an applied field.
#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "magnetic/magnetic_symmetry_record.h"

namespace odx {

void Write_Magnetic_Structure(int unit, const Magnetic_Symmetry_Type& record, const Magnetic_Atom_List_Type& atoms,
                              const Magnetic_Domain_Type* domains = nullptr, const Cell_Type* cell = nullptr);

}  // namespace odx
