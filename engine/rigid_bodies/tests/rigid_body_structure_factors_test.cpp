/*
 * Checks the intensities and derivatives of the rigid-body kernel against references found in
 * another way: the same atoms refined freely, central differences, or a closed formula. The
 * fixture builds one small model in global tables, and its helpers send single reflections through
 * Rigid_Body_SF_Deriv, which also adds to DERIV, or through Rigid_Body_SF. Groups are rebuilt from
 * their parameters when ICYCLE changes, so a test that edits a group parameter raises ICYCLE
 * before the next call. Tests that loop over several models reset the rigid bodies, and where
 * codes were given the parameter numbers too, before each build.
 */
#include "rigid_bodies/rigid_body_structure_factors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "data/integrated_intensity_file.h"
#include "rigid_body_fixture.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {
namespace {

using testing_rb::Rigid_Phase;

struct Hkl {
    int h, k, l;
};
// General and special reflections with indices of both signs. In P 21/c the glide plane
// extinguishes h0l with odd l, so (2, 0, -3) is absent there but present in P 21.
const std::vector<Hkl> Reflections{{1, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 2, 3}, {-2, 1, 1}, {2, 3, -1},
                                   {3, 0, 2}, {-1, 4, 2}, {0, 2, 5}, {4, -2, 1}, {1, 1, 1}, {2, 0, -3}};

// Returns (sin theta / lambda)^2, which is 1 / (4 d^2), as the quadratic form of the indices
// divided by 4. For (1, 0, 0) in a right-angled cell with a = 10 A that is 0.01 / 4 = 0.0025.
float s2_of(const odx::Cell_Type& c, const Hkl& r) {
    const float h[3] = {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
    float q = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q += h[i] * c.GR[i][j] * h[j];
    return q / 4.0f;
}
odx::Vec3 vec(const Hkl& r) { return {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)}; }

class Rigid_Kernel : public Rigid_Phase {
protected:
    // A four-atom group (spherical internal coordinates) and a free anisotropic atom,
    // in a monoclinic cell so that the Cartesian frame is not the crystal frame.
    void build(const char* group, float option, int cen_override = 0) {
        set_phase(group, {7.12f, 9.31f, 8.24f}, {90.0f, 104.5f, 90.0f});
        if (cen_override != 0) Phase_Records[0].Cen = cen_override;
        add_atom(1, "C1", "C", 1.1f);
        add_atom(2, "C2", "C", 1.3f, 0.9f);
        // The label keeps this atom in group C, while the type N decides how it scatters.
        add_atom(3, "C3", "N", 0.8f);
        add_atom(4, "C4", "O", 1.6f);
        add_atom(5, "OW", "O", 0.0f);
        par(1, 6) = option;
        par(1, 7) = 0.4f;   // Theta
        par(1, 8) = 1.1f;   // Phi
        par(1, 12) = 0.23f;
        par(1, 13) = 0.31f;
        par(1, 14) = 0.12f;
        par(1, 15) = 0.7f;  // Chi
        // Each row is the distance from the centre in A, then the polar angle and the azimuth in
        // radians, in the group's own axes.
        const float q[4][3] = {{0.3f, 0.2f, 0.1f}, {1.45f, 1.2f, 0.3f}, {1.39f, 2.1f, 2.4f}, {2.2f, 0.9f, -1.7f}};
        for (int k = 1; k <= 4; ++k)
            for (int c = 0; c < 3; ++c) par(k, 9 + c) = q[k - 1][c];
        par(5, 1) = 0.61f;
        par(5, 2) = 0.05f;
        par(5, 3) = 0.37f;
        const float b[6] = {0.004f, 0.003f, 0.005f, 0.0005f, -0.0007f, 0.0004f};
        for (int q2 = 0; q2 < 6; ++q2) par(5, 13 + q2) = b[q2];
        // Makes the free atom use the six betas in columns 13 to 18. A test that moves atom 5 into
        // a group has to set this back to 0.
        atom(5).N_t = 2;
    }
    float rigid(const Hkl& r, int row = 1) {
        const Phase_Record& ph = Phase_Records[0];
        float v = 0.0f;
        Rigid_Body_SF_Deriv(1, row, 1, ph.Nsym, ph.Nat, 0, ph.Cen, vec(r), s2_of(ph.Cell, r), v);
        return v;
    }
    float search(const Hkl& r) {
        const Phase_Record& ph = Phase_Records[0];
        float v = 0.0f;
        // The path without derivatives. It takes the same arguments as the call in rigid() so that
        // both can be compared on one reflection.
        Rigid_Body_SF(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, vec(r), s2_of(ph.Cell, r), v);
        return v;
    }
    // The value at a changed parameter: a new cycle rebuilds the groups.
    float rigid_at(float& p, float value, const Hkl& r) {
        // p refers to the live table, so its value is saved and put back. ICYCLE rises twice: once
        // so that the changed value is used, and once so that the next call does not go on with
        // the groups built from it.
        const float keep = p;
        p = value;
        ++ICYCLE;
        const float v = rigid(r);
        p = keep;
        ++ICYCLE;
        return v;
    }
};

// The same atoms as free atoms at the positions the group set-up gave them.
TEST_F(Rigid_Kernel, GroupGivesTheIntensityOfItsAtomsRefinedFreely) {
    for (const char* group : {"P 21/c", "P 21"}) {
        SCOPED_TRACE(group);
        Reset_Rigid_Bodies();
        Orientation_File_Done = true;
        build(group, 1.0f);
        species(false);
        for (const Hkl& r : Reflections) {
            // Has to run before the free-atom kernel: this call writes the group atoms' positions
            // into columns 1 to 3, and Nuclear_SF_Deriv reads them from there.
            const float f_group = rigid(r);
            float f_free = 0.0f;
            const Phase_Record& ph = Phase_Records[0];
            // With no refined parameters the free-atom kernel has no derivatives to form. The
            // count is restored right after, because the rigid-body calls of the next reflection
            // use it.
            Run_Flags.Refined_Parameter_Count = 0;
            Nuclear_SF_Deriv(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, vec(r), s2_of(ph.Cell, r), f_free);
            Run_Flags.Refined_Parameter_Count = Npar;
            // Absent reflections leave only rounding noise.
            EXPECT_NEAR(f_group, f_free, 1.0e-5f * f_free + 1.0e-6f) << r.h << " " << r.k << " " << r.l;
            EXPECT_NEAR(search(r), f_free, 1.0e-5f * f_free + 1.0e-6f);
        }
    }
}

TEST_F(Rigid_Kernel, GroupAtomsKeepTheirBondLengthsInAnObliqueCell) {
    build("P 21/c", 1.0f);
    species(false);
    // One call is enough to place the atoms; which reflection it takes does not matter.
    rigid(Reflections[0]);
    const odx::Mat3& c = Phase_Records[0].Cell.Cr_Orth_cel;
    const auto cart = [&](int k) {
        odx::Vec3 v{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) v[i] += c[i][j] * (par(k, j + 1) - par(1, 12 + j));
        return v;
    };
    // Each atom lies at its distance r from the group centre.
    for (int k = 1; k <= 4; ++k) {
        const odx::Vec3 v = cart(k);
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), par(k, 9), 1.0e-5f);
    }
}

