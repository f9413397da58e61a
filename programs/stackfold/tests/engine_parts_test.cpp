// Parts of the engine on small cases worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

#include "engine_test_support.h"
#include "runtime/channels.h"
#include "stackfold/stackfold_run.h"

namespace stackfold {
namespace {

// The nearest integer of a ratio far beyond the integers (a stacking vector of 1e-30 against
// one of 1.1) is held at the limit instead of overflowing.
TEST(NearestInteger, HoldsAtTheLimitsOfTheIntegers) {
    const std::pair<double, int> cases[] = {{2.5, 3},        {-2.5, -3},          {1.1e30, 2147483647},
                                            {-1.1e30, -2147483647}, {2147483647.4, 2147483647}, {std::nan(""), 0}};
    for (const auto& [x, n] : cases) EXPECT_EQ(nint(x), n) << x;
}

// Reciprocal constants of a rectangular and a hexagonal layer cell, the transition
// factors of three layer types and the 2 pi scaling of an atom.
TEST(ModelConstants, ReciprocalMetricTransitionFactorsAndScaledCoordinates) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.cell_a = 3.0;
    m.cell_b = 4.0;
    m.cell_c = 5.0;
    m.cell_gamma = m.pi / 2.0;
    Calc_Reciprocal_Constants();
    EXPECT_NEAR(m.d0, 0.0, 1e-16);
    EXPECT_DOUBLE_EQ(m.a0, 1.0 / 9.0);
    EXPECT_DOUBLE_EQ(m.b0, 1.0 / 16.0);
    EXPECT_DOUBLE_EQ(m.c0, 1.0 / 25.0);
    EXPECT_DOUBLE_EQ(m.ab0 * m.ab0, m.a0 * m.b0);
    EXPECT_DOUBLE_EQ(m.bc0 * m.bc0, m.b0 * m.c0);
    EXPECT_DOUBLE_EQ(m.ca0 * m.ca0, m.a0 * m.c0);
    m.cell_b = 3.0;
    m.cell_gamma = 2.0 * m.pi / 3.0;
    Calc_Reciprocal_Constants();
    EXPECT_GT(4.0 * m.a0 * m.b0 - m.d0 * m.d0, 0.0);
    // (1 0 0) of a hexagonal cell: 1/d^2 = 4/(3 a^2).
    EXPECT_NEAR(q2_of(1, 0, 0.0), 4.0 / 27.0, 1e-15);
    EXPECT_NEAR(q2_of(1, -1, 0.0), 4.0 / 27.0, 1e-15);
    EXPECT_NEAR(q2_of(1, 1, 0.0), 12.0 / 27.0, 1e-15);

    m.n_layers = 3;
    Init_Transition_Factors();
    for (int i = 0; i < max_layer_types; ++i) {
        for (int j = 0; j < max_layer_types; ++j) {
            EXPECT_EQ(m.transition_factor[std::size_t(i)][std::size_t(j)], i < 3 && j < 3 ? 0.999 : 0.0) << i << j;
        }
    }

    m.n_unique_layers = 2;
    m.n_layer_atoms[0] = 1;
    m.atoms[0].resize(1);
    m.atoms[0][0].atom_pos = {0.5, 0.25, 0.0};
    m.n_layer_atoms[1] = 0;
    Scale_Layer_Atom_Coordinates();
    EXPECT_DOUBLE_EQ(m.atoms[0][0].atom_pos[0], m.pi);
    EXPECT_DOUBLE_EQ(m.atoms[0][0].atom_pos[1], m.pi / 2.0);
    EXPECT_EQ(m.atoms[0][0].atom_pos[2], 0.0);
}

// One atom at (x, y, z), occupancy 1, B = 0: 2 f cos p in a centrosymmetric layer and
// f exp(i p) in a layer without symmetry; a layer without atoms gives 0, and two layer
// types of one fundamental layer get the same factor. Neutrons: f is the length itself.
TEST(FormFactors, CentrosymmetricAndNoneLayersOfOneAtom) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.radiation = 1;
    m.n_atom_types = 1;
    m.neutron_b[0] = 0.6646;
    m.n_unique_layers = 3;
    m.layer_symmetry = {1, 0, 0};
    m.n_layer_atoms = {1, 1, 0};
    const int h = 1, k = 2;
    const double l = 0.3;
    for (int u = 0; u < 2; ++u) {
        Layer_Atom a;
        a.atom_type = 1;
        a.atom_pos = {0.1 * m.two_pi, 0.2 * m.two_pi, 0.35 * m.two_pi};
        a.hx_ky = h * a.atom_pos[0] + k * a.atom_pos[1];
        m.atoms[std::size_t(u)] = {a};
        m.same_B_in_layer[std::size_t(u)] = true;
    }
    m.n_layers = 4;
    m.unique_of_layer = {1, 2, 3, 2};
    std::array<cplx, 4> form{};
    const double p = m.two_pi * (h * 0.1 + k * 0.2 + l * 0.35);
    for (const double q2 : {0.05, 0.4}) {
        Layer_Form_Factors(form, q2, l);
        EXPECT_NEAR(form[0].real(), 2.0 * 0.6646 * std::cos(p), 1e-14);
        EXPECT_EQ(form[0].imag(), 0.0);
        EXPECT_NEAR(std::abs(form[1] - 0.6646 * std::polar(1.0, p)), 0.0, 1e-14);
        EXPECT_EQ(form[2], cplx(0.0, 0.0));
        EXPECT_EQ(form[3], form[1]);
    }
}

