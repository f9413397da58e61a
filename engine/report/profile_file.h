#pragma once
#include <string>

// The profile file (.prf) of a powder pattern for the plotting program: observed,
// calculated, difference and background per point, and the position, marker, indices
// and type of every reflection; layout A (Prf 3) lists the points and then the
// reflections, layout B (Prf -3) puts reflection i on the line of point i.
namespace korvane {

inline constexpr int Profile_File_Unit = 17;

// Intensities as written: multiplied by fac (a power of ten that brings the largest
// below 10^6), v the largest so scaled, T the marker step v/16, d the decimals.
struct Profile_Intensity_Scale {
    float fac = 1.0f;
    float v = 0.0f;
    int T = 0;
    int d = 0;
};
Profile_Intensity_Scale Profile_Scale(float ymax);

// First line of the profile files: the run title (without a leading "COMM"), then the
// cell, space group and temperature of phase 1 and pattern 1.
std::string Profile_Title_Line();

// Writes the file of pattern p to unit 17 (open for writing): nref reflection lines,
// nk the propagation vectors of all phases, bgmin the smallest background and ymax the
// largest of observed and calculated (background included). YC must already hold the
// background. Prf -3 becomes 3 when the pattern has more reflections than points.
void Write_Profile_File(int p, int nref, int nk, float bgmin, float ymax);

}  // namespace korvane
