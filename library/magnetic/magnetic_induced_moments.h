#pragma once
// Moments induced by an applied magnetic field through local susceptibility
// tensors, and the <j0>-table key of a magnetic ion.
#include <optional>
#include <string>
#include <string_view>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Each atom's susceptibility tensor is made to obey its site symmetry; the
// moment chi F (F the field along the cell axes, of Cartesian length `field`)
// becomes the real part of its first moment coefficient.
void Induced_Moments_From_Field(const Cell_Type& cell, const Space_Group_Type& group, float field, const Vec3& direction,
                                Magnetic_Atom_List_Type& atoms, std::optional<int> unit = std::nullopt);

// Key of the <j0> table for an ion, 6 characters: "MFE3  ", "MMN2  ", "JHO3  ".
std::string Magnetic_Form_Symbol(std::string_view ion);

}  // namespace odx
