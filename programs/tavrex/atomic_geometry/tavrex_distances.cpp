/*
 * Turns distance, difference-vector and angle keywords into stored label requests and prints the
 * results to screen and log. identify_distance_tool decodes the current line into label_requests
 * and new_atom_request and raises request_decoded; run_distance_tool starts the matching listing
 * only while that flag is up, so it has to be called second. The listings resolve their labels
 * through get_label_atom_coord and stay in fractional coordinates, the cell parameters entering
 * only in scalar_product_of_differences. That function leaves its result in the shared variable
 * shared_scalar, which both lengths and angles read back.
 */
#include "tavrex/atomic_geometry/tavrex_distances.h"

#include <cmath>

#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

constexpr float pi = 3.1415927f;
// Upper bound for the accumulated DIST and DIFF lists. A pair beyond it is not stored, while the
// listing still runs on the pairs already held.
constexpr std::size_t max_requests = 500;


// A label in the listings: its first 6 characters, blank-padded.
std::string label6(const std::string& label) {
    // Padding after the cut keeps the columns aligned: "C1" becomes C1 and four blanks, and an
    // 8-character label loses its last two.
    std::string t = label.substr(0, std::min<std::size_t>(6, label.size()));
    t.resize(6, ' ');
    return t;
}

std::string position_text(const Position& p) {
    std::string t;
    for (float x : p) t += "  " + rt::format("(F10.5)", x);
    return t;
}

// Image of a fractional position by operator k (0-based) of the current group.
Position image_by_operator(int k, const Position& x) {
    // Computes R x + t without bringing the result back into the unit cell: 0.7 shifted by a
    // translation of 0.5 stays 1.2. Operators are typed from 1, so callers holding a typed number
    // subtract 1 first.
    const auto& R = space_group_state.symm_op_rot[k];
    const auto& t = space_group_state.symm_op_trans[k];
    Position y{};
    for (int i = 0; i < 3; ++i) y[i] = R[i][0] * x[0] + R[i][1] * x[1] + R[i][2] * x[2] + t[i];
    return y;
}

// Every image of x by the operators and the lattice translations -range..range, operator by operator.
template <class Visit>
void for_each_image(const Position& x, int range, Visit visit) {
    // The visitor runs nb_symm_op * (2 * range + 1)^3 times, thus 125 times per operator for range
    // 2 and 27 times for range 1. Images that coincide because the atom sits on a symmetry element
    // are visited once per operator, not merged.
    const auto& s = space_group_state;
    for (int k = 0; k < s.nb_symm_op; ++k) {
        const Position image = image_by_operator(k, x);
        const auto& ops = s.symm_op_string[k];
        const std::string op_text = trim_right(ops[0]) + "," + trim_right(ops[1]) + "," + trim_right(ops[2]);
        // Shared state: it receives the image before any lattice translation is added, and after
        // the loop it holds the one from the last operator.
        coordinate_triple = image;
        for (int tx = -range; tx <= range; ++tx)
            for (int ty = -range; ty <= range; ++ty)
                for (int tz = -range; tz <= range; ++tz)
                    visit(Position{image[0] + tx, image[1] + ty, image[2] + tz}, tx, ty, tz, op_text);
    }
}

bool is_dist(const std::string& k) { return k == "DIST" || k == "DISTANCE" || k == "ATOMIC_DISTANCE"; }
bool is_dist_x(const std::string& k) { return k == "DIST_" || k == "DIST_X" || k == "DIST_MULT"; }
bool is_dist_plus(const std::string& k) { return k == "DIST_PLUS" || k == "DIST_+"; }
bool is_dist_dha(const std::string& k) { return k == "DIST_DHA" || k == "DHA" || k == "POS_H" || k == "CALC_POS_H"; }
// Both the decoding and the running step route through these predicates, so a new spelling added
// to one of them is recognised by both.
bool is_dist_family(const std::string& k) { return is_dist(k) || is_dist_x(k) || is_dist_plus(k) || is_dist_dha(k); }
bool is_diff(const std::string& k) {
    return k == "DIFF" || k == "DIFFERENCE" || k == "DIFF_CALC" || k == "DIFFERENCE_CALCULATION";
}

