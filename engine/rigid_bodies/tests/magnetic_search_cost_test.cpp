// The magnetic side of the search cost: the kernels without derivatives read their form
// factors from the atom-reflection table and must give the refinement kernels' |F|^2 for
// the same model, with magnetic domains, chirality partners and the table's size bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "rigid_bodies/annealing_cost.h"
#include "rigid_bodies/annealing_frames.h"
#include "rigid_bodies/annealing_moves.h"
#include "rigid_bodies/monte_carlo_search.h"
#include "rigid_bodies/simulated_annealing.h"
#include "rigid_bodies/search_configurations.h"
#include "state/refinement_arrays.h"
#include "rigid_body_fixture.h"
#include "single_crystal/laue_intensities.h"
#include "single_crystal/search_path_structure_factors.h"
#include "single_crystal/sx_intensities.h"
#include "spacegroups/set_spacegroup.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "structure_factors/conical_kernel.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "text/fixed_text.h"
#include "text/value_sigma.h"

namespace korvane {
namespace {

using testing_rb::Rigid_Phase;
using testing_rb::Stopped;

template <class T>
void allocate_vector(Dyn_Array<T>& a, int n) {
    a.allocated = true;
    a.rank = 1;
    a.n1 = n;
    a.data.assign(static_cast<std::size_t>(n), T{});
}

template <class T>
void allocate(Dyn_Array<T>& a, int n1, int n2 = 1, int n3 = 0) {
    a.allocated = true;
    a.rank = n3 > 0 ? 3 : 2;
    a.n1 = n1;
    a.n2 = n2;
    a.n3 = n3 > 0 ? n3 : 1;
    a.data.assign(static_cast<std::size_t>(n1) * n2 * (n3 > 0 ? n3 : 1), T{});
}

// Two magnetic atoms in a monoclinic cell with a screw axis whose magnetic matrix
// reverses the moment; reflections of a small sphere, the first on the highest row.
class Magnetic_Search : public Rigid_Phase {
protected:
    static constexpr odx::Vec3 Lengths{5.1f, 6.2f, 7.3f};
    static constexpr odx::Vec3 Angles{90.0f, 98.0f, 90.0f};

    void SetUp() override {
        Rigid_Phase::SetUp();
        saved_maxreflx_ = MaxREFLX;
        saved_maxpoint_ = MaxPOINT;
        Run_Flags.Cry = 3;
    }
    void TearDown() override {
        MaxREFLX = saved_maxreflx_;
        MaxPOINT = saved_maxpoint_;
        NREFL = {};
        Intensity_Summaries = {};
        Magnetic_Domain_Sets = {};
        Magnetic_Setup_Done = {};
        for (auto* a : {&FF, &CORR, &BK, &REFS}) *a = Dyn_Array<float>{};
        for (auto* a : {&IREFS, &ICOD, &IHKL}) *a = Dyn_Array<int>{};
        Rigid_Phase::TearDown();
    }

    void magnetic_phase(int jbt) {
        Phase_Record& ph = Phase_Records[0];
        ph.Jbt = jbt;
        odx::Define_Cell(Lengths, Angles, ph.Cell);
        ph.Pattern[0].Phase_Pattern_Cell = {Lengths[0], Lengths[1], Lengths[2], Angles[0], Angles[1], Angles[2]};
        ph.Pattern[0].Irf = 4;
        ph.Nsym = 2;
        ph.Cen = 1;
        ph.Operator_Table[0] = {1, {0.0f, 0.0f, 0.0f}};
        ph.Operator_Table[1] = {3, {0.0f, 0.5f, 0.0f}};   // -x, y+1/2, -z
        ph.MagMat = 1;
        ph.Magnetic_Matrix_Index[0][0] = 1;
        ph.Magnetic_Matrix_Index[0][1] = -3;
        ph.Symmetry_Factor = 1.0f;
        ph.Symmetry_Factor_Squared = 1;
        struct Site {
            const char* label;
            const char* type;
            odx::Vec3 x;
            std::array<float, 6> moment;   // Rx Ry Rz Ix Iy Iz, or Rm Rphi Rtheta Im Iphi Itheta
        };
        const Site sites[2] = {
            {"Mn1", "MMN3", {0.12f, 0.31f, 0.27f}, {3.8f, 40.0f, 70.0f, 0.0f, 0.0f, 0.0f}},
            {"Fe2", "MFE3", {0.61f, 0.07f, 0.83f}, {2.5f, 200.0f, 30.0f, 0.0f, 0.0f, 0.0f}},
        };
        const Site cart[2] = {
            {"Mn1", "MMN3", {0.12f, 0.31f, 0.27f}, {1.2f, -2.1f, 0.7f, 0.3f, 0.0f, -0.4f}},
            {"Fe2", "MFE3", {0.61f, 0.07f, 0.83f}, {-0.6f, 1.4f, 1.9f, 0.0f, 0.5f, 0.2f}},
        };
        for (int k = 1; k <= 2; ++k) {
            const Site& s = jbt < 0 ? sites[k - 1] : cart[k - 1];
            add_atom(k, s.label, s.type, 0.4f + 0.1f * k);
            for (int c = 0; c < 3; ++c) par(k, 1 + c) = s.x[c];
            for (int c = 0; c < 6; ++c) par(k, 6 + c) = s.moment[static_cast<std::size_t>(c)];
            atom(k).N_t = 1;
            atom(k).Mag[0] = 1;
        }
        Set_Scattering_Factors(1, 1, 2, 0, 1, 1);
        reflections();
    }

