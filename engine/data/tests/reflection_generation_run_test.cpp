#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "cell/cell_type.h"
#include "data/intensity_factor.h"
#include "data/observed_data.h"
#include "data/reflection_generation_run.h"
#include "data/reflection_lists.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

struct Reflection_Generation_Run : ::testing::Test {
    static std::vector<Dyn_Array<float>*> reals() {
        return {&HALFG, &HALFL, &GAM, &GGI, &CCI, &ALFI, &BETI, &SL_I, &DL_I, &FF, &CORR, &ASFA, &BSFA, &FHASEN};
    }
    static std::vector<Dyn_Array<int>*> ints() { return {&IREFS, &MLT, &IHKL, &ICOD}; }
    void SetUp() override {
        MaxREFLX = 500;
        release();
        ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(Allocate_Array(SPEC_REF, 4, MaxREFLX, 1));
        for (auto* a : ints()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        for (auto* a : reals()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        NREFL = {};
        Run_Flags.Nph = 1;
        Pattern_Record& pat = Pattern_Records[0];
        pat = Pattern_Record{};
        pat.Uni = 0;
        pat.Job = 1;  // neutrons: Lorentz factor only
        pat.Ilo = 0;
        pat.muR = 0.0f;
        pat.Lambda1 = 1.5406f;
        pat.Lambda2 = 1.5444f;
        pat.Thmin = 10.0f;
        pat.Thmax = 80.0f;
        pat.Wdt = 0.0f;
        Intensity_Corrections[0] = Intensity_Correction_Record{};
        Phase_Dlim[0][0] = 0.0f;
        Phase_Record& ph = Phase_Records[0];
        ph = Phase_Record{};
        odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
        odx::Set_SpaceGroup("F m -3 m", ph.Space_Group);
        ph.Pattern[0].Npr = 5;
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
        Phase_Pattern_Parameters[0][0].Value[4] = 0.01f;  // W
    }
    void TearDown() override {
        release();
        MaxREFLX = Standard_MaxREFLX;
        Phase_Records[0] = Phase_Record{};
        Pattern_Records[0] = Pattern_Record{};
    }
    static void release() {
        Release_Array(REFS, 4);
        Release_Array(SPEC_REF, 4);
        for (auto* a : ints()) Release_Array(*a, 4);
        for (auto* a : reals()) Release_Array(*a, 4);
    }
};

}  // namespace

// F m -3 m, a = 4, Cu K-alpha 1 and 2, 10 to 80 degrees: 111, 200, 220, 311 twice each.
TEST_F(Reflection_Generation_Run, Positions_Codes_And_Factors_Of_A_Cubic_Pattern) {
    Generate_Hkl_Laue(1, MaxREFLX, 1);
    struct Row {
        int h, k, l, iw, mult;
        float two_theta, lp;
    };
    const std::vector<Row> want = {
        {1, 1, 1, 1, 8, 38.9687f, 4.767168f},  {1, 1, 1, 2, 8, 39.0688f, 4.745205f},
        {2, 0, 0, 1, 6, 45.3061f, 3.652391f},  {2, 0, 0, 2, 6, 45.4241f, 3.636004f},
        {2, 2, 0, 1, 12, 66.0062f, 2.009574f}, {2, 2, 0, 2, 12, 66.1899f, 2.001784f},
        {3, 1, 1, 1, 24, 79.3898f, 1.592918f}, {3, 1, 1, 2, 24, 79.6246f, 1.587793f},
    };
    ASSERT_EQ(NREFL[0][0], static_cast<int>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const auto u = Unpack_Reflection_Code(IREFS(static_cast<int>(i), 0));
        // The unique reflection may be listed with permuted indices.
        std::array<int, 3> got{std::abs(u.h), std::abs(u.k), std::abs(u.l)};
        std::sort(got.begin(), got.end(), std::greater<>());
        EXPECT_EQ(got, (std::array<int, 3>{want[i].h, want[i].k, want[i].l}));
        EXPECT_EQ(u.vector, want[i].iw);  // wavelength bits
        EXPECT_EQ(u.phase, 1);
        EXPECT_EQ(MLT(static_cast<int>(i), 0), want[i].mult);
        EXPECT_NEAR(REFS(static_cast<int>(i), 1, 0), want[i].two_theta, 2e-3f);
        EXPECT_NEAR(REFS(static_cast<int>(i), 2, 0), want[i].lp, 2e-5f * want[i].lp);
        EXPECT_NEAR(REFS(static_cast<int>(i), 0, 0), 0.1f, 1e-6f);  // sqrt(W)
        // Row 4 holds sin^2(theta) of the entry's wavelength (a 2theta pattern).
        const float st = std::sin(want[i].two_theta * 3.14159265f / 360.0f);
        EXPECT_NEAR(REFS(static_cast<int>(i), 3, 0), st * st, 2e-5f);
        EXPECT_EQ(IHKL(static_cast<int>(i), 0), 0);
    }
}

// The capacity is tested once per accepted reflection, before its wavelength components
// are stored: the eight entries of the cubic pattern fit eight places (311 is accepted
// with six stored and brings two), and seven places stop the run at 311.
TEST_F(Reflection_Generation_Run, Too_Many_Reflections_Is_Counted_Per_Accepted_Reflection) {
    struct Stopped {};
    rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    Generate_Hkl_Laue(1, 8, 1);
    EXPECT_EQ(NREFL[0][0], 8);
    NREFL = {};
    EXPECT_THROW(Generate_Hkl_Laue(1, 7, 1), Stopped);
    rt::set_stop_handler({});
}

// With one wavelength each accepted reflection brings one entry: the four reflections of
// the pattern (111, 200, 220, 311) fit five places, 311 being accepted with three stored;
// four places stop the run there.
TEST_F(Reflection_Generation_Run, Too_Many_Reflections_Counts_Stored_Entries_Only) {
    struct Stopped {};
    Pattern_Records[0].Lambda2 = Pattern_Records[0].Lambda1;
    rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    struct Case {
        int places;
        bool stops;
    };
    for (const Case c : {Case{5, false}, Case{6, false}, Case{4, true}}) {
        NREFL = {};
        if (c.stops) {
            EXPECT_THROW(Generate_Hkl_Laue(1, c.places, 1), Stopped) << c.places;
        } else {
            EXPECT_NO_THROW(Generate_Hkl_Laue(1, c.places, 1)) << c.places;
            EXPECT_EQ(NREFL[0][0], 4) << c.places;
        }
    }
    rt::set_stop_handler({});
}

// A magnetic phase whose symbol line carries "Mag" is generated with the lattice's own
// conditions only: P 21/c then lists 0 0 1 and 0 1 0, which its glide and screw forbid.
TEST_F(Reflection_Generation_Run, Magnetic_Phase_Marked_Mag_Keeps_Only_Lattice_Conditions) {
    Pattern_Records[0].Lambda2 = Pattern_Records[0].Lambda1;
    Phase_Record& ph = Phase_Records[0];
    ph.Jbt = 10;
    ph.Isy = 0;
    odx::Define_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, ph.Cell);
    odx::Set_SpaceGroup("P 21/c", ph.Space_Group);
    auto listed = [](int h, int k, int l) {
        for (int i = 0; i < NREFL[0][0]; ++i) {
            const auto u = Unpack_Reflection_Code(IREFS(i, 0));
            if ((u.h == h && u.k == k && u.l == l) || (u.h == -h && u.k == -k && u.l == -l)) return true;
        }
        return false;
    };
    for (const int marked : {0, 1}) {
        NREFL = {};
        ph.Magnetic_Symmetry_Below = marked;
        Generate_Hkl_Laue(1, MaxREFLX, 1);
        EXPECT_EQ(listed(0, 0, 1), marked == 1) << marked;
        EXPECT_EQ(listed(0, 1, 0), marked == 1) << marked;
        EXPECT_TRUE(listed(0, 0, 2)) << marked;
    }
}

