#pragma once
// Structure factors of a reflection list from the tables, their refresh for changed
// atoms, and their listing. Results go to Fc, Phase, F_Real and F_Imag. The sums take
// the table record as an argument (Sfac when it is left out).
#include <optional>
#include <span>
#include <string_view>

#include "structure_factors/structure_factor_tables.h"

namespace odx {

void Reflection_List_Structure_Factors(const Atom_List_Type& atoms, const Space_Group_Type& group,
                                       Reflection_List_Type& reflections,
                                       std::optional<std::string_view> mode = std::nullopt,
                                       std::optional<float> lambda = std::nullopt);
// list holds atom numbers (1-based); part "CO" coordinates (default) or "TH".
void Update_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                              const Space_Group_Type& group, std::span<const int> list, int nlist,
                              std::optional<std::string_view> part = std::nullopt,
                              std::optional<std::string_view> mode = std::nullopt);
void Sum_Xray_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int code,
                                const Structure_Factor_Data_Type& tables = Sfac);
void Sum_Neutron_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int code,
                                   const Structure_Factor_Data_Type& tables = Sfac);

// Mode (3 characters) only selects the title.
void List_Structure_Factors(int unit, const Reflection_List_Type& reflections,
                            std::optional<std::string_view> mode = std::nullopt);

}  // namespace odx
