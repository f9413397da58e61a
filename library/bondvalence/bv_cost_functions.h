// Single bond valences and structure cost functions built on bond-valence sums.
#pragma once

#include "bondvalence/bond_valence.h"

namespace odx {

// s = exp((d0 - d)/B0) and its standard deviation s sd / B0.
void Bond_Valence_With_Sigma(float d0, float b0, float d, float sd, float& s, float& sd_s);

// Deviation of the sums from the valences in percent (mean absolute, or rms with
// rms_switch), with the short-range repulsion of like-charged contacts. Atoms whose
// fifth free value exceeds 0.01 are left out.
void Bond_Valence_Cost(Bond_Valence_Atom_List_Type& list, float& gii, float* repulsion = nullptr,
                       bool rms_switch = false);

// Mean absolute deviation in percent, with the Coulomb energy plus repulsion of
// like-charged contacts.
void Bond_Valence_Coulomb_Cost(Bond_Valence_Atom_List_Type& list, float& gii, float& energy);

}  // namespace odx
