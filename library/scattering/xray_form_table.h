#pragma once
// Four-Gaussian X-ray form factors of 214 atoms and ions:
//   f(s) = sum_k a_k exp(-b_k s^2) + c,  s = sin(theta)/lambda in 1/angstrom.
// Readers fill the table, find a species in it by their own rule and remove it; the
// keys are lower case with the sign before the charge ("fe+3"; "fe3+" is no key).
#include <array>
#include <string>
#include <vector>

namespace odx {

struct Xray_Form_Type {
    std::string Symbol;        // lower case: "h", "li+1", "cv", "siv", "o-2", "ze", "d"
    int Z = 0;                 // 1 to 98
    std::array<float, 4> a{};  // electrons
    std::array<float, 4> b{};  // angstrom^2
    float c = 0.0f;            // electrons
};

inline constexpr int Num_Xray_Form = 214;

// Mott-Bethe constant m e^2 / (8 pi eps0 h^2) = 1 / (8 pi^2 a0), in angstrom^-1: the
// electron form factor is fe(s) = Mott_Bethe_Constant (Z - fx(s)) / s^2.
inline constexpr float Mott_Bethe_Constant = 0.023934f;

// Empty while not allocated; row i is Xray_Form_Table[i-1].
inline std::vector<Xray_Form_Type> Xray_Form_Table;

void Fill_Xray_Form_Table();
void Remove_Xray_Form_Table();

}  // namespace odx
