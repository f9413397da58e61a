/*
 * Turns symmetry operators between text such as "-x+1/2" and rotation and translation arrays, and
 * builds the space-group, site and k-vector listings on them. The routines share
 * space_group_state: SPACE_GROUP_INFO has the library fill the group record, splits its operator
 * symbols into texts and calls get_op_mat, while decode_sym_op does the same job for operators
 * held as text or as matrices. Listings, apply_symm and star_K then read those tables, so one of
 * these two must have filled them first. Site listings and constraints read the group record
 * instead. Several routines also append items to the output CIF, guarded by flags that record
 * which blocks it already holds.
 */
#include "tavrex/structure/tavrex_symmetry.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "math/math_state.h"
#include "reflections/reflection_conditions.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "reflections/editor_reflection_utilities.h"
#include "reflections/propagation_vectors.h"
#include "spacegroups/orbits.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/spacegroup_settings.h"
#include "spacegroups/symmetry_symbols.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_connectivity_cif.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/core/tavrex_writers_state.h"

namespace tavrex {

namespace {

// The library writes its listings to a channel, not to the screen, so they go through this scratch
// file and are read back by echo_work_file. One unit and one name serve every such step, so each
// step has to close the unit before the next one opens it.
constexpr int work_unit = 3;
const char* const work_file = "sg.out";

// Both conditions count: the keyword may be given before the CIF channel is open, and a record can
// only go to an open channel.
bool cif_output_on() { return structure_requests.keyword_create_CIF && rt::is_open(CIF_output_unit); }

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

// The operator readers look at the character just before a letter to find its sign or coefficient,
// so a blank as in "- x" has to go before they run.
std::string without_blanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// A text field of fixed width, left-adjusted as the fixed-length texts of the records are.
std::string pad(std::string_view s, std::size_t n) {
    std::string t = cut(s, n);
    t.resize(n, ' ');
    return t;
}

struct fraction_text {
    const char* text;
    float value;
};
// These texts are compared whole, once bare, once with a leading plus and once with a leading
// minus. The values are single-precision decimals, not exact thirds, so later code should compare
// them with a tolerance, as get_symm_op_string does.
constexpr fraction_text read_fractions[] = {{"1/2", 0.5f},       {"3/2", 1.5f},       {"1/3", 0.3333333f},
                                            {"2/3", 0.6666667f}, {"1/4", 0.25f},      {"3/4", 0.75f},
                                            {"1/6", 0.1666667f}, {"5/6", 0.8333333f}};
constexpr fraction_text written_fractions[] = {{"1/2", 0.5f},  {"1/3", 1.0f / 3}, {"2/3", 2.0f / 3}, {"1/4", 0.25f},
                                               {"3/4", 0.75f}, {"1/6", 1.0f / 6}, {"5/6", 5.0f / 6}};

// Translation of one component: what is left once the x, y and z terms are removed.
float translation_of(std::string component) {
    for (char letter : {'x', 'y', 'z'}) {
        auto p = component.find(letter);
        component = remove_variable_term(component, p == std::string::npos ? 0 : p + 1);
    }
    component = trim_right(component);
    if (component.empty()) return 0.0f;
    for (const auto& f : read_fractions)
        if (component == f.text) return f.value;
    for (const auto& f : read_fractions)
        if (component == std::string("+") + f.text) return f.value;
    for (const auto& f : read_fractions)
        if (component == std::string("-") + f.text) return -f.value;
    // A rest that is neither a fraction of the list nor a plain decimal number (x+a, or a
    // fraction off the list such as x+1/5) counts as no translation.
    if (component.find_first_not_of("+-.0123456789eE") != std::string::npos) return 0.0f;
    float value = 0.0f;
    if (!rt::read_list_from(component, value).ok()) return 0.0f;
    return value;
}

// Row i of an operator from its component text.
void read_component(const std::string& text, std::array<float, 3>& row, float& t) {
    std::string c = odx::Lower_Case(without_blanks(text));
    const char letters[3] = {'x', 'y', 'z'};
    for (int j = 0; j < 3; ++j) {
        auto p = c.find(letters[j]);
        if (p == std::string::npos) {
            row[j] = 0.0f;
        } else if (p == 0) {
            row[j] = 1.0f;
        } else if (c[p - 1] == '+') {
            row[j] = 1.0f;
        } else if (c[p - 1] == '-') {
            row[j] = -1.0f;
        } else {
            // A coefficient that is not a digit (as in ax) makes no term.
            char d = c[p - 1];
            float coefficient = (d >= '0' && d <= '9') ? static_cast<float>(d - '0') : 0.0f;
            if (p >= 2 && c[p - 2] == '-') coefficient = -coefficient;
            row[j] = coefficient;
        }
    }
    // The cleaned text is passed on, not the original one, because translation_of neither removes
    // blanks nor lowers the case itself.
    t = translation_of(c);
}

// A file that cannot be opened makes no listing and no message. Each record is cut at 256
// characters before it goes to the screen and the log.
void echo_work_file() {
    if (!rt::open_read(work_unit, work_file).ok()) return;
    std::string line;
    while (rt::read_record(work_unit, line).ok()) write_screen_and_log(line.substr(0, std::min<std::size_t>(256, line.size())));
    rt::close(work_unit);
}

void delete_work_file() {
    // With the error code passed in, remove does not throw, so a work file that was never written
    // is no problem here.
    std::error_code ec;
    std::filesystem::remove(work_file, ec);
}

bool in_ranges(int n, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [a, b] : ranges)
        if (n >= a && n <= b) return true;
    return false;
}

}  // namespace

// Removes the term whose letter stands at position p (1-based; 0: none).
std::string remove_variable_term(std::string text, std::size_t p) {
    if (p == 0) return text;
    // The branches below depend on their order. A letter in first place is handled before text[i -
    // 1] is read, and i >= 2 is tested before text[i - 2], so no index runs below zero.
    std::size_t i = p - 1;  // 0-based letter
    if (i == 0) return text.substr(1);
    char before = text[i - 1];
    // A sign directly before the letter goes with it: "1/2+x" becomes "1/2". The next branch takes
    // sign, coefficient and letter, so "-2x+1/4" becomes "+1/4". The last one takes an unsigned
    // coefficient and its letter, so "2x+1/2" becomes "+1/2".
    if (before == '+' || before == '-') return text.erase(i - 1, 2);
    if (i >= 2 && (text[i - 2] == '+' || text[i - 2] == '-')) return text.erase(i - 2, 3);
    return text.erase(i - 1, 2);
}

// The row is 1-based, and only that element of the translations is changed. The text is cleaned
// here, so upper case and blanks are allowed.
void get_op_translation(std::string_view component, int row, Real3& translations) {
    translations[row - 1] = translation_of(odx::Lower_Case(without_blanks(component)));
}

// Each of the three parts fills one row of the rotation and the matching translation element; a
// part that is empty gives a row of zeros and no shift, which get_operator_kind later reports
// through its determinant of 0.
void decode_op_string(const Op_Parts& parts, Real33& rot, Real3& trans) {
    for (int i = 0; i < 3; ++i) read_component(parts[i], rot[i], trans[i]);
}

// The reverse of decode_op_string. The row (1, -1, 0) with a shift of 0.3333 gives "+x-y+1/3":
// every term carries its sign, also the first. Coefficients other than plus or minus 1 and 2 have
// no text here and leave no term.
Op_Parts get_symm_op_string(const Real33& rot, const Real3& trans) {
    Op_Parts parts;
    const char* letters[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        std::string c;
        for (int j = 0; j < 3; ++j) {
            // The test is made on the value rounded to one decimal, so 0.99999 from a matrix
            // calculation prints as 1.0 and still counts as 1.
            std::string v = adjust_left(rt::format("(F4.1)", rot[i][j]));
            if (v.rfind("1.", 0) == 0)
                c += std::string("+") + letters[j];
            else if (v.rfind("-1.", 0) == 0)
                c += std::string("-") + letters[j];
            else if (v.rfind("2.", 0) == 0)
                c += std::string("+2") + letters[j];
            else if (v.rfind("-2.", 0) == 0)
                c += std::string("-2") + letters[j];
        }
        float t = trans[i];
        // Shifts within 0.001 of zero are left out. Others are matched to the fraction list with
        // the same tolerance, so 0.333 is written as 1/3, since it differs from it by about
        // 0.0003.
        if (t > 0.001f) {
            bool found = false;
            for (const auto& f : written_fractions)
                if (std::fabs(t - f.value) < 0.001f) {
                    c += std::string("+") + f.text;
                    found = true;
                    break;
                }
            // A positive number is formatted without a sign and needs the plus added; in the
            // negative branch the minus comes with the number, so nothing is put before it there.
            if (!found) c += "+" + rt::format("(F6.3)", t);
        } else if (t < -0.001f) {
            bool found = false;
            for (const auto& f : written_fractions)
                if (std::fabs(t + f.value) < 0.001f) {
                    c += std::string("-") + f.text;
                    found = true;
                    break;
                }
            if (!found) c += rt::format("(F6.3)", t);
        }
        // The part is held to 12 characters, the width that the operator listing gives to each
        // component.
        parts[i] = cut(c, 12);
    }
    return parts;
}

