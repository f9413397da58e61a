#pragma once
// The CIF files of a refined run: the structure report (a filled-in submission
// template with one data block per phase) and the powder-pattern section of a pattern
// (instrument template, agreement factors, point and reflection loops).
#include <string>

namespace korvane {

// Unit the CIF files go to unless the file is already connected to another one.
inline constexpr int CIF_Unit = 61;

// Structure report of nph phases described with the data of pattern n; the file is
// created or replaced, written whole and closed.
void Write_CIF_Report(const std::string& file, int nph, int n);

// Powder-pattern block of pattern n. A file still connected gets the block appended;
// the unit is left open.
void Write_CIF_Powder_Section(const std::string& file, int n);

// The character-set test lines that close every CIF the engine writes.
void Write_CIF_Character_Set_Lines(int unit);

// Unit of the last powder-pattern CIF opened.
inline int CIF_Powder_Unit = CIF_Unit;

}  // namespace korvane
