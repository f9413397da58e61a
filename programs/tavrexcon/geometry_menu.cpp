// The geometry menu: the current cell, basis changes, unit directions and angles
// between directions of direct and reciprocal space.
#include <algorithm>
#include <array>
#include <vector>
#include <cmath>
#include <string>

#include "cell/cell_conversions.h"
#include "cell/cell_type.h"
#include "cell/niggli_reduction.h"
#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "math/integer_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "tavrexcon/geometry_zones.h"
#include "tavrexcon/tavrexcon_console.h"
#include "text/fixed_text.h"
#include "tavrexcon/tavrexcon_menus.h"
#include "tavrexcon/tavrexcon_state.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace tavrexcon {

namespace ftext = odx::ftext;

namespace {

using odx::Mat3;
using odx::Vec3;


// Offers the geometry options of the calculator for one current cell, held in shared state
// together with a flag that says whether it has been given. The cell is typed in here or taken
// over from a loaded structure when the menu opens. Most options repeat one pattern: show a
// heading, read indices, convert them to Cartesian components or to the other space with the
// metric tensors, then write the same lines to screen and log. A blank answer leaves an option,
// and a malformed line restarts its dialogue or repeats the question.
Vec3 times(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[std::size_t(i)] = m[std::size_t(i)][0] * v[0] + m[std::size_t(i)][1] * v[1] + m[std::size_t(i)][2] * v[2];
    return r;
}
// The root of the summed squares is a true length only for Cartesian components, so vectors given
// on cell axes are converted before they come here.
float length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// Divides by s rather than multiplying, so callers pass the length itself: (2,0,0) with s = 2
// gives (1,0,0). The value must not be zero.
Vec3 scaled(const Vec3& v, float s) { return {v[0] / s, v[1] / s, v[2] / s}; }

// The heading of a geometry option: the calculator's name, the title and its rule.
void option_heading(const std::string& title, const std::string& rule) {
    Clear_Screen();
    put(" ");
    put("        GENERAL CRYSTALLOGRAPHY CALCULATOR ");
    put(" ");
    put(title);
    put(rule);
    put(" ");
    put(" ");
}

// Prints the message and waits for the user itself, so a caller only has to return when the result
// is false.
bool cell_given() {
    if (Geometry_Cell_Given) return true;
    put(" -> The unit cell must be given first !");
    wait();
    return false;
}

// Three reals from a left-adjusted line.
bool three_reals(const std::string& line, Vec3& v) { return rt::read_list_from(ftext::adjustl(line), v[0], v[1], v[2]).ok(); }

// Reads or lists the current cell. A new cell replaces the old one for all the geometry options,
// which share it.
void Cell_Entry_Menu() {
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", " [0] Back...", " ", " [1] Enter unit cell parameters ",
               " [2] Show current Cell type", " "});
        const std::string a = ask(" OPTION: ", 1);
        if (ftext::is_blank(a) || a == "0") return;
        if (a == "1") {
            const std::string f = ask(" => Cartesian System choice (A-> x//a, C-> z//c), enter A or C: ", 1);
            // Any answer other than A or C, in either case, falls back to 'C'. The test also
            // guarantees that f has a first character before f[0] is read.
            Cartesian_Frame_Letter = (f == "A" || f == "a" || f == "C" || f == "c") ? f[0] : 'C';
            const std::string line = ask(" => Enter a,b,c,alpha,beta,gamma: ", 80);
            if (ftext::is_blank(line)) return;
            Vec3 l{}, g{};
            // The numbers go into local vectors first, so a malformed line leaves the lengths, the
            // angles and the cell in use as they were.
            if (!rt::read_list_from(line, l[0], l[1], l[2], g[0], g[1], g[2]).ok()) {
                put(" -> Error in the unit cell parameters ... retry!");
                wait();
                continue;
            }
            Geometry_Cell_Lengths = l;
            Geometry_Cell_Angles = g;
            odx::Define_Cell(l, g, Geometry_Cell, Cartesian_Frame_Letter);
            odx::List_Cell(Geometry_Cell, rt::screen_unit);
            odx::List_Cell(Geometry_Cell, log_unit);
            // Opens the options guarded by cell_given, and keeps Geometry_Menu from replacing this
            // cell with that of a loaded structure when it is entered again.
            Geometry_Cell_Given = true;
        } else if (a == "2") {
            if (Geometry_Cell_Given) {
                odx::List_Cell(Geometry_Cell, rt::screen_unit);
                odx::List_Cell(Geometry_Cell, log_unit);
            } else {
                put(" -> You have to provide first the cell parameters!");
            }
        }
        rt::write_list(rt::screen_unit, " ");
        wait();
    }
}

