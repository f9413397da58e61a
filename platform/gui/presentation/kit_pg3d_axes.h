#pragma once
// 3-D presentation graphics beyond the plain box: the box with a scale on the chosen axes
// only, and titles placed along an axis of the box.
#include <string_view>


namespace gui {

// The box of the 3-D plot (floor and the back vertical edge); each axis (x, y, z) gets
// tick marks when its option holds T and numbers when it holds N ("" leaves it bare).
void IPg3DAxesOption(std::string_view x_option, std::string_view y_option, std::string_view z_option);
// The ticks and numbers of one axis (1 x, 2 y, 3 z) of the box, in the current colour,
// without the box: an axis of a colour of its own after IPg3DAxesOption left it bare.
void IPg3DScale(int axis, std::string_view option);
// The title of axis 1 (x), 2 (y) or 3 (z, the vertical) at the fraction at (0 to 1) of its
// scaled edge, outside the box beyond its numbers; justified as option says (L, C, R;
// centred when none), and with V in the option written along the edge. The vertical
// axis's title without V stands above the top of its edge; a title across a sideways edge
// starts at the place and runs away from the box.
void IPg3DAxisTitle(int axis, std::string_view title, double at, std::string_view option);

}  // namespace gui