// One wavelength, a propagation vector: the origin satellite carries 0 0 0, vector 1 and
// multiplicity 2; every satellite names its vector.
TEST_F(Reflection_Generation_Run, Satellites_Carry_Their_Vector) {
    Pattern_Records[0].Lambda2 = Pattern_Records[0].Lambda1;
    Phase_Record& ph = Phase_Records[0];
    odx::Set_SpaceGroup("P m -3 m", ph.Space_Group);
    ph.Nvk = 1;
    ph.Minus_K_Flag = "N";
    ph.Propagation_Vectors = {Propagation_Vector{{0.5f, 0.5f, 0.5f}, {}}};
    Generate_Hkl_Laue(1, MaxREFLX, 1);
    const int n = NREFL[0][0];
    ASSERT_GT(n, 5);
    int origin = 0, satellites = 0;
    for (int i = 0; i < n; ++i) {
        const auto u = Unpack_Reflection_Code(IREFS(i, 0));
        EXPECT_EQ(u.vector, 1);
        if (i > 0) {
            EXPECT_LE(REFS(i - 1, 1, 0), REFS(i, 1, 0));
        }
        if (IHKL(i, 0) == 1) ++satellites;
        if (IHKL(i, 0) == 1 && u.h == 0 && u.k == 0 && u.l == 0) {
            ++origin;
            EXPECT_EQ(MLT(i, 0), 2);
            EXPECT_EQ(IREFS(i, 0), (1 << 27) + (1 << 24) + 8421504);
            // 1/2 1/2 1/2 of a = 4: d = 4/sqrt(0.75)
            EXPECT_NEAR(REFS(i, 1, 0), 2.0f * std::asin(1.5406f * std::sqrt(0.75f) / 8.0f) * 57.2957795f, 2e-3f);
        }
    }
    EXPECT_EQ(origin, 1);
    EXPECT_GT(satellites, 2);
}