    void reflections() {
        const odx::Cell_Type& cell = Phase_Records[0].Cell;
        std::vector<std::array<int, 3>> hkl;
        for (int h = 0; h <= 3; ++h)
            for (int k = -3; k <= 3; ++k)
                for (int l = -3; l <= 3; ++l)
                    if (!(h == 0 && (k < 0 || (k == 0 && l <= 0)))) hkl.push_back({h, k, l});
        nref_ = static_cast<int>(hkl.size());
        MaxREFLX = nref_;
        MaxPOINT = 4 * nref_;
        for (auto* a : {&ASFA, &BSFA, &FHASEN, &FOBS, &SIGM, &FF, &CORR}) allocate(*a, nref_);
        for (auto* a : {&IREFS, &ICOD, &IHKL}) allocate(*a, nref_);
        allocate(REFS, nref_, 6, 1);
        allocate(BK, MaxPOINT);
        NREFL[0][0] = nref_;
        for (int t = 0; t < nref_; ++t) {
            const int r = nref_ - t;
            const auto& v = hkl[static_cast<std::size_t>(t)];
            IREFS(r - 1, 0) = Pack_Reflection_Code(v[0], v[1], v[2], 0, 1);
            ICOD(r - 1, 0) = 1;
            float q = 0.0f;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) q += static_cast<float>(v[i] * v[j]) * cell.GR[i][j];
            REFS(r - 1, 3, 0) = std::sqrt(q) / 2.0f;
            CORR(r - 1, 0) = 1.0f;
            FOBS(r - 1, 0) = 1.0f;
            SIGM(r - 1, 0) = 0.1f;
        }
        for (int m = 0; m < 6; ++m) slot(6 + m) = metric(m);
        slot(1) = 1.0f;
    }
    static float metric(int m) {
        const auto& g = Phase_Records[0].Cell.GR;
        const float v[6] = {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
        return v[m];
    }
    static odx::Vec3 vector_of(int r) {
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r - 1, 0));
        return {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    }
    static float s2_of(int r) { return REFS(r - 1, 3, 0) * REFS(r - 1, 3, 0); }
    static std::array<float, 6> metric_array() {
        std::array<float, 6> m{};
        for (int i = 0; i < 6; ++i) m[static_cast<std::size_t>(i)] = metric(i);
        return m;
    }
    // |F|^2 of the refinement kernel (derivatives off in a search run) for row r.
    static float refinement_value(int r, bool mirror = false) {
        Magnetic_Setup_Done[0] = 0;
        float v = 0.0f;
        Magnetic_SF_Deriv(1, r, 1, 2, 2, 0, 1, vector_of(r), s2_of(r), v, mirror);
        return v;
    }
    void search_costs() {
        ASSERT_TRUE(Precompute_Atom_Reflection_Terms(1, 1, 0, nref_, 1, metric_array()));
        float cost = 0.0f;
        Annealing_Cost(1, 1, 0, nref_, 1, 1.0f, cost);
    }
    int nref_ = 0;
    int saved_maxreflx_ = 0, saved_maxpoint_ = 0;
};

TEST_F(Magnetic_Search, CostKernelGivesTheRefinementMagneticIntensity) {
    for (const int jbt : {1, -1}) {
        SCOPED_TRACE(jbt);
        Reset_Atom_Records();
        Phase_Records[0].Nat = 0;
        magnetic_phase(jbt);
        search_costs();
        std::vector<float> reference(static_cast<std::size_t>(nref_));
        for (int r = 1; r <= nref_; ++r) reference[static_cast<std::size_t>(r - 1)] = refinement_value(r);
        int strong = 0;
        for (int r = 1; r <= nref_; ++r) {
            const float ref = reference[static_cast<std::size_t>(r - 1)];
            EXPECT_NEAR(FF(r - 1, 0), ref, 1e-5f * std::max(ref, 1e-3f)) << r;
            EXPECT_EQ(BK(MaxPOINT - MaxREFLX + r - 1, 0), FF(r - 1, 0)) << r;
            if (ref > 0.01f) ++strong;
        }
        EXPECT_GT(strong, nref_ / 3);
    }
}

// The same magnetic kernels with the form factors of the table and evaluated in place.
TEST_F(Magnetic_Search, MagneticKernelsGiveTheSameIntensityWithAndWithoutTheTable) {
    magnetic_phase(-1);
    Phase_Records[0].N_Bas = 1;
    BASR[0][0][0] = {0.0f, 1.0f, 0.0f};
    BASR[0][1][0] = {0.0f, -1.0f, 0.0f};
    ASSERT_TRUE(Precompute_Atom_Reflection_Terms(1, 1, 0, nref_, 1, metric_array()));
    int nonzero = 0;
    for (const bool basis : {false, true}) {
        const auto K = basis ? &Magnetic_SF_Basis : &Magnetic_SF;
        for (int r = 1; r <= nref_; ++r) {
            Magnetic_SF_Options direct;
            direct.From_Table = false;
            float with_table = 0.0f, without = 0.0f;
            Magnetic_Setup_Done[0] = 0;
            K(1, nref_, r, 1, 2, 2, 0, 1, vector_of(r), s2_of(r), with_table, {});
            Magnetic_Setup_Done[0] = 0;
            K(1, r, r, 1, 2, 2, 0, 1, vector_of(r), s2_of(r), without, direct);
            // The table takes s^2 from the metric of the phase, the call from the row.
            EXPECT_NEAR(with_table, without, 5e-6f * std::max(without, 1e-2f)) << basis << " " << r;
            if (with_table > 1e-3f) ++nonzero;
        }
    }
    EXPECT_GT(nonzero, nref_);
    BASR = {};
}

// A domain rotation T in mode N turns the moments first: the domain's intensity is
// that of the structure with moments T R. The chirality partner is the mirror image.
TEST_F(Magnetic_Search, DomainsAndChiralityPartnersSumTheTurnedStructures) {
    magnetic_phase(1);
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d.Domain_Count = 2;
    d.Two_Populations = true;
    d.Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    d.Rotation[1] = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    d.Population[0] = {0.4f, 0.1f};
    d.Population[1] = {0.2f, 0.3f};
    Phase_Records[0].Domain_Set_Number = 1;
    search_costs();
    std::vector<float> expected(static_cast<std::size_t>(nref_), 0.0f);
    for (int n = 0; n < 2; ++n) {
        const auto R = d.Rotation[static_cast<std::size_t>(n)];
        const auto saved = Atom_Records;
        for (int k = 1; k <= 2; ++k)
            for (const int base : {6, 9}) {
                const odx::Vec3 m{par(k, base), par(k, base + 1), par(k, base + 2)};
                for (int i = 0; i < 3; ++i)
                    par(k, base + i) = static_cast<float>(R[i][0]) * m[0] + static_cast<float>(R[i][1]) * m[1] +
                                       static_cast<float>(R[i][2]) * m[2];
            }
        for (int r = 1; r <= nref_; ++r)
            expected[static_cast<std::size_t>(r - 1)] +=
                d.Population[static_cast<std::size_t>(n)][0] * refinement_value(r) +
                d.Population[static_cast<std::size_t>(n)][1] * refinement_value(r, true);
        Atom_Records = saved;
    }
    for (int r = 1; r <= nref_; ++r) {
        const float e = expected[static_cast<std::size_t>(r - 1)];
        EXPECT_NEAR(FF(r - 1, 0), e, 1e-5f * std::max(e, 1e-3f)) << r;
    }
}

// Domains with translations (MAGDOMT): positions T x + t and moments T R.
TEST_F(Magnetic_Search, TranslatedDomainsMoveTheAtomsAndTurnTheMoments) {
    magnetic_phase(1);
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d.Domain_Count = 1;
    d.MAGDOMT = true;
    d.Rotation[0] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    d.Translation[0] = {0.5f, 0.0f, 0.25f};
    d.Population[0] = {0.6f, 0.0f};
    Phase_Records[0].Domain_Set_Number = 1;
    search_costs();
    const auto& T = d.Rotation[0];
    const auto turn = [&](const odx::Vec3& v) {
        odx::Vec3 o{};
        for (int i = 0; i < 3; ++i)
            o[i] = static_cast<float>(T[i][0]) * v[0] + static_cast<float>(T[i][1]) * v[1] + static_cast<float>(T[i][2]) * v[2];
        return o;
    };
    for (int k = 1; k <= 2; ++k) {
        const odx::Vec3 x = turn({par(k, 1), par(k, 2), par(k, 3)});
        for (int i = 0; i < 3; ++i) par(k, 1 + i) = x[i] + d.Translation[0][i];
        for (const int base : {6, 9}) {
            const odx::Vec3 m = turn({par(k, base), par(k, base + 1), par(k, base + 2)});
            for (int i = 0; i < 3; ++i) par(k, base + i) = m[i];
        }
    }
    for (int r = 1; r <= nref_; ++r) {
        const float e = 0.6f * refinement_value(r);
        EXPECT_NEAR(FF(r - 1, 0), e, 1e-5f * std::max(e, 1e-3f)) << r;
    }
}

// The option flag of the set (mode T) turns the indices: Q = H T.
TEST_F(Magnetic_Search, TwinDomainsTurnTheIndices) {
    magnetic_phase(-1);
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d.Domain_Count = 1;
    d.Twin = true;
    d.Rotation[0] = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    d.Population[0] = {0.75f, 0.0f};
    Phase_Records[0].Domain_Set_Number = 1;
    search_costs();
    const auto& T = d.Rotation[0];
    for (int r = 1; r <= nref_; ++r) {
        const odx::Vec3 H = vector_of(r);
        odx::Vec3 Q{};
        for (int j = 0; j < 3; ++j) Q[j] = H[0] * static_cast<float>(T[0][j]) + H[1] * static_cast<float>(T[1][j]) +
                                           H[2] * static_cast<float>(T[2][j]);
        Magnetic_Setup_Done[0] = 0;
        float v = 0.0f;
        Magnetic_SF_Deriv(1, r, 1, 2, 2, 0, 1, Q, s2_of(r), v);
        EXPECT_NEAR(FF(r - 1, 0), 0.75f * v, 1e-5f * std::max(v, 1e-3f)) << r;
    }
}

TEST_F(Magnetic_Search, ChiralityMixingWithoutDomainsWeighsThePartner) {
    magnetic_phase(1);
    Phase_Records[0].Chiral_Flag = true;
    struct Case {
        float x;
    };
    for (const Case c : {Case{0.0f}, Case{1.0f}, Case{0.3f}}) {
        SCOPED_TRACE(c.x);
        slot(Slot_Chir_Frac) = c.x;
        search_costs();
        for (int r = 1; r <= nref_; ++r) {
            const float e = (1.0f - c.x) * refinement_value(r) + c.x * refinement_value(r, true);
            EXPECT_NEAR(FF(r - 1, 0), e, 1e-5f * std::max(e, 1e-3f)) << r;
        }
    }
}

// The table holds the factors the refinement evaluates per call: the nuclear path with
// and without it gives the same |F|^2 (neutrons; X-rays with f'': integrated intensities
// take |F(h)|^2 of the reflection itself in both paths, so Friedel mates differ).
TEST_F(Magnetic_Search, NuclearIntensityFromTheTableEqualsTheDirectOne) {
    struct Case {
        int radiation;
        bool dispersion;
        int betas_nt;   // N_t of the atom with betas (and a Biso of its own)
    };
    for (const Case c : {Case{1, false, 2}, Case{0, false, 2}, Case{0, true, 2}, Case{0, false, 3}}) {
        SCOPED_TRACE(c.radiation * 100 + c.dispersion * 10 + c.betas_nt);
        Reset_Atom_Records();
        Reset_Species_Tables();
        Phase_Records[0].Nat = 0;
        magnetic_phase(1);
        Phase_Records[0].Jbt = 0;
        atom(1).Typ = "MN";
        atom(2).Typ = "FE";
        for (int k = 1; k <= 2; ++k) atom(k).N_t = 0;
        atom(2).N_t = c.betas_nt;
        for (int b = 13; b <= 18; ++b) par(2, b) = b <= 15 ? 0.004f : 0.001f;
        par(2, 4) = 0.7f;
        Set_Scattering_Factors(1, 1, 2, 0, 3, c.radiation);
        if (!c.dispersion)
            for (auto& sp : Chemical_Species_Tables[0].Species) sp.Dfpp = 0.0f;
        ASSERT_TRUE(Precompute_Atom_Reflection_Terms(1, 1, 0, nref_, 1, metric_array()));
        std::vector<float> direct(static_cast<std::size_t>(nref_)), from_table(direct.size());
        int friedel_pairs_differ = 0;
        for (int r = 1; r <= nref_; ++r) {
            const odx::Vec3 h = vector_of(r);
            Nuclear_SF_Deriv(1, r, 1, 2, 2, 0, 1, h, s2_of(r), direct[static_cast<std::size_t>(r - 1)]);
            float& t = from_table[static_cast<std::size_t>(r - 1)];
            Nuclear_SF(1, nref_, r, 1, 2, 2, 0, 1, h, s2_of(r), t);
            if (c.dispersion) {
                float mate = 0.0f;
                Nuclear_SF_Deriv(1, r, 1, 2, 2, 0, 1, {-h[0], -h[1], -h[2]}, s2_of(r), mate);
                if (std::fabs(mate - t) > 1e-3f * t) ++friedel_pairs_differ;
            }
        }
        // Weak reflections are differences of large terms: their rounding follows the strongest.
        const float strongest = *std::max_element(direct.begin(), direct.end());
        for (std::size_t r = 0; r < direct.size(); ++r)
            EXPECT_NEAR(from_table[r], direct[r], 1e-5f * std::max(direct[r], 1e-2f * strongest)) << r + 1;
        if (c.dispersion) {
            EXPECT_GT(friedel_pairs_differ, nref_ / 4);
        }
    }
}

// The betas damp every atom that holds them, whatever its type: a plain (0), magnetic (1)
// or form-factor (4) atom with betas scatters as the same atom read with betas (2).
TEST_F(Magnetic_Search, BetasDampTheTableIntensityWhateverTheAtomType) {
    const auto intensities = [&](int nt, bool dispersion, float beta) {
        Reset_Atom_Records();
        Reset_Species_Tables();
        Phase_Records[0].Nat = 0;
        magnetic_phase(1);
        Phase_Records[0].Jbt = 0;
        atom(1).Typ = "MN";
        atom(2).Typ = "FE";
        for (int k = 1; k <= 2; ++k) atom(k).N_t = 0;
        atom(2).N_t = nt;
        for (int b = 13; b <= 18; ++b) par(2, b) = b <= 15 ? 4.0f * beta : beta;
        par(2, 4) = 0.7f;
        Set_Scattering_Factors(1, 1, 2, 0, 3, dispersion ? 0 : 1);
        EXPECT_TRUE(Precompute_Atom_Reflection_Terms(1, 1, 0, nref_, 1, metric_array()));
        std::vector<float> f2(static_cast<std::size_t>(nref_));
        for (int r = 1; r <= nref_; ++r)
            Nuclear_SF(1, nref_, r, 1, 2, 2, 0, 1, vector_of(r), s2_of(r), f2[static_cast<std::size_t>(r - 1)]);
        return f2;
    };
    for (const bool dispersion : {false, true}) {
        const std::vector<float> read_with_betas = intensities(2, dispersion, 0.001f);
        const std::vector<float> no_betas = intensities(2, dispersion, 0.0f);
        int damped = 0;
        for (std::size_t r = 0; r < no_betas.size(); ++r) damped += read_with_betas[r] < 0.99f * no_betas[r];
        ASSERT_GT(damped, nref_ / 4);
        for (const int nt : {0, 1, 4}) {
            SCOPED_TRACE(nt * 10 + dispersion);
            const std::vector<float> f2 = intensities(nt, dispersion, 0.001f);
            for (std::size_t r = 0; r < f2.size(); ++r) EXPECT_FLOAT_EQ(f2[r], read_with_betas[r]) << r + 1;
        }
    }
}

// A file of |ipow| 2 (ready-made corrections) takes the Friedel average of |F|^2 from the
// table, whatever the run's own ipow; a simulation run takes the run's.
TEST_F(Magnetic_Search, TableIntensityOfAFileWithReadyCorrectionsIsTheFriedelAverage) {
    Reset_Atom_Records();
    Reset_Species_Tables();
    Phase_Records[0].Nat = 0;
    magnetic_phase(1);
    Phase_Records[0].Jbt = 0;
    atom(1).Typ = "MN";
    atom(2).Typ = "FE";
    for (int k = 1; k <= 2; ++k) atom(k).N_t = 0;
    Set_Scattering_Factors(1, 1, 2, 0, 3, 0);
    ASSERT_TRUE(Precompute_Atom_Reflection_Terms(1, 1, 0, nref_, 1, metric_array()));
    struct Case {
        int cry, run_ipow, file_ipow;
        bool exact;
    };
    int differ = 0;
    for (const Case c : {Case{0, 0, 0, true}, Case{0, 0, 2, false}, Case{0, 2, 0, true}, Case{4, 2, 0, false}}) {
        SCOPED_TRACE(c.cry * 100 + c.run_ipow * 10 + c.file_ipow);
        Run_Flags.Cry = c.cry;
        Phase_Records[0].Pattern[0].ipow = c.run_ipow;
        Intensity_Summaries[0][0].Ipow = c.file_ipow;
        for (int r = 1; r <= nref_; ++r) {
            const odx::Vec3 h = vector_of(r);
            float t = 0.0f, own = 0.0f, mate = 0.0f;
            Nuclear_SF(1, nref_, r, 1, 2, 2, 0, 1, h, s2_of(r), t);
            Run_Flags.Cry = 0;
            Phase_Records[0].Pattern[0].ipow = 0;
            Intensity_Summaries[0][0].Ipow = 0;
            Nuclear_SF(1, nref_, r, 1, 2, 2, 0, 1, h, s2_of(r), own);
            Nuclear_SF(1, nref_, r, 1, 2, 2, 0, 1, {-h[0], -h[1], -h[2]}, s2_of(r), mate);
            Run_Flags.Cry = c.cry;
            Phase_Records[0].Pattern[0].ipow = c.run_ipow;
            Intensity_Summaries[0][0].Ipow = c.file_ipow;
            const float want = c.exact ? own : 0.5f * (own + mate);
            EXPECT_NEAR(t, want, 1e-4f * std::max(want, 1.0f)) << r;
            if (std::fabs(own - mate) > 1e-3f * own) ++differ;
        }
    }
    EXPECT_GT(differ, 0);  // the structure has Friedel mates that differ
    Run_Flags.Cry = 0;
    Phase_Records[0].Pattern[0].ipow = 0;
}

// The Monte Carlo search scores magnetic phases with the same intensities, its form
// factors evaluated in place; the restored best configuration leaves them in FF and BK.
TEST_F(Magnetic_Search, MonteCarloScoresMagneticPhasesWithTheRefinementIntensity) {
    for (const bool chiral : {false, true}) {
        SCOPED_TRACE(chiral);
        Reset_Atom_Records();
        Reset_Parameter_Numbers();
        Phase_Records[0].Nat = 0;
        magnetic_phase(-1);
        Phase_Records[0].Chiral_Flag = chiral;
        slot(Slot_Chir_Frac) = 0.35f;
        double total = 0.0;
        for (int r = 1; r <= nref_; ++r) {
            const float ref = refinement_value(r);
            const float mirror = refinement_value(r, true);
            FOBS(r - 1, 0) = chiral ? 0.65f * ref + 0.35f * mirror : ref;
            SIGM(r - 1, 0) = 0.01f;
            total += FOBS(r - 1, 0);
        }
        Intensity_Summaries[0][0].SumF2 = total;
        // The azimuth of the first moment is drawn in 0..360 degrees.
        const int np = 4;
        for (auto* a : {&VLIM1, &VLIM2, &DVX, &VX, &VALX, &SVALX, &SHF}) allocate_vector(*a, np);
        for (auto* a : {&ILI, &NUMPAR, &JPOUT, &IANA}) allocate_vector(*a, np);
        allocate_vector(NAMPAR, np);
        code(1, 7, 1);
        ILI[0] = 1;
        NUMPAR[0] = 1;
        VLIM2[0] = 360.0f;
        NAMPAR[0] = "Rphi_Mn1";
        Run_Flags.Nre = 1;
        Run_Flags.Refined_Parameter_Count = 1;
        Run_Flags.Cry = 2;
        Run_Flags.Nconfg = 300;
        Run_Flags.Nsolu = 3;
        Run_Flags.Num_Ref = 0;
        Run_Flags.Seed_Random.fill(5);
        CODFIL[0] = "mag";
        Monte_Carlo_Search(1);
        EXPECT_LE(SOLCOST[0], SOLCOST[1]);
        EXPECT_LT(SOLCOST[0], 20.0f) << Solution_Value(1, 1) << " " << Solution_Value(1, 2);
        float phi = 0.0f;
        ASSERT_TRUE(Master_Value(1, 1, 1, phi));
        EXPECT_FLOAT_EQ(phi, Solution_Value(1, 1));
        for (int r = 1; r <= nref_; ++r) {
            const float e = chiral ? 0.65f * refinement_value(r) + 0.35f * refinement_value(r, true) : refinement_value(r);
            EXPECT_NEAR(FF(r - 1, 0), e, 1e-5f * std::max(e, 1e-3f)) << r;
            EXPECT_EQ(BK(MaxPOINT - MaxREFLX + r - 1, 0), FF(r - 1, 0)) << r;
        }
        CODFIL[0].clear();
    }
}

// A helical phase (Hel 2) is scored by the helix kernel, taken once also for a vector
// not equivalent to its opposite; its satellites keep that intensity in FF and BK.
TEST_F(Magnetic_Search, MonteCarloScoresHelicalPhasesWithTheHelixKernel) {
    for (const int jbt : {1, 10}) {
        SCOPED_TRACE(jbt);
        Reset_Atom_Records();
        Reset_Parameter_Numbers();
        Phase_Records[0].Nat = 0;
        magnetic_phase(jbt);
        Phase_Record& ph = Phase_Records[0];
        ph.Hel = 2;
        ph.Chiral_Flag = true;
        slot(Slot_Chir_Frac) = 0.35f;
        if (jbt == 10) {   // a centre that reverses time: helices still take the NSYM operators only
            ph.Cen = 2;
            ph.Time_Reversal_Symbols[2] = -1;
        }
        ph.Nvk = 1;
        ph.Propagation_Vectors.assign(1, Propagation_Vector{{0.31f, 0.0f, 0.12f}, {}});
        const float helix[2][5] = {{2.5f, 1.8f, 20.0f, 35.0f, 60.0f}, {3.0f, 3.0f, -40.0f, 110.0f, 25.0f}};
        for (int k = 1; k <= 2; ++k) {
            for (int c = 0; c < 5; ++c) par(k, 6 + c) = helix[k - 1][c];
            par(k, 11) = 0.0f;
        }
        auto satellite = [](int r) {
            odx::Vec3 h = vector_of(r);
            h[0] += 0.31f;
            h[2] += 0.12f;
            return h;
        };
        for (int r = 1; r <= nref_; ++r) {
            IHKL(r - 1, 0) = 1;
            const odx::Vec3 h = satellite(r);
            float q = 0.0f;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) q += h[i] * h[j] * ph.Cell.GR[i][j];
            REFS(r - 1, 3, 0) = std::sqrt(q) / 2.0f;
            SIGM(r - 1, 0) = 0.01f;
        }
        const int np = 4;
        for (auto* a : {&VLIM1, &VLIM2, &DVX, &VX, &VALX, &SVALX, &SHF}) allocate_vector(*a, np);
        for (auto* a : {&ILI, &NUMPAR, &JPOUT, &IANA}) allocate_vector(*a, np);
        allocate_vector(NAMPAR, np);
        code(1, 8, 1);   // Chi of the first helix, drawn in 0..360 degrees
        ILI[0] = 1;
        NUMPAR[0] = 1;
        VLIM2[0] = 360.0f;
        NAMPAR[0] = "Chi_Mn1";
        Run_Flags.Nre = 1;
        Run_Flags.Refined_Parameter_Count = 1;
        Run_Flags.Cry = 2;
        Run_Flags.Nconfg = 20;
        Run_Flags.Nsolu = 2;
        Run_Flags.Num_Ref = 0;
        Run_Flags.Seed_Random.fill(7);
        CODFIL[0] = "hel";
        Monte_Carlo_Search(1);
        int strong = 0;
        for (int r = 1; r <= nref_; ++r) {
            Magnetic_Setup_Done[0] = 0;
            float e = 0.0f;
            Magnetic_SF_Hel_Deriv(1, r, 1, 2, 2, 0, ph.Cen, satellite(r), s2_of(r), e);
            EXPECT_NEAR(FF(r - 1, 0), e, 1e-5f * std::max(e, 1e-3f)) << r;
            EXPECT_EQ(BK(MaxPOINT - MaxREFLX + r - 1, 0), FF(r - 1, 0)) << r;
            if (e > 0.01f) ++strong;
        }
        EXPECT_GT(strong, nref_ / 3);
        ph.Hel = 0;
        ph.Nvk = 0;
        ph.Cen = 1;
        ph.Time_Reversal_Symbols[2] = 1;
        ph.Propagation_Vectors.clear();
        CODFIL[0].clear();
    }
}

