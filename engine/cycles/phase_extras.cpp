// Phase-level quantities updated and listed with the profile slots: amplitudes of
// symmetry modes or TLS terms with their bounds, propagation vectors, the
// phase-dependent shifts and the parameters of the special reflections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "cycles/profile_update.h"
#include "cycles/shift_limits.h"
#include "runtime/format.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/magnetic_kernel.h"

namespace korvane {

namespace {

// Clamps and prints a phase's mode amplitudes, moves its propagation vectors by the solved shifts,
// and prints those vectors, the phase-dependent shifts and the special reflection parameters.
// Phases, patterns, slots and vectors are numbered from one, and the small accessors here turn
// those numbers into indices. Slot listings pair a value of a given phase and pattern with
// SLOT_SHIFT and SLOT_SIGMA, which are indexed by slot alone and so must already hold that phase's
// figures. The vector listings instead read KSHIFT and KSIG, which Update_Propagation_Vectors
// fills, so the update has to come first.
Phase_Record& phase(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)]; }
// Returns a reference into the stored parameters, so assigning through it changes the model; the
// phase index comes before the pattern index, the reverse of the argument order.
float& par(int p, int t, int s) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(p - 1)]
        .Value[static_cast<std::size_t>(s - 1)];
}
float shift_of(int s) { return SLOT_SHIFT[static_cast<std::size_t>(s - 1)]; }
float sigma_of(int s) { return SLOT_SIGMA[static_cast<std::size_t>(s - 1)]; }

// Cuts or blank-fills to exactly n characters, so that a note of 23 characters padded to 50 gains
// 27 blanks.
std::string pad(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, std::min(s.size(), n));
    r.resize(n, ' ');
    return r;
}
// A negative count becomes 0, so loops up to this result simply do nothing.
int vector_count(int t) {
    const Phase_Record& r = phase(t);
    return std::clamp(r.Nvk, 0, static_cast<int>(r.Propagation_Vectors.size()));  // Nvk past the vectors held would read past Propagation_Vectors
}

bool equivalent(int t, int k) { return KEQV(t, k); }

}  // namespace

// Works only in the call for pattern 1, whose slots hold the amplitudes used here, so they are
// clamped and listed once per phase. The clamping happens even when both list flags are off; the
// shift is only printed, not added.
void Update_Mode_Amplitudes(int p, int t, bool list_out, bool list_sum) {
    const Phase_Record& r = phase(t);
    if (p != 1 || r.Furth <= 0) return;
    const int aj = std::abs(r.Jbt);
    if (aj == 4) {
        if (list_out)
            rt::write(7, "(/,/,A,/,A)", " => TLS parameters ==>", "     Name            Value         Shift         Sigma");
        if (list_sum) rt::write(8, "(/,A,/,A)", " => TLS parameters  ==>", "        Name               Value         Sigma");
    } else if (aj == 6) {
        if (list_out)
            rt::write(7, "(/,/,A,/,A)", " => Amplitudes of symmetry modes ==>",
                      "        Name             Value         Shift         Sigma");
        if (list_sum)
            rt::write(8, "(/,A,/,A)", " => Amplitudes of symmetry modes  ==>",
                      "          Name            Value         Sigma");
    }
    // The first extra slots are the nuclear modes and the rest the magnetic ones: with nuclear = 3
    // and Furth = 5, e = 1 to 3 take the nuclear bound, e = 4 and 5 the magnetic one, and the
    // magnetic heading comes before e = 4.
    const int nuclear = N_NUC_MODES(t);
    for (int e = 1; e <= std::min(r.Furth, N_Phase_Slots - Last_Fixed_Slot); ++e) {  // more extra slots than the phase holds would read past the slot table
        const int s = Last_Fixed_Slot + e;
        float& a = par(1, t, s);
        // The value is clamped in place before it is printed, so the listings show the bounded
        // amplitude. std::clamp requires the bound to be non-negative.
        if (e <= nuclear && r.Max_Amplitude_Given)
            a = std::clamp(a, -MAX_AMP_NUC(t), MAX_AMP_NUC(t));
        else if (e > nuclear && r.Max_Magnetic_Amplitude_Given)
            a = std::clamp(a, -MAX_AMP_MAG(t), MAX_AMP_MAG(t));
        if (e == nuclear + 1) {
            const char* text = " => Amplitudes of magnetic symmetry modes ==>";
            if (list_out) rt::write(7, "(/,A,/)", text);
            if (list_sum) rt::write(8, "(/,A,/)", text);
        }
        const std::string name = AMP_NAME(t, e);
        if (list_out) rt::write(7, "(4X,A,3F14.6)", name, a, shift_of(s), sigma_of(s));
        if (list_sum) {
            const float sg = sigma_of(s), aa = std::fabs(a);
            // Marks small amplitudes whose sigma exceeds half their size: a = 0.03 with sigma 0.02
            // gives 1.33 and is marked, with sigma 0.01 it gives 0.67 and is not. The lower limit
            // on aa also keeps the division away from zero.
            const float ratio = aa > 0.0001f && aa < 0.07f && sg > 0.0001f ? 2.0f * sg / aa : 0.0f;
            rt::write(8, "(5X,A,2F14.6,A)", name, a, sg, ratio > 1.0f ? " => Amplitude candidate to be nullified" : "");
        }
    }
    if (list_sum) rt::write(8, "(/,A)", " ");
}

