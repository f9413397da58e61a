// The normal-matrix build on any number of threads gives the bits of its definition:
// blocks of 256 consecutive points (counted from the start or the last flush), each
// summed by the one-point update from zero, added to the matrix in their order, whatever
// the order of parameters, the number and grouping of the points and the values they
// carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cycles/normal_equations.h"
#include "cycles/normal_matrix_builder.h"
#include "math/parallel_tasks.h"
#include "state/engine_threads.h"

namespace korvane {
namespace {

struct Points {
    int n = 0, count = 0;
    std::vector<float> deriv, resid, weight;
    const float* row(int p) const { return deriv.data() + std::size_t(p) * std::size_t(n); }
};

// Derivatives of both signs with a share of exact zeros (parameters that a point does
// not depend on), a few zero weights and whole zero rows.
Points random_points(int n, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    Points p{n, count, std::vector<float>(std::size_t(n) * std::size_t(count)), std::vector<float>(std::size_t(count)),
             std::vector<float>(std::size_t(count))};
    for (auto& x : p.deriv) x = u(rng) > 1.2f ? 0.0f : u(rng);
    for (int q = 0; q < count; ++q) {
        p.resid[std::size_t(q)] = 100.0f * u(rng);
        p.weight[std::size_t(q)] = q % 97 == 5 ? 0.0f : 1.0f / (1.0f + std::abs(u(rng)));
        if (q % 211 == 7) std::fill_n(p.deriv.begin() + std::ptrdiff_t(q) * n, n, 0.0f);
    }
    return p;
}

struct Sums {
    std::vector<float> m, v;
};

// A matrix and vector that already hold sums (the lower triangle and the rows past the
// order included, which the build must leave alone).
Sums start_sums(int n, int ld) {
    Sums s{std::vector<float>(std::size_t(ld) * std::size_t(n)), std::vector<float>(std::size_t(n))};
    for (std::size_t i = 0; i < s.m.size(); ++i) s.m[i] = 0.5f + 0.001f * float(i % 113);
    for (std::size_t i = 0; i < s.v.size(); ++i) s.v[i] = -0.25f * float(i % 7);
    return s;
}

constexpr int Block = 256;

// The sums of a block into the matrix and vector: an element whose block sum is zero
// keeps its value.
void add_block(int n, int ld, const Sums& block, Sums& s) {
    for (int k = 0; k < n; ++k) {
        if (block.v[std::size_t(k)] != 0.0f) s.v[std::size_t(k)] += block.v[std::size_t(k)];
        for (int j = 0; j <= k; ++j) {
            const std::size_t e = std::size_t(ld) * std::size_t(k) + std::size_t(j);
            if (block.m[e] != 0.0f) s.m[e] += block.m[e];
        }
    }
}

// The definition, point by point: blocks of Block points from the start or a flush.
class Reference {
public:
    Reference(int n, int ld, Sums s) : n_(n), ld_(ld), s_(std::move(s)) { clear(); }
    void add(const float* d, float r, float w) {
        Accumulate_Normal_Point(std::span<const float>(d, std::size_t(n_)), r, w, block_.m.data(), ld_, block_.v.data());
        if (++held_ == Block) flush();
    }
    void flush() {
        add_block(n_, ld_, block_, s_);
        clear();
    }
    Sums& sums() { return s_; }

private:
    void clear() {
        block_ = Sums{std::vector<float>(s_.m.size(), 0.0f), std::vector<float>(s_.v.size(), 0.0f)};
        held_ = 0;
    }
    int n_, ld_, held_ = 0;
    Sums s_, block_;
};

// The definition's sums of all points, flushed after the given points.
Sums blocked_update(const Points& p, int ld, Sums s, const std::vector<int>& flush_after = {}) {
    Reference ref(p.n, ld, std::move(s));
    for (int q = 0; q < p.count; ++q) {
        ref.add(p.row(q), p.resid[std::size_t(q)], p.weight[std::size_t(q)]);
        if (std::find(flush_after.begin(), flush_after.end(), q) != flush_after.end()) ref.flush();
    }
    ref.flush();
    return ref.sums();
}

// The points that the runs end with, where the build flushes after every run.
std::vector<int> run_ends(int count, const std::vector<int>& runs) {
    std::vector<int> ends;
    int q = 0;
    for (std::size_t r = 0; q < count; ++r) {
        q += std::min(count - q, runs[std::min(r, runs.size() - 1)]);
        ends.push_back(q - 1);
    }
    return ends;
}

// The points fed in runs that alternate between single points and stretches read in
// place, the lengths given (the last run repeats); flushing after every run makes
// blocks of the runs' lengths.
Sums build(const Points& p, int ld, Sums s, int threads, const std::vector<int>& runs, bool flush_runs = false) {
    Normal_Matrix_Builder b(p.n, s.m.data(), ld, s.v.data(), threads);
    int q = 0;
    for (std::size_t r = 0; q < p.count; ++r) {
        const int len = std::min(p.count - q, runs[std::min(r, runs.size() - 1)]);
        if (r % 2 == 1) {
            for (int i = q; i < q + len; ++i)
                b.Add_Point(std::span<const float>(p.row(i), std::size_t(p.n)), p.resid[std::size_t(i)], p.weight[std::size_t(i)]);
        } else {
            b.Add_Points(len, p.row(q), p.resid.data() + q, p.weight.data() + q);
        }
        if (flush_runs) b.Flush();
        q += len;
    }
    b.Flush();
    return s;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Orders below, at and above the tile sizes (6 rows, 8 and 16 columns, and 48 where
// both meet) and the cuts into the threads' shares (pairs of column panels, the last
// one narrow or of a single column, fewer tiles than threads), point counts below and
// above a chunk (128), a block (256) and the points held at a time (4096 at most), blocks
// cut by the calls that hand the points over, and enough points for the threads to share
// the blocks of the larger orders (points of little work are added on one thread).
TEST(NormalMatrixBuilder, AnyThreadCountAndFeedingGiveTheBitsOfTheBlockSums) {
    struct Case {
        int n, count;
    } cases[] = {{1, 7},     {2, 95},     {5, 96},    {6, 97},    {7, 300},   {8, 191},   {9, 193},   {15, 250},
                 {16, 1000}, {17, 9000},  {23, 4100}, {31, 100},  {33, 777},  {47, 1},    {48, 2000}, {49, 1300},
                 {95, 700},  {96, 1100},  {97, 900},  {150, 4200}, {151, 257}, {160, 500}, {161, 700}, {167, 1500},
                 {279, 4000}, {32, 4096}, {145, 2000}, {24, 4097}, {150, 255}, {150, 256}, {150, 513}, {64, 8300}};
    const std::vector<std::vector<int>> feedings = {{1 << 30}, {4096}, {37}, {1, 3, 400, 96, 5000, 2}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        const int ld = c.n + 3;
        const Points p = random_points(c.n, c.count, seed++);
        const Sums expected = blocked_update(p, ld, start_sums(c.n, ld));
        for (int threads : {1, 2, 3, 7, 15})
            for (std::size_t f = 0; f < feedings.size(); ++f) {
                if (f > 1 && (threads == 2 || threads == 7)) continue;
                const Sums got = build(p, ld, start_sums(c.n, ld), threads, feedings[f]);
                const std::string what = "n " + std::to_string(c.n) + ", " + std::to_string(c.count) + " points, " +
                                         std::to_string(threads) + " threads, feeding " + std::to_string(f);
                EXPECT_TRUE(same_bits(got.m, expected.m)) << what;
                EXPECT_TRUE(same_bits(got.v, expected.v)) << what;
            }
    }
}

// Every thread count from 1 to 20 cuts the tiles into other shares: more wanted than
// there are tiles (one tile a share, a cut between the two tiles of a row of a pair),
// shares that run from one pair of column panels into the next, and blocks packed by
// fewer runs of points than there are threads.
TEST(NormalMatrixBuilder, EveryCutIntoSharesGivesTheSameBits) {
    struct Case {
        int n, count;
    } cases[] = {{40, 1500}, {150, 700}, {173, 1300}};
    unsigned seed = 300;
    for (const Case& c : cases) {
        const int ld = c.n + 1;
        const Points p = random_points(c.n, c.count, seed++);
        const Sums expected = blocked_update(p, ld, start_sums(c.n, ld));
        for (int threads = 1; threads <= 20; ++threads) {
            const Sums got = build(p, ld, start_sums(c.n, ld), threads, {1 << 30});
            EXPECT_TRUE(same_bits(got.m, expected.m)) << "n " << c.n << ", " << threads << " threads";
            EXPECT_TRUE(same_bits(got.v, expected.v)) << "n " << c.n << ", " << threads << " threads";
        }
    }
}

// Every order from 1 to 200, the points handed over in calls of every kind of size: none,
// one point, a call that ends inside a block, one past a block, and all that is left.
TEST(NormalMatrixBuilder, EveryOrderUpTo200AndCallsOfAnySizeGiveTheSameBits) {
    const int sizes[] = {0, 257, 0, 1, 100, 0, 1 << 30};
    for (int n = 1; n <= 200; ++n) {
        const int ld = n + 2;
        const Points p = random_points(n, 1100, 1000u + unsigned(n));
        const Sums expected = blocked_update(p, ld, start_sums(n, ld));
        for (const int threads : {1, 2, 4, 15}) {
            Sums got = start_sums(n, ld);
            {
                Normal_Matrix_Builder b(n, got.m.data(), ld, got.v.data(), threads);
                for (int q = 0, call = 0; q < p.count; ++call) {
                    const int len = std::min(p.count - q, sizes[call % 7]);
                    b.Add_Points(len, p.row(q), p.resid.data() + q, p.weight.data() + q);
                    q += len;
                }
            }
            EXPECT_TRUE(same_bits(got.m, expected.m)) << "n " << n << ", " << threads << " threads";
            EXPECT_TRUE(same_bits(got.v, expected.v)) << "n " << n << ", " << threads << " threads";
        }
    }
}

// The threads' timing of the calls (for the benchmarks) changes no sum, and accounts for
// each call that went to the threads.
TEST(NormalMatrixBuilder, TimingTheThreadsChangesNoBit) {
    const int n = 150, ld = n;
    const Points p = random_points(n, 9000, 21u);
    const Sums expected = blocked_update(p, ld, start_sums(n, ld));
    Normal_Build_Times = {};
    Normal_Build_Times.timing = true;
    const Sums got = build(p, ld, start_sums(n, ld), 4, {4096});
    Normal_Build_Times.timing = false;
    EXPECT_TRUE(same_bits(got.m, expected.m));
    EXPECT_TRUE(same_bits(got.v, expected.v));
    EXPECT_EQ(Normal_Build_Times.calls, 3);
    EXPECT_GE(Normal_Build_Times.joined, 3);
    EXPECT_LE(Normal_Build_Times.joined, 12);
    EXPECT_GT(Normal_Build_Times.build_seconds, 0.0);
    EXPECT_LE(Normal_Build_Times.build_seconds + Normal_Build_Times.add_seconds, 4.0 * Normal_Build_Times.call_seconds);
    EXPECT_GT(Normal_Build_Times.blocks[0] + Normal_Build_Times.blocks[1], 0);
    // Switched off, the same calls add nothing to the times.
    const Normal_Build_Timing timed = Normal_Build_Times;
    const Sums again = build(p, ld, start_sums(n, ld), 4, {4096});
    EXPECT_TRUE(same_bits(again.m, expected.m));
    EXPECT_EQ(Normal_Build_Times.calls, timed.calls);
    EXPECT_EQ(Normal_Build_Times.joined, timed.joined);
    EXPECT_EQ(Normal_Build_Times.call_seconds, timed.call_seconds);
    EXPECT_EQ(Normal_Build_Times.build_seconds, timed.build_seconds);
    EXPECT_EQ(Normal_Build_Times.blocks[1], timed.blocks[1]);
}

// Blocks of a single point or a few (a flush ends a block), at the orders where the
// tiles change shape.
TEST(NormalMatrixBuilder, BlocksOfOneOrAFewPointsGiveTheSameBits) {
    unsigned seed = 50;
    for (int n : {1, 6, 7, 16, 17, 48, 97}) {
        const int ld = n;
        const Points p = random_points(n, 230, seed++);
        for (int threads : {1, 3, 15})
            for (const std::vector<int>& runs : {std::vector<int>{1}, std::vector<int>{1, 2, 95, 1, 97}}) {
                const Sums expected = blocked_update(p, ld, start_sums(n, ld), run_ends(p.count, runs));
                const Sums got = build(p, ld, start_sums(n, ld), threads, runs, true);
                EXPECT_TRUE(same_bits(got.m, expected.m)) << "n " << n << ", " << threads << " threads, runs " << runs.size();
                EXPECT_TRUE(same_bits(got.v, expected.v)) << "n " << n << ", " << threads << " threads, runs " << runs.size();
            }
    }
}

// A build started from a task of the thread pool gets no helpers (its tasks run one
// after another on that thread): the one thread packs and adds the whole block.
TEST(NormalMatrixBuilder, ABuildInsideAPoolTaskRunsItsTasksInTurnToTheSameBits) {
    const int n = 150, ld = n;
    const Points p = random_points(n, 5000, 77u);
    const Sums expected = blocked_update(p, ld, start_sums(n, ld));
    Sums got = start_sums(n, ld);
    odx::Run_Tasks(2, 2, [&](int t) {
        if (t == 0) got = build(p, ld, got, 15, {1 << 30});
    });
    EXPECT_TRUE(same_bits(got.m, expected.m));
    EXPECT_TRUE(same_bits(got.v, expected.v));
}

// A zero weighted derivative adds nothing to its column in the one-point update; the
// build must not add its product either where that would show: sums of -0, signalling
// NaNs, and derivatives that are not finite (0 * inf is NaN).
TEST(NormalMatrixBuilder, ZeroWeightedDerivativesAddNothingWhereTheirProductWouldShow) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float snan = std::numeric_limits<float>::signaling_NaN();
    // The larger orders have the work to share the block among the threads; 2100 points
    // go through each share in segments, which the threads may take from one another.
    const struct {
        int n, count;
    } cases[] = {{5, 700}, {22, 700}, {40, 700}, {64, 700}, {101, 700}, {64, 2100}, {101, 2100}};
    for (const auto [n, count] : cases) {
        const int ld = n + 1;
        for (int variant = 0; variant < 4; ++variant) {
            Points p = random_points(n, count, 100u + unsigned(variant));
            Sums start = start_sums(n, ld);
            if (variant == 0) {
                // Sums of -0 in some columns whose derivatives are often zero, and always
                // zero in every other one of them.
                for (int k = 0; k < n; k += 3)
                    for (int j = 0; j <= k; ++j) start.m[std::size_t(ld) * std::size_t(k) + std::size_t(j)] = -0.0f;
                for (int q = 0; q < p.count; ++q)
                    for (int k = 0; k < n; k += 3)
                        if (q % 4 != 0 || k % 6 == 0) p.deriv[std::size_t(q) * std::size_t(n) + std::size_t(k)] = 0.0f;
            } else if (variant == 1) {
                // A signalling NaN, and a -0 sum in a column that no point reaches.
                start.m[std::size_t(ld) * std::size_t(n - 1)] = snan;
                start.m[std::size_t(ld) * std::size_t(n / 2) + 1] = -0.0f;
                for (int q = 0; q < p.count; ++q) p.deriv[std::size_t(q) * std::size_t(n) + std::size_t(n / 2)] = 0.0f;
            } else {
                // A derivative that is infinite or NaN beside zero ones, in one point of
                // the middle of a chunk (of a later segment in the longer build).
                const int q = count > 700 ? 1700 : 250;
                p.deriv[std::size_t(q) * std::size_t(n) + 1] = variant == 2 ? inf : nan;
                p.deriv[std::size_t(q) * std::size_t(n) + std::size_t(n - 1)] = 0.0f;
                p.deriv[std::size_t(q) * std::size_t(n) + 0] = 0.0f;
            }
            const Sums expected = blocked_update(p, ld, start);
            for (int threads : {1, 2, 3, 7, 15}) {
                const Sums got = build(p, ld, start, threads, {1 << 30});
                EXPECT_TRUE(same_bits(got.m, expected.m)) << "n " << n << ", " << count << " points, variant " << variant << ", " << threads << " threads";
                EXPECT_TRUE(same_bits(got.v, expected.v)) << "n " << n << ", " << count << " points, variant " << variant << ", " << threads << " threads";
            }
        }
    }
}

// Rows handed over in place may be overwritten once the call returns; the points still
// held must not change with them.
TEST(NormalMatrixBuilder, RowsReadInPlaceMayChangeAfterTheCall) {
    const int n = 30, ld = 30;
    const Points p = random_points(n, 900, 9);
    const Sums expected = blocked_update(p, ld, start_sums(n, ld));
    for (int threads : {1, 15}) {
        Sums s = start_sums(n, ld);
        {
            Normal_Matrix_Builder b(n, s.m.data(), ld, s.v.data(), threads);
            std::vector<float> scratch;
            for (int q = 0; q < p.count; q += 50) {
                scratch.assign(p.row(q), p.row(q) + std::size_t(n) * 50);
                b.Add_Points(50, scratch.data(), p.resid.data() + q, p.weight.data() + q);
                std::fill(scratch.begin(), scratch.end(), 1.0e30f);
            }
        }
        EXPECT_TRUE(same_bits(s.m, expected.m)) << threads;
        EXPECT_TRUE(same_bits(s.v, expected.v)) << threads;
    }
}

// The active builder takes the points of its own matrix; a point of another size or
// matrix is added at once, after the points held, as the order of the calls says.
TEST(NormalMatrixBuilder, OtherMatricesGoStraightThroughInTheirTurn) {
    const int n = 12, ld = 12;
    const Points p = random_points(n, 300, 4);
    Reference ref(n, ld, start_sums(n, ld));
    for (int q = 0; q < p.count; ++q) {
        ref.add(p.row(q), p.resid[std::size_t(q)], p.weight[std::size_t(q)]);
        // Every 100th point also goes to the first 5 parameters as a matrix of its own
        // order that shares the storage (a point of another size), after the points
        // before it: their block ends there.
        if (q % 100 == 99) {
            ref.flush();
            Accumulate_Normal_Point(std::span<const float>(p.row(q), 5), 1.0f, 1.0f, ref.sums().m.data(), ld,
                                    ref.sums().v.data());
        }
    }
    ref.flush();
    const Sums expected = ref.sums();
    Sums s = start_sums(n, ld);
    {
        Normal_Matrix_Builder b(n, s.m.data(), ld, s.v.data(), 15);
        const Normal_Builder_Scope scope(b);
        for (int q = 0; q < p.count; ++q) {
            Add_Normal_Point(std::span<const float>(p.row(q), n), p.resid[std::size_t(q)], p.weight[std::size_t(q)], s.m.data(), ld,
                             s.v.data());
            if (q % 100 == 99) Add_Normal_Point(std::span<const float>(p.row(q), 5), 1.0f, 1.0f, s.m.data(), ld, s.v.data());
        }
    }
    EXPECT_EQ(Active_Normal_Builder, nullptr);
    EXPECT_TRUE(same_bits(s.m, expected.m));
    EXPECT_TRUE(same_bits(s.v, expected.v));
}

TEST(NormalMatrixBuilder, NoParametersOrNoPointsLeaveEverythingAlone) {
    std::vector<float> m(16, 3.0f), v(4, 2.0f);
    {
        Normal_Matrix_Builder b(0, m.data(), 4, v.data(), 4);
        const float d[1] = {1.0f}, r[1] = {1.0f}, w[1] = {1.0f};
        b.Add_Point(std::span<const float>(d, std::size_t(0)), 1.0f, 1.0f);
        b.Add_Points(1, d, r, w);
    }
    {
        Normal_Matrix_Builder b(4, m.data(), 4, v.data(), 4);
        b.Flush();
    }
    EXPECT_EQ(m, std::vector<float>(16, 3.0f));
    EXPECT_EQ(v, std::vector<float>(4, 2.0f));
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