TEST(Reflection_TCH, Limits_Of_The_Width) {
    float h, eta;
    Reflection_TCH_Width(0.2f, 0.0f, h, eta);
    EXPECT_NEAR(h, 0.2f, 1e-6f);
    EXPECT_LT(eta, 1e-5f);
    Reflection_TCH_Width(0.0f, 0.3f, h, eta);
    EXPECT_NEAR(h, 0.3f, 1e-6f);
    EXPECT_NEAR(eta, 1.0f, 1e-5f);
    // A negative Lorentzian term: the width is the fifth root of the polynomial's magnitude.
    Reflection_TCH_Width(0.1f, -0.3f, h, eta);
    const float g = 0.1f, l = -0.3f;
    const float poly = g * g * g * g * g + 2.69269f * g * g * g * g * l + 2.42843f * g * g * g * l * l +
                       4.47163f * g * g * l * l * l + 0.07842f * g * l * l * l * l + l * l * l * l * l;
    EXPECT_NEAR(h, std::pow(std::fabs(poly), 0.2f), 1e-6f);
    EXPECT_FLOAT_EQ(eta, 1.0e-6f);
    Reflection_TCH_Width(0.0f, 0.0f, h, eta);
    EXPECT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(eta, 1.0e-6f);
}

// Profile matching without atoms: |F|^2 = (y - b) H / (L Scale CORR M) at the peak.
TEST_F(Reflection_Generation_Run, First_Structure_Factors_Of_Profile_Matching) {
    const int npts = 3501;  // 10 to 80 degrees in steps of 0.02
    for (auto* a : {&TXV, &Y, &BK}) {
        Release_Array(*a, 4);
        ASSERT_TRUE(Allocate_Array(*a, 4, npts, 1));
    }
    for (int i = 0; i < npts; ++i) {
        TXV(i, 0) = 10.0f + 0.02f * i;
        Y(i, 0) = 110.0f;
        BK(i, 0) = 10.0f;
    }
    Observed_Patterns[0] = Observed_Pattern{};
    Observed_Patterns[0].NPTS = npts;
    Observed_Patterns[0].Constant_Step = 1;
    Pattern_Records[0].Step = 0.02f;
    Phase_Records[0].Jbt = 2;
    Phase_Pattern_Parameters[0][0].Value[0] = 1.0f;  // Scale
    Generate_Hkl_Laue(1, MaxREFLX, 1);
    ASSERT_EQ(NREFL[0][0], 8);
    // 1 1 1 at lambda 1: L = 4.767168, M = 8, H = 0.1, CORR = 1.
    EXPECT_NEAR(FF(0, 0), 100.0f * 0.1f / (4.767168f * 8.0f), 1e-5f);
    EXPECT_FLOAT_EQ(CORR(0, 0), 1.0f);
    for (auto* a : {&TXV, &Y, &BK}) Release_Array(*a, 4);
    Observed_Patterns[0] = Observed_Pattern{};
}

// An overall B so large that the correction of every peak is 0: the first |F|^2 is
// taken as with no correction, never infinite.
TEST_F(Reflection_Generation_Run, First_Structure_Factors_Of_A_Peak_Whose_Correction_Is_Zero) {
    const int npts = 3501;
    for (auto* a : {&TXV, &Y, &BK}) {
        Release_Array(*a, 4);
        ASSERT_TRUE(Allocate_Array(*a, 4, npts, 1));
    }
    for (int i = 0; i < npts; ++i) {
        TXV(i, 0) = 10.0f + 0.02f * i;
        Y(i, 0) = 110.0f;
        BK(i, 0) = 10.0f;
    }
    Observed_Patterns[0] = Observed_Pattern{};
    Observed_Patterns[0].NPTS = npts;
    Observed_Patterns[0].Constant_Step = 1;
    Pattern_Records[0].Step = 0.02f;
    Phase_Records[0].Jbt = 2;
    Phase_Pattern_Parameters[0][0].Value[0] = 1.0f;    // Scale
    Phase_Pattern_Parameters[0][0].Value[1] = 1.0e4f;  // overall B: exp(-2 B s^2) is 0
    Generate_Hkl_Laue(1, MaxREFLX, 1);
    ASSERT_EQ(NREFL[0][0], 8);
    EXPECT_EQ(CORR(0, 0), 0.0f);
    EXPECT_TRUE(std::isfinite(FF(0, 0)));
    EXPECT_NEAR(FF(0, 0), 100.0f * 0.1f / (4.767168f * 8.0f), 1e-5f);
    for (auto* a : {&TXV, &Y, &BK}) Release_Array(*a, 4);
    Observed_Patterns[0] = Observed_Pattern{};
}