bool read_one_real(const std::string& word, float& value) {
    // In list-directed reading a comma separates values and a slash ends the input, so a word such
    // as 1/2 could pass as 1. Such words are refused before the read.
    if (word.empty() || word.find_first_of("/,") != std::string::npos) return false;
    float v = 0.0f;
    if (!rt::read_list_from(word, v).ok()) return false;
    // Written only after a successful read, so a refused word leaves the caller's earlier value in
    // place.
    value = v;
    return true;
}
bool is_ang(const std::string& k) { return k == "ANG" || k == "ANGLE"; }

// Two labels and a value, the value last or first (C8 C10 1.2 or 1.2 C8 C10). A value of
// (nearly) zero leaves `value` as it was; false when neither word 3 nor word 1 is a number.
bool read_labels_and_value(const std::vector<std::string>& w, float& value, std::string& label1, std::string& label2) {
    if (debug.debug_level_2) write_debug_trace(2, "read_labels_and_value");
    // All three words must be present, and the first two must not be empty, before either order is
    // tried.
    if (w.size() < 3 || w[0].empty() || w[1].empty()) return false;
    label1 = w[0].substr(0, 8);
    label2 = w[1].substr(0, 8);
    float v = 0.0f;
    // The last word is tried first, so with three numeric words such as 1 2 3 the labels are 1 and
    // 2 and the value is 3.
    if (read_one_real(w[2], v)) {
        if (std::fabs(v) > 1.0e-7f) value = v;
        return true;
    }
    // On this refusal label1 and label2 already hold words 1 and 2, while `value` is untouched.
    if (!read_one_real(w[0], v)) return false;
    if (std::fabs(v) > 1.0e-7f) value = v;
    label1 = w[1].substr(0, 8);
    label2 = w[2].substr(0, 8);
    return true;
}
// The current line was decoded: a refused line lists nothing of the earlier ones.
bool request_decoded = false;

}  // namespace

float distance_between_points(const Position& p1, const Position& p2) {
    // The product of a difference with itself is the squared length, in the squared unit of the
    // cell edges. The call overwrites shared_scalar, so a product needed later must be computed
    // after any distance.
    scalar_product_of_differences(p1, p2, p1, p2);
    return std::sqrt(std::max(0.0f, shared_scalar));  // a rounded negative square would print a NaN distance
}

void scalar_product_of_differences(const Position& p1, const Position& p2, const Position& p3, const Position& p4) {
    // Entries 0 to 2 are the cell edges and 3 to 5 the angles in degrees, hence the conversion to
    // radians.
    const auto& c = cell_state.cell_parameters;
    const float ca = std::cos(c[3] * pi / 180.0f), cb = std::cos(c[4] * pi / 180.0f), cg = std::cos(c[5] * pi / 180.0f);
    const float ux = p2[0] - p1[0], uy = p2[1] - p1[1], uz = p2[2] - p1[2];
    const float wx = p4[0] - p3[0], wy = p4[1] - p3[1], wz = p4[2] - p3[2];
    // Metric of the cell applied to two fractional vectors: each cross term pairs two edges with
    // the cosine of the angle between them. With right angles only the squared terms count, so an
    // edge of 10 and a difference of 0.1 along it give 1.0.
    shared_scalar = c[0] * c[0] * ux * wx + c[1] * c[1] * uy * wy + c[2] * c[2] * uz * wz +
                    c[0] * c[1] * cg * (ux * wy + uy * wx) + c[0] * c[2] * cb * (ux * wz + uz * wx) +
                    c[1] * c[2] * ca * (uy * wz + uz * wy);
}

