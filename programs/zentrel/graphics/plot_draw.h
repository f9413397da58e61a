#pragma once
// Drawing of Zentrel's plot window: the start screen, the 2-D plot of the loaded patterns
// into the off-screen picture, redraw and repaint with the overlays of the calculation
// mode, the highlights and the information box of the mouse read-out, the limits and the
// reflection tick band, printing and picture export.
//
// Units: the window runs from 0 to 1200 across and 0 to 800 up (WindowUnits); the plot
// frame takes 15 % to 85 % of each (PlotFrame); inside it the data units of the limits.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentrel {

// Recomputes the limits from all loaded patterns, finds the profile file shown, lays out
// the tick band, sets the x-space entries and the plot mode, and draws.
void Plot_ReMake();
// Refits the y limits to the points inside the present x range (no drawing).
void Autoscale_Y();
// The picture of the present plot mode, computed anew and shown.
void Plot_Redraw();
// The stored picture put back (and the calculation overlay drawn again).
void Plot_Repaint();
void Draw_Start_Screen();
// The 2-D plot of profiles 1..n in the limits; scale "log" plots ln(y) (0 for y <= 1).
void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax,
                  std::optional<std::string_view> scale = std::nullopt);
// The log plot of several patterns: ViewLimits keep linear y in this mode, and the frame
// runs from 0 to ln of the view's top.
void Plot_Graph2D_Log();
void Draw_Fit_Setup(float xmin, float xmax, float ymin, float ymax);
// Marks reflections of the shown profile file (1-based numbers) and generated reflections.
void Highlight_PRF_Reflections(std::span<const int> indices);
void Highlight_HKLGen_Reflections(std::span<const int> indices);
// A framed box of lines (first line lowest) of width characters next to data point (x, y).
void Draw_Info_Box(float x, float y, int width, const std::vector<std::string>& lines);

// A text size n (thousandths) is n/1000 of the window wide and 2n/1000 high.
float Char_Width_From_Size(int n);
float Char_Height_From_Size(int n);
// The kit's font of a preference's font, style and size (scaled); the justification of a
// position code (2 left, 4 right, else centred).
void Text_Font(int font, int style, int size, double scale = 1.0);
// The kit's style bits of a font-style code of the preferences (1 Normal ... 9 B+U).
int Font_Style_Bits(int style);
int Justify_Of(int position);
// The kit's code of a y-label position (2 "TV" ... 10 "B9"; blank for 1 "-none-").
std::string_view Y_Label_Code(int position);
// The x and the y label of a map in the preferences' colours, fonts and positions (a label
// at position 1, "-none-", is not drawn; the y label stands, turns or is stacked as its
// position code says).
void Draw_Map_Axis_Labels(std::string_view x_title, std::string_view y_title);

// Tick rows of PhaseCount phases in a band of the given height.
void Lay_Out_Tick_Rows(float band_height);

void Print_Plot();
void Export_Graphics_File();

// The plot child window made current for drawing, in window units.
void Select_Plot_Window();
// The plot units of the conversions below (x1, y1, x2, y2): every drawing of a plot gives
// those of the window it shows.
void Set_Plot_Units(float x1, float y1, float x2, float y2);
// Window (graphics) units and data units under the present plot units, both ways.
void To_Plot_Units(float gx, float gy, float& x, float& y);
void To_Graphics_Units(float x, float y, float& gx, float& gy);
// The plot frame in window units: left, bottom, right, top.
std::array<float, 4> Frame_Units();
// A 24-bit colour (red + 256 green + 65536 blue) made the kit's current one.
void Set_Colour(int rgb);
// A curve's line style (0 solid, 1 dotted, 2 and above dashed) made the kit's line type.
void Line_Type(int style);

}  // namespace zentrel
