#pragma once
// The atom records of the library: one atom with its position, occupancy and
// displacement parameters (value, standard deviation, multiplier and refinement code
// for each), counted atom lists, the magnetic atom with the Fourier coefficients of
// its moment, and the table of all atoms of a cell with their neighbours.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cell/cell_conversions.h"
#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "math/matrix.h"

namespace odx {

struct Atom_Type {
    std::string Label;               // 20 characters
    std::string Chem_Symbol;         // 2
    std::string Scatt_Symbol;        // 4
    std::string Wyckoff_Letter = ".";
    bool Active = true;
    int Atomic_Number = 0;
    int Mult = 0;
    Vec3 Coords{};
    Vec3 Coords_Sigma{};
    Vec3 Coords_Mult{};
    Vec3i Coords_Code{};
    float Occ = 0.0f;
    float Occ_Sigma = 0.0f;
    float Occ_Mult = 0.0f;
    int Occ_Code = 0;
    float Biso = 0.0f;
    float Biso_Sigma = 0.0f;
    float Biso_Mult = 0.0f;
    int Biso_Code = 0;
    std::string Aniso_Kind = "none";    // "none", "beta", "u_ij", "b_ij"
    std::string Thermal_Kind = "isotr"; // "isotr", "aniso"
    Six U{};                            // 11, 22, 33, 12, 13, 23
    Six U_Sigma{};
    float U_Equiv = 0.0f;
    Six U_Mult{};
    std::array<int, 6> U_Code{};
    float Charge = 0.0f;
    float Moment = 0.0f;
    std::array<int, 5> Table_Index{};
    int Free_Count = 0;
    std::array<float, 25> Free_Values{};
    std::array<float, 25> Free_Mult{};
    std::array<int, 25> Free_Code{};
    std::string Info = "None";          // 40 characters
};

struct Atom_List_Type {
    int N_Atoms = 0;
    std::vector<Atom_Type> Atoms;
};

// Twelve Fourier components, each a 3-vector along the cell axes.
using Fourier_Set = std::array<Vec3, 12>;
using Fourier_Codes = std::array<Vec3i, 12>;
using Basis_Coefficients = std::array<std::array<float, 12>, 12>;  // [component][function]
using Basis_Codes = std::array<std::array<int, 12>, 12>;

struct Magnetic_Atom_Type {
    std::string Label;               // 10 characters
    std::string Chem_Symbol;
    std::string Scatt_Symbol;
    std::string Wyckoff_Letter = ".";
    bool Active = true;
    int Atomic_Number = 0;
    int Mult = 1;
    Vec3 Coords{};
    Vec3 Coords_Sigma{};
    Vec3 Coords_Mult{};
    Vec3i Coords_Code{};
    float Occ = 0.0f;
    float Occ_Sigma = 0.0f;
    float Occ_Mult = 0.0f;
    int Occ_Code = 0;
    float Biso = 0.0f;
    float Biso_Sigma = 0.0f;
    float Biso_Mult = 0.0f;
    int Biso_Code = 0;
    std::string Aniso_Kind = "none";
    std::string Thermal_Kind = "isotr";
    Six U{};
    Six U_Sigma{};
    float U_Equiv = 0.0f;
    Six U_Mult{};
    std::array<int, 6> U_Code{};
    float Charge = 0.0f;
    float Moment = 0.0f;
    std::array<int, 5> Table_Index{};
    int Free_Count = 0;
    std::array<float, 25> Free_Values{};
    std::array<float, 25> Free_Mult{};
    std::array<int, 25> Free_Code{};
    std::string Info;                // 40 characters
    int N_Fourier = 0;               // at most 12
    std::array<int, 12> imat{};
    Fourier_Set Rk{};
    Fourier_Set Rk_Sigma{};
    Fourier_Set Rk_Spher{};
    Fourier_Set Rk_Spher_Sigma{};
    Fourier_Set Rk_Mult{};
    Fourier_Codes Rk_Code{};
    Fourier_Set Ik{};
    Fourier_Set Ik_Sigma{};
    Fourier_Set Ik_Spher{};
    Fourier_Set Ik_Spher_Sigma{};
    Fourier_Set Ik_Mult{};
    Fourier_Codes Ik_Code{};
    std::array<float, 12> Mphask{};  // magnetic phases in units of 2 pi
    std::array<float, 12> Mphask_Sigma{};
    std::array<float, 12> Mphask_Mult{};
    std::array<int, 12> Mphask_Code{};
    Basis_Coefficients Coef_BasF{};
    Basis_Coefficients Coef_BasF_Sigma{};
    Basis_Coefficients Coef_BasF_Mult{};
    Basis_Codes Coef_BasF_Code{};
    std::string Chi_Kind = "none";   // "none", "isotr", "aniso"
    Six Chi{};
    Six Chi_Sigma{};
    float Chi_Equiv = 0.0f;
    Six Chi_Mult{};
    Six Chi_Code{};

