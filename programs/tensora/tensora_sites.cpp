// Sites and sublattices of the analysis.
#include "tensora/tensora_sites.h"

#include <algorithm>
#include <cmath>

#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/orbits.h"
#include "spacegroups/symmetry_operators.h"
#include "tensora/tensora_state.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

// Turns atom lines and explicit sublattice blocks into numbered sites, kept in the site tables of
// State. An atom line gives one position: Handle_Atom_Line splits its orbit by a subgroup of the
// operators and has Build_Site_Orbit expand one site per part. A block gives all the atoms of one
// site, and Check_Sublattice then tests them against the operators. Both ways need the operator
// table, the lattice letter and the space group in State beforehand. Write_Site_Description comes
// last, since it reads the finished tables and the overflow flag.
std::string letter() { return std::string(1, State.lattice_letter); }

// Atom numbers start at 1: site "Fe" and j = 2 give "Fe_2".
std::string atom_label(const std::string& site, int j) { return ft::trimmed(site) + "_" + std::to_string(j); }

std::string symm_text(const odx::Mat3i& rot, const odx::Vec3& tr) {
    std::string t;
    odx::Operator_To_Text(rot, tr, t, 60);
    return odx::Remove_Blanks(t);
}

// Image of x under operator g (1-based): rotation, then translation. It is not brought back into
// the cell; callers that compare positions must allow for lattice vectors.
odx::Vec3 apply(int g, const odx::Vec3& x) {
    const auto& R = State.op_rotation[static_cast<std::size_t>(g - 1)];
    const auto& t = State.op_translation[static_cast<std::size_t>(g - 1)];
    odx::Vec3 y{};
    for (int i = 0; i < 3; ++i) y[i] = R[i][0] * x[0] + R[i][1] * x[1] + R[i][2] * x[2] + t[i];
    return y;
}

// Takes the next site number; false when the table is full.
bool next_site(int& s) {
    // The count rises before the test, so after an overflow n_sites is larger than Max_Sites and
    // must not be used as a loop bound over the site tables. On failure s keeps its old value.
    ++State.n_sites;
    if (State.n_sites > Max_Sites) {
        State.too_many_sites = true;
        return false;
    }
    s = State.n_sites;
    return true;
}

// Fractional coordinates: beyond a thousand cells the single-precision orbit loses its
// fractions (at 2e7 the centring halves are gone and an fcc site splits in two), and the
// value is a typing error.
void check_position(const odx::Vec3& x, const std::string& line, int line_number) {
    for (float c : x)
        if (!std::isfinite(c) || std::fabs(c) > 1000.0f) {
            rt::write(rt::screen_unit, "(a)", " => A coordinate of the atom out of range (" +
                                                  rt::format_list_value(c) + "): " + ft::trimmed(line));
            Stop_On_Input_Error(line_number);
        }
}

}  // namespace

