// Atoms of the scene: the equivalent positions of each atom in the cell, one sphere per
// image inside the box, one display list per atom and the combined list.
#include <algorithm>
#include <cmath>

#include "kaleidon/scene.h"
#include "kaleidon/scene_gl.h"
#include "math/vector_utilities.h"
#include "spacegroups/symmetry_operators.h"

namespace kaleidon {

namespace {

// Cuts to n characters, then strips trailing blanks, so a blank-padded name and a bare one give
// the same string: both "Fe1   " and "Fe1" become "Fe1". Labels are stored in this form, and a
// search label must pass through here before it is compared.
std::string fit(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, std::min(n, s.size())));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// A chemical symbol in its 2 characters, blank-padded: compared exactly.
std::string symbol_of(std::string_view s) { return (std::string(s.substr(0, std::min<std::size_t>(2, s.size()))) + "  ").substr(0, 2); }

// Reduces each fractional coordinate on its own. Both the starting position and its symmetry
// images go through here, so duplicates can be looked for within one cell.
Vec3 reduce(const Vec3& p) { return {odx::Reduce_To_Cell(p[0]), odx::Reduce_To_Cell(p[1]), odx::Reduce_To_Cell(p[2])}; }

}  // namespace

// Rebuilds positions from atom.position and the scene's space group, with the starting position
// first and then each distinct image in operator order. Multiplicity is the number of sites kept,
// so an atom on a symmetry element gets fewer than the number of operators.
void Generate_Atom_Orbit(Scene_Atom_Type& atom) {
    atom.positions.clear();
    // A molecule has no symmetry images or cell reduction here: its single position is kept
    // exactly as given.
    if (Molecule_Mode) {
        atom.positions.push_back(atom.position);
        atom.multiplicity = 1;
        return;
    }
    Vec3 p1 = reduce(atom.position);
    // The sum is tested, so this raise applies only when all three coordinates are practically
    // zero; (0, 0.5, 0) stays as it is, while the images below are raised coordinate by
    // coordinate.
    if (p1[0] + p1[1] + p1[2] < 0.0001f) p1 = {0.0001f, 0.0001f, 0.0001f};
    atom.positions.push_back(p1);
    const odx::Space_Group_Type& g = Scene_Group();
    // Starts at 1 because the position itself already stands for the first operator. The second
    // bound keeps the index inside SymOp if Multip is larger than the list.
    for (int k = 1; k < g.Multip && k < int(g.SymOp.size()); ++k) {
        Vec3 q = reduce(odx::Apply_Symmetry_Operator(g.SymOp[std::size_t(k)], p1));
        for (float& c : q)
            if (c < 0.0001f) c = 0.0001f;
        bool duplicate = false;
        // Differences taken across the cell edges, with room for the raise to 1e-4 of
        // both positions: an atom on the inversion centre at the origin (first position
        // raised to 0.0001, its image 0.9999) is one site, not two.
        auto gap = [](float d) {
            d = std::fabs(d);
            return std::min(d, 1.0f - d);
        };
        // Three gaps are summed against 0.001. For the origin case each gap is 1 - 0.9998 =
        // 0.0002, so the sum of 0.0006 counts as the same site.
        for (const Vec3& p : atom.positions)
            if (gap(q[0] - p[0]) + gap(q[1] - p[1]) + gap(q[2] - p[2]) < 0.001f) {
                duplicate = true;
                break;
            }
        if (!duplicate) atom.positions.push_back(q);
    }
    atom.multiplicity = int(atom.positions.size());
}

// Shifts each orbit position by every whole-cell translation in the range and keeps the points
// inside the box. The result is fractional, and empty if the orbit has not been generated.
std::vector<Vec3> Atom_Box_Images(const Scene_Atom_Type& atom) {
    std::vector<Vec3> out;
    if (atom.positions.empty()) return out;
    if (Molecule_Mode) {
        out.push_back(atom.positions[0]);
        return out;
    }
    const auto ri = Translation_Range(0), rj = Translation_Range(1), rk = Translation_Range(2);
    // Both ends of a range are included: a range of -1 to 1 tries three cells along that axis.
    for (int i = ri[0]; i <= ri[1]; ++i)
        for (int j = rj[0]; j <= rj[1]; ++j)
            for (int k = rk[0]; k <= rk[1]; ++k)
                for (const Vec3& p : atom.positions) {
                    const Vec3 q{p[0] + float(i), p[1] + float(j), p[2] + float(k)};
                    if (Point_In_Box(q)) out.push_back(q);
                }
    return out;
}

