// Bond rules: the segments between two atom sets within distance limits, searched once
// when the rule is made, and drawn as two half cylinders over the box.
#include <cmath>

#include "kaleidon/scene.h"
#include "kaleidon/scene_gl.h"
#include "text/fixed_text.h"

namespace kaleidon {

namespace {

Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Makes a rule only when both atom sets have members; otherwise nothing is stored and no list is
// allocated. The segments are found from the atoms as they are now, and the rule keeps its own
// copy of ends and colours.
void new_rule(std::string first, std::string second, bool by_symbol, float dmin, float dmax, float radius,
              bool hidden, const std::optional<Colour>& colour, const std::vector<Scene_Atom_Type>& a,
              const std::vector<Scene_Atom_Type>& b) {
    if (a.empty() || b.empty()) return;
    Bond_Rule_Type r;
    r.sets = Find_Bond_Segments(a, b, dmin, dmax, by_symbol, colour);
    if (Bond_Rules.empty() && Shape_Primitives.cylinder_list == 0) Build_Bond_Cylinder_List();
    r.first_name = std::move(first);
    r.second_name = std::move(second);
    r.dmin = dmin;
    r.dmax = dmax;
    r.by_symbol = by_symbol;
    r.user_colour = colour.has_value();
    r.radius = radius;
    r.hidden = hidden;
    r.list = glGenLists(1);
    Bond_Rules.push_back(std::move(r));
    // Compiled through the stored element, since r has been moved from. The combined list follows
    // so that it includes the new rule.
    Compile_Bond_Rule(Bond_Rules.back());
    Compile_Bond_Set();
}

}  // namespace

// Produces one segment set for each atom pair it visits. One end stays at an orbit position of A,
// the other runs over the orbit of B in the same and the 26 neighbouring cells. Ends are
// fractional, while the limits are compared with Cartesian lengths.
std::vector<Bond_Segment_Set> Build_Bonds(const std::vector<Scene_Atom_Type>& atoms_a,
                                          const std::vector<Scene_Atom_Type>& atoms_b, float dmin, float dmax,
                                          bool by_element, const std::optional<Colour>& colour) {
    std::vector<Bond_Segment_Set> out;
    if (atoms_a.empty() || atoms_b.empty()) return out;
    // Decided from the first elements alone, so each list must hold atoms of one label, or of one
    // symbol when by_element is set.
    const bool same_kind = by_element ? atoms_a[0].symbol == atoms_b[0].symbol : atoms_a[0].label == atoms_b[0].label;
    for (std::size_t i = 0; i < atoms_a.size(); ++i) {
        const Scene_Atom_Type& A = atoms_a[i];
        // With the same kind on both sides the two lists hold the same atoms, so only j up to i is
        // visited: for three atoms that is 6 pairs instead of 9, each atom paired with itself
        // included.
        const std::size_t jmax = same_kind ? i + 1 : atoms_b.size();
        for (std::size_t j = 0; j < jmax && j < atoms_b.size(); ++j) {
            const Scene_Atom_Type& B = atoms_b[j];
            // Compares the stored positions, not the names, to recognise an atom paired with
            // itself.
            const bool same_atom = Vector_Length(minus(A.position, B.position)) <= 0.01f;
            Bond_Segment_Set set;
            for (std::size_t ia = 0; ia < A.positions.size(); ++ia) {
                const Vec3& a = A.positions[ia];
                // Neighbours can lie across a cell edge. With a at x = 0.95 and B at 0.05, tx = 1
                // puts the end at 1.05, a difference of 0.1 instead of 0.9.
                for (int tx = -1; tx <= 1; ++tx)
                    for (int ty = -1; ty <= 1; ++ty)
                        for (int tz = -1; tz <= 1; ++tz) {
                            // For an atom with itself, the image pair (2, 0) already covers (0,
                            // 2), so ib stops at ia. The case ib = ia stays in, because a site can
                            // be bonded to its own copy in the next cell.
                            const std::size_t ibmax = same_atom ? ia + 1 : B.positions.size();
                            for (std::size_t ib = 0; ib < ibmax && ib < B.positions.size(); ++ib) {
                                const Vec3 e{B.positions[ib][0] + float(tx), B.positions[ib][1] + float(ty),
                                             B.positions[ib][2] + float(tz)};
                                const float L = Vector_Length(Frac_To_Cart(minus(a, e)));
                                // Both limits are inclusive. The last test keeps a site from
                                // bonding to itself at zero shift when dmin is 0.
                                if (dmin <= L && L <= dmax && L > 0.01f)
                                    set.segments.push_back({a[0], a[1], a[2], e[0], e[1], e[2]});
                            }
                        }
            }
            // A pair with no bond still gets a set, holding one segment of zero length. The
            // drawing code drops it by its length test, so readers of segments must expect it.
            if (set.segments.empty()) set.segments.push_back({0, 0, 0, 0, 0, 0});
            // A rule colour covers both halves; without one each half takes the colour its atom
            // has now, and later atom colour changes do not reach the set.
            set.colour1 = colour ? *colour : A.colour;
            set.colour2 = colour ? *colour : B.colour;
            out.push_back(std::move(set));
        }
    }
    return out;
}

// Selects the atoms by label. Giving the same label twice looks for bonds among the images of that
// label.
void New_Bond_By_Label(std::string_view first, std::string_view second, float dmin, float dmax, float radius,
                       bool hidden, const std::optional<Colour>& colour) {
    new_rule(odx::ftext::fit(first, 10), odx::ftext::fit(second, 10), false, dmin, dmax, radius, hidden, colour,
             Atoms_With_Label(first), Atoms_With_Label(second));
}

// Selects by chemical symbol, so one rule can cover many atoms with different labels.
void New_Bond_By_Symbol(std::string_view first, std::string_view second, float dmin, float dmax, float radius,
                        bool hidden, const std::optional<Colour>& colour) {
    new_rule(odx::ftext::fit(first, 2), odx::ftext::fit(second, 2), true, dmin, dmax, radius, hidden, colour,
             Atoms_With_Symbol(first), Atoms_With_Symbol(second));
}

// Rule numbers start at 1, and rules after the deleted one move down by one.
void Delete_Bond_Rule(int n) {
    if (n < 1 || n > int(Bond_Rules.size())) return;
    glDeleteLists(Bond_Rules[std::size_t(n - 1)].list, 1);
    Bond_Rules.erase(Bond_Rules.begin() + (n - 1));
}

// The colour returned is that of the first half of the first set. When user_colour is false it is
// therefore only one atom's colour, not a colour of the whole rule.
Bond_Rule_Values Get_Bond_Rule(int n) {
    Bond_Rule_Values v;
    if (n < 1 || n > int(Bond_Rules.size())) {
        v.first_name = v.second_name = "???       ";
        return v;
    }
    const Bond_Rule_Type& r = Bond_Rules[std::size_t(n - 1)];
    v.first_name = r.first_name;
    v.second_name = r.second_name;
    v.dmin = r.dmin;
    v.dmax = r.dmax;
    v.radius = r.radius;
    v.by_symbol = r.by_symbol;
    v.user_colour = r.user_colour;
    v.hidden = r.hidden;
    if (!r.sets.empty()) v.colour = r.sets[0].colour1;
    return v;
}

// The combined list is released too and its name reset, so drawing skips it until another rule
// creates a new one.
void Clear_Bond_Rules() {
    for (const Bond_Rule_Type& r : Bond_Rules) glDeleteLists(r.list, 1);
    Bond_Rules.clear();
    if (Bond_Set_List) glDeleteLists(*Bond_Set_List, 1);
    Bond_Set_List.reset();
}

// Hiding only changes which rule lists the combined list calls; the rules' own geometry stays
// compiled.
void Set_All_Bonds_Hidden(bool hidden) {
    for (Bond_Rule_Type& r : Bond_Rules) r.hidden = hidden;
    Compile_Bond_Set();
}

// Gathers the sets of rules whose first name is the given one. Rules that name it second, or on
// both sides, are passed over, as are rules whose lower limit reaches Max_Connection_Distance.
// Placeholder segments of zero length are included.
std::vector<Bond_Segment_Set> Bonds_Of_Centre(std::string_view name) {
    std::vector<Bond_Segment_Set> out;
    const std::string n = odx::ftext::fit(name, 10);
    for (const Bond_Rule_Type& r : Bond_Rules)
        if (r.first_name == n && r.second_name != n && r.dmin < Max_Connection_Distance)
            out.insert(out.end(), r.sets.begin(), r.sets.end());
    return out;
}

// The width of 22 fits two ten-character names and the two dashes between them. The last entry
// stands for a bond yet to be made, so the list is one longer than the rules.
std::vector<std::string> Bond_Names_List() {
    std::vector<std::string> out;
    for (const Bond_Rule_Type& r : Bond_Rules) {
        std::string t = r.first_name + "--" + r.second_name;
        t.resize(22, ' ');
        out.push_back(t);
    }
    out.push_back("-New bond-            ");
    return out;
}

// Repeats each stored segment over the translation range and keeps it only if both ends are inside
// the box: a bond crossing the boundary is left out whole, not cut. The zero-length placeholder
// fails the last test.
std::vector<Segment> Bond_Box_Segments(const Bond_Rule_Type& rule) {
    std::vector<Segment> out;
    const auto ri = Translation_Range(0), rj = Translation_Range(1), rk = Translation_Range(2);
    for (const Bond_Segment_Set& s : rule.sets)
        for (int i = ri[0]; i <= ri[1]; ++i)
            for (int j = rj[0]; j <= rj[1]; ++j)
                for (int k = rk[0]; k <= rk[1]; ++k)
                    for (const Segment& g : s.segments) {
                        const Vec3 p1{g[0] + float(i), g[1] + float(j), g[2] + float(k)};
                        const Vec3 p2{g[3] + float(i), g[4] + float(j), g[5] + float(k)};
                        if (Point_In_Box(p1) && Point_In_Box(p2) && Vector_Length(minus(p1, p2)) > 0.0f)
                            out.push_back({p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]});
                    }
    return out;
}