// Turns a text such as 2a+b,c,-b into a matrix and lists the cell it leads to. The result is only
// shown: the current cell is not replaced, so each transformation starts from the same cell.
void Basis_Change_New_Cell() {
    for (;;) {
        Clear_Screen();
        put_block({" ", "        GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Basis change matrix => get new unit cell parameters",
               " ==========================================================", " ", " "});
        if (!cell_given()) return;
        const std::string a = ask(" => Enter the transformation (<cr> for exit), e.g. 2a+b,c,-b: ", 80);
        if (ftext::is_blank(a)) return;
        // The parser is told to look for the letters abc, so capitals are lowered first and
        // 2A+B,C,-B is read in the same way.
        const std::string text = odx::Lower_Case(ftext::adjustl(a));
        Mat3 m{};
        odx::Matrix_From_Triplet_Text(text, m, "abc");
        // The parser reports through a shared flag, which has to be tested before the matrix is
        // used.
        if (odx::String_Error_Flag) {
            put(" => " + ftext::trimmed(odx::String_Error_Message));
            wait();
            continue;
        }
        std::vector<std::string> lines = {" => Matrix corresponding to trasformation: " + text};
        for (int i = 0; i < 3; ++i) lines.push_back(rt::format("(a,3f9.5)", "         ", m[std::size_t(i)][0], m[std::size_t(i)][1], m[std::size_t(i)][2]));
        for (const char* l : {" ", "     Basis change matrix => get new unit cell parameters", " ==========================================================", " "})
            put_log(l);
        for (const auto& l : lines) put_log(l);
        for (const auto& l : lines) put(l);
        odx::Cell_Type cell;
        odx::Cell_From_Transformation(Geometry_Cell, m, cell);
        for (const char* l : {"", " ============================", " => New metric information <=", " ============================"}) both(l);
        odx::List_Cell(cell, rt::screen_unit);
        odx::List_Cell(cell, log_unit);
        rt::write_list(rt::screen_unit, " ");
        wait();
    }
}

// Serves both directions of the conversion: the flag swaps the space letter, the metric tensor and
// the texts. The vector keeps its direction in space and is expressed first on its own axes, then
// on those of the other space.
void unit_direction(bool reciprocal) {
    const std::string title = reciprocal ? "     Direction in reciprocal space => unitary direction in direct space"
                                         : "     Direction in direct space => unitary direction in reciprocal space";
    const std::string rule = " " + std::string(75, '=');
    for (;;) {
        option_heading(title, rule);
        if (!cell_given()) return;
        const std::string a = ask(reciprocal ? " => Enter the [hkl]* indices of direction (<cr> for exit): "
                                             : " => Enter the [uvw] indices of direction (<cr> for exit): ",
                                  80);
        if (ftext::is_blank(a)) return;
        Vec3 h{};
        if (!three_reals(a, h)) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        const Vec3 hc = odx::Vector_To_Cartesian(reciprocal ? "R" : "D", h, Geometry_Cell);
        // Multiplying by the metric tensor of the starting space gives the components of the same
        // vector on the axes of the other space. In a cubic cell with a = 4, direct [1 0 0]
        // becomes (16,0,0), since the diagonal terms are 16.
        const Vec3 t = times(reciprocal ? Geometry_Cell.GR : Geometry_Cell.GD, h);
        const Vec3 tc = odx::Vector_To_Cartesian(reciprocal ? "D" : "R", t, Geometry_Cell);
        const float lh = length(hc), lt = length(tc);
        // Tested before the divisions below. A null input would make both lengths zero.
        if (lh < 1.0e-5f) {
            put(" -> The directions is [0 0 0] ... retry!");
            wait();
            continue;
        }
        // The indices are divided by the Cartesian length, not by the norm of the indices, so the
        // result is one unit long in space. For a = 4 and direct [1 0 0], both lengths are 4,
        // which gives 0.25 on a and 16/4 = 4 on a*.
        const Vec3 u1 = scaled(h, lh), u2 = scaled(hc, lh), u3 = scaled(t, lt);
        std::vector<std::string> lines;
        if (reciprocal) {
            lines = {rt::format("(2(a,3f9.4),a)", "                        [hkl]*: [", h[0], h[1], h[2], "]  -> Unit vector: [", u1[0], u1[1], u1[2], "]"),
                     rt::format("(a,3f9.4,a)", "   Cartesian Unit vector[hkl]c: [", u2[0], u2[1], u2[2], "]"),
                     rt::format("(a,3f9.4,a)", "      Direct Unit vector[uvw] : [", u3[0], u3[1], u3[2], "]")};
        } else {
            lines = {rt::format("(2(a,3f9.4),a)", "                        [uvw] : [", h[0], h[1], h[2], "]  -> Unit vector: [", u1[0], u1[1], u1[2], "]"),
                     rt::format("(a,3f9.4,a)", "   Cartesian Unit vector[uvw]c: [", u2[0], u2[1], u2[2], "]"),
                     rt::format("(a,3f9.4,a)", "  Reciprocal Unit vector[hkl]*: [", u3[0], u3[1], u3[2], "]*")};
        }
        put_log(" ");
        put_log(title);
        put_log(rule);
        put_log(" ");
        for (const auto& l : lines) put_log(l);
        for (const auto& l : lines) put(l);
        rt::write_list(rt::screen_unit, " ");
        wait();
    }
}