// An explicit crystal: one layer gives |f|^2; N layers stacked by (0, 0, 1) give N |f|^2 at
// integer l and 0 half-way for even N; the closed sum of one repeated type agrees with
// the layer-by-layer sum of the same sequence away from the reflections.
TEST(ExplicitIntensity, OneLayerRepeatedLayersAndTheClosedSum) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.n_layers = 2;
    m.pair_exists[0][0] = m.pair_exists[0][1] = m.pair_exists[1][0] = m.pair_exists[1][1] = true;
    for (auto& row : m.stacking_vector) row.fill({0.0, 0.0, 0.0});
    m.stacking_vector[0][0] = {0.1, 0.3, 1.0};
    m.stacking_vector[0][1] = m.stacking_vector[1][0] = m.stacking_vector[1][1] = {0.1, 0.3, 1.0};
    const std::array<cplx, 2> f{cplx(1.5, -0.5), cplx(1.5, -0.5)};
    bool ok = false;
    m.l_cnt = 1.0f;
    m.layer_sequence[0] = 1;
    EXPECT_DOUBLE_EQ(INTEN2(f, 0, 0, 0.37, ok), std::norm(f[0]));
    EXPECT_TRUE(ok);
    m.l_cnt = 6.0f;
    for (int p = 0; p < 6; ++p) m.layer_sequence[std::size_t(p)] = 1;
    m.single_type_sequence = true;
    Calc_HK_Pair_Factors(0, 0);
    EXPECT_NEAR(INTEN2(f, 0, 0, 2.0, ok), 6.0 * std::norm(f[0]), 1e-12);
    EXPECT_NEAR(INTEN2(f, 0, 0, 2.5, ok), 0.0, 1e-12);
    for (const double l : {0.13, 0.61, 1.9}) {
        m.single_type_sequence = true;
        Calc_HK_Pair_Factors(1, 2);
        const double closed = INTEN2(f, 1, 2, l, ok);
        // The same crystal as a sequence of the two (equal) types, summed layer by layer.
        m.single_type_sequence = false;
        m.layer_sequence[1] = m.layer_sequence[4] = 2;
        const double layered = INTEN2(f, 1, 2, l, ok);
        m.layer_sequence[1] = m.layer_sequence[4] = 1;
        EXPECT_NEAR(closed, layered, 1e-10 * layered) << l;
    }
}

// Layer-pair matrix: without uncertainty factors |M(i, j)| = 0.999 alpha_ij, a pair below
// the probability limit is 0, and one set of factors for every pair gives the same matrix
// through the common damping as through the per-pair damping.
TEST(LayerPairMatrix, UndampedMagnitudeAbsentPairAndCommonDamping) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.cell_a = m.cell_b = 2.46;
    m.cell_c = 6.7;
    m.cell_gamma = 2.0 * m.pi / 3.0;
    Calc_Reciprocal_Constants();
    m.n_layers = 2;
    m.alpha[0] = {0.7, 0.3};
    m.alpha[1] = {1.0, 0.0};
    m.stacking_vector[0][0] = {0.0, 0.0, 1.0};
    m.stacking_vector[0][1] = {1.0 / 3.0, 2.0 / 3.0, 1.0};
    m.stacking_vector[1][0] = {2.0 / 3.0, 1.0 / 3.0, 1.0};
    m.stacking_vector[1][1] = {0.5, 0.5, 0.5};
    Init_Transition_Factors();
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) m.pair_exists[std::size_t(i)][std::size_t(j)] = m.alpha[std::size_t(i)][std::size_t(j)] >= 1.0e-7;
    }
    m.fw_uniform = true;
    m.fw_all_zero = true;
    m.pair_no_fw[0] = {true, true};
    m.pair_no_fw[1] = {true, true};
    Calc_HK_Pair_Factors(1, 1);
    Calc_Layer_Pair_Matrix(1, 1, 0.77);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(std::abs(pair_at(Layer_Pair_Matrix, i, j)), 0.999 * m.alpha[std::size_t(i)][std::size_t(j)], 1e-15);
        }
    }
    EXPECT_EQ(pair_at(Layer_Pair_Matrix, 1, 1), cplx(0.0, 0.0));
    EXPECT_EQ(pair_at(HK_Pair_Factor, 1, 1), cplx(0.0, 0.0));
    // The same factors for every pair, through both paths.
    for (Pair_Table* t : {&m.C11, &m.C22, &m.C33, &m.C12, &m.C13, &m.C23}) (*t) = Pair_Table{};
    const double c[6] = {0.05, 0.04, 0.03, 0.02, 0.015, 0.01};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const std::size_t si = std::size_t(i), sj = std::size_t(j);
            m.C11[si][sj] = c[0], m.C22[si][sj] = c[1], m.C33[si][sj] = c[2];
            m.C12[si][sj] = c[3], m.C13[si][sj] = c[4], m.C23[si][sj] = c[5];
            m.pair_no_fw[si][sj] = false;
        }
    }
    m.C11_common = c[0], m.C22_common = c[1], m.C33_common = c[2];
    m.C12_common = c[3], m.C13_common = c[4], m.C23_common = c[5];
    m.fw_all_zero = false;
    m.fw_uniform = true;
    Calc_HK_Pair_Factors(2, -1);
    Calc_Layer_Pair_Matrix(2, -1, 1.3);
    const auto common = Layer_Pair_Matrix;
    m.fw_uniform = false;
    Calc_HK_Pair_Factors(2, -1);
    Calc_Layer_Pair_Matrix(2, -1, 1.3);
    for (std::size_t e = 0; e < common.size(); ++e) EXPECT_NEAR(std::abs(common[e] - Layer_Pair_Matrix[e]), 0.0, 1e-14) << e;
    EXPECT_LT(std::abs(pair_at(Layer_Pair_Matrix, 0, 0)), 0.999 * 0.7);
}

