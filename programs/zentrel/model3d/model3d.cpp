// The OpenGL model of a pattern series.
#include "zentrel/model3d/model3d.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/kit.h"
#include "gui/drawing/kit_draw.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/profile_operations.h"

namespace zentrel {
namespace {

constexpr float deg = std::numbers::pi_v<float> / 180.0f;
constexpr float Label_Depth = 0.1f;  // extrusion of the 3-D text, in glyph units

// Size of the landscape: W across, D in depth, Hs in height, the floor at -H0.
struct Extent {
    float w, d, hs, h0;
};
Extent extent() {
    const Model3D_State_Type& s = Model3D_State;
    const float hs = 2.5f * s.sy;
    return {3.0f * s.sx, 2.0f * s.sz, hs, hs / 3.0f};
}

void position(float distance, float elevation, float rotation, float out[3]) {
    out[0] = distance * std::cos(elevation * deg) * std::sin(rotation * deg);
    out[1] = distance * std::sin(elevation * deg);
    out[2] = distance * std::cos(elevation * deg) * std::cos(rotation * deg);
}

// A label value as a real in a 20-character field, without its blanks.
std::string label(float v) { return odx::ftext::adjustl(rt::format("(F20.3)", v)); }

// A rod along x from -length/2 to length/2 (radius 0.005) carrying five discs of radius
// 0.025 and thickness 0.005 at the ends, the quarters and the centre: 20 profile points.
void axis_rod(float length) {
    std::array<float, 20> along{}, radius{};
    for (int c = 0; c < 5; ++c) {
        const float p = -length / 2 + c * length / 4;
        const float a[] = {p - 0.0025f, p - 0.0025f, p + 0.0025f, p + 0.0025f};
        const float r[] = {0.005f, 0.025f, 0.025f, 0.005f};
        for (int k = 0; k < 4; ++k) along[4 * c + k] = a[k], radius[4 * c + k] = r[k];
    }
    gui::W3dRevolve(along, radius, 8, 6);
}

// Flat text on the floor, face up, reading along +x with its top towards the back (or, when
// turned, from the back to the front with its top towards +x: upright to an eye at the
// front left): rotated, scaled (along the text, its thickness, its height) and moved to
// (x, y, z), where its reference point lands.
void floor_text(const std::string& text, int justify, float along, float height, float thickness, float x, float y,
                float z, bool along_depth = false) {
    gui::W3dTransformIdentity();
    gui::W3dRotate(1, -90.0f);  // face up, its top towards the back
    if (along_depth) {
        gui::W3dRotate(2, -90.0f);  // reads from the back to the front, its top towards +x
        gui::W3dScale(height, thickness, along);
    } else {
        gui::W3dScale(along, thickness, height);
    }
    gui::W3dTranslate(x, y, z);
    gui::W3dText(text, justify, 6);
}

}  // namespace

void Update_Eye_Position() {
    const Model3D_State_Type& s = Model3D_State;
    position(s.view_distance, s.view_elevation, s.view_rotation, Model3D_State.eye);
}

void Update_Light_Position() {
    const Model3D_State_Type& s = Model3D_State;
    position(s.light_distance, s.light_elevation, s.light_rotation, Model3D_State.light);
}

void Reset_Model3D_State() {
    Model3D_State = Model3D_State_Type{};
    Update_Eye_Position();
    Update_Light_Position();
}

void Smooth_Series_Grid(Series_Grid_Type& g) {
    const int nx = g.nx(), ny = g.ny();
    if (nx <= 0 || ny <= 0 || g.z.size() < static_cast<std::size_t>(nx) * ny) return;  // a short surface would be read past g.z
    for (int j = 0; j < ny; ++j) Smooth_Savitzky_Golay5(std::span<float>(g.z.data() + j * nx, nx));
    std::vector<float> column(ny);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) column[j] = g.z[i + j * nx];
        Smooth_Savitzky_Golay5(column);
        for (int j = 0; j < ny; ++j) g.z[i + j * nx] = column[j];
    }
}

float Model3D_Floor() { return -extent().h0; }

