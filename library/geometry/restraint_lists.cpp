/*
 * Collects bonds and angles from a neighbour search and writes them as restraint lines and CIF
 * loops. start_restraints and start_cif write the opening text and empty their lists; neighbour
 * and triple add lines to the shared Restraint_Output_Type, and finish prints them.
 * start_restraints also numbers the rotation of each operator, which neighbour and triple look up,
 * so it has to run before them. The start steps need their unit set, while the later ones skip an
 * output whose unit is absent. triple also reads the global Coordination_Table, which must still
 * hold the neighbours of the current search.
 */
#include "geometry/restraint_lists.h"

#include <algorithm>
#include <cmath>

#include "geometry/geometry_state.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/spacegroup_listing.h"
#include "text/value_sigma.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// Stored restraint lines are padded to this one width, so the duplicate tests can compare fixed
// column ranges.
constexpr std::size_t line_length = 132;

// First n characters of a label held in a 20-character field.
std::string head(const std::string& s, std::size_t n) { return ftext::pad(s.substr(0, std::min(s.size(), n)), n); }

// Padding to 20 lets callers cut a 12-character column with substr and get the full width even for
// a short number.
std::string vs20(float v, float s) { return ftext::pad(Value_Sigma_String(v, s, 20), 20); }

std::string code_label(int s, const Vec3& t) {
    std::string c;
    Symmetry_Code_Label(s, t, c);
    return ftext::trimmed(c);
}

// An index outside the atom list gives an empty label. The static string gives the returned
// reference something to refer to after the call.
const std::string& label_of(const Restraint_Output_Type& out, int k) {
    static const std::string none;
    const auto& a = out.atoms->Atoms;
    return k >= 0 && k < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(k)].Label : none;
}

// Unlike label_of this has no range check: display_labels must be set and k must be a position in
// it.
const std::string& dl_of(const Restraint_Output_Type& out, int k) {
    return (*out.display_labels)[static_cast<std::size_t>(k)];
}

// Once the list holds Max_Restraint_Lines entries, each further line replaces the last one, so the
// list keeps its first 3499 lines and the most recent one.
void add_capped(std::vector<std::string>& lines, const std::string& l) {
    if (static_cast<int>(lines.size()) < Max_Restraint_Lines)
        lines.push_back(l);
    else
        lines.back() = l;
}

void put(int unit, const std::string& text) { rt::write_record(unit, text); }

}  // namespace

// Each lattice translation is rounded, because it is held as a real, and shifted by 5 so that it
// prints as one digit. Operator 3 with translation (1, 0, -1) gives "   3_654". A translation has
// to lie between -5 and 4 to fit its digit. The " ?" of the marked form serves as the publ_flag
// value that closes a CIF loop row.
std::string Cif_Symmetry_Code(int s, const Vec3& t, bool marked) {
    const int t1 = static_cast<int>(std::lround(t[0])) + 5;
    const int t2 = static_cast<int>(std::lround(t[1])) + 5;
    const int t3 = static_cast<int>(std::lround(t[2])) + 5;
    std::string c = rt::format("(1x,i3,a,3i1)", s, "_", t1, t2, t3);
    if (marked) c += " ?";
    return ftext::pad(c, 12);
}

