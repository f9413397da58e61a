#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "data/reflection_lists.h"
#include "reflections/reflection_records.h"
#include "cycles/cycle_state.h"
#include "report/setup_phase_notes.h"
#include "runtime/channels.h"
#include "single_crystal/laue_intensities.h"
#include "single_crystal/laue_reflection_lists.h"
#include "single_crystal/sx_intensities.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/species_table.h"
#include "fe_moment_setup.h"

namespace korvane {
namespace {

using sx_test::allocate;

// One Fe moment in a triclinic P1 cell, a purely magnetic phase (type 1) whose moment is
// given by its components along the cell axes; the magnetic domains of each case.
// Refined: 1 the population of the first domain (or Chir_frac), 2 Rx, 3 x, 4 the second
// population of the first domain.
class SXMagneticDomains : public ::testing::Test {
protected:
    void SetUp() override {
        sx_test::Set_Up_Fe_Moment(4, 4);
        allocate(ICOD, 4);
        allocate(IWW, 4);
        for (int r = 0; r < 4; ++r) ICOD(r, 0) = 1;
        Phase_Record& ph = Phase_Records[0];
        ph.Jbt = 1;
        ph.Nsym = 1;
        ph.MagMat = 1;
        ph.Magnetic_Matrix_Index[0][0] = 1;
        ph.Symmetry_Factor_Squared = 1;
        Atom_Record& fe = Atom_Records[0];
        fe.Mag[0] = 1;
        fe.Vek[0] = 0;
        Atom_Numbers[0][5] = 2;
        Atom_Numbers[0][0] = 3;
        Magnetic_Domain_Sets[0] = Magnetic_Domain_Set{};
    }
    static void imaginary_moment() {
        auto& v = Atom_Records[0].Atom_Parameter_Table;
        v[8] = 0.3f, v[9] = 0.5f, v[10] = -0.4f;
    }
    static Magnetic_Domain_Set& domains(int count) {
        Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
        d.Domain_Count = count;
        d.Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        d.Rotation[1] = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
        d.Rotation[2] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
        d.Parameter_Number[0] = {1.0f, 4.0f};
        Phase_Records[0].Domain_Set_Number = 1;
        return d;
    }
    static void populations(Magnetic_Domain_Set& d, std::initializer_list<std::array<float, 2>> p) {
        std::size_t n = 0;
        for (const auto& x : p) d.Population[n++] = x;
    }
    // The case as the oracle builds it.
    static void set_case(const std::string& name) {
        if (name == "domains") {
            populations(domains(2), {{0.3f, 0}, {0.7f, 0}});
        } else if (name == "three_domains") {
            populations(domains(3), {{0.2f, 0}, {0.5f, 0}, {0.3f, 0}});
        } else if (name == "translated") {
            Magnetic_Domain_Set& d = domains(2);
            populations(d, {{0.3f, 0}, {0.7f, 0}});
            d.MAGDOMT = true;
            d.Translation[0] = {0, 0, 0};
            d.Translation[1] = {0.5f, 0.0f, 0.25f};
        } else if (name == "twinned") {
            // A twin law keeps the metric: the two-fold axis along b of a monoclinic cell.
            Phase_Record& ph = Phase_Records[0];
            const std::array<float, 6> cell{4.1f, 5.2f, 6.3f, 90.0f, 97.0f, 90.0f};
            odx::Define_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell);
            std::copy(cell.begin(), cell.end(), ph.Pattern[0].Phase_Pattern_Cell.begin());
            populations(domains(2), {{0.3f, 0}, {0.7f, 0}});
            Magnetic_Domain_Sets[0].Twin = true;
        } else if (name == "chiral_domains") {
            imaginary_moment();
            Magnetic_Domain_Set& d = domains(2);
            d.Two_Populations = true;
            populations(d, {{0.2f, 0.3f}, {0.4f, 0.1f}});
        } else if (name == "chirality_mix") {
            imaginary_moment();
            Phase_Records[0].Chiral_Flag = true;
            Phase_Pattern_Parameters[0][0].Value[Slot_Chir_Frac - 1] = 0.35f;
            Phase_Pattern_Numbers[0][0][Slot_Chir_Frac - 1] = 1;
        }
    }
    static float s2_of(const odx::Vec3& h) {
        const float s = odx::Real_Sin_Theta_Over_Lambda(h, Phase_Records[0].Cell);
        return s * s;
    }
    static float intensity(const odx::Vec3& h) {
        std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
        Magnetic_Setup_Done.fill(0);
        float out = -1.0f;
        const Phase_Record& ph = Phase_Records[0];
        SX_Phase_Intensity(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                           {static_cast<int>(h[0]), static_cast<int>(h[1]), static_cast<int>(h[2])}, h, s2_of(h), out);
        return out;
    }
    // Central difference of the intensity by a value that set() puts in place.
    template <class Set>
    static float central(const odx::Vec3& h, float at, float step, Set set) {
        set(at + step);
        const float up = intensity(h);
        set(at - step);
        const float down = intensity(h);
        set(at);
        return (up - down) / (2.0f * step);
    }
};

std::map<std::string, std::vector<std::pair<odx::Vec3, float>>> oracle() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/sx_magnetic_domains.txt");
    std::map<std::string, std::vector<std::pair<odx::Vec3, float>>> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string name;
        float h, k, l, v;
        s >> name >> h >> k >> l >> v;
        cases[name].push_back({odx::Vec3{h, k, l}, v});
    }
    return cases;
}

