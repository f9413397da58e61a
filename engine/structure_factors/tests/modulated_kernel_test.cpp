/*
 * Tests the kernel for phases whose atoms are displaced by waves, together with the supercell and
 * displacement helpers it rests on. The first tests compare multiplicities and displacements with
 * values worked out by hand, then a phase built in memory is compared with the average structure
 * and with central differences. The last fixture goes through the global run state instead, where
 * Set_Scattering_Factors has to run after the atom types are set, and checks atoms that scatter as
 * objects. In both routes the derivative of parameter n is read at index n - 1.
 */
#include "structure_factors/modulated_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// A component that is a simple fraction gives its denominator: 1/2 gives 2, 1/3 gives 3 and 0
// gives 1. Several vectors combine to the least common multiple, so 1/2 and 1/3 along a give 6.
// The match has a tolerance, as 0.6667 counts as 2/3 and gives 3. A marked vector is passed over,
// and vectors beyond nk are not looked at, which is why the last case gives 2 and not 4.
TEST(Supercell, MultiplicitiesFromThePropagationVectors) {
    const struct {
        std::vector<odx::Vec3> k;
        std::vector<int> mark;
        int nk;
        std::array<int, 3> M;
    } cases[] = {
        {{{0.5f, 0.0f, 1.0f / 3.0f}}, {0}, 1, {2, 1, 3}},
        {{{0.5f, 0, 0}, {1.0f / 3.0f, 0, 0}}, {0, 0}, 2, {6, 1, 1}},
        {{{0.0005f, 0.6667f, 1.5f}}, {0}, 1, {667, 3, 2}},
        {{{0.5f, 0.5f, 0}}, {1}, 1, {1, 1, 1}},                       // magnetic mark
        {{{0.5f, 0, 0}, {0.25f, 0, 0}}, {0, 0}, 1, {2, 1, 1}},        // only the first examined
    };
    for (const auto& c : cases) EXPECT_EQ(Supercell_Multiplicities(c.k, c.mark, c.nk), c.M);
}

