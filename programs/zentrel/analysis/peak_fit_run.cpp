/*
 * Supplies the steps that both single-peak fits share, in the order of a run: get the work arrays,
 * load the points strictly inside the range, refine, store the curve, then show and list the
 * result. Loading and storing must get the same x_init and x_fin, because the calculated values
 * are matched to the pattern by count alone. Parameters and cycle settings live in the global
 * Fit_State and Fit_Conditions, and Show_Fit_Result draws with the limits that Store_Fitted_Curve
 * leaves in Fit_Plot_State.
 */
#include "zentrel/analysis/peak_fit_run.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "least_squares/lm_drivers.h"
#include "least_squares/lsq_writers.h"
#include "runtime/channels.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

// Clearing keeps the capacity reserved by Make_Fit_Work_Arrays, so the push_backs do not
// reallocate while the range holds no more points than were reserved. Without stored variances a
// count of 400 gives sigma 20 and weight 0.0025.
void Load_Fit_Points(const odx::Diffraction_Pattern& pattern, float x_init, float x_fin, const Peak_Fit_Arrays& a) {
    a.x.clear();
    a.obs.clear();
    a.sigma.clear();
    a.weight.clear();
    for (int i = 0; i < pattern.npts; ++i) {
        const float x = pattern.x[i];
        if (!(x > x_init && x < x_fin)) continue;
        // The variance of the point: the stored one (squared when the pattern holds
        // deviations). A pattern opened within a series has no variance array (it is
        // released after reading), and reading it would run past an empty array: its
        // counts stand for their own variance. A variance that is not positive would give
        // an infinite weight or a sigma that is no number, and poison every sum of the
        // fit: the point counts with unit variance.
        float v = pattern.has_sigma && i < int(pattern.sigma.size()) ? pattern.sigma[i] : pattern.y[i];
        if (pattern.has_sigma && !pattern.sigma_is_variance) v = v * v;
        // The negated test also catches a variance that is NaN, which v <= 0 would let through.
        if (!(v > 0.0f)) v = 1.0f;
        a.x.push_back(x);
        a.obs.push_back(pattern.y[i]);
        a.sigma.push_back(std::sqrt(v));
        a.weight.push_back(1.0f / v);
    }
    a.calc.assign(a.x.size(), 0.0f);
}

void Fit_Until_Converged(const odx::LM_Jacobian_Model& model, int m, float& chi2, std::string& info) {
    odx::LM_Der(model, m, Fit_Conditions, Fit_State, chi2, true, info);
    // The large start value keeps an ordinary chi2 from ending the loop before the first question;
    // after a further run, a change of chi2 within tol ends it without asking.
    float previous = 1.0e8f;
    while (!Fit_Conditions.converged) {
        if (std::fabs(previous - chi2) <= Fit_Conditions.tol) break;
        if (!Ask_Zentrel_Question("Convergence not reached!. Do you want continue?")) break;
        previous = chi2;
        odx::LM_Der(model, m, Fit_Conditions, Fit_State, chi2, true, info);
    }
}

void Store_Fitted_Curve(odx::Diffraction_Pattern& pattern, const Peak_Fit_Arrays& a, float x_init, float x_fin) {
    const int m = int(a.calc.size());
    if (int(pattern.ycalc.size()) < pattern.npts) pattern.ycalc.assign(std::size_t(pattern.npts), 0.0f);
    pattern.has_ycalc = true;
    pattern.allocated_ycalc = true;
    for (int i = 0, k = 0; i < pattern.npts; ++i) {
        const float x = pattern.x[i];
        // k advances only at points that pass the same strict test as in Load_Fit_Points, which
        // pairs each calculated value with its point. Outside the range the observed value is
        // stored, so the difference there is zero.
        pattern.ycalc[i] = (x > x_init && x < x_fin && k < m) ? a.calc[std::size_t(k++)] : pattern.y[i];
    }
    Set_Fit_Plot_State(a.obs.data(), a.calc.data(), m, x_init, x_fin);
}

void Show_Fit_Result() {
    Fit_Result_Shown = true;
    // The picks are no longer drawn over the fitted curves, until the set-up is reset.
    Plot_Fit_Picks.fit_done = true;
    ProfileHasCalc[1] = 1;
    const Fit_Plot_State_Type& f = Fit_Plot_State;
    // Limits of zero extent, as an empty fit gives, leave the view as it was.
    if (f.x_high > f.x_low && f.y_high > f.y_low) ViewLimits = {f.x_low, f.x_high, f.y_low, f.y_high};
    TickBandBase = f.difference_level;
    TickBandHeight = f.difference_scale;
    PhaseCount = 1;
    TickRowTop[0] = f.tick_level_1;
    TickRowBottom[0] = f.tick_level_2;
    ShowYcalc = ShowDifference = ShowReflexions = true;
    ProfilePRFloaded = true;
    ProfilePRFactive = 1;
    // Called last, since the drawing depends on the state set above.
    if (Fit_Result_Drawing) Fit_Result_Drawing();
}

