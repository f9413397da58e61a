#include "structure_factors/nuclear_kernel.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "oracle_files.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "spacegroups/reference_rotations.h"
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

using testing::Oracle_Structure;

class Engine_State : public ::testing::Test {
protected:
    void SetUp() override {
        odx::Fill_Xray_Form_Table();
        odx::Fill_Anomalous_Table();
        odx::Fill_Chemical_Table();
        odx::Fill_Magnetic_Form_Table();
        Reset_Species_Tables();
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
    }
    // Atoms of phase 1 from an oracle structure, typed as the chemical symbol.
    static void load_atoms(const Oracle_Structure& s) {
        Phase_Records[0].Nat = static_cast<int>(s.atoms.size());
        Phase_Records[0].Jbt = 0;
        for (std::size_t i = 0; i < s.atoms.size(); ++i) {
            Atom_Record& a = Atom_Records[i];
            a.Atom = s.atoms[i].label;
            a.Typ = s.atoms[i].type;
            auto& v = a.Atom_Parameter_Table;
            v[0] = s.atoms[i].x[0];
            v[1] = s.atoms[i].x[1];
            v[2] = s.atoms[i].x[2];
            v[3] = s.atoms[i].biso;
            v[4] = s.atoms[i].occ;
            for (int q = 0; q < 6; ++q) v[12 + q] = s.atoms[i].beta[q];
            a.N_t = s.atoms[i].aniso ? 2 : 0;
        }
    }
    // The A, B and phase columns of nrefl reflections of pattern 1, zeroed.
    static void allocate_structure_factor_columns(int nrefl) {
        for (auto* a : {&ASFA, &BSFA, &FHASEN}) {
            a->allocated = true;
            a->rank = 2;
            a->n1 = nrefl;
            a->n2 = 1;
            a->data.assign(nrefl, 0.0f);
        }
    }
    // The phase's operators in the engine form: each rotation as its index among the
    // reference rotations first..last (false when one is not found there).
    static bool set_engine_operators(const Oracle_Structure& s, int first, int last) {
        Phase_Record& ph = Phase_Records[0];
        ph.Nsym = static_cast<int>(s.ops.size());
        ph.Cen = s.centric;
        ph.Symmetry_Factor = static_cast<float>(s.scale);
        ph.Symmetry_Factor_Squared = s.scale * s.scale;
        for (std::size_t g = 0; g < s.ops.size(); ++g) {
            odx::Mat3i m{};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m[r][c] = s.ops[g].R[r][c];
            int idx = 0;
            odx::Check_Reference_Rotations(m, first, last, idx);
            if (idx == 0) return false;
            ph.Operator_Table[g].Rotation_Index = idx;
            ph.Operator_Table[g].Translation = s.ops[g].t;
        }
        return true;
    }
    static Nuclear_Phase phase_from(const Oracle_Structure& s, int pattern) {
        Nuclear_Phase p;
        p.Operators = s.ops;
        p.Centric = s.centric;
        p.Scale_Factor = static_cast<float>(s.scale);
        p.Scale_Square = s.scale * s.scale;
        for (std::size_t i = 0; i < s.atoms.size(); ++i) {
            const auto& v = Atom_Records[i].Atom_Parameter_Table;
            Nuclear_Atom a;
            a.x = {v[0], v[1], v[2]};
            a.Biso = v[3];
            a.Occ = v[4];
            for (int q = 0; q < 6; ++q) a.beta[q] = v[12 + q];
            a.N_t = Atom_Records[i].N_t;
            a.Anisotropic = a.N_t == 2;
            const int sp = Atom_Species_Index[pattern - 1][i][0];
            a.Species = &Chemical_Species_Tables[pattern - 1].Species[sp - 1];
            p.Atoms.push_back(a);
        }
        return p;
    }
};

// |F|^2 within 0.1 % of the oracle (or 1e-5 of the strongest reflection).
void expect_oracle(const Nuclear_Phase& p, const Oracle_Structure& s) {
    double fmax = 0;
    for (const auto& r : s.refl) fmax = std::max(fmax, r.value);
    int checked = 0;
    for (const auto& r : s.refl) {
        Nuclear_SF_Result out;
        Nuclear_SF_Kernel(p, r.hkl, r.s2, 0, 0, out, {});
        EXPECT_NEAR(out.Value, r.value, 1.0e-3 * r.value + 1.0e-5 * fmax)
            << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2];
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST_F(Engine_State, NeutronGarnetMatchesCctbx) {
    const Oracle_Structure s = testing::read_structure("garnet_neutron.txt");
    load_atoms(s);
    Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 1);
    // Y, Fe, Al and O found once each, shared by the two mixed sites.
    EXPECT_EQ(Chemical_Species_Tables[0].Species_Count, 4);
    EXPECT_EQ(Atom_Species_Index[0][1][0], Atom_Species_Index[0][4][0]);
    EXPECT_NEAR(Chemical_Species_Tables[0].Species[Atom_Species_Index[0][0][0] - 1].Dfp, 0.775f, 1e-3f);
    expect_oracle(phase_from(s, 1), s);
}

class Xray_Oracle : public Engine_State, public ::testing::WithParamInterface<const char*> {};

