#pragma once
// Radiation set-up of the structure-factor module: the radiation mode, the per-atom
// anomalous terms (X-rays) or Fermi lengths (neutrons), and the X-ray coefficients of
// the chemically different species of an atom list, for the single-reflection sums.
// One atom list and one radiation at a time (the module record Sfac).
#include <array>
#include <optional>
#include <string_view>

#include "atoms/atom_records.h"
#include "structure_factors/structure_factor_data.h"

namespace odx {

void Set_Species_Scattering_Factors(const Atom_List_Type& atoms,
                                    std::optional<std::string_view> mode = std::nullopt,
                                    std::optional<float> lambda = std::nullopt,
                                    std::optional<int> unit = std::nullopt);
// Only the presence of `electron` counts.
void Set_Xray_Species(const Atom_List_Type& atoms, std::optional<float> lambda = std::nullopt,
                      std::optional<bool> electron = std::nullopt, std::optional<int> unit = std::nullopt);
void Set_Fermi_Lengths(const Atom_List_Type& atoms, std::optional<int> unit = std::nullopt);

float Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c);

}  // namespace odx
