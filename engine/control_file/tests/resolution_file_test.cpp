// Instrumental resolution files: keyword sections of constant-wavelength and
// time-of-flight patterns, tables, and sections of one file shared by patterns.
#include "control_file/resolution_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "files/run_files.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

// Checks Read_Resolution_File, which reads the instrument description of one pattern and spreads
// it over Pattern_Records and Resolution_Records. Each test writes a small text file into the
// working directory, sets the pattern's Res, file name and, for time of flight, Uni, calls the
// reader and inspects the globals. Res selects the layout: here 1 is keywords followed by widths,
// 4 and 8 are tables, 5 and 6 are time-of-flight keywords. An open file can carry over from one
// call to the next, so patterns sharing a file are read in ascending order.
class ResolutionFile : public ::testing::Test {
protected:
    // Test bodies also call this directly between cases, so it has to restore whatever one read
    // could leave for the next. Settings such as Res or the file name must be made after it,
    // because it overwrites the records.
    void SetUp() override {
        Run_Flags = Run_Flags_Record{};
        for (auto& p : Pattern_Records) p = Pattern_Record{};
        for (auto& r : Resolution_Records) r = Resolution_Record{};
        // This flag can stay set after a read when the next pattern names the same file, so no
        // case may begin with it set.
        Resolution_File_Open = false;
        Engine_Error_Flag = false;
        Engine_Error_Text.clear();
        CODFIL[0] = "case";
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the reader opens it. Binary mode keeps the line ends as written on every platform, and an
    // existing file of that name is replaced.
    void file(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    // Patterns are numbered from 1, as in the argument of Read_Resolution_File: pattern(1) is
    // Pattern_Records[0].
    Pattern_Record& pattern(int n) { return Pattern_Records[n - 1]; }
    Resolution_Record& res(int n) { return Resolution_Records[n - 1]; }
};

TEST_F(ResolutionFile, ConstantWavelengthKeywordsAndTwoWidthLines) {
    // The first line is the title, whatever it holds. Lines starting with an exclamation mark are
    // skipped, keywords may be indented, and the closing line of bare numbers gives the widths.
    file("d1a.irf",
         "D1A high resolution\n"
         "! comment\n"
         "  JOBT NEUT\n"
         "WAVE 1.9110 1.9110 0.0\n"
         "THRG 10.0 0.05 155.0\n"
         "GEOM DSP PSD 12.5\n"
         "CTHM 0.8\n"
         "PROF 5 0.3 0.01 0.02\n"
         "0.1 -0.2 0.3 0.0 0.05 0.0\n");
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    pattern(1).Resolution_File_Name = "d1a.irf";
    pattern(1).Res = 1;
    pattern(1).Job = 3;
    Read_Resolution_File(1);
    ASSERT_FALSE(Engine_Error_Flag) << Engine_Error_Text;
    EXPECT_EQ(Res_Title, "D1A high resolution");
    EXPECT_EQ(pattern(1).Job, 3);  // NEUT keeps a neutron code 3
    EXPECT_FLOAT_EQ(pattern(1).Lambda1, 1.911f);
    EXPECT_TRUE(res(1).Res_Wave_Given && res(1).Res_Range_Given && res(1).Res_Geom_Given);
    EXPECT_FLOAT_EQ(pattern(1).Thmax, 155.0f);
    // The line GEOM DSP PSD 12.5 sets two fields: the geometry word gives Ilo 1 and the number
    // goes to PSD.
    EXPECT_EQ(pattern(1).Ilo, 1);
    EXPECT_FLOAT_EQ(pattern(1).PSD, 12.5f);
    EXPECT_FLOAT_EQ(pattern(1).Cthm, 0.0f);  // neutrons: no monochromator term
    // Of the PROF numbers, 5 becomes the profile type and 0.3 goes to slot 16 of the first phase
    // in this pattern.
    EXPECT_EQ(pattern(1).Npr, 5);
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[16], 0.3f);
    EXPECT_FLOAT_EQ(res(1).U_inst[0], 0.1f);
    EXPECT_FLOAT_EQ(res(1).U_inst[1], 0.1f);  // one width line: copied to the second wavelength
    EXPECT_FLOAT_EQ(res(1).Y_inst[1], 0.05f);
    // No further pattern shares the file, so it is closed after the read.
    EXPECT_FALSE(Resolution_File_Open);
}

// Upper and lower case differ for JOBT: with Job 3 before the read, NEUT keeps 3 but neut gives 1,
// and with Job 2, XRAY keeps 2 but xray gives 0. The GEOM words are accepted in lower case with
// the same result.
TEST_F(ResolutionFile, RadiationAndGeometryWords) {
    struct Case {
        const char* line;
        int job_before;
        int job, ilo;
        float psd, rpolarz;
        // True only for SYNC followed by a number; SYNC alone selects the geometry and leaves
        // Rpolarz as it was.
        bool rpolarz_given;
    };
    // Job and Ilo start at 0; PSD and Rpolarz at -1 (not read).
    for (const Case& c : {Case{"JOBT NEUT", 3, 3, 0, -1, -1, false}, Case{"JOBT neut", 3, 1, 0, -1, -1, false},
                          Case{"JOBT NEUC", 0, 3, 0, -1, -1, false}, Case{"JOBT XRAY", 2, 2, 0, -1, -1, false},
                          Case{"JOBT xray", 2, 0, 0, -1, -1, false}, Case{"JOBT CRX", 0, 2, 0, -1, -1, false},
                          Case{"GEOM DEBY", 0, 0, -2, -1, -1, false}, Case{"GEOM TRMB", 0, 0, 2, -1, -1, false},
                          Case{"GEOM TRMF 3.0", 0, 0, 4, 3.0f, -1, false},
                          Case{"GEOM dsp psd 7", 0, 0, 1, 7.0f, -1, false},
                          Case{"GEOM SYNC 0.95", 0, 0, 3, -1, 0.95f, true}, Case{"GEOM SYNC", 0, 0, 3, -1, -1, false},
                          Case{"GEOM BRAG", 0, 0, 0, -1, -1, false}, Case{"GEOM", 0, 0, 0, -1, -1, false},
                          Case{"GEOM   ", 0, 0, 0, -1, -1, false}}) {
        // All cases use pattern 1, so without this the Given flags of one case would still be set
        // in the next.
        SetUp();
        // The widths after the tested line show that the reader went on correctly: W_inst must be
        // 0.3, the third number, even when the keyword line could not be used.
        file("words.irf", std::string("title\n") + c.line + "\n0.1 0.2 0.3 0.0 0.0 0.0\n");
        Run_Flags.NPATT = 1;
        pattern(1).Resolution_File_Name = "words.irf";
        pattern(1).Res = 1;
        pattern(1).Job = c.job_before;
        pattern(1).Ilo = 0;
        pattern(1).PSD = -1.0f;
        pattern(1).Rpolarz = -1.0f;
        Read_Resolution_File(1);
        ASSERT_FALSE(Engine_Error_Flag) << c.line << ": " << Engine_Error_Text;
        EXPECT_EQ(pattern(1).Job, c.job) << c.line;
        EXPECT_EQ(pattern(1).Ilo, c.ilo) << c.line;
        EXPECT_FLOAT_EQ(pattern(1).PSD, c.psd) << c.line;
        EXPECT_FLOAT_EQ(pattern(1).Rpolarz, c.rpolarz) << c.line;
        EXPECT_EQ(res(1).Res_Rpolarz_Given, c.rpolarz_given) << c.line;
        // A "GEOM" record without its word cannot be read and changes nothing.
        EXPECT_EQ(res(1).Res_Geom_Given, std::string(c.line).find_first_not_of(' ', 4) != std::string::npos &&
                                             c.line[0] == 'G')
            << c.line;
        EXPECT_FLOAT_EQ(res(1).W_inst[0], 0.3f) << c.line;
    }
}

TEST_F(ResolutionFile, FiveColumnTableAndTimeOfFlightKindSix) {
    file("t5.irf", "asymmetry table\n! 2theta sig gam SL DL\n2\n10 0.1 0.01 0.02 0.03\n90 0.2 0.02 0.04 0.05\n");
    Run_Flags.NPATT = 1;
    pattern(1).Res = 8;
    pattern(1).Resolution_File_Name = "t5.irf";
    Read_Resolution_File(1);
    ASSERT_FALSE(Engine_Error_Flag) << Engine_Error_Text;
    EXPECT_EQ(res(1).Res_Npoints, 2);
    // Index 1 is the second row, 90 0.2 0.02 0.04 0.05, whose last two columns are SL and DL.
    EXPECT_FLOAT_EQ(res(1).Res_SL[1], 0.04f);
    EXPECT_FLOAT_EQ(res(1).Res_DL[1], 0.05f);
    // Res 6: ZD2TOF takes two numbers (no d^2 term) and D2TOF only selects profile 10.
    SetUp();
    file("k6.irf", "kind 6\nZD2TOF 3.5 12000.0\nD2TOF 5000.0 1.0 2.0\nEND\n");
    Run_Flags.NPATT = 1;
    pattern(1).Uni = 1;
    pattern(1).Res = 6;
    pattern(1).Npr = 9;
    pattern(1).Resolution_File_Name = "k6.irf";
    // A value is planted so that the 0 expected below proves the two-number record clears the
    // quadratic term and does not just leave it alone.
    res(1).Dtt2_i = 4.0f;
    Read_Resolution_File(1);
    EXPECT_FLOAT_EQ(res(1).Zero_i, 3.5f);
    // The later D2TOF line carries 5000.0, but in this kind it must not replace the 12000.0 of
    // ZD2TOF.
    EXPECT_FLOAT_EQ(res(1).Dtt1_i, 12000.0f);
    EXPECT_FLOAT_EQ(res(1).Dtt2_i, 0.0f);
    EXPECT_EQ(pattern(1).Npr, 10);
}

// Each END closes one section. Patterns 1 and 2 name the same file, so the second call goes on
// behind the first END, where there is no title line; pattern 3 names another file and starts at
// its title.
TEST_F(ResolutionFile, ConsecutivePatternsReadConsecutiveSectionsOfOneFile) {
    file("banks.irf",
         "Two banks\n"
         "NPROF 9\nTOFRG 5000 0.0004 100000\nD2TOF 22580.0 -1.2 4.4\nTWOTH 90.0\n"
         "SIGMA 258.3 10.0 0.0\nALFBE 0.0 0.0916 0.2575 0.0173\nEND\n"
         "NPROF 9\nD2TOF 12000.0 -0.5\nTWOTH 150.0\n"
         "LIST_SIG_GAM_ALF_BET 0\nEND\n");
    file("other.irf", "Another file\nNPROF 9\nTWOTH 35.0\nEND\n");
    Run_Flags.NPATT = 3;
    for (int n = 1; n <= 3; ++n) {
        pattern(n).Uni = 1;
        pattern(n).Res = 5;
        pattern(n).Job = -1;
        pattern(n).Resolution_File_Name = n < 3 ? "banks.irf" : "other.irf";
    }
    // Planted before any read, to show later that a D2TOF record of two numbers does not touch the
    // zero.
    res(2).Zero_i = 7.0f;
    Read_Resolution_File(1);
    EXPECT_TRUE(Resolution_File_Open);
    EXPECT_EQ(Res_Title, "Two banks");
    EXPECT_FLOAT_EQ(res(1).Dtt1_i, 22580.0f);
    EXPECT_FLOAT_EQ(res(1).Zero_i, 4.4f);  // three numbers: d1 d2 zero
    // TOFRG gives lower limit, step and upper limit; the upper one is kept in the resolution
    // record, the lower one in Thmin of the pattern.
    EXPECT_FLOAT_EQ(res(1).Res_Tof_Max, 100000.0f);
    EXPECT_FLOAT_EQ(pattern(1).Thmin, 5000.0f);
    EXPECT_FLOAT_EQ(res(1).Sig2_i, 258.3f);
    EXPECT_FLOAT_EQ(res(1).Beta1_i, 0.0173f);
    Read_Resolution_File(2);
    EXPECT_FALSE(Resolution_File_Open);
    // The first section has 90.0 here, so 150.0 proves that the second section was read.
    EXPECT_FLOAT_EQ(res(2).TwoThetaBank, 150.0f);
    EXPECT_FLOAT_EQ(res(2).Zero_i, 7.0f);  // two numbers leave the zero
    // A row count of 0 still marks both tables as given, though they hold no points.
    EXPECT_TRUE(res(2).Res_AlfBet_Table && res(2).Res_SigGam_Table);
    EXPECT_EQ(res(2).Res_Npoints, 0);
    Read_Resolution_File(3);
    EXPECT_EQ(Res_Title, "Another file");
    EXPECT_FLOAT_EQ(res(3).TwoThetaBank, 35.0f);
}

TEST_F(ResolutionFile, TimeOfFlightTablesAndPlaceholderCounts) {
    // The first header has letters in place of a count and no rows, and reading goes on to the
    // next header. LISTALFBET then replaces the alphas of the earlier table, 0.1 by 0.11 in the
    // second row, while its shifts and gammas stay.
    file("tof.irf",
         "tables\n"
         "LIST_SIG_GAM_ALF_BET_SHIFT  nn\n"
         "LIST_SIG_GAM_ALF_BET_SHIFT 2\n"
         "0.5 10.0 1.0 0.2 0.03 1.5\n"
         "1.0 20.0 2.0 0.1 0.02 2.5\n"
         "LISTALFBET 2\n0.5 0.21 0.031\n1.0\n0.11 0.021\n"
         "END\n");
    Run_Flags.NPATT = 1;
    pattern(1).Uni = 1;
    pattern(1).Res = 6;
    pattern(1).Resolution_File_Name = "tof.irf";
    Read_Resolution_File(1);
    const Resolution_Record& r = res(1);
    EXPECT_TRUE(r.Res_Shift_Table && r.Res_SigGam_Table && r.Res_AlfBet_Table);
    EXPECT_EQ(r.Res_Npoints, 2);
    EXPECT_FLOAT_EQ(r.Res_Shift[1], 2.5f);
    EXPECT_FLOAT_EQ(r.Res_Alpha[1], 0.11f);  // the free table spans two lines
    EXPECT_FLOAT_EQ(r.Res_Gam[0], 1.0f);
}

// A negative row count reads no rows: a line table then sets its flags, a free table
// reads nothing and sets its flag; the count is kept as read.
TEST_F(ResolutionFile, NegativeTableCountsReadNoRows) {
    struct Case {
        const char* header;
        bool alfbet, siggam, shift;
    };
    for (const Case& c : {Case{"LIST_SIG_GAM_ALF_BET_SHIFT -2", true, true, true},
                          Case{"LIST_SIG_GAM_ALF_BET -1", true, true, false}, Case{"LISTALFBET -3", true, false, false},
                          Case{"LIST_SHIFT -3", false, false, true}, Case{"LISTSIGGAM -3", false, true, false}}) {
        SetUp();
        // TWOTH follows the header directly. Were the count taken as positive, this line would be
        // consumed as a table row and the angle would be missing.
        file("neg.irf", std::string("negative\n") + c.header + "\nTWOTH 90.0\nEND\n");
        Run_Flags.NPATT = 1;
        pattern(1).Uni = 1;
        pattern(1).Res = 5;
        pattern(1).Resolution_File_Name = "neg.irf";
        Read_Resolution_File(1);
        ASSERT_FALSE(Engine_Error_Flag) << c.header << ": " << Engine_Error_Text;
        const Resolution_Record& r = res(1);
        EXPECT_EQ(r.Res_AlfBet_Table, c.alfbet) << c.header;
        EXPECT_EQ(r.Res_SigGam_Table, c.siggam) << c.header;
        EXPECT_EQ(r.Res_Shift_Table, c.shift) << c.header;
        EXPECT_LT(r.Res_Npoints, 0) << c.header;
        EXPECT_FLOAT_EQ(r.TwoThetaBank, 90.0f) << c.header;  // the line after the header is read as a record
    }
    // Tables of kinds 4 and 8 alike.
    for (const int kind : {4, 8}) {
        SetUp();
        // In these kinds the count stands on a line of its own, without a keyword.
        file("neg.irf", "negative\n-2\nWAVE 1.5 1.5 0.0\n");
        Run_Flags.NPATT = 1;
        pattern(1).Res = kind;
        pattern(1).Resolution_File_Name = "neg.irf";
        Read_Resolution_File(1);
        ASSERT_FALSE(Engine_Error_Flag) << kind << ": " << Engine_Error_Text;
        EXPECT_EQ(res(1).Res_Npoints, -2) << kind;
    }
}

TEST_F(ResolutionFile, ThreeColumnTable) {
    // The rows are read as a stream of numbers, not line by line: the third point begins on the
    // line of the second and ends with 0.05 on the next. The WAVE record may stand before the
    // count.
    file("table.irf", "Gaussian and Lorentzian widths\nWAVE 1.54 1.54 0.0\n3\n10 0.10 0.02\n50 0.12 0.03 90 0.2\n0.05\n");
    Run_Flags.NPATT = 1;
    pattern(1).Res = 4;
    pattern(1).Resolution_File_Name = "table.irf";
    Read_Resolution_File(1);
    ASSERT_FALSE(Engine_Error_Flag) << Engine_Error_Text;
    EXPECT_EQ(res(1).Res_Npoints, 3);
    EXPECT_FLOAT_EQ(res(1).Res_X[2], 90.0f);
    EXPECT_FLOAT_EQ(res(1).Res_Gam[2], 0.05f);
    EXPECT_TRUE(res(1).Res_Wave_Given);
}

TEST_F(ResolutionFile, RefusalsSetTheEngineError) {
    Read_Resolution_File(81);
    EXPECT_TRUE(Engine_Error_Flag);
    // The text is compared whole, including the two blanks before 80.
    EXPECT_EQ(Engine_Error_Text, "The external instrumental function can be given only for  80 patterns!");
    SetUp();
    Run_Flags.NPATT = 1;
    pattern(1).Res = 1;
    pattern(1).Resolution_File_Name = "missing.irf";
    Read_Resolution_File(1);
    EXPECT_TRUE(Engine_Error_Flag);
    EXPECT_NE(Engine_Error_Text.find("missing.irf"), std::string::npos) << Engine_Error_Text;
    // Clears the error of the missing file, which would otherwise satisfy the last check by
    // itself.
    SetUp();
    // END stands where the other Res 1 files have their line of widths.
    file("bad.irf", "title\nWAVE 1.5 1.5 0\nEND\n");
    pattern(1).Res = 1;
    pattern(1).Resolution_File_Name = "bad.irf";
    Read_Resolution_File(1);
    EXPECT_TRUE(Engine_Error_Flag);
}

}  // namespace
}  // namespace korvane
