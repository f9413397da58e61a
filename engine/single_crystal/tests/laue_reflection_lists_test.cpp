#include "single_crystal/laue_reflection_lists.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/reflection_lists.h"
#include "reflections/reflection_records.h"
#include "spacegroups/set_spacegroup.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

// A Laue pattern of a small primitive cubic cell: most of its reflections lie on mirrors
// and axes, so there are far more unique reflections than the estimate of general ones.
TEST(LaueReflectionLists, SmallCubicCellListsEveryUniqueReflectionBeyondTheEstimate) {
    constexpr float a = 3.0f, smin = 0.05f, smax = 0.81f;
    Run_Flags.Nph = 1;
    Run_Flags.NPATT = 1;
    Run_Flags.Cry = 0;
    Phase_Records[0] = Phase_Record{};
    Phase_Record& ph = Phase_Records[0];
    odx::Set_SpaceGroup("P m -3 m", ph.Space_Group);
    odx::Define_Cell({a, a, a}, {90.0f, 90.0f, 90.0f}, ph.Cell);
    ph.Pattern[0].Contribution = 1;
    Pattern_Records[0] = Pattern_Record{};
    Pattern_Records[0].Uni = 10;
    Pattern_Records[0].Thmin = smin;
    Pattern_Records[0].Thmax = smax;
    Pattern_Records[0].Lambda_min = 0.8f;
    Pattern_Records[0].Lambda_max = 3.0f;
    NREFL[0][0] = 0;
    Laue_Generated_Reflections = Laue_Generated_Reflections_Record{};
    Laue_Observation_Factors = Laue_Observation_Factors_Record{};

    Wavelength_Histogram();

    // The asymmetric unit h >= k >= l >= 0 of m-3m counted directly.
    int expected = 0;
    for (int h = 0; h <= 6; ++h)
        for (int k = 0; k <= h; ++k)
            for (int l = 0; l <= k; ++l) {
                const float s = std::sqrt(static_cast<float>(h * h + k * k + l * l)) / (2.0f * a);
                if (s >= smin && s <= smax) ++expected;
            }
    const int estimate = odx::Estimate_Reflection_Count(smax, ph.Cell.volume, smin, ph.Space_Group.Multip);
    ASSERT_GT(expected, estimate) << "the cell must have more unique reflections than estimated";
    const auto& g = Laue_Generated_Reflections;
    EXPECT_EQ(g.NLaueRef[0], expected);
    ASSERT_EQ(g.Laue_Ref_hkl.size(), 1u);
    ASSERT_GE(g.Laue_Ref_hkl[0].size(), static_cast<std::size_t>(expected));
    ASSERT_GE(g.Laue_Ref_stl[0].size(), static_cast<std::size_t>(expected));
    // In order of sin(theta)/lambda up to the largest one of the range.
    for (int j = 1; j < expected; ++j) EXPECT_LE(g.Laue_Ref_stl[0][j - 1], g.Laue_Ref_stl[0][j]);
    EXPECT_NEAR(g.Laue_Ref_stl[0][expected - 1], std::sqrt(22.0f) / (2.0f * a), 1e-5f);  // 23 is no sum of three squares
}

// A control file with an NPATT line lists the contribution of every phase, also for a
// single pattern: a phase that does not contribute to the Laue pattern gets no list.
TEST(LaueReflectionLists, PhaseThatDoesNotContributeToTheOnlyPatternGetsNoList) {
    Run_Flags.Nph = 2;
    Run_Flags.NPATT = 1;
    Run_Flags.Cry = 0;
    for (int k = 0; k < 2; ++k) {
        Phase_Records[k] = Phase_Record{};
        odx::Set_SpaceGroup("P m -3 m", Phase_Records[k].Space_Group);
        odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, Phase_Records[k].Cell);
        NREFL[k][0] = 0;
    }
    Phase_Records[0].Pattern[0].Contribution = 0;
    Phase_Records[1].Pattern[0].Contribution = 1;
    Pattern_Records[0] = Pattern_Record{};
    Pattern_Records[0].Uni = 10;
    Pattern_Records[0].Thmin = 0.05f;
    Pattern_Records[0].Thmax = 0.5f;
    Pattern_Records[0].Lambda_min = 0.8f;
    Pattern_Records[0].Lambda_max = 3.0f;
    Laue_Generated_Reflections = Laue_Generated_Reflections_Record{};
    Laue_Observation_Factors = Laue_Observation_Factors_Record{};

    Wavelength_Histogram();

    const auto& g = Laue_Generated_Reflections;
    EXPECT_EQ(g.N_Laue_Phases, 1);
    EXPECT_EQ(g.NLaueRef[0], 0);
    EXPECT_GT(g.NLaueRef[1], 0);
}

}  // namespace
