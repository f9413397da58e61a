#pragma once
// Effective ionic radii of Shannon, Acta Cryst. A32 (1976) 751-767: 495 rows in the
// order of the published table (elements alphabetically, then charge, coordination, spin).
#include <array>

namespace odx {

struct Shannon_Radius_Row {
    const char* ion;  // symbol upper case, sign, charge: "FE+2", "O-2", "OH-1"
    const char* ec;   // outer electron configuration: "3d6"; empty for OH-1
    const char* CN;   // coordination: "VI", "IVsq", "IIIpy"
    const char* SP;   // "HS", "LS" or empty
    float CR;         // crystal radius, angstrom
    float IR;         // effective ionic radius, angstrom
};
extern const std::array<Shannon_Radius_Row, 495> Shannon_Radii_Rows;

}  // namespace odx