// The texts are the source and the matrices the result, so whatever the rotation and translation
// tables held is overwritten. The texts must be in place and nb_symm_op set before the call, as
// all three tables are brought to that length.
void get_op_mat() {
    trace("get_op_mat");
    auto& s = space_group_state;
    s.symm_op_rot.resize(s.nb_symm_op);
    s.symm_op_trans.resize(s.nb_symm_op);
    s.symm_op_string.resize(s.nb_symm_op);
    for (int e = 0; e < s.nb_symm_op; ++e) decode_op_string(s.symm_op_string[e], s.symm_op_rot[e], s.symm_op_trans[e]);
}

// The flag symm_op_mat tells which form was given: when set, texts are made from the matrices,
// otherwise matrices from the texts. Only then can the operators be listed or applied, since both
// steps read the two forms side by side.
void decode_sym_op() {
    trace("decode_sym_op");
    auto& s = space_group_state;
    if (s.nb_symm_op > 0) {
        if (s.symm_op_mat) {
            s.symm_op_string.resize(s.nb_symm_op);
            for (int e = 0; e < s.nb_symm_op; ++e)
                s.symm_op_string[e] = get_symm_op_string(s.symm_op_rot[e], s.symm_op_trans[e]);
        } else {
            get_op_mat();
        }
    }
    if (operator_output.keyword_WRITE_SYM_OP) write_symm_op_mat();
    auto& r = structure_requests;
    if (!atom_list_state.atoms.empty()) {
        // With a known group the atoms are handled through the group record, and only if site
        // information was asked for. The plain operator list is applied to the atoms only when no
        // group is set.
        if (s.space_group.NumSpg != 0) {
            if (r.keyword_SITE_INFO) GET_SITE_INFO(r.site_info_mode);
        } else if (operator_output.keyword_APPLY_OP) {
            apply_symm();
        }
    }
}

// The 22 groups of the 11 mirror-image pairs, such as 76 (P41) with 78 (P43). Number 77 (P42) lies
// between them but is its own mirror image, hence the single-number ranges.
bool check_SG_enantiomorphic(int n) {
    return in_ranges(n, {{76, 76}, {78, 78}, {91, 92}, {95, 96}, {144, 145}, {151, 154}, {169, 172}, {178, 181},
                         {212, 213}});
}

// The 65 groups that hold rotations, screw axes and translations only. Each number accepted by
// check_SG_enantiomorphic is in this list too, so an enantiomorphic group is always marked chiral
// as well.
bool check_SG_chiral(int n) {
    return in_ranges(n, {{1, 1}, {3, 5}, {16, 24}, {75, 80}, {89, 98}, {143, 146}, {149, 155}, {168, 173}, {177, 182},
                         {195, 199}, {207, 214}});
}

// Compares the whole symbol after trailing blanks are cut, so "-1" does not match "1". The other
// axis orders of mm2 and the long and short forms of 3m are listed one by one, because no setting
// is converted here.
bool check_polar_point_group(std::string_view pg) {
    std::string p = trim_right(pg);
    for (const char* polar : {"1", "2", "m", "mm2", "m2m", "2mm", "4", "4mm", "3", "3m1", "31m", "3m", "6", "6mm"})
        if (p == polar) return true;
    return false;
}

void write_hkl_permutation(int number) {
    trace("write_hkl_permutation");
    // Only the cubic groups, from 195 on, get a message. Up to 206 the classes 23 and m-3 allow
    // just cyclic changes of h, k, l; from 207 on the indices may be exchanged freely.
    if (number < 195) return;
    write_screen_and_log("");
    write_screen_and_log(number <= 206 ? "   > h,k,l cyclically permutable !!" : "   > h,k,l permutable.");
    write_screen_and_log("");
}

// Builds the SHELX card that inverts the structure; the final -1 turns the coordinates and the
// three numbers are the shift added after it. Most groups use 1 1 1, but in the groups listed here
// the inversion point is off the origin and needs its own shift.
std::string get_MOVE_string() {
    trace("get_MOVE_string");
    int n = space_group_state.space_group.NumSpg;
    std::string A = "  1.00", B = "  1.00", C = "  1.00";
    if (n == 43) {
        A = "  0.25", B = "  0.25", C = "  1.00";
    } else if (n == 80 || n == 109 || n == 110) {
        B = "  0.50";
    } else if (n == 98 || n == 122) {
        B = "  0.50", C = "  0.25";
    } else if (n == 210) {
        A = B = C = "  0.25";
    }
    // Only the first three letters of the setting text are compared, and the shifts are reordered
    // to follow the axes. For group 43 in setting bca the order B, C, A gives 0.25 1.00 0.25. Each
    // shift text is six characters wide, so joining them keeps them apart.
    std::string setting = cut(space_group_state.space_group.Info, 3);
    if (setting == "bca") return "MOVE   " + B + C + A + "  -1";
    if (setting == "cab") return "MOVE   " + C + A + B + "  -1";
    return "MOVE   " + A + B + C + "  -1";
}

void test_identity_inversion(const Real33& R, bool& is_identity, bool& is_inversion) {
    constexpr float tol = 1.0e-4f;
    // Both answers start as true and each element may rule out one or both. Adding the wanted
    // value instead of subtracting it compares with the negative unit matrix. The two cannot stay
    // true together, as a diagonal element cannot be 1 and -1 at once.
    is_identity = is_inversion = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float want = i == j ? 1.0f : 0.0f;
            if (std::fabs(R[i][j] - want) > tol) is_identity = false;
            if (std::fabs(R[i][j] + want) > tol) is_inversion = false;
        }
}

// Atom and operator numbers are 1-based and are not checked, so the caller must keep both in
// range. The result is not brought back into the cell: x = 0.7 under -x gives -0.7.
Real3 apply_op_to_atom(int atom, int op) {
    const auto& s = space_group_state;
    const auto& R = s.symm_op_rot[op - 1];
    const auto& t = s.symm_op_trans[op - 1];
    const auto& c = atom_list_state.atoms[atom - 1].coord;
    Real3 x{};
    for (int i = 0; i < 3; ++i) x[i] = R[i][0] * c[0] + R[i][1] * c[1] + R[i][2] * c[2] + t[i];
    return x;
}

std::string get_operator_kind(const Real33& R, const Real3& t) {
    constexpr float tol = 1.0e-4f;
    float d = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) - R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
              R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
    // A symmetry rotation has determinant 1 or -1. Anything else, such as the 0 from a component
    // without x, y or z, is reported with its determinant and ends the search for a kind.
    if (std::fabs(d - 1.0f) > tol && std::fabs(d + 1.0f) > tol) {
        write_screen_and_log("  Mat_det: " + rt::format("(F5.2)", d));
        return "No valid symmetry operation";
    }
    bool identity = false, inversion = false, intrinsic = false;
    test_identity_inversion(R, identity, inversion);
    // A shift counts as intrinsic when it lies along an axis that the rotation does not reverse.
    // For -x, y+1/2, -z the second diagonal element is 1 and its shift 0.5, and with determinant 1
    // that gives a screw axis. The same finding with determinant -1 gives a glide plane.
    for (int i = 0; i < 3; ++i)
        if (R[i][i] > 0.0f && t[i] > 0.0f) intrinsic = true;
    // This is tested before the plain identity, because x+1/2, y, z has a unit rotation too and
    // has to come out as a pure translation.
    if (intrinsic) return identity ? "Pure translation" : d > 0.0f ? "Screw axis" : "Glide plane";
    if (identity) return "Identity";
    if (inversion && t[0] + t[1] + t[2] < tol) return "Inversion";
    return d > 0.0f ? "Pure rotation" : "Rotoinversion";
}

