/*
 * Sets the observed and calculated curves of pattern p against a simulated non-resonant pattern
 * and writes the differences. Calc_NonResonant_Profile keeps the peak positions, widths and
 * corrections of p but takes the structure factors of matched reflections in pattern r; a pattern
 * with a non-zero Uni goes on to time_of_flight_or_energy. Write_Simulated_Anomalous_Files draws
 * Poisson noise on that curve, brings the curves to one scale and writes a .prf table and a .zgf
 * plot. The shared pattern, phase and reflection arrays have to be filled before these calls.
 */
#include "report/anomalous_simulation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "math/random_integer_deviates.h"
#include "profiles/energy_dispersive_profiles.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "report/final_state.h"
#include "report/pattern_tables.h"
#include "report/profile_file.h"
#include "report/zgf_files.h"
#include "runtime/channels.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/fixed_text.h"
#include "report/setup_run_header.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Indices count from 0 while pattern and reflection numbers count from 1, hence the - 1 at the
// calls. The row is tested, the column p is not and has to be valid.
template <class T>
T at(const Dyn_Array<T>& a, int r, int p) {
    return a.allocated && r >= 0 && r < a.n1 ? a(r, p) : T{};  // a row past the array, or none allocated, would read past it
}
float refs(int r, int c, int p) { return REFS.allocated && r >= 0 && r < REFS.n1 ? REFS(r, c, p) : 0.0f; }  // a row past REFS, or none allocated, would read past it

// A title starting with COMM loses these four letters and the rest goes through fit with 146; COMM
// alone gives an empty text. Other titles are trimmed.
std::string title_text() {
    const std::string& t = Run_Flags.Title;
    if (t.compare(0, 4, "COMM") == 0) return t.size() > 4 ? ftext::fit(t.substr(4), 146) : std::string();
    return ftext::trimmed(t);
}

