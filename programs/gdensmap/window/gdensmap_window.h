#pragma once
// gdensmap, the window on densmap: the main window and its command loop, the run of
// densmap and its listing, the opening of input and map files, the settings file, the
// Input Data dialog, and the graphics window that draws sections, contours, layer sums,
// planes, atoms and isosurfaces of the loaded map.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_records.h"
#include "gdensmap/gdensmap_input.h"
#include "gdensmap/gdensmap_map.h"

#include "gdensmap_ids.h"

namespace gdensmap {

// ---- Shell state ------------------------------------------------------------------------
// Both from the kit's queries, set by Reset_Program_State.
inline std::string Platform_Tag;
inline std::string Path_Separator;
inline std::string Suite_Dir;
inline std::string Browser_Command;
inline bool Settings_Modified = false;
inline bool Map_Ready = false;
// The last densmap run ended with a non-zero status (its old map is not this job's).
inline bool Densmap_Failed = false;
inline int Output_Window = 0;
// The drawing surface of the main window: a child that fills its client area.
inline int Draw_Window = -1;
inline const std::string Program_Date = "March - 2007";

// Menu and toolbar commands of the main window.
enum Main_Command : int {
    Cmd_New = gdensmap_ids::cmd_new, Cmd_Open = gdensmap_ids::cmd_open, Cmd_Save = gdensmap_ids::cmd_save, Cmd_Print = gdensmap_ids::cmd_print_file, Cmd_Exit = gdensmap_ids::cmd_file_exit,
    Cmd_Title = gdensmap_ids::cmd_title, Cmd_Data_Files = gdensmap_ids::cmd_data_files, Cmd_Cell = gdensmap_ids::cmd_cell_parameters, Cmd_Space_Group = gdensmap_ids::cmd_space_group,
    Cmd_Atoms = gdensmap_ids::cmd_atoms, Cmd_List = gdensmap_ids::cmd_list_informations, Cmd_Fourier = gdensmap_ids::cmd_fourier_procedure, Cmd_Reflections = gdensmap_ids::cmd_reflections,
    Cmd_Peaks = gdensmap_ids::cmd_scan_peaks, Cmd_Densmap = gdensmap_ids::cmd_densmap_program, Cmd_Output = gdensmap_ids::cmd_output_fourier, Cmd_Plot = gdensmap_ids::cmd_plot,
    Cmd_Help = gdensmap_ids::cmd_help_help, Cmd_About = gdensmap_ids::cmd_about, Cmd_Quit = gdensmap_ids::cmd_quit,
    Menu_File = gdensmap_ids::cmd_file, Menu_Edit = gdensmap_ids::cmd_edit, Menu_Calculations = gdensmap_ids::cmd_calculations,
    Menu_Help = gdensmap_ids::cmd_help,
};

// ---- Colours and styles -----------------------------------------------------------------
struct Level_Style_Type {
    int Palette_Index = 0;
    int Line_Type = 0;
    int Line_Width = 1;
};
inline int Background_Colour = 0;
inline int Foreground_Colour = 0;
inline int Colour_Set = 1;
inline std::array<Level_Style_Type, 20> Level_Style{};
inline std::array<std::array<int, 3>, 20> User_Colours{};
inline bool User_Colours_Defined = false;
extern const std::array<std::array<int, 3>, 20> Colour_Set_1;
extern const std::array<std::array<int, 3>, 20> Colour_Set_2;

// ---- Graphics view state ----------------------------------------------------------------
inline int Plot_Mode = 1;  // 1 contour 2D, 2 filled, 3 contour 3D, 4 isosurface
inline int View_Direction = 1;
inline std::array<int, 3> Layer_Index{1, 1, 1};
inline std::array<std::string, 3> Plane_Point_Text;
inline bool Layer_Sum_On = false, Legend_On = false, Pointer_On = false, Atoms_On = false, Peaks_On = false;
inline bool Plane_Mode = false, Levels_In_Sigma = false, Levels_Fixed = false;
inline bool Iso_Atoms_Loaded = false, Iso_Keep_Box = false;
inline int Layer_Range_Count = 1;
inline std::array<float, 2> Layer_Range_From{}, Layer_Range_To{};
inline std::array<float, 2> Layer_Sum_Interval{};
inline bool Sum_All = true, Sum_Positive = false, Sum_Negative = false;
inline int Level_Count = 20;
inline std::array<float, 20> Level_Values{};
inline std::array<std::string, 20> Level_Texts;
inline std::array<float, 2> Level_Density_Range{}, Level_Sigma_Range{};
inline float Iso_Sigma_Level = 1.5f;
inline float View_Rotation = -90.0f, View_Elevation = 22.5f;

inline std::array<float, 3> Section_Min{}, Section_Max{}, Section_Step{};
inline std::vector<float> Section;  // (nh, nv), h fastest
inline int Section_NH = 0, Section_NV = 0;
inline std::array<std::array<float, 2>, 4> Section_Corners{};
inline std::array<float, 6> Plot_Box{};  // x min, x step, x max, y min, y step, y max

inline std::array<float, 3> Plane_Normal{};
inline float Plane_Azimuth = 0.0f, Plane_Polar_Angle = 0.0f;
inline std::array<float, 2> Plane_U_Range{}, Plane_V_Range{};
inline float Plane_Offset = 0.0f;

// Room for the mesh's 500000 vertices, made once: a surface is never reallocated.
inline constexpr int Max_Iso_Points = 500000;
inline std::vector<std::array<float, 4>> Iso_Points(Max_Iso_Points);
inline int Iso_Point_Count = 0;
inline std::array<float, 3> Iso_Centre{};
inline std::array<std::array<float, 3>, 3> Iso_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline int Iso_Atom_Count = 0;
inline std::vector<std::array<int, 12>> Iso_Atom_Links;
inline std::vector<std::array<float, 3>> Iso_Atom_Fract, Iso_Atom_Cart;

inline odx::Atom_List_Type Cell_Atoms;
inline bool Cell_Atoms_Ready = false;

inline int Window_Bitmap = -1;
inline int Mouse_Button = 0;
inline std::array<float, 2> Mouse_Position{};
inline std::string Wmf_File, PostScript_File;

// The graphics view state: the variables above that the drawing Parts share, under the
// name of the group (Reset_Graphics_State gives them their start values).
namespace Graphics_View_State {
using gdensmap::Atoms_On;
using gdensmap::Cell_Atoms;
using gdensmap::Cell_Atoms_Ready;
using gdensmap::Iso_Keep_Box;
using gdensmap::Layer_Index;
using gdensmap::Layer_Range_Count;
using gdensmap::Layer_Sum_Interval;
using gdensmap::Layer_Sum_On;
using gdensmap::Legend_On;
using gdensmap::Level_Count;
using gdensmap::Level_Density_Range;
using gdensmap::Level_Sigma_Range;
using gdensmap::Level_Texts;
using gdensmap::Level_Values;
using gdensmap::Levels_Fixed;
using gdensmap::Levels_In_Sigma;
using gdensmap::Peaks_On;
using gdensmap::Plane_Mode;
using gdensmap::Plane_Normal;
using gdensmap::Plane_Offset;
using gdensmap::Plane_U_Range;
using gdensmap::Plane_V_Range;
using gdensmap::Plot_Mode;
using gdensmap::Pointer_On;
using gdensmap::Section_Min;
using gdensmap::Section_Step;
using gdensmap::Sum_All;
using gdensmap::Sum_Negative;
using gdensmap::Sum_Positive;
using gdensmap::View_Direction;
}  // namespace Graphics_View_State

// ---- Main program (main window, commands) ------------------------------------------------
int Gdensmap_Main(int argc, char** argv);
void Reset_Program_State();
void Open_Main_Window();
void Reset_Graphics_State();
void Reset_Graphics_Area();
void Draw_Start_Screen();
void Edit_Input_Page(int command);
void New_Input_Data();
void Save_Input_Data();
void Show_Help();
void Show_About_Box();
void Save_Menu_States();
void Restore_Menu_States();
// Enables or disables a main-window item (menu and its toolbar button).
void Set_Main_Item(int id, bool enabled);
void Select_Drawing_Window();
// Shows the message of the last failure (Error_Message) in an error box, once.
void Show_Pending_Error();

// densmap and its listing.
void Run_Densmap();
void View_Output_Listing();
void Print_Text_File();

// Opening files.
void Open_Command_Line_File();
void Open_Input_File();
void Allocate_Map_Grids();
void Load_Density_Map();

// Settings.
void Read_Settings(std::string_view variable);
void Save_Settings(std::string_view variable);
void Directory_Memory(std::string_view mode = {});
// The path of the settings file on this system.
std::string Settings_File_Name(std::string_view variable);
void Define_Level_Palette();

// ---- Input Data dialog -------------------------------------------------------------------
// page: 0 a new job, -1 the job without a chosen page, else the page to show first.
void Input_Data_Dialog(int page = 0);
void Page_Data_Files(std::string_view action);
void Page_Cell_Parameters(std::string_view action);
void Page_Space_Group(std::string_view action);
void Page_Fourier_Calculations(std::string_view action);
void Page_Atoms_List(std::string_view action);
void Page_Reflections(std::string_view action);
void Page_Search_Peaks(std::string_view action);
void Page_Output_Information(std::string_view action);

// ---- Section and view helpers ------------------------------------------------------------
std::array<float, 3> Fract_To_Cart(float x, float y, float z);
std::array<float, 3> Cart_To_Fract(float x, float y, float z);
std::array<float, 3> Cart_To_Plane(const std::array<float, 3>& p);
std::array<float, 3> Plane_To_Cart(const std::array<float, 3>& p);
std::array<float, 3> Rotate_Frame_X(const std::array<float, 3>& p, float angle);
std::array<float, 3> Rotate_Frame_Y(const std::array<float, 3>& p, float angle);
std::array<float, 3> Rotate_Frame_Z(const std::array<float, 3>& p, float angle);
float Section_Value_At(float h, float v);
std::array<int, 2> Sum_Oblique_Section(int m);
void Sum_Plane_Section();
int Level_Colour_Index(float value, float vmin, float vmax);
void Read_Isosurface_Atoms();
void Centre_Isosurface_Atoms();
void Rotate_Isosurface();

// The section of the current view (frame, sampling and layer sums), as Draw_Section
// builds it before it contours: fills Section, its counts, corners and Plot_Box; true
// for an oblique section.
bool Build_Section();
// The level range (minimum, maximum) and Level_Values for the current Section.
std::array<float, 2> Compute_Levels();

// ---- Graphics window ---------------------------------------------------------------------
void Show_Graphics_Window();
void Show_View_Status();
std::string View_Status_Text();
void Export_Section_Ascii();
void Draw_Section();
void Draw_Oblique_Axes(const std::array<std::array<float, 2>, 4>& corners);
void Mask_Oblique_Corners(const std::array<std::array<float, 2>, 4>& corners, int shape);
void Levels_Dialog();
void Define_Plane_Dialog();
void Map_Limits_Dialog();
void Add_Layers_Dialog();
void Reset_View();
void Show_Isosurface();
void Draw_Isosurface();
void Prepare_Isosurface(const std::array<float, 6>* box, bool frame, bool margins);
void Track_Mouse(double gx, double gy);
void Draw_Section_Atoms();

}  // namespace gdensmap
