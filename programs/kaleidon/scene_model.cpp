// The scene's frame: quaternions and vectors of the view, element defaults, the cell with
// its frame and axes glyph, the box and the space group.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "kaleidon/scene.h"
#include "kaleidon/scene_gl.h"
#include "math/degree_trigonometry.h"
#include "spacegroups/set_spacegroup.h"
#include "geometry3d/math3d.h"
#include "gui/drawing/gl/gl_kit.h"

namespace kaleidon {

namespace {

// One row of the defaults: a symbol without padding, a colour from 0 to 1 per channel, and a
// radius. Alpha is not stored; Element_Colour adds it as 1.
struct Element_Row {
    const char* symbol;
    float r, g, b, radius;
};
// The table is searched from top to bottom, so row order does not affect the result as long as
// symbols stay unique. Second letters must be lower case here, because the search derives the
// upper-case form from them.
constexpr Element_Row element_table[] = {
    {"H", 0.80f, 0.80f, 0.80f, 0.37f},
    {"He", 0.80f, 0.80f, 0.80f, 0.32f},
    {"Li", 0.80f, 0.20f, 0.45f, 0.90f},
    {"Be", 0.10f, 0.50f, 0.65f, 0.50f},
    {"B", 0.40f, 0.90f, 0.25f, 0.32f},
    {"C", 0.60f, 0.60f, 0.60f, 0.77f},
    {"N", 0.20f, 0.70f, 0.20f, 0.75f},
    {"O", 0.80f, 0.10f, 0.10f, 1.26f},
    {"F", 0.23f, 0.23f, 0.89f, 1.18f},
    {"Ne", 0.50f, 0.50f, 0.50f, 0.38f},
    {"Na", 0.70f, 0.70f, 0.15f, 1.21f},
    {"Mg", 0.70f, 0.00f, 0.74f, 0.86f},
    {"Al", 0.00f, 0.40f, 0.94f, 0.60f},
    {"Si", 0.50f, 0.50f, 0.24f, 1.11f},
    {"P", 0.00f, 0.56f, 0.14f, 1.06f},
    {"S", 0.90f, 0.90f, 0.05f, 1.84f},
    {"Cl", 0.05f, 0.90f, 0.10f, 1.67f},
    {"Ar", 0.50f, 0.50f, 0.50f, 0.71f},
    {"K", 0.10f, 0.70f, 0.23f, 1.52f},
    {"Ca", 0.75f, 0.10f, 0.74f, 1.20f},
    {"Sc", 0.78f, 0.98f, 0.24f, 0.95f},
    {"Ti", 0.28f, 0.38f, 0.48f, 0.74f},
    {"V", 0.68f, 0.22f, 0.11f, 0.81f},
    {"Cr", 0.18f, 0.45f, 0.87f, 0.75f},
    {"Mn", 0.68f, 0.07f, 0.68f, 0.81f},
    {"Fe", 0.62f, 0.31f, 0.01f, 0.75f},
    {"Co", 0.78f, 0.18f, 0.28f, 0.78f},
    {"Ni", 0.28f, 0.68f, 0.81f, 0.70f},
    {"Cu", 0.05f, 0.05f, 0.59f, 0.70f},
    {"Zn", 0.85f, 0.15f, 0.59f, 0.88f},
    {"Ga", 0.05f, 0.15f, 0.49f, 0.69f},
    {"Ge", 0.45f, 0.45f, 0.49f, 1.22f},
    {"As", 0.75f, 0.75f, 0.79f, 1.19f},
    {"Se", 0.95f, 0.15f, 0.59f, 1.98f},
    {"Br", 0.45f, 0.75f, 0.19f, 1.95f},
    {"Kr", 0.95f, 0.65f, 0.89f, 0.88f},
    {"Rb", 0.55f, 0.05f, 0.59f, 1.70f},
    {"Sr", 0.75f, 0.65f, 0.29f, 1.35f},
    {"Y", 0.85f, 0.65f, 0.59f, 1.09f},
    {"Zr", 0.95f, 0.15f, 0.89f, 0.86f},
    {"Nb", 0.15f, 0.35f, 0.59f, 0.82f},
    {"Mo", 0.45f, 0.55f, 0.39f, 0.78f},
    {"Tc", 0.45f, 0.15f, 0.69f, 0.72f},
    {"Ru", 0.35f, 0.95f, 0.19f, 0.76f},
    {"Rh", 0.75f, 0.15f, 0.19f, 0.74f},
    {"Pd", 0.85f, 0.15f, 0.39f, 0.90f},
    {"Ag", 0.95f, 0.15f, 0.79f, 1.08f},
    {"Cd", 0.05f, 0.15f, 0.89f, 1.09f},
    {"In", 0.05f, 0.65f, 0.79f, 0.94f},
    {"Sn", 0.05f, 0.85f, 0.49f, 1.41f},
    {"Sb", 0.25f, 0.85f, 0.79f, 1.38f},
    {"Te", 0.15f, 0.45f, 0.39f, 2.21f},
    {"I", 0.75f, 0.85f, 0.19f, 2.06f},
    {"Xe", 0.05f, 0.45f, 0.59f, 1.08f},
    {"Cs", 0.15f, 0.35f, 0.59f, 1.85f},
    {"Ba", 0.65f, 0.65f, 0.59f, 1.52f},
    {"La", 0.85f, 0.05f, 0.89f, 1.40f},
    {"Ce", 0.95f, 0.05f, 0.29f, 1.30f},
    {"Pr", 0.05f, 0.95f, 0.59f, 1.20f},
    {"Nd", 0.15f, 0.15f, 0.89f, 1.18f},
    {"Pm", 0.45f, 0.45f, 0.59f, 1.17f},
    {"Sm", 0.25f, 0.85f, 0.09f, 1.15f},
    {"Eu", 0.85f, 0.15f, 0.59f, 1.25f},
    {"Gd", 0.15f, 0.75f, 0.19f, 1.13f},
    {"Tb", 0.55f, 0.55f, 0.59f, 1.12f},
    {"Dy", 0.85f, 0.85f, 0.06f, 1.10f},
    {"Ho", 0.35f, 0.45f, 0.59f, 1.10f},
    {"Er", 0.45f, 0.75f, 0.59f, 1.08f},
    {"Tm", 0.75f, 0.15f, 0.09f, 1.07f},
    {"Yb", 0.12f, 0.65f, 0.49f, 1.15f},
    {"Lu", 0.85f, 0.85f, 0.59f, 1.05f},
    {"Hf", 0.95f, 0.35f, 0.69f, 0.85f},
    {"Ta", 0.55f, 0.15f, 0.59f, 0.83f},
    {"W", 0.75f, 0.95f, 0.79f, 0.76f},
    {"Re", 0.55f, 0.45f, 0.59f, 0.72f},
    {"Os", 0.85f, 0.95f, 0.59f, 0.70f},
    {"Ir", 0.05f, 0.05f, 0.59f, 0.76f},
    {"Pt", 0.55f, 0.05f, 0.59f, 0.82f},
    {"Au", 0.55f, 0.45f, 0.59f, 1.00f},
    {"Hg", 0.45f, 0.45f, 0.59f, 1.16f},
    {"Tl", 0.15f, 0.05f, 0.59f, 1.48f},
    {"Pb", 0.05f, 0.75f, 0.59f, 1.33f},
    {"Bi", 0.85f, 0.65f, 0.59f, 1.46f},
    {"Po", 0.35f, 0.35f, 0.59f, 1.08f},
    {"At", 0.15f, 0.65f, 0.89f, 0.76f},
    {"Rn", 0.35f, 0.35f, 0.59f, 1.20f},
};

// The row of a two-character symbol, compared exactly: "O " or "Fe" and "FE"; a shorter
// text is blank-padded.
const Element_Row* element_row(std::string_view symbol) {
    // Padding to exactly two characters means s[1] can be read below even for a one-letter or
    // empty symbol. Text after the second character is ignored.
    std::string s(symbol.substr(0, std::min<std::size_t>(2, symbol.size())));
    s.resize(2, ' ');
    for (const Element_Row& e : element_table) {
        const std::string_view name = e.symbol;
        // A one-letter symbol matches only when a blank follows, so "C" finds carbon, while "Ca"
        // and "CA" pass on to calcium and "C1" finds nothing. The first letter must be upper case
        // in either branch.
        if (name.size() == 1) {
            if (s[0] == name[0] && s[1] == ' ') return &e;
        } else if (s[0] == name[0] && (s[1] == name[1] || s[1] == name[1] - 'a' + 'A')) {
            return &e;
        }
    }
    // Callers must handle the null: Element_Colour answers it with mid grey and Element_Radius
    // with 1.
    return nullptr;
}

constexpr float rad_per_deg = 0.017453292f;

}  // namespace

// ---- Quaternions ----------------------------------------------------------------------------

Quaternion Quaternion_Product(const Quaternion& a, const Quaternion& b) {
    // Quaternions are stored with the scalar part first and the vector part in elements 1 to 3.
    // The product is not commutative: used as a rotation, a * b turns by b first and then by a.
    const Vec3 av{a[1], a[2], a[3]}, bv{b[1], b[2], b[3]};
    const Vec3 c = odx::Vector_Product_R(av, bv);
    Quaternion q;
    q[0] = a[0] * b[0] - Dot_Product_3(av, bv);
    for (int i = 0; i < 3; ++i) q[i + 1] = a[0] * bv[i] + b[0] * av[i] + c[i];
    return q;
}

// The angle is in degrees and the axis may have any length, since it is divided by n. For 90
// degrees about (0, 0, 2), n is 2 and s is 0.7071, which gives {0.7071, 0, 0, 0.7071}.
Quaternion Quaternion_From_Axis_Angle(float angle, const Vec3& axis) {
    const float n = Vector_Length(axis);
    // An axis of practically no length has no direction, so the result is the identity rotation
    // and the division by n is avoided.
    if (n < 1e-8f) return {1, 0, 0, 0};
    const float s = odx::Sin_Deg_sp(angle / 2.0f);
    return {odx::Cos_Deg_sp(angle / 2.0f), s * axis[0] / n, s * axis[1] / n, s * axis[2] / n};
}

void Axis_Angle_From_Quaternion(const Quaternion& q, float& angle, Vec3& axis) {
    // Rounding can push the scalar part slightly beyond 1, where acos would return NaN, hence the
    // clamp. The resulting angle lies between 0 and 360 degrees.
    angle = 2.0f * std::acos(std::clamp(q[0], -1.0f, 1.0f)) / rad_per_deg;
    const float s = std::sin(angle * rad_per_deg / 2.0f);
    // The vector part is the axis times the sine of the half angle, so dividing by s restores the
    // unit axis. Close to 0 or 360 degrees s vanishes, and the vector part is then returned
    // undivided, nearly zero in length.
    axis = {q[1], q[2], q[3]};
    if (std::fabs(s) > 1e-10f)
        for (float& a : axis) a /= s;
}

std::array<float, 16> Quaternion_To_Matrix(const Quaternion& q) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),     0,
            2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),     0,
            2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y), 0,
            0,                       0,                       0,                       1};
}

