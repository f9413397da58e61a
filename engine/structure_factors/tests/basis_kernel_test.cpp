/*
 * Tests the magnetic structure factor computed from basis functions, one reflection at a time.
 * Simple structures are compared with values worked out by hand, a matrix basis is compared with
 * the moment kernel, and analytic derivatives are compared with central differences. These tests
 * fill a Basis_Phase by hand and pass it straight to the kernel. The test of the representation
 * counts goes through the global phase records instead, and so resets them first.
 */
#include "structure_factors/basis_kernel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/phase_records.h"

namespace korvane {
namespace {

SF_Operator make_op(std::array<std::array<int, 3>, 3> r, odx::Vec3 t) {
    SF_Operator op;
    op.R = r;
    op.t = t;
    return op;
}
const std::array<std::array<int, 3>, 3> Id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// One operator, one basis function (m, 0, 0), C1 = 1, an atom at the origin.
Basis_Phase one_function(float m) {
    Basis_Phase p;
    p.Operators = {make_op(Id, {0, 0, 0})};
    p.Nsym = 1;
    p.N_Bas = 1;
    // The indices are representation, operator, basis function and component. Here there is one
    // representation with one operator, and the functions not set below stay zero.
    p.Basis_R = {{{}}};
    p.Basis_I = {{{}}};
    p.Basis_R[0][0][0] = {m, 0.0f, 0.0f};
    p.Lengths = {4.0f, 5.0f, 6.0f};
    Basis_Atom a;
    a.Occ = 1.0f;
    a.C[0] = 1.0f;
    p.Atoms = {a};
    return p;
}

TEST(Basis_Kernel, OneFunctionCases) {
    // The moment of 2.5 gives pm = 0.674 and an expected square of about 0.454.
    const float m = 2.5f, pm = 0.26954200863838196f * m;
    const struct {
        const char* name;
        int imaginary, centric;
        odx::Vec3 H;
        float expected;
        bool imaginary_mhv;
    } cases[] = {
        {"along_b_star", 0, 1, {0, 1, 0}, pm * pm, false},
        {"along_a_star", 0, 1, {1, 0, 0}, 0.0f, false},
        {"imaginary_coefficient", 1, 1, {0, 1, 0}, pm * pm, true},
        {"centric_not_doubled", 0, 2, {0, 1, 0}, pm * pm, false},
        {"centric_imaginary_left_out", 1, 2, {0, 1, 0}, 0.0f, true},
    };
    // Only the part of the moment perpendicular to H scatters. The moment lies along a, so H along
    // b* sees all of it and H along a* sees none. An imaginary coefficient turns the amplitude by
    // a quarter of a circle and leaves its square unchanged.
    for (const auto& c : cases) {
        Basis_Phase p = one_function(m);
        p.Imaginary[0] = c.imaginary;
        p.Centric = c.centric;
        // The l term is left out because l is 0 in all the cases; (0,1,0) gives 1/25/4 = 0.01.
        const float s2 = (c.H[0] * c.H[0] / 16 + c.H[1] * c.H[1] / 25) / 4;
        Magnetic_SF_Result out;
        Magnetic_SF_Basis_Kernel(p, c.H, s2, 0, false, out, {});
        EXPECT_NEAR(out.Value, c.expected, 1e-6f) << c.name;
        // In the centric case with an imaginary coefficient, Value is 0 while Mhv still carries
        // the imaginary amplitude. The absolute value is compared, so the sign of that amplitude
        // is left open.
        if (c.imaginary_mhv) {
            EXPECT_EQ(out.Mhv[0].real(), 0.0f) << c.name;
            EXPECT_NEAR(std::abs(out.Mhv[0].imag()), pm, 1e-6f) << c.name;
        } else {
            EXPECT_EQ(out.Mhv[0].imag(), 0.0f) << c.name;
        }
    }
    // A coefficient beyond N_Bas has no effect.
    Basis_Phase p = one_function(m);
    // This second function is perpendicular to H, so it would show if it were counted: the value
    // would rise from 0.454 to about 1.108.
    p.Basis_R[0][0][1] = {0.0f, 0.0f, 3.0f};
    p.Atoms[0].C[1] = 1.0f;
    Magnetic_SF_Result out;
    Magnetic_SF_Basis_Kernel(p, {0, 1, 0}, 0.01f, 0, false, out, {});
    EXPECT_NEAR(out.Value, pm * pm, 1e-6f);
    // The same result object is used again, so an exact zero also shows that the kernel overwrites
    // the earlier Value.
    p.N_Bas = 0;
    Magnetic_SF_Basis_Kernel(p, {0, 1, 0}, 0.01f, 0, false, out, {});
    EXPECT_EQ(out.Value, 0.0f);
}

// The representations of a phase follow those of the earlier phases in the store,
// whatever kind those phases are.
TEST(Basis_Kernel, RepresentationsFollowThoseOfEarlierPhases) {
    // The phase records are global, so whatever an earlier test left in them has to go first.
    Reset_Phase_Records();
    Phase_Records[0].MagMat = -3;   // negative: imaginary parts follow
    Phase_Records[1].MagMat = 2;
    Phase_Records[1].N_Bas = 12;    // an atom has nine coefficients
    Basis_Phase bp;
    // Starting from -1, a value that cannot be a count, shows that the call really writes the
    // output.
    int earlier = -1;
    // The first argument is the phase number. Phase 2 has 2 representations of its own and starts
    // after the 3 of phase 1, counted without their sign.
    EXPECT_EQ(Basis_Phase_Common(2, 1, 1, bp, earlier), 2);
    EXPECT_EQ(earlier, 3);
    // Ireps keeps the sign, while the count returned for the same phase further down is the plain
    // 3.
    EXPECT_EQ(Ireps(Phase_Records[0]), -3);
    EXPECT_EQ(bp.N_Bas, 9);
    EXPECT_EQ(Basis_Phase_Common(1, 1, 1, bp, earlier), 3);
    EXPECT_EQ(earlier, 0);
}

// Basis functions M_g e_x, M_g e_y, M_g e_z with coefficients R describe the same
// structure as the moment R under the matrices M_g.
TEST(Basis_Kernel, EqualsMomentKernelForMatrixBasis) {
    // The two phases must agree in operators, cell and atom, so that the only difference left is
    // how the moment is described.
    Magnetic_Phase mp;
    mp.Operators = {make_op(Id, {0, 0, 0}), make_op({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.5f}),
                    make_op({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {0.5f, 0.5f, 0.0f})};
    mp.Nsym = 3;
    mp.Matrices = {{Magnetic_Matrix(1), Magnetic_Matrix(-2), Magnetic_Matrix(5)}};
    mp.Shifts = {{0, 0, 0}};
    mp.Lengths = {5.0f, 6.0f, 7.0f};
    Magnetic_Atom ma;
    ma.x = {0.12f, 0.34f, 0.56f};
    ma.Occ = 0.7f;
    ma.Biso = 0.4f;
    ma.MagPh = 0.1f;
    ma.R = {1.5f, -0.5f, 0.8f};
    ma.Form_Factor = 0.9f;
    mp.Atoms = {ma};

    Basis_Phase bp;
    bp.Operators = mp.Operators;
    bp.Nsym = 3;
    bp.Lengths = mp.Lengths;
    bp.N_Bas = 3;
    // One representation with three operators; assigning the real parts to Basis_I afterwards
    // copies zeros of the same shape.
    bp.Basis_R.assign(1, std::vector<std::array<odx::Vec3, Max_Basis_Coefficients>>(3));
    bp.Basis_I = bp.Basis_R;
    for (int g = 0; g < 3; ++g)
        for (int b = 0; b < 3; ++b)
            for (int u = 0; u < 3; ++u) bp.Basis_R[0][g][b][u] = mp.Matrices[0][g][u][b];
    Basis_Atom ba;
    ba.x = ma.x;
    ba.Occ = ma.Occ;
    ba.Biso = ma.Biso;
    ba.MagPh = ma.MagPh;
    ba.Form_Factor = ma.Form_Factor;
    // The three moment components become the first three coefficients.
    ba.C = {1.5f, -0.5f, 0.8f};
    bp.Atoms = {ba};
    for (const odx::Vec3 H : {odx::Vec3{1, 2, -1}, odx::Vec3{0, 1, 3}, odx::Vec3{2, 0, 1}}) {
        const float s2 = (H[0] * H[0] / 25 + H[1] * H[1] / 36 + H[2] * H[2] / 49) / 4;
        Magnetic_SF_Result a, b;
        Magnetic_SF_Kernel(mp, H, s2, 0, false, a, {});
        Magnetic_SF_Basis_Kernel(bp, H, s2, 0, false, b, {});
        // The tolerance is relative, with a small absolute part so that a reflection of zero
        // intensity can still pass.
        EXPECT_NEAR(b.Value, a.Value, 1e-5f * a.Value + 1e-7f);
        for (int u = 0; u < 3; ++u) {
            EXPECT_NEAR(b.Mhv[u].real(), a.Mhv[u].real(), 1e-5f);
            EXPECT_NEAR(b.Mhv[u].imag(), a.Mhv[u].imag(), 1e-5f);
        }
    }
}

// nvk serves twice: as the number of propagation vectors of the phase and as the index of the one
// that the reflection belongs to.
struct Basis_Case {
    const char* name;
    int centric;
    bool mirror;
    int nvk;
};

class Basis_Derivatives : public ::testing::TestWithParam<Basis_Case> {};

// Computes all derivatives in one call, then shifts one parameter at a time and compares the slope
// of Value with the analytic result.
TEST_P(Basis_Derivatives, AgreeWithCentralDifferences) {
    const Basis_Case c = GetParam();
    Basis_Phase p;
    p.Operators = {make_op(Id, {0, 0, 0}), make_op({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0.0f, 0.5f, 0.0f})};
    p.Nsym = 2;
    p.Centric = c.centric;
    p.Nvk = c.nvk;
    p.K_Equivalent = {true, false};
    // Eight functions are active although nine coefficients are filled, so slot 15 tests the
    // cut-off.
    p.N_Bas = 8;
    // Real and imaginary coefficients are mixed so that both kinds of derivative are covered.
    p.Imaginary = {0, 1, 0, 1, 0, 0, 1, 0, 0};
    p.Lengths = {5.0f, 6.0f, 7.0f};
    p.Angles = {90.0f, 95.0f, 90.0f};
    p.Derivatives = true;
    p.Scale_Square = 2;
    p.Basis_R.assign(2, std::vector<std::array<odx::Vec3, Max_Basis_Coefficients>>(2));
    p.Basis_I = p.Basis_R;
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
            for (int b = 0; b < 8; ++b)
                for (int u = 0; u < 3; ++u) {
                    // Sines and cosines of the indices give irregular values that are the same in
                    // each run.
                    p.Basis_R[r][g][b][u] = std::sin(1.0f + r + 2.0f * g + 3.0f * b + 5.0f * u);
                    p.Basis_I[r][g][b][u] = 0.5f * std::cos(2.0f + r + g + 7.0f * b + 3.0f * u);
                }
    for (int i = 0; i < 2; ++i) {
        Basis_Atom a;
        a.x = {0.13f + 0.4f * i, 0.27f, 0.61f - 0.2f * i};
        a.Biso = 0.3f;
        a.Occ = 0.9f - 0.2f * i;
        a.MagPh = 0.05f;
        a.Rep = i + 1;
        a.Form_Factor = 0.8f;
        for (int b = 0; b < 9; ++b) a.C[b] = 0.3f * (b + 1) - 0.7f * i;
        for (int q = 0; q < 15; ++q) {
            // Each atom owns 15 consecutive parameter numbers. Slot 3 of the second atom is number
            // 18 and its derivative lands in deriv[17].
            a.Number[q] = i * 15 + q + 1;
            // The multiplier of -1 on x shows that derivatives are scaled by it; the central
            // difference is multiplied by the same factor.
            a.Multiplier[q] = q == 0 ? -1.0f : 1.0f;
        }
        p.Atoms.push_back(a);
    }
    const odx::Vec3 H{1.0f, 1.0f, c.nvk ? 2.5f : 2.0f};
    const float s2 = 0.05f;
    std::vector<float> deriv(30, 0.0f);
    Magnetic_SF_Result out;
    Magnetic_SF_Basis_Kernel(p, H, s2, c.nvk, c.mirror, out, deriv);
    // Part of the tolerance below is proportional to Value, and a nearly extinct reflection would
    // make the comparison meaningless.
    ASSERT_GT(out.Value, 0.01f);
    // MagPh sits at slot 12 in the middle of the coefficients, so slots 6 to 11 are C[0] to C[5]
    // and slots 13 to 15 are C[6] to C[8].
    const auto value_of = [&](Basis_Phase& q, int i, int slot) -> float& {
        Basis_Atom& a = q.Atoms[i];
        if (slot <= 3) return a.x[slot - 1];
        if (slot == 4) return a.Biso;
        if (slot == 5) return a.Occ;
        if (slot == 12) return a.MagPh;
        return a.C[slot <= 11 ? slot - 6 : slot - 7];
    };
    for (int i = 0; i < 2; ++i)
        for (int slot = 1; slot <= 15; ++slot) {
            // A fresh copy for each slot keeps one shift from leaking into the next. The reference
            // v points into this copy, so q must outlive it.
            Basis_Phase q = p;
            q.Derivatives = false;
            float& v = value_of(q, i, slot);
            const float v0 = v, step = 1e-3f;
            Magnetic_SF_Result plus, minus;
            v = v0 + step;
            Magnetic_SF_Basis_Kernel(q, H, s2, c.nvk, c.mirror, plus, {});
            v = v0 - step;
            Magnetic_SF_Basis_Kernel(q, H, s2, c.nvk, c.mirror, minus, {});
            const double fd = (static_cast<double>(plus.Value) - minus.Value) / (2.0 * step) *
                              p.Atoms[i].Multiplier[slot - 1];
            EXPECT_NEAR(deriv[i * 15 + slot - 1], fd, 3e-3 * std::abs(fd) + 5e-4 * out.Value)
                << c.name << " atom " << i << " slot " << slot;
        }
    // C9 lies beyond N_Bas: no derivative.
    EXPECT_EQ(deriv[14], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Basis_Derivatives,
                         ::testing::Values(Basis_Case{"acentric", 1, false, 0}, Basis_Case{"centric", 2, false, 0},
                                           Basis_Case{"satellite_mirror", 1, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
