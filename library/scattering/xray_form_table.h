#pragma once
// Four-Gaussian X-ray form factors of 214 atoms and ions:
//   f(s) = sum_k a_k exp(-b_k s^2) + c,  s = sin(theta)/lambda in 1/angstrom.
// Readers fill the table, find a species by its lower-case key (all four characters
// compared, no normalisation: "fe+3" is a key, "fe3+" is not) and remove it.
#include <array>
#include <string>
#include <string_view>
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

// The table key of a species as structure files write it: the element in lower case
// and the charge as sign and digits, "Ca2+", "CA+2" and "ca2+" all giving "ca+2",
// "O2-" and "O-2" giving "o-2", "Cl-" giving "cl-1". A species with no charge, or
// one that is no element with a charge, comes back lower-cased as it stands.
std::string Xray_Species_Key(std::string_view species);

// The element of a species in lower case ("fe" of "Fe3+", "o" of "O2-"); empty when
// the text starts with no letter.
std::string Xray_Species_Element(std::string_view species);

// Row (0-based) of a species in the filled table: the row of its own key ("cv" and
// "siv" included), else the row of its ionic form, else the neutral element's row
// with neutral set (the ion is not tabulated); -1 when none is there.
int Find_Xray_Species(std::string_view species, bool* neutral = nullptr);

}  // namespace odx
