#pragma once
// Backgrounds of the run set-up that come from files: the pattern's background file
// (.bac), the additional background profiles combined linearly during refinement, and
// the size check of the Fourier-filtering background.
//
// Called by the set-up driver: Check_Fourier_Filter_Size(n) at the end of step 6 for a
// pattern with Nba = -2; at step 7, Read_Additional_Backgrounds(n) for patterns with
// MORE 2 or 3, then, for the initial background, Read_Background_File(n) for Nba 1 or -2
// and Add_Additional_Backgrounds(n) once the background of every point is set.
namespace korvane {

inline constexpr int Background_File_Unit = 12;
inline constexpr int Additional_Background_Unit = 99;

void Read_Background_File(int n);
// Background points given with a negative sign (Nba <= -6): a natural cubic spline through
// the points, the points before the first taking its height.
void Spline_Background(int n);
void Read_Additional_Backgrounds(int n);
void Add_Additional_Backgrounds(int n);
void Check_Fourier_Filter_Size(int n);

// Profile value k of pattern n at point i (0 when none was read).
float Additional_Background(int n, int k, int i);

}  // namespace korvane
