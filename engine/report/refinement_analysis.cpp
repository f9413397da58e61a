/*
 * Builds a text report judging how well a refinement is determined by the data of one pattern, and
 * how far its standard deviations can be trusted. Analyse_Refinement creates one
 * Refinement_Analysis, passes it through the calculating steps and then the writing steps, and
 * sends the collected lines to their units at the end. Each step reads what earlier ones left in
 * that object: the phase fractions weight the reflection counts, the parameter classes give the
 * divisors of the ratios, and the per-phase ratios give the degrees of freedom. The steps
 * therefore have to run in the order of the calls there. Numbers of patterns, phases, atoms,
 * reflections and points count from 1 and are lowered by one at each table access.
 */
#include "report/refinement_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_file/refinement_codes.h"
#include "cycles/cycle_state.h"
#include "cycles/profile_update.h"
#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "math/degree_trigonometry.h"
#include "math/random_integer_deviates.h"
#include "math/vector_utilities.h"
#include "report/final_state.h"
#include "report/reliability_factors.h"
#include "report/report_lines.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_log.h"

namespace korvane {

namespace {

// A text of exactly n characters.
std::string fixed(std::string s, std::size_t n) {
    // Longer text is cut and shorter text padded, so the numbers printed after a label keep their
    // column: " (Berar-Lelann)" has 15 characters and gets 4 blanks when n is 19.
    s.resize(n, ' ');
    return s;
}

// Half-widths of the neighbour window in units of FWHM, for the levels p=1, 1/2 and 1/4. Index l
// means the same level in E, Enref, R, chi and scor_d, so changing the order here would put values
// under the wrong headings.
constexpr std::array<float, 3> level_width{1.0f, 0.5f, 0.25f};

bool Observed_Patterns_Constant_Step(int n) { return Observed_Patterns[n - 1].Constant_Step != 0; }

// Point index (1-based, clamped) of abscissa x on pattern n.
int point_index(int n, float x, int npts) {
    const Pattern_Record& pr = Pattern_Records[n - 1];
    // With a constant step the index follows from the start and the step; otherwise the abscissa
    // is looked up in this pattern's column of TXV.
    const int i = Observed_Patterns_Constant_Step(n)
                      ? odx::Point_Of_Abscissa(x, pr.Thmin, pr.Step, npts)
                      : odx::Point_Of_Abscissa(std::span<const float>(TXV.column(n - 1)), npts, x);
    return std::clamp(i, 1, std::max(npts, 1));  // a point outside 1..npts would read past the pattern points
}

}  // namespace

// Both ends belong to the range, and a NaN in any argument gives false.
bool In_Range(float x, float lo, float hi) { return lo <= x && x <= hi; }

namespace {
const Pattern_Reliability& reliability(int n) {
    // Stands in for a pattern that has no reliability record, so the accessors below return
    // default values instead of reading past the vector.
    static const Pattern_Reliability none{};
    return n >= 1 && n - 1 < static_cast<int>(Pattern_Reliabilities.size()) ? Pattern_Reliabilities[n - 1] : none;
}
}  // namespace

bool PHASE_UNUSED(int p) { return Phase_Inactive[p - 1]; }
int NREFP(int p, int n) { return NREFL[p - 1][n - 1]; }
int GLB_CODE(int n, int s) { return Pattern_Records[n - 1].Global_Numbers[s - 1]; }
int KVEC_CODE(int p, int v, int c) { return Propagation_Vector_Numbers[p - 1][v - 1][c - 1]; }
int ATOM_CODE(int a, int c) { return Atom_Numbers[a - 1][c - 1]; }
// The profile values and the intensity sums come from Set[0]; the values with Bragg in their name
// come from Set[1].
float Rp_Pattern(int n) { return static_cast<float>(reliability(n).Set[0].Rp); }
float cRp_Pattern(int n) { return static_cast<float>(reliability(n).Set[0].Rp_Net); }
float SumYobs(int n) { return static_cast<float>(reliability(n).Set[0].Sums.SumYobs); }
float SumYnet(int n) { return static_cast<float>(reliability(n).Set[0].Sums.SumYnet); }
float Chi2_Bragg(int n) { return static_cast<float>(reliability(n).Set[1].Chi2); }
float Scor_Pattern(int n) { return static_cast<float>(reliability(n).Scor); }
float SumWRes_Bragg(int n) { return static_cast<float>(reliability(n).Set[1].Sums.Residual); }

namespace {

// One end of the reflection list in several scales: X as listed, s = 1/d, stl = s/2 and Q = 2 pi
// s. All stay zero when no reflection was counted.
struct End_Values {
    float X = 0, s = 0, d = 0, stl = 0, Q = 0;
};

// The analysis of one pattern, filled step by step and then written out.
struct Refinement_Analysis {
    // The members from n to npts have no default and are filled by position in start_analysis, so
    // their order must match the braces there. pr and cp refer to the global records, which must
    // stay in place while the object lives.
    int n, nph, nrefpar;
    const Pattern_Record& pr;
    const Cycle_Pattern_Record& cp;
    int npts;
    float Rp = 0, cRp = 0, SumYobs = 0, SumYnet = 0, Chi2_Bragg = 0, Scor = 0, SumWRes_Bragg = 0;
    bool rpa = false;
    // Phase fractions and weighted R factors.
    std::vector<float> x{}, Hmin{}, Pmin{};
    // Averages of the phase R factors, each weighted by the phase fraction x.
    float RBw = 0.0f, RFw = 0.0f;
    // Residual expected from counting statistics, and the four region sums.
    float ExpRp = 0.0f, ExpcRp = 0.0f;
    // Sums of observed minus calculated over the four quarters of the pattern; a sum far from zero
    // shows where the misfit has one sign.
    std::array<float, 4> region{};
    // Classes and appearances of the refined parameters.
    std::vector<int> klass{}, appear{}, distinct{}, Nint{}, Nprof{}, Nref{};
    // Propagation vector parameters have their own class, 3, but are counted in Np together with
    // the profile parameters of class 2.
    int Ng = 0, Np = 0, Ni = 0;
    // Set when a refined parameter is first found in slot 12 or 13 of a phase; write_advice asks
    // about preferred orientation because of it.
    bool po = false;
    // Reflections counted and their effective numbers.
    int Nind = 0, first = 0, last = 0;
    float Hsum = 0.0f;
    // Effective number of reflections over all phases, per level; Enref holds the same per phase,
    // with neighbours of other phases ignored.
    std::array<float, 3> E{};
    std::vector<std::array<float, 3>> Enref{};
    // Derived values.
    float Hav = 0.0f, steps = 0.0f, optimistic = 0.0f, pessimistic = 0.0f, eclectic = 0.0f;
    End_Values e1{}, e2{};
    std::vector<std::array<float, 3>> R{}, chi{};
    // The listing and the archive records.
    std::vector<std::string> out{}, arch{};

