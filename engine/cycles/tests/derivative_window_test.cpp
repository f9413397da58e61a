// The cycle hands the points of a pattern over in stretches whose reflections fit the
// rows of reflection derivatives that the calculation keeps: every reflection a
// stretch needs is prepared before it, and none so far ahead that its row would take
// the place of one the stretch still reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycle_fixture.h"
#include "cycles/cycle_state.h"
#include "cycles/normal_equations.h"
#include "cycles/refinement_cycles.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

struct Window_Case {
    const char* name;
    int window;  // rows kept; 0 for all
    int points;
};

class DerivativeWindow : public ::testing::TestWithParam<Window_Case> {};

// Point i (1-based) is reached by reflections first..last: a band that moves along the
// pattern, six reflections wide, with a gap of points without reflections.
void band(int i, int& first, int& last) {
    if (i > 40 && i <= 50) {
        first = last = 0;
        return;
    }
    first = std::max(1, i / 2 - 2);
    last = i / 2 + 3;
}

TEST_P(DerivativeWindow, StretchesFitTheRowsKept) {
    const Window_Case wc = GetParam();
    const int npts = wc.points;
    testing::make_refinement_arrays(4);
    Reset_Run_Flags();
    Run_Flags.NPATT = 1;
    Run_Flags.NCY = 1;
    Run_Flags.Eps = 0.1f;
    Pattern_Records[0] = Pattern_Record{};
    Pattern_Records[0].Flag = 1;
    Cycle_Patterns[0] = Cycle_Pattern_Record{};
    Cycle_Patterns[0].NPTS = npts;
    Restraints_Present = false;
    Conv_On_Shifts = 1;
    Int_Data_Present = 0;
    CHI2_INITIAL = 1.0e8f;
    testing::make_array(TXV, npts, 1);
    testing::make_array(Y, npts, 1);
    testing::make_array(YC, npts, 1);
    testing::make_array(BK, npts, 1);
    testing::make_array(KR, npts, 1);
    for (int i = 1; i <= npts; ++i) {
        int first = 0, last = 0;
        band(i, first, last);
        TXV(i - 1, 0) = static_cast<float>(i);
        Y(i - 1, 0) = 3.0f + 0.5f * static_cast<float>(i) + static_cast<float>(std::sin(1.7 * i));
        KR(i - 1, 0) = first + MaxREFLX * last;
    }

    int prepared = 0;  // highest reflection prepared
    bool in_order = true, ahead = false, missing = false;
    std::vector<int> delivered;
    Cycle_Calculations c;
    c.reflections = [&](int k0, int k1, int, bool&, bool&) {
        if (k0 != prepared + 1) in_order = false;
        prepared = std::max(prepared, k1);
    };
    if (wc.window > 0) c.derivative_window = [&](int) { return wc.window; };
    c.points = [&](int p, std::span<const Point_Call> calls) {
        int low = 0;
        for (const Point_Call& pc : calls) {
            delivered.push_back(pc.i);
            if (pc.first == 0) continue;
            low = low == 0 ? pc.first : std::min(low, pc.first);
            if (pc.last > prepared) missing = true;
        }
        if (wc.window > 0 && low != 0 && prepared - low + 1 > wc.window) ahead = true;
        for (const Point_Call& pc : calls) {
            const float x = pc.x;
            const std::vector<float> d{1.0f, x};
            YC(pc.i - 1, p - 1) = VALX[1] + VALX[2] * x;
            Accumulate_Normal_Point(d, Y(pc.i - 1, p - 1) - YC(pc.i - 1, p - 1), 1.0f, RJAC.data.data(), RJAC.n1,
                                    VX.data.data());
        }
    };
    c.residual_sum = [&](int p, int, int) {
        float s = 0.0f;
        for (int i = 0; i < npts; ++i) s += (Y(i, p - 1) - YC(i, p - 1)) * (Y(i, p - 1) - YC(i, p - 1));
        return s;
    };
    c.cycle_results = [](int, int) {};
    int ierr = 0, nref = 2;
    testing::Captured_Output io;
    Refinement_Cycles(ierr, nref, c);

    EXPECT_TRUE(in_order) << "reflections prepared once each, in order";
    EXPECT_FALSE(missing) << "a point came before its reflections";
    EXPECT_FALSE(ahead) << "reflections prepared beyond the rows kept";
    int first = 0, last = 0;
    band(npts, first, last);
    EXPECT_EQ(prepared, last);
    // Every point once per pass, in order (the cycle and the convergence pass).
    std::vector<int> once;
    for (int i = 1; i <= npts; ++i) once.push_back(i);
    ASSERT_GE(delivered.size(), once.size());
    EXPECT_EQ(std::vector<int>(delivered.begin(), delivered.begin() + npts), once);
}

INSTANTIATE_TEST_SUITE_P(Windows, DerivativeWindow,
                         ::testing::Values(Window_Case{"all_rows", 0, 200}, Window_Case{"one_point_span", 6, 200},
                                           Window_Case{"a_few_points", 9, 200}, Window_Case{"wide", 64, 200},
                                           Window_Case{"beyond_a_stretch", 2000, 9000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
