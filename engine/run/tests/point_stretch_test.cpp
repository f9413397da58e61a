// The points of a pattern calculated in stretches on several threads give the bits of
// the point calls one after another: YC, the variances of the weights, the normal
// matrix and vector (the point calls feeding a one-thread builder, whose blocks of
// points are those of any thread count), for any thread count and any cut of the
// pattern into stretches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run_fixture.h"
#include "cycles/cycle_state.h"
#include "cycles/normal_matrix_builder.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "profiles/profile_slots.h"
#include "run/cycle_calculations.h"
#include "run/cycle_work.h"
#include "run/run_control_file.h"
#include "run/run_setup.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using run_test::contents;
using run_test::examples;
using run_test::Stopped;

// What the points leave in the run state.
struct Point_Results {
    std::vector<float> yc, var, matrix, vector;
};

Point_Results results() {
    const int npts = Cycle_Patterns[0].NPTS;
    Point_Results r;
    for (int i = 0; i < npts; ++i) {
        r.yc.push_back(YC(i, 0));
        r.var.push_back(VAR(i, 0));
    }
    r.matrix = RJAC.data;
    r.vector = VX.data;
    return r;
}

void clear_results() {
    const int npts = Cycle_Patterns[0].NPTS;
    for (int i = 0; i < npts; ++i) YC(i, 0) = -1.0f;
    std::fill(RJAC.data.begin(), RJAC.data.end(), 0.0f);
    std::fill(VX.data.begin(), VX.data.end(), 0.0f);
}

class PointStretchTest : public run_test::Engine_Run_Test {
protected:
    void TearDown() override {
        Reflection_Major_Derivatives = true;
        run_test::Engine_Run_Test::TearDown();
    }
    // One cycle of the fluoroapatite example: the run state then holds its reflections
    // and parameter numbers (34 parameters, 9 refined background points).
    void run_fap(const std::string& job_line) {
        std::string pcr = contents(examples / "fap.pcr");
        const std::string cycles = " 30  0.10  1.00";
        pcr.replace(pcr.find(cycles), cycles.size(), "  1  0.10  1.00");
        const std::string job = "   0   7   1   9   1   0   0   0   0   0   1";
        pcr.replace(pcr.find(job), job.size(), job_line);
        std::ofstream("fap.pcr") << pcr;
        fs::copy_file(examples / "FAP.XRA", "FAP.XRA");
        CODFIL[0] = "fap";
        CODFIL[1] = "FAP";
        Data_Extension[0] = ".XRA";
        ASSERT_NO_THROW(Run_Control_File(0)) << contents("run.log");
        ASSERT_EQ(Run_Flags.Refined_Parameter_Count, 34);
        ASSERT_TRUE(Cycle_Patterns[0].Bkg_Points_Refined);
    }
    // Every thread count and cut of the points gives the bits of the point calls.
    void check_stretches(std::size_t min_calls = 5000) {
        const Cycle_Calculations c = Engine_Cycle_Calculations();
        c.order_reflections(1, Cycle_Patterns[0].NPTS);
        const int nref = run_test::pattern_reflections();
        bool neg_g = false, neg_l = false;
        for (int k = 1; k <= nref; ++k) c.reflection(k, 1, neg_g, neg_l);
        const std::vector<Point_Call> calls = run_test::pattern_point_calls();
        ASSERT_GT(calls.size(), min_calls);

        clear_results();
        {
            Normal_Matrix_Builder b(NREFPAR, RJAC.data.data(), RJAC.n1, VX.data.data(), 1);
            const Normal_Builder_Scope scope(b);
            for (const Point_Call& pc : calls) {
                Cycle_Patterns[0].Cur_NRef1 = pc.first;
                Cycle_Patterns[0].Cur_NRef2 = pc.last;
                int i = pc.i;
                c.point(i, 1, pc.x);
            }
        }
        const Point_Results one = results();
        const std::vector<float> last_deriv(Last_Point_Derivatives(1).begin(), Last_Point_Derivatives(1).end());
        double diagonal = 0.0;
        for (int p = 0; p < NREFPAR; ++p) diagonal += RJAC(p, p);
        ASSERT_GT(diagonal, 0.0);

        for (int threads : {1, 2, 3, 15}) {
            for (std::size_t stretch : {calls.size(), std::size_t(4096), std::size_t(37), std::size_t(1)}) {
                Set_Engine_Threads(threads);
                clear_results();
                {
                    Normal_Matrix_Builder b(NREFPAR, RJAC.data.data(), RJAC.n1, VX.data.data(), threads);
                    const Normal_Builder_Scope scope(b);
                    for (std::size_t q = 0; q < calls.size(); q += stretch)
                        c.points(1, std::span<const Point_Call>(calls).subspan(q, std::min(stretch, calls.size() - q)));
                }
                const Point_Results many = results();
                const std::string what = std::to_string(threads) + " threads, stretches of " + std::to_string(stretch);
                ASSERT_EQ(many.yc.size(), one.yc.size());
                EXPECT_EQ(std::memcmp(many.yc.data(), one.yc.data(), one.yc.size() * sizeof(float)), 0) << what;
                EXPECT_EQ(std::memcmp(many.var.data(), one.var.data(), one.var.size() * sizeof(float)), 0) << what;
                EXPECT_EQ(std::memcmp(many.matrix.data(), one.matrix.data(), one.matrix.size() * sizeof(float)), 0) << what;
                EXPECT_EQ(std::memcmp(many.vector.data(), one.vector.data(), one.vector.size() * sizeof(float)), 0) << what;
                const auto d = Last_Point_Derivatives(1);
                EXPECT_TRUE(std::equal(d.begin(), d.end(), last_deriv.begin(), last_deriv.end())) << what;
            }
        }
    }
};