// Two basis functions, the second imaginary: a helix-like moment that two real
// coefficients cannot give. The annealing moves C1 and draws the switch of function 2.
TEST_F(Magnetic_Search, AnnealingFindsTheImaginarySwitchOfABasisFunction) {
    magnetic_phase(1);
    Phase_Record& ph = Phase_Records[0];
    ph.Isy = -2;
    ph.N_Bas = 2;
    for (int g = 0; g < 2; ++g) {
        BASR[0][static_cast<std::size_t>(g)][0] = {g == 0 ? 1.0f : -1.0f, 0.0f, 0.0f};
        BASR[0][static_cast<std::size_t>(g)][1] = {0.0f, 0.0f, 1.0f};
    }
    for (int k = 1; k <= 2; ++k) {
        par(k, 6) = 2.0f;   // C1
        par(k, 7) = 1.5f;   // C2
    }
    const auto intensities = [&](std::array<int, NBASIS> kinds) {
        ph.Ci_Kind = kinds;
        std::vector<float> v(static_cast<std::size_t>(nref_));
        Magnetic_SF_Options o;
        o.From_Table = false;
        for (int r = 1; r <= nref_; ++r)
            Magnetic_SF_Basis(1, r, r, 1, 2, 2, 0, 1, vector_of(r), s2_of(r), v[static_cast<std::size_t>(r - 1)], o);
        return v;
    };
    const std::vector<float> real = intensities({0, 0}), helix = intensities({0, 1});
    double total = 0.0, differ = 0.0;
    for (int r = 1; r <= nref_; ++r) {
        FOBS(r - 1, 0) = helix[static_cast<std::size_t>(r - 1)];
        SIGM(r - 1, 0) = 0.01f;
        total += FOBS(r - 1, 0);
        differ += std::fabs(helix[static_cast<std::size_t>(r - 1)] - real[static_cast<std::size_t>(r - 1)]);
    }
    ASSERT_GT(differ, 0.2 * total);
    Intensity_Summaries[0][0].SumF2 = total;
    Intensity_Summaries[0][0].Nobserv = nref_;
    ph.Ci_Kind = {0, 0};
    const int np = 4;
    for (auto* a : {&VLIM1, &VLIM2, &DVX, &VX, &VALX, &SVALX, &SHF}) allocate_vector(*a, np);
    for (auto* a : {&ILI, &NUMPAR, &JPOUT, &IANA}) allocate_vector(*a, np);
    allocate_vector(NAMPAR, np);
    code(1, 6, 1);
    code(2, 6, 1);
    ILI[0] = 1;
    NUMPAR[0] = 1;
    VLIM2[0] = 4.0f;
    NAMPAR[0] = "C1_Mn1";
    Run_Flags.Nre = 1;
    Run_Flags.Refined_Parameter_Count = 1;
    Run_Flags.Var_Real_Imag = 1;
    Run_Flags.Real_Imag_Coefficients[0] = 2;
    Run_Flags.T_ini = 5.0f;
    Run_Flags.Anneal = 0.9f;
    Run_Flags.Accept = 0.001f;
    Run_Flags.NumTemps = 40;
    Run_Flags.NumThCyc = 1;
    Run_Flags.Nconfg = 12;
    Run_Flags.InitConf = 0;
    Run_Flags.Seed_Random.fill(11);
    Run_Flags.Nsolu = 2;
    CODFIL[0] = "basis";
    ph.Phase_Name = "Basis functions";
    Simulated_Annealing(1, 1);
    EXPECT_EQ(ph.Ci_Kind[1], 1);
    EXPECT_LT(SOLCOST[0], 0.5f);
    EXPECT_NEAR(par(1, 6), 2.0f, 0.02f);
    // The model left behind reproduces the cost of the best solution.
    float cost = 0.0f;
    Annealing_Cost(1, 1, 0, nref_, 1, static_cast<float>(total), cost);
    EXPECT_NEAR(cost, SOLCOST[0], 1e-3f);
    CODFIL[0].clear();
    Run_Flags.Var_Real_Imag = 0;
    BASR = {};
}

