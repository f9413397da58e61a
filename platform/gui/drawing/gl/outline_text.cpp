/*
 * Turns a string into a triangle mesh of extruded letters, one em to the unit. FreeType's
 * callbacks flatten a glyph's outline into straight-edged contours and GLU's tessellator fills its
 * face; the result is cached by face and character. outline_text_mesh sets the cached glyphs along
 * a pen, shifts them for justification and emits front, back and side triangles as parallel lists
 * of corners and normals. Nothing is drawn here, so no current OpenGL context is needed.
 */
#include "gui/drawing/gl/outline_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <map>
#include <memory>

#include "gui/drawing/draw_core.h"
#include "gui/drawing/kit_draw.h"

namespace gui::detail {

namespace {

constexpr int curve_steps = 6;     // straight pieces per Bezier arc

using Point = std::array<double, 2>;

// A glyph flattened: its contours, the triangles of its face (in em), its advance, and
// on which side of a contour the ink lies.
struct Glyph {
    std::vector<std::vector<Point>> contours;
    std::vector<Point> triangles;
    double advance = 0.0;
    bool ink_on_right = true;
};

// Glyphs of each face, flattened and triangulated once.
std::map<const FT_FaceRec_*, std::map<unsigned, Glyph>>& glyph_cache() {
    // Entries are not removed, and map nodes do not move when others are added, so the Glyph
    // pointers that glyph() hands out stay valid.
    static std::map<const FT_FaceRec_*, std::map<unsigned, Glyph>> c;
    return c;
}

// ---- Outline flattening ---------------------------------------------------------------

struct Flattener {
    // Reaches the callbacks through FreeType's user pointer. They are given only the control and
    // end points, so last carries the start of the next piece.
    std::vector<std::vector<Point>>* contours;
    Point last{};
    double scale = 1.0;
};

Point to_point(const FT_Vector* v, double scale) { return {v->x * scale, v->y * scale}; }

int move_to(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->contours->emplace_back();
    f->last = to_point(to, f->scale);
    f->contours->back().push_back(f->last);
    // Zero tells FreeType to go on; another value would stop the decomposition.
    return 0;
}
int line_to(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->last = to_point(to, f->scale);
    f->contours->back().push_back(f->last);
    return 0;
}
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const Point p0 = f->last, p1 = to_point(control, f->scale), p2 = to_point(to, f->scale);
    // Starts at 1 because the arc's start is already in the contour. At the last step t is exactly
    // 1, so the final point equals p2 and a closing point can be recognised by plain comparison.
    for (int i = 1; i <= curve_steps; ++i) {
        const double t = static_cast<double>(i) / curve_steps, u = 1.0 - t;
        f->contours->back().push_back(
            {u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]});
    }
    f->last = p2;
    return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const Point p0 = f->last, p1 = to_point(c1, f->scale), p2 = to_point(c2, f->scale), p3 = to_point(to, f->scale);
    for (int i = 1; i <= curve_steps; ++i) {
        const double t = static_cast<double>(i) / curve_steps, u = 1.0 - t;
        // The four weights add up to 1; halfway along the arc they are 1/8, 3/8, 3/8 and 1/8.
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        f->contours->back().push_back(
            {a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]});
    }
    f->last = p3;
    return 0;
}

// ---- Triangulation of a glyph's face with GLU's tessellator ------------------------------

struct Tess_Output {
    std::vector<Point>* triangles;
    // Owns the points made where contours cross. GLU keeps their addresses, which must hold while
    // the vector grows, hence one allocation for each.
    std::vector<std::unique_ptr<std::array<double, 3>>> combined;
};

void GLAPIENTRY tess_begin(GLenum, void*) {}
void GLAPIENTRY tess_edge_flag(GLboolean, void*) {}  // its presence makes the output plain triangles
void GLAPIENTRY tess_vertex(void* vertex, void* data) {
    const auto* v = static_cast<const double*>(vertex);
    static_cast<Tess_Output*>(data)->triangles->push_back({v[0], v[1]});
}
void GLAPIENTRY tess_end(void*) {}
void GLAPIENTRY tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
    auto* o = static_cast<Tess_Output*>(data);
    // The neighbours and weights are ignored because a vertex here carries nothing but its
    // position.
    o->combined.push_back(std::make_unique<std::array<double, 3>>(std::array<double, 3>{coords[0], coords[1], coords[2]}));
    *out = o->combined.back()->data();
}