// Existence probabilities: a two-type Markov chain, types only ever followed by
// themselves, and a single type.
TEST(StackingProbabilities, ExistenceProbabilitiesOfTheLayerTypes) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.n_layers = 2;
    m.alpha[0] = {0.7, 0.3};
    m.alpha[1] = {0.6, 0.4};
    ASSERT_TRUE(GET_G());
    EXPECT_NEAR(m.existence_prob[0], 2.0 / 3.0, 1e-14);
    EXPECT_NEAR(m.existence_prob[1], 1.0 / 3.0, 1e-14);
    m.n_layers = 3;
    m.alpha[0] = {1.0, 0.0, 0.0};
    m.alpha[1] = {0.2, 0.3, 0.5};
    m.alpha[2] = {0.0, 0.0, 1.0};
    ASSERT_TRUE(GET_G());
    EXPECT_EQ(m.existence_prob[0], 0.5);
    EXPECT_EQ(m.existence_prob[1], 0.0);
    EXPECT_EQ(m.existence_prob[2], 0.5);
    m.n_layers = 1;
    m.alpha[0] = {1.0};
    ASSERT_TRUE(GET_G());
    EXPECT_EQ(m.existence_prob[0], 1.0);
}

// Random sequences: every free position is drawn, a complete sequence stays as it is, a
// given layer that cannot follow the one below takes its place, and a layer type that
// nothing may follow makes the next draw fail with the position named.
TEST(StackingProbabilities, RandomSequencesKeepTheGivenLayers) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.n_layers = 2;
    m.alpha[0] = {0.0, 1.0};
    m.alpha[1] = {1.0, 0.0};
    m.existence_prob = {0.5, 0.5};
    auto sequence = [&m](int n) { return std::vector<int>(m.layer_sequence.begin(), m.layer_sequence.begin() + n); };
    testing::internal::CaptureStdout();
    m.l_cnt = 6.0f;
    m.layer_sequence.fill(0);
    ASSERT_TRUE(GETLAY());
    const std::vector<int> drawn = sequence(6);
    for (int p = 1; p < 6; ++p) EXPECT_EQ(drawn[std::size_t(p)], 3 - drawn[std::size_t(p - 1)]) << p;
    EXPECT_EQ(m.layer_sequence[6], 0);
    ASSERT_TRUE(GETLAY());
    EXPECT_EQ(sequence(6), drawn);
    m.l_cnt = 1.0f;
    m.layer_sequence.fill(0);
    ASSERT_TRUE(GETLAY());
    EXPECT_NE(m.layer_sequence[0], 0);
    EXPECT_EQ(m.layer_sequence[1], 0);
    // 1, -, 2, -: position 2 is drawn as 2, on which the given 2 cannot stack; the given
    // 2 moves down in its place and positions 3 and 4 are drawn afresh.
    m.l_cnt = 4.0f;
    m.layer_sequence.fill(0);
    m.layer_sequence[0] = 1;
    m.layer_sequence[2] = 2;
    ASSERT_TRUE(GETLAY());
    EXPECT_EQ(sequence(4), (std::vector<int>{1, 2, 1, 2}));
    // Nothing may follow a layer of type 2.
    m.alpha[1] = {0.0, 0.0};
    m.layer_sequence.fill(0);
    m.layer_sequence[0] = 2;
    rt::flush(rt::screen_unit);
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GETLAY());
    rt::flush(rt::screen_unit);
    std::fflush(stdout);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find(" => Generating a random sequence of "), std::string::npos) << screen;
    EXPECT_NE(screen.find(" ERROR: GETLAY could not generate layer    2.$\n"), std::string::npos) << screen;
}

// One species line of the scattering-factor file: name, nine coefficients, the neutron
// length and Z in their columns.
std::string species_line(const std::string& name, double c, double b, int z) {
    std::string l = (name + "    ").substr(0, 4);
    for (int q = 0; q < 8; ++q) l += rt::format("(f11.6)", q % 2 == 0 ? 1.0 : 0.0);
    return l + rt::format("(f11.6,f11.6,i3)", c, b, z);
}

// Atom names that differ in case give one species, found by a file line that differs
// from both in case only; of two lines for one species the first is used; a 21st species
// stops the reading with the too-many lines and the file left open.
TEST(ScatteringFactors, OneSpeciesPerNameFirstLineWinsAndTwentyAtMost) {
    {
        std::ofstream sfc("species_case.sfc");
        sfc << "heading line\n" << species_line("Xe", 0.5, 0.11, 54) << "\n" << species_line("XE", 0.7, 0.22, 54) << "\n";
    }
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.sfc_file_name = "species_case.sfc";
    m.radiation = 1;
    m.n_unique_layers = 2;
    m.n_layer_atoms = {1, 1};
    m.atoms[0].assign(1, Layer_Atom{});
    m.atoms[1].assign(1, Layer_Atom{});
    m.atoms[0][0].atom_name = "xE";
    m.atoms[1][0].atom_name = "Xe";
    ASSERT_TRUE(rt::open_read(4, m.sfc_file_name).ok());
    testing::internal::CaptureStdout();
    const bool read = Read_Scattering_Factor_File();
    rt::flush(rt::screen_unit);
    std::fflush(stdout);
    std::string screen = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read) << screen;
    EXPECT_EQ(m.n_atom_types, 1);
    EXPECT_EQ(m.atoms[0][0].atom_type, 1);
    EXPECT_EQ(m.atoms[1][0].atom_type, 1);
    EXPECT_NEAR(m.neutron_b[0], 0.11, 1e-12);
    EXPECT_NE(screen.find(" => Reading scattering factor datafile'species_case.sfc'. . .\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Scattering factor data read in.\n"), std::string::npos) << screen;

    // Twenty species are taken, the 21st is one too many.
    for (const int n : {20, 21}) {
        m.n_unique_layers = 1;
        m.n_layer_atoms[0] = n;
        m.atoms[0].assign(std::size_t(n), Layer_Atom{});
        for (int a = 0; a < n; ++a) m.atoms[0][std::size_t(a)].atom_name = rt::format("(a,i2.2)", "Q", a + 1);
        {
            std::ofstream sfc("species_many.sfc");
            for (int a = 0; a < n; ++a) sfc << species_line(m.atoms[0][std::size_t(a)].atom_name, 1.0, 0.1, 1) << "\n";
        }
        m.sfc_file_name = "species_many.sfc";
        ASSERT_TRUE(rt::open_read(4, m.sfc_file_name).ok());
        testing::internal::CaptureStdout();
        const bool ok = Read_Scattering_Factor_File();
        rt::flush(rt::screen_unit);
        std::fflush(stdout);
        screen = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, n == 20) << screen;
        const bool too_many = screen.find(" => There are too many types of atoms in layer  1\n") != std::string::npos;
        EXPECT_EQ(too_many, n == 21) << screen;
        if (n == 21) {
            EXPECT_NE(screen.find(" => Atoms recorded so far are:\n       Atom type  1   Q01 \n"), std::string::npos) << screen;
            EXPECT_NE(screen.find("       Atom type 20   Q20 \n => Maximum number of types allowed is 20\n"), std::string::npos)
                << screen;
            rt::close(4);
        }
    }
}