TEST_P(Xray_Oracle, FluoroapatiteMatchesCctbxWithoutDispersion) {
    const Oracle_Structure s = testing::read_structure(GetParam());
    load_atoms(s);
    Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 2);
    // The oracle has no anomalous dispersion.
    for (auto& sp : Chemical_Species_Tables[0].Species) sp.Dfp = sp.Dfpp = 0.0f;
    expect_oracle(phase_from(s, 1), s);
}
INSTANTIATE_TEST_SUITE_P(Isotropic_And_Anisotropic, Xray_Oracle,
                         ::testing::Values("fap_xray.txt", "fap_xray_aniso.txt"));

// Reciprocal metric G* of a cell (a, b, c, alpha, beta, gamma in degrees), by rows.
std::array<std::array<double, 3>, 3> reciprocal_metric(const std::array<float, 6>& c) {
    const double d = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d);
    const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                            {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                            {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    std::array<std::array<double, 3>, 3> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
        }
    return r;
}

// An atom read with betas (N_t 2, magnetic 3, with form-factor lines 5) is damped by
// exp(-Biso s2) and by its betas. Since s2 = h G* h / 4, a Biso B is the same as B G*/4
// added to the betas: the oracle's betas less B G*/4 with Biso B give the oracle's values.
TEST_F(Engine_State, AtomsWithBetasTakeTheirBisoAsWell) {
    for (const int nt : {2, 3, 5}) {
        SCOPED_TRACE(nt);
        const Oracle_Structure s = testing::read_structure("fap_xray_aniso.txt");
        load_atoms(s);
        const auto gs = reciprocal_metric(s.cell);
        const int beta_i[6] = {0, 1, 2, 0, 0, 1}, beta_j[6] = {0, 1, 2, 1, 2, 2};
        for (const auto& [atom, B] : {std::pair{1, 1.5f}, std::pair{6, 2.0f}}) {
            auto& v = Atom_Records[static_cast<std::size_t>(atom)].Atom_Parameter_Table;
            ASSERT_EQ(Atom_Records[static_cast<std::size_t>(atom)].N_t, 2);
            Atom_Records[static_cast<std::size_t>(atom)].N_t = nt;
            v[3] = B;
            for (int q = 0; q < 6; ++q) v[12 + q] -= static_cast<float>(B / 4.0 * gs[beta_i[q]][beta_j[q]]);
        }
        Reset_Species_Tables();
        Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 2);
        for (auto& sp : Chemical_Species_Tables[0].Species) sp.Dfp = sp.Dfpp = 0.0f;
        Phase_Record& ph = Phase_Records[0];
        ASSERT_TRUE(set_engine_operators(s, 25, 36));
        const int nrefl = static_cast<int>(s.refl.size());
        allocate_structure_factor_columns(nrefl);
        for (int r = 0; r < nrefl; ++r) {
            float value = 0;
            Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, value);
            EXPECT_NEAR(value, s.refl[r].value, 1.0e-3 * s.refl[r].value + 1.0e-2)
                << s.refl[r].hkl[0] << " " << s.refl[r].hkl[1] << " " << s.refl[r].hkl[2];
        }
    }
}

// The engine form: operators as reference-rotation indices, results in the
// reflection arrays.
TEST_F(Engine_State, EngineFormStoresStructureFactorAndPhase) {
    const Oracle_Structure s = testing::read_structure("fap_xray.txt");
    load_atoms(s);
    Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 2);
    for (auto& sp : Chemical_Species_Tables[0].Species) sp.Dfp = sp.Dfpp = 0.0f;
    Phase_Record& ph = Phase_Records[0];
    ASSERT_TRUE(set_engine_operators(s, 25, 36));
    Pattern_Records[0].Fou = 1;
    const int nrefl = static_cast<int>(s.refl.size());
    allocate_structure_factor_columns(nrefl);
    for (int r = 0; r < nrefl; ++r) {
        float value = 0;
        Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, value);
        EXPECT_NEAR(value, s.refl[r].value, 1.0e-3 * s.refl[r].value + 1.0e-2);
        const float a = ASFA(r, 0), b = BSFA(r, 0);
        EXPECT_NEAR(a * a + b * b, s.refl[r].value, 1.0e-3 * s.refl[r].value + 1.0e-2);
        EXPECT_EQ(b, 0.0f);   // centrosymmetric
        const float expected_phase = a >= 0 ? 0.0f : 3.1415927f;
        if (std::abs(a) > 1e-2f) {
            EXPECT_NEAR(FHASEN(r, 0), expected_phase, 1e-5f);
        }
    }
}