TEST_F(Rigid_Kernel, DerivativesMatchCentralDifferences) {
  for (const char* group : {"P 21", "P 21/c"}) {
    SCOPED_TRACE(group);
    Reset_Rigid_Bodies();
    Orientation_File_Done = true;
    // The codes given in the previous round of the loop would otherwise still be attached to the
    // parameters.
    Reset_Parameter_Numbers();
    build(group, 1.0f);
    species(true);   // f'' on: the exact intensity
    Phase_Records[0].Pattern[0].ipow = 0;
    struct Param {
        int atom, col;
        float step;
    };
    // In order: the group centre, the angles Theta, Phi and Chi, the internal coordinates of atom
    // 2, one Biso, one occupancy, then a coordinate and two betas of the free atom. The steps
    // follow the size of the values: 1e-2 for a Biso near 1, 1e-4 for betas of a few thousandths.
    const std::vector<Param> params{{1, 12, 1e-3f}, {1, 13, 1e-3f}, {1, 14, 1e-3f}, {1, 7, 1e-3f},
                                    {1, 8, 1e-3f},  {1, 15, 1e-3f}, {2, 9, 1e-3f},  {2, 10, 1e-3f},
                                    {2, 11, 1e-3f}, {3, 4, 1e-2f},  {2, 5, 1e-3f},  {5, 1, 1e-4f},
                                    {5, 13, 1e-4f}, {5, 16, 1e-4f}};
    for (std::size_t i = 0; i < params.size(); ++i) code(params[i].atom, params[i].col, static_cast<int>(i + 1));
    for (const Hkl& r : {Hkl{1, 2, 3}, Hkl{-2, 1, 1}, Hkl{3, 0, 2}, Hkl{1, 1, 0}}) {
        // Derivatives are added to what DERIV holds, so it is cleared for each reflection.
        DERIV.data.assign(Npar, 0.0f);
        ++ICYCLE;
        rigid(r);
        // A copy is needed: the rigid_at calls below run the same kernel and add to DERIV again.
        const std::vector<float> d = DERIV.data;
        for (std::size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            float& v = par(p.atom, p.col);
            // rigid_at puts the old value back before it returns, so both steps start from the
            // same v.
            const float hi = rigid_at(v, v + p.step, r), lo = rigid_at(v, v - p.step, r);
            const float numeric = (hi - lo) / (2.0f * p.step);
            EXPECT_NEAR(d[i], numeric, 5e-3f * std::fabs(numeric) + 2e-2f)
                << "atom " << p.atom << " column " << p.col << " hkl " << r.h << r.k << r.l;
        }
    }
  }
}