// Lateral-width spreading of a rod off the origin: without width information all goes to
// point p; at p = 1 the lower half of the profile falls outside and is still counted in
// the normalisation.
TEST(FiniteWidth, SpreadOverNeighbouringPointsWithTheFullNormalisation) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.a0 = m.b0 = 1.0 / 9.0;
    m.c0 = 0.04;
    m.d_theta = 0.001;
    for (int n = 0; n <= 100; ++n) m.width_profile[std::size_t(n + 100)] = 1.0 - n / 100.0;
    std::fill(raw_spectrum.begin(), raw_spectrum.end(), 0.0);
    lateral_width_factor = 0.0;  // r = 201
    m.width_profile_step = 0.01;
    Spread_Finite_Width(1, 0, 0.2, 0.3, 5.0, 7, 50);
    EXPECT_EQ(raw_spectrum[6], 5.0);
    EXPECT_EQ(raw_spectrum[5], 0.0);
    EXPECT_EQ(raw_spectrum[7], 0.0);
    std::fill(raw_spectrum.begin(), raw_spectrum.end(), 0.0);
    // r = 10: the profile at u = 10, 20, ..., 90.
    const double lm = 0.25, q = std::sqrt(m.a0 + m.c0 * lm * lm);
    lateral_width_factor = q * m.d_theta / (10.0 * m.width_profile_step);
    Spread_Finite_Width(1, 0, 0.2, 0.3, 5.0, 1, 50);
    double norm = 1.0;
    for (int k = 1; k <= 9; ++k) norm += 2.0 * (1.0 - k / 10.0);
    EXPECT_NEAR(raw_spectrum[0], 5.0 / norm, 1e-12);
    for (int k = 1; k <= 9; ++k) EXPECT_NEAR(raw_spectrum[std::size_t(k)], (1.0 - k / 10.0) * 5.0 / norm, 1e-12) << k;
    EXPECT_EQ(raw_spectrum[10], 0.0);
}

TEST(SequenceSolver, TwoTypesWithoutTransitionsGiveMinusTheRightHandSide) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model.n_layers = 2;
    Layer_Pair_Matrix.fill(0.0);
    std::array<cplx, 2> F{cplx(1.0, 2.0), cplx(-3.0, 0.5)};
    std::array<cplx, 2> S = F;
    ASSERT_TRUE(GET_S(F, S, 0, 0, 0.0));
    EXPECT_NEAR(std::abs(S[0] + F[0]), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(S[1] + F[1]), 0.0, 1e-15);
}

TEST(SequenceSolver, ThreeTypesSolveTheSystemAndReportASingularOne) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model.n_layers = 3;
    // M - I = A for a chosen A; solve A x = b and compare with b.
    const cplx A[3][3] = {{cplx(2, 1), cplx(0, 1), cplx(1, 0)},
                          {cplx(2, 1), cplx(1, 0), cplx(0, -1)},
                          {cplx(0, 0), cplx(3, 0), cplx(1, 1)}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) pair_at(Layer_Pair_Matrix, r, c) = A[r][c] + (r == c ? 1.0 : 0.0);
    }
    std::array<cplx, 3> b{cplx(1, 0), cplx(0, 2), cplx(-1, 1)};
    std::array<cplx, 3> x = b;
    ASSERT_TRUE(GET_S(b, x, 0, 0, 0.0));
    for (int r = 0; r < 3; ++r) {
        cplx s = 0.0;
        for (int c = 0; c < 3; ++c) s += A[r][c] * x[std::size_t(c)];
        EXPECT_NEAR(std::abs(s - b[std::size_t(r)]), 0.0, 1e-12) << r;
    }
    // A column of zeros in M - I: singular, S keeps its values.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) pair_at(Layer_Pair_Matrix, r, c) = (c == 1 ? 0.0 : A[r][c]) + (r == c ? 1.0 : 0.0);
    }
    std::array<cplx, 3> y = b;
    EXPECT_FALSE(GET_S(b, y, 1, 2, 0.5));
    EXPECT_EQ(y, b);
}

