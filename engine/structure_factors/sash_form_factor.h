#pragma once
// Aspherical form factor of SASH atoms: a chemical scattering factor times an
// expansion in real spherical or cubic harmonics of the direction of the scattering
// vector, each term weighted by j_l(Q R) i^l and a refinable coefficient.
#include <array>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "state/atom_records.h"
#include "structure_factors/species_table.h"

namespace korvane {

struct SASH_Atom {
    const SASH_Record* Record = nullptr;
    const Chemical_Species* Chemical = nullptr;   // null: f = 1, g = 0
    bool Electrons = false;
    float R = 0.0f, N = 0.0f;                      // slots 19 and 20
    std::array<float, Max_SASH_Terms> C{};         // slots 21..20+n
};

// ffr + i ffi for the rotated indices hrot; with derivatives, dr and di receive the
// derivatives by slots 19..32 at [slot-19].
void SASH_Form_Factor_Value(const SASH_Atom& atom, const odx::Cell_Type& cell, float s2, const odx::Vec3& hrot,
                            bool derivatives, float& ffr, float& ffi, std::array<float, 14>& dr,
                            std::array<float, 14>& di);

// The same over the run state (the SASH record of the atom's Spc, the species of the
// pattern); dffr and dffi (64 slots) may be null.
void SASH_Form_Factor(int pattern, int phase, int species, int atom, float s2, const odx::Vec3& hrot, float& ffr,
                      float& ffi, float* dffr, float* dffi);

}  // namespace korvane
