/*
 * Puts the restraints, the archive record, the output options and the cycle settings of a run on
 * the listing, with part of the lines repeated on the summary. Write_Output_Options drives the
 * rest: it opens the symmetry and archive files before anything here writes to them, then goes
 * through the patterns twice, first for their output options and then for data format and
 * wavelengths. It is more than a report: it clears Ls3 in single-phase runs and can set NCY to 1,
 * so code that needs the final values has to run after it. Pattern numbers handed between methods
 * start at 1, while Pattern_Records is indexed from 0.
 */
#include "report/setup_output_options.h"

#include <cstdlib>
#include <string>

#include "files/run_files.h"
#include "report/setup_listing.h"
#include "report/setup_run_header.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_stamp.h"
#include "report/report_lines.h"

namespace korvane {
namespace {

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }
void both(std::string_view text) { Write_Out_Sum("(a)", text); }
void rpa(std::string_view text) { rt::write(Rpa_Unit, "(a)", text); }

// Cuts as well as pads, so the result has exactly n characters: with n = 8, "abc" gains five
// blanks and a ten-character name loses its last two. The columns of the restraint lines and of
// the DAT-files records depend on this.
std::string padded(const std::string& s, std::size_t n) {
    std::string t = s.substr(0, n);
    t.resize(n, ' ');
    return t;
}

// A failed opening is detected through the global error flag, so the flag has to be tested right
// after the call, before a later operation can change it or its text.
void open_or_stop(int kind) {
    Open_Run_File(kind, 0, 0);
    if (Engine_Error_Flag) Stop_Warning(Engine_Error_Text, 1);
}

// Gives nullptr for a code without a known format, so the caller must test the result before
// printing it. Codes 4 and 11 share their text with their negative forms; a negative sign on
// another code counts as unknown.
const char* data_format_text(int ins) {
    switch (ins) {
        case 0: return " => Data supplied in free format for pattern:";
        case 1: return " => Data in PWA,PWC (KVQ) format for pattern:";
        case 2: return " => Data in PWB(KVQ) format, Step=0.2 in 2theta for pattern:";
        case 3: return " => Data in PWB,PWD format for pattern:";
        case 4:
        case -4: return " => Data in BNBL(Synchrotron) format for pattern:";
        case 5: return " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:";
        case 6: return " => Data in PWA,PWC format as prepared by PWA(PWC)SUM for pattern:";
        case 7: return " => Data in LQA,PWDL format for pattern:";
        case 8: return " => Data in DMC format at Wurenlingen for pattern:";
        case 9: return " => UXD data from Socabim Eva-2 Software for pattern:";
        case 10: return " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:";
        case 11:
        case -11: return " => Variable time data collection (format as LHPM) for pattern:";
        case 12: return " => Data read from GSAS file for pattern:";
        default: return nullptr;
    }
}

}  // namespace

void Write_Linear_Restraints() {
    const int nli = Run_Flags.NLI;
    if (nli < 1) return;
    out("");
    out(" ==>  GLOBAL LINEAR RESTRAINTS");
    out("");
    // The heading gives NLI itself, while the loop below stops at the table size, so the announced
    // number can exceed the number of restraints listed.
    rt::write(Out_Unit, "(a,i2,a)", " =>  A set of ", nli, " linear restraints have been provided:");
    for (int r = 0; r < std::min(nli, Max_Linear_Restraints); ++r) {  // nli past Max_Linear_Restraints would read past the restraint list
        const Linear_Restraint& c = Run_Flags.Linear_Restraints[r];
        const int k = std::max(0, std::min(c.N_Terms, Max_Linear_Restraint_Terms));  // more terms than the table holds would read past the equation terms
        rt::write(Out_Unit, "(a,a,a,i3,a)", "    Restraint named: ", padded(c.Name, 8), " with ", c.N_Terms, " coefficients");
        std::string line;
        // Builds the left side of the equation with a "+" after each term, the last one included.
        // Coefficients 1 and -1 on parameters 3 and 4 give "1.0000 * Par(  3) + -1.0000 * Par(  4)
        // +", whose last sign is then turned into the arrow "->" that points to the value. Without
        // terms the line is just ">".
        for (int t = 0; t < k; ++t) line += rt::format("(f8.4,a,i3,a)", c.Coefficient[t], " * Par(", c.Parameter[t], ") +");
        line = Trimmed_Text(line);
        // The final "+" and the blank after it become the arrow.
        if (!line.empty()) line.back() = '-';
        line += '>';
        rt::write(Out_Unit, "(a,f10.5,a,f10.5)", line, c.Value, "+/-", c.Sigma);
    }
}

