/*
 * Writes, for the profile-matching phases of a pattern, the points nearest to the reflection
 * positions together with the contribution of each overlapping reflection there. A first pass
 * numbers the reflections of each such phase and collects the points; a second pass goes through
 * these points, evaluates the peak shape of each reflection listed for them in KR, and writes the
 * sums and the single contributions. Both passes depend on the reflection arrays left by the
 * calculation of the pattern, and the second describes only the last profile-matching phase found.
 */
#include "report/spr_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "math/degree_trigonometry.h"
#include "math/profiles/tof_peak_shapes.h"
#include "math/vector_utilities.h"
#include "profiles/peak_shapes.h"
#include "report/final_state.h"
#include "report/report_lines.h"
#include "runtime/channels.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "report/setup_run_header.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// r is a 0-based row and p a 0-based column; only the row is checked. A row outside the array
// reads as zero, which the callers use for missing data.
template <class T>
T at(const Dyn_Array<T>& a, int r, int p) {
    return a.allocated && r >= 0 && r < a.n1 ? a(r, p) : T{};  // a row past the array, or none allocated, would read past it
}
// Columns as used below: 0 width, 1 position, 2 an intensity factor, 3 d, 4 and 5 the alpha and
// beta of time-of-flight peaks.
float refs(int r, int c, int p) { return REFS.allocated && r >= 0 && r < REFS.n1 ? REFS(r, c, p) : 0.0f; }  // a row past REFS, or none allocated, would read past it

}  // namespace

