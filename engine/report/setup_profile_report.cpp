/*
 * Writes the set-up listing of a phase for the patterns it contributes to: parameter values, their
 * refinement codes, and the size, strain and shift models behind them. Write_Profile_Parameters
 * drives the loop over patterns; inside it the value blocks run first, then the codewords, then
 * the size, strain and shift sections. All of them read the shared Phase_Pattern_Parameters
 * through Slots, which addresses a parameter by a 1-based slot number whose meaning depends on the
 * pattern type and peak function. The listing is not a pure report: on the way it limits or
 * replaces some values, clears the scale code in profile matching, and stores cell volumes and
 * orthogonalisation matrices in the set-up record of the phase. Moving a step can therefore change
 * both what is printed and what stays in the shared records.
 */
#include "report/setup_profile_report.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "data/extinction_absorption.h"
#include "report/setup_listing.h"
#include "report/setup_local_axes.h"
#include "report/setup_model_descriptions.h"
#include "runtime/format.h"
#include "state/run_log.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

// Value and code of slot s (1-based) of a phase in a pattern.
struct Slots {
    // A reference to the shared record, not a copy: assigning through v() or c() changes the
    // stored parameters of that phase and pattern, and later sections read the changed numbers.
    Phase_Pattern_Slots& s;
    float& v(int slot) { return s.Value[static_cast<std::size_t>(slot - 1)]; }
    float& c(int slot) { return s.Code[static_cast<std::size_t>(slot - 1)]; }
    // Copies the values in the order of the list, so slots that are not contiguous can go out
    // under one format, for example {14, 35, 36, 37} for the four asymmetry parameters. Changing
    // the returned vector leaves the record alone.
    std::vector<float> values(std::initializer_list<int> slots) {
        std::vector<float> r;
        for (int k : slots) r.push_back(v(k));
        return r;
    }
    std::vector<float> codes(std::initializer_list<int> slots) {
        std::vector<float> r;
        for (int k : slots) r.push_back(c(k));
        return r;
    }
    // Copies count consecutive slots starting at first, taking codes when codes_of is true and
    // values otherwise. range(18, 3, false) gives the values of slots 18, 19 and 20; a count of
    // zero gives an empty vector.
    std::vector<float> range(int first, int count, bool codes_of) {
        std::vector<float> r;
        for (int k = first; k < first + count; ++k) r.push_back(codes_of ? c(k) : v(k));
        return r;
    }
};

// Slot numbers are 1-based and several serve as the start of a run. Size coefficients begin at
// LorSiz itself (51), further parameters at First_Further itself (98), but First_Shift_Condition
// is added to an index starting at 1, so condition 1 sits in slot 64. Slots are shared between
// pattern types: 13 is the second orientation parameter of a profile pattern and the first
// extinction parameter of an integrated-intensity one.
constexpr int Scale = 1, Bov = 2, U = 3, V = 4, W = 5, Cell_A = 6, Pref1 = 12, Pref2 = 13, Asy1 = 14, X = 15,
              Y = 16, Eta = 17, Strain1 = 18, Lorentz_Strain = 33, GauSiz = 34, Shift1 = 38, S_L = 41, D_L = 42,
              U2 = 43, Ur = 46, Etar0 = 49, Xr = 50, LorSiz = 51, Thermal = 60, First_Shift_Condition = 63,
              First_Further = 98;

// The cell comes from Phase_Pattern_Cell and not from slots 6 to 11, whereas the codeword listing
// takes the cell codes from those slots. Asymmetry is split in the slot layout: the first
// parameter is in 14 and the other three are in 35 to 37.
void cw_block(Slots& s, const Phase_Pattern_Record& pp) {
    out("");
    rt::write(Out_Unit, "(a,g14.6)", " => Overall scale factor: ", s.v(Scale));
    rt::write(Out_Unit, "(a,f8.4)", " => ETA (p-Voigt) OR M (Pearson VII): ", s.v(Eta));
    rt::write(Out_Unit, "(a,f12.5)", " => Overall temperature factor: ", s.v(Bov));
    rt::write(Out_Unit, "(a,3f12.5)", " => Halfwidth U,V,W: ", s.values({U, V, W}));
    rt::write(Out_Unit, "(a,2f12.4)", " => X and Y parameters: ", s.values({X, Y}));
    rt::write(Out_Unit, "(a,6f9.4)", " => Direct cell parameters: ", pp.Phase_Pattern_Cell);
    rt::write(Out_Unit, "(a,2f8.4)", " => Preferred orientation parameters: ", s.values({Pref1, Pref2}));
    rt::write(Out_Unit, "(a,4f12.5)", " => Asymmetry parameters     : ", s.values({Asy1, 35, 36, 37}));
    rt::write(Out_Unit, "(a,3f12.5)", " => Strain parameters        : ", s.range(Strain1, 3, false));
    rt::write(Out_Unit, "(a,2f12.5)", " => Size   parameters        : ", s.values({GauSiz, LorSiz}));
}

