// Pattern blocks of the control file: instrument lines with the kept VARY and FIX
// lines, single-crystal data sets, cycle control and ranges, background points,
// excluded regions, additional scattering factors, zero shifts, microabsorption,
// background profiles and background coefficients.
#include <algorithm>
#include <cmath>

#include "control_file/read_control_file.h"
#include "control_file/write_pcr_lines.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"

namespace korvane::pcr_write {

namespace {

void copied_lines(const Pattern_Record& q) {
    if (q.Vary_Switch) {
        Line("!");
        Line(Trim(q.Vary_Line));
    }
    if (q.Fix_Switch) Line(Trim(q.Fix_Line));
}

void six_value_lines(int p, int first, int lines) {
    for (int k = 0; k < lines; ++k) {
        const int a = first + 6 * k;
        std::vector<float> v;
        for (int s = a; s < a + 6; ++s) v.push_back(Global_Value_Of(p, s));
        Fmt("(6F12.5)", v);
    }
}

void single_crystal_block(int p) {
    const Pattern_Record& q = Pattern(p);
    if (q.Inc_Spect != 0 || q.Abs_Model != 0 || q.Det_Eff != 0) {
        Line("!   Information about Laue patterns");
        Line("! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
    } else {
        Line("!   Information about Monochromatic multiphasic single crystals");
        Line("! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
    }
    Fmt("(4I10,3F17.5)", q.SXtal_Sets, q.Inc_Spect, q.Abs_Model, q.Det_Eff, q.Thmin, q.Thmax, q.Delta_SinT_Lamb);
    Line("!   List of Intensity files:");
    // One name for each set: the reader takes as many lines as there are sets.
    for (int s = 0; s < q.SXtal_Sets; ++s)
        Line("     " + (static_cast<std::size_t>(s) < q.SX_File_Names.size() ? Trim(q.SX_File_Names[static_cast<std::size_t>(s)]) : std::string()));
    if (q.Vary_Switch) {
        Line("!");
        Line(Trim(q.Vary_Line));
    }
    if (q.Fix_Switch) {
        Line(Trim(q.Fix_Line));
        Line("!");
    }
    if (q.Inc_Spect == 1) {
        Line("!");
        Line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
        Line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
        Line("!   Lambda_min     Lambda_max    Lambda_norm");
        Fmt("(3F15.5)", q.Lambda_min, q.Lambda_max, q.Lambda_norm);
        Line("!");
        six_value_lines(p, 41, 10);
    } else if (q.Inc_Spect == 2) {
        Line("! The incident spectrum is fixed and stored in the file below");
        Line("W_HISTOGRAM  " + Trim(q.Flux_Histogram_File));
        Line("!");
    } else if (q.Inc_Spect != 0) {
        Line("!");
        Line("! Histogram coefficients for interpolating the incident spectrum ");
        Line("!    Wavelength         Flux             Code");
        for (int k = 1; k <= std::min(q.Inc_Spect, Max_Spectrum_Points); ++k)  // a count past Max_Spectrum_Points would read past the spectrum table
            Fmt("(2F15.5,F15.2)", q.Spectrum_Wavelength[static_cast<std::size_t>(k - 1)], Global_Value_Of(p, 40 + k),
                Global_Code_Of(p, 40 + k));
    }
    if (q.Abs_Model == 1) {
        Line("!");
        Line("! Coefficients for modelling the absorption correction");
        Line("! A, B, C, D coefficients (exponential) and codes");
        Global_Lines(p, 13, 16, "(4F12.5)", "(4F12.2)");
        Line("! Absorption Chebychev coefficients for horizontal variable ");
        Line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
        six_value_lines(p, 17, 2);
        Line("! Absorption Chebychev coefficients for vertical variable ");
        six_value_lines(p, 29, 2);
        Line("!");
    } else if (q.Abs_Model == 2) {
        Line("!");
        Line("! Absorption Coefficients for pseudo-spherical correction ");
        Global_Lines(p, 13, 18, "(6F12.5)", "(6F12.2)");
    }
    if (q.Det_Eff == 1) {
        Line("!");
        Line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
        if (q.Job == 0 || q.Job == 2) Line("! The First coefficient is the synchrotron polarisation: rho ");
        six_value_lines(p, 1, 2);
    }
}

}  // namespace

void Write_Instrument_Blocks() {
    for (int p = 1; p <= Run_Flags.NPATT; ++p) {
        const Pattern_Record& q = Pattern(p);
        if (q.Integrated_Intensities && q.Uni != 10) continue;
        if (Run_Flags.Cry != 0 && q.Uni != 10) continue;
        const float ratio = q.Ratio_Sign == 1 ? -q.Ratio : q.Ratio;
        if (q.Uni == 1 || q.Uni == 2) {
            Fmt("(a,i3)", "!  Bkpos        Wdt    Iabscor for Pattern#", p);
            Fmt("(F12.3,F8.2,I6)", q.Bkpos, q.Wdt, q.Iabscor);
            copied_lines(q);
        } else if (q.Uni == 10) {
            single_crystal_block(p);
        } else {
            const float mur = q.Iabscor == 4 ? -q.muR : q.muR;
            Fmt("(a,a,i2)", "! Lambda1  Lambda2    Ratio",
                "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", p);
            Fmt("(2F9.6,F9.5,F9.3,3F8.4,F8.2,1X,F9.4,F8.4)", q.Lambda1, q.Lambda2, ratio, q.Bkpos, q.Wdt, q.Cthm, mur,
                q.AsyLim, q.Rpolarz, q.Second_muR);
            copied_lines(q);
            Line("!");
        }
    }
}

void Write_Ranges_And_Points() {
    const Run_Flags_Record& f = Run_Flags;
    const std::string head = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
    if (Out.single) {
        const Pattern_Record& q = Pattern(1);
        if (q.Uni == 1) {
            Line(head + "    TOF-min      <Step>       TOF-max ");
            Fmt("(I3,1X,5(F5.2,1X),3f12.4)", f.NCY, f.Eps, f.R_at, f.R_an, f.R_pr, f.R_gl, q.Thmin, q.Step, q.Thmax);
        } else if (q.Uni == 2) {
            Line(head + "      Emin       <Step>       Emax    ");
            Fmt("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4)", f.NCY, f.Eps, f.R_at, f.R_an, f.R_pr, f.R_gl, q.Thmin, q.Step,
                q.Thmax);
        } else if (q.Uni == 10) {
            Line(head);
            Fmt("(I3,1X,5(F5.2,1X),3f12.4)", f.NCY, f.Eps, f.R_at, f.R_an, f.R_pr, f.R_gl);
        } else {
            // Every other unit is read back as constant wavelength, and the reader always
            // takes a cycle line: without one it would take the next line for it and the
            // rest of the file would be lost.
            Line(head + "     Thmin       Step       Thmax    PSD    Sent0");
            Fmt("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4,2F8.3)", f.NCY, f.Eps, f.R_at, f.R_an, f.R_pr, f.R_gl, q.Thmin, q.Step,
                q.Thmax, q.PSD, q.Sent0);
        }
    } else {
        Line(head);
        Fmt("(I3,1X,5(F5.2,1X))", f.NCY, f.Eps, f.R_at, f.R_an, f.R_pr, f.R_gl);
        for (int p = 1; p <= f.NPATT; ++p) {
            const Pattern_Record& q = Pattern(p);
            if (q.Integrated_Intensities) continue;
            if (q.Uni == 1) {
                Fmt("(a,i2)", "!    TOF-min      <Step>       TOF-max  -> Patt#:", p);
                Fmt("(3F12.4)", q.Thmin, q.Step, q.Thmax);
            } else if (q.Uni == 2) {
                Fmt("(a,i2)", "!      Emin      <Step>       Emax    -> Patt#:", p);
                Fmt("(F11.4,F11.6,F11.4)", q.Thmin, q.Step, q.Thmax);
            } else if (q.Uni != 10) {
                // The reader takes a range line for every such pattern: units other than
                // time of flight, energy and single crystal are read as constant wavelength.
                Fmt("(a,i2)", "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", p);
                Fmt("(F11.4,F11.6,F11.4,2F8.3)", q.Thmin, q.Step, q.Thmax, q.PSD, q.Sent0);
            }
        }
    }
    Line("!");
    if (f.Cry == 0) {
        for (int p = 1; p <= f.NPATT; ++p) {
            const Pattern_Record& q = Pattern(p);
            // An integrated-intensity pattern is read with no background points or excluded
            // regions: lines written here would be taken for the next items of the file.
            if (q.Integrated_Intensities) continue;
            const int nba = Signed_Nba(p);
            if (nba < -5 || nba >= 2) {
                Fmt("(a,i3)", "!2Theta/TOF/E(Kev)   Background  for Pattern#", p);
                for (int k = 1; k <= std::abs(nba); ++k) {
                    const float x = q.Background_Position[static_cast<std::size_t>(k - 1)];
                    if (nba < 0)
                        Fmt("(1X,F14.4,1X,F14.4)", x, Global_Value_Of(p, 13 + k));
                    else
                        Fmt("(1X,F14.4,1X,F14.4,F14.2)", x, Global_Value_Of(p, 13 + k), Global_Code_Of(p, 13 + k));
                }
                Line("! ");
            }
            if (q.Nex >= 1) {
                Fmt("(a,i3)", "! Excluded regions (LowT  HighT) for Pattern#", p);
                for (int k = 0; k < q.Nex; ++k)
                    Fmt("(2F12.2)", q.Excluded_Low[static_cast<std::size_t>(k)], q.Excluded_High[static_cast<std::size_t>(k)]);
                Line("! ");
            }
        }
    }
    for (int p = 1; p <= f.NPATT; ++p) {
        const Pattern_Record& q = Pattern(p);
        if (q.Nsc == 0) continue;
        const bool neutron = std::abs(q.Job) == 1 || std::abs(q.Job) == 3;
        Fmt("(a,i3)", "! Additional scattering factors for Pattern#", p);
        for (int j = 0; j < std::min(q.Nsc_Abs, Max_Scattering_Factors); ++j) {  // a count past Max_Scattering_Factors would read past the factor table
            const Scattering_Factor_Entry& e = q.Scattering_Factors[static_cast<std::size_t>(j)];
            Fmt("(a,1X,F10.5,1X,F10.5,I4)", Pad(e.Species, 4), e.Value1, e.Value2, e.Type);
            // The reader takes nothing more for neutron lengths and for type 2.
            if ((e.Type == 0 && neutron) || e.Type == 2) continue;
            if (q.Nsc < 0) {
                for (int k = 0; k < e.Table_Count; ++k)
                    Fmt("(F8.3,1X,F12.5)", e.Table[static_cast<std::size_t>(k)][0], e.Table[static_cast<std::size_t>(k)][1]);
                // The reader ends a full table without a terminator: one here would be
                // read as the next species.
                if (e.Table_Count < Max_Scattering_Table_Points) Line("  -100.0");
            } else {
                Fmt("(8(F12.5,1X),F12.5)", e.Coefficients);
            }
        }
    }
    Line("!");
    Fmt("(I8,a)", f.Refined_Parameter_Count, "    !Number of refined parameters");
}

namespace {

void background_group(int p, int first) { Global_Lines(p, first, first + 5, "(6F12.3)", "(6F12.2)"); }

void background_coefficients(int p) {
    const int nba = Signed_Nba(p);
    std::string kind = " ";
    switch (nba) {
        case -5: kind = "  (Chebychev polynomials, up to 24 coefficients)"; break;
        case -4: kind = "  (Fourier cosine series, up to 18 coefficients)"; break;
        case -3: kind = "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)"; break;
        case -1: kind = "  (Debye-like + Polynomial of 6th degree)"; break;
        case 0: kind = "  (Polynomial of 6th degree)"; break;
        default: break;
    }
    const std::string head = rt::format("(a,i3)", "!   Background coefficients/codes  for Pattern#", p) + Trim(kind);
    if (nba == 0 || nba == -1 || nba == -3) {
        Line(head);
        background_group(p, 14);
        if (nba == -3) background_group(p, 20);
    } else if (nba == -4 || nba == -5) {
        Line("!");
        Line(head);
        background_group(p, 14);
        background_group(p, 20);
        background_group(p, 26);
        if (nba == -5) background_group(p, 32);
    } else if (nba == 1) {
        Fmt("(a,i3)", "!   Background Tranf_coefficients/codes for Pattern#", p);
        Global_Lines(p, 14, 17, "(4F14.5)", "(4F14.5)");
    }
    if (nba == -1) {
        Fmt("(a,i3)", "!  Additional background coefficients/codes for Pattern#", p);
        background_group(p, 26);
        background_group(p, 32);
    }
}

// The zero line of time-of-flight and energy patterns: the bank angle with its code and
// MORE, as the reader takes them. The reader finds MORE only in the ninth field: a line
// ending at the bank angle would read MORE back as 0 and take the microabsorption or
// background-profile lines for the background. The bank parameter holds the angle in
// degrees from here on (the files written after the control file take its sine from it).
void zero_line_tof(int p, const char* format) {
    const Pattern_Record& q = Pattern(p);
    Pattern_Records[static_cast<std::size_t>(p - 1)].Global_Parameters[Global_Lambda - 1] = q.Bank_Angle;
    Fmt(format, Global_Value_Of(p, 1), Global_Code_Of(p, 1), Global_Value_Of(p, 2), Global_Code_Of(p, 2),
        Global_Value_Of(p, 3), Global_Code_Of(p, 3), q.Bank_Angle, 0.0f, q.MORE);
}

}  // namespace

namespace {

// The bank of the shift comments: the resolution file's in the editor, the bank in use
// in the engine.
float comment_bank(const Pattern_Record& q, const Resolution_Record& res) {
    return Editor_Reading_Rules ? res.TwoThetaBank : q.Bank_Angle;
}

}  // namespace

void Write_Pattern_Parameters() {
    if (Run_Flags.Cry != 0) return;
    for (int p = 1; p <= Run_Flags.NPATT; ++p) {
        const Pattern_Record& q = Pattern(p);
        if (q.Integrated_Intensities) continue;
        Line("!");
        if (q.Uni == 1) {
            const Resolution_Record& res = Resolution_Records[static_cast<std::size_t>(p - 1)];
            // The effective terms: the resolution file's values plus the refined shifts.
            if (q.Res == 5) {
                Line("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
                Fmt("(a,4F14.5)", "!", res.Zero_i + Global_Value_Of(p, 1), res.Dtt1_i + Global_Value_Of(p, 2),
                    res.Dtt2_i + Global_Value_Of(p, 3), comment_bank(q, res));
            } else if (q.Res == 6) {
                Line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
                Fmt("(a,3F14.5)", "!", res.Zero_i + Global_Value_Of(p, 1), res.Dtt1_i + Global_Value_Of(p, 2),
                    comment_bank(q, res));
            }
            Fmt("(a,a,i2)", "!    Zero    Code      Dtt1    Code", "      Dtt2    Code   2ThetaBank  -> Patt#", p);
            zero_line_tof(p, "(3(F10.3,f8.2),f10.3,f8.2,i4)");
            if (q.Npr == 10) {
                if (q.Res == 6) {
                    Line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
                    Fmt("(a,5F14.5)", "!", res.Zerot_i + Global_Value_Of(p, 4), res.Dtt1t_i + Global_Value_Of(p, 5),
                        res.Dtt2t_i + Global_Value_Of(p, 6), res.xcross_i + Global_Value_Of(p, 7),
                        res.wcross_i + Global_Value_Of(p, 8));
                }
                Line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
                Global_Lines(p, 4, 8, "(5F14.4)", "(5F14.2)");
            }
        } else if (q.Uni == 2) {
            if (q.Res != 0) {
                const Resolution_Record& res = Resolution_Records[static_cast<std::size_t>(p - 1)];
                Line("!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
                Fmt("(a,4F14.5)", "!", res.Zero_i + Global_Value_Of(p, 1), res.Dtt1_i + Global_Value_Of(p, 2),
                    res.Dtt2_i + Global_Value_Of(p, 3), comment_bank(q, res));
            }
            Fmt("(a,a,i2)", "!    Zero    Code      StE1    Code", "      StE2    Code    2ThetaBank  -> Patt#", p);
            zero_line_tof(p, "(3(F10.5,f8.2),f10.3,f8.2,i4)");
        } else {
            // Every unit but time of flight and energy is read back as constant wavelength,
            // and the reader always takes this line: without it, it would take the next
            // line (microabsorption or background) for the zero shifts and lose the rest.
            Fmt("(a,a,i2)", "!  Zero    Code    SyCos    Code   SySin", "    Code  Lambda     Code MORE ->Patt#", p);
            Fmt("(3(F9.5,f7.1),f9.6,f8.2,i4)", Global_Value_Of(p, 1), Global_Code_Of(p, 1), Global_Value_Of(p, 2),
                Global_Code_Of(p, 2), Global_Value_Of(p, 3), Global_Code_Of(p, 3), Global_Value_Of(p, 9),
                Global_Code_Of(p, 9), q.MORE);
        }
        if (q.MORE == 1 || q.MORE == 3) {
            Line("!");
            Fmt("(a,i3)", "! Microabsorption coefficients for Pattern#", p);
            Line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
            Fmt("(3(F8.4,F8.2))", Global_Value_Of(p, 10), Global_Code_Of(p, 10), Global_Value_Of(p, 11),
                Global_Code_Of(p, 11), Global_Value_Of(p, 12), Global_Code_Of(p, 12));
        }
        if (q.MORE == 2 || q.MORE == 3) {
            // The profile scales stand in parameters 291 to 300: a count above ten would read past
            // the last parameter of the pattern, so at most ten are written.
            const int n = std::clamp(q.Additional_Background_Count, 0, Max_Additional_Backgrounds);
            Line("!");
            Fmt("(a,i3)", "! Number and coefficients of profiles contributing to background of Pattern#", p);
            std::vector<float> v, c;
            for (int k = 0; k < n; ++k) {
                v.push_back(Global_Value_Of(p, Global_First_Additional_Background + k));
                c.push_back(Global_Code_Of(p, Global_First_Additional_Background + k));
            }
            Fmt("(I4,10F12.4)", n, v);
            // An empty codes line would be passed over by the reader: one 0 keeps the lines in step.
            // For the same reason the file codes are written only for a positive count: an
            // empty names line would make the reader take the next line for the names.
            if (n == 0) c.push_back(0.0f);
            Fmt("(4X,10F12.4)", c);
            if (n > 0 && !Trim(q.Additional_Background_Codes[0]).empty()) {
                Line("! Codes of files containing additional background profiles");
                std::string names = "    ";
                for (int k = 0; k < n; ++k) names += Trim(q.Additional_Background_Codes[static_cast<std::size_t>(k)]) + "  ";
                Line(names);
            }
        }
        if (Signed_Nba(p) == -2) {
            Line("!");
            Fmt("(F10.2,a,i3)", q.Fourier_Window, "    Window for Fourier filtering for Pattern#", p);
        }
        background_coefficients(p);
    }
}

}  // namespace korvane::pcr_write