// Resolves a typed label to a fractional position and a 1-based atom number. On failure it prints
// a message, returns false, leaves `position` alone and sets atom_number to 0.
bool get_label_atom_coord(const std::string& typed, Position& position, int& atom_number, std::string_view kind) {
    if (debug.debug_level_2) write_debug_trace(2, "get_label_atom_coord (" + trim_right(kind) + ")");
    std::string label = trim_right(typed);
    atom_number = 0;
    if (label.find("$*") != std::string::npos) {
        write_screen_and_log("");
        write_screen_and_log(" ... Wrong input label ...");
        return false;
    }
    int op = 0;
    // A suffix _$n asks for the image by operator n: O1_$3 is split into the label O1 and operator
    // 3, which has index 2 in the tables.
    if (auto p = label.find("_$"); p != std::string::npos) {
        std::string number = trim_right(label.substr(p + 2));
        const int n_ops = space_group_state.nb_symm_op;
        bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
        // The length limit keeps std::stoi within int range. Anything that is not a plain short
        // number becomes 0, which the range check below rejects.
        op = digits && number.size() < 6 ? std::stoi(number) : 0;
        if (op < 1 || op > n_ops) {
            write_spaced_message("   ... Symmetry operator not available ...");
            return false;
        }
        label = label.substr(0, p);
    }
    const auto& atoms = atom_list_state.atoms;
    const std::string wanted = odx::Upper_Case(label);
    // The comparison ignores case and trailing blanks. The loop does not stop at a match, so among
    // atoms with the same label the last one is taken.
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (odx::Upper_Case(trim_right(atoms[i].label)) == wanted) atom_number = static_cast<int>(i) + 1;
    if (atom_number == 0) {
        write_spaced_message("   ... " + label + " atom not available ...");
        return false;
    }
    Position x = atoms[atom_number - 1].coord;
    // op is still 0 when no suffix was typed, and the listed coordinates are then used as they
    // are.
    if (op > 0) x = image_by_operator(op - 1, x);
    // Shared copy of the last successful lookup; a failed lookup does not change it.
    looked_up_position = x;
    position = x;
    return true;
}

// Lists atom 2 in all its images around a fixed position1. atom2 is the 1-based number from
// get_label_atom_coord, so a lookup must have succeeded before the call.
void calcul_distances_all_images(const std::string& label1, const std::string& label2, const Position& position1,
                                 int atom2, std::string_view mode) {
    if (debug.debug_level_2) write_debug_trace(2, "calcul_distances_all_images");
    const std::string kind = trim_right(mode);
    const bool dist = kind == "dist", diff = kind == "diff";
    // Cell translations -2..2 for the distances, -1..1 for the difference vectors.
    const int range = dist ? 2 : diff ? 1 : 0;
    const std::string lead(10, ' ');
    int count = 0;
    for_each_image(atom_list_state.atoms[atom2 - 1].coord, range,
                   [&](const Position& p, int tx, int ty, int tz, const std::string& op_text) {
                       const std::string first = lead + "    . " + label6(label1) + " : " + position_text(position1);
                       const std::string second = lead + "    . " + label6(label2) + " : " + position_text(p) +
                                                  "     (" + rt::format("(3I2)", tx, ty, tz) + ")   " + op_text;
                       if (dist) {
                           float d = distance_between_points(position1, p);
                           // Both limits are exclusive, so with d_min at zero or above an image
                           // lying exactly on position1 is skipped. The negated test also drops a
                           // distance that is not a number.
                           if (!(d > d_min && d < d_max)) return;
                           write_screen_and_log(first);
                           write_screen_and_log(second);
                           write_screen_and_log(lead + "    . d(" + label6(label1) + " - " + label6(label2) +
                                                ") = " + rt::format("(F10.5)", d) + " A");
                           write_screen_and_log("");
                           return;
                       }
                       write_screen_and_log("");
                       // Difference vectors are not filtered by length, so every image gets a
                       // numbered block: 4 operators give 4 * 27 = 108 of them.
                       write_screen_and_log(lead + "    #### " + rt::format("(I6)", ++count) + "  ###");
                       write_screen_and_log(first);
                       write_screen_and_log(second);
                       write_screen_and_log(lead + "    >> atomic coordinates difference vector: " +
                                            position_text({p[0] - position1[0], p[1] - position1[1], p[2] - position1[2]}));
                   });
}

