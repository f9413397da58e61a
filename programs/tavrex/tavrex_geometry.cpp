/*
 * Converts reflection positions between sin(theta)/wavelength, d, d*, Q and the Bragg angles, and
 * multiplies two 3x3 matrices typed by the user. The work is split in two: identification stores
 * the numbers of a keyword line in the matching list of x_space_requests, and the run step later
 * prints a table from that list. Both steps find the list through the same keyword lookup, so they
 * agree on which one is meant. The wavelength comes from beam_state, and the angle columns depend
 * on its WAVE flag.
 */
#include "tavrex/tavrex_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "runtime/format.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_state.h"
#include "tavrex/tavrex_structure_state.h"

namespace tavrex {

namespace {

constexpr float pi = 3.1415927f;
constexpr float four_pi = 12.566371f;
constexpr float degree = pi / 180.0f;

bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

// The list and the code of a conversion keyword; null when the keyword is none of them.
std::vector<float>* x_space_list(const std::string& k, const char*& code) {
    auto& r = x_space_requests;
    // The comma operator sets code first and then returns the list address, so one statement
    // delivers both results. When nothing matches, code keeps the value the caller gave it.
    if (is_one_of(k, {"STL", "STL_HKL", "SINTHETA/WAVE", "SINTHETA/LAMBDA"})) return code = "STL", &r.stl;
    if (is_one_of(k, {"D_HKL", "DHKL"})) return code = "DHKL", &r.dhkl;
    if (is_one_of(k, {"D_STAR", "D_STAR_HKL", "DSTAR", "DSTARHKL", "DSTAR_HKL"})) return code = "DSTAR", &r.dstar;
    if (is_one_of(k, {"Q_HKL", "QHKL"})) return code = "QHKL", &r.qhkl;
    if (is_one_of(k, {"THETA", "TH", "TH_HKL", "THETAHKL", "THETA_HKL"})) return code = "THETA", &r.theta;
    if (is_one_of(k, {"2THETA", "2TH", "2TH_HKL", "2THETA_HKL", "TWO_THETA", "TWO_THETA_HKL"}))
        return code = "2THETA", &r.two_theta;
    return nullptr;
}

// Words holding a slash or a comma, such as 1/2 or 1,5, are refused before any reading. The
// caller's value is written only after a successful read.
bool read_one_real(const std::string& word, float& value) {
    if (word.empty() || word.find_first_of("/,") != std::string::npos) return false;
    float v = 0.0f;
    if (!rt::read_list_from(word, v).ok()) return false;
    value = v;
    return true;
}

// Each value takes 15 characters, so a title such as STL(A-1) with its seven leading blanks ends
// exactly over its column.
std::string fields(std::initializer_list<float> values) {
    std::string row;
    for (float v : values) row += rt::format("(F15.5)", v);
    return row;
}

// Bragg angle (degrees) of a spacing d; 180 when the reflection cannot be reached.
float theta_of_d(float d) {
    // Bragg's law gives x = sin(theta) = wavelength / 2d, and the arctangent of x / sqrt(1 - x*x)
    // is the arcsine of x. With wavelength 1 and d = 1, x is 0.5 and the result is 30 degrees. The
    // strict test also sends x = 1 to the 180 result, which keeps a zero out of the divisor.
    float x = beam_state.wavelength / (2.0f * d);
    if (x * x < 1.0f) return std::atan(x / std::sqrt(1.0f - x * x)) / degree;
    return 180.0f;
}

bool is_matmul(const std::string& k) { return k == "MATMUL"; }

}  // namespace

void X_space_calculation(std::string_view code_in) {
    std::string code = trim_right(code_in);
    const auto& r = x_space_requests;
    const bool wave = beam_state.keyword_WAVE;
    const std::vector<float>* list = nullptr;
    std::string header, short_header;
    if (code == "STL") {
        list = &r.stl;
        // The titles must stay in the order in which the row for this code passes its values to
        // fields() further down.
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
        // The angle codes set no short header: without a wavelength they cannot be converted, and
        // the WAVE test below leaves before any header is printed.
        header = "     Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)";
    } else if (code == "2THETA") {
        list = &r.two_theta;
        header = "    2Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)";
    } else {
        return;
    }
    const bool angle_input = code == "THETA" || code == "2THETA";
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
        // The threshold applies to theta, so a 2theta value is halved first: 0.0015 becomes
        // 0.00075 and is skipped.
        float tested = code == "2THETA" ? value / 2.0f : value;
        // Zero, negative and tiny values are dropped without a message, since the formulas below
        // divide by the value or by a quantity proportional to it.
        if (tested < 0.001f) continue;
        float s = 0, d = 0, dstar = 0, Q = 0;
        if (code == "STL") {
            // The steps run left to right and each uses the one before it. For s = 0.25, d is 2,
            // dstar is 0.5 and Q is 3.14159.
            s = value, d = 1.0f / (2.0f * s), dstar = 1.0f / d, Q = four_pi * s;
        } else if (code == "DHKL") {
            d = value, s = 1.0f / (2.0f * d), Q = four_pi * s, dstar = 1.0f / d;
        } else if (code == "DSTAR") {
            dstar = value, d = 1.0f / dstar, s = 1.0f / (2.0f * d), Q = four_pi * s;
        } else if (code == "QHKL") {
            Q = value, s = Q / four_pi, d = 1.0f / (2.0f * s), dstar = 1.0f / d;
        } else {
            float theta = code == "2THETA" ? value * 0.5f : value;
            // Bragg's law again, this time from the angle. A 2theta of 60 with wavelength 1 gives
            // theta 30, s = 0.5, d = 1, dstar = 1 and Q = 6.28319.
            s = std::sin(theta * degree) / beam_state.wavelength;
            d = 1.0f / (2.0f * s), dstar = 1.0f / d, Q = four_pi * s;
            // The first column repeats the number as given, so a 2THETA row shows 2theta and not
            // the halved angle.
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

void multi_matrix() {
    std::array<std::array<float, 9>, 2> m{};
    for (int n = 0; n < 2; ++n) {
        const std::string number = n == 0 ? "1" : "2";
        // The question is repeated until nine numbers can be read. They go into a fresh v on each
        // try and reach m[n] only when the whole line was accepted.
        for (;;) {
            write_screen_and_log("");
            write_screen_and_log("  > Enter matrix #" + number + " components (m11 m12 m13 ... m33):  ");
            std::string line;
            read_input_line(line);
            if (line.size() > 256) line.resize(256);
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
            // Matrices are stored row by row, element (i,j) at 3*i+j. For p[1] the sum is
            // m[0][0]*m[1][1] + m[0][1]*m[1][4] + m[0][2]*m[1][7]. The product is not commutative,
            // so the order of entry matters.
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

bool identify_geometry_tool(const std::string& keyword, int argument_count) {
    const char* code = nullptr;
    // A known keyword returns true even when its arguments are bad, which stops the caller from
    // offering it to the next keyword family.
    if (auto* list = x_space_list(keyword, code)) {
        if (argument_count == 0) {
            write_argument_warning("0", keyword);
            return true;
        }
        list->clear();
        // The argument array holds 20 words, hence the limit. An unreadable word costs one warning
        // and is skipped: "0.2 abc 0.3" stores two values.
        for (int i = 0; i < std::min(argument_count, 20); ++i) {
            float v = 0.0f;
            if (read_one_real(keyword_input.argument[i], v))
                list->push_back(v);
            else
                write_argument_warning("unknown", keyword);
        }
        return true;
    }
    // MATMUL stores nothing here, because its matrices are asked for in the run step.
    return is_matmul(keyword);
}

bool run_geometry_tool(const std::string& keyword) {
    const char* code = nullptr;
    if (auto* list = x_space_list(keyword, code)) {
        // An empty list, for instance after a line with only unreadable arguments, prints nothing,
        // yet the keyword still counts as handled.
        if (!list->empty()) X_space_calculation(code);
        return true;
    }
    if (is_matmul(keyword)) {
        multi_matrix();
        return true;
    }
    return false;
}

}  // namespace tavrex
