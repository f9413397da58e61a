/*
 * Tests the structure factor of conical magnetic structures. A single atom is compared with closed
 * formulas for fundamentals and satellites, three atoms serve to compare derivatives with central
 * differences, and a last test runs the routine that reads the global records. Cone_Axis has to
 * run before the kernel, because it fills the axis and the axis derivatives that the kernel reads
 * from the phase.
 */
#include "structure_factors/conical_kernel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

constexpr float Deg = 0.017453292f;

// With right angles the matrix is diagonal and holds the reciprocal lengths: 1/4, 1/5 and 1/6 for
// a cell of 4, 5 and 6.
odx::Mat3 orthogonal(float a, float b, float c) {
    odx::Mat3 m{};
    m[0][0] = 1 / a;
    m[1][1] = 1 / b;
    m[2][2] = 1 / c;
    return m;
}

// One atom at the origin on a cone about c.
Conical_Phase one_atom(float phic) {
    Conical_Phase p;
    // Both angles at zero put the cone axis along c, so (0,0,1) is parallel to it and (1,0,0)
    // perpendicular.
    Cone_Axis(orthogonal(4, 5, 6), 0.0f, 0.0f, p.Axis, p.dAxis);
    p.Nvk = 1;
    p.K_Equivalent = {true, false};
    Conical_Atom a;
    a.Occ = 1.0f;
    a.Mom = 3.0f;
    a.Phic = phic;
    p.Atoms = {a};
    return p;
}

TEST(Conical_Kernel, OrientationOfFundamentalsAndSatellites) {
    const float eta = 30.0f;
    const float F = 0.26954200863838196f * 3.0f;
    // The moment splits into a constant part Fc along the axis and a rotating part Fs across it.
    // For 30 degrees Fc is 0.700 and Fs is 0.404.
    const float Fc = F * std::cos(eta * Deg), Fs = F * std::sin(eta * Deg);
    const struct {
        const char* name;
        float phic;
        odx::Vec3 H;
        int ivk;
        float expected;
    } cases[] = {
        {"fundamental_parallel", eta, {0, 0, 1}, 0, 0.0f},
        {"fundamental_perpendicular", eta, {1, 0, 0}, 0, Fc * Fc},
        {"satellite_parallel", eta, {0, 0, 1}, 1, Fs * Fs / 2},
        {"satellite_perpendicular", eta, {1, 0, 0}, 1, Fs * Fs / 4},
        {"no_cone_no_satellite", 0.0f, {1, 0, 0}, 1, 0.0f},
        {"flat_cone_no_fundamental", 90.0f, {1, 0, 0}, 0, 0.0f},
    };
    // Fundamentals see the axial part and satellites the rotating one. Along the axis both
    // rotating components are perpendicular to H and give Fs*Fs/2 = 0.082; across the axis one of
    // them is lost and half of that remains. A cone angle of 0 leaves no rotating part, and 90
    // degrees leaves no axial part.
    for (const auto& c : cases) {
        const Conical_Phase p = one_atom(c.phic);
        const float s2 = (c.H[0] * c.H[0] / 16 + c.H[2] * c.H[2] / 36) / 4;
        // The kernel takes the integer indices and the real scattering vector separately. Here
        // they are equal, while the satellite in the derivative test has l = 1 against 1.4.
        const std::array<int, 3> hkl{int(c.H[0]), int(c.H[1]), int(c.H[2])};
        EXPECT_NEAR(Magnetic_SF_Conical_Kernel(p, hkl, c.H, s2, c.ivk, {}), c.expected, 1e-6f) << c.name;
    }
    // A phase without atoms must give exactly zero.
    Conical_Phase empty;
    EXPECT_EQ(Magnetic_SF_Conical_Kernel(empty, {1, 0, 0}, {1, 0, 0}, 0.01f, 0, {}), 0.0f);
}

struct Conical_Case {
    const char* name;
    int ivk;
};
class Conical_Derivatives : public ::testing::TestWithParam<Conical_Case> {};