void calcul_distances() {
    if (debug.debug_level_2) write_debug_trace(2, "calcul_distances");
    write_screen_and_log("");
    write_screen_and_log("    . DISTANCES CALCULATIONS");
    write_screen_and_log("    ------------------------");
    write_screen_and_log("");
    if (atom_list_state.atoms.empty()) {
        write_spaced_message(" ... ATOM list not defined ...");
        return;
    }
    const std::string lead(10, ' ');
    // Taken by reference because the image marker is removed from the stored pair below. A pair
    // whose label cannot be resolved is skipped and the next one is still processed.
    for (auto& pair : label_requests.dist) {
        Position p1{}, p2{};
        int atom1 = 0, atom2 = 0;
        if (!get_label_atom_coord(pair[0], p1, atom1)) continue;
        std::string label2 = pair[1];
        // The suffix _* on the second label asks for all images: O1_* is looked up as O1 and
        // handed to the image listing, and no new atom is computed for such a pair.
        auto star = label2.find("_*");
        if (star != std::string::npos) {
            label2 = label2.substr(0, star);
            pair[1] = label2;
            if (!get_label_atom_coord(label2, p2, atom2)) continue;
            calcul_distances_all_images(pair[0], label2, p1, atom2, "dist");
            continue;
        }
        if (!get_label_atom_coord(label2, p2, atom2)) continue;
        float d = distance_between_points(p1, p2);
        write_screen_and_log(lead + "    . " + label6(pair[0]) + " : " + position_text(p1));
        write_screen_and_log(lead + "    . " + label6(label2) + " : " + position_text(p2));
        write_screen_and_log(lead + "    . d(" + label6(pair[0]) + " - " + label6(label2) + ") = " +
                             rt::format("(F10.5)", d) + " A");
        auto& n = new_atom_request;
        // Plain DIST ends here; the rest places a new atom on the line through the two atoms.
        if (!(n.dist_x || n.dist_plus || n.dist_dha)) continue;
        // Fractional vector from atom 1 to atom 2. The new atom is p1 + f * w, so f = 0 falls on
        // atom 1, f = 1 on atom 2 and f = 0.5 halfway.
        const Position w{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        write_screen_and_log("");
        float f = n.new_atom_factor;
        if (n.dist_plus || n.dist_dha) {
            // Two atoms at one place give no line: the factor would divide by d = 0 and
            // print infinite or undefined coordinates for the new atom.
            if (d <= 0.0f) {
                write_spaced_message("   ... The two atoms coincide: no line through them ...");
                continue;
            }
            float x = n.dist_plus ? n.plus_distance : n.d_H;
            // Converts a distance x from atom 2 into a factor along w. With d = 1.5, DIST_+ and x
            // = 0.5 give 2.0 / 1.5 = 1.333, beyond atom 2; DHA and x = 0.6 give 0.9 / 1.5 = 0.6,
            // between the atoms.
            f = n.dist_plus ? (x + d) / d : (d - x) / d;
            write_screen_and_log(lead + "      > Distance from " + label6(label2) + ": " + rt::format("(F10.5)", x));
        }
        // The factor stays in the shared request, so a later DIST_X whose value is zero or
        // unreadable uses this one.
        n.new_atom_factor = f;
        write_screen_and_log(lead + "      > Coordinates of the new atom:" +
                             rt::format("(3F10.5)", p1[0] + f * w[0], p1[1] + f * w[1], p1[2] + f * w[2]));
        write_screen_and_log("");
    }
}

// Prints atom 2 minus atom 1 in fractional coordinates. No length is computed, so unlike distances
// and angles this listing does not need the cell.
void calcul_difference_vector() {
    if (debug.debug_level_2) write_debug_trace(2, "calcul_difference_vector");
    write_screen_and_log("");
    write_screen_and_log("    . ATOMIC VECTOR DIFFERENCE CALCULATIONS");
    write_screen_and_log("    ---------------------------------------");
    write_screen_and_log("");
    if (atom_list_state.atoms.empty()) {
        write_spaced_message(" ... ATOM list not defined ...");
        return;
    }
    const std::string lead(10, ' ');
    for (auto& pair : label_requests.diff) {
        Position p1{}, p2{};
        int atom1 = 0, atom2 = 0;
        if (!get_label_atom_coord(pair[0], p1, atom1, "diff")) continue;
        std::string label2 = pair[1];
        auto star = label2.find("_*");
        if (star != std::string::npos) {
            label2 = label2.substr(0, star);
            pair[1] = label2;
            if (!get_label_atom_coord(label2, p2, atom2, "diff")) continue;
            // The "diff" mode selects the smaller translation range and the unfiltered, numbered
            // output.
            calcul_distances_all_images(pair[0], label2, p1, atom2, "diff");
            continue;
        }
        if (!get_label_atom_coord(label2, p2, atom2, "diff")) continue;
        write_screen_and_log(lead + "    . " + label6(pair[0]) + " : " + position_text(p1));
        write_screen_and_log(lead + "    . " + label6(label2) + " : " + position_text(p2));
        write_screen_and_log("");
        write_screen_and_log(lead + "    >> atomic coordinates difference vector: " +
                             position_text({p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]}));
    }
}

