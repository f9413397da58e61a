#pragma once
// The database of the 1651 magnetic space groups in the BNS and OG
// descriptions, loaded from magnetic_data.txt (folder Docs of the suite
// directory), and its binary cache magnetic_data.bin.
//
// The database is held compactly: per group only what the file gives. Counts
// shared by both descriptions (operators, Wyckoff sites and their triplet
// counts, multiplicities and letters) are held once; for a type-4 group the
// OG block's counts replace the BNS ones, as the file is read.
#include <array>
#include <string>
#include <vector>

#include "geometry3d/vec3_types.h"

namespace odx {

struct Magnetic_Database_Operator {
    int Point_Op = 0;          // number in the reference list of the group's family
    Vec3i Translation{};       // numerators
    int Denominator = 1;
    int Time_Reversal = 1;     // +1 or -1
};

struct Magnetic_Database_Lattice_Vector {
    Vec3i Vector{};            // numerators
    int Denominator = 1;
};

// One coordinate triplet of a Wyckoff site: Position_Matrix (x,y,z) + shift,
// with its moment part Moment_Matrix (mx,my,mz). Matrices as element (row, column).
struct Magnetic_Database_Triplet {
    Vec3i Shift{};
    int Shift_Denominator = 1;
    Mat3i Position_Matrix{};
    Mat3i Moment_Matrix{};
};

struct Magnetic_Database_Site {
    int Position_Count = 0;    // triplets listed
    int Multiplicity = 0;
    char Letter = ' ';
    std::vector<Magnetic_Database_Triplet> BNS;  // Position_Count entries
    std::vector<Magnetic_Database_Triplet> OG;   // type 4 only
};

struct Magnetic_Database_Group {
    std::array<int, 2> BNS_Number_Parts{};
    std::string BNS_Number_Text;   // 12
    std::string BNS_Symbol;        // 14
    std::array<int, 3> OG_Number_Parts{};
    std::string OG_Number_Text;    // 12
    std::string OG_Symbol;         // 14
    int Magnetic_Type = 0;
    Mat3i BNS_To_OG_Matrix{};      // type 4 only
    Vec3i BNS_To_OG_Origin{};
    int BNS_To_OG_Denominator = 1;
    int Operator_Count = 0;
    int Wyckoff_Site_Count = 0;
    std::vector<Magnetic_Database_Operator> BNS_Operators;  // Operator_Count entries
    int BNS_Lattice_Count = 0;
    std::vector<Magnetic_Database_Lattice_Vector> BNS_Lattice;
    std::vector<Magnetic_Database_Operator> OG_Operators;   // type 4 only
    int OG_Lattice_Count = 0;
    std::vector<Magnetic_Database_Lattice_Vector> OG_Lattice;
    std::vector<Magnetic_Database_Site> Sites;              // Wyckoff_Site_Count entries
};

inline constexpr int Magnetic_Group_Count = 1651;
inline constexpr int Max_Database_Operators = 96;
inline constexpr int Max_Database_Lattice = 6;
inline constexpr int Max_Database_Sites = 27;
inline constexpr int Max_Database_Triplets = 96;

// ---- Module state ----
inline std::array<std::string, 48> Point_Op_Symbol;   // 8
inline std::array<std::string, 48> Point_Op_XYZ;      // 10
inline std::array<Mat3i, 48> Point_Op_Matrix{};
inline std::array<std::string, 24> Hex_Point_Op_Symbol;
inline std::array<std::string, 24> Hex_Point_Op_XYZ;
inline std::array<Mat3i, 24> Hex_Point_Op_Matrix{};
// Entry n-1 is group n (1..1651), in file order; empty while not allocated.
inline std::vector<Magnetic_Database_Group> Magnetic_Group_Database;

inline bool Database_Allocated = false;
inline bool Database_Error_Flag = false;
inline constexpr std::size_t Database_Message_Length = 256;
inline std::string Database_Error_Message;   // at most 256 characters, no trailing blanks
// Listings write the moment part of Wyckoff triplets in mx,my,mz (else u,v,w).
inline bool Use_Mxmymz_Operators = false;

void Allocate_Magnetic_Database();
void Deallocate_Magnetic_Database();
// Reads magnetic_data.txt from <suite>/Docs, the suite directory being the
// value of KORVANE or, when it is unset, the data folder the build knows.
void Load_Magnetic_Database();
// Reads a file of the same layout from the path given.
void Load_Magnetic_Database_File(const std::string& path);
// The path Load_Magnetic_Database reads; blank when no suite directory is known.
std::string Magnetic_Database_Path();
void Write_Magnetic_Database_Binary();
void Read_Magnetic_Database_Binary();
// The same, on a path of the caller's.
void Write_Magnetic_Database_Binary(const std::string& path);
void Read_Magnetic_Database_Binary(const std::string& path);

// True when group n (1..1651) holds data.
bool Magnetic_Database_Group_Loaded(int n);

// Point operator k (1-based) of the group's family: the hexagonal list for
// families 143 to 194, the non-hexagonal one otherwise. Unit matrix for a
// number outside the list.
const Mat3i& Database_Point_Operator(const Magnetic_Database_Group& group, int k);
bool Database_Group_Is_Hexagonal(const Magnetic_Database_Group& group);

}  // namespace odx