TEST_F(SXMagneticDomains, IntensitiesOverMagneticDomainsAgreeWithADirectSum) {
    const auto cases = oracle();
    ASSERT_EQ(cases.size(), 7u);
    for (const auto& [name, rows] : cases) {
        SetUp();
        set_case(name);
        for (const auto& [h, expected] : rows) {
            const float out = intensity(h);
            EXPECT_NEAR(out, expected, 2e-5f * std::max(expected, 1e-2f)) << name << " " << h[0] << h[1] << h[2];
            // A purely magnetic phase keeps the whole intensity as its magnetic part.
            EXPECT_FLOAT_EQ(BK(MaxPOINT - MaxREFLX, 0), out) << name;
        }
    }
}

TEST_F(SXMagneticDomains, DerivativesByPopulationsMomentsAndPositionsAgreeWithCentralDifferences) {
    auto& v = Atom_Records[0].Atom_Parameter_Table;
    for (const char* name : {"plain", "domains", "three_domains", "translated", "twinned", "chiral_domains",
                             "chirality_mix"}) {
        SetUp();
        set_case(name);
        // A second moment, so that the intensity depends on where the first one sits.
        Phase_Records[0].Nat = 2;
        Atom_Species_Index[0][1] = {1, 2};
        Atom_Records[1] = Atom_Records[0];
        auto& w = Atom_Records[1].Atom_Parameter_Table;
        w[0] = 0.61f, w[1] = 0.05f, w[2] = 0.72f, w[5] = -0.4f, w[6] = 1.1f, w[7] = 0.6f;
        Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
        const bool with_set = d.Domain_Count > 0;
        for (const odx::Vec3& h : {odx::Vec3{1, 0, 1}, odx::Vec3{-2, 1, 1}}) {
            intensity(h);
            const std::array<float, 4> analytic{DERIV[0], DERIV[1], DERIV[2], DERIV[3]};
            const auto tol = [](float a) { return 2e-3f * std::max(0.05f, std::fabs(a)); };
            // The last domain is dependent: its populations take what the first one gives.
            if (with_set) {
                const int last = d.Domain_Count - 1;
                const float p0 = d.Population[0][0], pl = d.Population[static_cast<std::size_t>(last)][d.Two_Populations ? 1 : 0];
                const float num = central(h, p0, 1e-3f, [&](float x) {
                    d.Population[0][0] = x;
                    d.Population[static_cast<std::size_t>(last)][d.Two_Populations ? 1 : 0] = pl - (x - p0);
                });
                EXPECT_NEAR(analytic[0], num, tol(num)) << name << " population";
                if (d.Two_Populations) {
                    const float q0 = d.Population[0][1];
                    const float num2 = central(h, q0, 1e-3f, [&](float x) {
                        d.Population[0][1] = x;
                        d.Population[static_cast<std::size_t>(last)][1] = pl - (x - q0);
                    });
                    EXPECT_NEAR(analytic[3], num2, tol(num2)) << name << " chirality population";
                }
            } else if (Phase_Records[0].Chiral_Flag) {
                float& x = Phase_Pattern_Parameters[0][0].Value[Slot_Chir_Frac - 1];
                const float num = central(h, x, 1e-3f, [&](float y) { x = y; });
                EXPECT_NEAR(analytic[0], num, tol(num)) << name << " Chir_frac";
            }
            const float rx = central(h, v[5], 1e-3f, [&](float y) { v[5] = y; });
            EXPECT_NEAR(analytic[1], rx, tol(rx)) << name << " Rx";
            const float px = central(h, v[0], 1e-3f, [&](float y) { v[0] = y; });
            ASSERT_GT(std::fabs(px), 1e-2f) << name;
            EXPECT_NEAR(analytic[2], px, 5e-3f * std::max(0.05f, std::fabs(px))) << name << " x";
        }
    }
}

