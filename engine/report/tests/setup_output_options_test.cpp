// Linear restraints, output options, archive block, wavelength lines and cycle controls.
#include "report/setup_output_options.h"

#include <gtest/gtest.h>

#include "setup_listing_capture.h"
#include "state/run_stamp.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Fills the run flags and pattern 1 with values whose listing is known. Title begins with COMM,
// which the archive's TITL line drops, leaving "garnet, D2B". Tests change single fields after
// this call, so it has to come first or it overwrites them.
void cw_powder_run() {
    Run_Flags.Title = "COMM garnet, D2B";
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    Run_Flags.NCY = 15;
    Run_Flags.Eps = 0.2f;
    // The four relaxation factors differ from each other, so a factor printed on another one's
    // line shows up: 0.80 for coordinates, 0.70 for anisotropic factors, 0.60 for halfwidths and
    // 0.50 for lattice constants.
    Run_Flags.R_at = 0.8f;
    Run_Flags.R_an = 0.7f;
    Run_Flags.R_pr = 0.6f;
    Run_Flags.R_gl = 0.5f;
    Run_Flags.Mat = 1;
    Run_Flags.Pcr = 1;
    Pattern_Record& p = Pattern_Records[0];
    p.Job = 1;
    p.Ipr = 2;
    p.Ppl = 0;
    p.Prf = 1;
    p.Ioc = 0;
    p.Ls1 = 0;
    // Set to a nonzero value so that the check for 0 at the end of the first test proves that
    // Write_Output_Options cleared it.
    p.Ls3 = 1;
    p.Ins = 12;
    p.Lambda1 = 1.594f;
    p.Lambda2 = 1.594f;
    p.Ratio = 0.0f;
    p.Cthm = 0.0f;
    p.AsyLim = 40.0f;
    p.muR = 0.0f;
    p.Wdt = 12.0f;
}

TEST(SetupOutputOptions, OneNeutronPatternOfARefinement) {
    Listing l;
    cw_powder_run();
    Write_Output_Options(12);
    const Lines out{"",
                    " ==> INPUT/OUTPUT OPTIONS:",
                    "",
                    " => Output Obs and Calc intensities on last cycle",
                    " => Generate file *.PRF for plot",
                    " => Output Correlation Matrix",
                    " => Generate new input file *.PCR",
                    "",
                    " => Data read from GSAS file for pattern:  1",
                    " => Wavelengths:  1.59400 1.59400",
                    " => Alpha2/Alpha1 ratio:   0.0000",
                    " => Cos(Monochromator angle)=   0.0000",
                    " => Asymmetry correction for angles lower than   40.000 degrees",
                    " => Absorption correction (AC), muR-eff =   0.0000  0.0000",
                    " => Base of peaks: 2.0*HW*   12.00",
                    "",
                    " => Number of cycles:   15",
                    " => Relaxation factors ==>    for coordinates:  0.80",
                    " => for anisotropic temperature factors:  0.70",
                    " => for halfwidth/strain/size parameters:  0.60",
                    " => for lattice constants and propagation vectors:  0.50",
                    " => EPS-value for convergence:    0.2"};
    EXPECT_EQ(l.lines(Out_Unit), out);
    // The summary unit gets a subset of the same text: data source, wavelengths, monochromator
    // angle, absorption and peak base. The alpha2 ratio, the asymmetry limit, the option lines and
    // the cycle controls appear in the main listing alone.
    const Lines sum{"",
                    " => Data read from GSAS file for pattern:  1",
                    " => Wavelengths:  1.59400 1.59400",
                    " => Cos(Monochromator angle)=   0.0000",
                    " => Absorption correction (AC), muR-eff =   0.0000  0.0000",
                    " => Base of peaks: 2.0*HW*   12.00"};
    EXPECT_EQ(l.lines(Sum_Unit), sum);
    // One phase: no merged list, and Ls3 is cleared for the rest of the run.
    EXPECT_EQ(Pattern_Records[0].Ls3, 0);
}

