/*
 * Checks the restraint code at three levels: the integer rotations, the distance and angle
 * geometry with its derivatives, and the contributions that a full pass adds to the normal
 * equations. The fixture rebuilds the shared global arrays as one small phase of three atoms, and
 * the tests add restraints and parameter numbers to it before calling the code. Results come back
 * partly through reference arguments and partly through globals: RJAC and VX hold the accumulated
 * matrix and vector, Soft_Restraint_Results the statistics. Expected numbers follow from a cubic
 * cell of edge 10, where a fractional step of 0.1 is a length of 1.
 */
#include "cycles/soft_restraints.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cycle_fixture.h"
#include "cycles/cycle_state.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

using testing::Captured_Output;
using Mat3i = std::array<std::array<int, 3>, 3>;

// Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. If a code is
// refused, the test is marked as failed but goes on with whatever s then holds.
Vec3f apply(int code, const Vec3f& x) {
    Mat3i s{};
    EXPECT_TRUE(Restraint_Rotation(code, s));
    Vec3f r{};
    for (int i = 0; i < 3; ++i) r[i] = s[i][0] * x[0] + s[i][1] * x[1] + s[i][2] * x[2];
    return r;
}

TEST(RestraintRotations, KnownImages) {
    struct Case {
        int code;
        Vec3f x, expected;
    };
    // A negative code gives the image of its positive twin with all signs reversed: 5 takes (1, 2,
    // 3) to (3, 1, 2) and -5 takes it to (-3, -1, -2). The components are small integers, so exact
    // float comparison holds.
    const Case cases[] = {{26, {1, 0, 0}, {0, 1, 0}}, {31, {1, 0, 0}, {0, 1, 0}}, {5, {1, 2, 3}, {3, 1, 2}},
                          {-5, {1, 2, 3}, {-3, -1, -2}}, {27, {1, 2, 0}, {1, -1, 0}}, {36, {1, 2, 3}, {1, -1, -3}}};
    for (const Case& c : cases) EXPECT_EQ(apply(c.code, c.x), c.expected) << c.code;
    Mat3i s{};
    // 0 and 37 lie just outside the valid magnitudes 1 to 36.
    EXPECT_FALSE(Restraint_Rotation(0, s));
    EXPECT_FALSE(Restraint_Rotation(37, s));
}