// Applies the same selection as Bond_Box_Segments, but keeps track of the set each segment came
// from, because the two halves need its colours. The box is updated before the ranges are read.
void Compile_Bond_Rule(Bond_Rule_Type& rule) {
    Ensure_Box();
    glNewList(rule.list, GL_COMPILE);
    const auto ri = Translation_Range(0), rj = Translation_Range(1), rk = Translation_Range(2);
    // Draws half of a bond starting at from, where d is the full bond vector. OpenGL applies these
    // steps to the cylinder in reverse: it is scaled along x, tilted about y, turned about z and
    // then moved.
    auto half = [&](const Vec3& from, const Vec3& d, const Colour& colour) {
        const Vec3 s = Vector_To_Angles(d);
        glPushMatrix();
        glTranslatef(from[0], from[1], from[2]);
        glRotatef(s[1], 0, 0, 1);
        glRotatef(-s[2], 0, 1, 0);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour.data());
        // Only x takes the length, so the thickness does not depend on it. A bond of length 3
        // gives two halves of 1.5.
        glScalef(s[0] * 0.5f, rule.radius, rule.radius);
        glCallList(Shape_Primitives.cylinder_list);
        glPopMatrix();
    };
    for (const Bond_Segment_Set& s : rule.sets)
        for (int i = ri[0]; i <= ri[1]; ++i)
            for (int j = rj[0]; j <= rj[1]; ++j)
                for (int k = rk[0]; k <= rk[1]; ++k)
                    for (const Segment& g : s.segments) {
                        const Vec3 p1{g[0] + float(i), g[1] + float(j), g[2] + float(k)};
                        const Vec3 p2{g[3] + float(i), g[4] + float(j), g[5] + float(k)};
                        if (!Point_In_Box(p1) || !Point_In_Box(p2) || !(Vector_Length(minus(p1, p2)) > 0.0f)) continue;
                        const Vec3 c1 = Frac_To_Cart(p1), c2 = Frac_To_Cart(p2);
                        const Vec3 d = minus(c2, c1);
                        // The second half starts here with the same direction, so the colours meet
                        // in the middle whatever the radii of the atoms.
                        const Vec3 m{(c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2};
                        half(c1, d, s.colour1);
                        half(m, d, s.colour2);
                    }
    glEndList();
}

// Holds calls by list name, so recompiling a rule needs no rebuild here; adding a rule or changing
// a hidden flag does.
void Compile_Bond_Set() {
    if (Bond_Rules.empty()) return;
    if (!Bond_Set_List) Bond_Set_List = glGenLists(1);
    glNewList(*Bond_Set_List, GL_COMPILE);
    for (const Bond_Rule_Type& r : Bond_Rules)
        if (!r.hidden) glCallList(r.list);
    glEndList();
}

// The stored segments do not depend on the box; only which copies are drawn does. Without a box
// change the existing lists are reused.
void Compile_All_Bonds() {
    if (!Box_Changed) return;
    for (Bond_Rule_Type& r : Bond_Rules) Compile_Bond_Rule(r);
}

// Brings the rule lists up to date before calling the combined list, which runs their current
// contents.
void Draw_Bonds() {
    Compile_All_Bonds();
    if (Bond_Set_List) glCallList(*Bond_Set_List);
}

}  // namespace kaleidon
