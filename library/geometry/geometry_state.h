#pragma once
// State of the geometry module: its error flag and message, the one coordination
// table of the process (the neighbours of every atom of a structure within a
// distance limit), and the counted list of named points.
#include <cstddef>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "geometry3d/vec3_types.h"
#include "math/matrix.h"

namespace odx {

inline constexpr std::size_t Geometry_Message_Length = 150;

inline bool Geometry_Error_Flag = false;
inline std::string Geometry_Error_Message;  // at most 150 characters, no trailing blanks

// Flag false, message empty.
void Reset_Geometry_Error();
// Flag true, message cut to 150 characters.
void Set_Geometry_Error(const std::string& message);

// Neighbours of every atom. The two-index arrays are indexed (slot, atom), both
// 0-based: element (j, i) is the j-th neighbour (j = 0 .. Neighbour_Count[i]-1) of
// atom i. Neighbour_Atom holds the 0-based position of the neighbour in the atom
// list; Neighbour_Operator the 1-based number of the symmetry operator applied to
// that atom; Neighbour_Translation the whole lattice translation (as reals) added
// to the operator image to reach the neighbour.
struct Coordination_Table_Type {
    int Atom_Count = 0;
    int Max_Neighbours = 0;
    std::vector<int> Neighbour_Count;          // Atom_Count
    Matrix<int> Neighbour_Atom;                // Max_Neighbours x Atom_Count
    Matrix<int> Neighbour_Operator;            // Max_Neighbours x Atom_Count
    Matrix<float> Neighbour_Distance;          // Max_Neighbours x Atom_Count
    Matrix<float> Neighbour_Distance_Sigma;    // Max_Neighbours x Atom_Count
    Matrix<Vec3> Neighbour_Translation;        // Max_Neighbours x Atom_Count
};

// The module's single table, from its allocation to the next allocation or release.
inline Coordination_Table_Type Coordination_Table;

// Named points with their equivalence class (0 = not yet assigned) and fractional
// coordinates; all containers 0-based.
struct Point_List_Type {
    int Num_Points = 0;
    std::vector<std::string> Point_Name;   // 12 characters each
    std::vector<int> Point_Class;
    std::vector<Vec3> Point_Coords;
};

// Replaces the table by an empty one for atoms.N_Atoms atoms; Max_Neighbours is the
// larger of N_Atoms*multiplicity and trunc((dmax/0.4)^3), also returned in max_neighbours.
void Allocate_Coordination_Table(const Atom_List_Type& atoms, int multiplicity, float dmax,
                                 int& max_neighbours);
// Releases the table; both counts become 0.
void Deallocate_Coordination_Table();

// Status 1 when n <= 0 (list untouched); otherwise the list is sized for n points,
// cleared, Num_Points = 0 and status 0, or 1 when the memory for an array is not there
// (that array keeps its former size).
void Allocate_Point_List(int n, Point_List_Type& list, int& status);
// Releases the arrays; Num_Points is kept.
void Deallocate_Point_List(Point_List_Type& list);

}  // namespace odx