// The cubic and hexagonal rotations are proper and each set is closed under products.
TEST(RestraintRotations, TablesAreTheTwoPointGroups) {
    auto product = [](const Mat3i& a, const Mat3i& b) {
        Mat3i c{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
        return c;
    };
    // Indexed by the code itself, so element 0 stays a zero matrix and is never used.
    std::array<Mat3i, 37> r{};
    for (int k = 1; k <= 36; ++k) {
        ASSERT_TRUE(Restraint_Rotation(k, r[k]));
        const Mat3i& m = r[k];
        const int det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                        m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                        m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        EXPECT_EQ(det, 1) << k;
    }
    // Each range is tested on its own, since a cubic rotation times a hexagonal one need not be in
    // either set. A finite set of invertible matrices closed under products also contains the
    // identity and the inverses, so these need no check of their own.
    for (auto [lo, hi] : {std::pair{1, 24}, std::pair{25, 36}})
        for (int a = lo; a <= hi; ++a)
            for (int b = lo; b <= hi; ++b) {
                const Mat3i p = product(r[a], r[b]);
                bool found = false;
                for (int k = lo; k <= hi && !found; ++k) found = r[k] == p;
                EXPECT_TRUE(found) << a << " x " << b;
            }
}

class SoftRestraints : public ::testing::Test {
protected:
    // Some tests call this again inside a loop, so it must fully reset what they change. Assigning
    // a fresh Phase_Record also drops the restraints added by the pass before.
    void SetUp() override {
        testing::make_refinement_arrays(6);
        Reset_Run_Flags();
        Run_Flags.Nph = 1;
        NREFPAR = 4;
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Pattern[0].Phase_Pattern_Cell = {10, 10, 10, 90, 90, 90};
        Phase_Records[0].Nat = 3;
        for (int a = 0; a < 3; ++a) {
            Atom_Records[a] = Atom_Record{};
            Atom_Numbers[a].fill(0);
        }
        Atom_Records[0].Atom = "O1";
        Atom_Records[1].Atom = "Fe1";
        Atom_Records[2].Atom = "O2";
        set_position(1, {0.05f, 0, 0});
        set_position(2, {0.15f, 0, 0});
        set_position(3, {0.15f, 0.1f, 0});
    }
    void set_position(int atom, Vec3f x) {
        for (int k = 0; k < 3; ++k) Atom_Records[atom - 1].Atom_Parameter_Table[k] = x[k];
    }
    // Atom, slot and parameter number count from 1: slot 1 is x, and parameter 1 appears in VX[0]
    // and RJAC(0, 0).
    void refine(int atom, int slot, int number, float multiplier) {
        Atom_Numbers[atom - 1][slot - 1] = number;
        Atom_Records[atom - 1].Atom_Code_Table[slot - 1] = multiplier;
    }
    Distance_Restraint& distance(int a1, int a2, int code, float target, float sigma) {
        auto& ph = Phase_Records[0];
        ph.Distance_Restraints.push_back({"", "", code, {0, 0, 0}, target, sigma, a1, a2});
        // Dis has to follow the length of the list, so it is set again after each addition.
        ph.Dis = static_cast<int>(ph.Distance_Restraints.size());
        return ph.Distance_Restraints.back();
    }
};

TEST_F(SoftRestraints, DistanceAndItsDerivatives) {
    struct Case {
        int code;
        float d;
    };
    for (const Case c : {Case{1, 1.0f}, Case{-1, 2.0f}}) {
        // Empties the list so that the restraint added next is number 1, the one the call below
        // evaluates. Without it the second pass would still use code 1.
        SetUp();
        distance(1, 2, c.code, 1.0f, 0.01f);
        Vec3f g1, g2;
        const float d = Restraint_Distance({0.05f, 0, 0}, {0.15f, 0, 0}, 1, 1, g1, g2);
        // With code -1 one atom is inverted through the origin, so the separation in x is 0.05 +
        // 0.15 = 0.2, a length of 2.
        EXPECT_NEAR(d, c.d, 1e-5) << c.code;
        if (c.code == 1) {
            // The returned vectors are the derivatives multiplied by d, hence the division.
            EXPECT_NEAR(g1[0] / d, -10.0f, 1e-4);
            EXPECT_NEAR(g2[0] / d, 10.0f, 1e-4);
            EXPECT_NEAR(g1[1], 0.0f, 1e-6);
        }
    }
}

TEST_F(SoftRestraints, RightAngleAndItsDerivatives) {
    auto& ph = Phase_Records[0];
    ph.Angle_Restraints.push_back({"", "", "", {1, 1}, {}, 90.0f, 1.0f, 1, 2, 3});
    ph.Ang = 1;
    const Vec3f x1{0.1f, 0, 0}, x2{0, 0, 0}, x3{0, 0.1f, 0};
    Vec3f d1, d2, d3;
    const float theta = Restraint_Angle(x1, x2, x3, 1, 1, d1, d2, d3);
    EXPECT_NEAR(theta, 90.0f, 1e-4);
    // Degrees per unit of fractional y: the arm has length 1 and a unit of y is 10, so 10 rad =
    // 572.96 degrees, negative because the atom moves towards x3.
    EXPECT_NEAR(d1[1], -572.96f, 0.1f);
    EXPECT_NEAR(d1[0], 0.0f, 1e-3);  // moving along the bond does not change the angle
    Vec3f e1, e2, e3;
    const float moved = Restraint_Angle({0.1f, 0.001f, 0}, x2, x3, 1, 1, e1, e2, e3);
    EXPECT_NEAR(theta - moved, 0.573f, 0.005f);
    // The vertex derivative balances the two ends (the angle is invariant under translation).
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d1[k] + d2[k] + d3[k], 0.0f, 1e-2) << k;
}

TEST_F(SoftRestraints, DistanceObservationOnTheNormalEquations) {
    distance(1, 2, 1, 1.2f, 0.1f);  // d = 1, r = 0.2, w = chi2 / 0.01 = 200
    refine(1, 1, 1, 1.0f);          // x of both atoms on parameter 1: no cross term
    refine(2, 1, 1, 1.0f);
    refine(2, 2, 2, 0.5f);
    Apply_Soft_Restraints(2.0f);
    // A reference, so the checks after the second call read the new statistics.
    const auto& res = Soft_Restraint_Results[0];
    EXPECT_EQ(res.Distances.N, 1);
    EXPECT_NEAR(res.Distance_Calc[0], 1.0f, 1e-5);
    EXPECT_NEAR(res.Distances.Mean_WSq, 8.0f, 1e-3);
    EXPECT_NEAR(res.Distances.RMS, 0.2f, 1e-5);
    // Each atom's derivative is squared before summing. Squaring the sum, (-10 + 10), would give
    // 0.
    EXPECT_NEAR(RJAC(0, 0), 40000.0f, 1.0f);  // 200 (10^2 + 10^2)
    EXPECT_NEAR(VX[0], 0.0f, 1e-2);           // 200 x 0.2 x (-10 + 10)
    EXPECT_NEAR(RJAC(0, 1), 0.0f, 1e-3);      // dd/dy is zero along x
    // Only the upper triangle is filled.
    EXPECT_EQ(RJAC(1, 0), 0.0f);
    // Doubling chi2 doubles the contributions and keeps the r.m.s.
    std::fill(RJAC.data.begin(), RJAC.data.end(), 0.0f);
    Apply_Soft_Restraints(4.0f);
    EXPECT_NEAR(RJAC(0, 0), 80000.0f, 2.0f);
    EXPECT_NEAR(res.Distances.Mean_WSq, 16.0f, 2e-3);
    EXPECT_NEAR(res.Distances.RMS, 0.2f, 1e-5);
}

