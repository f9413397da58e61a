/*
 * Carries the atom positions of a structure into another cell setting and rebuilds a list of
 * independent atoms for the group given. Each input orbit is transformed, extended with old-cell
 * translations when the new cell is larger, and divided into orbits by number_orbits; each orbit
 * found contributes one atom. Set_Point_List_Orbits exposes the same numbering for a point list.
 * The numbering rises in order of first appearance, which the step that picks one representative
 * per orbit depends on.
 */
#include "geometry/structure_setting_change.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry3d/math3d.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/orbits.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

constexpr int debug_unit = 93;

Vec3 reduce(const Vec3& x) { return {Reduce_To_Cell(x[0]), Reduce_To_Cell(x[1]), Reduce_To_Cell(x[2])}; }

Vec3 times(const Mat3& m, const Vec3& x) {
    return {m[0][0] * x[0] + m[0][1] * x[1] + m[0][2] * x[2], m[1][0] * x[0] + m[1][1] * x[1] + m[1][2] * x[2],
            m[2][0] * x[0] + m[2][1] * x[1] + m[2][2] * x[2]};
}

// Orbit numbers of points 0..n-1 under the group; classes must hold n zeros.
void number_orbits(const Space_Group_Type& spg, const std::vector<Vec3>& coords, int n, std::vector<int>& classes) {
    const int multip = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    // An empty lattice symbol is treated as primitive, so that only whole cell translations relate
    // points.
    const std::string_view letter = spg.SPG_lat.empty() ? std::string_view("P") : std::string_view(spg.SPG_lat);
    int counter = 0;
    for (int i = 0; i < n; ++i) {
        if (classes[i] != 0) continue;
        // The first unnumbered point opens a new class and its images claim the rest. Under an
        // inversion centre at the origin, the points x = 0.1, 0.9 and 0.25 on one axis get 1, 1
        // and 2, as 0.1 maps onto 0.9.
        classes[i] = ++counter;
        const Vec3 x0 = coords[i];
        for (int op = 0; op < multip; ++op) {
            const Vec3 y = reduce(Apply_Symmetry_Operator(spg.SymOp[op], x0));
            for (int v = 0; v < n; ++v) {
                if (classes[v] != 0) continue;
                const Vec3& c = coords[v];
                if (Is_Lattice_Vector(Vec3{c[0] - y[0], c[1] - y[1], c[2] - y[2]}, letter)) classes[v] = counter;
            }
        }
    }
}

void position_line(bool listing, int k, const std::string& root, const Vec3& from, const Vec3& to) {
    if (listing)
        rt::write(debug_unit, "(i4,a,a,a,3f8.4,a,3f8.4,a)", k, "  Atom: ", ftext::pad(root, 12), " at (", from,
                  ") trasform to (", to, ")");
}

}  // namespace

void Set_Point_List_Orbits(const Space_Group_Type& spg, Point_List_Type& list) {
    // The whole array is cleared, so entries beyond the usable points keep class 0.
    std::fill(list.Point_Class.begin(), list.Point_Class.end(), 0);
    // a Num_Points above the entries held would read past Point_Class or Point_Coords
    const int n = std::min<int>({list.Num_Points, static_cast<int>(list.Point_Class.size()),
                                 static_cast<int>(list.Point_Coords.size())});
    if (n <= 0) return;
    std::vector<int> classes(static_cast<std::size_t>(n), 0);
    number_orbits(spg, list.Point_Coords, n, classes);
    std::copy(classes.begin(), classes.end(), list.Point_Class.begin());
}

