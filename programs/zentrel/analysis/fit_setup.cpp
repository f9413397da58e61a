/*
 * Turns picked peaks and background into the flat parameter vector Fit_State for a least-squares
 * fit, in a Cw and a Tof variant. Each setup function checks that background and peaks exist,
 * completes the background table, adjusts starting values and then fills the vector. Globals come
 * first, background heights next, then one block for each used peak, and the naming functions
 * repeat this layout. Nbac decides where the peak blocks start, so the background must be settled
 * before the vector is built.
 */
#include "zentrel/analysis/fit_setup.h"

#include <cmath>

#include "math/profiles/axial_divergence.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

void Rebuild_Background_From_Peaks() {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    Picked_Background_Type& b = Picked_Background;
    // A table read from a peak-fit file is the file's model, kept as it is; only a drawn
    // background line is filled in from the picks. Filled in, a .pik file the program wrote
    // with Nbac 2 would be read back as a model of n/2 + 2 points: the stored fit does not
    // come back (a refined point under the first peak trades with it and pulls its fitted
    // position: a weak CaF2 peak between two strong ones moves by 1.6e-3 in TOF, and the
    // synthetic pattern's background leaves scipy's fit of the stored model by 77 esd).
    if (b.count > 2 || (s.pik_loaded && b.count == 2)) {
        // The limits of the fit range are taken from the ends of the table, so they agree with the
        // background that is kept. A table filled in below has more than two points once it holds
        // a peak, so a repeated call lands here and does not fill it again.
        s.Nbac = b.count;
        s.x_init = b.x[0];
        s.y_init = b.y[0];
        s.x_fin = b.x[b.count - 1];
        s.y_fin = b.y[b.count - 1];
        return;
    }
    // Every second pick lends a background point: with 5 picks n is 2, records 0 and 2 are used,
    // and the two ends make a table of 4. The points follow the order of the records; nothing is
    // sorted here.
    const int n = Picked_Peaks.count / 2;
    b.x[0] = s.x_init;
    b.y[0] = s.y_init;
    for (int k = 0; k < n; ++k) {
        const Picked_Peak_Record& p = Picked_Peaks.records[2 * k];
        b.x[k + 1] = p.position;
        b.y[k + 1] = p.background;
    }
    b.x[n + 1] = s.x_fin;
    b.y[n + 1] = s.y_fin;
    b.count = n + 2;
    s.Nbac = b.count;
}

// The indices must match Build_Cw_Parameter_Vector: 9 globals, the background, then 4 entries a
// peak. With 4 background points the second peak starts at 9 + 4 + 4 = 17. All names are cleared
// first, so none remain from a longer fit.
void Name_Cw_Parameters(int n_background, int n_peaks) {
    auto& N = Fit_State.name;
    for (auto& t : N) t.clear();
    static const char* globals[9] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                                     "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
    for (int k = 0; k < 9; ++k) N[k] = globals[k];
    for (int j = 1; j <= n_background; ++j) N[8 + j] = Numbered_Name("background_", j);
    for (int i = 1; i <= n_peaks; ++i) {
        const int j = 9 + n_background + 4 * (i - 1);
        N[j] = Numbered_Name("Bragg_Pos_", i);
        N[j + 1] = Numbered_Name("Intensity_", i);
        N[j + 2] = Numbered_Name("Shf_Gamma_", i);
        N[j + 3] = Numbered_Name("Shf_EtaPV_", i);
    }
}

bool Cw_Fit_Checks() {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    if (Picked_Background.count <= 0) {
        Show_Zentrel_Error("ERROR: The background line is not yet selected!");
        return false;
    }
    // Picks on screen decide the number of peaks; without any, the number already in the setup
    // stands.
    if (Picked_Peaks.count > 0) s.Npeak = Picked_Peaks.count;
    if (s.Npeak <= 0) {
        Show_Zentrel_Error("ERROR: No peak has been selected!");
        return false;
    }
    if (!odx::Quadrature_Tables_Ready) odx::Init_Profile_Quadrature_Tables();
    return true;
}

