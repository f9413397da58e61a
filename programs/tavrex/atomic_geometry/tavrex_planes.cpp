/*
 * Computes centroids of atom groups, planes through atoms and the Tolman cone angle, from atoms
 * named by their labels. identify_group_tool stores the labels and radii in group_requests and
 * tolman_request, and run_group_tool later starts the matching calculation on what is stored.
 * Labels are looked up at that later stage, so a wrong one is reported when the calculation runs
 * and not when the keyword is read. Results go to the screen and the log.
 */
#include "tavrex/atomic_geometry/tavrex_planes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "geometry3d/planes_polyhedra.h"
#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "math/matrix.h"
#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "text/string_utilities.h"
#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/chemistry/tavrex_element_table.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

bool is_bary(const std::string& k) { return k == "BARY" || k == "CENTROID"; }
bool is_plane(const std::string& k) { return k == "PLANE" || k == "PLAN"; }
bool is_tolman(const std::string& k) {
    return is_one_of(k, {"TOLMAN_CONE_ANGLE", "TOLMAN_CONE", "TOLMAN_ANGLE", "CONE_ANGLE", "CONE", "TOLMAN"});
}

// Gives texts one fixed width, so that labels differing only in trailing blanks compare equal;
// characters past the width take no part in the comparison.
std::string padded(const std::string& text, std::size_t width) {
    std::string t = text.substr(0, std::min(width, text.size()));
    t.resize(width, ' ');
    return t;
}

std::string xyz(const Position& p) { return rt::format("(3F10.5)", p); }

// Marks where the number of a label begins. A point or a minus sign also ends the prefix, not just
// a digit.
bool numeric_character(char ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-'; }

std::string wrong_label_line(const std::string& label) {
    return std::string(10, ' ') + ">> " + trim_right(label) + " : wrong input label !!";
}

// BARY C31 > C35 C40: the labels C31 to C35, then C40.
bool expand_label_range(std::vector<std::string>& labels) {
    if (debug.debug_level_2) write_debug_trace(2, "expand_label_range");
    // These are references into labels, so the vector must not be changed until the numbers have
    // been taken from them.
    const std::string& first = labels[0];
    const std::string& last = labels[2];
    // Takes the characters before the first numeric one: "C31" gives "C", and a label without a
    // number gives itself whole.
    auto prefix_of = [](const std::string& w) {
        auto p = std::find_if(w.begin(), w.end(), numeric_character) - w.begin();
        return w.substr(0, p);
    };
    std::string prefix = prefix_of(first);
    // Both ends need the same prefix and a number after it. "C31 > N35" is refused, and so is "C >
    // C35", whose first prefix is as long as the label.
    if (prefix != prefix_of(last) || prefix.size() == first.size() || prefix.size() == last.size()) return false;
    int from = 0, to = 0;
    // stoi throws when no digits follow, as in "C.", or when the number does not fit an int; both
    // count as a wrong range.
    try {
        from = std::stoi(first.substr(prefix.size()));
        to = std::stoi(last.substr(prefix.size()));
    } catch (...) {
        return false;
    }
    // An equal or descending range is refused, so C35 > C31 does not run backwards.
    if (from >= to) return false;
    std::vector<std::string> expanded;
    for (int n = from; n <= to; ++n) expanded.push_back(prefix + std::to_string(n));
    // Skips the three words of the range itself and keeps what follows them, in order. C31 > C33
    // C40 becomes C31, C32, C33, C40.
    expanded.insert(expanded.end(), labels.begin() + 3, labels.end());
    labels = expanded;
    return true;
}

}  // namespace

