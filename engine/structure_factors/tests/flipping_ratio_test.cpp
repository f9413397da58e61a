/*
 * Tests the flipping ratio, the quotient of the intensities for the two polarisations of the
 * neutron beam. The expected ratio comes from nuclear and magnetic sums written out atom by atom,
 * and the derivatives from central differences. Further tests cover vanishing magnetic scattering,
 * invalid scale identifiers and the extinction factors. Input and most results pass through global
 * tables, so the fixture rebuilds one phase, two atoms and one reflection before each test, and a
 * test changes only the entries it is about.
 */
#include "structure_factors/flipping_ratio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "data/integrated_intensity_file.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/radial_functions.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// Sets the shape and fills the array with zeros, dropping what an earlier test stored. The size is
// n1*n2*n3 whatever the rank says.
template <class T>
void allocate(Dyn_Array<T>& a, int n1, int n2 = 1, int n3 = 1, int rank = 2) {
    a.allocated = true;
    a.rank = rank;
    a.n1 = n1;
    a.n2 = n2;
    a.n3 = n3;
    a.data.assign(static_cast<std::size_t>(n1) * n2 * n3, T{});
}

// A ferromagnet in P 1 2 1 (operators 1 and the 2-fold along b): an MPOL Fe atom and a
// nuclear O atom, one reflection of the list.
class Flipping : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
        Reset_Species_Tables();
        // With no refined parameters the ratio is computed alone; the derivative test raises this
        // count itself.
        Run_Flags.Refined_Parameter_Count = 0;
        Run_Flags.Cry = 0;
        Phase_Record& ph = Phase_Records[0];
        odx::Define_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
        ph.Nsym = 2;
        ph.Operator_Table[0].Rotation_Index = 1;
        ph.Operator_Table[1].Rotation_Index = 3;   // -x, y, -z
        ph.Operator_Table[1].Translation = {0.0f, 0.5f, 0.0f};
        auto& t = Chemical_Species_Tables[0];
        t.Species[0].Dfp = 0.945f;   // Fe, b' and b''
        t.Species[0].Dfpp = 0.01f;
        t.Species[1].Dfp = 0.5803f;
        // <j0> and <j2> of the magnetic ion
        const float j[14] = {0.0706f, 35.008f, 0.3589f, 15.358f, 0.5819f, 5.561f, -0.0114f,
                             1.9405f, 18.473f, 1.9566f, 6.323f, 0.5166f, 2.161f, 0.0036f};
        std::copy(std::begin(j), std::end(j), t.Species[2].Form.begin());
        Atom_Record& fe = Atom_Records[0];
        fe.Typ = "MPOL";
        fe.N_t = 4;
        auto& v = fe.Atom_Parameter_Table;
        v[0] = 0.11f, v[1] = 0.23f, v[2] = 0.37f, v[3] = 0.3f, v[4] = 1.0f;
        v[18] = 2.2f, v[19] = 0.4f;   // c0, c2
        // The two entries are the nuclear and the magnetic species, counted from 1. The minus
        // signs mark a magnetic atom, so Fe uses rows 1 and 3, while O with {2, 0} has a nuclear
        // part only.
        Atom_Species_Index[0][0] = {-1, -3};
        Atom_Record& o = Atom_Records[1];
        o.Typ = "O";
        auto& w = o.Atom_Parameter_Table;
        w[0] = 0.41f, w[1] = 0.07f, w[2] = 0.76f, w[3] = 0.5f, w[4] = 1.0f;
        Atom_Species_Index[0][1] = {2, 0};
        allocate(GAM, 1);
        allocate(ICOD, 1);
        allocate(GGI, 1);
        allocate(CCI, 1);
        allocate(ASFA, 1);
        allocate(BSFA, 1);
        allocate(FHASEN, 1);
        allocate(REFS, 1, 6, 1, 3);
        // Room for ten derivatives of the single reflection; the derivative test uses three.
        allocate(DERIV, 10, 1, 1, 1);
        // This is the q of the expected ratio: the weight of the magnetic terms for this
        // reflection.
        GAM(0, 0) = 0.7f;
        ICOD(0, 0) = -2;   // Sc2
        // The scale that the identifier selects. It multiplies the magnetic sum, and direct()
        // repeats it as 1.3.
        Phase_Pattern_Parameters[0][0].Value[1] = 1.3f;
        auto& list = Intensity_Summaries[0][0];
        list = Intensity_File_Summary{};
        list.R1 = 0.95f;
        list.R2 = 0.9f;
        list.Lambda = 0.84f;
    }
    // FN and FM by the sum over the two operators written out.
    static void direct(const odx::Vec3& h, float s2, std::complex<double>& FN, std::complex<double>& FM) {
        // The second image is (-x, y + 1/2, -z), so y = 0.23 becomes 0.73 for Fe and 0.07 becomes
        // 0.57 for O.
        const odx::Vec3 images[2][2] = {{{0.11f, 0.23f, 0.37f}, {-0.11f, 0.73f, -0.37f}},
                                        {{0.41f, 0.07f, 0.76f}, {-0.41f, 0.57f, -0.76f}}};
        const double B[2] = {0.3, 0.5};
        float fr = 0, fi = 0;
        // Species 3 and atom 1: the form factor row and the atom whose coefficients c0 and c2
        // weight it.
        Magnetic_Form_Factor_jl(1, 3, 1, s2, fr, fi);
        FN = FM = 0.0;
        for (int a = 0; a < 2; ++a)
            for (const auto& x : images[a]) {
                const std::complex<double> e =
                    std::exp(-B[a] * s2) * std::exp(std::complex<double>(0, 6.283185307179586 * (h[0] * x[0] + h[1] * x[1] + h[2] * x[2])));
                // Both atoms enter the nuclear sum, with a complex scattering length for Fe. Only
                // Fe enters the magnetic sum.
                FN += (a == 0 ? std::complex<double>(0.945, 0.01) : std::complex<double>(0.5803, 0.0)) * e;
                if (a == 0) FM += 1.3 * static_cast<double>(fr) * e;
            }
    }
};