// A nuclear-and-magnetic phase (type 10) without propagation vectors: the fundamentals
// of its magnetic atoms carry a magnetic part in the search cost and in the Laue
// calculation as in the refinement; without magnetic atoms the search leaves the
// magnetic part of the rows alone.
TEST_F(Magnetic_Search, FundamentalsTakeAMagneticPartOnlyFromMagneticAtoms) {
    magnetic_phase(10);
    Phase_Record& ph = Phase_Records[0];
    search_costs();
    int magnetic = 0;
    for (int r = 1; r <= nref_; ++r) {
        const float cost_ff = FF(r - 1, 0);
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r - 1, 0));
        const std::array<int, 3> hkl{c.h, c.k, c.l};
        Magnetic_Setup_Done[0] = 0;
        float reference = 0.0f;
        SX_Phase_Intensity(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hkl, vector_of(r), s2_of(r), reference);
        if (BK(MaxPOINT - MaxREFLX + r - 1, 0) > 1e-3f * std::max(reference, 1.0f)) ++magnetic;
        EXPECT_NEAR(cost_ff, reference, 1e-4f * std::max(reference, 1e-2f)) << r;
        Magnetic_Setup_Done[0] = 0;
        float laue = 0.0f;
        Laue_SF_Hub(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hkl, vector_of(r), s2_of(r), 0, laue);
        EXPECT_NEAR(laue, reference, 1e-4f * std::max(reference, 1e-2f)) << r;
    }
    EXPECT_GT(magnetic, nref_ / 4);

    for (int k = 1; k <= 2; ++k) atom(k).N_t = 0;   // the same atoms without moments
    for (int r = 1; r <= nref_; ++r) BK(MaxPOINT - MaxREFLX + r - 1, 0) = 7.0f;
    search_costs();
    for (int r = 1; r <= nref_; ++r) EXPECT_EQ(BK(MaxPOINT - MaxREFLX + r - 1, 0), 7.0f) << r;
}