// The values serve as indices into the text table of Angle_Between_Directions, so their order has
// to match the order of its rows.
enum class Pair { direct, reciprocal, mixed };

// The family of the three angle options: one dialogue, the texts of each kind.
void Angle_Between_Directions(Pair kind) {
    struct Texts {
        const char *title, *p1, *p2, *header, *label1, *label2, *angle;
        // Number of '=' signs drawn under the title.
        int rule;
    };
    static const Texts texts[3] = {
        {"     Angle between two directions in direct space", " => Enter the [uvw] indices of the  first direction (<cr> for exit): ",
         " => Enter the [uvw] indices of the second direction (<cr> for exit): ",
         "               Direct space[A]         Cartesian components[e]    Reciprocal Components[A*]", "     First:", "    Second:",
         " degrees  or  180-Angle:", 52},
        {"     Angle between two directions in reciprocal space", " => Enter the [hkl]* indices of the  first direction (<cr> for exit): ",
         " => Enter the [hkl]* indices of the second direction (<cr> for exit): ",
         "             Reciprocal space[A*]      Cartesian components[e]     Direct Components[A]", "     First:", "    Second:",
         " degrees  or  180-Angle: ", 55},
        {"     Angle between two directions one in reciprocal space and the other in direct space",
         " => Enter the [hkl]* indices of the reciprocal direction (<cr> for exit): ",
         " => Enter the [uvw]  indices of the   direct   direction (<cr> for exit): ",
         "             Reciprocal space[A*]      Cartesian components[e]     Direct Components[A]", "  h- First:", "  u-Second:",
         " degrees  or 180-Angle:", 91}};
    const Texts& t = texts[int(kind)];
    const std::string rule = " " + std::string(std::size_t(t.rule), '=');
    for (;;) {
        option_heading(t.title, rule);
        if (!cell_given()) return;
        Vec3 d1{}, d2{};
        const std::string a1 = ask(t.p1, 80);
        if (ftext::is_blank(a1)) return;
        if (!three_reals(a1, d1)) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        const std::string a2 = ask(t.p2, 80);
        if (ftext::is_blank(a2)) return;
        if (!three_reals(a2, d2)) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        // The first vector is direct only for the direct kind, and the second is reciprocal only
        // for the reciprocal kind. The mixed kind therefore reads a reciprocal vector first and a
        // direct one second.
        const char* f1 = kind == Pair::direct ? "D" : "R";
        const char* f2 = kind == Pair::reciprocal ? "R" : "D";
        const Vec3 c1 = odx::Vector_To_Cartesian(f1, d1, Geometry_Cell), c2 = odx::Vector_To_Cartesian(f2, d2, Geometry_Cell);
        const float l1 = length(c1), l2 = length(c2);
        // Both lengths divide the scalar product below. A null direction restarts the dialogue
        // with the first vector.
        if (l1 < 1.0e-5f || l2 < 1.0e-5f) {
            put(" -> One of the directions is [0 0 0] ... retry!");
            wait();
            continue;
        }
        // The metric tensor of each vector's own space gives its components in the other space,
        // for the last printed group or, in the second mixed row, for the first.
        const Vec3 o1 = times(kind == Pair::direct ? Geometry_Cell.GD : Geometry_Cell.GR, d1);
        const Vec3 o2 = times(kind == Pair::reciprocal ? Geometry_Cell.GR : Geometry_Cell.GD, d2);
        // Between reciprocal and direct axes the scalar product is just hu+kv+lw, with no metric
        // needed. In a cubic cell with a = 4, [1 0 0]* and [1 1 0] give 1, and the lengths 0.25
        // and 5.65685 make the cosine 0.70711, or 45 degrees. The other kinds take the product of
        // Cartesian components.
        const float num = kind == Pair::mixed ? d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2] : c1[0] * c2[0] + c1[1] * c2[1] + c1[2] * c2[2];
        // rounding can push the cosine past +-1, where acos prints a NaN angle
        const float cosine = std::clamp(num / l1 / l2, -1.0f, 1.0f);
        const float angle = odx::Acos_Deg_sp(cosine);
        auto row = [&](const char* label, const Vec3& a, const Vec3& b, const Vec3& c) {
            // Each group of the reciprocal and mixed rows ends in two blanks, the last one too.
            if (kind == Pair::direct) return rt::format("(a,3f8.4,2x,3f8.4,2x,3f9.3)", label, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]);
            return rt::format("(a,3f8.4,2x,3f8.4,2x,3f8.4,a)", label, a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], "  ");
        };
        const std::string r1 = row(t.label1, d1, c1, o1);
        // In the mixed kind the second vector was entered in direct space, so its converted
        // components go first and the entered ones last. This keeps both rows under the headings
        // reciprocal, Cartesian, direct.
        const std::string r2 = kind == Pair::mixed ? row(t.label2, o2, c2, d2) : row(t.label2, d2, c2, o2);
        // The supplement is printed too, since reversing one of the directions turns the angle
        // into 180 minus itself.
        const std::string ar = rt::format("(a,f10.5,a,f10.5)", "     Angle:", angle, t.angle, 180.0f - angle);
        put_log(" ");
        put_log(t.title);
        put_log(rule);
        put_log(" ");
        for (const std::string& l : {std::string(t.header), r1, r2, ar}) put_log(l);
        for (const std::string& l : {std::string(t.header), r1, r2, ar}) put(l);
        put("  ");
        wait();
    }
}


