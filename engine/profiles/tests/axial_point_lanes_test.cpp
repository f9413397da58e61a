// Code 7 and 12 peaks with derivatives for a phase whose roles are known: the columns of
// the profile's derivatives that the roles read, formed for the points ahead together,
// and the asymmetry passed over where it is plain, give the sums and derivative rows of
// the general path (no role plan, one point at a time), bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "math/profiles/axial_divergence.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {
namespace {

struct Lane_Case {
    const char* name;
    int npr;
    std::vector<int> refined;  // slots refined, numbered 1, 2, ... in this order
    float asy1 = 0.0f;         // first asymmetry coefficient
    float S_L = 0.03f, D_L = 0.02f;
    int task = 13;  // points per task (the points ahead end with the task)
};

// Four overlapping reflections of a cubic cell a = 4 (Cu Ka1), the pattern over 36-68
// degrees in tasks of points.
struct Lane_Peaks {
    std::array<float, 97> par{};
    std::array<int, 97> par_num{};
    std::array<int, 9> glb_num{};
    int npar = 0;
    std::vector<Reflection_Profile> refl;
    std::vector<std::vector<float>> dersto;
    std::vector<odx::Axial_Cache_Type> axial;
    std::vector<Param_Role> roles;
    Role_Plan plan;
    Point_Phase_Inputs ph;
    Point_Pattern_Inputs pat;
    std::array<std::array<float, 3>, 4> hkl{{{1, 1, 1}, {2, 0, 0}, {2, 1, 1}, {2, 2, 0}}};

    explicit Lane_Peaks(const Lane_Case& c) {
        par[slot::Scale - 1] = 1.5f;
        par[slot::U - 1] = 0.02f;
        par[slot::V - 1] = -0.01f;
        par[slot::W - 1] = 0.01f;
        for (int k = 0; k < 3; ++k) par[slot::Cell_A - 1 + k] = 1.0f / 16.0f;
        par[slot::X - 1] = c.npr == Npr_TCH ? 0.06f : 0.004f;
        par[slot::Y - 1] = c.npr == Npr_TCH ? 0.05f : 0.0f;
        par[slot::Shape1 - 1] = 0.4f;
        par[slot::S_L - 1] = c.S_L;
        par[slot::D_L - 1] = c.D_L;
        par[slot::Asy1 - 1] = c.asy1;
        for (int s : c.refined) par_num[static_cast<std::size_t>(s - 1)] = ++npar;
        pat.Wdt = 12.0f;
        pat.AsyLim = 50.0f;  // the last reflections without asymmetry
        ph.Npr = c.npr;
        ph.Par = par.data();
        Role_Options opt;
        opt.Npr = c.npr;
        roles = Build_Parameter_Roles(opt, par_num, glb_num, npar);
        plan = Build_Role_Plan(roles);
        ph.Roles = roles;
        std::array<float, 9> glb{};
        Reflection_Setup_Inputs in;
        in.Npr = c.npr;
        in.Par = par.data();
        in.Par_Num = par_num.data();
        in.Glb = glb;
        in.Glb_Num = glb_num;
        in.Lambda1 = 1.5406f;
        refl.resize(hkl.size());
        dersto.assign(hkl.size(), std::vector<float>(static_cast<std::size_t>(npar), 0.0f));
        axial.resize(hkl.size());
        for (std::size_t j = 0; j < refl.size(); ++j) {
            int neg_g = 0, neg_l = 0;
            Reflection_Profile& r = refl[j];
            Calc_Reflection_Profiles(in, hkl[j], 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 1.0f, npar, dersto[j], r,
                                     neg_g, neg_l);
            r.Intensity_Factor = 2.0f;
            // Entries of every size in the rows (the shape entries too).
            for (int p = 0; p < npar; ++p) dersto[j][static_cast<std::size_t>(p)] += 0.25f * static_cast<float>(p + 1);
            if (Prepare_Axial_Set_Up(pat, ph, r, axial[j])) r.Axial = &axial[j];
        }
    }

    // Sums and rows of the points taken reflection by reflection in runs of task points,
    // as the point after point calculation lays them out.
    std::vector<float> by_reflection(int task) {
        ph.Plan = &plan;
        std::vector<float> xs, out;
        for (int i = 0; i < 1600; ++i) xs.push_back(36.0f + 0.02f * static_cast<float>(i));
        const std::size_t row = static_cast<std::size_t>(npar);
        std::vector<float> sums(xs.size(), 0.0f), rows(xs.size() * row, 0.0f);
        std::vector<float*> row_of, values(xs.size(), nullptr);
        for (std::size_t i = 0; i < xs.size(); ++i) row_of.push_back(rows.data() + i * row);
        const std::vector<int> firsts(xs.size(), 0);
        for (std::size_t at = 0; at < xs.size(); at += static_cast<std::size_t>(task)) {
            Point_Deriv_Run run;
            run.Count = static_cast<int>(std::min(static_cast<std::size_t>(task), xs.size() - at));
            run.X = xs.data() + at;
            run.Sum = sums.data() + at;
            run.Deriv = row_of.data() + at;
            run.Values = values.data() + at;
            run.First = firsts.data() + at;
            for (int j = 0; j < 4; ++j)
                Add_Axial_Peak_Derivatives(pat, ph, refl[static_cast<std::size_t>(j)], j,
                                           dersto[static_cast<std::size_t>(j)].data(), run);
        }
        for (std::size_t i = 0; i < xs.size(); ++i) {
            out.push_back(sums[i]);
            out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(i * row),
                       rows.begin() + static_cast<std::ptrdiff_t>((i + 1) * row));
        }
        return out;
    }

