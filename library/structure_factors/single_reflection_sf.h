#pragma once
// Squared structure factor of one reflection, single-crystal or powder average of
// h and -h, with its complex value and the derivatives with respect to the refined
// atom parameters. Needs Set_Species_Scattering_Factors for the same atoms first.
#include <complex>
#include <span>

#include "structure_factors/structure_factor_tables.h"

namespace odx {

// mode 'P'/'p' powder, anything else single crystal; rad 'N', 'X' or 'E'; sn = s^2.
// deriv[l-1] receives the derivative for parameter code l (added; clear it first).
void Single_Reflection_Structure_Factor(char mode, char rad, const Vec3i& h, float sn,
                                        const Atom_List_Type& atoms, const Space_Group_Type& group,
                                        float& sf2, std::span<float> deriv = {},
                                        std::complex<float>* fc = nullptr);
// The same for reflection `index` (1-based) of the module tables.
void Table_Reflection_Structure_Factor(char mode, char rad, int index, float sn, const Atom_List_Type& atoms,
                                       const Space_Group_Type& group, float& sf2, std::span<float> deriv = {},
                                       std::complex<float>* fc = nullptr);

}  // namespace odx
