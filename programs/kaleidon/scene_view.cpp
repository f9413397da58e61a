// Shape primitives (sphere, bond cylinder, moment arrow, axis arrow), the view (lamp,
// materials, orthographic projection on a square viewport, trackball) and the redraw.
#include <algorithm>
#include <cmath>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/kit_draw.h"
#include "kaleidon/scene.h"
#include "kaleidon/scene_gl.h"

namespace kaleidon {

namespace {

// Compiles the unit shapes of the scene into OpenGL display lists, sets up the view and draws each
// frame. The builders read sizes and slice counts from the shared Shape_Primitives and keep the
// list names there, so a setter changes a value and then recompiles the lists that already exist.
// Redraw_Scene works from shared view state: pan and field size give the viewport, zoom and box
// size give the projection, and View_Matrix gives the turn. Trackball_Point and Trackball_Rotation
// convert mouse positions into a quaternion, while Pan_View moves the viewport. The list and
// drawing functions need a current GL context.
void new_list(unsigned& name) {
    // A name is generated once and then kept, so a rebuild replaces the shape under the same name
    // and whoever calls that list draws the new one.
    if (name == 0) name = glGenLists(1);
    // GL commands from here on are recorded, not drawn, until the caller's glEndList.
    glNewList(name, GL_COMPILE);
}

GLUquadric* quadric() {
    GLUquadric* q = gluNewQuadric();
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricDrawStyle(q, GLU_FILL);
    return q;
}

// A shaft and a cone along x from the quadric's z axis.
void arrow_shape(double offset, double shaft_radius, double cap_radius, double shaft, double head_radius, int slices,
                 int stacks) {
    GLUquadric* q = quadric();
    glPushMatrix();
    glTranslated(offset, 0, 0);
    // Turns the quadric's z axis onto x, so the later shift by the shaft length runs along the
    // arrow.
    glRotatef(90, 0, 1, 0);
    gluQuadricOrientation(q, GLU_INSIDE);
    gluDisk(q, 0, cap_radius, slices, stacks);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluCylinder(q, shaft_radius, shaft_radius, shaft, slices, stacks);
    glTranslated(0, 0, shaft);
    gluQuadricOrientation(q, GLU_INSIDE);
    // gluCylinder leaves its ends open. This disc closes the base of the cone and faces back along
    // the shaft.
    gluDisk(q, 0, head_radius, slices, stacks);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    // Shaft and cone together are always 1 long: a shaft of 0.7 leaves 0.3 for the cone, and an
    // offset of -0.5 then centres the arrow on the origin.
    gluCylinder(q, head_radius, 0.005, 1.0 - shaft, slices, stacks);
    glPopMatrix();
    gluDeleteQuadric(q);
}

}  // namespace

void Build_Atom_Sphere_List() {
    Shape_Primitives_Type& s = Shape_Primitives;
    new_list(s.sphere_list);
    GLUquadric* q = quadric();
    gluQuadricOrientation(q, GLU_OUTSIDE);
    // One count serves as both slices and stacks, so the number of facets grows with its square:
    // 20 gives 400, 60 gives 3600.
    gluSphere(q, s.sphere_radius, s.sphere_slices, s.sphere_slices);
    gluDeleteQuadric(q);
    glEndList();
}

void Build_Bond_Cylinder_List() {
    Shape_Primitives_Type& s = Shape_Primitives;
    new_list(s.cylinder_list);
    GLUquadric* q = quadric();
    glPushMatrix();
    glRotatef(90, 0, 1, 0);
    gluQuadricOrientation(q, GLU_INSIDE);
    gluDisk(q, 0, s.bond_radius, s.cylinder_slices, s.cylinder_stacks);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluCylinder(q, s.bond_radius, s.bond_radius, 1.0, s.cylinder_slices, s.cylinder_stacks);
    glTranslated(0, 0, 1.0);
    gluQuadricOrientation(q, GLU_INSIDE);
    gluDisk(q, 0, s.bond_radius, s.cylinder_slices, s.cylinder_stacks);
    glPopMatrix();
    gluDeleteQuadric(q);
    glEndList();
}

void Build_Moment_Arrow_List() {
    Shape_Primitives_Type& s = Shape_Primitives;
    new_list(s.arrow_list);
    arrow_shape(Arrow_Offset, s.shaft_radius, s.shaft_radius, s.shaft_fraction, s.head_radius, s.arrow_slices,
                s.arrow_stacks);
    glEndList();
}

void Build_Axis_Arrow_List() {
    new_list(Shape_Primitives.axis_list);
    arrow_shape(-0.5, 0.07, 0.05, 0.7, 0.27, 15, 1);
    glEndList();
}

namespace {
// A zero name means the list was never built and is left so. The axis arrow is absent because its
// slice counts are fixed.
void rebuild_three() {
    if (Shape_Primitives.sphere_list) Build_Atom_Sphere_List();
    if (Shape_Primitives.arrow_list) Build_Moment_Arrow_List();
    if (Shape_Primitives.cylinder_list) Build_Bond_Cylinder_List();
}
}  // namespace

// Coarsens the shapes for a while. The saved_ counts stay untouched, which is what lets
// Restore_Shape_Quality bring the former quality back.
void Lower_Shape_Quality() {
    Shape_Primitives_Type& s = Shape_Primitives;
    s.arrow_slices = 6;
    s.arrow_stacks = 1;
    s.cylinder_slices = 2;
    s.cylinder_stacks = 1;
    s.sphere_slices = 6;
    rebuild_three();
}

void Restore_Shape_Quality() {
    Shape_Primitives_Type& s = Shape_Primitives;
    s.sphere_slices = s.saved_sphere;
    s.cylinder_slices = s.saved_cylinder_slices;
    s.cylinder_stacks = s.saved_cylinder_stacks;
    s.arrow_slices = s.saved_arrow_slices;
    s.arrow_stacks = s.saved_arrow_stacks;
    rebuild_three();
}

void Set_Graphic_Quality(int q) {
    // Values outside 6 to 60 are ignored and leave the present quality standing.
    if (q < 6 || q > 60) return;
    Shape_Primitives_Type& s = Shape_Primitives;
    s.sphere_slices = s.cylinder_slices = s.arrow_slices = q;
    s.cylinder_stacks = s.saved_cylinder_stacks;
    s.arrow_stacks = s.saved_arrow_stacks;
    // The saved counts must follow, or the next Restore_Shape_Quality would bring back the older
    // quality.
    s.saved_sphere = s.saved_cylinder_slices = s.saved_arrow_slices = q;
    rebuild_three();
}

void Set_Moment_Shaft_Radius(int v) {
    if (v < 5) return;
    Shape_Primitives.shaft_radius = v / 100.0;
    if (Shape_Primitives.arrow_list) Build_Moment_Arrow_List();
}

void Set_Moment_Head_Radius(int v) {
    // The value is in hundredths, and a head narrower than the shaft is refused: with a shaft of
    // 0.10, 9 is ignored and 12 gives 0.12.
    if (v < 5 || v / 100.0 < Shape_Primitives.shaft_radius - 1e-12) return;
    Shape_Primitives.head_radius = v / 100.0;
    if (Shape_Primitives.arrow_list) Build_Moment_Arrow_List();
}

void Set_Moment_Arrow_Length(int v) {
    if (v < 5 || v > 95) return;
    // The value is the head's share in percent: 30 gives a shaft of 0.7 and a cone of 0.3. The
    // limits 5 and 95 keep both parts from vanishing.
    Shape_Primitives.shaft_fraction = (100 - v) / 100.0;
    if (Shape_Primitives.arrow_list) Build_Moment_Arrow_List();
}

// ---- View -------------------------------------------------------------------------------------

void Init_View_Matrix() { View_Matrix = Quaternion_To_Matrix({1, 0, 0, 0}); }

void Init_Scene_Graphics() {
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    Init_View_Matrix();
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glEnable(GL_NORMALIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gui::WglTextFont(gui::FontSans, 0, 0.1f);
}

// A square as large as the longer side of the field, centred on the shorter and moved with
// the pan: the picture is never distorted, and what falls beyond the shorter side is cut.
std::array<int, 4> Scene_Viewport() {
    // For a field of 1224 x 528, s is 1224 and o is -348, so the square hangs 348 pixels over the
    // field at the top and at the bottom.
    const int s = std::max(View_Width, View_Height), m = std::min(View_Width, View_Height);
    const int o = (m - s) / 2;
    if (View_Width >= View_Height) return {Pan_Offset[0], o + Pan_Offset[1], s, s};
    return {o + Pan_Offset[0], Pan_Offset[1], s, s};
}

// Half the width and height of the view volume: the zoomed box size on both axes of the
// square viewport, so that at zoom 1 the box's largest extent fills half of it.
std::array<double, 2> Scene_View_Half_Extents() {
    // A smaller zoom factor shrinks the view volume and so enlarges the picture: 0.95 with a box
    // size of 10 gives 9.5.
    const double h = double(Zoom_Factor) * Box_Size;
    return {h, h};
}

// With swap false the finished picture is not brought to the window, yet the change flags are
// cleared all the same.
void Redraw_Scene(bool swap) {
    // The state of a fresh frame buffer: the same on every target.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_NORMALIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(Background_Colour[0], Background_Colour[1], Background_Colour[2], Background_Colour[3]);
    glMaterialfv(GL_FRONT, GL_SPECULAR, Specular_Colour.data());
    glMateriali(GL_FRONT, GL_SHININESS, Shininess);
    const auto v = Scene_Viewport();
    glViewport(v[0], v[1], v[2], v[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double h = double(Zoom_Factor) * Box_Size;
    const auto e = Scene_View_Half_Extents();
    // An empty volume is an error to glOrtho, so without a box size the identity projection stays.
    if (h > 0) glOrtho(-e[0], e[0], -e[1], e[1], -10 * h, 10 * h);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLightfv(GL_LIGHT0, GL_AMBIENT, Ambient_Light.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, Lamp_Colour.data());
    // GL transforms a light's position by the modelview matrix current at this call. It is still
    // the identity here, so the lamp stays fixed to the viewer while the scene turns.
    glLightfv(GL_LIGHT0, GL_POSITION, Lamp_Position.data());
    const Vec3 c = Box_Centre;
    // Together with the steps below, this leaves a shift by -c followed by the turn: the box
    // centre lands on the origin, and the scene turns about it.
    glTranslatef(-c[0], -c[1], -c[2]);
    glPushMatrix();
    glTranslatef(c[0], c[1], c[2]);
    glMultMatrixf(View_Matrix.data());
    glTranslatef(-c[0], -c[1], -c[2]);
    if (!Molecule_Mode) {
        Draw_Cell();
        Draw_Axes();
    }
    // Blending mixes each colour with what is already in the buffer, so the order of these calls
    // shows in the picture.
    Draw_Atoms();
    Draw_Bonds();
    Draw_Magnetic_Atoms();
    Draw_Polyhedra();
    glPopMatrix();
    if (swap) gui::WglSwapBuffers();
    Symmetry_Changed = Box_Changed = Cell_Changed = false;
}

// Maps a pixel to the unit half ball facing the viewer, with y upwards. In a field of 600 x 480,
// (300, 240) gives (0, 0, 1), and the corner (0, 0) falls outside the ball and is drawn in to its
// rim at about (-0.71, 0.71, 0). Both w and h must be above zero.
Vec3 Trackball_Point(int x, int y, int w, int h) {
    const float px = x < 0 ? -1.0f : x > w ? 1.0f : float(2 * x - w) / float(w);
    const float py = y < 0 ? 1.0f : y > h ? -1.0f : float(h - 2 * y) / float(h);
    const float d = std::sqrt(px * px + py * py);
    if (d > 1.0f) return {px / d, py / d, 0.0f};
    return {px, py, std::sqrt(std::max(0.0f, 1.0f - px * px - py * py))};
}

// The turn grows with the straight distance between the points, not with the angle they span: a
// distance of 1 makes half 0.98 and so turns by 112.5 degrees. The result is a unit quaternion
// with the cosine first.
Quaternion Trackball_Rotation(const Vec3& p0, const Vec3& p1) {
    const float t = Vector_Length({p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]});
    if (t <= 1.0e-8f) return {1, 0, 0, 0};
    const Vec3 c{p0[1] * p1[2] - p0[2] * p1[1], p0[2] * p1[0] - p0[0] * p1[2], p0[0] * p1[1] - p0[1] * p1[0]};
    // Opposite points of the ball span no plane: no turn rather than an undefined one.
    if (Vector_Length(c) <= 0.0f) return {1, 0, 0, 0};
    const Vec3 axis = Unit_Vector(c);
    const float half = 112.5f * t * 0.008726646f;
    const float s = std::sin(half);
    return {std::cos(half), s * axis[0], s * axis[1], s * axis[2]};
}

void Pan_View(int x0, int y0, int x, int y) {
    Pan_Offset[0] += x - x0;
    // Window y runs downwards and viewport y upwards, hence the reversed difference. Offsets add
    // up, so the caller must pass the previous point, not the start of the drag.
    Pan_Offset[1] += y0 - y;
}

}  // namespace kaleidon
