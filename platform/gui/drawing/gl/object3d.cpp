/*
 * Keeps one current 3-D object with its transform, camera and light, and turns calls into
 * geometry, pictures and files. Points are carried by the transform at the moment they are added,
 * so the stored coordinates are final and a later change of transform touches only later pieces.
 * Facets refer to vertices by index, so the vertices must be there first. Drawing and saving read
 * the stored object, work out missing normals from the facets where they need them, and change
 * nothing in it. read_w3d works apart from the current object, on a model of the caller's.
 */
#include "gui/drawing/gl/object3d.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/gl_state.h"
#include "gui/drawing/gl/outline_text.h"
#include "gui/drawing/gl/text_font_state.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_base.h"

namespace gui {

namespace {

using detail::Call;
using Mat4 = std::array<float, 16>;  // column order
using Vec3 = std::array<float, 3>;

// In column order the diagonal sits at 0, 5, 10 and 15, and a translation at 12, 13 and 14.
constexpr Mat4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The state behind the W3d calls. W3dNew resets the object, the transform and its stack, but
// leaves eye, aim, up and light as they were last set.
struct Layer {
    W3d_Model object;
    int capacity3 = 0;
    Mat4 transform = identity;
    std::vector<Mat4> stack;
    // The default eye is 10 units from the aim point; at a 15 degree field of view that shows
    // about 2 * 10 * tan(7.5 degrees) = 2.6 units of height there.
    Vec3 eye{0.0f, 0.0f, 10.0f}, aim{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    Vec3 light{0.0f, 10.0f, 10.0f};
};

Layer& layer() {
    static Layer l;
    return l;
}

// a * b
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            // Element (row, k) of a is a[k * 4 + row] and element (k, c) of b is b[c * 4 + k];
            // swapping the two patterns would give the product of the transposes.
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// The new matrix goes on the left, so it acts on the result of the earlier ones: scale by 2, then
// translate by 1, takes x = 3 to 6 and then to 7, not to 8.
void apply_left(const Mat4& m) { layer().transform = multiply(m, layer().transform); }

// The point's fourth coordinate is taken as 1 and the matrix's bottom row is not read, so a
// perspective row in a loaded matrix has no effect on the vertices.
Vec3 carry_point(const Mat4& m, const Vec3& p) {
    Vec3 r;
    for (int row = 0; row < 3; ++row) r[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return r;
}

// A zero vector comes back as zero instead of being divided into NaNs; the rest of the code reads
// a zero normal as "none".
Vec3 normalised(Vec3 v) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0.0f)
        for (float& x : v) x /= n;
    return v;
}

// Normals go with the cofactors of the linear part (its inverse transposed, up to scale).
Vec3 carry_normal(const Mat4& m, const Vec3& n) {
    auto e = [&](int r, int c) { return m[c * 4 + r]; };
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the indices cyclically builds the cofactor's sign in, so no (-1)^(r+c) is
            // needed. Scaling x by 2 gives cofactors 1, 2, 2 on the diagonal and takes the normal
            // (1, 1, 0) to the direction (1, 2, 0), still square to the stretched surface. Nothing
            // is divided by the determinant, so a flattening matrix is no special case, and a
            // mirroring one flips the normal just as it flips the facet's winding.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = e(r1, c1) * e(r2, c2) - e(r1, c2) * e(r2, c1);
        }
    Vec3 out;
    for (int r = 0; r < 3; ++r) out[r] = cof[r][0] * n[0] + cof[r][1] * n[1] + cof[r][2] * n[2];
    return normalised(out);
}

// Raises the reported room by doubling, so 2500 vertices against a room of 1000 give 4000. Both
// maxima must be above zero or the loops would not end; W3dNew keeps this by ignoring values that
// are not positive. The vectors themselves grow on their own.
void make_room(W3d_Model& o, std::size_t vertices, std::size_t facets) {
    while (static_cast<std::size_t>(o.max_vertices) < vertices) o.max_vertices *= 2;
    while (static_cast<std::size_t>(o.max_facets) < facets) o.max_facets *= 2;
}

// Appends to vertices and normals together, which keeps the two lists the same length. A zero
// normal is stored as zero, marking it for vertex_normals to fill in. The result is the 0-based
// index that facets store; callers call make_room beforehand.
int add_vertex(const Vec3& p, const Vec3& n) {
    Layer& l = layer();
    l.object.vertices.push_back(carry_point(l.transform, p));
    const bool has_normal = n[0] != 0.0f || n[1] != 0.0f || n[2] != 0.0f;
    l.object.normals.push_back(has_normal ? carry_normal(l.transform, n) : Vec3{0.0f, 0.0f, 0.0f});
    return static_cast<int>(l.object.vertices.size()) - 1;
}

// Unpacks red, green and blue from bits 16, 8 and 0, so 0xFF8000 gives 255, 128, 0. With no target
// surface the colour is black.
std::array<int, 3> drawing_colour() {
    const Surface* s = detail::target();
    const std::uint32_t c = s ? s->g.colour : 0u;
    return {static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255)};
}

