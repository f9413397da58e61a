#include "single_crystal/laue_agreement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/reflection_lists.h"
#include "runtime/channels.h"
#include "single_crystal/laue_intensities_file.h"
#include "single_crystal/sx_agreement.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"

using namespace korvane;

namespace {

template <class T>
bool fresh(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

struct Row {
    int cod;
    float ff, corr, fobs, sigma;
};

// One phase of a Laue pattern, rows given in file order (from the highest row down).
struct LaueAgreement : ::testing::Test {
    void SetUp() override {
        rt::close_all();
        MaxREFLX = 10;
        MaxPOINT = 20;
        for (auto* a : {&FF, &CORR, &FOBS, &SIGM, &ASFA, &BSFA}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        for (auto* a : {&IREFS, &IHKL, &ICOD}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        ASSERT_TRUE(fresh(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        for (auto* a : {&BK, &Y, &YC, &TXV}) ASSERT_TRUE(fresh(*a, 4, MaxPOINT, 1));
        Run_Flags = Run_Flags_Record{};
        Run_Flags.Nph = 1;
        Run_Flags.NPATT = 1;
        Run_Flags.Cry = 1;
        Pattern_Records[0] = Pattern_Record{};
        Pattern_Records[0].Uni = 10;
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Pattern[0].Irf = 4;
        Phase_Records[0].Pattern[0].RMua = 1.0f;
        Phase_Records[0].Pattern[0].RMub = 2.0f;
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
        Phase_Pattern_Parameters[0][0].Value[0] = 1.0f;  // scale
        Phase_Pattern_Numbers[0][0].fill(0);
        SX_Phase_Results[0][0] = SX_Phase_Result{};
        Laue_Max_Deviation = 0.0f;
        Cycle_Patterns[0] = Cycle_Pattern_Record{};
        NREFL = {};
        Control_File_Code = "laue";
    }
    void TearDown() override { rt::close_all(); }
    // Observed sums as the reader forms them.
    void fill(const std::vector<Row>& rows) {
        NREFL[0][0] = static_cast<int>(rows.size());
        Laue_Intensity_Sums& s = Laue_Sums[0][0];
        s = Laue_Intensity_Sums{};
        int t = MaxREFLX - 1;
        for (const Row& r : rows) {
            IREFS(t, 0) = Pack_Reflection_Code(1, 0, 0, 1, 1);
            ICOD(t, 0) = r.cod;
            FF(t, 0) = r.ff;
            CORR(t, 0) = r.corr;
            FOBS(t, 0) = r.fobs;
            SIGM(t, 0) = r.sigma;
            REFS(t, 3, 0) = 0.2f;
            if (r.fobs >= 2.0f * r.sigma && r.cod != 0) {
                ++s.Nobserv;
                s.SumF2 += r.fobs;
                s.SumF += std::sqrt(r.fobs);
            }
            --t;
        }
    }
    static const SX_Phase_Result& result() { return SX_Phase_Results[0][0]; }
};

// A partner (4) and its spot (5) against 10, then 18 against 20 with sigma 2:
// deviations 1 and 2, RF2 = 100 x 3 / 30, chi2 = (1 + 1) / 2, RF2w = 100 sqrt(2 / 200).
const std::vector<Row> spots = {
    {1, 4.0f, 1.0f, -1.0f, 1.0f}, {1, 5.0f, 1.0f, 10.0f, 1.0f}, {1, 18.0f, 1.0f, 20.0f, 2.0f}};

TEST_F(LaueAgreement, PartnersJoinTheNextObservation) {
    fill(spots);
    SX_Laue_Agreement_Factors(1, 1, 2, 1);
    EXPECT_NEAR(result().RF2ph, 10.0f, 1e-4f);
    EXPECT_NEAR(result().Chi2ph, 1.0f, 1e-6f);
    EXPECT_NEAR(result().RF2w, 10.0f, 1e-4f);
    const float rf = 100.0f * ((std::sqrt(10.0f) - 3.0f) + (std::sqrt(20.0f) - std::sqrt(18.0f))) /
                     (std::sqrt(10.0f) + std::sqrt(20.0f));
    EXPECT_NEAR(result().RF, rf, 1e-4f);
}

TEST_F(LaueAgreement, WeightsOfTheSchemes) {
    struct Case {
        const char* name;
        int iwg;
        std::array<float, 6> wght;  // a b c d e f
        float chi2;
    };
    // Scheme 2: V = sigma^2 + 0.04 ((Iobs + 2 G)/3)^2, 4.48444 and 17.9378 here; scheme
    // 3 with c beyond +-1e-4 multiplies each term by q = exp(c s^2), s = 0.2.
    const Case cases[] = {
        {"variance", 0, {}, 1.0f},
        {"modified weight", 2, {}, 0.5f * (1.0f / 4.484444f + 4.0f / 17.937778f)},
        {"c inside the dead band", 3, {0.0f, 0.0f, 1.0e-5f, 0.0f, 0.0f, 0.0f}, 1.0f},
        {"c = 1", 3, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, std::exp(0.04f)},
        {"c = -1", 3, {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f}, 1.0f - std::exp(-0.04f)},
        {"constant and linear terms",
         3,
         {0.0f, 0.0f, 0.0f, 3.0f, 5.0f, 0.0f},
         0.5f * (1.0f / 5.0f + 4.0f / 8.0f)},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(fresh(WGHT, 28, 1));
        WGHT[0] = Weighting_Record{};
        WGHT[0].Coefficient = c.wght;
        Pattern_Records[0].Iwg = c.iwg;
        fill(spots);
        SX_Laue_Agreement_Factors(1, 1, 2, 1);
        EXPECT_NEAR(result().Chi2ph, c.chi2, 1e-5f) << c.name;
        // Every observation deviates by the same number of its own sigmas here.
        EXPECT_NEAR(result().RF2w, 10.0f, 1e-3f) << c.name;
    }
}

TEST_F(LaueAgreement, ObservationsLeftOutOfTheSums) {
    // Below 2 sigma (closing a group with a partner) and code 0: neither enters.
    fill({{1, 4.0f, 1.0f, -1.0f, 1.0f},
          {1, 5.0f, 1.0f, 1.0f, 1.0f},
          {0, 7.0f, 1.0f, 30.0f, 1.0f},
          {1, 18.0f, 1.0f, 20.0f, 2.0f}});
    Laue_Sums[0][0].SumF2 = 20.0;
    Laue_Sums[0][0].Nobserv = 1;
    SX_Laue_Agreement_Factors(1, 1, 0, 1);
    EXPECT_NEAR(result().RF2ph, 10.0f, 1e-4f);  // 2 of 20
    EXPECT_NEAR(Laue_Max_Deviation, 1.0f, 1e-6f);
}

TEST_F(LaueAgreement, SimulationReplacesTheObservations) {
    Run_Flags.Cry = 4;
    fill(spots);
    SX_Laue_Agreement_Factors(1, 1, 2, 1);
    EXPECT_FLOAT_EQ(FOBS(MaxREFLX - 1, 0), 4.0f);  // the partner is no partner any more
    EXPECT_FLOAT_EQ(FOBS(MaxREFLX - 2, 0), 5.0f);
    EXPECT_FLOAT_EQ(result().RF2ph, 0.0f);
}

TEST_F(LaueAgreement, UnitWeightsOfASimulationWithoutObservedRowsStayFinite) {
    // No row of the file is observed (every Iobs below 2 sigma), so the mean variance is 0;
    // the simulation counts every row as observed with its Ical and no deviation.
    Run_Flags.Cry = 4;
    Pattern_Records[0].Iwg = 1;
    fill({{1, 5.0f, 1.0f, 1.0f, 1.0f}, {1, 18.0f, 1.0f, 1.0f, 2.0f}});
    ASSERT_EQ(Laue_Sums[0][0].Nobserv, 0);
    ASSERT_EQ(Laue_Sums[0][0].MeanVar, 0.0f);
    SX_Laue_Agreement_Factors(1, 1, 2, 1);
    EXPECT_TRUE(std::isfinite(result().SumF2w));
    EXPECT_FLOAT_EQ(result().RF2w, 0.0f);  // no deviation: a perfect fit, not NaN
}

TEST_F(LaueAgreement, TwinDomainFractionsTakeTheRemainder) {
    // Three domains: fractions 0.2 and 0.3 in the slots of Scale2 and Scale3, the third
    // 0.5; the spot of domain 3 is calculated with Scale1 x 0.5.
    Phase_Records[0].N_Domains = 3;
    Phase_Pattern_Parameters[0][0].Value[0] = 2.0f;
    Phase_Pattern_Parameters[0][0].Value[1] = 0.2f;
    Phase_Pattern_Parameters[0][0].Value[2] = 0.3f;
    fill({{3, 10.0f, 1.0f, 12.0f, 1.0f}});
    SX_Laue_Agreement_Factors(1, 1, 2, 1);
    EXPECT_NEAR(result().RF2ph, 100.0f * 2.0f / 12.0f, 1e-4f);
}

TEST_F(LaueAgreement, ObservationsGoToTheLivePlot) {
    Pattern_Records[0].Ls2 = 4;
    fill(spots);
    SX_Laue_Agreement_Factors(1, 1, 2, 1);
    EXPECT_EQ(Cycle_Patterns[0].NPTS, 2);
    EXPECT_FLOAT_EQ(Y(0, 0), 10.0f);
    EXPECT_FLOAT_EQ(YC(0, 0), 9.0f);
    EXPECT_FLOAT_EQ(TXV(0, 0), 0.2f);
    EXPECT_FLOAT_EQ(Y(1, 0), 20.0f);
    EXPECT_FLOAT_EQ(YC(1, 0), 18.0f);
}

}  // namespace