std::string file_text(const char* name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// First cycle with the output code Hkl 10: one line per reflection with the vector, M and
// the domain intensities, then those of the chirality partners; a line holds at most 48
// intensities and the rest starts again with the layout of the vector.
TEST_F(SXMagneticDomains, FirstCycleListsTheDomainContributionsOfEveryReflection) {
    set_case("chiral_domains");
    Pattern_Records[0].Hkl = 10;
    ICYCLE = 1;
    ASSERT_TRUE(rt::open_write(Magnetic_Domain_Unit, "fe_mdom.hkl").ok());
    const float M = intensity({1, 0, 1});
    ICYCLE = 2;
    intensity({0, 1, 2});   // later cycles add nothing
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d.Domain_Count = 24;    // 1 + 48 values: the last one on a line of its own
    for (std::size_t n = 0; n < 24; ++n) {
        d.Rotation[n] = d.Rotation[n % 2];
        d.Population[n] = {1.0f / 48, 1.0f / 48};
    }
    ICYCLE = 1;
    intensity({-2, 1, 1});
    rt::close(Magnetic_Domain_Unit);
    ICYCLE = 0;
    Pattern_Records[0].Hkl = 0;
    const std::string text = file_text("fe_mdom.hkl");
    std::istringstream lines(text);
    std::string first, second, third, fourth;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, third);
    EXPECT_FALSE(std::getline(lines, fourth)) << text;
    ASSERT_EQ(first.size(), 21u + 5 * 10) << first;
    EXPECT_EQ(first.substr(0, 21), "   1.00   0.00   1.00");
    std::vector<float> v;
    for (std::size_t at = 21; at < first.size(); at += 10) v.push_back(std::stof(first.substr(at, 10)));
    EXPECT_NEAR(v[0], M, 1e-4f);
    // M is the population-weighted sum of I(1), I(2), I'(1), I'(2).
    EXPECT_NEAR(v[0], 0.2f * v[1] + 0.4f * v[2] + 0.3f * v[3] + 0.1f * v[4], 2e-4f);
    EXPECT_EQ(second.size(), 21u + 48 * 10) << second;
    EXPECT_EQ(second.substr(0, 21), "  -2.00   1.00   1.00");
    EXPECT_EQ(third.size(), 7u) << third;   // I'(24) in the first field of the vector
}

// A Laue cycle prepares the moments again: the moment of the next cycle gives the
// intensities of that cycle, not those of the first calculation.
TEST_F(SXMagneticDomains, LaueCalculationFollowsAMomentChangedBetweenCycles) {
    Phase_Record& ph = Phase_Records[0];
    ph.Pattern[0].Irf = 4;
    NREFL[0][0] = 2;
    allocate(IREFS, 4);
    allocate(FF, 4);
    allocate(CORR, 4);
    allocate(FOBS, 4);
    allocate(SIGM, 4);
    REFS.allocated = true;
    REFS.rank = 3;
    REFS.n1 = 4;
    REFS.n2 = 6;
    REFS.n3 = 1;
    REFS.data.assign(24, 0.0f);
    const odx::Mat3& g = ph.Cell.GR;
    auto& slots = Phase_Pattern_Parameters[0][0].Value;
    slots[0] = 1.0f;
    const float metric[6] = {g[0][0], g[1][1], g[2][2], 2 * g[1][2], 2 * g[0][2], 2 * g[0][1]};
    std::copy(std::begin(metric), std::end(metric), slots.begin() + 5);
    const std::array<odx::Vec3, 2> h{odx::Vec3{1, 0, 1}, odx::Vec3{-2, 1, 1}};
    for (int r = 2; r <= 3; ++r) {
        const odx::Vec3& x = h[static_cast<std::size_t>(r - 2)];
        IREFS(r, 0) = Pack_Reflection_Code(static_cast<int>(x[0]), static_cast<int>(x[1]), static_cast<int>(x[2]), 0, 1);
        REFS(r, 4, 0) = 1.5f;
        FOBS(r, 0) = 1.0f;
        SIGM(r, 0) = 0.1f;
    }
    auto& v = Atom_Records[0].Atom_Parameter_Table;
    Calc_Laue_Intensities_Domains(1, 0);
    const float first = FF(2, 0);
    ASSERT_NEAR(first, intensity(h[0]), 1e-6f);
    v[5] = 2.5f, v[7] = -0.3f;
    const float moved = intensity(h[0]);
    const float moved2 = intensity(h[1]);
    ASSERT_GT(std::fabs(moved - first), 1e-3f);
    // The caches as the cycle before left them: prepared, from the old moment.
    v[5] = 1.2f, v[7] = 2.1f;
    intensity(h[0]);
    v[5] = 2.5f, v[7] = -0.3f;
    Calc_Laue_Intensities_Domains(1, 0);
    EXPECT_NEAR(FF(2, 0), moved, 1e-6f);
    EXPECT_NEAR(FF(3, 0), moved2, 1e-6f);
}