TEST_F(SoftRestraints, RestraintsThatCannotBeAppliedAreReportedAndNotCounted) {
    distance(1, 0, 1, 1.0f, 0.1f);
    distance(1, 2, 40, 1.0f, 0.1f);  // no such symmetry code
    Captured_Output io;
    Apply_Soft_Restraints(1.0f);
    EXPECT_EQ(Soft_Restraint_Results[0].Distances.N, 0);
    // With nothing counted the means must be exactly 0, not the NaN of 0 / 0.
    EXPECT_EQ(Soft_Restraint_Results[0].Distances.Mean_WSq, 0.0f);
    EXPECT_EQ(Soft_Restraint_Results[0].Distances.RMS, 0.0f);
    const std::string log = io.log();
    EXPECT_NE(log.find(" => Warning distance constraint:   1 not applied!\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" => Warning distance constraint:   2 not applied!\n"), std::string::npos) << log;
}

TEST_F(SoftRestraints, MomentRestraints) {
    struct Case {
        int jbt;
        float vx1, rjac11;
        int n;
    };
    // Moment (3, 4, 0) of 5 muB on two atoms named Fe1, target 4 (sigma 1, chi2 1).
    // Jbt 1: |M| restrained, d|M|/dMx = 0.6; Jbt -1: parameter 6 (Mx = 3) restrained.
    for (const Case c : {Case{1, 2 * (4 - 5) * 0.6f, 2 * 0.36f, 2}, Case{-1, 2 * (4 - 3) * 1.0f, 2 * 1.0f, 2}}) {
        SetUp();
        auto& ph = Phase_Records[0];
        ph.Jbt = c.jbt;
        ph.Moment_Restraints.push_back({"Fe1", 4.0f, 1.0f});
        ph.Mom = 1;
        Atom_Records[0].Atom = "Fe1";
        Atom_Records[1].Atom = "Fe1";
        // Given the same N_t as the other two, so only its name keeps it out of the count.
        Atom_Records[2].N_t = 1;  // O2 is not named
        for (int a = 1; a <= 2; ++a) {
            Atom_Records[a - 1].N_t = 1;
            Atom_Records[a - 1].Atom_Parameter_Table[5] = 3.0f;
            Atom_Records[a - 1].Atom_Parameter_Table[6] = 4.0f;
            refine(a, 6, 1, 1.0f);
        }
        Apply_Soft_Restraints(1.0f);
        EXPECT_EQ(Soft_Restraint_Results[0].Moments.N, c.n) << c.jbt;
        EXPECT_NEAR(VX[0], c.vx1, 1e-5) << c.jbt;
        EXPECT_NEAR(RJAC(0, 0), c.rjac11, 1e-5) << c.jbt;
    }
}

TEST_F(SoftRestraints, MomentLabelsCompareAsSixBlankPaddedCharacters) {
    struct Case {
        const char* restraint;
        int n;
    };
    // Trailing blanks do not matter, but case does, and a shorter label is not taken as a prefix.
    for (const Case c : {Case{"Fe1   ", 1}, Case{"Fe1", 1}, Case{"fe1", 0}, Case{"Fe", 0}}) {
        SetUp();
        auto& ph = Phase_Records[0];
        ph.Jbt = -1;
        ph.Moment_Restraints.push_back({c.restraint, 4.0f, 1.0f});
        ph.Mom = 1;
        Atom_Records[1].N_t = 1;
        Atom_Records[1].Atom_Parameter_Table[5] = 3.0f;
        Apply_Soft_Restraints(1.0f);
        EXPECT_EQ(Soft_Restraint_Results[0].Moments.N, c.n) << '"' << c.restraint << '"';
    }
}

TEST(QuadraticForm, UsesTheUpperTriangle) {
    std::array<std::array<float, 6>, 6> m{};
    m[0][0] = 4.0f;
    m[0][1] = 1.0f;
    m[1][0] = 100.0f;  // ignored
    m[1][1] = 2.0f;
    // Off-diagonal terms count twice: 2 x (4 + 2 x 1 + 2) = 16.
    EXPECT_FLOAT_EQ(Sqrt_Quadratic_Form6(m, {1, 1, 0, 0, 0, 0}, 2.0f), std::sqrt(16.0f));
    m[0][1] = -10.0f;
    // The form is now 2 x (4 - 20 + 2) = -28, and a negative value gives 0 instead of the NaN of
    // its square root.
    EXPECT_FLOAT_EQ(Sqrt_Quadratic_Form6(m, {1, 1, 0, 0, 0, 0}, 2.0f), 0.0f);
}

}  // namespace
}  // namespace korvane