// An atom of negative species scatters by its operator form factor: an ANOM object
// holding f' and f'' in its slots 19 and 20 gives what the same atom with that
// dispersion gives, with the exact intensity and with the Friedel mean alike.
TEST_F(Rigid_Kernel, AnomalousObjectAtomScattersAsTheAtomWithItsDispersion) {
    for (const int ipow : {0, 2})
        for (const char* group : {"P 21", "P 21/c"}) {
            SCOPED_TRACE(std::string(group) + " ipow " + std::to_string(ipow));
            Reset_Rigid_Bodies();
            Orientation_File_Done = true;
            Reset_Parameter_Numbers();
            build(group, 1.0f);
            species(true);
            Intensity_Summaries[0][0].Ipow = ipow;
            // Atoms count from 0 in this index, so 4 is atom 5, but the stored species number
            // counts from 1. Hence the assertion that it is at least 1, and the sp - 1 below.
            const int sp = Atom_Species_Index[0][4][0];
            ASSERT_GE(sp, 1);
            Chemical_Species& o = Chemical_Species_Tables[0].Species[static_cast<std::size_t>(sp - 1)];
            o.Dfp = 0.35f;
            o.Dfpp = 0.6f;
            const std::vector<std::array<int, 2>> params{{5, 1}, {5, 4}, {5, 5}, {5, 13}, {1, 12}, {2, 9}};
            for (std::size_t i = 0; i < params.size(); ++i) code(params[i][0], params[i][1], static_cast<int>(i + 1));
            const std::vector<Hkl> hkl{{1, 2, 3}, {-2, 1, 1}, {3, 0, 2}, {1, 1, 0}};
            std::vector<float> ref;
            std::vector<std::vector<float>> ref_d;
            // The reference values and derivatives are all collected first, while atom 5 is still
            // an ordinary atom.
            for (const Hkl& r : hkl) {
                DERIV.data.assign(Npar, 0.0f);
                ++ICYCLE;
                ref.push_back(rigid(r));
                ref_d.push_back(DERIV.data);
            }
            atom(5).Typ = "ANOM";
            // The minus sign is what sends the atom to its operator form factor. Its f' and f''
            // now come from slots 19 and 20 instead of the species table.
            Atom_Species_Index[0][4][0] = -sp;
            par(5, 19) = 0.35f;
            par(5, 20) = 0.6f;
            // Numbers 1 to 6 belong to the shared parameters, so the two slots take 7 and 8.
            // Below, col - 13 turns 19 and 20 into the indices 6 and 7 of those numbers in d.
            code(5, 19, 7);
            code(5, 20, 8);
            for (std::size_t n = 0; n < hkl.size(); ++n) {
                const Hkl& r = hkl[n];
                DERIV.data.assign(Npar, 0.0f);
                ++ICYCLE;
                EXPECT_NEAR(rigid(r), ref[n], 1.0e-5f * ref[n] + 1.0e-6f) << r.h << r.k << r.l;
                const std::vector<float> d = DERIV.data;
                for (std::size_t i = 0; i < params.size(); ++i)
                    EXPECT_NEAR(d[i], ref_d[n][i], 1.0e-4f * std::fabs(ref_d[n][i]) + 1.0e-3f)
                        << "parameter " << i + 1 << " hkl " << r.h << r.k << r.l;
                for (const int col : {19, 20}) {
                    float& v = par(5, col);
                    const float numeric = (rigid_at(v, v + 1e-3f, r) - rigid_at(v, v - 1e-3f, r)) / 2e-3f;
                    EXPECT_NEAR(d[static_cast<std::size_t>(col - 13)], numeric, 5e-3f * std::fabs(numeric) + 2e-2f)
                        << "slot " << col << " hkl " << r.h << r.k << r.l;
                }
            }
        }
}

