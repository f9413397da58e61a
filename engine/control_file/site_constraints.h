#pragma once
// Site-symmetry constraints of the refinement codes of an atom: positions from the
// geometric symbols of the site's stabilizer, anisotropic displacements (betas) from
// a test tensor summed over the stabilizer, and the isotropic B turned into betas.
// Codes are c = sign(m)(10 n + |m|); a multiplier without a number gets the next
// number after Maximum_Lcode.
#include <array>
#include <optional>
#include <vector>

#include "math/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace korvane {

// A caller's stabilizer of the site (order, 1-based operator numbers with the identity
// first, lattice translations), as Site_Stabilizer gives it.
struct Site_Stabilizer_Record {
    int order = 0;
    std::vector<int> ptr;
    std::vector<odx::Vec3> atr;
};

// Restricts the codes of x, y, z to the symmetry of the site. Without a stabilizer the
// routine finds it on the reduced position. With a channel the analysis is listed.
void Get_atompos_ctr(const odx::Vec3& x, const odx::Space_Group_Type& spg, int& maximum_lcode,
                     std::array<float, 3>& codes, const Site_Stabilizer_Record* stabilizer = nullptr,
                     std::optional<int> unit = std::nullopt);

// Imposes the site symmetry on b11 b22 b33 b12 b13 b23 and on their codes.
void get_atombet_ctr(const odx::Vec3& x, std::array<float, 6>& betas, const odx::Space_Group_Type& spg,
                     int& maximum_lcode, std::array<float, 6>& codes,
                     const Site_Stabilizer_Record* stabilizer = nullptr, std::optional<int> unit = std::nullopt);

// The six betas of an isotropic B in the cell of the phase (1-based), and their codes:
// b11 takes the code of B and the others a bare multiplier 1 when B is refined.
void Biso_To_Betas(int phase, float b, float code_b, std::array<float, 6>& betas, std::array<float, 6>& codes);

}  // namespace korvane
