#pragma once
// The database of the 1651 magnetic space groups in the BNS and OG
// descriptions, loaded from magnetic_data.txt (folder Docs of the suite
// directory), and its binary cache magnetic_data.bin.
//
// The database is a set of module arrays of fixed extents, sized for the
// largest group in every group slot. Counts shared by both descriptions
// (operators, Wyckoff sites and their triplet counts, multiplicities and
// letters) are held once; for a type-4 group the OG block's counts replace
// the BNS ones, as the file is read. Magnetic_Database_Record gathers one
// group from the arrays into a record.
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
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

inline bool Database_Allocated = false;
inline bool Database_Error_Flag = false;
inline constexpr std::size_t Database_Message_Length = 256;
inline std::string Database_Error_Message;   // at most 256 characters, no trailing blanks
// Listings write the moment part of Wyckoff triplets in mx,my,mz (else u,v,w).
inline bool Use_Mxmymz_Operators = false;

void Allocate_Magnetic_Database();
void Deallocate_Magnetic_Database();
// Reads magnetic_data.txt from <suite>/Docs, the suite directory being the
// value of KORVANE or, when it is unset, the data folder the build knows. With
// KORVANE unset and no database in that folder, the error names KORVANE.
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

// The record of group n (1..1651), gathered from the database arrays.
Magnetic_Database_Group Magnetic_Database_Record(int n);
// The BNS-to-OG transformation of group n (1..1651) as a text: matrix and origin
// (over the group's denominator).
std::string Magnetic_Database_Transformation_Text(int n);
// True when group n (1..1651) holds data.
bool Magnetic_Database_Group_Loaded(int n);

// Point operator k (1-based) of group n (1..1651): the hexagonal list for families
// 143 to 194, the non-hexagonal one otherwise. Unit matrix for a number outside the list.
Mat3i Database_Point_Operator(int n, int k);
bool Database_Group_Is_Hexagonal(int n);

// ---- The database arrays ----
// A module array of fixed extents, allocated and released as a whole. Element
// (i1, i2, ...) is counted from 0 in the order of the extents, the first index
// running fastest. Integer arrays come from calloc, so that the pages a
// database does not fill are neither touched nor indeterminate.
template <class T, int... Extent>
struct Database_Array {
    static constexpr std::size_t size = (static_cast<std::size_t>(Extent) * ...);
    struct Free {
        void operator()(T* p) const {
            if constexpr (std::is_trivial_v<T>) std::free(p);
            else delete[] p;
        }
    };
    std::unique_ptr<T[], Free> data;

    bool allocated() const { return data != nullptr; }
    void allocate() {
        if constexpr (std::is_trivial_v<T>) data.reset(static_cast<T*>(std::calloc(size, sizeof(T))));
        else data.reset(new T[size]);
    }
    void release() { data.reset(); }
    template <class... I>
    T& operator()(I... index) const {
        static_assert(sizeof...(I) == sizeof...(Extent));
        const int e[] = {Extent...};
        const int i[] = {static_cast<int>(index)...};
        std::size_t at = 0;
        for (std::size_t d = sizeof...(I); d-- > 0;) at = at * static_cast<std::size_t>(e[d]) + static_cast<std::size_t>(i[d]);
        return data[at];
    }
};

// Texts without trailing blanks, cut to their widths (8 and 10; 12, 14 and 1).
inline Database_Array<std::string, 48> Point_Op_Symbol;
inline Database_Array<std::string, 48> Point_Op_XYZ;
inline Database_Array<int, 3, 3, 48> Point_Op_Matrix;
inline Database_Array<std::string, 24> Hex_Point_Op_Symbol;
inline Database_Array<std::string, 24> Hex_Point_Op_XYZ;
inline Database_Array<int, 3, 3, 24> Hex_Point_Op_Matrix;
inline Database_Array<std::string, Magnetic_Group_Count> BNS_Number_Text;
inline Database_Array<int, 2, Magnetic_Group_Count> BNS_Number_Parts;
inline Database_Array<std::string, Magnetic_Group_Count> BNS_Symbol;
inline Database_Array<std::string, Magnetic_Group_Count> OG_Number_Text;
inline Database_Array<int, 3, Magnetic_Group_Count> OG_Number_Parts;
inline Database_Array<std::string, Magnetic_Group_Count> OG_Symbol;
inline Database_Array<int, Magnetic_Group_Count> Magnetic_Type;
inline Database_Array<int, 3, 3, Magnetic_Group_Count> BNS_To_OG_Matrix;        // type 4 only
inline Database_Array<int, 3, Magnetic_Group_Count> BNS_To_OG_Origin;           // type 4 only
inline Database_Array<int, Magnetic_Group_Count> BNS_To_OG_Denominator;         // type 4 only
inline Database_Array<int, Magnetic_Group_Count> Operator_Count;
inline Database_Array<int, Magnetic_Group_Count> Wyckoff_Site_Count;
inline Database_Array<int, Max_Database_Sites, Magnetic_Group_Count> Wyckoff_Position_Count;
inline Database_Array<int, Max_Database_Sites, Magnetic_Group_Count> Wyckoff_Multiplicity;
inline Database_Array<std::string, Max_Database_Sites, Magnetic_Group_Count> Wyckoff_Letter;
inline Database_Array<int, Magnetic_Group_Count> BNS_Lattice_Count;
inline Database_Array<int, 3, Max_Database_Lattice, Magnetic_Group_Count> BNS_Lattice_Vectors;
inline Database_Array<int, Max_Database_Lattice, Magnetic_Group_Count> BNS_Lattice_Denominators;
inline Database_Array<int, Max_Database_Operators, Magnetic_Group_Count> BNS_Op_Point_Op;
inline Database_Array<int, 3, Max_Database_Operators, Magnetic_Group_Count> BNS_Op_Translation;
inline Database_Array<int, Max_Database_Operators, Magnetic_Group_Count> BNS_Op_Denominator;
inline Database_Array<int, Max_Database_Operators, Magnetic_Group_Count> BNS_Op_Time_Reversal;
inline Database_Array<int, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count> BNS_Wyckoff_Shift;
inline Database_Array<int, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count> BNS_Wyckoff_Shift_Denominator;
inline Database_Array<int, 3, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count> BNS_Wyckoff_Position_Matrix;
inline Database_Array<int, 3, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count> BNS_Wyckoff_Moment_Matrix;
inline Database_Array<int, Magnetic_Group_Count> OG_Lattice_Count;              // type 4 only, as the OG arrays below
inline Database_Array<int, 3, Max_Database_Lattice, Magnetic_Group_Count> OG_Lattice_Vectors;
inline Database_Array<int, Max_Database_Lattice, Magnetic_Group_Count> OG_Lattice_Denominators;
inline Database_Array<int, Max_Database_Operators, Magnetic_Group_Count> OG_Op_Point_Op;
inline Database_Array<int, 3, Max_Database_Operators, Magnetic_Group_Count> OG_Op_Translation;
inline Database_Array<int, Max_Database_Operators, Magnetic_Group_Count> OG_Op_Denominator;
inline Database_Array<int, Max_Database_Operators, Magnetic_Group_Count> OG_Op_Time_Reversal;
inline Database_Array<int, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count> OG_Wyckoff_Shift;
inline Database_Array<int, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count> OG_Wyckoff_Shift_Denominator;
inline Database_Array<int, 3, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count> OG_Wyckoff_Position_Matrix;
inline Database_Array<int, 3, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count> OG_Wyckoff_Moment_Matrix;

}  // namespace odx
