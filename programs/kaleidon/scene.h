#pragma once
// The scene of Kaleidon: the one structure shown at a time (cell, space group, box, atoms,
// bond and polyhedron rules, magnetic setting and magnetic atoms, view values), the
// operations that build and change it and the OpenGL display lists that draw it.
//
// Every record owns one display list; each kind has a combined list that calls the lists
// of its visible records. The setters of the space group, the box and the cell raise the
// change flags; the drawing operations recompile while a flag they react to is set and
// Redraw_Scene clears the flags after each frame.
#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace kaleidon {

using Vec3 = odx::Vec3;
using Colour = std::array<float, 4>;
using Colour3 = std::array<float, 3>;
using Quaternion = std::array<float, 4>;  // w, x, y, z
using CVec3 = std::array<std::complex<float>, 3>;
using Segment = std::array<float, 6>;     // x1 y1 z1 x2 y2 z2, fractional

// ---- Cell, axes, box and space group ------------------------------------------------------

struct Scene_Cell_Type {
    Vec3 lengths{};
    Vec3 angles{};
    float volume = 0.0f;
    odx::Mat3 to_cartesian{};  // [row][column]; columns are the Cartesian a, b, c
    odx::Mat3 unit_axes{};     // the same columns divided by a, b, c
    Colour colour{0.5f, 0.5f, 0.5f, 1.0f};
    float line_width = 1.45f;
    bool hidden = false;
    bool multiple = false;
    unsigned list = 0;
};
struct Scene_Axes_Type {
    Vec3 origin{-0.3f, -0.3f, -0.3f};
    float length = 2.0f;
    bool hidden = false;
    unsigned list = 0;
};
using Box_Type = std::array<float, 6>;  // xmin xmax ymin ymax zmin zmax

inline std::optional<Scene_Cell_Type> Scene_Cell;
inline std::optional<Scene_Axes_Type> Scene_Axes;
inline std::optional<Box_Type> Box_Limits;
inline Vec3 Box_Centre{};
inline double Box_Size = 0.0;
inline std::optional<odx::Space_Group_Type> Scene_Space_Group;
inline constexpr std::array<Colour, 3> Axis_Colours{Colour{1, 0, 0, 1}, Colour{0, 1, 0, 1}, Colour{0, 0, 1, 1}};

// ---- Atoms ----------------------------------------------------------------------------

struct Scene_Atom_Type {
    std::string label;   // 10 characters at most, no trailing blanks
    std::string symbol;  // 2 characters, blank-padded ("O ")
    float radius = 1.0f;
    float reserved = 0.5f;
    Colour colour{};
    Vec3 position{};
    int multiplicity = 0;
    bool default_colour = true;
    std::vector<Vec3> positions;
    bool hidden = false;
    unsigned list = 0;
};
inline std::vector<Scene_Atom_Type> Scene_Atoms;
inline std::optional<unsigned> Atom_Set_List;

// ---- Bonds ----------------------------------------------------------------------------

struct Bond_Segment_Set {
    Colour colour1{};
    Colour colour2{};
    std::vector<Segment> segments;  // one all-zero segment when none is in range
};
struct Bond_Rule_Type {
    std::string first_name;   // label, or symbol blank-padded to 10 (trailing blanks dropped)
    std::string second_name;
    float dmin = 0.0f, dmax = 0.0f;
    bool by_symbol = false;
    bool user_colour = false;
    float radius = 1.0f;
    std::vector<Bond_Segment_Set> sets;
    bool hidden = false;
    unsigned list = 0;
};
inline std::vector<Bond_Rule_Type> Bond_Rules;
// The bond search's names of the same records: one record per pair of atoms, the group of
// a BOND or CONN rule, the atoms it takes.
using Bond_Record = Bond_Segment_Set;
using Bond_Group = Bond_Rule_Type;
using Scene_Atom = Scene_Atom_Type;
inline std::optional<unsigned> Bond_Set_List;

// ---- Polyhedra ------------------------------------------------------------------------

struct Polyhedron_Record {
    Colour face_colour{};
    Colour3 edge_colour{};
    float edge_width = 1.0f;
    int vertex_count = 0;
    std::vector<Vec3> centres;                 // the centre atom's positions
    std::vector<std::vector<Vec3>> vertices;   // [centre][vertex], fractional
    std::vector<unsigned> lists;               // one per centre, the hull at its place
    bool draw_edges = true;
};
struct Poly_Rule_Type {
    std::string label;
    std::vector<Polyhedron_Record> polyhedra;
    bool hidden = false;
    unsigned list = 0;
};
inline std::vector<Poly_Rule_Type> Poly_Rules;
inline std::optional<unsigned> Poly_Set_List;

