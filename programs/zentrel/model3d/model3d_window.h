#pragma once
// The OpenGL model window of a pattern series: a child window of 800 by 600 with its own
// menu and status bar, turned by dragging with the left button, moved nearer and further
// by the wheel, animated by a timer, with the light, view and scale dialogs, the colours,
// smoothing, the .w3d save, a hard copy and the counts of the model. It runs its own
// message loop until it is left; the plot mode it was opened from is then set again.
namespace zentrel {

inline constexpr int Model3D_Menu = 30002;
inline constexpr int Light_Dialog = 130, View_Dialog = 123, Scale_Dialog = 131, About_Dialog = 103;
inline constexpr int Model3D_Timer = 1;

// The window handle while the window is open (0 when closed).
inline int Model3D_Window = 0;

// Opens the window on Series_Grid (built by the caller) and returns when it is left.
void Model3D_Main();
// The root window's "OpenGL 3D model": the grid of the series over the x limits of the
// view and the patterns Series_First..Series_Last (linear), then the window; a grid that
// cannot be built is named in an error box and nothing else happens.
void Open_Model3D_Of_Series();

// The program name and version at the bottom right of the current picture.
void Draw_Version_Stamp();
// The read-outs and the picture of the light dialog (130) and of the view dialog (123),
// the view's angles also in parts 3 and 4 of the window's status bar.
void Draw_Light_Control();
void Draw_View_Control();

}  // namespace zentrel
