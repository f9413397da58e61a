// Reference data of the bond-valence work: ion properties, bond-valence and soft
// bond-valence pair parameters, and the citations of their sources.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

// The 14 anions; their order indexes every per-anion array below.
inline constexpr std::array<std::string_view, 14> BV_Anion_Codes = {
    "O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3", "H-1", "O-1", "SE-1"};
inline constexpr std::string_view Oxide_Anion_Code = "O-2";

// Index 0 is "Unknown"; indices 1..35 cite the sources of the pair parameters.
extern const std::array<std::string_view, 36> BV_Reference_Texts;

// The citation of a source index; "" for an index beyond the texts.
std::string_view BV_Reference_Text(int index);

struct Ion_Property_Type {
    int Atomic_Number = 0;
    std::string Species_Code;
    int Oxidation_State = 0;
    int Element_Valence = 0;
    float Atomic_Mass = 0.0f;
    int Principal_Quantum_Number = 0;
    int Periodic_Group = 0;
    int Element_Class = 0;
    float Effective_Radius = 0.0f;
    float Softness = 0.0f;
};

struct BVS_Parameter_Type {
    std::string Cation_Code;
    std::array<float, 14> d0{};
    std::array<float, 14> B0{0.37f, 0.37f, 0.37f, 0.37f, 0.37f, 0.37f, 0.37f,
                             0.37f, 0.37f, 0.37f, 0.37f, 0.37f, 0.37f, 0.37f};
    std::array<int, 14> Reference_Index{};
};

struct Soft_BV_Parameter_Type {
    std::string Cation_Code;
    std::array<float, 14> R0{};
    std::array<float, 14> B0{};
    std::array<float, 14> Nc{};
    std::array<float, 14> R_Cutoff{};
    std::array<int, 14> Reference_Index{};
};

struct Oxide_BVEL_Type {
    std::string Cation_Code;  // five characters at most (NH4+1)
    float Nc = 0.0f;
    float R0 = 0.0f;
    float R_Cutoff = 0.0f;
    float D0 = 0.0f;
    float Rmin = 0.0f;
    float Alpha = 0.0f;
    int Reference_Index = 0;
};

// What the published sources behind the generated rows (tools/bondvalence_tables) leave empty:
// - Ion_Property_Table: a cation's Softness is 1/eta, eta = (I(q+1) - I(q)) / 2 from its
//   ionization energies, where no row gives it whole; no table of effective radii or anion
//   softnesses is at hand, so Effective_Radius is 0 in 160 rows and Softness in the 8 anions
//   besides O-2 (and in H+1, HX+1, D+1 and DU-1, where 0 is their value).
// - BVS_Parameter_Table: Brown's table as published, 1316 pairs (O-2 185, CL-1 142, S-2 129,
//   N-3 110), with its own B0 values and sources; the O-2 pairs of CR+9, V+9, FE+9, PB+2 and
//   U+6 take the published rows of B0 0.34, 0.34, 0.38, 0.49 and 0.519 that the selection of
//   one row per pair set aside.
// - Soft_BV_Parameter_Table: the published soft parameters, 590 pairs (O-2 148, F-1 97, CL-1 87,
//   BR-1 45, I-1 34, S-2 85, SE-2 50, TE-2 35, N-3 9). They carry no distance cutoff and no
//   coordination number: R_Cutoff is 0 outside the rows given whole (536 pairs); Nc of an O-2
//   pair follows from the Rmin relation, of the other pairs it is 0 outside the rows given
//   whole (426 pairs). Sources: 33 in 145 pairs, 34 in 443, 35 in 2.
// - Oxide_BVEL_Table: Nc and R_Cutoff follow the cation's soft O-2 pair, so R_Cutoff is 0 in
//   123 of the 132 rows; R0, D0, Rmin and Alpha are the published ones, and every row but
//   RE+3 meets the Rmin and D0 relations.
//
// Tables: empty means not allocated.
inline std::vector<Ion_Property_Type> Ion_Property_Table;
inline std::vector<BVS_Parameter_Type> BVS_Parameter_Table;
inline std::vector<Soft_BV_Parameter_Type> Soft_BV_Parameter_Table;
inline std::vector<Oxide_BVEL_Type> Oxide_BVEL_Table;

inline constexpr int Ion_Property_Rows = 183;
inline constexpr int BVS_Parameter_Rows = 247;
inline constexpr int Soft_BV_Parameter_Rows = 168;
inline constexpr int Oxide_BVEL_Rows = 132;

void Fill_Ion_Property_Table();
void Fill_BVS_Parameter_Table();
void Fill_Soft_BV_Parameter_Table();
void Fill_Oxide_BVEL_Table();
void Remove_Oxide_BVEL_Table();
bool Oxide_BVEL_Table_Allocated();
void Remove_Ion_Property_Table();
void Remove_BVS_Parameter_Table();
void Remove_Soft_BV_Parameter_Table();

bool Ion_Property_Table_Allocated();
bool BVS_Parameter_Table_Allocated();
bool Soft_BV_Parameter_Table_Allocated();

// 0-based position of a code among BV_Anion_Codes (all four characters), -1 when none.
int BV_Anion_Position(std::string_view code);

// Row writers of the generated data.
void fill_ion_property_rows(std::vector<Ion_Property_Type>& t);
void fill_bvs_parameter_rows(std::vector<BVS_Parameter_Type>& t);
void fill_soft_bv_parameter_rows(std::vector<Soft_BV_Parameter_Type>& t);
void fill_oxide_bvel_rows(std::vector<Oxide_BVEL_Type>& t);

}  // namespace odx
