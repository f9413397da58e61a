/*
 * Converts between d, d*, sin(theta)/lambda, Q, theta and 2theta, lists these values for the
 * reflections of a cell, finds angles between direct or reciprocal vectors and multiplies two 3x3
 * matrices. Work is split in two steps that share global state: identify_geometry_tool checks the
 * arguments of a keyword line and stores them in the request lists, and run_geometry_tool later
 * reads those lists and starts the matching calculation. The reflection listing needs a cell with
 * a known volume, from which set_reciprocal_metrics fills the reciprocal metrics before
 * calcul_hkl_d_stl_Q may use them. The wavelength adds the theta columns and is required only when
 * the input itself is an angle.
 */
#include "tavrex/atomic_geometry/tavrex_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "math/degree_trigonometry.h"
#include "reflections/reflection_records.h"
#include "runtime/format.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

constexpr float pi = 3.1415927f;
// Q is four_pi times sin(theta)/lambda in both listings.
constexpr float four_pi = 12.566371f;
// Multiplying by this turns degrees into radians; dividing by it turns radians into degrees.
constexpr float degree = pi / 180.0f;

// Compares the whole word and its case, so "STL" does not match a longer keyword that begins with
// it.
bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

// The list and the code of a conversion keyword; null when the keyword is none of them.
std::vector<float>* x_space_list(const std::string& k, const char*& code) {
    // The pointer returned leads into this shared request store, so identify_geometry_tool fills
    // through it the same list that run_geometry_tool tests. The comma in each return first sets
    // the code and then yields the address; when the result is null the code is left as the caller
    // had it.
    auto& r = x_space_requests;
    if (is_one_of(k, {"STL", "STL_HKL", "SINTHETA/WAVE", "SINTHETA/LAMBDA"})) return code = "STL", &r.stl;
    if (is_one_of(k, {"D_HKL", "DHKL"})) return code = "DHKL", &r.dhkl;
    if (is_one_of(k, {"D_STAR", "D_STAR_HKL", "DSTAR", "DSTARHKL", "DSTAR_HKL"})) return code = "DSTAR", &r.dstar;
    if (is_one_of(k, {"Q_HKL", "QHKL"})) return code = "QHKL", &r.qhkl;
    if (is_one_of(k, {"THETA", "TH", "TH_HKL", "THETAHKL", "THETA_HKL"})) return code = "THETA", &r.theta;
    if (is_one_of(k, {"2THETA", "2TH", "2TH_HKL", "2THETA_HKL", "TWO_THETA", "TWO_THETA_HKL"}))
        return code = "2THETA", &r.two_theta;
    return nullptr;
}

// Reads one number and leaves the value untouched on failure. Words holding a slash or a comma are
// refused before the read, so "1/2" or "1,5" is an error and is not taken in part.
bool read_one_real(const std::string& word, float& value) {
    if (word.empty() || word.find_first_of("/,") != std::string::npos) return false;
    float v = 0.0f;
    if (!rt::read_list_from(word, v).ok()) return false;
    value = v;
    return true;
}

// Each value takes 15 characters, the width for which the headings in X_space_calculation are laid
// out.
std::string fields(std::initializer_list<float> values) {
    std::string row;
    for (float v : values) row += rt::format("(F15.5)", v);
    return row;
}

// Bragg angle (degrees) of a spacing d; 180 when the reflection cannot be reached.
float theta_of_d(float d) {
    // x is sin(theta) by Bragg's law, and the arcsine is taken through the arctangent. With
    // wavelength 1.5 and d 1.5, x is 0.5 and atan(0.5 / 0.866) gives 30 degrees. The strict test
    // also keeps x = 1 out, where the square root would be zero; such spacings are listed as 180
    // and, for 2theta, 360.
    float x = beam_state.wavelength / (2.0f * d);
    if (x * x < 1.0f) return std::atan(x / std::sqrt(1.0f - x * x)) / degree;
    return 180.0f;
}

// Both the identify and the run step use this test, so they accept the same spelling.
bool is_matmul(const std::string& k) { return k == "MATMUL"; }