// The phase angles of the fast routine modes' kernel: stored, as by the general kernel,
// when the pattern's Fou flag is set or Rpa asks for the CIF files (-1, -4, -5), whose
// reflection loops list them; left alone otherwise.
TEST_F(Engine_State, FastKernelStoresThePhaseWhereTheGeneralOneDoes) {
    const Oracle_Structure s = testing::read_structure("fap_xray.txt");
    load_atoms(s);
    Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 2);
    for (auto& sp : Chemical_Species_Tables[0].Species) sp.Dfp = sp.Dfpp = 0.0f;
    Phase_Record& ph = Phase_Records[0];
    ASSERT_TRUE(set_engine_operators(s, 25, 36));
    const int nrefl = static_cast<int>(s.refl.size());
    allocate_structure_factor_columns(nrefl);
    const int rpa = Run_Flags.Rpa;
    struct Case {
        int fou, rpa;
        bool stored;
    };
    for (const Case c : {Case{1, 0, true}, Case{0, -1, true}, Case{0, -4, true}, Case{0, -5, true},
                         Case{0, 0, false}, Case{0, -2, false}, Case{0, 1, false}}) {
        Pattern_Records[0].Fou = c.fou;
        Run_Flags.Rpa = c.rpa;
        int negative = 0;
        for (int r = 0; r < nrefl; ++r) {
            float value = 0.0f;
            FHASEN(r, 0) = -9.0f;
            Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, value);
            const float general = FHASEN(r, 0);
            FHASEN(r, 0) = -9.0f;
            Nuclear_SF_Fast(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, value);
            const std::string what = "Fou " + std::to_string(c.fou) + " Rpa " + std::to_string(c.rpa) + " reflection " +
                                     std::to_string(r);
            if (!c.stored) {
                EXPECT_EQ(general, -9.0f) << what;
                EXPECT_EQ(FHASEN(r, 0), -9.0f) << what;
                continue;
            }
            EXPECT_EQ(FHASEN(r, 0), general) << what;
            if (ASFA(r, 0) < -1e-2f) {
                ++negative;
                EXPECT_NEAR(FHASEN(r, 0), 3.1415927f, 1e-5f) << what;
            }
        }
        if (c.stored) {
            EXPECT_GT(negative, 0);
        }
    }
    Pattern_Records[0].Fou = 0;
    Run_Flags.Rpa = rpa;
}

// The fast routine modes' kernel forms the derivatives whenever a parameter is refined,
// the run is no Monte Carlo search (|Cry| 2) and the phase has atoms; the general kernel
// only in refinements (|Cry| below 2) of a phase whose structure is not fixed.
TEST_F(Engine_State, DerivativesOfTheFastAndTheGeneralKernel) {
    const Oracle_Structure s = testing::read_structure("garnet_neutron.txt");
    load_atoms(s);
    Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 1);
    Phase_Record& ph = Phase_Records[0];
    ASSERT_TRUE(set_engine_operators(s, 1, 48));
    allocate_structure_factor_columns(4);
    constexpr int npar = 2;
    const int saved = Run_Flags.Refined_Parameter_Count, cry = Run_Flags.Cry;
    Run_Flags.Refined_Parameter_Count = npar;
    const int last = ph.Nat - 1;
    Atom_Numbers[static_cast<std::size_t>(last)][0] = 1;  // the last atom's x and Biso
    Atom_Records[static_cast<std::size_t>(last)].Atom_Code_Table[0] = 11.0f;
    Atom_Numbers[static_cast<std::size_t>(last)][3] = 2;
    Atom_Records[static_cast<std::size_t>(last)].Atom_Code_Table[3] = 21.0f;
    struct Case {
        int cry;
        bool fixed, fast, general;
    };
    for (const Case c : {Case{0, false, true, true}, Case{-1, false, true, true}, Case{3, false, true, false},
                         Case{-3, false, true, false}, Case{2, false, false, false}, Case{-2, false, false, false},
                         Case{0, true, true, false}}) {
        Run_Flags.Cry = c.cry;
        Fixed_Structure[0] = c.fixed;
        for (const bool fast : {true, false}) {
            std::array<float, npar> d{};
            for (int r = 0; r < 4; ++r) {
                float value = 0.0f;
                if (fast)
                    Nuclear_SF_Fast(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, value, d);
                else
                    Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, value, d);
            }
            const bool formed = d[0] != 0.0f || d[1] != 0.0f;
            EXPECT_EQ(formed, fast ? c.fast : c.general)
                << (fast ? "fast" : "general") << " kernel, Cry " << c.cry << (c.fixed ? ", fixed structure" : "");
        }
    }
    Fixed_Structure[0] = false;
    Run_Flags.Cry = cry;
    Run_Flags.Refined_Parameter_Count = saved;
}

// ---------------------------------------------------------------- derivatives
struct Derivative_Case {
    const char* name;
    int centric;
    bool anomalous;
    bool exact;
    bool aniso;
};

Nuclear_Phase small_phase(const Derivative_Case& c, const Chemical_Species* sp) {
    Nuclear_Phase p;
    SF_Operator id;
    id.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    SF_Operator two;
    two.R = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    two.t = {0.0f, 0.5f, 0.0f};
    SF_Operator three;
    three.R = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    three.t = {0.5f, 0.0f, 0.5f};
    p.Operators = {id, two, three};
    p.Centric = c.centric;
    p.Exact_Intensity = c.exact;
    p.Derivatives = true;
    p.Scale_Square = 4;
    p.Scale_Factor = 2;
    const odx::Vec3 xs[3] = {{0.11f, 0.27f, 0.39f}, {0.63f, 0.08f, 0.71f}, {0.31f, 0.52f, 0.17f}};
    for (int j = 0; j < 3; ++j) {
        Nuclear_Atom a;
        a.x = xs[j];
        a.Biso = 0.4f + 0.3f * j;
        a.Occ = 0.5f + 0.2f * j;
        a.Species = &sp[j];
        a.N_t = c.aniso ? 2 : 1;
        a.Anisotropic = c.aniso;
        if (c.aniso) a.beta = {0.004f + 0.001f * j, 0.006f, 0.005f, 0.001f, -0.0008f, 0.0012f};
        for (int q = 0; q < 18; ++q) {
            a.Number[q] = j * 18 + q + 1;
            a.Multiplier[q] = 1.0f;
        }
        p.Atoms.push_back(a);
    }
    return p;
}

