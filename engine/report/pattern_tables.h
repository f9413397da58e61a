#pragma once
// Further files and tables of a pattern at the end of a run: the fixed-column profile
// file (Prf 1), the paged table of observed and calculated points of the listing
// (Ipr 1) and the calculated pattern over the plot range (".calc", sequential runs).
// The calculated intensities include the background.
#include <string>
#include <vector>

namespace korvane {

inline constexpr int Obs_Calc_Table_Unit = 7;

// The fixed-column profile file of pattern p on unit 17 (open): nk propagation vectors
// of all phases, nref reflections, z the zero, ymax the largest intensity.
void Write_Fixed_Column_Profile_File(int p, int nk, int nref, float z, float ymax);

// The same layout with another title line, the two-theta form of the pattern line and
// two intensity arrays of its own in a fixed format (the anomalous-difference profiles).
struct Fixed_Column_Variant {
    std::string Title;
    std::vector<float> First, Second;
    std::string Intensity_Format = "(8(F7.3,1X))";
};
void Write_Fixed_Column_Profile_File(int p, int nk, int nref, float z, const Fixed_Column_Variant& v);

// Pages of 240 points (four columns of 60) of pattern p on the listing.
void Write_Obs_Calc_Table(int p);

// The data-file code of pattern p and ".calc"; a file that cannot be created ends the
// run (false where the stop returns).
bool Write_Calculated_Pattern_File(int p, float ymax);

}  // namespace korvane