// Takes 0-based indices that the caller has checked. The edge colour is copied now, so a later
// change of the drawing colour leaves this facet as it is.
void add_facet(std::vector<int> v, int material) {
    W3d_Model& o = layer().object;
    make_room(o, o.vertices.size(), o.facets.size() + 1);
    o.facets.push_back({std::move(v), material, drawing_colour()});
}

// Newell's normal of a facet.
Vec3 facet_normal(const W3d_Model& o, const W3d_Facet& f) {
    Vec3 n{0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        const Vec3& a = o.vertices[f.vertices[i]];
        // The modulus brings in the closing edge from the last vertex to the first. Since all
        // edges add to the sum, three corners in a line or a slightly bent facet still give a
        // usable normal. Corners (0,0,0), (1,0,0), (0,1,0) sum to (0,0,1): counter-clockwise order
        // faces the viewer.
        const Vec3& b = o.vertices[f.vertices[(i + 1) % f.vertices.size()]];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return normalised(n);
}

// Vertex normals: the given ones, else the mean of the normals of the facets through it.
std::vector<Vec3> vertex_normals(const W3d_Model& o) {
    std::vector<Vec3> n = o.normals;
    // Guards the indexing below for a model that holds fewer normals than vertices.
    n.resize(o.vertices.size(), Vec3{0.0f, 0.0f, 0.0f});
    std::vector<Vec3> sum(o.vertices.size(), Vec3{0.0f, 0.0f, 0.0f});
    for (const W3d_Facet& f : o.facets) {
        // The facet normal has unit length, so a large facet and a small one weigh the same in the
        // mean.
        const Vec3 fn = facet_normal(o, f);
        for (int v : f.vertices)
            for (int k = 0; k < 3; ++k) sum[v][k] += fn[k];
    }
    // Only exact zeros are replaced, so normals given with the vertices, such as those of text,
    // win. A vertex that no facet uses keeps a zero normal.
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i][0] == 0.0f && n[i][1] == 0.0f && n[i][2] == 0.0f) n[i] = normalised(sum[i]);
    return n;
}

// A facet may name a material that was not defined; it is then drawn light grey.
std::array<int, 3> material_colour(const W3d_Model& o, int material) {
    for (const auto& m : o.materials)
        if (m[0] == material) return {m[1], m[2], m[3]};
    return {192, 192, 192};
}

void colour(const std::array<int, 3>& c) { glColor3ub(static_cast<GLubyte>(c[0]), static_cast<GLubyte>(c[1]), static_cast<GLubyte>(c[2])); }

void facets_as_lines(const W3d_Model& o) {
    for (const W3d_Facet& f : o.facets) {
        colour(f.edge);
        glBegin(GL_LINE_LOOP);
        for (int v : f.vertices) glVertex3fv(o.vertices[v].data());
        glEnd();
    }
}

// A non-null fill overrides the materials, as the hidden-line method needs. Normals are read only
// from W3dGouraud upwards, so the list may be empty for lower methods.
void facets_as_faces(const W3d_Model& o, int method, const std::vector<Vec3>& normals, const std::array<int, 3>* fill) {
    for (const W3d_Facet& f : o.facets) {
        colour(fill ? *fill : material_colour(o, f.material));
        // OpenGL fills a GL_POLYGON correctly only when it is convex, which facets of more than
        // three corners therefore have to be.
        glBegin(f.vertices.size() == 3 ? GL_TRIANGLES : GL_POLYGON);
        // One normal set before the first vertex stays current for the whole facet, which gives it
        // a single shade.
        if (method == W3dFlat) glNormal3fv(facet_normal(o, f).data());
        for (int v : f.vertices) {
            if (method >= W3dGouraud) glNormal3fv(normals[v].data());
            glVertex3fv(o.vertices[v].data());
        }
        glEnd();
    }
}