// Three X-ray species of the table (rows 20, 26 and 8) with f' and, when anomalous, f''.
std::array<Chemical_Species, 3> table_species(bool anomalous) {
    odx::Fill_Xray_Form_Table();
    std::array<Chemical_Species, 3> sp{};
    const int rows[3] = {20, 26, 8};
    for (int j = 0; j < 3; ++j) {
        const auto& x = odx::Xray_Form_Table[rows[j]];
        for (int i = 0; i < 4; ++i) {
            sp[j].Form[2 * i] = x.a[i];
            sp[j].Form[2 * i + 1] = x.b[i];
        }
        sp[j].Form[8] = x.c;
        sp[j].Dfp = 0.3f * j;
        sp[j].Dfpp = anomalous ? 0.8f + 0.5f * j : 0.0f;
    }
    return sp;
}

float& slot_value(Nuclear_Atom& a, int slot) {
    if (slot <= 3) return a.x[slot - 1];
    if (slot == 4) return a.Biso;
    if (slot == 5) return a.Occ;
    return a.beta[slot - 13];
}

class Nuclear_Derivatives : public ::testing::TestWithParam<Derivative_Case> {};

TEST_P(Nuclear_Derivatives, AgreeWithCentralDifferences) {
    const Derivative_Case c = GetParam();
    const std::array<Chemical_Species, 3> sp = table_species(c.anomalous);
    Nuclear_Phase p = small_phase(c, sp.data());
    const odx::Vec3 hkl{2, -1, 3};
    const float s2 = 0.11f;
    std::vector<float> deriv(54, 0.0f);
    Nuclear_SF_Result out;
    Nuclear_SF_Kernel(p, hkl, s2, 0, 0, out, deriv);
    ASSERT_GT(out.Value, 1.0f);
    std::vector<int> slots{1, 2, 3, 4, 5};
    if (c.aniso) {
        for (int q = 13; q <= 18; ++q) slots.push_back(q);
    }
    for (int j = 0; j < 3; ++j)
        for (int slot : slots) {
            const float step = slot == 5 ? 1e-3f : (slot >= 13 ? 2e-4f : 1e-3f);
            Nuclear_Phase q = p;
            q.Derivatives = false;
            float& v = slot_value(q.Atoms[j], slot);
            const float v0 = v;
            Nuclear_SF_Result plus, minus;
            v = v0 + step;
            Nuclear_SF_Kernel(q, hkl, s2, 0, 0, plus, {});
            v = v0 - step;
            Nuclear_SF_Kernel(q, hkl, s2, 0, 0, minus, {});
            const double fd = (static_cast<double>(plus.Value) - minus.Value) / (2.0 * step);
            const float an = deriv[j * 18 + slot - 1];
            EXPECT_NEAR(an, fd, 2e-3 * std::abs(fd) + 5e-4 * out.Value) << c.name << " atom " << j << " slot " << slot;
        }
    if (!c.aniso) {   // without the anisotropic mark the betas carry no derivatives
        for (int j = 0; j < 3; ++j)
            for (int q = 13; q <= 18; ++q) EXPECT_EQ(deriv[j * 18 + q - 1], 0.0f);
    }
}

