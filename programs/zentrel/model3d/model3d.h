#pragma once
// The OpenGL model of a pattern series: the regular grid of the series becomes a landscape
// of quadrilateral facets (height = intensity) with two labelled axes on its floor, built
// with the kit's 3-D object layer, seen from an eye and lit by one light placed by angles.
// The window's message loop calls these; the arithmetic of its mouse, wheel and timer is
// here as well so that it can be checked without a window.
#include <string>
#include <string_view>
#include <vector>

#include "zentrel/series/series_grid.h"

namespace zentrel {

// Render methods: 0 wireframe, 1 wireframe with hidden lines, 2 solid unlit, 3 lit flat,
// 4 lit Gouraud, 5 lit Phong.
struct Model3D_State_Type {
    int render_method = 4;
    float light_elevation = 45.0f, light_rotation = 0.0f, light_distance = 12.0f;
    float view_elevation = 22.5f, view_rotation = -45.0f, view_distance = 20.0f;
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    float eye[3]{};
    float light[3]{};
};
inline Model3D_State_Type Model3D_State;
// Degrees added to the view rotation at each animation tick (its sign the direction);
// kept from one opening of the window to the next.
inline float Model3D_Animation_Step = 4.0f;
// Colours kept for the whole run: the material of the landscape and its edge lines.
inline int Model3D_Material_Colour[3]{160, 50, 192};
inline int Model3D_Edge_Colour[3]{199, 0, 199};

// The state every opening of the window starts from (the step and colours are kept),
// with the derived eye and light.
void Reset_Model3D_State();
void Update_Eye_Position();
void Update_Light_Position();

// The model is built from the grid of a series (the window's is Series_Grid, built by
// Build_Pattern_Grid). Five-point smoothing of every pattern along x, then of every x column across the patterns.
void Smooth_Series_Grid(Series_Grid_Type& grid);

// Builds the whole model as the current object of the 3-D layer. n_patterns is the number
// of loaded patterns (below 5 the three middle labels of the pattern axis stay empty).
void Build_Model3D(const Series_Grid_Type& grid, std::string_view x_title, int n_patterns);
// Position of grid vertex (i, j) (0-based) in model space, as Build_Model3D places it.
void Model3D_Vertex(const Series_Grid_Type& grid, int i, int j, float& x, float& y, float& z);
// Floor height of the landscape (-H0).
float Model3D_Floor();

// Draws the current model with the edge colour, the light and the eye of the state into
// the OpenGL target that is selected, and shows it.
void Draw_Model3D();
// Makes a child window the OpenGL target, cleared to light grey.
void Select_Model3D_Window(int window);

// The info dialog (132): vertices, facets and the room for both of the current model, put
// into the fields of the dialog that is loaded.
inline constexpr int Info_Dialog = 132, Info_Vertices = 1246, Info_Facets = 1261, Info_Max_Vertices = 1312,
                     Info_Max_Facets = 1313;
void Fill_Model3D_Info();

// The name a model is saved under: the text after the last dot becomes "w3d", or ".w3d"
// is appended to a name without a dot.
std::string W3d_File_Name(std::string_view chosen);
// Saves the current model under W3d_File_Name(chosen); false when it cannot be written.
bool Save_Model3D_W3d(std::string_view chosen, std::string* written = nullptr);

// Mouse, wheel, timer and scale dialog.
// A drag from (x0, y0) to (x1, y1) in a graphics area of the given ranges.
void Model3D_Drag(float x0, float y0, float x1, float y1, float x_range, float y_range);
// Wheel: button code 4 moves the eye away (at most 30), 5 closer (at least 2).
void Model3D_Wheel(int button_code);
// One animation tick.
void Model3D_Timer_Tick();
// Scale factors accepted by the scale dialog: 0.2 to 5.0, both ends allowed.
bool Model3D_Scale_Valid(float sx, float sy, float sz);

}  // namespace zentrel