// Atom 1 is x exactly as given, under the text of operator 1, which is therefore taken as the
// identity. Each later operator adds its image of x unless that image differs from a stored atom
// by a lattice vector.
void Build_Site_Orbit(int cell_flag, const std::string& label, const odx::Vec3& x, int s) {
    auto& S = State;
    const auto si = static_cast<std::size_t>(s - 1);
    S.site_atom_xyz[si][0] = x;
    S.site_atom_label[si][0] = atom_label(label, 1);
    S.site_atom_origin[si][0] = "(" + ft::trimmed(S.op_text[0]) + ")";
    S.site_atom_symm[si][0] = ft::trimmed(S.op_text[0]);
    int n = 1;
    const auto& grp = S.space_group;
    for (int g = 2; g <= S.n_ops; ++g) {
        odx::Vec3 y = apply(g, x);
        // t collects every shift made to y, so y equals the plain image plus t at each step below.
        // The shift can then be undone or written into the operator.
        odx::Vec3 t{};
        for (int i = 0; i < 3; ++i) {
            // Into [0, 1) by whole cells (exact for coordinates below 2^24, as one cell at a time).
            const float whole = std::floor(y[i]);
            // For y = -0.25 the floor is -1, so y becomes 0.75 and t becomes +1.
            y[i] -= whole, t[i] -= whole;
            if (y[i] >= 1.0f) y[i] -= 1.0f, t[i] -= 1.0f;  // a tiny negative value rounds up to 1
        }
        // In a centred lattice the image is also moved back by the first centring vector that
        // leaves no coordinate negative, and by one at most. With (0, 1/2, 1/2), the point (0.25,
        // 0.75, 0.5) goes to (0.25, 0.25, 0).
        if (S.lattice_letter != 'P' && grp.NumLat >= 2) {
            for (int c = 1; c < grp.NumLat && c < static_cast<int>(grp.Latt_trans.size()); ++c) {
                const auto& cv = grp.Latt_trans[static_cast<std::size_t>(c)];
                if (y[0] - cv[0] >= 0.0f && y[1] - cv[1] >= 0.0f && y[2] - cv[2] >= 0.0f) {
                    for (int i = 0; i < 3; ++i) y[i] -= cv[i], t[i] -= cv[i];
                    break;
                }
            }
        }
        bool known = false;
        // The test uses the lattice letter. On a special position several operators give the same
        // atom, such as an inversion acting on (0, 0, 0), and only the first of them adds an
        // entry.
        for (int j = 0; j < n && !known; ++j) {
            const auto& xj = S.site_atom_xyz[si][static_cast<std::size_t>(j)];
            known = odx::Is_Lattice_Vector({y[0] - xj[0], y[1] - xj[1], y[2] - xj[2]}, letter());
        }
        if (known) continue;
        if (n >= Max_Site_Atoms) {
            // An orbit that does not fit is refused, never cut.
            rt::write(Listing_Unit, "(a,i3,a)", " => A site holds at most ", Max_Site_Atoms, " atoms: " + ft::trimmed(label));
            rt::write(rt::screen_unit, "(a,i3,a)", " => A site holds at most ", Max_Site_Atoms, " atoms: " + ft::trimmed(label));
            Stop_On_Input_Error();
        }
        const auto ni = static_cast<std::size_t>(n);
        const auto gi = static_cast<std::size_t>(g - 1);
        // With cell_flag 1 the shift is undone and the atom stays where the bare operator puts it;
        // otherwise the atom stays reduced and the shift goes into its texts. For x = 0.25 under
        // -x, the first case stores -0.25 with -x, the second 0.75 with the translation raised by
        // 1.
        if (cell_flag == 1) {
            S.site_atom_xyz[si][ni] = {y[0] - t[0], y[1] - t[1], y[2] - t[2]};
            S.site_atom_origin[si][ni] = "(" + ft::trimmed(S.op_text[gi]) + ")";
            S.site_atom_symm[si][ni] = symm_text(S.op_rotation[gi], S.op_translation[gi]);
        } else {
            S.site_atom_xyz[si][ni] = y;
            S.site_atom_origin[si][ni] =
                ft::fit("(" + ft::trimmed(S.op_text[gi]) + ")" + " + " + odx::Vector_To_Fraction_Text(t), 60);
            const auto& tr = S.op_translation[gi];
            S.site_atom_symm[si][ni] = symm_text(S.op_rotation[gi], {tr[0] + t[0], tr[1] + t[1], tr[2] + t[2]});
        }
        // ni was the 0-based slot, equal to the old n; the label takes the raised n. The second
        // atom sits in slot 1 and ends in "_2".
        ++n;
        S.site_atom_label[si][ni] = atom_label(label, n);
    }
    S.site_n_atoms[si] = n;
}