// ---- Magnetic setting and atoms ---------------------------------------------------------

struct Magnetic_Setting_Type {
    std::optional<std::string> lattice;          // one letter
    std::vector<Vec3> k_vectors;
    std::vector<std::string> operators;          // crystal operators (SYMM)
    std::vector<std::vector<std::string>> msym;  // [operator][set]
};
inline Magnetic_Setting_Type Magnetic_Setting;
inline bool Magnetic_Setting_Stored = false;

struct Moment_Term {
    int k_index = 1;
    int msym_index = 1;
    CVec3 Sk{};
    float phase = 0.0f;           // cycles
    std::vector<CVec3> moments;   // at the images of the atom
    Colour colour{};
};
struct Scene_Magnetic_Atom_Type {
    std::string label;
    std::string symbol;
    Vec3 position{};
    std::vector<Vec3> positions;
    std::vector<Moment_Term> terms;
    bool hidden = false;
    bool group = false;
    bool envelope = false;
    Colour envelope_colour{};
    bool edge = false;
    Colour edge_colour{};
    float radius = 1.0f;
    float scale = 1.0f;
    unsigned list = 0;
    int list_count = 0;
};
inline std::vector<Scene_Magnetic_Atom_Type> Magnetic_Atoms;
inline std::optional<unsigned> Magnetic_Set_List;

// ---- Module values ------------------------------------------------------------------------

inline Quaternion View_Quaternion{1, 0, 0, 0};
inline std::array<float, 16> View_Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
inline Colour Background_Colour{0.9f, 0.9f, 0.9f, 1.0f};
inline float Arrow_Offset = -0.5f;
inline bool Molecule_Mode = false;
inline float Max_Connection_Distance = 1.9f;
// The same value under the polyhedron builder's name.
inline float& Max_Conn_Distance = Max_Connection_Distance;
inline bool Symmetry_Changed = false, Box_Changed = false, Cell_Changed = false;
inline bool Scene_Module_Error = false;
inline std::string Scene_Module_Message;
inline Colour Current_Colour{0, 0, 0, 0};
// The radius of the viewer-file lines; a read goes on from the value the last one left.
inline float Current_Radius = 1.0f;
// Names of the files open in the program's editor windows (the writer refuses them).
inline std::vector<std::string> Files_Being_Edited;

// View state.
inline std::array<int, 2> Pan_Offset{0, 0};
inline float Zoom_Factor = 1.0f;
inline int View_Width = 0, View_Height = 0;
inline int Mouse_Mode = 1;
inline Colour Ambient_Light{0.05f, 0.05f, 0.05f, 1.0f};
inline Colour Lamp_Colour{0.9f, 0.9f, 0.9f, 1.0f};
inline Colour Lamp_Position{0.0f, 0.0f, 50.0f, 0.0f};
inline Colour Specular_Colour{1, 1, 1, 1};
inline int Shininess = 80;

// ---- Quaternions and vectors ------------------------------------------------------------

Quaternion Quaternion_Product(const Quaternion& a, const Quaternion& b);
Quaternion Quaternion_From_Axis_Angle(float angle, const Vec3& axis);
void Axis_Angle_From_Quaternion(const Quaternion& q, float& angle, Vec3& axis);
std::array<float, 16> Quaternion_To_Matrix(const Quaternion& q);
Vec3 Rotate_By_Quaternion(const Quaternion& q, const Vec3& v);

float Vector_Length(const Vec3& v);
Vec3 Unit_Vector(const Vec3& v);
float Dot_Product(const Vec3& u, const Vec3& v);
// The same scalar product, as the quaternion product takes it (no metric).
inline float Dot_Product_3(const Vec3& a, const Vec3& b) { return Dot_Product(a, b); }
// Length, azimuth and elevation in degrees.
Vec3 Cartesian_To_Spherical(const Vec3& v);
inline Vec3 Vector_To_Angles(const Vec3& v) { return Cartesian_To_Spherical(v); }

// ---- Element defaults -----------------------------------------------------------------------

Colour Element_Colour(std::string_view symbol);
float Element_Radius(std::string_view symbol);

// ---- Cell, box, space group -----------------------------------------------------------------

