#pragma once
// The final reflection list of a phase in a powder pattern on the output listing, and
// the reflection files that the control file asks for: the density-map file (.fou,
// unit 9), the reflection file (.hkl, unit 10), the file of a profile-matching phase
// (unit 16) and the saved intensities (.sav, unit 11). Observed quantities go back
// into the reflection arrays (FOBS, BSFA) for the writers that follow.
#include <vector>

#include "report/final_intensities.h"
#include "report/final_state.h"
#include "report/microstructure_file.h"

namespace korvane {

inline constexpr int Listing_Unit = 7;
inline constexpr int Fou_File_Unit = 9;
inline constexpr int Hkl_File_Unit = 10;
inline constexpr int Sav_File_Unit = 11;
inline constexpr int Phase_Hkl_Unit = 16;

// Banner of phase ph in pattern p on the listing.
void Write_Phase_Banner(int p, int ph);

// Header lines of the profile-matching phase's file on unit 16 (open).
void Write_Phase_Hkl_Header(int p, int ph);

// The reflection section of powder phase ph in pattern p from the final apportioning
// (per: one entry per reflection of the pattern's list). Units 9, 10, 11 and 16 are
// written when open and asked for.
void Write_Phase_Reflections(int p, int ph, const Final_Pattern_Data& data, const std::vector<Final_Reflection>& per);

// Sums of the micro-structure file of the last phase written (for the size and
// strain direction files).
inline Mic_Sums Last_Mic_Sums;

// The saved-intensities file: header of pattern p and end record.
void Write_Sav_Header(int p);
void Write_Sav_End();

}  // namespace korvane
