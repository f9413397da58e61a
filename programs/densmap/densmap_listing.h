#pragma once
// The densmap listing: banner, result sections, end report and end-of-run clean-up.
#include <string>

namespace densmap {

void Write_Densmap_Banner(int unit = 6);
void Write_Densmap_Listing(int unit);
void Write_End_Report(int unit);
void Release_Map_Arrays();
void Close_Run_Files();
// The title as the section headings show it: at most 75 characters, the first 72
// followed by "..." when it is 73 or longer.
std::string Short_Title_Of(const std::string& title);

}  // namespace densmap