void Set_Cell(const Vec3& lengths, const Vec3& angles);
Vec3 Frac_To_Cart(const Vec3& p);
Vec3 Moment_To_Cart(const Vec3& m);  // components along a, b, c to Cartesian (unit axes)
std::vector<Vec3> Frac_To_Cart_List(const std::vector<Vec3>& points);
inline std::vector<Vec3> Frac_To_Cart_Points(const std::vector<Vec3>& points) { return Frac_To_Cart_List(points); }
// The Cartesian vector of a lattice translation (i, j, k); unchanged without a cell.
Vec3 Lattice_To_Cart(const std::array<int, 3>& t);
// The three segments through the lattice point t that span the box along x, y and z
// (start and end, fractional), each only where the direction has a component along its
// axis; zeros for the others.
std::array<float, 18> Box_Edges_Through(const std::array<int, 3>& t, const Vec3& direction);
void Set_Box_Limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
void Reset_Box();
void Ensure_Box();
bool Point_In_Box(const Vec3& p);
// The box under the names of the polyhedra groups.
inline std::optional<Box_Type>& Scene_Box_Limits = Box_Limits;
inline void Init_Box() { Reset_Box(); }
inline bool Inside_Box(const Vec3& p) { return Point_In_Box(p); }
// The lattice translations tried around the box on one axis: trunc(min) - 1 .. trunc(max) + 1.
std::array<int, 2> Translation_Range(int axis);
void Set_Scene_Space_Group(std::string_view symbol);
void Set_Scene_Space_Group(std::string_view symbol, const std::vector<std::string>& operators, int count,
                           bool fix = false);
void Reset_Space_Group();
const odx::Space_Group_Type& Scene_Group();
void Draw_Cell();
void Draw_Axes();

// ---- Atoms ---------------------------------------------------------------------

void New_Atom(std::string_view label, std::string_view symbol, const Vec3& position, float reserved, float radius,
              bool hidden, const std::optional<Colour>& colour = std::nullopt);
void Delete_Atom(int n);
void Clear_Atoms();
// The fields of the n-th atom (1-based); without one the label "???" and 7 blanks, the
// symbol "??", reserved value 0, position 0, shown, radius 1.0, multiplicity 0, colour
// 0 0 0 0 and the colour of the table.
struct Atom_Values {
    std::string label = "???       ";
    std::string symbol = "??";
    Vec3 position{};
    float reserved = 0.0f;
    float radius = 1.0f;
    bool hidden = false;
    Colour colour{0, 0, 0, 0};
    int multiplicity = 0;
    bool default_colour = true;
};
Atom_Values Get_Atom(int n);
// The fields of the n-th atom to change: only those given. Label, symbol and reserved value
// recompile nothing; a hidden flag recompiles the combined list; a position (stored as
// given, not reduced), a radius, a colour or the table's colour (applied after a colour)
// recompile the atom.
struct Atom_Changes {
    std::optional<std::string> label, symbol;
    std::optional<Vec3> position;
    std::optional<float> reserved, radius;
    std::optional<bool> hidden;
    std::optional<Colour> colour;
    bool colour_from_table = false;
};
void Set_Atom(int n, const Atom_Changes& changes);
void Generate_Atom_Orbit(Scene_Atom_Type& atom);
// Label, symbol, radius, colour, reserved value and position of an atom, then its positions.
void Fill_Atom(Scene_Atom_Type& atom, std::string_view label, std::string_view symbol, const Vec3& position,
               float reserved, float radius, const Colour& colour);
// The image positions of an atom drawn inside the box, in drawing order (fractional).
std::vector<Vec3> Atom_Box_Images(const Scene_Atom_Type& atom);
void Set_All_Atoms_Hidden(bool hidden);
void Set_Hydrogen_Hidden(bool hidden);
std::vector<Scene_Atom_Type> Atoms_With_Label(std::string_view label);
std::vector<Scene_Atom_Type> Atoms_With_Symbol(std::string_view symbol);
inline std::vector<Scene_Atom_Type> Atoms_By_Label(std::string_view label) { return Atoms_With_Label(label); }
std::vector<std::string> Atom_Names_List();
void Compile_Atom(Scene_Atom_Type& atom);
void Compile_All_Atoms();
void Compile_Atom_Set();
void Draw_Atoms();

// ---- Bonds ---------------------------------------------------------------

std::vector<Bond_Segment_Set> Build_Bonds(const std::vector<Scene_Atom_Type>& atoms_a,
                                          const std::vector<Scene_Atom_Type>& atoms_b, float dmin, float dmax,
                                          bool by_element, const std::optional<Colour>& colour);
