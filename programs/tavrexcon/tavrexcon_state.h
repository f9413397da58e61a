#pragma once
// The state that outlives an option: the current structure of the atomistics menu and
// the current cell of the geometry menu.
#include <array>
#include <string>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace tavrexcon {

inline odx::Cell_Type Structure_Cell;
inline odx::Space_Group_Type Structure_Space_Group;
inline odx::Atom_List_Type Structure_Atoms;
inline bool Structure_Read = false;
inline std::string Structure_File_Name;
inline float Total_Positive_Charge = 0.0f, Total_Negative_Charge = 0.0f;

inline odx::Cell_Type Geometry_Cell;
inline bool Geometry_Cell_Given = false;
inline char Cartesian_Frame_Letter = 'C';
inline odx::Vec3 Geometry_Cell_Lengths{}, Geometry_Cell_Angles{};

}  // namespace tavrexcon