// to_chars writes the shortest digits that read back as the same float and uses a point in every
// locale. It adds no terminating zero, hence the append by range.
void append_number(std::string& s, float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

}  // namespace

void W3dNew(int max_vertices, int max_facets, int capacity3) {
    Call c("W3dNew");
    c.i("vertices", max_vertices).i("facets", max_facets).i("capacity3", capacity3);
    Layer& l = layer();
    l.object = W3d_Model{};
    // Zero or a negative number keeps the default room, which make_room depends on.
    if (max_vertices > 0) l.object.max_vertices = max_vertices;
    if (max_facets > 0) l.object.max_facets = max_facets;
    l.capacity3 = capacity3;
    l.transform = identity;
    l.stack.clear();
    c.done();
}

void W3dVertices(std::span<const float> x, std::span<const float> y, std::span<const float> z) {
    Call c("W3dVertices");
    // The shortest of the three lists decides; surplus coordinates are ignored.
    const std::size_t n = std::min({x.size(), y.size(), z.size()});
    c.i("count", static_cast<int>(n));
    W3d_Model& o = layer().object;
    make_room(o, o.vertices.size() + n, o.facets.size());
    for (std::size_t i = 0; i < n; ++i) add_vertex({x[i], y[i], z[i]}, {0.0f, 0.0f, 0.0f});
    c.done();
}

void W3dFacet(std::span<const int> vertices, int material) {
    Call c("W3dFacet");
    std::vector<int> v(vertices.begin(), vertices.end());
    if (v.size() > 1 && v.front() == v.back()) v.pop_back();
    c.i("count", static_cast<int>(v.size())).i("material", material);
    const int n = static_cast<int>(layer().object.vertices.size());
    // Numbers are checked against the vertices present now, so a facet cannot refer to ones added
    // later. Drawing and saving index by these numbers without a further check.
    const bool in_range = std::all_of(v.begin(), v.end(), [&](int k) { return k >= 1 && k <= n; });
    if (v.size() < 3) {
        c.refuse(ErrBadValue, "a facet needs three vertices");
    } else if (!in_range) {
        c.refuse(ErrBadValue, "vertex number out of range");
    } else {
        // Callers count from 1 and the model stores from 0; W3dSave adds the 1 back.
        for (int& k : v) --k;
        add_facet(std::move(v), material);
    }
    c.done();
}

void W3dMaterial(int material, int red, int green, int blue) {
    Call c("W3dMaterial");
    c.i("material", material).i("red", red).i("green", green).i("blue", blue);
    auto& m = layer().object.materials;
    // Clamping matters because the colours are later cast to bytes, where 300 would wrap to 44.
    const std::array<int, 4> entry{material, std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)};
    // Redefining a material replaces its entry, keeping one per number, and recolours facets
    // already made, since they hold only the number.
    auto it = std::find_if(m.begin(), m.end(), [&](const auto& e) { return e[0] == material; });
    if (it == m.end()) m.push_back(entry);
    else *it = entry;
    c.done();
}

void W3dRevolve(std::span<const float> along, std::span<const float> radius, int segments, int material) {
    Call c("W3dRevolve");
    const std::size_t n = std::min(along.size(), radius.size());
    c.i("points", static_cast<int>(n)).i("segments", segments).i("material", material);
    // This must come before the sizes below: a negative segment count would turn into a huge
    // unsigned product in make_room.
    if (n < 2 || segments < 3) {
        c.refuse(ErrBadValue, "a solid of revolution needs two profile points and three segments");
        c.done();
        return;
    }
    W3d_Model& o = layer().object;
    const std::size_t first = o.vertices.size();
    make_room(o, first + n * segments, o.facets.size() + (n - 1) * segments);
    // Lays down one ring of vertices per profile point, ring i starting at first + i * segments.
    // Three points and four segments make 12 vertices and 8 four-cornered facets. The ends are not
    // capped; a profile that starts and ends at radius 0 closes itself.
    for (std::size_t i = 0; i < n; ++i)
        for (int j = 0; j < segments; ++j) {
            const double t = 2.0 * std::numbers::pi * j / segments;
            const float cy = static_cast<float>(std::cos(t)), sz = static_cast<float>(std::sin(t));
            add_vertex({along[i], radius[i] * cy, radius[i] * sz}, {0.0f, 0.0f, 0.0f});
        }
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (int j = 0; j < segments; ++j) {
            const int a = static_cast<int>(first + i * segments + j);
            // The modulus joins the last segment to the first: with four segments, j = 3 pairs
            // with vertex 0 of the ring.
            const int b = static_cast<int>(first + i * segments + (j + 1) % segments);
            // Where the profile runs towards larger x, this order makes the facet normals point
            // outwards. Neighbouring facets share vertices, so smooth shading rounds the solid,
            // profile corners included.
            add_facet({a, b, b + segments, a + segments}, material);
        }
    c.done();
}