void write_symm_op_mat() {
    trace("write_symm_op_mat");
    auto& s = space_group_state;
    write_screen_and_log("");
    write_screen_and_log("");
    if (s.keyword_SPGR && s.space_group.NumSpg != 0) {
        write_screen_and_log("  >>> SYMMETRY OPERATORS FOR: " + trim_right(s.space_group_symbol) + " <<<");
        write_screen_and_log("      " + std::string(44, '-'));
    } else {
        write_screen_and_log("  >>> SYMMETRY OPERATORS: <<<");
        write_screen_and_log("      " + std::string(18, '-'));
    }
    write_screen_and_log("");
    // The three tables are brought to one length, so that the loop can index them together even if
    // only one of them was filled.
    s.symm_op_rot.resize(s.nb_symm_op);
    s.symm_op_trans.resize(s.nb_symm_op);
    s.symm_op_string.resize(s.nb_symm_op);
    for (int n = 0; n < s.nb_symm_op; ++n) {
        const auto& R = s.symm_op_rot[n];
        const auto& t = s.symm_op_trans[n];
        std::string kind = get_operator_kind(R, t);
        float d = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) - R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                  R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
        const auto& p = s.symm_op_string[n];
        write_screen_and_log("");
        write_screen_and_log("   . SYMM #" + rt::format("(I3)", n + 1) + ":    " + pad(p[0], 12) + pad(p[1], 12) + pad(p[2], 12) +
                             "       ==> " + kind);
        // The condensed listing stops at the one-line form with the kind; the determinant, the
        // matrices and the written-out equations belong to the long form.
        if (operator_output.CONDENSED) continue;
        write_screen_and_log("     _det = " + rt::format("(F5.2)", d));
        write_screen_and_log("");
        if (s.symm_op_xyz) {
            std::string line = "      * Matrix (r+t): ";
            for (int i = 0; i < 3; ++i) line += "  " + rt::format("(3F4.0,2X,F6.3)", R[i], t[i]);
            write_screen_and_log(line);
        }
        write_screen_and_log(" ");
        write_screen_and_log("       > rotational part:");
        for (int i = 0; i < 3; ++i) write_screen_and_log(rt::format("(10X,'|',3F9.4,' |')", R[i]));
        write_screen_and_log(" ");
        write_screen_and_log("       > translational part:");
        write_screen_and_log(rt::format("(10X,3F9.4)", t));
        write_screen_and_log(" ");
        const char* names[3] = {" new_x = ", " new_y = ", " new_z = "};
        for (int i = 0; i < 3; ++i)
            write_screen_and_log(rt::format("(5X,A,F9.4,' * x  + ',F9.4,' * y  + ',F9.4,' * z  + ',F9.4)", names[i],
                                            R[i][0], R[i][1], R[i][2], t[i]));
        write_screen_and_log(" ");
    }
    // The current group's items take the place of those written before (each item once in the
    // data block; a later SPGR changes the group).
    if (cif_output_on()) {
        if (space_group_in_CIF_output) drop_CIF_section_items("SPACE_GROUP");
        write_CIF_file("SPACE_GROUP");
        space_group_in_CIF_output = true;
    }
}

void write_SHELX_symm_card() {
    trace("write_SHELX_symm_card");
    const auto& g = space_group_state.space_group;
    // The lattice letter is taken from the text with a blank added, so an empty lattice text
    // prints a blank. The call to get_SHELX_nlatt also stores the number in the shared state.
    write_screen_and_log("   LATT " + rt::format("(I6)", get_SHELX_nlatt()) + "     ! Bravais " +
                         (g.SPG_lat + " ").substr(0, 1) + " " +
                         (g.Centred == 2 ? "(centric)" : "(acentric)"));
    // Starts at index 1 because SHELX takes the identity x, y, z for granted and it must not be
    // given on a SYMM card.
    for (int i = 1; i < g.NumOps; ++i) write_screen_and_log("   SYMM " + trim_right(g.SymopSymb[i]));
}

void write_symm_on_one_line() {
    trace("write_symm_on_one_line");
    const auto& g = space_group_state.space_group;
    write_screen_and_log("");
    write_screen_and_log("   Symmetry operators (for Symmetry Calculator [latticor]):");
    write_screen_and_log("");
    std::string text;
    // Here too the first operator is left out, and each of the others is followed by a semicolon,
    // the last of which is taken off below.
    for (int i = 1; i < g.NumOps; ++i) text += trim_right(g.SymopSymb[i]) + ";";
    // pop_back() of an empty text is undefined: a crash in a group of one operator
    if (!text.empty()) text.pop_back();
    write_screen_and_log("   " + text);
}

void apply_symm() {
    trace("apply_symm");
    // The atoms of a second operator list join the atom loop of the first.
    repeated_CIF_loops_merge merge;
    auto& s = space_group_state;
    s.symm_op_rot.resize(s.nb_symm_op);
    s.symm_op_trans.resize(s.nb_symm_op);
    s.symm_op_string.resize(s.nb_symm_op);
    const bool cif = cif_output_on();
    // The column names must stay in the order in which the rows below write their values: label,
    // type, three coordinates, U, its type, occupancy and multiplicity.
    if (cif)
        for (const char* l : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                              "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
                              "_atom_site_adp_type", "_atom_site_occupancy", "_atom_site_symmetry_multiplicity"})
            rt::write_record(CIF_output_unit, l);
    int a = 0;
    for (const auto& atom : atom_list_state.atoms) {
        ++a;
        write_screen_and_log("");
        write_screen_and_log(" * ATOM #" + rt::format("(I3)", a) + ": " + pad(atom.label, 6) + ": " +
                             rt::format("(3(2X,F8.5))", atom.coord));
        write_screen_and_log("");
        write_screen_and_log("  > New coordinates:");
        write_screen_and_log("");
        for (int n = 0; n < s.nb_symm_op; ++n) {
            // Every atom is written once for each operator, with the operator number added to its
            // label, so C1 under the second operator becomes C1_2. Images that fall on the same
            // point are not merged.
            Real3 x = apply_op_to_atom(a, n + 1);
            const auto& p = s.symm_op_string[n];
            write_screen_and_log("   . SYMM #" + rt::format("(I3)", n + 1) + ":    " + trim_right(p[0]) + "," +
                                 trim_right(p[1]) + "," + trim_right(p[2]));
            write_screen_and_log(std::string(10, ' ') + "  ATOM: " + rt::format("(A6)", trim_right(atom.label)) + "_" +
                                 std::to_string(n + 1) + rt::format("(A6,3(1X,F8.5))", trim_right(atom.typ), x));
            write_screen_and_log("");
            // The last four columns are fixed texts: these rows do not carry the displacement,
            // occupancy or multiplicity of the atom itself.
            if (cif)
                rt::write_record(CIF_output_unit, trim_right(atom.label) + "_" + std::to_string(n + 1) +
                                                      rt::format("(A6,3(1X,F8.5))", trim_right(atom.typ), x) +
                                                      "  0.05   Uiso  1  1");
        }
    }
    write_screen_and_log("");
}

namespace {

// The position in this table is the class number of the words laue_1 to laue_14. The table of
// crystal systems, the class symbols in check_SG_laue_class and the selection flags use the same
// order, so a change of order here has to be made in all of them.
const char* const laue_class_texts[14] = {
    "triclinic                -1",
    "monoclinic                2/m",
    "orthorhombic              mmm",
    "tetragonal                4/m",
    "tetragonal                4/mmm",
    "trigonal                  -3 (rhomb. axes)",
    "trigonal                  -3 (hex. axes)",
    "trigonal                  -3m (rhomb. axes)",
    "trigonal                  -31m (hex. axes)",
    "trigonal                  -3m1 (hex. axes)",
    "hexagonal                 6/m (hex. axes)",
    "hexagonal                 6/mmm (hex. axes)",
    "cubic                     m3",
    "cubic                     m3m"};

// Crystal system (0..6) of each line of the Laue-class table.
constexpr int laue_system[14] = {0, 1, 2, 3, 3, 4, 4, 4, 4, 4, 5, 5, 6, 6};

// Passes when any selected class knows the symbol. Some symbols stand under two classes because of
// the axes: -3m1 is accepted by class 8 (rhombohedral) as well as by class 10 (hexagonal). A
// symbol found in none of the rows fails even when all the classes are selected.
bool check_SG_laue_class(std::string_view laue) {
    static const std::vector<std::vector<const char*>> classes = {
        {"-1"}, {"2/m"}, {"mmm"}, {"4/m"}, {"4/mmm"}, {"-3"}, {"-3"}, {"-31m", "-3m1"}, {"-31m"}, {"-3m1"},
        {"6/m"}, {"6/mmm"}, {"m-3"}, {"m-3m"}};
    std::string l = trim_right(laue);
    for (int n = 0; n < 14; ++n) {
        if (!space_group_selection.laue[n]) continue;
        for (const char* c : classes[n])
            if (l == c) return true;
    }
    return false;
}

bool check_SG_lattice(std::string_view symbol) {
    // The order of letters must match the one in identify_space_group_list, which sets the flags
    // by position. An empty symbol or another first letter is refused.
    std::string letters = "PABCIFR";
    auto p = symbol.empty() ? std::string::npos : letters.find(symbol[0]);
    return p != std::string::npos && space_group_selection.lattice[p];
}

}  // namespace

