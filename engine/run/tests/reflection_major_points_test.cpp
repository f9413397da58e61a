// A calculation without derivatives takes its points reflection by reflection: it gives
// the bits of the point calls, point by point, for the calculated pattern, the profile
// values kept for the Bragg R factors and the values kept at the points (which the next
// calculation takes), on any thread count and any cut of the points into stretches; after
// a width change (every peak new), an atom move (every value kept), a zero shift (the
// reflections ordered again) and with the Berar-Baldinozzi asymmetry on; on the garnet,
// fluoroapatite and LaMnO3 examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine_run_fixture.h"
#include "cycles/cycle_state.h"
#include "data/reflection_lists.h"
#include "profiles/profile_slots.h"
#include "run/cycle_calculations.h"
#include "run/cycle_calculations_internal.h"
#include "run/run_control_file.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using run_test::contents;
using run_test::examples;

struct Calculated {
    std::vector<float> yc;
    std::vector<Bragg_Phase_Result> bragg;
};

bool same(const Calculated& a, const Calculated& b) {
    if (a.yc.size() != b.yc.size() || a.bragg.size() != b.bragg.size()) return false;
    if (std::memcmp(a.yc.data(), b.yc.data(), a.yc.size() * sizeof(float)) != 0) return false;
    for (std::size_t k = 0; k < a.bragg.size(); ++k) {
        const Bragg_Phase_Result &x = a.bragg[k], &y = b.bragg[k];
        for (double Bragg_Phase_Result::*m :
             {&Bragg_Phase_Result::SIo, &Bragg_Phase_Result::SFo, &Bragg_Phase_Result::SdI, &Bragg_Phase_Result::SdF})
            if (std::memcmp(&(x.*m), &(y.*m), sizeof(double)) != 0) return false;
        if (std::memcmp(&x.R_Bragg, &y.R_Bragg, sizeof(float)) != 0 || x.Kept_Values != y.Kept_Values ||
            x.Evaluated_Values != y.Evaluated_Values)
            return false;
    }
    return true;
}