// A centre of symmetry that reverses the moments (P-1'): the kernel without derivatives
// sums the operators combined with the centre too, as the refinement kernel does, and
// both give a quarter of the full-cell intensity of the same atoms written with the
// centre as an ordinary operator whose matrix reverses the moment.
TEST_F(Magnetic_Search, CentreReversingTheMomentsIsSummedWithItsOperators) {
    magnetic_phase(10);
    Phase_Record& ph = Phase_Records[0];
    ph.Nsym = 1;
    ph.Cen = 2;
    ph.Operator_Table[0] = {1, {0.0f, 0.0f, 0.0f}};
    ph.Operator_Table[1] = {-1, {0.0f, 0.0f, 0.0f}};   // -x, -y, -z
    ph.Magnetic_Matrix_Index[0][0] = 1;
    ph.Magnetic_Matrix_Index[0][1] = -1;
    ph.Time_Reversal_Symbols[0] = 1;
    ph.Time_Reversal_Symbols[1] = -1;
    Magnetic_SF_Options direct;
    direct.From_Table = false;
    std::vector<float> anti(static_cast<std::size_t>(nref_)), deriv(anti.size());
    for (int r = 1; r <= nref_; ++r) {
        Magnetic_Setup_Done[0] = 0;
        Magnetic_SF(1, r, r, 1, 1, 2, 0, 2, vector_of(r), s2_of(r), anti[static_cast<std::size_t>(r - 1)], direct);
        Magnetic_Setup_Done[0] = 0;
        Magnetic_SF_Deriv(1, r, 1, 1, 2, 0, 2, vector_of(r), s2_of(r), deriv[static_cast<std::size_t>(r - 1)]);
    }
    ph.Jbt = 1;
    ph.Nsym = 2;
    ph.Cen = 1;
    int strong = 0;
    for (int r = 1; r <= nref_; ++r) {
        Magnetic_Setup_Done[0] = 0;
        float full = 0.0f;
        Magnetic_SF_Deriv(1, r, 1, 2, 2, 0, 1, vector_of(r), s2_of(r), full);
        const float a = anti[static_cast<std::size_t>(r - 1)];
        EXPECT_NEAR(a, deriv[static_cast<std::size_t>(r - 1)], 1e-5f * std::max(a, 1e-2f)) << r;
        EXPECT_NEAR(a, full / 4.0f, 1e-5f * std::max(a, 1e-2f)) << r;
        if (a > 0.01f) ++strong;
    }
    EXPECT_GT(strong, nref_ / 3);
}

// A frame of the magnetic structure: the atom brought into the cell (its phase gains
// k.T), one record per distinct image under the operators and the added inversion,
// whose moment codes repeat those of the operators.
TEST_F(Magnetic_Search, MagneticFrameListsEveryImageWithItsMomentAndPhase) {
    magnetic_phase(1);
    Phase_Record& ph = Phase_Records[0];
    ph.Nat = 1;
    ph.Cen = 2;
    ph.Nvk = 1;
    ph.Propagation_Vectors.assign(1, Propagation_Vector{{0.5f, 0.0f, 0.0f}, {}});
    ph.Operator_Texts[0] = "x,y,z";
    ph.Operator_Texts[1] = "-x,y+1/2,-z";
    atom(1).Atom = "Fe1";
    atom(1).Typ = "MFE3";
    for (const auto& [c, value] : std::vector<std::pair<int, float>>{
             {1, -0.25f}, {2, 0.3f}, {3, 0.1f}, {6, 1.5f}, {7, -2.0f}, {8, 0.5f}, {9, 0.0f}, {10, 0.0f}, {11, 0.0f}, {12, 0.1f}})
        par(1, c) = value;
    Reset_Annealing_Frames();
    ASSERT_TRUE(rt::open_write(97, "frames.snl").ok());
    Write_Annealing_Magnetic_Frame(1, 0, 97);
    Write_Annealing_Magnetic_Frame(1, 0, 97);
    rt::close(97);
    const std::string expected_first =
        "MULT   4  2\n"
        "SYMM x,y,z                                             \n"
        "SYMM -x,y+1/2,-z                                       \n"
        "     4\n"
        "ATOM Fe1         0.75000     0.30000     0.10000     MFE3\n"
        "Sk_j           1.50000    -2.00000     0.50000     0.00000     0.00000     0.00000  0.60000\n"
        "ATOM Fe1         0.25000     0.80000     0.90000     MFE3\n"
        "Sk_j           1.50000     2.00000     0.50000     0.00000     0.00000     0.00000  1.10000\n"
        "ATOM Fe1         0.25000     0.70000     0.90000     MFE3\n"
        "Sk_j           1.50000    -2.00000     0.50000     0.00000     0.00000     0.00000  1.10000\n"
        "ATOM Fe1         0.75000     0.20000     0.10000     MFE3\n"
        "Sk_j           1.50000     2.00000     0.50000     0.00000     0.00000     0.00000  0.60000\n";
    const std::string text = file_text("frames.snl");
    EXPECT_EQ(text.substr(0, expected_first.size()), expected_first);
    // The second frame has no operators of its own.
    EXPECT_EQ(text.substr(expected_first.size()), expected_first.substr(expected_first.find("     4\n")));
    EXPECT_EQ(ph.Magnetic_Matrix_Index[0][3], -3);
}