// Indices are real numbers with two decimals because satellite rows add a fractional modulation
// vector to them.
std::string indices(const std::array<float, 3>& h) {
    return rt::format("(1X,F6.2)", h[0]) + rt::format("(1X,F6.2)", h[1]) + rt::format("(1X,F6.2)", h[2]);
}

// Five blanks and ten characters make columns of 15, used for the rows of calcul_dhkl.
std::string value_fields(std::initializer_list<float> values) {
    std::string row;
    for (float v : values) row += "     " + rt::format("(F10.4)", v);
    return row;
}

// These two tests are shared by the identify and run steps; a new spelling added here is therefore
// recognised by both.
bool is_direct_angle(const std::string& k) { return k == "DIR_ANG" || k == "DIRANG" || k == "DIRECT_ANGLE"; }
bool is_reciprocal_angle(const std::string& k) { return k == "REC_ANG" || k == "RECANG" || k == "RECIPROCAL_ANGLE"; }
// Carries the outcome of the last angle keyword from identify_geometry_tool to run_geometry_tool.
// It stays false when the pair was refused because the list is full, and then no angles are
// listed.
bool vector_pair_read = false;

}  // namespace

// Lists lengths and angle for every stored pair, not just the newest one. Lengths come from the
// Cartesian matrix and the dot product from the metric tensor of the same space, so both must
// belong to the current cell. A kind other than "direct" or "reciprocal" ends after a blank line.
void calcul_vector_angle(std::string_view kind_in) {
    std::string kind = trim_right(kind_in);
    if (debug.debug_level_2) write_debug_trace(2, "calcul_vector_angle (" + kind + ")");
    write_screen_and_log("");
    const bool direct = kind == "direct";
    if (!direct && kind != "reciprocal") return;
    write_screen_and_log(direct ? "   >> Calculation of angle between two vectors of the direct space:"
                                : "   >> Calculation of angle between two vectors of the reciprocal space:");
    // The matrices of a cell read without its derived quantities are still zero: every length
    // would be 0. Without any cell they stay zero.
    if (cell_state.keyword_CELL && cell_state.cell_volume < 0.1f) volume_calculation("no_out");
    const auto& c = cell_state;
    const Real33& M = direct ? c.direct_Cartesian_matrix : c.reciprocal_Cartesian_matrix;
    const Real33& G = direct ? c.direct_metric_tensor : c.reciprocal_metric_tensor;
    const std::string unit = direct ? "A" : "A-1";
    const auto& pairs = direct ? vector_angle_requests.direct : vector_angle_requests.reciprocal;
    auto vector_line = [&](const char* title, const std::array<float, 3>& x, float length) {
        write_screen_and_log(title + rt::format("(3F8.4)", x[0], x[1], x[2]) + " Length: " +
                             rt::format("(F8.4)", length) + " " + unit);
    };
    for (const auto& pair : pairs) {
        float lu = 0.0f, lv = 0.0f, s = 0.0f;
        calcul_cart_length(M, pair.u, lu);
        calcul_cart_length(M, pair.v, lv);
        Real3 Gu{};
        matrix_vector_product(G, pair.u, Gu);
        scalar_product(pair.v, Gu, s);
        write_screen_and_log("");
        vector_line(" -> Vector 1: ", pair.u, lu);
        vector_line(" -> Vector 2: ", pair.v, lv);
        if (lu <= 0.0f || lv <= 0.0f) {
            // No direction, no angle.
            write_screen_and_log(" -> Angle between V1 and V2: undefined (vector of zero length)");
            continue;
        }
        // The cosine is v.(G u) divided by both lengths. In a cubic cell of edge 4, u = 1 0 0 and
        // v = 1 1 0 give G u = 16 0 0, a product of 16 and lengths 4 and 5.657, so the cosine is
        // 0.7071 and the angle 45 degrees.
        float angle = odx::Acos_Deg_sp(s / lu / lv);
        write_screen_and_log(" -> Angle between V1 and V2: " + rt::format("(F8.4)", angle) + " degrees");
    }
}

