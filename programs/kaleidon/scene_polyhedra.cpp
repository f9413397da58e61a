// Coordination polyhedra: for every position of a centre atom, the convex hull of the
// second ends of the stored bond segments that start there; one list per position, and
// one list per rule that repeats them over the cells of the box.
#include <algorithm>
#include <cmath>

#include "kaleidon/scene.h"
#include "kaleidon/scene_gl.h"

namespace kaleidon {

namespace {

constexpr std::size_t vertex_room = 1000;

bool zero_segment(const Segment& s) {
    for (float v : s)
        if (v != 0.0f) return false;
    return true;
}

}  // namespace

std::vector<Polyhedron_Record> Build_Polyhedra(std::string_view name, bool& ok, bool draw_edges,
                                               const Colour3& edge_colour, float edge_width,
                                               const std::optional<Colour>& face_colour) {
    ok = false;
    std::vector<Polyhedron_Record> out;
    const std::vector<Scene_Atom> centres = Atoms_By_Label(name);
    if (centres.empty()) return out;
    std::vector<Bond_Record> bonds = Bonds_From_Name(name);
    for (const Scene_Atom& a : centres) {
        const auto more = Bonds_From_Name(a.symbol);
        bonds.insert(bonds.end(), more.begin(), more.end());
    }
    if (bonds.empty()) return out;
    for (const Scene_Atom& a : centres) {
        Polyhedron_Record P;
        P.centres = a.positions;
        P.draw_edges = draw_edges;
        P.edge_colour = edge_colour;
        P.edge_width = edge_width;
        P.face_colour = face_colour ? *face_colour : a.colour;
        for (std::size_t p = 0; p < P.centres.size(); ++p) {
            const Vec3& c = P.centres[p];
            std::vector<Vec3> vertices;
            for (const Bond_Record& s : bonds)
                for (const Segment& g : s.segments) {
                    // A pair without bonds carries one zero segment: it is no neighbour.
                    if (zero_segment(g)) continue;
                    const Vec3 d{c[0] - g[0], c[1] - g[1], c[2] - g[2]};
                    if (Vector_Length(d) < 1e-5f && vertices.size() < vertex_room) vertices.push_back({g[3], g[4], g[5]});
                }
            if (p == 0) P.vertex_count = int(vertices.size());
            // One centre with neighbours is enough for the rule. Deciding by the last position
            // handled alone would drop the rule whenever that one found nothing, whatever was
            // built before it, and Save would then leave the drawn polyhedra out of the file.
            if (!vertices.empty()) ok = true;
            const std::vector<Vec3> cartesian = Frac_To_Cart_Points(vertices);
            P.vertices.push_back(std::move(vertices));
            const unsigned list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            chull3D(cartesian, P.face_colour, draw_edges, edge_colour, edge_width);
            glEndList();
            P.lists.push_back(list);
        }
        out.push_back(std::move(P));
    }
    return out;
}

namespace {

// Lattice translations along one axis: trunc(from) - 1 .. trunc(to), which bring every
// centre reduced to the cell into the box wherever it falls there. The centres of a
// molecule keep their coordinates (outside the cell, even beyond -1 or 2): the range then
// widens to the translations that bring each of them into the box, else polyhedra inside
// the box would be lost.
std::array<int, 2> group_translations(const Polyhedra_Group& group, int axis) {
    if (!Scene_Box_Limits) Init_Box();
    const float from = (*Scene_Box_Limits)[std::size_t(2 * axis)], to = (*Scene_Box_Limits)[std::size_t(2 * axis + 1)];
    std::array<int, 2> r{int(std::trunc(from)) - 1, int(std::trunc(to))};
    for (const Polyhedron_Record& P : group.polyhedra)
        for (const Vec3& c : P.centres) {
            const float x = c[std::size_t(axis)];
            if (!std::isfinite(x)) continue;
            // a little slack for rounding: the box test decides
            r[0] = std::min(r[0], int(std::ceil(from - x - 1.0e-3f)));
            r[1] = std::max(r[1], int(std::floor(to - x + 1.0e-3f)));
        }
    return r;
}

}  // namespace

std::vector<Polyhedron_Image> Polyhedron_Box_Images(const Polyhedra_Group& rule) {
    std::vector<Polyhedron_Image> out;
    const auto ri = group_translations(rule, 0), rj = group_translations(rule, 1), rk = group_translations(rule, 2);
    for (int i = ri[0]; i <= ri[1]; ++i)
        for (int j = rj[0]; j <= rj[1]; ++j)
            for (int k = rk[0]; k <= rk[1]; ++k)
                for (std::size_t r = 0; r < rule.polyhedra.size(); ++r) {
                    const Polyhedron_Record& P = rule.polyhedra[r];
                    for (std::size_t p = 0; p < P.centres.size(); ++p) {
                        const Vec3& c = P.centres[p];
                        if (Inside_Box({c[0] + float(i), c[1] + float(j), c[2] + float(k)}))
                            out.push_back({r, p, {float(i), float(j), float(k)}});
                    }
                }
    return out;
}

void Compile_Polyhedra_Group(Polyhedra_Group& rule) {
    if (!Scene_Box_Limits) Init_Box();
    glNewList(rule.list, GL_COMPILE);
    for (const Polyhedron_Image& m : Polyhedron_Box_Images(rule)) {
        const Vec3 t = Frac_To_Cart(m.shift);
        glPushMatrix();
        glTranslatef(t[0], t[1], t[2]);
        glCallList(rule.polyhedra[m.record].lists[m.centre]);
        glPopMatrix();
    }
    glEndList();
}

void Compile_All_Polyhedra_Groups() {
    for (Polyhedra_Group& r : Poly_Rules) Compile_Polyhedra_Group(r);
}

void Build_Polyhedra_Master_List() {
    if (Poly_Rules.empty()) return;
    if (!Poly_Set_List) Poly_Set_List = glGenLists(1);
    glNewList(*Poly_Set_List, GL_COMPILE);
    for (const Poly_Rule_Type& r : Poly_Rules)
        if (!r.hidden) glCallList(r.list);
    glEndList();
}

void New_Polyhedron_Rule(std::string_view label, bool hidden, const std::optional<Colour>& colour, bool edge,
                         const Colour3& edge_colour, float line_width) {
    bool ok = false;
    std::vector<Polyhedron_Record> built = Build_Polyhedra(label, ok, edge, edge_colour, line_width, colour);
    if (!ok) {
        for (const Polyhedron_Record& P : built)
            for (unsigned l : P.lists) glDeleteLists(l, 1);
        return;
    }
    Poly_Rule_Type r;
    r.label = std::string(label.substr(0, std::min<std::size_t>(10, label.size())));
    while (!r.label.empty() && r.label.back() == ' ') r.label.pop_back();
    r.hidden = hidden;
    r.polyhedra = std::move(built);
    r.list = glGenLists(1);
    Poly_Rules.push_back(std::move(r));
    Compile_Polyhedra_Group(Poly_Rules.back());
    Build_Polyhedra_Master_List();
}

namespace {
void release_group(const Polyhedra_Group& r) {
    glDeleteLists(r.list, 1);
    for (const Polyhedron_Record& P : r.polyhedra)
        for (unsigned l : P.lists) glDeleteLists(l, 1);
}
}  // namespace

void Remove_All_Polyhedra_Groups() {
    for (const Polyhedra_Group& r : Poly_Rules) release_group(r);
    Poly_Rules.clear();
    if (Poly_Set_List) glDeleteLists(*Poly_Set_List, 1);
    Poly_Set_List.reset();
}

void Remove_Polyhedra_Group(int n) {
    if (n < 1 || n > int(Poly_Rules.size())) return;
    release_group(Poly_Rules[std::size_t(n - 1)]);
    Poly_Rules.erase(Poly_Rules.begin() + (n - 1));
}

void Draw_Polyhedra() {
    if (Box_Changed || Cell_Changed || Symmetry_Changed) Compile_All_Polyhedra_Groups();
    if (Poly_Set_List) glCallList(*Poly_Set_List);
}

}  // namespace kaleidon