// Finite stacks of L layers: the power M^(L+1) by squaring and S = sum over p < L of
// (1 - p/L) M^p F, against products and sums formed term by term.
TEST(FiniteStack, MatrixPowerAndWeightedSumOfPowers) {
    const cplx A[2][2] = {{cplx(0.3, 0.2), cplx(0.1, -0.4)}, {cplx(-0.2, 0.1), cplx(0.25, 0.3)}};
    const std::array<cplx, 2> F{cplx(1.0, 0.5), cplx(-0.5, 2.0)};
    auto times = [&](const std::array<cplx, 2>& v) {
        return std::array<cplx, 2>{A[0][0] * v[0] + A[0][1] * v[1], A[1][0] * v[0] + A[1][1] * v[1]};
    };
    for (const float L : {1.0f, 2.0f, 3.0f, 6.0f}) {
        Engine_Model = Engine_Model_Type{};
        Engine_Model.n_layers = 2;
        Engine_Model.l_cnt = L;
        ASSERT_TRUE(BINPOW(L + 1.0f));
        auto load = [&] {
            Layer_Pair_Matrix.fill(0.0);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c) pair_at(Layer_Pair_Matrix, r, c) = A[r][c];
        };
        load();
        Mat20 P{};
        Complex_Matrix_Power(P);
        // M^(L+1) applied to F, column by column, against L + 1 products with M.
        std::array<cplx, 2> want = F;
        for (int p = 0; p <= int(L); ++p) want = times(want);
        for (int r = 0; r < 2; ++r) {
            const cplx got = pair_at(P, r, 0) * F[0] + pair_at(P, r, 1) * F[1];
            EXPECT_NEAR(std::abs(got - want[std::size_t(r)]), 0.0, 1e-14) << L;
        }
        load();
        std::array<cplx, 2> S{};
        ASSERT_TRUE(GET_S2(F, S, 0, 0, 0.0));
        std::array<cplx, 2> sum{}, term = F;
        for (int p = 0; p < int(L); ++p) {
            for (int r = 0; r < 2; ++r) sum[std::size_t(r)] += (1.0 - p / double(L)) * term[std::size_t(r)];
            term = times(term);
        }
        for (int r = 0; r < 2; ++r) EXPECT_NEAR(std::abs(S[std::size_t(r)] - sum[std::size_t(r)]), 0.0, 1e-12) << L;
    }
}

TEST(LuDecomposition, TwoByTwoExchangesRowsAndGivesTheDeterminant) {
    std::array<double, 4> a{1.0, 3.0, 2.0, 4.0};  // rows (1, 2) and (3, 4), column by column
    std::array<int, 2> indx{};
    double d = 0.0;
    ASSERT_TRUE(LUDCMP(a, indx, 2, 2, d));
    EXPECT_EQ(indx[0], 2);
    EXPECT_EQ(indx[1], 2);
    EXPECT_DOUBLE_EQ(d, -2.0);
    std::array<double, 2> b{5.0, 6.0};  // x = (-4, 4.5)
    LU_Back_Substitution(a, b, indx, 2, 2);
    EXPECT_NEAR(b[0], -4.0, 1e-14);
    EXPECT_NEAR(b[1], 4.5, 1e-14);
    std::vector<double> big(101 * 101, 1.0);
    std::vector<int> ib(101);
    EXPECT_FALSE(LUDCMP(big, ib, 101, 101, d));
    EXPECT_EQ(d, 1.0);
}