// These wrappers fix the argument of the shared routines, so the menu can call each option without
// parameters.
void Angle_Two_Direct() { Angle_Between_Directions(Pair::direct); }
void Angle_Two_Reciprocal() { Angle_Between_Directions(Pair::reciprocal); }
void Angle_Reciprocal_Direct() { Angle_Between_Directions(Pair::mixed); }
void Direct_To_Reciprocal_Unit_Vector() { unit_direction(false); }
void Reciprocal_To_Direct_Unit_Vector() { unit_direction(true); }

// Builds the axes u, v, w from three Euler angles, then asks for a direct and a reciprocal vector
// and lists the angle of each with the three axes. After both vectors it starts again with new
// Euler angles.
void Euler_Frame_Angles() {
    const std::string rule = "    " + std::string(71, '=');
    const char* t1 = "           Enter Euler angles to get new Cartesian system u,v,w";
    const char* t2 = "    Calculate the angles of u,v,w with a direct and a reciprocal directions";
    for (;;) {
        Clear_Screen();
        put(" ");
        put("                  GENERAL CRYSTALLOGRAPHY CALCULATOR ");
        put(" ");
        put(t1);
        put(t2);
        put(rule);
        put(" ");
        put(" ");
        const std::string a = ask(" => Enter the Angles Chi, Phi, Theta (<cr> for exit): ", 80);
        if (ftext::is_blank(a)) return;
        Vec3 e{};
        if (!three_reals(a, e)) {
            put(" -> Error in the angles ... retry!");
            wait();
            continue;
        }
        put_log(" ");
        put_log(t1);
        put_log(t2);
        put_log(rule);
        put_log(" ");
        // The angles are taken in the order of the prompt: Chi, Phi, Theta. The names end in c, p
        // and t accordingly.
        const float cc = odx::Cos_Deg_sp(e[0]), sc = odx::Sin_Deg_sp(e[0]);
        const float cp = odx::Cos_Deg_sp(e[1]), sp = odx::Sin_Deg_sp(e[1]);
        const float ct = odx::Cos_Deg_sp(e[2]), st = odx::Sin_Deg_sp(e[2]);
        // The three vectors are of unit length and at right angles to each other. Zero angles give
        // the standard axes, while Theta = 90 with the others zero gives u = (0,0,-1), v = (0,1,0)
        // and w = (1,0,0). Chi does not enter w, because it only turns u and v about it.
        const Vec3 u{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc};
        const Vec3 v{-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, st * sc};
        const Vec3 w{cp * st, sp * st, ct};
        const std::vector<std::string> frame = {" => The unit vectors of the reference system <u,v,w>,", "    given in the Standard Cartesian system, are:",
                                                rt::format("(a,3f10.5,a)", " => u =(", u[0], u[1], u[2], ")"),
                                                rt::format("(a,3f10.5,a)", " => v =(", v[0], v[1], v[2], ")"),
                                                rt::format("(a,3f10.5,a)", " => w =(", w[0], w[1], w[2], ")")};
        for (const auto& l : frame) put(l);
        for (const auto& l : frame) put_log(l);
        // The direct vector comes first, then the reciprocal one. The inner loop repeats only the
        // question that was answered wrongly, so the Euler angles stay in force; a blank answer to
        // either question returns to the menu.
        for (const bool reciprocal : {false, true}) {
            Vec3 h{};
            for (;;) {
                const std::string b = ask(reciprocal ? " => Enter the components of a reciprocal space vector (<cr> for exit): "
                                                     : " => Enter the components of a direct space vector (<cr> for exit): ",
                                          80);
                if (ftext::is_blank(b)) return;
                if (three_reals(b, h)) break;
                put(" -> Error in the components ... retry!");
                wait();
            }
            const Vec3 c = odx::Vector_To_Cartesian(reciprocal ? "R" : "D", h, Geometry_Cell);
            const Vec3 unit = scaled(c, length(c));
            // Both the axis and the direction have unit length, so their scalar product is already
            // the cosine.
            auto angle = [&](const Vec3& x) {
                // rounding can push the cosine past +-1, where acos prints a NaN angle
                return odx::Acos_Deg_sp(std::clamp(x[0] * unit[0] + x[1] * unit[1] + x[2] * unit[2], -1.0f, 1.0f));
            };
            const float au = angle(u), av = angle(v), aw = angle(w);
            const std::vector<std::string> lines = {
                rt::format("(a,3f10.5,a)", " => The angles of the direction [", h[0], h[1], h[2],
                           reciprocal ? "]* with vectors u,v & w are:" : "] with vectors u,v & w are:"),
                rt::format("(a,f10.5,a,f10.5)", "    Angle(u,h) =", au, " Complementary:", 180.0f - au),
                rt::format("(a,f10.5,a,f10.5)", "    Angle(v,h) =", av, " Complementary:", 180.0f - av),
                rt::format("(a,f10.5,a,f10.5)", "    Angle(w,h) =", aw, " Complementary:", 180.0f - aw)};
            for (const auto& l : lines) put(l);
            if (reciprocal) put("  ");
            for (const auto& l : lines) put_log(l);
            if (reciprocal) put_log("  ");
        }
        wait();
    }
}

