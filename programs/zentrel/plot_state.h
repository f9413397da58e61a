#pragma once
// The state of Zentrel's plot window, shared by the drawing routines, the mouse modes and
// the commands of the root window: the plot mode and its calculation task, the mouse
// mode, the view and data limits, the band of reflection ticks, the limits of the last
// drawing, the off-screen picture, the display switches and the points picked by hand.
// The x-space and its axis titles are in xspace.h; the store of patterns and the profile
// file shown in zentrel_state.h.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

// "none", "single", "multi", "multi_log", "calculation", "graph2dcontour",
// "graph2dcontour_log", "graph3d", "graph3dsurf" (20 characters).
inline std::string Plot_Mode = "none";
// Task of the calculation mode: 0 none, 1 profile fitting, 2 peak detection,
// 3 background points, 4 generated reflection positions.
inline int Calculation_Submode = 0;
// Mouse mode of the 2-D plots: 0 normal, 1 pan, 2 excluded region, 3 offset/align,
// 4 scaling y, 5 scaling x.
inline int MoveMode = 0;

// Index of the limits in ViewLimits, DataRange and Plot_Window.
inline constexpr int Lim_Xmin = 0, Lim_Xmax = 1, Lim_Ymin = 2, Lim_Ymax = 3;
// The view the next drawing shows (xmin, xmax, ymin, ymax, data units).
inline std::array<float, 4> ViewLimits{};
// x and y ranges of all loaded data, set when the plot is remade.
inline std::array<float, 4> DataRange{};
// The limits of the last 2-D plot or contour map (x1, x2, y1, y2): the mouse converts
// positions with them.
inline std::array<float, 4> Plot_Window{};
// The plot units the conversions between graphics and data units work under: x1, y1, x2,
// y2, as last given by a drawing of the plot or by Set_Plot_Units.
inline std::array<float, 4> Plot_Units{};

// Band of reflection ticks below the observed data; its base is the zero line of the
// difference curve. TickRowTop/Bottom are offsets above TickBandBase, one per phase.
inline constexpr int Max_Tick_Rows = 16;
inline float PrfLowerLimit = 0.0f;
inline float TickBandBase = 0.0f;
inline float TickBandHeight = 0.0f;
inline int PhaseCount = 0;
inline std::array<float, Max_Tick_Rows> TickRowTop{};
inline std::array<float, Max_Tick_Rows> TickRowBottom{};

// First and last pattern of the series views.
inline std::array<int, 2> Contour_Pattern_Range{};
inline int& Series_First = Contour_Pattern_Range[0];
inline int& Series_Last = Contour_Pattern_Range[1];

// Off-screen picture of the plot (a kit bitmap, 0 while none) and the child window that
// is the plot's drawing area inside the root window.
inline int PlotBitmap = 0;
inline int Plot_Window_Handle = 0;

// Per slot (index k for slot k): the profile is drawn; it carries a calculated curve.
inline std::vector<char> ProfileShown(Max_Store_Slots + 2, 1);
// The shown profiles are the selected ones of the operations on several profiles.
inline std::vector<char>& Profile_Selected = ProfileShown;
inline std::vector<char> ProfileHasCalc(Max_Store_Slots + 2, 0);
// The same flags as the store's loaders name them.
inline std::vector<char>& Has_Calculated_Profile = ProfileHasCalc;
// What is drawn of the profile file shown.
inline bool ShowYcalc = true, ShowDifference = true, ShowBackground = false, ShowReflexions = false;
// "View target at centre": the plot draws its cross-hair while set.
inline bool TargetCross = false;

// The same variables under the names the menus and mouse modes use: the limits of the
// next drawing, the range of all data, the "Reflexions" switch of "GRAPH SHOW", the
// target cross, and whether a profile of kind "PRF" or "MONO" is loaded.
inline float& xmin = ViewLimits[Lim_Xmin];
inline float& xmax = ViewLimits[Lim_Xmax];
inline float& ymin = ViewLimits[Lim_Ymin];
inline float& ymax = ViewLimits[Lim_Ymax];
inline std::array<float, 4>& Full_Data_Range = DataRange;
inline bool& Show_Reflexions = ShowReflexions;
// The root window's name of the target cross: command 40111 toggles it under this name.
inline bool& View_Target_Centre = TargetCross;
inline bool& PRF_Loaded = ProfilePRFloaded;

// Units of the whole plot window (left, bottom, right, top) and the plot frame in
// fractions of it (left, bottom, right, top).
inline std::array<float, 4> WindowUnits{0.0f, 0.0f, 1200.0f, 800.0f};
inline std::array<float, 4> PlotFrame{0.15f, 0.15f, 0.85f, 0.85f};