// Fills the shared reciprocal_metrics from the cell parameters and volume. The volume divides the
// three lengths, so it must be calculated first; call this again whenever the cell changes, since
// nothing in calcul_hkl_d_stl_Q refreshes the metrics.
void set_reciprocal_metrics() {
    const auto& p = cell_state.cell_parameters;
    const float V = cell_state.cell_volume;
    auto& m = reciprocal_metrics;
    // For a cubic cell of edge 4 this is 4 * 4 * 1 / 64 = 0.25.
    m.a_star = p[1] * p[2] * odx::Sin_Deg_sp(p[3]) / V;
    m.b_star = p[2] * p[0] * odx::Sin_Deg_sp(p[4]) / V;
    m.c_star = p[0] * p[1] * odx::Sin_Deg_sp(p[5]) / V;
    const float al = p[3] * pi / 180.0f, be = p[4] * pi / 180.0f, ga = p[5] * pi / 180.0f;
    // Cosines of the reciprocal angles follow from the direct ones alone. With alpha = beta = 90
    // and gamma = 120, cos_gamma_star is (0 + 0.5) / 1 = 0.5, which is 60 degrees.
    m.cos_alpha_star = (std::cos(be) * std::cos(ga) - std::cos(al)) / (std::sin(be) * std::sin(ga));
    m.cos_beta_star = (std::cos(ga) * std::cos(al) - std::cos(be)) / (std::sin(ga) * std::sin(al));
    m.cos_gamma_star = (std::cos(al) * std::cos(be) - std::cos(ga)) / (std::sin(al) * std::sin(be));
}

// Works from the squared length S of the reciprocal vector, which is 1/d squared. It relies on
// set_reciprocal_metrics having run, and the indices must not all be zero, as S would then be 0
// and d infinite. With a_star = 0.25 in a cubic cell, 2 0 0 gives S = 0.25, d = 2, stl = 0.25 and
// Q = 3.1416.
void calcul_hkl_d_stl_Q(const std::array<float, 3>& hkl, float& Q, float& d, float& stl) {
    const auto& m = reciprocal_metrics;
    const float h = hkl[0], k = hkl[1], l = hkl[2];
    float S = h * h * m.a_star * m.a_star + k * k * m.b_star * m.b_star + l * l * m.c_star * m.c_star +
              2.0f * (h * k * m.a_star * m.b_star * m.cos_gamma_star + h * l * m.a_star * m.c_star * m.cos_beta_star +
                      k * l * m.b_star * m.c_star * m.cos_alpha_star);
    d = 1.0f / std::sqrt(S);
    stl = 1.0f / (2.0f * d);
    Q = four_pi * stl;
}