// Word 1 is the keyword, word 2 the label, word 3 is passed over, and the numbers follow: "ATOM
// Fe1 Fe 0 0.25 0.5" gives label Fe1 at (0, 0.25, 0.5).
void Handle_Atom_Line(const std::string& line) {
    auto& S = State;
    std::string rest = ft::adjustl(line);
    odx::Cut_First_Word(rest);
    rest = ft::adjustl(rest);
    std::string label = rest.substr(0, rest.find(' '));
    label = label.substr(0, 5);
    odx::Cut_First_Word(rest);
    rest = ft::adjustl(rest);
    odx::Cut_First_Word(rest);
    rest = ft::adjustl(rest);
    std::vector<float> v;
    std::vector<int> iv;
    int count = 0;
    odx::GETNUM(rest, v, iv, count);
    // Numbers after the third are ignored.
    if (count < 3) {
        rt::write(Listing_Unit, "(a)", " => Error reading the position of the atom line: " + ft::trimmed(line));
        rt::write(rt::screen_unit, "(a)", " => Error reading the position of the atom line: " + ft::trimmed(line));
        // A run without the site of this atom would end as if it had none.
        Stop_On_Input_Error();
    }
    odx::Vec3 x{v[0], v[1], v[2]};
    // The range check comes before the reduction, which would otherwise hide an absurd coordinate
    // by folding it into the cell. Line number 0 makes the stop message fall back on
    // Current_Input_Line.
    check_position(x, line, 0);
    // Build_Site_Orbit stores its first atom unreduced, so the starting position has to be reduced
    // here when atoms are wanted inside the cell.
    if (S.cell_flag == 0)
        for (auto& c : x) c = odx::Reduce_To_Cell(c);

    std::vector<int> sub;
    // Selects the operators that divide the orbit: the first n_ops of the table, or just those
    // numbered in star_of_k as the little group.
    if (S.full_group_ir || S.extended_little_group) {
        for (int g = 1; g <= S.n_ops && g <= 192; ++g) sub.push_back(g);
    } else {
        for (int g = 0; g < S.star_of_k.Little_Group_Count && g < 192; ++g)
            sub.push_back(S.star_of_k.Operator_Numbers[static_cast<std::size_t>(g)]);
    }
    // Operator numbers start at 1, so 0 cannot be one of them; it closes the list.
    sub.push_back(0);
    int mult = 0;
    std::vector<odx::Vec3> orbit;
    std::vector<int> orbit_sub;
    odx::Orbit_Split_By_Subgroup(x, S.space_group, sub, false, mult, orbit, orbit_sub);
    int n_split = 0;
    // Holds the index of the first atom of each part. Part numbers 1, 1, 2, 1, 2 give n_split = 2
    // and first = {0, 2}. The lookup by v2 - 1 below relies on the parts first appearing in the
    // order 1, 2, 3.
    std::vector<int> first;
    for (int p = 0; p < mult && p < static_cast<int>(orbit_sub.size()); ++p)
        if (orbit_sub[static_cast<std::size_t>(p)] > n_split) {
            n_split = orbit_sub[static_cast<std::size_t>(p)];
            first.push_back(p);
        }
    if (n_split > 1) {
        // Past the limit only the message is dropped; the sites themselves are still built.
        if (static_cast<int>(S.split_messages.size()) < Max_Split_Messages)
            S.split_messages.push_back(rt::format("(a,a5,a,i2,a)", "   -> The atom site: ", ft::pad(label, 5), " is split in ",
                                                  n_split, " orbits"));
        label = ft::fit(ft::trimmed(label) + "1", 5);
    }
    int s = 0;
    // A full table ends the line without a message here; too_many_sites is left for
    // Write_Site_Description.
    if (!next_site(s)) return;
    // The first part starts from the input position itself, not from the computed orbit, so the
    // loop below begins at part 2.
    Build_Site_Orbit(S.cell_flag, label, x, s);
    for (int v2 = 2; v2 <= n_split; ++v2) {
        if (!label.empty()) label.back() = static_cast<char>('0' + (v2 % 10));
        if (!next_site(s)) return;
        Build_Site_Orbit(S.cell_flag, label, orbit[static_cast<std::size_t>(first[static_cast<std::size_t>(v2 - 1)])], s);
    }
    S.have_atoms = true;
}

