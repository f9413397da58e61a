/*
 * Finds the neighbours of the listed atoms among all their symmetry and lattice images, then works
 * out the three angles of each triangle formed with two near neighbours. One pass per central atom
 * fills that atom's part of Coordination_Table and two scratch arrays of positions. The angle step
 * reads these back, so it must run before the next atom overwrites the arrays. The same pass feeds
 * the optional listing and hands contacts and triangles to the restraint_steps functions, which
 * share one Restraint_Output_Type. Their order is fixed: the start calls, then for each atom its
 * contacts, angle_part and its triples, and finish once at the end.
 */
#include "geometry/restraints_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cell/lattice_searches.h"
#include "geometry/distances_angles.h"
#include "geometry/geometry_state.h"
#include "geometry/restraint_lists.h"
#include "math/degree_trigonometry.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fraction_text.h"
#include "text/value_sigma.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

std::string vs20(float v, float s) { return ftext::pad(Value_Sigma_String(v, s, 20), 20); }

const std::string dashes_d = "    -------------------------------------------------------------------";
const std::string dashes_a = "   -------------------------------------------------------";

// Deviation of the angle between sides a and b opposite to side c.
float angle_sigma(float a, float sa, float b, float sb, float c, float sc) {
    // The terms are the relative deviations of the two enclosing sides and that of the opposite
    // side scaled by c / (a b), added in quadrature as radians. With a = b = c = 2 and all
    // deviations 0.002, each term is 0.001, the root is 0.00173 and the result about 0.099
    // degrees. Sides a and b must not be zero; the caller drops such triangles beforehand.
    const float x = sa / a, y = sb / b, z = c * sc / (a * b);
    const float sum = x * x + y * y + z * z;
    return static_cast<float>(57.29577951308232 * static_cast<double>(std::sqrt(sum)));
}

}  // namespace

std::string Display_Label(const std::string& label) {
    // The label is cut to six characters before it is trimmed, so blanks at the front use up part
    // of the six. "O" becomes "  O   ", "Fe1" becomes " Fe1  ", and a full six-character label
    // stays as it is.
    const std::string t = ftext::trimmed(label.substr(0, std::min<std::size_t>(label.size(), 6)));
    std::string r = t;
    if (t.size() == 1)
        r = "  " + t;
    else if (t.size() >= 2 && t.size() <= 5)
        r = " " + t;
    return ftext::pad(r, 6);
}