TEST_F(PointStretchTest, StretchesOnAnyThreadCountGiveTheBitsOfThePointCalls) {
    run_fap("   0   7   1   9   1   0   0   0   0   0   1");
    check_stretches();
}

// Maximum-likelihood weights replace the variance of every point by the calculated one.
TEST_F(PointStretchTest, MaximumLikelihoodVariancesAreThoseOfThePointCalls) {
    run_fap("   0   7   1   9   1   0   0   0   1   0   1");
    ASSERT_EQ(Pattern_Records[0].Iwg, 1);
    check_stretches();
}

// The garnet's peaks, with their axial divergence, taken reflection by reflection: the
// bits of the point calls, with the Berar-Baldinozzi factor 1 and with a coefficient
// that makes it vary (not refined).
TEST_F(PointStretchTest, GarnetStretchesGiveTheBitsOfThePointCalls) {
    run_one_cycle("garnet", "garnet", ".raw");
    ASSERT_EQ(Run_Flags.Refined_Parameter_Count, 20);
    check_stretches(2000);
}

TEST_F(PointStretchTest, GarnetWithAsymmetryStretchesGiveTheBitsOfThePointCalls) {
    run_one_cycle("garnet", "garnet", ".raw",
                  "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00100  0.00100",
                  "  0.00000  0.00000  0.05000  0.00000  0.00000  0.00000  0.00100  0.00100");
    ASSERT_EQ(Run_Flags.Refined_Parameter_Count, 20);
    ASSERT_EQ(Phase_Pattern_Parameters[0][0].Value[slot::Asy1 - 1], 0.05f);
    check_stretches(2000);
}

// With the peaks taken point by point the stretches give the point calls' bits too.
TEST_F(PointStretchTest, PointByPointStretchesGiveTheBitsOfThePointCalls) {
    Reflection_Major_Derivatives = false;
    run_fap("   0   7   1   9   1   0   0   0   0   0   1");
    check_stretches();
}

// The normal equations of a pattern take its weight in the job: a quarter of the
// weight gives a quarter of every sum (a power of two: the same bits otherwise).
TEST_F(PointStretchTest, ThePatternWeightScalesItsNormalEquations) {
    run_fap("   0   7   1   9   1   0   0   0   0   0   1");
    const Cycle_Calculations c = Engine_Cycle_Calculations();
    c.order_reflections(1, Cycle_Patterns[0].NPTS);
    const int nref = run_test::pattern_reflections();
    bool neg_g = false, neg_l = false;
    for (int k = 1; k <= nref; ++k) c.reflection(k, 1, neg_g, neg_l);
    const std::vector<Point_Call> calls = run_test::pattern_point_calls();
    ASSERT_EQ(Pattern_Records[0].W_PAT, 1.0f);
    Point_Results by_weight[2];
    for (int k = 0; k < 2; ++k) {
        Pattern_Records[0].W_PAT = k == 0 ? 1.0f : 0.25f;
        clear_results();
        {
            Normal_Matrix_Builder b(NREFPAR, RJAC.data.data(), RJAC.n1, VX.data.data(), 1);
            const Normal_Builder_Scope scope(b);
            c.points(1, calls);
        }
        by_weight[k] = results();
    }
    Pattern_Records[0].W_PAT = 1.0f;
    const Point_Results& one = by_weight[0];
    const Point_Results& quarter = by_weight[1];
    EXPECT_EQ(quarter.yc, one.yc);
    double diagonal = 0.0;
    for (int p = 0; p < NREFPAR; ++p) diagonal += RJAC(p, p);
    ASSERT_GT(diagonal, 0.0);
    for (std::size_t k = 0; k < one.matrix.size(); ++k) ASSERT_EQ(quarter.matrix[k], 0.25f * one.matrix[k]) << k;
    for (std::size_t k = 0; k < one.vector.size(); ++k) ASSERT_EQ(quarter.vector[k], 0.25f * one.vector[k]) << k;
}