// Lists d, stl and Q for each requested reflection and, with a wavelength, theta and 2theta. When
// a modulation vector is given, two satellites follow each reflection.
void calcul_dhkl() {
    if (debug.debug_level_2) write_debug_trace(2, "calcul_dhkl");
    if (!cell_state.keyword_CELL) {
        write_screen_and_log("");
        write_screen_and_log("   CELL parameters have to be known for d_hkl calculation ...");
        write_screen_and_log("");
        return;
    }
    // A volume this small means that the derived quantities of the cell have not been calculated
    // yet; the reciprocal metrics below divide by it.
    if (cell_state.cell_volume < 0.1f) {
        volume_calculation("out");
        if (!cell_state.keyword_CELL) return;  // a bad cell has been reported
    }
    const bool wave = beam_state.keyword_WAVE;
    const bool qvec = star_k_request.keyword_QVEC;
    // Absences are tested only for a group with a nonzero number.
    const bool spgr = space_group_state.keyword_SPGR && space_group_state.space_group.NumSpg != 0;
    write_screen_and_log("");
    write_screen_and_log("    . d_hkl CALCULATIONS");
    write_screen_and_log("      ------------------");
    write_screen_and_log("");
    if (wave) {
        write_screen_and_log("     Wave = " + rt::format("(F10.5)", beam_state.wavelength) + " A");
        write_screen_and_log("");
        write_screen_and_log("        h      k      l               d_hkl(A)   stl_hkl(A-1)     Q_hkl(A-1)   "
                             "theta(deg.)    2theta(deg.)");
    } else {
        write_screen_and_log("        h      k      l               d_hkl(A)   stl_hkl(A-1)     Q_hkl(A-1)");
    }
    write_screen_and_log(" ");
    set_reciprocal_metrics();
    const auto& list = structure_requests.hkl_list;
    const auto& q = star_k_request.qvec;
    const auto& shift = two_theta_shift;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (qvec && i > 0) write_screen_and_log(" ");
        // Row 0 is the reflection itself, row 1 subtracts the modulation vector and row 2 adds it.
        // For 1 0 0 and q = 0 0 0.25 the rows are 1 0 0, 1 0 -0.25 and 1 0 0.25.
        const int rows = qvec ? 3 : 1;
        for (int j = 0; j < rows; ++j) {
            std::array<float, 3> h = list[i];
            const char* mark = " ";
            if (j > 0) {
                float sign = j == 1 ? -1.0f : 1.0f;
                mark = j == 1 ? "-" : "+";
                for (int c = 0; c < 3; ++c) h[c] += sign * q[c];
            }
            // Both forms are five characters long, so the columns line up with or without a
            // satellite mark.
            const std::string lead = qvec ? std::string("    ") + mark : std::string("     ");
            if (spgr && odx::Is_Absent_Real_Reflection(odx::Vec3{h[0], h[1], h[2]}, space_group_state.space_group)) {
                write_screen_and_log("     " + indices(h) + "      <<< not allowed in the current space group!");
                continue;
            }
            // This must come before the call below, which would divide by zero. The skip concerns
            // this row alone: satellites of 0 0 0 have a spacing and are still listed.
            if (h[0] == 0.0f && h[1] == 0.0f && h[2] == 0.0f) {
                // The origin of reciprocal space has no lattice planes.
                write_screen_and_log(lead + indices(h) + "      <<< no d-spacing for the origin of reciprocal space");
                continue;
            }
            float Q = 0, d = 0, stl = 0;
            calcul_hkl_d_stl_Q(h, Q, d, stl);
            std::string row = lead + indices(h) + "     " + value_fields({d, stl, Q});
            if (wave) {
                float x = beam_state.wavelength / (2.0f * d);
                if (x * x < 1.0f) {
                    float two_theta = 2.0f * std::atan(x / std::sqrt(1.0f - x * x)) * 180.0f / pi;
                    // The shift changes just the two angle columns; d, stl and Q stay as
                    // calculated from the cell. Its cosine and sine are taken at the uncorrected
                    // 2theta: for 60 degrees, a zero shift of 0.1 and a cosine coefficient of 0.2,
                    // the result is 60 + 0.1 + 0.2 * 0.5 = 60.2, and theta is listed as 30.1.
                    float corrected = two_theta + shift.zero + shift.cos_coefficient * odx::Cos_Deg_sp(two_theta) +
                                      shift.sin_coefficient * odx::Sin_Deg_sp(two_theta);
                    row += value_fields({corrected / 2.0f, corrected});
                } else {
                    row += qvec ? "     out of angular range !!" : "      out of angular range !!";
                }
            }
            write_screen_and_log(row);
        }
    }
    write_screen_and_log("");
}