// Lattices and Laue classes start fully open and are narrowed by words, while crystal systems
// start closed and are opened one by one, so "mono ortho" lists both. Without any word the seven
// systems are all listed.
void identify_space_group_list(const std::vector<std::string>& args) {
    auto& s = space_group_selection;
    s.lattice.fill(true);
    s.laue.fill(true);
    s.centric = s.acentric = s.enantiomorphic = s.multiplicity = s.chiral = s.polar = false;
    s.keyword_LST_SG = true;
    if (args.empty()) {
        s.system.fill(true);
        return;
    }
    s.system.fill(false);
    auto in = [](const std::string& w, std::initializer_list<const char*> words) {
        for (const char* x : words)
            if (w == x) return true;
        return false;
    };
    // A single word that is only a filter names no system. With "centric" alone the systems are
    // therefore all opened at the end of the loop; with "mono centric" only the monoclinic groups
    // stay open.
    bool option_only = args.size() == 1;
    for (const auto& a : args) {
        std::string w = odx::Lower_Case(a);
        bool option = false;
        if (w == "all") {
            s.system.fill(true);
        } else if (in(w, {"tri", "tric", "tricl", "tricli", "triclini", "triclinic"})) {
            s.system[0] = true;
        } else if (in(w, {"mono", "monoc", "monocl", "monocli", "monoclini", "monoclinic"})) {
            s.system[1] = true;
        } else if (in(w, {"ortho", "orthor", "orthorh", "orthorho", "orthorhom", "orthorhomb", "orthorhombi",
                          "orthorhombic"})) {
            s.system[2] = true;
        } else if (in(w, {"tetra", "tetrag", "tetrago", "tetragon", "tetragona", "tetragonal", "quadra", "quadrat",
                          "quadrati", "quadratiq", "quadratiqu", "quadratique"})) {
            s.system[3] = true;
        } else if (in(w, {"trig", "trigo", "trigon", "trigona", "trigonal"})) {
            s.system[4] = true;
        } else if (in(w, {"hex", "hexa", "hexag", "hexago", "hexagon", "hexagona", "hexagonal"})) {
            s.system[5] = true;
        } else if (in(w, {"cub", "cubi", "cubic"})) {
            s.system[6] = true;
        } else if (in(w, {"centric", "centro"})) {
            // The two words exclude each other, since a group cannot meet both filters; the last
            // one given holds.
            s.centric = true, s.acentric = false, option = true;
        } else if (in(w, {"acentric", "non-centro"})) {
            s.acentric = true, s.centric = false, option = true;
        } else if (in(w, {"enantio", "enantiomorphic"})) {
            s.enantiomorphic = true, option = true;
        } else if (w == "chiral") {
            s.chiral = true, option = true;
        } else if (w == "polar") {
            s.polar = true, option = true;
        } else if (in(w, {"mult", "multip", "multipl", "multiplicity"})) {
            s.multiplicity = true, option = true;
        } else if (w.size() == 1 && std::string("pabcifr").find(w[0]) != std::string::npos) {
            // The flags are cleared first, so the last lattice letter given is the one that
            // counts.
            s.lattice.fill(false);
            s.lattice[std::string("pabcifr").find(w[0])] = true;
        } else {
            // laue_1 ... laue_14, written exactly so (laue_01 is no class word).
            for (int n = 1; n <= 14; ++n)
                if (w == "laue_" + std::to_string(n)) {
                    // The class replaces any class given before, but its crystal system is added
                    // to those already open. For laue_13 only the class m3 remains and the cubic
                    // system, index 6, is opened.
                    s.laue.fill(false);
                    s.laue[n - 1] = true;
                    s.system[laue_system[n - 1]] = true;
                }
        }
        if (option && option_only) s.system.fill(true);
    }
}

void write_space_group(int& counter, int first, int last, int& n_enantio, int& n_chiral, int& n_polar) {
    trace("write_space_group");
    const auto& sel = space_group_selection;
    const std::string polar_mark = "\xA7";  // the section sign of the Latin-1 code page
    auto& g = space_group_state.space_group;
    int written = 0;
    for (int i = first; i <= last; ++i) {
        // Each group is built in the shared record, so the current group is lost during a listing.
        // The group is looked up by its number written as text.
        odx::Set_SpaceGroup(rt::format("(I3)", i), g);
        // The value 1 means no centre of symmetry; the centric groups are those with 0 or 2,
        // whether the centre lies at the origin or not.
        if (sel.centric && g.Centred == 1) continue;
        if (sel.acentric && g.Centred != 1) continue;
        if (!check_SG_lattice(g.SPG_Symb) || !check_SG_laue_class(g.Laue)) continue;
        bool enantio = check_SG_enantiomorphic(i), chiral = check_SG_chiral(i), polar = check_polar_point_group(g.PG);
        // Each line does two things: a group with the property is counted for the legend, and one
        // without it is dropped if the property was asked for.
        if (enantio) ++n_enantio; else if (sel.enantiomorphic) continue;
        if (chiral) ++n_chiral; else if (sel.chiral) continue;
        if (polar) ++n_polar; else if (sel.polar) continue;
        // A mark is shown only if its property is not the filter itself, for then each listed
        // group would have it. Group 76 without filters gets all three marks: it is chiral, one of
        // a mirror pair, and its point group 4 is polar.
        std::string marks = std::string(chiral && !sel.chiral ? "+" : " ") + (enantio && !sel.enantiomorphic ? "*" : " ") +
                            (polar && !sel.polar ? polar_mark : std::string(" "));
        ++counter;
        ++written;
        std::string line = rt::format("(5X,I4,5X,'IT# ',I3,'.',5X,A)", counter, i, marks) + pad(g.SPG_Symb, 10) +
                           std::string(10, ' ') + pad("(" + trim_right(g.Laue) + ")", 10) + std::string(5, ' ') +
                           pad("[" + trim_right(g.PG) + "]", 8);
        if (sel.multiplicity) line += "    mult.=" + rt::format("(I3)", g.Multip);
        write_screen_and_log(line);
    }
    // This count is kept for the one call, unlike the running counter, so the message appears
    // under each crystal system that gave no line.
    if (written == 0) {
        write_screen_and_log("  >> No space group founded with the required conditions.");
        write_screen_and_log("");
    }
}

void list_space_groups() {
    trace("list_space_groups");
    const auto& sel = space_group_selection;
    write_screen_and_log(" ");
    write_screen_and_log("  >> LIST OF SPACE GROUPS:");
    write_screen_and_log(" -------------------------");
    write_screen_and_log(" ");
    int n_enantio = 0, n_chiral = 0, n_polar = 0;
    const char* labels[7] = {"  . triclinic:", "  . monoclinic:", "  . orthorhombic:", "  . tetragonal:",
                             "  . trigonal:",  "  . hexagonal:",  "  . cubic:"};
    // The ranges follow the International Tables numbering and meet without gaps from 1 to 230.
    const int first[7] = {1, 3, 16, 75, 143, 168, 195}, last[7] = {2, 15, 74, 142, 167, 194, 230};
    const std::string polar_mark = "\xA7";
    // The running count of listed groups goes on from one crystal system to the next.
    int counter = 0;
    for (int sys = 0; sys < 7; ++sys) {
        if (!sel.system[sys]) continue;
        write_screen_and_log(labels[sys]);
        write_screen_and_log("");
        write_space_group(counter, first[sys], last[sys], n_enantio, n_chiral, n_polar);
        write_screen_and_log("");
    }
    // A legend is printed only when a group had the property and the marks were not suppressed by
    // the filter of the same name.
    if (n_enantio != 0 && !sel.enantiomorphic) {
        write_screen_and_log(" ");
        write_screen_and_log("     [* enantiomorphic space group]");
    }
    if (n_chiral != 0 && !sel.chiral) write_screen_and_log("     [+ chiral (Sohncke) space group]");
    if (n_polar != 0 && !sel.polar) {
        write_screen_and_log("     [" + polar_mark + " polar space group]");
        write_screen_and_log(" ");
    }
    // The record holds the last group listed; the current group is not a listing's business.
    space_group_state.space_group.Hexa = false;
}

void init_laue_classes() {
    trace("init_laue_classes");
    for (int n = 0; n < 14; ++n) {
        laue_class_table[n] = laue_class_texts[n];
        laue_class_table[n].resize(48, ' ');
    }
}

void list_laue_class() {
    trace("list_laue_class");
    // The shared table is refilled before each listing, so no earlier call is needed. The number
    // printed is the one to use in the words laue_1 to laue_14.
    init_laue_classes();
    write_screen_and_log("          Crystal system           Laue class");
    write_screen_and_log("");
    for (int n = 0; n < 14; ++n) write_screen_and_log("   [" + rt::format("(I2)", n + 1) + "]   " + trim_right(laue_class_table[n]));
}

namespace {

// Lattice letter of the current group for the star's equivalence rules.
char star_lattice_letter() {
    // The lattice text of the group comes first, then the Bravais symbol, and P if both are empty,
    // which means that no centring rule is applied.
    const auto& g = space_group_state.space_group;
    if (!g.SPG_lat.empty()) return g.SPG_lat[0];
    std::string letter = trim_right(adjust_left(g.Bravais));
    return letter.empty() ? 'P' : letter[0];
}

}  // namespace

