#pragma once
// The viewer's toolbar commands with their check marks, the redraw of the current view
// and the zone that a mouse drag selects.
#include <array>
#include <functional>
#include <map>

#include "detector/detector_state.h"

#include "zentrel_ids.h"

namespace zentrel {

inline constexpr int Cmd_Cross_Section = zentrel_ids::cmd_section, Cmd_3D = zentrel_ids::cmd_3d, Cmd_Linear = zentrel_ids::cmd_lin, Cmd_Root = zentrel_ids::cmd_sqrt,
                     Cmd_Log = zentrel_ids::cmd_log, Cmd_Rectangle = zentrel_ids::cmd_rect, Cmd_Line = zentrel_ids::cmd_line, Cmd_Contour = zentrel_ids::cmd_contour,
                     Cmd_Omega_Scan = zentrel_ids::cmd_omega;
// Check marks of the toolbar commands.
inline std::map<int, bool> Toolbar_Checked;
// After a read without error: contour map, linear scale, rectangle selection.
void Reset_Toolbar_Checks();

// The drawing of the profile graph and of the 3-D view in their side windows
// (ProfileWindow, View3DWindow of Detector_View_State), filled by the windowed program.
inline std::function<void()> Draw_Profile_Graph_Hook, Show_Zone_3D_Hook;
// The graphics pane selected again in the map's frame (pane frame 1): its area, graph
// units and z range, filled by the windowed program.
inline std::function<void()> Restore_Map_Frame_Hook;
// The panel's part of "Contour Plot" and "Omega Scan" (frame buttons, frame field, numor
// information), done before the view is redrawn.
inline std::function<void(int command)> Toolbar_Panel_Hook;

// Acts on a toolbar command; returns true when the view was redrawn.
bool Viewer_Toolbar_Command(int command);
// Redraws the main view and the open side window.
void Redraw_Current_View();

// Zone after a drag from (x0, y0) to (x, y): a click (|x - x0| <= 0.02) keeps the last
// drawing; otherwise cut across at the last drawing and up and down at the whole map.
std::array<float, 4> Drag_Zone(float x0, float y0, float x, float y);

}  // namespace zentrel
