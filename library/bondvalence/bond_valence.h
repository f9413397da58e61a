// Bond-valence sums: the atom list with its ion species, the cation-anion pair
// tables of the Zachariasen formula s = exp{(d0-d)/B0}, and the report of sums,
// polyhedral distortions and global instability indices.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "math/matrix.h"

namespace odx {

// Module error state.
inline bool Bond_Valence_Error_Flag = false;
inline std::string Bond_Valence_Error_Message;  // at most 150 characters, no trailing blanks

void Reset_Bond_Valence_Error();

// Ionic radii of the 14 anions of BV_Anion_Codes, in the same order.
inline constexpr std::array<float, 14> BV_Anion_Radii = {1.40f, 1.19f, 1.67f, 1.95f, 2.16f, 1.84f, 1.98f,
                                                          2.21f, 1.71f, 2.12f, 2.22f, 2.08f, 1.35f, 1.80f};

inline constexpr int BV_Max_Species = 50;

struct Bond_Valence_Atom_List_Type {
    int Num_Atoms = 0;
    int Num_Species = 0;
    int N_Anions = 0;
    int N_Cations = 0;
    float Tolerance = 20.0f;          // percent
    float N_Atoms_UCell = 0.0f;
    std::vector<std::string> Species;  // cations sorted, then anions sorted
    std::vector<float> Radius;         // parallel to Species
    std::vector<Atom_Type> Atoms;
};

// Species number of an atom (1-based position in Species, 0 when none), its
// normalised occupation and the standard deviation of the occupation.
inline int BV_Species_Number(const Atom_Type& a) { return a.Table_Index[0]; }
inline float BV_Occupation(const Atom_Type& a) { return a.Free_Values[0]; }
inline float BV_Occupation_Sigma(const Atom_Type& a) { return a.Free_Values[1]; }

void Allocate_Bond_Valence_Atom_List(const Atom_List_Type& atom_list, Bond_Valence_Atom_List_Type& list);
void Deallocate_Bond_Valence_Atom_List(Bond_Valence_Atom_List_Type& list);

// covalent_switch / table_switch: presence (true) selects covalent radii, and both
// together the radii of the ion property table.
void Set_Bond_Valence_Species(Bond_Valence_Atom_List_Type& list,
                              std::optional<int> general_multiplicity = std::nullopt,
                              std::optional<float> tolerance = std::nullopt, bool covalent_switch = false,
                              bool table_switch = false);

// Pair tables, Num_Species x Num_Species, 0-based by position in Species.
inline Matrix<float> Pair_D0_Table;
inline Matrix<float> Pair_B0_Table;
inline Matrix<int> Pair_Reference_Table;  // source, read by BV_Reference_Text; 0 = "Unknown"

// User lines: "code code d0 [B0]", codes in either order and any case.
void Set_Bond_Valence_Table(const Bond_Valence_Atom_List_Type& list, const std::vector<std::string>* lines = nullptr,
                            bool soft_switch = false);
void Set_Bond_Valence_Table_User(const Bond_Valence_Atom_List_Type& list, int n_lines,
                                 const std::vector<std::string>& lines);

// Report on report_unit (when given) and summary file "<file_code>_sum.bvs"
// ("summary.bvs" without a code). Reads the geometry module's Coordination_Table.
void Calc_BVS(const Bond_Valence_Atom_List_Type& list, std::optional<int> report_unit = std::nullopt,
              const std::vector<std::string>* lines = nullptr, std::optional<std::string> file_code = std::nullopt);

}  // namespace odx