// Three integers from a left-adjusted line (a number with a decimal point refused).
bool three_integers(const std::string& line, std::array<int, 3>& v) {
    const std::string t = ftext::adjustl(line);
    if (t.find('.') != std::string::npos) return false;
    return rt::read_list_from(t, v[0], v[1], v[2]).ok();
}

// The axis comes from the cross product of the two index triples. It is the same for every
// lattice, so this option needs no cell.
void Zone_Axis_Two_Planes() {
    const std::string rule = "    " + std::string(43, '=');
    for (;;) {
        option_heading("          Zone axis common to two planes", rule);
        std::array<int, 3> p{}, q{};
        const std::string a = ask(" => Enter the indices (hkl) of the  first plane (3 integers or <cr> for exit): ", 80);
        if (ftext::is_blank(a)) return;
        if (!three_integers(a, p)) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        const std::string b = ask(" => Enter the indices (hkl) of the second plane (3 integers or <cr> for exit): ", 80);
        if (ftext::is_blank(b)) return;
        if (!three_integers(b, q)) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        put_log(" ");
        put_log("          Zone axis common to two planes");
        put_log(rule);
        put_log(" ");
        // (1 1 0) and (0 1 1) give [1 -1 1]. Common factors are not divided out here, so (2 0 0)
        // and (0 2 0) give [0 0 4], and parallel planes give [0 0 0].
        const auto z = odx::Vector_Product_I(p, q);
        const std::vector<std::string> lines = {"    (Indices) Plane1  (Indices) Plane2    [Zone Axis]   ",
                                                "     ==============    ==============     ============ ",
                                                rt::format("(6x,3i4,6x,3i4,6x,3i4)", p[0], p[1], p[2], q[0], q[1], q[2], z[0], z[1], z[2])};
        for (const auto& l : lines) put(l);
        put_log("  ");
        for (const auto& l : lines) put_log(l);
        put_log("  ");
        wait();
    }
}

