#pragma once
// Settings of space groups: changes of basis and origin, the notation
// changes between published settings, and the record of a group whose
// operators may have non-integral matrices.
#include <string>
#include <string_view>
#include <vector>

#include "spacegroups/space_group_record.h"

namespace odx {

// An operator with a real matrix (a group in a non-conventional cell).
struct Nonconventional_Operator_Type {
    Mat3 Rot{};
    Vec3 Tr{};
};

struct Nonconventional_Space_Group_Type {
    int NumSpg = 0;
    std::string SPG_Symb;
    std::string SG_setting;              // setting description (90)
    int NumLat = 0;                      // centring translations counting (0,0,0)
    std::vector<Vec3> Latt_trans;        // (0,0,0) first
    int Multip = 0;                      // number of operators
    std::vector<Nonconventional_Operator_Type> SymOp;
    std::vector<std::string> SymopSymb;  // texts (50)
};

// The group in the setting of basis a' = (a,b,c) P and origin `origin`: x' =
// P^-1 (x - origin). With `kind` "IT" (any case) P is used as given, otherwise
// its transpose. Failure: "Inversion Matrix Failed on: Setting_Change_NonConv".
void Setting_Change_NonConv(const Mat3& P, const Vec3& origin, const Space_Group_Type& spg,
                            Nonconventional_Space_Group_Type& spgn, std::string_view kind = "");
// The same into a second space-group record (integral operators expected).
void Setting_Change_NonConv(const Mat3& P, const Vec3& origin, const Space_Group_Type& spg, Space_Group_Type& out,
                            std::string_view kind = "IT");

// Copies a group with integral matrices into the standard record; failure
// "No copy was possible for SpgN to Spg ".
void Copy_SpgN_To_Spg(const Nonconventional_Space_Group_Type& spgn, Space_Group_Type& spg);

// The group in the setting of the transformation (P as in Setting_Change_NonConv,
// "IT" form); with the unit matrix and no shift, a full copy.
void similar_SG(const Mat3& P, const Vec3& origin, const Space_Group_Type& spg, Space_Group_Type& out);

// Changes the group between the notations "IT", "ML", "KO", "BC", "ZA" of the
// notation equivalence table; `trans` and `inv` receive the coordinate
// transformation applied and its inverse (35 characters). Failures
// " Blank Option", " Space Group Not Defined..." (record unchanged).
void Change_Setting_Notation(std::string_view from, std::string_view to, Space_Group_Type& spg, std::string& trans,
                             std::string& inv);

}  // namespace odx