TEST_P(Conical_Derivatives, AgreeWithCentralDifferences) {
    const int ivk = GetParam().ivk;
    const odx::Mat3 oc = orthogonal(5.2f, 6.1f, 7.3f);
    // A tilted axis away from the cell axes gives both axis angles an effect on the intensity.
    std::array<float, 2> angles{40.0f, 65.0f};
    Conical_Phase p;
    p.Nvk = 1;
    p.K_Equivalent = {true, false};
    p.Derivatives = true;
    const odx::Vec3 xs[3] = {{0.1f, 0.2f, 0.3f}, {0.6f, 0.15f, 0.8f}, {0.35f, 0.7f, 0.45f}};
    for (int i = 0; i < 3; ++i) {
        Conical_Atom a;
        a.x = xs[i];
        a.Biso = 0.3f;
        a.Occ = 0.8f;
        a.Mom = 2.0f + i;
        a.Phic = 25.0f + 10 * i;
        a.Phase = 0.1f * i;
        a.Form_Factor = 0.85f;
        for (int q = 0; q < 10; ++q) {
            // Ten parameter numbers per atom, so slot 7 of the second atom is number 17 and its
            // derivative is deriv[16].
            a.Number[q] = i * 10 + q + 1;
            a.Multiplier[q] = 1.0f;
        }
        p.Atoms.push_back(a);
    }
    Cone_Axis(oc, angles[0], angles[1], p.Axis, p.dAxis);
    const std::array<int, 3> hkl{1, 2, 1};
    const odx::Vec3 H{1.0f, 2.0f, ivk ? 1.4f : 1.0f};
    const float s2 = (H[0] * H[0] / (5.2f * 5.2f) + H[1] * H[1] / (6.1f * 6.1f) + H[2] * H[2] / (7.3f * 7.3f)) / 4;
    std::vector<float> deriv(30, 0.0f);
    const float value = Magnetic_SF_Conical_Kernel(p, hkl, H, s2, ivk, deriv);
    ASSERT_GT(value, 0.005f);
    for (int i = 0; i < 3; ++i)
        for (int slot = 1; slot <= 10; ++slot) {
            if (slot >= 9 && i > 0) {
                EXPECT_EQ(deriv[i * 10 + slot - 1], 0.0f);   // the axis belongs to the first atom
                continue;
            }
            // Slots 7, 9 and 10 are angles in degrees and need a larger step: 0.05 degrees is
            // about 0.0009 radians, close to the 0.001 used for the others.
            const float step = slot >= 7 && slot != 8 ? 0.05f : 1e-3f;
            double fd;
            Conical_Phase q = p;
            q.Derivatives = false;
            // Each evaluation works on its own copy and calls Cone_Axis again. Without that call a
            // shifted axis angle would never reach the kernel and the difference for slots 9 and
            // 10 would be zero.
            auto value_at = [&](float delta) {
                Conical_Phase r = q;
                Conical_Atom& a = r.Atoms[i];
                // The last two entries are null because the axis angles are not stored in the
                // atom; the test on slot keeps them from being dereferenced.
                float* v[10] = {&a.x[0], &a.x[1], &a.x[2], &a.Biso, &a.Occ, &a.Mom, &a.Phic, &a.Phase, nullptr, nullptr};
                std::array<float, 2> ang = angles;
                if (slot <= 8) *v[slot - 1] += delta;
                else ang[slot - 9] += delta;
                Cone_Axis(oc, ang[0], ang[1], r.Axis, r.dAxis);
                return static_cast<double>(Magnetic_SF_Conical_Kernel(r, hkl, H, s2, ivk, {}));
            };
            fd = (value_at(step) - value_at(-step)) / (2.0 * step);
            EXPECT_NEAR(deriv[i * 10 + slot - 1], fd, 3e-3 * std::abs(fd) + 5e-4 * value)
                << GetParam().name << " atom " << i << " slot " << slot;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, Conical_Derivatives,
                         ::testing::Values(Conical_Case{"fundamental", 0}, Conical_Case{"satellite", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane

#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

TEST(Magnetic_SF_Conical_Deriv, ReducesRefinedPhasesOncePerCycle) {
    Reset_Species_Tables();
    Reset_Atom_Records();
    Reset_Phase_Records();
    Reset_Parameter_Numbers();
    // A flag left set by an earlier call would make the routine skip the reduction tested here.
    Magnetic_Setup_Done.fill(0);
    Phase_Record& ph = Phase_Records[0];
    ph.Jbt = 5;
    ph.Nvk = 1;
    ph.Cell.Orth_Cr_cel = orthogonal(4, 5, 6);
    // Reduction drops whole turns and keeps the sign: 1.25 becomes 0.25 and -0.75 stays. The third
    // phase equals the first but has no parameter number, so it must stay 1.25.
    const float phases[3] = {1.25f, -0.75f, 1.25f};
    for (int i = 0; i < 3; ++i) {
        auto& v = Atom_Records[i].Atom_Parameter_Table;
        v[4] = 1.0f;
        v[5] = 2.0f;
        v[6] = 30.0f;
        v[7] = phases[i];
    }
    Atom_Numbers[0][7] = 1;
    Atom_Numbers[1][7] = 2;   // the third atom's phase is not refined
    float value = 0.0f;
    // The last-but-two argument is s2: (1/4)^2 / 4 = 1/64 for the reflection (1,0,0) and a = 4.
    Magnetic_SF_Conical_Deriv(1, 1, 1, 0, 3, 0, 1, {1, 0, 0}, {1, 0, 0}, 1.0f / 64, value, 0);
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Parameter_Table[7], 0.25f);
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[7], -0.75f);
    EXPECT_FLOAT_EQ(Atom_Records[2].Atom_Parameter_Table[7], 1.25f);
    // Axis along c (angles 0): a fundamental perpendicular to it sees the axial moments.
    const float F = 3 * 0.26954200863838196f * 2.0f * std::cos(30.0f * Deg);
    EXPECT_NEAR(value, F * F, 1e-5f);
    EXPECT_EQ(Magnetic_Setup_Done[0], 1);
}

}  // namespace
}  // namespace korvane