// Computes q v q*, with v as a quaternion of zero scalar part. The conjugate is the inverse only
// when q has unit length; any other length would also scale the vector by its square.
Vec3 Rotate_By_Quaternion(const Quaternion& q, const Vec3& v) {
    const Quaternion r = Quaternion_Product(Quaternion_Product(q, {0, v[0], v[1], v[2]}), {q[0], -q[1], -q[2], -q[3]});
    return {r[1], r[2], r[3]};
}

// ---- Vectors ----------------------------------------------------------------------------------

float Vector_Length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Needs a vector of non-zero length, because the length is the divisor.
Vec3 Unit_Vector(const Vec3& v) {
    const float n = Vector_Length(v);
    return {v[0] / n, v[1] / n, v[2] / n};
}

float Dot_Product(const Vec3& u, const Vec3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// Returns length, azimuth and elevation, the angles in degrees. Elevation is counted from the xy
// plane, not from z: (1, 1, 0) gives about (1.414, 45, 0). A vector along z gets azimuth 0, and
// the zero vector gets elevation 90 without dividing by r.
Vec3 Cartesian_To_Spherical(const Vec3& v) {
    const float r = Vector_Length(v);
    const float azimuth = (v[0] == 0.0f && v[1] == 0.0f) ? 0.0f : std::atan2(v[1], v[0]) * 57.29578f;
    const float elevation = r == 0.0f ? 90.0f : 90.0f - std::acos(std::clamp(v[2] / r, -1.0f, 1.0f)) * 57.29578f;
    return {r, azimuth, elevation};
}

// ---- Element defaults ---------------------------------------------------------------------------

Colour Element_Colour(std::string_view symbol) {
    const Element_Row* e = element_row(symbol);
    if (e == nullptr || std::string_view(e->symbol) == "Ne" || std::string_view(e->symbol) == "Ar")
        return {0.5f, 0.5f, 0.5f, 1.0f};
    return {e->r, e->g, e->b, 1.0f};
}

float Element_Radius(std::string_view symbol) {
    const Element_Row* e = element_row(symbol);
    return e == nullptr ? 1.0f : e->radius;
}

// ---- Cell -------------------------------------------------------------------------------------

Vec3 Frac_To_Cart(const Vec3& p) {
    // Without a cell, fractional and Cartesian coordinates are the same here, so callers need no
    // case of their own for a scene without a lattice.
    if (!Scene_Cell) return p;
    const auto& m = Scene_Cell->to_cartesian;
    Vec3 c{};
    // The columns of the matrix are the cell vectors a, b and c, so each point is their sum
    // weighted by its fractions.
    for (int i = 0; i < 3; ++i) c[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2];
    return c;
}

std::vector<Vec3> Frac_To_Cart_List(const std::vector<Vec3>& points) {
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (const Vec3& p : points) out.push_back(Frac_To_Cart(p));
    return out;
}

Vec3 Lattice_To_Cart(const std::array<int, 3>& t) { return Frac_To_Cart({float(t[0]), float(t[1]), float(t[2])}); }

// For each axis along which direction is non-zero, gives the line through lattice point t from one
// box face to the other, in fractional coordinates. An axis takes six floats, start point then end
// point; the others stay zero. With t = (1, 0, 2), direction (0, 1, 0) and y limits -0.15 and
// 1.15, elements 6 to 11 are 1, -0.15, 2, 1, 1.15, 2.
std::array<float, 18> Box_Edges_Through(const std::array<int, 3>& t, const Vec3& direction) {
    Ensure_Box();
    const Box_Type& b = *Box_Limits;
    std::array<float, 18> e{};
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[std::size_t(axis)] == 0.0f) continue;
        for (int end = 0; end < 2; ++end)
            for (int c = 0; c < 3; ++c)
                e[std::size_t(6 * axis + 3 * end + c)] = c == axis ? b[std::size_t(2 * axis + end)] : float(t[std::size_t(c)]);
    }
    return e;
}

