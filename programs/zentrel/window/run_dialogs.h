#pragma once
// Runs of the refinement engine from the root window: a control file refined and its
// profile file loaded into the plot (command 40135), and the engine's sequential mode
// over a numbered series of data files, composed in a dialog (toolbar command 40161).
#include <string>

namespace zentrel {

// Runs the command when it is one of these runs; false otherwise.
bool Run_Command(int id);

// Dialog 151: the arguments of the engine's sequential mode ("seq ..."), ierr 0; -1 with
// "Cancelled". With its script box checked it also writes the one-line korvcon script.
void Sequential_Run_Dialog(std::string& command, int& ierr, std::string& message);
// The name of that script (kept between uses of the dialog).
inline std::string Sequential_Script_Name;

// The engine on a chosen control file, waited for, and its profile file read into the
// next store slot: ierr 0, or -1 (cancelled, or the error box shown).
void Run_Engine_And_Load_Prf(int& ierr);
// A profile file read into the next store slot; false after the error box (all slots
// taken, the file missing or not a profile file), the slots as they were.
bool Load_Prf_Into_Next_Slot(const std::string& prf);
// The profile file of the last slot shown alone; when its x space does not fit the plot,
// the error box and no plot.
void Show_Loaded_Prf();
inline std::string Last_Data_File;

}  // namespace zentrel
