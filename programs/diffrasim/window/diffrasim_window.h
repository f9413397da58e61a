#pragma once
// Diffrasim's window: the job edited in one dialog, the commands of its menu and toolbar,
// the calculation handed to the plotting program and the listing shown in an editor.
#include <string>

namespace diffrasim {

inline constexpr int Main_Dialog = 102;

// The windowed program: the window opens whatever the command line holds.
int Diffrasim_Window_Main();

void Dispatch_Command(int command);
// Reads every field into the job; false (Job_Status 1) after the first that cannot be read.
bool Dialog_To_Job();
void Job_To_Dialog();
void New_Job();
void Plot_Pattern();
void View_Listing();
// The directory chooser of the Browse button; the folder chosen, or the current one, into
// field 1042.
void Select_Work_Directory();
// The open dialog of a job file: Job_File and Base_Name; false when it was left.
bool Select_Job_File();

}  // namespace diffrasim