// Tells whether two k vectors differ by a vector of the reciprocal lattice, by testing the
// absolute differences against the rule of the lattice letter. When axis is set for an A, B or C
// lattice, only the component along that axis is tested.
bool test_reciprocal_lattice_vector(const Real3& difference, bool axis) {
    auto integral = [](float v) { return v - std::trunc(v) < 1.0e-4f; };
    // Drops the decimals, so the answer has a meaning only for a value that integral has accepted;
    // that is why integral stands first in each of the tests.
    auto even = [](float v) { return static_cast<long>(std::trunc(v)) % 2 == 0; };
    float d1 = std::fabs(difference[0]), d2 = std::fabs(difference[1]), d3 = std::fabs(difference[2]);
    switch (star_lattice_letter()) {
        case 'P': return integral(d1) && integral(d2) && integral(d3);
        case 'C': return axis ? integral(d3) : integral(d1 + d2) && even(d1 + d2);
        case 'A': return axis ? integral(d1) : integral(d2 + d3) && even(d2 + d3);
        case 'B': return axis ? integral(d2) : integral(d1 + d3) && even(d1 + d3);
        case 'I': return integral(d1 + d2 + d3) && even(d1 + d2 + d3);
        case 'F': {
            // For an F lattice the three differences must be whole and all even or all odd: (1, 1,
            // 1) is accepted, (1, 0, 0) is not.
            if (!(integral(d1) && integral(d2) && integral(d3))) return false;
            bool e1 = even(d1), e2 = even(d2), e3 = even(d3);
            return (e1 && e2 && e3) || (!e1 && !e2 && !e3);
        }
        case 'R':
            return integral(d1) && integral(d2) && integral(d3) && static_cast<long>(std::trunc(-d1 + d2 + d3)) % 3 == 0;
        // With a lattice letter outside the list no two vectors are taken as equivalent, so star_K
        // counts every one of them as an arm.
        default: return false;
    }
}

void star_K_ODX() {
    trace("star_K_ODX");
    const auto& k = star_k_request.qvec;
    odx::Star_Of_K_Type star;
    odx::K_Star(odx::Vec3{k[0], k[1], k[2]}, space_group_state.space_group, star);
    constexpr int unit = 22;
    const char* name = "star_k.out";
    if (rt::open_write(unit, name).ok()) {
        odx::Write_K_Star(star, unit);
        rt::close(unit);
    }
    if (rt::open_read(unit, name).ok()) {
        std::string line;
        while (rt::read_record(unit, line).ok()) write_screen_and_log(trim_right(line.substr(0, 256)));
        rt::close(unit);
    }
    // Removed here, not by a shell "del": there is no such command on this system, so the
    // file would stay in the working folder, and a later STAR_K that cannot write it would
    // read that stale star back as the star of its own k.
    std::error_code ec;
    std::filesystem::remove(name, ec);
}

void star_K() {
    trace("star_K");
    const auto& k = star_k_request.qvec;
    const auto& s = space_group_state;
    const auto& g = s.space_group;
    write_screen_and_log("");
    write_screen_and_log(" * Qvect : " + rt::format("(3F8.4)", k));
    // Without operators there is nothing to apply, and only the input vector is shown.
    if (s.nb_symm_op == 0) return;
    write_screen_and_log("");
    write_screen_and_log("  > List of K vectors:");
    write_screen_and_log("");
    write_screen_and_log("    [K vectors components are obtained after applying rotationnal components of the");
    write_screen_and_log("     symmetry operators of the current space group on input K vector components.]");
    write_screen_and_log("");
    // The reduced set, doubled by the inversion at the origin; no more than the table holds.
    int m = std::min(g.Centred == 2 ? 2 * g.NumOps : g.NumOps, s.nb_symm_op);
    std::vector<Real3> kv(m);
    // The number is filled up to three characters, "1  " or "10 ", to keep the brackets of the
    // list in one column.
    auto number = [](int i) {
        return i <= 9 ? rt::format("(I1)", i) + "  " : i <= 99 ? rt::format("(I2)", i) + " " : rt::format("(I3)", i);
    };
    for (int i = 0; i < m; ++i) {
        const auto& R = s.symm_op_rot[i];
        // Only the rotation acts on k; the translation of an operator does not change a direction
        // or length in reciprocal space.
        for (int r = 0; r < 3; ++r) kv[i][r] = R[r][0] * k[0] + R[r][1] * k[1] + R[r][2] * k[2];
        std::string rot;
        for (int r = 0; r < 3; ++r) {
            if (r > 0) rot += "  ";
            for (int c = 0; c < 3; ++c) rot += rt::format("(I3)", static_cast<int>(R[r][c]));
        }
        write_screen_and_log(std::string(10, ' ') + ". K" + number(i + 1) + " = [" + rt::format("(3(1X,F8.5))", kv[i]) +
                             "]     (" + rot + ")");
    }
    char L = star_lattice_letter();
    auto small = [](float v) { return std::fabs(v) < 1.0e-4f; };
    // True when k has a single nonzero component, and that one along the axis named by the lattice
    // letter, as (0, 0, 0.5) in a C lattice.
    bool axis = (L == 'A' && !small(k[0]) && small(k[1]) && small(k[2])) ||
                (L == 'B' && small(k[0]) && !small(k[1]) && small(k[2])) ||
                (L == 'C' && small(k[0]) && small(k[1]) && !small(k[2]));
    auto equivalent = [&](const Real3& a, const Real3& b) {
        return test_reciprocal_lattice_vector({a[0] - b[0], a[1] - b[1], a[2] - b[2]}, axis);
    };
    write_screen_and_log("");
    write_screen_and_log("  > Arms of the K star:");
    write_screen_and_log("");
    int arms = 0;
    // A vector is a new arm only if no earlier one is equivalent, so the first of each set
    // represents it. In a P lattice 0.5 0 0 and -0.5 0 0 differ by 1, a whole number, and make one
    // arm; 0.25 0 0 and -0.25 0 0 differ by 0.5 and make two.
    for (int j = 0; j < m; ++j) {
        bool seen = false;
        for (int p = 0; p < j && !seen; ++p) seen = equivalent(kv[p], kv[j]);
        if (seen) continue;
        ++arms;
        std::string a = arms <= 9 ? rt::format("(I1)", arms) + "  "
                        : j + 1 < 100 ? rt::format("(I2)", arms) + " "
                                      : rt::format("(I3)", arms);
        write_screen_and_log(std::string(10, ' ') + ". arm #" + a + ": K = [" + rt::format("(3(1X,F8.5))", kv[j]) +
                             "]   (K" + std::to_string(j + 1) + ")");
    }
    write_screen_and_log("");
}