TEST_F(Flipping, RatioOfTheTwoPolarisedIntensitiesFromTheDirectSums) {
    for (const odx::Vec3& h : {odx::Vec3{1, 0, 0}, odx::Vec3{1, 2, 1}, odx::Vec3{-2, 1, 3}}) {
        const float s2 = (h[0] * h[0] / 25.0f + h[1] * h[1] / 36.0f + h[2] * h[2] / 49.0f) / 4.0f;
        std::complex<double> FN, FM;
        direct(h, s2, FN, FM);
        const double q = 0.7, N2 = std::norm(FN), M2 = std::norm(FM), NM = (FN * std::conj(FM)).real();
        // The interference term NM changes sign between the two polarisations. Each intensity has
        // its own polarisation value, 0.95 above and 0.9 below, so the ratio does not simply
        // invert when the sign of NM changes.
        const double want = (N2 + q * M2 + 2 * 0.95 * q * NM) / (N2 + q * M2 - 2 * 0.9 * q * NM);
        float R = 0;
        Flipping_Ratio_SF(1, 1, 1, 2, 2, 0, 1, h, s2, R);
        EXPECT_NEAR(R, want, 2e-5 * want) << h[0] << h[1] << h[2];
        // The sums must also be left in the global arrays: the real part of FM in ASFA and the
        // imaginary part of FN in CCI.
        EXPECT_NEAR(ASFA(0, 0), FM.real(), 1e-5);
        EXPECT_NEAR(CCI(0, 0), FN.imag(), 1e-5);
    }
    // The scattering vector along the magnetisation (q = 0) and a list without magnetic
    // atoms give R = 1.
    GAM(0, 0) = 0.0f;
    float R = 0;
    Flipping_Ratio_SF(1, 1, 1, 2, 2, 0, 1, {1, 2, 1}, 0.05f, R);
    EXPECT_FLOAT_EQ(R, 1.0f);
    GAM(0, 0) = 0.7f;
    // A positive nuclear index with no magnetic species turns the Fe atom into a purely nuclear
    // one.
    Atom_Species_Index[0][0] = {1, 0};
    Flipping_Ratio_SF(1, 1, 1, 2, 2, 0, 1, {1, 2, 1}, 0.05f, R);
    EXPECT_FLOAT_EQ(R, 1.0f);
    // An MPOL atom without a magnetic form species (index 0 or above) scatters no magnetic
    // part: its form factor would read outside the species table.
    for (const int magnetic : {0, 2}) {
        Atom_Species_Index[0][0] = {-1, magnetic};
        // The value 5 stands for an old result: finding zero afterwards proves that both sums were
        // written and not just skipped.
        ASFA(0, 0) = BSFA(0, 0) = 5.0f;
        Flipping_Ratio_SF(1, 1, 1, 2, 2, 0, 1, {1, 2, 1}, 0.05f, R);
        EXPECT_FLOAT_EQ(R, 1.0f) << magnetic;
        EXPECT_EQ(ASFA(0, 0), 0.0f) << magnetic;
        EXPECT_EQ(BSFA(0, 0), 0.0f) << magnetic;
    }
}

