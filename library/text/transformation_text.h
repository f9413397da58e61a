#pragma once
// Text form of coordinate transformations: triplets of linear expressions in three
// symbols (a,b,c for a basis, x,y,z for coordinates), optionally with an origin shift
// after a separator ("a-b,a+b,c;1/2,0,0"). Row k of a matrix holds the coefficients of
// component k. Errors go to the string module's error state.
#include <string>
#include <string_view>
#include <vector>

#include "math/vec3_types.h"

namespace odx {

// The number a coefficient text stands for: blank or "+" 1, "-" -1, p/q, or a real.
void Coefficient_From_Text(std::string_view text, float& value);
// Coefficients of the three symbols in one linear expression such as "-2y/3+x";
// constant terms are ignored.
void Row_From_Component_Text(std::string_view component, Vec3& coefficients, std::string_view symbols);
// Matrix of a triplet of three comma-separated components. Clears the error state.
void Matrix_From_Triplet_Text(std::string_view text, Mat3& matrix, std::string_view symbols);
// Basis matrix and origin of a change of setting, "a,b,c;0,0,0" (parentheses ignored,
// the origin may come first). code: three symbols and the separator ("abc;" by default).
void Setting_From_String(std::string_view text, Mat3& matrix, Vec3& origin, std::string_view code = {});
// The triplet text of a matrix whose elements are integers or fractions.
void Transformation_To_Text(const Mat3& matrix, std::string& text, std::string_view symbols);
std::string Transformation_To_Text(const Mat3& matrix, std::string_view symbols);

// 1-based positions of a character outside double-quoted parts (for the double quote
// itself, the closing quotes); positions is resized to the count.
void Char_Positions(std::string_view text, char c, std::vector<int>& positions, int& count);
// 1-based start positions of the trimmed substring.
void Substring_Positions(std::string_view text, std::string_view substring, std::vector<int>& positions,
                         int& count);

}  // namespace odx