// The Laue hub sums a purely magnetic phase over its magnetic domains (and chirality
// partners) as the single-crystal hub does, derivatives by the populations included.
TEST_F(SXMagneticDomains, LaueHubSumsTheMagneticDomainsAsTheSingleCrystalHub) {
    for (const char* name : {"domains", "three_domains", "translated", "chiral_domains", "chirality_mix"}) {
        SetUp();
        set_case(name);
        for (const odx::Vec3& h : {odx::Vec3{1, 0, 1}, odx::Vec3{-2, 1, 1}}) {
            const float expected = intensity(h);
            const float d0 = DERIV[0];
            std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
            Magnetic_Setup_Done.fill(0);
            float out = -1.0f;
            const Phase_Record& ph = Phase_Records[0];
            Laue_SF_Hub(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                        {static_cast<int>(h[0]), static_cast<int>(h[1]), static_cast<int>(h[2])}, h, s2_of(h), 0, out);
            EXPECT_NEAR(out, expected, 1e-5f * std::max(expected, 1.0f)) << name;
            EXPECT_NEAR(DERIV[0], d0, 1e-4f * std::max(std::fabs(d0), 1.0f)) << name;
            EXPECT_FLOAT_EQ(BK(MaxPOINT - MaxREFLX, 0), out) << name;
            // The long form, its optional triple absent, runs the same body.
            const float d_short = DERIV[0];
            std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
            BK(MaxPOINT - MaxREFLX, 0) = -1.0f;
            float long_out = -1.0f;
            Laue_SF_Hub(1, 1, 1, std::nullopt, std::nullopt, std::nullopt, ph.Nsym, ph.Nat, 0, ph.Cen,
                        {static_cast<int>(h[0]), static_cast<int>(h[1]), static_cast<int>(h[2])}, h, s2_of(h), 0,
                        long_out);
            EXPECT_FLOAT_EQ(long_out, out) << name;
            EXPECT_FLOAT_EQ(DERIV[0], d_short) << name;
            EXPECT_FLOAT_EQ(BK(MaxPOINT - MaxREFLX, 0), out) << name;
        }
    }
}

