#pragma once
// Zentrel's main program and root window: start-up (texts, platform, directories,
// preferences, the window with its menu, toolbars and five-part status bar, the file of
// the command line), the message loop that hands each message to its window's handler,
// and the root window's commands.
#include <array>
#include <string>
#include <vector>

#include "gui/kit.h"

namespace zentrel {

// The last message of the loop and the window it came from (the plot's drawing area
// counts as the root window, 0).
inline int Message_Type = 0;
inline gui::Win_Message Message;
inline int Current_Window = 0;

inline std::string Command_File;  // 256 characters
inline bool First_Prf_Load = true;
// Width in pixels of the status bar's first part, where the prompts go.
inline constexpr int Status_Prompt_Width = 500;
inline std::string Start_Dir, Settings_Dir, Last_Dir, Last_Pcr_File;
inline std::string Explorer_Cmd, Terminal_Cmd;
inline const std::string Line_End = "\r\n";
// Control-file editor, structure viewer, bond-valence, representation analysis, density
// maps, DICVOL06, propagation vectors, TREOR90, numor retrieval, ITO15, pair distribution.
inline std::array<std::string, 11> Program_Names{"pardit", "kaleidon", "wvalsum", "wtensora", "gdensmap", "dicvol06",
                                                 "kvexa",  "treor90",  "Fetchnum", "ito15",  "Ombrix"};

// The program: never returns (the Exit command and the close request end it).
[[noreturn]] void Zentrel_Main(const std::vector<std::string>& arguments);
void init_configure();
void Init_Directories();

// Handler of the root window's messages (commands, mouse, expose, resize, close).
void Ihand_WinRoot();
// The directory file the exit writes: the suite directory, Path_Sep, "zentrel.dir".
std::string Last_Dir_File();
// The exit procedure: zentrel.dir, the recent files, the windows closed, the stop.
[[noreturn]] void Exit_Zentrel();

// A text in the error box, and a yes/no question (No preset).
void Show_Error_Box(std::string_view text);
void Show_Info_Box(std::string_view text, std::string_view title);

// Text editor: Zentrel's own editor window (or the preference's editor) on a file.
void Edit_Text_File(std::string_view file);

// Command lines of the programs that the root window starts: the path of entry index of
// Program_Names (in the suite folder when it is there), a file argument (in double quotes
// when it holds a blank), and the start of a line (mode 0 returns at once); a program
// that cannot be started fails in the kit without a message.
std::string Suite_Program_Path(int index);
std::string File_Argument(const std::string& file);
void Start_Command_Line(const std::string& line, int mode = 0);

}  // namespace zentrel