// |ipow| 2 in the phase's intensity file (ready-made corrections) takes the Friedel mean
// of |F|^2 on both paths, whatever the run's own ipow; a simulation run takes the run's.
TEST_F(Rigid_Kernel, FileWithReadyCorrectionsTakesTheFriedelMean) {
    build("P 21", 1.0f);
    species(true);
    struct Case {
        int cry, run_ipow, file_ipow;
        bool exact;
    };
    const auto set = [](const Case& c) {
        Run_Flags.Cry = c.cry;
        Phase_Records[0].Pattern[0].ipow = c.run_ipow;
        Intensity_Summaries[0][0].Ipow = c.file_ipow;
    };
    const Case plain{1, 0, 0, true};
    int differ = 0;
    // The file's value decides when Cry is 1, the run's when Cry is 4. Thus {1, 0, 2} gives the
    // mean, while {4, 0, 2} keeps the exact intensity because the run itself has 0.
    for (const Case c : {Case{1, 0, 2, false}, Case{1, 2, 0, true}, Case{4, 2, 0, false}, Case{4, 0, 2, true}}) {
        SCOPED_TRACE(c.cry * 100 + c.run_ipow * 10 + c.file_ipow);
        for (const Hkl& r : {Hkl{1, 2, 3}, Hkl{-2, 1, 1}, Hkl{3, 0, 2}, Hkl{2, 3, -1}}) {
            set(plain);
            ++ICYCLE;
            // Both mates are measured under the plain settings, where each has its exact
            // intensity. Their average is the Friedel mean expected below, and each path is
            // compared with its own pair.
            const float own = rigid(r), mate = rigid({-r.h, -r.k, -r.l});
            const float own_search = search(r), mate_search = search({-r.h, -r.k, -r.l});
            set(c);
            ++ICYCLE;
            const float want = c.exact ? own : 0.5f * (own + mate);
            const float want_search = c.exact ? own_search : 0.5f * (own_search + mate_search);
            EXPECT_NEAR(rigid(r), want, 1e-4f * want) << r.h << r.k << r.l;
            EXPECT_NEAR(search(r), want_search, 1e-4f * want_search) << r.h << r.k << r.l;
            // Where the mates are equal, the mean and the exact value cannot be told apart. The
            // count makes sure that the test compared at least some reflections where they differ.
            if (std::fabs(own - mate) > 1e-3f * own) ++differ;
        }
    }
    EXPECT_GT(differ, 0);  // f'' makes the Friedel mates differ
    set(plain);
}