// The operators of a frame are the phase's own lines, in their order, each image taking
// the moment code of the line it came from; the space group built from those lines
// holds the same operators in another order (proper rotations first).
TEST_F(Magnetic_Search, MagneticFrameTurnsEachImageByTheCodeOfItsOperatorLine) {
    magnetic_phase(1);
    Phase_Record& ph = Phase_Records[0];
    ph.Nat = 1;
    ph.Nsym = 4;
    ph.Cen = 1;
    const char* texts[4] = {"x,y,z", "-x,-y,-z", "-x,y+1/2,-z+1/2", "x,-y+1/2,z+1/2"};
    ph.Operator_Table[0] = {1, {0.0f, 0.0f, 0.0f}};
    ph.Operator_Table[1] = {-1, {0.0f, 0.0f, 0.0f}};
    ph.Operator_Table[2] = {3, {0.0f, 0.5f, 0.5f}};
    ph.Operator_Table[3] = {-3, {0.0f, 0.5f, 0.5f}};
    const int codes[4] = {1, -1, 3, -3};
    for (int g = 0; g < 4; ++g) {
        ph.Operator_Texts[static_cast<std::size_t>(g)] = texts[g];
        ph.Magnetic_Matrix_Index[0][static_cast<std::size_t>(g)] = codes[g];
    }
    odx::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group, std::vector<std::string>(texts, texts + 4), 4, "FIX");
    ASSERT_EQ(ph.Space_Group.Multip, 4);
    ASSERT_NE(odx::ftext::trimmed(ph.Space_Group.SymopSymb[1]), "-x,-y,-z");
    atom(1).Atom = "Fe1";
    atom(1).Typ = "MFE3";
    for (const auto& [c, value] : std::vector<std::pair<int, float>>{
             {1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {6, 1.0f}, {7, 2.0f}, {8, 3.0f}, {9, 0.0f}, {10, 0.0f}, {11, 0.0f}, {12, 0.0f}})
        par(1, c) = value;
    Reset_Annealing_Frames();
    ASSERT_TRUE(rt::open_write(97, "frames.snl").ok());
    Write_Annealing_Magnetic_Frame(1, 0, 97);
    rt::close(97);
    const std::string expected =
        "MULT   4  4\n"
        "SYMM x,y,z                                             \n"
        "SYMM -x,-y,-z                                          \n"
        "SYMM -x,y+1/2,-z+1/2                                   \n"
        "SYMM x,-y+1/2,z+1/2                                    \n"
        "     4\n"
        "ATOM Fe1         0.10000     0.20000     0.30000     MFE3\n"
        "Sk_j           1.00000     2.00000     3.00000     0.00000     0.00000     0.00000  0.00000\n"
        "ATOM Fe1         0.90000     0.80000     0.70000     MFE3\n"
        "Sk_j          -1.00000    -2.00000    -3.00000     0.00000     0.00000     0.00000  0.00000\n"
        "ATOM Fe1         0.90000     0.70000     0.20000     MFE3\n"
        "Sk_j          -1.00000     2.00000    -3.00000     0.00000     0.00000     0.00000  0.00000\n"
        "ATOM Fe1         0.10000     0.30000     0.80000     MFE3\n"
        "Sk_j           1.00000    -2.00000     3.00000     0.00000     0.00000     0.00000  0.00000\n";
    EXPECT_EQ(file_text("frames.snl"), expected);
}

// Only Jbt = 5 replaces the operators by the identity: a cone of Jbt = -5 keeps them in
// its table, and its images still collapse onto the atom's own position.
TEST_F(Magnetic_Search, ConicalFrameKeepsTheOperatorsUnlessTheTypeIsFive) {
    for (const int jbt : {5, -5}) {
        SCOPED_TRACE(jbt);
        magnetic_phase(1);
        Phase_Record& ph = Phase_Records[0];
        ph.Jbt = jbt;
        ph.Nat = 1;
        ph.Cen = 1;
        ph.Nvk = 1;
        ph.Propagation_Vectors.assign(1, Propagation_Vector{{0.5f, 0.0f, 0.0f}, {}});
        atom(1).Atom = "Fe1";
        atom(1).Typ = "MFE3";
        for (const auto& [c, value] : std::vector<std::pair<int, float>>{{1, 0.25f}, {2, 0.3f}, {3, 0.1f}, {6, 1.5f}, {7, 30.0f}})
            par(1, c) = value;
        Reset_Annealing_Frames();
        ASSERT_TRUE(rt::open_write(97, "frames.snl").ok());
        Write_Annealing_Magnetic_Frame(1, 0, 97);
        rt::close(97);
        const std::string text = file_text("frames.snl");
        EXPECT_EQ(text.substr(0, 12), jbt == 5 ? "MULT   1  2\n" : "MULT   2  2\n");
        EXPECT_EQ(std::count(text.begin(), text.end(), 'A'), 1) << text;   // one ATOM record
    }
}

