#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "data/reflection_generation_laue.h"
#include "reflections/reflection_generation.h"
#include "spacegroups/set_spacegroup.h"

using namespace korvane;

namespace {

struct Oracle_Group {
    std::string symbol;
    odx::Vec3 lengths{}, angles{};
    float smax = 0.0f;
    std::vector<std::pair<float, int>> s_mult;  // sorted by s
};

std::vector<Oracle_Group> read_oracle() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/reflection_oracle_cctbx.txt");
    std::vector<Oracle_Group> groups;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("GROUP ", 0) == 0) {
            Oracle_Group g;
            std::stringstream ss(line.substr(6));
            std::string cell, smax, n;
            std::getline(ss, g.symbol, '|');
            std::getline(ss, cell, '|');
            std::getline(ss, smax, '|');
            std::stringstream cs(cell);
            cs >> g.lengths[0] >> g.lengths[1] >> g.lengths[2] >> g.angles[0] >> g.angles[1] >> g.angles[2];
            g.smax = std::stof(smax);
            groups.push_back(g);
        } else if (!groups.empty() && !line.empty()) {
            std::stringstream ss(line);
            int h, k, l, m;
            float s;
            ss >> h >> k >> l >> m >> s;
            groups.back().s_mult.emplace_back(s, m);
        }
    }
    return groups;
}

Laue_Generation_Request request(const odx::Cell_Type& cell, const odx::Space_Group_Type& g, float smax) {
    Laue_Generation_Request r;
    r.Cell = &cell;
    r.Group = &g;
    r.S_Max = smax;
    return r;
}

// H or -H, whichever is lexicographically larger: the class of a vector and its opposite.
odx::Vec3 canonical(const odx::Vec3& h) {
    const odx::Vec3 m{-h[0] + 0.0f, -h[1] + 0.0f, -h[2] + 0.0f};
    for (int i = 0; i < 3; ++i) {
        if (h[i] > m[i] + 1e-4f) return h;
        if (m[i] > h[i] + 1e-4f) return m;
    }
    return h;
}

}  // namespace

// One group per crystal system (with body-centred, face-centred and two rhombohedral
// groups): the unique list and its multiplicities agree with cctbx.
TEST(Reflection_Generation_Laue, Unique_Lists_And_Multiplicities_Agree_With_Cctbx) {
    const auto groups = read_oracle();
    ASSERT_EQ(groups.size(), 9u);
    for (const auto& og : groups) {
        SCOPED_TRACE(og.symbol);
        odx::Cell_Type cell;
        odx::Define_Cell(og.lengths, og.angles, cell);
        odx::Space_Group_Type g;
        odx::Set_SpaceGroup(og.symbol, g);
        std::vector<Laue_Candidate> list;
        ASSERT_TRUE(Generate_Laue_Candidates(request(cell, g, og.smax), list));
        ASSERT_EQ(list.size(), og.s_mult.size());
        std::vector<std::pair<float, int>> ours;
        for (const auto& c : list) {
            ours.emplace_back(c.S, c.Mult);
            EXPECT_EQ(c.Q, 1);
            EXPECT_FALSE(c.Origin);
        }
        std::sort(ours.begin(), ours.end());
        // Equal s within rounding can be listed in either order: compare by s, then
        // the multiplicities of each group of equal s as sorted sets.
        for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i].first, og.s_mult[i].first, 2e-5f) << i;
        for (std::size_t i = 0; i < ours.size();) {
            std::size_t j = i + 1;
            while (j < ours.size() && ours[j].first - ours[j - 1].first < 1e-5f) ++j;
            std::vector<int> a, b;
            for (std::size_t t = i; t < j; ++t) {
                a.push_back(ours[t].second);
                b.push_back(og.s_mult[t].second);
            }
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << "s = " << ours[i].first;
            i = j;
        }
    }
}

