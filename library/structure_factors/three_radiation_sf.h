#pragma once
// Neutron, X-ray and electron structure factors of one (possibly non-integer)
// reflection from a per-species scattering record; no module state is used.
#include <complex>

#include "atoms/atom_records.h"
#include "spacegroups/space_group_record.h"
#include "structure_factors/scattering_species_record.h"

namespace odx {

// FE holds the numerators Z - f0 of the Mott-Bethe form (no 0.023934 / s^2 factor).
void Three_Radiation_Structure_Factors(const Vec3& h, float sn, const Atom_List_Type& atoms,
                                       const Space_Group_Type& group, const Scattering_Species_Type& species,
                                       std::complex<float>& fn, std::complex<float>& fx,
                                       std::complex<float>& fe);

}  // namespace odx
