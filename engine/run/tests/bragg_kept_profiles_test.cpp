// The Bragg R factors of a cycle from the profile values that the points kept give the
// factors and the extracted intensities of every profile evaluated again from the
// cycle's peak positions, bit for bit, on the bundled garnet (structure refinement, zero
// and both shifts refined), fluoroapatite profile matching and the two-phase
// time-of-flight pattern, on one thread and on fifteen; a shift of the phase's zero
// after the points leaves the peaks where the points put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run_fixture.h"
#include "cycles/cycle_state.h"
#include "cycles/normal_matrix_builder.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "run/cycle_calculations.h"
#include "run/cycle_calculations_internal.h"
#include "run/run_control_file.h"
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

struct Pass {
    std::vector<Bragg_Phase_Result> phases;
    std::vector<float> ff;
};

class BraggKeptProfilesTest : public run_test::Engine_Run_Test {
protected:
    // The reflections and points of a cycle on `threads`, then the R factors of the
    // profiles evaluated again and of the kept values, the working intensities put back
    // in between.
    std::array<Pass, 3> passes(int threads) {
        Set_Engine_Threads(threads);
        const Cycle_Calculations c = Engine_Cycle_Calculations();
        const int npts = Cycle_Patterns[0].NPTS;
        const int nref = run_test::pattern_reflections();
        // Twice: the runs of the second come from the widths of the first sweep, those of
        // the values as they stand.
        for (int sweep = 0; sweep < 2; ++sweep) {
            c.order_reflections(1, npts);
            c.derivative_window(1);
            bool neg_g = false, neg_l = false;
            c.reflections(1, nref, 1, neg_g, neg_l);
            const std::vector<Point_Call> calls = run_test::pattern_point_calls();
            Normal_Matrix_Builder b(NREFPAR, RJAC.data.data(), RJAC.n1, VX.data.data(), threads);
            const Normal_Builder_Scope scope(b);
            for (std::size_t q = 0; q < calls.size(); q += 4096)
                c.points(1, std::span<const Point_Call>(calls).subspan(q, std::min<std::size_t>(4096, calls.size() - q)));
        }
        std::vector<float> ff(static_cast<std::size_t>(nref));
        for (int r = 0; r < nref; ++r) ff[static_cast<std::size_t>(r)] = FF(r, 0);
        std::array<Pass, 3> out;
        // The third pass after a shift of the phase's zero, as the cycle's results leave
        // it before its R factors.
        auto& v = Phase_Pattern_Parameters[0][0].Value;
        const auto before = v;
        for (int pass = 0; pass < 3; ++pass) {
            for (int r = 0; r < nref; ++r) FF(r, 0) = ff[static_cast<std::size_t>(r)];
            if (pass == 2) {
                v[94] += 0.002f;  // phase zero
            }
            out[pass].phases = cycle_detail::Cycle_Bragg_R_Factors(false, pass >= 1).at(0);
            for (int r = 0; r < nref; ++r) out[pass].ff.push_back(FF(r, 0));
        }
        v = before;
        for (int r = 0; r < nref; ++r) FF(r, 0) = ff[static_cast<std::size_t>(r)];
        return out;
    }
    void check(bool profile_matching, std::size_t phases = 1) {
        std::vector<Pass> first;
        for (int threads : {1, 15}) {
            const std::array<Pass, 3> p = passes(threads);
            ASSERT_EQ(p[0].phases.size(), phases);
            for (std::size_t ph = 0; ph < phases; ++ph) {
                const std::string what = std::to_string(threads) + " threads, phase " + std::to_string(ph + 1);
                const Bragg_Phase_Result &a = p[0].phases[ph], &b = p[1].phases[ph];
                EXPECT_GT(a.R_Bragg, 0.1f) << what;
                EXPECT_EQ(a.Kept_Values, 0) << what;
                // Every value the points kept is taken: only points beyond a reflection's
                // range are evaluated.
                EXPECT_GT(b.Kept_Values, 20 * b.Evaluated_Values) << what;
                EXPECT_EQ(b.Kept_Values + b.Evaluated_Values, a.Evaluated_Values) << what;
                for (double Bragg_Phase_Result::*m : {&Bragg_Phase_Result::SIo, &Bragg_Phase_Result::SFo,
                                                      &Bragg_Phase_Result::SdI, &Bragg_Phase_Result::SdF})
                    EXPECT_EQ(std::memcmp(&(a.*m), &(b.*m), sizeof(double)), 0) << what;
                EXPECT_EQ(std::memcmp(&a.R_Bragg, &b.R_Bragg, sizeof(float)), 0) << what;
                EXPECT_EQ(std::memcmp(&a.R_F, &b.R_F, sizeof(float)), 0) << what;
                EXPECT_EQ(std::memcmp(&p[2].phases[ph], &b, sizeof b), 0) << what << ": shifted after the points";
                if (!first.empty()) {
                    EXPECT_EQ(std::memcmp(&first[1].phases[ph], &b, sizeof b), 0) << what;
                }
            }
            const std::string what = std::to_string(threads) + " threads";
            ASSERT_EQ(p[0].ff.size(), p[1].ff.size());
            EXPECT_EQ(std::memcmp(p[0].ff.data(), p[1].ff.data(), p[0].ff.size() * sizeof(float)), 0) << what;
            EXPECT_EQ(p[2].ff, p[1].ff) << what << ": shifted after the points";
            if (profile_matching) {
                std::size_t moved = 0;
                for (std::size_t r = 0; r < p[0].ff.size(); ++r) moved += p[0].ff[r] != FF(static_cast<int>(r), 0);
                EXPECT_GT(moved, p[0].ff.size() / 2) << what << ": the extraction moves the intensities";
            }
            if (!first.empty()) {
                EXPECT_EQ(first[1].ff, p[1].ff) << what;
            } else {
                first.assign(p.begin(), p.end());
            }
        }
    }
};

TEST_F(BraggKeptProfilesTest, GarnetStructureRefinement) {
    run_one_cycle("garnet", "garnet", ".raw");
    check(false);
}

TEST_F(BraggKeptProfilesTest, TimeOfFlightTwoPhases) {
    run_one_cycle("nac", "PG3_22048", ".gsa");
    ASSERT_EQ(Pattern_Records[0].Uni, 1);
    check(false, 2);
}

// The Na2Ca3Al2F14 phase without a Lorentzian part (Gam-1 0) beside the CaF2 phase with
// one: each reflection is evaluated with its own phase's shape, whatever the points
// before it.
TEST_F(BraggKeptProfilesTest, TimeOfFlightPhasesWithAndWithoutALorentzianPart) {
    run_one_cycle("nac", "PG3_22048", ".gsa", "   0.000000    6.01471   0.000000   0.000000   0.000000",
                "   0.000000    0.00000   0.000000   0.000000   0.000000");
    ASSERT_EQ(Pattern_Records[0].Uni, 1);
    check(false, 2);
}

TEST_F(BraggKeptProfilesTest, FluoroapatiteProfileMatching) {
    run_one_cycle("fap_lebail", "FAP", ".XRA");
    ASSERT_EQ(std::abs(Phase_Records[0].Jbt), 2);
    check(true);
}

}  // namespace
}  // namespace korvane