// Non-resonant pattern of a time-of-flight (Uni 1) or energy-dispersive (Uni 2) pattern
// p: each matched reflection's peak with the structure factor of its match m(k) in r.
void time_of_flight_or_energy(int p, int r, const std::vector<int>& m, std::vector<float>& N) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const auto& g = pr.Global_Parameters;
    const float zero = g[0], dtt2 = g[2], z0 = Resolution_Records[p - 1].Zero_i;
    const int n = static_cast<int>(N.size());
    const int nref_p = static_cast<int>(m.size()) - 1;
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // Nph past NPHT would read past Phase_Records
    for (int ph = 1; ph <= nph; ++ph) {
        const int npr = Phase_Records[ph - 1].Pattern[p - 1].Npr;
        const auto& slots = Phase_Pattern_Parameters[ph - 1][p - 1].Value;
        for (int i = 1; i <= n; ++i) {
            // KR packs the range of reflections reaching a point as first + MaxREFLX * last: with
            // a MaxREFLX of 1000, 12005 means 5 to 12. The value MaxREFLX itself would mean first
            // 0 and last 1, and is skipped as empty like 0.
            const int kr = KR(i - 1, p - 1);
            if (kr == 0 || kr == MaxREFLX) continue;
            const int first = kr % MaxREFLX, last = (kr / MaxREFLX) % MaxREFLX;
            if (first == 0 || last == 0 || last < first) continue;
            const float x = TXV(i - 1, p - 1);
            for (int k = first; k <= std::min(last, nref_p); ++k) {  // a last index past the map would read past the reflections held
                const int mk = m[static_cast<std::size_t>(k)];
                // The range of a point can mix phases, so each pass over ph takes just its own
                // reflections; without this test a reflection would be added once per phase.
                if (mk == 0 || Unpack_Reflection_Code(at(IREFS, k - 1, p - 1)).phase != ph) continue;
                const float H = refs(k - 1, 0, p - 1), r2 = refs(k - 1, 1, p - 1), d = refs(k - 1, 3, p - 1);
                // Width, position and corrections come from row k of p, the structure factor from
                // row mk of r.
                const float L = refs(k - 1, 2, p - 1), corr = at(CORR, k - 1, p - 1), ff = at(FF, mk - 1, r - 1);
                if (pr.Uni == 2) {
                    Ed_Reflection e;
                    e.Valid = true;
                    e.Phase = ph;
                    e.Fwhm = H;
                    e.Energy = r2;
                    e.D = d;
                    // The dtt2 term runs with 1 / d^2 for energies and with d^2 for times of
                    // flight below, where z0 is added as well.
                    e.Position = zero + r2 + dtt2 / (d * d);
                    e.Intensity_Factor = L;
                    e.HG = at(HALFG, k - 1, p - 1);
                    e.HL = at(HALFL, k - 1, p - 1);
                    e.Eta = at(GAM, k - 1, p - 1);
                    e.FF = ff;
                    e.Corr = corr;
                    Ed_Phase_Inputs in;
                    in.Npr = npr;
                    in.Par = slots.data();
                    Peak_At_Point pk;
                    if (Ed_Profile_Supported(npr) && Evaluate_Peak_ED(x, pr.Wdt, in, e, false, pk))
                        N[static_cast<std::size_t>(i - 1)] += pk.value;
                    continue;
                }
                // Time of flight: the back-to-back exponential peaks (9, 10, 13) and the
                // pseudo-Voigt (7) at the position of the point calculation.
                if (npr != Npr_TCH && npr != Npr_TOF_BtB && npr != Npr_TOF_BtB_Alt && npr != Npr_TOF_Moderator) continue;
                // The pattern's profile code 10 places the peak at the listed position.
                const float P = pr.Npr == Npr_TOF_BtB_Alt ? r2 : zero + r2 + dtt2 * d * d + z0;
                const float delta = x - P;
                const float t = delta * delta / (H * H);
                // t is the squared distance in units of H, so Wdt is a cut in peak widths: with
                // Wdt 8 and H 10, points more than 80 away from P get nothing.
                if (t > pr.Wdt * pr.Wdt) continue;
                Profile_State st;
                st.Want_Derivs = false;
                st.Current_Phase = ph;
                st.X_Point = x;
                st.Delta = delta;
                st.Fwhm = H;
                st.Fwhm_Right = H;
                st.Peak_Pos = P;
                st.Asym_On = false;
                const float gam = at(GAM, k - 1, p - 1);
                st.Shape_Value = gam;
                // Npr_TCH takes no values from columns 4 and 5, so both terms are 0 for it.
                st.Tof_P1 = npr == Npr_TCH ? 0.0f : refs(k - 1, 4, p - 1);
                st.Tof_P2 = npr == Npr_TCH ? 0.0f : refs(k - 1, 5, p - 1);
                st.Tof_P3 = H;
                st.Tof_P4 = gam;
                st.Tof_P5 = slots[36];
                st.Tof_P6 = d;
                st.Bank_Angle_Term = g[8];
                const float omega = Profile_Function_Value(st, npr, t, P);
                N[static_cast<std::size_t>(i - 1)] += slots[0] * L * corr * ff * omega;
            }
        }
    }
}

}  // namespace

