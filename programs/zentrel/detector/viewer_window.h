#pragma once
// The windows of the area-detector viewer: its child window "Graphics in 2D" with the
// side panel (dialog 165) beside the graphics pane, the toolbar, the status read-out,
// the cross-section window and the OpenGL view of a zone; the mode's message loop.
#include <functional>

#include "detector/detector_state.h"
#include "gui/kit.h"

namespace zentrel {

inline constexpr int Viewer_Panel = 165, Viewer_Progress = 166, Viewer_UB_Dialog = 181, Viewer_Toolbar = 30107;
// The root window's preferences dialog, opened by the panel's "Preferences" button (set by
// the root window, which the viewer stands below).
inline std::function<void()> Viewer_Preferences;

// Runs the viewer until its window is closed; the main window is then emptied.
void Detector_2D_Mode();

// The numor information of the panel for the current numor; the geometry of the numor
// made current for the grid and the read-out.
void Show_Numor_Info();
// The frame buttons' states, the frame field and, in detector space, the frame's angles.
void Show_Frame_State();
// The states of the numor buttons (first 2023, previous 2017, next 2019, last 2021)
// after a step with previous or next (the button given).
void Show_Numor_Step_State(int button);
// "Read UB-matrix": the dialog of the matrix typed or pasted, one row a line.
void Read_UB_Matrix_Dialog();

// The start screen of the graphics pane.
void Draw_Viewer_Start_Screen();
// Draws the cross section or the omega scan (as MainView says) into the selected output.
void Draw_Profile_Graph();
// The surface of the zoom zone in the 3-D view window.
void Show_Zone_3D();
// A mouse message of the zone's 3-D view: a drag with the left button turns it, the wheel
// moves the eye nearer or farther; false for a message of another window or kind.
bool Zone_3D_Mouse(int type, const gui::Win_Message& message);

}  // namespace zentrel