// Each row gives Cry and Job, then the cycle count expected after the call and whether the listing
// closes with the convergence line.
TEST(SetupOutputOptions, SearchAndCalculationJobsRunOneCycle) {
    struct Row {
        int cry, job;
        int ncy;
        bool eps_line;
    };
    // NCY is 15 before each call. With Cry 0, jobs 2 and -3 cut it to 1 while jobs 1 and 4 keep
    // it. Cry 2 and 3 force one cycle even for job 1 and drop the EPS line; Cry 1 keeps both.
    const std::vector<Row> rows{{0, 1, 15, true}, {0, 2, 1, true}, {0, -3, 1, true}, {0, 4, 15, true},
                                {1, 1, 15, true}, {2, 1, 1, false}, {3, 1, 1, false}};
    for (const Row& r : rows) {
        Listing l;
        // The call below writes its result back into NCY, so the flags are refilled for each row.
        // Without this the row {0, 4, 15} would start from the 1 left by the row before it.
        cw_powder_run();
        Run_Flags.Cry = r.cry;
        Run_Flags.Nre = 3;
        Pattern_Records[0].Job = r.job;
        Write_Output_Options(1);
        EXPECT_EQ(Run_Flags.NCY, r.ncy) << r.cry << " " << r.job;
        const Lines out = l.lines(Out_Unit);
        // Comparing two booleans tests both directions: a row marked false fails if the EPS line
        // does come last.
        EXPECT_EQ(out.back() == " => EPS-value for convergence:    0.2", r.eps_line) << r.cry;
        if (r.cry != 0) {
            // No pattern options, no format lines; the run's options and two factors.
            auto it = std::find(out.begin(), out.end(), " ==> INPUT/OUTPUT OPTIONS:");
            ASSERT_NE(it, out.end());
            // The iterator stands on the heading, one blank line follows it, and the third line is
            // the first option printed. For a nonzero Cry that is the new input file, with no
            // intensity or profile line ahead of it.
            EXPECT_EQ(*(it + 2), " => Generate new input file *.PCR");
            EXPECT_EQ(std::count(out.begin(), out.end(), " => for halfwidth/strain/size parameters:  0.60"), 0);
        }
    }
}

// Coefficient and Parameter run in parallel, with N_Terms entries in use: 1.0 goes with parameter
// 12 and -0.5 with parameter 7. Terms are joined by a fixed " + ", so a negative coefficient
// prints as "+ -0.5000". Names are padded to eight columns, and the word "coefficients" stays
// plural for one term.
TEST(SetupOutputOptions, LinearRestraintLines) {
    Listing l;
    Run_Flags.NLI = 2;
    Linear_Restraint& a = Run_Flags.Linear_Restraints[0];
    a.Name = "occsum";
    a.N_Terms = 2;
    a.Coefficient = {1.0f, -0.5f};
    a.Parameter = {12, 7};
    a.Value = 1.0f;
    a.Sigma = 0.001f;
    Linear_Restraint& b = Run_Flags.Linear_Restraints[1];
    b.Name = "one";
    b.N_Terms = 1;
    b.Coefficient = {2.0f};
    b.Parameter = {3};
    b.Value = 0.5f;
    b.Sigma = 0.01f;
    Write_Linear_Restraints();
    const Lines expect{"",
                       " ==>  GLOBAL LINEAR RESTRAINTS",
                       "",
                       " =>  A set of  2 linear restraints have been provided:",
                       "    Restraint named: occsum   with   2 coefficients",
                       "  1.0000 * Par( 12) + -0.5000 * Par(  7) ->   1.00000+/-   0.00100",
                       "    Restraint named: one      with   1 coefficients",
                       "  2.0000 * Par(  3) ->   0.50000+/-   0.01000"};
    EXPECT_EQ(l.lines(Out_Unit), expect);
}

// With no restraints even the leading blank line and the heading are left out, so the listing is
// empty rather than a heading with a count of 0.
TEST(SetupOutputOptions, NoRestraintsNoLines) {
    Listing l;
    Write_Linear_Restraints();
    EXPECT_TRUE(l.lines(Out_Unit).empty());
}

// Both calls write into one listing, eight lines and then five. Iabscor, Ins and Ratio_Sign change
// together between them, and the second block lacks the U,V,W, polarization and Debye-Scherrer
// lines. The peak base line is not part of this block; Write_Output_Options adds it.
TEST(SetupOutputOptions, WavelengthBlockVariants) {
    Listing l;
    Run_Flags.NPATT = 1;
    Pattern_Record& p = Pattern_Records[0];
    p.Lambda1 = 1.540560f;
    p.Lambda2 = 1.544390f;
    p.Ratio = 0.5f;
    p.Ratio_Sign = 1;
    p.Ins = 4;
    p.Cthm = 0.8351f;
    p.Rpolarz = 0.95f;
    p.AsyLim = 30.0f;
    p.muR = 0.5f;
    p.Second_muR = 0.1f;
    p.Iabscor = 2;
    Write_Wavelength_Lines(1);
    p.Iabscor = 3;
    p.Ins = 0;
    p.Ratio_Sign = 0;
    Write_Wavelength_Lines(1);
    const Lines out{" => Wavelengths:  1.54056 1.54439",
                    " => Alpha2/Alpha1 ratio:   0.5000",
                    " => Different U,V,W parameters for Lambda(2) will be read",
                    " => Cos(Monochromator angle)=   0.8351",
                    " => Polarization=   0.9500",
                    " => Asymmetry correction for angles lower than   30.000 degrees",
                    " => Absorption correction (AC), muR-eff =   0.5000  0.1000",
                    " => AC : Cylinder Debye-Scherrer (Hewat formula)",
                    " => Wavelengths:  1.54056 1.54439",
                    " => Alpha2/Alpha1 ratio:   0.5000",
                    " => Cos(Monochromator angle)=   0.8351",
                    " => Asymmetry correction for angles lower than   30.000 degrees",
                    " => Absorption correction (AC), muR-eff =   0.5000  0.1000"};
    EXPECT_EQ(l.lines(Out_Unit), out);
}

