#pragma once
// Sites of the analysis: ATOM lines split into the orbits of the little group, SUBL
// blocks of explicit sublattices, and the description of all sites.
#include <string>
#include <vector>

#include "math/vec3_types.h"

namespace tensora {

void Handle_Atom_Line(const std::string& line);
// lines: the whole input; index: the SUBL line (0-based).
void Handle_Sublattice_Block(const std::vector<std::string>& lines, std::size_t index);
// Checks that the atoms of site s (an explicit sublattice) form one orbit of the operators.
void Check_Sublattice(int s);
void Build_Site_Orbit(int cell_flag, const std::string& label, const odx::Vec3& x, int s);
void Write_Site_Description();

}  // namespace tensora
