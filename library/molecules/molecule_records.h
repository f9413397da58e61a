#pragma once
// Molecules and molecular crystals. A molecule holds its atom positions in one of
// four descriptions ("C" Cartesian in its own frame, "F" fractional, "S" spherical,
// "Z" Z-matrix); one placed in a crystal also carries its centre, orientation angles
// with their rotation matrix and the rigid-body tensors T, L and S. Atoms are
// 0-based in the arrays: atom number i (1-based, as stored in Atom_Conn) is
// element i-1. Text fields carry no trailing blanks, except in the type's default
// value, whose four texts hold the zero character in every position (New_Molecule
// sets them blank).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace odx {

using Six_Reals = std::array<float, 6>;
using Six_Ints = std::array<int, 6>;

struct Molecule_Type {
    std::string Molecule_Name = std::string(80, '\0');   // 80 characters
    int N_Atoms = 0;
    bool In_Crystal = false;              // Centre and Orientation are given
    bool Matrix_Defined = false;          // Orientation_Matrix belongs to Orientation
    bool Connectivity_Defined = false;
    std::string TypeAngles = std::string(1, '\0');        // 1: "E" Euler, "P" polar
    std::string Coordinates_Type = std::string(1, '\0');  // 1: "C", "F", "S", "Z"
    std::string TypeThermal = std::string(3, '\0');       // 3: "T" at 1, "L" at 2, "S" at 3 select the tensors

    Vec3 Centre{};                        // fractional
    Vec3 Centre_Codes{};
    Vec3i Centre_Numbers{};
    Vec3 Orientation{};                   // degrees
    Vec3 Orientation_Codes{};
    Vec3i Orientation_Numbers{};
    Six_Reals T_Tensor{};                 // T11, T22, T33, T12, T13, T23
    Six_Reals T_Codes{};
    Six_Ints T_Numbers{};
    Six_Reals L_Tensor{};                 // L11, L22, L33, L12, L13, L23
    Six_Reals L_Codes{};
    Six_Ints L_Numbers{};
    Mat3 S_Tensor{};                      // S(i,j) = S_Tensor[i-1][j-1]
    Mat3 S_Codes{};
    Mat3i S_Numbers{};
    Mat3 Orientation_Matrix{};            // acts on column vectors: M[i-1][j-1] = M(i,j)

    // Per-atom arrays, N_Atoms elements each (all present or all empty).
    std::vector<std::string> Atom_Label;              // 20 characters
    std::vector<std::string> Atom_Species;            // 4 characters
    std::vector<int> Atom_Z;
    std::vector<std::array<int, 2>> Atom_Pair_Ints;
    std::vector<Vec3> Atom_Coor;
    std::vector<Vec3> Atom_Coor_Codes;
    std::vector<Vec3i> Atom_Coor_Numbers;
    std::vector<float> Atom_Biso;
    std::vector<float> Atom_Biso_Code;
    std::vector<int> Atom_Biso_Number;
    std::vector<float> Atom_Occ;
    std::vector<float> Atom_Occ_Code;
    std::vector<int> Atom_Occ_Number;
    std::vector<int> Atom_Int;
    std::vector<std::array<int, 10>> Atom_Table_1;
    std::vector<std::array<int, 10>> Atom_Table_2;
    std::vector<Vec3i> Atom_Conn;                     // N1, N2, N3 (atom numbers, 0 = none)