void W3dText(std::string_view text, int justify, int material) {
    Call c("W3dText");
    c.s("text", text).i("justify", justify).i("material", material);
    const detail::Text_Font& f = detail::text_font();
    detail::Text_Mesh mesh;
    if (!detail::outline_text_mesh(f.font, f.style, f.depth, text, justify, mesh)) {
        c.refuse(ErrBadValue, "no outline font is installed");
    } else {
        W3d_Model& o = layer().object;
        make_room(o, o.vertices.size() + mesh.corners.size(), o.facets.size() + mesh.corners.size() / 3);
        // Each triangle gets three vertices of its own. Sharing them would be smaller, but a
        // vertex holds one normal, and a letter's front and side need different ones at the same
        // point.
        for (std::size_t i = 0; i + 2 < mesh.corners.size(); i += 3) {
            std::vector<int> v;
            for (int k = 0; k < 3; ++k) v.push_back(add_vertex(mesh.corners[i + k], mesh.normals[i + k]));
            add_facet(std::move(v), material);
        }
    }
    c.done();
}

void W3dTransformIdentity() { layer().transform = identity; }
void W3dTransformLoad(const std::array<float, 16>& matrix) { layer().transform = matrix; }
std::array<float, 16> W3dTransformGet() { return layer().transform; }
void W3dTransformPush() { layer().stack.push_back(layer().transform); }
void W3dTransformPop() {
    Layer& l = layer();
    // A pop without a matching push leaves the current transform unchanged.
    if (l.stack.empty()) return;
    l.transform = l.stack.back();
    l.stack.pop_back();
}

void W3dRotate(int axis, float degrees) {
    const double t = degrees * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    Mat4 r = identity;
    const int a = axis == 1 ? 1 : 0, b = axis == 3 ? 1 : 2;  // the plane turned: y-z, z-x or x-y
    // The rotation carries axis p towards axis q: y to z for axis 1, z to x for axis 2, x to y for
    // axis 3. Turning 90 degrees about axis 3 sets r[1] = 1 and r[4] = -1, so (1, 0, 0) goes to
    // (0, 1, 0).
    const int p = axis == 2 ? 2 : a, q = axis == 2 ? 0 : b;
    r[p * 4 + p] = c;
    r[q * 4 + q] = c;
    r[p * 4 + q] = s;   // column p, row q
    r[q * 4 + p] = -s;  // column q, row p
    apply_left(r);
}

// Scales about the origin, so an offset applied earlier grows too: a piece moved to x = 5 and then
// scaled by 2 ends at x = 10.
void W3dScale(float sx, float sy, float sz) {
    Mat4 m = identity;
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    apply_left(m);
}

void W3dTranslate(float dx, float dy, float dz) {
    Mat4 m = identity;
    m[12] = dx;
    m[13] = dy;
    m[14] = dz;
    apply_left(m);
}

void W3dEye(float ex, float ey, float ez, float ax, float ay, float az, float ux, float uy, float uz) {
    Call c("W3dEye");
    c.r("x", ex).r("y", ey).r("z", ez).r("aim_x", ax).r("aim_y", ay).r("aim_z", az);
    Layer& l = layer();
    // The camera is only stored; it shows at the next W3dDraw.
    l.eye = {ex, ey, ez};
    l.aim = {ax, ay, az};
    l.up = {ux, uy, uz};
    c.done();
}

void W3dLight(float x, float y, float z) {
    Call c("W3dLight");
    c.r("x", x).r("y", y).r("z", z);
    layer().light = {x, y, z};
    c.done();
}

