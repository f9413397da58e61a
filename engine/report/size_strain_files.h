#pragma once
// Apparent size and maximum strain of a phase along every direction of space (polar
// angles in steps of one degree) from its refined broadening parameters, with their
// standard deviations, as text files (.siz, .str), and the closed surface r(theta,phi)
// as a 3-D picture: a density-map binary (.bin), a VTK structured grid (.vts) and a
// binary grid (.ggrid).
#include <string>
#include <vector>

namespace korvane {

inline constexpr int Diagram_Theta = 91;  // 0 .. 90 degrees
inline constexpr int Diagram_Phi = 361;   // 0 .. 360 degrees
inline constexpr int Diagram_Points = 61; // points of the 3-D grid along each axis

// The size file of phase p in pattern n; sizes above cap (the largest apparent size
// below 15000 of the phase's reflections) are written as cap.
void Write_Size_File(int p, int n, float cap);
void Write_Strain_File(int p, int n);

// The three diagram files of a direction grid (theta fastest, normalised) under the
// base name; kind "size" or "strain".
void Write_Diagram_Binary(int p, const std::vector<float>& grid, const std::string& name, const std::string& kind);

// The 3-D grid of the diagram (first index fastest): 20 inside the surface, 0 outside.
std::vector<float> Diagram_Grid(const std::vector<float>& grid);

}  // namespace korvane