// Prints, for every stored group in turn, the mean position of its atoms, the vector from each
// atom to it and, if needed, the lattice translation that brings it into the cell.
void barycentre() {
    if (debug.debug_level_2) write_debug_trace(2, "barycentre");
    auto& groups = group_requests.centroids;
    const auto& atoms = atom_list_state.atoms;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& labels = groups[g];
        // Holds the atom index plus one, so that 0 can mean not found; hence the m - 1 further
        // down. If two atoms share a label the later one is kept. Case matters here, unlike in
        // calcul_Tolman_angle.
        std::vector<int> match(labels.size(), 0);
        for (std::size_t j = 0; j < atoms.size(); ++j)
            for (std::size_t i = 0; i < labels.size(); ++i)
                if (padded(labels[i], 16) == padded(atoms[j].label, 16)) match[i] = static_cast<int>(j) + 1;
        // Every label must be matched before the sums start, since a 0 left in match would index
        // atom -1.
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (match[i] == 0) {
                write_screen_and_log("");
                write_screen_and_log(wrong_label_line(labels[i]));
                write_screen_and_log("");
                groups.pop_back();
                return;
            }
        Position c{};
        for (int m : match)
            for (int k = 0; k < 3; ++k) c[k] += atoms[m - 1].coord[k];
        // The divisor cannot be zero, because identify_group_tool stores no centroid group without
        // labels. All atoms weigh the same, whatever their element.
        for (int k = 0; k < 3; ++k) c[k] /= static_cast<float>(match.size());
        write_screen_and_log("");
        write_screen_and_log("  ==> Centroid #: " + rt::format("(I3)", static_cast<int>(g) + 1));
        write_screen_and_log("");
        for (int m : match) {
            const auto& a = atoms[m - 1];
            // Runs from the atom to the centroid, and uses the centroid before any translation is
            // applied.
            Position v{c[0] - a.coord[0], c[1] - a.coord[1], c[2] - a.coord[2]};
            write_screen_and_log("     " + padded(a.label, 4) + ": " + xyz(a.coord) + "     v = " + xyz(v));
        }
        write_screen_and_log("");
        write_screen_and_log("     centroid coordinates: " + xyz(c));
        std::array<int, 3> t{};
        bool moved = false;
        // Brings each coordinate into 0 to 1 and counts the cells moved: 1.25 becomes 0.25 with t
        // = -1, and -0.30 becomes 0.70 with t = +1. Both 0 and 1 themselves stay as they are. The
        // coordinates printed above are those before the move; only the translation is reported.
        for (int k = 0; k < 3; ++k) {
            while (c[k] < 0.0f) {
                c[k] += 1.0f;
                ++t[k];
                moved = true;
            }
            while (c[k] > 1.0f) {
                c[k] -= 1.0f;
                --t[k];
                moved = true;
            }
        }
        if (moved) {
            write_screen_and_log("");
            write_screen_and_log("  SHELX instruction : MOVE " + rt::format("(3(2X,I2))", t));
        }
    }
}

// Prints the plane of each stored group: directly from the points when there are three, otherwise
// by a fit that also gives standard deviations.
void calcul_plane() {
    // Twenty rows match the limit of 20 labels that identify_group_tool puts on a plane; raising
    // one means raising the other. Each coordinate gets the same small deviation, so the printed
    // ones do not come from the atoms' own uncertainties.
    odx::Matrix<float> sd(20, 3);
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k < 3; ++k) sd(i, k) = 1.0E-5f;
    for (const auto& labels : group_requests.planes) {
        const int n = static_cast<int>(labels.size());
        odx::Matrix<float> points(n, 3);
        std::vector<Position> p(n);
        bool all_found = true;
        // Stops at the first label that is not found, leaving the later points unset; the group is
        // then skipped and the next one tried.
        for (int i = 0; i < n && all_found; ++i) {
            int atom = 0;
            all_found = get_label_atom_coord(labels[i], p[i], atom, "plane");
            for (int k = 0; k < 3; ++k) points(i, k) = p[i][k];
        }
        if (!all_found) continue;
        for (int i = 0; i < n; ++i) {
            std::string l = trim_right(labels[i]);
            // Sets the label right-aligned in four characters: "C1" gets two blanks in front, and
            // "C123A" is cut to "C123".
            l = l.size() >= 4 ? l.substr(0, 4) : std::string(4 - l.size(), ' ') + l;
            write_screen_and_log(std::string(8, ' ') + l + ": " + xyz(p[i]));
        }
        // Three points define the plane exactly, so there is no fit and no deviation to print.
        if (n == 3) {
            float A = 0, B = 0, C = 0, D = 0;
            odx::Plane_From_Three_Points({p[0][0], p[0][1], p[0][2]}, {p[1][0], p[1][1], p[1][2]},
                                         {p[2][0], p[2][1], p[2][2]}, A, B, C, D);
            write_screen_and_log("");
            write_screen_and_log("      >> Plane equation : Ax + By + Cz + D = 0");
            const char* names[4] = {"A = ", "B = ", "C = ", "D = "};
            const float v[4] = {A, B, C, D};
            for (int k = 0; k < 4; ++k) write_screen_and_log(std::string(10, ' ') + names[k] + rt::format("(F10.5)", v[k]));
            write_screen_and_log("");
            continue;
        }
        std::array<float, 4> plane{}, plane_sd{};
        // Cleared first so that an error left by an earlier calculation is not taken for a failure
        // of this fit.
        odx::Math3D_Error_Flag = false;
        odx::Get_Plane_From_Points(n, points, sd, plane, &plane_sd);
        // A failed fit ends the whole listing, remaining planes included, whereas a label not
        // found skips just its own group.
        if (odx::Math3D_Error_Flag) {
            write_screen_and_log("");
            write_screen_and_log(trim_right(odx::Math3D_Error_Message.substr(0, 150)));
            write_screen_and_log("");
            return;
        }
        write_screen_and_log("");
        write_screen_and_log("      >> Plane equation : Ax + By + Cz + D = 0");
        const char* names[4] = {"A = ", "B = ", "C = ", "D = "};
        for (int k = 0; k < 4; ++k)
            write_screen_and_log(std::string(10, ' ') + names[k] + rt::format("(F10.5)", plane[k]) + "  (" +
                                 rt::format("(F10.5)", plane_sd[k]) + ")");
        write_screen_and_log("");
    }
}

