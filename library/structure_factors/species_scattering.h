#pragma once
// Structure-factor module of the calculators: radiation, per-atom anomalous terms or
// Fermi lengths, and the X-ray coefficients of the chemically different species of
// an atom list. One atom list and one radiation at a time (module state).
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_records.h"

namespace odx {

// "XRA" X-rays, "ELE" electrons, "NUC" neutrons; another text selects no radiation.
inline std::string Radiation_Mode;
inline bool Structure_Factor_Error_Flag = false;
inline std::string Structure_Factor_Error_Message;  // 150 characters at most
inline bool Scattering_Tables_Ready = false;

// Per atom (index i = atom i+1): X-rays f' and f''; neutrons the Fermi length (AFP).
inline std::vector<float> AFP;
inline std::vector<float> AFPP;
inline int Num_Species = 0;
inline std::vector<int> Atom_Species;                // species number 1..Num_Species
inline std::vector<std::array<float, 4>> Species_A;  // [species-1]
inline std::vector<std::array<float, 4>> Species_B;
inline std::vector<float> Species_C;
inline std::vector<float> Species_Z;

void Set_Species_Scattering_Factors(const Atom_List_Type& atoms,
                                    std::optional<std::string_view> mode = std::nullopt,
                                    std::optional<float> lambda = std::nullopt,
                                    std::optional<int> unit = std::nullopt);
// Only the presence of `electron` counts.
void Set_Xray_Species(const Atom_List_Type& atoms, std::optional<float> lambda = std::nullopt,
                      std::optional<bool> electron = std::nullopt, std::optional<int> unit = std::nullopt);
void Set_Fermi_Lengths(const Atom_List_Type& atoms, std::optional<int> unit = std::nullopt);

float Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c);

namespace sfac_detail {
// First three characters after leading blanks, upper case (trailing blanks dropped).
std::string Radiation_Key(std::string_view mode);
// Index 0..4 (Cr, Fe, Cu, Mo, Ag) of the anode nearest to lambda; ties keep the earlier.
int Nearest_Anode(float lambda);
// Text cut to n characters and blank-padded to n.
std::string Pad(std::string_view text, std::size_t n);
// Index into Xray_Form_Table of the 4-character key, -1 when missing.
int Find_Xray_Entry(std::string_view key);
// Index into Anomalous_Dispersion_Table of a lower-case element symbol, -1 when missing.
int Find_Anomalous_Entry(std::string_view key);
void Set_Error(std::string_view message);
// Atom count bounded by the records held.
inline int Atom_Count(const Atom_List_Type& a) {
    return std::max(0, std::min(a.N_Atoms, static_cast<int>(a.Atoms.size())));
}
}  // namespace sfac_detail

}  // namespace odx