// The fast routine modes' kernel gives, for point atoms, the general kernel's result:
// value, real and imaginary parts, phase and the derivatives by every atom slot, in
// every case of the table (acentric and centric, with f'', Friedel average or |F(h)|^2,
// anisotropic); amplitudes read from a file are kept.
TEST_P(Nuclear_Derivatives, FastKernelGivesTheGeneralResult) {
    const Derivative_Case c = GetParam();
    const std::array<Chemical_Species, 3> sp = table_species(c.anomalous);
    for (bool stored : {false, true}) {
        Nuclear_Phase p = small_phase(c, sp.data());
        p.Phase_Wanted = true;
        p.Stored_Values = stored;
        for (const odx::Vec3& hkl : {odx::Vec3{2, -1, 3}, odx::Vec3{1, 1, 0}, odx::Vec3{0, 4, 1}}) {
            const float s2 = 0.02f * (hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]);
            std::vector<float> dg(54, 0.0f), df(54, 0.0f);
            Nuclear_SF_Result g, f;
            Nuclear_SF_Kernel(p, hkl, s2, 1.5f, -0.7f, g, dg);
            Nuclear_SF_Fast_Kernel(p, hkl, s2, 1.5f, -0.7f, f, df);
            const std::string what = std::string(c.name) + (stored ? " stored" : "") + " h " +
                                     std::to_string(hkl[0]) + std::to_string(hkl[1]) + std::to_string(hkl[2]);
            if (stored) {
                // Amplitudes of a file are kept as read; the fast kernel adds them to the
                // normal parts A' and B' (the general one puts B among the anomalous sums).
                EXPECT_EQ(f.A, 1.5f);
                EXPECT_EQ(f.B, -0.7f);
                continue;
            }
            EXPECT_NEAR(f.Value, g.Value, 1e-5f * g.Value + 1e-5f) << what;
            EXPECT_NEAR(f.A, g.A, 1e-5f * std::fabs(g.A) + 1e-5f) << what;
            EXPECT_NEAR(f.B, g.B, 1e-5f * std::fabs(g.B) + 1e-5f) << what;
            if (g.A * g.A + g.B * g.B > 1e-3f) {
                EXPECT_NEAR(std::remainder(f.Phase - g.Phase, 6.2831855f), 0.0f, 1e-4f) << what;
            }
            float big = 0.0f;
            for (float v : dg) big = std::max(big, std::fabs(v));
            for (int i = 0; i < 54; ++i) EXPECT_NEAR(df[i], dg[i], 1e-4f * std::fabs(dg[i]) + 1e-5f * big) << what << " " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Nuclear_Derivatives,
    ::testing::Values(Derivative_Case{"acentric", 1, false, false, false},
                      Derivative_Case{"acentric_anomalous_average", 1, true, false, false},
                      Derivative_Case{"acentric_anomalous_exact", 1, true, true, false},
                      Derivative_Case{"centric_anomalous", 2, true, false, false},
                      Derivative_Case{"anisotropic", 1, false, false, true},
                      Derivative_Case{"anisotropic_anomalous_centric", 2, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Nuclear_Kernel, NegativeMultiplierAndFixedStructure) {
    Chemical_Species sp{};
    sp.Dfp = 0.6f;   // neutron species: b alone
    Nuclear_Phase p = small_phase({"n", 1, false, false, false}, std::array<Chemical_Species, 3>{sp, sp, sp}.data());
    for (auto& a : p.Atoms) a.Species = &sp;
    std::vector<float> plus(54, 0.0f), minus(54, 0.0f);
    Nuclear_SF_Result out;
    Nuclear_SF_Kernel(p, {1, 2, 0}, 0.08f, 0, 0, out, plus);
    for (auto& a : p.Atoms) a.Multiplier.fill(-2.0f);
    Nuclear_SF_Kernel(p, {1, 2, 0}, 0.08f, 0, 0, out, minus);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(minus[i], -plus[i]);   // only the sign counts
    p.Derivatives = false;
    std::vector<float> none(54, 0.0f);
    Nuclear_SF_Kernel(p, {1, 2, 0}, 0.08f, 0, 0, out, none);
    for (float d : none) EXPECT_EQ(d, 0.0f);
}

// Operator ranges In..Fin: operator 1, then In+1..Fin.
TEST(Nuclear_Kernel, OperatorRangeOfAnAtom) {
    Chemical_Species sp{};
    sp.Dfp = 1.0f;
    Nuclear_Phase p;
    p.Centric = 1;
    for (int g = 0; g < 5; ++g) {
        SF_Operator op;
        op.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        op.t = {0.1f * g, 0.0f, 0.0f};
        p.Operators.push_back(op);
    }
    Nuclear_Atom a;
    a.Species = &sp;
    a.Occ = 1.0f;
    const struct {
        int in, fin;
        std::vector<int> used;
    } cases[] = {{0, 0, {0, 1, 2, 3, 4}}, {3, 5, {0, 3, 4}}, {1, 2, {0, 1}}, {4, 3, {}}, {0, 3, {0, 1, 2, 3, 4}}};
    for (const auto& c : cases) {
        a.In = c.in;
        a.Fin = c.fin;
        p.Atoms = {a};
        Nuclear_SF_Result out;
        Nuclear_SF_Kernel(p, {1, 0, 0}, 0.05f, 0, 0, out, {});
        std::complex<double> f{};
        for (int g : c.used) f += std::polar(1.0, 2 * M_PI * 0.1 * g);
        EXPECT_NEAR(out.Value, std::norm(f), 1e-5) << c.in << " " << c.fin;
    }
}

TEST(Nuclear_Kernel, ElectronTableAndStoredValues) {
    Nuclear_Phase p;
    SF_Operator id;
    id.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    p.Operators = {id};
    p.Centric = 1;
    Chemical_Species sp{};
    sp.Form = {2.0f, 10.0f, 1.0f, 3.0f, 0.5f, 0.5f, 0.2f, 40.0f, 0.3f, 4.0f, 8.0f};
    Nuclear_Atom a;
    a.Species = &sp;
    a.Occ = 1.0f;
    p.Atoms = {a};
    const float s2 = 0.09f;
    const double fx = 2 * std::exp(-10 * s2) + std::exp(-3 * s2) + 0.5 * std::exp(-0.5 * s2) + 0.2 * std::exp(-40 * s2) + 0.3;
    Nuclear_SF_Result out;
    p.Electrons = true;
    Nuclear_SF_Kernel(p, {1, 0, 0}, s2, 0, 0, out, {});
    const double fe = 0.023934 * (8 - fx) / s2;
    EXPECT_NEAR(out.Value, fe * fe, 1e-4 * fe * fe);
    // A user table (at 2000 s) is used as it stands, also for electrons.
    sp.Table_Count = 3;
    sp.Table_Argument = {0.0f, 500.0f, 1000.0f};
    sp.Form = {6.0f, 4.0f, 2.0f};
    p.Atoms[0].Use_Table = true;
    Nuclear_SF_Kernel(p, {1, 0, 0}, s2, 0, 0, out, {});
    const double ft = 4.0 + (2000 * 0.3 - 500) * (2.0 - 4.0) / 500.0;
    EXPECT_NEAR(out.Value, ft * ft, 1e-4);
    // Stored structure factors are added (scaled down) and returned unchanged.
    p.Stored_Values = true;
    p.Scale_Factor = 2.0f;
    Nuclear_SF_Kernel(p, {1, 0, 0}, s2, 3.0f, -1.0f, out, {});
    EXPECT_NEAR(out.Value, (ft + 1.5) * (ft + 1.5) + 0.25, 1e-3);
    EXPECT_EQ(out.A, 3.0f);
    EXPECT_EQ(out.B, -1.0f);
}

// The engine form with derivatives on one thread while the refinement's parameter
// numbers and codes change between reflections: each reflection's value and derivatives
// have the bits of a thread that makes its atoms afresh (none of the numbers or signs
// of the atoms made for the reflection before stays).
TEST_F(Engine_State, ChangedParameterNumbersAndCodesReachTheNextReflection) {
    const Oracle_Structure s = testing::read_structure("garnet_neutron.txt");
    load_atoms(s);
    Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 1);
    Phase_Record& ph = Phase_Records[0];
    ASSERT_TRUE(set_engine_operators(s, 1, 48));
    const int nrefl = std::min(static_cast<int>(s.refl.size()), 12);
    allocate_structure_factor_columns(nrefl);
    const int nat = ph.Nat;
    ASSERT_GE(nat, 3);
    constexpr int npar = 6;
    const int saved = Run_Flags.Refined_Parameter_Count;
    Run_Flags.Refined_Parameter_Count = npar;
    Run_Flags.Cry = 0;
    struct Result {
        std::uint32_t value = 0;
        std::array<std::uint32_t, npar> d{};
        bool operator==(const Result&) const = default;
    };
    auto one = [&](int r) {
        float value = 0.0f;
        std::array<float, npar> d{};
        Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, value, d);
        Result out;
        out.value = std::bit_cast<std::uint32_t>(value);
        for (int c = 0; c < npar; ++c) out.d[static_cast<std::size_t>(c)] = std::bit_cast<std::uint32_t>(d[static_cast<std::size_t>(c)]);
        return out;
    };
    // Atom 1's x, the middle atom's Biso and the last atom's occupancy refined.
    auto& first_atom = Atom_Records[0];
    auto& middle_atom = Atom_Records[static_cast<std::size_t>(nat / 2)];
    auto& last_atom = Atom_Records[static_cast<std::size_t>(nat - 1)];
    Atom_Numbers[0][0] = 1;
    first_atom.Atom_Code_Table[0] = 11.0f;
    Atom_Numbers[static_cast<std::size_t>(nat / 2)][3] = 2;
    middle_atom.Atom_Code_Table[3] = 21.0f;
    Atom_Numbers[static_cast<std::size_t>(nat - 1)][4] = 3;
    last_atom.Atom_Code_Table[4] = 31.0f;
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"as set", [] {}},
        {"nothing changed", [] {}},
        {"atom 1's x moved to parameter 4", [&] { Atom_Numbers[0][0] = 4; }},
        {"atom 1's y refined as parameter 5", [&] { Atom_Numbers[0][1] = 5; first_atom.Atom_Code_Table[1] = 51.0f; }},
        {"the middle atom's Biso code negative", [&] { middle_atom.Atom_Code_Table[3] = -21.0f; }},
        {"the last atom's occupancy fixed", [&] { Atom_Numbers[static_cast<std::size_t>(nat - 1)][4] = 0; }},
        {"the last atom's beta11 refined as parameter 6", [&] {
             last_atom.N_t = 2;
             Atom_Numbers[static_cast<std::size_t>(nat - 1)][12] = 6;
             last_atom.Atom_Code_Table[12] = 61.0f;
         }},
    };
    bool any_derivative = false;
    for (const auto& [step, change] : steps) {
        change();
        std::vector<Result> kept, fresh(static_cast<std::size_t>(nrefl));
        for (int r = 0; r < nrefl; ++r) kept.push_back(one(r));
        std::thread([&] {
            for (int r = 0; r < nrefl; ++r) fresh[static_cast<std::size_t>(r)] = one(r);
        }).join();
        for (int r = 0; r < nrefl; ++r) {
            EXPECT_TRUE(kept[static_cast<std::size_t>(r)] == fresh[static_cast<std::size_t>(r)]) << step << ", reflection " << r;
            for (std::uint32_t w : kept[static_cast<std::size_t>(r)].d) any_derivative = any_derivative || w != 0;
        }
    }
    EXPECT_TRUE(any_derivative);
    Run_Flags.Refined_Parameter_Count = saved;
}