void W3dDraw(int method) {
    Call c("W3dDraw");
    const Layer& l = layer();
    const W3d_Model& o = l.object;
    c.i("method", method).i("vertices", static_cast<int>(o.vertices.size())).i("facets", static_cast<int>(o.facets.size()));
    int w = 0, h = 0;
    // The size gives the aspect and the viewport, so this check comes before the first OpenGL call
    // and a refusal leaves OpenGL's state alone.
    if (!detail::gl_current_size(w, h)) {
        c.refuse(ErrBadValue, "no OpenGL target selected");
        c.done();
        return;
    }
    // Saves the caller's settings, which the code below changes freely. The matrices are not among
    // the attributes, so each of the two stacks is pushed by itself.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double dx = l.eye[0] - l.aim[0], dy = l.eye[1] - l.aim[1], dz = l.eye[2] - l.aim[2];
    // The lower limit keeps the near plane above zero when the eye lies on the aim point, as
    // gluPerspective requires.
    const double distance = std::max(1e-6, std::sqrt(dx * dx + dy * dy + dz * dz));
    // The clipping planes follow the viewing distance: from 10 units away they lie at 0.1 and
    // 1000. Parts of the object outside that range are cut off.
    gluPerspective(w3d_field_of_view, static_cast<double>(w) / h, distance / 100.0, distance * 100.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(l.eye[0], l.eye[1], l.eye[2], l.aim[0], l.aim[1], l.aim[2], l.up[0], l.up[1], l.up[2]);
    glViewport(0, 0, w, h);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLfloat position[] = {l.light[0], l.light[1], l.light[2], 1.0f};
    const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1.0f}, diffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    // OpenGL carries the position by the model-view matrix current at this call, so it has to
    // follow gluLookAt for the light to stay fixed in the object's space. The fourth component 1
    // makes it a point, not a direction.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // Back sides are lit with the normal reversed, so a facet wound the other way or an open solid
    // seen from inside is not left dark.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_NORMALIZE);
    // Chosen before GL_COLOR_MATERIAL is enabled below, so that from then on glColor sets the
    // ambient and diffuse material.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const std::vector<Vec3> normals = method >= W3dGouraud ? vertex_normals(o) : std::vector<Vec3>{};
    if (method == W3dWireframe) {
        glDisable(GL_LIGHTING);
        facets_as_lines(o);
    } else if (method == W3dHiddenLines) {
        glDisable(GL_LIGHTING);
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        // The facets are filled in the clear colour, so they hide what lies behind without being
        // seen. Adding 0.5 rounds to the nearest level: 0.5 * 255 becomes 128, not 127.
        const std::array<int, 3> background{static_cast<int>(clear[0] * 255 + 0.5f), static_cast<int>(clear[1] * 255 + 0.5f),
                                            static_cast<int>(clear[2] * 255 + 0.5f)};
        // Pushes the fills slightly away from the eye, so that the edges drawn afterwards at the
        // same depth are not broken up by them.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
        // Passing W3dSolidUnlit keeps facets_as_faces from reading normals, which is an empty list
        // for this method.
        facets_as_faces(o, W3dSolidUnlit, normals, &background);
        glDisable(GL_POLYGON_OFFSET_FILL);
        facets_as_lines(o);
    } else if (method == W3dSolidUnlit) {
        glDisable(GL_LIGHTING);
        facets_as_faces(o, method, normals, nullptr);
    } else {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        // W3dPhong and W3dGouraud both take the smooth branch.
        glShadeModel(method == W3dFlat ? GL_FLAT : GL_SMOOTH);
        facets_as_faces(o, method, normals, nullptr);
    }
    // A pop acts on the stack of the current matrix mode, so the mode is chosen before each one.
    // glPopAttrib comes last and also restores the caller's matrix mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    c.done();
}

void W3dInfo(int& vertices, int& facets, int& max_vertices, int& max_facets) {
    const W3d_Model& o = layer().object;
    vertices = static_cast<int>(o.vertices.size());
    facets = static_cast<int>(o.facets.size());
    max_vertices = o.max_vertices;
    max_facets = o.max_facets;
}

// Refers to the live object, so its contents change with later W3d calls; copy it to keep a
// snapshot.
const W3d_Model& w3d_model() { return layer().object; }

