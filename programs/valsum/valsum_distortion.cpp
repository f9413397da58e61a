/*
 * Reports bond lengths and the shape of coordination polyhedra as text on the unit it is given.
 * Both public functions read the shared odx::Coordination_Table, so the distance calculation must
 * have filled it first, with the atoms in the same order as in the list passed in.
 * Bond_Distributions sorts and counts the distances of each ordered pair of elements.
 * Polyhedra_Distortion rebuilds the neighbours' Cartesian positions, keeps those of opposite
 * charge within a radius limit, and derives volume, centroid and distortion indices. Neither
 * returns a status: an overflow or a geometry error shows up as an output line.
 */
#include "valsum/valsum_distortion.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/distances_angles.h"
#include "geometry/geometry_state.h"
#include "geometry3d/math3d.h"
#include "geometry3d/planes_polyhedra.h"
#include "math/index_sort.h"
#include "math/matrix.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"
#include "text/value_sigma.h"

namespace valsum {

namespace ftext = odx::ftext;

namespace {

constexpr int Max_Elements = 20;
constexpr int Max_Distances = 8000;
// Sets the number of columns of the vertex matrix and matches the last entry of the ideal volume
// table, so both have to change together.
constexpr int Max_Vertices = 12;

// Matrix times column vector. With Cr_Orth_cel it turns fractional coordinates into Cartesian
// ones, with Orth_Cr_cel it goes back.
odx::Vec3 times(const odx::Mat3& m, const odx::Vec3& x) {
    odx::Vec3 r{};
    for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
    return r;
}

// Ideal volume factor of a polyhedron of n vertices (Vi = k rm^3); 0 when none.
float ideal_volume_factor(int n) {
    // The first entry belongs to four vertices. Six vertices read k[2] = 1.3333334, the
    // octahedron, so a mean radius of 2 gives an ideal volume of about 10.667.
    static constexpr float k[] = {0.5132002f, 0.8660254f, 1.3333334f, 1.58509f, 1.81571f,
                                  2.0437f,    2.24f,      2.4f,       2.5362f};
    return n >= 4 && n <= 12 ? k[n - 4] : 0.0f;
}

}  // namespace

void Bond_Distributions(const odx::Atom_List_Type& atoms, float dmax, int unit) {
    if (atoms.N_Atoms <= 0) return;
    rt::write_record(unit, "");
    rt::write_record(unit, "  ---------------------------------------------");
    rt::write(unit, "(A,F6.3,A)", "  {--- BONDS DISTRIBUTIONS (UP TO ", dmax, " ) ---}");
    rt::write_record(unit, "  ---------------------------------------------");

    std::vector<std::string> elements;
    std::vector<int> element_of(static_cast<std::size_t>(atoms.N_Atoms), 0);
    for (int i = 0; i < atoms.N_Atoms; ++i) {
        // Symbols are compared as two upper-case columns, so "O" is held as "O " and "Fe" as "FE".
        // Spelling in mixed case therefore does not create a second element.
        const std::string sym = ftext::pad(odx::Upper_Case(atoms.Atoms[static_cast<std::size_t>(i)].Chem_Symbol), 2).substr(0, 2);
        auto it = std::find(elements.begin(), elements.end(), sym);
        if (it == elements.end()) {
            if (static_cast<int>(elements.size()) >= Max_Elements) {
                rt::write_record(unit, "");
                rt::write_record(unit, "Overflow the number of different species the program can use");
                return;
            }
            elements.push_back(sym);
            it = elements.end() - 1;
        }
        element_of[static_cast<std::size_t>(i)] = static_cast<int>(it - elements.begin());
    }
    const int ne = static_cast<int>(elements.size());
    const auto& t = odx::Coordination_Table;
    // The table and the atom list may differ in length; the smaller count keeps both the table
    // reads and element_of within range.
    const int nt = std::min(t.Atom_Count, atoms.N_Atoms);
    // Square table stored by rows, used later just to tell whether a pair occurs at all. Each
    // contact is counted in both directions, so the values are not numbers of bonds.
    std::vector<int> pairs(static_cast<std::size_t>(ne * ne), 0);
    for (int i = 0; i < nt; ++i) {
        for (int k = 0; k < t.Neighbour_Count[static_cast<std::size_t>(i)]; ++k) {
            const int e = element_of[static_cast<std::size_t>(i)];
            // Neighbour_Atom holds a zero-based atom index and is used here without a shift,
            // unlike the operator numbers, which start at 1.
            const int f = element_of[static_cast<std::size_t>(t.Neighbour_Atom(k, i))];
            ++pairs[static_cast<std::size_t>(e * ne + f)];
            ++pairs[static_cast<std::size_t>(f * ne + e)];
        }
    }
    // Ordered pairs are walked, so a contact between two elements appears under "A - B" and again
    // under "B - A", each time seen from the first element's atoms.
    for (int u = 0; u < ne; ++u) {
        for (int w = 0; w < ne; ++w) {
            if (pairs[static_cast<std::size_t>(u * ne + w)] == 0) continue;
            std::vector<float> d;
            for (int j = 0; j < nt; ++j) {
                if (element_of[static_cast<std::size_t>(j)] != u) continue;
                for (int k = 0; k < t.Neighbour_Count[static_cast<std::size_t>(j)]; ++k) {
                    if (element_of[static_cast<std::size_t>(t.Neighbour_Atom(k, j))] != w) continue;
                    if (static_cast<int>(d.size()) >= Max_Distances) {
                        rt::write(unit, "(A,I6)", "Overflow the number of distances the program can handle: ", Max_Distances);
                        rt::write_record(unit, "");
                        return;
                    }
                    d.push_back(t.Neighbour_Distance(k, j));
                }
            }
            const int n = static_cast<int>(d.size());
            std::vector<int> order(d.size(), 0);
            // The distances stay where they are and order receives the indices in ascending order,
            // which is why each later read goes through order.
            if (n > 0) odx::SORT_Real(d, n, order);
            rt::write_record(unit, "");
            rt::write(unit, "(A,I4)", ftext::cat({" Bond type: ", elements[static_cast<std::size_t>(u)], " - ",
                                                  elements[static_cast<std::size_t>(w)], "      Num: "}),
                      n);
            rt::write_record(unit, "  Num. Bonds         Distance");
            int m = 0;
            while (m < n) {
                const float first = d[static_cast<std::size_t>(order[static_cast<std::size_t>(m)])];
                int count = 0;
                // The comparison is with the first distance of the group, not the previous one, so
                // a group cannot drift. With 2.0000, 2.0008 and 2.0016 the first two are counted
                // together and the third opens a new group. The printed value is the shortest of
                // its group.
                while (m < n && d[static_cast<std::size_t>(order[static_cast<std::size_t>(m)])] - first <= 0.001f) {
                    ++count;
                    ++m;
                }
                rt::write(unit, "(3X,I3,12X,F12.4)", count, first);
            }
        }
    }
}

void Polyhedra_Distortion(const odx::Bond_Valence_Atom_List_Type& list, const odx::Space_Group_Type& spg,
                          const odx::Cell_Type& cell, int unit) {
    if (list.Num_Atoms <= 0) return;
    rt::write_record(unit, "");
    rt::write_record(unit, "  -----------------------------------------------");
    rt::write_record(unit, "  ---- Distortion for Coordination Polyhedra ----");
    rt::write_record(unit, "  -----------------------------------------------");
    rt::write_record(unit, " ");
    const auto& t = odx::Coordination_Table;
    // The tolerance is a percentage added to the sum of the radii: 30 gives a factor of 1.3.
    const float f = 1.0f + list.Tolerance / 100.0f;
    // The test ion of a map run closes the list and has no neighbours in the table.
    const int n_atoms = std::min(list.Num_Atoms, t.Atom_Count);
    for (int i = 0; i < n_atoms; ++i) {
        const int cn = t.Neighbour_Count[static_cast<std::size_t>(i)];
        if (cn < 3) continue;
        const odx::Atom_Type& a = list.Atoms[static_cast<std::size_t>(i)];
        // A charge of zero counts as positive here and for the neighbours below, so two uncharged
        // atoms have the same sign and never form a polyhedron.
        const float si = a.Charge < 0.0f ? -1.0f : 1.0f;
        const odx::Vec3 xc = times(cell.Cr_Orth_cel, a.Coords);
        rt::write(unit, "(A,5X,3F10.4,5X,3F10.4)",
                  ftext::cat({" Central Atom (Fract. & Cartesian Coord.): ", ftext::trim_right(a.Label)}), a.Coords, xc);
        rt::write(unit, "(A,I3)", " Atoms around for which distances are calculated: ", cn);
        rt::write_record(unit, " Label         Fract. Coord.          Symm. Operator             Traslation                     Ext. Coord.               Cartesian Coord.           Distance");
        // Species numbers start at 1. The max sends a number below 1 to the first radius, where
        // the subtraction would otherwise give a negative index.
        const float ri = list.Radius[static_cast<std::size_t>(std::max(odx::BV_Species_Number(a), 1) - 1)];
        odx::Matrix<float> vertices(3, Max_Vertices, 0.0f);
        int nv = 0;
        for (int k = 0; k < cn; ++k) {
            const int j = t.Neighbour_Atom(k, i);
            const odx::Atom_Type& b = list.Atoms[static_cast<std::size_t>(j)];
            const float sj = b.Charge < 0.0f ? -1.0f : 1.0f;
            const float d = t.Neighbour_Distance(k, i);
            const float rj = list.Radius[static_cast<std::size_t>(std::max(odx::BV_Species_Number(b), 1) - 1)];
            // Just neighbours of opposite sign within the scaled radius sum become vertices. Radii
            // of 0.7 and 1.4 with a tolerance of 30 accept distances up to 2.1 * 1.3 = 2.73. So nv
            // can end up smaller than the cn tested above.
            if (sj == si || d > (ri + rj) * f) continue;
            if (nv >= Max_Vertices) break;  // the polyhedron keeps its first twelve vertices
            const int op = t.Neighbour_Operator(k, i);
            const odx::Vec3 tr = t.Neighbour_Translation(k, i);
            // The operator acts on the fractional coordinates first and the lattice translation is
            // added afterwards; the conversion to Cartesian has to come last because both are
            // expressed in cell units.
            odx::Vec3 xp = odx::Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(op - 1)], b.Coords);
            for (std::size_t c = 0; c < 3; ++c) xp[c] += tr[c];
            const odx::Vec3 v = times(cell.Cr_Orth_cel, xp);
            for (int c = 0; c < 3; ++c) vertices(c, nv) = v[static_cast<std::size_t>(c)];
            ++nv;
            rt::write(unit, "(3X,A20,T10,3F8.4,T38,A,T57,3F9.4,T90,3F8.4,5X,3F8.4,5X,F10.4)", ftext::pad(b.Label, 20), b.Coords,
                      ftext::trim_right(spg.SymopSymb[static_cast<std::size_t>(op - 1)]), tr, xp, v, d);
        }
        // Fewer than four points enclose no volume, so the hull is not computed for them.
        const float vol = nv >= 4 ? odx::Convex_Hull_Volume(nv, vertices, xc) : 0.0f;
        rt::write(unit, "(A,I3)", " Coordination number: ", nv);
        rt::write(unit, "(A,F8.3)", " Polyhedron volume: ", vol);
        odx::Vec3 centre{}, bary{};
        odx::Polyhedron_Centroid(nv, vertices, centre, bary);
        // On an error the indices of this atom are left out and the loop goes on with the next
        // one; the neighbour rows already written stay in the output.
        if (odx::Math3D_Error_Flag) {
            const std::string line = rt::format("(T10,A)", ftext::cat({"=>", ftext::trim_right(odx::Math3D_Error_Message)}));
            rt::write_record(rt::screen_unit, line);
            rt::write_record(unit, line);
            continue;
        }
        std::vector<float> dk(static_cast<std::size_t>(nv));
        float rm = 0.0f;
        for (int k = 0; k < nv; ++k) {
            // The radii are measured from the centroid, not from the central atom. The offset
            // between the two is reported separately through dcen.
            dk[static_cast<std::size_t>(k)] = odx::Point_Distance(centre, {vertices(0, k), vertices(1, k), vertices(2, k)});
            rm += dk[static_cast<std::size_t>(k)];
        }
        rm /= static_cast<float>(nv);
        float ss = 0.0f;
        for (float x : dk) ss += (x - rm) * (x - rm);
        // Sample deviation with nv - 1 in the divisor, so a single vertex needs its own case.
        const float sigma = nv > 1 ? std::sqrt(ss / static_cast<float>(nv - 1)) : 0.0f;
        const float dcen = odx::Point_Distance(centre, xc);
        const float kf = ideal_volume_factor(nv);
        // Without a table factor the ideal volume is set to the real one, which makes the
        // discrepancy 0. With vi = 10.667 and vol = 9.6 it comes to about 10 percent.
        const float vi = kf > 0.0f ? kf * rm * rm * rm : vol;
        // A polyhedron of three vertices has no volume: its discrepancy is left at 0.
        const float discrepancy = vi != 0.0f ? (vi - vol) / vi * 100.0f : 0.0f;
        rt::write(unit, "(A,3F10.4)", " Centroid   coordinates: ", times(cell.Orth_Cr_cel, centre));
        rt::write(unit, "(A,3F10.4)", " Baricenter coordinates: ", times(cell.Orth_Cr_cel, bary));
        rt::write_record(unit, ftext::cat({" Average distance from Centroid: ", ftext::trim_right(odx::Value_Sigma_String(rm, sigma))}));
        rt::write(unit, "(A,F10.3)", " Distance of the central atom to Centroid: ", dcen);
        rt::write(unit, "(A,F10.3)", " Linear eccentricity: ", dcen / rm);
        rt::write(unit, "(A,F10.3)", " Linear  asphericity: ", sigma / rm);
        rt::write(unit, "(A,F10.3)", " Linear   sphericity: ", 1.0f - sigma / rm);
        rt::write(unit, "(A,F10.3)", " Volume of  coordination Polyhedron: ", vol);
        rt::write(unit, "(A,F10.3)", " Volume of the idealized Polyhedron: ", vi);
        rt::write(unit, "(A,F10.3)", " Volume   discrepancy factor (v%)  : ", discrepancy);
        // Compares the cube of the mean radius less the offset with the cube of the full radius.
        // For rm = 2 and dcen = 0.1, e is 0.95 and the printed value is 1 - 0.857 = 0.143; a
        // centred atom gives 0.
        const float e = (rm - dcen) / rm;
        rt::write(unit, "(A,F10.3)", " Volume eccentricity: ", 1.0f - e * e * e);
        // A volume grows with the cube of its radius, so a small relative spread in radius counts
        // three times: sigma = 0.05 and rm = 2 give 0.075.
        rt::write(unit, "(A,F10.3)", " Volume  asphericity: ", 3.0f * sigma / rm);
        rt::write(unit, "(A,F10.3)", " Volume   sphericity: ", 1.0f - 3.0f * sigma / rm);
        rt::write_record(unit, " ");
    }
}

}  // namespace valsum
