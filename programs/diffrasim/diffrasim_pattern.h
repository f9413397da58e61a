#pragma once
// Calculated powder pattern of the current job: reflections, structure factors,
// Thompson-Cox-Hastings pseudo-Voigt peaks, the pattern file and the listing.
#include <string>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "patterns/diffraction_pattern.h"
#include "reflections/reflection_records.h"
#include "spacegroups/space_group_record.h"

namespace diffrasim {

// Work data of the last calculation.
inline odx::Atom_List_Type Work_Atoms;
inline odx::Cell_Type Calc_Cell;
inline odx::Space_Group_Type Calc_Group;
inline bool Calc_Super_Cell = false;
inline odx::Reflection_List_Type Work_Reflections;
inline odx::Diffraction_Pattern Work_Pattern;
inline odx::Vec3 Random_Half_Box{};

void Calculate_Pattern();
void Sum_Reflection_Profiles(const std::string& title, const odx::Reflection_List_Type& reflections,
                             odx::Diffraction_Pattern& pattern);
void Build_Random_Super_Cell();
void Write_Pattern_Listing();

}  // namespace diffrasim