// Needs the archive file already open. The same 17 output flags are written twice, in two record
// layouts, and both layouts use the keywords OUT1 and OUT2 for different columns; the REM line
// before a record tells which layout applies. A flag added to one layout therefore has to be added
// to the other, with its REM heading.
void Write_Archive_Block() {
    const Run_Flags_Record& f = Run_Flags;
    const int np = f.NPATT;
    rpa("TITL " + Listing_Title());
    rpa("FILES => PCR-file : " + Trimmed_Text(CODFIL[0]));
    {
        // The first record holds up to 20 names after its heading and the following ones up to 21
        // without a heading. With 45 patterns the records carry 20, 21 and 4 names. A full record
        // is written only when another name arrives, so exactly 20 patterns do not leave an empty
        // record behind.
        std::string rec = "FILES => DAT-files: ";
        int in_record = 0, limit = 20;
        for (int n = 1; n <= np; ++n) {
            if (in_record == limit) {
                rpa(rec);
                rec.clear();
                in_record = 0;
                limit = 21;
            }
            // CODFIL holds the control file at index 0, so here the pattern number is the index
            // without subtracting 1.
            rec += padded(CODFIL[n], Data_Code_Length);
            ++in_record;
        }
        rpa(rec);
    }
    rpa("DATE & TIME " + padded(Run_Date_Time, Run_Date_Time_Length));

    // Runs the given writer once per pattern, in pattern order. A REM heading is written once
    // before the call and is followed by NPATT records, which carry no pattern number: their order
    // is what identifies them.
    auto per_pattern = [&](const char* head, auto&& values) {
        for (int n = 0; n < np; ++n) values(Pattern_Records[n], head);
    };
    rpa("REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
    rt::write(Rpa_Unit, "(a,5(i5,3x))", "GLB1 ", f.Nph, f.Dum, f.Ias, f.Nre, f.Cry);
    rpa("REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
    per_pattern("GLB1 ", [](const Pattern_Record& p, const char* h) {
        rt::write(Rpa_Unit, "(a,6(i5,3x))", h, p.Job, p.Npr, p.Nba, p.Nex, p.Nsc, p.Nor);
    });
    rpa("REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
    per_pattern("GLB2 ", [](const Pattern_Record& p, const char* h) {
        rt::write(Rpa_Unit, "(a,6(i5,3x))", h, p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni, p.Cor);
    });
    rpa("REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
    per_pattern("OUT1 ", [&f](const Pattern_Record& p, const char* h) {
        rt::write(Rpa_Unit, "(a,10(i4,2x))", h, p.Ipr, p.Ppl, p.Ioc, f.Mat, f.Pcr, p.Ls1, p.Ls2, p.Ls3, f.NLI, p.Prf);
    });
    rpa("REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
    per_pattern("OUT2 ", [&f](const Pattern_Record& p, const char* h) {
        rt::write(Rpa_Unit, "(a,7(i4,2x))", h, p.Ins, f.Rpa, f.Sym, p.Hkl, p.Fou, f.Sho, p.Ana);
    });
    rpa("REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
    rt::write(Rpa_Unit, "(a,6(i4,2x))", "OUT1 ", f.Mat, f.Pcr, f.NLI, f.Rpa, f.Sym, f.Sho);
    rpa("REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
    per_pattern("OUT2 ", [](const Pattern_Record& p, const char* h) {
        rt::write(Rpa_Unit, "(a,6(i4,2x))", h, p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3);
    });
    rpa("REM  PL_PRF INSTR  JLKH JFOU  IANALY");
    per_pattern("OUT3 ", [](const Pattern_Record& p, const char* h) {
        rt::write(Rpa_Unit, "(a,5(i4,2x))", h, p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana);
    });
}

// Expects n from 1. The tiny threshold on muR stands in for a test against zero, and an Iabscor
// value other than 1, 2 or 4 adds no geometry line.
void Write_Wavelength_Lines(int n) {
    const Pattern_Record& p = Pattern_Records[n - 1];
    Write_Out_Sum("(a,2f8.5)", " => Wavelengths: ", p.Lambda1, p.Lambda2);
    rt::write(Out_Unit, "(a,f8.4)", " => Alpha2/Alpha1 ratio: ", p.Ratio);
    if (p.Ratio_Sign == 1) out(" => Different U,V,W parameters for Lambda(2) will be read");
    Write_Out_Sum("(a,f8.4)", " => Cos(Monochromator angle)= ", p.Cthm);
    if (p.Ins == 4) Write_Out_Sum("(a,f8.4)", " => Polarization= ", p.Rpolarz);
    rt::write(Out_Unit, "(a,f8.3,a)", " => Asymmetry correction for angles lower than ", p.AsyLim, " degrees");
    Write_Out_Sum("(a,2f8.4)", " => Absorption correction (AC), muR-eff = ", p.muR, p.Second_muR);
    if (p.muR > 1.0e-6f) {
        switch (p.Iabscor) {
            case 1: both(" => AC : Transmission geometry (STOE)"); break;
            case 2: both(" => AC : Cylinder Debye-Scherrer (Hewat formula)"); break;
            case 4: both(" => AC : Cylinder Debye-Scherrer (Lobanov and Alte da Veiga formula)"); break;
            default: break;
        }
    }
}

// varied decides only whether the correlation matrix is announced. The flags are taken by
// non-const reference because NCY may be changed below.
void Write_Output_Options(int varied) {
    Run_Flags_Record& f = Run_Flags;
    const int np = f.NPATT;

    Write_Linear_Restraints();
    Write_Search_Job_Line(3);
    if (f.Sym >= 1) open_or_stop(3);
    if (f.Rpa >= 1) open_or_stop(4);

    out("");
    out(" ==> INPUT/OUTPUT OPTIONS:");
    out("");
    // The file is opened for any Sym from 1 up, but the title goes in only when Sym is exactly 1.
    if (f.Sym == 1) rt::write(Sym_Unit, "(1x,a)", Listing_Title());
    // The archive is written before the pattern loops, so it records Ls3 as it stood on entry,
    // even where a single-phase run clears it further down.
    if (f.Rpa >= 1) Write_Archive_Block();

    if (f.Cry == 0) {
        for (int n = 0; n < np; ++n) {
            const Pattern_Record& p = Pattern_Records[n];
            // Patterns given as integrated intensities have no profile options to report and are
            // skipped, here and in the second loop.
            if (p.Integrated_Intensities) continue;
            if (p.Ipr != 0) out(" => Output Obs and Calc intensities on last cycle");
            if (p.Ppl == 1) out(" => Generate line printer plot");
            if (p.Ppl == 2) out(" => Generate bacground file *.bac");
            if (p.Ppl == 3) out(" => Difference curve in file *.bac ");
            if (p.Prf != 0) out(" => Generate file *.PRF for plot");
            if (p.Ioc != 0) out(" => Output Integrated Intensities");
            if (p.Ls1 != 0) out(" => Print reflection list");
        }
    }
    // A correlation needs two parameters, so with 0 or 1 varied the line is left out even when Mat
    // is set.
    if (f.Mat != 0 && varied >= 2) out(" => Output Correlation Matrix");
    if (f.Pcr != 0) out(" => Generate new input file *.PCR");

    if (f.Cry == 0) {
        for (int n = 1; n <= np; ++n) {
            Pattern_Record& p = Pattern_Records[n - 1];
            if (p.Integrated_Intensities) continue;
            // An unknown format code is noted on the summary only, and the remaining lines of the
            // pattern are still written.
            if (const char* text = data_format_text(p.Ins))
                Write_Out_Sum("(/,a,i3)", text, n);
            else
                rt::write(Sum_Unit, "(a,i3)", " => Invalid instr parameter for pattern:", n);
            // Changes the pattern record and not just the listing: with a single phase there is
            // nothing to merge, and later readers of Ls3 find 0.
            if (f.Nph == 1)
                p.Ls3 = 0;
            else if (p.Ls3 != 0)
                out(" => Print merged reflection list");
            if (p.Ls2 == 1) out(" => Print corrected data");
            if (std::abs(p.Ls2) == 4) out(" => Plot pattern at each cycle");
            if (p.Ana == 1) rt::write(Sum_Unit, "(a)", " => Analysis of refinement at the end");
            if (p.Uni < 1)
                Write_Wavelength_Lines(n);
            else
                Write_Out_Sum("(a,i2)", " => Absorption correction type:", p.Iabscor);
            Write_Out_Sum("(a,f8.2)", " => Base of peaks: 2.0*HW*", p.Wdt);
        }
    }

    if (np >= 1) {
        // One calculation-only pattern is enough to limit the whole run to a single cycle.
        // Patterns with Job 0 and -3 give NCY = 1, because the absolute value 3 counts, whereas
        // Job 4 or -4 does not trigger the rule. This has to stay ahead of the line that prints
        // the number of cycles.
        bool calculated = f.Cry >= 2;
        for (int n = 0; n < np; ++n) {
            const int job = std::abs(Pattern_Records[n].Job);
            if (job >= 2 && job != 4) calculated = true;
        }
        if (calculated) f.NCY = 1;
    }
    rt::write(Out_Unit, "(/,a,i4)", " => Number of cycles: ", f.NCY);
    rt::write(Out_Unit, "(a,a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", f.R_at);
    rt::write(Out_Unit, "(a,f5.2)", " => for anisotropic temperature factors: ", f.R_an);
    if (f.Cry == 0) {
        rt::write(Out_Unit, "(a,f5.2)", " => for halfwidth/strain/size parameters: ", f.R_pr);
        rt::write(Out_Unit, "(a,f5.2)", " => for lattice constants and propagation vectors: ", f.R_gl);
    }
    if (std::abs(f.Cry) < 2) rt::write(Out_Unit, "(a,f6.1)", " => EPS-value for convergence: ", f.Eps);
}

}  // namespace korvane
