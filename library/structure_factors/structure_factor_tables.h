#pragma once
// Per-atom, per-reflection tables of the structure-factor sums of a reflection list.
// Columns are reflections: AF0[j][i] is atom i+1 at reflection j+1; HR[j][k], HTR[j][k]
// reduced operator k+1. The multiplicity factors (2 for a centre at the origin, the
// centring count) sit in AF0 and AFPP (X-rays, electrons) or AFP (neutrons).
#include <optional>
#include <string_view>
#include <vector>

#include "atoms/atom_records.h"
#include "geometry3d/vec3_types.h"
#include "reflections/reflection_records.h"
#include "spacegroups/space_group_record.h"
#include "structure_factors/species_scattering.h"

namespace odx {

inline std::vector<std::vector<float>> AF0;  // scattering factor, multiplicity folded in
inline std::vector<std::vector<Vec3i>> HR;   // h.R of each reduced operator
inline std::vector<std::vector<float>> HTR;  // h.t (no factor 2 pi)
inline std::vector<std::vector<float>> TH;   // occ exp(-Biso s^2)
inline std::vector<std::vector<float>> Aj;   // sum over operators of T cos(phi)
inline std::vector<std::vector<float>> Bj;   // sum of T sin(phi); zero for a centre at the origin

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
void Fill_TH_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms);
void Fill_HR_HTR_Tables(const Reflection_List_Type& reflections, const Space_Group_Type& group);
void Fill_AB_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                    const Space_Group_Type& group);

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
// 2 pi times a phase formed in single precision, rounded back to single precision.
inline float Two_Pi_Times(float phase) {
    return static_cast<float>(6.283185307179586 * static_cast<double>(phase));
}
// exp(-(b11 h1^2 + ... + 2 b23 h2 h3)) for an "aniso" atom, else 1.
float Aniso_Factor(const Atom_Type& atom, float h1, float h2, float h3);
// Electron (Mott-Bethe) scattering factor from the X-ray one; at s = 0 the limit of
// a neutral atom, 0.023934 sum(a b), is used instead of dividing by zero.
float Electron_Factor(float z, float fx, float s2, const std::array<float, 4>& a,
                      const std::array<float, 4>& b);
}  // namespace sfac_detail

}  // namespace odx
