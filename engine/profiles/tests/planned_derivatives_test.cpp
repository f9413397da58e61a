// The grouped derivative accumulation of the point routine, the reflection's stored
// TCH slopes and the joint asymmetry routine give the very bits of the forms they
// replace: the role loop over every parameter, the slopes formed at the point and the
// two asymmetry routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Stricter than comparing floats: +0 and -0 differ, while a NaN equals a NaN of the same bits. The
// cases below with infinite and NaN terms need the second. The sizes are compared first, so memcmp
// stays within both vectors.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The accumulation as the role loop forms it.
void role_loop(std::span<const Param_Role> roles, const float* d, const Peak_At_Point& pk, float* deriv) {
    // The product runs left to right, d times term and then the factor. Another grouping could
    // round differently or overflow at another place, and would no longer give the same bits.
    // Zeros are multiplied too, so an infinite term turns them into NaN.
    for (std::size_t p = 0; p < roles.size(); ++p)
        deriv[p] += d[p] * pk.term * pk.role_factor[static_cast<int>(roles[p])];
}

TEST(RolePlan, GroupsIntensityRunsAndListsTheOtherRoles) {
    using R = Param_Role;
    const std::vector<R> roles{R::Intensity, R::Intensity, R::Position, R::Intensity, R::None,
                               R::Width2,    R::Intensity, R::Intensity, R::Intensity};
    // Runs are half-open ranges of neighbouring Intensity entries: places 0 and 1 become {0, 2},
    // the single place 3 becomes {3, 4}, places 6 to 8 become {6, 9}. What lies between goes to
    // Other in rising order with its role beside it, None included.
    const Role_Plan plan = Build_Role_Plan(roles);
    EXPECT_EQ(plan.Count, 9);
    ASSERT_EQ(plan.Runs.size(), 3u);
    EXPECT_EQ(plan.Runs[0], (std::array<int, 2>{0, 2}));
    EXPECT_EQ(plan.Runs[1], (std::array<int, 2>{3, 4}));
    EXPECT_EQ(plan.Runs[2], (std::array<int, 2>{6, 9}));
    EXPECT_EQ(plan.Other, (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(plan.Other_Role, (std::vector<unsigned char>{static_cast<unsigned char>(R::Position),
                                                           static_cast<unsigned char>(R::None),
                                                           static_cast<unsigned char>(R::Width2)}));
    EXPECT_TRUE(Build_Role_Plan({}).Runs.empty());
}

// Rows of 150 entries with the zero stretches of a two-phase pattern (the other phase's
// parameters), signed zeros, subnormals and large values; a few points' worth of
// reflections added in turn into sums begun at +0.
struct Accumulation_Case {
    const char* name;
    // Scale of a reflection's contribution. One reflection of a row set uses it exactly as given,
    // while the others vary it.
    float term;
    float special_factor;  // factor of the Position role
    float special_entry;   // an entry put among the zeros
};

class PlannedAccumulation : public ::testing::TestWithParam<Accumulation_Case> {};

TEST_P(PlannedAccumulation, GivesTheBitsOfTheRoleLoop) {
    const Accumulation_Case& c = GetParam();
    constexpr int n = 150;
    std::vector<Param_Role> roles(n, Param_Role::Intensity);
    // These roles cut the Intensity entries into four runs of unequal length, 1 to 79, 87 to 89,
    // 93 to 139 and 141 to 149, so short and long runs are both summed.
    for (int p : {0, 80, 81, 82, 83, 90, 140}) roles[p] = Param_Role::Position;
    for (int p : {84, 85, 86}) roles[p] = Param_Role::Width2;
    roles[91] = Param_Role::None;
    roles[92] = Param_Role::Mixing;
    const Role_Plan plan = Build_Role_Plan(roles);
    // Fixed seed: a failure comes back with the same numbers.
    std::mt19937 gen(20);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    std::vector<std::vector<float>> rows;
    for (int j = 0; j < 12; ++j) {
        std::vector<float> d(n);
        // The powers of ten go from -3 to 3 with the place, so neighbouring entries differ widely
        // in size and a change in the order of rounding is likely to show.
        for (int p = 0; p < n; ++p) d[p] = u(gen) * std::pow(10.0f, static_cast<float>(p % 7) - 3.0f);
        // Zero stretches: the other phase, the background.
        const int lo = j % 2 == 0 ? 75 : 7, hi = j % 2 == 0 ? n : 75;
        // Every fifth zero is negative. Adding a zero of either sign to a sum begun at +0 leaves
        // +0, so passing over zeros is harmless with a finite term. With an infinite or NaN term
        // it is not, since 0 x Inf is NaN.
        for (int p = lo; p < hi; ++p) d[p] = (p % 5 == 0) ? -0.0f : 0.0f;
        for (int p = 1; p < 7; ++p) d[p] = 0.0f;
        // In even rows this is place 84, a Width2 entry, and in odd rows place 16, an Intensity
        // entry. The value is thus met both inside a run and among the other roles.
        d[static_cast<std::size_t>(lo + 9)] = c.special_entry;
        d[static_cast<std::size_t>(lo + 20)] = 1.0e-42f;  // subnormal
        rows.push_back(d);
    }
    std::vector<float> want(n, 0.0f), got(n, 0.0f);
    for (int j = 0; j < 12; ++j) {
        Peak_At_Point pk;
        // Row 5 takes the term unscaled. That matters for the 3.0e38 case: times 1.1 it is still
        // finite, but from row 2 on the factor 1.2 or more makes it infinite, and only row 5
        // returns to the finite value.
        pk.term = j == 5 ? c.term : c.term * (1.0f + 0.1f * j);
        // The None role keeps factor 0 and still takes part: its entry adds 0 for ordinary numbers
        // but NaN when d times term is infinite.
        for (float& g : pk.role_factor) g = 0.0f;
        // Multiplying by exactly 1 does not change a number's bits, so a sum that leaves this
        // factor out can still match the role loop.
        pk.role_factor[static_cast<int>(Param_Role::Intensity)] = 1.0f;
        pk.role_factor[static_cast<int>(Param_Role::Position)] = c.special_factor;
        pk.role_factor[static_cast<int>(Param_Role::Width2)] = -0.37f;
        pk.role_factor[static_cast<int>(Param_Role::Mixing)] = 2.5e-3f;
        // Both sums run on through the twelve rows from the same inputs, so a difference that
        // arises in one row can carry over to the comparison at the end.
        role_loop(roles, rows[static_cast<std::size_t>(j)].data(), pk, want.data());
        Add_Planned_Derivatives(plan, rows[static_cast<std::size_t>(j)].data(), pk, got.data());
    }
    EXPECT_TRUE(same_bits(want, got)) << c.name;
}

// Rows short enough to be added in one pass (lengths around the eight-entry blocks and
// at the longest such row), the same terms.
TEST_P(PlannedAccumulation, GivesTheBitsOfTheRoleLoopInShortRows) {
    const Accumulation_Case& c = GetParam();
    // Against blocks of eight, 1 and 7 fill none, 13 is one block and five over, 20 is two blocks
    // and four over.
    for (int n : {1, 7, 13, 20, Dense_Plan_Count}) {
        std::vector<Param_Role> roles(static_cast<std::size_t>(n), Param_Role::Intensity);
        for (int p : {0, 5, 9, 17, 40, 63})
            if (p < n) roles[static_cast<std::size_t>(p)] = p == 17 ? Param_Role::Width2 : Param_Role::Position;
        // Set after the loop and only where the row is long enough, so lengths 1 and 7 have just
        // Intensity and Position, while 13 is the first with None and Mixing.
        if (n > 11) roles[11] = Param_Role::None;
        if (n > 12) roles[12] = Param_Role::Mixing;
        const Role_Plan plan = Build_Role_Plan(roles);
        // Confirms that the plan holds its per-parameter factors, one for each entry of the row,
        // before the sums are compared.
        ASSERT_EQ(plan.Unit_Factor.size(), static_cast<std::size_t>(n));
        std::mt19937 gen(static_cast<unsigned>(n));
        std::uniform_real_distribution<float> u(-3.0f, 3.0f);
        std::vector<float> want(static_cast<std::size_t>(n), 0.0f), got = want;
        for (int j = 0; j < 6; ++j) {
            std::vector<float> d(static_cast<std::size_t>(n));
            // A third of the entries are zeros, negative at odd places, and the pattern moves on
            // by one place with each row. A place is therefore zero in two of the six rows and
            // usually not in the others.
            for (int p = 0; p < n; ++p)
                d[static_cast<std::size_t>(p)] = p % 3 == j % 3 ? (p % 2 ? -0.0f : 0.0f) : u(gen) * std::pow(10.0f, static_cast<float>(p % 7) - 3.0f);
            // The place wanders from row to row: with 7 parameters it is 0, 5, 3, 1, 6, 4. With
            // one parameter it is place 0 each time, so the random value is replaced in all rows.
            d[static_cast<std::size_t>((j * 5) % n)] = c.special_entry;
            Peak_At_Point pk;
            pk.term = j == 2 ? c.term : c.term * (1.0f + 0.1f * j);
            for (float& g : pk.role_factor) g = 0.0f;
            pk.role_factor[static_cast<int>(Param_Role::Intensity)] = 1.0f;
            pk.role_factor[static_cast<int>(Param_Role::Position)] = c.special_factor;
            pk.role_factor[static_cast<int>(Param_Role::Width2)] = -0.37f;
            pk.role_factor[static_cast<int>(Param_Role::Mixing)] = 2.5e-3f;
            role_loop(roles, d.data(), pk, want.data());
            Add_Planned_Derivatives(plan, d.data(), pk, got.data());
        }
        EXPECT_TRUE(same_bits(want, got)) << c.name << ", " << n << " parameters";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terms, PlannedAccumulation,
    ::testing::Values(Accumulation_Case{"ordinary", 0.75f, 12.5f, 0.0f},
                      Accumulation_Case{"negative term", -3.0e-4f, -1.0f, 4.0f},
                      Accumulation_Case{"zero term", 0.0f, 3.0f, 0.0f},
                      Accumulation_Case{"negative zero term", -0.0f, 3.0f, -2.0f},
                      Accumulation_Case{"subnormal term", 3.0e-40f, 1.0f, 1.0e30f},
                      Accumulation_Case{"infinite term", Inf, 1.0f, 0.0f},
                      Accumulation_Case{"not-a-number term", NaN, 1.0f, 0.0f},
                      Accumulation_Case{"infinite role factor", 0.5f, Inf, 0.0f},
                      Accumulation_Case{"overflowing entry", 3.0e38f, 1.0f, 3.0e38f}),
    [](const ::testing::TestParamInfo<Accumulation_Case>& i) {
        // GoogleTest allows only letters, digits and underscores in the name of a parameterised
        // test, so "not-a-number term" becomes "not_a_number_term".
        std::string s = i.param.name;
        for (char& ch : s)
            if (ch == ' ' || ch == '-') ch = '_';
        return s;
    });

// A monoclinic phase's reflections prepared with their derivative entries, the point
// routine run with and without the plan, and with the TCH slopes stored or formed at
// the point.
struct Pattern_Fixture {
    int npr;
    std::array<float, 97> par{};
    // Numbers of the refined parameters, counted from 1. Entries left at 0 stand for parameters
    // that are not refined.
    std::array<int, 97> par_num{};
    std::array<int, 9> glb_num{};
    std::vector<Param_Role> roles;
    Role_Plan plan;
    std::vector<Reflection_Profile> refl;
    // Derivative rows laid end to end, npar floats for each reflection kept, so row j begins at j
    // * npar.
    std::vector<float> dersto;
    Point_Pattern_Inputs pat;
    // More than the numbered parameters need: they take 14 places, or 16 for TCH. The places after
    // them up to 27 get random atom entries, and the last 12 stay zero like another phase's.
    int npar = 40;

    explicit Pattern_Fixture(int code) : npr(code) {
        auto& p = par;
        // Slots count from 1 and the array from 0, hence the - 1. The entry par[slot::Cell_A]
        // further down is therefore the second cell slot.
        p[slot::Scale - 1] = 1.3f;
        p[slot::U - 1] = 0.03f;
        p[slot::V - 1] = -0.012f;
        p[slot::W - 1] = 0.01f;
        p[slot::X - 1] = npr == Npr_TCH ? 0.02f : 0.002f;
        p[slot::Y - 1] = 0.03f;
        p[slot::Shape1 - 1] = 0.45f;
        p[slot::Asy1 - 1] = 0.05f;
        p[slot::Asy2 - 1] = 0.01f;
        if (npr == Npr_TCH) {
            p[slot::S_L - 1] = 0.02f;
            p[slot::D_L - 1] = 0.015f;
        }
        p[slot::Cell_A - 1] = 1.0f / (6.1f * 6.1f);
        p[slot::Cell_A] = 1.0f / (7.3f * 7.3f);
        p[slot::Cell_A + 1] = 1.0f / (8.2f * 8.2f);
        p[slot::Cell_A + 3] = -0.004f;
        int n = 0;
        for (int s : {slot::Scale, slot::U, slot::V, slot::W, slot::X, slot::Y, slot::Shape1, slot::Asy1, slot::Asy2,
                      slot::Cell_A, slot::Cell_A + 1, slot::Cell_A + 2, slot::Cell_A + 3})
            par_num[static_cast<std::size_t>(s - 1)] = ++n;
        if (npr == Npr_TCH) {
            par_num[slot::S_L - 1] = ++n;
            par_num[slot::D_L - 1] = ++n;
        }
        glb_num[glb::Zero - 1] = ++n;
        Role_Options opt;
        opt.Npr = npr;
        // The roles are derived from the numbers, so the numbering above has to be complete, the
        // zero shift included, before this call. The plan in turn is built from the finished
        // roles.
        roles = Build_Parameter_Roles(opt, par_num, glb_num, npar);
        plan = Build_Role_Plan(roles);
        Reflection_Setup_Inputs in;
        in.Npr = npr;
        in.Par = par.data();
        in.Par_Num = par_num.data();
        in.Glb_Num = glb_num;
        in.AsyLim = 50.0f;
        pat.Zero = 0.01f;
        pat.AsyLim = 50.0f;
        pat.Wdt = 12.0f;
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int h = 0; h <= 2; ++h)
            for (int k = 0; k <= 2; ++k)
                for (int l = -2; l <= 2; ++l) {
                    // Leaves out 000, which is no reflection, and the 00l with negative l, which
                    // repeat those with positive l. Of the 45 triples 42 remain.
                    if (h == 0 && k == 0 && l <= 0) continue;
                    Reflection_Profile r;
                    std::vector<float> d(static_cast<std::size_t>(npar));
                    int g = 0, lo = 0;
                    Calc_Reflection_Profiles(in, {float(h), float(k), float(l)}, 1 + (h + k + l) % 2, 0.0f, 0.0f, 0.0f,
                                             0.0f, 0.0f, 50.0f + 10.0f * l, 1.0f, npar, d, r, g, lo);
                    // Skips before either vector grows, so there are as many derivative rows as
                    // reflections.
                    if (!r.Valid) continue;
                    r.Intensity_Factor = 3.0f;
                    // Atom entries of this phase; those of another phase stay zero.
                    for (int q = n; q < npar - 12; ++q) d[static_cast<std::size_t>(q)] = u(gen);
                    refl.push_back(r);
                    dersto.insert(dersto.end(), d.begin(), d.end());
                }
        std::sort(refl.begin(), refl.end(), [](const auto& a, const auto& b) { return a.Two_Theta < b.Two_Theta; });
    }

    // Sum and derivatives at every 0.02 degrees from 10 to 70 over all reflections.
    std::vector<float> sweep(bool with_plan, bool stored_slopes) {
        // Works on a copy: clearing the slopes must not reach refl, which later sweeps of the same
        // fixture read again.
        std::vector<Reflection_Profile> rs = refl;
        if (!stored_slopes)
            for (auto& r : rs) {
                // With the flag down the point routine has to form the slopes itself. The stored
                // values are zeroed as well, so that reading them in spite of the flag would
                // change the result.
                r.TCH_Slopes_Ready = false;
                r.dH_dHG = r.dH_dHL = r.dEta_dHG = r.dEta_dHL = 0.0f;
            }
        Point_Phase_Inputs ph;
        ph.Npr = npr;
        ph.Par = par.data();
        ph.Roles = roles;
        // A null plan selects the role loop over every parameter.
        ph.Plan = with_plan ? &plan : nullptr;
        std::vector<float> out, deriv(static_cast<std::size_t>(npar));
        const auto rows = [&](int j) { return dersto.data() + static_cast<std::size_t>(j) * npar; };
        for (int i = 0; i <= 3000; ++i) {
            const float x = 10.0f + 0.02f * static_cast<float>(i);
            const float y = Calc_Yi_Point(x, pat, std::span<const Point_Phase_Inputs>(&ph, 1), rs, 0,
                                          static_cast<int>(rs.size()) - 1, rows, npar, deriv);
            out.push_back(y);
            // Each point adds its intensity and then its npar derivatives, 41 floats, so the
            // comparison covers 3001 x 41 = 123041 numbers.
            out.insert(out.end(), deriv.begin(), deriv.end());
        }
        return out;
    }
};

class PlannedPoint : public ::testing::TestWithParam<int> {};

TEST_P(PlannedPoint, PlanAndStoredSlopesGiveTheBitsOfThePointRoutine) {
    Pattern_Fixture f(GetParam());
    ASSERT_GT(f.refl.size(), 20u);
    // The reference uses neither shortcut. Each is then switched on alone and finally both
    // together, so the first failing line tells which one is at fault.
    const std::vector<float> reference = f.sweep(false, false);
    double nonzero = 0.0;
    for (float v : reference) nonzero += v != 0.0f;
    // Two sweeps that missed the peaks would be all zeros and would agree trivially.
    ASSERT_GT(nonzero, 1000.0);  // the sweep reaches the peaks
    EXPECT_TRUE(same_bits(reference, f.sweep(true, false)));
    EXPECT_TRUE(same_bits(reference, f.sweep(false, true)));
    EXPECT_TRUE(same_bits(reference, f.sweep(true, true)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlannedPoint, ::testing::Values(Npr_Pseudo_Voigt, Npr_TCH, Npr_Pearson_VII));

TEST(ReflectionProfile, StoresTheTchSlopesOfItsWidths) {
    Pattern_Fixture f(Npr_TCH);
    for (const Reflection_Profile& r : f.refl) {
        ASSERT_TRUE(r.TCH_Slopes_Ready);
        float a = 0, b = 0, c = 0, d = 0;
        // Takes the stored total width together with its two parts, as the slopes depend on all
        // three, and so also ties the slopes to the widths kept beside them.
        TCH_PV_Derivatives(r.HG, r.HL, r.Fwhm, a, b, c, d);
        const std::array<float, 4> want{a, b, c, d}, got{r.dH_dHG, r.dH_dHL, r.dEta_dHG, r.dEta_dHL};
        EXPECT_EQ(std::memcmp(want.data(), got.data(), sizeof want), 0);
    }
    Pattern_Fixture pv(Npr_Pseudo_Voigt);
    // Other shapes have no such slopes, and the flag must say so.
    for (const Reflection_Profile& r : pv.refl) EXPECT_FALSE(r.TCH_Slopes_Ready);
}

TEST(Asymmetry, JointRoutineGivesTheBitsOfTheTwoRoutines) {
    for (int i = -4000; i <= 4000; ++i) {
        // Covers z from -5.48 to 5.48 in 8001 steps, with 0 met exactly at i = 0.
        const float z = 0.00137f * static_cast<float>(i);
        float Fa = 0, Fb = 0, dFa = 0, dFb = 0, a = 0, b = 0, da = 0, db = 0;
        Asymmetry_Functions(z, Fa, Fb);
        Asymmetry_Slopes(z, dFa, dFb);
        Asymmetry_Functions_Slopes(z, a, b, da, db);
        const std::array<float, 4> want{Fa, Fb, dFa, dFb}, got{a, b, da, db};
        ASSERT_EQ(std::memcmp(want.data(), got.data(), sizeof want), 0) << "z = " << z;
    }
}

}  // namespace
}  // namespace korvane
