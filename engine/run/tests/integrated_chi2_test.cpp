// The integrated-intensity share of the global Chi2: each phase of integrated
// intensities adds its own Chi2 times the weight of its pattern.
#include <gtest/gtest.h>

#include "run/cycle_calculations.h"
#include "run/single_crystal_setup.h"
#include "single_crystal/sx_agreement.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

TEST(IntegratedChi2, PhasesOfIntegratedIntensitiesEnterWithThePatternWeight) {
    Reset_Run_Flags();
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 2;
    Reset_Pattern_Records();
    Reset_Phase_Records();
    Pattern_Record& p = Pattern_Records[0];
    p.Int = 1;
    p.Uni = 0;
    p.W_PAT = 0.25f;
    Phase_Records[0].Pattern[0].Irf = 4;
    Phase_Records[1].Pattern[0].Irf = 0;  // a phase without integrated intensities
    SX_Phase_Results[0][0].Chi2ph = 8.0f;
    SX_Phase_Results[1][0].Chi2ph = 100.0f;
    Cycle_Calculations c;
    Add_Single_Crystal_Calculations(c);
    ASSERT_TRUE(c.integrated_chi2);
    // The convergence pass reads the stored phase Chi2 without new agreement factors.
    EXPECT_FLOAT_EQ(c.integrated_chi2(1, 1, false), 2.0f);
    p.W_PAT = 1.0f;
    EXPECT_FLOAT_EQ(c.integrated_chi2(1, 1, false), 8.0f);
    SX_Phase_Results[0][0] = SX_Phase_Result{};
    SX_Phase_Results[1][0] = SX_Phase_Result{};
    Reset_Phase_Records();
}

// A phase switched off in the pattern (contribution 0) gets no agreement pass in a cycle
// and adds nothing to its Chi2; the convergence pass still adds the stored Chi2 of every
// phase of integrated intensities.
TEST(IntegratedChi2, PhaseTakingNoPartAddsNothingInACycle) {
    Reset_Run_Flags();
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 2;
    Reset_Pattern_Records();
    Reset_Phase_Records();
    Pattern_Record& p = Pattern_Records[0];
    p.Int = 1;
    p.Uni = 0;
    p.W_PAT = 0.5f;
    for (int k = 0; k < 2; ++k) {
        Phase_Records[k].Pattern[0].Irf = 4;
        Phase_Records[k].Pattern[0].Contribution = 0;
    }
    SX_Phase_Results[0][0].Chi2ph = 8.0f;
    SX_Phase_Results[1][0].Chi2ph = 100.0f;
    Cycle_Calculations c;
    Add_Single_Crystal_Calculations(c);
    ASSERT_TRUE(c.integrated_chi2);
    EXPECT_FLOAT_EQ(c.integrated_chi2(1, 3, true), 0.0f);
    EXPECT_FLOAT_EQ(SX_Phase_Results[0][0].Chi2ph, 8.0f);   // no agreement pass ran
    EXPECT_FLOAT_EQ(c.integrated_chi2(1, 3, false), 54.0f);
    SX_Phase_Results[0][0] = SX_Phase_Result{};
    SX_Phase_Results[1][0] = SX_Phase_Result{};
    Reset_Phase_Records();
}

}  // namespace
}  // namespace korvane