// Records one sphere per image in the atom's own list, which must already have been allocated. The
// box and, after a symmetry change, the orbit are brought up to date first because Atom_Box_Images
// depends on both.
void Compile_Atom(Scene_Atom_Type& atom) {
    Ensure_Box();
    if (Symmetry_Changed) Generate_Atom_Orbit(atom);
    glNewList(atom.list, GL_COMPILE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, atom.colour.data());
    for (const Vec3& q : Atom_Box_Images(atom)) {
        const Vec3 c = Frac_To_Cart(q);
        glPushMatrix();
        // Translation is issued before scaling, so OpenGL applies the scale to the sphere alone;
        // the other order would multiply the centre by the radius too.
        glTranslatef(c[0], c[1], c[2]);
        glScalef(atom.radius, atom.radius, atom.radius);
        glCallList(Shape_Primitives.sphere_list);
        glPopMatrix();
    }
    glEndList();
}

// Records calls to the lists of visible atoms, not their contents. Recompiling one atom therefore
// shows up without a rebuild here, but a changed hidden flag or a new atom needs one.
void Compile_Atom_Set() {
    if (Scene_Atoms.empty()) return;
    if (!Atom_Set_List) Atom_Set_List = glGenLists(1);
    glNewList(*Atom_Set_List, GL_COMPILE);
    for (const Scene_Atom_Type& a : Scene_Atoms)
        if (!a.hidden) glCallList(a.list);
    glEndList();
}

void Fill_Atom(Scene_Atom_Type& atom, std::string_view label, std::string_view symbol, const Vec3& position,
               float reserved, float radius, const Colour& colour) {
    atom.label = fit(label, 10);
    atom.symbol = symbol_of(symbol);
    atom.radius = radius;
    atom.colour = colour;
    atom.reserved = reserved;
    // Must be set before the orbit is generated, since the orbit starts from it.
    atom.position = Molecule_Mode ? position : reduce(position);
    Generate_Atom_Orbit(atom);
}

// Adds the atom and makes it drawable at once. The order matters: sphere list and space group
// first, then the fields and orbit, then a list name, then the atom's list and finally the
// combined one.
void New_Atom(std::string_view label, std::string_view symbol, const Vec3& position, float reserved, float radius,
              bool hidden, const std::optional<Colour>& colour) {
    if (Scene_Atoms.empty() && Shape_Primitives.sphere_list == 0) Build_Atom_Sphere_List();
    Scene_Atoms.emplace_back();
    Scene_Atom_Type& a = Scene_Atoms.back();
    // Generating the orbit reads the scene's group, so one has to be set before Fill_Atom runs.
    if (!Scene_Space_Group) Reset_Space_Group();
    a.default_colour = !colour;
    Fill_Atom(a, label, symbol, position, reserved, radius, colour ? *colour : Element_Colour(symbol_of(symbol)));
    a.hidden = hidden;
    a.list = glGenLists(1);
    Compile_Atom(a);
    Compile_Atom_Set();
}

// Atom numbers start at 1, and one outside the list is ignored. The display list is released
// before the erase because its name is held only in the record. Later atoms move down one number.
void Delete_Atom(int n) {
    if (n < 1 || n > int(Scene_Atoms.size())) return;
    glDeleteLists(Scene_Atoms[std::size_t(n - 1)].list, 1);
    Scene_Atoms.erase(Scene_Atoms.begin() + (n - 1));
}

void Clear_Atoms() {
    for (const Scene_Atom_Type& a : Scene_Atoms) glDeleteLists(a.list, 1);
    Scene_Atoms.clear();
    if (Atom_Set_List) glDeleteLists(*Atom_Set_List, 1);
    Atom_Set_List.reset();
}