void Write_Distances_Angles_Restraints(float Max_Distance, float Angle_Distance_Limit, const Cell_Type& cell,
                                       const Space_Group_Type& spg, const Atom_List_Type& atoms,
                                       std::optional<int> Listing_Unit, std::optional<int> Restraints_Unit,
                                       std::optional<int> Cif_Unit, const std::optional<std::string>& Restraints_File,
                                       std::optional<float> Restraint_Distance_Limit,
                                       std::optional<float> Restraint_Min_Angle) {
    Reset_Geometry_Error();
    // A unit of zero or below counts as no listing, just like an absent one.
    const bool listing = Listing_Unit && *Listing_Unit > 0;
    const int lu = listing ? *Listing_Unit : 0;

    int max_nb = 0;
    // max_nb comes back as the number of neighbours the table can hold for one atom. It sizes the
    // scratch arrays below and is the limit tested before each store.
    Allocate_Coordination_Table(atoms, spg.Multip, Max_Distance, max_nb);
    // A reference to the shared module table, not a local copy, so the neighbours stay available
    // to other code after the return.
    auto& ct = Coordination_Table;
    // an Atom_Count above the records held would read past atoms.Atoms
    const int natoms = std::min(ct.Atom_Count, static_cast<int>(atoms.Atoms.size()));
    // a Multip above the operators held would read past SymOp
    const int nops = std::min(spg.Multip, static_cast<int>(spg.SymOp.size()));

    std::vector<Vec3> Image_Positions;
    // One place more than max_nb, because the central atom itself takes the first entry.
    Image_Positions.reserve(static_cast<std::size_t>(max_nb) + 1);
    // Both arrays are indexed like the neighbour index of the table, but hold just the current
    // central atom: entry n belongs to Neighbour_Atom(n, i). They are not cleared between atoms,
    // so only the first count entries are meaningful.
    std::vector<Vec3> Neighbour_Positions(static_cast<std::size_t>(std::max(max_nb, 0)));
    std::vector<Vec3> Neighbour_Position_Sigmas(static_cast<std::size_t>(std::max(max_nb, 0)));

    // Derivatives of the cell's own Cartesian frame: those of another frame would not
    // match Cr_Orth_cel and would give wrong deviations in oblique cells.
    Orthonormal_Derivatives deriv{};
    Orthonormal_Matrix_Derivatives(cell, deriv,
                                   cell.frame_type == 'A' ? std::optional<char>('A') : std::optional<char>());

    std::vector<std::string> dl(static_cast<std::size_t>(natoms));
    for (int k = 0; k < natoms; ++k) dl[static_cast<std::size_t>(k)] = Display_Label(atoms.Atoms[static_cast<std::size_t>(k)].Label);

    // out keeps pointers to atoms, spg and dl rather than copies, so dl must stay alive and in
    // place until finish has run.
    Restraint_Output_Type out;
    out.atoms = &atoms;
    out.spg = &spg;
    out.display_labels = &dl;
    out.restraints_unit = Restraints_Unit;
    out.cif_unit = Cif_Unit;
    // Without limits of their own, the restraints use the full search distance and a smallest
    // angle of 45 degrees.
    out.distance_limit = Restraint_Distance_Limit ? *Restraint_Distance_Limit : Max_Distance;
    out.min_angle = Restraint_Min_Angle ? *Restraint_Min_Angle : 45.0f;
    if (Restraints_Unit) restraint_steps::start_restraints(out, Restraints_File);
    if (Cif_Unit) restraint_steps::start_cif(out);

    // With rlengths as reciprocal cell lengths, q holds the spacings of the lattice planes. A
    // coordinate difference times q is then the separation measured across those planes, which is
    // never longer than the true distance. The test in the loop can therefore discard an image
    // cheaply, without losing one that lies within Max_Distance.
    const Vec3 q{1.0f / cell.rlengths[0], 1.0f / cell.rlengths[1], 1.0f / cell.rlengths[2]};
    Vec3i bound{};
    // Cells to search on either side along each axis, with a margin since the coordinates need not
    // lie in the same cell. For a limit of 3 and an axis of 6, 0.5 + 2.5 gives 3, so the
    // translations run from -3 to 3.
    for (int c = 0; c < 3; ++c) bound[c] = static_cast<int>(std::lround(Max_Distance / cell.lengths[c] + 2.5f));

    for (int i = 0; i < natoms; ++i) {
        const Atom_Type& ai = atoms.Atoms[static_cast<std::size_t>(i)];
        const Vec3 x0 = ai.Coords, s0 = ai.Coords_Sigma;
        const std::string& dli = dl[static_cast<std::size_t>(i)];
        if (listing) {
            rt::write_record(lu, "");
            rt::write_record(lu, "");
            rt::write_record(lu, dashes_d);
            rt::write(lu, "(a,f8.4,a,a,3f8.4)", "    Distances less than", Max_Distance, "  to atom: ", dli, x0[0],
                      x0[1], x0[2]);
            rt::write_record(lu, dashes_d);
            for (int e = 0; e < 4; ++e) rt::write_record(lu, "");
            rt::write_record(lu, " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
            rt::write_record(lu, "");
            rt::write_record(lu, "");
        }
        int count = 0;
        for (int k = 0; k < natoms; ++k) {
            const Atom_Type& ak = atoms.Atoms[static_cast<std::size_t>(k)];
            const Vec3 s1 = ak.Coords_Sigma;
            Image_Positions.clear();
            // Starting the list with x0 keeps the central atom from being counted as its own
            // neighbour. The list starts afresh for each k, so different atoms that share a site
            // are both kept as neighbours, while the copies of one atom on a special position,
            // produced by several operators, count once.
            Image_Positions.push_back(x0);
            for (int s = 0; s < nops; ++s) {
                const Symmetry_Operator_Type& op = spg.SymOp[static_cast<std::size_t>(s)];
                const Vec3 y = Apply_Symmetry_Operator(op, ak.Coords);
                for (int t1 = -bound[0]; t1 <= bound[0]; ++t1)
                    for (int t2 = -bound[1]; t2 <= bound[1]; ++t2)
                        for (int t3 = -bound[2]; t3 <= bound[2]; ++t3) {
                            const Vec3 tv{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
                            const Vec3 p{y[0] + tv[0], y[1] + tv[1], y[2] + tv[2]};
                            bool far = false;
                            for (int c = 0; c < 3; ++c)
                                if (std::fabs(p[c] - x0[c]) * q[c] > Max_Distance) far = true;
                            if (far) continue;
                            bool same = false;
                            for (const Vec3& u : Image_Positions)
                                if (std::fabs(u[0] - p[0]) + std::fabs(u[1] - p[1]) + std::fabs(u[2] - p[2]) <=
                                    0.001f) {
                                    same = true;
                                    break;
                                }
                            if (same) continue;
                            float d = 0.0f, sd = 0.0f;
                            Distance_With_Sigma(cell, deriv, x0, p, s0, s1, d, sd);
                            // Only images that pass this test enter Image_Positions; one that is
                            // too far is simply rejected again if another operator produces it.
                            if (d > Max_Distance || d < 0.001f) continue;
                            ++count;
                            // This must come before the store: with count equal to max_nb the
                            // index n is the last valid one. On overflow Neighbour_Count of this
                            // atom is not updated.
                            if (count > max_nb) {
                                Set_Geometry_Error(" => Too many distances around atom: " + dli);
                                return;
                            }
                            Image_Positions.push_back(p);
                            const int n = count - 1;
                            // The atom index is stored counting from 0 but the operator number
                            // counting from 1, so a reader must subtract one before using it on
                            // SymOp. The listing prints both counting from 1.
                            ct.Neighbour_Atom(n, i) = k;
                            ct.Neighbour_Operator(n, i) = s + 1;
                            ct.Neighbour_Distance(n, i) = d;
                            ct.Neighbour_Distance_Sigma(n, i) = sd;
                            ct.Neighbour_Translation(n, i) = tv;
                            Neighbour_Positions[static_cast<std::size_t>(n)] = p;
                            Neighbour_Position_Sigmas[static_cast<std::size_t>(n)] = s1;
                            if (listing) {
                                std::string line = rt::format("(1x,3i4,a,a6,a,a6,a,a12,3f8.4,2x)", i + 1, k + 1,
                                                              s + 1, "  (", dli, ")-(", dl[static_cast<std::size_t>(k)],
                                                              "):", vs20(d, sd), p[0], p[1], p[2]);
                                // The formatted part is 71 characters wide: 1 + 12 + 3 + 6 + 3 + 6
                                // + 2 + 12 + 24 + 2. With 40 more for the translation the line has
                                // 111, so the cut at 84 below stays inside it and leaves 13
                                // columns of translation text.
                                line = ftext::pad(line, 71) + ftext::pad(Vector_To_Fraction_Text(tv), 40);
                                const std::string opt =
                                    s < static_cast<int>(spg.SymopSymb.size())
                                        ? ftext::trimmed(spg.SymopSymb[static_cast<std::size_t>(s)])
                                        : std::string();
                                // The operator text starts at column 85 over the translation field.
                                line = line.substr(0, 84) + opt;
                                if (line.size() < 111) line = ftext::pad(line, 111);
                                rt::write_record(lu, line);
                            }
                            restraint_steps::neighbour(out, i, k, s + 1, tv, d, sd);
                        }
            }
        }
        // Set once the scan over all atoms k is complete; for this atom, table entries from this
        // index upwards are not part of the result.
        ct.Neighbour_Count[static_cast<std::size_t>(i)] = count;

        if (Angle_Distance_Limit > 0.001f) {
            restraint_steps::angle_part(out, i);
            if (listing) {
                rt::write_record(lu, "");
                rt::write_record(lu, "");
                rt::write_record(lu, dashes_a);
                rt::write(lu, "(a,a,3f8.4)", "   -  Angles around atom: ", dli, x0[0], x0[1], x0[2]);
                rt::write_record(lu, dashes_a);
                rt::write_record(lu, "");
            }
            for (int j = 0; j < count; ++j) {
                const float dj = ct.Neighbour_Distance(j, i);
                if (dj < 0.001f || dj > Angle_Distance_Limit) continue;
                const float sj = ct.Neighbour_Distance_Sigma(j, i);
                // Starting at j + 1 takes each pair of neighbours once, so four neighbours within
                // the limit give six triangles.
                for (int m = j + 1; m < count; ++m) {
                    const float dm = ct.Neighbour_Distance(m, i);
                    if (dm < 0.001f || dm > Angle_Distance_Limit) continue;
                    const float sm = ct.Neighbour_Distance_Sigma(m, i);
                    float djm = 0.0f, sjm = 0.0f;
                    Distance_With_Sigma(cell, deriv, Neighbour_Positions[static_cast<std::size_t>(m)],
                                        Neighbour_Positions[static_cast<std::size_t>(j)], Neighbour_Position_Sigmas[static_cast<std::size_t>(m)],
                                        Neighbour_Position_Sigmas[static_cast<std::size_t>(j)], djm, sjm);
                    // Two neighbours on the same point, such as two atoms sharing a site, form no
                    // triangle, and the divisions by djm below would fail.
                    if (djm < 0.0001f) continue;
                    Angle_Triple a;
                    a.i = i;
                    a.j = j;
                    a.m = m;
                    // Law of cosines, with the terms divided out. The angle at the central atom
                    // lies opposite djm and the one at neighbour m opposite dj; the third follows
                    // from the sum of 180. For dj = 3, dm = 4, djm = 5 the cosines are 0 and 0.8,
                    // giving 90, 36.87 and 53.13 degrees.
                    a.theta_c = Acos_Deg_sp(0.5f * (dj / dm + dm / dj - djm * djm / (dj * dm)));
                    a.theta_m = Acos_Deg_sp(0.5f * (djm / dm + dm / djm - dj * dj / (djm * dm)));
                    a.theta_j = 180.0f - a.theta_c - a.theta_m;
                    // The argument order matters: the two sides that meet at the vertex come first
                    // and the opposite side last, matching the theta of the same suffix.
                    a.sigma_c = angle_sigma(dj, sj, dm, sm, djm, sjm);
                    a.sigma_m = angle_sigma(dm, sm, djm, sjm, dj, sj);
                    a.sigma_j = angle_sigma(dj, sj, djm, sjm, dm, sm);
                    if (listing) {
                        const std::string& lj = dl[static_cast<std::size_t>(ct.Neighbour_Atom(j, i))];
                        const std::string& lm = dl[static_cast<std::size_t>(ct.Neighbour_Atom(m, i))];
                        const Vec3& pj = Neighbour_Positions[static_cast<std::size_t>(j)];
                        const Vec3& pm = Neighbour_Positions[static_cast<std::size_t>(m)];
                        rt::write_record(lu, "");
                        rt::write(lu, "(a,a21,a21,a21)", "     Atm-1   Atm-2   Atm-3           ",
                                  " d12 =" + vs20(dj, sj), "  d23 =" + vs20(dm, sm), "   d13 =" + vs20(djm, sjm));
                        rt::write(lu, "(7a,a12)", "    (", lj, ")-(", dli, ")-(", lm, "):",
                                  vs20(a.theta_c, a.sigma_c));
                        rt::write(lu, "(7a,a12)", "    (", dli, ")-(", lm, ")-(", lj, "):",
                                  vs20(a.theta_m, a.sigma_m));
                        rt::write(lu, "(7a,a12)", "    (", dli, ")-(", lj, ")-(", lm, "):",
                                  vs20(a.theta_j, a.sigma_j));
                        rt::write(lu, "(3a,3f9.5,3a,3f9.5)", "         (", lj, ") :", pj[0], pj[1], pj[2], "  (", lm,
                                  ") :", pm[0], pm[1], pm[2]);
                    }
                    restraint_steps::triple(out, a);
                }
            }
        }
    }
    restraint_steps::finish(out);
}

}  // namespace odx
