#pragma once
// Instrumental resolution values of each reflection from the pattern's resolution file:
// the analytic model or list chosen by the pattern's Res, and the d-spacing tables of
// time-of-flight files. They write the reflection's GGI, CCI, ALFI, BETI, SL_I, DL_I
// (state/reflection_list_arrays.h); the caller clears the first four beforehand.
#include <string_view>

namespace korvane {

// Full widths at half maximum of the Gaussian and Lorentzian parts of a pseudo-Voigt
// of width H and mixing eta (the profile code's conversion, passed in by the caller).
using Voigt_Breadths_Function = void (*)(float H, float eta, float& HG, float& HL);

// Pattern n, wavelength component q (1 or 2), reflection r (1-based), position s:
// constant wavelength a = tan^2(theta), b = tan(theta), c = cos(theta); energy
// dispersive a = s^2, b = s, c = 1. Res = -1 splits the pseudo-Voigt by voigt_breadths
// (the profile code's Voigt_Breadths_From_PV when none is given).
void Resolution_From_Model(int n, int q, int r, float s, float a, float b, float c,
                           Voigt_Breadths_Function voigt_breadths = nullptr);

// Pattern n, reflection r, d-spacing d: the time-of-flight tables the file gave.
void Resolution_From_Table(int n, int r, float d);

// Fields of a text separated by runs of the separator (a blank when none is given), the
// text cut to length - 1 characters; 0 for a blank text.
int Count_Fields(std::string_view text, char separator, int length);
int Count_Fields(std::string_view text, int length);

}  // namespace korvane