bool W3dSave(std::string_view filename) {
    Call c("W3dSave");
    c.s("file", filename);
    const W3d_Model& o = layer().object;
    // Worked-out normals are written like given ones, so after reading the file back they count as
    // given.
    const std::vector<Vec3> normals = vertex_normals(o);
    std::string text = "# w3d 1\n";
    for (const auto& m : o.materials)
        text += "mtl " + std::to_string(m[0]) + " " + std::to_string(m[1]) + " " + std::to_string(m[2]) + " " +
                std::to_string(m[3]) + "\n";
    auto triple = [&](const char* tag, const Vec3& v) {
        text += tag;
        for (float x : v) {
            text += ' ';
            append_number(text, x);
        }
        text += '\n';
    };
    for (const Vec3& v : o.vertices) triple("v", v);
    for (const Vec3& n : normals) triple("vn", n);
    int material = -1;
    // No colour channel is -1, so the first facet writes its edge colour; later ones write it only
    // on a change.
    std::array<int, 3> edge{-1, -1, -1};
    for (const W3d_Facet& f : o.facets) {
        if (f.material != material) text += "usemtl " + std::to_string(material = f.material) + "\n";
        if (f.edge != edge) {
            edge = f.edge;
            text += "ec " + std::to_string(edge[0]) + " " + std::to_string(edge[1]) + " " + std::to_string(edge[2]) + "\n";
        }
        text += "f";
        for (int v : f.vertices) text += " " + std::to_string(v + 1) + "//" + std::to_string(v + 1);
        text += "\n";
    }
    // Binary mode keeps the line ends the same on each platform.
    std::ofstream out{std::string(filename), std::ios::binary};
    out << text;
    // Closing before the test flushes the buffer, so a disk that fills up at the last moment still
    // counts as a failure.
    out.close();
    const bool ok = static_cast<bool>(out);
    if (!ok) c.refuse(ErrFile, "cannot write " + std::string(filename));
    c.done();
    return ok;
}

// Fills out as it reads, so after a failure it holds the part before the fault. The reported line
// is 0 when the file cannot be opened or is empty.
bool read_w3d(const std::string& filename, W3d_Model& out, int* error_line) {
    out = W3d_Model{};
    std::ifstream in(filename);
    std::string line;
    int number = 0, material = 1;
    std::array<int, 3> edge{0, 0, 0};
    auto fail = [&]() {
        if (error_line) *error_line = number;
        return false;
    };
    if (!in) return fail();
    while (std::getline(in, line)) {
        ++number;
        // Only the start of the first line is compared; the number after it is not checked.
        if (number == 1 && line.rfind("# w3d", 0) != 0) return fail();
        std::istringstream words(line);
        std::string tag;
        if (!(words >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn") {
            Vec3 v;
            if (!(words >> v[0] >> v[1] >> v[2])) return fail();
            (tag == "v" ? out.vertices : out.normals).push_back(v);
        } else if (tag == "mtl") {
            std::array<int, 4> m;
            if (!(words >> m[0] >> m[1] >> m[2] >> m[3])) return fail();
            out.materials.push_back(m);
        } else if (tag == "usemtl") {
            if (!(words >> material)) return fail();
        } else if (tag == "ec") {
            if (!(words >> edge[0] >> edge[1] >> edge[2])) return fail();
        } else if (tag == "f") {
            // The facet takes the material and edge colour in force at this line: material 1 and
            // black until the file sets others.
            W3d_Facet f{{}, material, edge};
            std::string corner;
            while (words >> corner) {
                int v = 0;
                // from_chars stops at the first character that is not part of the number, so
                // "5//5" gives 5 and the normal number is not read.
                const auto r = std::from_chars(corner.data(), corner.data() + corner.size(), v);
                // The range covers the vertices read so far, so a facet line must follow the
                // vertices it names.
                if (r.ec != std::errc() || v < 1 || v > static_cast<int>(out.vertices.size())) return fail();
                f.vertices.push_back(v - 1);
            }
            if (f.vertices.size() < 3) return fail();
            out.facets.push_back(std::move(f));
        } else {
            return fail();
        }
    }
    // Normals pair with vertices by position, so the counts must agree. A mismatch shows only at
    // the end and is reported at the last line.
    if (number == 0 || out.normals.size() != out.vertices.size()) return fail();
    make_room(out, out.vertices.size(), out.facets.size());
    return true;
}

}  // namespace gui