// Unlike Frac_To_Cart, this uses cell axes of unit length, so a component is a length along its
// axis and not a fraction of the edge: (2, 0, 0) has length 2 whatever the cell measures.
Vec3 Moment_To_Cart(const Vec3& v) {
    if (!Scene_Cell) return v;
    const auto& m = Scene_Cell->unit_axes;
    Vec3 c{};
    for (int i = 0; i < 3; ++i) c[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return c;
}

namespace {

// Box_Limits must be set before the call. The results depend on both box and cell, so setters of
// either one end by calling this.
void box_centre_and_size() {
    const Box_Type& b = *Box_Limits;
    Box_Centre = Frac_To_Cart({(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2});
    const Vec3 l = Scene_Cell ? Scene_Cell->lengths : Vec3{1, 1, 1};
    // The size is the longest box side measured along the cell edges: limits -0.15 to 1.15 on an
    // edge of 10 give 13.
    Box_Size = std::max({double(b[1] - b[0]) * l[0], double(b[3] - b[2]) * l[1], double(b[5] - b[4]) * l[2]});
}

// Must run after unit_axes has been filled, because Moment_To_Cart fixes the arrow directions in
// the list at compile time.
void compile_axes() {
    // This comes before glNewList because OpenGL does not allow one display list to be opened
    // while another is being compiled.
    if (Shape_Primitives.axis_list == 0) Build_Axis_Arrow_List();
    const Scene_Axes_Type& ax = *Scene_Axes;
    glNewList(ax.list, GL_COMPILE);
    for (int i = 0; i < 3; ++i) {
        Vec3 e{0, 0, 0};
        e[i] = ax.length;
        const Vec3 d = Moment_To_Cart(e);
        const Vec3 s = Vector_To_Angles(d);
        // OpenGL applies these steps to the arrow in reverse order: shift by half a unit along x,
        // scale to the axis length, then tilt and turn into the direction of d.
        glPushMatrix();
        glRotatef(s[1], 0, 0, 1);
        glRotatef(-s[2], 0, 1, 0);
        glScalef(s[0], 0.7f, 0.7f);
        glTranslatef(0.5f, 0, 0);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, Axis_Colours[i].data());
        glCallList(Shape_Primitives.axis_list);
        glPopMatrix();
        // The letter at the arrow's tip, turned as the arrow for b and c.
        glPushMatrix();
        // The letter has its own matrix pair, so the arrow's stretching does not distort it.
        glTranslatef(d[0], d[1], d[2]);
        glColor3f(Axis_Colours[i][0], Axis_Colours[i][1], Axis_Colours[i][2]);
        if (i > 0) {
            glRotatef(s[1], 0, 0, 1);
            glRotatef(-s[2], 0, 1, 0);
        }
        glScalef(1.5f, 1.5f, 1.5f);
        // The kit's glyphs are about an angstrom high: letters of half that at the tips.
        glScalef(0.5f, 0.5f, 0.5f);
        gui::WglTextOut(i == 0 ? "a" : i == 1 ? "b" : "c", 1);
        glPopMatrix();
    }
    glEndList();
}

}  // namespace

// Lengths and angles (in degrees) must all be positive, otherwise the previous cell stays as it
// was. The negated comparisons also reject NaN. An OpenGL context must be current, since lists are
// created and compiled here.
void Set_Cell(const Vec3& lengths, const Vec3& angles) {
    Ensure_Box();
    for (int i = 0; i < 3; ++i)
        if (!(lengths[i] > 0.0f) || !(angles[i] > 0.0f)) return;
    // List names are generated once; later calls compile into the same names, which replaces the
    // old contents.
    if (!Scene_Cell) {
        Scene_Cell = Scene_Cell_Type{};
        Scene_Cell->list = glGenLists(1);
        Scene_Axes = Scene_Axes_Type{};
        Scene_Axes->list = glGenLists(1);
    }
    Scene_Cell_Type& c = *Scene_Cell;
    c.lengths = lengths;
    c.angles = angles;
    const float ca = odx::Cos_Deg_sp(angles[0]), cb = odx::Cos_Deg_sp(angles[1]), cg = odx::Cos_Deg_sp(angles[2]);
    const float sg = odx::Sin_Deg_sp(angles[2]);
    const float a = lengths[0], b = lengths[1], cc = lengths[2];
    c.volume = a * b * cc * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
    // The setting puts a along x and b in the xy plane. For a = b = 3, c = 5 and angles 90, 90,
    // 120, the volume is 38.97, b becomes (-1.5, 2.598, 0) and c becomes (0, 0, 5).
    const Vec3 col_a{a, 0, 0}, col_b{b * cg, b * sg, 0},
        col_c{cc * cb, cc * (ca - cb * cg) / sg, c.volume / (a * b * sg)};
    for (int i = 0; i < 3; ++i) {
        c.to_cartesian[i] = {col_a[i], col_b[i], col_c[i]};
        c.unit_axes[i] = {col_a[i] / a, col_b[i] / b, col_c[i] / cc};
    }
    // The frame: 12 edges.
    const Vec3 O = Frac_To_Cart({0, 0, 0}), A = Frac_To_Cart({1, 0, 0}), B = Frac_To_Cart({0, 1, 0}),
               C = Frac_To_Cart({0, 0, 1}), AB = Frac_To_Cart({1, 1, 0}), AC = Frac_To_Cart({1, 0, 1}),
               BC = Frac_To_Cart({0, 1, 1}), ABC = Frac_To_Cart({1, 1, 1});
    // The corners come from Frac_To_Cart and so need the new matrix in place. Each edge joins two
    // corners that differ in one fractional coordinate.
    const std::array<std::pair<Vec3, Vec3>, 12> edges{{{O, A}, {O, B}, {O, C}, {A, AB}, {A, AC}, {B, AB}, {B, BC},
                                                        {C, AC}, {C, BC}, {AB, ABC}, {AC, ABC}, {BC, ABC}}};
    glNewList(c.list, GL_COMPILE);
    glBegin(GL_LINES);
    for (const auto& [p, q] : edges) {
        glVertex3fv(p.data());
        glVertex3fv(q.data());
    }
    glEnd();
    glEndList();
    compile_axes();
    // Draw_Polyhedra tests this flag to recompile its lists, whose shifts are Cartesian and depend
    // on the cell.
    Cell_Changed = true;
    box_centre_and_size();
}

void Draw_Cell() {
    if (!Scene_Cell || Scene_Cell->hidden) return;
    Ensure_Box();
    const Scene_Cell_Type& c = *Scene_Cell;
    // With lighting on, OpenGL would normally ignore the glColor value. Width and colour are set
    // outside the list, so changing them needs no recompiling.
    glDisable(GL_LIGHTING);
    glLineWidth(c.line_width);
    glColor4fv(c.colour.data());
    if (c.multiple) {
        const Box_Type& b = *Box_Limits;
        // Truncation is towards zero, and the upper limit is one less because cell i spans i to i
        // + 1. Limits -0.15 and 1.15 give only cell 0; limits -1.2 and 2.3 give cells -1, 0 and 1.
        for (int i = int(std::trunc(b[0])); i <= int(std::trunc(b[1])) - 1; ++i)
            for (int j = int(std::trunc(b[2])); j <= int(std::trunc(b[3])) - 1; ++j)
                for (int k = int(std::trunc(b[4])); k <= int(std::trunc(b[5])) - 1; ++k) {
                    const Vec3 t = Frac_To_Cart({float(i), float(j), float(k)});
                    glPushMatrix();
                    glTranslatef(t[0], t[1], t[2]);
                    glCallList(c.list);
                    glPopMatrix();
                }
    } else {
        glCallList(c.list);
    }
    glEnable(GL_LIGHTING);
}

void Draw_Axes() {
    if (!Scene_Axes || Scene_Axes->hidden) return;
    // The origin is fractional and converted at each draw, so moving the axes does not require
    // compiling their list again.
    const Vec3 o = Frac_To_Cart(Scene_Axes->origin);
    glPushMatrix();
    glTranslatef(o[0], o[1], o[2]);
    glCallList(Scene_Axes->list);
    glPopMatrix();
}

// ---- Box ----------------------------------------------------------------------------------------

void Set_Box_Limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
    Box_Limits = Box_Type{xmin, xmax, ymin, ymax, zmin, zmax};
    Box_Changed = true;
    box_centre_and_size();
}

