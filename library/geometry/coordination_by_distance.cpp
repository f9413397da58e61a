/*
 * Finds the images of all atoms that lie within dmax of a centre and records them in the shared
 * Coordination_Table, where the second index is the centre. The full fill and the partial update
 * both go through neighbours_of, which rebuilds the entries of one centre from nothing. The full
 * fill has to come first: the update reads the stored neighbours of the moved atom to learn whom
 * it is leaving.
 */
#include "geometry/coordination_by_distance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/geometry_state.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {

namespace {

// t is the largest lattice translation tried each way along an axis; s turns a fractional
// difference along that axis into the least distance it can stand for.
struct Search_Range {
    int t[3];
    float s[3];
};

Search_Range range_of(float dmax, const Cell_Type& cell) {
    Search_Range r{};
    for (int c = 0; c < 3; ++c) {
        // The cast cuts off the fraction and 1 is added: dmax 3 on an axis of 5 gives 0 + 1, so
        // translations -1 to 1, and dmax 12 gives -3 to 3.
        r.t[c] = static_cast<int>(dmax / cell.lengths[c]) + 1;
        r.s[c] = 1.0f / cell.rlengths[c];
    }
    return r;
}

// Neighbours of atom i, in the order atom, operator, translation (first component outermost).
void neighbours_of(int i, bool store_translation, int scratch_capacity, float dmax, const Cell_Type& cell,
                   const Space_Group_Type& spg, const Atom_List_Type& atoms, const Search_Range& range) {
    auto& tab = Coordination_Table;
    // An index outside the table or the list returns before anything is written.
    if (i < 0 || i >= tab.Atom_Count || i >= static_cast<int>(atoms.Atoms.size())) return;
    const int n_atoms = std::min<int>({atoms.N_Atoms, static_cast<int>(atoms.Atoms.size())});
    const int multip = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    const Mat3& m = cell.Cr_Orth_cel;
    const Vec3 x0 = atoms.Atoms[i].Coords;
    std::vector<Vec3> scratch;
    // The capacity is only a hint, as the vector grows when needed; the lower bound of 1 keeps a
    // negative value from becoming a huge size.
    scratch.reserve(static_cast<std::size_t>(std::max(scratch_capacity, 1)));
    int count = 0;
    for (int k = 0; k < n_atoms; ++k) {
        // The list restarts for each atom k with the centre in it. That drops the centre itself as
        // a repeat, while images of two different atoms on one site are both kept.
        scratch.assign(1, x0);
        for (int j = 0; j < multip; ++j) {
            const Vec3 y = Apply_Symmetry_Operator(spg.SymOp[j], atoms.Atoms[k].Coords);
            for (int u = -range.t[0]; u <= range.t[0]; ++u)
                for (int v = -range.t[1]; v <= range.t[1]; ++v)
                    for (int w = -range.t[2]; w <= range.t[2]; ++w) {
                        const Vec3 z{y[0] + static_cast<float>(u), y[1] + static_cast<float>(v),
                                     y[2] + static_cast<float>(w)};
                        Vec3 dx{z[0] - x0[0], z[1] - x0[1], z[2] - x0[2]};
                        // This cheap test on each axis skips most far images before the matrix
                        // product and the square root.
                        if (std::fabs(dx[0]) * range.s[0] > dmax || std::fabs(dx[1]) * range.s[1] > dmax ||
                            std::fabs(dx[2]) * range.s[2] > dmax)
                            continue;
                        bool repeat = false;
                        // An atom on a symmetry element is mapped onto itself by several
                        // operators: one at the origin has the same image under identity and
                        // inversion, and only the first operator is recorded.
                        for (const Vec3& e : scratch)
                            if (std::fabs(e[0] - z[0]) + std::fabs(e[1] - z[1]) + std::fabs(e[2] - z[2]) <= 0.001f) {
                                repeat = true;
                                break;
                            }
                        if (repeat) continue;
                        float d2 = 0.0f;
                        for (int r = 0; r < 3; ++r) {
                            const float c = m[r][0] * dx[0] + m[r][1] * dx[1] + m[r][2] * dx[2];
                            d2 += c * c;
                        }
                        const float d = std::sqrt(d2);
                        if (d > dmax || d < 0.001f) continue;
                        scratch.push_back(z);
                        if (count >= tab.Max_Neighbours) continue;  // the row is full
                        tab.Neighbour_Distance(count, i) = d;
                        tab.Neighbour_Atom(count, i) = k;
                        // Operators are stored counting from 1, atoms from 0.
                        tab.Neighbour_Operator(count, i) = j + 1;
                        if (store_translation)
                            tab.Neighbour_Translation(count, i) = {static_cast<float>(u), static_cast<float>(v),
                                                                   static_cast<float>(w)};
                        ++count;
                    }
        }
    }
    // Entries beyond the count are not cleared, so readers must stop at Neighbour_Count.
    tab.Neighbour_Count[i] = count;
}

}  // namespace

void Set_Distance_Coordination(int scratch_capacity, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                               const Atom_List_Type& atoms) {
    const Search_Range range = range_of(dmax, cell);
    for (int i = 0; i < atoms.N_Atoms; ++i)
        neighbours_of(i, true, scratch_capacity, dmax, cell, spg, atoms, range);
}

void Update_Partial_Coordination(int moved_atom, int scratch_capacity, float dmax, const Cell_Type& cell,
                                 const Space_Group_Type& spg, const Atom_List_Type& atoms) {
    auto& tab = Coordination_Table;
    const int n = std::min(atoms.N_Atoms, tab.Atom_Count);
    // an atom outside the table would index past Coordination_Table
    if (moved_atom < 0 || moved_atom >= n) return;
    const Search_Range range = range_of(dmax, cell);
    std::vector<char> before(static_cast<std::size_t>(n), 0), after(static_cast<std::size_t>(n), 0);
    auto mark = [&](std::vector<char>& flags) {
        for (int l = 0; l < tab.Neighbour_Count[moved_atom]; ++l) {
            const int k = tab.Neighbour_Atom(l, moved_atom);
            if (k >= 0 && k < n) flags[k] = 1;
        }
    };
    before[moved_atom] = 1;
    // The old neighbours have to be marked before the next call overwrites them. If an atom moves
    // from beside atom 1 to beside atom 5, atom 1 is known only from here and atom 5 only from the
    // second marking; both are then recomputed.
    mark(before);
    neighbours_of(moved_atom, false, scratch_capacity, dmax, cell, spg, atoms, range);
    before[moved_atom] = 0;
    after[moved_atom] = 0;
    mark(after);
    for (int i = 0; i < n; ++i)
        if (before[i] || after[i]) neighbours_of(i, false, scratch_capacity, dmax, cell, spg, atoms, range);
}

}  // namespace odx