// Prints one table for the list chosen by the code, which must be one that x_space_list hands out;
// another code returns without output. The input quantity always stands in the first column, and
// the order of the others changes with it, so a heading and its row must be changed together.
void X_space_calculation(std::string_view code_in) {
    if (debug.debug_level_2) write_debug_trace(2, "X_space_calculation");
    std::string code = trim_right(code_in);
    const auto& r = x_space_requests;
    const bool wave = beam_state.keyword_WAVE;
    const std::vector<float>* list = nullptr;
    std::string header, short_header;
    if (code == "STL") {
        list = &r.stl;
        header = "       STL(A-1)         Q(A-1)           d(A)     dstar(A-1)     theta(deg)   2theta(deg)";
        short_header = "       STL(A-1)         Q(A-1)           d(A)     dstar(A-1)";
    } else if (code == "DHKL") {
        list = &r.dhkl;
        header = "           d(A)     dstar(A-1)       STL(A-1)         Q(A-1)     theta(deg)    2theta(deg)";
        short_header = "           d(A)     dstar(A-1)       STL(A-1)         Q(A-1)";
    } else if (code == "DSTAR") {
        list = &r.dstar;
        header = "        d*(A-1)           d(A)       STL(A-1)         Q(A-1)     theta(deg)    2theta(deg)";
        short_header = "        d*(A-1)           d(A)       STL(A-1)         Q(A-1)";
    } else if (code == "QHKL") {
        list = &r.qhkl;
        header = "         Q(A-1)           d(A)     dstar(A-1)       STL(A-1)     theta(deg)    2theta(deg)";
        short_header = "         Q(A-1)           d(A)     dstar(A-1)       STL(A-1)";
    } else if (code == "THETA") {
        list = &r.theta;
        header = "     Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)";
    } else if (code == "2THETA") {
        list = &r.two_theta;
        header = "    2Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)";
    } else {
        return;
    }
    const bool angle_input = code == "THETA" || code == "2THETA";
    // Without a wavelength an angle cannot be turned into a spacing. This return is also why the
    // two angle tables need no short heading.
    if (angle_input && !wave) {
        write_screen_and_log("");
        write_screen_and_log("  !! WAVE keyword is a mandatory keyword !!");
        write_screen_and_log("");
        return;
    }
    if (code == "STL") write_screen_and_log("");
    write_screen_and_log(angle_input || wave ? header : short_header);
    write_screen_and_log("");
    for (float value : *list) {
        // Values whose tested size is below 0.001, negative ones included, are skipped silently,
        // which keeps zero out of the divisions below. 2THETA is tested as theta: an input of
        // 0.0015 is skipped there but kept under THETA.
        float tested = code == "2THETA" ? value / 2.0f : value;
        if (tested < 0.001f) continue;
        float s = 0, d = 0, dstar = 0, Q = 0;
        // The branches all rest on d = 1/(2s), dstar = 1/d and Q = four_pi * s, evaluated left to
        // right, so each value must be set before the next uses it. A dstar of 0.5 gives d = 2, s
        // = 0.25 and Q = 3.1416.
        if (code == "STL") {
            s = value, d = 1.0f / (2.0f * s), dstar = 1.0f / d, Q = four_pi * s;
        } else if (code == "DHKL") {
            d = value, s = 1.0f / (2.0f * d), Q = four_pi * s, dstar = 1.0f / d;
        } else if (code == "DSTAR") {
            dstar = value, d = 1.0f / dstar, s = 1.0f / (2.0f * d), Q = four_pi * s;
        } else if (code == "QHKL") {
            Q = value, s = Q / four_pi, d = 1.0f / (2.0f * s), dstar = 1.0f / d;
        } else {
            float theta = code == "2THETA" ? value * 0.5f : value;
            s = std::sin(theta * degree) / beam_state.wavelength;
            d = 1.0f / (2.0f * s), dstar = 1.0f / d, Q = four_pi * s;
            // Angle input prints its own row, with Q before s, and skips the theta columns added
            // below for the other codes.
            write_screen_and_log(fields({value, d, dstar, Q, s}));
            continue;
        }
        std::string row = code == "STL"     ? fields({s, Q, d, dstar})
                          : code == "DHKL"  ? fields({d, dstar, s, Q})
                          : code == "DSTAR" ? fields({dstar, d, s, Q})
                                            : fields({Q, d, dstar, s});
        if (wave) {
            float theta = theta_of_d(d);
            row += fields({theta, 2.0f * theta});
        }
        write_screen_and_log(row);
    }
    write_screen_and_log("");
}