void Reset_Box() {
    // The margin of 0.15 is a fraction of each edge, so positions at both 0 and 1 lie inside the
    // default box.
    Box_Limits = Box_Type{-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f};
    box_centre_and_size();
}

// Functions that dereference Box_Limits call this first; limits already set are kept.
void Ensure_Box() {
    if (!Box_Limits) Reset_Box();
}

bool Point_In_Box(const Vec3& p) {
    Ensure_Box();
    const Box_Type& b = *Box_Limits;
    // The point is fractional, like the limits, and both faces count as inside.
    return b[0] <= p[0] && p[0] <= b[1] && b[2] <= p[1] && p[1] <= b[3] && b[4] <= p[2] && p[2] <= b[5];
}

// Gives the lattice translations to try along an axis, widened by one at each end because
// truncation goes towards zero. The default limits -0.15 and 1.15 give -1 to 2; candidates outside
// the box still have to be filtered out.
std::array<int, 2> Translation_Range(int axis) {
    Ensure_Box();
    const Box_Type& b = *Box_Limits;
    return {int(std::trunc(b[2 * axis])) - 1, int(std::trunc(b[2 * axis + 1])) + 1};
}

// ---- Space group --------------------------------------------------------------------------------

void Set_Scene_Space_Group(std::string_view symbol) {
    // The object is created once and then refilled in place, so a reference obtained from
    // Scene_Group shows the new group after a later call.
    if (!Scene_Space_Group) Scene_Space_Group = odx::Space_Group_Type{};
    odx::Set_SpaceGroup(symbol, *Scene_Space_Group);
    Symmetry_Changed = true;
}

void Set_Scene_Space_Group(std::string_view symbol, const std::vector<std::string>& operators, int count, bool fix) {
    if (!Scene_Space_Group) Scene_Space_Group = odx::Space_Group_Type{};
    odx::Set_SpaceGroup(symbol, *Scene_Space_Group, operators, count, fix ? "FIX" : "GEN");
    Symmetry_Changed = true;
}

void Reset_Space_Group() { Set_Scene_Space_Group("P 1"); }

// The first call on a scene without a group sets P 1 and thereby also raises Symmetry_Changed.
const odx::Space_Group_Type& Scene_Group() {
    if (!Scene_Space_Group) Reset_Space_Group();
    return *Scene_Space_Group;
}

void Clear_Scene() {
    Reset_Box();
    Reset_Space_Group();
    Clear_Atoms();
    Clear_Bond_Rules();
    Clear_Magnetic_Atoms();
    Clear_Magnetic_Setting();
    Clear_Poly_Rules();
}

}  // namespace kaleidon