void Build_Cw_Parameter_Vector() {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    odx::LSQ_State_Type& P = Fit_State;
    for (int j = 0; j < s.Nbac; ++j) {
        P.value[9 + j] = Picked_Background.y[j];
        P.refine_code[9 + j] = std::int16_t(s.background_flags[j]);
    }
    // Wavelengths: one wavelength when they are equal.
    P.value[0] = s.ka2_ratio;
    P.refine_code[0] = std::int16_t(s.ka2_flag);
    // Wavelengths closer than 1.0e-6 count as one. With 1.5406 and 1.5444 Jobt is 1 and the ratio
    // about 1.00247.
    if (std::fabs(s.lambda1 - s.lambda2) < 1.0e-6f) {
        s.Jobt = 0;
        s.lambda_ratio = 1.0f;
    } else {
        s.Jobt = 1;
        s.lambda_ratio = s.lambda2 / s.lambda1;
    }
    for (int k = 0; k < 6; ++k) {
        P.value[3 + k] = s.global_values[k];
        P.refine_code[3 + k] = std::int16_t(s.global_flags[k]);
    }
    P.value[1] = s.asym_sl;
    P.refine_code[1] = std::int16_t(s.asym_sl_flag);
    P.value[2] = s.asym_dl;
    P.refine_code[2] = std::int16_t(s.asym_dl_flag);
    int k = 0;
    for (int i = 0; i < s.Npeak; ++i) {
        const Fit_Peak_Record& p = Fit_Peaks[i];
        // k counts the used peaks alone, so the blocks stay without gaps. If the second of three
        // peaks is unused, the third fills block k = 1 and is named Bragg_Pos_2; numbers in the
        // names are not indices into Fit_Peaks.
        if (p.use <= 0) continue;
        const int j = 9 + s.Nbac + 4 * k;
        P.value[j] = p.position;
        P.value[j + 1] = p.intensity;
        P.value[j + 2] = p.width_shift;
        P.value[j + 3] = p.eta_shift;
        for (int f = 0; f < 4; ++f) P.refine_code[j + f] = std::int16_t(p.flags[f]);
        ++k;
    }
    P.coded_mode = false;
    Name_Cw_Parameters(s.Nbac, k);
}

float Cw_Start_Intensity(const Fit_Peak_Record& p) {
    // A picked peak holds its height: its integrated intensity is estimated from its
    // FWHM until a fit or a .pik file gives the integrated one.
    const bool integrated = Peak_Fit_Setup.pik_loaded || Peak_Fit_Setup.fitted;
    // For a picked peak width_shift holds the full width: height 100 and width 0.2 give about
    // 32.1.
    return integrated ? p.intensity : p.intensity * 1.6064467f * p.width_shift;
}

void Setup_Cw_Fit_Parameters(bool& error) {
    error = !Cw_Fit_Checks();
    if (error) return;
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    // A cycle count of zero or less falls back on the one last used, which is then remembered in
    // turn.
    if (s.Ncyc <= 0) s.Ncyc = Fit_Cycles_Remembered;
    Fit_Cycles_Remembered = s.Ncyc;
    Fit_Conditions.ncyc = s.Ncyc;
    Rebuild_Background_From_Peaks();
    for (int i = 0; i < s.Npeak; ++i) Fit_Peaks[i].intensity = Cw_Start_Intensity(Fit_Peaks[i]);
    Build_Cw_Parameter_Vector();
}