// Shift and sigma of each component of the propagation vectors in the last update,
// [k-1][c-1].
namespace {
// These hold one phase at a time, so a phase must be listed after its own update and before the
// update of the next phase.
std::vector<odx::Vec3> KSHIFT, KSIG;

// The first used pattern to which the phase contributes.
int first_pattern(int t) {
    for (int p = 1; p <= std::clamp(Run_Flags.NPATT, 0, Max_Patterns); ++p)  // NPATT past Max_Patterns would read past Pattern_Records
        if (Pattern_Records[static_cast<std::size_t>(p - 1)].Flag != 0 &&
            phase(t).Pattern[static_cast<std::size_t>(p - 1)].Contribution != 0)
            return p;
    // No pattern has number 0, so a phase without a used pattern keeps its vectors unchanged.
    return 0;
}
}  // namespace

void Update_Propagation_Vectors(int p, int t, int& n_jpout, std::vector<char>& par_stored) {
    Phase_Record& r = phase(t);
    const int nvk = vector_count(t);
    // The vectors belong to the phase, not to a pattern: they move once per cycle, in
    // the call of the first pattern of the phase.
    if (p != first_pattern(t)) return;
    // Sized and zeroed before the loop, so components that are skipped for having no parameter
    // number list a zero shift and sigma.
    KSHIFT.assign(static_cast<std::size_t>(nvk), odx::Vec3{});
    KSIG.assign(static_cast<std::size_t>(nvk), odx::Vec3{});
    for (int k = 1; k <= nvk; ++k) {
        Propagation_Vector& v = r.Propagation_Vectors[static_cast<std::size_t>(k - 1)];
        for (int c = 0; c < 3; ++c) {
            const int n = PVK_CODE(t, k, c + 1);
            if (n <= 0) continue;
            const std::size_t ne = static_cast<std::size_t>(n - 1);
            // The code scales and signs the common shift, letting several components follow one
            // parameter: with R_pr = 0.5, VX = 0.002 and m = -1 the component moves by -0.001.
            const float m = v.Code[static_cast<std::size_t>(c)];
            float& sigma = KSIG[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c)];
            float& shift = KSHIFT[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c)];
            // Diagonal element of a column-major matrix: for n = 3 and n1 = 100 the index is 2 +
            // 100 * 2 = 202.
            sigma = std::sqrt(std::fabs(RJAC[ne + static_cast<std::size_t>(RJAC.n1) * ne]));
            shift = Run_Flags.R_pr * m * VX[ne];
            float& value = v.Value[static_cast<std::size_t>(c)];
            if (Run_Flags.Nre != 0 && n <= NREFPAR)
                Apply_Shift_With_Limits(value, shift, m, n, n_jpout);
            else
                value += shift;
            // Of the components sharing a parameter, the first with a positive code supplies the
            // recorded value; par_stored belongs to the caller, so a parameter already marked
            // there is not overwritten.
            if (m > 0.0f) {
                if (par_stored.size() < static_cast<std::size_t>(n)) par_stored.resize(static_cast<std::size_t>(n), 0);
                if (!par_stored[ne]) {
                    par_stored[ne] = 1;
                    // VALX and SVALX are indexed by the parameter number itself, DVX by the number
                    // less one.
                    VALX[static_cast<std::size_t>(n)] = value;
                    SVALX[static_cast<std::size_t>(n)] = sigma;
                    DVX[ne] = shift;
                }
            }
        }
    }
}

namespace {
const char* vector_note_out(int t, int k) {
    if (std::abs(phase(t).Jbt) == 5) return " ";
    return equivalent(t, k) ? " -> K equivalent to -K " : " -> K non-equivalent to -K (1/2 * Fourier_C)";
}
const char* vector_note_sum(int t, int k) {
    if (std::abs(phase(t).Jbt) == 5) return " ";
    return equivalent(t, k) ? " K equivalent to -K " : "K non-equivalent to -K (1/2 * Fourier_C)";
}
// Gives zeros when the stored arrays are shorter than k, as they are before any update has run.
odx::Vec3 component(const std::vector<odx::Vec3>& a, int k) {
    return static_cast<std::size_t>(k - 1) < a.size() ? a[static_cast<std::size_t>(k - 1)] : odx::Vec3{};
}
}  // namespace