class ReflectionMajorPointsTest : public run_test::Engine_Run_Test {
protected:
    void TearDown() override {
        Reflection_Major_Points = true;
        run_test::Engine_Run_Test::TearDown();
    }
    // The pattern calculated as a cycle without derivatives makes it, the points taken
    // by the point calls (major false) or reflection by reflection, in stretches of at
    // most `stretch` points, then the Bragg R factors from the kept profile values.
    Calculated calculate(bool major, int threads, std::size_t stretch) {
        Reflection_Major_Points = major;
        Set_Engine_Threads(threads);
        const Cycle_Calculations c = Engine_Cycle_Calculations();
        const Cycle_Pattern_Record& cp = Cycle_Patterns[0];
        const auto [nref, calls] = run_test::plain_pattern_calls(c);
        for (std::size_t q = 0; q < calls.size(); q += stretch)
            c.points(1, std::span<const Point_Call>(calls).subspan(q, std::min(stretch, calls.size() - q)));
        Calculated out;
        for (int i = 0; i < cp.NPTS; ++i) out.yc.push_back(YC(i, 0));
        out.bragg = cycle_detail::Cycle_Bragg_R_Factors(false, true).at(0);
        Reflection_Major_Points = true;
        return out;
    }
    // For every thread count and stretch: after a change of W (every peak a new shape,
    // of phase 1, nref of them, 0: as many as at the first change, so that each
    // calculation forms its values anew) the points reflection by
    // reflection against the point calls at the same W, then after a move of the atom
    // the values the two kept, taken by each.
    // few_cuts: one and fifteen threads, stretches of all the points and of 37 (a larger
    // pattern).
    void check(float& atom, int nref, bool few_cuts = false) {
        ASSERT_GT(Cycle_Patterns[0].NPTS, 1000);
        float& w = Phase_Pattern_Parameters[0][0].Value[slot::W - 1];
        const float w0 = w, a0 = atom;
        calculate(false, 1, 100000);  // every peak kept with its shape at the start
        int step = 0;
        const std::vector<int> thread_counts = few_cuts ? std::vector<int>{1, 15} : std::vector<int>{1, 2, 15};
        const std::vector<std::size_t> stretches = few_cuts ? std::vector<std::size_t>{100000, 37}
                                                            : std::vector<std::size_t>{100000, 37, 1};
        for (int threads : thread_counts) {
            for (std::size_t stretch : stretches) {
                const std::string what = std::to_string(threads) + " threads, stretches of " + std::to_string(stretch);
                const float wa = w0 * (1.0f + 0.001f * static_cast<float>(++step));
                // The runs come from the widths of the calculation before: both sides
                // follow one at 0.9 W.
                atom = a0;
                w = w0 * 0.9f;
                calculate(false, 1, 100000);
                w = wa;
                const int shapes = Peak_Shapes_Made(1);
                const Calculated major = calculate(true, threads, stretch);
                const int made = Peak_Shapes_Made(1) - shapes;
                if (nref == 0) nref = made;
                EXPECT_GT(made, 0) << what;
                EXPECT_EQ(made, nref) << what << ": every peak a new shape";
                w = w0 * 0.9f;
                calculate(false, 1, 100000);
                w = wa;
                const Calculated calls = calculate(false, 1, 100000);
                EXPECT_TRUE(same(major, calls)) << what << ": new shapes";
                ASSERT_GT(calls.bragg.at(0).Kept_Values, 1000) << what;
                // Both keep the values of this shape: an atom move takes them.
                atom = a0 + 0.002f;
                const Calculated kept_calls = calculate(false, 1, 100000);
                w = w0 * 0.9f;
                calculate(true, threads, stretch);
                w = wa;
                atom = a0;
                calculate(true, threads, stretch);
                atom = a0 + 0.002f;
                const int kept_shapes = Peak_Shapes_Made(1);
                const Calculated kept_major = calculate(true, threads, stretch);
                EXPECT_EQ(Peak_Shapes_Made(1), kept_shapes) << what << ": the peaks keep their shapes";
                EXPECT_TRUE(same(kept_major, kept_calls)) << what << ": kept values";
                EXPECT_FALSE(same(kept_calls, calls)) << what << ": the atom moved";
            }
        }
        // A zero shift orders the reflections again.
        w = w0;
        atom = a0;
        const int orderings = Full_Reflection_Orderings(1);
        Pattern_Records[0].Global_Parameters[0] += 0.02f;
        calculate(false, 1, 100000);
        Pattern_Records[0].Global_Parameters[0] -= 0.01f;
        const Calculated major = calculate(true, 15, 100000);
        Pattern_Records[0].Global_Parameters[0] += 0.01f;
        calculate(false, 1, 100000);
        Pattern_Records[0].Global_Parameters[0] -= 0.01f;
        const Calculated calls = calculate(false, 1, 100000);
        EXPECT_GE(Full_Reflection_Orderings(1), orderings + 3);
        EXPECT_TRUE(same(major, calls)) << "zero shifted";
        Pattern_Records[0].Global_Parameters[0] -= 0.01f;
    }
};

// Neutrons, the axial divergence of S_L = D_L, and with the asymmetry of Asy1.
TEST_F(ReflectionMajorPointsTest, GarnetGivesTheBitsOfThePointCalls) {
    run_plain_pattern("garnet", "garnet", ".raw");
    int oxygen = -1;
    for (int a = 0; a < NATS && oxygen < 0; ++a)
        if (Atom_Records[static_cast<std::size_t>(a)].Atom == "O6") oxygen = a;
    ASSERT_GE(oxygen, 0);
    float& x = Atom_Records[static_cast<std::size_t>(oxygen)].Atom_Parameter_Table[0];
    check(x, NREFL[0][0]);
    Phase_Pattern_Parameters[0][0].Value[slot::Asy1 - 1] = 0.08f;
    check(x, NREFL[0][0]);
}

// X-rays of two wavelengths, peaks without axial divergence or asymmetry.
TEST_F(ReflectionMajorPointsTest, FluoroapatiteGivesTheBitsOfThePointCalls) {
    run_plain_pattern("fap", "FAP", ".XRA");
    check(Atom_Records[0].Atom_Parameter_Table[0], 0);
}

// Neutrons on a nuclear and a magnetic phase whose reflections interleave, a wider axial
// divergence (larger quadrature rules) and two excluded regions.
TEST_F(ReflectionMajorPointsTest, TwoPhasesWithExcludedRegionsGiveTheBitsOfThePointCalls) {
    run_plain_pattern("lamno3", "LaMnO3_50k", ".gsas");
    ASSERT_EQ(Run_Flags.Nph, 2);
    check(Atom_Records[0].Atom_Parameter_Table[0], 0, true);
}

}  // namespace
}  // namespace korvane