    // Sums and rows point after point; with lanes, the plan and the task's points ahead.
    std::vector<float> calculate(bool lanes, int task) {
        ph.Plan = lanes ? &plan : nullptr;
        std::vector<float> xs, out;
        for (int i = 0; i < 1600; ++i) xs.push_back(36.0f + 0.02f * static_cast<float>(i));
        std::vector<float> d(static_cast<std::size_t>(npar));
        for (std::size_t i = 0; i < xs.size(); ++i) {
            Point_Pattern_Inputs p = pat;
            const std::size_t end = std::min(xs.size(), (i / static_cast<std::size_t>(task) + 1) * static_cast<std::size_t>(task));
            if (lanes) p.Ahead_X = std::span<const float>(xs.data() + i + 1, end - i - 1);
            bool illegal = false;
            out.push_back(Calc_Yi_Point(xs[i], p, std::span<const Point_Phase_Inputs>(&ph, 1), refl, 0, 3,
                                        [&](int j) { return dersto[static_cast<std::size_t>(j)].data(); }, npar, d,
                                        &illegal));
            out.insert(out.end(), d.begin(), d.end());
        }
        return out;
    }
};

void PrintTo(const Lane_Case& c, std::ostream* os) { *os << c.name; }

class AxialLanes : public ::testing::TestWithParam<Lane_Case> {};

TEST_P(AxialLanes, GiveTheBitsOfTheGeneralPath) {
    const Lane_Case& c = GetParam();
    Lane_Peaks peaks(c);
    const std::vector<float> want = peaks.calculate(false, c.task);
    const std::vector<float> got = peaks.calculate(true, c.task);
    ASSERT_EQ(want.size(), got.size());
    int differing = 0, nonzero = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(want[i]) != std::bit_cast<std::uint32_t>(got[i])) ++differing;
        if (want[i] != 0.0f) ++nonzero;
    }
    EXPECT_EQ(differing, 0) << c.name;
    EXPECT_GT(nonzero, 1000) << c.name;
}

// The peaks taken reflection by reflection, their points eight lanes at a time.
TEST_P(AxialLanes, ReflectionByReflectionGivesTheBitsOfTheGeneralPath) {
    const Lane_Case& c = GetParam();
    Lane_Peaks peaks(c);
    ASSERT_TRUE(Axial_Derivatives_Planned(Point_Phase_Inputs{c.npr, peaks.par.data(), peaks.roles, nullptr, &peaks.plan},
                                          peaks.npar));
    const std::vector<float> want = peaks.calculate(false, c.task);
    const std::vector<float> got = peaks.by_reflection(c.task);
    ASSERT_EQ(want.size(), got.size());
    int differing = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (std::bit_cast<std::uint32_t>(want[i]) != std::bit_cast<std::uint32_t>(got[i])) ++differing;
    EXPECT_EQ(differing, 0) << c.name;
}

using namespace slot;
INSTANTIATE_TEST_SUITE_P(
    Roles, AxialLanes,
    ::testing::Values(
        Lane_Case{"tch_intensity_position_width", Npr_TCH, {Scale, Cell_A, U}},
        Lane_Case{"tch_position_alone", Npr_TCH, {Cell_A}, 0.0f, 0.03f, 0.02f, 8},
        Lane_Case{"tch_width_alone", Npr_TCH, {W}, 0.0f, 0.03f, 0.02f, 32},
        Lane_Case{"tch_lorentz", Npr_TCH, {Scale, X, Y}},
        Lane_Case{"tch_axial_pair", Npr_TCH, {Scale, S_L, D_L}},
        Lane_Case{"tch_pair_rule", Npr_TCH, {Scale, Cell_A, S_L}, 0.0f, 0.04f, 0.0f},
        Lane_Case{"tch_asymmetry_refined_at_zero", Npr_TCH, {Scale, Cell_A, Asy1}},
        Lane_Case{"tch_asymmetry_not_refined", Npr_TCH, {Scale, Cell_A, U}, 0.08f},
        Lane_Case{"tch_no_axial_divergence", Npr_TCH, {Scale, Cell_A, U}, 0.0f, 0.0f, 0.0f},
        Lane_Case{"tch_one_point_tasks", Npr_TCH, {Scale, Cell_A, U}, 0.0f, 0.03f, 0.02f, 1},
        Lane_Case{"axial_pv_position_width", Npr_Axial_PV, {Scale, Cell_A, U}},
        Lane_Case{"axial_pv_mixing", Npr_Axial_PV, {Scale, Shape1}, 0.0f, 0.03f, 0.02f, 7},
        Lane_Case{"axial_pv_pair_and_asymmetry", Npr_Axial_PV, {Scale, S_L, D_L, Asy1}, 0.05f},
        // Eight roles among eight parameters, then intensity entries past a block.
        Lane_Case{"tch_every_width_role", Npr_TCH, {U, X, Y, S_L, D_L, Cell_A, LorStr, Strain_First, Scale}},
        Lane_Case{"tch_every_width_role_short_tasks", Npr_TCH, {U, X, Y, S_L, D_L, Cell_A, LorStr, Strain_First, Scale},
                  0.0f, 0.03f, 0.02f, 5}),
    [](const ::testing::TestParamInfo<Lane_Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace korvane