void triangulate(Glyph& g) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return;
    Tess_Output out{&g.triangles, {}};
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_begin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_edge_flag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_end));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_combine));
    // Overlapping strokes stay filled under this rule, while the inner contour of an "o", running
    // the opposite way, brings the count to 0 and leaves the hole open.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Fixes the plane, so GLU need not estimate it and its triangles run counter-clockwise seen
    // from +z, whichever way the font winds its contours.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    std::vector<std::array<double, 3>> points;
    std::size_t n = 0;
    for (const auto& c : g.contours) n += c.size();
    points.reserve(n);  // the tessellator keeps pointers into it
    gluTessBeginPolygon(tess, &out);
    for (const auto& c : g.contours) {
        gluTessBeginContour(tess);
        for (const Point& p : c) {
            points.push_back({p[0], p[1], 0.0});
            gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
    }
    // GLU may hold back its output until here, so points and out must outlive this call.
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (g.triangles.size() % 3 != 0) g.triangles.resize(g.triangles.size() / 3 * 3);
}

const Glyph* glyph(FT_Face face, unsigned code) {
    auto& glyphs = glyph_cache()[face];
    auto it = glyphs.find(code);
    if (it != glyphs.end()) return &it->second;
    Glyph g;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // FT_LOAD_NO_SCALE gives font units whatever pixel size the face is set to; with 2048 units
    // per em, an advance of 1024 becomes 0.5. A glyph that fails to load or has no outline is
    // cached empty with advance 0 and not tried again.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        const double scale = 1.0 / face->units_per_EM;
        g.advance = face->glyph->advance.x * scale;
        FT_Outline* o = &face->glyph->outline;
        Flattener fl{&g.contours, {}, scale};
        FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
        FT_Outline_Decompose(o, &funcs, &fl);
        for (auto& c : g.contours)  // the closing point repeats the first
            if (c.size() > 1 && c.front() == c.back()) c.pop_back();
        // Fewer than three points enclose no area. This follows the removal of the closing point,
        // which would otherwise be counted.
        std::erase_if(g.contours, [](const std::vector<Point>& c) { return c.size() < 3; });
        g.ink_on_right = FT_Outline_Get_Orientation(o) != FT_ORIENTATION_POSTSCRIPT;
        triangulate(g);
    }
    return &glyphs.emplace(code, std::move(g)).first->second;
}

}  // namespace

bool outline_text_mesh(int font, int style, float depth, std::string_view text, int justify, Text_Mesh& out) {
    out = Text_Mesh{};
    FT_Face face = draw::font_face(font, style);
    if (!face) return false;
    // Glyphs are placed first and emitted later, since justification needs the full width: a width
    // of 3 shifts centred text by -1.5 and right-justified text by -3.
    std::vector<std::pair<const Glyph*, double>> placed;
    double pen = 0.0;
    for (char32_t cp : draw::code_points(text, font == FontSymbol)) {
        const Glyph* g = glyph(face, cp);
        placed.emplace_back(g, pen);
        pen += g->advance;
    }
    out.width = static_cast<float>(pen);
    const double shift = justify == 1 ? -pen / 2 : justify == 2 ? -pen : 0.0;
    const float zb = -depth;
    auto corner = [&](double x, double y, float z, std::array<float, 3> n) {
        out.corners.push_back({static_cast<float>(x), static_cast<float>(y), z});
        out.normals.push_back(n);
    };
    for (const auto& [g, x0] : placed) {
        const double dx = x0 + shift;
        const auto& t = g->triangles;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            for (int k = 0; k < 3; ++k) corner(t[i + k][0] + dx, t[i + k][1], 0.0f, {0, 0, 1});
            if (depth > 0.0f)
                for (int k = 2; k >= 0; --k) corner(t[i + k][0] + dx, t[i + k][1], zb, {0, 0, -1});
        }
        if (depth <= 0.0f) continue;
        for (const auto& c : g->contours)
            for (std::size_t i = 0; i < c.size(); ++i) {
                const Point& a = c[i];
                const Point& b = c[(i + 1) % c.size()];
                // Travelling along +x gives (0, 1). That points out of the letter when the ink is
                // on the right; otherwise the next line flips it.
                double nx = -(b[1] - a[1]), ny = b[0] - a[0];  // left of the direction of travel
                if (!g->ink_on_right) nx = -nx, ny = -ny;
                const double len = std::hypot(nx, ny);
                // Two equal neighbouring points have no direction, and dividing by the zero length
                // would give NaN normals.
                if (len == 0.0) continue;
                const std::array<float, 3> n{static_cast<float>(nx / len), static_cast<float>(ny / len), 0.0f};
                // Two triangles join the edge's front to its back, sharing one normal, so a
                // contour of 20 distinct points adds 40 triangles and its curves are shaded in
                // flat strips.
                corner(a[0] + dx, a[1], 0.0f, n);
                corner(a[0] + dx, a[1], zb, n);
                corner(b[0] + dx, b[1], zb, n);
                corner(a[0] + dx, a[1], 0.0f, n);
                corner(b[0] + dx, b[1], zb, n);
                corner(b[0] + dx, b[1], 0.0f, n);
            }
    }
    return true;
}

}  // namespace gui::detail