    int irf(int p) const { return Phase_Records[p - 1].Pattern[n - 1].Irf; }
    // Phases with Irf 4 get no fraction in phase_fractions, so they are left out of the per-phase
    // tables as well.
    bool listed(int p) const { return Phase_Records[p - 1].Pattern[n - 1].Contribution != 0 && irf(p) != 4; }
    void add(const std::vector<std::string>& l) { Append_Lines(out, l); }
};

Refinement_Analysis start_analysis(int n, int nph, int nrefpar) {
    Refinement_Analysis A{n, std::clamp(nph, 0, NPHT), nrefpar, Pattern_Records[n - 1], Cycle_Patterns[n - 1],  // nph past NPHT would read past Phase_Records
                          Pattern_Points(n)};
    A.Rp = Rp_Pattern(n);
    A.cRp = cRp_Pattern(n);
    A.SumYobs = SumYobs(n);
    A.SumYnet = SumYnet(n);
    A.Chi2_Bragg = Chi2_Bragg(n);
    A.Scor = Scor_Pattern(n);
    A.SumWRes_Bragg = SumWRes_Bragg(n);
    A.rpa = Run_Flags.Rpa > 0;
    return A;
}

// 1. Phase fractions (iobs_sum becomes them) and weighted R factors.
void phase_fractions(Refinement_Analysis& A, std::span<const float> rbragg, std::span<const float> rf_phase,
                     std::span<float> iobs_sum) {
    const int nph = A.nph;
    auto& x = A.x;
    // One element more than there are phases, so that a phase number is the index directly;
    // element 0 stays unused. The size of x also sets that of the other per-phase vectors.
    x.assign(static_cast<std::size_t>(nph) + 1, 0.0f);
    A.Hmin.assign(x.size(), 0.0f);
    A.Pmin.assign(x.size(), 0.0f);
    // The total must be complete before the first division, hence two passes. Sums of 300 and 100
    // give fractions 0.75 and 0.25, and with R-Bragg values 4 and 8 the weighted average is 0.75*4
    // + 0.25*8 = 5.
    float total = 0.0f;
    for (int p = 1; p <= nph; ++p)
        if (A.irf(p) != 4) total += iobs_sum[p - 1];
    for (int p = 1; p <= nph; ++p) {
        if (A.irf(p) == 4) continue;
        // A starting width meant to be larger than real ones, so the first counted reflection
        // replaces it. Phases skipped above keep 0, and no width is below that.
        A.Hmin[p] = 1000.0f;
        x[p] = iobs_sum[p - 1] / total;
        // The caller's array is overwritten: on return it holds fractions, except for phases with
        // Irf 4, which keep their sums.
        iobs_sum[p - 1] = x[p];
        A.RBw += x[p] * rbragg[p - 1];
        A.RFw += x[p] * rf_phase[p - 1];
    }
}

// 2-3. Residual expected from counting statistics, and the four region sums.
void expected_residual(Refinement_Analysis& A) {
    const int n = A.n, npts = A.npts;
    const Pattern_Record& pr = A.pr;
    // The generator gets the same seed on each call, so the expected residual does not depend on
    // numbers drawn earlier in the run.
    const int seed[1] = {0};
    Set_Random_Seed(seed);
    std::vector<std::array<int, 2>> excluded;
    for (int j = 0; j < std::min(pr.Nex, Max_Excluded_Regions); ++j)  // Nex past Max_Excluded_Regions would read past the region limits
        excluded.push_back({point_index(n, pr.Excluded_Low[j], npts), point_index(n, pr.Excluded_High[j], npts)});
    // Clamped limits would move a region lying wholly outside the pattern onto its edge: with 1000
    // points, limits at 1200 and 1300 would both become 1000 and drop the last point. The list is
    // therefore built again from the unclamped numbers.
    if (Observed_Patterns_Constant_Step(n)) {
        // Region limits as point numbers without clamping to the pattern, as the steps
        // would give them; a limit that is not a number excludes nothing.
        excluded.clear();
        for (int j = 0; j < std::min(pr.Nex, Max_Excluded_Regions); ++j) {  // Nex past Max_Excluded_Regions would read past the region limits
            const int lo = odx::Point_Of_Abscissa(pr.Excluded_Low[j], pr.Thmin, pr.Step, npts);
            const int hi = odx::Point_Of_Abscissa(pr.Excluded_High[j], pr.Thmin, pr.Step, npts);
            if (lo != odx::No_Point && hi != odx::No_Point) excluded.push_back({lo, hi});
        }
    }
    float Sexp = 0.0f;
    auto& region = A.region;
    // Integer division leaves the remainder to the last quarter: 1003 points give Q4 = 250, and
    // the fourth region takes points 751 to 1003.
    const int Q4 = npts / 4;
    for (int i = 1; i <= npts; ++i) {
        const int kr = KR(i - 1, n - 1);
        // KR packs two reflection numbers, first + MaxREFLX * last. Code 0 names no reflection,
        // and such a point counts only when the background is recalculated; the code MaxREFLX
        // itself (first 0, last 1) is left out in either case.
        if (kr == MaxREFLX || (kr == 0 && !A.cp.Bkg_Recalc)) continue;
        bool out = false;
        for (const auto& e : excluded)
            if (e[0] <= i && i <= e[1]) out = true;
        if (out) continue;
        const float y = Y(i - 1, n - 1);
        // r converts the intensity to counts that would have this variance, since y*r = y*y/VAR.
        // With y = 200 and VAR = 50, r is 4 and the mean is 800 counts; a draw of 820 goes back to
        // 205 and adds 5 to the sum.
        float r = y / VAR(i - 1, n - 1);
        // A zero variance has no statistics of its own: counts as unit weight.
        if (r < 1.0e-4f || !std::isfinite(r)) r = 1.0f;
        int m = 0;
        odx::Poisson_Deviate(y * r, m);
        Sexp += std::fabs(y - static_cast<float>(m) / r);
        const float d = y - YC(i - 1, n - 1);
        region[i <= Q4 ? 0 : i <= 2 * Q4 ? 1 : i <= 3 * Q4 ? 2 : 3] += d;
    }
    // Both are percentages of the same sum, over the intensity with and without background. This
    // is why one ratio of observed to expected, printed later, serves for Rp and cRp alike.
    A.ExpRp = 100.0f * Sexp / A.SumYobs;
    A.ExpcRp = 100.0f * Sexp / A.SumYnet;
}

// 4. Class of each refined parameter (1 global, 2 profile, 3 propagation vector, 4
// intensity) by its first place, with the counts of each class.
void classify_parameters(Refinement_Analysis& A) {
    const int n = A.n, nph = A.nph, nrefpar = A.nrefpar;
    auto& klass = A.klass;
    // Class 0 means that no place was found for the number in this pattern or its phases; such a
    // parameter enters none of the counts.
    klass.assign(static_cast<std::size_t>(nrefpar) + 1, 0);
    A.Nint.assign(A.x.size(), 0);
    A.Nprof.assign(A.x.size(), 0);
    A.Nref.assign(A.x.size(), 0);
    auto global_code = [&](int j) {
        for (int s = 1; s <= Max_Global_Parameters; ++s)
            if (GLB_CODE(n, s) == j) return true;
        return false;
    };
    for (int j = 1; j <= nrefpar; ++j) {
        // The global places are tried first, so a parameter used both there and in a phase counts
        // as global.
        if (global_code(j)) {
            klass[j] = 1;
            ++A.Ng;
            continue;
        }
        // The atoms of all phases form one list, and offset is the number held by earlier phases.
        // With 5 and 8 atoms in the first two phases, phase 2 owns atoms 6 to 13. It advances in
        // the loop header, so the continue statements below do not skip it.
        int offset = 0;
        for (int p = 1; p <= nph && klass[j] == 0; offset += Phase_Records[p - 1].Nat, ++p) {
            int s = 0;
            for (int t = 1; t <= N_Phase_Slots && s == 0; ++t)
                if (PAR_CODE(p, t, n) == j) s = t;
            // The order slots, propagation vectors, atoms decides the class when a parameter has
            // several places in a phase. Once klass[j] is set the phase loop ends, so each
            // parameter is counted once and for one phase.
            if (s != 0) {
                // Slots 12 and 13 hold the preferred orientation, which acts on intensities and is
                // therefore counted with the atom parameters.
                if (s == 12 || s == 13) {
                    klass[j] = 4;
                    ++A.Ni;
                    ++A.Nint[p];
                    A.po = true;
                } else {
                    klass[j] = 2;
                    ++A.Np;
                    ++A.Nprof[p];
                }
                continue;
            }
            bool found = false;
            for (int v = 1; v <= Phase_Records[p - 1].Nvk && v <= Max_Propagation_Vectors && !found; ++v)
                for (int c = 1; c <= 3; ++c) found = found || KVEC_CODE(p, v, c) == j;
            if (found) {
                klass[j] = 3;
                ++A.Np;
                ++A.Nprof[p];
                continue;
            }
            for (int a = offset + 1; a <= offset + Phase_Records[p - 1].Nat && a <= NATS && !found; ++a)
                for (int c = 1; c <= N_Atom_Columns; ++c) found = found || ATOM_CODE(a, c) == j;
            if (found) {
                klass[j] = 4;
                ++A.Ni;
                ++A.Nint[p];
            }
        }
    }
}

// 5. Places of each refined parameter, and those of a class other than its own.
void count_appearances(Refinement_Analysis& A) {
    const int n = A.n, nph = A.nph, nrefpar = A.nrefpar;
    A.appear.assign(A.klass.size(), 0);
    A.distinct.assign(A.klass.size(), 0);
    for (int j = 1; j <= nrefpar; ++j) {
        // Called once for each place holding number j, with the class that place would give.
        // Unlike the classification, this search never stops early. A number used in one global
        // slot and one atom column has class 1, appears twice and has one distinct place.
        auto place = [&](int expected) {
            ++A.appear[j];
            if (expected != A.klass[j]) ++A.distinct[j];
        };
        for (int s = 1; s <= Max_Global_Parameters; ++s)
            if (GLB_CODE(n, s) == j) place(1);
        int offset = 0;
        for (int p = 1; p <= nph; offset += Phase_Records[p - 1].Nat, ++p) {
            for (int s = 1; s <= N_Phase_Slots; ++s)
                if (PAR_CODE(p, s, n) == j) place(s == 12 || s == 13 ? 4 : 2);
            for (int v = 1; v <= Phase_Records[p - 1].Nvk && v <= Max_Propagation_Vectors; ++v)
                for (int c = 1; c <= 3; ++c)
                    if (KVEC_CODE(p, v, c) == j) place(3);
            for (int a = offset + 1; a <= offset + Phase_Records[p - 1].Nat && a <= NATS; ++a)
                for (int c = 1; c <= N_Atom_Columns; ++c)
                    if (ATOM_CODE(a, c) == j) place(4);
        }
    }
}

// 6. Reflections counted and their effective numbers.
void effective_reflections(Refinement_Analysis& A) {
    const int n = A.n, nph = A.nph, npts = A.npts;
    const Pattern_Record& pr = A.pr;
    const auto& g = pr.Global_Parameters;
    const float zero = g[0], sycos = g[1], sysin = g[2];
    // The third global parameter has two roles: sysin multiplies a sine when Uni is neither 1 nor
    // 2, while for Uni 1 and 2 the same value is the coefficient q of the term in d.
    const float q = g[2], z0 = Resolution_Records[n - 1].Zero_i;
    const auto& x = A.x;
    int N = 0;
    for (int p = 1; p <= nph; ++p)
        if (!PHASE_UNUSED(p)) N += NREFP(p, n);
    N = std::min(N, REFS.allocated ? REFS.n1 : 0);  // more reflections than REFS holds would read past it
    // Excluded regions are widened by Wdt times the reflection's width only in this combination of
    // flags; otherwise f = 0 and the limits apply as given.
    const float f = (Run_Flags.Dum == 3 && Run_Flags.Cry == 0) ? 1.0f : 0.0f;
    // Position of reflection k with the zero shift and the systematic corrections of its phase.
    // The columns of REFS used in this function are 0 for the width, 1 for the position and 3 for
    // d.
    auto corrected = [&](int k, int p) {
        const float P = REFS(k - 1, 1, n - 1);
        const auto& s = Phase_Pattern_Parameters[std::clamp(p, 1, NPHT) - 1][n - 1].Value;  // a damaged phase number would read past the phase tables
        float S;
        if (pr.Uni == 1) {
            const float d = REFS(k - 1, 3, n - 1);
            S = q * d * d + z0;
        } else if (pr.Uni == 2) {
            const float d = REFS(k - 1, 3, n - 1);
            S = q / (d * d);
        } else {
            const float gg = pr.Job_Ilo ? odx::Cos_Deg_sp(P) : odx::Cos_Deg_sp(0.5f * P);
            S = (sycos + s[95]) * gg + s[94] + (sysin + s[96]) * odx::Sin_Deg_sp(P);
        }
        return P + zero + S;
    };
    auto& E = A.E;
    A.Enref.assign(x.size(), std::array<float, 3>{});
    for (int k = 1; k <= N; ++k) {
        const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(k - 1, n - 1));
        const int p = u.phase;
        const float H = REFS(k - 1, 0, n - 1), P = REFS(k - 1, 1, n - 1);
        const float Pc = corrected(k, p);
        // Only reflections whose vector number is 1 are counted, and the neighbour loop below
        // applies the same test, so the others neither contribute nor dilute.
        if (u.vector != 1) continue;
        const float w = pr.Wdt * f * H;
        bool out = false;
        for (int j = 0; j < std::min(pr.Nex, Max_Excluded_Regions); ++j)  // Nex past Max_Excluded_Regions would read past the region limits
            if (pr.Excluded_Low[j] - w <= Pc && Pc <= pr.Excluded_High[j] + w) out = true;
        if (out) continue;
        ++A.Nind;
        A.Hsum += H;
        // First and last follow the order of the list, not a comparison of positions;
        // derived_values turns these two numbers into the printed ends.
        if (A.first == 0) A.first = k;
        A.last = k;
        // Neighbours are sought only among the reflections that KR names for the point nearest to
        // Pc, which avoids going through the whole list for each k. A code made of first 12 and
        // last 15 gives m from 12 to 15; code 0 gives m2 = 0 and an empty loop.
        const int i = point_index(n, Pc, npts);
        const int kr = npts > 0 ? KR(i - 1, n - 1) : 0;
        const int m1 = std::max(1, kr % MaxREFLX), m2 = std::min({MaxREFLX, (kr / MaxREFLX) % MaxREFLX, N});  // a last index past N would read past the reflections held
        // Keeps the narrowest counted reflection of each phase and its uncorrected position, for
        // the table of sharpest reflections.
        if (p >= 1 && p <= nph && H < A.Hmin[p]) {
            A.Hmin[p] = H;
            A.Pmin[p] = P;
        }
        // Sums of phase fractions within each window: a over neighbours of all phases, b over
        // those of the same phase. The reflection itself is included when its number lies between
        // m1 and m2.
        std::array<float, 3> a{}, b{};
        for (int m = m1; m <= m2; ++m) {
            const Unpacked_Reflection_Code um = Unpack_Reflection_Code(IREFS(m - 1, n - 1));
            if (um.vector != 1) continue;
            const float Pm = corrected(m, um.phase);
            const float xm = um.phase >= 1 && um.phase <= nph ? x[um.phase] : 0.0f;
            for (int l = 0; l < 3; ++l)
                if (In_Range(Pm, Pc - level_width[l] * H, Pc + level_width[l] * H)) {
                    a[l] += xm;
                    if (um.phase == p) b[l] += xm;
                }
        }
        const float xp = p >= 1 && p <= nph ? x[p] : 0.0f;
        for (int l = 0; l < 3; ++l) {
            // The floor of 1 stops an isolated reflection from counting more than its fraction.
            // With x = 0.75 and a window holding itself, another of its phase and one of a phase
            // with fraction 0.25, a = 1.75 and b = 1.5, so it adds 0.43 to E and 0.5 to Enref. A
            // wider window can only add neighbours, so E[0] is the smallest of the three.
            E[l] += xp / std::max(a[l], 1.0f);
            if (p >= 1 && p <= nph) A.Enref[p][l] += xp / std::max(b[l], 1.0f);
        }
        if (p >= 1 && p <= nph) ++A.Nref[p];
    }
}

// 7. Derived values: the mean width in steps, the ends of the list, the ratios.
void derived_values(Refinement_Analysis& A) {
    const int n = A.n, npts = A.npts;
    const Pattern_Record& pr = A.pr;
    // The working constant (TOF = dtt1 d + dtt2 d^2): with a resolution file slot 2 holds only its shift.
    const float dtt1 = pr.Total_Dtt1;
    A.Hav = A.Nind > 0 ? A.Hsum / static_cast<float>(A.Nind) : 0.0f;
    // For a variable step the mean step, (last - first)/(npts - 1), takes the place of the
    // constant one. A mean width of 0.12 with a step of 0.02 gives 6 steps per FWHM.
    if (Observed_Patterns_Constant_Step(n))
        A.steps = A.Hav / pr.Step;
    else if (npts > 1)
        A.steps = A.Hav * static_cast<float>(npts - 1) / (TXV(npts - 1, n - 1) - TXV(0, n - 1));
    auto ends = [&](int k) {
        End_Values e;
        if (k < 1) return e;
        e.X = REFS(k - 1, 1, n - 1);
        // Uni 1 divides the constant by the position and leaves out the quadratic term, Uni 2
        // divides the position by the constant, and the rest use Bragg's law, s = 2
        // sin(theta)/lambda. At 60 degrees and a wavelength of 1.5, s = 0.667, d = 1.5, stl =
        // 0.333 and Q = 4.189.
        e.s = pr.Uni == 1 ? dtt1 / e.X : pr.Uni == 2 ? e.X / dtt1 : 2.0f * odx::Sin_Deg_sp(0.5f * e.X) / pr.Lambda1;
        e.d = 1.0f / e.s;
        e.stl = 0.5f / e.d;
        e.Q = 12.566371f * (0.5f / e.d);
        return e;
    };
    A.e1 = ends(A.first);
    A.e2 = ends(A.last);
    // At least 1, so the ratios stay finite when no intensity parameter is refined; they then
    // equal the effective numbers themselves.
    const float D = static_cast<float>(std::max(A.Ni, 1));
    // The narrowest window finds the fewest neighbours and so gives the highest ratio, hence the
    // optimistic view.
    A.optimistic = A.E[2] / D;
    A.pessimistic = A.E[0] / D;
    A.eclectic = A.E[1] / D;
}

void write_global_indicators(Refinement_Analysis& A) {
    const auto& e1 = A.e1;
    const auto& e2 = A.e2;
    const auto& E = A.E;
    const auto& region = A.region;
    const std::string dash = "       ----------------------------------------------------";
    A.add(Format_Lines("(/,/,A)", dash));
    A.add(Format_Lines("(A,I2,A)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", A.n, "   -"));
    A.add(Format_Lines("(A,/,/)", dash));
    A.add(Format_Lines("(A,/)", " => GLOBAL INDICATORS:"));
    A.add(Format_Lines("(A)", "    The first and last reflections appears at:"));
    A.add(Format_Lines("(A,2F14.3)", "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", e1.X, e2.X));
    A.add(Format_Lines("(A,2F10.4)", "    s (angstroms-1) => ", e1.s, e2.s));
    A.add(Format_Lines("(A,2F10.4)", "    D (angstroms  ) => ", e1.d, e2.d));
    A.add(Format_Lines("(A,2F10.4)", "    sin(theta/lamb) => ", e1.stl, e2.stl));
    A.add(Format_Lines("(A,2F10.4,/)", "    Q (angstroms-1) => ", e1.Q, e2.Q));
    A.add(Format_Lines("(2(A,F8.4))", "    The average FWHM is: ", A.Hav, "  Fwhm(av)/step = ", A.steps));
    A.add(Format_Lines("(/,A,4F11.2,A,/,A,F11.2,/)", " => Sum(Yiobs-Yical): ", region, " <- Four regions",
                       "            Total ->  ", region[0] + region[1] + region[2] + region[3]));
    A.add(Format_Lines("(A,F8.2,A,F8.2)", "  Expected Rp (background uncorrected): ", A.ExpRp, " Observed-> ", A.Rp));
    A.add(Format_Lines("(A,F8.2,A,F8.2)", "  Expected cRp(background   corrected): ", A.ExpcRp, " Observed-> ", A.cRp));
    A.add(Format_Lines("(A,F8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", A.Rp / A.ExpRp));
    A.add(Format_Lines("(A,F8.2)", "  Weighted Average Bragg R-factor: ", A.RBw));
    A.add(Format_Lines("(A,F8.2)", "  Weighted Average      RF-factor: ", A.RFw));
    A.add(Format_Lines("(A,F8.2,/)", "  Reduced Chi-square : ", A.Chi2_Bragg));
    A.add(Format_Lines("(A,I6)", " => Total number of \"independent\" reflections: ", A.Nind));
    A.add(Format_Lines("(A,/,3(A,F6.1,/))", "    Effective number (account for resolution) of reflections: ",
                       "                      at level p=1.00  :", E[0], "                      at level p=0.50  :", E[1],
                       "                      at level p=0.25  :", E[2]));
    A.add(Format_Lines("(A,/,A,/,A,/,/,A,/,/,A,/)", "    A reflection contributes as x/(x+nearest), where \"x\"  ",
                       "    is the fraction of the total area of the current phase and ",
                       "   \"nearest\" is the number of adjacent reflections verifying the formula:",
                       "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ",
                       "   \"nearest\" is weighted by the corresponding \"x(s)\" "));
    A.add(Format_Lines("(3(A,I6,/),A)", " =>             Number of global  refined parameters: ", A.Ng,
                       "                Number of profile refined parameters: ", A.Np,
                       "    Number of intensity-affecting refined parameters: ", A.Ni,
                       "      (Preferred orientation belongs to this class)   "));
    A.add(Format_Lines("(/,A,3(/,A,F6.1))",
                       " => (Effective Number of reflections)/(Number of intensity parameters)= refni",
                       "      Ratio ( Optimistic view,p=0.25): ", A.optimistic, "      Ratio (Pessimistic view,p=1.00): ",
                       A.pessimistic, "      Ratio (   Eclectic view,p=0.50): ", A.eclectic));
    // The archive records repeat the main numbers in short tagged lines. SOLV follows the level
    // order p=1, 1/2, 1/4, which differs from the order of the ratios in the listing.
    if (A.rpa) {
        Append_Lines(A.arch, Format_Lines("(A,2F8.3)", "EXRP ", A.ExpRp, A.Rp / A.ExpRp));
        Append_Lines(A.arch, Format_Lines("(A,I5,3F8.2)", "REFL ", A.Nind, E[0], E[1], E[2]));
        Append_Lines(A.arch, Format_Lines("(A,3I5)", "REFP ", A.Ng, A.Np, A.Ni));
        Append_Lines(A.arch, Format_Lines("(A,3F8.2)", "SOLV ", A.pessimistic, A.eclectic, A.optimistic));
    }
}

// 8-12. Phase-dependent indicators.
void write_phase_indicators(Refinement_Analysis& A) {
    const int n = A.n, nph = A.nph;
    const Pattern_Record& pr = A.pr;
    const float dtt1 = pr.Total_Dtt1;
    A.add(Format_Lines("(/,A,/)", " => PHASE DEPENDENT INDICATORS:"));
    A.add(Format_Lines("(A)", " => Positions and FWHM of the sharpest reflection"));
    A.add(Format_Lines("(/,A,/)", "     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)"));
    for (int p = 1; p <= nph; ++p) {
        if (!A.listed(p)) continue;
        const float Pm = A.Pmin[p], Hm = A.Hmin[p];
        float Qv = 0.0f, DQ = 0.0f, Dd = 0.0f;
        if (pr.Uni == 0) {
            Qv = 12.566371f * odx::Sin_Deg_sp(0.5f * Pm) / pr.Lambda1;
            // The derivative of Q = 4 pi sin(theta)/lambda with respect to 2theta in degrees; the
            // constant is 4 pi * (pi/180)/2. For Pm = 60, Hm = 0.1 and a wavelength of 1.5, DQ =
            // 0.00633 and Dd = 0.151 percent.
            DQ = 0.1096622f * Hm * odx::Cos_Deg_sp(0.5f * Pm) / pr.Lambda1;
            Dd = 100.0f * DQ / Qv;
        } else if (pr.Uni == 1 || pr.Uni == 2) {
            // Here Q is proportional to the position or to its inverse, so the relative width of
            // the peak is also that of Q and of d.
            Qv = pr.Uni == 1 ? 6.2831853f * dtt1 / Pm : 6.2831853f * Pm / dtt1;
            Dd = 100.0f * Hm / Pm;
            DQ = Hm * Qv / Pm;
        }
        // A shell of thickness dQ holds V*Q*Q*dQ/(2 pi^2) reciprocal lattice points. Dividing by
        // Nsym and setting the number to one gives the mean spacing, 19.739208 being 2 pi^2. With
        // V = 500, Q = 4 and Nsym = 8 it is 0.0197.
        const float delta =
            static_cast<float>(Phase_Records[p - 1].Nsym) * 19.739208f / (CELL_VOLUME[p - 1][n - 1][0] * Qv * Qv);
        A.add(Format_Lines("(I8,2X,F9.2,F9.4,F9.4,2F9.5,F7.3)", p, Pm, Hm, Qv, DQ, delta, Dd));
    }
    A.add(Format_Lines("(/,A,/,A,/)", "   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
                       " Delta is the expected step between consecutive reflections at Q"));
    A.add(Format_Lines("(A)", " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)"));
    A.add(Format_Lines("(A)", "                                         R:p=1  R:p=1/2  R:p=1/4"));
    A.R.assign(A.x.size(), std::array<float, 3>{});
    for (int p = 1; p <= nph; ++p) {
        if (!A.listed(p)) continue;
        A.add(Format_Lines("(1X,I5,F8.2,3I8,3F8.2)", p, 100.0f * A.x[p], A.Nint[p], A.Nprof[p], A.Nref[p], A.Enref[p]));
        // These ratios are used again in write_standard_deviations, which therefore has to run
        // after this function.
        for (int l = 0; l < 3; ++l) A.R[p][l] = A.Enref[p][l] / static_cast<float>(std::max(A.Nint[p], 1));
        A.add(Format_Lines("(38X,3F8.2)", A.R[p]));
    }
    A.add(Format_Lines("(7(A,/))", "  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
                       " Nintdp: Number of intensity-affecting refined parameters",
                       " Nprofp: Number of profile refined parameters",
                       "   Nref: Number \"independent\" contributing reflections",
                       "  Enref: Effective Number of reflections for each p-value",
                       "R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" "));
}

// 13-18. Standard deviations.
void write_standard_deviations(Refinement_Analysis& A, std::span<const float> chi2_int) {
    const int nph = A.nph;
    const float Chi2_Bragg = A.Chi2_Bragg;
    A.add(Format_Lines("(/,A,/)", " => ANALYSIS OF STANDARD DEVIATIONS"));
    auto& chi = A.chi;
    chi.assign(A.x.size(), std::array<float, 3>{});
    for (int p = 1; p <= nph; ++p) {
        if (!A.listed(p)) continue;
        const int ni = A.Nint[p];
        std::array<float, 3> dof{};
        for (int l = 0; l < 3; ++l) {
            // Multiplying the ratio by its divisor restores Enref, so this is effective
            // reflections minus intensity parameters, at least 1. With Enref = 40 and 12
            // parameters it gives 28; with Enref = 10 it gives 1 instead of -2.
            dof[l] = std::max(1.0f, A.R[p][l] * static_cast<float>(std::max(ni, 1)) - static_cast<float>(ni));
            chi[p][l] = chi2_int[p - 1] / dof[l];
        }
        A.add(Format_Lines("(A,I2,A,3F8.2)", "    Phase: ", p, " Degrees of freedom for p=1, 1/2, 1/4: ", dof));
        A.add(Format_Lines("(A,A,3F8.2)", "             ", " Chi2 based on integrated intensities: ", chi[p]));
    }
    // The weighted residual less the points, plus the global and profile parameters, cut to a
    // whole number. With Ng = 2, Np = 8, 2010 points and a residual of 5000.7, M = 3000; E = 80
    // and Ni = 20 then give 1 + 3000/60 = 51.
    const int M = static_cast<int>(static_cast<float>(A.Ng + A.Np - A.cp.NPTS_Bragg) + A.SumWRes_Bragg);
    std::array<float, 3> scor_d{};
    for (int l = 0; l < 3; ++l) scor_d[l] = std::fabs(1.0f + static_cast<float>(M) / (A.E[l] - static_cast<float>(A.Ni)));
    A.add(Format_Lines("(A,A,3F8.2)", "             ", fixed("  SCOR (Berar, degrees of freedom)    :", 39), scor_d));
    A.add(Format_Lines("(/,A,/,A,/,A,/,A)", " => Standard deviations concern the PRECISION of parameters and",
                       "    represent ACCURACY only if there is no systematic errors",
                       "    A better estimate of the accuracy of structural parameters",
                       "    is obtained multiplying sigmas by the parameter SCOR"));
    A.add(Format_Lines("(A,F8.4,A)", " -> SCOR = ", A.Scor, fixed(" (Berar-Lelann)", 19)));
    // The square root of the number of steps in the mean width, so 6 steps per FWHM give 2.4495.
    A.add(Format_Lines("(A,F8.4,A)", " -> SCOR = ", std::sqrt(A.steps), fixed(" (Berar, FWHM/step)", 19)));
    if (A.rpa) Append_Lines(A.arch, Format_Lines("(A,F10.4)", "SCOR ", A.Scor));
    A.add(Format_Lines("(A)", fixed(" => Modified Berar formula for each phase:", 43)));
    for (int p = 1; p <= nph; ++p) {
        if (!A.listed(p)) continue;
        std::array<float, 3> s{};
        for (int l = 0; l < 3; ++l) s[l] = std::sqrt(chi[p][l] / Chi2_Bragg);
        A.add(Format_Lines("(A,3F8.4)", "    SCOR(p=1,1/2,1/4) = ", s));
        // The phase number directly follows the tag here, which tells these records from the
        // pattern record, where a blank follows it.
        if (A.rpa) Append_Lines(A.arch, Format_Lines("(A,I1,2X,3F8.2)", "SCOR", p, s));
    }
    std::array<float, 3> se{};
    for (int l = 0; l < 3; ++l) se[l] = std::sqrt(scor_d[l] / Chi2_Bragg);
    A.add(Format_Lines("(A,3F8.4)", "    SCOR(expected Si) = ", se));
    A.add(Format_Lines("(A,/,A)", fixed(" => Do not trust too much the Berar-type SCOR(Si)", 49),
                       "            These indicators are under test...."));
}

// 19. Shared parameters; returns the number of those shared by places of distinct kinds.
int write_shared_parameters(Refinement_Analysis& A) {
    A.add(Format_Lines("(/,A,/)", " => ANALYSIS OF CORRELATED PARAMETERS "));
    int shared = 0, warned = 0;
    // A parameter with places of distinct kinds also has more than one place, so the warnings
    // further down concern a subset of those listed here.
    for (int j = 1; j <= A.nrefpar; ++j)
        if (A.appear[j] > 1) {
            A.add(Format_Lines("(A,I4,A,I4,A)", "  -> The parameter: ", j, " appears", A.appear[j], " times"));
            ++shared;
        }
    A.add(Format_Lines("(A,I4,/)", "  -> The number of correlated parameters is :", shared));
    for (int j = 1; j <= A.nrefpar; ++j)
        if (A.distinct[j] > 0) {
            A.add(Format_Lines("(A,I4,A)", " => WARNING!!!  Parameter: ", j, " -> correlation of distinct kind"));
            ++warned;
        }
    return warned;
}

// 20-24. Advice.
void write_advice(Refinement_Analysis& A, int warned) {
    // One parameter shared between distinct kinds is enough to reach the limit of 4 for the call
    // to check, and it also suppresses the closing verdicts, which need a count below 2 or below
    // 1.
    int count = 4 * warned;
    const float c = A.Chi2_Bragg, RB = A.RBw;
    if (c < 0.9f) {
        A.add(Format_Lines("(A,/,A,/,A,/,A)", " => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
                           "  of the data are not correct and/or you are using an excessive", "  number of parameters"));
        ++count;
    }
    if (A.po && std::abs(A.pr.Job) == 1) {
        A.add(Format_Lines("(A,/,A)", " => WARNING!:", "  Are you really dealing with a preferred orientation problem?"));
        ++count;
    }
    // Codes for the closing verdict: e when the weighted R-Bragg is below 8, a when it is 8 or
    // more. Both stay 0 when the reduced chi-square is above 10, so no verdict follows the
    // warnings of those branches.
    int e = 0, a = 0;
    if (c > 10.0f && RB < 8.0f) {
        A.add(Format_Lines("(A,/,A,/,A)", " => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
                           "  the residuals are dominated by systematic errors in profile."));
        if (RB > 5.0f) A.add(Format_Lines("(A)", "  Try to improve the peak shape model!"));
    } else if (c > 10.0f) {
        A.add(Format_Lines("(A,/,A,/,A)", " => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
                           "  the model should be improved  "));
        ++count;
    } else if (RB < 5.0f) {
        // Values above 10 were handled before, so 5 stands for a chi-square above 3 and up to 10.
        e = c < 3.0f ? 10 : c > 3.0f ? 5 : 1;
    } else if (RB < 8.0f) {
        e = 1;
    } else if (RB < 15.0f) {
        a = c < 3.0f ? 5 : 1;
    } else {
        a = 1;
    }
    if (A.eclectic < 4.0f) {
        A.add(Format_Lines("(A,/,A,/,A)", " => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
                           "  your intensity-affecting parameters could be rather inaccurate !"));
        ++count;
    }
    if (count >= 4) A.add(Format_Lines("(A)", " => Please, check carefully what are you doing!"));
    if (count < 2 && e == 1) A.add(Format_Lines("(A)", " => Your refinement could still be improved!"));
    if (count < 2 && e == 5) A.add(Format_Lines("(A)", " => Your refinement seems to be rather good!"));
    // The best verdict tolerates no warning at all, the others one. With chi-square 2 and R-Bragg
    // 4, e is 10; if the eclectic ratio is below 4 the count becomes 1 and no verdict is printed.
    if (count < 1 && e == 10) A.add(Format_Lines("(A)", " => Your refinement seems to be very good!"));
    if (count < 2 && a == 1)
        A.add(Format_Lines("(A,/,A)", " => Your Chi-square is NOT HIGH but the model could be improved",
                           "    if the statistic is good enough!"));
    if (count < 2 && a == 5)
        A.add(Format_Lines("(A,/,A)", " => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
                           "    a bad structural model and/or a rather poor statistic"));
}

}  // namespace

void Analyse_Refinement(int n, int nph, int nrefpar, std::span<const float> chi2_int, std::span<const float> rbragg,
                        std::span<const float> rf_phase, std::span<float> iobs_sum) {
    Refinement_Analysis A = start_analysis(n, nph, nrefpar);
    phase_fractions(A, rbragg, rf_phase, iobs_sum);
    expected_residual(A);
    classify_parameters(A);
    count_appearances(A);
    effective_reflections(A);
    derived_values(A);
    write_global_indicators(A);
    write_phase_indicators(A);
    write_standard_deviations(A, chi2_int);
    // The inner call runs first, so the section on shared parameters comes before the advice in
    // the listing and its warning count is known when the advice starts.
    write_advice(A, write_shared_parameters(A));
    // All lines have been collected in memory until here, so the steps can fill the listing and
    // the archive side by side; each is then written in one go.
    Write_Lines(Analysis_Unit, A.out);
    if (A.rpa) Write_Lines(Analysis_Archive_Unit, A.arch);
}

}  // namespace korvane