// With three atoms this is the angle at B, between B->A and B->C. With D it is the angle between
// the directions B->A and C->D, which need not share an atom.
float angle_calculation(const Position& A, const Position& B, const Position& C, const Position* D) {
    float d1 = distance_between_points(A, B);
    float d2 = D ? distance_between_points(C, *D) : distance_between_points(B, C);
    // This product has to come after the two distances, because each distance call overwrites
    // shared_scalar.
    if (D)
        scalar_product_of_differences(B, A, C, *D);
    else
        scalar_product_of_differences(B, A, B, C);
    if (d1 <= 0.0f || d2 <= 0.0f) return 0.0f;  // coinciding atoms: no direction
    // Values within 1.0e-5 of +-1 are snapped below, so an angle closer than about 0.26 degrees to
    // 0 or 180 is returned as exactly 0 or 180.
    float cosine = shared_scalar / (d1 * d2);
    // a rounded cosine past +-1 would give acos a NaN angle in the listing
    if (1.0f - std::fabs(cosine) < 1.0e-5f) cosine = cosine < 0.0f ? -1.0f : 1.0f;
    return odx::Acos_Deg_sp(cosine);
}

// Reads labels packed in fields of n characters and tests the triples 1-2-3 and 2-3-4. It returns
// true as soon as one of them is nearly straight.
bool verif_linearity(std::string_view labels, int n) {
    if (debug.debug_level_2) write_debug_trace(2, "verif_linearity");
    if (n <= 0) return false;
    auto label = [&](int i) {
        // Field i starts at i * n: with n = 4 the third label starts at character 8. A field
        // beyond the end of the text gives an empty label.
        const std::size_t from = static_cast<std::size_t>(i * n);
        return from < labels.size() ? trim_right(labels.substr(from, static_cast<std::size_t>(n))) : std::string();
    };
    for (int first = 0; first < 2; ++first) {
        // The triple goes into the first angle request, as ANG would store it.
        if (!label_requests.ang.empty())  // ang[0] of an empty request list would write past it
            for (int k = 0; k < 3; ++k)
                label_requests.ang[0][static_cast<std::size_t>(k)] = label(first + k).substr(0, 8);
        Position p[3];
        for (int k = 0; k < 3; ++k) {
            int atom = 0;
            // One unresolved label ends the whole test, so a failure in the first triple means the
            // second is not tried.
            if (!get_label_atom_coord(label(first + k), p[k], atom, "ang")) return false;
        }
        // Nearly straight means more than 179 degrees at the middle atom. The stored request keeps
        // the last triple tested.
        if (angle_calculation(p[0], p[1], p[2], nullptr) > 179.0f) return true;
    }
    return false;
}