namespace restraint_steps {

// Opens the restraints file itself, under the given name or a default one; finish closes it.
void start_restraints(Restraint_Output_Type& out, const std::optional<std::string>& file_name) {
    const int u = *out.restraints_unit;
    const std::string name = file_name ? ftext::trimmed(*file_name) : std::string("ODX_Restraints.tpcr");
    rt::open_write(u, name, rt::Replace::at_close);
    static const char* const header[] = {
        " FILE with lines for soft distance and angle constraints (restraints).",
        " It is intended to help editing PCR files with restraints by pasting, ",
        " after correcting the values as wished, to the appropriate lines.  ",
        " Lines with repeated identical distances have been excluded because symmetry ",
        " already force a hard constraint.",
        " Accidental coincidences have also been excluded, check that in list of distances! ",
        "",
        " Warning! ",
        " Symmetry constrained angles have not been eliminated,",
        " this has to be performed by hand!",
        ""};
    for (const char* l : header) put(u, l);
    const auto& spg = *out.spg;
    // The rotation is looked up among reference entries 25 to 36 for a hexagonal group and 1 to 24
    // otherwise.
    const int first = spg.Hexa ? 25 : 1;
    const int last = spg.Hexa ? 36 : 24;
    // Sized by Multip and filled with 0, so operators beyond the end of SymOp keep the number 0.
    // Entry s - 1 belongs to the 1-based operator number s used in the coordination table.
    out.IT_Number.assign(static_cast<std::size_t>(std::max(spg.Multip, 0)), 0);
    for (int s = 0; s < spg.Multip && s < static_cast<int>(spg.SymOp.size()); ++s) {
        int idx = 0;
        Check_Reference_Rotations(spg.SymOp[static_cast<std::size_t>(s)].Rot, first, last, idx);
        out.IT_Number[static_cast<std::size_t>(s)] = idx;
    }
    out.Pcr_Distance_Lines.clear();
    out.Dfix_Lines.clear();
    out.Afix_Lines.clear();
}

// Writes to a unit that the caller has already opened; neither this step nor finish opens or
// closes it.
void start_cif(Restraint_Output_Type& out) {
    const int u = *out.cif_unit;
    const auto& spg = *out.spg;
    const std::string bar = "#=============================================================================#";
    put(u, " ");
    put(u, bar);
    put(u, "#                      UNIT CELL INFORMATION                                  #");
    put(u, bar);
    put(u, "_symmetry_cell_setting                " + ftext::trimmed(spg.CrystalSys));
    put(u, "_symmetry_space_group_name_H-M       '" + ftext::trimmed(spg.SPG_Symb) + "'");
    put(u, "_symmetry_space_group_name_Hall      '" + ftext::trimmed(spg.Hall) + "'");
    put(u, " ");
    put(u, "loop_");
    put(u, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    for (int s = 0; s < spg.Multip && s < static_cast<int>(spg.SymopSymb.size()); ++s)
        put(u, "'" + ftext::trimmed(spg.SymopSymb[static_cast<std::size_t>(s)]) + "'");
    put(u, " ");
    put(u, bar);
    put(u, "#                       MOLECULAR GEOMETRY                                    #");
    put(u, bar);
    out.Cif_Bond_Lines.clear();
    out.Cif_Angle_Lines.clear();
}

// Takes one neighbour k of atom i, reached by operator s (1-based) and lattice translation t. The
// distance limit applies to the restraint lists alone; the CIF list takes the bond whatever its
// length.
void neighbour(Restraint_Output_Type& out, int i, int k, int s, const Vec3& t, float d, float sd) {
    if (out.restraints_unit && d <= out.distance_limit) {
        const Vec3& tr = out.spg->SymOp[static_cast<std::size_t>(s - 1)].Tr;
        // The restraint line shows the whole translation, the operator's own part plus the lattice
        // part: 0.5 and 1 print as 1.50000.
        const Vec3 full{t[0] + tr[0], t[1] + tr[1], t[2] + tr[2]};
        const int it = out.IT_Number[static_cast<std::size_t>(s - 1)];
        // The column positions matter to the search below: the labels start at offsets 0 and 6,
        // and the distance and its deviation start at offset 50, after 4+2+4+5+30+5 characters.
        std::string l = rt::format("(a4,2x,a4,i5,3f10.5,5x,2f7.4)", head(label_of(out, i), 4),
                                   head(label_of(out, k), 4), it, full[0], full[1], full[2], d, sd);
        l = ftext::pad(l, line_length);
        bool duplicate = false;
        for (const auto& p : out.Pcr_Distance_Lines) {
            // Distances are compared as printed, so two that agree to four decimals, with equal
            // printed deviations, count as the same.
            if (p.compare(50, std::string::npos, l, 50, std::string::npos) != 0) continue;
            // The same pair of labels in either order is a repeat: C1-O1 and O1-C1 at one distance
            // leave one line. The operator number and translation at offsets 10 to 44 take no
            // part, so symmetry-equivalent bonds collapse as well.
            const bool same = p.compare(0, 4, l, 0, 4) == 0 && p.compare(6, 4, l, 6, 4) == 0;
            const bool swapped = p.compare(6, 4, l, 0, 4) == 0 && p.compare(0, 4, l, 6, 4) == 0;
            if (same || swapped) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) {
            // Both lists gain a line together and share one cap, so they stay equal in length and
            // finish can print a single count for both.
            add_capped(out.Pcr_Distance_Lines, l);
            const std::string kline = rt::format("(a,2f9.5,2x,a,2x,a)", "DFIX ", d, sd, ftext::trimmed(label_of(out, i)),
                                                 ftext::trimmed(label_of(out, k))) +
                                      code_label(s, t);
            add_capped(out.Dfix_Lines, ftext::pad(kline, line_length));
        }
    }
    // Bonds are not checked for repeats here, and those after the first Max_Cif_Bond_Lines are
    // dropped rather than overwriting the last.
    if (out.cif_unit && static_cast<int>(out.Cif_Bond_Lines.size()) < Max_Cif_Bond_Lines) {
        out.Cif_Bond_Lines.push_back(head(label_of(out, i), 4) + "  " + head(label_of(out, k), 4) + " " +
                                     vs20(d, sd).substr(0, 12) + Cif_Symmetry_Code(s, t, true));
    }
}

// The heading goes straight to the file, as do the help lines of triple, so it has to be called
// before the triples of atom i.
void angle_part(Restraint_Output_Type& out, int i) {
    if (!out.restraints_unit) return;
    put(*out.restraints_unit, "=> Help for possible angle restraints around atom " + head(label_of(out, i), 20));
}

// Handles the triangle formed by central atom i and its neighbours in slots j and m. theta_c is
// the angle at the central atom, theta_j and theta_m those at the two neighbours. A triangle can
// give up to four restraint lines and one CIF row.
void triple(Restraint_Output_Type& out, const Angle_Triple& a) {
    const auto& ct = Coordination_Table;
    const int kj = ct.Neighbour_Atom(a.j, a.i), km = ct.Neighbour_Atom(a.m, a.i);
    const int sj = ct.Neighbour_Operator(a.j, a.i), sm = ct.Neighbour_Operator(a.m, a.i);
    const Vec3 trj = ct.Neighbour_Translation(a.j, a.i), trm = ct.Neighbour_Translation(a.m, a.i);
    if (out.restraints_unit) {
        const int u = *out.restraints_unit;
        const Vec3& oj = out.spg->SymOp[static_cast<std::size_t>(sj - 1)].Tr;
        const Vec3& om = out.spg->SymOp[static_cast<std::size_t>(sm - 1)].Tr;
        const Vec3 tj{trj[0] + oj[0], trj[1] + oj[1], trj[2] + oj[2]};
        const Vec3 tm{trm[0] + om[0], trm[1] + om[1], trm[2] + om[2]};
        const int itj = out.IT_Number[static_cast<std::size_t>(sj - 1)];
        const int itm = out.IT_Number[static_cast<std::size_t>(sm - 1)];
        const std::string li = head(label_of(out, a.i), 20);
        const std::string& dj = dl_of(out, kj);
        const std::string& dm = dl_of(out, km);
        // True when neighbour j is the listed atom itself: rotation number 1 and a total
        // translation of zero, within 0.001 for rounding.
        const bool cj = itj == 1 && std::fabs(tj[0]) + std::fabs(tj[1]) + std::fabs(tj[2]) < 0.001f;
        const bool cm = itm == 1 && std::fabs(tm[0]) + std::fabs(tm[1]) + std::fabs(tm[2]) < 0.001f;
        const bool c1 = a.theta_j >= out.min_angle, c2 = a.theta_m >= out.min_angle;
        // A help line gives rotation numbers and translations for its second and third atoms only,
        // so the first must be an atom as listed. The central atom qualifies, which is why c1 and
        // c2 need no further test; the angle at the centre starts with a neighbour and needs cj or
        // cm.
        const bool c3 = a.theta_c >= out.min_angle && cj, c4 = a.theta_c >= out.min_angle && cm;
        auto help = [&](const std::string& a1, const std::string& a2, const std::string& a3, int i2, int i3,
                        const Vec3& t2, const Vec3& t3, float ang, float sig) {
            put(u, rt::format("(3(a6,1x),i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)", head(a1, 6), head(a2, 6), head(a3, 6), i2,
                              i3, t2[0], t2[1], t2[2], t3[0], t3[1], t3[2], ang, sig));
        };
        if (c1) help(li, dj, dm, itj, itm, tj, tm, a.theta_j, a.sigma_j);
        if (c2) help(li, dm, dj, itm, itj, tm, tj, a.theta_m, a.sigma_m);
        // The central atom stands second here, with rotation number 1. tj can be passed as its
        // translation because cj has just shown it to be zero within the tolerance.
        if (c3) help(std::string(ftext::skip_blanks(dj)), li, dm, 1, itm, tj, tm, a.theta_c, a.sigma_c);
        if (c4) help(std::string(ftext::skip_blanks(dm)), " " + li, dj, 1, itj, tm, tj, a.theta_c, a.sigma_c);

        const std::string lit = ftext::trimmed(li), djt = ftext::trimmed(dj), dmt = ftext::trimmed(dm);
        const std::string codej = code_label(sj, trj), codem = code_label(sm, trm);
        std::vector<std::string> cands;
        auto afix = [](float ang, float sig, const std::string& rest) {
            return rt::format("(a,2f9.3)", "AFIX ", ang, sig) + rest;
        };
        // The AFIX candidates follow the same four cases. Symmetry codes are attached to the
        // neighbours, except to one that comes first, which is untransformed.
        if (c1) cands.push_back(afix(a.theta_j, a.sigma_j, "  " + lit + " " + djt + codej + " " + dmt + codem));
        if (c2) cands.push_back(afix(a.theta_m, a.sigma_m, "  " + lit + " " + dmt + codem + " " + djt + codej));
        if (c3) cands.push_back(afix(a.theta_c, a.sigma_c, " " + djt + "  " + lit + " " + dmt + codem));
        if (c4) cands.push_back(afix(a.theta_c, a.sigma_c, " " + dmt + "  " + lit + " " + djt + codej));
        // Read before the loop adds anything, so the candidates of the triple that starts the list
        // are all stored without being compared with one another.
        const bool was_empty = out.Afix_Lines.empty();
        for (auto& c : cands) {
            const std::string line = ftext::pad(c, line_length);
            if (!was_empty) {
                const auto us = c.find('_');
                // Only the text up to and including the first underscore is compared, or the whole
                // trimmed line if it has none. This prefix covers the angle, its deviation and the
                // leading labels, so candidates that differ only after that underscore count as
                // repeats.
                const std::size_t p = us == std::string::npos ? ftext::trimmed(c).size() : us + 1;
                bool dup = false;
                for (const auto& stored : out.Afix_Lines)
                    if (stored.compare(0, p, line, 0, p) == 0) {
                        dup = true;
                        break;
                    }
                if (dup) continue;
            }
            add_capped(out.Afix_Lines, line);
        }
    }
    // The limit is a fixed 45 degrees, independent of min_angle, and exactly 45 is left out. Rows
    // past Max_Cif_Angle_Lines are dropped.
    if (out.cif_unit && static_cast<int>(out.Cif_Angle_Lines.size()) < Max_Cif_Angle_Lines && a.theta_c > 45.0f) {
        // The row runs neighbour j, centre, neighbour m, matching the loop header in finish. The
        // centre has no code because the loop asks for the symmetry of atoms 1 and 3 only, and
        // just the last code is marked, as the flag ends the row.
        out.Cif_Angle_Lines.push_back(head(dl_of(out, kj), 4) + " " + head(dl_of(out, a.i), 4) + " " +
                                      head(dl_of(out, km), 6) + vs20(a.theta_c, a.sigma_c).substr(0, 12) + " " +
                                      ftext::trimmed(Cif_Symmetry_Code(sj, trj)) + " " +
                                      ftext::trimmed(Cif_Symmetry_Code(sm, trm, true)));
    }
}

// Call once after the search. The help lines are already in the file, so the collected lists
// follow them.
void finish(Restraint_Output_Type& out) {
    if (out.restraints_unit) {
        const int u = *out.restraints_unit;
        const int nd = static_cast<int>(out.Pcr_Distance_Lines.size());
        put(u, "");
        put(u, rt::format("(a,i5)", "=> Total number of independent distances: ", nd));
        put(u, "   List of possible restraints: ");
        put(u, "");
        put(u, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
        for (const auto& l : out.Pcr_Distance_Lines) put(u, "  " + ftext::trimmed(l));
        put(u, "");
        put(u, "   ========================================= ");
        put(u, "   List of possible restraints in CFL format ");
        put(u, "   ========================================= ");
        put(u, "");
        put(u, "");
        put(u, rt::format("(a,i5)", "=> Total number of independent distance restraints: ", nd));
        for (const auto& l : out.Dfix_Lines) put(u, ftext::trimmed(l));
        put(u, "");
        put(u, rt::format("(a,i5)", "=> Total number of possible angle restraints: ",
                          static_cast<int>(out.Afix_Lines.size())));
        for (const auto& l : out.Afix_Lines) put(u, ftext::trimmed(l));
        // Only the restraints unit is closed here; the CIF unit stays open for its owner.
        rt::close(u);
    }
    if (out.cif_unit) {
        const int u = *out.cif_unit;
        // A loop header is written only when rows exist, since a CIF loop needs values. The names
        // must keep the column order in which neighbour and triple build their rows.
        if (!out.Cif_Bond_Lines.empty()) {
            for (const char* l : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                                  "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
                put(u, l);
            for (const auto& l : out.Cif_Bond_Lines) put(u, ftext::trimmed(l));
        }
        if (!out.Cif_Angle_Lines.empty()) {
            put(u, "");
            for (const char* l : {"loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                                  "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                                  "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
                put(u, l);
            for (const auto& l : out.Cif_Angle_Lines) put(u, ftext::trimmed(l));
        }
    }
}

}  // namespace restraint_steps

}  // namespace odx