// The displacement of an atom by its waves, cell by cell, and the supercell of a phase.
TEST(Supercell, DisplacementsAndMultiplicitiesOfAPhase) {
    Reset_Atom_Records();
    Reset_Phase_Records();
    Phase_Record& ph = Phase_Records[0];
    ph.Nat = 2;
    ph.Nvk = 1;
    ph.Propagation_Vectors.resize(1);
    ph.Propagation_Vectors[0].Value = {0.5f, 0.0f, 1.0f / 3.0f};
    ph.DepMat = 1;
    ph.Displacement_Matrix_Index[0][0] = 1;     // x, y, z
    ph.Displacement_Matrix_Index[0][1] = 2;     // -x, -y, z
    ph.Displacement_Matrix_Phase[0][1] = 0.5f;  // half a turn
    // Right angles with edges 4, 5 and 6 keep the hand calculation simple: an amplitude along an
    // axis becomes a fractional shift when divided by that edge, so 0.4 along a gives 0.1.
    ph.Pattern[0].Phase_Pattern_Cell = {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f};
    Atom_Record& a = Atom_Records[0];
    a.Nki = 1;
    // Wave entries of Mag and Vek count from 1, and Vek names the propagation vector, also counted
    // from 1.
    a.Mag[1] = 1;
    a.Vek[1] = 1;
    a.Atom_Parameter_Table[18] = 0.4f;   // Re U along a
    a.Atom_Parameter_Table[20] = 0.2f;   // Re U along c
    // The imaginary part goes with the sine. The phases in the cases below are 0 or half a turn,
    // where the sine is zero, so no case expects a shift along b.
    a.Atom_Parameter_Table[22] = 0.5f;   // Im U along b
    const struct {
        int atom, S, L1;
        // For operator 2, (0.4, 0, 0.2) becomes (-0.4, 0, 0.2) by the matrix -x, -y, z, then (0.4,
        // 0, -0.2) by cos(pi) = -1, and after division by the edges (0.1, 0, -0.2/6). In the next
        // cell along a the phase is 0.5 x 1 turns, which reverses the whole shift of operator 1.
        odx::Vec3 u;
    } cases[] = {
        {1, 1, 0, {0.1f, 0.0f, 0.2f / 6.0f}},
        {1, 2, 0, {0.1f, 0.0f, -0.2f / 6.0f}},    // cos(pi) through -x, -y, z
        {1, 1, 1, {-0.1f, 0.0f, -0.2f / 6.0f}},   // the next cell along a: half a wave on
        {2, 1, 0, {0.0f, 0.0f, 0.0f}},            // no waves
    };
    for (const auto& c : cases) {
        // Filled with 9 so that the call has to overwrite the result, also for the atom without
        // waves, where zeros are expected.
        odx::Vec3 u{9.0f, 9.0f, 9.0f};
        Modulated_Displacement(u, 1, c.atom, c.S, c.L1, 0, 0);
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(u[r], c.u[r], 1e-6f) << c.atom << " " << c.S << " " << c.L1 << " " << r;
    }
    // The phase has one vector (Nvk is 1), so number 2 lies outside its list and the wave has to
    // be left out.
    a.Vek[1] = 2;   // a vector the phase has not: no wave
    odx::Vec3 u{};
    Modulated_Displacement(u, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(u, (odx::Vec3{0.0f, 0.0f, 0.0f}));
    std::array<int, 3> M{};
    Supercell_Multiplicities(1, 1, M);
    EXPECT_EQ(M, (std::array<int, 3>{2, 1, 3}));
    // With 0 as the second argument the supercell shrinks to the unit cell, although the phase
    // still has its vector.
    Supercell_Multiplicities(1, 0, M);
    EXPECT_EQ(M, (std::array<int, 3>{1, 1, 1}));
}

// The scattering length goes in as the constant real part Dfp, and the other members keep their
// defaults.
Chemical_Species neutron(float b) {
    Chemical_Species s;
    s.Dfp = b;
    return s;
}

// Builds the phase in memory, without the global run state. The two operators are x, y, z and -x,
// y + 1/2, -z. With waves false the atoms have no terms and only their betas and Biso remain.
Modulated_Phase model(int centric, bool waves) {
    // Static because the atoms hold pointers to these species, which have to outlive the returned
    // phase and its copies.
    static const Chemical_Species s1 = neutron(0.58f), s2 = neutron(-0.37f);
    Modulated_Phase p;
    SF_Operator id, two;
    id.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    two.R = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    two.t = {0.0f, 0.5f, 0.0f};
    p.Operators = {id, two};
    p.Centric = centric;
    p.K = {{0.5f, 0.0f, 1.0f / 3.0f}};
    p.Magnetic_Mark = {0};
    p.Displacement_Matrices = {{Magnetic_Matrix(1), Magnetic_Matrix(3)}};
    // The second operator shifts the wave by a phase of its own. A nonzero value here makes the
    // derivatives go through that shift as well.
    p.Displacement_Phases = {{0.0f, 0.15f}};
    p.Lengths = {5.0f, 6.0f, 7.0f};
    p.Derivatives = true;
    const odx::Vec3 xs[2] = {{0.11f, 0.23f, 0.37f}, {0.52f, 0.14f, 0.68f}};
    for (int j = 0; j < 2; ++j) {
        Modulated_Atom a;
        a.x = xs[j];
        a.Biso = 0.4f;
        a.Occ = 0.9f;
        a.N_t = 2;
        a.beta = {0.004f, 0.003f, 0.002f, 0.0005f, -0.0003f, 0.0004f};
        a.Species = j == 0 ? &s1 : &s2;
        if (waves) {
            Modulation_Term t;
            t.Re_U = {0.05f + 0.02f * j, -0.03f, 0.04f};
            t.Im_U = {0.01f, 0.06f, -0.02f * j};
            t.DPhas = 0.1f * j;
            a.Terms = {t};
        }
        // Gives the 25 slots of both atoms running parameter numbers, 1 to 25 and 26 to 50. The
        // multipliers of 1 let the derivatives be compared with the differences directly.
        for (int q = 0; q < 25; ++q) {
            a.Number[q] = j * 25 + q + 1;
            a.Multiplier[q] = 1.0f;
        }
        p.Atoms.push_back(a);
    }
    return p;
}

TEST(Modulated_Kernel, ZeroWavesGiveTheAverageStructure) {
    for (int centric : {1, 2}) {
        const Modulated_Phase p = model(centric, false);
        Nuclear_Phase avg;
        avg.Operators = p.Operators;
        avg.Centric = centric;
        for (const auto& m : p.Atoms) {
            Nuclear_Atom a;
            a.x = m.x;
            a.Biso = 0.0f;   // the modulated kernel applies Biso and betas together
            // Biso is put into the occupancy because the reference atom uses its betas alone: at
            // s2 = 0.1 and Biso = 0.4 the factor is exp(-0.04) = 0.961, which makes 0.9 into
            // 0.865. The 0.1 here has to stay equal to the s2 passed to both kernels below.
            a.Occ = m.Occ * std::exp(-0.1f * m.Biso);
            a.beta = m.beta;
            a.Anisotropic = true;
            a.Species = m.Species;
            avg.Atoms.push_back(a);
        }
        for (const odx::Vec3 h : {odx::Vec3{1, 2, 3}, odx::Vec3{0, 1, 1}, odx::Vec3{2, 0, -1}}) {
            Nuclear_SF_Result mod, ref;
            Nuclear_SF_Jbt15_Kernel(p, h, 0.1f, mod, {});
            Nuclear_SF_Kernel(avg, h, 0.1f, 0, 0, ref, {});
            EXPECT_NEAR(mod.Value, ref.Value, 1e-5f + 1e-4f * ref.Value) << centric;
        }
        // A satellite of the supercell averages to zero.
        Nuclear_SF_Result sat;
        // This is (1, 2, 1) plus the propagation vector. Two neighbouring cells along a differ by
        // 1.5 turns, so their equal contributions cancel, 1 + cos(3 pi) = 0, as long as no wave
        // makes the cells different.
        Nuclear_SF_Jbt15_Kernel(p, {1.5f, 2.0f, 1.0f + 1.0f / 3.0f}, 0.1f, sat, {});
        EXPECT_NEAR(sat.Value, 0.0f, 1e-6f);
    }
}

class Modulated_Derivatives : public ::testing::TestWithParam<int> {};

// Changes one slot of one atom at a time by a small step to both sides. The test parameter is the
// centric code, so the acentric and the centric sums are both covered.
TEST_P(Modulated_Derivatives, AgreeWithCentralDifferences) {
    Modulated_Phase p = model(GetParam(), true);
    const odx::Vec3 h{1.5f, 2.0f, 1.0f + 1.0f / 3.0f};   // a satellite the waves give intensity to
    const float s2 = 0.08f;
    // Room for two atoms with 25 parameters each, as numbered by model().
    std::vector<float> deriv(50, 0.0f);
    Nuclear_SF_Result out;
    Nuclear_SF_Jbt15_Kernel(p, h, s2, out, deriv);
    // The tolerance below contains a share of this value, and a vanishing reflection would test
    // nothing.
    ASSERT_GT(out.Value, 1e-4f);
    // Maps a slot, counted from 1, to the member it stands for. Slots 6 to 12 have no member here
    // and would give a negative beta index, so the list below leaves them out.
    const auto param = [](Modulated_Atom& a, int slot) -> float& {
        if (slot <= 3) return a.x[slot - 1];
        if (slot == 4) return a.Biso;
        if (slot == 5) return a.Occ;
        if (slot <= 18) return a.beta[slot - 13];
        Modulation_Term& t = a.Terms[0];
        if (slot <= 21) return t.Re_U[slot - 19];
        if (slot <= 24) return t.Im_U[slot - 22];
        return t.DPhas;
    };
    std::vector<int> slots{1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    for (int j = 0; j < 2; ++j)
        for (int slot : slots) {
            // A fresh copy for each slot, so that no step carries over to the next one.
            // Derivatives are switched off because the calls below pass no array for them.
            Modulated_Phase q = p;
            q.Derivatives = false;
            float& v = param(q.Atoms[j], slot);
            const float v0 = v, step = slot >= 19 ? 2e-4f : 1e-3f;
            Nuclear_SF_Result plus, minus;
            v = v0 + step;
            Nuclear_SF_Jbt15_Kernel(q, h, s2, plus, {});
            v = v0 - step;
            Nuclear_SF_Jbt15_Kernel(q, h, s2, minus, {});
            const double fd = (static_cast<double>(plus.Value) - minus.Value) / (2.0 * step);
            // Slot 19 of the second atom, for example, has parameter number 44 and is read from
            // deriv[43].
            EXPECT_NEAR(deriv[j * 25 + slot - 1], fd, 5e-3 * std::abs(fd) + 1e-3 * out.Value)
                << "centric " << GetParam() << " atom " << j << " slot " << slot;
        }
}

INSTANTIATE_TEST_SUITE_P(Centric_Codes, Modulated_Derivatives, ::testing::Values(1, 2));

// An object atom of a modulated phase scatters with its object form factor for every
// operator: without waves the phase gives the nuclear kernel's |F|^2 (cell factor 1), and
// the derivative by the shell radius (slot 19, an atom with betas) is that of the value.
class Modulated_Objects : public ::testing::Test {
protected:
    // The form-factor tables are filled first and the scattering factors set last, once the atoms
    // have their types. Set_Scattering_Factors leaves in Atom_Species_Index the entries that the
    // tests read.
    void SetUp() override {
        odx::Fill_Xray_Form_Table();
        odx::Fill_Anomalous_Table();
        odx::Fill_Chemical_Table();
        odx::Fill_Magnetic_Form_Table();
        Reset_Species_Tables();
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
        Run_Flags.Refined_Parameter_Count = 0;
        Run_Flags.Cry = 0;
        Pattern_Records[0].Nsc = 0;
        Pattern_Records[0].Fou = 0;
        for (auto* a : {&ASFA, &BSFA, &FHASEN}) {
            a->allocated = true;
            a->rank = 2;
            a->n1 = 4;
            a->n2 = 1;
            a->data.assign(4, 0.0f);
        }
        DERIV.allocated = true;
        DERIV.rank = 1;
        DERIV.n1 = 4;
        DERIV.n2 = 1;
        DERIV.data.assign(4, 0.0f);
        Phase_Record& ph = Phase_Records[0];
        ph.Nat = 2;
        ph.Nsym = 2;
        ph.Cen = 1;
        // Factors of 1 make the returned value plain |F|^2, which is what the expected numbers
        // hold.
        ph.Symmetry_Factor = 1.0f;
        ph.Symmetry_Factor_Squared = 1;
        ph.Operator_Table[0].Rotation_Index = 1;
        ph.Operator_Table[1].Rotation_Index = 2;   // -x, -y, z + 1/2
        ph.Operator_Table[1].Translation = {0.0f, 0.0f, 0.5f};
        const char* labels[2] = {"O1", "Zn1"};
        const char* types[2] = {"O", "SPHS"};
        const odx::Vec3 xs[2] = {{0.13f, 0.27f, 0.08f}, {0.31f, 0.05f, 0.22f}};
        for (int i = 0; i < 2; ++i) {
            Atom_Record& a = Atom_Records[static_cast<std::size_t>(i)];
            a.Atom = labels[i];
            a.Typ = types[i];
            auto& v = a.Atom_Parameter_Table;
            for (int c = 0; c < 3; ++c) v[static_cast<std::size_t>(c)] = xs[i][c];
            v[3] = 0.6f;
            v[4] = 1.0f;
            a.Atom_Code_Table.fill(1.0f);
        }
        // The shell: radius 1.2 A holding 3 zinc atoms, with betas.
        Atom_Record& shell = Atom_Records[1];
        // N_t = 2 marks the atom as one with betas. Slots 19 and 20 are here the radius and the
        // number of atoms of the shell, while for an atom with waves slot 19 is the real amplitude
        // along a.
        shell.N_t = 2;
        shell.Atom_Parameter_Table[18] = 1.2f;
        shell.Atom_Parameter_Table[19] = 3.0f;
        shell.Atom_Parameter_Table[12] = 0.004f;
        shell.Atom_Parameter_Table[14] = 0.003f;
        Set_Scattering_Factors(1, 1, 2, 0, 3, 2);
    }
    // Runs the same atoms through either kernel. Jbt is written into the phase record too, so that
    // record and called kernel agree.
    float value(int jbt, const odx::Vec3& h, float s2) {
        Phase_Records[0].Jbt = jbt;
        float v = 0.0f;
        if (jbt == 0) Nuclear_SF_Deriv(1, 1, 1, 2, 2, 0, 1, h, s2, v);
        else Nuclear_SF_Jbt15_Deriv(1, 1, 1, 2, 2, 0, 1, h, s2, v);
        return v;
    }
};

TEST_F(Modulated_Objects, ObjectAtomsTakeTheirFormFactorPerOperator) {
    // The dispersion of the oracle (tools/object_shell_oracle.py): f' and f'' of the
    // shell's zinc, none for the oxygen; f'' enters as the object's imaginary part.
    auto& table = Chemical_Species_Tables[0];
    // An object atom has a negative species index, its size still counting from 1; an ordinary
    // atom has a positive one.
    const int zn = -Atom_Species_Index[0][1][0], o = Atom_Species_Index[0][0][0];
    // The two checks stop the test before zn - 1 or o - 1 could be used as an index below zero.
    ASSERT_GT(zn, 0);
    ASSERT_GT(o, 0);
    table.Species[static_cast<std::size_t>(zn - 1)].Dfp = 0.25f;
    table.Species[static_cast<std::size_t>(zn - 1)].Dfpp = 1.5f;
    table.Species[static_cast<std::size_t>(o - 1)].Dfp = table.Species[static_cast<std::size_t>(o - 1)].Dfpp = 0.0f;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/object_shell_oracle.txt");
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        odx::Vec3 h{};
        float s2 = 0.0f;
        double expected = 0.0;
        w >> h[0] >> h[1] >> h[2] >> s2 >> expected;
        // The plain kernel and the modulated one are held to the same expected number, with a
        // relative tolerance only.
        EXPECT_NEAR(value(0, h, s2), expected, 2e-5 * expected) << line;
        EXPECT_NEAR(value(15, h, s2), expected, 2e-5 * expected) << line;
        ++rows;
    }
    // Also fails when the data file could not be opened, since the loop would then compare
    // nothing.
    EXPECT_EQ(rows, 4);
}

TEST_F(Modulated_Objects, ShellRadiusDerivativeAgreesWithACentralDifference) {
    Run_Flags.Refined_Parameter_Count = 1;
    // Atom 2, slot 19: the radius gets parameter number 1, so its derivative arrives in DERIV[0].
    Atom_Numbers[1][18] = 1;
    const odx::Vec3 h{2, -1, 3};
    const float s2 = 0.27f;
    DERIV.data.assign(4, 0.0f);
    const float v0 = value(15, h, s2);
    const float d = DERIV.data[0];
    // The remaining runs are for the value alone, and d has already been copied.
    Run_Flags.Refined_Parameter_Count = 0;
    float& R = Atom_Records[1].Atom_Parameter_Table[18];
    const float step = 1.0e-3f;
    R += step;
    const float up = value(15, h, s2);
    R -= 2.0f * step;
    const float down = value(15, h, s2);
    R += step;
    const float fd = (up - down) / (2.0f * step);
    // The derivative has to be sizeable beside the value, or the relative comparison below would
    // measure rounding.
    ASSERT_GT(std::abs(fd), 1e-3f * v0);
    EXPECT_NEAR(d, fd, 2e-2f * std::abs(fd));
}

TEST_F(Modulated_Objects, AnomalousRealPartDerivativeLeavesTheImaginaryPartAlone) {
    // An ANOM atom: ffr = f0 + f' (slot 19), ffi = f'' (slot 20), with f'' as large as f0 so
    // that the imaginary part weighs in the value; the derivative by f' is that of the value.
    Atom_Record& anom = Atom_Records[1];
    anom.Typ = "ANOM";
    anom.Atom_Parameter_Table[18] = 0.3f;
    anom.Atom_Parameter_Table[19] = 20.0f;
    // Has to be repeated after the change of type, because SetUp ran it while the atom was still a
    // shell.
    Set_Scattering_Factors(1, 1, 2, 0, 3, 2);
    // The negative index shows that this type too is handled as an object atom.
    ASSERT_LT(Atom_Species_Index[0][1][0], 0);
    Run_Flags.Refined_Parameter_Count = 1;
    Atom_Numbers[1][18] = 1;
    const odx::Vec3 h{2, -1, 3};
    const float s2 = 0.27f;
    DERIV.data.assign(4, 0.0f);
    const float v0 = value(15, h, s2);
    const float d = DERIV.data[0];
    Run_Flags.Refined_Parameter_Count = 0;
    // Only f' is moved. A derivative that let f' act on the imaginary part as well would be far
    // off here, since f'' is 20 and the tolerance is one percent.
    float& fp = anom.Atom_Parameter_Table[18];
    const float step = 1.0e-2f;
    fp += step;
    const float up = value(15, h, s2);
    fp -= 2.0f * step;
    const float down = value(15, h, s2);
    fp += step;
    const float fd = (up - down) / (2.0f * step);
    ASSERT_GT(std::abs(fd), 1e-3f * v0);
    EXPECT_NEAR(d, fd, 1e-2f * std::abs(fd));
}

}  // namespace
}  // namespace korvane
