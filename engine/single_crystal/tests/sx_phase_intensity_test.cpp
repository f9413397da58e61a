#include "single_crystal/sx_intensities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reflections/reflection_records.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/conical_kernel.h"
#include "structure_factors/nuc_mag_kernel.h"
#include "structure_factors/species_table.h"
#include "fe_moment_setup.h"

namespace korvane {
namespace {

// One Fe atom with a moment in a triclinic cell read with the magnetic group P1, seen in
// two magnetic domains (the identity and the two-fold axis along b) of populations p and
// 1 - p; the population of the first domain is refined parameter 1.
class SXPhaseIntensity : public ::testing::Test {
protected:
    void SetUp() override {
        sx_test::Set_Up_Fe_Moment(1, 3);
        for (int r = 0; r < 4; ++r) IHKL(r, 0) = 2;   // nuclear and magnetic
        Phase_Record& ph = Phase_Records[0];
        ph.Magnetic_Group_Block = true;
        auto& g = ph.Magnetic_Group;
        g.Multip = 1;
        g.Operators.assign(1, {});
        g.Operators[0].Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        g.Magnetic_Operators.assign(1, {});
        g.Magnetic_Operators[0].Moment_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        Polarisation_Vectors.assign(1, {});
        Magnetic_Polarisation_Vectors.assign(1, {});
        Chemical_Species_Tables[0].Species[0].Dfp = 0.945f;
        Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
        d = Magnetic_Domain_Set{};
        d.Domain_Count = 2;
        d.Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        d.Rotation[1] = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
        population(0.3f);
        d.Parameter_Number[0][0] = 1.0f;
        ph.Domain_Set_Number = 1;
    }
    static void population(float p) {
        Magnetic_Domain_Sets[0].Population[0][0] = p;
        Magnetic_Domain_Sets[0].Population[1][0] = 1.0f - p;
    }
    static float intensity(int row, const odx::Vec3& h, float s2) {
        std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
        Magnetic_Setup_Done.fill(0);
        Mode_Positions_Done.fill(0);
        float out = -1.0f;
        const Phase_Record& ph = Phase_Records[0];
        SX_Phase_Intensity(1, row, 1, 1, ph.Nat, 0, ph.Cen, {static_cast<int>(h[0]), static_cast<int>(h[1]),
                                                              static_cast<int>(h[2])}, h, s2, out);
        return out;
    }
    // Nuclear and magnetic intensity of one domain by the kernel itself.
    static void domain(int n, int row, const odx::Vec3& h, float s2, float& nuclear, float& magnetic) {
        Magnetic_Setup_Done.fill(0);
        Mode_Positions_Done.fill(0);
        Magnetic_Domain dom;
        dom.T = &Magnetic_Domain_Sets[0].Rotation[static_cast<std::size_t>(n)];
        Nuc_Mag_SF_Deriv(1, row, 1, 1, 0, 1, h, s2, nuclear, magnetic, dom);
    }
    static float s2_of(const odx::Vec3& h) {
        const float s = odx::Real_Sin_Theta_Over_Lambda(h, Phase_Records[0].Cell);
        return s * s;
    }
};

TEST_F(SXPhaseIntensity, MagneticModePhaseSumsItsDomainsOnItsNuclearPartWithPopulationDerivatives) {
    Phase_Records[0].Jbt = -6;
    for (const odx::Vec3& h : {odx::Vec3{1, 0, 1}, odx::Vec3{0, 1, 2}, odx::Vec3{-2, 1, 1}}) {
        const float s2 = s2_of(h);
        float n1 = 0, m1 = 0, n2 = 0, m2 = 0;
        domain(0, 2, h, s2, n1, m1);
        domain(1, 2, h, s2, n2, m2);
        ASSERT_GT(m1, 1e-3f);
        ASSERT_GT(std::fabs(m1 - m2), 1e-3f) << "the two domains must differ";
        const float out = intensity(2, h, s2);
        EXPECT_NEAR(out, n2 + 0.3f * m1 + 0.7f * m2, 1e-5f * out);
        EXPECT_NEAR(BK(MaxPOINT - MaxREFLX + 1, 0), 0.3f * m1 + 0.7f * m2, 1e-5f * out);
        const float analytic = DERIV[0];
        constexpr float step = 1e-3f;
        population(0.3f + step);
        const float up = intensity(2, h, s2);
        population(0.3f - step);
        const float down = intensity(2, h, s2);
        population(0.3f);
        EXPECT_NEAR(analytic, (up - down) / (2.0f * step), 2e-3f * std::max(1.0f, std::fabs(analytic)));
    }
}

// Without domains the kernel gives the nuclear and the magnetic intensity apart; the
// reflection carries both, and its magnetic part is kept for the listings. A satellite of
// the first vector has no nuclear part: its nuclear output alone would be 0.
TEST_F(SXPhaseIntensity, MagneticModePhaseWithoutDomainsAddsItsMagneticPart) {
    Phase_Records[0].Jbt = -6;
    Phase_Records[0].Domain_Set_Number = 0;
    const odx::Vec3 h{1, 0, 1};
    const float s2 = s2_of(h);
    for (const int ivk : {1, 2}) {
        SCOPED_TRACE(ivk);
        IHKL(2, 0) = ivk;
        float n = -1, m = -1;
        Magnetic_Setup_Done.fill(0);
        Mode_Positions_Done.fill(0);
        Nuc_Mag_SF_Deriv(1, 3, 1, 1, 0, 1, h, s2, n, m);
        ASSERT_GT(m, 1e-3f);
        if (ivk == 1) {
            EXPECT_EQ(n, 0.0f);
        }
        BK(MaxPOINT - MaxREFLX + 2, 0) = -1.0f;
        const float out = intensity(3, h, s2);
        EXPECT_NEAR(out, n + m, 1e-5f * out);
        EXPECT_NEAR(BK(MaxPOINT - MaxREFLX + 2, 0), m, 1e-5f * m);
    }
}

// A conical phase: a satellite row (vector 1) takes the rotating component of the cone,
// as the kernel gives it for that vector; a cone of angle 0 (a plain ferromagnet) has no
// satellite intensity, which the kernel would give if the row were taken as a fundamental.
TEST_F(SXPhaseIntensity, ConicalSatellitesTakeTheRowsVector) {
    Phase_Record& ph = Phase_Records[0];
    ph.Jbt = 5;
    ph.Nvk = 1;
    ph.Domain_Set_Number = 0;
    const odx::Vec3 h{1.0f, 0.0f, 1.5f};
    const float s2 = s2_of(h);
    for (const float phic : {0.0f, 30.0f}) {
        SCOPED_TRACE(phic);
        auto& v = Atom_Records[0].Atom_Parameter_Table;
        v[4] = 1.0f;
        v[5] = 2.0f;
        v[6] = phic;
        v[7] = 0.1f;
        IHKL(2, 0) = 1;
        float satellite = -1, fundamental = -1;
        Magnetic_Setup_Done.fill(0);
        Magnetic_SF_Conical_Deriv(1, 3, 1, 0, ph.Nat, 0, ph.Cen, {1, 0, 1}, h, s2, satellite, 1);
        Magnetic_Setup_Done.fill(0);
        Magnetic_SF_Conical_Deriv(1, 3, 1, 0, ph.Nat, 0, ph.Cen, {1, 0, 1}, h, s2, fundamental, 0);
        std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
        Magnetic_Setup_Done.fill(0);
        float out = -1.0f;
        SX_Phase_Intensity(1, 3, 1, 0, ph.Nat, 0, ph.Cen, {1, 0, 1}, h, s2, out);
        EXPECT_NEAR(out, satellite, 1e-6f);
        EXPECT_FLOAT_EQ(BK(MaxPOINT - MaxREFLX + 2, 0), out);
        if (phic == 0.0f) {
            EXPECT_NEAR(out, 0.0f, 1e-6f);
            EXPECT_GT(fundamental, 1e-2f);
        } else {
            EXPECT_GT(out, 1e-3f);
        }
    }
}

TEST_F(SXPhaseIntensity, SymmetryCodeTwoSumsItsDomainsWithoutPopulationDerivatives) {
    Phase_Records[0].Jbt = 10;
    Phase_Records[0].Isy = 2;
    const odx::Vec3 h{1, 1, 0};
    const float s2 = s2_of(h);
    float n1 = 0, m1 = 0, n2 = 0, m2 = 0;
    Phase_Records[0].Jbt = -6;   // the same atoms by the kernel of the other form
    domain(0, 1, h, s2, n1, m1);
    domain(1, 1, h, s2, n2, m2);
    Phase_Records[0].Jbt = 10;
    const float out = intensity(1, h, s2);
    EXPECT_NEAR(out, n2 + 0.3f * m1 + 0.7f * m2, 1e-5f * out);
    EXPECT_NEAR(BK(MaxPOINT - MaxREFLX, 0), 0.3f * m1 + 0.7f * m2, 1e-5f * out);
    EXPECT_EQ(DERIV[0], 0.0f);
}

// With domains the moment and position derivatives follow the populations: the
// magnetic part of every domain by its population, the nuclear part once.
TEST_F(SXPhaseIntensity, MomentAndPositionDerivativesOverDomainsAgreeWithCentralDifferences) {
    Run_Flags.Refined_Parameter_Count = 3;
    Atom_Numbers[0][5] = 2;   // Rx
    Atom_Numbers[0][0] = 3;   // x
    auto& v = Atom_Records[0].Atom_Parameter_Table;
    // A second moment, so that the intensity depends on where the first one sits.
    Phase_Records[0].Nat = 2;
    Atom_Species_Index[0][1] = {1, 2};
    Atom_Records[1] = Atom_Records[0];
    auto& w = Atom_Records[1].Atom_Parameter_Table;
    w[0] = 0.61f, w[1] = 0.05f, w[2] = 0.72f, w[5] = -0.4f, w[6] = 1.1f, w[7] = 0.6f;
    struct Case {
        const char* name;
        int jbt, isy;
        bool translated, twinned;
    };
    const Case cases[] = {{"modes", -6, 0, false, false},
                          {"modes, translated domains", -6, 0, true, false},
                          {"modes, twinned", -6, 0, false, true},
                          {"symmetry code 2", 10, 2, false, false},
                          {"symmetry code 2, translated domains", 10, 2, true, false}};
    for (const Case& c : cases) {
        Phase_Records[0].Jbt = c.jbt;
        Phase_Records[0].Isy = c.isy;
        Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
        d.MAGDOMT = c.translated;
        d.Translation[1] = {0.5f, 0.0f, 0.25f};
        d.Twin = c.twinned;
        for (const odx::Vec3& h : {odx::Vec3{1, 0, 1}, odx::Vec3{-2, 1, 1}}) {
            const float s2 = s2_of(h);
            Magnetic_Setup_Done.fill(0);
            intensity(2, h, s2);
            const float d_rx = DERIV[1], d_x = DERIV[2];
            const auto central = [&](float& p, float step) {
                const float at = p;
                p = at + step;
                const float up = intensity(2, h, s2);
                p = at - step;
                const float down = intensity(2, h, s2);
                p = at;
                return (up - down) / (2.0f * step);
            };
            const float rx = central(v[5], 1e-3f), x = central(v[0], 1e-3f);
            ASSERT_GT(std::fabs(x), 1e-2f) << c.name;
            EXPECT_NEAR(d_rx, rx, 3e-3f * std::max(0.05f, std::fabs(rx))) << c.name << " Rx";
            EXPECT_NEAR(d_x, x, 5e-3f * std::max(0.05f, std::fabs(x))) << c.name << " x";
        }
    }
}

}  // namespace
}  // namespace korvane