// Asks for two matrices, prints them and then their product. The prompt for a matrix is repeated
// until nine numbers can be read from one line, of which the first 256 characters count.
void multi_matrix() {
    if (debug.debug_level_2) write_debug_trace(2, "multi_matrix");
    std::array<std::array<float, 9>, 2> m{};
    for (int n = 0; n < 2; ++n) {
        const std::string number = n == 0 ? "1" : "2";
        for (;;) {
            write_screen_and_log("");
            write_screen_and_log("  > Enter matrix #" + number + " components (m11 m12 m13 ... m33):  ");
            std::string line;
            read_input_line(line);
            if (line.size() > 256) line.resize(256);
            // Reading goes into a fresh array that is copied only after full success, so a line
            // that fails halfway leaves nothing behind in the matrix.
            std::array<float, 9> v{};
            auto& a = v;
            if (rt::read_list_from(line, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]).ok()) {
                m[n] = v;
                break;
            }
            write_screen_and_log("");
            write_screen_and_log("  ... bad input for matrix #" + number + " !!! ");
        }
    }
    std::array<float, 9> p{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            // Matrices are stored row by row, element (i, j) at 3 * i + j. Matrix 1 stands on the
            // left, and swapping the two would in general change the result.
            for (int k = 0; k < 3; ++k) sum += m[0][3 * i + k] * m[1][3 * k + j];
            p[3 * i + j] = sum;
        }
    auto rows = [](const std::array<float, 9>& x) {
        for (int i = 0; i < 3; ++i)
            write_screen_and_log(rt::format("(10X,3F9.4)", x[3 * i], x[3 * i + 1], x[3 * i + 2]));
    };
    write_screen_and_log("");
    write_screen_and_log("  . matrix 1:");
    rows(m[0]);
    write_screen_and_log("");
    write_screen_and_log("  . matrix 2:");
    rows(m[1]);
    write_screen_and_log(" ");
    write_screen_and_log("  . matrix 1 * matrix 2:");
    rows(p);
    write_screen_and_log("");
}