// A Laue pattern lists the domain contributions of the first cycle under the number of
// the generated reflection; the structure factor and magnetic part stay on the first row
// (in file order) that observes it.
TEST_F(SXMagneticDomains, LaueDomainLinesNameTheGeneratedReflection) {
    set_case("domains");
    const std::array<odx::Vec3, 2> h{odx::Vec3{-2, 1, 1}, odx::Vec3{1, 0, 1}};
    const std::array<float, 2> expected{intensity(h[0]), intensity(h[1])};
    Phase_Records[0].Pattern[0].Irf = 4;
    Pattern_Records[0].Hkl = 10;
    NREFL[0][0] = 2;  // rows 3 and 4, read from 4 down
    for (auto* a : {&FOBS, &SIGM, &FF, &CORR}) allocate(*a, 4);
    allocate(KR, 4);
    REFS.allocated = true;
    REFS.rank = 3;
    REFS.n1 = 4;
    REFS.n2 = 6;
    REFS.n3 = 1;
    REFS.data.assign(24, 0.0f);
    KR(3, 0) = 2;  // row 4 observes generated reflection 2, row 3 reflection 1
    KR(2, 0) = 1;
    for (int t = 2; t <= 3; ++t) {
        REFS(t, 4, 0) = 1.5f;
        FOBS(t, 0) = 1.0f;
        SIGM(t, 0) = 0.1f;
    }
    Laue_Generated_Reflections_Record& g = Laue_Generated_Reflections;
    g = Laue_Generated_Reflections_Record{};
    g.Laue_Ref_hkl = {{odx::Vec3i{-2, 1, 1}, odx::Vec3i{1, 0, 1}}};
    g.Laue_Ref_stl = {{std::sqrt(s2_of(h[0])), std::sqrt(s2_of(h[1]))}};
    g.Laue_Ref_used = {{1, 1}};
    g.Laue_Ref_kvec = {{0, 0}};
    g.Laue_Ref_F2 = {{0.0f, 0.0f}};
    g.NLaueRef[0] = 2;
    ICYCLE = 1;
    ASSERT_TRUE(rt::open_write(Magnetic_Domain_Unit, "laue_mdom.hkl").ok());
    Calc_Laue_Intensities(1, 0);
    rt::close(Magnetic_Domain_Unit);
    ICYCLE = 0;
    Pattern_Records[0].Hkl = 0;
    Phase_Records[0].Pattern[0].Irf = 0;
    NREFL[0][0] = 0;
    g = Laue_Generated_Reflections_Record{};
    std::istringstream lines(file_text("laue_mdom.hkl"));
    std::string line;
    for (int e = 1; e <= 2; ++e) {
        ASSERT_TRUE(std::getline(lines, line)) << e;
        std::istringstream items(line);
        int listed = 0;
        float f2 = 0.0f;
        items >> listed >> f2;
        EXPECT_EQ(listed, e) << line;
        EXPECT_NEAR(f2, expected[static_cast<std::size_t>(e - 1)], 1e-4f) << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
    EXPECT_NEAR(FF(2, 0), expected[0], 1e-5f);
    EXPECT_NEAR(FF(3, 0), expected[1], 1e-5f);
    EXPECT_NEAR(BK(MaxPOINT - MaxREFLX + 2, 0), expected[0], 1e-5f);  // row 3
    EXPECT_NEAR(BK(MaxPOINT - MaxREFLX + 3, 0), expected[1], 1e-5f);  // row 4
}

// Two observations of one generated reflection (rows 4 and 2, read from 4 down) list the
// same magnetic part and structure factor; the row numbered as the reflection, which no
// observation holds, is left alone.
TEST_F(SXMagneticDomains, EveryLaueRowOfAGeneratedReflectionCarriesItsMagneticPart) {
    const std::array<odx::Vec3, 2> h{odx::Vec3{-2, 1, 1}, odx::Vec3{1, 0, 1}};
    const std::array<float, 2> expected{intensity(h[0]), intensity(h[1])};
    Phase_Records[0].Pattern[0].Irf = 4;
    NREFL[0][0] = 3;
    for (auto* a : {&FOBS, &SIGM, &FF, &CORR}) allocate(*a, 4);
    allocate(KR, 4);
    REFS.allocated = true;
    REFS.rank = 3;
    REFS.n1 = 4;
    REFS.n2 = 6;
    REFS.n3 = 1;
    REFS.data.assign(24, 0.0f);
    KR(3, 0) = 1;
    KR(2, 0) = 2;
    KR(1, 0) = 1;
    for (int t = 1; t <= 3; ++t) {
        REFS(t, 4, 0) = 1.5f - 0.2f * static_cast<float>(t);
        FOBS(t, 0) = 1.0f;
        SIGM(t, 0) = 0.1f;
        ASFA(t, 0) = 10.0f + static_cast<float>(t);
        BSFA(t, 0) = 20.0f + static_cast<float>(t);
        FHASEN(t, 0) = 30.0f + static_cast<float>(t);
    }
    for (int b = 0; b < MaxPOINT; ++b) BK(b, 0) = -7.0f;
    Laue_Generated_Reflections_Record& g = Laue_Generated_Reflections;
    g = Laue_Generated_Reflections_Record{};
    g.Laue_Ref_hkl = {{odx::Vec3i{-2, 1, 1}, odx::Vec3i{1, 0, 1}}};
    g.Laue_Ref_stl = {{std::sqrt(s2_of(h[0])), std::sqrt(s2_of(h[1]))}};
    g.Laue_Ref_used = {{1, 1}};
    g.Laue_Ref_kvec = {{0, 0}};
    g.Laue_Ref_F2 = {{0.0f, 0.0f}};
    g.NLaueRef[0] = 2;
    Calc_Laue_Intensities(1, 0);
    Phase_Records[0].Pattern[0].Irf = 0;
    NREFL[0][0] = 0;
    g = Laue_Generated_Reflections_Record{};
    const auto bk = [](int row) { return BK(MaxPOINT - MaxREFLX + row - 1, 0); };
    EXPECT_NEAR(bk(4), expected[0], 1e-5f);
    EXPECT_NEAR(bk(3), expected[1], 1e-5f);
    EXPECT_FLOAT_EQ(bk(2), bk(4));
    EXPECT_FLOAT_EQ(ASFA(1, 0), ASFA(3, 0));
    EXPECT_FLOAT_EQ(BSFA(1, 0), BSFA(3, 0));
    EXPECT_FLOAT_EQ(FHASEN(1, 0), FHASEN(3, 0));
    EXPECT_FLOAT_EQ(bk(1), -7.0f);
    EXPECT_NEAR(FF(1, 0), expected[0], 1e-5f);
}

}  // namespace
}  // namespace korvane
