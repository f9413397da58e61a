#pragma once
// Real numbers as text: a value with its standard deviation in the crystallographic
// manner, 1.2345 with 0.0052 as " 1.235(5)", and a value right-justified in a field
// of a given width in fixed-point or exponent form chosen by its size.
#include <string>

namespace odx {

// The value, or value(sd), left-adjusted and blank-free, led by one blank unless it
// begins with "-", in a text of at most length characters.
void Value_Sigma_String(float value, float sigma, std::string& text, int length = 40);
std::string Value_Sigma_String(float value, float sigma, int length = 40);

// The value right-justified in the first w characters (3 <= w <= 40): F format with
// as many decimals as its size allows, E format when it is too large.
std::string Real_To_Text(float value, int w);

}  // namespace odx
