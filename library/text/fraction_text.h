#pragma once
// Real numbers and 3-vectors as short crystallographic text: an integral value as an
// integer, a small fraction as p/q, anything else as a decimal, e.g. (1/2,-1/4,1).
// The decisions use Near_Integer and Near_Zero against Math_Epsilon.
#include <string>

#include "math/vec3_types.h"

namespace odx {

// Numerators 1..9, denominators 2..9; the plus sign kept: +1/2, -2, 0, +0.123, -0.1234.
std::string Real_To_Fraction_Text_8(float v);
void Real_To_Fraction_Text_8(float v, std::string& text);
// Numerators 1..24, denominators 2..24: +5/24, -11/12, +0.1230.
std::string Real_To_Fraction_Text(float v);
void Real_To_Fraction_Text(float v, std::string& text);

// "(x,y,z)" by the 8-character rules, plus signs and blanks removed.
std::string Vector_To_Fraction_Text(const Vec3& v);
void Vector_To_Fraction_Text(const Vec3& v, std::string& text);
// "(x,y,z)" by the 10-character rules.
std::string Vector_To_Fraction_Text_10(const Vec3& v);
void Vector_To_Fraction_Text_10(const Vec3& v, std::string& text);

}  // namespace odx