// Searches a box of index triples for planes that share the given zone axis with the given plane,
// and lists those whose angle with it lies in the requested range. All four answers are read
// before the search; an error in one of them starts again from the first question.
void Planes_In_Zone_At_Angle() {
    const std::string rule = "    " + std::string(65, '=');
    const char* t1 = "    List of planes intersecting a given one at a particular Zone Axis";
    const char* t2 = "   Forming an angle with the given plane within the interval [ang1,ang2]";
    for (;;) {
        Clear_Screen();
        put(" ");
        put("                  GENERAL CRYSTALLOGRAPHY CALCULATOR ");
        put(" ");
        put(t1);
        put(t2);
        put(rule);
        put(" ");
        put(" ");
        std::array<int, 3> P{}, Z{};
        std::string a = ask(" => Enter the (hkl) indices of the     Plane (<cr> for exit): ", 80);
        if (ftext::is_blank(a)) return;
        if (!three_integers(a, P)) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        a = ask(" => Enter the [uvw] indices of the Zone Axis (<cr> for exit): ", 80);
        if (ftext::is_blank(a)) return;
        if (!three_integers(a, Z)) {
            put(" -> Error in the indices ... retry!");
            wait();
            continue;
        }
        float ang1 = 0, ang2 = 0, dmin = 0;
        a = ask(" => Enter the angular range to consider (<cr> for exit): ", 80);
        if (ftext::is_blank(a)) return;
        if (!rt::read_list_from(ftext::adjustl(a), ang1, ang2).ok()) {
            put(" -> Error in ang1-ang2 ... retry!");
            wait();
            continue;
        }
        a = ask(" => Enter the minimum d-spacing of planes (<cr> for exit): ", 80);
        if (ftext::is_blank(a)) return;
        // A d-spacing of zero or below bounds no search.
        if (!rt::read_list_from(ftext::adjustl(a), dmin).ok() || !(dmin > 0.0f)) {
            put(" -> Error in dmin ... retry!");
            wait();
            continue;
        }
        const auto& len = Geometry_Cell.lengths;
        // A plane of spacing d has |h| no greater than a/d, so a/dmin bounds the index, and one
        // more is added as a margin. With a = 5 and dmin = 1.5, 3.33 + 1 is rounded to 4. A small
        // dmin enlarges the box in all three directions.
        const int H = int(std::lround(len[0] / dmin + 1.0f));
        const int K = int(std::lround(len[1] / dmin + 1.0f));
        const int L = int(std::lround(len[2] / dmin + 1.0f));
        const Vec3 nP = odx::Vector_To_Cartesian("R", {float(P[0]), float(P[1]), float(P[2])}, Geometry_Cell);
        const float lP = length(nP);
        const std::string head = rt::format("(a,3i3,a,3i3,a)", " => List of planes intersecting (", P[0], P[1], P[2], ") at the zone axis: [", Z[0],
                                            Z[1], Z[2], "]");
        put_log(" ");
        put_log(t1);
        put_log(t2);
        put_log(rule);
        put_log(" ");
        put_log("");
        put_log(head);
        put("");
        put(head);
        int N = 0;
        // Negative h is left out because (-h -k -l) is the same set of planes as (h k l). In the
        // layer h = 0 both signs still occur, such as (0 1 0) and (0 -1 0).
        for (int h = 0; h <= H; ++h)
            for (int k = K; k >= -K; --k)
                for (int l = L; l >= -L; --l) {
                    const std::array<int, 3> q{h, k, l};
                    // The null triple has no normal, and its zero length would be a divisor below.
                    if (h == 0 && k == 0 && l == 0) continue;
                    // Multiples have the same orientation as their reduced triple, so (2 0 0) is
                    // passed over and (1 0 0) stands for both.
                    if (!odx::Coprime_Components(q)) continue;
                    const auto pq = odx::Vector_Product_I(P, q);
                    // The cross product of two planes is their common axis, and only its direction
                    // matters, not its length. For P = (1 0 0) and Z = [0 0 1], (1 1 0) gives [0 0
                    // 1] and is kept, while (1 0 1) gives [0 -1 0] and is dropped.
                    if (!odx::Proportional_Vectors_I(pq, Z, 3)) continue;
                    const Vec3 nq = odx::Vector_To_Cartesian("R", {float(h), float(k), float(l)}, Geometry_Cell);
                    // rounding can push the cosine past +-1, where acos prints a NaN angle
                    const float c = std::clamp((nP[0] * nq[0] + nP[1] * nq[1] + nP[2] * nq[2]) / lP / length(nq), -1.0f, 1.0f);
                    // The angle reported is the supplement of the one between the normals. In a
                    // cubic cell (1 0 0) and (1 1 0) have normals 45 degrees apart and are listed
                    // with 135, and the requested range applies to that value, both limits
                    // included.
                    const float A = 180.0f - odx::Acos_Deg_sp(c);
                    if (A < ang1 || A > ang2) continue;
                    // The counter rises inside the call, after all the tests, so the listed planes
                    // are numbered without gaps.
                    both(rt::format("(a,i5,a,3i4,a,f9.3,a)", "    #", ++N, "  (hkl):", h, k, l, "  Angle:", A, " degrees"));
                }
        put("  ");
        wait();
    }
}

}  // namespace

