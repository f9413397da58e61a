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

// True when group n (1..1651) holds data.
bool Magnetic_Database_Group_Loaded(int n);

// Point operator k (1-based) of the group's family: the hexagonal list for
// families 143 to 194, the non-hexagonal one otherwise. Unit matrix for a
// number outside the list.
const Mat3i& Database_Point_Operator(const Magnetic_Database_Group& group, int k);
bool Database_Group_Is_Hexagonal(const Magnetic_Database_Group& group);

// ---- The database arrays by their names ----
// Element access with the indices of the arrays, counted from 1: operator k, lattice
// translation v, Wyckoff site j, triplet p, component i, matrix element (r, c) and
// group n. An element the database does not hold reads 0.
namespace database_detail {
inline const Magnetic_Database_Group* group(int n) {
    return (n >= 1 && n <= static_cast<int>(Magnetic_Group_Database.size())) ? &Magnetic_Group_Database[n - 1] : nullptr;
}
template <class T>
inline const T* entry(const std::vector<T>& v, int k) {
    return (k >= 1 && k <= static_cast<int>(v.size())) ? &v[static_cast<std::size_t>(k) - 1] : nullptr;
}
inline const Magnetic_Database_Operator* op(int k, int n, bool og) {
    const auto* g = group(n);
    return g ? entry(og ? g->OG_Operators : g->BNS_Operators, k) : nullptr;
}
inline const Magnetic_Database_Lattice_Vector* lattice(int v, int n, bool og) {
    const auto* g = group(n);
    return g ? entry(og ? g->OG_Lattice : g->BNS_Lattice, v) : nullptr;
}
inline const Magnetic_Database_Triplet* triplet(int p, int j, int n, bool og) {
    const auto* g = group(n);
    const auto* site = g ? entry(g->Sites, j) : nullptr;
    return site ? entry(og ? site->OG : site->BNS, p) : nullptr;
}
inline bool in3(int i) { return i >= 1 && i <= 3; }
}  // namespace database_detail

inline int BNS_Lattice_Count(int n) {
    const auto* g = database_detail::group(n);
    return g ? g->BNS_Lattice_Count : 0;
}
inline int OG_Lattice_Count(int n) {
    const auto* g = database_detail::group(n);
    return g ? g->OG_Lattice_Count : 0;
}
#define ODX_DATABASE_DESCRIPTION(PREFIX, OG)                                                                    \
    inline int PREFIX##_Lattice_Vectors(int i, int v, int n) {                                                  \
        const auto* l = database_detail::lattice(v, n, OG);                                                     \
        return l && database_detail::in3(i) ? l->Vector[static_cast<std::size_t>(i) - 1] : 0;                  \
    }                                                                                                           \
    inline int PREFIX##_Lattice_Denominators(int v, int n) {                                                    \
        const auto* l = database_detail::lattice(v, n, OG);                                                     \
        return l ? l->Denominator : 0;                                                                          \
    }                                                                                                           \
    inline int PREFIX##_Op_Point_Op(int k, int n) {                                                             \
        const auto* o = database_detail::op(k, n, OG);                                                          \
        return o ? o->Point_Op : 0;                                                                             \
    }                                                                                                           \
    inline int PREFIX##_Op_Translation(int i, int k, int n) {                                                   \
        const auto* o = database_detail::op(k, n, OG);                                                          \
        return o && database_detail::in3(i) ? o->Translation[static_cast<std::size_t>(i) - 1] : 0;              \
    }                                                                                                           \
    inline int PREFIX##_Op_Denominator(int k, int n) {                                                          \
        const auto* o = database_detail::op(k, n, OG);                                                          \
        return o ? o->Denominator : 0;                                                                          \
    }                                                                                                           \
    inline int PREFIX##_Op_Time_Reversal(int k, int n) {                                                        \
        const auto* o = database_detail::op(k, n, OG);                                                          \
        return o ? o->Time_Reversal : 0;                                                                        \
    }                                                                                                           \
    inline int PREFIX##_Wyckoff_Shift(int i, int p, int j, int n) {                                             \
        const auto* t = database_detail::triplet(p, j, n, OG);                                                  \
        return t && database_detail::in3(i) ? t->Shift[static_cast<std::size_t>(i) - 1] : 0;                    \
    }                                                                                                           \
    inline int PREFIX##_Wyckoff_Shift_Denominator(int p, int j, int n) {                                        \
        const auto* t = database_detail::triplet(p, j, n, OG);                                                  \
        return t ? t->Shift_Denominator : 0;                                                                    \
    }                                                                                                           \
    inline int PREFIX##_Wyckoff_Position_Matrix(int r, int c, int p, int j, int n) {                            \
        const auto* t = database_detail::triplet(p, j, n, OG);                                                  \
        return t && database_detail::in3(r) && database_detail::in3(c)                                          \
                   ? t->Position_Matrix[static_cast<std::size_t>(r) - 1][static_cast<std::size_t>(c) - 1]       \
                   : 0;                                                                                         \
    }                                                                                                           \
    inline int PREFIX##_Wyckoff_Moment_Matrix(int r, int c, int p, int j, int n) {                              \
        const auto* t = database_detail::triplet(p, j, n, OG);                                                  \
        return t && database_detail::in3(r) && database_detail::in3(c)                                          \
                   ? t->Moment_Matrix[static_cast<std::size_t>(r) - 1][static_cast<std::size_t>(c) - 1]         \
                   : 0;                                                                                         \
    }
ODX_DATABASE_DESCRIPTION(BNS, false)
ODX_DATABASE_DESCRIPTION(OG, true)
#undef ODX_DATABASE_DESCRIPTION

}  // namespace odx
