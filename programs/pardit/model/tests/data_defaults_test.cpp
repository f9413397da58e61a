// The values of an empty control file: what a new file holds before anything is typed,
// and what a file keeps for the lines it does not have.
#include <gtest/gtest.h>

#include "pardit/model/pcr_data_model.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/record_access.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"

namespace {

using namespace korvane;

TEST(DataDefaults, EmptyFileHoldsTheStartingValues) {
    Run_Flags.Nph = 3;
    Pattern_Records[0].Job = 0;
    Pattern_Records[0].Lambda1 = 0.7f;
    phase_pattern_of(1, 1).Jtyp = 0;
    phase_of(2).Max_dst = 0.0f;
    pardit::Init_Pcr_Data();

    EXPECT_EQ(Run_Flags.Nph, 1);
    EXPECT_EQ(Run_Flags.Pcr, 1);
    EXPECT_EQ(Run_Flags.NCY, 1);
    EXPECT_FLOAT_EQ(Run_Flags.Eps, 0.1f);
    for (float r : {Run_Flags.R_at, Run_Flags.R_an, Run_Flags.R_pr, Run_Flags.R_gl}) EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_EQ(Run_Flags.Plot_Pattern, 1);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 0);

    for (int n = 1; n <= pardit::Max_Editor_Patterns; ++n) {
        SCOPED_TRACE("pattern " + std::to_string(n));
        const Pattern_Record& p = pattern_of(n);
        EXPECT_EQ(p.Job, 2);
        EXPECT_EQ(p.Npr, 7);
        EXPECT_EQ(p.Prf, 1);
        EXPECT_EQ(p.Ioc, 1);
        EXPECT_EQ(p.Iabscor, 2);
        EXPECT_FLOAT_EQ(p.Thmin, 1.0f);
        EXPECT_FLOAT_EQ(p.Step, 0.02f);
        EXPECT_FLOAT_EQ(p.Thmax, 150.0f);
        EXPECT_FLOAT_EQ(p.Cthm, 0.91f);
        EXPECT_FLOAT_EQ(p.Bkpos, 40.0f);
        EXPECT_FLOAT_EQ(p.Wdt, 8.0f);
        EXPECT_EQ(p.Nba, 0);
        EXPECT_EQ(p.MORE, 0);
        EXPECT_FLOAT_EQ(p.Lambda1, n == 1 ? 1.54056f : 0.0f);
        EXPECT_FLOAT_EQ(p.Lambda2, n == 1 ? 1.54439f : 0.0f);
        EXPECT_FLOAT_EQ(p.Lambda1_Weight, n == 1 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(p.Ratio, n == 1 ? 0.5f : 0.0f);
    }

    for (int k = 1; k <= pardit::Max_Editor_Phases; ++k) {
        SCOPED_TRACE("phase " + std::to_string(k));
        const Phase_Record& r = phase_of(k);
        EXPECT_FLOAT_EQ(r.Max_Amplitude, 2.0f);
        EXPECT_FLOAT_EQ(r.Max_dst, 2.5f);
        EXPECT_EQ(r.Last_Labelled_Slot, 97);  // further parameters start after slot 97
        EXPECT_EQ(r.Nat, 0);
        EXPECT_EQ(r.Jbt, 0);
    }

    // The starting profile belongs to phase 1 in pattern 1 alone, and so does its
    // contribution type, that of the pattern's job.
    const auto& start = Phase_Pattern_Parameters[0][0].Value;
    EXPECT_FLOAT_EQ(start[0], 0.001f);
    EXPECT_FLOAT_EQ(start[2], 0.004133f);
    EXPECT_FLOAT_EQ(start[3], -0.007618f);
    EXPECT_FLOAT_EQ(start[4], 0.006255f);
    EXPECT_FLOAT_EQ(start[14], 0.018961f);
    EXPECT_EQ(phase_pattern_of(1, 1).Jtyp, 2);
    EXPECT_EQ(phase_pattern_of(1, 2).Jtyp, 0);
    EXPECT_EQ(phase_pattern_of(2, 1).Jtyp, 0);
    for (int s : {0, 2, 3, 4, 14}) EXPECT_EQ(Phase_Pattern_Parameters[1][0].Value[static_cast<std::size_t>(s)], 0.0f);
}

// The reset leaves alone what the reader or the shell sets around it: the pattern list,
// the old-layout switch, the title and the file names, Opt, the simulated-annealing
// settings and the second time-of-flight zero of the resolution file. The background sign
// starts at 0 with no background kind.
TEST(DataDefaults, TheResetKeepsWhatTheReaderAndTheShellSet) {
    Run_Flags.Title = "COMM kept";
    Run_Flags.NPATT = 3;
    Run_Flags.No_NPATT_Line = false;
    Run_Flags.Opt_Switch = true;
    Run_Flags.NAlgor = 1;
    Run_Flags.T_ini = 4.5f;
    Run_Flags.Anneal = 0.9f;
    Run_Flags.Accept = 0.1f;
    Run_Flags.NumTemps = 80;
    Run_Flags.NumThCyc = 200;
    Run_Flags.InitConf = 1;
    Run_Flags.Seed_Random[0] = 4711;
    Run_Flags.Mat = 2;
    pattern_of(2).Flag = 0;
    pattern_of(2).W_PAT = 0.25f;
    pattern_of(2).Resolution_File_Name = "bank2.irf";
    pattern_of(1).Background_Sign = -1;
    CODFIL[1] = "run1";
    Data_Extension[0] = ".xy";
    Resolution_Records[0].Zerot_i = 3.5f;
    Resolution_Records[1].Zerot_i = -1.25f;
    Resolution_Records[1].Zero_i = 7.0f;
    Resolution_Records[1].Dtt1t_i = 2.0f;
    pardit::Init_Pcr_Data();

    EXPECT_EQ(Run_Flags.Title, "COMM kept");
    EXPECT_EQ(Run_Flags.NPATT, 3);
    EXPECT_FALSE(Run_Flags.No_NPATT_Line);
    EXPECT_TRUE(Run_Flags.Opt_Switch);
    EXPECT_EQ(Run_Flags.NAlgor, 1);
    EXPECT_FLOAT_EQ(Run_Flags.T_ini, 4.5f);
    EXPECT_FLOAT_EQ(Run_Flags.Anneal, 0.9f);
    EXPECT_FLOAT_EQ(Run_Flags.Accept, 0.1f);
    EXPECT_EQ(Run_Flags.NumTemps, 80);
    EXPECT_EQ(Run_Flags.NumThCyc, 200);
    EXPECT_EQ(Run_Flags.InitConf, 1);
    EXPECT_EQ(Run_Flags.Seed_Random[0], 4711);
    EXPECT_EQ(Run_Flags.Mat, 0);
    EXPECT_EQ(pattern_of(2).Flag, 0);
    EXPECT_FLOAT_EQ(pattern_of(2).W_PAT, 0.25f);
    EXPECT_EQ(pattern_of(2).Resolution_File_Name, "bank2.irf");
    EXPECT_EQ(pattern_of(1).Background_Sign, 0);
    EXPECT_EQ(CODFIL[1], "run1");
    EXPECT_EQ(Data_Extension[0], ".xy");
    // Of the resolution-file values only the second zero survives the reset.
    EXPECT_FLOAT_EQ(Resolution_Records[0].Zerot_i, 3.5f);
    EXPECT_FLOAT_EQ(Resolution_Records[1].Zerot_i, -1.25f);
    EXPECT_FLOAT_EQ(Resolution_Records[1].Zero_i, 0.0f);
    EXPECT_FLOAT_EQ(Resolution_Records[1].Dtt1t_i, 0.0f);

    // The shell clears them for a file not yet named.
    pardit::Clear_Control_File_Names();
    EXPECT_TRUE(Run_Flags.Title.empty());
    EXPECT_EQ(Run_Flags.NPATT, 1);
    EXPECT_TRUE(Run_Flags.No_NPATT_Line);
    EXPECT_EQ(pattern_of(2).Flag, 1);
    EXPECT_TRUE(pattern_of(2).Resolution_File_Name.empty());
    EXPECT_TRUE(CODFIL[1].empty());
    EXPECT_TRUE(Data_Extension[0].empty());
    Run_Flags = Run_Flags_Record{};
    for (Pattern_Record& p : Pattern_Records) p = Pattern_Record{};
    for (int i = 0; i < 2; ++i) Resolution_Records[static_cast<std::size_t>(i)].Zerot_i = 0.0f;
    pardit::Init_Pcr_Data();
}

}  // namespace