TEST(Preparation, BinaryDigitsOfTheNumberOfLayers) {
    struct Case { float x; bool ok; int top; std::array<int, 10> digits; };
    const Case cases[] = {
        {6.0f, true, 3, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {6.7f, true, 3, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {1023.0f, true, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {0.0f, true, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1024.0f, false, 0, {}},
        {-1.0f, false, 0, {}},
    };
    for (const Case& c : cases) {
        Engine_Model = Engine_Model_Type{};
        EXPECT_EQ(BINPOW(c.x), c.ok) << c.x;
        EXPECT_EQ(Engine_Model.power_top, c.top) << c.x;
        if (c.ok) {
            EXPECT_EQ(Engine_Model.power_digits, c.digits) << c.x;
        }
    }
}

// The sampling box of the threshold halves too long a wavelength; the wavelength is the
// same after the preparation, also when an intensity of the sampling fails (a layer that
// follows itself with factor 1 and no shift makes M - I singular at every point).
TEST(Preparation, WavelengthIsKeptWhenTheThresholdSamplingFails) {
    ASSERT_TRUE(test::load_model("markov_two_layers.stkd"));
    Engine_Model_Type& m = Engine_Model;
    const double lambda = m.lambda1;
    bool ok = true;
    OPTIMZ("markov_two_layers.stkd", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m.lambda1, lambda);
    m.alpha[0] = {1.0, 0.0};
    m.alpha[1] = {0.0, 1.0};
    m.stacking_vector[0][0] = {0.0, 0.0, 0.0};
    for (auto& row : m.transition_factor) row.fill(1.0);
    testing::internal::CaptureStdout();
    OPTIMZ("markov_two_layers.stkd", ok);
    rt::flush(rt::screen_unit);
    std::fflush(stdout);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(screen.find("ERROR in intensity calculation in THRESH\n"), std::string::npos) << screen;
    EXPECT_EQ(m.lambda1, lambda);
}

TEST(Preparation, UniformUncertaintyFactorsOverExistingPairs) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model.n_layers = 2;
    Engine_Model.pair_exists[0] = {true, true};
    Engine_Model.pair_exists[1] = {false, false};
    Pair_Table t{};
    t[0] = {0.2, -0.2};
    t[1] = {5.0, 5.0};
    double common = -1.0;
    EXPECT_FALSE(Check_Uniform_Factor(t, common));
    EXPECT_DOUBLE_EQ(common, 0.2);
    t[0] = {0.2, 0.2};
    EXPECT_TRUE(Check_Uniform_Factor(t, common));
    EXPECT_DOUBLE_EQ(common, 0.2);
    Engine_Model.pair_exists[0] = {false, false};
    EXPECT_TRUE(Check_Uniform_Factor(t, common));
    EXPECT_EQ(common, 0.0);
}

TEST(Periodicity, ClosedPathsOfStackingVectors) {
    struct Case { int n; std::vector<std::array<double, 3>> exists_rz; bool ok; bool periodic; };
    // Entries: {i, j, Rz} of the existing transitions (1-based types).
    const Case cases[] = {
        {1, {{1, 1, 0.0}}, false, false},
        {2, {{1, 2, 0.5}, {2, 1, -0.5}}, false, false},
        {2, {{1, 1, 1.0}, {2, 2, 2.0}}, true, true},
        {2, {{1, 1, 1.0}, {2, 2, 1.5}}, true, false},
        {2, {{1, 2, 1.0}, {2, 1, 1.2}}, true, true},
    };
    for (const Case& c : cases) {
        Engine_Model = Engine_Model_Type{};
        Engine_Model.n_layers = c.n;
        for (const auto& e : c.exists_rz) {
            const auto i = std::size_t(e[0] - 1), j = std::size_t(e[1] - 1);
            Engine_Model.pair_exists[i][j] = true;
            Engine_Model.stacking_vector[i][j][2] = e[2];
        }
        bool ok = true;
        L_STEP(ok);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(stacking_periodic, c.periodic);
        }
    }
}

TEST(BraggPositions, OnlyLNearAnIntegerIsRecordedOnce) {
    Engine_Model = Engine_Model_Type{};
    Engine_Model.cell_a = Engine_Model.cell_b = 3.0;
    Engine_Model.cell_c = 5.0;
    Engine_Model.cell_gamma = M_PI / 2.0;
    Engine_Model.lambda1 = 1.5406;
    Calc_Reciprocal_Constants();
    bragg_hkl.assign(4, {0, 0, 0});
    bragg_two_theta.assign(4, 0.0f);
    n_bragg = 0;
    Record_Bragg_Position(1, 0, 2.005);
    Record_Bragg_Position(1, 0, 1.999);
    Record_Bragg_Position(1, 0, 2.02);
    ASSERT_EQ(n_bragg, 1);
    EXPECT_EQ(bragg_hkl[0], (std::array<int, 3>{1, 0, 2}));
    const double d = 1.0 / std::sqrt(1.0 / 9.0 + 4.0 / 25.0);
    EXPECT_NEAR(bragg_two_theta[0], 2.0 * std::asin(1.5406 / (2.0 * d)) * 180.0 / M_PI, 1e-4);
    // More reflections than the table was sized for: it grows.
    for (int l = 0; l < 10; ++l) Record_Bragg_Position(0, 1, l);
    EXPECT_EQ(n_bragg, 11);
}

TEST(OutputNames, NumberedUnlessReplacing) {
    bool ok = false;
    std::string name;
    Make_Output_File_Name("sample.stkd", name, ".out", ok, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(name, "sample.out");
    Make_Output_File_Name("sample.stkd", name, ".out", ok);
    EXPECT_EQ(name, "sample1.out");
    for (const char* f : {"sample1.out", "sample2.out"}) {
        ASSERT_TRUE(rt::open_write(40, f).ok());
        rt::close(40);
    }
    Make_Output_File_Name("sample.stkd", name, ".out", ok);
    EXPECT_EQ(name, "sample3.out");
    Make_Output_File_Name("my.data.stkd", name, ".dat", ok, true);
    EXPECT_EQ(name, "my.data.dat");
    Make_Output_File_Name("plain", name, ".dat", ok, true);
    EXPECT_EQ(name, "plain.dat");
    // A long code is kept whole: cut, the outputs of one code would share one name.
    Make_Output_File_Name("a_very_long_name_of_thirty_chars.stkd", name, ".dat", ok, true);
    EXPECT_EQ(name, "a_very_long_name_of_thirty_chars.dat");
    Make_Output_File_Name("a_very_long_name_of_thirty_chars", name, ".out", ok);
    EXPECT_EQ(name, "a_very_long_name_of_thirty_chars1.out");
}

// A step so small that the range would need more points than the spectrum holds: the
// step is enlarged to fit 200001 points, and the count that the broadening spreads
// follows it.
TEST(PowderSpectrum, TooSmallAStepIsEnlargedWithTheCountOfPoints) {
    ASSERT_TRUE(test::load_model("faultless.stkd"));
    Engine_Model_Type& m = Engine_Model;
    const double deg = m.deg2rad;
    m.th2_min = 10.0 * deg;
    m.th2_max = 10.1 * deg;
    m.d_theta = 0.5 * 4.0e-7 * deg;  // 250001 points of 0.0000004 degrees
    m.n_points = 250001;
    ASSERT_TRUE(GETSPC(GLQ16, "faultless.stkd"));
    EXPECT_NEAR(2.0 * m.d_theta * m.rad2deg, 0.1 / 200000.0, 1e-15);
    // int((th_hi - th_lo)/d_theta + 1): 200001 but for the rounding of the new step.
    EXPECT_EQ(m.n_points, int(0.5 * (m.th2_max - m.th2_min) / m.d_theta + 1.0));
    EXPECT_GE(m.n_points, 200000);
    EXPECT_LE(m.n_points, 200001);
    // The 00l rod crosses the whole range: every point of the new grid holds intensity.
    EXPECT_GT(raw_spectrum[0], 0.0);
    EXPECT_GT(raw_spectrum[std::size_t(m.n_points - 1)], 0.0);
}

// A layer cell thousands of times the wavelength: every rod up to the largest angle is
// integrated; only an index bound whose square leaves the 32-bit integers is refused.
TEST(PowderSpectrum, ALongLayerAxisGivesItsManyRods) {
    struct Case {
        double a;
        bool ok;
    };
    const Case cases[] = {{20000.0, true}, {80000.0, false}};  // h_max 12982 and 51920
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        ASSERT_TRUE(test::load_model("faultless.stkd"));
        Engine_Model_Type& m = Engine_Model;
        m.a0 = 1.0 / (c.a * c.a);
        m.th2_min = 59.98 * m.deg2rad;
        m.th2_max = 60.0 * m.deg2rad;
        m.d_theta = 0.5 * 0.01 * m.deg2rad;
        m.n_points = 3;
        EXPECT_EQ(GETSPC(GLQ16, "faultless.stkd"), c.ok);
        if (c.ok) {
            EXPECT_GT(raw_spectrum[0], 0.0);
        }
    }
}

// The pseudo-Voigt broadening on a grid of 0.01 degrees from 10 to 50 degrees 2 theta,
// with one raw point of 1000 in the middle.
void broadening_grid() {
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.lambda1 = 1.5406;
    m.th2_min = 10.0 * m.deg2rad;
    m.th2_max = 50.0 * m.deg2rad;
    m.d_theta = 0.5 * 0.01 * m.deg2rad;
    m.n_points = 4001;
    m.broadening = 4;
    m.u = 0.01;
    m.v = -0.005;
    m.w = 0.004;
    m.Dg = 100000.0f;
    m.Dl = 100000.0f;
    std::fill(raw_spectrum.begin(), raw_spectrum.end(), 0.0);
    raw_spectrum[2000] = 1000.0;
}

std::string console_of(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    rt::flush(rt::screen_unit);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

double broadened_total() {
    double t = 0.0;
    for (int i = 0; i < Engine_Model.n_points; ++i) t += broadened_spectrum[std::size_t(i)];
    return t;
}

TEST(Broadening, ProfileIsNormalisedAndASecondWavelengthAddsItsShare) {
    broadening_grid();
    double cut = 0.0;
    PV(cut);
    ASSERT_EQ(Engine_Model.broadening, 4);
    // The profile times the step sums to one: the point keeps its intensity.
    EXPECT_NEAR(broadened_total(), 1000.0, 1.0);
    const std::vector<double> single(broadened_spectrum.begin(), broadened_spectrum.begin() + 4001);
    EXPECT_GT(single[2000], single[1995]);
    EXPECT_NEAR(single[1995], single[2005], 1e-3 * single[1995]);
    // The second wavelength equal to the first: an unshifted copy of half the height.
    broadening_grid();
    Engine_Model.lambda2 = Engine_Model.lambda1;
    Engine_Model.ratio = 0.5;
    PV(cut);
    for (int i = 1980; i <= 2020; ++i) {
        EXPECT_NEAR(broadened_spectrum[std::size_t(i)], 1.5 * single[std::size_t(i)], 1e-5 * single[std::size_t(i)]) << i;
    }
}

TEST(Broadening, RefusedParametersAndAnOutOfRangeCutOff) {
    struct Case {
        double u, v, w;
        float gamma;
        double cut;
        const char* line;
        bool spread;
    } cases[] = {
        {0.0, 0.0, 0.0, 0.5f, 0.0, "  pseudo-Voigt parameters are zero in PV()\n  pseudo-Voigt instrumental broadening not added\n", false},
        {0.01, -0.005, 0.004, 1.5f, 0.0, "  Illegal pseudo-Voigt gamma value in PV()\n  pseudo-Voigt instrumental broadening not added\n", false},
        {0.01, -0.005, 0.004, -0.5f, 0.0, "  Illegal pseudo-Voigt gamma value in PV()\n", false},
        {0.01, -0.005, 0.004, 0.0f, 0.0, "", true},
        {0.01, -0.005, 0.004, 1.0f, 0.0, "", true},
        {0.01, -0.005, 0.004, 0.5f, -0.1, " is out of bounds. Angle reset to zero.\n", true},
        {0.01, -0.005, 0.004, 0.5f, 2.0, " is out of bounds. Angle reset to zero.\n", true},
    };
    for (const Case& c : cases) {
        broadening_grid();
        Engine_Model_Type& m = Engine_Model;
        m.u = c.u;
        m.v = c.v;
        m.w = c.w;
        m.pv_gamma = c.gamma;
        std::fill(broadened_spectrum.begin(), broadened_spectrum.end(), 7.0);
        double cut = c.cut;
        const std::string screen = console_of([&] { PV(cut); });
        EXPECT_NE(screen.find(c.line), std::string::npos) << c.u << " " << c.gamma << " " << c.cut << "\n" << screen;
        if (c.cut != 0.0) {
            EXPECT_EQ(screen.rfind("  PV: Cut-off angle ", 0), 0u) << screen;
        }
        EXPECT_EQ(cut, 0.0);
        EXPECT_EQ(m.broadening, c.spread ? 4 : 0) << c.gamma;
        if (c.spread) {
            EXPECT_NEAR(broadened_total(), 1000.0, 1.0) << c.gamma << " " << c.cut;
        } else {
            EXPECT_EQ(broadened_spectrum[2000], 7.0);
        }
    }
}

TEST(Broadening, TrimmingFindsNoRiseInAFallingSpectrum) {
    broadening_grid();
    Engine_Model_Type& m = Engine_Model;
    m.th2_min = 0.0;
    m.trim_origin = true;
    m.broadening = 0;
    for (int i = 0; i < 4001; ++i) raw_spectrum[std::size_t(i)] = 1.0 / (1.0 + i);
    std::fill(broadened_spectrum.begin(), broadened_spectrum.end(), 7.0);
    // The raw spectrum of an earlier evaluation is reused.
    cost_evaluations = 1;
    recalc_raw_spectrum = 0;
    bool ok = true;
    const std::string screen = console_of([&] { GOSPEC("", "", ok); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(screen, " No peaks were found in spectrum.\n");
    EXPECT_EQ(broadened_spectrum[0], 7.0);
    // An unknown kind: its line, nothing spread, ok kept.
    m.broadening = 7;
    const std::string unknown = console_of([&] { GOSPEC("", "", ok); });
    EXPECT_TRUE(ok);
    EXPECT_NE(unknown.find(" Instrumental broadening type is undefined in GOSPEC.\n"), std::string::npos) << unknown;
    EXPECT_EQ(broadened_spectrum[0], 7.0);
    cost_evaluations = 0;
}

TEST(Integration, ConstantIntensityAndEmptyOrReversedIntervals) {
    ASSERT_TRUE(test::load_model("faultless.stkd"));
    Prepare_Rod(1, 0);
    Calc_HK_Pair_Factors(1, 0);
    bool ok = false;
    EXPECT_EQ(GLQ16(1, 0, 0.3, 0.3, ok), 0.0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(GLQ16(1, 0, 0.4, 0.3, ok), 0.0);
    EXPECT_FALSE(ok);
    // Away from the reflections the faultless rod is smooth: the adaptive and the fixed
    // rule agree.
    const double a = AGLQ16(1, 0, 0.3, 0.5, ok);
    EXPECT_TRUE(ok);
    const double g = GLQ16(1, 0, 0.3, 0.5, ok);
    EXPECT_NEAR(a, g, 1e-3 * a);
}

TEST(EngineParts, FirstWordLengthCutsAtTheFirstBlank) {
    const struct {
        const char* text;
        int length;
    } cases[] = {{"layers.stkd", 11}, {"my file.stkd", 2}, {"data.sfc   ", 8}, {" leading", 0}, {"", 0}, {"Si  ", 2}};
    for (const auto& c : cases) EXPECT_EQ(First_Word_Length(c.text), c.length) << '"' << c.text << '"';
}

}  // namespace
}  // namespace stackfold

namespace stackfold {
namespace {

// The engine copy takes the multipliers of the refined-parameter list, 1..n_refined only.
TEST(EngineCopy, TakesTheMultipliersOfTheRefinedEntries) {
    Stacking_Model = Stacking_Model_Type{};
    Stacking_Model.n_refined = 2;
    Stacking_Model.refined_multipliers[0] = -1.0f;
    Stacking_Model.refined_multipliers[1] = 0.5f;
    Stacking_Model.refined_multipliers[2] = 3.0f;
    entry_multipliers.assign(300, 7.0f);
    Copy_Model_To_Engine(Stacking_Model);
    EXPECT_EQ(entry_multipliers[0], -1.0f);
    EXPECT_EQ(entry_multipliers[1], 0.5f);
    EXPECT_EQ(entry_multipliers[2], 7.0f);
    Stacking_Model.n_refined = 0;
    entry_multipliers.assign(300, 7.0f);
    Copy_Model_To_Engine(Stacking_Model);
    EXPECT_EQ(entry_multipliers[0], 7.0f);
}

}  // namespace
}  // namespace stackfold

namespace stackfold {
namespace {

// The engine copy carries what the writers take from it: the title, the layer
// equivalences and the kind of an explicit stacking with its SEQ segment.
TEST(EngineCopy, CarriesTheTitleLayerEquivalencesAndStackingKind) {
    Stacking_Model = Stacking_Model_Type{};
    Stacking_Model_Type& s = Stacking_Model;
    s.title = "Two layers, the second equal to the first";
    s.n_layer_types = 2;
    s.layer_is_unique = {true, false};
    s.layer_equal_to = {0, 1};
    s.explicit_ = s.semirandom_stacking = true;
    s.specific_stacking = true;
    s.seq_segment = {3, 8, 1, 2};
    Copy_Model_To_Engine(s);
    const Engine_Model_Type& e = Engine_Model;
    EXPECT_EQ(e.title, s.title);
    EXPECT_EQ(e.layer_is_unique, s.layer_is_unique);
    EXPECT_EQ(e.layer_equal_to, s.layer_equal_to);
    EXPECT_TRUE(e.semirandom_given);
    EXPECT_TRUE(e.specific_stacking);
    EXPECT_EQ(e.seq_segment, s.seq_segment);
}

}  // namespace
}  // namespace stackfold

namespace stackfold {
namespace {

// The atom tables go over for every layer type, also for layer numbers beyond the layers
// that carry atoms of their own: the entries stand as they are in the record.
TEST(EngineCopy, CopiesTheAtomTablesOfEveryLayerType) {
    Stacking_Model = Stacking_Model_Type{};
    Engine_Model = Engine_Model_Type{};
    Stacking_Model_Type& s = Stacking_Model;
    s.n_layer_types = 3;
    s.n_unique_layers = 1;
    s.layer_is_unique = {true, false, false};
    s.layer_equal_to = {0, 1, 1};
    s.unique_layer_atoms = {1, 0, 2};
    s.atom_label[0][0] = "Si1";
    s.atom_label[2][0] = "O1";
    s.atom_label[2][1] = "O2";
    s.atom_xyz[2][1] = {0.25f, 0.5f, 0.75f};
    s.atom_occ[2][1] = 0.5f;
    Copy_Model_To_Engine(s);
    const Engine_Model_Type& e = Engine_Model;
    ASSERT_EQ(e.atoms[0].size(), 1u);
    EXPECT_EQ(e.atoms[0][0].atom_name, "Si1");
    EXPECT_EQ(e.n_layer_atoms[1], 0);
    ASSERT_EQ(e.n_layer_atoms[2], 2);
    ASSERT_EQ(e.atoms[2].size(), 2u);
    EXPECT_EQ(e.atoms[2][0].atom_name, "O1");
    EXPECT_EQ(e.atoms[2][1].atom_name, "O2");
    EXPECT_DOUBLE_EQ(e.atoms[2][1].atom_pos[2], 0.75);
    EXPECT_DOUBLE_EQ(e.atoms[2][1].atom_occ, 0.5);
}

}  // namespace
}  // namespace stackfold
