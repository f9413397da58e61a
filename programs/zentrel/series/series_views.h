#pragma once
// The stacked 3-D and the 3-D surface views of a pattern series, the commands of the root
// window that show the series views (contour map, its logarithmic form, stacked 3-D,
// surface) and the mouse in them: the read-out and box zoom of the contour map, the
// turning of the 3-D views.
#include <array>
#include <string>
#include <vector>

#include "gui/kit.h"

namespace zentrel {

// The stacked view of patterns 1..nsets: pattern n a curve at depth n - 1 through its
// first m points (m the smallest point count), x limits xlo..xhi across, intensities
// ylo..yhi up, seen under the angles (degrees).
void Plot_Graph3D(int nsets, float xlo, float xhi, float ylo, float yhi, float rotation, float elevation);
// The shaded surface of Series_Grid under the angles.
void Plot_Graph3DSurf(float rotation, float elevation);

// The curves of the stacked view: for pattern n (from 1) its points (n - 1, x, y).
struct Stacked_Curve {
    std::vector<float> depth, x, y;
};
std::vector<Stacked_Curve> Stacked_Curves(int nsets);
// The parts of a curve that lie within lo <= x <= hi, each a run of points: a segment that
// crosses a limit ends there, at its intensity interpolated linearly.
std::vector<Stacked_Curve> Clip_Stacked_Curve(const Stacked_Curve& curve, float lo, float hi);

// Commands 40028 "Graph 3D", 40125 "Graph 3D Surface", 40031 "Graph 2D Contour" and
// 40227 "Graph 2D Contour (Log-Scale)"; false for any other id.
bool Series_View_Command(int id);
// A mouse message of the series plot modes; false in the other modes.
bool Series_View_Mouse(int type, const gui::Win_Message& message);
void MouseMovement_graph2dcontour(int type, const gui::Win_Message& message);
void MouseMovement_graph3d(int type, const gui::Win_Message& message);
// The angle read-outs of status parts 3 and 4: " Rotation : " and " Elevation : " with the
// angle as (f8.2), trailing blanks removed.
std::array<std::string, 2> Angle_Readouts(float rotation, float elevation);
// The same read-outs as the Graph 3D commands write them on opening a view: each angle
// written into 12 characters, (f12.2).
std::array<std::string, 2> Command_Angle_Readouts(float rotation, float elevation);

// The x range of the series made again from the loaded patterns (Contour_Data_Range) and,
// in the contour and surface views, their grid over it for the patterns shown.
void Remake_Series_Range();

// The redraw of the series plot modes handed to the plot window.
void Install_Series_Views();

}  // namespace zentrel