// Measures the cone with its apex at the metal M and its axis along M-X, wide enough for the van
// der Waals spheres of three ligand atoms. The labels are in the order metal, centered atom X,
// then the three ligands, which is why ligand m is found at match[m + 2].
void calcul_Tolman_angle() {
    if (debug.debug_level_2) write_debug_trace(2, "Tolman angle");
    auto& t = tolman_request;
    // The count is set to 1 by identify_group_tool and lowered again when a label is wrong, so a
    // failed request is not run a second time.
    if (t.count < 1) return;
    const auto& atoms = atom_list_state.atoms;
    // Atom index plus one, with 0 for not found. Labels are compared without regard to case, and a
    // later atom with the same label replaces an earlier one.
    std::array<int, 5> match{};
    for (std::size_t j = 0; j < atoms.size(); ++j)
        for (int i = 0; i < 5; ++i)
            if (odx::Upper_Case(padded(t.labels[i], 16)) == odx::Upper_Case(padded(atoms[j].label, 16)))
                match[i] = static_cast<int>(j) + 1;
    for (int i = 0; i < 5; ++i)
        if (match[i] == 0) {
            write_screen_and_log("");
            write_screen_and_log(wrong_label_line(t.labels[i]));
            write_screen_and_log("");
            --t.count;
            return;
        }
    // The symbols are prepared once, and the flag spares later runs the work. They have to be
    // ready before is_element_symbol is called below.
    if (!element_symbols_ready) {
        init_element_symbols();
        element_symbols_ready = true;
    }
    odx::Fill_Chemical_Table();
    auto atom_line = [&](int i) {
        const auto& a = atoms[match[i] - 1];
        return padded(t.labels[i], 8) + padded(a.typ, 4) + xyz(a.coord);
    };
    const bool details = details_on_screen;
    if (details) {
        write_screen_and_log(std::string(10, ' ') + " Metal atom    : " + atom_line(0));
        write_screen_and_log(std::string(10, ' ') + " Centered atom : " + atom_line(1));
    }
    std::array<float, 3> radius{};
    for (int m = 0; m < 3; ++m) {
        auto& a = atom_list_state.atoms[match[m + 2] - 1];
        std::string symbol;
        // The type is tried as an element symbol first and as an atomic number next. If neither
        // works the calculation ends without a cone angle.
        bool found = is_element_symbol(a.typ, symbol);
        if (!found && symbol_from_atomic_number(a.typ, symbol)) found = is_element_symbol(a.typ, symbol);
        if (!found) return;
        float table_radius = 0.0f;
        bool in_table = false;
        // a shorter element table would be read past its end
        const std::size_t searched = std::min<std::size_t>(108, odx::Chemical_Table.size());
        for (std::size_t k = 0; k < searched; ++k)
            if (const auto& e = odx::Chemical_Table[k];
                odx::Upper_Case(trim_right(e.Symbol)) == odx::Upper_Case(trim_right(symbol))) {
                table_radius = e.Van_der_Waals_Radius;
                in_table = true;
                break;
            }
        // An entry of zero or more in R_vdw wins over the table; a negative one means that the
        // table radius is used.
        radius[m] = t.R_vdw[m] >= 0.0f ? t.R_vdw[m] : table_radius;
        if (!in_table && t.R_vdw[m] < 0.0f) {
            // No radius to widen the cone with: say so rather than use zero.
            write_screen_and_log("");
            write_screen_and_log(std::string(10, ' ') + ">> " + trim_right(symbol) +
                                 " : no van der Waals radius, give the radii on the command !!");
            write_screen_and_log("");
            return;
        }
        // When the command gave no radii, hydrogen gets 1.2 whatever was chosen above. The type
        // must be exactly "H" after trimming for this to apply.
        if (!t.radii_given && trim_right(a.typ) == "H") radius[m] = 1.2f;
        if (details)
            write_screen_and_log(std::string(10, ' ') + " Ligand " + rt::format("(I2)", m + 1) + "     : " +
                                 atom_line(m + 2) + "     " + "   R_vdw  = " + rt::format("(F6.2)", radius[m]));
    }
    const Position M = atoms[match[0] - 1].coord, X = atoms[match[1] - 1].coord;
    if (details) {
        write_screen_and_log("");
        write_screen_and_log("      ... Distances metal - ligand  ...");
    }
    std::array<float, 3> d{};
    for (int m = 0; m < 3; ++m) {
        d[m] = distance_between_points(M, atoms[match[m + 2] - 1].coord);
        if (details)
            write_screen_and_log(std::string(10, ' ') + " distance Metal - ligand " + rt::format("(I2)", m + 1) + " = " +
                                 rt::format("(F10.5)", d[m]) + " A");
    }
    if (details) {
        write_screen_and_log("");
        write_screen_and_log("      ... Angles ligand - metal - X ...");
    }
    const float d_MX = distance_between_points(M, X);
    float sum = 0.0f, sum_wide = 0.0f;
    for (int m = 0; m < 3; ++m) {
        if (debug.debug_level_3) write_debug_trace(3, "angle_calculation");
        const Position L = atoms[match[m + 2] - 1].coord;
        // The scalar product (L - M).(X - M) is read from shared_scalar on the next line, so no
        // other call that sets it may come between the two.
        scalar_product_of_differences(M, L, M, X);
        // Dividing by both lengths turns the product into the cosine of the angle X-M-L.
        float c = shared_scalar / d[m] / d_MX;
        // a rounded cosine past +-1 would give acos a NaN angle
        if (1.0f - std::fabs(c) < 1.0E-5f) c = c < 0.0f ? -1.0f : 1.0f;
        const float angle = odx::Acos_Deg_sp(c);
        const std::string mm = rt::format("(I1)", m + 1);
        if (details)
            write_screen_and_log(std::string(10, ' ') + " Angle (  X - M - L_" + mm + ")       = " +
                                 rt::format("(F8.2)", angle) + " deg.");
        sum += angle;
        // A sphere larger than its distance is seen under a right angle.
        // a ratio above 1 would give asin a NaN half-angle in the cone sum
        const float half = std::asin(std::min(1.0f, radius[m] / d[m])) * 57.295776f;
        // The angle to the ligand centre plus the half-angle under which its sphere is seen from
        // M. With a radius of 1.2 at a distance of 2.4 the half-angle is asin(0.5) = 30 degrees,
        // so a ligand 30 degrees off the axis reaches out to 60.
        const float wide = angle + half;
        sum_wide += wide;
        if (details) {
            write_screen_and_log(std::string(10, ' ') + " Angle (L_" + mm + " - M - L_" + mm + "_VdW )  = " +
                                 rt::format("(F8.2)", half) + " deg.");
            write_screen_and_log(std::string(10, ' ') + " Angle (  X - M - L_" + mm + "_VdW )  = " +
                                 rt::format("(F8.2)", wide) + " deg.");
            write_screen_and_log("");
        }
    }
    if (details) {
        write_screen_and_log("");
        // Twice the mean of the three angles to the ligand centres, without their radii; printed
        // only with details on.
        write_screen_and_log(std::string(10, ' ') + " >>> Cone angle = " + rt::format("(F8.2)", 2.0f * sum / 3.0f) + " deg.");
        write_screen_and_log(std::string(10, ' ') + "     [2 * <angle X-M-L>]");
    }
    write_screen_and_log("");
    // Each widened angle is half a cone, so their mean is doubled: three angles of 60 give 2 * 180
    // / 3 = 120 degrees.
    write_screen_and_log(std::string(10, ' ') + " >>> Tolman cone angle = " + rt::format("(F8.2)", 2.0f * sum_wide / 3.0f) +
                         " deg.");
    write_screen_and_log(std::string(10, ' ') + "     [2 * <angle X-M-L_vdw>]");
}