void calcul_angles() {
    if (debug.debug_level_2) write_debug_trace(2, "calcul_angles");
    write_screen_and_log("");
    write_screen_and_log("    . ANGLES CALCULATIONS");
    write_screen_and_log("    ---------------------");
    write_screen_and_log("");
    // Label cut to 8 characters and padded to 16, so the angle lines stay in columns.
    auto field16 = [](const std::string& l) {
        std::string t = l.substr(0, 8);
        t.resize(16, ' ');
        return t;
    };
    for (const auto& r : label_requests.ang) {
        Position A{}, B{}, C{}, D{};
        int n = 0;
        if (debug.debug_level_3) write_debug_trace(3, "angle_calculation");
        // The tests stop at the first label that fails, so one message is printed and this request
        // is skipped.
        if (!get_label_atom_coord(r[0], A, n, "ang") || !get_label_atom_coord(r[1], B, n, "ang") ||
            !get_label_atom_coord(r[2], C, n, "ang"))
            continue;
        // ZZZ in the fourth place is the mark stored by the ANG decoding for a three-atom angle.
        // Only the start is compared, so a real label beginning with ZZZ would also count as
        // absent.
        if (r[3].rfind("ZZZ", 0) == 0) {
            float angle = angle_calculation(A, B, C, nullptr);
            write_screen_and_log(std::string(10, ' ') + "    . " + field16(r[0]) + " - " + field16(r[1]) + " - " +
                                 field16(r[2]) + " = " + rt::format("(F7.2)", angle) + " deg.");
            continue;
        }
        if (!get_label_atom_coord(r[3], D, n, "ang")) continue;
        float angle = angle_calculation(A, B, C, &D);
        // The first two labels are printed in reverse, matching the direction B->A that was
        // measured: the line reads B - A ^ C - D.
        write_screen_and_log(std::string(10, ' ') + "    . " + field16(r[1]) + " - " + field16(r[0]) + " ^ " +
                             field16(r[2]) + " - " + field16(r[3]) + " = " + rt::format("(F7.2)", angle) + " deg.");
    }
}