// Returns true when the keyword belongs to this group, even if its arguments were refused with a
// warning; false means the keyword is not handled here. Results are left in the shared request
// lists, and no calculation is started.
bool identify_geometry_tool(const std::string& keyword, int argument_count) {
    const char* code = nullptr;
    if (auto* list = x_space_list(keyword, code)) {
        // This return comes before the list is cleared, so values from an earlier line are kept.
        if (argument_count == 0) {
            // The warning names the first keyword of the family.
            const std::string c = code;
            write_argument_warning("0", c == "DHKL"    ? "D_HKL"
                                        : c == "DSTAR" ? "D_STAR"
                                        : c == "QHKL"  ? "Q_HKL"
                                        : c == "THETA" ? "THETA_HKL"
                                        : c == "2THETA" ? "2THETA_HKL"
                                                        : "STL");
            return true;
        }
        // A new line replaces the earlier values of its family and does not add to them.
        list->clear();
        std::vector<std::string> words;
        if (std::string(code) == "DHKL") {
            // d values are read from the argument text, as many as it holds (up to 100).
            std::string w;
            // The text is cut at the first slash, and the blank appended at the end closes the
            // last word. With "1.5,2.0 /x" the words are 1.5 and 2.0.
            for (char c : keyword_input.argument_line.substr(0, keyword_input.argument_line.find('/')) + " ")
                if (c == ' ' || c == ',') {
                    if (!w.empty()) words.push_back(w);
                    w.clear();
                } else {
                    w += c;
                }
            // Taking the smaller of the sizes means the list can be shortened but never padded
            // with empty words.
            words.resize(std::min<std::size_t>(words.size(), std::min(argument_count, 100)));
        } else {
            // the argument array holds 20 words: more would read past it
            for (int i = 0; i < std::min(argument_count, 20); ++i) words.push_back(keyword_input.argument[i]);
        }
        // A word that is no number gives a warning and is left out, while the readable ones around
        // it are still stored.
        for (const auto& word : words) {
            float v = 0.0f;
            if (read_one_real(word, v))
                list->push_back(v);
            else
                write_argument_warning("unknown", keyword);
        }
        return true;
    }
    if (is_direct_angle(keyword) || is_reciprocal_angle(keyword)) {
        vector_pair_read = false;
        const char* name = is_direct_angle(keyword) ? "DIR_ANG" : "REC_ANG";
        // Six components are read in one read; on a short line that read fails at the end of
        // the words as it does at a word that is no number, so a missing or unreadable one
        // gives "uncorrect" (after the "6" warning of a short line) and zeros from there on;
        // the pair is stored all the same.
        if (argument_count < 6) write_argument_warning("6", name);
        std::array<float, 6> x{};
        // The count is tested first, so an argument that was not given is never read. "1 0 0 1 x
        // 0" stores the vectors 1 0 0 and 1 0 0.
        for (int i = 0; i < 6; ++i)
            if (i >= argument_count || !read_one_real(keyword_input.argument[i], x[i])) {
                for (int j = i; j < 6; ++j) x[j] = 0.0f;
                write_argument_warning("uncorrect", name);
                break;
            }
        auto& pairs = is_direct_angle(keyword) ? vector_angle_requests.direct : vector_angle_requests.reciprocal;
        // In keyboard mode a list holds just the latest pair; otherwise pairs gather and each run
        // lists them all.
        if (keyboard_mode) pairs.clear();
        // The limit applies to the direct and the reciprocal list separately. Returning here
        // leaves vector_pair_read false, so the run step stays silent.
        if (pairs.size() >= 50) {
            write_screen_and_log("");
            write_screen_and_log("  ... Too many vector pairs (50 at most) !");
            write_screen_and_log("");
            return true;
        }
        pairs.push_back({{x[0], x[1], x[2]}, {x[3], x[4], x[5]}});
        vector_pair_read = true;
        return true;
    }
    if (is_one_of(keyword, {"SHIFT_2TH", "SHIFT_2THETA", "2TH_SHIFT", "2THETA_SHIFT"})) {
        if (argument_count == 0) {
            write_argument_warning("0", "SHIFT_2TH");
            return true;
        }
        two_theta_shift.keyword_SHIFT_2TH = true;
        std::array<float, 3> terms{};
        // terms holds 3: a fourth argument would write past it
        for (int i = 0; i < std::min(argument_count, 3); ++i)
            if (!read_one_real(keyword_input.argument[i], terms[i])) {
                write_read_error_line("SHIFT_2TH");
                return true;
            }
        // The shifts are replaced together once every given term has been read, so an unreadable
        // term leaves the earlier three in force. Terms not given become 0: a single argument of
        // 0.05 sets the zero shift and clears both coefficients.
        two_theta_shift = {terms[0], terms[1], terms[2], true};
        write_screen_and_log("");
        write_screen_and_log(rt::format("(A,F10.5)", "  > Shift 2theta (deg):", terms[0]));
        write_screen_and_log(rt::format("(A,F10.5)", "     . cosTheta shift :", terms[1]));
        write_screen_and_log(rt::format("(A,F10.5)", "     . sinTheta shift :", terms[2]));
        return true;
    }
    // Only a flag is set here; run_geometry_tool has no branch for this keyword and returns false
    // for it.
    if (keyword == "GEN_SAT") {
        gen_sat_requested = true;
        return true;
    }
    // MATMUL takes no arguments from the line, since multi_matrix asks for both matrices when it
    // runs.
    return is_matmul(keyword);
}

// Starts the calculation for a keyword whose arguments have been stored. True means the keyword is
// handled here, even when an empty list left nothing to calculate.
bool run_geometry_tool(const std::string& keyword) {
    const char* code = nullptr;
    if (auto* list = x_space_list(keyword, code)) {
        if (!list->empty()) X_space_calculation(code);
        return true;
    }
    if (is_matmul(keyword)) {
        multi_matrix();
        return true;
    }
    if (is_direct_angle(keyword) || is_reciprocal_angle(keyword)) {
        bool direct = is_direct_angle(keyword);
        const auto& pairs = direct ? vector_angle_requests.direct : vector_angle_requests.reciprocal;
        // Both conditions are needed: older pairs may still be in the list when the latest one was
        // refused.
        if (vector_pair_read && !pairs.empty()) calcul_vector_angle(direct ? "direct" : "reciprocal");
        return true;
    }
    // HKL is run here although identify_geometry_tool does not accept it; the reflection list must
    // have been filled before this call.
    if (keyword == "HKL") {
        if (!structure_requests.hkl_list.empty()) calcul_dhkl();
        return true;
    }
    return false;
}

}  // namespace tavrex