void Model3D_Vertex(const Series_Grid_Type& g, int i, int j, float& x, float& y, float& z) {
    const Extent e = extent();
    const int nx = g.nx(), ny = g.ny();
    const auto [lo, hi] = std::minmax_element(g.z.begin(), g.z.begin() + static_cast<std::ptrdiff_t>(nx) * ny);
    // A flat grid has no height range: it lies on the floor.
    const float range = *hi - *lo;
    x = nx > 1 ? -e.w / 2 + i * e.w / (nx - 1) : 0.0f;  // one column would divide by zero into a NaN vertex
    y = (range > 0 ? (g.z[i + j * nx] - *lo) * e.hs / range : 0.0f) - e.h0;  // a flat surface would divide by zero into NaN heights
    z = ny > 1 ? -e.d / 2 + j * e.d / (ny - 1) : 0.0f;  // one row would divide by zero into a NaN vertex
}

void Build_Model3D(const Series_Grid_Type& g, std::string_view x_title, int n_patterns) {
    const int nx = g.nx(), ny = g.ny();
    gui::W3dNew(3 * nx * ny, 9 * nx * ny, 30);
    if (nx < 1 || ny < 1 || g.z.size() < static_cast<std::size_t>(nx) * ny) return;  // a short surface would be read past g.z
    const Extent e = extent();
    std::vector<float> vx(nx * ny), vy(nx * ny), vz(nx * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) Model3D_Vertex(g, i, j, vx[i + j * nx], vy[i + j * nx], vz[i + j * nx]);
    gui::W3dVertices(vx, vy, vz);

    const int* m = Model3D_Material_Colour;
    gui::W3dMaterial(1, m[0], m[1], m[2]);
    gui::W3dMaterial(2, 30, 212, 192);
    gui::W3dMaterial(3, 192, 0, 0);
    gui::W3dMaterial(4, 0, 192, 0);
    gui::W3dMaterial(5, 0, 0, 192);
    gui::W3dMaterial(6, 0, 0, 0);

    const int* c = Model3D_Edge_Colour;
    gui::IGrColourRGB(c[0], c[1], c[2]);
    for (int j = 0; j < ny - 1; ++j)
        for (int i = 0; i < nx - 1; ++i) {
            const int k = 1 + i + j * nx;
            const int f[] = {k, k + 1, k + nx + 1, k + nx, k};
            gui::W3dFacet(f, 1);
        }

    // The x axis, its labels in front of it, the title in front of them.
    gui::W3dTransformIdentity();
    gui::W3dTranslate(0.0f, -e.h0, 0.55f * e.d);
    axis_rod(e.w);
    gui::WglTextFont(gui::FontSans, 0, Label_Depth);
    const float x1 = g.x.empty() ? 0.0f : g.x.front(), xn = g.x.empty() ? 0.0f : g.x.back();  // front() and back() of an empty axis are undefined
    for (int q = 0; q < 5; ++q)
        floor_text(label(q == 4 ? xn : x1 + 0.25f * q * (xn - x1)), 1, 0.05f, 0.12f, 0.08f, -e.w / 2 + q * e.w / 4,
                   -e.h0, 0.625f * e.d);
    floor_text(odx::ftext::trimmed(x_title.substr(0, std::min<std::size_t>(40, x_title.size()))), 1, 0.08f, 0.15f, 0.1f,
               0.0f, -e.h0, 0.7f * e.d);

    // The pattern axis on the left, its labels right-aligned beside it from the front (the
    // last pattern) to the back (the first), and the title outside them along the axis.
    gui::W3dTransformIdentity();
    gui::W3dRotate(2, 90.0f);
    gui::W3dTranslate(-0.55f * e.w, -e.h0, 0.0f);
    axis_rod(e.d);
    // The patterns ny, 3 ny / 4, ny / 2, ny / 4 and 1 at the ends, the quarters and the centre
    // of the axis; a grid of fewer rows than a quarter has no pattern there.
    const int index[5] = {ny, 3 * ny / 4, ny / 2, ny / 4, 1};
    for (int q = 0; q < 5; ++q) {
        const bool middle = q > 0 && q < 4;
        const int at = index[q];
        const std::string text = (middle && n_patterns < 5) || at < 1 || at > static_cast<int>(g.y.size())  // an index outside the pattern axis would read past g.y
                                     ? std::string()
                                     : label(g.y[std::size_t(at - 1)]);
        floor_text(text, 2, 0.05f, 0.12f, 0.08f, -0.56f * e.w, -e.h0, e.d / 2 - q * e.d / 4);
    }
    floor_text(odx::ftext::trimmed(g.y_title), 1, 0.08f, 0.15f, 0.1f, -0.7f * e.w, -e.h0, 0.0f, true);
    gui::W3dTransformIdentity();
}

