#pragma once
// The reference point operators: the 48 operations of m-3m numbered as the
// general position of Pm-3m, and the 24 of 6/mmm numbered as that of P6/mmm,
// with their symbols and texts; the joint list of 36 proper rotations.
#include <array>
#include <string>
#include <string_view>

#include "spacegroups/symmetry_operators.h"

namespace odx {

struct Reference_Point_Operator {
    Mat3i Rot{};
    std::string Symbol;      // 14 characters: " 3+ ( x, x, x)"
    std::string Text;        // "( x, y, z)" (cubic 10, hexagonal 14 characters)
    std::string Disp_Text;   // "( Dz, Dx, Dy)" (19 characters, blank-padded)
    std::string Mom_Text;    // "( Mz, Mx, My)"
};

// Built on first use; entry k (1-based) is element k-1.
const std::array<Reference_Point_Operator, 48>& Cubic_Reference_Operations();
const std::array<Reference_Point_Operator, 24>& Hexagonal_Reference_Operations();

// Rotation k of the joint list (1..24 proper rotations of m-3m, 25..36 those
// of 6/mmm).
const Mat3i& Reference_Rotation(int k);

// +k when the rotation is reference rotation k (first..last), -k when it is
// minus it, else 0 with the error " Try to re-write your S.O. using a
// rotational part identical to a S.O. of the space group ...". The error state
// is cleared on entry.
void Check_Reference_Rotations(const Mat3i& rot, int first, int last, int& index);

// Number (1-based) of the matrix in the reference list that
// Hexagonal_Reference_Flag chooses, 0 when absent; `text` its "x,y,z" text.
int Reference_Rotation_Index(const Mat3i& rot, std::string& text);

// Symbol of the rotation from that list ("2 ( 0, 0, z)"), blank when absent.
void Reference_Rotation_Symbol(const Mat3i& rot, std::string& text, std::size_t length = 30);

// "(" symbol " | " translation ")" and "'" for time reversal -1; the point
// operator numbered in the list that Hexagonal_Reference_Flag chooses.
void Database_Operator_Text(int number, int time_reversal, const Vec3& tr, std::string& text,
                            std::size_t length = 30);

}  // namespace odx