// The segment sets of a new rule, as the bond rules ask for them.
inline std::vector<Bond_Segment_Set> Find_Bond_Segments(const std::vector<Scene_Atom_Type>& first,
                                                        const std::vector<Scene_Atom_Type>& second, float dmin,
                                                        float dmax, bool by_symbol, const std::optional<Colour>& colour) {
    return Build_Bonds(first, second, dmin, dmax, by_symbol, colour);
}
void New_Bond_By_Label(std::string_view first, std::string_view second, float dmin, float dmax, float radius,
                       bool hidden, const std::optional<Colour>& colour = std::nullopt);
void New_Bond_By_Symbol(std::string_view first, std::string_view second, float dmin, float dmax, float radius,
                        bool hidden, const std::optional<Colour>& colour = std::nullopt);
void Delete_Bond_Rule(int n);
// The n-th rule (1-based) with the first colour of its first segment set; without one the
// names "???", dmin 0, dmax 2.0, radius 1.0, by symbol, a user colour of white, shown.
struct Bond_Rule_Values {
    std::string first_name, second_name;
    float dmin = 0.0f, dmax = 2.0f, radius = 1.0f;
    bool by_symbol = true, user_colour = true, hidden = false;
    Colour colour{1, 1, 1, 1};
};
Bond_Rule_Values Get_Bond_Rule(int n);
void Clear_Bond_Rules();
void Set_All_Bonds_Hidden(bool hidden);
std::vector<Bond_Segment_Set> Bonds_Of_Centre(std::string_view name);
// The bonds that start at a polyhedron centre's label or element, as the builder gathers them.
inline std::vector<Bond_Record> Bonds_From_Name(std::string_view name) { return Bonds_Of_Centre(name); }
std::vector<std::string> Bond_Names_List();
// The segment images of a rule drawn inside the box (fractional ends).
std::vector<Segment> Bond_Box_Segments(const Bond_Rule_Type& rule);
void Compile_Bond_Rule(Bond_Rule_Type& rule);
void Compile_Bond_Set();
// Every rule's list compiled again, only while Box_Changed is set.
void Compile_All_Bonds();
void Draw_Bonds();

// ---- Polyhedra ----------------------------------------------

// The convex hull: faces as vertex index triples, counter-clockwise seen from outside.
// Points closer than Hull_Merge_Distance (angstrom) to an earlier one are the same vertex;
// a point within Hull_Plane_Tolerance of a face's plane does not see the face.
inline constexpr float Hull_Merge_Distance = 1e-3f;
inline constexpr float Hull_Plane_Tolerance = 1e-4f;
struct Hull_Result {
    std::vector<std::array<int, 3>> faces;
    std::vector<std::array<int, 2>> edges;  // between faces that are not coplanar
    bool error = false;
    std::string message = "No error in chull3D";
};
Hull_Result Convex_Hull(const std::vector<Vec3>& points);
inline std::string Hull_Error_Message = "No error in chull3D";
inline bool Hull_Error_Flag = false;
// Builds the hull and emits its faces (and edges) into the list being compiled.
void chull3D(const std::vector<Vec3>& points, const Colour& face_colour, bool draw_edges, const Colour3& edge_colour,
             float edge_width);
std::vector<Polyhedron_Record> Build_Polyhedra(std::string_view name, bool& ok, bool draw_edges,
                                               const Colour3& edge_colour, float edge_width,
                                               const std::optional<Colour>& face_colour);
void New_Polyhedron_Rule(std::string_view label, bool hidden, const std::optional<Colour>& colour = std::nullopt,
                         bool edge = true, const Colour3& edge_colour = {0, 0, 0}, float line_width = 1.0f);
// A group of polyhedra, one per POLY line that built any; the groups in the order of their
// POLY lines (first to last) and the master list that calls the shown ones.
using Polyhedra_Group = Poly_Rule_Type;
inline std::vector<Polyhedra_Group>& Polyhedra_Group_List = Poly_Rules;
inline std::optional<unsigned>& Polyhedra_Master_List = Poly_Set_List;
// The group's list: its polyhedra in every cell of the box; the master list of the shown
// groups; every group removed with its lists and the master list.
void Compile_Polyhedra_Group(Polyhedra_Group& group);
// One image of a centre in the box: the record, the centre position and the lattice
// translation that brings it into the box (the hull lists are compiled at the position).
struct Polyhedron_Image {
    std::size_t record = 0, centre = 0;
    Vec3 shift{};
};
std::vector<Polyhedron_Image> Polyhedron_Box_Images(const Polyhedra_Group& group);
void Compile_All_Polyhedra_Groups();
void Build_Polyhedra_Master_List();
void Remove_All_Polyhedra_Groups();
// The same operations under the names the polyhedron rules give them.
inline void Compile_Poly_Rule(Poly_Rule_Type& rule) { Compile_Polyhedra_Group(rule); }
inline void Compile_Poly_Set() { Build_Polyhedra_Master_List(); }
inline void Clear_Poly_Rules() { Remove_All_Polyhedra_Groups(); }
// Removes the n-th rule (1-based) with its lists; nothing when there is none. The combined
// list is not recompiled.
void Remove_Polyhedra_Group(int n);
void Draw_Polyhedra();