void List_Propagation_Vectors_Out(int /*p*/, int t) {
    const Phase_Record& r = phase(t);
    const int nvk = vector_count(t);
    bool header = false;
    for (int k = 1; k <= nvk; ++k) {
        // When K is equivalent to -K only the first half of the vectors is printed: of four such
        // vectors, 1 and 2 appear. The heading waits for the first printed row, so it never stands
        // alone.
        if (!(k <= nvk / 2 || !equivalent(t, k))) continue;
        if (!header) {
            rt::write(7, "(/,35X,A)", "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
            header = true;
        }
        const odx::Vec3& v = r.Propagation_Vectors[static_cast<std::size_t>(k - 1)].Value;
        const odx::Vec3 d = component(KSHIFT, k), s = component(KSIG, k);
        rt::write(7, "(A,I3,A,3(3F8.4,1X),A)", " => Propagation Vector", k, " [K]=", v[0], d[0], s[0], v[1], d[1], s[1], v[2],
                  d[2], s[2], pad(vector_note_out(t, k), 50));
    }
}

// Unlike the listing on unit 7, this one prints the second half of equivalent vectors too, and it
// repeats each vector on unit 2 when Rpa is positive.
void List_Propagation_Vectors_Sum(int p, int t) {
    const Phase_Record& r = phase(t);
    if (std::abs(r.Pattern[static_cast<std::size_t>(p - 1)].Irf) == 4) return;
    const int nvk = vector_count(t);
    if (r.Nvk == 0) return;
    rt::write(8, "(/,A,/)", " => Propagation vectors [K]:");
    for (int k = 1; k <= nvk; ++k) {
        const odx::Vec3& v = r.Propagation_Vectors[static_cast<std::size_t>(k - 1)].Value;
        const odx::Vec3 s = component(KSIG, k);
        rt::write(8, "(I5,3F10.5,' ->',A,/,5X,3F10.5)", k, v, vector_note_sum(t, k), s);
        if (Run_Flags.Rpa > 0) rt::write(2, "(A,I2,3F10.5,/,A,3F10.5)", "VECK", k, v, "SIGM ", s);
    }
    rt::write(8, "(A)", " ");
}

// The three shifts sit in consecutive slots 95, 96 and 97, in the order of the names.
void List_Phase_Shifts(int p, int t, bool list_out, bool list_sum) {
    if (phase(t).Pattern[static_cast<std::size_t>(p - 1)].Ph_Shift == 0) return;
    const char* names[3] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
    if (list_out) {
        rt::write(7, "(/,/,A)", " =>  Phase-dependent shift parameters ");
        for (int i = 0; i < 3; ++i)
            rt::write(7, "(A,3F14.6)", names[i], par(p, t, 95 + i), shift_of(95 + i), sigma_of(95 + i));
    }
    if (list_sum) {
        rt::write(8, "(/,/,A)", " =>  Phase-dependent shift parameters ");
        for (int i = 0; i < 3; ++i) rt::write(8, "(A,2F14.6)", names[i], par(p, t, 95 + i), sigma_of(95 + i));
    }
}

void List_Special_Reflections(int p, int t) {
    const int n = phase(t).Pattern[static_cast<std::size_t>(p - 1)].Nsp_Ref;
    if (n <= 0) return;
    rt::write(7, "(/,/,A,/,A,A)", " => Parameters of special reflections selected by the user:",
              "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma",
              "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma");
    // Both formats take ten numbers, five value and sigma pairs; Uni = 1 prints the first pair
    // with three decimals instead of five.
    const char* fmt = Pattern_Records[static_cast<std::size_t>(p - 1)].Uni == 1 ? "(3i4,i5,2f12.3,8f12.5)"
                                                                              : "(3i4,i5,10f12.5)";
    int q = 0;  // special reflections of the earlier phases in this pattern
    for (int u = 1; u < t; ++u) q += std::max(0, phase(u).Pattern[static_cast<std::size_t>(p - 1)].Nsp_Ref);
    const int last = LAST_SLOT(t);
    for (int j = 1; j <= n; ++j) {
        const Special_Reflection_Entry e = SPR_TABLE(j, t, p);
        std::vector<float> v;
        for (int i = 1; i <= 5; ++i) {
            // Each reflection takes five slots after the last regular one, behind those of earlier
            // phases: with last = 100, q = 2 and j = 1 they are 111 to 115.
            const int s = last + 5 * (q + j - 1) + i;
            // Stops at the end of the slot table, so the row is printed with fewer numbers.
            if (s > N_Phase_Slots) break;
            v.push_back(par(p, t, s));
            v.push_back(sigma_of(s));
        }
        rt::write(7, fmt, e.h, e.k, e.l, e.nvk, v);
    }
}

}  // namespace korvane
