/*
 * Checks Nuclear_SF_Block_Deriv against values that can be worked out by hand or by an independent
 * sum. The records it reads are global, so the fixture resets them, fills one species and five
 * operators, and leaves each test to place atoms and flags before it calls sf(). The returned
 * value is the intensity; the real and imaginary parts, the phase angle and the derivatives come
 * back through ASFA, BSFA, FHASEN and DERIV. Atom, slot and parameter numbers count from 1 in the
 * tests, while the arrays behind them count from 0.
 */
#include "cycles/block_structure_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "cycle_fixture.h"
#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/oriented_objects.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// Only the diagonal is written, so op(1) is the identity, op(-1) the inversion, and op(1, t) a
// pure translation.
odx::Symmetry_Operator_Type op(int sign, odx::Vec3 t = {}) {
    odx::Symmetry_Operator_Type o;
    for (int i = 0; i < 3; ++i) o.Rot[i][i] = sign;
    o.Tr = t;
    return o;
}

class BlockSF : public ::testing::Test {
protected:
    // The globals outlive a test, so whatever one test leaves in a record would otherwise reach
    // the next one.
    void SetUp() override {
        Run_Flags = Run_Flags_Record{};
        for (auto& p : Pattern_Records) p = Pattern_Record{};
        Reset_Phase_Records();
        Reset_Atom_Records();
        Reset_Parameter_Numbers();
        Reset_Species_Tables();
        testing::make_array(ASFA, 4, 1);
        testing::make_array(BSFA, 4, 1);
        testing::make_array(FHASEN, 4, 1);
        testing::make_array(DERIV, 10);
        NREFPAR = 0;
        Species_Table& t = Chemical_Species_Tables[0];
        t.Species_Count = 1;
        t.Species[0].Form[8] = 5.0f;  // constant factor 5
        t.Species[0].Dfpp = 0.0f;
        // The order matters: m takes operators from the front of this list, and In and Fin of an
        // atom name them by number, so 3 to 5 are the three centring translations.
        Phase_Records[0].Space_Group.SymOp = {op(1), op(-1), op(1, {0.5f, 0.5f, 0.0f}), op(1, {0.0f, 0.5f, 0.5f}),
                                              op(1, {0.5f, 0.0f, 0.5f})};
    }
    // Writes species 1 as well, so a test that wants another index has to set it after this call.
    // Only the first five slots change; In, Fin, N_t and the betas keep what they had.
    void atom(int a, odx::Vec3 x, float b, float occ) {
        Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        r.Atom_Parameter_Table[0] = x[0];
        r.Atom_Parameter_Table[1] = x[1];
        r.Atom_Parameter_Table[2] = x[2];
        r.Atom_Parameter_Table[3] = b;
        r.Atom_Parameter_Table[4] = occ;
        Atom_Species_Index[0][static_cast<std::size_t>(a - 1)][0] = 1;
    }
    // Runs the first m operators and the first nb atoms; acentric is 0 for a centric sum. With the
    // default s2 of 0.1, a B of 0.5 damps an atom by exp(-0.05).
    float sf(int m, int nb, int acentric, odx::Vec3 h = {1, 2, 3}, float s2 = 0.1f) {
        float r = 0.0f;
        Nuclear_SF_Block_Deriv(1, 1, 1, m, nb, 0, acentric, h, s2, r);
        return r;
    }
};