// The engine form with each reflection's memo: the sums after the atoms that did not
// change are taken again, and every change of what an atom's share is made from (its
// place, displacement, occupancy, operator range, its species' factors) reaches the
// bits, for the first, a middle and the last atom of the garnet.
TEST_F(Engine_State, KeptLeadingAtomSumsGiveTheBitsOfAFreshCalculation) {
    const Oracle_Structure s = testing::read_structure("garnet_neutron.txt");
    load_atoms(s);
    Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 1);
    Phase_Record& ph = Phase_Records[0];
    ASSERT_TRUE(set_engine_operators(s, 1, 48));
    const int nrefl = std::min(static_cast<int>(s.refl.size()), 40);
    allocate_structure_factor_columns(nrefl);
    std::vector<Nuclear_Sum_Memo> memo(static_cast<std::size_t>(nrefl));
    const int nat = ph.Nat;
    ASSERT_GE(nat, 3);
    // Every reflection with its memo and without: the same bits.
    auto same = [&](const std::string& step) {
        for (int r = 0; r < nrefl; ++r) {
            float kept = 0.0f, fresh = 0.0f;
            Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, kept, {},
                             &memo[static_cast<std::size_t>(r)]);
            Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2, fresh, {}, nullptr);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept), std::bit_cast<std::uint32_t>(fresh)) << step << ", reflection " << r;
        }
    };
    same("first");
    same("nothing changed");
    const auto species = [&](int atom) -> Chemical_Species& {
        return Chemical_Species_Tables[0].Species[static_cast<std::size_t>(Atom_Species_Index[0][atom][0] - 1)];
    };
    for (int atom : {0, nat / 2, nat - 1}) {
        auto& v = Atom_Records[static_cast<std::size_t>(atom)].Atom_Parameter_Table;
        const std::string a = "atom " + std::to_string(atom + 1) + ": ";
        v[0] += 0.0137f;
        same(a + "moved");
        v[3] += 0.25f;
        same(a + "B");
        v[4] *= 0.75f;
        same(a + "occupancy");
        v[0] -= 0.0137f;
        same(a + "moved back");
        species(atom).Dfp += 0.125f;
        same(a + "its species' f'");
        species(atom).Form[8] += 0.0625f;
        same(a + "its species' constant");
        Atom_Records[static_cast<std::size_t>(atom)].Fin = ph.Nsym / 2;
        Atom_Records[static_cast<std::size_t>(atom)].In = 1;
        same(a + "fewer operators");
        Atom_Records[static_cast<std::size_t>(atom)].In = Atom_Records[static_cast<std::size_t>(atom)].Fin = 0;
        same(a + "every operator");
    }
}