    // Row of the atom's ion in the first magnetic form-factor table (0 when none): element 2
    // of Table_Index, the one the magnetic readers set.
    int& Mag_Form_Index() { return Table_Index[1]; }
    int Mag_Form_Index() const { return Table_Index[1]; }

    // The names the magnetic-structure reader gives to fields of the record.
    std::string& Form_Symbol() { return Scatt_Symbol; }
    const std::string& Form_Symbol() const { return Scatt_Symbol; }
    int& N_Coef_Sets() { return N_Fourier; }
    int N_Coef_Sets() const { return N_Fourier; }
    std::array<int, 12>& Imat() { return imat; }
    const std::array<int, 12>& Imat() const { return imat; }
    Fourier_Set& Spher_Rk() { return Rk_Spher; }
    const Fourier_Set& Spher_Rk() const { return Rk_Spher; }
    Fourier_Set& Spher_Ik() { return Ik_Spher; }
    const Fourier_Set& Spher_Ik() const { return Ik_Spher; }
    std::string& Chi_Type() { return Chi_Kind; }
    const std::string& Chi_Type() const { return Chi_Kind; }
};

struct Magnetic_Atom_List_Type {
    int N_Atoms = 0;
    bool Field_Applied = false;
    float Field_Strength = 0.0f;         // tesla
    Vec3 Field_Direction{0.0f, 0.0f, 1.0f};
    std::vector<Magnetic_Atom_Type> Atoms;
};

// All atoms of a cell with their neighbours. Neighbour arrays are indexed
// (neighbour, atom), both 0-based, with Max_Neighbours rows.
struct Cell_Atom_Table {
    int N_Atoms = 0;
    int Max_Neighbours = 0;
    std::vector<std::string> Labels;
    std::vector<Vec3> Coords;
    std::vector<float> Charges;
    std::vector<float> Moments;
    std::vector<std::array<float, 10>> Free_Values;
    std::vector<int> N_Neighbours;
    Matrix<int> Neighbour_Index;
    Matrix<float> Distances;
    Matrix<Vec3> Translations;
    int N_Distinct = 0;
    Matrix<float> Distinct_Distances;
    Matrix<std::string> Distinct_Labels;
    bool allocated = false;

    // The fields under the names of the cell atom set.
    int& Atom_Count() { return N_Atoms; }
    std::vector<std::string>& Atom_Label() { return Labels; }
    std::vector<Vec3>& Atom_Coords() { return Coords; }
    std::vector<int>& Neighbour_Count() { return N_Neighbours; }
    Matrix<int>& Neighbour_Atom() { return Neighbour_Index; }
    Matrix<float>& Neighbour_Distance() { return Distances; }
    Matrix<Vec3>& Neighbour_Translation() { return Translations; }
    int& Distinct_Count() { return N_Distinct; }
    Matrix<float>& Distinct_Distance() { return Distinct_Distances; }
    Matrix<std::string>& Distinct_Pair() { return Distinct_Labels; }
};

// The same record and its allocation under the names of the geometry module.
using Cell_Atom_Set_Type = Cell_Atom_Table;

// ---- Module error state (none of the record operations set it) ----
inline bool Atom_Error_Flag = false;
inline std::string Atom_Error_Message;  // at most 150 characters
void Reset_Atom_Error();

void Default_Atom(Atom_Type& atom);
void Default_Magnetic_Atom(Magnetic_Atom_Type& atom);

// N_Atoms = n and n records at their defaults (none for n <= 0); err false on success.
void Allocate_Atom_List(int n, Atom_List_Type& list, bool* err = nullptr);
inline void Allocate_Atom_List(int n, Atom_List_Type& list, bool& err) { Allocate_Atom_List(n, list, &err); }
void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List_Type& list, std::optional<float> strength = std::nullopt,
                                 const std::optional<Vec3>& direction = std::nullopt);
// Release the records; N_Atoms keeps its value.
void Deallocate_Atom_List(Atom_List_Type& list);
void Deallocate_Magnetic_Atom_List(Magnetic_Atom_List_Type& list);
void Copy_Atom_List(const Atom_List_Type& source, Atom_List_Type& destination);
void Set_Atom_List_Ueq(const Cell_Type& cell, Atom_List_Type& list);

void Allocate_Cell_Atom_Table(int n_asym, int mult, float dmax, Cell_Atom_Table& table);
inline void Allocate_Cell_Atom_Set(int n, int m, float dmax, Cell_Atom_Set_Type& set) {
    Allocate_Cell_Atom_Table(n, m, dmax, set);
}
void Deallocate_Cell_Atom_Table(Cell_Atom_Table& table);
void Cell_Atom_Table_To_Atom_List(const Cell_Atom_Table& table, Atom_List_Type& list);
void Atom_List_To_Cell_Atom_Table(const Atom_List_Type& list, Cell_Atom_Table& table);

// Eight characters: the parts of the labels before "_" (or their first four characters).
std::string Label_Pair_Key(std::string_view label1, std::string_view label2);
bool Label_Pair_Matches(std::string_view label1, std::string_view label2, std::string_view pair);

}  // namespace odx
