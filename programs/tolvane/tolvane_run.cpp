/*
 * Carries one fit through from the prepared parameter vector to its results. The run writes the
 * listing header, sizes and loads the work arrays, lets the least-squares driver call the peak
 * model, and then recomputes the curve from the final parameters. Results go back into the shared
 * set-up, background and peak list before the peak file is written. Parameters, conditions and
 * work arrays are shared state, so a second fit overwrites the first.
 */
#include "tolvane/tolvane_run.h"

#include <algorithm>
#include <cmath>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/value_sigma.h"
#include "tolvane/tof_peak_model.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/plot_state.h"
#include "zentrel/zentrel_state.h"

namespace tolvane {

using zentrel::Fit_Conditions;
using zentrel::Fit_Info_Write;
using zentrel::Fit_Peaks;
using zentrel::Fit_State;
using zentrel::Peak_Fit_Setup;
using zentrel::Picked_Background;

namespace {

// The index k is a position in the full parameter vector, so callers add the offsets of the
// background and peak blocks themselves.
std::string vs(int k) {
    return odx::Value_Sigma_String(Fit_State.value[k], Fit_State.sigma[k]);
}
std::string right18(const std::string& t) {
    return zentrel::Right_Justified_18(t);
}

const zentrel::Peak_Fit_Arrays Work{Fit_X, Fit_Obs, Fit_Sigma, Fit_Weight, Fit_Calc};

// The five work arrays of m points, or none when the memory cannot hold them.
bool make_work_arrays(std::size_t m) {
    std::vector<float>* const arrays[] = {&Fit_X, &Fit_Obs, &Fit_Sigma, &Fit_Weight, &Fit_Calc};
    return zentrel::Make_Fit_Work_Arrays(arrays, m);
}

}  // namespace

void Write_Tof_Fit_Report() {
    const int nbac = Peak_Fit_Setup.Nbac;
    // Inverts the layout used by Run_Tolvane: 21 parameters with 3 background points give (21 - 3
    // - 6) / 6 = 2 peaks.
    const int nact = (Fit_State.npar - nbac - 6) / 6;
    zentrel::Write_Fit_Report_Heading();
    static const char* labels[6] = {"     Global-Alpha  : ", "     Global-Beta   : ", "        Sig-2      : ",
                                    "        Sig-1      : ", "        Sig-0      : ", "  Eta (PV-function): "};
    for (int k = 0; k < 6; ++k) Fit_Info_Write(std::string(labels[k]) + vs(k));
    Fit_Info_Write(" ");
    Fit_Info_Write("  Background Parameters:");
    Fit_Info_Write("        TOF        Background ");
    for (int j = 0; j < nbac; ++j) Fit_Info_Write(rt::format("(F14.4)", Picked_Background.x[j]) + "   " + vs(6 + j));
    const float scale = zentrel::Report_Intensity_Scale(nact, 6 + nbac, 6);
    Fit_Info_Write(" ");
    Fit_Info_Write("  Reflection Parameters:");
    Fit_Info_Write("         TOF-Bragg         Intensity       Shift-sigma       Shift-alpha        Shift-beta"
                   "         Shift-eta");
    for (int k = 0; k < nact; ++k) {
        const int j = 6 + nbac + 6 * k;
        std::string line = right18(vs(j));
        // Value and standard deviation take the same factor, so their ratio is unchanged. Only the
        // printed numbers are scaled; Fit_State keeps the fitted ones.
        line += right18(odx::Value_Sigma_String(Fit_State.value[j + 1] * scale, Fit_State.sigma[j + 1] * scale));
        for (int f = 2; f < 6; ++f) line += right18(vs(j + f));
        Fit_Info_Write(line);
    }
    Peak_Fit_Setup.fitted = true;
}

void Run_Tolvane(zentrel::Prf_Profile& profile, odx::Diffraction_Pattern& pattern, int& status) {
    auto& s = Peak_Fit_Setup;
    auto& P = Fit_State;
    status = 0;
    Fit_Conditions.converged = false;
    Fit_Conditions.corrmax = 70;
    Fit_Conditions.tol = 1.0e-5f;
    float chi2 = 0.0f;
    int nact = 0;
    // Only peaks marked for use have parameters in the vector. This count fixes its length and
    // must agree with the order in which the peaks were packed.
    for (int i = 0; i < s.Npeak; ++i)
        if (Fit_Peaks[i].use > 0) ++nact;
    // The outer background points are moved to the ends of the fitted range. With a single point
    // both assignments hit the same element and x_fin remains, which does not affect the model,
    // since one point means a constant background.
    if (s.Nbac >= 1) {
        Picked_Background.x[0] = s.x_init;
        Picked_Background.x[s.Nbac - 1] = s.x_fin;
    }
    const std::string code = zentrel::Base_Name_Of(profile.file_name);
    const int lst = odx::Find_Free_Unit();
    // The listing is opened before any fitting, so an unwritable file ends the run early.
    // Last_Pik_File then keeps its earlier value, which is why a caller has to test status first.
    if (const rt::IoResult r = rt::open_write(lst, code + "_pf.out", rt::Replace::at_close); !r.ok()) {
        rt::write_record(rt::screen_unit, " => " + r.message);
        status = zentrel::Fit_File_Status;
        return;
    }
    // With 4 background points and 2 used peaks this is 4 + 12 + 6 = 22 parameters. The model
    // derives its number of peaks from this length.
    P.npar = s.Nbac + 6 * nact + 6;
    Fit_Conditions.nfree = 0;
    // A parameter counts as free when its code is not zero; the fixed ones still take their place
    // in the vector.
    for (int k = 0; k < P.npar; ++k)
        if (P.refine_code[k] != 0) ++Fit_Conditions.nfree;
    {
        rt::write(lst, "(A)", " ");
        rt::write(lst, "(A)", "            ------------------------------------ ");
        rt::write(lst, "(A)", "                  --- PROGRAM: Tolvane ---");
        rt::write(lst, "(A)", "                  (version 1.0 December - 2026)");
        rt::write(lst, "(A)", "            ------------------------------------ ");
        rt::write(lst, "(/,A,A)", " => TITLE: ", pattern.title);
        rt::write(lst, "(/,A)", " => TOF range, peaks and cycles read ");
        rt::write(lst, "(A,F14.3)", " => TOF(init)       : ", s.x_init);
        rt::write(lst, "(A,F14.3)", " => TOF(fin )       : ", s.x_fin);
        rt::write(lst, "(A,I5)", " => Number of peaks : ", nact);
        rt::write(lst, "(A,I5)", " => Number of background points : ", s.Nbac);
        rt::write(lst, "(A,I5)", " => Number of cycles: ", Fit_Conditions.ncyc);
        rt::write(lst, "(/,A)", " => Global parameters          Flag");
        static const char* g[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                                   " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
        for (int k = 0; k < 6; ++k) rt::write(lst, "(A,F14.6,I3)", g[k], P.value[k], int(P.refine_code[k]));
        rt::write(lst, "(/,A)", " => Background parameters");
        rt::write(lst, "(A)", "      Scatt. Variable     Background  Flag");
        for (int j = 0; j < s.Nbac; ++j)
            rt::write(lst, "(2F18.4,I4)", Picked_Background.x[j], P.value[6 + j], int(P.refine_code[6 + j]));
        rt::write(lst, "(/,A,/)",
                  "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
        for (int k = 0; k < nact; ++k) {
            // Start of the block of used peak k: with 3 background points the first peak begins at
            // index 9 and the second at 15.
            const int j = 6 + s.Nbac + 6 * k;
            rt::write(lst, "(F14.6,F14.2,4F14.6,5X,6I2)", P.value[j], P.value[j + 1], P.value[j + 2], P.value[j + 3],
                      P.value[j + 4], P.value[j + 5], int(P.refine_code[j]), int(P.refine_code[j + 1]),
                      int(P.refine_code[j + 2]), int(P.refine_code[j + 3]), int(P.refine_code[j + 4]),
                      int(P.refine_code[j + 5]));
        }
        rt::write(lst, "(/,A,I4,/)", " => Total number of refined parameters: ", Fit_Conditions.nfree);
    }
    // The points are counted first because the arrays need their size before loading. Both limits
    // are exclusive, so a point lying exactly on x_init or x_fin is left out.
    int m = 0;
    for (int i = 0; i < pattern.npts; ++i)
        if (pattern.x[i] > s.x_init && pattern.x[i] < s.x_fin) ++m;
    if (!make_work_arrays(std::size_t(m))) {
        // The listing is closed with its header. Left open, its file would keep the previous
        // listing meanwhile, and at the program's end the header would replace the complete
        // listing of a later fit of the same pattern.
        zentrel::Show_Zentrel_Error("Error allocating Space for TOF Fitting Procedure!");
        rt::close(lst);
        status = 1;
        return;
    }
    zentrel::Load_Fit_Points(pattern, s.x_init, s.x_fin, Work);

    std::string info;
    zentrel::Fit_Until_Converged(Tof_Fit_Residuals, m, chi2, info);
    std::vector<float> p(P.value.begin(), P.value.begin() + P.npar);
    std::vector<short> refined(P.refine_code.begin(), P.refine_code.begin() + P.npar);
    // The curve is evaluated again so that it belongs to the final parameters, whichever trial set
    // the last callback saw. Passing i + 1 makes the first call point 1, which refreshes the
    // cached peak values.
    for (int i = 0; i < m; ++i) Fit_Calc[i] = Tof_Profile_Value(i + 1, Fit_X[i], p, refined);

    // The message is split at a fixed column: 40 characters give a head of 26 and a rest of 14.
    // The size test matters because substr throws when its start lies beyond the end.
    const std::string head = info.substr(0, std::min<std::size_t>(26, info.size()));
    const std::string rest = info.size() > 26 ? odx::ftext::trimmed(info.substr(26)) : std::string();
    const std::string eol = zentrel::Op_System == "WIND" ? "\r\n" : "\n";
    zentrel::Show_Zentrel_Information(rt::format(
        "(A,F15.5)", head + eol + (info.size() > 26 ? odx::ftext::trimmed(info.substr(26)) : std::string()) + eol +
                         " => Final   Chi2:", chi2));
    rt::write_record(rt::screen_unit, " => " + head);
    rt::write_record(rt::screen_unit, " => " + rest);
    Write_Tof_Fit_Report();
    rt::write(rt::screen_unit, "(A,F15.5)", " => Final   Chi2:", chi2);
    {
        zentrel::Write_Fit_Listing_End(lst, chi2, Work);
    }
    zentrel::Store_Fitted_Curve(pattern, Work, s.x_init, s.x_fin);
    // The last two arguments are the index of the first peak parameter and the number of
    // parameters per peak.
    zentrel::Set_Fitted_Reflections(profile, nact, p, 6 + s.Nbac, 6);
    zentrel::Show_Fit_Result();
    for (int k = 0; k < 6; ++k) s.global_values[k] = p[k];
    for (int j = 0; j < s.Nbac; ++j) Picked_Background.y[j] = p[6 + j];
    if (s.Nbac > 0) {
        s.y_init = p[6];
        // This is the last background value, index 6 + Nbac - 1; with 3 points it is p[8].
        s.y_fin = p[5 + s.Nbac];
    }
    for (int i = 0, k = 0; i < s.Npeak; ++i) {
        auto& pk = Fit_Peaks[i];
        if (pk.use <= 0) continue;
        // The counter k advances only for used peaks, while i runs over the whole list. With use
        // flags 1, 0, 1 and 3 background points, the first peak reads from index 9 and the third
        // from 15; the unused one keeps its values.
        const int j = 6 + s.Nbac + 6 * k++;
        pk.position = p[j];
        pk.intensity = p[j + 1];
        pk.width_shift = p[j + 2];
        pk.alpha_shift = p[j + 3];
        pk.beta_shift = p[j + 4];
        pk.eta_shift = p[j + 5];
    }
    Last_Chi2 = chi2;
    // The writer is handed no peak or background values, so the shared state has to be updated
    // before this call. Tolvane_Main reads an empty result as a failed write.
    Last_Pik_File = zentrel::Write_Tof_Pik_File(chi2, profile.file_name, pattern.title);
}

}  // namespace tolvane