// Reads largely the same slots as cw_block under time-of-flight meanings: slot 17 is extinction
// instead of ETA, 3 to 5 are Gaussian variances, 46 to 48 Lorentzian widths, and 14 with 35 to 37
// the alpha and beta terms. A slot number must therefore not be given a new meaning for one
// pattern type without checking the other.
void tof_block(Slots& s, const Phase_Pattern_Record& pp) {
    const int npr = pp.Npr;
    out("");
    rt::write(Out_Unit, "(a,g14.6)", " => Overall scale factor: ", s.v(Scale));
    rt::write(Out_Unit, "(a,f8.4)", " => T.O.F. Extinction parameter: ", s.v(Eta));
    rt::write(Out_Unit, "(a,f12.5)", " => Overall temperature factor: ", s.v(Bov));
    rt::write(Out_Unit, "(a,3f12.5)", " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", s.values({U, V, W}));
    rt::write(Out_Unit, "(a,2f12.4)", " => T.O.F. <Unused> Xt,Yt parameters: ", s.values({X, Y}));
    rt::write(Out_Unit, "(a,2f12.5)", " => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ",
              s.values({GauSiz, LorSiz}));
    rt::write(Out_Unit, "(a,3f12.5)", " => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", s.range(Ur, 3, false));
    rt::write(Out_Unit, "(a,2f12.5)", " => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ",
              s.values({Etar0, Xr}));
    rt::write(Out_Unit, "(a,6f9.4)", " => Direct cell parameters: ", pp.Phase_Pattern_Cell);
    rt::write(Out_Unit, "(a,2f8.4)", " => Preferred orientation parameters: ", s.values({Pref1, Pref2}));
    rt::write(Out_Unit, "(a,4f12.5)", " => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ",
              s.values({Asy1, 35, 36, 37}));
    rt::write(Out_Unit, "(a,3f12.5)", " => Strain parameters s2,s1,s0: ", s.range(Strain1, 3, false));
    out("");
    // The four thermal terms occupy slots 60 to 63, directly after the nine size slots 51 to 59
    // and directly before the shift conditions, which start at 64.
    if (npr == 10)
        rt::write(Out_Unit, "(a,4f10.4)", " => Thermal alpha0t,beta0t,alpha1t,beta1t (Varnek formulation): ",
                  s.range(Thermal, 4, false));
}