// A helix Mr u + i Mi v (frame turned by Chi, Phi, Theta) scatters as the moment with
// those real and imaginary parts on a satellite of a vector not equivalent to its
// opposite, where the refinement kernel also halves the amplitude; it is the helix
// kernel's value without derivatives.
TEST_F(Magnetic_Search, HelicesScatterAsTheirRealAndImaginaryMoments) {
    magnetic_phase(1);
    Phase_Record& ph = Phase_Records[0];
    ph.Nvk = 1;
    ph.Propagation_Vectors.assign(1, Propagation_Vector{{0.31f, 0.0f, 0.12f}, {}});
    for (int r = 1; r <= nref_; ++r) {
        IHKL(r - 1, 0) = 1;
        odx::Vec3 h = vector_of(r);
        h[0] += 0.31f;
        h[2] += 0.12f;
        float q = 0.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) q += h[i] * h[j] * ph.Cell.GR[i][j];
        REFS(r - 1, 3, 0) = std::sqrt(q) / 2.0f;
    }
    const float helix[2][5] = {{2.5f, 1.8f, 20.0f, 35.0f, 60.0f}, {3.0f, 3.0f, -40.0f, 110.0f, 25.0f}};
    std::array<odx::Vec3, 2> R{}, I{};
    constexpr double deg = 0.017453292519943295;
    for (int k = 1; k <= 2; ++k) {
        const float* x = helix[k - 1];
        const double c = x[2] * deg, f = x[3] * deg, t = x[4] * deg;
        const double u[3] = {std::cos(f) * std::cos(t) * std::cos(c) - std::sin(f) * std::sin(c),
                             std::sin(f) * std::cos(t) * std::cos(c) + std::cos(f) * std::sin(c), -std::sin(t) * std::cos(c)};
        const double v[3] = {-std::cos(f) * std::cos(t) * std::sin(c) - std::sin(f) * std::cos(c),
                             std::cos(f) * std::cos(c) - std::sin(f) * std::cos(t) * std::sin(c), std::sin(t) * std::sin(c)};
        for (int a = 0; a < 3; ++a) {
            double ru = 0, rv = 0;
            for (int b = 0; b < 3; ++b) {
                ru += ph.Cell.Orth_Cr_cel[a][b] * u[b];
                rv += ph.Cell.Orth_Cr_cel[a][b] * v[b];
            }
            R[static_cast<std::size_t>(k - 1)][a] = static_cast<float>(x[0] * Lengths[a] * ru);
            I[static_cast<std::size_t>(k - 1)][a] = static_cast<float>(x[1] * Lengths[a] * rv);
        }
        for (int c2 = 0; c2 < 5; ++c2) par(k, 6 + c2) = x[c2];
        par(k, 11) = 0.0f;
    }
    ph.Hel = 2;
    search_costs();
    const std::vector<float> searched(FF.data.begin(), FF.data.begin() + nref_);
    {
        // The helix kernel evaluates its own form factors: a spoilt magnetic column of
        // the table leaves the helix intensities as they were.
        std::fill(Atom_Reflection_Table.Magnetic.begin(), Atom_Reflection_Table.Magnetic.end(), 0.0f);
        float cost = 0.0f;
        Annealing_Cost(1, 1, 0, nref_, 1, 1.0f, cost);
        for (int r = 1; r <= nref_; ++r)
            EXPECT_EQ(FF.data[static_cast<std::size_t>(r - 1)], searched[static_cast<std::size_t>(r - 1)]) << r;
    }
    for (int r = 1; r <= nref_; ++r) {
        odx::Vec3 h = vector_of(r);
        h[0] += 0.31f;
        h[2] += 0.12f;
        Magnetic_Setup_Done[0] = 0;
        float e = 0.0f;
        Magnetic_SF_Hel_Deriv(1, r, 1, 2, 2, 0, 1, h, s2_of(r), e, false, -1, {}, false);
        EXPECT_NEAR(searched[static_cast<std::size_t>(r - 1)], e, 1e-4f * std::max(e, 1e-2f)) << "helix kernel " << r;
    }
    ph.Hel = 0;
    for (int k = 1; k <= 2; ++k)
        for (int a = 0; a < 3; ++a) {
            par(k, 6 + a) = R[static_cast<std::size_t>(k - 1)][a];
            par(k, 9 + a) = I[static_cast<std::size_t>(k - 1)][a];
        }
    int strong = 0;
    for (int r = 1; r <= nref_; ++r) {
        odx::Vec3 h = vector_of(r);
        h[0] += 0.31f;
        h[2] += 0.12f;
        Magnetic_Setup_Done[0] = 0;
        float e = 0.0f;
        Magnetic_SF_Deriv(1, r, 1, 2, 2, 0, 1, h, s2_of(r), e);
        EXPECT_NEAR(searched[static_cast<std::size_t>(r - 1)], e, 1e-4f * std::max(e, 1e-2f)) << r;
        if (e > 0.05f) ++strong;
    }
    EXPECT_GT(strong, nref_ / 3);
}

// Conical structures: the cost takes the cone kernel with each row's own propagation
// vector, so that satellites get the sine of the cone angle and the phase of the atom,
// fundamentals the cosine and the ferromagnetic orientation factor.
TEST_F(Magnetic_Search, ConesScatterWithEachRowsPropagationVector) {
    magnetic_phase(5);
    Phase_Record& ph = Phase_Records[0];
    ph.Nvk = 1;
    ph.Propagation_Vectors.assign(1, Propagation_Vector{{0.31f, 0.0f, 0.12f}, {}});
    for (int k = 1; k <= 2; ++k) {
        par(k, 6) = 2.0f + k;             // moment
        par(k, 7) = 25.0f + 20.0f * k;    // half-angle of the cone
        par(k, 8) = 0.15f * k;            // magnetic phase
    }
    par(1, 9) = 30.0f;   // cone axis
    par(1, 10) = 60.0f;
    for (int r = 1; r <= nref_; ++r) {
        if (r % 2 == 0) continue;
        IHKL(r - 1, 0) = 1;
        odx::Vec3 h = vector_of(r);
        h[0] += 0.31f;
        h[2] += 0.12f;
        float q = 0.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) q += h[i] * h[j] * ph.Cell.GR[i][j];
        REFS(r - 1, 3, 0) = std::sqrt(q) / 2.0f;
    }
    search_costs();
    int satellites_apart = 0;
    for (int r = 1; r <= nref_; ++r) {
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r - 1, 0));
        const int v = IHKL(r - 1, 0);
        odx::Vec3 h = vector_of(r);
        if (v == 1) {
            h[0] += 0.31f;
            h[2] += 0.12f;
        }
        float own = 0.0f, as_fundamental = 0.0f;
        Magnetic_Setup_Done[0] = 0;
        Magnetic_SF_Conical_Deriv(1, r, 1, 2, 2, 0, 1, {c.h, c.k, c.l}, h, s2_of(r), own, v);
        Magnetic_SF_Conical_Deriv(1, r, 1, 2, 2, 0, 1, {c.h, c.k, c.l}, h, s2_of(r), as_fundamental, 0);
        EXPECT_NEAR(FF(r - 1, 0), own, 1e-5f * std::max(own, 1e-3f)) << r;
        EXPECT_EQ(BK(MaxPOINT - MaxREFLX + r - 1, 0), FF(r - 1, 0)) << r;
        if (v == 1 && std::fabs(own - as_fundamental) > 0.05f * std::max(own, 1e-2f)) ++satellites_apart;
    }
    EXPECT_GT(satellites_apart, nref_ / 4);
}

// The structure of a mode phase for the viewer: displaced positions, the comment cut at
// the first instruction with its colour name turned into fractions, the instructions
// after the atoms.
TEST_F(Magnetic_Search, StructureFileOfAModePhaseHoldsDisplacedAtomsAndInstructions) {
    magnetic_phase(1);
    Phase_Record& ph = Phase_Records[0];
    ph.Jbt = 6;
    ph.Space_Group.SPG_Symb = "P 1 21 1";
    atom(1).Atom = "Ti1";
    atom(1).Typ = "TI";
    atom(1).Atom_Comment = "# COLOR deeppink CONN Ti1 O2 0.0 2.2 BOND Ti1 O2 0.0 2.1";
    atom(2).Atom = "O2";
    atom(2).Typ = "O";
    atom(2).Atom_Comment.clear();
    Polarisation_Vectors.assign(1, std::vector<Mode_Vector>{{1, "Ti1", "GM1", 0.5f, {0.0f, 0.0f, 0.2f}}});
    slot(Last_Fixed_Slot + 1) = 0.3f;
    ASSERT_TRUE(rt::open_write(30, "simann.kvs").ok());
    Write_Annealing_Structure(1, 30);
    rt::close(30);
    // The value text keeps its leading blank; only trailing blanks go.
    const auto v = [](float x) {
        std::string t = odx::Value_Sigma_String(x, 0.0f);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    const auto columns = [&](std::string head, float x, float y, float z) {
        head.resize(16, ' ');
        head += v(x);
        head.resize(28, ' ');
        head += v(y);
        head.resize(40, ' ');
        return head + v(z);
    };
    // An instruction is the text as read up to column 80: both end where the comment ends,
    // so both keep the blanks that fill the comment to 80 characters.
    const auto to80 = [&](const std::string& tail) { return tail + std::string(80 - atom(1).Atom_Comment.size(), ' '); };
    const std::string expected =
        "!Title: Current Structure output by Simulated Annealing\n"
        "SPACEG P 1 21 1            \n"
        "CELL      5.10000     6.20000     7.30000      90.000      98.000      90.000\n"
        "box -0.29 1.29  -0.31 1.31 -0.25 1.25\n" +
        columns("Atom Ti1    TI", 0.12f, 0.31f, 0.27f + 0.5f * 0.2f * 0.3f) + "   COLOR  1.00 0.08 0.57 1.00\n" +
        columns("Atom O2     O", 0.61f, 0.07f, 0.83f) + "  \n" +
        to80("BOND Ti1 O2 0.0 2.1") + "\n" + to80("CONN Ti1 O2 0.0 2.2 BOND Ti1 O2 0.0 2.1") + "\n";
    EXPECT_EQ(file_text("simann.kvs"), expected);
    Polarisation_Vectors.clear();
}

// A colour name is found with the blanks that fill its 9 characters, also when an
// instruction follows right after it; the name is tried from the last colour down.
TEST_F(Magnetic_Search, ColourNameOfTheCommentBecomesItsFractionsBeforeACut) {
    struct Case { const char* comment; const char* tail; };
    const Case cases[] = {
        {"# COLOR red BOND Ti1 O2 0.0 2.1", "  COLOR  1.00 0.00 0.00 1.00"},
        {"# color Blue CONN Ti1 O2 0.0 2.2", "  color  0.00 0.00 1.00 1.00"},
        {"# COLOR seagreen POLY Ti1 O 6", "  COLOR  0.18 0.54 0.34 1.00"},
        {"# COLOR green", "  COLOR  0.00 1.00 0.00 1.00"},
        {"# COLOR redBOND Ti1 O2 0.0 2.1", "  COLOR  1.00 0.00 0.00 1.00"},
        {"# big COLOR none BOND Ti1 O2 0.0 2.1", "  big COLOR none"},
    };
    magnetic_phase(1);
    Phase_Record& ph = Phase_Records[0];
    ph.Space_Group.SPG_Symb = "P 1 21 1";
    atom(1).Atom = "Ti1";
    atom(1).Typ = "TI";
    atom(2).Atom_Comment.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        atom(1).Atom_Comment = c.comment;
        ASSERT_TRUE(rt::open_write(30, "simann.kvs").ok());
        Write_Annealing_Structure(1, 30);
        rt::close(30);
        std::istringstream in(file_text("simann.kvs"));
        std::string line;
        while (std::getline(in, line) && line.rfind("Atom Ti1", 0) != 0) {}
        const std::string tail = c.tail;
        ASSERT_GE(line.size(), tail.size()) << line;
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    }
}

