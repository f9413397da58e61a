/*
 * Tests the magnetic structure factor kernel for helical moments. Helix parameters are turned into
 * the moment vectors of the atoms, the kernel sums these over the symmetry operators, and its
 * intensity is compared with finite differences, with the length of the interaction vector and
 * with tabulated lattice sums. The moment vectors are derived data, so after a change to a helix
 * they have to be rebuilt before the kernel is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "cell/cell_type.h"
#include "structure_factors/magnetic_kernel.h"

namespace korvane {
namespace {

// The five members stand in the order of parameter slots 6 to 10 of an atom; the angles are in
// degrees.
struct Helix {
    float mr, mi, chi, phi, theta;
};

// Keeps the helix parameters beside the phase that holds the vectors derived from them. Copying
// the whole model gives each trial shift its own phase and helices.
struct Helix_Model {
    Magnetic_Phase phase;
    std::array<Helix, 2> helix{};
    odx::Mat3 orth_cr{};
};

void rebuild(Helix_Model& m) {
    for (int i = 0; i < 2; ++i) {
        auto& a = m.phase.Atoms[i];
        const Helix& h = m.helix[i];
        Helix_Frame(m.orth_cr, m.phase.Lengths, h.mr, h.mi, h.chi, h.phi, h.theta, a.R, a.I, a.Moment_Slots);
    }
}

Helix_Model make(int centric, int nvk) {
    Helix_Model m;
    Magnetic_Phase& p = m.phase;
    SF_Operator id, two;
    id.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Two-fold axis along b, (-x, y, -z). Its magnetic matrix below has a negative code, which
    // negates the rotation and so adds time reversal.
    two.R = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    two.t = {0.5f, 0.5f, 0.0f};
    p.Operators = {id, two};
    p.Nsym = 2;
    p.Centric = centric;
    p.Helical = true;
    p.Matrices = {{Magnetic_Matrix(1), Magnetic_Matrix(-3)}};
    p.Shifts = {{0.0f, 0.3f}};
    p.Lengths = {5.0f, 6.0f, 7.0f};
    p.Angles = {90.0f, 90.0f, 90.0f};
    p.Nvk = nvk;
    // Entry 0 belongs to vector number 0 and entry 1 to the first propagation vector, here one
    // that is not equivalent to its opposite.
    p.K_Equivalent = {true, false};
    p.Derivatives = true;
    p.Scale_Square = 1;
    // For a cell with right angles this matrix is diagonal and holds the inverse axis lengths, 1/5
    // = 0.2 for the first. It has to agree with Lengths.
    m.orth_cr = {{{0.2f, 0, 0}, {0, 1.0f / 6.0f, 0}, {0, 0, 1.0f / 7.0f}}};
    for (int i = 0; i < 2; ++i) {
        Magnetic_Atom a;
        a.x = {0.1f + 0.3f * i, 0.2f, 0.35f - 0.1f * i};
        a.Biso = 0.4f;
        a.Occ = 0.9f;
        a.MagPh = 0.12f * (i + 1);
        a.Form_Factor = 0.8f;
        for (int q = 0; q < 12; ++q) {
            // Parameter numbers count from 1: atom 0 takes 1 to 12 and atom 1 takes 13 to 24. The
            // derivative for number n is read from deriv[n - 1].
            a.Number[q] = i * 12 + q + 1;
            a.Multiplier[q] = 1.0f;
        }
        p.Atoms.push_back(a);
        m.helix[i] = {2.5f + i, 1.5f, 20.0f + 15 * i, 35.0f, 55.0f - 10 * i};
    }
    // Has to come last, since the atoms get their moments from the helices set in the loop.
    rebuild(m);
    return m;
}

struct Helix_Case {
    const char* name;
    int centric, nvk;
    bool mirror;
};
class Helical_Derivatives : public ::testing::TestWithParam<Helix_Case> {};

TEST_P(Helical_Derivatives, AgreeWithCentralDifferencesPerDegree) {
    const Helix_Case c = GetParam();
    Helix_Model m = make(c.centric, c.nvk);
    const odx::Vec3 H{1.0f, 1.0f, c.nvk ? 1.3f : 2.0f};
    // s2 is 1/(4 d^2). For (1, 1, 2) the sum 0.0400 + 0.0278 + 0.0816 gives 0.0374 after division
    // by 4.
    const float s2 = (H[0] * H[0] / 25 + H[1] * H[1] / 36 + H[2] * H[2] / 49) / 4;
    std::vector<float> deriv(24, 0.0f);
    Magnetic_SF_Result out;
    Magnetic_SF_Kernel(m.phase, H, s2, c.nvk, c.mirror, out, deriv);
    // A vanishing intensity would make the comparison empty, as derivatives and differences would
    // both be near zero.
    ASSERT_GT(out.Value, 0.01f);
    for (int i = 0; i < 2; ++i)
        for (int slot : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}) {
            // Slots 8 to 10 are angles in degrees. One degree changes the intensity little, so a
            // larger step keeps the difference above the rounding of single precision.
            const float step = slot >= 8 && slot <= 10 ? 0.05f : 1e-3f;
            // Shifts one parameter in a copy and recomputes the intensity. Derivatives are
            // switched off because the call passes no array to receive them.
            auto value_at = [&](float delta) {
                Helix_Model q = m;
                q.phase.Derivatives = false;
                Magnetic_Atom& a = q.phase.Atoms[i];
                Helix& h = q.helix[i];
                // Pointers in slot order. Slot 11 has no helix parameter, hence the null entry and
                // its absence from the list of slots in the loop.
                float* v[12] = {&a.x[0], &a.x[1], &a.x[2], &a.Biso, &a.Occ, &h.mr, &h.mi, &h.chi, &h.phi, &h.theta,
                                nullptr, &a.MagPh};
                *v[slot - 1] += delta;
                rebuild(q);
                Magnetic_SF_Result r;
                Magnetic_SF_Kernel(q.phase, H, s2, c.nvk, c.mirror, r, {});
                return static_cast<double>(r.Value);
            };
            // The step of an angle is in degrees, so the quotient is a derivative per degree, the
            // unit expected of the kernel.
            const double fd = (value_at(step) - value_at(-step)) / (2.0 * step);
            EXPECT_NEAR(deriv[i * 12 + slot - 1], fd, 3e-3 * std::abs(fd) + 5e-4 * out.Value)
                << c.name << " atom " << i << " slot " << slot;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, Helical_Derivatives,
                         ::testing::Values(Helix_Case{"acentric", 1, 0, false}, Helix_Case{"centric", 2, 0, false},
                                           Helix_Case{"satellite", 1, 1, false},
                                           Helix_Case{"satellite_mirror", 1, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Helical_Kernel, MirrorImageOfFlatAndLinearHelices) {
    Helix_Model m = make(1, 1);
    const odx::Vec3 H{1.0f, 1.0f, 1.3f};
    const float s2 = 0.05f;
    // Without the second amplitude the helix has no sense of rotation, so the mirror flag has
    // nothing to change and exact equality can be asked for.
    for (auto& h : m.helix) h.mi = 0.0f;
    rebuild(m);
    Magnetic_SF_Result a, b;
    Magnetic_SF_Kernel(m.phase, H, s2, 1, false, a, {});
    Magnetic_SF_Kernel(m.phase, H, s2, 1, true, b, {});
    EXPECT_EQ(a.Value, b.Value);
    EXPECT_EQ(a.Mhv, b.Mhv);
    // A circular helix and its mirror image differ on a general satellite.
    m = make(1, 1);
    Magnetic_SF_Kernel(m.phase, H, s2, 1, false, a, {});
    Magnetic_SF_Kernel(m.phase, H, s2, 1, true, b, {});
    EXPECT_GT(std::abs(a.Value - b.Value), 1e-4f);
}


// The interaction vector is the part of N F perpendicular to the scattering vector: in
// components along the unit cell axes it has no projection on Q (sum m_u Q_u / a_u = 0),
// and its squared length in the metric of those axes is the intensity of the kernel.
TEST(Helical_Kernel, InteractionVectorIsThePerpendicularPartOfTheStructureFactor) {
    for (const odx::Vec3 H : {odx::Vec3{1.0f, 1.0f, 1.3f}, odx::Vec3{-2.0f, 1.0f, 0.3f}}) {
        Helix_Model m = make(1, 1);
        // The oblique angle makes a and c non-orthogonal and brings in the cross terms. The
        // moments keep their values from make, as the identity holds for any moments.
        m.phase.Angles = {90.0f, 104.0f, 90.0f};
        m.phase.Scale_Factor = 2.0f;
        // Has to be the square of Scale_Factor, because a squared amplitude is compared with an
        // intensity below.
        m.phase.Scale_Square = 4;
        m.phase.Derivatives = false;
        odx::Cell_Type cell;
        odx::Define_Cell(m.phase.Lengths, m.phase.Angles, cell);
        float s2 = 0.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s2 += H[i] * cell.GR[i][j] * H[j];
        // H GR H is the squared length of the scattering vector, so a quarter of it is s2.
        s2 /= 4.0f;
        Magnetic_SF_Result r;
        Magnetic_SF_Kernel(m.phase, H, s2, 1, false, r, {});
        ASSERT_GT(r.Value, 0.01f);
        const std::array<float, 6> v = Magnetic_Interaction_Vector(r.Mhv, cell, H, s2);
        const double cb = std::cos(104.0 * M_PI / 180.0);
        // Metric of unit vectors along the axes: ones on the diagonal and cos(beta) between a and
        // c.
        const double G[3][3] = {{1, 0, cb}, {0, 1, 0}, {cb, 0, 1}};
        double along_q_re = 0, along_q_im = 0, length2 = 0;
        for (int u = 0; u < 3; ++u) {
            // Real parts are at even and imaginary parts at odd positions. A unit vector along
            // axis u has the projection H[u] / a_u on Q.
            along_q_re += v[2 * u] * H[u] / cell.lengths[u];
            along_q_im += v[2 * u + 1] * H[u] / cell.lengths[u];
            for (int w = 0; w < 3; ++w) length2 += G[u][w] * (v[2 * u] * v[2 * w] + v[2 * u + 1] * v[2 * w + 1]);
        }
        EXPECT_NEAR(along_q_re, 0.0, 1e-5 * std::sqrt(r.Value));
        EXPECT_NEAR(along_q_im, 0.0, 1e-5 * std::sqrt(r.Value));
        EXPECT_NEAR(length2, r.Value, 1e-4 * r.Value);
    }
}

// Intensities of a two-atom helix in a monoclinic cell with a time-reversed two-fold
// axis, on satellites of +k and -k, against a direct lattice sum over a supercell
// (tools/helical_oracle).
TEST(Helical_Kernel, SatelliteIntensitiesAgreeWithADirectLatticeSum) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/helical_oracle.txt");
    ASSERT_TRUE(in.good());
    // Returns the next record as a stream, skipping blank lines and those that start with #. The
    // reads below have to follow the order of the records in the data.
    auto line = [&] {
        std::string l;
        while (std::getline(in, l))
            if (!l.empty() && l[0] != '#') break;
        return std::istringstream(l);
    };
    Magnetic_Phase p;
    {
        auto ls = line();
        ls >> p.Lengths[0] >> p.Lengths[1] >> p.Lengths[2] >> p.Angles[0] >> p.Angles[1] >> p.Angles[2];
    }
    int nop = 0;
    line() >> nop;
    p.Matrices.assign(1, {});
    p.Shifts.assign(1, {});
    for (int g = 0; g < nop; ++g) {
        auto ls = line();
        SF_Operator op;
        // One record holds the rotation, the translation, the magnetic matrix and the phase shift
        // of an operator, in this order.
        Mat3f M{};
        float shift = 0.0f;
        for (auto& r : op.R)
            for (auto& v : r) ls >> v;
        for (auto& v : op.t) ls >> v;
        for (auto& r : M)
            for (auto& v : r) ls >> v;
        ls >> shift;
        p.Operators.push_back(op);
        p.Matrices[0].push_back(M);
        p.Shifts[0].push_back(shift);
    }
    p.Nsym = nop;
    p.Centric = 1;
    p.Helical = true;
    p.Nvk = 2;
    p.K_Equivalent = {true, false, false};
    int nat = 0;
    line() >> nat;
    for (int i = 0; i < nat; ++i) {
        auto ls = line();
        Magnetic_Atom a;
        ls >> a.x[0] >> a.x[1] >> a.x[2] >> a.Biso >> a.Occ >> a.Form_Factor >> a.MagPh;
        for (auto& v : a.R) ls >> v;
        for (auto& v : a.I) ls >> v;
        p.Atoms.push_back(a);
    }
    int nref = 0;
    line() >> nref;
    // A failed read would leave zero reflections and let the loop pass without a check.
    ASSERT_GT(nref, 0);
    for (int r = 0; r < nref; ++r) {
        auto ls = line();
        odx::Vec3 H{};
        float s2 = 0.0f, expect = 0.0f;
        int ivk = 0;
        ls >> H[0] >> H[1] >> H[2] >> s2 >> ivk >> expect;
        Magnetic_SF_Result out;
        Magnetic_SF_Kernel(p, H, s2, ivk, false, out, {});
        // Relative tolerance for intensities above 1, absolute for weaker ones.
        EXPECT_NEAR(out.Value, expect, 2e-5f * std::max(1.0f, expect))
            << H[0] << " " << H[1] << " " << H[2] << " vector " << ivk;
    }
}

TEST(Magnetic_Interaction_Vector, ForwardBeamAndZeroAxisGiveFiniteComponents) {
    // s = 0 has no scattering direction: the vector is zero, not a set of non-numbers;
    // a zero axis drops its component.
    odx::Cell_Type cell;
    odx::Define_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, cell);
    const std::array<std::complex<float>, 3> nf{std::complex<float>{1.0f, 2.0f}, {3.0f, 0.0f}, {0.0f, 1.0f}};
    for (float v : Magnetic_Interaction_Vector(nf, cell, {1.0f, 0.0f, 0.0f}, 0.0f)) EXPECT_EQ(v, 0.0f);
    // The length is cleared after the cell is defined, so the other cell quantities keep their
    // regular values.
    cell.lengths[2] = 0.0f;
    for (float v : Magnetic_Interaction_Vector(nf, cell, {1.0f, 0.0f, 0.0f}, 0.01f)) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace korvane
