#pragma once
// Plot graphics files (.zgf) of the plotting program: a header that fixes title, axis
// legends, ranges and colours, then one block of X Y points per curve. Here with the
// observed anomalous-difference plot of a resonant pattern against a non-resonant
// reference pattern, on a common grid of 2 sin(theta)/lambda.
#include <string>
#include <vector>

namespace korvane {

inline constexpr int Zgf_File_Unit = 61;

struct Zgf_Curve {
    std::string File_Name, Title, Size_Line, Colour_Line, Style_Line;
    std::vector<float> X, Y;
};

struct Zgf_Plot {
    std::vector<std::string> Legends;  // main legend texts, one line each
    std::string X_Legend;
    float Xmin = 0.0f, Xmax = 0.0f, Ymin = 0.0f, Ymax = 0.0f;
    std::vector<Zgf_Curve> Curves;
};

// Writes the plot to the named file on unit 61 (replaced); a file that cannot be created
// ends the run (false where the stop returns).
bool Write_Zgf_File(const std::string& name, const Zgf_Plot& plot);

// Linear interpolation of y (on the increasing abscissae x(1..n)) to the m grid points
// xmin + (j-1) step; y receives the grid values (the rest of it zero).
void Interpolate_To_Grid(int n, const std::vector<float>& x, std::vector<float>& y, float xmin, float step, int m);
// The same routine with every argument by address, for outside callers: x holds n
// values, y at least max(n, m), all of which are overwritten.
void Interpolate_To_Grid(const int* n, const float* x, float* y, const float* xmin, const float* step, const int* m);

// The control-file code, "_", the two pattern numbers and the extension.
std::string Anomalous_File_Name(int p, int r, const std::string& extension);

// The observed anomalous-difference plot of resonant pattern p against reference r
// (YC without background).
void Write_Anomalous_Difference_Plot(int p, int r, int np, int nr);

}  // namespace korvane
