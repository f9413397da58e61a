#pragma once
// The magnetic symmetry of a magnetic phase in keyword form: crystallographic
// operators each with moment matrices (and a phase), lattice centring,
// propagation vectors, or irreducible representations with basis functions.
#include <array>
#include <complex>
#include <string>
#include <vector>

#include "magnetic/magnetic_space_group_record.h"

namespace odx {

struct Magnetic_Symmetry_Type {
    std::string Model_Name = "Unnamed Model";   // 31
    std::string Moment_Frame = "Crystal_Frame";  // 15
    std::string BNS_Number;                      // 15
    std::string OG_Number;                       // 15
    std::string BNS_Symbol;                      // 34
    std::string OG_Symbol;                       // 34
    int Magnetic_Type = 0;
    int Parent_Number = 0;
    std::string Parent_Symbol;                   // 20
    std::string Lattice_Letter = "P";
    int Irrep_Count = 0;                         // 0..4
    int Magnetic_Matrix_Count = 0;
    int Centric_Code = 1;
    int Magnetic_Centric_Code = 1;
    int Propagation_Vector_Count = 0;            // 0..12
    std::array<Vec3, 12> Propagation_Vectors{};
    int Centring_Count = 1;                      // 1..4
    std::array<Vec3, 4> Centring_Vectors{};
    int Reduced_Operator_Count = 0;
    int Multip = 0;
    std::array<int, 4> Basis_Function_Count{};   // negative: with imaginary parts
    std::array<std::array<int, 12>, 4> Imaginary_Indicators{};  // [representation][basis function]
    // [representation][operator][basis function]: a complex 3-vector along the cell axes.
    std::array<std::array<std::array<Vec3c, 12>, 48>, 4> Basis_Functions{};
    std::vector<std::string> Operator_Texts;                          // 40
    std::vector<Symmetry_Operator_Type> Operators;
    std::vector<std::vector<std::string>> Magnetic_Operator_Texts;   // [operator][matrix], 40
    std::vector<std::vector<Moment_Operator_Type>> Magnetic_Operators;  // [operator][matrix]; the real is a phase

    // The fields under the names of the magnetic-structure block.
    int& N_Irreps() { return Irrep_Count; }
    int& N_Msym_Per_Op() { return Magnetic_Matrix_Count; }
    int& N_Kvectors() { return Propagation_Vector_Count; }
    std::array<Vec3, 12>& Kvectors() { return Propagation_Vectors; }
    int& N_Lattice_Vectors() { return Centring_Count; }
    std::array<Vec3, 4>& Lattice_Vectors() { return Centring_Vectors; }
    int& N_Sym_Ops() { return Reduced_Operator_Count; }
    std::array<int, 4>& Irrep_Basis_Count() { return Basis_Function_Count; }
    std::array<std::array<int, 12>, 4>& Icomp() { return Imaginary_Indicators; }
    std::vector<std::string>& Sym_Op_Texts() { return Operator_Texts; }
    std::vector<Symmetry_Operator_Type>& Sym_Ops() { return Operators; }
    std::vector<std::vector<std::string>>& Msym_Op_Texts() { return Magnetic_Operator_Texts; }
    std::vector<std::vector<Moment_Operator_Type>>& Msym_Ops() { return Magnetic_Operators; }
    const std::array<Vec3, 12>& Kvectors() const { return Propagation_Vectors; }
    const std::vector<Symmetry_Operator_Type>& Sym_Ops() const { return Operators; }
    const std::vector<std::vector<Moment_Operator_Type>>& Msym_Ops() const { return Magnetic_Operators; }
};

// The record of the magnetic-structure block and its moment matrices by their names there.
using Magnetic_Structure_Symmetry_Type = Magnetic_Symmetry_Type;
using Msym_Operator_Type = Moment_Operator_Type;

inline constexpr int Max_Magnetic_Propagation_Vectors = 12;
inline constexpr int Max_Magnetic_Centrings = 4;
inline constexpr int Max_Magnetic_Irreps = 4;
inline constexpr int Max_Basis_Functions = 12;
inline constexpr int Max_Basis_Operators = 48;

// Every fixed field to its default; the four operator arrays kept as they are.
void Init_Magnetic_Symmetry(Magnetic_Symmetry_Type& record);

// The magnetic S-domains of a magnetic phase: copies of the structure
// transformed by a domain operator, each with its population (two per domain,
// one per chirality, when chirality domains are present). The initial values
// are those of Init_Magnetic_Domains: one identity domain of population 1.
struct Magnetic_Domain_Type {
    int Domain_Count = 1;                       // at most 24
    bool Chirality = false;                     // two populations per domain
    bool With_Translation = false;              // domain operators carry translations
    bool Twin = false;                          // the domains are twins
    std::array<Mat3i, 24> Domain_Matrices = [] {
        std::array<Mat3i, 24> m{};
        m[0] = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        return m;
    }();
    std::array<Vec3, 24> Domain_Translations{};
    std::array<std::array<float, 2>, 24> Populations = [] {
        std::array<std::array<float, 2>, 24> p{};
        p[0][0] = 1.0f;
        return p;
    }();
    std::array<std::array<float, 2>, 24> Population_Sigmas{};
    std::array<std::array<int, 2>, 24> Population_Codes{};
    std::array<std::array<float, 2>, 24> Population_Multipliers{};
    std::array<std::array<std::string, 2>, 24> Domain_Labels{};  // 10 characters each

    // The fields under the names of the magnetic-structure block.
    int& N_Domains() { return Domain_Count; }
    bool& Chiral() { return Chirality; }
    int N_Domains() const { return Domain_Count; }
    bool Chiral() const { return Chirality; }
};

using Magnetic_S_Domains_Type = Magnetic_Domain_Type;

inline constexpr int Max_Magnetic_Domains = 24;

// One identity domain with population 1, no chirality, translation or twin,
// every other field zero or blank.
void Init_Magnetic_Domains(Magnetic_Domain_Type& domains);
// Every field zero or blank (no domain at all).
void Clear_Magnetic_Domains(Magnetic_Domain_Type& domains);

}  // namespace odx
