#pragma once
// Peak search of the map, the peaks file and the atom-peak section of the listing.
#include "atoms/atom_records.h"

namespace densmap {

// The peak step: Peak_List, Peaks_Wanted and Peaks_Found, and the peaks file.
void Scan_Map_Peaks();
// The peak table from Peaks_Found and Peak_List.
void Write_Peak_Table(int unit = 6);
// Atoms first (those near a peak carry its number as chemical symbol), then the
// peaks close to no atom.
void Combined_Atom_Peak_List(odx::Atom_List_Type& list);
// Distances and angles among atoms and peaks, into the listing.
void Write_Atom_Peak_Distances(int unit);

}  // namespace densmap