void Change_Setting_SG(const Space_Group_Type& spg, const Atom_Orbit_List& positions, const Mat3& matrix,
                       const Vec3& origin, Atom_List_Type& atoms, std::optional<std::string_view> matrix_kind,
                       std::optional<bool> debug) {
    // Emptied before anything can fail, so the error returns below leave an empty list rather than
    // old atoms.
    atoms = Atom_List_Type{};
    Mat3 m = matrix;
    // Only the prefixes "it" and "IT" keep the matrix as passed; any other kind, or none, has it
    // transposed. From here on the columns of m are the new axes in terms of the old ones, and old
    // = m x new + origin.
    const bool as_given = matrix_kind && matrix_kind->size() >= 2 &&
                          (matrix_kind->substr(0, 2) == "it" || matrix_kind->substr(0, 2) == "IT");
    if (!as_given)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = matrix[j][i];
    Mat3 minv{};
    int ifail = 0;
    Invert_3x3_Flagged(m, minv, ifail);
    if (ifail != 0) {
        Set_Geometry_Error("Inversion Matrix Failed on: Change_Setting_SG");
        return;
    }

    const bool listing = debug.has_value() && rt::open_write(debug_unit, "similar_debug.lis").ok();
    if (listing) {
        rt::write(debug_unit, "(a)", "  Debugging SIMILAR calculations  ");
        rt::write(debug_unit, "(a)", "  ============================== ");
        rt::write(debug_unit, "(a)", "");
    }

    // Lattice translations of the old cell that fill a larger new cell.
    const float d = std::fabs(Determinant_3x3_R(m));
    std::vector<Vec3> translations;
    // The determinant is the ratio of new to old cell volume; at a ratio of 1 or less no extra
    // copies are added.
    if (d > 1.0001f) {
        int nc[3];
        for (int c = 0; c < 3; ++c) {
            const float big = std::max({std::fabs(m[0][c]), std::fabs(m[1][c]), std::fabs(m[2][c])});
            nc[c] = static_cast<int>(std::lround(big)) - 1;
            // At least one step is taken along each axis. For a doubled c axis the bounds are 1,
            // 1, 1, which gives seven translations; those along a and b merely reproduce points
            // already present and are dropped by the repeat test.
            if (nc[c] < 1) nc[c] = 1;
        }
        for (int i = 0; i <= nc[0]; ++i)
            for (int j = 0; j <= nc[1]; ++j)
                for (int k = 0; k <= nc[2]; ++k)
                    if (i != 0 || j != 0 || k != 0)
                        translations.push_back({static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
    }

    const int n = std::min<int>(positions.N_Atoms, static_cast<int>(positions.Orbits.size()));
    int maxnp = 0;
    for (int a = 0; a < n; ++a) maxnp = std::max(maxnp, positions.Orbits[a].Mult);
    // One limit shared by all orbits: twice the largest multiplicity times the volume ratio, so 4
    // and 2 give 16. It restricts only the displaced copies, not the positions given.
    const int cap_k = static_cast<int>(2.0f * static_cast<float>(maxnp) * d);
    // The product is zero when there are no orbits or all multiplicities are 0. It is formed in
    // long long so that large counts cannot overflow an int.
    if (static_cast<long long>(n) * cap_k < 1) {
        Set_Geometry_Error(rt::format("(a,i8,a)", " Error allocating PL for ", cap_k, " values"));
        if (listing) rt::close(debug_unit);
        return;
    }

    struct Work_Atom {
        std::string label;
        Vec3 x{};
    };
    std::vector<Work_Atom> work;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::vector<Vec3> pts;
    std::vector<int> classes;
    for (int a = 0; a < n; ++a) {
        const Atom_Orbit& orbit = positions.Orbits[a];
        const int count = std::min<int>({orbit.Mult, static_cast<int>(orbit.Positions.size())});
        // Labels[0] of an orbit without labels would read past the list
        std::string root = orbit.Labels.empty() ? std::string() : orbit.Labels[0];
        // Drops a suffix such as the one in "Fe1_3", leaving "Fe1" as the root for the new labels.
        if (const auto u = root.find('_'); u != std::string::npos) root.resize(u);
        if (root.size() > 12) root.resize(12);
        // back() of an empty root would read before it
        while (!root.empty() && root.back() == ' ') root.pop_back();

        pts.clear();
        // First pass: every given position, no test.
        for (int j = 0; j < count; ++j) {
            const Vec3& x = orbit.Positions[j];
            // The inverse of old = m x new + origin: the shift is removed first, then the axes are
            // changed. With an identity matrix and origin (0, 0, 0.25), z = 0.25 goes to 0. The
            // debug line shows this value before it is reduced to the cell.
            const Vec3 y = times(minv, Vec3{x[0] - origin[0], x[1] - origin[1], x[2] - origin[2]});
            position_line(listing, static_cast<int>(pts.size()) + 1, root, x, y);
            pts.push_back(reduce(y));
        }
        // Second pass: copies displaced by the translations, up to K points in all.
        if (!translations.empty()) {
            bool full = static_cast<int>(pts.size()) >= cap_k;
            for (int j = 0; j < count && !full; ++j) {
                const Vec3& x = orbit.Positions[j];
                for (const Vec3& t : translations) {
                    // The translation is in old-cell units, so it is added before the inverse
                    // matrix acts. With a doubled c axis, one step along c moves the point by 0.5
                    // in the new cell.
                    const Vec3 c = reduce(times(
                        minv, Vec3{t[0] - origin[0] + x[0], t[1] - origin[1] + x[1], t[2] - origin[2] + x[2]}));
                    bool repeat = false;
                    for (const Vec3& q : pts)
                        if (std::fabs(q[0] - c[0]) + std::fabs(q[1] - c[1]) + std::fabs(q[2] - c[2]) < 0.002f) {
                            repeat = true;
                            break;
                        }
                    if (repeat) continue;
                    pts.push_back(c);
                    position_line(listing, static_cast<int>(pts.size()), root, x, c);
                    if (static_cast<int>(pts.size()) >= cap_k) {
                        full = true;
                        break;
                    }
                }
            }
        }
        const int k = static_cast<int>(pts.size());
        if (k == 0) {
            // An orbit without positions still yields one atom, placed at the origin, so no input
            // label is lost.
            work.push_back({root, Vec3{}});
            continue;
        }
        work.push_back({root, pts[0]});
        classes.assign(static_cast<std::size_t>(k), 0);
        // The numbering uses spg, so positions that formed one orbit in the input are separated
        // when this group no longer relates them.
        number_orbits(spg, pts, k, classes);
        int seen = 1;
        // Since classes appear in rising order, a number above seen marks the first point of a new
        // orbit. Classes 1, 1, 2, 1, 3 for root "Fe1" give "Fe1", "Fe1a" from the third point and
        // "Fe1b" from the fifth. The modulo keeps the index within the alphabet.
        for (int p = 1; p < k; ++p)
            if (classes[p] > seen) {
                seen = classes[p];
                work.push_back({root + letters[static_cast<std::size_t>(seen - 2) % letters.size()], pts[p]});
            }
    }

    const int count = static_cast<int>(work.size());
    bool err = false;
    Allocate_Atom_List(count, atoms, &err);
    if (err) {
        atoms = Atom_List_Type{};
        if (listing) rt::write(debug_unit, "(a,i4,a)", "  Error on Allocate_Atom_List for ", count, " atoms");
    } else {
        std::vector<Vec3> orb;
        for (int i = 0; i < count; ++i) {
            Atom_Type& atom = atoms.Atoms[i];
            atom.Label = work[i].label;
            atom.Coords = work[i].x;
            int mult = 0;
            Orbit_Of_Point(work[i].x, spg, mult, orb);
            atom.Mult = mult;
            // Occupancy follows from site symmetry alone: an atom with 4 positions in a group of
            // multiplicity 8 gets 0.5. No occupancy is taken over from the input orbits.
            atom.Occ = spg.Multip > 0 ? static_cast<float>(mult) / static_cast<float>(spg.Multip) : 0.0f;
        }
    }
    if (listing) rt::close(debug_unit);
}

}  // namespace odx