void Name_Tof_Parameters(int n_background, int n_peaks) {
    auto& N = Fit_State.name;
    for (auto& t : N) t.clear();
    static const char* globals[6] = {"Global-Alpha", "Global-Beta", "Global-Sig-2",
                                     "Global-Sig-1", "Global-Sig-0", "Global-Eta"};
    for (int k = 0; k < 6; ++k) N[k] = globals[k];
    for (int j = 1; j <= n_background; ++j) N[5 + j] = Numbered_Name("background_", j);
    static const char* stems[6] = {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
    // Six entries a peak, after 6 globals and the background: with 4 background points,
    // Intensity_2 stands at 6 + 4 + 6 + 1 = 17.
    for (int i = 1; i <= n_peaks; ++i)
        for (int f = 0; f < 6; ++f) N[6 + n_background + 6 * (i - 1) + f] = Numbered_Name(stems[f], i);
    const int npar = 6 + n_background + 6 * n_peaks;
    if (npar < odx::LSQ_Max_Parameters) Fit_State.refine_code[npar] = 0;  // a count at the limit would write past refine_code
}

void Tof_Fit_Checks(int& status) {
    status = 0;
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    if (Picked_Background.count <= 0) {
        Show_Zentrel_Error("ERROR: The background line is not yet selected!");
        status = -1;
        return;
    }
    if (Picked_Peaks.count > 0) s.Npeak = Picked_Peaks.count;
    if (s.Npeak <= 0) {
        Show_Zentrel_Error("ERROR: No peak has been selected!");
        status = -1;
    }
}

void Tof_Fit_Starting_Values() {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    Rebuild_Background_From_Peaks();
    if (Auto_Search_Done) {
        s.d_to_tof = 5000.0f;
        float sum = 0.0f;
        for (int i = 0; i < s.Npeak; ++i) sum += Fit_Peaks[i].width_shift;
        const float w = 10000.0f / ((s.x_fin - s.x_init) * 2.35482f);
        // Makes one global start value of the mean of the searched widths. For a range of 10000 w
        // is about 0.4247, so a mean of 50 gives about 9.02. The checks have already made sure
        // that Npeak is above zero.
        s.global_values[3] = w * w * sum / float(s.Npeak);
        for (auto& p : Fit_Peaks) {
            // The widths now sit in the global value, so the peaks' own shifts go to zero and are
            // held fixed; kept, they would count twice.
            p.width_shift = 0.0f;
            p.flags[2] = 0;
        }
        s.global_flags[3] = 1;
        // The conversion must happen once for each search: a second pass would average the zeros
        // just stored and lose the global width.
        Auto_Search_Done = false;
    }
    s.background_flags.fill(1);
    if (s.global_values[0] < 1.0e-4f) s.global_values[0] = 0.7f;
    if (s.global_values[1] < 1.0e-4f) s.global_values[1] = 0.3f;
}

void Prepare_Tof_Fit(int& status) {
    Tof_Fit_Checks(status);
    if (status == 0) Tof_Fit_Starting_Values();
}

void Build_Tof_Parameter_Vector() {
    const Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    odx::LSQ_State_Type& P = Fit_State;
    for (int j = 0; j < s.Nbac; ++j) {
        P.value[6 + j] = Picked_Background.y[j];
        P.refine_code[6 + j] = std::int16_t(s.background_flags[j]);
    }
    for (int k = 0; k < 6; ++k) {
        P.value[k] = s.global_values[k];
        P.refine_code[k] = std::int16_t(s.global_flags[k]);
    }
    int k = 0;
    for (int i = 0; i < s.Npeak; ++i) {
        const Fit_Peak_Record& p = Fit_Peaks[i];
        if (p.use <= 0) continue;
        const int j = 6 + s.Nbac + 6 * k;
        // This order has to match the stems in Name_Tof_Parameters and the order of flags in the
        // peak record.
        const float v[6] = {p.position, p.intensity, p.width_shift, p.alpha_shift, p.beta_shift, p.eta_shift};
        for (int f = 0; f < 6; ++f) {
            P.value[j + f] = v[f];
            P.refine_code[j + f] = std::int16_t(p.flags[f]);
        }
        ++k;
    }
    P.coded_mode = false;
    Name_Tof_Parameters(s.Nbac, k);
}

void Setup_Tof_Fit_Parameters(int& status) {
    Prepare_Tof_Fit(status);
    if (status != 0) return;
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    Fit_Conditions.ncyc = s.Ncyc;
    // A factor below 10 is taken as not set. The 5000 given after an automatic search passes this
    // test and stays.
    if (s.d_to_tof < 10.0f) s.d_to_tof = 6000.0f;
    Build_Tof_Parameter_Vector();
}

}  // namespace zentrel