void Set_Fitted_Reflections(Prf_Profile& profile, int npeaks, std::span<const float> p, int first, int stride) {
    profile.nphases = 1;
    profile.nrefl = npeaks;
    profile.refl_phase.assign(std::size_t(npeaks), 1);
    profile.refl_label.resize(std::size_t(npeaks));
    profile.refl_pos.resize(std::size_t(npeaks));
    for (int k = 0; k < npeaks; ++k) {
        profile.refl_label[k] = rt::format("(A,I4)", "Peak #", k + 1);
        // With first 10 and stride 4 the third peak reads p[18]; p must reach index first + stride
        // * (npeaks - 1).
        profile.refl_pos[k] = p[std::size_t(first + stride * k)];
    }
}

void Write_Fit_Listing_End(int unit, float chi2, const Peak_Fit_Arrays& a) {
    rt::write(unit, "(A,F15.5)", " => Final   Chi2:", chi2);
    odx::Write_LSQ_Fit_Results(chi2, 0.0f, int(a.x.size()), a.x, a.obs, a.calc, a.weight, unit, Fit_Conditions,
                               Fit_State);
    rt::close(unit);
}

Prf_Profile* Start_Console_Peak_Fit(const odx::Diffraction_Pattern& pattern, const std::string& pattern_name,
                                    const std::string& pik_name, bool constant_wavelength) {
    if (odx::Pattern_Error_Flag || pattern.npts < 1) {
        rt::write_record(rt::screen_unit, " => Error reading the pattern file: " + pattern_name);
        if (odx::Pattern_Error_Flag) rt::write_record(rt::screen_unit, " => " + odx::Pattern_Error_Message);
        return nullptr;
    }
    // Slot 1 is named before the peak file is read, so a failure below returns null but leaves the
    // slot changed.
    nperfiles = 1;
    Prf_Profile& profile = Store_Profile[1];
    profile.file_name = pattern.file_name;
    profile.kind = "DATA";

    bool error = false;
    Read_Pik_File(pik_name, error);
    if (error) {
        rt::write_record(rt::screen_unit, "Error Reading the PIK file!");
        rt::write_record(rt::screen_unit, " => Please check the file " + pik_name +
                                              (Pik_Error_Line > 0 ? " at line: " + std::to_string(Pik_Error_Line) + " !" : ""));
        return nullptr;
    }
    if (Pik_File_Is_Cw != constant_wavelength) {
        rt::write_record(rt::screen_unit, constant_wavelength
                                              ? " => The PIK file is of the time-of-flight kind: use Tolvane"
                                              : " => The PIK file is of the constant-wavelength kind: use Kelpaz");
        return nullptr;
    }
    return &profile;
}

bool Make_Fit_Work_Arrays(std::span<std::vector<float>* const> arrays, std::size_t m) {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // All arrays are released before the first is reserved, so old and new memory are not held
    // together. The sizes stay 0 until points are pushed.
    for (std::vector<float>* a : arrays) std::vector<float>().swap(*a);
    try {
        for (std::vector<float>* a : arrays) a->reserve(m);
    } catch (const std::bad_alloc&) {
        for (std::vector<float>* a : arrays) std::vector<float>().swap(*a);
        return false;
    }
    return true;
}

void Write_Fit_Report_Heading() {
    Fit_Info_Write("  ----------------------------------------");
    Fit_Info_Write("  Final parameters and Standard Deviations");
    Fit_Info_Write("  ----------------------------------------");
    Fit_Info_Write("  ");
    Fit_Info_Write("  Global Profile Parameters:  ");
}

// The search starts from 10000, so only a larger intensity changes the scale: 50000 gives 0.2,
// 8000 gives 1. Nothing is rescaled here; the factor is only returned.
float Report_Intensity_Scale(int npeaks, int first, int stride) {
    float big = 10000.0f;
    for (int k = 0; k < npeaks; ++k) big = std::max(big, Fit_State.value[first + stride * k + 1]);
    if (!(big > 10000.0f)) return 1.0f;
    const float scale = 10000.0f / big;
    Fit_Info_Write(" ");
    Fit_Info_Write(rt::format("(A,F12.7)", "  Scale factor applied to all integrated intensities:", scale));
    Fit_Info_Write(" ");
    return scale;
}

std::string Right_Justified_18(const std::string& t) {
    std::string s = t;
    const auto a = s.find_first_not_of(' ');
    // A text of blanks becomes empty and comes out as 18 blanks; "1.25" gets 14 blanks in front.
    s = a == std::string::npos ? std::string() : s.substr(a);
    while (!s.empty() && s.back() == ' ') s.pop_back();  // back() of an empty text is undefined
    return s.size() >= 18 ? s : std::string(18 - s.size(), ' ') + s;  // 18 - size() of a longer text would wrap to a huge length
}

}  // namespace zentrel
