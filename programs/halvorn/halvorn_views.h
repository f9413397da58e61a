#pragma once
// Halvorn's windows: the main window and its commands, the plane view, the plane window of
// one node, the 3-D view and the dialogs.
#include <array>
#include <optional>
#include <string>

#include "halvorn/halvorn_state.h"

namespace halvorn {

// ---- Start-up, settings file, main window ----
void Visualiser_Main(int argc, char** argv);
// The floating-point environment of the run: results that underflow flush to zero.
void Initialise_Run_Time();
void Read_Settings_File();
void Take_Command_Line_File(int argc, char** argv);
void Write_Settings_File();
void Open_Main_Window();
void Show_Cell_Status(const odx::Cell_Type& cell);
void Show_Space_Group_Status(const odx::Space_Group_Type& group);
void Show_HKL_Status(int h, int k, int l);
void Set_Status_Bar_Labels();
void Draw_Title_Screen();
void Select_Input_File();

// ---- Event loop, commands, mouse, field changes ----
void Event_Loop();
void Menu_Command(int command);
void Show_About_Box();
void Push_Button_Handler();
void Mouse_Down_Handler();
void Mouse_Up_Handler();
void Expose_Handler();
void Resize_Handler();
void Mouse_Move_Handler();
void Fit_View_Scale();
void Field_Changed_Handler();
void Refresh_Plane_View();
void Refresh_3D_View();

// ---- Drawing ----
void Clear_Main_Drawing();
void Draw_Plane_View();
void Draw_Axes_Legend();
void Draw_View_Title(const std::string& title);
void Open_Plane_Window(int h, int k, int l, int option = 0);
void Draw_Lattice_3D_View();
void Draw_Cell_Axes(int cell);
void Draw_Cell_Lattice(int cell);
void Update_Lattice_Orientation();
// Graphics units of the selected surface, as last set.
void Set_Units(double left, double bottom, double right, double top);
std::array<double, 4> Current_Units();
// A packed colour (red + 256 green + 65536 blue) as the current colour.
void Use_Colour(int packed);

// ---- Dialogs ----
void Resolution_Circles_Dialog();
void Zone_Axis_Dialog(int& status);
void Show_Cells_Settings_Dialog();
void Apply_Cell_Ranges();
void Resolution_Wavelength_Dialog(int& status);
void XYZ_Limits_Dialog(int& status);
void Show_ED_Planes_Dialog();
void Apply_ED_Planes_Dialog();
void Space_Group_Dialog(int& status);
void Cell_Parameters_Dialog(int& status);
void Open_Cell_Change_Dialog();
void Reset_Cell_Change_Dialog();
void Set_Cell_Change_States();
void Apply_Cell_Change_Fields(int& status, std::string& message);

// The current message of the event loop.
struct Message_Record {
    int kind = 0;
    int win = 0;
    int value1 = 0, value2 = 0;
    double gx = 0.0, gy = 0.0;
    int x = 0, y = 0;
};
inline Message_Record Current_Message;

}  // namespace halvorn