    // The fields under the names the molecule operations give them.
    std::string& Name() { return Molecule_Name; }
    bool& Euler_Matrix_Set() { return Matrix_Defined; }
    bool& Orientation_Set() { return Matrix_Defined; }
    bool& Connectivity_Known() { return Connectivity_Defined; }
    Mat3& Euler_Matrix() { return Orientation_Matrix; }
    std::vector<std::string>& Labels() { return Atom_Label; }
    std::vector<std::string>& Species() { return Atom_Species; }
    std::vector<int>& Atomic_Numbers() { return Atom_Z; }
    std::vector<Vec3>& Coordinates() { return Atom_Coor; }
    std::vector<float>& Biso() { return Atom_Biso; }
    std::vector<float>& Occupancy() { return Atom_Occ; }
    std::vector<Vec3i>& Connectivity_Indices() { return Atom_Conn; }
    std::string& Orientation_Type() { return TypeAngles; }
    std::vector<Vec3>& Coordinate_Multipliers() { return Atom_Coor_Codes; }
    std::vector<Vec3i>& Coordinate_Codes() { return Atom_Coor_Numbers; }
    std::vector<float>& Biso_Multipliers() { return Atom_Biso_Code; }
    std::vector<int>& Biso_Codes() { return Atom_Biso_Number; }
    std::vector<float>& Occupancy_Multipliers() { return Atom_Occ_Code; }
    std::vector<int>& Occupancy_Codes() { return Atom_Occ_Number; }
    const std::string& Name() const { return Molecule_Name; }
    bool Euler_Matrix_Set() const { return Matrix_Defined; }
    bool Orientation_Set() const { return Matrix_Defined; }
    bool Connectivity_Known() const { return Connectivity_Defined; }
    const Mat3& Euler_Matrix() const { return Orientation_Matrix; }
    const std::vector<Vec3i>& Connectivity_Indices() const { return Atom_Conn; }
    const std::string& Orientation_Type() const { return TypeAngles; }
    const std::vector<std::string>& Labels() const { return Atom_Label; }
    const std::vector<std::string>& Species() const { return Atom_Species; }
    const std::vector<int>& Atomic_Numbers() const { return Atom_Z; }
    const std::vector<Vec3>& Coordinates() const { return Atom_Coor; }
    const std::vector<Vec3>& Coordinate_Multipliers() const { return Atom_Coor_Codes; }
    const std::vector<Vec3i>& Coordinate_Codes() const { return Atom_Coor_Numbers; }
    const std::vector<float>& Biso() const { return Atom_Biso; }
    const std::vector<float>& Biso_Multipliers() const { return Atom_Biso_Code; }
    const std::vector<int>& Biso_Codes() const { return Atom_Biso_Number; }
    const std::vector<float>& Occupancy() const { return Atom_Occ; }
    const std::vector<float>& Occupancy_Multipliers() const { return Atom_Occ_Code; }
    const std::vector<int>& Occupancy_Codes() const { return Atom_Occ_Number; }
};

struct Molecular_Crystal_Type {
    int N_Free = 0;
    int N_Mol = 0;
    int N_Spare_1 = 0;
    int N_Spare_2 = 0;
    Cell_Type Cell;
    Space_Group_Type SpG;
    std::vector<Atom_Type> Free_Atoms;        // N_Free
    std::vector<Molecule_Type> Molecules;     // N_Mol
};

// ---- Module error state, shared by every molecule operation ----
inline bool Molecule_Error_Flag = false;
inline std::string Molecule_Error_Message;    // at most 150 characters, no trailing blanks

void Reset_Molecule_Error();

namespace detail {
// Sets the flag and stores the message cut to 150 characters.
void set_molecule_error(std::string_view message);
}  // namespace detail

// Empties the molecule and, for n >= 1, dimensions it for n atoms (blank texts, zero
// numbers). It differs from the type's default value only in its blank texts. Without n, or with n <= 0, the molecule is left empty.
void New_Molecule(Molecule_Type& molecule, int n = 0);
// Sets N_Atoms to n and every per-atom array to n entries, keeping the entries already
// held (new ones blank or zero): the readers grow a molecule as its lines are read.
void Resize_Molecule_Atoms(Molecule_Type& molecule, int n);

// Empties the crystal and, for counts >= 1, dimensions it for free atoms at their
// defaults and for empty molecules. A negative count behaves like 0.
// Molecules are set up before the free atoms.
void New_Molecular_Crystal(Molecular_Crystal_Type& crystal, int n_free = 0, int n_mol = 0);

}  // namespace odx