// The group record is set first, because everything after it reads that record. Then comes either
// the group listing, with the operator table replaced, or the subgroup listing, and last the
// advice on inverting the structure. A symbol that is not recognised ends the routine before any
// of this.
void SPACE_GROUP_INFO() {
    trace("SPACE_GROUP_INFO");
    auto& s = space_group_state;
    const auto& r = structure_requests;
    bool details = details_on_screen;
    bool on_screen = screen_output;
    if (debug.debug_level_3) write_debug_trace(3, "construct SPG");
    // An unknown symbol leaves the record of group number 0; the operator table stays.
    odx::Set_SpaceGroup(adjust_left(s.space_group_symbol), s.space_group);
    if (s.space_group.NumSpg == 0) {
        write_screen_and_log("");
        write_screen_and_log(" >>> Erroneous space group !!!");
        write_screen_and_log("");
        return;
    }
    const auto& g = s.space_group;

    // A request for subgroups skips this whole block, so the operator table and the CIF keep what
    // they had, although the group record already describes the new group.
    if (!r.SG_sub) {
        if (r.SG_info) {
            if (rt::open_write(work_unit, work_file).ok()) {
                odx::Write_SpaceGroup_Info(g, work_unit, r.SG_info_all);
                rt::close(work_unit);
            }
            // The listing is written in any case, but it is copied to the screen and the log only
            // if both switches allow it.
            if (on_screen && details) echo_work_file();
            rt::flush(log_unit);
        } else if (details && !r.command_line_PCR && !r.command_line_file_creation) {
            write_screen_and_log("");
            write_screen_and_log("          > HM symbol : " + trim_right(g.SPG_Symb));
            write_screen_and_log("                 IT # : " + rt::format("(I3)", g.NumSpg));
            // Value 2 stands for a centre at the origin, 0 for one elsewhere and 1 for none. The
            // chiral line follows only for 1, since a group with a centre can never be chiral.
            if (g.Centred == 2)
                write_screen_and_log("              centric : yes (-1 at origin)");
            else if (g.Centred == 0)
                write_screen_and_log("              centric : yes (-1 not at origin)");
            else
                write_screen_and_log("              centric : no");
            if (g.Centred == 1)
                write_screen_and_log(check_SG_chiral(g.NumSpg) ? "               chiral : yes"
                                                               : "               chiral : no");
            write_screen_and_log(" general multiplicity : " + rt::format("(I3)", g.Multip));
            write_screen_and_log("");
            write_screen_and_log("    Enter SG_INFO [ALL] keyword for more details about selected space group.");
            write_screen_and_log("");
        }
        if (r.SG_info) WRITE_SYMM_OP_REDUCED_SET();
        if (r.SG_exti) {
            write_hkl_permutation(g.NumSpg);
            if (rt::open_write(work_unit, work_file).ok()) {
                odx::Reflection_Conditions(g, work_unit);
                rt::close(work_unit);
            }
            if (on_screen && details) echo_work_file();
            rt::flush(log_unit);
        }
        // The operator table becomes the operators of the group.
        int m = g.Multip;
        s.symm_op_string.assign(m, Op_Parts{});
        s.symm_op_text.assign(m, std::string());
        for (int e = 0; e < m; ++e) {
            std::string text = cut(trim_right(g.SymopSymb[e]), 40);
            // With commas turned into blanks, the first and the last blank mark the three
            // components. "-x+1/2,y,-z" becomes "-x+1/2 y -z" and is split into -x+1/2, y and -z.
            // Blanks after the commas do no harm, as the middle part is moved left.
            std::replace(text.begin(), text.end(), ',', ' ');
            auto first = text.find(' ');
            auto last = text.rfind(' ');
            Op_Parts parts;
            parts[0] = cut(text.substr(0, first), 12);
            parts[2] = cut(last == std::string::npos ? std::string() : text.substr(last + 1), 12);
            // When there is no blank, or a single one that is first and last at once, there is no
            // middle part, and the test keeps the length passed to substr from going below zero.
            parts[1] = cut(first == std::string::npos || last <= first ? std::string()
                                                                       : adjust_left(text.substr(first + 1, last - first - 1)),
                           12);
            s.symm_op_string[e] = parts;
            s.symm_op_text[e] = cut(trim_right(g.SymopSymb[e]), 60);
        }
        // These flags mark the texts as the source, so a later decode_sym_op goes from text to
        // matrix again. The operator count has to be set before get_op_mat, which sizes its tables
        // by it.
        s.keyword_SYMM = true;
        s.symm_op_xyz = true;
        s.symm_op_mat = false;
        s.nb_symm_op = m;
        get_op_mat();
        if (r.keyword_create_CIF) {
            write_space_group_info_CIF();
            space_group_in_CIF_output = true;
        }
    }

    if (r.SG_sub) {
        odx::Space_Group_Type copy;
        odx::Mat3 unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        // The group is carried over with a unit matrix and no origin shift, so the copy keeps the
        // axes and the origin of the current group.
        odx::similar_SG(unit, odx::Vec3{0, 0, 0}, g, copy);
        if (rt::open_write(work_unit, work_file).ok()) {
            odx::Write_SpaceGroup_Info(copy, work_unit, true);
            rt::close(work_unit);
        }
        echo_work_file();
        std::vector<odx::Space_Group_Type> subgroups;
        int count = 0;
        odx::Subgroups_From_Generators(copy, subgroups, count);
        count = std::min(count, 48);
        if (details) {
            write_screen_and_log("");
            write_screen_and_log("   => LIST of Translationengleische Subgroups: ");
            write_screen_and_log("");
            for (int i = 0; i < count; ++i) {
                // The index printed for a subgroup is the ratio of the general multiplicities: a
                // group of 8 with a subgroup of 4 has index 2.
                const auto& sub = subgroups[i];
                std::string ops;
                for (int k = 0; k < sub.NumOps; ++k) {
                    if (k > 0) ops += " : ";
                    ops += trim_right(sub.SymopSymb[k]);
                }
                // a subgroup of no operator would divide by zero: a crash
                int index = sub.Multip > 0 ? g.Multip / sub.Multip : 0;
                write_screen_and_log(rt::format("(2X,' => ',A20,A16,' Index: [',I2,']   ->  { ',A,' }    ',A)",
                                                pad(sub.SPG_Symb, 20), pad(sub.Hall, 16), index, ops, trim_right(sub.Centre)));
            }
        }
    }

    // Only for groups without a centre: in a centric one the inverted structure is the same
    // structure, so no advice is needed.
    if (r.SG_info && g.Centred == 1 && on_screen && details) {
        write_screen_and_log("");
        write_screen_and_log(check_SG_chiral(g.NumSpg) ? " => Chiral (Sohncke) space group: yes"
                                                       : " => Chiral (Sohncke) space group: no");
        write_screen_and_log(check_polar_point_group(g.PG) ? " => Polar space group:            yes"
                                                           : " => Polar space group:            no");
        // In a group of a mirror pair, inverting the atoms also requires the partner group, which
        // is why the translations of the operators are named there. In the others the MOVE card
        // alone is enough.
        if (check_SG_enantiomorphic(g.NumSpg)) {
            write_screen_and_log(" => Enantiomorphic space group:   yes");
            write_screen_and_log(" => Inverse structure in SHELXL: MOVE 1 1 1 -1 and invert translation parts of the s.o.");
        } else {
            write_screen_and_log(" => Enantiomorphic space group:   no");
            write_screen_and_log(" => Inverse structure in SHELXL:  " + trim_right(get_MOVE_string()));
        }
    }
    // The work file is removed directly: no command shell is involved.
    delete_work_file();
}