TEST_F(BlockSF, OneAtomAtTheOriginScattersItsFactorSquared) {
    atom(1, {0, 0, 0}, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(sf(1, 1, 1), 25.0f);
    EXPECT_FLOAT_EQ(ASFA(0, 0), 5.0f);
    EXPECT_FLOAT_EQ(BSFA(0, 0), 0.0f);
}

TEST_F(BlockSF, CentricSumsLeaveBToTheAnomalousPart) {
    Chemical_Species_Tables[0].Species[0].Dfpp = 0.5f;
    atom(1, {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f);
    // The phase is 1 x 0.1 + 2 x 0.2 + 3 x 0.3 = 1.4 turns. With no sine sum to hold, BSFA takes
    // f'' times the same cosine, and the intensity is the sum of both squares.
    const float r = sf(1, 1, 0);
    const float c = std::cos(6.2831855f * (0.1f + 0.4f + 0.9f)) * std::exp(-0.05f);
    EXPECT_NEAR(ASFA(0, 0), 5.0f * c, 1e-5f);
    EXPECT_NEAR(BSFA(0, 0), 0.5f * c, 1e-5f);  // A''
    EXPECT_NEAR(r, (25.0f + 0.25f) * c * c, 1e-4f);
}

TEST_F(BlockSF, OperatorRangeOfAnAtom) {
    atom(1, {0.1f, 0.0f, 0.0f}, 0.0f, 1.0f);
    Atom_Records[0].In = 3;
    Atom_Records[0].Fin = 5;
    // Operators 1, 3, 4 and 5 for h = (1, 0, 0): phases 0.1, 0.6, 0.1, 0.6 turns.
    sf(2, 1, 1, {1, 0, 0});
    const float tp = 6.2831855f;
    EXPECT_NEAR(ASFA(0, 0), 5.0f * (2 * std::cos(tp * 0.1f) + 2 * std::cos(tp * 0.6f)), 1e-4f);
    // A first operator beyond the last makes the range empty, and then operator 1 is dropped too:
    // alone it would give 5 squared, 25.
    Atom_Records[0].In = 5;
    Atom_Records[0].Fin = 3;
    EXPECT_FLOAT_EQ(sf(2, 1, 1, {1, 0, 0}), 0.0f);
}

TEST_F(BlockSF, StoredPartsEnterWhenTheReflectionCarriesThem) {
    Phase_Records[0].Pattern[0].Irf = 3;
    atom(1, {0, 0, 0}, 0.0f, 1.0f);
    // The stored parts add to the atom's own A = 5 and B = 0, giving 6 and 2. They must come back
    // unchanged, or a second call would add the atom twice.
    ASFA(0, 0) = 1.0f;
    BSFA(0, 0) = 2.0f;
    EXPECT_FLOAT_EQ(sf(1, 1, 1), 36.0f + 4.0f);
    EXPECT_FLOAT_EQ(ASFA(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(BSFA(0, 0), 2.0f);
}

TEST_F(BlockSF, PhaseAngleWhenAFourierFileIsWritten) {
    Pattern_Records[0].Fou = 1;
    atom(1, {0.25f, 0.0f, 0.0f}, 0.0f, 1.0f);
    sf(1, 1, 1, {1, 0, 0});
    // A quarter of a turn puts the whole factor into B, hence pi/2. That value also stays in
    // FHASEN, so the zero expected below has to be written by the second call.
    EXPECT_NEAR(FHASEN(0, 0), 1.5707964f, 1e-5f);
    atom(1, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);  // vanishing F: angle 0
    sf(1, 1, 1, {1, 0, 0});
    EXPECT_FLOAT_EQ(FHASEN(0, 0), 0.0f);
}

// Integrated intensities of a file take |F(h)|^2 of the reflection itself by the data type
// of the phase's own file; flipping ratios elsewhere in the run change nothing of that,
// and a phase of flipping ratios takes the mean of the Friedel pair.
TEST_F(BlockSF, DataTypeOfThePhaseFileChoosesTheReflectionOrTheFriedelMean) {
    Species_Table& t = Chemical_Species_Tables[0];
    t.Species_Count = 2;
    t.Species[0].Dfpp = 0.5f;
    t.Species[1].Form[8] = 3.0f;
    atom(1, {0.1f, 0.2f, 0.3f}, 0.0f, 1.0f);
    atom(2, {0.35f, 0.05f, 0.6f}, 0.0f, 1.0f);
    // Has to follow atom(2), which has just written species 1 here.
    Atom_Species_Index[0][1][0] = 2;
    const odx::Vec3 h{1, 2, 3};
    std::complex<double> fp{}, fm{};
    const double f[2] = {5.0, 3.0}, fpp[2] = {0.5, 0.0};
    const double x[2][3] = {{0.1, 0.2, 0.3}, {0.35, 0.05, 0.6}};
    // Reference sums in double precision: the Friedel mate reverses the phase but not the sign of
    // f'', so the two intensities differ only through the anomalous term of the first atom.
    for (int j = 0; j < 2; ++j) {
        const double phi = 2.0 * M_PI * (h[0] * x[j][0] + h[1] * x[j][1] + h[2] * x[j][2]);
        fp += std::complex<double>(f[j], fpp[j]) * std::polar(1.0, phi);
        fm += std::complex<double>(f[j], fpp[j]) * std::polar(1.0, -phi);
    }
    const double own = std::norm(fp), mean = (std::norm(fp) + std::norm(fm)) / 2.0;
    // Without a clear gap between the two targets the table below could not tell which one was
    // returned.
    ASSERT_GT(std::abs(own - mean), 0.5);
    Phase_Records[0].Pattern[0].Irf = 4;
    Phase_Records[0].Pattern[1].itypd = 2;  // flipping ratios in another pattern of the run
    const struct {
        int itype;
        double want;
    } cases[] = {{0, own}, {1, own}, {2, mean}};
    for (const auto& c : cases) {
        Intensity_Summaries[0][0].Itype = c.itype;
        EXPECT_NEAR(sf(1, 2, 1, h), c.want, 1e-3 * c.want) << "data type " << c.itype;
    }
    // SetUp has no line for this summary, so the test puts it back itself.
    Intensity_Summaries[0][0] = Intensity_File_Summary{};
}

TEST_F(BlockSF, DerivativesMatchFiniteDifferences) {
    Chemical_Species_Tables[0].Species[0].Dfpp = 0.7f;
    atom(1, {0.11f, 0.23f, 0.37f}, 0.6f, 0.8f);
    atom(2, {0.41f, 0.05f, 0.29f}, 0.9f, 1.0f);
    Atom_Records[0].N_t = 2;
    Atom_Records[0].Atom_Parameter_Table[12] = 0.004f;
    Atom_Records[0].Atom_Parameter_Table[15] = 0.001f;
    struct P {
        int atom, slot, number;
    };
    // One parameter of each kind: coordinates in slots 1 to 3, B in 4, occupancy in 5, and a
    // diagonal and a mixed beta in 13 and 16.
    const P params[] = {{1, 1, 1}, {1, 2, 2}, {2, 3, 3}, {1, 4, 4}, {2, 5, 5}, {1, 13, 6}, {1, 16, 7}};
    for (const P& p : params) {
        Atom_Numbers[static_cast<std::size_t>(p.atom - 1)][static_cast<std::size_t>(p.slot - 1)] = p.number;
        // A multiplier of 1 leaves the derivative by the parameter equal to the derivative by the
        // slot.
        Atom_Records[static_cast<std::size_t>(p.atom - 1)].Atom_Code_Table[static_cast<std::size_t>(p.slot - 1)] = 1.0f;
    }
    NREFPAR = 7;
    Phase_Records[0].Pattern[0].Irf = 4;  // the reflection's own intensity, anomalous terms included
    for (float& d : DERIV.data) d = 0.0f;
    sf(2, 2, 1);
    // A copy, taken before the shifted calls, so that it holds the gradient of the unshifted atoms
    // only.
    const std::vector<float> analytic = DERIV.data;
    NREFPAR = 0;
    for (const P& p : params) {
        float& v = Atom_Records[static_cast<std::size_t>(p.atom - 1)].Atom_Parameter_Table[static_cast<std::size_t>(p.slot - 1)];
        // The betas are 0.004 and 0.001, so the step used for the other slots would be as large as
        // the smaller of them.
        const float h = p.slot >= 13 ? 1.0e-4f : 1.0e-3f, v0 = v;
        v = v0 + h;
        const float up = sf(2, 2, 1);
        v = v0 - h;
        const float down = sf(2, 2, 1);
        v = v0;
        const float numeric = (up - down) / (2.0f * h);
        // The absolute part of the tolerance covers small gradients, where the difference of two
        // floats loses its digits.
        EXPECT_NEAR(analytic[static_cast<std::size_t>(p.number - 1)], numeric, 0.02f * std::fabs(numeric) + 0.05f)
            << "atom " << p.atom << " slot " << p.slot;
    }
}

// An oriented box (object PARA, half-edges 2, 5 and 1 A along the cell axes) at the
// origin of a cubic cell of 10 A, under the identity and a four-fold axis along c: for
// (1 0 0) the two operators see the box along a and along b, so that
// A = 8abc [sin(Qa)/(Qa) + sin(Qb)/(Qb)] with Q = 2 pi / 10; the derivative by an edge
// follows the intensity.
TEST_F(BlockSF, OrientedObjectsTakeTheirFormFactorPerOperator) {
    odx::Define_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, Phase_Records[0].Cell);
    odx::Symmetry_Operator_Type four = op(1);
    four.Rot = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    Phase_Records[0].Space_Group.SymOp = {op(1), four};
    atom(1, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f);
    Atom_Record& r = Atom_Records[0];
    r.Typ = "PARA";
    r.N_t = 2;
    // Replaces the species set by atom(): the box scatters through its own form, and the factor 5
    // is absent from the expected value.
    Atom_Species_Index[0][0][0] = -1;
    auto& v = r.Atom_Parameter_Table;
    v[18] = 2.0f, v[19] = 5.0f, v[20] = 1.0f;  // box 1
    v[28] = 1.0f;                             // its weight; box 2 has none
    const float Q = 2.0f * 3.14159265f / 10.0f;
    const auto A = [&](float a, float b) { return 8.0f * a * b * 1.0f * (std::sin(Q * a) / (Q * a) + std::sin(Q * b) / (Q * b)); };
    ++Object_Form_Cycle;
    // 0.0025 is (1 / (2 x 10)) squared, which belongs to (1 0 0) in this cell. Here Qb is pi, so
    // the four-fold term vanishes and A is 80 x 0.757, about 60.5.
    EXPECT_NEAR(sf(2, 1, 1, {1, 0, 0}, 0.0025f), A(2.0f, 5.0f) * A(2.0f, 5.0f), 1.0e-3f * A(2.0f, 5.0f) * A(2.0f, 5.0f));

    Run_Flags.Refined_Parameter_Count = 1;
    NREFPAR = 1;
    Atom_Numbers[0][19] = 1;  // the second edge
    r.Atom_Code_Table[19] = 1.0f;
    for (float& d : DERIV.data) d = 0.0f;
    // Stepped again because the refinement codes have changed since the first call.
    ++Object_Form_Cycle;
    sf(2, 1, 1, {1, 0, 0}, 0.0025f);
    const float e = 1.0e-3f;
    const float numeric = (A(2.0f, 5.0f + e) * A(2.0f, 5.0f + e) - A(2.0f, 5.0f - e) * A(2.0f, 5.0f - e)) / (2.0f * e);
    EXPECT_NEAR(DERIV.data[0], numeric, 0.01f * std::fabs(numeric));
}

}  // namespace
}  // namespace korvane
