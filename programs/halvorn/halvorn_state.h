#pragma once
// Module state of Halvorn, the reciprocal-space visualiser: the shell (directories, file
// names, window handles, modes), the input data, the electron-diffraction planes, the
// point arrays and lattice nodes, and the view state with its colour tables.
#include <array>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "cell/lattice_searches.h"
#include "math/vec3_types.h"
#include "reflections/reflection_records.h"
#include "spacegroups/space_group_record.h"

namespace halvorn {

using odx::Mat3;
using odx::Vec3;
using odx::Vec3i;

inline constexpr float Largest_Real = 3.4028235e38f;
inline constexpr int Max_ED_Planes = 40;

// ---- Shell state ----
inline std::string Platform_Tag;
inline std::string Path_Separator = "/";
inline std::string Suite_Directory;
inline std::string Start_Directory;
inline std::string Last_Directory;
inline std::string Settings_Path;
inline std::string Command_Line_Directory;
inline std::string Input_File_Name;
inline std::string Input_File_Code;
inline std::string Export_Base_Name;
inline std::string Editor_File_Name;
inline int Exit_Requested = 0;
inline bool Plane_Mode = false;
inline bool View3D_Mode = false;
inline int Plane_Window = -1;
inline int View3D_Bitmap = 0;
// Kit handle of the drawing surface that fills the main window's client area.
inline int Main_Surface = 0;

struct Drag_State_Type {
    bool active = false;
    double gx = 0.0, gy = 0.0;
    int x = 0, y = 0;
};
inline Drag_State_Type Drag_State;
// Rotate about X/Y, rotate about Z, translate, zoom.
struct Mouse_Mode_Type {
    bool rotate_xy = false, rotate_z = false, translate = false, zoom = false;
};
inline Mouse_Mode_Type Mouse_Mode;
inline bool Cells_Dialog_Open = false;
inline bool ED_Dialog_Open = false;

// ---- Input data ----
struct Observed_Point {
    float h = 0, k = 0, l = 0;
    float unused[3] = {0, 0, 0};
    float value = 0;
};
// 1 gamma, 2 nu, 3 omega, 4 chi, 5 phi, 6 and 7 the spot on a flat detector, 8-10 the
// scattering vector.
using Angle_Set = std::array<float, 10>;

struct Visualiser_Input_Type {
    int Read_Status = 0;
    std::string Title;
    std::array<odx::Cell_Type, 3> Cells{};
    int Cell_Count = 0;
    odx::Space_Group_Type Space_Group;
    odx::Atom_List_Type Atoms;
    std::string Laue_Symbol;
    std::string Radiation;
    float D_Min = 1.0f;
    float D_Max = 50.0f;
    float Wavelength = 1.54056f;
    std::array<float, 6> Box_Limits{};  // x, y, z minima, then maxima
    std::string Hkl_File_Name, Ref_File_Name, ED_File_Name;
    odx::Reflection_List_Type Reflections;
    std::string Scattering_Mode;
    std::vector<Observed_Point> Observed_Points;
    std::vector<Angle_Set> Angle_Sets;
    int Measured_Count = 0;
    float Detector_Distance = 0.0f;
    int Geometry_Code = -1;
    bool ED_Loaded = false;
    bool Angles_Loaded = false;
};
inline Visualiser_Input_Type Visualiser_Input;

// The 2-D detector of the psd_data block.
struct Detector_2D_Geometry_Type {
    std::string Name_Inst;
    float Offset_1 = 0, Offset_2 = 0, Offset_3 = 0;
    float Dist_Detector = 0;
    float Offset_4 = 0;
    float Size_Pixel_H = 0, Size_Pixel_V = 0;
    int Num_Pixels_H = 0, Num_Pixels_V = 0;
    int Detector_Type = 0;
};
inline Detector_2D_Geometry_Type Detector_2D_Geometry;

// ---- Electron-diffraction planes ----
struct ED_Settings_Type {
    int Max_Unindexed = 0;
    float Camera_Constant = 1.0f;
    float Angular_Tolerance = 0.5f;
    float Reciprocal_Length_Tolerance = 0.002f;
};
inline ED_Settings_Type ED_Settings;

struct ED_Plane {
    float U1_Length = 0, U2_Length = 0, Basis_Angle = 0, Reference_Angle = 0;
    Vec3i U1_Indices{}, U2_Indices{};
    char Centring = ' ';
    int Active = 0;  // logical held as an int: 1 shown and used, 0 not
    int U1_Spot = 0, U2_Spot = 0;
};
inline std::array<ED_Plane, Max_ED_Planes> ED_Planes{};
inline std::array<std::string, Max_ED_Planes> ED_Plane_Titles{};
inline int ED_Plane_Count = 0;
inline std::array<Vec3i, Max_ED_Planes> Plane_Zone_Axes{};

// ---- Point arrays, lattice nodes, orientation matrices ----
using Point_Row = std::array<float, 5>;  // x, y, z, value, d
inline std::vector<Point_Row> Point_Coords;
inline std::vector<Vec3i> Point_Indices;
inline std::vector<bool> Point_Inside;
inline int Point_Count = 0;

inline odx::Reflection_List_Type Lattice_Nodes;
inline std::vector<Vec3> Node_Coords;
inline Mat3 Plane_Matrix{};
inline Mat3 Lattice_Matrix{};
// Origin, a*, b*, c* of each cell.
using Cell_Basis = std::array<Vec3, 4>;
inline std::array<Cell_Basis, 3> Cell_Bases{};
inline std::array<Cell_Basis, 3> Shown_Cell_Bases{};
inline Mat3 Cart_To_Hkl{};
inline std::array<std::array<int, 2>, 3> Index_Range{};
inline Mat3 Shown_Orientation{};
inline Mat3 Lattice_Orientation{};

// ---- View state ----
inline int View_Axis = 0;
inline Vec3i Layer_Index{};
inline std::array<Vec3, 2> Plane_Basis{};
inline odx::Lattice_Plane_Record Zone_Plane;
inline bool Show_Reciprocal_Cell = false;
inline bool Show_Observed = false;
inline bool Show_Absences = false;
inline bool Show_Resolution_Circles = false;
inline int Intensity_Mode = 0;
inline float Drawing_Scale = 1.0f;
inline float Spot_Size = 0.0f;
inline int Net_Colour = 255;
inline int Node_Colour = 16777215;
inline int Absence_Colour = 16711935;
inline std::array<int, 20> Level_Colours{};
inline std::array<std::array<int, 3>, 3> Cell_Colours{};
struct Resolution_Circle {
    int colour = 0;
    float d = -1.0f;
};
inline int Circle_Count = 0;
inline std::array<Resolution_Circle, 10> Resolution_Circles{};
inline std::array<Resolution_Circle, 10> Circles_Dialog_Copy{};
inline std::array<std::array<int, 6>, 3> Cell_Ranges{};
inline std::array<bool, 3> Cell_Plot_Flags{};
inline std::array<bool, 3> Cell_Move_Flags{};
inline float Zoom_Factor = 1.0f;
inline std::array<float, 2> Centre_Offset{};
inline float Surface_Azimuth = 0.0f;
inline float Surface_Tilt = 22.5f;
inline Vec3i Hovered_HKL{};
inline Vec3i Selected_HKL{};
inline std::array<float, 4> View_Limits{};  // x min, x max, y min, y max

// ---- Plane window of one node ----
inline constexpr int Max_Section_Points = 1000;
inline constexpr int Section_Grid_Size = 50;
// The measured points in the slab through the node: two in-slab coordinates and the value.
struct Section_Points_Type {
    std::array<float, Max_Section_Points> x{}, y{}, value{};
};
inline Section_Points_Type Section_Points;
inline int Section_Count = 0;
inline std::array<float, Section_Grid_Size * Section_Grid_Size> Section_Grid{};

// ---- Dynamic cell change (dialog 115) ----
struct Dynamic_Cell_Type {
    std::array<float, 6> value{5, 5, 5, 90, 90, 90};
    std::array<float, 6> base{5, 5, 5, 90, 90, 90};
    std::array<float, 6> divisor{100, 100, 100, 100, 100, 100};
    std::string crystal_system;
};
inline Dynamic_Cell_Type Dynamic_Cell;
inline std::string Length_Range_Text = "100%";
inline std::string Angle_Range_Text = "100%";

// Packed colour of red, green, blue.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Every item above to its default (start of the event loop and Close).
void Reset_Program_State();

}  // namespace halvorn