// A file that cannot be opened is logged and gives false; the run is not stopped here.
bool Write_Spr_File(int n, int npts) {
    const Pattern_Record& pr = Pattern_Records[n - 1];
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // Nph past NPHT would read past Phase_Records
    // The extension is added only to a name without any dot.
    std::string name = ftext::trimmed(pr.Spr_File_Name);
    if (name.find('.') == std::string::npos) name += ".spr";
    int u = -1;
    odx::Find_Free_Unit(u);
    if (u < 1 || !rt::open_write(u, name, rt::Replace::at_close).ok()) {
        Write_Message(ftext::cat({" => Error opening file: ", name}));
        return false;
    }
    npts = std::min(npts, Pattern_Points(n));  // more points than the pattern holds would read past its columns
    int N = 0;
    for (int p = 1; p <= nph; ++p) N += NREFL[p - 1][n - 1];
    // Counts beyond the rows of the reflection list would be read past its end.
    N = std::min(N, REFS.allocated ? REFS.n1 : 0);
    const auto& g = pr.Global_Parameters;
    // The third global parameter has two roles: the sine coefficient of the angular correction
    // (sysin) and the d squared coefficient of time-of-flight positions (q).
    const float zero = g[0], sycos = g[1], sysin = g[2], q = g[2];
    const float z0 = Resolution_Records[n - 1].Zero_i;
    // Kappa of the moderator profile: the phase's value plus the resolution file's.
    const float kappa_i = Resolution_Records[n - 1].Beta1_i;
    const bool constant = Observed_Patterns[n - 1].Constant_Step != 0;
    const std::span<const float> x_all =
        TXV.allocated ? std::span<const float>(TXV.column(n - 1)).first(static_cast<std::size_t>(std::max(npts, 0)))
                      : std::span<const float>();

    // Running numbers of the reflections of the profile-matching phases and the points
    // under them.
    std::vector<int> R(static_cast<std::size_t>(N) + 1, 0);
    std::vector<int> list;
    int pstar = 0;
    // Position of reflection k (1-based) on the scale of the observed points. For Uni 1 the shift
    // is zero + z0 + q d^2, except for profile 10, whose position is returned unchanged. Otherwise
    // it is the zero plus cosine and sine terms, each with a part from the phase: zero = 0.02,
    // sycos = 0.01 and the rest 0 move P = 60 to 60 + 0.02 + 0.01 cos 30 = 60.0287.
    auto corrected = [&](int k, int p) {
        const float P = refs(k - 1, 1, n - 1);
        const auto& s = Phase_Pattern_Parameters[p - 1][n - 1].Value;
        if (pr.Uni == 1) {
            if (Phase_Records[p - 1].Pattern[n - 1].Npr == 10) return P;
            const float d = refs(k - 1, 3, n - 1);
            return zero + P + z0 + q * d * d;
        }
        const float gg = pr.Job_Ilo ? odx::Cos_Deg_sp(P) : odx::Cos_Deg_sp(0.5f * P);
        return zero + P + s[94] + (sycos + s[95]) * gg + (sysin + s[96]) * odx::Sin_Deg_sp(P);
    };
    for (int p = 1; p <= nph; ++p) {
        if (Phase_Records[p - 1].Jbt != 2) continue;
        pstar = p;
        int r = 0;
        for (int k = 1; k <= N; ++k) {
            const Unpacked_Reflection_Code c = Unpack_Reflection_Code(at(IREFS, k - 1, n - 1));
            if (c.phase != p || c.vector != 1) continue;
            // Numbered before the range tests, so reflections outside the range or in an excluded
            // region still count.
            R[static_cast<std::size_t>(k)] = ++r;
            const float Pc = corrected(k, p);
            if (Pc > pr.Thmax || In_Excluded_Region(n, Pc)) continue;
            const int i = constant ? odx::Point_Of_Abscissa(Pc, pr.Thmin, pr.Step, npts)
                                   : odx::Point_Of_Abscissa(x_all, npts, Pc);
            if (i < 1 || i > npts) continue;  // outside the pattern, or not a number
            bool add = true;
            // Drops a point already listed: with 10 and 14 in the list, 14 is found and skipped,
            // while for 17 the search stops at the smaller 14 and the point is added.
            for (int j = static_cast<int>(list.size()) - 1; j >= 0; --j) {
                if (list[static_cast<std::size_t>(j)] == i) {
                    add = false;
                    break;
                }
                if (list[static_cast<std::size_t>(j)] < i) break;
            }
            if (add) list.push_back(i);
        }
    }

    const int L = static_cast<int>(list.size());
    // The last point of the list is not written, so a list of fewer than two points gives none.
    const int npoi = L >= 2 ? L - 1 : 0;
    // Taken from the last point that will be written: the second packed field of its KR entry, the
    // number of its last reflection.
    const int neff = L >= 2 ? (at(KR, list[static_cast<std::size_t>(L - 2)] - 1, n - 1) / MaxREFLX) % MaxREFLX : 0;
    rt::write_record(u, "! Npoi  Neff x-unit");
    rt::write(u, "(3I6)", npoi, neff, pr.Uni);
    if (pr.Uni == 0 || pr.Uni == 1) {
        rt::write(u, "(A,A)", "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ",
                  pr.Uni == 0 ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2");
        rt::write_record(u, "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
        const Background_Pattern bp = Pattern_Background(n);
        const int npr = pstar > 0 ? Phase_Records[pstar - 1].Pattern[n - 1].Npr : 0;
        // Without a profile-matching phase pstar is 0; phase 1 then only keeps the index valid, as
        // the list is empty and the loop below does not run.
        const auto& s = Phase_Pattern_Parameters[std::max(pstar, 1) - 1][n - 1].Value;
        int nref1 = 0;
        std::vector<float> w;
        for (int j = 1; j <= npoi; ++j) {
            const int i = list[static_cast<std::size_t>(j - 1)];
            const float b = Background_At_Point(bp, i);
            // Net observed intensity, cut at zero where the background exceeds the count.
            const float yn = std::max(0.0f, Y(i - 1, n - 1) - b);
            const float s2 = VAR(i - 1, n - 1);
            const int kr = KR(i - 1, n - 1);
            // KR packs two reflection numbers as first + MaxREFLX x last. If MaxREFLX were 1000,
            // 12007 would mean reflections 7 to 12.
            const int first = kr % MaxREFLX, last = std::min((kr / MaxREFLX) % MaxREFLX, N);  // a last index past N would read past the reflections held
            const float x = TXV(i - 1, n - 1);
            w.clear();
            float yc = 0.0f;
            // A first number of 0 means that no reflection reaches the point, hence the test on
            // first in the loop condition.
            for (int k = std::max(first, 1); first > 0 && k <= last; ++k) {
                const Unpacked_Reflection_Code c = Unpack_Reflection_Code(at(IREFS, k - 1, n - 1));
                if (c.phase != pstar || (pr.Uni == 0 && c.vector != 1)) continue;
                if (static_cast<int>(w.size()) >= MaxOVERL) break;
                if (w.empty()) nref1 = R[static_cast<std::size_t>(k)];
                const float H = refs(k - 1, 0, n - 1), P = refs(k - 1, 1, n - 1);
                const float L3 = refs(k - 1, 2, n - 1), d = refs(k - 1, 3, n - 1);
                const float corr = at(CORR, k - 1, n - 1), gam = at(GAM, k - 1, n - 1);
                float wk = 0.0f;
                if (pr.Uni == 0) {
                    const float Pc = corrected(k, pstar);
                    Profile_State st;
                    // Only the profile value is wanted at this stage; the position, width and
                    // shape are set anew for each reflection.
                    st.Want_Derivs = false;
                    st.Numerical = Run_Numerical_Profile();
                    st.Current_Phase = pstar;
                    st.X_Point = x;
                    st.Fwhm = H;
                    st.Fwhm_Right = H;
                    st.Peak_Pos = Pc;
                    st.Delta = x - Pc;
                    st.Asym_On = P <= pr.AsyLim;
                    st.Shape_Value = gam;
                    st.SL_Eff = at(SL_I, k - 1, n - 1) + s[40];
                    st.DL_Eff = at(DL_I, k - 1, n - 1) + s[41];
                    // The Pearson VII constants follow the exponent: without them the
                    // peak would take those of whatever reflection last set them.
                    if (npr == Npr_Pearson_VII) Pearson_VII_Value(st);
                    float F = 1.0f;
                    if (st.Asym_On) {
                        // t is the tangent of half the position, so the first pair of coefficients
                        // is divided by tan(P/2) and the second by tan(P). At P = 60 the divisors
                        // are 0.577 and 1.732.
                        const float t = odx::Sin_Deg_sp(0.5f * P) / odx::Cos_Deg_sp(0.5f * P);
                        const float th = std::atan(t);
                        float Fa = 0.0f, Fb = 0.0f;
                        Asymmetry_Functions((x - Pc) / H, Fa, Fb);
                        F = 1.0f - (s[13] * Fa + s[34] * Fb) / t - (s[35] * Fa + s[36] * Fb) / std::tan(2.0f * th);
                        // Keeps a strongly asymmetric peak from giving a zero or negative
                        // contribution.
                        if (F <= 0.0f) F = 1.0e-4f;
                    }
                    wk = Profile_Function_Value(st, npr, (x - Pc) * (x - Pc) / (H * H), Pc) * F * L3 * corr;
                } else {
                    // This switch lives outside the function and keeps its value, so it is set for
                    // each reflection ahead of the profile calls.
                    odx::TOF_Lorentzian_On = at(HALFL, k - 1, n - 1) > 0.001f;
                    const float alpha = refs(k - 1, 4, n - 1), beta = refs(k - 1, 5, n - 1);
                    float v = 0.0f;
                    if (npr == 10) {
                        odx::TOF_BackToBack_PseudoVoigt(x - P, alpha, beta, H, gam, v);
                    } else if (npr == 9 || npr == 13) {
                        // The same shift as in corrected(); the two expressions have to stay in
                        // step. Profile 10 above uses x - P, just as corrected() returns P alone
                        // for it.
                        const float dist = x - zero - z0 - P - q * d * d;
                        if (npr == 9)
                            odx::TOF_BackToBack_PseudoVoigt(dist, alpha, beta, H, gam, v);
                        else
                            odx::TOF_Moderator_Profile(dist, d, alpha, beta, H, gam, kappa_i + s[36], g[8], v);
                    }
                    wk = v * corr * L3;
                }
                w.push_back(wk);
                // wk is stored without scale and structure factor term; the sum includes them. A
                // wk of 0.5 with s[0] = 2 and FF = 30 adds 30 to yc.
                yc += wk * s[0] * at(FF, k - 1, n - 1);
            }
            const int count = static_cast<int>(w.size());
            // Counts on the contributions having consecutive running numbers: nref1 = 7 with 3
            // contributions gives 9.
            const int nref2 = nref1 + count - 1;
            const float r1 = refs(nref1 - 1, 1, n - 1), r2 = refs(nref2 - 1, 1, n - 1);
            if (pr.Uni == 0 || nph >= 2)
                rt::write(u, "(4I6,7F12.3)", j, i, nref1, nref2, yc, s2, yn, b, x, r1, r2);
            else
                rt::write(u, "(4I6,7F12.3)", j, i, nref1, nref2, yn, s2, YC(i - 1, n - 1), b, x, r1, r2);
            // The format holds eight values, so longer lists run on to further lines: ten
            // contributions take one line of eight and one of two.
            if (count > 0) rt::write(u, "(24X,8F12.4)", w);
        }
    }
    rt::close(u);
    return true;
}

}  // namespace korvane