TEST_F(Flipping, ScaleIdentifierBeyondSixWarnsAndLeavesTheNuclearRatio) {
    const odx::Vec3 h{1, 2, 1};
    const float s2 = (1.0f / 25.0f + 4.0f / 36.0f + 1.0f / 49.0f) / 4.0f;
    // The sign is not part of the identifier, so -9 counts as 9. Zero is outside 1 to 6 as well
    // and gives the same message.
    for (const int code : {0, 7, -9}) {
        ICOD(0, 0) = code;
        float R = 0;
        ::testing::internal::CaptureStdout();
        Flipping_Ratio_SF(1, 1, 1, 2, 2, 0, 1, h, s2, R);
        const std::string screen = ::testing::internal::GetCapturedStdout();
        // The library's error message (its console body here); the run goes on with FM = 0.
        EXPECT_EQ(screen,
                  " => Message Error:   Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.\n")
            << code;
        // Without a scale the magnetic sum is zero, so both intensities are equal.
        EXPECT_FLOAT_EQ(R, 1.0f) << code;
    }
}

TEST_F(Flipping, DerivativesAgreeWithCentralDifferencesWithAndWithoutExtinction) {
    Run_Flags.Refined_Parameter_Count = 3;
    // Parameter numbers count from 1 and the derivatives are stored from 0, so Sc2, Ext1 and c0
    // end up in DERIV[0], DERIV[1] and DERIV[2].
    Phase_Pattern_Numbers[0][0][1] = 1;           // Sc2
    Phase_Pattern_Numbers[0][0][12] = 2;          // Ext1
    // A negative code reverses the derivative of Ext1, which the sign array below repeats for the
    // central difference.
    Phase_Pattern_Parameters[0][0].Code[12] = -1.0f;
    Phase_Pattern_Parameters[0][0].Value[12] = 0.8f;
    Atom_Numbers[0][18] = 3;                      // c0 of the MPOL atom
    const odx::Vec3 h{1, 2, 1};
    const float s2 = (1.0f / 25.0f + 4.0f / 36.0f + 1.0f / 49.0f) / 4.0f;
    // Switches the refined parameters off for the shifted evaluations, because DERIV still holds
    // the analytic values to be compared, and then restores the count.
    const auto value = [&]() {
        const int n = Run_Flags.Refined_Parameter_Count;
        Run_Flags.Refined_Parameter_Count = 0;
        float R = 0;
        Flipping_Ratio_SF(1, 1, 1, 2, 2, 0, 1, h, s2, R);
        Run_Flags.Refined_Parameter_Count = n;
        return R;
    };
    for (int model : {0, 1, 4}) {
        Phase_Records[0].Ext_Model = model;
        // The derivatives of the previous extinction model must not remain in the array.
        std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
        float R = 0;
        Flipping_Ratio_SF(1, 1, 1, 2, 2, 0, 1, h, s2, R);
        // These point at the live global values that the routine reads. Each is set back after its
        // two shifts, so the next parameter starts from the same structure.
        float* params[3] = {&Phase_Pattern_Parameters[0][0].Value[1], &Phase_Pattern_Parameters[0][0].Value[12],
                            &Atom_Records[0].Atom_Parameter_Table[18]};
        const float sign[3] = {1.0f, -1.0f, 1.0f};
        for (int k = 0; k < 3; ++k) {
            const float x0 = *params[k], d = 1e-3f;
            *params[k] = x0 + d;
            const float up = value();
            *params[k] = x0 - d;
            const float dn = value();
            *params[k] = x0;
            // Without an extinction model Ext1 has no effect, so its derivative must vanish
            // although the parameter is refined.
            const double want = model == 0 && k == 1 ? 0.0 : sign[k] * (up - dn) / (2.0 * d);
            // The absolute part of the tolerance covers rounding: a difference of two single
            // precision ratios is divided by a step of only 0.002.
            EXPECT_NEAR(DERIV[static_cast<std::size_t>(k)], want, 2e-3 * std::abs(want) + 1e-4) << "model " << model << " parameter " << k + 1;
        }
    }
}

