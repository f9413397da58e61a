#pragma once
// State of the area-detector viewer: the view switches, the numors read, the displayed
// map, the reciprocal-space grid, the panel settings and the user's UB matrix. All of
// it lives for the whole run of the program; entering the viewer resets only the view
// switches.
#include <array>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vec3_types.h"
#include "numors/numor_records.h"

namespace zentrel {

// The drawing frame last used for a pane: units, area, graph units, z range, each
// (low, high). Frame 1 the contour map, 2 the omega-scan graph, 3 the cross section.
struct Pane_Frame_Type {
    float ux1 = 0, ux2 = 1, uy1 = 0, uy2 = 1;
    float ax1 = 0, ax2 = 1, ay1 = 0, ay2 = 1;
    float gxmin = 0, gxmax = 1, gymin = 0, gymax = 1;
    float zmin = 0, zmax = 1;
};

// ---- The viewer's windows and view switches ----
struct Detector_View_State_Type {
    int ViewerWindow = 0;     // the child window "Graphics in 2D"
    int PanelPane = 0;        // the pane of the panel (dialog 165)
    int GraphicsPane = 0;     // the pane of the map and the omega scan (0: none, the bitmap is not copied)
    int ProfileWindow = -1;   // the cross-section window, -1 when closed
    int View3DWindow = -1;    // the OpenGL window of the zone, -1 when closed
    int MainView = 0;         // 0 contour map, 1 omega-scan graph
    int SecondaryView = 0;    // 0 none, 1 cross section, 2 3-D view of the zone
    int IntensityScale = 0;   // 0 linear, 1 natural logarithm, 2 square root
    int SelectMode = 0;       // 0 rectangle (zoom), 1 line (cross section)
    bool ImageShown = false;  // a map or graph is on the pane (else the start screen)
    std::array<std::string, 100> YearList{};                   // entries of the "Year" combo
    std::array<std::array<float, 2>, 50> SectionPoints{};      // (x, y) in map coordinates
    std::array<float, 50> SectionProfile{};
    std::vector<float> ScanProfile;                             // one per frame, after the intensity scale
    std::array<Pane_Frame_Type, 3> Pane_Frame{};
};
inline Detector_View_State_Type Detector_View_State;
inline int& ViewerWindow = Detector_View_State.ViewerWindow;
inline int& PanelPane = Detector_View_State.PanelPane;
inline int& GraphicsPane = Detector_View_State.GraphicsPane;
inline int& ProfileWindow = Detector_View_State.ProfileWindow;
inline int& View3DWindow = Detector_View_State.View3DWindow;
inline int& MainView = Detector_View_State.MainView;
inline int& SecondaryView = Detector_View_State.SecondaryView;
inline int& IntensityScale = Detector_View_State.IntensityScale;
inline int& SelectMode = Detector_View_State.SelectMode;
inline bool& ImageShown = Detector_View_State.ImageShown;
inline std::array<std::string, 100>& YearList = Detector_View_State.YearList;
inline std::array<std::array<float, 2>, 50>& SectionPoints = Detector_View_State.SectionPoints;
inline std::array<float, 50>& SectionProfile = Detector_View_State.SectionProfile;
inline std::vector<float>& ScanProfile = Detector_View_State.ScanProfile;
inline std::array<Pane_Frame_Type, 3>& Pane_Frame = Detector_View_State.Pane_Frame;

// ---- Panel settings ----
inline bool Use_Instrument_File = false;
inline bool Detector_Known = false;
inline std::string Viewer_Instrument;  // 12 characters
inline bool Reciprocal_Mode = false;
inline bool Projection_Mode = false;
inline bool View_H = false, View_K = false, View_L = true;

// ---- The map shown: Z(column, row) stored from 0 ----
struct Detector_Map_Type {
    int nx = 0, ny = 0;  // detector pixels across and down
    int npix = 0;        // cells of the map
    odx::Matrix<float> Z;
    std::vector<float> X, Y;  // column and row coordinates
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
inline Detector_Map_Type Detector_Map;

// ---- The numors read ----
struct Viewer_Numor_List_Type {
    std::vector<odx::SXTAL_Numor_Type> Numors;
    int First_Numor = 0, Last_Numor = 0;
    int N_Numors = 0;
    int Current_Numor = 0;
    int Current_Index = 0;  // 1..N_Numors, 0 when the current numor is not in the list
    int Current_Frame = 0;
    int N_Frames = 0;
    bool Numors_Loaded = false;
};
inline Viewer_Numor_List_Type Viewer_Numor_List;

// The current numor record, or null when Current_Index does not name one.
const odx::SXTAL_Numor_Type* Current_Numor_Record();

// ---- Reciprocal-space grid: Values(h, k, l) from 0 ----
struct RecSpace_Grid_Type {
    odx::Vec3 Minimum{}, Maximum{}, Step{};
    int NH = 0, NK = 0, NL = 0;
    std::vector<float> H, K, L;
    std::vector<float> Values;  // h fastest, then k, then l
    bool built = false;
    float& at(int h, int k, int l) {  // indices from 1
        return Values[(static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(NK) + static_cast<std::size_t>(k - 1)) *
                          static_cast<std::size_t>(NH) +
                      static_cast<std::size_t>(h - 1)];
    }
};
inline RecSpace_Grid_Type RecSpace_Grid;

// ---- UB matrix typed by the user (row i, column j) ----
inline odx::Mat3 User_UB{};
inline bool User_UB_Set = false;

// Counts of a numor: pixel p (from 1) of frame f (from 1), 0 outside the data.
float Numor_Count(const odx::SXTAL_Numor_Type& n, int p, int f);

// Rounding to the nearest integer, halves away from zero.
int Nearest(float x);

}  // namespace zentrel