TEST_F(Rigid_Kernel, SatelliteDerivativesFollowTheMainGroup) {
    build("P 21", 1.0f);
    // Atoms 4 and 5 form a satellite hanging on atom 2, along the main group's axis.
    atom(4).Atom = "N1";
    // Atom 5 stops being free: with the label N2 it joins the group that N1 opens, so its type and
    // its anisotropic mark change too.
    atom(5).Atom = "N2";
    atom(5).Typ = "N";
    atom(5).N_t = 0;
    par(4, 6) = 2.01f;
    // A whole number names atom 2 alone. With no second reference atom the satellite keeps the
    // direction of the main group's axis.
    par(4, 16) = 2.0f;
    par(4, 15) = 0.4f;
    par(4, 9) = 0.0f;
    par(5, 9) = 1.3f;
    par(5, 10) = 1.2f;
    par(5, 11) = 0.5f;
    species(true);
    struct Param {
        int atom, col;
    };
    // Turning the main group or moving atom 2 also carries the satellite along, so the derivatives
    // of columns 7 to 15 of atoms 1 and 2 must include the satellite's atoms. The entries of atoms
    // 4 and 5 move the satellite alone.
    const std::vector<Param> params{{1, 7}, {1, 8}, {1, 15}, {1, 12}, {2, 9}, {2, 10}, {2, 11}, {4, 15}, {5, 9}, {5, 11}};
    for (std::size_t i = 0; i < params.size(); ++i) code(params[i].atom, params[i].col, static_cast<int>(i + 1));
    for (const Hkl& r : {Hkl{1, 2, 3}, Hkl{-2, 1, 1}, Hkl{3, 0, 2}}) {
        DERIV.data.assign(Npar, 0.0f);
        ++ICYCLE;
        rigid(r);
        const std::vector<float> d = DERIV.data;
        for (std::size_t i = 0; i < params.size(); ++i) {
            float& v = par(params[i].atom, params[i].col);
            const float numeric = (rigid_at(v, v + 3e-3f, r) - rigid_at(v, v - 3e-3f, r)) / 6e-3f;
            EXPECT_NEAR(d[i], numeric, 5e-3f * std::fabs(numeric) + 2e-2f)
                << "atom " << params[i].atom << " column " << params[i].col << " hkl " << r.h << r.k << r.l;
        }
    }
}

TEST_F(Rigid_Kernel, TlsDerivativesMatchCentralDifferences) {
  // Without dispersion and with f'' (the exact intensity, f'' in its derivatives too).
  for (const bool dispersion : {false, true}) {
    SCOPED_TRACE(dispersion ? "f'' on" : "f'' off");
    Reset_Rigid_Bodies();
    Orientation_File_Done = true;
    Reset_Parameter_Numbers();
    build("P 21", 5.01f);   // TLS group with its centre of mass
    species(dispersion);
    Phase_Records[0].Pattern[0].ipow = 0;
    const float t[21] = {0.021f, 0.017f, 0.025f, 0.002f, -0.001f, 0.003f, 0.0021f, 0.0015f, 0.0031f, 0.0003f, -0.0002f,
                         0.0004f, 0.0011f, 0.0f, -0.0006f, 0.0007f, -0.0009f, 0.0005f, 0.0008f, -0.0004f, 0.0006f};
    for (int q = 0; q < 21; ++q) {
        slot(First_TLS_Slot + q) = t[q];
        slot_code(First_TLS_Slot + q, q + 1);
    }
    for (const Hkl& r : {Hkl{1, 2, 3}, Hkl{2, 3, -1}, Hkl{4, -2, 1}}) {
        DERIV.data.assign(Npar, 0.0f);
        ++ICYCLE;
        rigid(r);
        const std::vector<float> d = DERIV.data;
        for (int q = 0; q < 21; ++q) {
            float& v = slot(First_TLS_Slot + q);
            // The first six terms are T, with diagonal values near 0.02; the L and S terms are
            // about ten times smaller and take a smaller step.
            const float step = q < 6 ? 1e-3f : 1e-4f;
            const float numeric = (rigid_at(v, v + step, r) - rigid_at(v, v - step, r)) / (2.0f * step);
            EXPECT_NEAR(d[static_cast<std::size_t>(q)], numeric, 3e-3f * std::fabs(numeric) + 5e-2f)
                << "TLS term " << q + 1 << " hkl " << r.h << r.k << r.l;
        }
    }
    // S22 follows S11 and S33.
    EXPECT_FLOAT_EQ(slot(First_TLS_Slot + 13), -(slot(First_TLS_Slot + 12) + slot(First_TLS_Slot + 14)));
  }
}

