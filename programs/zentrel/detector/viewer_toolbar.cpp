/*
 * Turns toolbar commands into changes of the viewer's global state, redraws what that state
 * selects and computes the zone of a mouse drag. MainView chooses between map and omega scan,
 * SecondaryView the side plot, and Toolbar_Checked must stay in step with them because the side
 * plot commands toggle by their check mark. Drawing goes through hooks that may be empty, so the
 * state changes also work without a window.
 */
#include "detector/viewer_toolbar.h"

#include <cmath>

#include "detector/detector_image.h"
#include "detector/detector_map.h"
#include "detector/navigation.h"
#include "detector/profiles.h"

namespace zentrel {

// Replaces the marks only. MainView, SecondaryView, SelectMode and IntensityScale are not touched,
// so the caller has to bring them to the matching values.
void Reset_Toolbar_Checks() {
    Toolbar_Checked = {{Cmd_Contour, true},  {Cmd_Omega_Scan, false}, {Cmd_Cross_Section, false},
                       {Cmd_3D, false},      {Cmd_Linear, true},      {Cmd_Log, false},
                       {Cmd_Root, false},    {Cmd_Rectangle, true},   {Cmd_Line, false}};
}

void Redraw_Current_View() {
    if (MainView == 0) {
        Redraw_Detector_Map();
    } else if (MainView == 1) {
        Compute_Profile_Data();
        if (Draw_Profile_Graph_Hook) Draw_Profile_Graph_Hook();
        ImageShown = true;
    }
    if (SecondaryView == 1 && ProfileWindow > 0) {
        // Compute_Profile_Data chooses between cross section and omega scan by MainView, so it is
        // switched for this one call and put back before the hook runs.
        const int saved = MainView;
        MainView = 0;  // the side window shows the cross section of the map
        Compute_Profile_Data();
        MainView = saved;
        if (Draw_Profile_Graph_Hook) Draw_Profile_Graph_Hook();
        ImageShown = true;
    } else if (SecondaryView == 2 && View3DWindow > 0) {
        if (Show_Zone_3D_Hook) Show_Zone_3D_Hook();
    }
    // The pane back in the map's frame (area, graph units, z range), so that the positions
    // of the mouse in the pane convert through the map.
    if (SecondaryView == 1) {
        Get_Pane_Frame(1, {.ax1 = &PlotFrame[0], .ay1 = &PlotFrame[1], .ax2 = &PlotFrame[2], .ay2 = &PlotFrame[3]});
        if (Restore_Map_Frame_Hook) Restore_Map_Frame_Hook();
    }
}

bool Viewer_Toolbar_Command(int command) {
    auto& c = Toolbar_Checked;
    switch (command) {
        case Cmd_Cross_Section:
            if (MainView == 1) return false;
            // The check mark decides between opening and closing. Opening also selects the line
            // mode that a section needs and clears the 3-D mark, since SecondaryView holds one
            // side plot at a time.
            if (!c[Cmd_Cross_Section]) {
                SecondaryView = 1;
                c[Cmd_Cross_Section] = true;
                c[Cmd_3D] = false;
                SelectMode = 1;
                c[Cmd_Rectangle] = false;
                c[Cmd_Line] = true;
            } else {
                SecondaryView = 0;
                c[Cmd_Cross_Section] = false;
                SelectMode = 0;
                c[Cmd_Rectangle] = true;
                c[Cmd_Line] = false;
            }
            return false;
        case Cmd_3D:
            if (MainView == 1) return false;
            if (!c[Cmd_3D]) {
                SecondaryView = 2;
                c[Cmd_Cross_Section] = false;
                c[Cmd_3D] = true;
                SelectMode = 0;
                c[Cmd_Rectangle] = true;
                c[Cmd_Line] = false;
            } else {
                SecondaryView = 0;
                c[Cmd_3D] = false;
            }
            return false;
        case Cmd_Linear:
        case Cmd_Root:
        case Cmd_Log:
            IntensityScale = command == Cmd_Linear ? 0 : command == Cmd_Log ? 1 : 2;
            c[Cmd_Linear] = command == Cmd_Linear;
            c[Cmd_Log] = command == Cmd_Log;
            c[Cmd_Root] = command == Cmd_Root;
            Redraw_Current_View();
            return true;
        case Cmd_Contour:
        case Cmd_Omega_Scan: {
            const bool contour = command == Cmd_Contour;
            MainView = contour ? 0 : 1;
            c[Cmd_Contour] = contour;
            c[Cmd_Omega_Scan] = !contour;
            // A change of the main view closes the side plot and returns to the rectangle
            // selection, so no mark is left for a plot that is gone.
            SecondaryView = 0;
            c[Cmd_Cross_Section] = c[Cmd_3D] = false;
            SelectMode = 0;
            c[Cmd_Rectangle] = true;
            c[Cmd_Line] = false;
            if (contour)
                Step_Frame(3);
            else
                Viewer_Numor_List.Current_Frame = 1;
            // Runs once the view and frame are settled, so the panel can show the new values.
            if (Toolbar_Panel_Hook) Toolbar_Panel_Hook(command);
            Redraw_Current_View();
            return true;
        }
        default:
            return false;
    }
}

std::array<float, 4> Drag_Zone(float x0, float y0, float x, float y) {
    // Only the horizontal distance counts: a drag from (10, 4) to (10.01, 30) is still a click.
    if (std::fabs(x - x0) <= 0.02f) return {Drawn_Xmin, Drawn_Xmax, Drawn_Ymin, Drawn_Ymax};
    float lo = 1.0f, hi = static_cast<float>(Detector_Map.ny);
    if (Reciprocal_Mode) {
        const RecSpace_Grid_Type& g = RecSpace_Grid;
        // In reciprocal mode the vertical limits are the ends of the K or L axis, which must
        // ascend for front and back to be lowest and highest.
        const std::vector<float>& ya = View_L ? g.K : g.L;
        lo = ya.empty() ? 0.0f : ya.front();  // front() of an empty axis is undefined
        hi = ya.empty() ? 0.0f : ya.back();  // back() of an empty axis is undefined
    }
    // The inner min and max put the corners in order, so the drag may go in any direction. With a
    // drawing of 5..25 across and 32 rows, a drag from (30, 40) to (10, 2) gives 10, 25, 2, 32.
    return {std::max(Drawn_Xmin, std::min(x0, x)), std::min(Drawn_Xmax, std::max(x0, x)), std::max(lo, std::min(y0, y)),
            std::min(hi, std::max(y0, y))};
}

}  // namespace zentrel
