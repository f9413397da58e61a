/*
 * Writes small reflection lists to phase.hkl, has Generate_Reflections read them for phase 1 and
 * pattern 1, and checks the global arrays, the listing or the stop that results. The fixture
 * supplies a cubic cell of edge 4, a wavelength and an angular range, so expected positions and
 * widths can be worked out by hand. The arrays and records are global, so they are rebuilt before
 * each test and released or reset after it. A stop of the run becomes an exception, which lets a
 * test go on to read the messages. Tests that check several lists in turn clear NREFL in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "data/intensity_factor.h"
#include "data/observed_data.h"
#include "data/reflection_file.h"
#include "data/reflection_lists.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

using namespace korvane;

namespace {

// Thrown by the stop handler. A type of its own keeps a stop of the run distinct from any other
// exception in EXPECT_THROW.
struct Stopped {};

struct Reflection_File : ::testing::Test {
    // The arrays with one value per reflection and pattern. Allocation and release both go through
    // these lists, so an array added here is handled in both places.
    static std::vector<Dyn_Array<float>*> reals() {
        return {&HALFG, &HALFL, &GAM, &GGI, &CCI, &ALFI, &BETI, &SL_I, &DL_I, &FF, &CORR, &ASFA, &BSFA, &FHASEN};
    }
    static std::vector<Dyn_Array<int>*> ints() { return {&IREFS, &MLT, &IHKL, &ICOD}; }
    void SetUp() override {
        // Units left open by an earlier test are closed first, so that unit 7 can be opened afresh
        // for the listing.
        rt::close_all();
        ASSERT_TRUE(rt::open_write(7, "run.out").ok());
        // The handler leaves by throwing, so control never returns to the code that asked for the
        // stop.
        rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
        // The capacity must be set before the allocations that use it. At 100 it is small enough
        // for a short file to exceed.
        MaxREFLX = 100;
        release();
        ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(Allocate_Array(SPEC_REF, 4, MaxREFLX, 1));
        for (auto* a : ints()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        for (auto* a : reals()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        NREFL = {};
        Run_Flags.Nph = 1;
        Pattern_Record& pat = Pattern_Records[0];
        pat = Pattern_Record{};
        pat.Job = 1;
        pat.Lambda1 = pat.Lambda2 = 1.5406f;
        pat.Thmin = 10.0f;
        pat.Thmax = 80.0f;
        pat.Wdt = 0.0f;
        Intensity_Corrections[0] = Intensity_Correction_Record{};
        Phase_Dlim[0][0] = 0.0f;
        Phase_Record& ph = Phase_Records[0];
        ph = Phase_Record{};
        ph.Jbt = 0;
        // With this cell d = 4 / sqrt(h^2 + k^2 + l^2), the relation behind the expected values in
        // the tests.
        odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
        odx::Set_SpaceGroup("F m -3 m", ph.Space_Group);
        ph.Pattern[0].Npr = 5;
        // With this code a record holds h, k, l and the multiplicity, with no stored value.
        ph.Pattern[0].Irf = 1;
        ph.Pattern[0].Hkl_File_Name = "phase.hkl";
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
    }
    void TearDown() override {
        rt::set_stop_handler({});
        rt::close_all();
        release();
        // The standard capacity is put back, because MaxREFLX is global and would otherwise keep
        // the value of the last test.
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
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before the reader opens it. Earlier content is replaced.
    static void write(const std::string& text) { std::ofstream("phase.hkl") << text; }
    static std::string listing() {
        // Unit 7 is still open for writing; without the flush the last lines could be missing from
        // what is read here.
        rt::flush(7);
        std::ifstream f("run.out");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}  // namespace

// Records outside the range are dropped, the block is sorted, ATZ comes from the header.
TEST_F(Reflection_File, Indices_And_Multiplicities_From_The_File) {
    // A record may use a comma as separator, run over two lines as 3 1 1 does, or end in text that
    // is ignored. For 5 5 5, lambda / (2d) is about 1.67; a sine cannot exceed 1, so the
    // reflection has no angle and is dropped.
    write("Title\n! comment\nDescription ATZ: 123.5\n 2 2 0 12\n 1 1 1  8\n 2 0 0,6\n 5 5 5 8\n 3 1\n 1 24 trailing\n");
    Generate_Reflections(1, MaxREFLX, 1);
    ASSERT_EQ(NREFL[0][0], 4);
    EXPECT_FLOAT_EQ(Phase_Records[0].ATZ, 123.5f);
    // The expected order is that of rising angle, not of the file, where 2 2 0 comes first. Each
    // multiplicity must move with its indices.
    const int want_h[] = {1, 2, 2, 3}, want_m[] = {8, 6, 12, 24};
    const float want_tt[] = {38.9687f, 45.3061f, 66.0062f, 79.3898f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Unpack_Reflection_Code(IREFS(i, 0)).h, want_h[i]);
        EXPECT_EQ(MLT(i, 0), want_m[i]);
        EXPECT_NEAR(REFS(i, 1, 0), want_tt[i], 2e-3f);
    }
    EXPECT_NE(listing().find(" => The Number of Reflections read for phase     1 and pattern#   1 is:   4"),
              std::string::npos);
    // The Laue class in its five-character field, left-adjusted.
    EXPECT_NE(listing().find("\n => Given Laue symmetry m-3m  Indices are read from file\n"), std::string::npos)
        << listing();
}

// A count of propagation vectors other than the phase's stops the run; the log shows the
// count line.
TEST_F(Reflection_File, Wrong_Number_Of_Propagation_Vectors_Shows_The_Count_Line) {
    Phase_Records[0].Nvk = 1;
    Phase_Records[0].Propagation_Vectors.resize(1);
    ASSERT_TRUE(rt::open_write(34, "run.log").ok());
    // The log is sent to a file of its own so that it can be read back. It returns to unit 6
    // before unit 34 is closed, so no later message goes to a closed unit.
    Output_Unit = 34;
    write("Title\nDescription of the list\n Number of propagation vectors:  2\n 1 0.5 0.0 0.0\n 2 0.0 0.5 0.0\n"
          " 1 1 1 1 8\n");
    EXPECT_THROW(Generate_Reflections(1, MaxREFLX, 1), Stopped);
    Output_Unit = 6;
    rt::close(34);
    std::ifstream f("run.log");
    std::stringstream log;
    log << f.rdbuf();
    EXPECT_NE(log.str().find(" => Header:  Number of propagation vectors:  2\n"), std::string::npos) << log.str();
    // The header line before the count line must not be shown in its place.
    EXPECT_EQ(log.str().find("Description"), std::string::npos);
}

// Counts and capacities wider than the listing's columns are written whole: 1200
// reflections read, and the capacity of a run of 10000 places that a longer file exceeds.
TEST_F(Reflection_File, Counts_Wider_Than_Their_Columns_Print_As_Asterisks) {
    // Rebuilds the arrays for another capacity. MaxREFLX and the array sizes must change together,
    // since the reader is given MaxREFLX as its limit.
    auto places = [](int n) {
        release();
        MaxREFLX = n;
        ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(Allocate_Array(SPEC_REF, 4, MaxREFLX, 1));
        for (auto* a : ints()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        for (auto* a : reals()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
    };
    // The records are all the same, and repeated reflections are not merged: 1200 records give
    // 1200 entries.
    auto records = [](int n) {
        std::string t = "Title\nDescription\n";
        for (int i = 0; i < n; ++i) t += " 1 1 1 8\n";
        return t;
    };
    places(12000);
    write(records(1200));
    Generate_Reflections(1, MaxREFLX, 1);
    EXPECT_EQ(NREFL[0][0], 1200);
    // The column for the count is three wide, so the four digits of 1200 come out as three
    // asterisks.
    EXPECT_NE(listing().find(" => The Number of Reflections read for phase     1 and pattern#   1 is: ***"),
              std::string::npos);
    NREFL = {};
    places(10000);
    write(records(10001));
    EXPECT_THROW(Generate_Reflections(1, MaxREFLX, 1), Stopped);
    // The capacity has four places here; 10000 needs five and comes out as four asterisks.
    EXPECT_NE(listing().find(" ****  Too many reflections"), std::string::npos);
}

// Code 2 with a propagation vector: F times the factor, the vector number kept.
TEST_F(Reflection_File, Stored_Values_And_Vector_Numbers) {
    Phase_Record& ph = Phase_Records[0];
    ph.Pattern[0].Irf = 2;
    ph.Nvk = 1;
    ph.Propagation_Vectors = {Propagation_Vector{{0.0f, 0.0f, 0.5f}, {}}};
    // The number of vectors is read after the first 31 characters of its line, hence the padding.
    // With code 2 a record holds h, k, l, the vector number, the multiplicity and F.
    write("Title\nDescription\n" + std::string(31, ' ') + "  1\n 1 0.0 0.0 0.5\n 1 1 1 0 8 10.0\n 0 0 1 1 2 3.0\n");
    Generate_Reflections(1, MaxREFLX, 1);
    ASSERT_EQ(NREFL[0][0], 2);
    // (0 0 1) + k: d = 4/1.5; 1 1 1: d = 4/sqrt(3)
    const float s_sat = 1.5f / 8.0f, s_111 = std::sqrt(3.0f) / 8.0f;
    // The factor is 1 / (2 sin^2(theta) cos(theta)), where sin(theta) is the wavelength times
    // 1/(2d). For the satellite the sine is 0.1875 * 1.5406 = 0.289 and the factor about 6.26, so
    // F = 3 is stored as about 18.8.
    const float lp[] = {[&] {
                            const float th = std::asin(s_sat * 1.5406f);
                            return 1.0f / (2 * std::sin(th) * std::sin(th) * std::cos(th));
                        }(),
                        [&] {
                            const float th = std::asin(s_111 * 1.5406f);
                            return 1.0f / (2 * std::sin(th) * std::sin(th) * std::cos(th));
                        }()};
    // The satellite stands second in the file but has the larger d, 2.67 against 2.31, so it sorts
    // first. IHKL keeps its vector number; 0 marks a reflection without a vector.
    EXPECT_EQ(IHKL(0, 0), 1);
    EXPECT_EQ(Unpack_Reflection_Code(IREFS(0, 0)).l, 1);
    EXPECT_NEAR(REFS(0, 2, 0), 3.0f * lp[0], 1e-4f * lp[0]);
    EXPECT_EQ(IHKL(1, 0), 0);
    EXPECT_NEAR(REFS(1, 2, 0), 10.0f * lp[1], 1e-4f * lp[1]);
}

TEST_F(Reflection_File, Failures_Stop_The_Run) {
    struct Case {
        const char* name;
        std::string file;
        int nvk;
    };
    const std::vector<Case> cases = {
        {"missing file", "", 0},
        {"wrong vector count", "Title\nDescription\n" + std::string(31, ' ') + "  2\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by an earlier case or test would hide the missing-file failure, so it is
        // removed; an empty text then means that none is written.
        std::remove("phase.hkl");
        if (!c.file.empty()) write(c.file);
        Phase_Records[0].Nvk = c.nvk;
        Phase_Records[0].Propagation_Vectors.assign(static_cast<std::size_t>(c.nvk), Propagation_Vector{});
        EXPECT_THROW(Generate_Reflections(1, MaxREFLX, 1), Stopped);
        // The stop leaves by exception, so unit 15 is closed here to start the next case with it
        // free.
        rt::close(15);
    }
}

TEST_F(Reflection_File, Too_Many_Reflections_Stop) {
    std::string text = "Title\nDescription\n";
    // Both reflections lie inside the range, so all 120 records count against the capacity of 100.
    for (int i = 0; i < 60; ++i) text += " 1 1 1 8\n 2 0 0 6\n";
    write(text);
    EXPECT_THROW(Generate_Reflections(1, MaxREFLX, 1), Stopped);
    EXPECT_NE(listing().find("  100  Too many reflections"), std::string::npos);
}

// Profile matching from a file without intensities on a pattern of variable step: the
// first estimate of each reflection takes the height of the point located at its
// position: the last point below it.
TEST_F(Reflection_File, First_Estimates_Read_The_Located_Point_Of_A_Variable_Step) {
    Phase_Records[0].Jbt = 2;
    Phase_Pattern_Parameters[0][0].Value[0] = 1.0f;   // Scale
    Phase_Pattern_Parameters[0][0].Value[4] = 0.01f;  // W: a width of 0.1 deg
    // 10 + 3500 * 0.02 = 80, so the points span the whole range from Thmin to Thmax.
    const int npts = 3501;
    for (auto* a : {&TXV, &Y, &BK}) {
        Release_Array(*a, 4);
        ASSERT_TRUE(Allocate_Array(*a, 4, npts, 1));
    }
    Observed_Patterns[0] = Observed_Pattern{};
    Observed_Patterns[0].NPTS = npts;
    // The abscissae are in fact evenly spaced, but with this flag at 0 the point has to be located
    // in TXV.
    Observed_Patterns[0].Constant_Step = 0;
    write("Title\nDescription\n 1 1 1  8\n 2 0 0  6\n");
    // The estimates over a flat pattern 100 above the background, then over heights that
    // grow by one a point.
    std::vector<float> flat, sloped;
    // The flat pattern is the reference. Dividing the sloped estimate by the flat one cancels
    // scale, width and multiplicity and leaves just the height of the point that was read.
    for (const bool slope : {false, true}) {
        for (int i = 0; i < npts; ++i) {
            TXV(i, 0) = 10.0f + 0.02f * static_cast<float>(i);
            Y(i, 0) = 110.0f + (slope ? static_cast<float>(i) : 0.0f);
            BK(i, 0) = 10.0f;
        }
        NREFL = {};
        Generate_Reflections(1, MaxREFLX, 1);
        ASSERT_EQ(NREFL[0][0], 2);
        for (int r = 0; r < 2; ++r) (slope ? sloped : flat).push_back(FF(r, 0));
    }
    for (int r = 0; r < 2; ++r) {
        const float x = REFS(r, 1, 0);
        int below = 0;  // 0-based index of the last abscissa below x
        while (below + 1 < npts && TXV(below + 1, 0) < x) ++below;
        // For 1 1 1 at 38.969 degrees the last point below has index 1448, so the ratio is (110 +
        // 1448 - 10) / 100 = 15.48. The next point would give 15.49, far outside the tolerance.
        EXPECT_NEAR(sloped[r] / flat[r], (Y(below, 0) - 10.0f) / 100.0f, 1e-5f) << x;
    }
    // TearDown does not release these three arrays, so the test does it.
    for (auto* a : {&TXV, &Y, &BK}) Release_Array(*a, 4);
    Observed_Patterns[0] = Observed_Pattern{};
}

namespace {

// Time of flight: the phase's GauSiz joins Sig-2, so the Gaussian term sigma^2 of an
// entry at d grows by GauSiz d^4; the column 4 value is d.
TEST_F(Reflection_File, Time_Of_Flight_Gaussian_Size_Joins_Sig2) {
    Pattern_Record& pat = Pattern_Records[0];
    pat.Uni = 1;
    pat.Job = -1;
    // The position is 10000 d, about 23094 for 1 1 1, which lies between the limits set below.
    pat.Total_Dtt1 = 10000.0f;
    pat.Thmin = 5000.0f;
    pat.Thmax = 40000.0f;
    auto sigma2_of_111 = [&](float gausiz) {
        NREFL = {};
        // Slots are numbered from 1 in the comments and from 0 in the array, hence the - 1.
        Phase_Pattern_Parameters[0][0].Value[3 - 1] = 0.0f;   // Sig-2
        Phase_Pattern_Parameters[0][0].Value[5 - 1] = 4.0f;   // Sig-0
        Phase_Pattern_Parameters[0][0].Value[34 - 1] = gausiz;
        write("Title\nDescription\n 1 1 1 8\n");
        Generate_Reflections(1, MaxREFLX, 1);
        EXPECT_EQ(NREFL[0][0], 1);
        // For time of flight HALFG holds sigma^2 itself, not a width, so the two results can be
        // subtracted directly.
        return HALFG(0, 0);
    };
    const float d = 4.0f / std::sqrt(3.0f);
    const float without = sigma2_of_111(0.0f);
    EXPECT_NEAR(without, 4.0f, 1e-4f);
    EXPECT_NEAR(REFS(0, 3, 0), d, 1e-5f);
    // Sig-0 cancels in the difference. With d^2 = 16/3, d^4 is 28.44 and the expected growth 2 *
    // 28.44 = 56.9.
    EXPECT_NEAR(sigma2_of_111(2.0f) - without, 2.0f * d * d * d * d, 1e-3f);
}


// Time of flight: the strain S enters sigma^2 as (1 - LorStr)^2 S d^2 and the Lorentzian
// width as LorStr sqrt(S) d; LStr joins Gam-1 only.
TEST_F(Reflection_File, Time_Of_Flight_Strain_Shares_Follow_LorStr) {
    Pattern_Record& pat = Pattern_Records[0];
    pat.Uni = 1;
    pat.Job = -1;
    pat.Total_Dtt1 = 10000.0f;
    pat.Thmin = 5000.0f;
    pat.Thmax = 40000.0f;
    Phase_Records[0].Strain_Model = 9;  // S = the first strain coefficient
    auto& v = Phase_Pattern_Parameters[0][0].Value;
    v[5 - 1] = 4.0f;      // Sig-0
    v[18 - 1] = 0.25f;    // S
    v[33 - 1] = 0.5f;     // LorStr
    v[49 - 1] = 0.1f;     // LStr
    write("Title\nDescription\n 1 1 1 8\n");
    Generate_Reflections(1, MaxREFLX, 1);
    ASSERT_EQ(NREFL[0][0], 1);
    const float d = 4.0f / std::sqrt(3.0f);
    // (1 - 0.5)^2 * 0.25 * 16/3 = 0.333, so sigma^2 is 4.333; LStr must leave it unchanged.
    EXPECT_NEAR(HALFG(0, 0), 4.0f + 0.25f * 0.25f * d * d, 1e-4f);
    // LStr adds 0.1 and the strain 0.5 * sqrt(0.25) = 0.25, so the width is 0.35 * 2.309 = 0.808.
    EXPECT_NEAR(HALFL(0, 0), (0.1f + 0.5f * 0.5f) * d, 1e-5f);
    Phase_Records[0].Strain_Model = 0;
}
}  // namespace

namespace {

// Energy patterns with the split pseudo-Voigt get the right half too:
// HALFL = sqrt(Ur E^2 + Vr E + Wr).
TEST_F(Reflection_File, Energy_Split_Pseudo_Voigt_Right_Half) {
    Pattern_Record& pat = Pattern_Records[0];
    pat.Uni = 2;
    pat.Job = 0;
    pat.Total_Dtt1 = 100.0f;
    pat.Thmin = 10.0f;
    pat.Thmax = 100.0f;
    // This profile number selects the split shape, for which HALFL carries the right half-width.
    Phase_Records[0].Pattern[0].Npr = 11;
    Phase_Pattern_Parameters[0][0].Value[5 - 1] = 0.01f;   // W
    Phase_Pattern_Parameters[0][0].Value[48 - 1] = 0.04f;  // Wr
    Phase_Pattern_Parameters[0][0].Value[47 - 1] = 0.001f; // Vr
    write("Title\nDescription\n 1 1 1 8\n");
    Generate_Reflections(1, MaxREFLX, 1);
    ASSERT_EQ(NREFL[0][0], 1);
    // The energy is Total_Dtt1 / d = 100 * sqrt(3) / 4 = 43.3, inside the range of 10 to 100.
    const float e = 100.0f * std::sqrt(3.0f) / 4.0f;
    EXPECT_NEAR(REFS(0, 1, 0), e, 1e-3f);
    // The left half comes from W alone: sqrt(0.01) = 0.1.
    EXPECT_NEAR(REFS(0, 0, 0), 0.1f, 1e-6f);
    // Ur is not set and adds nothing: sqrt(0.0433 + 0.04) = 0.289, clearly apart from the left
    // half of 0.1.
    EXPECT_NEAR(HALFL(0, 0), std::sqrt(0.001f * e + 0.04f), 1e-6f);
}

}  // namespace
