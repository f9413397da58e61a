#pragma once
// The kit's 3-D object layer: one current object made of vertices and facets with materials,
// built with a transformation stack (every piece added is carried by the current transform),
// seen from an eye with one light, drawn through OpenGL into the selected target
// (gl_kit.h), counted, and saved as a .w3d file.
//
// Transforms: each rotation, scaling or translation acts after those already applied
// (the matrix is multiplied from the left), so "identity, rotate, scale, translate" rotates a
// piece first and moves it last. Matrices are 4 x 4 in OpenGL's column order.
//
// Camera: a perspective view with a vertical field of view of w3d_field_of_view degrees,
// the aspect of the target, looking from the eye at the aim point.
//
// The .w3d file (text, one item a line, OBJ-style):
//   # w3d 1                       first line
//   mtl <n> <r> <g> <b>           material n (colour 0..255)
//   v <x> <y> <z>                 vertex (in order, numbered from 1)
//   vn <x> <y> <z>                normal of the vertex of the same number
//   usemtl <n>                    material of the facets that follow
//   ec <r> <g> <b>                edge colour of the facets that follow
//   f <i>//<i> <j>//<j> ...       facet through vertices i, j, ... (vertex//normal numbers)
// Blank lines and other lines starting with "#" are comments.
//
// Journal lines: W3dNew, W3dVertices count=, W3dFacet count= material=, W3dMaterial,
// W3dRevolve, W3dText, W3dEye, W3dLight, W3dDraw method= vertices= facets=, W3dSave file=.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

inline constexpr float w3d_field_of_view = 15.0f;
inline constexpr int w3d_default_vertices = 1000;
inline constexpr int w3d_default_facets = 1000;

// Render methods of W3dDraw.
inline constexpr int W3dWireframe = 0;
inline constexpr int W3dHiddenLines = 1;
inline constexpr int W3dSolidUnlit = 2;
inline constexpr int W3dFlat = 3;
inline constexpr int W3dGouraud = 4;
inline constexpr int W3dPhong = 5;  // drawn as Gouraud shading (OpenGL 1.1 lights vertices)

struct W3d_Facet {
    std::vector<int> vertices;  // 0-based
    int material = 1;
    std::array<int, 3> edge{0, 0, 0};
};
struct W3d_Model {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 3>> normals;  // one per vertex
    std::vector<W3d_Facet> facets;
    std::vector<std::array<int, 4>> materials;  // n r g b
    int max_vertices = w3d_default_vertices;
    int max_facets = w3d_default_facets;
};

// A new, empty object with room for the given numbers of vertices and facets (0: the
// kit's defaults; the room grows when more is added). The third capacity is kept for the
// callers that give it. The transform becomes the identity.
void W3dNew(int max_vertices = 0, int max_facets = 0, int capacity3 = 0);
// Adds vertices (numbered on from the last one, from 1), carried by the current transform.
void W3dVertices(std::span<const float> x, std::span<const float> y, std::span<const float> z);
// Adds one facet through the given vertex numbers (1-based); a last number equal to the
// first closes it and is dropped. Its edge colour is the current drawing colour of the kit.
void W3dFacet(std::span<const int> vertices, int material);
void W3dMaterial(int material, int red, int green, int blue);
// A solid of revolution about the x axis: the profile's points (along x, radius), turned in
// the given number of segments; carried by the current transform.
void W3dRevolve(std::span<const float> along, std::span<const float> radius, int segments, int material);
// 3-D text in the font of WglTextFont (one unit high, on the x-y plane, front face +z),
// justified along x (0 left, 1 centre, 2 right); carried by the current transform.
void W3dText(std::string_view text, int justify, int material);

void W3dTransformIdentity();
void W3dTransformLoad(const std::array<float, 16>& matrix);
std::array<float, 16> W3dTransformGet();
void W3dTransformPush();
void W3dTransformPop();
// Rotation by degrees about axis 1 (x), 2 (y) or 3 (z).
void W3dRotate(int axis, float degrees);
void W3dScale(float sx, float sy, float sz);
void W3dTranslate(float dx, float dy, float dz);

void W3dEye(float ex, float ey, float ez, float ax = 0.0f, float ay = 0.0f, float az = 0.0f, float ux = 0.0f,
            float uy = 1.0f, float uz = 0.0f);
void W3dLight(float x, float y, float z);
// Clears the selected OpenGL target (colour and depth) and draws the object with the eye,
// the light and the render method (by default lit with Gouraud shading); WglSwapBuffers
// shows it.
void W3dDraw(int method = W3dGouraud);
// Counts of the current object: vertices, facets, and the room for both.
void W3dInfo(int& vertices, int& facets, int& max_vertices, int& max_facets);
// Saves the object as a .w3d file; false when it cannot be written.
bool W3dSave(std::string_view filename);

// The current object, as built.
const W3d_Model& w3d_model();
// Reads a .w3d file; false (and the line of the fault in error_line) when it is not one.
bool read_w3d(const std::string& filename, W3d_Model& out, int* error_line = nullptr);

}  // namespace gui
