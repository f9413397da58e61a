#pragma once
// The two optional outputs of the distance and angle generator: the restraints file
// (angle-restraint help lines while the search runs, then the distinct distances and
// the DFIX/AFIX keyword lines) and the CIF block with the symmetry operators and the
// loops of bond distances and bond angles. Only Write_Distances_Angles_Restraints
// drives these steps; the lists live from its start to its return.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace odx {

inline constexpr int Max_Restraint_Lines = 3500;
inline constexpr int Max_Cif_Bond_Lines = 1500;
inline constexpr int Max_Cif_Angle_Lines = 6000;

// " sss_ddd" in 12 characters (site-symmetry code of CIF geometry loops); the marked
// form adds " ?" after the digits.
std::string Cif_Symmetry_Code(int s, const Vec3& t, bool marked = false);

// Working state of one generator call.
struct Restraint_Output_Type {
    const Atom_List_Type* atoms = nullptr;
    const Space_Group_Type* spg = nullptr;
    const std::vector<std::string>* display_labels = nullptr;  // 6 characters each
    std::optional<int> restraints_unit;
    std::optional<int> cif_unit;
    float distance_limit = 0.0f;
    float min_angle = 45.0f;
    std::vector<int> IT_Number;  // per operator, 0-based by operator
    std::vector<std::string> Pcr_Distance_Lines;  // 132 characters each
    std::vector<std::string> Dfix_Lines;
    std::vector<std::string> Afix_Lines;
    std::vector<std::string> Cif_Bond_Lines;
    std::vector<std::string> Cif_Angle_Lines;
};

// Quantities of one angle triple: central atom i (0-based), neighbour slots j < m
// (0-based) of the coordination table, and the three angles with their deviations.
struct Angle_Triple {
    int i = 0, j = 0, m = 0;
    float theta_c = 0, sigma_c = 0, theta_j = 0, sigma_j = 0, theta_m = 0, sigma_m = 0;
};

namespace restraint_steps {
void start_restraints(Restraint_Output_Type& out, const std::optional<std::string>& file_name);
void start_cif(Restraint_Output_Type& out);
void neighbour(Restraint_Output_Type& out, int i, int k, int s, const Vec3& t, float d, float sd);
void angle_part(Restraint_Output_Type& out, int i);
void triple(Restraint_Output_Type& out, const Angle_Triple& a);
void finish(Restraint_Output_Type& out);
}  // namespace restraint_steps

}  // namespace odx