void WRITE_SYMM_OP_REDUCED_SET() {
    trace("WRITE_SYMM_OP_REDUCED_SET");
    bool show = screen_output && details_on_screen;
    const auto& g = space_group_state.space_group;
    if (show) {
        write_screen_and_log("");
        write_screen_and_log("  -> Reduced set of symmetry operators:");
        write_screen_and_log("");
        write_screen_and_log("  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
    }
    bool hexagonal = g.Hexa;
    const auto& cubic = odx::Cubic_Reference_Operations();
    const auto& hexa = odx::Hexagonal_Reference_Operations();
    // The bound on the size of the list keeps the loop inside it if the record gives more
    // operators than it holds.
    for (int i = 0; i < g.NumOps && i < static_cast<int>(g.SymOp.size()); ++i) {
        int k = 0;
        if (hexagonal)
            odx::Check_Reference_Rotations(g.SymOp[i].Rot, 25, 36, k);
        else
            odx::Check_Reference_Rotations(g.SymOp[i].Rot, 1, 24, k);
        int it = 0;
        std::string symbol(14, ' '), text(14, ' ');
        if (k != 0) {
            if (hexagonal) {
                // The reference search answers with a signed number, and a negative one leads to
                // the second half of the table. On hexagonal axes 30 gives entry 6 and -25 gives
                // entry 13, so the entries run from 1 to 24.
                it = k > 0 ? k - 24 : -k - 12;
                if (it >= 1 && it <= 24) {
                    symbol = hexa[it - 1].Symbol;
                    text = hexa[it - 1].Text;
                }
            } else {
                // On the other axes a positive number is the entry itself and a negative one is
                // moved up by 24, so -3 gives entry 27 of 48.
                it = k > 0 ? k : -k + 24;
                if (it >= 1 && it <= 48) {
                    symbol = cubic[it - 1].Symbol;
                    text = cubic[it - 1].Text;
                }
            }
        }
        // An operator outside the reference lists is shown with IT 0 and blank texts.
        if (show) {
            const auto& t = g.SymOp[i].Tr;
            write_screen_and_log(rt::format("(I4,': (',I2,') ',A14,' --> ',A14,' + {',3F8.4,'}')", i + 1, it, pad(symbol, 14),
                                            trim_right(text), t[0], t[1], t[2]));
        }
    }
    if (screen_output) write_screen_and_log("");
}

int GET_SITE_MULTIPLICITY(const Real3& position) {
    trace("GET_SITE_MULTIPLICITY");
    // The tolerance belongs to the library as a whole, not to this call, so it has to be put back
    // before returning; an exit in between would leave the wider value for later calculations.
    odx::Set_Epsilon_Math(0.0011f);
    int m = odx::Site_Multiplicity(odx::Vec3{position[0], position[1], position[2]}, space_group_state.space_group);
    odx::Reset_Epsilon_Math();
    return m;
}

void GET_SITE_MULTIPLICITY(const Real3& position, int& multiplicity) { multiplicity = GET_SITE_MULTIPLICITY(position); }

void GET_SITE_INFO(std::string_view mode) {
    trace("GET_SITE_INFO (" + std::string(mode) + ")");
    odx::Set_Epsilon_Math(0.0011f);
    auto& atoms = atom_list_state.atoms;
    auto& generated = atom_list_state.generated;
    const auto& r = structure_requests;
    const auto& g = space_group_state.space_group;
    bool details = details_on_screen;
    // Only the printing depends on the details switch. The multiplicities and the generated atoms
    // are stored in either case.
    auto say = [&](const std::string& line) {
        if (details) write_screen_and_log(line);
    };
    std::vector<bool> selected(atoms.size(), r.site_info_all);
    if (!r.site_info_all) {
        for (const auto& wanted : r.site_info_atom) {
            bool found = false;
            // Labels are compared without regard to case, and the search does not stop at the
            // first hit, so all atoms with the same label are selected. A name found nowhere is
            // reported even when details are off.
            for (std::size_t i = 0; i < atoms.size(); ++i)
                if (odx::Upper_Case(trim_right(atoms[i].label)) == odx::Upper_Case(trim_right(wanted))) {
                    selected[i] = true;
                    found = true;
                }
            if (!found) write_screen_and_log("        >> Wrong " + trim_right(wanted) + " atom !!");
        }
    }
    for (std::size_t d = 0; d < atoms.size(); ++d) {
        if (!selected[d]) continue;
        auto& atom = atoms[d];
        std::string label = trim_right(atom.label);
        say(" ");
        say(rt::format("(5X,'ATOM #: ',I4,A6)", static_cast<int>(d + 1), label));
        say(" ");
        odx::Vec3 x{atom.coord[0], atom.coord[1], atom.coord[2]};
        int count = 0;
        std::vector<odx::Vec3> orbit;
        std::vector<int> orbit_ops;
        odx::Orbit_Of_Point(x, g, count, orbit, &orbit_ops);
        int order = 0;
        std::vector<int> site_ops;
        std::vector<odx::Vec3> lattice;
        odx::Site_Stabilizer(x, g, order, site_ops, lattice);
        int m = odx::Site_Multiplicity(x, g);
        atom.mult = m;
        say("     . site multiplicity: " + rt::format("(I5)", m));
        // The site occupancy is the site multiplicity over the general one: 4 positions in a group
        // of 8 give 0.5.
        say("     . site occupancy   : " +
            rt::format("(I3,' / ',I3,' = ',F12.8)", m, g.Multip, static_cast<float>(m) / static_cast<float>(g.Multip)));
        say("     . list of symmetry operators and symmetry elements of the site point group:");
        for (int k = 0; k < order; ++k) {
            const auto& op = g.SymOp[site_ops[k] - 1];
            // The operator may bring the atom back only to an equivalent point in another cell.
            // For x = 1/2 under -x the image is -1/2, and the lattice shift of 1 returns it to
            // 1/2; this complete operator is the one that is written and named.
            odx::Vec3 t{op.Tr[0] + lattice[k][0], op.Tr[1] + lattice[k][1], op.Tr[2] + lattice[k][2]};
            std::string text;
            odx::Operator_To_Text(op.Rot, t, text, 40);
            std::string symbol;
            odx::Symmetry_Symbol_From_Text(text, symbol, 80);
            say(rt::format("(7X,' Operator ',I3,': ',A40,A)", k + 1, pad(text, 40), trim_right(symbol)));
        }
        say(" ");
        say("     --> Complete orbit of the atom: ");
        say(" ");
        for (int k = 0; k < count; ++k) {
            std::string number = std::to_string(k + 1);
            // New positions are added behind those already there, up to the limit. Beyond it they
            // are still listed but no longer stored.
            if (static_cast<int>(generated.size()) < max_generated_atoms)
                generated.push_back({label + "_" + number, {orbit[k][0], orbit[k][1], orbit[k][2]}, atom.typ, atom.Biso,
                                     atom.occ_perc});
            std::string sep = number.size() == 1 ? ":   " : number.size() == 2 ? ":  " : ": ";
            std::string optext = trim_right(g.SymopSymb[orbit_ops[k] - 1]);
            say(rt::format("(10X,A6,'_',A,A,3F9.5,4X,A)", label, number, sep, orbit[k][0], orbit[k][1], orbit[k][2],
                           optext));
        }
        // The blocks for the two modes are templates: B and occupancy are fixed texts, not values
        // of the atom. Any other mode prints neither of them.
        if (mode == "pcr") {
            say("");
            say("!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
            say("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
            for (int k = 0; k < count; ++k) {
                say(rt::format("(A6,'_',A,'   ',A,3F9.5,3X,'   0.300    1.000   0   0   0')", label,
                               std::to_string(k + 1), trim_right(atom.typ), orbit[k][0], orbit[k][1], orbit[k][2]));
                say(std::string(17, ' ') + "0.000    0.000    0.000      0.000    0.000");
            }
        } else if (mode == "pcr_mag") {
            say("");
            say("!Atom Typ  Mag Vek    X      Y      Z       Biso   Occ      Rx      Ry      Rz");
            say("!     Ix     Iy     Iz    beta11  beta22  beta33   MagPh");
            for (int k = 0; k < count; ++k) {
                say(rt::format("(A6,'_',A,'   ?',A,'?   1   0  ',3F8.5,' 0.30000 1.00000   0.000   0.000   0.000')",
                               label, std::to_string(k + 1), trim_right(atom.typ), orbit[k][0], orbit[k][1],
                               orbit[k][2]));
                say(std::string(29, ' ') + "0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00");
                say(std::string(20, ' ') + "0.000   0.000   0.000   0.000   0.000   0.000 0.00000");
                say(std::string(20, ' ') + " 0.00    0.00    0.00    0.00    0.00    0.00    0.00");
            }
        }
        // Only the codes are printed; the 0.01 values are there because the routine needs an array
        // to work on. A code of 1 for each component asks for a new parameter number, and with the
        // counter at 0 the numbers start again at 1 for each atom.
        std::array<float, 6> beta;
        std::array<Pcr_Code_Word, 6> codes;
        beta.fill(0.01f);
        codes.fill(1.0f);
        int counter = 0;
        site_ADP_constraints(atom.coord, beta, g, counter, codes);
        say(" ");
        say("     --> Constraints on anisotropic ADP (11 22 33 12 13 23): ");
        say(" ");
        say(rt::format("(8X,6(2X,F6.2))", codes));
    }
    odx::Reset_Epsilon_Math();
}

// Finds the constraints by experiment: a test tensor is summed over all rotations that keep the
// site, which leaves it with the symmetry of the site. Equal, opposite, halved or zero elements of
// the sum then show which components are tied or must vanish, and beta and codes are changed
// accordingly.
void site_ADP_constraints(const Real3& position, std::array<float, 6>& beta, const odx::Space_Group_Type& group,
                          int& counter, std::array<Pcr_Code_Word, 6>& codes) {
    trace("site_ADP_constraints");
    std::array<int, 6> n{};
    std::array<float, 6> mult{};
    float total = 0.0f;
    for (int j = 0; j < 6; ++j) {
        // A code word holds the parameter number in its tens and the multiplier in the rest: 21.0
        // is parameter 2 with multiplier 1. A multiplier without a number, such as 1.0, takes the
        // next free number, while 0 means not refined and takes none.
        n[j] = static_cast<int>(std::fabs(codes[j]) / 10.0f);
        mult[j] = std::fmod(codes[j], 10.0f);
        if (n[j] < 1 && std::fabs(mult[j]) > 0.01f) n[j] = ++counter;
        total += std::fabs(codes[j]);
    }
    // If no component is to be refined, beta and codes stay as they came.
    if (total < 0.01f) return;

    int order = 0;
    std::vector<int> ops;
    std::vector<odx::Vec3> lattice;
    odx::Site_Stabilizer(odx::Vec3{position[0], position[1], position[2]}, group, order, ops, lattice);
    // The six values all differ, and 7 is half of neither 17 nor 13, so that equalities and halves
    // found in the sum come from the symmetry and not from the choice of numbers. A site with only
    // an inversion centre doubles them all, matches no pattern and leaves the six components free.
    const int T[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
    long S[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) S[i][j] = T[i][j];
    // The sum already holds the test tensor itself as the share of the identity, so the loop
    // starts with the second operator of the site.
    for (int k = 1; k < order; ++k) {
        const auto& R = group.SymOp[ops[k] - 1].Rot;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                long sum = 0;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) sum += static_cast<long>(R[i][a]) * T[a][b] * R[j][b];
                S[i][j] += sum;
            }
    }
    // The factor keeps the halves below exact in whole numbers: for an odd sum such as 17, half of
    // 17000 is 8500, where 17 / 2 would be cut to 8.
    long t11 = S[0][0] * 1000, t22 = S[1][1] * 1000, t33 = S[2][2] * 1000;
    long t12 = S[1][0] * 1000, t13 = S[2][0] * 1000, t23 = S[2][1] * 1000;

    // Pattern: each component names the component it follows (0..5) and the multiplier,
    // or -1 when it is fixed at zero.
    std::array<int, 6> tie{0, 1, 2, 3, 4, 5};
    std::array<float, 6> factor{1, 1, 1, 1, 1, 1};
    auto set = [&](std::initializer_list<int> t, std::array<float, 6> f) {
        int j = 0;
        for (int v : t) tie[j++] = v;
        factor = f;
    };
    constexpr int Z = -1;
    // These catch a mixed term that is half of a diagonal one, as hexagonal axes require.
    bool h1 = t12 == t11 / 2, h2 = t12 == t22 / 2;
    // The cases go from the most equal diagonal terms to none. For a threefold axis along the cell
    // diagonal the sums are 41 for each diagonal term and 15 for each mixed term, so the first
    // pattern holds: one shared diagonal value and one shared mixed value, with codes 11 11 11 41
    // 41 41.
    if (t11 == t22 && t22 == t33) {
        if (t13 == t12 && t23 == t12) {
            if (t12 != 0)
                set({0, 0, 0, 3, 3, 3}, {1, 1, 1, 1, 1, 1});
            else
                set({0, 0, 0, Z, Z, Z}, {1, 1, 1, 1, 1, 1});
        } else if (t13 == t12 && t23 == -t12) {
            set({0, 0, 0, 3, 3, 3}, {1, 1, 1, 1, 1, -1});
        } else if (t13 == -t12 && t23 == -t12) {
            set({0, 0, 0, 3, 3, 3}, {1, 1, 1, 1, -1, -1});
        } else if (t13 == -t12 && t23 == t12) {
            set({0, 0, 0, 3, 3, 3}, {1, 1, 1, 1, -1, 1});
        }
    } else if (t11 == t22) {
        // For a threefold axis along c on hexagonal axes the sums are 46, 46 and 33 with 23 for
        // the first mixed term and 0 for the others. This is the halved case, which must be tested
        // before the free one; the codes are 11 11 31 10.5 0 0.
        if (t12 == 0 && t13 == 0 && t23 == 0)
            set({0, 0, 2, Z, Z, Z}, {1, 1, 1, 1, 1, 1});
        else if (t13 == t23 && t13 != 0)
            set({0, 0, 2, 3, 4, 4}, {1, 1, 1, 1, 1, 1});
        else if (t13 == 0 && t23 == 0 && h1)
            set({0, 0, 2, 0, Z, Z}, {1, 1, 1, 0.5f, 1, 1});
        else if (t13 == 0 && t23 == 0)
            set({0, 0, 2, 3, Z, Z}, {1, 1, 1, 1, 1, 1});
        else if (t13 == -t23)
            set({0, 0, 2, 3, 4, 4}, {1, 1, 1, 1, 1, -1});
    } else if (t11 == t33) {
        if (t12 == t23 && t12 != 0)
            set({0, 1, 0, 3, 4, 3}, {1, 1, 1, 1, 1, 1});
        else if (t12 == 0 && t23 == 0 && t13 == 0)
            set({0, 1, 0, Z, Z, Z}, {1, 1, 1, 1, 1, 1});
        else if (t12 == 0 && t23 == 0)
            set({0, 1, 0, Z, 4, Z}, {1, 1, 1, 1, 1, 1});
        else if (t12 == -t23)
            set({0, 1, 0, 3, 4, 3}, {1, 1, 1, 1, 1, -1});
    } else if (t22 == t33) {
        if (t13 == t12 && t12 != 0)
            set({0, 1, 1, 3, 3, 5}, {1, 1, 1, 1, 1, 1});
        else if (t12 == 0 && t13 == 0 && t23 != 0)
            set({0, 1, 1, Z, Z, 5}, {1, 1, 1, 1, 1, 1});
        else if (t12 == 0 && t13 == 0)
            set({0, 1, 1, Z, Z, Z}, {1, 1, 1, 1, 1, 1});
        else if (t13 == -t12)
            set({0, 1, 1, 3, 3, 5}, {1, 1, 1, 1, -1, 1});
    } else {
        // With three different diagonal terms the zeros decide. For a mirror plane normal to b the
        // second mixed term alone survives, 6 against 0 and 0, and the codes become 11 21 31 0 51
        // 0: the parameter numbers are not closed up where a component is dropped.
        if (t12 == 0 && t13 == 0 && t23 != 0)
            set({0, 1, 2, Z, Z, 5}, {1, 1, 1, 1, 1, 1});
        else if (t12 == 0 && t13 == 0)
            set({0, 1, 2, Z, Z, Z}, {1, 1, 1, 1, 1, 1});
        else if (t13 == 0 && t23 == 0) {
            if (h1)
                set({0, 1, 2, 0, Z, Z}, {1, 1, 1, 0.5f, 1, 1});
            else if (h2)
                set({0, 1, 2, 1, Z, Z}, {1, 1, 1, 0.5f, 1, 1});
            else
                set({0, 1, 2, 3, Z, Z}, {1, 1, 1, 1, 1, 1});
        } else if (t12 == 0 && t23 == 0) {
            set({0, 1, 2, Z, 4, Z}, {1, 1, 1, 1, 1, 1});
        } else if (h1 && t13 == 0) {
            set({0, 1, 2, 0, Z, 5}, {1, 1, 1, 0.5f, 1, 1});
        } else if (h2 && t23 == 0) {
            set({0, 1, 2, 1, 4, Z}, {1, 1, 1, 0.5f, 1, 1});
        } else if (h2 && t23 != 0 && t13 == t23 / 2) {
            set({0, 1, 2, 1, 5, 5}, {1, 1, 1, 0.5f, 0.5f, 1});
        } else if (h1 && t23 == t13 / 2) {
            set({0, 1, 2, 0, 4, 4}, {1, 1, 1, 0.5f, 1, 0.5f});
        }
    }
    // In each pattern a component follows one that follows itself, so the value copied is never
    // changed in this loop and the order of the components does not matter, even where the fifth
    // follows the sixth.
    for (int j = 0; j < 6; ++j) {
        if (tie[j] == Z) {
            beta[j] = 0.0f;
        } else if (tie[j] != j) {
            beta[j] = factor[j] * beta[tie[j]];
        }
    }
    for (int j = 0; j < 6; ++j) {
        // A component that was not to be refined stays so, and one that symmetry fixes at zero
        // loses its code, whatever it was before.
        if (std::fabs(mult[j]) < 0.01f || tie[j] == Z) {
            codes[j] = 0.0f;
            continue;
        }
        float f = factor[j];
        int p = n[tie[j]];
        // The new code joins the number of the leading component with the factor of the pattern,
        // and the sign applies to the whole word: parameter 4 with factor -1 gives -41, parameter
        // 1 with 0.5 gives 10.5. The multiplier that was passed in is not kept.
        codes[j] = std::copysign(10.0f * static_cast<float>(p) + std::fabs(f), f);
    }
}

int get_SHELX_nlatt() {
    trace("get_SHELX_nlatt");
    const auto& g = space_group_state.space_group;
    // SHELX adds an inversion at the origin to a positive LATT: a group whose centre lies
    // off the origin lists all its operators and is given as non-centrosymmetric.
    int sign = g.Centred == 2 ? 1 : -1;
    int magnitude = 1;
    const std::string letters = "PIRFABC";
    if (!g.SPG_lat.empty()) {
        auto p = letters.find(g.SPG_lat[0]);
        if (p != std::string::npos) magnitude = static_cast<int>(p) + 1;
    }
    space_group_state.SHELX_LATT = sign * magnitude;
    return space_group_state.SHELX_LATT;
}

// Adds to the CIF what is known so far. Each block has a flag of its own, so a second call
// replaces the group items but does not repeat the cell, the theta range or the atoms. The routine
// ends early when there is no cell or no atom list.
void write_space_group_info_CIF() {
    // The data block holds each item once: the items of a new group replace those of the last.
    if (space_group_in_CIF_output) {
        drop_CIF_section_items("SPACE_GROUP");
    } else {
        write_CIF_file("UNIT_CELL_INFO");
    }
    write_CIF_file("SPACE_GROUP");
    write_CIF_file("");
    space_group_in_CIF_output = true;
    if (!cell_state.keyword_CELL) return;
    // A volume below 0.1 is taken as not yet calculated, and it is worked out before the cell
    // block below is written.
    if (cell_state.cell_volume < 0.1f) volume_calculation("out");
    // A cell read from a CIF is not written by the cell step (it keeps the texts of its file):
    // without this block the output CIF would hold no cell at all.
    if (!cell_in_CIF_output) {
        write_CIF_file("UNIT_CELL_INFO");
        write_CIF_file("CELL_PARAM_ESD");
        cell_in_CIF_output = true;
    }
    if (!theta_range_in_CIF_output) {
        write_CIF_file("CIF_THMIN,THMAX");
        theta_range_in_CIF_output = true;
    }
    const auto& atoms = atom_list_state.atoms;
    if (atoms.empty()) return;
    // The atoms go to the CIF whatever the screen switch, which only governs the listing: a
    // quiet run would otherwise give a CIF without its structure. Both loops are written, as
    // the listing writes only one of them and sites marked Uani must carry their U(ij).
    if (!atom_sites_in_CIF_output) {
        write_CIF_file("ATOMS_HEADER");
        write_CIF_file("ATOMS_HEADER_LOOP");
        write_CIF_file("ATOM");
        atom_sites_in_CIF_output = true;
    }
    // The loop of anisotropic values is opened only if at least one atom has them, since a loop
    // header without any row is not valid in a CIF.
    if (!atom_aniso_in_CIF_output &&
        std::any_of(atoms.begin(), atoms.end(), [](const atom_record& a) { return a.aniso; })) {
        write_CIF_file("ATOMS_ANISO_HEADER");
        write_CIF_file("ATOMS_ANISO");
        atom_aniso_in_CIF_output = true;
    }
    // The listing is the only step here that depends on the screen switch, and it is made only
    // when a writer has been set.
    if (screen_output && atom_list_writer) atom_list_writer();
}

}  // namespace tavrex