// Passes over the reflections with their memos, each in a pass that changes no atom (the
// records compared once per pass): every change made between two passes reaches the
// bits of the next, and a reflection list of two phases' atoms read in turn keeps each
// phase's own atoms.
TEST_F(Engine_State, ChangesBetweenUnchangedAtomsPassesReachTheNextPass) {
    const Oracle_Structure s = testing::read_structure("garnet_neutron.txt");
    load_atoms(s);
    Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 1);
    Phase_Record& ph = Phase_Records[0];
    ASSERT_TRUE(set_engine_operators(s, 1, 48));
    const int nrefl = std::min(static_cast<int>(s.refl.size()), 40);
    allocate_structure_factor_columns(nrefl);
    std::vector<Nuclear_Sum_Memo> memo(static_cast<std::size_t>(nrefl));
    const int nat = ph.Nat;
    ASSERT_GE(nat, 3);
    // The reflections in a pass (with memos), the atoms 2 on of the phase taken as a
    // phase of their own at every other reflection when split; then each without a pass
    // or memo: the same bits.
    auto same = [&](const std::string& step, bool split) {
        std::vector<float> kept(static_cast<std::size_t>(nrefl)), part(static_cast<std::size_t>(nrefl));
        std::vector<Nuclear_Sum_Memo> part_memo(static_cast<std::size_t>(nrefl));
        {
            const Unchanged_Atoms_Pass pass;
            for (int r = 0; r < nrefl; ++r) {
                Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2,
                                 kept[static_cast<std::size_t>(r)], {}, &memo[static_cast<std::size_t>(r)]);
                if (split)
                    Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, nat - 1, 1, ph.Cen, s.refl[r].hkl, s.refl[r].s2,
                                     part[static_cast<std::size_t>(r)], {}, &part_memo[static_cast<std::size_t>(r)]);
            }
        }
        // (On a thread of their own: this thread's next pass follows its last one.)
        std::vector<float> fresh(static_cast<std::size_t>(nrefl)), fresh_part(static_cast<std::size_t>(nrefl));
        std::thread([&] {
            for (int r = 0; r < nrefl; ++r) {
                Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, nat, 0, ph.Cen, s.refl[r].hkl, s.refl[r].s2,
                                 fresh[static_cast<std::size_t>(r)], {}, nullptr);
                Nuclear_SF_Deriv(1, r + 1, 1, ph.Nsym, nat - 1, 1, ph.Cen, s.refl[r].hkl, s.refl[r].s2,
                                 fresh_part[static_cast<std::size_t>(r)], {}, nullptr);
            }
        }).join();
        for (int r = 0; r < nrefl; ++r) {
            const auto i = static_cast<std::size_t>(r);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept[i]), std::bit_cast<std::uint32_t>(fresh[i]))
                << step << ", reflection " << r;
            if (!split) continue;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(part[i]), std::bit_cast<std::uint32_t>(fresh_part[i]))
                << step << ", atoms 2 on, reflection " << r;
        }
    };
    same("first", false);
    same("nothing changed", false);
    same("two lists of atoms", true);
    for (int atom : {0, nat - 1}) {
        auto& v = Atom_Records[static_cast<std::size_t>(atom)].Atom_Parameter_Table;
        const std::string a = "atom " + std::to_string(atom + 1) + ": ";
        v[1] += 0.0113f;
        same(a + "moved", false);
        v[4] *= 0.5f;
        same(a + "occupancy", true);
        Atom_Records[static_cast<std::size_t>(atom)].Fin = ph.Nsym / 2;
        Atom_Records[static_cast<std::size_t>(atom)].In = 1;
        same(a + "fewer operators", false);
        Atom_Records[static_cast<std::size_t>(atom)].In = Atom_Records[static_cast<std::size_t>(atom)].Fin = 0;
        v[1] -= 0.0113f;
        same(a + "every operator, moved back", true);
    }
    // An operator table changed between passes.
    std::swap(ph.Operator_Table[1], ph.Operator_Table[2]);
    ph.Operator_Table[1].Translation[0] += 0.25f;
    same("operator table changed", false);
}

