#pragma once
// State of korvwin, the windowed build: platform, directories, the window-size fraction,
// the run-log window and the directory-memory file. The run mode (Sequential_Mode,
// Sequential_Command, Multi_Pattern_Flag) is in state/run_mode.h.
#include <deque>
#include <string>
#include <utility>

#include "gui/kit.h"

namespace korvane {

// "WIND" or "UNIX" (the three-letter tag is Platform_Tag of state/run_log.h).
inline std::string Platform_Word = "UNIX";
inline char Directory_Separator = '/';
// HOME (KORVANE on Windows) with a separator; blank when the variable is unset.
inline std::string Suite_Directory;
// The working directory, with a trailing separator (blank before it is known).
inline std::string Current_Directory;
inline float Window_Fraction = 0.7f;
inline bool Control_File_Loaded = false;

// Directory-memory file: line 1 the working directory, line 2 the last control-file code.
inline constexpr int Directory_Memory_Unit = 33;
inline std::string Directory_Memory_File;
inline bool Directory_Memory_Open = false;

// The run-log window (an editor child of the main window); 0 before it exists.
inline int Log_Window = 0;

// Resources: the main menu and its commands, the sequential-options dialog.
inline constexpr int Main_Menu = 30001;
inline constexpr int Command_Load = 40001;
inline constexpr int Command_Unused = 40002;
inline constexpr int Command_Run = 40003;
inline constexpr int Command_Exit = 40004;
inline constexpr int Command_Sequential = 40005;
inline constexpr int Command_Normal = 40006;
inline constexpr int Command_Edit = 40007;
inline constexpr int Sequential_Dialog = 101;

}  // namespace korvane