// Returns a copy of the values; a number out of range gives a default-constructed record.
Atom_Values Get_Atom(int n) {
    Atom_Values v;
    if (n < 1 || n > int(Scene_Atoms.size())) return v;
    const Scene_Atom_Type& a = Scene_Atoms[std::size_t(n - 1)];
    v.label = a.label;
    v.symbol = a.symbol;
    v.position = a.position;
    v.reserved = a.reserved;
    v.radius = a.radius;
    v.hidden = a.hidden;
    v.colour = a.colour;
    v.multiplicity = a.multiplicity;
    v.default_colour = a.default_colour;
    return v;
}

// Applies only the fields that are present. Label, symbol and reserved value do not affect the
// drawing, so a change limited to them or to the hidden flag returns before the atom is
// recompiled.
void Set_Atom(int n, const Atom_Changes& c) {
    if (n < 1 || n > int(Scene_Atoms.size())) return;
    Scene_Atom_Type& a = Scene_Atoms[std::size_t(n - 1)];
    if (c.label) a.label = fit(*c.label, 10);
    if (c.symbol) a.symbol = (c.symbol->substr(0, std::min<std::size_t>(2, c.symbol->size())) + "  ").substr(0, 2);
    if (c.reserved) a.reserved = *c.reserved;
    // Visibility is tested only while the combined list is recorded, so that list is rebuilt and
    // the atom's own is left alone.
    if (c.hidden) {
        a.hidden = *c.hidden;
        Compile_Atom_Set();
    }
    if (!c.position && !c.radius && !c.colour && !c.colour_from_table) return;
    if (c.radius) a.radius = *c.radius;
    if (c.position) {
        a.position = *c.position;
        Generate_Atom_Orbit(a);
    }
    if (c.colour) {
        a.colour = *c.colour;
        a.default_colour = false;
    }
    // Comes after the symbol change, so the table is read with the new symbol, and after the
    // explicit colour, so the table wins when both are requested.
    if (c.colour_from_table) {
        a.colour = Element_Colour(a.symbol);
        a.default_colour = true;
    }
    Compile_Atom(a);
}

void Compile_All_Atoms() {
    for (Scene_Atom_Type& a : Scene_Atoms) Compile_Atom(a);
}

void Set_All_Atoms_Hidden(bool hidden) {
    for (Scene_Atom_Type& a : Scene_Atoms) a.hidden = hidden;
    Compile_Atom_Set();
}

// Symbols are stored padded to two characters, so the blank is part of the test: "H " matches,
// "He" and "Ho" do not.
void Set_Hydrogen_Hidden(bool hidden) {
    for (Scene_Atom_Type& a : Scene_Atoms)
        if (a.symbol == "H " || a.symbol == "D ") a.hidden = hidden;
    Compile_Atom_Set();
}

// Returns copies in scene order, so changing them does not alter the scene.
std::vector<Scene_Atom_Type> Atoms_With_Label(std::string_view label) {
    std::vector<Scene_Atom_Type> out;
    const std::string l = fit(label, 10);
    for (const Scene_Atom_Type& a : Scene_Atoms)
        if (a.label == l) out.push_back(a);
    return out;
}

std::vector<Scene_Atom_Type> Atoms_With_Symbol(std::string_view symbol) {
    std::vector<Scene_Atom_Type> out;
    const std::string s = symbol_of(symbol);
    for (const Scene_Atom_Type& a : Scene_Atoms)
        if (a.symbol == s) out.push_back(a);
    return out;
}

// Thirteen characters hold a two-character symbol, a blank and a ten-character label. A one-letter
// symbol loses its padding first, giving "H H1" before the line is filled with blanks.
std::vector<std::string> Atom_Names_List() {
    std::vector<std::string> out;
    auto entry = [](std::string t) {
        t.resize(13, ' ');
        return t;
    };
    for (const Scene_Atom_Type& a : Scene_Atoms) out.push_back(entry(fit(a.symbol, 2) + " " + a.label));
    out.push_back(entry("-New atom-"));
    return out;
}

// A change of box, cell or symmetry moves or adds spheres, so the atom lists are recompiled first.
// The combined list refers to them by name and picks up the new contents.
void Draw_Atoms() {
    if (Box_Changed || Cell_Changed || Symmetry_Changed) Compile_All_Atoms();
    if (Atom_Set_List) glCallList(*Atom_Set_List);
}

}  // namespace kaleidon
