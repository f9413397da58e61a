/*
 * Ties the cell and the codes of its reciprocal metric terms to the Laue class of the phase: the
 * class decides which edges and angles are copied or set, which codes are shared and which are
 * zeroed. Terms with a shared code follow one refined parameter. One switch serves both kinds of
 * call, the numbering one, which returns after it, and the building one, which goes on to the
 * metric. Both work on the global Working_Cell, so it must hold the cell of this phase and pattern
 * beforehand.
 */
#include "control_file/cell_constraints.h"

#include <cmath>
#include <string>

#include "cell/cell_type.h"
#include "state/phase_records.h"

namespace korvane {

namespace {

// Code slots (0-based) of the metric terms A..F among the phase-and-pattern slots.
constexpr int A = 5, B = 6, C = 7, D = 8, E = 9, F = 10;
// Cell buffer entries.
constexpr int a_ = 0, b_ = 1, c_ = 2, alpha_ = 3, beta_ = 4, gamma_ = 5;

void number_code(float& code, int& maximum_lcode) {
    const int n = static_cast<int>(code / 10.0f);
    if (n == 0 && std::fabs(code) >= 0.01f) {
        ++maximum_lcode;
        code = static_cast<float>(10 * maximum_lcode + 1);
    }
}

// The unique axis of a monoclinic setting: the first letter of the setting field,
// after a leading minus sign.
char unique_axis(const std::string& setting) {
    // "-b1" and "b1" both give 'b'. The blank returned for an empty field matches no axis, so the
    // cell is then left as read.
    std::size_t i = 0;
    if (!setting.empty() && setting[0] == '-') i = 1;  // an empty setting has no first character to read
    return i < setting.size() ? setting[i] : ' ';
}

}  // namespace

void Apply_Cell_Constraints(int phase, int pattern, int* maximum_lcode) {
    if (phase < 1 || phase > NPHT || pattern < 1 || pattern > Max_Phase_Patterns) return;
    Phase_Record& rec = Phase_Records[phase - 1];
    auto& code = Phase_Pattern_Parameters[phase - 1][pattern - 1].Code;
    auto& cell = Working_Cell.Cell;

    // Numbered before the switch, so the copies made there for B, C or F carry the same number.
    if (maximum_lcode) number_code(code[A], *maximum_lcode);
    switch (rec.Laue) {
        case 2:
            switch (unique_axis(rec.Space_Group.Info)) {
                case 'b': cell[alpha_] = cell[gamma_] = 90.0f; code[D] = code[F] = 0.0f; break;
                case 'c': cell[alpha_] = cell[beta_] = 90.0f; code[D] = code[E] = 0.0f; break;
                case 'a': cell[beta_] = cell[gamma_] = 90.0f; code[E] = code[F] = 0.0f; break;
                default: break;
            }
            break;
        case 3:
            cell[alpha_] = cell[beta_] = cell[gamma_] = 90.0f;
            code[D] = code[E] = code[F] = 0.0f;
            break;
        case 4:
        case 5:
            cell[b_] = cell[a_];
            cell[alpha_] = cell[beta_] = cell[gamma_] = 90.0f;
            code[B] = code[A];
            code[D] = code[E] = code[F] = 0.0f;
            break;
        case 6:
        case 7:
            cell[b_] = cell[c_] = cell[a_];
            cell[beta_] = cell[gamma_] = cell[alpha_];
            if (maximum_lcode) number_code(code[D], *maximum_lcode);
            code[B] = code[C] = code[A];
            code[E] = code[F] = code[D];
            break;
        case 8: case 9: case 10: case 11: case 12:
            cell[b_] = cell[a_];
            cell[alpha_] = cell[beta_] = 90.0f;
            cell[gamma_] = 120.0f;
            code[B] = code[A];
            code[F] = code[A];  // gamma* = 60 degrees: 2a*b*cos(gamma*) = a*^2
            code[D] = code[E] = 0.0f;
            break;
        case 13:
        case 14:
            cell[b_] = cell[c_] = cell[a_];
            cell[alpha_] = cell[beta_] = cell[gamma_] = 90.0f;
            code[B] = code[C] = code[A];
            code[D] = code[E] = code[F] = 0.0f;
            break;
        default: break;
    }
    if (maximum_lcode) return;

    odx::Cell_Type built;
    odx::Define_Cell({cell[a_], cell[b_], cell[c_]}, {cell[alpha_], cell[beta_], cell[gamma_]}, built, 'A');
    const auto& g = built.GR;
    // The cross terms are doubled so that 1/d^2 is the plain sum A h^2 + B k^2 + C l^2 + D kl + E
    // hl + F hk.
    Working_Cell.Metric = {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
    if (!rec.Cell_Stored) {
        rec.Cell = built;
        rec.Cell_Stored = true;
    }
}

}  // namespace korvane