// Prepares the current cell once on entry, then runs one option for each answer until a blank or
// 0. An unknown answer only redraws the menu.
void Geometry_Menu() {
    // A loaded structure supplies the cell only while none has been given, so a cell typed in
    // earlier is kept. Once the flag is set, a structure read later does not change the geometry
    // cell either.
    if (Structure_Read && !Geometry_Cell_Given) {
        Geometry_Cell = Structure_Cell;
        Geometry_Cell_Given = true;
    }
    for (;;) {
        Clear_Screen();
        put_block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "       Geometrical Calculations Menu ",
               "   ======================================", " ", " ", "  [0] Back...", "  ",
               "  [1] Enter unit cell parameters (or show current cell)", "  [2] Zone axis common to two planes",
               "  [3] Angle between two directions in direct space", "  [4] Angle between two directions in reciprocal space",
               "  [5] Angle between two directions one reciprocal space and the other in direct space",
               "  [6] Direction in direct space => unitary direction in reciprocal space",
               "  [7] Direction in reciprocal space => unitary direction in direct space",
               "  [8] Basis change matrix => get new unit cell parameters",
               "  [9] Zone axis: list of zone planes and angles,... special angles", " [10] Indexing edges of a trapezoidal plane",
               " [11] List of planes intersecting a given one at a particular Zone Axis",
               " [12] Get a new Cartesian system <u,v,w> entering Euler angles Chi, Phi, Theta", " "});
        const std::string a = menu_answer();
        if (a.empty() || a == "0") return;
        if (a == "1") Cell_Entry_Menu();
        else if (a == "3") Angle_Two_Direct();
        else if (a == "4") Angle_Two_Reciprocal();
        else if (a == "5") Angle_Reciprocal_Direct();
        else if (a == "6") Direct_To_Reciprocal_Unit_Vector();
        else if (a == "7") Reciprocal_To_Direct_Unit_Vector();
        else if (a == "8") Basis_Change_New_Cell();
        else if (a == "2") Zone_Axis_Two_Planes();
        else if (a == "11") Planes_In_Zone_At_Angle();
        else if (a == "12") Euler_Frame_Angles();
        else if (a == "9") Zone_Planes_Special_Angles();
        else if (a == "10") Index_Trapezoid_Edges();
    }
}

}  // namespace tavrexcon