// The atoms of an explicit sublattice must form one orbit: each operator accounts for one
// atom. Fills their origin and operator texts; stops the run when an atom is left over.
void Check_Sublattice(int s) {
    auto& S = State;
    const auto si = static_cast<std::size_t>(s - 1);
    const int n = S.site_n_atoms[si];
    std::vector<bool> matched(static_cast<std::size_t>(n), false);
    int n_matched = 0;
    const auto& x1 = S.site_atom_xyz[si][0];
    // Starts at operator 1, unlike Build_Site_Orbit, because the first atom has to be matched as
    // well. The search ends as soon as all atoms are accounted for.
    for (int g = 1; g <= S.n_ops && n_matched < n; ++g) {
        const odx::Vec3 y = apply(g, x1);
        for (int j = 0; j < n; ++j) {
            // An atom already matched keeps the texts of the first operator that reached it.
            if (matched[static_cast<std::size_t>(j)]) continue;
            const auto& xj = S.site_atom_xyz[si][static_cast<std::size_t>(j)];
            // d is what must be added to the image to land on the listed atom. If -x gives -0.25
            // and the atom is at 0.75, d is 1, and adding it to the translation gives the operator
            // that leads exactly there.
            const odx::Vec3 d{xj[0] - y[0], xj[1] - y[1], xj[2] - y[2]};
            if (!odx::Is_Lattice_Vector(d, letter())) continue;
            matched[static_cast<std::size_t>(j)] = true;
            ++n_matched;
            const auto gi = static_cast<std::size_t>(g - 1);
            S.site_atom_origin[si][static_cast<std::size_t>(j)] =
                ft::fit("(" + ft::trimmed(S.op_text[gi]) + ")" + " + " + odx::Vector_To_Fraction_Text(d), 60);
            const auto& tr = S.op_translation[gi];
            S.site_atom_symm[si][static_cast<std::size_t>(j)] =
                symm_text(S.op_rotation[gi], {tr[0] + d[0], tr[1] + d[1], tr[2] + d[2]});
            break;
        }
    }
    if (n_matched < n) {
        rt::write(Listing_Unit, "(a)", "");
        rt::write(Listing_Unit, "(a)", "");
        rt::write(Listing_Unit, "(a,i2)", " Fatal error: analysis for site ", s);
        for (int j = 0; j < n; ++j) {
            if (matched[static_cast<std::size_t>(j)]) continue;
            rt::write(Listing_Unit, "(a,3f8.4,a,3f8.4,a)", " => The atom at (", S.site_atom_xyz[si][static_cast<std::size_t>(j)],
                      ") does not belong to the same sublattice as that of (", x1, ")");
        }
        rt::write(rt::screen_unit, "(a)", " => The program has finished with errors!");
        // The listing names the stray atoms, so this exit commits it before stopping, which
        // Stop_On_Input_Error does not do.
        Stop_With_Listing();
    }
}

