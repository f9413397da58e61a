#pragma once
// Plot-file pairs of a pattern for column-reading plotting programs: the points
// (".pl1") and the reflections (".pl2"), in free format (Prf 4), integers (Prf 5) or
// reals (Prf 6). YC must hold the background.
namespace korvane {

// Free format with zero lines around the excluded regions, whose observed and
// calculated points are set to 0. Nothing is written when ymax <= bgmin.
void Write_Plot_Files_Free(int p, int nref, float bgmin, float ymax);
void Write_Plot_Files_Integer(int p, int nref, float bgmin, float ymax);
void Write_Plot_Files_Real(int p, int nref, float bgmin, float ymax);

}  // namespace korvane
