#pragma once
// Geometric symbols of symmetry operators in the manner of the International
// Tables: kind of operation, screw or glide part, location of the element.
#include <string>
#include <string_view>

#include "spacegroups/symmetry_operators.h"

namespace odx {

// "1", "t (1/2,1/2,0)", "-1 1/4,0,0", "2 0,0,z", "2 (0,0,1/2) 0,0,z",
// "4+ (0,0,1/4) 1/4,1/4,z", "m x,y,0", "c (0,0,1/2) x,1/4,z",
// "-4+ 0,0,z; 0,0,0". Blank when the rotation is not crystallographic.
std::string Symmetry_Symbol(const Mat3i& rot, const Vec3& tr);

// Reads the text with Read_Symmetry_Operator and writes its symbol cut to
// `length` characters (0: no cut). A malformed text leaves the reader's error
// and a blank symbol.
void Symmetry_Symbol_From_Text(std::string_view text, std::string& symbol, std::size_t length = 0);

}  // namespace odx