TEST_F(Rigid_Kernel, IsotropicTlsGivesDebyeWallerFactorOnTopOfBiso) {
    build("P 21", 5.0f);
    species(false);
    const Hkl r{1, 2, 3};
    const float plain = search(r);
    (void)plain;
    const float f0 = rigid(r);
    const float u = 0.02f;
    slot(First_TLS_Slot) = slot(First_TLS_Slot + 1) = slot(First_TLS_Slot + 2) = u;
    ++ICYCLE;
    // Only the group atoms are damped; take the free atom out.
    par(5, 5) = 0.0f;
    const float with = rigid(r);
    slot(First_TLS_Slot) = slot(First_TLS_Slot + 1) = slot(First_TLS_Slot + 2) = 0.0f;
    ++ICYCLE;
    const float without = rigid(r);
    const float s2 = s2_of(Phase_Records[0].Cell, r);
    // An equal T on all three axes damps every group atom by the same factor, so it comes out of
    // the sum and the intensity takes its square. Here s2 is about 0.059, which makes k about
    // 0.911 and the intensity about 0.83 of the undamped one.
    const float k = std::exp(-8.0f * 3.14159265f * 3.14159265f * u * s2);
    EXPECT_NEAR(with, without * k * k, 1e-4f * without);
    EXPECT_GT(f0, 0.0f);
}

TEST(Rigid_Body_Jacobians, SphericalJacobianMatchesDifferences) {
    const float a[6] = {0.4f, 1.1f, 0.7f, 1.45f, 1.2f, 0.3f};
    // An independent form of the position: the internal vector of length r, turned by Theta and
    // Phi through M. Chi is a rotation about the group's own z axis, so it simply adds to the
    // internal azimuth.
    const auto pos = [](const float* v) {
        const float ct = std::cos(v[0]), st = std::sin(v[0]), cp = std::cos(v[1]), sp = std::sin(v[1]);
        const float u[3] = {std::sin(v[4]) * std::cos(v[5] + v[2]), std::sin(v[4]) * std::sin(v[5] + v[2]), std::cos(v[4])};
        const float M[3][3] = {{ct * cp, -sp, st * cp}, {ct * sp, cp, st * sp}, {-st, 0.0f, ct}};
        std::array<float, 3> p{};
        for (int i = 0; i < 3; ++i) p[i] = v[3] * (M[i][0] * u[0] + M[i][1] * u[1] + M[i][2] * u[2]);
        return p;
    };
    // The columns follow the order of the arguments: Theta, Phi, Chi, then distance, polar angle
    // and azimuth. The matrix is stored by rows, so entry (row, c) is at row * 6 + c.
    const Jacobian_3x6 j = Spherical_Position_Jacobian(a[0], a[1], a[2], a[3], a[4], a[5]);
    for (int c = 0; c < 6; ++c) {
        float hi[6], lo[6];
        for (int k = 0; k < 6; ++k) hi[k] = lo[k] = a[k];
        hi[c] += 1e-3f;
        lo[c] -= 1e-3f;
        const auto ph = pos(hi), pl = pos(lo);
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(j[static_cast<std::size_t>(row * 6 + c)], (ph[row] - pl[row]) / 2e-3f, 2e-3f) << row << " " << c;
    }
}

