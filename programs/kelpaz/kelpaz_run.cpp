/*
 * Fits the used peaks and their background to the points strictly inside the fitted range, then
 * sends the result to the listing, the Info Window, the pattern store and the fitted peak file.
 * The parts share one parameter vector in Fit_State: nine global values, one value per background
 * point, then four values per used peak. Run_Kelpaz drives the sequence and copies the final
 * values back into the set-up. Model evaluations leave per-peak values in Peak_Values, which the
 * resolution rows and the individual peaks read, so the order of those calls matters.
 * Find_Root_Brent turns width and mixing into the two widths of a resolution row.
 */
#include "kelpaz/kelpaz_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kelpaz/cw_peak_model.h"
#include "math/profiles/axial_divergence.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/value_sigma.h"
#include "zentrel/analysis/irf_file.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/plot_state.h"
#include "zentrel/zentrel_state.h"

namespace kelpaz {

using zentrel::Fit_Conditions;
using zentrel::Fit_Info_Write;
using zentrel::Fit_Peaks;
using zentrel::Fit_State;
using zentrel::Peak_Fit_Setup;
using zentrel::Picked_Background;

// Keeps b as the best estimate, a as the one before it and c as the point across the root, and
// mixes interpolation with bisection. A zero at either end counts as bracketed. With bracketed
// false the loop still runs, and the number returned need not be a root. After 100 rounds the
// current b is returned.
float Find_Root_Brent(const std::function<float(float)>& fn, float a, float b, float tol, bool& bracketed) {
    constexpr float eps = 3.0e-8f;
    float fa = fn(a), fb = fn(b);
    bracketed = !((fa > 0.0f && fb > 0.0f) || (fa < 0.0f && fb < 0.0f));
    float c = b, fc = fb, d = 0.0f, e = 0.0f;
    for (int iter = 0; iter < 100; ++iter) {
        // When b and c lie on the same side, c goes back to a, the previous estimate across the
        // root. The first round comes here too, since c starts as a copy of b; if fn(b) is already
        // zero, c stays at b, xm is 0 and b is returned at once.
        if ((fb > 0.0f && fc > 0.0f) || (fb < 0.0f && fc < 0.0f)) {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        // The end with the smaller residual becomes b, because b is what the function returns and
        // what the next step starts from.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        // The first term keeps the tolerance above the rounding of a float. For b = 0.5 and tol =
        // 1e-6 it is 3e-8 + 5e-7 = 5.3e-7.
        const float tol1 = 2.0f * eps * std::fabs(b) + 0.5f * tol;
        const float xm = 0.5f * (c - b);
        if (std::fabs(xm) <= tol1 || std::fabs(fb) < eps) return b;
        // Interpolation is tried if the step before last was at least the tolerance and the last
        // step reduced the residual; otherwise the interval is halved.
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            float p, q, r;
            const float s = fb / fa;
            // With a and c equal there are just two distinct points, so the step is a secant; with
            // three, it is inverse quadratic interpolation.
            if (std::fabs(a - c) < eps) {
                p = 2.0f * xm * s;
                q = 1.0f - s;
            } else {
                q = fa / fc;
                r = fb / fc;
                p = s * (2.0f * xm * q * (q - r) - (b - a) * (r - 1.0f));
                q = (q - 1.0f) * (r - 1.0f) * (s - 1.0f);
            }
            // The step is minus the quotient of the p and q formed above. Moving the sign into q
            // leaves p non-negative, which the comparison below relies on.
            if (p > 0.0f) q = -q;
            p = std::fabs(p);
            const float min1 = 3.0f * xm * q - std::fabs(tol1 * q), min2 = std::fabs(e * q);
            // Accepts the interpolated step if it stays within about three quarters of the way
            // from b to c and is shorter than half the step before last. A step pointing away from
            // c makes min1 negative and is refused, so bisection takes over.
            if (2.0f * p < std::min(min1, min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        // Moves by at least tol1 towards c, so that a tiny interpolated step cannot stall the
        // search.
        b += std::fabs(d) > tol1 ? d : (xm >= 0.0f ? std::fabs(tol1) : -std::fabs(tol1));
        fb = fn(b);
    }
    return b;
}

namespace {

// Counts the peaks that own a block of four in the parameter vector. The copy back at the end of
// Run_Kelpaz applies the same test on use, and the two must agree or values land on the wrong
// peak.
int used_peaks() {
    int n = 0;
    for (int i = 0; i < Peak_Fit_Setup.Npeak; ++i)
        if (Fit_Peaks[i].use > 0) ++n;
    return n;
}

void write_listing_start(int u, const odx::Diffraction_Pattern& pattern, int npa, int np) {
    const auto& s = Peak_Fit_Setup;
    const auto& P = Fit_State;
    rt::write(u, "(A)", " ");
    rt::write(u, "(A)", " ");
    rt::write(u, "(A)", "            ------------------------------------ ");
    rt::write(u, "(A)", "     --- PROGRAM: Kelpaz (Embedded in Zentrel-2006 ---");
    rt::write(u, "(A)", "                (version 5.0 November - 2015) ");
    rt::write(u, "(A)", "            ------------------------------------ ");
    rt::write(u, "(/,A,A)", " => TITLE: ", pattern.title);
    rt::write(u, "(/,A)", " => 2Theta range, peaks and cycles read ");
    rt::write(u, "(A,1X,F12.6)", " => 2Theta(init)    :", s.x_init);
    rt::write(u, "(A,1X,F12.6)", " => 2Theta(fin )    :", s.x_fin);
    rt::write(u, "(A,1X,I5)", " => Number of peaks :", npa);
    rt::write(u, "(A,1X,I5)", " => Number of background points :", s.Nbac);
    rt::write(u, "(A,1X,I5)", " => Number of cycles:", Fit_Conditions.ncyc);
    rt::write(u, "(A,2F14.6)", " => Wave (A)               :", s.lambda1, s.lambda2);
    rt::write(u, "(/,A)", " => Global parameters                 Flag");
    static const char* g1[3] = {" => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:",
                                " => Asymmetry parameter D_L:"};
    for (int k = 0; k < 3; ++k) rt::write(u, "(A,F14.6,I3)", g1[k], P.value[k], int(P.refine_code[k]));
    rt::write(u, "(/,A)", "      Profile Parameters for Pseudo-Voigt");
    rt::write(u, "(A)", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
    rt::write(u, "(A)", "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
    rt::write(u, "(A,/)", "    ETA  = Eta0 + X * 2T ");
    static const char* g2[6] = {" => Parameter  U           :", " => Parameter  V           :",
                                " => Parameter  W           :", " => Parameter  Z           :",
                                " => Parameter Eta0         :", " => Parameter  X           :"};
    for (int k = 0; k < 6; ++k) rt::write(u, "(A,F14.6,I3)", g2[k], P.value[3 + k], int(P.refine_code[3 + k]));
    rt::write(u, "(/,A)", " => Background parameters");
    rt::write(u, "(A)", "      Scatt. Variable     Background  Flag");
    for (int j = 0; j < s.Nbac; ++j)
        rt::write(u, "(2F18.4,I4)", Picked_Background.x[j], P.value[9 + j], int(P.refine_code[9 + j]));
    rt::write(u, "(/,A,/)", "      Position      Intensity      D-Gamma         D-Eta          Flags");
    for (int k = 0; k < npa; ++k) {
        // Start of the block of peak k: position, intensity, width shift, eta shift. With 3
        // background points the second peak (k = 1) starts at 9 + 3 + 4 = 16 and ends at 19.
        const int j = 9 + s.Nbac + 4 * k;
        rt::write(u, "(F14.6,F14.2,2F14.6,5X,4I3)", P.value[j], P.value[j + 1], P.value[j + 2], P.value[j + 3],
                  int(P.refine_code[j]), int(P.refine_code[j + 1]), int(P.refine_code[j + 2]),
                  int(P.refine_code[j + 3]));
    }
    int nref = 0;
    for (int k = 0; k < np; ++k)
        if (P.refine_code[k] != 0) ++nref;
    rt::write(u, "(/,A,I4,/)", " => Total number of refined parameters: ", nref);
}

// Value(esd) of parameter k as the report writes it: a blank in front of a positive value.
std::string vs(int k) {
    return odx::ftext::trimmed(odx::Value_Sigma_String(Fit_State.value[k], Fit_State.sigma[k]));
}

// Holds the model's arrays by reference, so what the zentrel helpers fill through it is what the
// model code sees. Fit_Bkg is not part of it.
const zentrel::Peak_Fit_Arrays Work{Fit_X, Fit_Obs, Fit_Sigma, Fit_Weight, Fit_Calc};

// The six work arrays released and made anew for m points; false, with all of them
// released, when the memory is not there.
bool make_work_arrays(std::size_t m) {
    std::vector<float>* const arrays[] = {&Fit_X, &Fit_Obs, &Fit_Sigma, &Fit_Weight, &Fit_Calc, &Fit_Bkg};
    return zentrel::Make_Fit_Work_Arrays(arrays, m);
}

}  // namespace

// Needs the final values and deviations in Fit_State, so it runs after the fit. The peak count is
// recovered from the vector length: 46 parameters with 5 background points give (46 - 9 - 5) / 4 =
// 8 peaks. Intensity and its deviation take the same scale, which keeps their ratio.
void Write_Cw_Fit_Report() {
    Peak_Fit_Setup.fitted = true;
    const int nbac = Peak_Fit_Setup.Nbac;
    const int npa = (Fit_State.npar - 9 - nbac) / 4;
    zentrel::Write_Fit_Report_Heading();
    static const char* labels[9] = {"Kalph2/Kalph1 ratio: ", "Asymmetry-1(S_L)   : ", "Asymmetry-2(D_L)   : ",
                                    "  U-Caglioti       : ", "  V-Caglioti       : ", "  W-Caglioti       : ",
                                    "  Z-(Z/cosTheta)   : ", "  Eta0(PV-function): ", "X(Eta=Eta0+X 2Theta: "};
    for (int k = 0; k < 9; ++k) Fit_Info_Write(std::string(labels[k]) + vs(k));
    Fit_Info_Write(" ");
    Fit_Info_Write("  Background Parameters:");
    Fit_Info_Write("       2Theta        Background ");
    for (int j = 0; j < nbac; ++j) Fit_Info_Write(rt::format("(F14.4,A)", Picked_Background.x[j], "   " + vs(9 + j)));
    const float scale = zentrel::Report_Intensity_Scale(npa, 9 + nbac, 4);
    Fit_Info_Write(" ");
    Fit_Info_Write("  Reflection Parameters:");
    Fit_Info_Write("            2Theta         Intensity        Shift-FWHM         Shift-Eta");
    for (int k = 0; k < npa; ++k) {
        const int j = 9 + nbac + 4 * k;
        const std::string in =
            odx::Value_Sigma_String(Fit_State.value[j + 1] * scale, Fit_State.sigma[j + 1] * scale);
        Fit_Info_Write(zentrel::Right_Justified_18(vs(j)) + zentrel::Right_Justified_18(in) +
                       zentrel::Right_Justified_18(vs(j + 2)) + zentrel::Right_Justified_18(vs(j + 3)));
    }
}

// The parameters of the fit for npa peaks: their count, the free ones, and the asymmetry
// switches their values give.
static int set_fit_parameters(int npa) {
    const auto& s = Peak_Fit_Setup;
    auto& P = Fit_State;
    const int np = 9 + s.Nbac + 4 * npa;
    P.npar = np;
    // These two jobs use one wavelength; jobs 1 and 3 add the second. Clearing the flag before the
    // count below keeps the fixed ratio out of nfree.
    if (s.Jobt == 0 || s.Jobt == 2) {
        P.value[0] = 0.0f;
        P.refine_code[0] = 0;
    }
    Fit_Conditions.nfree = 0;
    for (int k = 0; k < np; ++k)
        if (P.refine_code[k] != 0) ++Fit_Conditions.nfree;
    // Tests the sum before a small D_L is cleared. With S_L = 0.000008 and D_L = 0.000006 the sum
    // is 0.000014, so asymmetry is on although D_L then becomes 0.
    asymmetry_on = P.value[1] + P.value[2] >= 1.0e-5f;
    if (P.value[2] <= 1.0e-5f) {
        P.value[2] = 0.0f;
        dl_zero = true;
    } else {
        dl_zero = false;
    }
    return np;
}

void Run_Kelpaz(zentrel::Prf_Profile& profile, odx::Diffraction_Pattern& pattern, int& status) {
    auto& s = Peak_Fit_Setup;
    auto& P = Fit_State;
    float chi2 = 0.0f;
    Fit_Conditions.converged = false;
    Fit_Conditions.corrmax = 70;
    Fit_Conditions.tol = 1.0e-5f;
    const int npa = used_peaks();
    // The background spans the fitted range: its first and last points are the range ends.
    if (s.Nbac >= 1) {
        s.x_init = Picked_Background.x[0];
        s.x_fin = Picked_Background.x[s.Nbac - 1];
    }
    // The fitted peak file is named after the range: a range that cannot name it is
    // refused before any file of the run is touched (a range ending before its start would
    // fit over no points and write a peak file that the program's own reader refuses).
    {
        int first = 0, last = 0;
        // The negated comparison also refuses a range with a NaN end, for which a plain x_fin <=
        // x_init would be false.
        if (!(s.x_fin > s.x_init) ||
            !zentrel::Cw_Pik_Name_Fields(s.x_init, s.x_fin, s.Nbac >= 1 ? Picked_Background.x[s.Nbac - 1] : 0.0f,
                                         first, last)) {
            zentrel::Show_Zentrel_Error(
                " => The fitted range " + odx::ftext::trimmed(odx::ftext::adjustl(rt::format("(G14.6)", s.x_init))) + " to " +
                odx::ftext::trimmed(odx::ftext::adjustl(rt::format("(G14.6)", s.x_fin))) + " cannot be used: " +
                std::string(!(s.x_fin > s.x_init) ? "the end of the range must lie beyond its start!"
                                                  : zentrel::Cw_Range_Text));
            status = 1;
            return;
        }
    }
    const std::string base = zentrel::Base_Name_Of(profile.file_name);

    int irf_unit = -1;
    if (s.create_irf) {
        const std::string irf = base + "_pf.irf";
        irf_unit = odx::Find_Free_Unit();
        if (rt::file_exists(irf)) {
            // The rows of the earlier fits stay; the file is replaced whole when the run ends
            // well, so that a failed run leaves it as it was.
            std::vector<std::string> rows;
            if (const rt::IoResult r = rt::open_read(irf_unit, irf); !r.ok()) {
                rt::write_record(rt::screen_unit, " => " + r.message);
                status = zentrel::Fit_File_Status;
                return;
            }
            for (std::string row; rt::read_record(irf_unit, row).ok();) rows.push_back(row);
            // The same unit is opened again for writing, so the earlier rows are held in memory
            // and the reading side is closed first.
            rt::close(irf_unit);
            if (rt::open_write(irf_unit, irf, rt::Replace::at_close).ok()) {
                for (const std::string& row : rows) rt::write_record(irf_unit, row);
            } else {
                // A negative unit marks a run without resolution rows: the later tests on irf_unit
                // skip them and the fit goes on.
                irf_unit = -1;
            }
        } else if (rt::open_write(irf_unit, irf, rt::Replace::at_close).ok()) {
            rt::write(irf_unit, "(A)",
                      "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
            rt::write(irf_unit, "(5X,I3,A)", npa, "    <<<< Include number of points in the following list");
        } else {
            irf_unit = -1;
        }
    }
    const int lst = odx::Find_Free_Unit();
    if (const rt::IoResult r = rt::open_write(lst, base + "_pf.out", rt::Replace::at_close); !r.ok()) {
        rt::write_record(rt::screen_unit, " => " + r.message);
        if (irf_unit > 0) rt::close(irf_unit);
        status = zentrel::Fit_File_Status;
        return;
    }

    // The one-wavelength ratio is forced to 0 and fixed before the listing starts: listed
    // first, it would show the set-up's flag and count it among the refined parameters
    // of a fit that holds it.
    const int np = set_fit_parameters(npa);
    write_listing_start(lst, pattern, npa, np);

    int m = 0;
    // Both ends are excluded, and the individual peaks below repeat this test. Points at 10, 10.5
    // and 11 in a range from 10 to 11 give m = 1.
    for (int i = 0; i < pattern.npts; ++i)
        if (pattern.x[i] > s.x_init && pattern.x[i] < s.x_fin) ++m;
    if (!make_work_arrays(std::size_t(m))) {
        zentrel::Show_Zentrel_Error("Error allocating Space for Fitting Procedure!");
        rt::close(lst);
        if (irf_unit > 0) rt::close(irf_unit);
        status = 1;
        return;
    }
    zentrel::Load_Fit_Points(pattern, s.x_init, s.x_fin, Work);
    // Load_Fit_Points gets no background array through Work, so Fit_Bkg receives its m entries
    // here, before the model is evaluated.
    Fit_Bkg.assign(std::size_t(m), 0.0f);

    std::string info;
    zentrel::Fit_Until_Converged(Cw_Fit_Residuals, m, chi2, info);
    // The calculated curve at the final values.
    {
        // The model counts points from 1, and point 1 rebuilds the per-peak values. Starting there
        // makes the whole curve use the final parameters and not those of the last trial step.
        for (int i = 0; i < m; ++i) Fit_Calc[i] = Cw_Profile_Value(i + 1, Fit_X[i], P, false);
    }
    // Splits the closing message into two screen lines: characters 0 to 25, then everything from
    // 30 on, with the four between them dropped. The size checks let a shorter message through.
    std::string head = info.substr(0, std::min<std::size_t>(26, info.size()));
    std::string rest = info.size() > 30 ? info.substr(30) : std::string();
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    const std::string eol = zentrel::Op_System == "WIND" ? "\r\n" : "\n";
    zentrel::Show_Zentrel_Information(rt::format("(A,F15.5)", odx::ftext::trimmed(info) + eol + " => Final   Chi2:", chi2));
    rt::write_record(rt::screen_unit, " => " + head);
    rt::write_record(rt::screen_unit, " => " + rest);
    rt::write(rt::screen_unit, "(A,F15.5)", " => Final   Chi2:", chi2);
    Write_Cw_Fit_Report();
    zentrel::Write_Fit_Listing_End(lst, chi2, Work);

    std::vector<float> p(P.value.begin(), P.value.begin() + np);
    if (irf_unit > 0) {
        for (int k = 0; k < npa; ++k) {
            const int j = 9 + s.Nbac + 4 * k;
            // Called as point 1 for its side effect of refreshing Peak_Values; the intensity
            // returned is not used.
            Cw_Profile_Value(1, p[j], P, false);
            const Cw_Peak_Values& v = Peak_Values[std::size_t(k)];
            const float H = v.fwhm1, eta = v.eta1;
            // Without a positive width and a mixing between 0 and 1 there is no pair of widths to
            // solve for. The row is still written, with stars, so that each used peak keeps its
            // row.
            if (H < 1.0e-6f || eta > 1.0f || eta < 1.0e-6f) {
                rt::write(irf_unit, "(1X,F12.6,1X,2A,2F12.6)", p[j], "    ******", "    ******", p[1], p[2]);
                continue;
            }
            bool bracketed = false;
            // The solver passes a single number to its function, so the targets travel through
            // globals and must be set before each search. For eta = 0.5 the mixing root q is about
            // 0.422, so H = 0.1 gives hl = 0.0422.
            zentrel::Tch_Eta_Target = eta;
            const float q = Find_Root_Brent(zentrel::Tch_Eta_Residual, 0.0f, 1.0f, 1.0e-6f, bracketed);
            const float hl = q * H;
            zentrel::Tch_Fwhm_Target = H;
            zentrel::Tch_Hl_Target = hl;
            // Runs second because its residual needs hl. The root lies between 0 and H: a Gaussian
            // width of 0 leaves a total of hl, which is at most H, and a width of H gives at least
            // H.
            const float hg = Find_Root_Brent(zentrel::Tch_Fwhm_Residual, 0.0f, H, 1.0e-6f, bracketed);
            rt::write(irf_unit, "(1X,F12.6,1X,4F12.6)", p[j], hg, hl, p[1], p[2]);
        }
        rt::close(irf_unit);
    }

    zentrel::Store_Fitted_Curve(pattern, Work, s.x_init, s.x_fin);
    zentrel::Set_Fitted_Reflections(profile, npa, p, 9 + s.Nbac, 4);

    // One pattern per fitted peak, and their column file.
    if (s.plot_individual_peaks && npa <= 15 && zentrel::Store_Pattern.size() > std::size_t(npa + 1)) {
        // Slot 1 holds the fitted pattern, so peak k goes to slot k + 2. Eight peaks fill slots 2
        // to 9 and nperfiles becomes 9.
        zentrel::nperfiles = npa + 1;
        // The peak values at the final parameters, and the background of the first point
        // back in its place (the resolution rows evaluated the model at the peaks).
        if (m >= 1) Cw_Profile_Value(1, Fit_X[0], P, false);
        for (int k = 0; k < npa; ++k) {
            const int slot = k + 2;
            zentrel::Store_Profile[slot].file_name = rt::format("(A,I2)", "Peak_number: ", k + 1);
            // Comes after Store_Fitted_Curve, so the copy starts from the updated pattern; points
            // outside the fitted range keep their copied values.
            zentrel::Copy_Pattern(pattern, zentrel::Store_Pattern[slot]);
            odx::Diffraction_Pattern& out = zentrel::Store_Pattern[slot];
            const Cw_Peak_Values& v = Peak_Values[std::size_t(k)];
            std::vector<float> o1(static_cast<std::size_t>(m), 0.0f), o2(static_cast<std::size_t>(m), 0.0f);
            odx::Axial_Divergence_Profile(Fit_X, o1, v.pos1, v.eta1, v.fwhm1, p[1], p[2]);
            const bool two = s.Jobt == 1 || s.Jobt == 3;
            if (two) odx::Axial_Divergence_Profile(Fit_X, o2, v.pos2, v.eta2, v.fwhm2, p[1], p[2]);
            for (int i = 0, q = 0; i < out.npts; ++i) {
                const float x = out.x[i];
                // q numbers the fitted points while i runs over the whole pattern. It advances
                // just for points inside the range, and the check against m keeps it within the
                // work arrays.
                if (!(x > s.x_init && x < s.x_fin) || q >= m) continue;
                float y = v.int1 * o1[q] + Fit_Bkg[q];
                if (two) y += v.int2 * o2[q];
                out.ycalc[i] = y;
                ++q;
            }
        }
        const int u = odx::Find_Free_Unit();
        if (rt::open_write(u, "kelpaz_obscalc.xyy", rt::Replace::at_close).ok()) {
            for (int i = 0; i < pattern.npts; ++i) {
                std::vector<float> row{pattern.x[i], pattern.y[i], pattern.ycalc[i]};
                for (int k = 0; k < npa; ++k) row.push_back(zentrel::Store_Pattern[k + 2].ycalc[i]);
                // The format has room for 17 values after the position: observed, calculated and
                // 15 peaks, which is why the branch requires npa <= 15.
                rt::write(u, "(F12.4,17F12.2)", row);
            }
            rt::close(u);
        }
    } else {
        zentrel::nperfiles = 1;
    }
    // Comes after the peak patterns, nperfiles and the reflections are in place, because the
    // drawing reads that shared state.
    zentrel::Show_Fit_Result();

    // Fitted values back into the set-up.
    s.ka2_ratio = p[0];
    s.asym_sl = p[1];
    s.asym_dl = p[2];
    for (int k = 0; k < 6; ++k) s.global_values[k] = p[3 + k];
    for (int j = 0; j < s.Nbac; ++j) Picked_Background.y[j] = p[9 + j];
    if (s.Nbac > 0) {
        s.y_init = p[9];
        // The last background value sits at 9 + Nbac - 1, for example index 11 with 3 points.
        s.y_fin = p[8 + s.Nbac];
    }
    for (int i = 0, k = 0; i < s.Npeak; ++i) {
        auto& pk = Fit_Peaks[i];
        if (pk.use <= 0) continue;
        // k advances for used peaks alone. With 3 background points and the second of three peaks
        // unused, the third peak takes values 16 to 19, and the unused one keeps its set-up
        // values.
        const int j = 9 + s.Nbac + 4 * k++;
        pk.position = p[j];
        pk.intensity = p[j + 1];
        pk.width_shift = p[j + 2];
        pk.eta_shift = p[j + 3];
    }
    Last_Chi2 = chi2;
    Last_Pik_File = zentrel::Write_Cw_Pik_File(chi2, profile.file_name, pattern.title);
    // The other work arrays keep their points and curves, which can still be read after the run.
    Fit_Weight.clear();
}

}  // namespace kelpaz