// Returns true once the keyword belongs to this family, even if its arguments are refused; whether
// there is work to do is told by the stored requests and flags.
bool identify_group_tool(const std::string& k, int argument_count) {
    const auto& a = keyword_input.argument;
    auto& r = group_requests;
    if (is_plane(k)) {
        // At the keyboard a new plane replaces those before it, while planes from a keyword file
        // add up and are calculated together.
        if (keyboard_mode) r.planes.clear();
        std::vector<std::string> labels;
        // the argument array holds 20 words: more would read past it
        for (int i = 0; i < std::min(argument_count, 20); ++i) labels.push_back(a[i].substr(0, 8));
        r.planes.push_back(labels);
        r.keyword_PLANE = true;
        return true;
    }
    if (is_bary(k)) {
        // Lowered first and raised again only when a group has been stored, so that a refused
        // command does not start a calculation.
        r.keyword_BARY = false;
        std::vector<std::string> labels;
        if (argument_count == 1 && a[0] == "ALL") {
            if (atom_list_state.atoms.empty()) {
                write_screen_and_log("! No input atoms !");
                return true;
            }
            for (const auto& atom : atom_list_state.atoms) labels.push_back(atom.label.substr(0, 8));
        } else if (argument_count < 2) {
            write_argument_warning("at least 2", "BARY");
            return true;
        } else {
            // the argument array holds 20 words: more would read past it
            for (int i = 0; i < std::min(argument_count, 20); ++i) labels.push_back(a[i]);
            // The '>' must begin the second word, with the last label of the range as the third.
            // Expansion may give more than the 20 words read.
            if (labels.size() >= 3 && labels[1].rfind(">", 0) == 0 && !expand_label_range(labels)) {
                write_screen_and_log("! Wrong atomic labels !");
                return true;
            }
            // Labels are shortened after the expansion, so the range is worked out from the words
            // as they were given.
            for (auto& l : labels) l = l.substr(0, 8);
        }
        // At most 100 groups are kept; a further one is dropped without a message.
        if (r.centroids.size() >= 100) return true;
        r.centroids.push_back(labels);
        r.keyword_BARY = true;
        return true;
    }
    if (is_tolman(k)) {
        auto& t = tolman_request;
        t.keyword_TOLMAN = false;
        t.radii_given = false;
        if (argument_count < 5) {
            write_argument_warning("5", "TOLMAN_ANGLE");
            return true;
        }
        t.count = 1;
        for (int i = 0; i < 5; ++i) t.labels[i] = a[i].substr(0, 8);
        if (argument_count >= 6) {
            // Words 6 to 8 are the radii of ligands 1 to 3, in that order. The upper limit of 8
            // keeps the index i - 5 within the three entries of R_vdw.
            for (int i = 5; i < std::min(argument_count, 8); ++i) {
                float v = 0.0f;
                // On an unreadable radius keyword_TOLMAN is still false, so run_group_tool will
                // not calculate with a partly read command.
                if (!rt::read_list_from(a[i], v).ok()) {
                    write_screen_and_log("");
                    write_screen_and_log("   >> Error reading file at line: TOLMAN_ANGLE !");
                    write_screen_and_log("");
                    return true;
                }
                t.R_vdw[i - 5] = v;
            }
            t.radii_given = true;
        }
        t.keyword_TOLMAN = true;
        return true;
    }
    return false;
}

// Starts the calculation for a keyword already handled by identify_group_tool. It returns true for
// a known keyword even when nothing is stored to work on, and false leaves the word to other
// families.
bool run_group_tool(const std::string& k) {
    if (is_bary(k)) {
        if (group_requests.keyword_BARY && !group_requests.centroids.empty()) barycentre();
        return true;
    }
    if (is_plane(k)) {
        if (!group_requests.planes.empty()) calcul_plane();
        return true;
    }
    if (is_tolman(k)) {
        if (tolman_request.keyword_TOLMAN) calcul_Tolman_angle();
        return true;
    }
    return false;
}

}  // namespace tavrex