TEST_F(Rigid_Kernel, StoredPartsAreAddedAndKeptWhenIrfIsMinusFour) {
    build("P 21", 1.0f);
    species(false);
    const Hkl r{1, 2, 3};
    const float f = rigid(r);
    // The first call leaves the computed real and imaginary parts here. They must be copied before
    // the same places are filled with the parts to be added.
    const float a = ASFA(0, 0), b = BSFA(0, 0);
    Phase_Records[0].Pattern[0].Irf = -4;   // stored parts, exact |F|^2
    ASFA(0, 0) = 2.0f;
    BSFA(0, 0) = -1.0f;
    ++ICYCLE;
    const float g = rigid(r);
    EXPECT_FLOAT_EQ(ASFA(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(BSFA(0, 0), -1.0f);
    // The parts are added before squaring, as the formula shows; adding intensities instead would
    // lose the cross terms.
    EXPECT_NEAR(g, (a + 2.0f) * (a + 2.0f) + (b - 1.0f) * (b - 1.0f), 1e-4f * g);
    EXPECT_GT(f, 0.0f);
}

// Species declared as user tables (Nsc < 0): the search path takes the table as declared,
// even without points (the value 1 then), while the path with derivatives falls back to
// the Gaussian sum for a table without points.
TEST_F(Rigid_Kernel, DeclaredUserTablesWithoutPointsOnTheTwoPaths) {
    build("P 21", 1.0f);
    species(false);
    const Hkl r{1, 2, 3};
    const float gaussian = rigid(r);
    auto& sp = Chemical_Species_Tables[0].Species;
    // The minus sign declares the species as user tables, while the size still gives their number.
    Pattern_Records[0].Nsc = -static_cast<int>(sp.size());
    for (auto& c : sp) c.Table_Count = 0;
    ++ICYCLE;
    EXPECT_FLOAT_EQ(rigid(r), gaussian);
    const float empty = search(r);
    // One point of value 1 gives a constant form factor of 1. If the search path treats an empty
    // table as 1, both runs must agree.
    for (auto& c : sp) {
        c.Table_Count = 1;
        c.Table_Argument[0] = 0.0f;
        c.Form[0] = 1.0f;
    }
    ++ICYCLE;
    const float unit = search(r);
    EXPECT_FLOAT_EQ(empty, unit);
    EXPECT_NE(empty, gaussian);
}

TEST_F(Rigid_Kernel, NoDerivativeIsTouchedInSearchRuns) {
    build("P 21", 1.0f);
    species(false);
    code(1, 12, 1);
    Run_Flags.Cry = 3;
    rigid(Hkl{1, 2, 3});
    // Parameter 1 is coded and would receive a derivative in a refinement; with Cry at 3 its place
    // has to stay at zero.
    EXPECT_EQ(DERIV.data[0], 0.0f);
}

TEST_F(Rigid_Kernel, OrientationFileHoldsFreeAndTlsAtomsOnce) {
    build("P 21", 5.0f);
    species(false);
    CODFIL[0] = "rb";
    // Allows the file to be written again, under the name made from CODFIL, the number 1 and
    // ".ort".
    Orientation_File_Done = false;
    rigid(Hkl{1, 2, 3});
    ++ICYCLE;
    rigid(Hkl{1, 2, 3});
    std::ifstream f("rb1.ort");
    ASSERT_TRUE(f.good());
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 10u);   // four TLS atoms and the free atom, two records each
    EXPECT_EQ(lines[8].substr(0, 14), "ATOM      O  5");
    // The betas stand in fields of eight characters, so a negative value fills its field and
    // touches the number before it.
    EXPECT_EQ(lines[9], "BETA      O  5  0.00400 0.00300 0.00500 0.00050-0.00070 0.00040");
    CODFIL[0].clear();
}

}  // namespace
}  // namespace korvane
