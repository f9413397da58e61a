/*
 * Runs the single-crystal intensity routines on one rigid-body phase and checks the normal
 * equations they accumulate. The fixture replaces the structure-factor kernel with a fixed one, so
 * each calculated intensity is known by hand, and it refines the scale alone. A test sets weights
 * or flags, lays out rows with fill, calls a routine and reads the single matrix element in RJAC
 * and the single vector element in VX. All of this lives in global arrays, so a second run within
 * a test needs SetUp again first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "runtime/channels.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/laue_intensities.h"
#include "single_crystal/sx_intensities.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

template <class T>
bool fresh(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    // SetUp also runs in the middle of tests, when the arrays still exist, so each one is released
    // before it gets its extents again.
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

// A stand-in kernel: |F|^2 = 10 (h + 1) for every reflection, no structural derivatives.
void fixed_kernel(int, int, int, int, int, int, int, const odx::Vec3& h, float, float& out) { out = 10.0f * (h[0] + 1.0f); }

// One observed row of the reflection list; icod 0 marks a row that is not calculated.
struct Obs {
    int h, icod;
    float fobs, sigma;
};

// One rigid-body phase (the kernel above) with its scale refined as parameter 1.
struct SXNormalEquations : ::testing::Test {
    void SetUp() override {
        rt::close_all();
        MaxREFLX = 10;
        MaxPOINT = 20;
        for (auto* a : {&FF, &CORR, &FOBS, &SIGM}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        for (auto* a : {&IREFS, &IHKL, &ICOD}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        ASSERT_TRUE(fresh(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(fresh(IWW, 4, MaxPOINT, 1));
        ASSERT_TRUE(fresh(BK, 4, MaxPOINT, 1));
        ASSERT_TRUE(fresh(DERIV, 4, 2));
        ASSERT_TRUE(fresh(VX, 4, 2));
        ASSERT_TRUE(fresh(RJAC, 4, 2, 2));
        Run_Flags = Run_Flags_Record{};
        Run_Flags.Nph = 1;
        Run_Flags.NPATT = 1;
        Pattern_Records[0] = Pattern_Record{};
        Pattern_Records[0].W_PAT = 1.0f;
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Jbt = 4;
        Phase_Records[0].Pattern[0].Irf = 4;
        Phase_Records[0].Pattern[0].RMua = 1.0f;
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
        // With scale 2 the calculated intensity is 2 * 10 (h + 1), so 20 for h = 0 and 40 for h =
        // 1.
        Phase_Pattern_Parameters[0][0].Value[0] = 2.0f;  // scale
        Phase_Pattern_Numbers[0][0].fill(0);
        // Parameter number 1 sends the scale derivative to the first element, which the tests read
        // as data[0].
        Phase_Pattern_Numbers[0][0][0] = 1;
        SX_Phase_Results[0][0] = SX_Phase_Result{};
        Intensity_Summaries[0][0] = Intensity_File_Summary{};
        NREFL = {};
        Rigid_Body_SX_Kernel = fixed_kernel;
    }
    void TearDown() override {
        Rigid_Body_SX_Kernel = nullptr;
        rt::close_all();
    }
    // Rows from the highest down, in the order they are processed.
    void fill(const std::vector<Obs>& rows) {
        NREFL[0][0] = static_cast<int>(rows.size());
        // Row i of the list lands at index MaxREFLX - 1 - i, so with 10 reflections the first is
        // at 9 and the third at 7.
        int t = MaxREFLX - 1;
        for (const Obs& o : rows) {
            IREFS(t, 0) = Pack_Reflection_Code(o.h, 0, 0, 1, 1);
            ICOD(t, 0) = o.icod;
            FOBS(t, 0) = o.fobs;
            SIGM(t, 0) = o.sigma;
            --t;
        }
    }
};

TEST_F(SXNormalEquations, VariancesScaledByAnySmallPositiveChiSquare) {
    // Ical = 2 * 10 = 20, dI/dscale = 10, sigma 2: w = 1 / (4 chi2) with Rmuc > 0.9.
    struct Case {
        float rmuc, chi2, w;
    };
    // The twin-domain Laue calculation weighs its spots alike.
    for (void (*calc)(int, int) : {&Calc_SX_Intensities, &Calc_Laue_Intensities_Domains})
        for (const Case& c : {Case{0.0f, 0.05f, 0.25f}, Case{1.0f, 0.0f, 0.25f}, Case{1.0f, 0.05f, 5.0f},
                              Case{1.0f, 4.0f, 0.0625f}}) {
            SetUp();
            Phase_Records[0].Pattern[0].RMuc = c.rmuc;
            SX_Phase_Results[0][0].Chi2ph = c.chi2;
            fill({{0, 1, 26.0f, 2.0f}});
            calc(1, 1);
            // The matrix element is w times the squared derivative, the vector element w times
            // derivative times residual 26 - 20 = 6. With chi2 0.05, w = 1 / (4 * 0.05) = 5 gives
            // 500 and 300.
            EXPECT_NEAR(RJAC.data[0], c.w * 100.0f, 1e-3f * c.w * 100.0f) << c.rmuc << " " << c.chi2;
            EXPECT_NEAR(VX.data[0], c.w * 10.0f * 6.0f, 1e-3f * c.w * 60.0f) << c.rmuc << " " << c.chi2;
        }
}

TEST_F(SXNormalEquations, NegativeObservationsJoinTheNextRowAndUncalculatedRowsCloseTheirs) {
    // Row h=0 (Ical 20) is negative below the threshold: it joins h=1 (Ical 40);
    // the uncalculated row adds nothing and closes; the last negative row is dropped.
    Phase_Records[0].Pattern[0].RMub = 1.0f;
    fill({{0, 1, -5.0f, 1.0f}, {1, 1, 66.0f, 1.0f}, {2, 0, 10.0f, 1.0f}, {3, 1, -3.0f, 1.0f}});
    Calc_SX_Intensities(1, 1);
    // Cluster: Ical 60, dI/dscale 30, residual 6, w 1.
    EXPECT_NEAR(RJAC.data[0], 900.0f, 1e-2f);
    // The negative row lends its calculated 20 but not its observed -5: 66 - 60 = 6, times 30, is
    // 180.
    EXPECT_NEAR(VX.data[0], 180.0f, 1e-3f);
    EXPECT_FLOAT_EQ(FF(MaxREFLX - 3, 0), 0.0f);
    EXPECT_FLOAT_EQ(CORR(MaxREFLX - 3, 0), 1.0f);
    // FF holds the kernel value 10 (3 + 1) without the scale, even for a row dropped from the
    // sums.
    EXPECT_FLOAT_EQ(FF(MaxREFLX - 4, 0), 40.0f);
}

TEST_F(SXNormalEquations, DomainWeightsIgnoreThePatternWeight) {
    Pattern_Records[0].W_PAT = 3.0f;
    fill({{0, 1, 26.0f, 2.0f}});
    Calc_SX_Intensities(1, 1);
    // The pattern weight enters here: 3 / 4 * 100 = 75, against 25 from the domain routine below.
    EXPECT_NEAR(RJAC.data[0], 75.0f, 1e-3f);
    SetUp();
    // SetUp has put the pattern weight back to 1, so it must be set again.
    Pattern_Records[0].W_PAT = 3.0f;
    fill({{0, 1, 26.0f, 2.0f}});
    Calc_SX_Intensities_Domains(1, 1);
    EXPECT_NEAR(RJAC.data[0], 25.0f, 1e-3f);
}

}  // namespace
