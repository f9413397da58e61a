#pragma once
// Table of the chemical elements (108 rows: elements 1-105, then boron-11, a null
// scatterer and deuterium) and its lookups by symbol or atom label.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

struct Chemical_Element_Type {
    std::string Symbol;              // upper case: "H", "FE"
    std::string Name;                // "Hydrogen"; blank for rows 104 and 105
    int Z = 0;
    float Atomic_Weight = 0.0f;      // g/mol
    float Covalent_Radius = 0.0f;    // angstrom, 0 where none
    float Van_der_Waals_Radius = 0.0f;
    float Atomic_Volume = 0.0f;      // cm3/mol
    std::array<int, 5> Oxidation_States{};
    std::array<float, 5> Ionic_Radii{};
    float Fermi_Length = 0.0f;               // 1e-12 cm
    float Incoherent_Cross_Section = 0.0f;   // barn
    float Absorption_Cross_Section = 0.0f;   // barn, 2200 m/s
};

inline constexpr int Num_Chemical_Elements = 108;

// Empty while not allocated; row i of the table is Chemical_Table[i-1].
inline std::vector<Chemical_Element_Type> Chemical_Table;

void Fill_Chemical_Table();
void Remove_Chemical_Table();

// Lookups by a two-character symbol (a longer text counts by its first two
// characters); each fills the table when it is not allocated.
float Element_Atomic_Weight(std::string_view symbol);                   // 0 when not found
float Element_Atomic_Volume(std::string_view symbol);                   // 0 when not found
float Element_Covalent_Radius(std::string_view symbol);                 // 1.4 when not found
float Element_Fermi_Length(std::string_view symbol);                    // 0 when not found
float Element_Incoherent_Cross_Section(std::string_view symbol);        // 0 when not found
float Element_Absorption_Cross_Section(std::string_view symbol);        // 0 when not found
float Element_Ionic_Radius(std::string_view symbol, int oxidation_state);  // 0 when not found

// The same lookups with the result as an output argument.
inline void Element_Atomic_Weight(std::string_view symbol, float& weight) { weight = Element_Atomic_Weight(symbol); }
inline void Element_Atomic_Volume(std::string_view symbol, float& volume) { volume = Element_Atomic_Volume(symbol); }
inline void Element_Covalent_Radius(std::string_view symbol, float& radius) { radius = Element_Covalent_Radius(symbol); }
inline void Element_Fermi_Length(std::string_view symbol, float& length) { length = Element_Fermi_Length(symbol); }
inline void Element_Incoherent_Cross_Section(std::string_view symbol, float& cross_section) {
    cross_section = Element_Incoherent_Cross_Section(symbol);
}
inline void Element_Absorption_Cross_Section(std::string_view symbol, float& cross_section) {
    cross_section = Element_Absorption_Cross_Section(symbol);
}
inline void Element_Ionic_Radius(std::string_view symbol, int oxidation_state, float& radius) {
    radius = Element_Ionic_Radius(symbol, oxidation_state);
}

// Chemical symbol of an atom label ("fe12" -> "Fe", "O2-" -> "O"), written into
// symbol (without trailing blanks). With z, the atomic number of the element when
// the table has it; z is left as passed otherwise. Without z the table is untouched.
void Chemical_Symbol_From_Label(std::string_view label, std::string& symbol);
void Chemical_Symbol_From_Label(std::string_view label, std::string& symbol, int& z);

}  // namespace odx
