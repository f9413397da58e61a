#pragma once
// What the two embedded single-peak fits (constant wavelength and time of flight) do
// alike around their own peak models: the points they fit, the residual callback over
// Fit_State, the cycles asked for until convergence, the fitted curve handed to the
// pattern and the plot, the fitted peaks as reflections, and the common lines of their
// listings and reports.
#include <span>
#include <string>
#include <vector>

#include "least_squares/lsq_records.h"
#include "math/matrix.h"
#include "patterns/diffraction_pattern.h"
#include "runtime/format.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/prf_profile.h"

namespace zentrel {

// The work arrays of one fit: the points strictly inside the fitted range.
struct Peak_Fit_Arrays {
    std::vector<float>& x;
    std::vector<float>& obs;
    std::vector<float>& sigma;
    std::vector<float>& weight;
    std::vector<float>& calc;
};

// The status of a fit whose listing or resolution file cannot be opened (the fits set 1
// when their work arrays cannot be allocated, after their own message box).
inline constexpr int Fit_File_Status = 2;

// Releases the given work arrays and reserves m points in each; false, with all of them
// released again, when the memory is not there.
bool Make_Fit_Work_Arrays(std::span<std::vector<float>* const> arrays, std::size_t m);

// Fills x, obs, sigma and weight with the points strictly inside (x_init, x_fin): sigma
// the square root of the point's variance, weight its inverse. A pattern without a
// variance array takes its counts as variances; a point without a positive variance
// counts with unit variance (an empty channel would otherwise get an infinite weight).
// calc is zeroed to the same length.
void Load_Fit_Points(const odx::Diffraction_Pattern& pattern, float x_init, float x_fin, const Peak_Fit_Arrays& a);

// The body of an LM_Der callback over Fit_State: weighted residuals (iflag 1, with the
// iteration line when the reduced chi-square is the lowest shown) or the Jacobian (2).
// The model works on a copy of the whole parameter state with the free values put in:
// profile(i, x, state, derivatives) is its value at point i (1-based), with the
// derivatives over all parameters in state.derivative when derivatives is true.
template <class Profile>
void Peak_Fit_Residuals(const Profile& profile, const Peak_Fit_Arrays& a, float& best_chi2_shown, int m, int n,
                        std::span<const float> x, std::span<float> fvec, odx::Matrix<float>& fjac, int iflag) {
    const int np = Fit_State.npar;
    odx::LSQ_State_Type work = Fit_State;
    for (int k = 0, j = 0; k < np; ++k)
        if (work.refine_code[k] != 0) work.value[k] = x[j++];
    if (iflag == 1) {
        double sum = 0.0;
        for (int i = 0; i < m; ++i) {
            const float yc = profile(i + 1, a.x[i], work, false);
            a.calc[i] = yc;
            fvec[i] = (a.obs[i] - yc) / a.sigma[i];
            sum += double(fvec[i]) * fvec[i];
        }
        const float chi2 = float(sum) / float(m - n);
        if (chi2 <= best_chi2_shown) {
            ++Fit_Conditions.nfev;
            Fit_Info_Write(rt::format("(A,I6,A,F16.6)", " => Iteration number: ", Fit_Conditions.nfev, "  Chi2=", chi2));
            best_chi2_shown = chi2;
        }
    } else if (iflag == 2) {
        for (int i = 0; i < m; ++i) {
            profile(i + 1, a.x[i], work, true);
            for (int k = 0, j = 0; k < np; ++k)
                if (work.refine_code[k] != 0) fjac(i, j++) = -work.derivative[k] / a.sigma[i];
        }
        ++Fit_Conditions.njev;
    }
}

// One LM_Der fit over Fit_State and, while it has not converged and chi2 still moves,
// another each time the user agrees.
void Fit_Until_Converged(const odx::LM_Jacobian_Model& model, int m, float& chi2, std::string& info);

// The calculated curve into the pattern (fitted inside the range, observed outside) and
// the plot state of the fit.
void Store_Fitted_Curve(odx::Diffraction_Pattern& pattern, const Peak_Fit_Arrays& a, float x_init, float x_fin);

// The fit's own picture of its result: pattern 1 drawn as a profile file over the fitted
// range in the limits of Fit_Plot_State (the difference curve on its zero line below the
// data, one row of ticks at the fitted peaks), the fitted-result flag set, and the plot
// drawn through Fit_Result_Drawing.
void Show_Fit_Result();

// The fitted peaks as the reflections of one phase: "Peak #   k" at p[first + stride k].
void Set_Fitted_Reflections(Prf_Profile& profile, int npeaks, std::span<const float> p, int first, int stride);

// The last lines of the listing on unit: the final chi-square and the fit results; closes it.
void Write_Fit_Listing_End(int unit, float chi2, const Peak_Fit_Arrays& a);

// The console run's checks after loading pattern (read from pattern_name) into slot 1:
// the pattern has points, the profile of slot 1 takes its name, the peak file pik_name
// reads and is of the kind asked for (constant wavelength or time of flight). Each
// failure is said on the screen and gives null; otherwise the profile of slot 1.
Prf_Profile* Start_Console_Peak_Fit(const odx::Diffraction_Pattern& pattern, const std::string& pattern_name,
                                    const std::string& pik_name, bool constant_wavelength);

// The heading of the final-parameter report in the Info Window.
void Write_Fit_Report_Heading();
// The scale that brings the largest intensity p[first + stride k + 1] to 10000 (1 when
// none passes it), reported when applied.
float Report_Intensity_Scale(int npeaks, int first, int stride);
// t without its blanks, right-justified in 18 columns (longer texts whole).
std::string Right_Justified_18(const std::string& t);

}  // namespace zentrel
