/*
 * Prints the instrumental resolution of one pattern and, for some time-of-flight tables, changes
 * the record it prints. Control enters at Write_Resolution_Report, which writes a common heading
 * and then takes one of three ways: tables against angle for IRESOL 4 and 8, the time-of-flight
 * layout for Uni 1, or the analytic U, V, W rows for the rest. The pattern's entry in
 * Resolution_Records is shared with the rest of the run, so zeroing coefficients there is a
 * lasting effect and not just a matter of printing.
 */
#include "report/setup_resolution_report.h"

#include <string>

#include "report/setup_listing.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "report/report_lines.h"

namespace korvane {
namespace {

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

// The three lines form one block: the formula goes on the middle line and the bars above and below
// it complete a bracket, so a caller passes only the text to the right of the second coefficient.
void energy_calibration(const Resolution_Record& r, const char* formula) {
    out(" => The resolution function is for Energy Dispersive mode");
    rt::write(Out_Unit, "(a,f10.5,a)", " =>    Zero-inst: ", r.Zero_i, " |");
    rt::write(Out_Unit, "(a,f10.5,a)", " =>    StE1-inst: ", r.Dtt1_i, formula);
    rt::write(Out_Unit, "(a,f10.5,a)", " =>    StE2-inst: ", r.Dtt2_i, " |");
}

void head_values(const char* header, std::initializer_list<float> v) {
    out("");
    out(header);
    rt::write(Out_Unit, "(4f14.5)", std::vector<float>(v));
}

// Writes through the reference into the run's own record, so later readers of these six
// coefficients find 0. tof_layout prints them before it calls this; an earlier call would list
// zeros instead of the values given.
void clear_sigma_gamma(Resolution_Record& r) { r.Sig2_i = r.Sig1_i = r.Sig0_i = r.Gamma2_i = r.Gamma1_i = r.Gamma0_i = 0.0f; }
// Used when a table supplies alpha and beta. For IRESOL 5 these four coefficients are printed only
// in the branch without tables, where they are kept.
void clear_alpha_beta(Resolution_Record& r) { r.Alpha0_i = r.Beta0_i = r.Alpha1_i = r.Beta1_i = 0.0f; }

// Handles IRESOL 5 and 6 and prints nothing for another value. A table with no rows gives its
// heading and closing text alone.
void tof_layout(const Pattern_Record& p, Resolution_Record& r) {
    const int rows = std::min(r.Res_Npoints, Max_Resolution_Rows);  // more rows than Max_Resolution_Rows would read past the resolution table
    if (p.IRESOL() == 5) {
        head_values("        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i", {r.Dtt1_i, r.Dtt2_i, r.TwoThetaBank, r.Zero_i});
        head_values("        Sig2_i        Sig1_i        Sig0_i", {r.Sig2_i, r.Sig1_i, r.Sig0_i});
        head_values("      Gamma2_i      Gamma1_i      Gamma0_i", {r.Gamma2_i, r.Gamma1_i, r.Gamma0_i});
        // Profile function 7 ends here, before the table branches, so its sigma and gamma
        // coefficients keep their values whatever the table flags say.
        if (p.Npr == 7) return;
        if (p.Npr == 13) {
            out("");
            out("      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
        }
        // The case with both tables has to be tested first: each of the two tests below would also
        // accept it, and then only one pair of columns would be listed and only one group of
        // coefficients cleared.
        if (r.Res_SigGam_Table && r.Res_AlfBet_Table) {
            clear_sigma_gamma(r);
            clear_alpha_beta(r);
            out("");
            out("      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:");
            out("          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)");
            for (int i = 0; i < rows; ++i)
                rt::write(Out_Unit, "(f19.5,5(2x,f14.6))", r.Res_X[i], r.Res_Sig[i], r.Res_Gam[i], r.Res_Alpha[i],
                          r.Res_Beta[i], r.Res_Shift[i]);
            out(" ");
            out("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ");
            out("  The calculation of the instrumental parameters are done by interpolating the above  values for each "
                "reflection");
        } else if (r.Res_AlfBet_Table) {
            clear_alpha_beta(r);
            out("");
            out("      Variation of alpha and beta decay parameters with d-spacing:");
            out("          d-spacing          Alpha            Beta");
            for (int i = 0; i < rows; ++i)
                rt::write(Out_Unit, "(f19.5,2(2x,f14.6))", r.Res_X[i], r.Res_Alpha[i], r.Res_Beta[i]);
            out(" ");
            out("  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ");
            out("  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for "
                "each reflection");
        } else if (r.Res_SigGam_Table) {
            clear_sigma_gamma(r);
            out("");
            out("      Variation of Sigma and Gamma FWHM parameters with d-spacing:");
            out("          d-spacing          Sigma            Gamma");
            for (int i = 0; i < rows; ++i) rt::write(Out_Unit, "(f19.5,2(2x,f14.6))", r.Res_X[i], r.Res_Sig[i], r.Res_Gam[i]);
            out(" ");
            out("  The instrumental coefficients: sig_i and gamma_i have been put to zero! ");
            out("  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for "
                "each reflection");
        } else {
            head_values("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i", {r.Alpha0_i, r.Beta0_i, r.Alpha1_i, r.Beta1_i});
            out("");
        }
    } else if (p.IRESOL() == 6) {
        head_values("        Dtt1_i  TwoThetaBank", {r.Dtt1_i, r.TwoThetaBank});
        // The second set of coefficients, with names ending in t_i, is listed for IRESOL 6 only.
        // Nothing is cleared in this branch.
        head_values("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i", {r.Dtt1t_i, r.Dtt2t_i, r.xcross_i, r.wcross_i});
        head_values("        Sig2_i        Sig1_i        Sig0_i", {r.Sig2_i, r.Sig1_i, r.Sig0_i});
        head_values("      Gamma2_i      Gamma1_i      Gamma0_i", {r.Gamma2_i, r.Gamma1_i, r.Gamma0_i});
        head_values("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i", {r.Alpha0_i, r.Beta0_i, r.Alpha1_i, r.Beta1_i});
        out("");
        head_values("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i",
                    {r.Alpha0t_i, r.Beta0t_i, r.Alpha1t_i, r.Beta1t_i});
        out("");
    }
}

}  // namespace

void Write_Resolution_Report(int e) {
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(e - 1)];
    // Not const, unlike the pattern record, because the time-of-flight branch may zero
    // coefficients in it. Patterns are numbered from 1, so pattern 1 is element 0.
    Resolution_Record& r = Resolution_Records[static_cast<std::size_t>(e - 1)];
    out(" => Instrumental Resolution read from file: " + Trimmed_Text(p.Resolution_File_Name));
    out(" => Title of data: " + Trimmed_Text(Res_Title));
    out("");
    rt::write(Out_Unit, "(a,i4,a,i4)", " => The resolution function is IRESOL:", p.IRESOL(), " for profile function #", p.Npr);
    out("    Input resolution parameters:");
    const int rows = std::min(r.Res_Npoints, Max_Resolution_Rows);  // more rows than Max_Resolution_Rows would read past the resolution table
    // Tested before Uni, so tables against angle are listed as tables for any kind of data, and
    // neither tof_layout nor the U, V, W rows are reached.
    if (p.IRESOL() == 4 || p.IRESOL() == 8) {
        if (p.Uni == 2) energy_calibration(r, "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2");
        out("");
        if (p.IRESOL() == 4) {
            out("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW");
            out("");
            for (int i = 0; i < rows; ++i) rt::write(Out_Unit, "(f12.4,4x,f12.6,3x,f12.6)", r.Res_X[i], r.Res_Sig[i], r.Res_Gam[i]);
        } else {
            out("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)");
            out("");
            for (int i = 0; i < rows; ++i)
                rt::write(Out_Unit, "(f12.4,4(4x,f12.6))", r.Res_X[i], r.Res_Sig[i], r.Res_Gam[i], r.Res_SL[i], r.Res_DL[i]);
        }
        out(" ");
        return;
    }
    if (p.Uni == 1) {
        tof_layout(p, r);
        if (r.Res_Range_Given) {
            out("");
            rt::write(Out_Unit, "(a,f12.2,a,f12.2,a)", "  => Time of flight limited to the range: [", r.Res_Tof_Min, " , ",
                      r.Res_Tof_Max, "] microseconds");
        }
        return;
    }
    if (p.Uni == 2) {
        // With Zero-inst 0.1, StE1 2 and StE2 0.5, S = 2 gives En = 0.1 + 4 + 2 = 6.1; this En is
        // the variable of the two width formulas printed next.
        energy_calibration(r, "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
        out("    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
        out("    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
        if (p.Npr == 7) out("    Strains affect U and Sizes affect W in energy space");
    }
    out("");
    // The record holds two sets of these parameters, printed as one row for each w. IRESOL -1 has
    // five columns and leaves out Z_inst.
    if (p.IRESOL() == -1) {
        out("   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
        for (int w = 0; w < 2; ++w)
            rt::write(Out_Unit, "(5f11.5)", r.U_inst[w], r.V_inst[w], r.W_inst[w], r.X_inst[w], r.Y_inst[w]);
    } else {
        out("     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
        for (int w = 0; w < 2; ++w)
            rt::write(Out_Unit, "(6f11.5)", r.U_inst[w], r.V_inst[w], r.W_inst[w], r.X_inst[w], r.Y_inst[w], r.Z_inst[w]);
    }
    out("");
}

}  // namespace korvane