// Returns true whenever the keyword belongs here, even if the line was refused with a message.
// Success is told only by request_decoded.
bool identify_distance_tool(const std::string& keyword, int argument_count) {
    const auto& a = keyword_input.argument;
    // Lowered before any check, so each early return below leaves it down and nothing is listed
    // for a refused line.
    request_decoded = false;
    if (is_dist_family(keyword)) {
        auto& n = new_atom_request;
        // At most one new-atom mode is active at a time, and a plain DIST clears whichever mode an
        // earlier line had set.
        n.dist_x = n.dist_plus = n.dist_dha = false;
        // The count first, then the cell: DIST_X and DIST_+ need two labels and a value.
        const bool with_value = is_dist_x(keyword) || is_dist_plus(keyword);
        if (argument_count < (with_value ? 3 : 2)) {
            // The warning names the family's main keyword, whatever synonym was typed.
            const char* main = is_dist_x(keyword) ? "DIST_X" : is_dist_plus(keyword) ? "DIST_+"
                               : is_dist_dha(keyword) ? "DHA" : "DIST";
            write_argument_warning(with_value ? "3" : "2", main);
            return true;
        }
        if (!cell_state.keyword_CELL) {
            write_spaced_message("  CELL keyword is mandatory for interatomic distance calculations");
            return true;
        }
        auto& list = label_requests.dist;
        if (with_value) {
            std::vector<std::string> w(a.begin(), a.begin() + std::min<std::size_t>(a.size(), 3));
            std::string l1, l2;
            // Bound to the shared setting itself, so a readable non-zero value is stored directly
            // and a zero keeps the previous one.
            float& value = is_dist_x(keyword) ? n.new_atom_factor : n.plus_distance;
            const bool ok = read_labels_and_value(w, value, l1, l2);
            // DIST_+ refuses words it cannot read; DIST_X records what was read.
            if (!ok && is_dist_plus(keyword)) {
                write_spaced_message(" ! Wrong arguments for DIST_plus keyword !");
                return true;
            }
            // Without a readable value, DIST_X takes the first two words as labels and keeps the
            // factor already stored.
            if (!ok) l1 = a[0].substr(0, 8), l2 = a[1].substr(0, 8);
            (is_dist_x(keyword) ? n.dist_x : n.dist_plus) = true;
            // The new-atom modes replace the list with a single pair, since one factor or distance
            // is shared by the whole listing.
            list.assign(1, {adjust_left(l1), adjust_left(l2)});
            request_decoded = true;
            return true;
        }
        if (is_dist_dha(keyword)) {
            float x = 0.0f;
            // The third word is optional: when it is missing or not a number, d_H keeps its
            // current value.
            if (argument_count >= 3 && read_one_real(a[2], x)) n.d_H = x;
            n.dist_dha = true;
            list.assign(1, {a[0].substr(0, 8), a[1].substr(0, 8)});
            request_decoded = true;
            return true;
        }
        // At the keyboard each line stands alone. Otherwise pairs accumulate, and each run lists
        // all those held so far.
        if (keyboard_mode) list.clear();
        if (list.size() < max_requests) list.push_back({a[0].substr(0, 8), a[1].substr(0, 8)});
        request_decoded = true;
        return true;
    }
    if (is_diff(keyword)) {
        if (argument_count < 2) {
            label_requests.keyword_DIFF = false;
            write_argument_warning("2", "DIFF");
            return true;
        }
        auto& list = label_requests.diff;
        if (keyboard_mode) list.clear();
        if (list.size() < max_requests) list.push_back({a[0].substr(0, 8), a[1].substr(0, 8)});
        label_requests.keyword_DIFF = true;
        request_decoded = true;
        return true;
    }
    if (is_ang(keyword)) {
        if (argument_count < 3) {
            write_argument_warning("", "ANG");
            return true;
        }
        if (!cell_state.keyword_CELL) {
            write_spaced_message("  CELL keyword is mandatory for interatomic angle calculation");
            return true;
        }
        // Three or four labels are accepted; with five or more the earlier request is discarded
        // too.
        if (argument_count >= 5) {
            write_spaced_message("    ... uncorrect list of atoms ...");
            label_requests.ang.clear();
            return true;
        }
        // Three labels get the ZZZ mark that calcul_angles looks for; four labels ask for the
        // angle between two directions.
        label_requests.ang.assign(1, {a[0].substr(0, 8), a[1].substr(0, 8), a[2].substr(0, 8),
                                      argument_count >= 4 ? a[3].substr(0, 8) : std::string("ZZZ")});
        request_decoded = true;
        return true;
    }
    return false;
}

// Second step after identify_distance_tool. It returns true for a keyword of this group even when
// nothing is listed, and false lets the caller treat the keyword as belonging elsewhere.
bool run_distance_tool(const std::string& keyword) {
    if (is_diff(keyword)) {
        // No check for the cell here, because difference vectors are purely fractional; the
        // distance and angle branches below require it.
        if (request_decoded && !label_requests.diff.empty()) calcul_difference_vector();
        return true;
    }
    if (is_dist_family(keyword)) {
        if (request_decoded && cell_state.keyword_CELL && !label_requests.dist.empty()) calcul_distances();
        return true;
    }
    if (is_ang(keyword)) {
        if (request_decoded && cell_state.keyword_CELL && !label_requests.ang.empty()) calcul_angles();
        return true;
    }
    return false;
}

}  // namespace tavrex