// Adds the lines that depend on the peak function and the orientation model, after cw_block or
// tof_block has printed the common ones. It also modifies the record: negative X or Y values are
// replaced for function 7.
void function_lines(Slots& s, const Pattern_Record& pat, const Phase_Pattern_Record& pp) {
    const int npr = pp.Npr;
    if (pat.Ratio_Sign == 1) rt::write(Out_Unit, "(a,3f10.5)", " => U2,V2,W2 for lambda(2) :", s.range(U2, 3, false));
    if (npr == 11) {
        rt::write(Out_Unit, "(a,3f10.5)", " => Split pV right halfwidth parameters Ur,Vr,Wr: ", s.range(Ur, 3, false));
        rt::write(Out_Unit, "(a,2f10.5)", " => Split pV right EtaR0 and Xr parameters: ", s.values({Etar0, Xr}));
        rt::write(Out_Unit, "(a,2f10.5)", " => Left and right Par (FWHM ~ Par/tanT):", s.values({S_L, D_L}));
    }
    if (npr == 4) rt::write(Out_Unit, "(a,2f10.5)", " => Further shape parameters :", s.values({S_L, D_L}));
    // Function 12 prints these lines for every kind of pattern, function 7 only when Uni is 0.
    // Slots 41 and 42 are the same ones that functions 11 and 4 print under other names above.
    if (npr == 12 || (npr == 7 && pat.Uni == 0)) {
        rt::write(Out_Unit, "(a,2f10.5)", " => Further shape parameters (S_L and D_L):", s.values({S_L, D_L}));
        out("    S_L is source width/detector distance");
        out("    D_L is detector width/detector distance");
    }
    // X and Y are tested separately, so one negative value does not disturb the other, and zero is
    // accepted. The common block has already printed both, so the listing shows the numbers as
    // entered while the record goes on with 0.001.
    if (npr == 7 && (s.v(X) < 0.0f || s.v(Y) < 0.0f)) {
        Write_Message(" Input X and/or Y parameters negative!");
        Write_Message("                (value fixed at 0.001)");
        if (s.v(X) < 0.0f) s.v(X) = 0.001f;
        if (s.v(Y) < 0.0f) s.v(Y) = 0.001f;
    }
    if (pat.Nor == 2 || pat.Nor == 3) {
        out(" =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
        rt::write(Out_Unit, "(2i6)", pp.naxes, pp.N_Int_steps);
        out("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
        // The phase holds Max_Orientation_Axes axes: a larger naxes would read past them.
        for (int i = 1; i <= std::min(pp.naxes, Max_Orientation_Axes); ++i) {
            const auto& a = pp.Orientation_Axes[static_cast<std::size_t>(i - 1)];
            // Each axis owns two neighbouring slots, March-Dollase parameter first and fraction
            // second: axis 1 uses 85 and 86, axis 2 uses 87 and 88.
            const int md = 83 + 2 * i, fr = 84 + 2 * i;
            rt::write(Out_Unit, "(3f6.2,f12.4,f9.3,f12.4,f9.3)", a[0], a[1], a[2], s.v(md), s.c(md), s.v(fr), s.c(fr));
        }
    }
}

// Expects the absolute model number, from 15 to 22; the caller makes that check and nothing is
// tested here before the table is indexed. Each printed name line is followed by a line of values
// and a line of codes.
void harmonic_table(Slots& s, int sm) {
    struct Table {
        const char* lattice;
        std::vector<std::pair<std::string, int>> parts;  // name line, number of coefficients
    };
    // The position in the table is the model number minus 15, so the order of the rows is
    // significant: model 15 is monoclinic, 17 cubic and 22 triclinic. The count beside each name
    // line must match the number of names on it, because it decides both how many slots are
    // printed and where the next part starts.
    static const std::array<Table, 8> tables{{
        {"    broadening for a monoclinic lattice (b-unique)",
         {{"    Y00        Y22+        Y22-       Y20         Y44+      Y44-", 6}, {"    Y42+       Y42-        Y40", 3}}},
        {"    broadening for a trigonal lattice (hexagonal setting)",
         {{"    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+", 7}}},
        {"    broadening for a cubic lattice", {{"    K00        K41         K61        K62         K81 ", 5}}},
        {"    broadening for an orthorhombic lattice ",
         {{"    Y00        Y20         Y22+       Y40         Y42+      Y44+", 6}}},
        {"    broadening for a hexagonal lattice ", {{"    Y00        Y20         Y40        Y60         Y66+      Y66-", 6}}},
        {"    broadening for a trigonal lattice (hexagonal setting)",
         {{"    Y00        Y20         Y40        Y43+        Y43- ", 5}}},
        {"    broadening for a tetragonal lattice ",
         {{"    Y00        Y20         Y40        Y44+        Y44-      Y60", 6}, {"    Y64+       Y64-", 2}}},
        {"    broadening for a triclinic lattice ", {{"    Y00        Y20         Y21+       Y21-        Y22+      Y22-", 6}}},
    }};
    const Table& t = tables[static_cast<std::size_t>(sm - 15)];
    out(sm == 17 ? " => Coefficients of Cubic Harmonics for anisotropic size "
                 : " => Coefficients of Spherical Harmonics for anisotropic size ");
    out(t.lattice);
    // The slot runs on from one part to the next. For model 15 the first line covers slots 51 to
    // 56 and the second 57 to 59; the tetragonal model 21 takes 51 to 56 and then 57 and 58. Nine
    // coefficients is the most that fits before the thermal slots at 60.
    int slot = LorSiz;
    for (const auto& [names, n] : t.parts) {
        out(names);
        rt::write(Out_Unit, "(9f11.6)", s.range(slot, n, false));
        rt::write(Out_Unit, "(9f11.4)", s.range(slot, n, true));
        slot += n;
    }
}

// Explains the shift formula chosen by ModS, prints the three general shift parameters with their
// codes, and then, for models that need it, an axis or a list of hkl conditions. The caller skips
// it when ModS is zero; a number outside the known ranges gets a message, and the parameters in
// slots 38 to 40 are still printed.
void shift_model(int phase, Slots& s) {
    Phase_Record& r = Phase_Records[phase - 1];
    const int mods = r.ModS;
    rt::write(Out_Unit, "(/,a,i2,a,/)", " => The ", mods, "th model for hkl-dependent Shift is used");
    if (mods == 1 || mods == -1) {
        out(" => Uniaxial shifts along a direction [S1,S2,S3] ");
        out("     Shift of Bragg reflections of the form: ");
        out("             Shv = Shift1 * cos(Phi)    (Ishif= 1)");
        out("          or Shv = Shift1 * sin(Phi)    (Ishif=-1)");
        out("     Where Phi is the angle: between [hkl] and [S1,S2,S3]");
        out("");
    } else if (mods == 2) {
        out(" =>  Shift of Bragg reflections of the form (Ishif= 2): ");
        out("        Shv = coeff(hkl) * Shift1 * tan(theta)  ");
        out("     Where coeff(hkl) is a user-given coefficient for each");
        out("     reflection read in CODFILn.hkl");
        out("");
    } else if (mods >= -10 && mods <= -2) {
        out(" =>  Shifts of Bragg reflections according to the expressions: ");
        out("        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)");
        out("        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)");
        out("        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)");
        out("     Shift(i) is the refined parameter for reflections with hkl satisfying the ");
        out("     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5");
        out("     The presence of this type of shifts is typical of stacking and twin faults ");
        out("");
    } else if ((mods >= 101 && mods <= 114) || mods == -102) {
        out(" =>  Shifts of Bragg reflections according to the expressions: ");
        out("        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)");
        out("        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)");
        out("        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)");
        out("     Shift is calculated according to a general expression of the form:");
        out("     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}");
        out("     The refined parameters are the coefficients of the quadratic, D2_HKL,");
        out("     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable ");
        out("");
    } else {
        rt::write(Out_Unit, "(a,i3)", " ==> Sorry, no shift model available! ", mods);
    }
    rt::write(Out_Unit, "(/,a,3f10.5)", " => Shift parameters: ", s.range(Shift1, 3, false));
    rt::write(Out_Unit, "(a,3f10.5,/)", "              Codes : ", s.range(Shift1, 3, true));
    if (std::abs(mods) == 1) rt::write(Out_Unit, "(a,3f8.4,/)", " => Shift-cos(1) or Shift-sin(-1) axis: ", r.Shift_Axis);
    // Conditions exist for -10 .. -2 only: -102 is the quadratic form of 2/m (unique axis c).
    if (mods <= -2 && mods >= -Max_Shift_Conditions) {
        out(" => Shift conditions and shift parameters");
        Setup_Phase_Record& sp = Setup_Phases[static_cast<std::size_t>(phase - 1)];
        // Restarted for every pattern, because the conditions belong to the phase and are walked
        // again each time. Without the reset a phase in three patterns would count its empty
        // conditions three times.
        sp.Zero_Shift_Conditions = 0;
        for (int i = 1; i <= -mods; ++i) {
            const Shift_Condition& n = r.Shift_Conditions[static_cast<std::size_t>(i - 1)];
            // A condition whose H, K and L coefficients are all zero does not depend on the
            // reflection indices; the fourth and fifth numbers play no part in this test.
            if (n[0] == 0 && n[1] == 0 && n[2] == 0) ++sp.Zero_Shift_Conditions;
            // With the base at 63, conditions 1 to 10 use slots 64 to 73, so the tenth ends well
            // before the orientation axes that start at 85.
            const int slot = First_Shift_Condition + i;
            rt::write(Out_Unit, "(3x,i3,a,i3,a,i3,a,i3,a,i3,a,a,f12.5,a,f10.3)", n[0], "H + ", n[1], "K + ", n[2],
                      "L = ", n[3], "n +/- ", n[4], " ; ", "   Shift-param:", s.v(slot), "  Code: ", s.c(slot));
        }
    }
}

// Scale factors 1..24 of integrated-intensity phases; domain fraction i is factor i + 1.
constexpr std::array<int, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
// These slots lie in the gaps left by Scale_Slots: extinction takes 13 to 19, between scale
// factors 6 (slot 12) and 7 (slot 20), and Lambda/2 takes 35, between factors 21 and 22. The cell
// keeps 6 to 11, which is why factor 6 jumps to slot 12.
constexpr int First_Extinction = 13, Lambda_Half = 35;

// Takes inclusive, 1-based factor numbers and maps them to slots: factors 5 to 8 come from slots
// 5, 12, 20 and 21. The upper number must not exceed 24, the length of the table; when it is below
// the lower one the result is empty.
std::vector<float> scale_values(Slots& s, int from, int to) {
    std::vector<float> v;
    for (int k = from; k <= to; ++k) v.push_back(s.v(Scale_Slots[static_cast<std::size_t>(k - 1)]));
    return v;
}

// Replaces the profile blocks for integrated-intensity patterns. The same slots hold either plain
// scale factors or, when the phase has domains, one overall scale followed by domain fractions.
void integrated_report(const Phase_Record& r, const Phase_Pattern_Record& pp, Slots& s) {
    if (r.N_Domains == 0) {
        const char* labels[4] = {" => Scale factors ( 1: 6) : ", " => Scale factors ( 7:12) :", " => Scale factors (13:18) :",
                                 " => Scale factors (19:24) :"};
        for (int line = 0; line < 4; ++line) {
            // The first line always appears; a further line needs more than 6, 12 or 18 factors.
            // With 14 factors three lines are written, and each shows its full six slots,
            // including those beyond the fourteenth.
            if (line > 0 && pp.Num_ScaleFact <= 6 * line) break;
            rt::write(Out_Unit, "(/,a,6g14.6)", labels[line], scale_values(s, 6 * line + 1, 6 * line + 6));
        }
    } else {
        const int nd = r.N_Domains;
        rt::write(Out_Unit, "(/,a)", " ==> Scale and Domain Fractions:");
        rt::write(Out_Unit, "(/,a,f8.3)", " => Scale factor : ", s.v(Scale));
        // Factor 1 is the overall scale, so fractions start at factor 2 and the list stops at
        // factor nd, giving nd - 1 fractions. Four domains print factors 2 to 4 as fractions 1 to
        // 3.
        if (nd <= 6) {
            rt::write(Out_Unit, "(/,a,5f8.3)", " => Domain Fractions ( 1: 5): ", scale_values(s, 2, nd));
        } else if (nd <= 24) {
            rt::write(Out_Unit, "(/,a,6f8.3)", " => Domain Fractions ( 1: 6): ", scale_values(s, 2, 7));
            const char* labels[3] = {"                     ( 7:12): ", "                     (13:18): ",
                                     "                     (19:24): "};
            for (int line = 1; line <= 3 && 6 * line < nd; ++line)
                rt::write(Out_Unit, "(a,6f8.3)", labels[line - 1], scale_values(s, 6 * line + 2, std::min(6 * line + 7, nd)));
        }
    }
    rt::write(Out_Unit, "(/,a,7f14.4)", " => Extinction  parameters: ", s.range(First_Extinction, 7, false));
    rt::write(Out_Unit, "(a,6f14.4)", " => Direct cell parameters: ", pp.Phase_Pattern_Cell);
    rt::write(Out_Unit, "(a,f14.4,/)", " => Lambda/2    parameters: ", s.v(Lambda_Half));
}

}  // namespace

// Angles are in degrees and the volume is in the cube of the length unit. For a = b = 4, c = 6,
// alpha = beta = 90 and gamma = 120, the root is sqrt(1 - 0.25) = 0.866 and the volume about 83.1.
// Three angles that cannot close a cell make the radicand negative and the result NaN.
float Cell_Volume(float a, float b, float c, float alpha, float beta, float gamma) {
    constexpr float to_rad = 0.017453292519943295f;
    const float ca = std::cos(alpha * to_rad), cb = std::cos(beta * to_rad), cg = std::cos(gamma * to_rad);
    return a * b * c * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
}

// Phase and pattern are 1-based. The models belong to the phase, but the size coefficients and
// codes are those of the given pattern, so the descriptions repeat from pattern to pattern while
// the numbers may differ.
void Write_Size_Strain_Lines(int phase, int pattern) {
    Phase_Record& r = Phase_Records[phase - 1];
    Slots s{Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]};
    const int sm = r.Size_Model;
    if (sm != 0) {
        rt::write(Out_Unit, "(a,i2,a,/)", " => The ", sm, "th model for size is used");
        Write_Size_Model_Description(sm);
        if (std::abs(sm) == 1) {
            rt::write(Out_Unit, "(a,3f8.4,/)", " => Platelet(1) or Needle(-1) axis: ", r.Size_Axis);
        } else if (sm >= -9 && sm <= -2) {
            out(" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
            for (int i = 1; i <= -sm; ++i) {
                const Size_Condition& c = r.Size_Conditions[static_cast<std::size_t>(i - 1)];
                const int slot = LorSiz + i - 1;
                rt::write(Out_Unit, "(3x,f6.2,a,f6.2,a,f6.2,a,f6.2,a,f6.2,a,a,f12.5,a,f10.3,a,3i3)", c.R[0], " H + ",
                          c.R[1], " K + ", c.R[2], " L = ", c.R[3], " n +/- ", c.R[4], " ; ", "   Size-param:", s.v(slot),
                          "  Code: ", s.c(slot), "  Additional condition:", c.N);
            }
        } else if (std::abs(sm) >= 15 && std::abs(sm) <= 22) {
            harmonic_table(s, std::abs(sm));
        }
    }
    // With a nonzero Str the strain coefficients are written by Write_Refinement_Codewords in
    // their generalised form, so the description of the ordinary strain model is left out here.
    if (r.Str == 0 && r.Strain_Model != 0) {
        rt::write(Out_Unit, "(a,i2,a,/)", " => The ", r.Strain_Model, "th model for strain is used");
        Write_Strain_Model_Description(r.Strain_Model);
        if (r.Strain_Model == 7) rt::write(Out_Unit, "(a,3f8.4,/)", " => Microstrain axis: ", r.Strain_Axis);
    }
}

// Mirrors the value listing with the codes of the same slots, then adds phase-wide sections such
// as TLS, symmetry modes and generalised strain and size, where values and codes stand together.
// It also clamps mode amplitudes in the record, so it does more than print. A phase that does not
// contribute to the pattern is left before anything is written or changed.
void Write_Refinement_Codewords(int phase, int pattern) {
    Phase_Record& r = Phase_Records[phase - 1];
    const Phase_Pattern_Record& pp = r.Pattern[static_cast<std::size_t>(pattern - 1)];
    if (pp.Contribution == 0) return;
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    Slots s{Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]};
    const int npr = pp.Npr;

    if (std::abs(pp.Irf) == 4 || Run_Flags.Cry == 4) {
        // Scale factors 1..6 in slots 1-5 and 12, 7..12 in 20-25, 13..18 in 26-31, 19..24 in 32-34, 36-38.
        static const std::array<int, 24> scale_slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                     26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
        // Counterpart of scale_values for codes, with the same inclusive 1-based numbering, so the
        // ranges used below have to stay in step with integrated_report for codes to line up with
        // values.
        auto codes_of = [&s](int from, int to) {
            std::vector<float> v;
            for (int k = from; k <= to; ++k) v.push_back(s.c(scale_slots[static_cast<std::size_t>(k - 1)]));
            return v;
        };
        if (r.N_Domains == 0) {
            rt::write(Out_Unit, "(/,a,i2)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", pattern);
            const char* labels[4] = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                                     " => Scale factors (13:18): ", " => Scale factors (19:24): "};
            for (int line = 0; line < 4; ++line) {
                if (line > 0 && pp.Num_ScaleFact <= 6 * line) break;
                rt::write(Out_Unit, "(/,a,6f8.3)", labels[line], codes_of(6 * line + 1, 6 * line + 6));
            }
        } else {
            rt::write(Out_Unit, "(/,a)", " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
            rt::write(Out_Unit, "(/,a,f8.3)", " => Scale factor : ", s.c(1));
            const int nd = r.N_Domains;
            if (nd <= 6) {
                rt::write(Out_Unit, "(/,a,5f8.3)", " => Domain Fractions ( 1: 5): ", codes_of(2, nd));
            } else if (nd <= 24) {
                // Fraction k follows the scale factor: it is "scale factor" k + 1.
                rt::write(Out_Unit, "(/,a,6f8.3)", " => Domain Fractions ( 1: 6): ", codes_of(2, 7));
                const char* labels[3] = {"                     ( 7:12): ", "                     (13:18): ",
                                         "                     (19:24): "};
                for (int line = 1; line <= 3 && 6 * line < nd - 1 + 1; ++line)
                    rt::write(Out_Unit, "(a,6f8.3)", labels[line - 1],
                              codes_of(6 * line + 2, std::min(6 * line + 7, nd)));
            }
        }
        rt::write(Out_Unit, "(/,a,7f8.3,/)", " => Extinction parameters: ", s.range(13, 7, true));
    } else {
        rt::write(Out_Unit, "(/,a,i3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", pattern);
        if (pat.Uni == 1) {
            out("");
            rt::write(Out_Unit, "(a,e13.6)", " => Codeword - Overall scale factor: ", s.c(Scale));
            rt::write(Out_Unit, "(a,f8.4)", " => Codeword  - T.O.F. Extinction parameter: ", s.c(Eta));
            rt::write(Out_Unit, "(a,f12.5)", " => Codeword  - Overall temperature factor: ", s.c(Bov));
            rt::write(Out_Unit, "(a,3f12.5)", " => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ",
                      s.codes({U, V, W}));
            rt::write(Out_Unit, "(a,2f12.4)", " => Codewords - T.O.F. <Unused> Xt,Yt parameters: ", s.codes({X, Y}));
            rt::write(Out_Unit, "(a,2f12.5)", " => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ",
                      s.codes({GauSiz, LorSiz}));
            rt::write(Out_Unit, "(a,3f12.5)", " => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ",
                      s.range(Ur, 3, true));
            rt::write(Out_Unit, "(a,2f12.5)", " => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ",
                      s.codes({Etar0, Xr}));
            // Cell codes come from slots 6 to 11 of this pattern, in the same order as the six
            // cell parameters printed earlier.
            rt::write(Out_Unit, "(a,6f9.4)", " => Codewords - Direct cell parameters: ", s.range(Cell_A, 6, true));
            rt::write(Out_Unit, "(a,2f8.4)", " => Codewords - Preferred orientation parameters: ", s.codes({Pref1, Pref2}));
            rt::write(Out_Unit, "(a,4f12.5)", " => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ",
                      s.codes({Asy1, 35, 36, 37}));
            rt::write(Out_Unit, "(a,3f12.5)", " => Codewords - Strain parameters s2,s1,s0: ", s.range(Strain1, 3, true));
            out("");
            if (npr == 10)
                rt::write(Out_Unit, "(a,4f10.4)", " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (Varnek formulation):",
                          s.range(Thermal, 4, true));
        } else {
            out("");
            rt::write(Out_Unit, "(a,f8.3)", " => Overall scale factor: ", s.c(Scale));
            rt::write(Out_Unit, "(a,f8.3)", " => ETA (p-Voigt) OR M (Pearson VII): ", s.c(Eta));
            rt::write(Out_Unit, "(a,f8.3)", " => Overall temperature factor: ", s.c(Bov));
            rt::write(Out_Unit, "(a,3f8.3)", " => Halfwidth U,V,W: ", s.codes({U, V, W}));
            rt::write(Out_Unit, "(a,2f8.3)", " => X and Y parameters: ", s.codes({X, Y}));
            rt::write(Out_Unit, "(a,6f8.3)", " => Direct cell parameters: ", s.range(Cell_A, 6, true));
            rt::write(Out_Unit, "(a,2f8.3)", " => Preferred orientation parameters: ", s.codes({Pref1, Pref2}));
            rt::write(Out_Unit, "(a,4f8.3)", " => Asymmetry parameters     : ", s.codes({Asy1, 35, 36, 37}));
            std::vector<float> strain = s.range(Strain1, 3, true);
            // With generalised strain or size active, zeros are shown in place of the three
            // ordinary strain codes; when generalised strain applies, slots 18 onward are printed
            // with its coefficients further down. strain is a copy, so the stored codes are not
            // cleared.
            if (r.Str != 0) strain.assign(3, 0.0f);
            rt::write(Out_Unit, "(a,3f8.3)", " => Strain parameters        : ", strain);
            rt::write(Out_Unit, "(a,2f8.3)", " => Size   parameters        : ", s.codes({GauSiz, LorSiz}));
        }
        if (pat.Ratio_Sign == 1) rt::write(Out_Unit, "(a,3f8.3)", " => CU2,CV2,CW2 for lambda(2) :", s.range(U2, 3, true));
        if (npr == 11) {
            rt::write(Out_Unit, "(a,3f8.3)", " => Split pV right halfwidth parameters CUr,CVr,CWr: ", s.range(Ur, 3, true));
            rt::write(Out_Unit, "(a,2f8.3)", " => Split pV right CEtaR0 and CXr parameters: ", s.codes({Etar0, Xr}));
            rt::write(Out_Unit, "(a,2f8.3)", " => Left and right CPar (FWHM~Par/TanT):", s.codes({S_L, D_L}));
        }
        if (npr == 4) rt::write(Out_Unit, "(a,2f8.3)", " => Further shape parameters :", s.codes({S_L, D_L}));
    }

    // Slots 21 to 25 follow the three ordinary strain parameters; the first output line holds
    // their values and the second their codes.
    if (r.Strain_Model > 8)
        rt::write(Out_Unit, "(a,/,5e14.5,/,5e14.5)", " => Additional strain parameters and codes: ",
                  s.range(Strain1 + 3, 5, false), s.range(Strain1 + 3, 5, true));

    if (r.Furth != 0) {
        const int ajbt = std::abs(r.Jbt);
        if (ajbt == 4) {
            rt::write(Out_Unit, "(/,/,a,/,/)", " => TLS parameters : ");
            // Two limits apply: the number of further parameters of the phase and the end of the
            // slot array. Parameter i = 0 is in slot 98, so a large Furth is cut at N_Phase_Slots
            // instead of reading past it.
            for (int i = 0; i < r.Furth && First_Further + i <= N_Phase_Slots; ++i) {
                const int slot = First_Further + i;
                // The label list may be shorter than the slot array. A missing label becomes an
                // empty name, and padding it to 14 characters keeps the number columns aligned.
                const std::string name = static_cast<std::size_t>(slot - 1) < r.Parameter_Labels.size()
                                             ? r.Parameter_Labels[static_cast<std::size_t>(slot - 1)] : "";
                rt::write(Out_Unit, "(2x,a,f12.4,f12.4)", Padded_Text(name, 14), s.v(slot), s.c(slot));
            }
        } else if (ajbt == 6) {
            // Reports whether a group of mode amplitudes is limited and, if so, forces the stored
            // values into [-a, a]; it expects a to be non-negative. With a = 1.5 a value of -2
            // becomes -1.5 and 0.7 is kept. first counts from 1 within the further parameters, so
            // first = 1 is slot 98.
            auto limit = [&s](const char* limited, const char* free, bool on, float a, int first, int n) {
                if (on)
                    rt::write(Out_Unit, "(a,2f8.4,a)", limited, -a, a, " )");
                else
                    rt::write(Out_Unit, "(a)", free);
                // Without a limit the amplitudes stay as they are, whatever a contains.
                if (!on) return;
                for (int k = first; k < first + n && First_Further + k - 1 <= N_Phase_Slots; ++k) {
                    float& v = s.v(First_Further + k - 1);
                    v = std::min(a, std::max(-a, v));
                }
            };
            limit(" => Amplitudes of symmetry modes limited to interval: (",
                  " => Amplitudes of symmetry modes not constrained ", r.Max_Amplitude_Given, r.Max_Amplitude, 1,
                  r.N_Amplitudes);
            // Magnetic amplitudes follow the others in the same run. With N_Amplitudes = 4 and
            // Furth = 10, the first group is slots 98 to 101 and the magnetic group starts at k =
            // 5 and takes slots 102 to 107.
            if (r.Jbt == -6)
                limit(" => Amplitudes of magnetic symmetry modes limited to interval: (",
                      " => Amplitudes of magnetic symmetry modes not constrained ", r.Max_Magnetic_Amplitude_Given,
                      r.Max_Magnetic_Amplitude, r.N_Amplitudes + 1, r.Furth - r.N_Amplitudes);
        }
    }

    // Str = 2 is excluded because it selects generalised size alone; values above 2 print both
    // this section and the size section below.
    if (r.Str != 0 && r.Str != 2) {
        const int stm = r.Strain_Model;
        if (stm == 0) {
            rt::write(Out_Unit, "(/,/,a,/,/)", " => Generalized Strain parameters and codes");
            // Ten coefficients in two groups of five, slots 18 to 22 and then 23 to 27, each
            // written as a line of values above a line of codes.
            for (int half = 0; half < 2; ++half)
                rt::write(Out_Unit, "(5e14.6,/,5f14.6)", s.range(Strain1 + 5 * half, 5, false),
                          s.range(Strain1 + 5 * half, 5, true));
        } else if (stm >= -2 && stm <= 14) {
            static const std::array<const char*, 14> labels{" -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
                                                            " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};
            // The label is found from the absolute model number minus 1, so 2 and -2 both read
            // 2/m; the switch below still separates them, since their coefficient lists differ.
            rt::write(Out_Unit, "(/,/,a,a)", " => Generalized S_HKL Strain parameters and codes for Laue Class ",
                      labels[static_cast<std::size_t>(std::abs(stm) - 1)]);
            // One printed group: n must agree with the names in the header and with both halves of
            // fmt, the first half being for values and the second for codes.
            struct Part {
                const char* header;
                int n;
                const char* fmt;
            };
            std::vector<Part> parts;
            // Classes that share the same independent S_HKL terms share a list, for example 4/m
            // with 4/mmm. Class 1 is the longest with 15 terms, which fill slots 18 to 32 and stop
            // just before the Lorentzian strain in slot 33.
            switch (stm) {
                case 1:
                    parts = {{"    S_400         S_040         S_004         S_220         S_202", 5, "(5f14.6,/,5f14.6)"},
                             {"    S_022         S_211         S_121         S_112         S_310", 5, "(5f14.6,/,5f14.6)"},
                             {"    S_301         S_130         S_103         S_013         S_031", 5, "(5f14.6,/,5f14.6)"}};
                    break;
                case 2:
                    parts = {{"    S_400         S_040         S_004         S_220         S_202", 5, "(5f14.6,/,5f14.6)"},
                             {"        S_022         S_121         S_301         S_103", 4, "(4f14.6,/,4f14.6)"}};
                    break;
                case -2:
                    parts = {{"        S_400         S_040         S_004         S_220         S_202", 5, "(5f14.6,/,5f14.6)"},
                             {"        S_022         S_112         S_310         S_130", 4, "(4f14.6,/,4f14.6)"}};
                    break;
                case 3:
                    parts = {{"       S_400        S_040        S_004        S_220        S_202        S_022", 6,
                              "(6f13.6,/,6f13.6)"}};
                    break;
                case 4:
                case 5: parts = {{"        S_400         S_004         S_220         S_202", 4, "(4f14.6,/,4f14.6)"}}; break;
                case 6:
                case 7: parts = {{"        S_400         S_004         S_112         S_211", 4, "(4f14.6,/,4f14.6)"}}; break;
                case 13:
                case 14: parts = {{"        S_400         S_220", 2, "(2f14.6,/,2f14.6)"}}; break;
                default:
                    if (stm >= 8 && stm <= 12) parts = {{"        S_400         S_004         S_112", 3, "(3f14.6,/,3f14.6)"}};
                    break;
            }
            // Coefficients are packed without gaps in the order of the headers. For model 2 the
            // first group takes slots 18 to 22 and the second 23 to 26, so reordering the parts
            // would attach names to the wrong numbers.
            int slot = Strain1;
            for (const Part& p : parts) {
                out(p.header);
                rt::write(Out_Unit, p.fmt, s.range(slot, p.n, false), s.range(slot, p.n, true));
                slot += p.n;
            }
        }
    }
    // Both tests together mean Str of 2 or more. The six terms sit in slots 51 to 56, the same
    // slots the ordinary size models use, and the caller prints those models only for Str up to 1.
    if (r.Str == 2 || r.Str > 2) {
        rt::write(Out_Unit, "(/,/,a,/,/)", " => Generalized Size parameters and codes");
        rt::write(Out_Unit, "(6e14.6,/,6f14.6)", s.range(LorSiz, 6, false), s.range(LorSiz, 6, true));
    }
    if (r.Strain_Model != 0 && npr >= 7) {
        out(" =>  Lorentzian strain coeff.+ code ");
        rt::write(Out_Unit, "(2f14.6)", s.v(Lorentz_Strain), s.c(Lorentz_Strain));
    }
}

// Runs the whole listing for a 1-based phase. Corrections to the stored scale code and orientation
// parameter come before the blocks that print them, so value and codeword listings agree with what
// the record holds afterwards. A phase with no contributing pattern writes nothing and leaves its
// set-up record as it was.
void Write_Profile_Parameters(int phase) {
    Phase_Record& r = Phase_Records[phase - 1];
    Setup_Phase_Record& sp = Setup_Phases[static_cast<std::size_t>(phase - 1)];
    // The unit cell and local axes are properties of the phase, so they are listed once, with the
    // first contributing pattern, which need not be pattern 1.
    bool first_done = false;
    for (int p = 1; p <= Run_Flags.NPATT; ++p) {
        const Phase_Pattern_Record& pp = r.Pattern[static_cast<std::size_t>(p - 1)];
        if (pp.Contribution == 0) continue;
        const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p - 1)];
        Slots s{Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p - 1)]};
        const bool integrated = std::abs(pp.Irf) == 4 || Run_Flags.Cry == 4;
        rt::write(Out_Unit, "(/,a,i3)",
                  pp.Irf == 4 || Run_Flags.Cry == 4 ? " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:"
                                                    : " =>-------> PROFILE PARAMETERS FOR PATTERN:",
                  p);
        const auto& cell = pp.Phase_Pattern_Cell;
        // Calculated from the cell of this pattern, so a phase can have a different volume in each
        // one; entries of patterns without a contribution are not touched.
        sp.Cell_Volume[static_cast<std::size_t>(p - 1)] = Cell_Volume(cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]);
        // Time-of-flight absorption coefficients from the bank angle. They are the cylinder
        // formulas' polynomials in sin(theta) of the bank (c0 = 1.71133 - 0.0368 sin^2):
        // theta itself, in degrees, makes the transmission exceed 1 and exp(3.27 theta)
        // overflow to infinity, so the bank's sin(theta) is passed, not half its 2theta.
        if ((pp.Npr == 4 || pp.Npr > 7) && pat.Uni == 1 && (pat.Iabscor == 2 || pat.Iabscor == 4))
            Absorption_Coefficients_MuR(std::sin(0.5f * pat.Bank_Angle * 0.017453292519943295f));
        // Profile matching at fixed scale: the scale factor is not refined.
        if (std::abs(r.Jbt) == 2 && std::abs(s.c(Scale)) >= 1.0e-7f) {
            Write_Message_Value(" Scale factor fixed for phase:", phase, 0.0f, 1);
            s.c(Scale) = 0.0f;
        }
        if (integrated) {
            integrated_report(r, pp, s);
        } else {
            // Changes the first orientation parameter only when it carries a code of at least 0.2
            // in size and starts within 1e-5 of 1, so the stored start value is no longer exactly
            // 1. A parameter without such a code keeps its 1. Done here so that the block below
            // prints 0.999.
            if (pat.Nor == 1 && std::abs(s.c(Pref1)) >= 0.2f && std::abs(s.v(Pref1) - 1.0f) < 1.0e-5f) s.v(Pref1) = 0.999f;
            if (pat.Uni == 1)
                tof_block(s, pp);
            else
                cw_block(s, pp);
            function_lines(s, pat, pp);
        }
        Write_Refinement_Codewords(phase, p);
        // From Str = 2 on, the size slots hold the generalised terms that the codeword listing has
        // already printed, so the ordinary size model would misread them.
        if (r.Str <= 1) Write_Size_Strain_Lines(phase, p);
        if (r.ModS != 0) shift_model(phase, s);
        rt::write(Out_Unit, "(/,a,a)", " => Cell constraints according to Laue symmetry: ", Padded_Text(r.Space_Group.Laue, 5));
        if (!first_done) {
            odx::List_Cell(r.Cell, Out_Unit);
            Write_Local_Axes(phase);
            first_done = true;
        }
        // Copied from the cell of the phase, not from Phase_Pattern_Cell, so these matrices are
        // not specific to a pattern although they are stored on each pass.
        sp.Cr_Orth = r.Cell.Cr_Orth_cel;
        sp.Orth_Cr = r.Cell.Orth_Cr_cel;
        // Stores the transpose: row i, column j receives row j, column i of Orth_Cr_cel. If
        // Orth_Cr changes elsewhere, this copy has to be renewed with it.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) sp.Orth_Cr_T[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                r.Cell.Orth_Cr_cel[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
    }
}

}  // namespace korvane
