#pragma once
// The magnetic (Shubnikov) space-group record in the BNS and OG descriptions and the
// moment part of its operators, with its initial and reset states.
#include <string>
#include <vector>

#include "math/vec3_types.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {

// Moment part of one magnetic operator: the matrix applied to a moment
// (time reversal x det(R) x R) and the time-reversal factor. In a magnetic
// symmetry description the real holds a phase in cycles instead. The first two
// fields have the types and order of Magnetic_Symmetry_Operator_Type.
struct Moment_Operator_Type {
    Mat3i Moment_Rotation{};   // element (i, j) is Moment_Rotation[i-1][j-1]
    float Time_Reversal = 1.0f;
};

struct Magnetic_Space_Group_Type {
    int Shubnikov_Number = 0;              // 1..1651 in the database, 0 when not set
    std::string BNS_Number;                // 15
    std::string OG_Number;                 // 15
    std::string BNS_Symbol;                // 34
    std::string OG_Symbol;                 // 34
    std::string Point_Group_Symbol;        // 34
    int Magnetic_Type = 0;                 // 1..4, 0 when not set
    int Parent_Number = 0;
    std::string Parent_Symbol;             // 20
    bool Standard_Setting = false;
    bool Moment_Text_Mxyz = false;
    bool Magnetic_Cell = true;
    bool Moment_Constraints = false;
    std::string Transform_From_Parent;     // 40
    std::string Transform_To_Standard;     // 40
    std::string Transform_From_Standard;   // 40
    std::string Crystal_System;            // 12
    std::string Lattice_Type;              // 3
    std::string Lattice_Symbol;            // 4
    int Centring_Count = 0;                // counting (0,0,0)
    int Anti_Centring_Count = 0;
    std::vector<Vec3> Centring_Vectors;    // first (0,0,0)
    std::vector<Vec3> Anti_Centring_Vectors;
    std::string Centrosymmetry_Text;       // 80
    int Centrosymmetry_Code = 0;
    Vec3 Centre_Coordinates{};
    int Reduced_Operator_Count = 0;
    int Multip = 0;
    int Generator_Count = 0;
    int Propagation_Vector_Count = 0;
    int Irrep_Count = 0;
    std::vector<int> Irrep_Dimension;
    std::vector<int> Small_Irrep_Dimension;
    std::vector<int> Irrep_Modes_Number;
    std::vector<std::string> Irrep_Id;             // 15
    std::vector<std::string> Irrep_Direction_Type; // 20
    std::vector<std::string> Irrep_Action;         // 20
    std::vector<std::string> Propagation_Vector_Id; // 15
    std::vector<Vec3> Propagation_Vectors;
    std::vector<std::string> Operator_Texts;           // 40
    std::vector<Symmetry_Operator_Type> Operators;
    std::vector<std::string> Magnetic_Operator_Texts;  // 40
    std::vector<Moment_Operator_Type> Magnetic_Operators;

    // The reduced set's count under its name in the space-group record.
    int& NumOps() { return Reduced_Operator_Count; }
    int NumOps() const { return Reduced_Operator_Count; }
};

// Numbers and counts Shubnikov_Number, Magnetic_Type, Parent_Number, Multip and
// Propagation_Vector_Count to 0; the numbers, symbols, parent symbol and the
// parent and standard transformations blanked; Standard_Setting, Magnetic_Cell
// and Moment_Constraints false, Moment_Text_Mxyz true. Everything else kept.
void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group);

// The declared initial state (arrays released).
void Clear_Magnetic_Space_Group(Magnetic_Space_Group_Type& group);

}  // namespace odx
