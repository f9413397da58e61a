/*
 * Tests the magnetic structure factor from its matrices up to the engine form that works on global
 * records. The kernel takes a phase with operators, magnetic matrices and atoms and gives an
 * intensity, a complex vector and, on request, derivatives; these are held against a reference
 * list, closed-form values and finite differences. The engine form gathers the same input from the
 * phase, atom and species records. It does so once per cycle under a setup flag, so records
 * changed later have no effect until the flag is cleared.
 */
#include "structure_factors/magnetic_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "oracle_files.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "spacegroups/reference_rotations.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

SF_Operator make_op(std::array<std::array<int, 3>, 3> r, odx::Vec3 t) {
    SF_Operator op;
    op.R = r;
    op.t = t;
    return op;
}
const std::array<std::array<int, 3>, 3> Id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TEST(Magnetic_Matrices, TableRowsAsTheMapsOfTheCodes) {
    // A negative code is the rotation with all signs reversed. Code -2 turns (-x, -y, z) into (x,
    // y, -z), which is the two-fold axis combined with time reversal.
    const struct {
        int code;
        Mat3f m;
    } cases[] = {
        {1, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {-2, {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},      // -(-x,-y,z)
        {5, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},        // z,x,y
        {13, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}},      // y,x,-z
        {26, {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}},     // -y,x-y,z
        {36, {{{1, 0, 0}, {1, -1, 0}, {0, 0, -1}}}},     // x,x-y,-z
    };
    for (const auto& c : cases) EXPECT_EQ(Magnetic_Matrix(c.code), c.m) << c.code;
    // The whole table is that of the reference rotations of the space groups.
    for (int k = 1; k <= 36; ++k) {
        // The two tables differ in element type, so they are compared entry by entry.
        const odx::Mat3i& r = odx::Reference_Rotation(k);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(Magnetic_Rotation_Table[k - 1][i][j], r[i][j]) << k;
    }
    // The codes end at 36; one beyond gives the zero matrix.
    EXPECT_EQ(Magnetic_Matrix(37), Mat3f{});
}

// LaMnO3, Pnma, A-type order: Mn at 4b with 3.657 along a, magnetic group Pn'ma'.
TEST(Magnetic_Kernel, LaMnO3ATypeMatchesIndependentSum) {
    // The tables have to be filled before Set_Scattering_Factors looks up the species.
    odx::Fill_Magnetic_Form_Table();
    odx::Fill_Chemical_Table();
    Reset_Species_Tables();
    Reset_Atom_Records();
    Reset_Phase_Records();
    Phase_Records[0].Nat = 1;
    Phase_Records[0].Jbt = 1;
    Atom_Records[0].Atom = "Mn";
    Atom_Records[0].Typ = "MMN3";
    Set_Scattering_Factors(1, 1, 1, 0, 3, 1);
    // Species indices count from 1, so index 1 is entry 0 of the table. Stop here if it is
    // missing, as the next lines rely on it.
    ASSERT_EQ(Atom_Species_Index[0][0][1], 1);
    // This is a copy: the coefficients put into it below leave the species table unchanged.
    Chemical_Species mn = Chemical_Species_Tables[0].Species[0];
    EXPECT_EQ(mn.Symbol, "MMN3");
    // The generator's <j0> set (as the reference refinement lists it).
    const float j0[7] = {0.2438f, 24.963f, 0.1472f, 15.673f, 0.6189f, 6.540f, -0.0105f};
    // Three amplitudes with their exponents and a constant. The amplitudes and the constant add up
    // to 0.9994, close to the value 1 of <j0> at s = 0.
    std::copy(j0, j0 + 7, mn.Form.begin());

    Magnetic_Phase p;
    p.Operators = {make_op(Id, {0, 0, 0}), make_op({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.5f, 0.5f, 0.5f}),
                   make_op({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0.0f, 0.5f, 0.0f}),
                   make_op({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.5f, 0.0f, 0.5f})};
    p.Nsym = 4;
    p.Centric = 2;
    // The matrices pair with the operators by position. A moment along a becomes +a, -a, -a, +a,
    // while the atom at (0, 0, 1/2) goes to y = 0, 1/2, 1/2, 0. Planes at y = 0 thus point along
    // +a and those at y = 1/2 along -a, which is the A-type order.
    p.Matrices = {{Magnetic_Matrix(1), Magnetic_Matrix(-4), Magnetic_Matrix(3), Magnetic_Matrix(-2)}};
    p.Shifts = {{0, 0, 0, 0}};
    p.Lengths = {5.7327f, 7.67381f, 5.53544f};
    Magnetic_Atom a;
    a.x = {0.0f, 0.0f, 0.5f};
    // The atom lies on an inversion centre, so four operators with the centre reach each position
    // twice; half occupancy corrects for that.
    a.Occ = 0.5f;
    // B = 8 pi^2 U; with U = 0.0023 this is about 0.18.
    a.Biso = 8.0f * 9.8696044f * 0.0023f;
    a.R = {3.657f, 0.0f, 0.0f};
    const auto refl = testing::read_reflections("lamno3_magnetic.txt");
    ASSERT_GT(refl.size(), 40u);
    double imax = 0;
    for (const auto& r : refl) imax = std::max(imax, r.value);
    int strong = 0;
    for (const auto& r : refl) {
        // The form factor depends on s2, so the atom is put into the phase anew for every
        // reflection.
        a.Form_Factor = Magnetic_J0(mn, r.s2);
        p.Atoms = {a};
        Magnetic_SF_Result out;
        Magnetic_SF_Kernel(p, r.hkl, r.s2, 0, false, out, {});
        // The second term admits small absolute errors on absent or very weak reflections, where a
        // relative tolerance would shrink to nothing.
        EXPECT_NEAR(out.Value, r.value, 1e-3 * r.value + 1e-5 * imax) << r.hkl[0] << r.hkl[1] << r.hkl[2];
        if (r.value > 0.01 * imax) ++strong;
    }
    // Ensures that the agreement also covers reflections above one percent of the strongest, not
    // just near-zero values.
    EXPECT_GT(strong, 5);
}

// One moment at the origin, P1, orthogonal cell.
Magnetic_Phase one_moment(int centric) {
    Magnetic_Phase p;
    p.Operators = {make_op(Id, {0, 0, 0})};
    p.Nsym = 1;
    p.Centric = centric;
    p.Matrices = {{Magnetic_Matrix(1)}};
    p.Shifts = {{0.0f}};
    p.Lengths = {4.0f, 5.0f, 6.0f};
    Magnetic_Atom a;
    a.Occ = 1.0f;
    a.R = {2.0f, 0.0f, 0.0f};
    p.Atoms = {a};
    return p;
}

TEST(Magnetic_Kernel, SingleMomentCases) {
    // Amplitude of a moment of 2 seen at a right angle; its square is about 0.2906.
    const float c = 0.26954200863838196f * 2.0f;
    // With the moment along a, (0 1 0) shows it in full and (1 0 0) not at all. The centre doubles
    // the amplitude and so gives four times the intensity; a vector not equivalent to its opposite
    // halves the amplitude and leaves a quarter.
    const struct {
        const char* name;
        int centric, nvk;
        bool equivalent;
        odx::Vec3 H;
        float expected;
    } cases[] = {
        {"along_b_star", 1, 0, true, {0, 1, 0}, c * c},
        {"along_a_star", 1, 0, true, {1, 0, 0}, 0.0f},
        {"centric", 2, 0, true, {0, 1, 0}, 4 * c * c},
        {"k_not_equivalent", 1, 1, false, {0, 1, 0.5f}, 0.25f * c * c},
        {"k_equivalent", 1, 1, true, {0, 1, 0.5f}, c * c},
    };
    for (const auto& k : cases) {
        Magnetic_Phase p = one_moment(k.centric);
        p.Nvk = k.nvk;
        p.K_Equivalent = {true, k.equivalent};
        const int ivk = k.nvk;
        const float s2 = (k.H[0] * k.H[0] / 16 + k.H[1] * k.H[1] / 25 + k.H[2] * k.H[2] / 36) / 4;
        Magnetic_SF_Result out;
        Magnetic_SF_Kernel(p, k.H, s2, ivk, false, out, {});
        EXPECT_NEAR(out.Value, k.expected, 1e-6f) << k.name;
        // With a centre the contributions of x and -x are complex conjugates here, so the sum is
        // real.
        if (k.centric == 2) {
            EXPECT_EQ(out.Mhv[0].imag(), 0.0f);
        }
    }
}

TEST(Magnetic_Kernel, MirrorFlagAndSkippedAtoms) {
    Magnetic_Phase p = one_moment(1);
    // Off the origin the phase factor is a general complex number, so both parts of the vector
    // take part in the sign check.
    p.Atoms[0].x = {0.1f, 0.2f, 0.3f};
    const odx::Vec3 H{0, 1, 1};
    const float s2 = (1.0f / 25 + 1.0f / 36) / 4;
    Magnetic_SF_Result plain, mirrored;
    Magnetic_SF_Kernel(p, H, s2, 0, false, plain, {});
    Magnetic_SF_Kernel(p, H, s2, 0, true, mirrored, {});
    EXPECT_EQ(plain.Value, mirrored.Value);   // I = 0: nothing changes
    EXPECT_EQ(plain.Mhv, mirrored.Mhv);
    p.Atoms[0].R = {0, 0, 0};
    p.Atoms[0].I = {1.0f, 2.0f, 0.5f};
    Magnetic_SF_Kernel(p, H, s2, 0, false, plain, {});
    Magnetic_SF_Kernel(p, H, s2, 0, true, mirrored, {});
    EXPECT_FLOAT_EQ(plain.Value, mirrored.Value);   // R = 0: the vector changes sign
    for (int u = 0; u < 3; ++u) {
        EXPECT_FLOAT_EQ(mirrored.Mhv[u].real(), -plain.Mhv[u].real());
        EXPECT_FLOAT_EQ(mirrored.Mhv[u].imag(), -plain.Mhv[u].imag());
    }
    // Type marks 0 and 2 carry no moment; a vector number selects its satellites.
    for (int nt : {0, 2}) {
        p.Atoms[0].N_t = nt;
        Magnetic_SF_Kernel(p, H, s2, 0, false, plain, {});
        EXPECT_EQ(plain.Value, 0.0f);
    }
    p.Atoms[0].N_t = 1;
    p.Nvk = 2;
    p.K_Equivalent = {true, false, false};
    // Vector number 2 excludes the atom from the satellites of vector 1, which leaves nothing to
    // sum.
    p.Atoms[0].Vek = 2;
    Magnetic_SF_Kernel(p, H, s2, 1, false, plain, {});
    EXPECT_EQ(plain.Value, 0.0f);
    p.Atoms[0].Vek = -1;   // vectors 1 and 2
    Magnetic_SF_Kernel(p, H, s2, 2, false, plain, {});
    EXPECT_GT(plain.Value, 0.0f);
}

TEST(Magnetic_Kernel, SphericalMomentAlongZWhatevePhi) {
    // Orthogonal cell of 4, 5 and 6, so the matrix holds 1/4, 1/5 and 1/6 on its diagonal.
    odx::Mat3 oc{};
    oc[0][0] = 0.25f;
    oc[1][1] = 0.2f;
    oc[2][2] = 1.0f / 6.0f;
    for (float phi : {0.0f, 37.0f, 210.0f}) {
        odx::Vec3 R{};
        std::array<odx::Vec3, 3> d{};
        // At theta = 0 the direction no longer depends on phi. The result is 3 and not 3/6:
        // components along the axes are in units of the moment, not fractions of the cell.
        Spherical_Moment(oc, {4, 5, 6}, 3.0f, phi, 0.0f, R, d);
        EXPECT_NEAR(R[0], 0.0f, 1e-6f);
        EXPECT_NEAR(R[1], 0.0f, 1e-6f);
        EXPECT_NEAR(R[2], 3.0f, 1e-6f);
    }
}

// ---------------------------------------------------------------- derivatives
struct Magnetic_Case {
    const char* name;
    int centric;
    bool spherical;
    bool mirror;
    int nvk;          // 1: satellite of a vector not equivalent to its opposite
};

// Hexagonal-ish cell, three operators, two atoms on two sets of matrices.
struct Model {
    Magnetic_Phase phase;
    std::array<std::array<float, 3>, 2> sph_R{}, sph_I{};   // m, phi, theta
    odx::Mat3 orth_cr{};
};

void rebuild(Model& m) {
    for (std::size_t i = 0; i < m.phase.Atoms.size(); ++i) {
        auto& a = m.phase.Atoms[i];
        if (!m.phase.Spherical) continue;
        Spherical_Moment(m.orth_cr, m.phase.Lengths, m.sph_R[i][0], m.sph_R[i][1], m.sph_R[i][2], a.R, a.dR);
        Spherical_Moment(m.orth_cr, m.phase.Lengths, m.sph_I[i][0], m.sph_I[i][1], m.sph_I[i][2], a.I, a.dI);
    }
}

// The third operator permutes the axes and is no symmetry of this cell. That does no harm, since
// the derivatives have to match the sum for any operators, and it exercises matrices with
// off-diagonal entries.
Model make_model(const Magnetic_Case& c) {
    Model m;
    Magnetic_Phase& p = m.phase;
    p.Operators = {make_op(Id, {0, 0, 0}), make_op({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.5f}),
                   make_op({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {0.5f, 0.5f, 0.0f})};
    p.Nsym = 3;
    p.Centric = c.centric;
    // Two sets of matrices; the Mag of an atom, counted from 1, picks its set and the shifts that
    // go with it.
    p.Matrices = {{Magnetic_Matrix(1), Magnetic_Matrix(-2), Magnetic_Matrix(5)},
                  {Magnetic_Matrix(1), Magnetic_Matrix(2), Magnetic_Matrix(-9)}};
    p.Shifts = {{0.0f, 0.1f, 0.25f}, {0.0f, -0.2f, 0.4f}};
    p.Lengths = {5.1f, 6.3f, 7.2f};
    p.Angles = {90.0f, 100.0f, 90.0f};
    p.Nvk = c.nvk;
    p.K_Equivalent = {true, false};
    p.Spherical = c.spherical;
    p.Derivatives = true;
    p.Scale_Factor = 2.0f;
    p.Scale_Square = 4;
    // Orth_Cr_cel of the monoclinic cell (beta = 100).
    const float cb = std::cos(100.0f * 0.017453292f), sb = std::sin(100.0f * 0.017453292f);
    // beta = 100 makes cb negative, so the off-diagonal entry is positive, about 0.035.
    m.orth_cr = {{{1.0f / 5.1f, 0.0f, -cb / (5.1f * sb)}, {0.0f, 1.0f / 6.3f, 0.0f}, {0.0f, 0.0f, 1.0f / (7.2f * sb)}}};
    const odx::Vec3 xs[2] = {{0.12f, 0.23f, 0.34f}, {0.61f, 0.17f, 0.83f}};
    for (int i = 0; i < 2; ++i) {
        Magnetic_Atom a;
        a.x = xs[i];
        a.Biso = 0.5f + 0.2f * i;
        a.Occ = 0.8f - 0.3f * i;
        a.MagPh = 0.07f + 0.1f * i;
        a.Mag = i + 1;
        a.Form_Factor = 0.83f - 0.1f * i;
        // The anisotropic terms stay fixed, as none of the twelve slots refers to them, but they
        // still act on the intensity.
        a.beta = {0.003f, 0.004f, 0.002f, 0.0005f, -0.0004f, 0.0007f};
        a.R = {1.2f + i, -0.7f, 0.9f};
        a.I = {0.3f, 0.8f - i, -0.5f};
        for (int q = 0; q < 12; ++q) {
            a.Number[q] = i * 12 + q + 1;
            // The multiplier of z differs from 1 in size and sign, which shows whether the kernel
            // applies it to the derivative.
            a.Multiplier[q] = q == 2 ? -1.5f : 1.0f;
        }
        p.Atoms.push_back(a);
        m.sph_R[i] = {2.1f + i, 35.0f + 20 * i, 60.0f - 15 * i};
        m.sph_I[i] = {0.9f, 110.0f, 40.0f + 30 * i};
    }
    rebuild(m);
    return m;
}

// Maps a slot, counted from 1, to its storage: 1 to 3 position, 4 Biso, 5 Occ, 6 to 8 real moment,
// 9 to 11 imaginary moment, 12 phase. In a spherical phase slot 7 is therefore phi of the real
// part. The reference points into m, and writing through it calls for a rebuild.
float& parameter(Model& m, int i, int slot) {
    Magnetic_Atom& a = m.phase.Atoms[i];
    switch (slot) {
        case 1: case 2: case 3: return a.x[slot - 1];
        case 4: return a.Biso;
        case 5: return a.Occ;
        case 12: return a.MagPh;
        default: break;
    }
    if (m.phase.Spherical) return slot <= 8 ? m.sph_R[i][slot - 6] : m.sph_I[i][slot - 9];
    return slot <= 8 ? a.R[slot - 6] : a.I[slot - 9];
}

class Magnetic_Derivatives : public ::testing::TestWithParam<Magnetic_Case> {};

TEST_P(Magnetic_Derivatives, AgreeWithCentralDifferences) {
    const Magnetic_Case c = GetParam();
    Model m = make_model(c);
    const odx::Vec3 H{1.0f, 2.0f, c.nvk ? 1.5f : -1.0f};
    // s2 is a free input here and need not belong to H: the same value enters the derivatives and
    // the differences.
    const float s2 = 0.06f;
    const int ivk = c.nvk;
    std::vector<float> deriv(24, 0.0f);
    Magnetic_SF_Result out;
    Magnetic_SF_Kernel(m.phase, H, s2, ivk, c.mirror, out, deriv);
    ASSERT_GT(out.Value, 0.05f);
    for (int i = 0; i < 2; ++i)
        for (int slot = 1; slot <= 12; ++slot) {
            // Spherical slots 7, 8, 10 and 11 are angles in degrees and get the larger step; 6 and
            // 9 are moment sizes and keep the small one.
            const float step = slot >= 6 && slot <= 11 && c.spherical && slot != 6 && slot != 9 ? 0.05f : 1e-3f;
            Model q = m;
            q.phase.Derivatives = false;
            // A reference into the copy, so both shifts start from v0 and the next slot begins
            // with a fresh copy of m.
            float& v = parameter(q, i, slot);
            const float v0 = v;
            Magnetic_SF_Result plus, minus;
            v = v0 + step;
            rebuild(q);
            Magnetic_SF_Kernel(q.phase, H, s2, ivk, c.mirror, plus, {});
            v = v0 - step;
            rebuild(q);
            Magnetic_SF_Kernel(q.phase, H, s2, ivk, c.mirror, minus, {});
            // The kernel returns derivatives already multiplied, so the difference is scaled
            // alike: by -1.5 for slot 3 and by 1 for the others.
            const double fd = (static_cast<double>(plus.Value) - minus.Value) / (2.0 * step) *
                              m.phase.Atoms[i].Multiplier[slot - 1];
            EXPECT_NEAR(deriv[i * 12 + slot - 1], fd, 3e-3 * std::abs(fd) + 5e-4 * out.Value)
                << c.name << " atom " << i << " slot " << slot;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, Magnetic_Derivatives,
                         ::testing::Values(Magnetic_Case{"direct", 1, false, false, 0},
                                           Magnetic_Case{"direct_centric", 2, false, false, 0},
                                           Magnetic_Case{"direct_satellite_mirror", 1, false, true, 1},
                                           Magnetic_Case{"spherical", 1, true, false, 1},
                                           Magnetic_Case{"spherical_centric", 2, true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane

#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"

namespace korvane {
namespace {

// The engine form on the run state: Pn'ma' LaMnO3 written as magnetic matrices of
// the phase, the cached moment and the once-per-cycle reduction of refined phases.
TEST(Magnetic_SF_Deriv, EngineFormOnLaMnO3AndPhaseReduction) {
    odx::Fill_Magnetic_Form_Table();
    odx::Fill_Chemical_Table();
    Reset_Species_Tables();
    Reset_Atom_Records();
    Reset_Phase_Records();
    Reset_Parameter_Numbers();
    // Clears the flags so that the first call reads the moments from the records.
    Magnetic_Setup_Done.fill(0);
    Phase_Record& ph = Phase_Records[0];
    ph.Nat = 3;
    ph.Jbt = 1;
    ph.Nsym = 4;
    ph.Cen = 2;
    ph.MagMat = 1;
    ph.Symmetry_Factor = 1.0f;
    ph.Symmetry_Factor_Squared = 1;
    ph.Pattern[0].Phase_Pattern_Cell = {5.7327f, 7.67381f, 5.53544f, 90.0f, 90.0f, 90.0f};
    // The four operators of the kernel test above, given as rotation numbers and translations. The
    // three lists belong together by position.
    const int rot[4] = {1, 4, 3, 2};
    const int mag[4] = {1, -4, 3, -2};
    const odx::Vec3 tr[4] = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0.5f, 0}, {0.5f, 0, 0.5f}};
    for (int g = 0; g < 4; ++g) {
        ph.Operator_Table[g].Rotation_Index = rot[g];
        ph.Operator_Table[g].Translation = tr[g];
        ph.Magnetic_Matrix_Index[0][g] = mag[g];
    }
    // Mn with the moment; two atoms with moments but no magnetic role (marks 0 and 2)
    // carrying the phase test values.
    const float magph[3] = {0.0f, 1.25f, -1.3f};
    for (int i = 0; i < 3; ++i) {
        Atom_Record& a = Atom_Records[i];
        a.Atom = "Mn";
        a.Typ = "MMN3";
        a.N_t = i == 0 ? 1 : (i == 1 ? 0 : 2);
        a.Mag[0] = 1;
        auto& v = a.Atom_Parameter_Table;
        // Positions are slot numbers less one: 2 is z, 3 is B, 4 the occupancy, 5 the first moment
        // component and 11 the phase.
        v[2] = 0.5f;
        v[3] = 8.0f * 9.8696044f * 0.0023f;
        v[4] = 0.5f;
        v[5] = 3.657f;
        v[11] = magph[i];
    }
    Atom_Numbers[2][11] = 7;   // only the third atom's phase is refined
    Set_Scattering_Factors(1, 1, 3, 0, 3, 1);
    // A reference this time, because the engine form reads the coefficients from the species table
    // itself.
    Chemical_Species& mn = Chemical_Species_Tables[0].Species[0];
    const float j0[7] = {0.2438f, 24.963f, 0.1472f, 15.673f, 0.6189f, 6.540f, -0.0105f};
    std::copy(j0, j0 + 7, mn.Form.begin());
    // The array is set up by hand as 3 by 1, three components for one reflection. Its elements are
    // doubles whose eight bytes hold a complex<float>.
    Mhv.allocated = true;
    Mhv.rank = 2;
    Mhv.n1 = 3;
    Mhv.n2 = 1;
    Mhv.data.assign(3, 0.0);
    const auto refl = testing::read_reflections("lamno3_magnetic.txt");
    for (const auto& r : refl) {
        // The start value cannot pass for an intensity, so a call that leaves it untouched fails
        // the comparison.
        float value = -1.0f;
        Magnetic_SF_Deriv(1, 1, 1, 4, 3, 0, 2, r.hkl, r.s2, value, false, 0);
        EXPECT_NEAR(value, r.value, 1e-3 * r.value + 1e-4);
    }
    EXPECT_EQ(Magnetic_Setup_Done[0], 1);
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[11], 1.25f);   // not refined: kept
    // Whole turns are dropped and the sign is kept: -1.3 becomes -0.3 and not 0.7.
    EXPECT_NEAR(Atom_Records[2].Atom_Parameter_Table[11], -0.3f, 1e-6f);
    // The moments of a cycle are those of its first reflection.
    Atom_Records[0].Atom_Parameter_Table[5] = 0.0f;
    float value = 0.0f;
    Magnetic_SF_Deriv(1, 1, 1, 4, 3, 0, 2, {1, 0, 0}, 1.0f / (4 * 5.7327f * 5.7327f), value, false, 0);
    EXPECT_EQ(value, 0.0f);   // (100) with the moment along a
    // For (0 1 0) the moment is at a right angle to the scattering vector and the opposite planes
    // at y = 0 and 1/2 add up, so a positive value proves that the cached moment is in use.
    Magnetic_SF_Deriv(1, 1, 1, 4, 3, 0, 2, {0, 1, 0}, 1.0f / (4 * 7.67381f * 7.67381f), value, false, 0);
    EXPECT_GT(value, 1.0f);
    // The eight bytes are reinterpreted, not converted; reading the double as a number would be
    // meaningless.
    const auto m0 = std::bit_cast<std::complex<float>>(Mhv(0, 0));
    EXPECT_GT(std::abs(m0), 0.1f);
    // Clearing the flag starts a new cycle: the next call reads the zero moment and the same
    // reflection vanishes.
    Magnetic_Setup_Done[0] = 0;
    Magnetic_SF_Deriv(1, 1, 1, 4, 3, 0, 2, {0, 1, 0}, 1.0f / (4 * 7.67381f * 7.67381f), value, false, 0);
    EXPECT_EQ(value, 0.0f);
}

}  // namespace
}  // namespace korvane
