// Distances-and-angles listing of an atom list.
#include "maps/distances_angles_listing.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/geometry_state.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fraction_text.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// Multiplies a fractional difference by the matrix m and sums the squares of the Cartesian
// components, so it holds for oblique cells as well.
float cart_length(const Mat3& m, const Vec3& d) {
    float s = 0.0f;
    for (int r = 0; r < 3; ++r) {
        const float c = m[r][0] * d[0] + m[r][1] * d[1] + m[r][2] * d[2];
        s += c * c;
    }
    return std::sqrt(s);
}

void blank_lines(int unit, int n) {
    for (int i = 0; i < n; ++i) rt::write(unit, "(a)", "");
}

// Layout of a distance line.
const std::string distance_layout = "(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)";

}  // namespace

// Works through one central atom at a time: every image of every listed atom is generated,
// filtered and stored, and the angles are then formed from the neighbours just found. The error
// exit in the search therefore leaves the earlier atoms complete.
void Distances_And_Angles_Listing(float dmax, float dangl, const Cell_Type& cell, const Space_Group_Type& spg,
                                  const Atom_List_Type& atoms, std::optional<int> lun) {
    Reset_Geometry_Error();
    int max_coord = 0;
    // max_coord is the limit the search below checks before it writes a neighbour into the table.
    Allocate_Coordination_Table(atoms, spg.Multip, dmax, max_coord);
    auto& table = Coordination_Table;
    const bool listing = lun.has_value() && *lun > 0;
    const int unit = listing ? *lun : 0;
    const bool angles = dangl > 0.001f;

    int ic[3];
    // The margin of 2.5 before rounding adds cells beyond dmax, for coordinates and operator
    // translations that reach outside the cell. With dmax = 3 and an edge of 5, 0.6 + 2.5 rounds
    // to 3, so translations -3 to 3 are tried along that edge.
    for (int e = 0; e < 3; ++e) ic[e] = static_cast<int>(std::lround(dmax / cell.lengths[e] + 2.5f));

    // Operator counts beyond the group's operator list would read past it.
    const int n_ops = std::min(spg.NumOps, static_cast<int>(spg.SymOp.size()));
    // Number of operators the neighbour search applies; it is raised below when the list also
    // carries the operators combined with the inversion centre.
    int nop = n_ops;
    if (spg.Centred == 2) {
        // a doubled count above the operators held would read past SymOp
        nop = std::min(2 * n_ops, static_cast<int>(spg.SymOp.size()));
        if (listing) {
            // Twelve lines of two entries each. Operators past these lines are left out of the
            // listing but still take part in the search.
            std::array<std::string, 12> lines;
            lines.fill(std::string(80, ' '));
            int L = 1;
            for (int k = n_ops + 1; k <= 2 * n_ops && k <= static_cast<int>(spg.SymOp.size()); ++k) {
                const std::string symb =
                    k - 1 < static_cast<int>(spg.SymopSymb.size()) ? ftext::trimmed(spg.SymopSymb[static_cast<std::size_t>(k - 1)]) : "";
                const std::string entry = " => SYMM(" + rt::format("(i2)", k) + "): " + symb;
                if (L <= 12) {
                    // Odd operator numbers fill the left half of a line and even ones the right
                    // half, and the line advances after an even number. With n_ops = 4, operators
                    // 5 and 6 share the first line, 7 and 8 the second.
                    if (k % 2 == 1) {
                        lines[static_cast<std::size_t>(L - 1)].replace(0, 34, ftext::pad(entry, 34));
                    } else {
                        lines[static_cast<std::size_t>(L - 1)].replace(35, 35, ftext::pad(entry, 35));
                    }
                }
                if (k % 2 == 0) ++L;
            }
            blank_lines(unit, 1);
            rt::write(unit, "(a)", " => Symmetry operators combined with inversion centre:");
            // lines holds 12 entries; more would read past it
            for (int l = 1; l <= std::min(L, 12); ++l) rt::write(unit, "(a)", lines[static_cast<std::size_t>(l - 1)]);
        }
    }

    // The centring list always holds (0,0,0); a group record without it would give no
    // neighbour at all, and a count beyond it would read past it.
    const int n_lat = std::max(1, std::min(spg.NumLat, static_cast<int>(spg.Latt_trans.size())));
    // An empty centring list still gives one pass, with the zero vector used in its place.
    const bool has_lat = !spg.Latt_trans.empty();
    const Mat3& m = cell.Cr_Orth_cel;
    const std::string dist_dashes = "    " + std::string(67, '-');
    const std::string angle_dashes = "   " + std::string(55, '-');

    std::vector<Vec3> accepted;   // images already taken for the current neighbour atom
    std::vector<Vec3> neighbour;  // positions of the accepted neighbours of the current atom
    const int n_atoms = atoms.N_Atoms;
    for (int i = 0; i < n_atoms; ++i) {
        const Vec3 xo = atoms.Atoms[static_cast<std::size_t>(i)].Coords;
        const std::string lab_i = ftext::pad(atoms.Atoms[static_cast<std::size_t>(i)].Label, 5);
        if (listing) {
            blank_lines(unit, 2);
            rt::write(unit, "(a)", dist_dashes);
            rt::write(unit, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", lab_i, xo);
            rt::write(unit, "(a)", dist_dashes);
            blank_lines(unit, 4);
            rt::write(unit, "(a)",
                      " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
            blank_lines(unit, 2);
        }
        // The count stays 0 until the scan of this atom is finished. If the table overflows, the
        // atom keeps the count 0 although some of its entries have been written.
        table.Neighbour_Count[static_cast<std::size_t>(i)] = 0;
        int num = 0;
        neighbour.clear();
        for (int j = 0; j < n_atoms; ++j) {
            const Atom_Type& aj = atoms.Atoms[static_cast<std::size_t>(j)];
            const std::string lab_j = ftext::pad(aj.Label, 5);
            // Starting the list with the central position keeps the atom from becoming its own
            // neighbour. The list restarts for each atom j, so two different atoms on the same
            // site are both counted.
            accepted.assign(1, xo);
            for (int k = 0; k < nop; ++k) {
                const Vec3 xx = Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(k)], aj.Coords);
                for (int t1 = -ic[0]; t1 <= ic[0]; ++t1)
                    for (int t2 = -ic[1]; t2 <= ic[1]; ++t2)
                        for (int t3 = -ic[2]; t3 <= ic[2]; ++t3)
                            for (int l = 0; l < n_lat; ++l) {
                                const Vec3 c = has_lat ? spg.Latt_trans[static_cast<std::size_t>(l)] : Vec3{0, 0, 0};
                                // Cell translation and centring vector together; this sum is what
                                // the table stores and the listing prints, without the operator's
                                // own translation.
                                const Vec3 tn{static_cast<float>(t1) + c[0], static_cast<float>(t2) + c[1],
                                              static_cast<float>(t3) + c[2]};
                                const Vec3 x1{xx[0] + tn[0], xx[1] + tn[1], xx[2] + tn[2]};
                                bool far = false;
                                // A cheap rejection before the full distance. A fractional
                                // difference divided by the reciprocal length is the separation
                                // measured across the lattice planes, which never exceeds the true
                                // distance, so no neighbour within dmax is lost. In a cubic cell
                                // of edge 5, a difference of 1 gives 1/0.2 = 5.
                                for (int e = 0; e < 3; ++e)
                                    if (std::fabs(x1[e] - xo[e]) / cell.rlengths[e] > dmax) far = true;
                                if (far) continue;
                                bool seen = false;
                                for (const Vec3& a : accepted) {
                                    // An atom on a special position is brought to the same place
                                    // by several operators; only the first such image is kept. The
                                    // tolerance applies to the sum of the three fractional
                                    // differences, not to a length in angstrom.
                                    if (std::fabs(x1[0] - a[0]) + std::fabs(x1[1] - a[1]) + std::fabs(x1[2] - a[2]) <=
                                        0.001f) {
                                        seen = true;
                                        break;
                                    }
                                }
                                if (seen) continue;
                                const float d = cart_length(m, {x1[0] - xo[0], x1[1] - xo[1], x1[2] - xo[2]});
                                // Images at practically zero distance are dropped too, which keeps
                                // the stored distances usable as divisors in the angle formulas.
                                if (d > dmax || d < 0.001f) continue;
                                ++num;
                                // Tested before anything is stored, so row num - 1 always lies
                                // within the limit when the table is written.
                                if (num > max_coord) {
                                    Set_Geometry_Error(ftext::trimmed(" => Too many distances around atom: " + lab_i));
                                    return;
                                }
                                accepted.push_back(x1);
                                // The table holds atom indices from 0, whereas the listing prints
                                // atoms and operators from 1. The first index is the neighbour,
                                // the second the central atom.
                                table.Neighbour_Atom(num - 1, i) = j;
                                table.Neighbour_Distance(num - 1, i) = d;
                                table.Neighbour_Translation(num - 1, i) = tn;
                                // Pushed in step with the table rows, so that neighbour[p] is the
                                // position belonging to row p. The angle loops depend on this
                                // match.
                                neighbour.push_back(x1);
                                if (listing) {
                                    const std::string symb = k < static_cast<int>(spg.SymopSymb.size())
                                                                 ? ftext::trimmed(spg.SymopSymb[static_cast<std::size_t>(k)])
                                                                 : "";
                                    rt::write(unit, distance_layout, " ", i + 1, j + 1, k + 1, "  (", lab_i, ")-(",
                                              lab_j, "):", d, "   ", x1, "  " + ftext::pad(Vector_To_Fraction_Text(tn), 40),
                                              symb);
                                }
                            }
            }
        }
        table.Neighbour_Count[static_cast<std::size_t>(i)] = num;

        // The distances of this atom are complete at this point, so skipping the angles loses
        // nothing from the table.
        if (!angles) continue;
        if (listing) {
            blank_lines(unit, 2);
            rt::write(unit, "(a)", angle_dashes);
            rt::write(unit, "(a,a,3f8.4)", "   -  Angles around atom: ", lab_i, xo);
            rt::write(unit, "(a)", angle_dashes);
            blank_lines(unit, 1);
        }
        // Without a listing the angles are not kept, so nothing is computed.
        if (!listing) continue;
        // Each pair is taken once, with q after p, and both bonds must be within dangl; the
        // distance between the two neighbours is not limited.
        for (int p = 0; p < num; ++p) {
            const float dp = table.Neighbour_Distance(p, i);
            if (dp < 0.001f || dp > dangl) continue;
            for (int q = p + 1; q < num; ++q) {
                const float dq = table.Neighbour_Distance(q, i);
                if (dq < 0.001f || dq > dangl) continue;
                const Vec3& xp = neighbour[static_cast<std::size_t>(p)];
                const Vec3& xq = neighbour[static_cast<std::size_t>(q)];
                const float dpq = cart_length(m, {xq[0] - xp[0], xq[1] - xp[1], xq[2] - xp[2]});
                // Law of cosines for the angle at the central atom, with the division by dp * dq
                // spread over the terms. For dp = dq = 1 and dpq squared = 2 it gives 0.5 * (1 + 1
                // - 2) = 0, hence 90 degrees.
                const float a1 = Acos_Deg_sp(0.5f * (dp / dq + dq / dp - dpq * dpq / (dp * dq)));
                // Coincident neighbours: no angle at q.
                const float a2 = dpq > 0.0f ? Acos_Deg_sp(0.5f * (dpq / dq + dq / dpq - dp * dp / (dpq * dq))) : 0.0f;
                // The third angle closes the triangle to 180 degrees: 90 and 45 leave 45. When the
                // two neighbours coincide, a1 and a2 are 0 and this one becomes 180.
                const float a3 = 180.0f - a1 - a2;
                const std::string lab_p =
                    ftext::pad(atoms.Atoms[static_cast<std::size_t>(table.Neighbour_Atom(p, i))].Label, 5);
                const std::string lab_q =
                    ftext::pad(atoms.Atoms[static_cast<std::size_t>(table.Neighbour_Atom(q, i))].Label, 5);
                blank_lines(unit, 1);
                // Atm-2 is the central atom, so d12 and d23 are its two bonds and d13 joins the
                // neighbours. This naming fits the first of the three angle lines that follow.
                rt::write(unit, "(a,f8.4,a,f8.4,a,f8.4)", "     Atm-1   Atm-2   Atm-3            d12 =", dp,
                          "  d23 =", dq, "   d13 =", dpq);
                // The middle label is the vertex of the angle: the central atom here, then q for
                // a2 and p for a3.
                rt::write(unit, "(7a,f8.3)", "    (", lab_p, ")-(", lab_i, ")-(", lab_q, "):", a1);
                rt::write(unit, "(7a,f8.3)", "    (", lab_i, ")-(", lab_q, ")-(", lab_p, "):", a2);
                rt::write(unit, "(7a,f8.3)", "    (", lab_i, ")-(", lab_p, ")-(", lab_q, "):", a3);
                rt::write(unit, "(3a,3f8.4,3a,3f8.4)", "         (", lab_p, ") :", xp, "  (", lab_q, ") :", xq);
            }
        }
    }
}

}  // namespace odx
