#pragma once
// The four run-time limits that size the engine's dynamic arrays, read from the
// dimension file korvane.dim at the start of every run.
//
// korvane.dim holds four positional records "name = value ! comment": MaxPOINT,
// MaxREFLX, MaxPARAM, MaxOVERL in that order (the name is not looked at). Only the
// first 80 characters count; the value is the text between the first "=" and the
// first "!". Further lines (the windowed build's "shorten") are ignored here.
namespace korvane {

inline constexpr int Standard_MaxPOINT = 70000;
inline constexpr int Standard_MaxREFLX = 20000;
inline constexpr int Standard_MaxPARAM = 500;
inline constexpr int Standard_MaxOVERL = 2024;

inline int MaxPOINT = Standard_MaxPOINT;  // points of one pattern
inline int MaxREFLX = Standard_MaxREFLX;  // reflections of one pattern, all phases
inline int MaxPARAM = Standard_MaxPARAM;  // refined parameters
inline int MaxOVERL = Standard_MaxOVERL;  // reflections contributing to one point

// The four limits together, as the dimension file set them.
struct Engine_Dimension_Values {
    int MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL;
};
inline Engine_Dimension_Values Engine_Dimensions() { return {MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL}; }

// Finds korvane.dim (the working folder first, then the folder of KORVANE) and sets the
// four limits, taken as read; a missing file gives the standard
// values silently, an unreadable record its standard value with two warning lines.
void Read_Dimension_File();

}  // namespace korvane