// The kept sums of the atoms that did not move give the bits of a calculation without
// the memo, after a move of an atom, of a displacement, of an occupancy, of the species'
// coefficients, f' and f'', of the electron switch and with derivatives of one atom asked
// for; an atom moved to its old place takes its old sums.
TEST(Nuclear_Kernel, KeptAtomSumsGiveTheBitsOfAFreshCalculation) {
    for (const Derivative_Case& c : {Derivative_Case{"acentric", 1, true, false, false},
                                     Derivative_Case{"centric", 2, false, false, false},
                                     Derivative_Case{"anisotropic", 1, false, false, true}}) {
        std::array<Chemical_Species, 3> sp{};
        for (int j = 0; j < 3; ++j) {
            sp[static_cast<std::size_t>(j)].Dfp = 0.5f + 0.2f * j;
            sp[static_cast<std::size_t>(j)].Dfpp = c.anomalous ? 0.3f : 0.0f;
        }
        Nuclear_Phase p = small_phase(c, sp.data());
        p.Derivatives = false;
        const odx::Vec3 hkl{2, -1, 3};
        Nuclear_Sum_Memo memo;
        memo.Atoms.resize(p.Atoms.size());
        auto same = [&](const char* step, std::span<float> deriv = {}, std::span<float> fresh_deriv = {}) {
            Nuclear_SF_Result kept, fresh;
            Nuclear_SF_Kernel(p, hkl, 0.11f, 0, 0, kept, deriv, {}, &memo);
            Nuclear_SF_Kernel(p, hkl, 0.11f, 0, 0, fresh, fresh_deriv);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.Value), std::bit_cast<std::uint32_t>(fresh.Value)) << c.name << ": " << step;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.A), std::bit_cast<std::uint32_t>(fresh.A)) << c.name << ": " << step;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.B), std::bit_cast<std::uint32_t>(fresh.B)) << c.name << ": " << step;
            return kept.Value;
        };
        const float start = same("first");
        int valid = 0;
        for (const auto& a : memo.Atoms) valid += a.Valid ? 1 : 0;
        EXPECT_EQ(valid, 3) << c.name;
        p.Atoms[1].x[0] += 0.013f;
        EXPECT_NE(same("atom 2 moved"), start) << c.name;
        if (c.aniso) {
            p.Atoms[2].beta[3] *= 1.5f;
            same("beta of atom 3");
        }
        p.Atoms[2].Biso += 0.2f;   // outside the operator sums
        same("B of atom 3");
        p.Atoms[1].x[0] -= 0.013f;
        same("atom 2 back");
        // What an atom's share is made from beside its sums: each change reaches the bits.
        same("nothing changed");
        p.Atoms[2].Occ *= 0.5f;
        EXPECT_NE(same("occupancy of atom 3"), start) << c.name;
        sp[0].Dfp += 0.25f;
        same("f' of atom 1");
        sp[1].Dfpp += 0.125f;
        same("f'' of atom 2");
        sp[2].Form[0] += 1.0f;
        same("a Gaussian coefficient of atom 3");
        sp[0].Form[8] -= 0.5f;
        same("the constant of atom 1");
        p.Electrons = true;
        for (auto& s : sp) s.Form[10] = 6.0f;
        same("electrons");
        sp[1].Form[10] = 7.0f;
        same("the charge term of atom 2");
        p.Electrons = false;
        same("X-rays again");
        // Derivatives of atom 1 only: its sums come fresh, the others' from the memo.
        p.Derivatives = true;
        for (std::size_t j = 1; j < p.Atoms.size(); ++j) p.Atoms[j].Number.fill(0);
        std::vector<float> d(54, 0.0f), fd(54, 0.0f);
        p.Atoms[0].x[2] += 0.01f;
        same("atom 1 refined", d, fd);
        for (int q = 0; q < 54; ++q) EXPECT_EQ(d[static_cast<std::size_t>(q)], fd[static_cast<std::size_t>(q)]) << c.name << " " << q;
        EXPECT_NE(d[2], 0.0f) << c.name;
    }
}

}  // namespace
}  // namespace korvane
