#pragma once
// The pattern with its fit as a Grace project file (.agr): page, fonts, colours, one
// graph with axes, legend and frame, and the observed, calculated, difference and
// reflection-tick data sets. YC must hold the background.
namespace korvane {

inline constexpr int Grace_File_Unit = 98;

// Pattern n with nref reflections, u its largest intensity and npts its points.
void Write_Grace_Project(int n, int nref, float u, int npts);

}  // namespace korvane
