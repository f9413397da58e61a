#pragma once
// The error state of the magnetic-symmetry module and the small helpers that its
// operations share.
#include <string>
#include <string_view>

#include "math/vec3_types.h"

namespace odx {

// ---- Module error state of the magnetic-symmetry module ----
inline thread_local bool Magnetic_Symmetry_Error_Flag = false;
inline thread_local std::string Magnetic_Symmetry_Error_Message;  // 150 characters, without trailing blanks

void Reset_Magnetic_Symmetry_Error();
// Flag true; the message cut to its 150 characters, trailing blanks removed.
void Set_Magnetic_Symmetry_Error(std::string_view message);

// ---- small helpers shared by the magnetic operations ----
// Each component into [0,1) (x + 10 minus its integer part).
Vec3 Reduce_Vector_To_Cell(const Vec3& v);
// Text cut to n characters with trailing blanks removed.
std::string Cut_Text(std::string_view text, std::size_t n);
// Text cut or blank-padded to exactly n characters.
std::string Pad_Text(std::string_view text, std::size_t n);

}  // namespace odx
