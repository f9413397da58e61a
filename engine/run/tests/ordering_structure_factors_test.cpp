// A constant-wavelength cycle with derivatives orders its reflections without their
// structure factors: the reflections that the points reach take theirs in the
// reflection pass, the others in the ordering. Whatever structure factors the list held
// before the ordering, the cycle's reflections, points and Bragg R sums keep every bit,
// on one thread and on fifteen (the bundled garnet, atoms and shifts refined).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine_run_fixture.h"
#include "cycles/cycle_state.h"
#include "cycles/normal_matrix_builder.h"
#include "run/cycle_calculations.h"
#include "run/cycle_calculations_internal.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"

namespace korvane {
namespace {


class OrderingStructureFactorsTest : public run_test::Engine_Run_Test {
protected:
    // A cycle's calculations of pattern 1 from every structure factor of the list set to
    // `before`: the bits of its reflections, points and R sums; `reached` takes the last
    // reflection a point reaches and `kept` whether the ordering left the structure
    // factors of reflections 1 to reached as they were and made the others.
    std::vector<std::uint32_t> cycle(int threads, float before, int& reached, bool& kept) {
        Set_Engine_Threads(threads);
        const Cycle_Calculations c = Engine_Cycle_Calculations();
        const int npts = Cycle_Patterns[0].NPTS;
        const int nref = run_test::pattern_reflections();
        for (int r = 0; r < nref; ++r) FF(r, 0) = before;
        c.order_reflections(1, npts);
        const std::vector<Point_Call> calls = run_test::pattern_point_calls();
        reached = 0;
        for (const Point_Call& p : calls) reached = std::max(reached, p.last);
        kept = reached > 0;
        for (int r = 0; r < nref; ++r) {
            const bool same = std::bit_cast<std::uint32_t>(FF(r, 0)) == std::bit_cast<std::uint32_t>(before);
            kept = kept && same == (r < reached);
        }
        c.derivative_window(1);
        bool neg_g = false, neg_l = false;
        c.reflections(1, reached, 1, neg_g, neg_l);
        {
            Normal_Matrix_Builder b(NREFPAR, RJAC.data.data(), RJAC.n1, VX.data.data(), threads);
            const Normal_Builder_Scope scope(b);
            for (std::size_t q = 0; q < calls.size(); q += 4096)
                c.points(1, std::span<const Point_Call>(calls).subspan(q, std::min<std::size_t>(4096, calls.size() - q)));
        }
        const auto bragg = cycle_detail::Cycle_Bragg_R_Factors(false, true).at(0);
        return run_test::bits_of(nref, npts, bragg);
    }
};

TEST_F(OrderingStructureFactorsTest, GarnetCycleWithDerivatives) {
    run_one_cycle("garnet", "garnet", ".raw");
    ASSERT_GT(NREFPAR, 0);
    const int nref = run_test::pattern_reflections();
    // The runs come from the widths of the sweep before: one at the values of the cycles
    // below first.
    {
        int reached = 0;
        bool kept = false;
        cycle(1, 0.0f, reached, kept);
    }
    std::vector<std::uint32_t> first;
    for (int threads : {1, 15}) {
        for (float before : {std::numeric_limits<float>::quiet_NaN(), 0.0f, 1234.5f}) {
            const std::string what = std::to_string(threads) + " threads, " + std::to_string(before);
            int reached = 0;
            bool kept = false;
            const std::vector<std::uint32_t> bits = cycle(threads, before, reached, kept);
            EXPECT_TRUE(kept) << what;
            EXPECT_GT(reached, nref / 2) << what;
            for (int r = 0; r < nref; ++r) EXPECT_TRUE(FF(r, 0) == FF(r, 0) && FF(r, 0) > 0.0f) << what << ", " << r;
            if (first.empty())
                first = bits;
            else
                EXPECT_TRUE(bits == first) << what;
        }
    }
}

}  // namespace
}  // namespace korvane
