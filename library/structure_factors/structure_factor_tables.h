#pragma once
// Per-atom, per-reflection tables of the structure-factor sums of a reflection list
// (the matrices of Structure_Factor_Data_Type), their set-up for one radiation and
// their fills. The fills take the record as an argument (Sfac when it is left out).
#include <optional>
#include <string_view>

#include "atoms/atom_records.h"
#include "reflections/reflection_records.h"
#include "spacegroups/space_group_record.h"
#include "structure_factors/radiation_setup.h"
#include "structure_factors/structure_factor_data.h"

namespace odx {

void Set_Structure_Factor_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                                 const Space_Group_Type& group,
                                 std::optional<std::string_view> mode = std::nullopt,
                                 std::optional<float> lambda = std::nullopt,
                                 std::optional<int> unit = std::nullopt);
void Prepare_Structure_Factor_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                                     const Space_Group_Type& group,
                                     std::optional<std::string_view> mode = std::nullopt,
                                     std::optional<float> lambda = std::nullopt,
                                     std::optional<int> unit = std::nullopt);

void Fill_TH_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                   Structure_Factor_Data_Type& tables = Sfac);
void Fill_HR_HTR_Tables(const Reflection_List_Type& reflections, const Space_Group_Type& group,
                        Structure_Factor_Data_Type& tables = Sfac);
void Fill_AB_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                    const Space_Group_Type& group, Structure_Factor_Data_Type& tables = Sfac);

// Scattering part of the tables for one radiation ("XRA" when mode is absent).
void Fill_Scattering_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                            const Space_Group_Type& group,
                            std::optional<std::string_view> mode = std::nullopt,
                            std::optional<float> lambda = std::nullopt,
                            std::optional<int> unit = std::nullopt);
void Fill_Xray_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                     std::optional<float> lambda = std::nullopt, std::optional<int> unit = std::nullopt);
void Fill_Electron_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                         std::optional<int> unit = std::nullopt);

namespace sfac_detail {
// Electron (Mott-Bethe) scattering factor from the X-ray one; at s = 0 the limit of
// a neutral atom, 0.023934 sum(a b), is used instead of dividing by zero.
float Electron_Factor(float z, float fx, float s2, const float* a, const float* b);
}  // namespace sfac_detail

}  // namespace odx