TEST_F(Flipping, ExtinctionFactorsOfTheThreeChannels) {
    Phase_Records[0].Ext_Model = 1;
    Flipping_Extinction ex;
    Flipping_Ratio_Extinction(1, 1, 1, {1, 2, 1}, 0.05f, 3.0f, 0.5f, 1.2f, 0.0f, ex);
    EXPECT_EQ(ex.yp, 1.0f);   // Ext1 = 0
    // The factor is still 1 here, but its first derivative is already negative, so a refinement
    // that starts from zero extinction has a slope to follow.
    EXPECT_LT(ex.dyp[0], 0.0f);
    Phase_Pattern_Parameters[0][0].Value[12] = 0.5f;
    // Both magnetic parts are now zero while the nuclear part stays, which separates the spin-flip
    // channel from the others.
    Flipping_Ratio_Extinction(1, 1, 1, {1, 2, 1}, 0.05f, 3.0f, 0.5f, 0.0f, 0.0f, ex);
    EXPECT_EQ(ex.ysf, 1.0f);   // no magnetic structure factor: no spin-flip intensity
    EXPECT_LT(ex.yp, 1.0f);
    EXPECT_EQ(ex.dyF[4], 0.0f);
    // These model numbers apply no extinction: the factor is exactly 1 and its derivatives are
    // zero, even though Ext1 is still 0.5.
    for (int model : {0, 5}) {
        Phase_Records[0].Ext_Model = model;
        Flipping_Ratio_Extinction(1, 1, 1, {1, 2, 1}, 0.05f, 3.0f, 0.5f, 1.2f, 0.3f, ex);
        EXPECT_EQ(ex.yp, 1.0f);
        EXPECT_EQ(ex.dyp, (std::array<float, 6>{}));
    }
    Phase_Records[0].Ext_Model = 1;
    // At the origin of reciprocal space the factor must come out as a plain 1 and not as an
    // undefined number, with extinction switched on.
    Flipping_Ratio_Extinction(1, 1, 1, {0, 0, 0}, 0.0f, 3.0f, 0.5f, 1.2f, 0.3f, ex);
    EXPECT_EQ(ex.ym, 1.0f);
}

}  // namespace
}  // namespace korvane