// A phase displaced by symmetry modes: the search's table path against the refinement's.
TEST_F(Magnetic_Search, ModePhaseIntensityFromTheTableEqualsTheRefinementOne) {
    magnetic_phase(1);
    Phase_Record& ph = Phase_Records[0];
    ph.Jbt = 6;
    atom(1).Typ = "TI";
    atom(2).Typ = "O";
    atom(1).Atom = "Ti1";
    atom(2).Atom = "O2";
    for (int k = 1; k <= 2; ++k) atom(k).N_t = 0;
    Reset_Species_Tables();
    Set_Scattering_Factors(1, 1, 2, 0, 3, 1);
    Polarisation_Vectors.assign(1, std::vector<Mode_Vector>{{1, "Ti1", "GM1", 0.5f, {0.1f, 0.0f, 0.2f}},
                                                             {2, "O2", "GM2", 1.0f, {0.0f, 0.3f, 0.0f}}});
    slot(Last_Fixed_Slot + 1) = 0.3f;
    slot(Last_Fixed_Slot + 2) = -0.15f;
    ASSERT_TRUE(Precompute_Atom_Reflection_Terms(1, 1, 0, nref_, 1, metric_array()));
    float cost = 0.0f;
    Annealing_Cost(1, 1, 0, nref_, 1, 1.0f, cost);
    std::vector<float> direct(static_cast<std::size_t>(nref_));
    for (int r = 1; r <= nref_; ++r) {
        Mode_Positions_Done[0] = 0;
        Nuclear_SF_Jbt6_Deriv(1, r, 1, 2, 2, 0, 1, vector_of(r), s2_of(r), direct[static_cast<std::size_t>(r - 1)]);
    }
    const float strongest = *std::max_element(direct.begin(), direct.end());
    for (int r = 1; r <= nref_; ++r) {
        const float d = direct[static_cast<std::size_t>(r - 1)];
        EXPECT_NEAR(FF(r - 1, 0), d, 1e-5f * std::max(d, 1e-2f * strongest)) << r;
    }
    // The displacements matter: without the amplitudes the intensities change.
    slot(Last_Fixed_Slot + 1) = 0.0f;
    slot(Last_Fixed_Slot + 2) = 0.0f;
    const std::vector<float> displaced(FF.data.begin(), FF.data.begin() + nref_);
    Annealing_Cost(1, 1, 0, nref_, 1, 1.0f, cost);
    double change = 0.0;
    for (int r = 1; r <= nref_; ++r) change += std::fabs(FF(r - 1, 0) - displaced[static_cast<std::size_t>(r - 1)]);
    EXPECT_GT(change, 1e-2 * strongest);
    Polarisation_Vectors.clear();
}

// The parameter operations offered with the search path: locations by kind with the
// further ones appended, current values, and a value laid on by the code rule.
TEST_F(Magnetic_Search, RefinedParametersAreLocatedCollectedAndSet) {
    magnetic_phase(1);
    code(1, 6, 1);
    code(2, 6, 1, -1.0f);
    slot_code(1, 2);
    slot_code(12, 2);
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d.Domain_Count = 2;
    d.Parameter_Number[1][0] = 3.0f;
    d.Code[1][0] = 1.0f;
    d.Population[1][0] = 0.4f;
    Phase_Records[0].Domain_Set_Number = 1;
    slot(12) = 0.7f;
    const int np = 4;
    for (auto* a : {&DVX, &SHF}) allocate_vector(*a, np);
    for (auto* a : {&ILI, &IANA}) allocate_vector(*a, np);
    ILI[0] = 1;
    ILI[1] = 2;
    ILI[2] = 3;
    std::vector<int> count, atoms, slots, domains;
    Locate_Refined_Parameters(1, 1, 2, 0, 3, count, atoms, slots, domains);
    EXPECT_EQ(count, (std::vector<int>{2, -2, -1}));
    EXPECT_EQ(atoms, (std::vector<int>{65 + 6, 0, 0, 2 * 65 + 6, 0}));
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 0, 0, 12}));
    EXPECT_EQ(domains, (std::vector<int>{0, 0, 2, 0, 0}));
    Collect_Parameter_Values(1, 1, 0, 2);
    EXPECT_FLOAT_EQ(DVX[0], par(1, 6));
    EXPECT_FLOAT_EQ(DVX[1], slot(1));
    EXPECT_FLOAT_EQ(DVX[2], 0.4f);
    const float x1 = par(1, 6), x2 = par(2, 6);
    Set_Parameter_Value(1, 1, 0, 2, 1, x1 + 0.5f);
    EXPECT_FLOAT_EQ(par(1, 6), x1 + 0.5f);
    EXPECT_FLOAT_EQ(par(2, 6), x2 - 0.5f);
    EXPECT_FLOAT_EQ(DERIV[0], x1);
    EXPECT_FLOAT_EQ(SHF[0], 0.5f);
}

TEST_F(Magnetic_Search, AtomOrbitsAreListedWithTheirLabels) {
    magnetic_phase(1);
    odx::Set_SpaceGroup("P 1 21 1", Phase_Records[0].Space_Group);
    ASSERT_TRUE(rt::open_write(40, "orbits.txt").ok());
    List_Atom_Orbits(1, 0, 40);
    rt::close(40);
    const std::string text = file_text("orbits.txt");
    // Positions in the cell, in single precision to eight decimals.
    EXPECT_EQ(text.substr(0, 4), "   \n");
    EXPECT_NE(text.find("    0.12000000    0.31000000    0.27000001          MMN3  Mn1       \n"), std::string::npos) << text;
    EXPECT_NE(text.find("    0.88000000    0.81000000    0.73000002          MMN3  Mn1       \n"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

TEST_F(Magnetic_Search, TableThatDoesNotFitStopsWithItsMessage) {
    magnetic_phase(-1);
    MaxPOINT = 2 * nref_;   // exactly Nat x NREF fits
    EXPECT_TRUE(Precompute_Atom_Reflection_Terms(1, 1, 0, nref_, 1, metric_array()));
    MaxPOINT = 2 * nref_ - 1;
    EXPECT_THROW(Precompute_Atom_Reflection_Terms(1, 1, 0, nref_, 1, metric_array()), Stopped);
    const std::string log = log_text();
    EXPECT_NE(log.find("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF ="), std::string::npos) << log;
    EXPECT_NE(log.find(std::to_string(2 * nref_)), std::string::npos);
    EXPECT_NE(log.find("To overcome this problem increase MaxPOINT above NATM x NREF in korvane.dim"), std::string::npos);
}

}  // namespace
}  // namespace korvane
