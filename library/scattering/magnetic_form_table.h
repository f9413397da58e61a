#pragma once
// Coefficients (A, a, B, b, C, c, D) of the radial integrals of magnetic ions:
//   <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D,
//   <jl>(s) = s^2 [A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D], l = 2, 4, 6.
// Readers search the <j0> table by its four-character key, byte for byte; row r
// gives the <j2> and <j4> sets for r <= 97 and the <j6> set at r - 58 for
// 59 <= r <= 97. In the <j0> table "MO1" is oxygen (molybdenum is "MMO1"); in the
// other three "MO1" is molybdenum.
#include <array>
#include <string>
#include <vector>

namespace odx {

struct Magnetic_Form_Type {
    std::string Symbol;                // upper case: "MFE3", "MV0", "JHO2"; "FE3", "V0"
    std::array<float, 7> Coeff{};      // A, a, B, b, C, c, D
};

inline constexpr int Num_Magnetic_j0 = 119;
inline constexpr int Num_Magnetic_j2 = 97;
inline constexpr int Num_Magnetic_j4 = 97;
inline constexpr int Num_Magnetic_j6 = 39;

// Each empty while not allocated; row i is Magnetic_jN_Table[i-1].
inline std::vector<Magnetic_Form_Type> Magnetic_j0_Table;
inline std::vector<Magnetic_Form_Type> Magnetic_j2_Table;
inline std::vector<Magnetic_Form_Type> Magnetic_j4_Table;
inline std::vector<Magnetic_Form_Type> Magnetic_j6_Table;

void Fill_Magnetic_Form_Table();

void Remove_Magnetic_Form_Table();

}  // namespace odx