// A pattern only calculated (Job 2) gets the derivatives of its background, the heights
// of the two background points around each point, and no normal equations.
TEST_F(PointStretchTest, APatternOnlyCalculatedGetsItsBackgroundDerivatives) {
    run_fap("   0   7   1   9   1   0   0   0   0   0   1");
    Pattern_Records[0].Job = 2;
    cycle_detail::refresh_pattern_inputs(1);
    const Cycle_Calculations c = Engine_Cycle_Calculations();
    c.order_reflections(1, Cycle_Patterns[0].NPTS);
    const int nref = run_test::pattern_reflections();
    bool neg_g = false, neg_l = false;
    for (int k = 1; k <= nref; ++k) c.reflection(k, 1, neg_g, neg_l);
    const std::vector<Point_Call> calls = run_test::pattern_point_calls();
    ASSERT_GT(calls.size(), 5000u);
    // The parameter numbers of the background heights, with multipliers 1 (the end of
    // the run wrote the codes back).
    std::vector<int> heights;
    for (int k = 0; k < Pattern_Records[0].Nba; ++k)
        if (const int num = Pattern_Records[0].Global_Numbers[static_cast<std::size_t>(13 + k)]; num > 0) {
            heights.push_back(num);
            Pattern_Records[0].Global_Codes[static_cast<std::size_t>(13 + k)] = 1.0f;
        }
    ASSERT_GE(heights.size(), 2u);
    for (const bool stretches : {false, true}) {
        clear_results();
        {
            Normal_Matrix_Builder b(NREFPAR, RJAC.data.data(), RJAC.n1, VX.data.data(), 1);
            const Normal_Builder_Scope scope(b);
            if (stretches) {
                c.points(1, calls);
            } else {
                for (const Point_Call& pc : calls) {
                    Cycle_Patterns[0].Cur_NRef1 = pc.first;
                    Cycle_Patterns[0].Cur_NRef2 = pc.last;
                    int i = pc.i;
                    c.point(i, 1, pc.x);
                }
            }
        }
        const auto d = Last_Point_Derivatives(1);
        ASSERT_EQ(static_cast<int>(d.size()), NREFPAR);
        float sum = 0.0f;
        for (int p = 1; p <= NREFPAR; ++p) {
            const bool height = std::find(heights.begin(), heights.end(), p) != heights.end();
            if (height) sum += d[static_cast<std::size_t>(p - 1)];
            else EXPECT_EQ(d[static_cast<std::size_t>(p - 1)], 0.0f) << "parameter " << p;
        }
        EXPECT_FLOAT_EQ(sum, 1.0f) << (stretches ? "stretches" : "point calls");
        for (float v : RJAC.data) ASSERT_EQ(v, 0.0f);
        for (float v : VX.data) ASSERT_EQ(v, 0.0f);
    }
    Pattern_Records[0].Job = 0;
    cycle_detail::refresh_pattern_inputs(1);
}

// The background terms carry the multipliers of their coefficients' codes: with every
// height bound by a multiplier m, the heights' derivatives at a point sum to m.
TEST_F(PointStretchTest, BackgroundDerivativesCarryTheCodeMultipliers) {
    run_fap("   0   7   1   9   1   0   0   0   0   0   1");
    Pattern_Records[0].Job = 2;
    cycle_detail::refresh_pattern_inputs(1);
    const Cycle_Calculations c = Engine_Cycle_Calculations();
    c.order_reflections(1, Cycle_Patterns[0].NPTS);
    const int nref = run_test::pattern_reflections();
    bool neg_g = false, neg_l = false;
    for (int k = 1; k <= nref; ++k) c.reflection(k, 1, neg_g, neg_l);
    const std::vector<Point_Call> calls = run_test::pattern_point_calls();
    ASSERT_GT(calls.size(), 5000u);
    std::vector<int> heights;
    for (int k = 0; k < Pattern_Records[0].Nba; ++k)
        if (Pattern_Records[0].Global_Numbers[static_cast<std::size_t>(13 + k)] > 0) heights.push_back(13 + k);
    ASSERT_GE(heights.size(), 2u);
    for (const float m : {-1.0f, 0.5f})
        for (const bool stretches : {false, true}) {
            SCOPED_TRACE(m);
            for (int g : heights) Pattern_Records[0].Global_Codes[static_cast<std::size_t>(g)] = m;
            clear_results();
            {
                Normal_Matrix_Builder b(NREFPAR, RJAC.data.data(), RJAC.n1, VX.data.data(), 1);
                const Normal_Builder_Scope scope(b);
                if (stretches) {
                    c.points(1, calls);
                } else {
                    for (const Point_Call& pc : calls) {
                        Cycle_Patterns[0].Cur_NRef1 = pc.first;
                        Cycle_Patterns[0].Cur_NRef2 = pc.last;
                        int i = pc.i;
                        c.point(i, 1, pc.x);
                    }
                }
            }
            const auto d = Last_Point_Derivatives(1);
            ASSERT_EQ(static_cast<int>(d.size()), NREFPAR);
            float sum = 0.0f;
            for (int g : heights)
                sum += d[static_cast<std::size_t>(Pattern_Records[0].Global_Numbers[static_cast<std::size_t>(g)] - 1)];
            EXPECT_FLOAT_EQ(sum, m) << (stretches ? "stretches" : "point calls");
        }
    Pattern_Records[0].Job = 0;
    cycle_detail::refresh_pattern_inputs(1);
}

}  // namespace
}  // namespace korvane
