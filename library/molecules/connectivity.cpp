#include "molecules/connectivity.h"
#include "geometry/distances_angles.h"

#include <cstddef>
#include <limits>
#include <vector>

#include "molecules/molecule_support.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

bool is_hydrogen(std::string_view species) { return ftext::adjustl(ftext::fit(species, 4)) == "H"; }

// Bond and distance tables of one numbering of the atoms (0-based, row-major).
struct Bond_Tables {
    int n = 0;
    std::vector<float> distance;
    std::vector<unsigned char> bonded;

    bool bond(int a, int b) const { return bonded[static_cast<std::size_t>(a) * n + b] != 0; }
    float dist(int a, int b) const { return distance[static_cast<std::size_t>(a) * n + b]; }
};

void find_bonds(const Molecule_Type& m, float dmin, float dmax, Bond_Tables& t) {
    const int n = t.n;
    t.distance.assign(static_cast<std::size_t>(n) * n, 0.0f);
    t.bonded.assign(static_cast<std::size_t>(n) * n, 0);
    std::vector<bool> hydrogen(static_cast<std::size_t>(n));
    for (int a = 0; a < n; ++a) hydrogen[a] = is_hydrogen(m.Atom_Species[a]);
    for (int a = 0; a < n - 1; ++a) {
        for (int b = a + 1; b < n; ++b) {
            const float d = Point_Distance(m.Atom_Coor[a], m.Atom_Coor[b]);
            // Only positive distances make bonds: coincident atoms (possible with
            // dmin <= 0) would give a partner of distance 0 that no search can pick.
            if (!(d >= dmin && d <= dmax) || !(d > 0.0f)) continue;
            if (hydrogen[a] && hydrogen[b]) continue;
            const std::size_t ab = static_cast<std::size_t>(a) * n + b;
            const std::size_t ba = static_cast<std::size_t>(b) * n + a;
            t.bonded[ab] = t.bonded[ba] = 1;
            t.distance[ab] = t.distance[ba] = d;
        }
    }
}

// Among atoms 0 .. limit-1 other than skip1 and skip2, the partner of x with the
// smallest distance (the lowest-numbered on ties); -1 when there is none.
int nearest_partner(const Bond_Tables& t, int x, int limit, int skip1 = -1, int skip2 = -1) {
    int best = -1;
    float best_d = std::numeric_limits<float>::infinity();
    for (int s = 0; s < limit; ++s) {
        if (s == skip1 || s == skip2 || !t.bond(x, s)) continue;
        if (t.dist(x, s) < best_d) {
            best_d = t.dist(x, s);
            best = s;
        }
    }
    return best;
}

// Whether x has a partner numbered below x other than skip.
bool has_lower_partner(const Bond_Tables& t, int x, int skip) {
    for (int s = 0; s < x; ++s)
        if (s != skip && t.bond(x, s)) return true;
    return false;
}

}  // namespace

void Connectivity(Molecule_Type& molecule, std::optional<float> dmin, std::optional<float> dmax) {
    if (molecule.Coordinates_Type != "C") {
        detail::set_molecule_error("Error in Connectivity: the input molecule is not in Cartesian coordinates");
        return;
    }
    const int n = molecule.N_Atoms;
    if (n <= 0) return;
    const float lo = dmin.value_or(0.6f);
    const float hi = dmax.value_or(3.0f);

    Bond_Tables t;
    t.n = n;
    find_bonds(molecule, lo, hi, t);

    std::vector<Vec3i> refs(static_cast<std::size_t>(n), Vec3i{0, 0, 0});
    if (n > 1) {
        bool renumber = false;
        for (int a = 1; a < n && !renumber; ++a) renumber = !has_lower_partner(t, a, -1);

        if (renumber) {
            // Atom 1 first, then the partners of atom 1, 2, ... in number order.
            std::vector<int> order{0};
            std::vector<bool> listed(static_cast<std::size_t>(n), false);
            listed[0] = true;
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b)
                    if (t.bond(a, b) && !listed[b]) {
                        listed[b] = true;
                        order.push_back(b);
                    }
            // Atoms without any bond are never reached along the bonds: they keep
            // their relative order at the end of the list.
            for (int a = 0; a < n; ++a)
                if (!listed[a]) order.push_back(a);
            detail::reorder_molecule_atoms(molecule, order);
            find_bonds(molecule, lo, hi, t);
        }

        for (int i = 1; i < n; ++i) {
            // The candidates are the atoms numbered before i.
            int n1 = nearest_partner(t, i, i);
            if (n1 < 0) n1 = 0;
            int n2 = -1, n3 = -1;
            if (i >= 2) {
                if (has_lower_partner(t, n1, -1)) {
                    n2 = nearest_partner(t, n1, i);
                } else if (int p = nearest_partner(t, i, i, n1); p >= 0) {
                    n2 = p;
                } else {
                    n2 = n1 == 0 ? 1 : 0;
                }
            }
            if (i >= 3) {
                if (has_lower_partner(t, n2, n1)) {
                    n3 = nearest_partner(t, n2, i, n1);
                } else if (has_lower_partner(t, n1, n2)) {
                    n3 = nearest_partner(t, n1, i, n2);
                } else if (int p = nearest_partner(t, i, i, n1, n2); p >= 0) {
                    n3 = p;
                } else {
                    for (int s = 0; s < i; ++s)
                        if (s != n1 && s != n2) {
                            n3 = s;
                            break;
                        }
                }
            }
            refs[i] = {n1 + 1, n2 + 1, n3 + 1};
        }
    }
    for (int s = 0; s < n; ++s) molecule.Atom_Conn[s] = refs[s];
}

}  // namespace odx
