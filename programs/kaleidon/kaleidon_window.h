#pragma once
// Kaleidon's window: the main window with dialog 101 as its client area and the OpenGL
// drawing field 1001, the message loop, the commands, the mouse, and the dialogs that edit
// the structure and the display options.
#include <array>
#include <cstddef>
#include <string>

namespace kaleidon {

inline constexpr int Main_Dialog = 101;
inline constexpr int Drawing_Field = 1001;
inline constexpr int Status_Field = 1006;
inline constexpr int Continuous_Check = 1208;

// State of the main routine.
inline std::string Current_File;
inline std::string Suite_Directory;
// "WIND", "LINU" or "MACO": the folder and the format of the manual.
inline std::string Platform_Tag = "LINU";
inline char Dir_Separator = '/';
inline bool Continuous_Reading = false;
inline bool Editor_Open = false;
inline bool Dragging = false;
inline int Last_X = 0, Last_Y = 0;
// The trackball point of the previous mouse event while dragging.
inline std::array<float, 3> Trackball_Start{0, 0, 1};
inline int Last_Colour = 0;  // last colour chosen (0xRRGGBB)

// The file name of the command line: quotes removed, ".kvs" added unless the name holds
// ".KVS" or ".CFL" in any case.
std::string Command_Line_File(const std::string& argument);

// The status line shows the current file's name.
void Show_File_Name();

// The program: start-up, the message loop and the end.
int Kaleidon_Main(int argc, char** argv);

// One menu or toolbar command; false for Exit.
bool Kaleidon_Command(int command);

// Dialogs (structure and display options).
void Load_Viewer_Dialogs();
void Fill_Dialogs_From_Scene();
void Fill_Atom_List();
void Fill_Bond_List();
void Fill_K_Vector_List();
void Fill_Magnetic_Phase_Dialog();
void Dialog_Accept(int dialog);
void Dialog_Field_Changed(int dialog, int field);
void Show_Selected_Atom();
void Show_Selected_Bond();
void Atom_Dialog_Insert();
void Atom_Dialog_Delete();
void Bond_Dialog_Insert();
void Bond_Dialog_Delete();
void K_Vector_Dialog_Insert();
void K_Vector_Dialog_Delete();

// Attaches OpenGL drawing to the field and reads its size into View_Width, View_Height.
void Attach_Drawing_Field();

}  // namespace kaleidon