// Without propagation vectors the list is the library generator's, in its order.
TEST(Reflection_Generation_Laue, Without_Vectors_The_List_Is_The_Library_Generators) {
    odx::Cell_Type cell;
    odx::Define_Cell({6.6f, 6.6f, 9.1f}, {90.0f, 90.0f, 90.0f}, cell);
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup("I 41/a m d", g);
    std::vector<odx::Reflection_Type> lib(2000);
    int n = 0;
    odx::Unique_Reflections_In_Range(cell, g, true, 0.05f, 0.5f, n, lib);
    auto rq = request(cell, g, 0.5f);
    rq.S_Min = 0.05f;
    std::vector<Laue_Candidate> list;
    ASSERT_TRUE(Generate_Laue_Candidates(rq, list));
    ASSERT_EQ(static_cast<int>(list.size()), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(list[i].Parent, lib[i].Hkl);
        EXPECT_EQ(list[i].Mult, lib[i].Mult);
    }
}

// Hand-derived lists in P m m m, a = b = c = 4, s <= 0.13: parents 100, 010, 001.
TEST(Reflection_Generation_Laue, Satellites_Of_Hand_Derived_Cases) {
    odx::Cell_Type cell;
    odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cell);
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup("P m m m", g);
    struct Case {
        const char* name;
        odx::Vec3 k;
        bool minus_k_distinct;
        std::vector<odx::Vec3> expected;  // as classes of +-H
        int origin_mult;
    };
    const std::vector<Case> cases = {
        // 001 - k = (0 0 -1/2) is the origin satellite's opposite: dropped.
        {"k = 0 0 1/2", {0, 0, 0.5f}, false, {{0, 0, 0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2},
        // -100 + k and -010 + k are opposite: one of them is kept.
        {"k = 1/2 1/2 0", {0.5f, 0.5f, 0}, false, {{0.5f, 0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, -0.5f, 0}}, 2},
        {"k = 0 0 1/2, -k distinct", {0, 0, 0.5f}, true, {{0, 0, 0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rq = request(cell, g, 0.13f);
        rq.K = {c.k};
        rq.Minus_K_Distinct = c.minus_k_distinct;
        std::vector<Laue_Candidate> list;
        ASSERT_TRUE(Generate_Laue_Candidates(rq, list));
        ASSERT_EQ(list.size(), c.expected.size());
        ASSERT_TRUE(list[0].Origin);
        EXPECT_EQ(list[0].Mult, c.origin_mult);
        EXPECT_EQ(list[0].Q, 2);
        EXPECT_EQ(list[0].Parent, (odx::Vec3i{0, 0, 0}));
        std::vector<odx::Vec3> got, want;
        for (const auto& r : list) got.push_back(canonical(r.H));
        for (const auto& h : c.expected) want.push_back(canonical(h));
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (std::size_t i = 0; i < got.size(); ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], 1e-6f);
        for (const auto& r : list)
            if (!r.Origin) {
                EXPECT_EQ(r.Mult, 2);  // the parents' multiplicity in m m m
            }
    }
}

// Satellites for several vectors and groups: every vector is +-parent + k of a listed
// parent, inside the limit, never equal or opposite to another, and every +-parent + k
// inside the limit is listed up to its sign.
TEST(Reflection_Generation_Laue, Satellites_Are_Complete_And_Distinct) {
    struct Case {
        const char* group;
        odx::Vec3 lengths, angles;
        std::vector<odx::Vec3> k;
        float smax;
    };
    const std::vector<Case> cases = {
        {"P n m a", {7.9f, 5.4f, 9.6f}, {90, 90, 90}, {{0, 0, 0.5f}}, 0.3f},
        {"P 63/m m c", {3.2f, 3.2f, 5.2f}, {90, 90, 120}, {{1.0f / 3, 1.0f / 3, 0}}, 0.6f},
        {"F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, {{0.5f, 0.5f, 0.5f}}, 0.6f},
        {"P 21/c", {6.1f, 7.2f, 8.3f}, {90, 104.5f, 90}, {{0.13f, 0, 0.27f}}, 0.3f},
        {"P -1", {5.1f, 6.2f, 7.3f}, {81, 95, 103}, {{0.5f, 0, 0}, {0, 0.25f, 0}}, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        odx::Cell_Type cell;
        odx::Define_Cell(c.lengths, c.angles, cell);
        odx::Space_Group_Type g;
        odx::Set_SpaceGroup(c.group, g);
        std::vector<Laue_Candidate> parents, list;
        ASSERT_TRUE(Generate_Laue_Candidates(request(cell, g, c.smax), parents));
        auto rq = request(cell, g, c.smax);
        rq.K = c.k;
        ASSERT_TRUE(Generate_Laue_Candidates(rq, list));
        int origins = 0;
        std::vector<odx::Vec3> seen;
        for (const auto& r : list) {
            const odx::Vec3 k = r.Q >= 2 ? c.k[r.Q - 2] : odx::Vec3{0, 0, 0};
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.H[j], r.Parent[j] + k[j], 1e-6f);
            if (r.Origin) ++origins;
            else EXPECT_LE(r.S, c.smax);
            const auto cl = canonical(r.H);
            for (const auto& s : seen)
                EXPECT_FALSE(std::fabs(s[0] - cl[0]) < 1e-4f && std::fabs(s[1] - cl[1]) < 1e-4f &&
                             std::fabs(s[2] - cl[2]) < 1e-4f);
            seen.push_back(cl);
        }
        EXPECT_EQ(origins, static_cast<int>(c.k.size()));
        for (const auto& p : parents)
            for (int sign : {1, -1})
                for (const auto& k : c.k) {
                    const odx::Vec3 h{sign * p.H[0] + k[0], sign * p.H[1] + k[1], sign * p.H[2] + k[2]};
                    if (odx::Real_Sin_Theta_Over_Lambda(h, cell) > c.smax) continue;
                    const auto cl = canonical(h);
                    const bool found = std::any_of(seen.begin(), seen.end(), [&](const odx::Vec3& s) {
                        return std::fabs(s[0] - cl[0]) < 1e-4f && std::fabs(s[1] - cl[1]) < 1e-4f &&
                               std::fabs(s[2] - cl[2]) < 1e-4f;
                    });
                    EXPECT_TRUE(found) << h[0] << " " << h[1] << " " << h[2];
                }
    }
}

TEST(Reflection_Generation_Laue, Satellites_Only_And_Layer_Rule) {
    odx::Cell_Type cell;
    odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cell);
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup("P m m m", g);
    auto rq = request(cell, g, 0.3f);
    rq.Irf = -1;
    std::vector<Laue_Candidate> list;
    ASSERT_TRUE(Generate_Laue_Candidates(rq, list));
    EXPECT_TRUE(list.empty());  // no vectors: nothing at all
    rq.K = {{0, 0, 0.5f}};
    ASSERT_TRUE(Generate_Laue_Candidates(rq, list));
    ASSERT_FALSE(list.empty());
    for (const auto& r : list) EXPECT_GE(r.Q, 2);

    // Axis b of order 3: (0 k 0) only for k a multiple of 3.
    auto lr = request(cell, g, 0.9f);
    lr.Layer_Axis = 2;
    lr.Layer_Order = 3;
    ASSERT_TRUE(Generate_Laue_Candidates(lr, list));
    bool has_030 = false;
    for (const auto& r : list)
        if (r.Parent[0] == 0 && r.Parent[2] == 0) {
            EXPECT_EQ(r.Parent[1] % 3, 0);
            has_030 = has_030 || r.Parent[1] == 3;
        }
    EXPECT_TRUE(has_030);
    EXPECT_FLOAT_EQ(Layer_Factor({0, 6, 0}, 2, 3), 3.0f);
    EXPECT_FLOAT_EQ(Layer_Factor({1, 6, 0}, 2, 3), 1.0f);
    // (1 1 0) along a with N = 2: D = a*^2 / (1/d) = (1/16) / (sqrt(2)/4).
    EXPECT_NEAR(Layer_Broadening({1, 1, 0}, 1, cell, std::sqrt(2.0f) / 8.0f), 0.0625f / (std::sqrt(2.0f) / 4.0f),
                1e-6f);
    EXPECT_FLOAT_EQ(Layer_Broadening({2, 0, 0}, 1, cell, 0.25f), 0.0f);
}

// Silicon, a = 5.431, lambda = 1.5406: 2theta from Bragg's law.
TEST(Reflection_Generation_Laue, Positions_Of_Silicon_Reflections) {
    odx::Cell_Type cell;
    odx::Define_Cell({5.431f, 5.431f, 5.431f}, {90.0f, 90.0f, 90.0f}, cell);
    struct Case {
        odx::Vec3 h;
        float two_theta;
    };
    for (const Case& c : {Case{{1, 1, 1}, 28.4421f}, Case{{2, 2, 0}, 47.3023f}, Case{{3, 1, 1}, 56.1218f}}) {
        const float s = odx::Real_Sin_Theta_Over_Lambda(c.h, cell);
        const auto tt = Bragg_Two_Theta(s, 1.5406f);
        ASSERT_TRUE(tt.has_value());
        EXPECT_NEAR(*tt, c.two_theta, 2e-3f);
    }
    EXPECT_FALSE(Bragg_Two_Theta(0.7f, 1.5406f).has_value());  // sin(theta) > 1
    EXPECT_FALSE(Bragg_Two_Theta(0.0f, 1.5406f).has_value());
}

TEST(Reflection_Generation_Laue, Symbols_Of_The_Generation_Group) {
    EXPECT_EQ(Lattice_Laue_Symbol('P', "m-3m "), "P m - 3 m");
    EXPECT_EQ(Lattice_Laue_Symbol('I', "4/mmm"), "I 4/m m m");
    EXPECT_EQ(Lattice_Laue_Symbol('C', "2/m  "), "C 2/m");
    EXPECT_EQ(Lattice_Laue_Symbol('R', "-3m  "), "R -3 m");
    EXPECT_EQ(Lattice_Laue_Symbol('P', "???"), "P -1");
    EXPECT_EQ(Centrosymmetric_Triclinic_Symbol("C 1       "), "C -1");
    EXPECT_EQ(Centrosymmetric_Triclinic_Symbol("P 1"), "P -1");
    EXPECT_EQ(Centrosymmetric_Triclinic_Symbol("P 21"), "P 21");
}

namespace {

// The estimate that guards the generator against cells the run cannot hold stays below
// the true count of unique reflections (so that no list within the run's room is
// refused) and within a small factor of it (so that a cell far too large is caught).
TEST(UniqueReflectionEstimate, StaysBelowTheCountOfEveryOracleGroupAndNearIt) {
    for (const auto& og : read_oracle()) {
        SCOPED_TRACE(og.symbol);
        odx::Cell_Type cell;
        odx::Define_Cell(og.lengths, og.angles, cell);
        odx::Space_Group_Type g;
        odx::Set_SpaceGroup(og.symbol, g);
        const double estimate = Unique_Reflection_Estimate(cell.volume, 0.0, og.smax, g.Multip);
        const auto count = static_cast<double>(og.s_mult.size());
        EXPECT_LE(estimate, count);
        // Few reflections lie mostly on the surface of the sphere: a loose bound there.
        EXPECT_GE(estimate, count / (count < 100.0 ? 8.0 : 4.0)) << count;
    }
}

TEST(UniqueReflectionEstimate, ShellsAndCellsThatAreNotNumbers) {
    // A shell holds the difference of two spheres; a cell without a volume holds no list.
    const double whole = Unique_Reflection_Estimate(1000.0, 0.0, 1.0, 4);
    EXPECT_NEAR(whole, 4.0 / 3.0 * M_PI * 8.0 * 1000.0 / 8.0, 1e-6 * whole);
    EXPECT_NEAR(Unique_Reflection_Estimate(1000.0, 0.5, 1.0, 4), whole * 7.0 / 8.0, 1e-6 * whole);
    EXPECT_TRUE(std::isinf(Unique_Reflection_Estimate(std::nan(""), 0.0, 1.0, 4)));
    EXPECT_TRUE(std::isinf(Unique_Reflection_Estimate(-5.0, 0.0, 1.0, 4)));
    // A cubic cell of edge 99999 A over the range of a neutron pattern: far beyond any run.
    EXPECT_GT(Unique_Reflection_Estimate(std::pow(99999.0, 3), 0.0, 0.5, 96), 1.0e12);
}

}  // namespace