// The heading line holds the keyword, the label and the atom count n; the next n lines hold one
// position each. If the table is full, the block is left unread.
void Handle_Sublattice_Block(const std::vector<std::string>& lines, std::size_t index) {
    auto& S = State;
    int s = 0;
    if (!next_site(s)) return;
    const auto si = static_cast<std::size_t>(s - 1);
    std::string rest = ft::adjustl(lines[index]);
    odx::Cut_First_Word(rest);
    rest = ft::adjustl(rest);
    std::string label = rest.substr(0, rest.find(' ')).substr(0, 5);
    odx::Cut_First_Word(rest);
    rest = ft::adjustl(rest);
    int n = 0;
    if (!rt::read_list_from(rest, n).ok() || n < 1) {
        rt::write(Listing_Unit, "(a)", " => Error reading the number of atoms of the line: " + ft::trimmed(lines[index]));
        rt::write(rt::screen_unit, "(a)", " => Error reading the number of atoms of the line: " + ft::trimmed(lines[index]));
        Stop_On_Input_Error(static_cast<int>(index) + 1);
    }
    // This must precede the storing loop, since each site has room for Max_Site_Atoms entries and
    // no more.
    if (n > Max_Site_Atoms) {
        rt::write(Listing_Unit, "(a,i3,a)", " => A site holds at most ", Max_Site_Atoms, " atoms: " + ft::trimmed(lines[index]));
        rt::write(rt::screen_unit, "(a,i3,a)", " => A site holds at most ", Max_Site_Atoms, " atoms: " + ft::trimmed(lines[index]));
        Stop_On_Input_Error(static_cast<int>(index) + 1);
    }
    S.site_n_atoms[si] = n;
    for (int i = 1; i <= n; ++i) {
        const std::size_t li = index + static_cast<std::size_t>(i);
        // The first four characters of a position line are skipped, so coordinates are read from
        // column 5 on.
        const std::string text = li < lines.size() && lines[li].size() > 4 ? lines[li].substr(4) : std::string();
        float x = 0, y = 0, z = 0;
        // A position that cannot be read ends the run: a site whose atoms were left at the
        // origin with blank labels would be analysed, or the run would end without sites as
        // if it had finished.
        if (li >= lines.size() || !rt::read_list_from(text, x, y, z).ok()) {
            rt::write(Listing_Unit, "(a)", "  ERROR! -> exception occurred when reading sublattice positions ");
            rt::write(rt::screen_unit, "(a)", "  ERROR! -> exception occurred when reading sublattice positions ");
            Stop_On_Input_Error(static_cast<int>(std::min(li, lines.size() - 1)) + 1);
        }
        check_position({x, y, z}, lines[li], static_cast<int>(li) + 1);
        // Coordinates are stored as typed, whatever cell_flag says.
        S.site_atom_xyz[si][static_cast<std::size_t>(i - 1)] = {x, y, z};
        S.site_atom_label[si][static_cast<std::size_t>(i - 1)] = atom_label(label, i);
    }
    // Needs the atom count and all positions in place. It returns only when every atom is matched,
    // so have_atoms is not set by a block that fails.
    Check_Sublattice(s);
    S.have_atoms = true;
}

void Write_Site_Description() {
    auto& S = State;
    const int u = Listing_Unit;
    if (!S.have_atoms) return;
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "      DATA ABOUT ATOMS ");
    rt::write(u, "(a)", "      ================ ");
    rt::write(u, "(a)", "");
    for (const auto& m : S.split_messages) rt::write_record(u, m);
    if (!S.split_messages.empty()) rt::write(u, "(a)", "   -> The total number of sites has been increased consequently");
    rt::write(u, "(a)", "");
    rt::write(u, "(a,i5)", " => No. of sites:", S.n_sites);
    if (S.too_many_sites) {
        rt::write(u, "(a)", " ");
        rt::write(u, "(a)", " => Too many sites! Diminish the input number of atoms!");
        rt::write(u, "(a,i3)", " => The number of sites is limited to: ", Max_Sites);
        // Clearing the flag marks the run as having no usable atoms. Returning here also keeps the
        // loop below from running to an n_sites beyond the tables.
        S.have_atoms = false;
        return;
    }
    // polar_flag starts at 1 in the run state, which is the default this warning refers to.
    if (!S.have_basir) {
        rt::write(u, "(a)", "");
        rt::write(u, "(a)", " => Warning no BASIR keyword given ... default calculation for polar vectors");
    }
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", S.polar_flag == 1 ? " => Calculation for polar vectors" : " => Calculation for axial vectors");
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", " => List of atoms within a primitive unit cell: ");
    for (int s = 1; s <= S.n_sites; ++s) {
        const auto si = static_cast<std::size_t>(s - 1);
        rt::write(u, "(a,i2)", "                 X       Y       Z           for site: ", s);
        for (int j = 0; j < S.site_n_atoms[si]; ++j)
            rt::write(u, "(a,a8,a,3f8.4,a,a60)", " -> ", ft::pad(S.site_atom_label[si][static_cast<std::size_t>(j)], 8), ": ",
                      S.site_atom_xyz[si][static_cast<std::size_t>(j)], "  : ",
                      ft::pad(S.site_atom_origin[si][static_cast<std::size_t>(j)], 60));
    }
}

}  // namespace tensora