// The same on a pattern of variable step: the point of a peak is the one located at its
// position, the lower end of the interval that holds it (x(j) < x <= x(j+1)).
TEST_F(Reflection_Generation_Run, First_Structure_Factors_Read_The_Located_Point_Of_A_Variable_Step) {
    const int npts = 3501;
    for (auto* a : {&TXV, &Y, &BK}) {
        Release_Array(*a, 4);
        ASSERT_TRUE(Allocate_Array(*a, 4, npts, 1));
    }
    for (int i = 0; i < npts; ++i) {
        TXV(i, 0) = 10.0f + 0.02f * i;
        Y(i, 0) = 110.0f + static_cast<float>(i);  // every point a height of its own
        BK(i, 0) = 10.0f;
    }
    Observed_Patterns[0] = Observed_Pattern{};
    Observed_Patterns[0].NPTS = npts;
    Observed_Patterns[0].Constant_Step = 0;
    Pattern_Records[0].Step = 0.02f;
    Phase_Records[0].Jbt = 2;
    Phase_Pattern_Parameters[0][0].Value[0] = 1.0f;
    Generate_Hkl_Laue(1, MaxREFLX, 1);
    ASSERT_EQ(NREFL[0][0], 8);
    const float x = REFS(0, 1, 0);
    int below = 0;  // 0-based index of the last abscissa below x
    while (below + 1 < npts && TXV(below + 1, 0) < x) ++below;
    EXPECT_NEAR(FF(0, 0), (Y(below, 0) - 10.0f) * 0.1f / (4.767168f * 8.0f), 1e-5f);
    for (auto* a : {&TXV, &Y, &BK}) Release_Array(*a, 4);
    Observed_Patterns[0] = Observed_Pattern{};
}

// Time of flight, d from 0.42 to 2 A: Gaussian variance, Lorentzian width, rise and decay.
TEST_F(Reflection_Generation_Run, Time_Of_Flight_Entries) {
    Pattern_Record& pat = Pattern_Records[0];
    pat.Uni = 1;
    pat.Npr = 9;
    pat.Total_Dtt1 = 10000.0f;
    pat.Thmin = 5000.0f;
    pat.Thmax = 20000.0f;
    pat.Global_Parameters[Global_Lambda - 1] = 1.2f;
    Phase_Records[0].Pattern[0].Npr = 9;
    auto& v = Phase_Pattern_Parameters[0][0].Value;
    v = {};
    v[3] = 10.0f;    // Sig-1
    v[46] = 2.0f;    // Gam-1
    v[13] = 0.1f;    // alpha0
    v[35] = 0.2f;    // alpha1
    v[34] = 0.03f;   // beta0
    v[36] = 0.004f;  // beta1
    Generate_Hkl_Laue(1, MaxREFLX, 1);
    const int n = NREFL[0][0];
    ASSERT_GT(n, 10);
    for (int i = 0; i < n; ++i) {
        const float d = REFS(i, 3, 0);
        SCOPED_TRACE(d);
        EXPECT_GE(d, 0.42f - 1e-5f);
        EXPECT_LE(d, 2.0f + 1e-5f);
        EXPECT_NEAR(REFS(i, 1, 0), 10000.0f * d, 1e-2f);
        EXPECT_NEAR(HALFG(i, 0), 10.0f * d * d, 1e-4f);
        EXPECT_NEAR(HALFL(i, 0), 2.0f * d, 1e-5f);
        EXPECT_NEAR(REFS(i, 4, 0), 0.1f + 0.2f / d, 1e-5f);
        EXPECT_NEAR(REFS(i, 5, 0), 0.03f + 0.004f / (d * d * d * d), 1e-5f);
        EXPECT_NEAR(REFS(i, 2, 0), 0.6f * d * d * d * d, 1e-4f);
        if (i > 0) {
            EXPECT_LE(REFS(i - 1, 1, 0), REFS(i, 1, 0));
        }
    }
}
