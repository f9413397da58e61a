#pragma once
// The densmap listing: banner, result sections, end report and end-of-run clean-up.
#include <string>

#include "densmap/synthesis_run.h"

namespace densmap {

void Write_Densmap_Banner(int unit = 6);
// The result sections and the end report go to the listing unless told otherwise.
void Write_Densmap_Listing(int unit = Listing_Unit);
void Write_End_Report(int unit = Listing_Unit);
void Release_Map_Arrays();
void Close_Run_Files();
// The title as the section headings show it: at most 75 characters, the first 72
// followed by "..." when it is 73 or longer.
std::string Short_Title_Of(const std::string& title);

}  // namespace densmap