// The plot window's state as one record: every drawing, mouse and menu routine reads
// and writes the variables above through it or directly (the x-space and its titles
// stand in xspace.h, the store count and the shown profile file in zentrel_state.h).
struct Tick_Rows_Type {
    std::array<float, Max_Tick_Rows>& top;
    std::array<float, Max_Tick_Rows>& bottom;
};
struct Plot_State_Type {
    std::string& PlotMode;
    int& CalcSubMode;
    int& MoveMode;
    std::string& XSpaceName;
    std::string& XTitle;
    std::string& YTitle;
    int& nperfiles;
    bool& PrfLoaded;
    int& ProfilePRFactive;
    bool& MixedVariables;
    std::array<float, 4>& ViewLimits;
    std::array<float, 4>& DataRange;
    float& PrfLowerLimit;
    float& TickBandBase;
    float& TickBandHeight;
    int& PhaseCount;
    Tick_Rows_Type TickRows;
    // Drawn_Xmin .. Drawn_Ymax: Plot_Window, the limits of the last drawing.
    float& Drawn_Xmin;
    float& Drawn_Xmax;
    float& Drawn_Ymin;
    float& Drawn_Ymax;
    int& Series_First;
    int& Series_Last;
    int& PlotBitmap;
    std::vector<char>& ProfileShown;
    std::vector<char>& ProfileHasCalc;
    bool& ShowYcalc;
    bool& ShowDifference;
    bool& ShowBackground;
    bool& ShowReflexions;
    bool& TargetCross;
    std::array<float, 4>& WindowUnits;
    std::array<float, 4>& PlotFrame;
};
inline Plot_State_Type Plot_State{Plot_Mode, Calculation_Submode, MoveMode, Present_XSpace, X_Axis_Title,
                                  Y_Axis_Title, nperfiles, ProfilePRFloaded, ProfilePRFactive, Mixed_Scat_Var,
                                  ViewLimits, DataRange, PrfLowerLimit, TickBandBase, TickBandHeight, PhaseCount,
                                  {TickRowTop, TickRowBottom}, Plot_Window[Lim_Xmin], Plot_Window[Lim_Xmax],
                                  Plot_Window[Lim_Ymin], Plot_Window[Lim_Ymax], Series_First, Series_Last,
                                  PlotBitmap, ProfileShown, ProfileHasCalc, ShowYcalc, ShowDifference,
                                  ShowBackground, ShowReflexions, TargetCross, WindowUnits, PlotFrame};

// Angles of the 3-D views, degrees.
inline float View_Rotation = 0.0f, View_Elevation = 22.0f;

// Points picked by hand: peaks (position, height, a third value) and background points.
inline constexpr int Max_Plot_Points = 300;
struct Picked_Points {
    int count = 0;
    std::array<float, Max_Plot_Points> x{}, y{}, z{};
};
inline Picked_Points Plot_Peaks;
inline Picked_Points Background_Points;
// Insert (0) and delete (1) switches of peak and background picking.
inline std::array<bool, 2> Peak_Edit_Action{};
inline std::array<bool, 2> Background_Edit_Action{};
inline bool Peaks_Detected = false, Fit_Peaks_Ready = false, Fit_Result_Shown = false;
// Profile fitting's "Clear all" leaves the fit set-up to be reset again by the next "Enable".
inline bool Fit_Reset_Pending = false;

// The set-up of the embedded peak fit: cycles, peaks, the fitted range.
struct Fit_Peak {
    std::string label;  // 10 characters
    float x = 0, y = 0;
    bool defined = false;
    float xw = 0, yw = 0;  // the point at half width
    bool width_defined = false;
    std::array<int, 4> refine{1, 1, 1, 1};
    std::array<float, 3> more{};
};
struct Plot_Fit_Picks_Type {
    int cycles = 30;
    int npeaks = 0;
    std::array<float, 2> x1y1{}, x2y2{};
    bool first_set = false, second_set = false;
    bool fit_done = false;
    // The picks as they stand have been handed to the fit set-up.
    bool handed_over = false;
    std::vector<Fit_Peak> peaks = std::vector<Fit_Peak>(Max_Plot_Points);
};
inline Plot_Fit_Picks_Type Plot_Fit_Picks;
// The same set-up as the mouse edits it: the fitting range (the two background points
// and their flags) and the fitting peaks (count and records).
using Fitting_Peak = Fit_Peak;
inline Plot_Fit_Picks_Type& Fitting_Range = Plot_Fit_Picks;
inline Plot_Fit_Picks_Type& Fitting_Peaks = Plot_Fit_Picks;

// Spectral-line cursor: on, and shown flags of K-alpha1, K-alpha2, K-beta, L-alpha1 (W).
inline bool Spectral_Lines_Enabled = false;
inline std::array<int, 4> Spectral_Line_Shown{};

inline bool Detector_2D_Used = false;
// One entry per loaded profile: 1 when it takes part in the offset/align or scaling drag.
inline std::vector<int> Selected_Profiles;

// Windows and dialogs that the main loop dispatches to.
inline int Editor_Child_Window = 41;
inline int QuickView_Window = 40;
inline bool QuickView_Open = false;
// The quick-view window's picture (a kit bitmap, 0 while none), put back with the plot's.
inline int QuickView_Bitmap = 0;
inline constexpr int Clipboard_Dialog = 128;
inline constexpr int HKLGen_Dialog = 156;
inline bool Clipboard_Dialog_Open = false;
inline bool HKLGen_Open = false;

// A generated reflection of the reflection-position generator.
struct HKLGen_Entry {
    float Position = 0.0f;
    float Height = 0.0f;
    std::string Indices_Text;  // 30 characters
};
using HKLGen_Reflection = HKLGen_Entry;
inline int HKLGen_Count = 0;
inline std::vector<HKLGen_Reflection> HKLGen_List;

}  // namespace zentrel

namespace zentrel {

// Platform tag: "LINU" on Linux ("WIND", "MACO" elsewhere).
inline std::string Op_System = "LINU";
// The contour and 3-D views of a pattern series draw through these when a series module
// has set them (the plot window itself draws the 2-D modes).
inline std::function<void()> Series_View_Redraw;

}  // namespace zentrel

namespace zentrel {

// The two lines of the start screen under the program's name.
inline std::string Prog_Subtitle_1 = "a Powder Diffraction graphic tool";  // 100 characters
inline std::string Prog_Subtitle_2 = "for Windows, Linux and MacOS";      // 100 characters

}  // namespace zentrel