// ---- Magnetic ----------------------------------------------------

void Set_Magnetic_Setting(const std::optional<std::string>& lattice, const std::vector<Vec3>& k,
                          const std::vector<std::string>& operators, const std::vector<std::vector<std::string>>& msym);
void Clear_Magnetic_Setting();
void Add_K_Vector(const Vec3& k);
void Delete_K_Vector(int n);
void Set_K_Vector(int n, const Vec3& k);
struct Magnetic_Atom_Options {
    bool envelope = false;
    std::optional<Colour> envelope_colour;
    bool edge = false;
    std::optional<Colour> edge_colour;
    std::optional<float> radius;
};
void New_Magnetic_Atom(std::string_view label, std::string_view symbol, const Vec3& position,
                       const std::vector<Moment_Term>& terms, float scale, bool hidden, bool group,
                       const Magnetic_Atom_Options& options = {});
void Delete_Magnetic_Atom(int n);
void Clear_Magnetic_Atoms();
void Set_All_Magnetic_Atoms_Hidden(bool hidden);
// m_tj(R) along a, b, c.
Vec3 Moment_At(const Scene_Magnetic_Atom_Type& atom, int term, int image, const std::array<int, 3>& R);
void Compile_Magnetic_Atom(Scene_Magnetic_Atom_Type& atom);
void Compile_Magnetic_Atom_Set();
void Compile_All_Magnetic_Atoms();
void Draw_Magnetic_Atoms();
void Write_Magnetic_List(int unit);

// ---- Shapes and view ------------------------------------------------------

struct Shape_Primitives_Type {
    double sphere_radius = 0.3;
    int sphere_slices = 20;
    double bond_radius = 0.05;
    int cylinder_slices = 20, cylinder_stacks = 1;
    double shaft_radius = 0.07, head_radius = 0.27, shaft_fraction = 0.7;
    int arrow_slices = 20, arrow_stacks = 1;
    int saved_sphere = 20, saved_cylinder_slices = 20, saved_cylinder_stacks = 1, saved_arrow_slices = 20,
        saved_arrow_stacks = 1;
    unsigned sphere_list = 0, cylinder_list = 0, arrow_list = 0, axis_list = 0;
};
inline Shape_Primitives_Type Shape_Primitives;
void Build_Atom_Sphere_List();
void Build_Bond_Cylinder_List();
void Build_Moment_Arrow_List();
void Build_Axis_Arrow_List();
void Lower_Shape_Quality();
void Restore_Shape_Quality();
void Set_Graphic_Quality(int q);
void Set_Moment_Shaft_Radius(int v);
void Set_Moment_Head_Radius(int v);
void Set_Moment_Arrow_Length(int v);

void Init_Scene_Graphics();
void Init_View_Matrix();
// The viewport of the picture (x, y, width, height) and the half extents of the view volume.
std::array<int, 4> Scene_Viewport();
std::array<double, 2> Scene_View_Half_Extents();
void Redraw_Scene(bool swap = true);
Vec3 Trackball_Point(int x, int y, int w, int h);
Quaternion Trackball_Rotation(const Vec3& p0, const Vec3& p1);
void Pan_View(int x0, int y0, int x, int y);

// ---- Files --------------------------------------------------------------------

// Reads a viewer file or a keyword file into the scene; a file that cannot be opened leaves
// the lists as they were, and a line that cannot be read is passed over, without a message.
void Read_Scene_File(std::string_view name, Quaternion* view = nullptr, bool retry = false);
void Write_Scene_File(std::string_view name, const Quaternion& view);
void Write_Atom_Lines(int unit);
void Write_Bond_Lines(int unit);
void Write_Magnetic_Lines(int unit);
void Write_Poly_Lines(int unit);

// Empties the scene as at the start of a file read (the cell and the view stay).
void Clear_Scene();

}  // namespace kaleidon