void Select_Model3D_Window(int window) {
    gui::IGrSelect(gui::SelectWindow, window);
    gui::WglSelect(gui::GlWindow, window, gui::GlDoubleBuffer);
    glClearColor(192.0f / 255, 192.0f / 255, 192.0f / 255, 1.0f);
}

void Draw_Model3D() {
    const int* c = Model3D_Edge_Colour;
    gui::IGrColourRGB(c[0], c[1], c[2]);
    const Model3D_State_Type& s = Model3D_State;
    gui::W3dLight(s.light[0], s.light[1], s.light[2]);
    gui::W3dEye(s.eye[0], s.eye[1], s.eye[2]);
    gui::W3dDraw(s.render_method);
    gui::WglSwapBuffers();
}

void Fill_Model3D_Info() {
    int v = 0, f = 0, mv = 0, mf = 0;
    gui::W3dInfo(v, f, mv, mf);
    gui::WDialogPutInteger(Info_Vertices, v);
    gui::WDialogPutInteger(Info_Facets, f);
    gui::WDialogPutInteger(Info_Max_Vertices, mv);
    gui::WDialogPutInteger(Info_Max_Facets, mf);
}

std::string W3d_File_Name(std::string_view chosen) {
    // The dot of the file's own name: one in a folder's name leaves the folder as it is.
    const std::size_t dot = chosen.rfind('.'), slash = chosen.find_last_of("/\\");
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        return std::string(chosen.substr(0, dot + 1)) + "w3d";
    return odx::ftext::trimmed(chosen) + ".w3d";
}

bool Save_Model3D_W3d(std::string_view chosen, std::string* written) {
    const std::string name = W3d_File_Name(chosen);
    if (written) *written = name;
    return gui::W3dSave(name);
}

void Model3D_Drag(float x0, float y0, float x1, float y1, float x_range, float y_range) {
    Model3D_State_Type& s = Model3D_State;
    if (x_range != 0) s.view_rotation += (x0 - x1) * 180.0f / x_range;
    while (s.view_rotation > 180.0f) s.view_rotation -= 360.0f;
    while (s.view_rotation < -180.0f) s.view_rotation += 360.0f;
    if (y_range != 0) s.view_elevation += (y0 - y1) * 180.0f / y_range;
    if (s.view_elevation >= 90.0f) s.view_elevation = 89.9f;
    if (s.view_elevation <= -90.0f) s.view_elevation = -89.9f;
    Update_Eye_Position();
}

void Model3D_Wheel(int button_code) {
    Model3D_State_Type& s = Model3D_State;
    if (button_code == 4) s.view_distance = std::min(30.0f, s.view_distance + 1.0f);
    if (button_code == 5) s.view_distance = std::max(2.0f, s.view_distance - 1.0f);
    Update_Eye_Position();
}

void Model3D_Timer_Tick() {
    float r = Model3D_State.view_rotation + Model3D_Animation_Step;
    if (r > 180.0f) r = -180.0f + Model3D_Animation_Step;
    if (r < -180.0f) r = 180.0f + Model3D_Animation_Step;
    Model3D_State.view_rotation = r;
    Update_Eye_Position();
}

bool Model3D_Scale_Valid(float sx, float sy, float sz) {
    auto ok = [](float v) { return v >= 0.2f && v <= 5.0f; };
    return ok(sx) && ok(sy) && ok(sz);
}

}  // namespace zentrel
