#pragma once
// Commands of the root window around outside calculations and exports: the pair-
// distribution program run on a keyword file (40207), the dialog that writes that file
// and may run it (40213), and the exports of the selected profile as a free-format
// (.dat, 40208) or XY (.xys, 40209) pattern file.
#include <string>

namespace zentrel {

// Runs the command when it is one of these; false otherwise.
bool Pdf_Run_Command(int id);
bool Pattern_Export_Command(int id);

// The pair-distribution program on a keyword file, waited for, and the profile file it
// leaves (the file's stem with ".prf") read into the next store slot. The file's
// directory is cut off in place. ierr 0; -1 after the error box; -2 when the program
// was not found (its own box shown, nothing run).
void Run_Pdf_Program_And_Load_Prf(std::string& file, int& ierr);
// The pair-distribution program, found in the suite folder or by the kit.
inline std::string Pdf_Program = "Ombrix";

// Dialog 184: a keyword file for the pair-distribution program from an imported or typed
// structure and the calculation's parameters. file holds the written file's name (blank
// after Cancel); run is true when it was written by "Run Pairvex".
void Write_Pdf_Cfl_File(std::string& file, bool& run);

// The XY export: dialog 183 on the lowest selected profile, then the file.
void Export_Xys_File();
void Export_Dat_File();

}  // namespace zentrel
