// The normal-matrix build on several threads gives the bits of the one-point update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "cycles/normal_equations.h"
#include "cycles/normal_matrix_builder.h"

namespace korvane {
namespace {

TEST(NormalMatrixBuilder, AnyThreadCountGivesTheBitsOfTheOnePointUpdate) {
    struct Case {
        int n, points;
    } cases[] = {{1, 7}, {17, 300}, {150, 1000}, {151, 257}, {64, 256}};
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    for (const Case& c : cases) {
        const int ld = c.n + 3;
        std::vector<float> deriv(std::size_t(c.points) * c.n), resid(c.points), weight(c.points);
        for (auto& x : deriv) x = u(rng) > 1.2f ? 0.0f : u(rng);  // some zero derivatives
        for (auto& x : resid) x = 100.0f * u(rng);
        for (auto& x : weight) x = 1.0f / (1.0f + std::abs(u(rng)));
        std::vector<float> m0(std::size_t(ld) * c.n, 0.5f), v0(c.n, -0.25f);
        for (int p = 0; p < c.points; ++p)
            Accumulate_Normal_Point(std::span<const float>(deriv.data() + std::size_t(p) * c.n, c.n), resid[p], weight[p], m0.data(), ld,
                                    v0.data());
        for (int threads : {1, 2, 3, 15}) {
            std::vector<float> m(std::size_t(ld) * c.n, 0.5f), v(c.n, -0.25f);
            {
                Normal_Matrix_Builder b(c.n, m.data(), ld, v.data(), threads);
                for (int p = 0; p < c.points; ++p)
                    b.Add_Point(std::span<const float>(deriv.data() + std::size_t(p) * c.n, c.n), resid[p], weight[p]);
            }
            // Only the upper triangle is built; the rest keeps its value.
            EXPECT_EQ(std::memcmp(m.data(), m0.data(), m.size() * sizeof(float)), 0) << c.n << " " << threads;
            EXPECT_EQ(std::memcmp(v.data(), v0.data(), v.size() * sizeof(float)), 0) << c.n << " " << threads;
            // Points held one by one, then blocks read where they lie, in any mixture.
            std::vector<float> mb(std::size_t(ld) * c.n, 0.5f), vb(c.n, -0.25f);
            {
                Normal_Matrix_Builder b(c.n, mb.data(), ld, vb.data(), threads);
                int p = 0;
                for (int run = 1; p < c.points; ++run) {
                    const int len = std::min(c.points - p, 3 * run * run);
                    if (run % 2 == 1) {
                        for (int q = p; q < p + len; ++q)
                            b.Add_Point(std::span<const float>(deriv.data() + std::size_t(q) * c.n, c.n), resid[q], weight[q]);
                    } else {
                        b.Add_Points(len, deriv.data() + std::size_t(p) * c.n, resid.data() + p, weight.data() + p);
                    }
                    p += len;
                }
            }
            EXPECT_EQ(std::memcmp(mb.data(), m0.data(), mb.size() * sizeof(float)), 0) << c.n << " " << threads << " blocks";
            EXPECT_EQ(std::memcmp(vb.data(), v0.data(), vb.size() * sizeof(float)), 0) << c.n << " " << threads << " blocks";
        }
    }
}

TEST(NormalMatrixBuilder, ThreadSettingDefaultsToTheMachineAndCanBeForced) {
    EXPECT_GE(Engine_Threads(), 1);
    Set_Engine_Threads(3);
    EXPECT_EQ(Engine_Threads(), 3);
    Set_Engine_Threads(0);
    EXPECT_GE(Engine_Threads(), 1);
}

}  // namespace
}  // namespace korvane
