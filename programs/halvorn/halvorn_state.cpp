/*
 * Puts the view state, the point and node lists and the colour tables of the visualiser back to
 * their defaults. Event_Loop calls it before the first message, and close_command calls it when a
 * file is closed. It assigns variables and nothing more: it draws nothing, sets no menu or toolbar
 * state and frees no window resource, so the caller has to do that around the call.
 */
#include "halvorn/halvorn_state.h"

namespace halvorn {

void Reset_Program_State() {
    auto& in = Visualiser_Input;
    in.Title.clear();
    in.Laue_Symbol.clear();
    in.Radiation.clear();
    in.Atoms = odx::Atom_List_Type{};
    in.Reflections = odx::Reflection_List_Type{};
    in.Cell_Count = 0;
    Lattice_Nodes = odx::Reflection_List_Type{};
    for (auto& c : Cell_Bases) c = Cell_Basis{};
    for (auto& c : Shown_Cell_Bases) c = Cell_Basis{};
    in.Geometry_Code = -1;
    in.Wavelength = 0.0f;
    in.Detector_Distance = 0.0f;
    // Must not be zero: Fit_View_Scale divides by it for the electron-diffraction view.
    in.D_Min = 1.0f;
    in.D_Max = 50.0f;
    Zoom_Factor = 1.0f;
    Node_Coords.clear();
    Point_Coords.clear();
    Point_Indices.clear();
    Point_Inside.clear();
    in.Observed_Points.clear();
    in.Angle_Sets.clear();
    in.Box_Limits = {};
    in.Measured_Count = 0;
    Point_Count = 0;

    Cell_Move_Flags = {true, true, true};
    Cell_Plot_Flags = {false, false, false};
    Plane_Mode = View3D_Mode = false;
    in.ED_Loaded = in.Angles_Loaded = false;
    Cells_Dialog_Open = ED_Dialog_Open = false;
    Show_Absences = Show_Observed = Show_Resolution_Circles = Show_Reciprocal_Cell = false;
    Drag_State.active = false;
    Mouse_Mode = Mouse_Mode_Type{};

    Cart_To_Hkl = Shown_Orientation = Lattice_Orientation = Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // One, not zero, because the translate drag in Mouse_Move_Handler divides by this scale.
    Drawing_Scale = 1.0f;
    Centre_Offset = {0.0f, 0.0f};
    Spot_Size = 0.0f;
    View_Axis = 0;
    Layer_Index = {0, 0, 0};
    Index_Range = {};
    Plane_Basis = {};
    Zone_Plane = odx::Lattice_Plane_Record{};
    Surface_Azimuth = 0.0f;
    Surface_Tilt = 22.5f;
    Intensity_Mode = 0;
    // Forgets the handle without freeing the bitmap, so the caller destroys the bitmap first, as
    // close_command does.
    View3D_Bitmap = 0;

    // Packed as red + 256 green + 65536 blue: this red is 255, and the absence colour below is 255
    // + 65536 * 255 = 16711935.
    Net_Colour = rgb(255, 0, 0);
    Node_Colour = rgb(255, 255, 255);
    Absence_Colour = rgb(255, 0, 255);
    static constexpr int circle_colours[10][3] = {{0, 0, 255},   {0, 128, 255}, {0, 255, 255}, {128, 255, 128},
                                                  {0, 255, 64},  {255, 128, 0}, {255, 0, 0},   {255, 255, 0},
                                                  {0, 0, 0},     {255, 255, 255}};
    Circle_Count = 0;
    for (int k = 0; k < 10; ++k) {
        Resolution_Circles[k] = {rgb(circle_colours[k][0], circle_colours[k][1], circle_colours[k][2]), -1.0f};
        // The dialog's copy starts equal to the live table.
        Circles_Dialog_Copy[k] = Resolution_Circles[k];
    }
    static constexpr int levels[20][3] = {
        {0, 255, 0},    {0, 0, 251},    {23, 23, 255},  {62, 62, 255},  {31, 131, 184}, {78, 176, 214}, {128, 128, 255},
        {3, 222, 222},  {103, 254, 213}, {10, 245, 169}, {10, 245, 128}, {16, 248, 33},  {135, 222, 18}, {199, 247, 53},
        {234, 234, 0},  {255, 255, 0},  {255, 62, 62},  {255, 60, 60},  {255, 0, 0},    {223, 0, 0}};
    for (int k = 0; k < 20; ++k) Level_Colours[k] = rgb(levels[k][0], levels[k][1], levels[k][2]);
    Cell_Colours = {{{rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 255, 0)},
                     {rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255)},
                     {rgb(0, 0, 191), rgb(0, 0, 251), rgb(3, 222, 222)}}};
    for (auto& r : Cell_Ranges) r = {-3, 3, -3, 3, -3, 3};
}

}  // namespace halvorn