TEST(SetupOutputOptions, ArchiveBlockHoldsBothLayouts) {
    Listing l({Out_Unit, Sum_Unit, Rpa_Unit});
    cw_powder_run();
    Run_Flags.NPATT = 3;
    Run_Flags.Nre = 2;
    Run_Flags.Rpa = 1;
    Run_Flags.NLI = -12345;  // too wide for I4
    CODFIL[0] = "garnet";
    for (int n = 1; n <= 3; ++n) {
        CODFIL[n] = "d" + std::to_string(n);
        // Copies pattern 1 into the slot before Npr is set; the other order would overwrite the
        // new number. For n = 1 the record is assigned to itself. The distinct Npr values 1, 2, 3
        // show that the per-pattern rows come out in pattern order.
        Pattern_Records[n - 1] = Pattern_Records[0];
        Pattern_Records[n - 1].Npr = n;
    }
    Run_Date_Time = "    Date: 19/12/2026  Time: 08:10:00.000";
    Write_Archive_Block();
    const Lines rpa = l.lines(Rpa_Unit);
    std::string dat = "FILES => DAT-files: ";
    for (int n = 1; n <= 3; ++n) {
        std::string c = "d" + std::to_string(n);
        // Each data file name fills a field of 512 characters, so three patterns give a line of 20
        // + 3 * 512 = 1556 characters including the label.
        c.resize(512, ' ');
        dat += c;
    }
    std::string date = "DATE & TIME " + Run_Date_Time;
    // The label takes 12 characters and the date text is blank-padded to 70, so the comparison
    // covers the trailing blanks too.
    date.resize(12 + 70, ' ');
    // The first OUT1 and OUT2 tables repeat the run-wide values in each pattern's row; the second
    // set prints them once and keeps OUT2 and OUT3 per pattern. NLI appears as asterisks in both.
    // The LST3 column still shows 1 because Write_Archive_Block is called directly, without the
    // step in Write_Output_Options that clears Ls3.
    const Lines expect{"TITL  garnet, D2B",
                       "FILES => PCR-file : garnet",
                       dat,
                       date,
                       "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ",
                       "GLB1     1       0       0       2       0",
                       "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI",
                       "GLB1     1       1       0       0       0       0",
                       "GLB1     1       2       0       0       0       0",
                       "GLB1     1       3       0       0       0       0",
                       "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ",
                       "GLB2     0       0       0       0       0       0",
                       "GLB2     0       0       0       0       0       0",
                       "GLB2     0       0       0       0       0       0",
                       "REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF",
                       "OUT1    2     0     0     1     1     0     0     1  ****     1",
                       "OUT1    2     0     0     1     1     0     0     1  ****     1",
                       "OUT1    2     0     0     1     1     0     0     1  ****     1",
                       "REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly",
                       "OUT2   12     1     0     0     0     0     0",
                       "OUT2   12     1     0     0     0     0     0",
                       "OUT2   12     1     0     0     0     0     0",
                       "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ",
                       "OUT1    1     1  ****     1     0     0",
                       "REM    IOT   IPL   IPC  LST1  LST2  LST3  ",
                       "OUT2    2     0     0     0     0     1",
                       "OUT2    2     0     0     0     0     1",
                       "OUT2    2     0     0     0     0     1",
                       "REM  PL_PRF INSTR  JLKH JFOU  IANALY",
                       "OUT3    1    12     0     0     0",
                       "OUT3    1    12     0     0     0",
                       "OUT3    1    12     0     0     0"};
    EXPECT_EQ(rpa, expect);
}

TEST(SetupOutputOptions, ArchiveDataFilesWrapAfterTwentyCodes) {
    Listing l({Out_Unit, Sum_Unit, Rpa_Unit});
    Run_Flags.NPATT = 25;
    Write_Archive_Block();
    const Lines rpa = l.lines(Rpa_Unit);
    // Index 2 follows the title and control file lines. The first line holds the 20-character
    // label and 20 names, 20 + 20 * 512 = 10260 characters; the other 5 names go on a line of 2560
    // characters without a label, and the date line comes next.
    EXPECT_EQ(rpa[2].size(), 20u + 20u * 512u);
    EXPECT_EQ(rpa[3].size(), 5u * 512u);
    EXPECT_EQ(rpa[4].rfind("DATE & TIME ", 0), 0u);
}

TEST(SetupOutputOptions, ArchiveIsWrittenOnlyWhenAsked) {
    Listing l;
    cw_powder_run();
    // The archive's name is built from CODFIL[0]. A name that no other test here uses keeps a file
    // left by another run from deciding the result.
    CODFIL[0] = "noarchive";
    Run_Flags.Rpa = 0;
    Write_Output_Options(2);
    EXPECT_FALSE(rt::file_exists("noarchive.rpa"));
}

}  // namespace
}  // namespace korvane