// N gets one entry per point of p, starting at 0. A reflection of p without a partner in r adds
// nothing to it.
void Calc_NonResonant_Profile(int p, int r, std::vector<float>& N) {
    const int n = Pattern_Points(p);
    N.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    const int nref_p = Pattern_Reflections(p), nref_r = Pattern_Reflections(r);
    // Match of every reflection of p in the list of r (0: none); the search only moves
    // forward, from a few places before the last match.
    std::vector<int> m(static_cast<std::size_t>(nref_p) + 1, 0);
    // After a match at j = 12 the next search starts at 7, which allows for small differences in
    // order between the lists. A partner further back is not found and its entry in m stays 0.
    int s = 1;
    for (int k = 1; k <= nref_p; ++k) {
        const int code = at(IREFS, k - 1, p - 1);
        // True for an empty list of r alone, since s does not go past the last match.
        if (nref_r < s) continue;
        for (int j = s; j <= nref_r; ++j)
            if (at(IREFS, j - 1, r - 1) == code) {
                m[static_cast<std::size_t>(k)] = j;
                s = std::max(j - 5, 1);
                break;
            }
    }
    const Pattern_Record& pr = Pattern_Records[p - 1];
    if (pr.Uni != 0) {
        time_of_flight_or_energy(p, r, m, N);
        return;
    }
    Point_Pattern_Inputs pat;
    pat.Zero = pr.Global_Parameters[0];
    pat.SyCos = pr.Global_Parameters[1];
    pat.SySin = pr.Global_Parameters[2];
    pat.Cos2Theta_Shift = pr.Job_Ilo;
    pat.Wdt = pr.Wdt;
    pat.AsyLim = pr.AsyLim;
    pat.Refined = false;
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // Nph past NPHT would read past Phase_Records
    for (int ph = 1; ph <= nph; ++ph) {
        Point_Phase_Inputs in;
        in.Npr = Phase_Records[ph - 1].Pattern[p - 1].Npr;
        in.Par = Phase_Pattern_Parameters[ph - 1][p - 1].Value.data();
        in.Numerical = in.Npr == Npr_Numerical ? Run_Numerical_Profile() : nullptr;  // code 8: the run's shape table
        for (int i = 1; i <= n; ++i) {
            const int kr = KR(i - 1, p - 1);
            if (kr == 0 || kr == MaxREFLX) continue;
            const int first = kr % MaxREFLX, last = (kr / MaxREFLX) % MaxREFLX;
            if (first == 0 || last == 0 || last < first) continue;
            for (int k = first; k <= std::min(last, nref_p); ++k) {  // a last index past the map would read past the reflections held
                const int mk = m[static_cast<std::size_t>(k)];
                if (mk == 0 || Unpack_Reflection_Code(at(IREFS, k - 1, p - 1)).phase != ph) continue;
                Reflection_Profile rp;
                rp.Phase = ph;
                rp.Valid = true;
                rp.Fwhm = refs(k - 1, 0, p - 1);
                rp.Two_Theta = refs(k - 1, 1, p - 1);
                rp.Intensity_Factor = refs(k - 1, 2, p - 1);
                rp.D_Spacing = refs(k - 1, 3, p - 1);
                rp.HG = at(HALFG, k - 1, p - 1);
                rp.HL = at(HALFL, k - 1, p - 1);
                rp.Eta = at(GAM, k - 1, p - 1);
                rp.FF = at(FF, mk - 1, r - 1);
                rp.Corr = at(CORR, k - 1, p - 1);
                rp.SL_I = at(SL_I, k - 1, p - 1);
                rp.DL_I = at(DL_I, k - 1, p - 1);
                const float th = 0.5f * rp.Two_Theta * 0.017453292f;
                rp.Tan_Theta = std::tan(th);
                // The tangent has a pole at a Two_Theta of 90, where rounding would decide its
                // size and sign; a large positive number takes its place.
                rp.Tan_2Theta = std::fabs(rp.Two_Theta - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(2.0f * th);
                rp.Asym_Flag = rp.Two_Theta <= pr.AsyLim;
                Peak_At_Point pk;
                bool illegal = false;
                if (Evaluate_Peak(TXV(i - 1, p - 1), pat, in, rp, false, pk, illegal))
                    N[static_cast<std::size_t>(i - 1)] += pk.value;
            }
        }
    }
}

void Write_Simulated_Anomalous_Files(int p, int r, int n) {
    n = std::min(n, Pattern_Points(p));  // more points than the pattern holds would read past its columns
    // From here un is at least 1, which min_element and the [0] accesses below rely on.
    if (n < 1) return;
    const std::size_t un = static_cast<std::size_t>(n);
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const Background_Pattern bp = Pattern_Background(p);
    std::vector<float> B(un), O(un), C(un), S(un), N;
    float omax = -1.0e30f;
    for (int i = 1; i <= n; ++i) {
        B[static_cast<std::size_t>(i - 1)] = Background_At_Point(bp, i);
        O[static_cast<std::size_t>(i - 1)] = Y(i - 1, p - 1) - B[static_cast<std::size_t>(i - 1)];
        omax = std::max(omax, O[static_cast<std::size_t>(i - 1)]);
    }
    // Largest observed net intensity 100 (a pattern without positive net counts keeps its scale).
    const float U = omax > 0.0f ? 100.0f / omax : 1.0f;
    // O and C are scaled now, while N and B stay in counts until the noise is drawn, as scaled
    // values would give a Poisson deviate the wrong spread. With omax 2500, U is 0.04 and a net
    // value of 500 becomes 20.
    for (std::size_t i = 0; i < un; ++i) {
        O[i] *= U;
        C[i] = U * YC(static_cast<int>(i), p - 1);
    }
    Calc_NonResonant_Profile(p, r, N);
    const int seed[1] = {0};
    // The draws follow the seeding in point order, so a further draw put in between would change
    // the noise of the points after it.
    Set_Random_Seed(seed);
    for (std::size_t i = 0; i < un; ++i) {
        int k = 0;
        // The noise is that of the full count, and the background comes off afterwards: N 80 and B
        // 20 draw around 100, and a count of 93 gives S 73. S can turn negative where N is small.
        odx::Poisson_Deviate(N[i] + B[i], k);
        S[i] = static_cast<float>(k) - B[i];
    }
    for (std::size_t i = 0; i < un; ++i) {
        N[i] *= U;
        S[i] *= U;
    }

    Fixed_Column_Variant v;
    v.Title = "Anomalous-Difference patterns for : " + title_text();
    v.First.resize(un);
    v.Second.resize(un);
    for (std::size_t i = 0; i < un; ++i) {
        // The observed difference takes the simulated curve with noise, S, the calculated one the
        // smooth curve N.
        v.First[i] = O[i] - S[i];
        v.Second[i] = C[i] - N[i];
    }
    // A file that cannot be created ends the run.
    const std::string prf_name = Anomalous_File_Name(p, r, ".prf");
    // The return also keeps the .zgf file from being written when the .prf file could not be
    // opened.
    if (const rt::IoResult opened = rt::open_write(Profile_File_Unit, prf_name, rt::Replace::at_close); !opened.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: ", prf_name, " (", opened.message, ")"}), 1);
        return;
    }
    Write_Fixed_Column_Profile_File(p, Total_Propagation_Vectors(), Pattern_Reflections(p), pr.Global_Parameters[0], v);
    rt::close(Profile_File_Unit);

    // Shift of the calculated difference curve in the plot: a lowest observed difference of -5
    // gives K = -6, which draws that curve 6 lower, apart from the observed one.
    const float K = 1.2f * *std::min_element(v.First.begin(), v.First.end());
    // lo is the smallest value of observed minus calculated difference; with K added it becomes
    // the lower limit of the plot.
    float lo = v.First[0] - C[0] + N[0];
    for (std::size_t i = 0; i < un; ++i) lo = std::min(lo, v.First[i] - C[i] + N[i]);
    std::vector<float> X(un), fourth(un);
    for (std::size_t i = 0; i < un; ++i) {
        X[i] = TXV(static_cast<int>(i), p - 1);
        fourth[i] = K + C[i] - N[i];
    }
    // CODFIL is indexed by the pattern number itself, not by p - 1 as the pattern arrays are.
    const std::string cp = ftext::trimmed(CODFIL[p]), cr = ftext::trimmed(CODFIL[r]);
    Zgf_Plot plot;
    plot.Legends = {Run_Flags.Title, "Anomalous dispersion patterns for : " + title_text()};
    plot.X_Legend = "# X LEGEND TEXT   : 2Theta (degrees)";
    plot.Xmin = pr.Thmin;
    plot.Xmax = pr.Thmax;
    plot.Ymin = lo + K;
    plot.Ymax = *std::max_element(v.First.begin(), v.First.end());
    plot.Curves = {
        {" Observed: " + cp + " minus " + cr, " Yobs(res) ", "#              SIZE : 1.5",
         "#          RGBCOLOR : RGB(  0,  0,255)", "#             STYLE : 0", X, O},
        {" Observed: " + cp + " minus " + cr, " Ycal(res) ", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  0,  0,255)", "#             STYLE : 1", X, C},
        {" Observed: " + cp + " minus " + cr, " Ycal(non-res) ", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  255,  0,0)", "#             STYLE : 1", X, N},
        {" Calculated: " + cp + " minus " + cr, "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1", X, fourth},
    };
    Write_Zgf_File(Anomalous_File_Name(p, r, ".zgf"), plot);
}

}  // namespace korvane
