#include "single_crystal/laue_intensities_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "single_crystal/laue_reflection_lists.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

struct Stopped {};

// One Laue pattern of one phase in P 21/c (0k0 with k odd and h0l with l odd absent),
// band 0.8-3.0 A, d-min 1.0 A.
struct Laue_Reader : ::testing::Test {
    static std::vector<Dyn_Array<float>*> reals() {
        return {&FOBS, &SIGM, &HALFG, &HALFL, &ALFI, &BETI, &SL_I, &DL_I};
    }
    static std::vector<Dyn_Array<int>*> ints() { return {&IREFS, &IHKL, &ICOD, &IWW}; }
    void SetUp() override {
        rt::close_all();
        ASSERT_TRUE(rt::open_write(7, "laue.out").ok());
        rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
        saved_reflx_ = MaxREFLX;
        saved_points_ = MaxPOINT;
        MaxREFLX = 20;
        MaxPOINT = 40;
        release();
        ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        for (auto* a : ints()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        for (auto* a : reals()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        NREFL = {};
        Laue_Files_Read = {};
        Run_Flags = Run_Flags_Record{};
        Run_Flags.Nph = 1;
        Run_Flags.NPATT = 1;
        Pattern_Record& pat = Pattern_Records[0];
        pat = Pattern_Record{};
        pat.Uni = 10;
        pat.Inc_Spect = 1;
        pat.Lambda_min = 0.8f;
        pat.Lambda_max = 3.0f;
        pat.SXtal_Sets = 1;
        pat.SX_File_Names = {"laue_set1.int"};
        Observed_Patterns[0] = Observed_Pattern{};
        Phase_Dlim[0][0] = 1.0f;
        Phase_Record& ph = Phase_Records[0];
        ph = Phase_Record{};
        odx::Define_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, ph.Cell);
        odx::Set_SpaceGroup("P 21/c", ph.Space_Group);
        ph.Pattern[0].Irf = 4;
        Atom_Records[0] = Atom_Record{};
        std::ofstream f("laue_set1.int");
        f << "Laue test intensities\n"
             "! h k l F2 sF2 c7 d c9 angle lambda c12 c13\n"
             "  1  1  0  100.0  10.0  0  2.0  0  0.1  1.0  0  0\n"
             "  0  1  0   50.0   5.0  0  3.0  0  0.0  1.0  0  0\n"
             "  1  1  1   30.0   0.0  0  1.0  0  0.0  1.5  0  0\n"
             "  2  1  1   10.0   1.0  0  0.9  0  0.0  1.0  0  0\n"
             "  1  2  0   20.0   2.0  0  2.0  0  0.0  3.5  0  0\n"
             "  0  0  0    0.0   0.0  0  1.0  0  0.0  1.0  0  0\n"
             "  1  2  2   40.0   4.0  0  1.5  0  0.0  1.0  0  0\n";
    }
    void TearDown() override {
        rt::set_stop_handler({});
        rt::close_all();
        release();
        MaxREFLX = saved_reflx_;
        MaxPOINT = saved_points_;
        Phase_Records[0] = Phase_Record{};
        Pattern_Records[0] = Pattern_Record{};
        Atom_Records[0] = Atom_Record{};
        Laue_Files_Read = {};
    }
    static void release() {
        Release_Array(REFS, 4);
        for (auto* a : ints()) Release_Array(*a, 4);
        for (auto* a : reals()) Release_Array(*a, 4);
    }
    static std::string listing() {
        rt::flush(7);
        std::ifstream f("laue.out");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    int saved_reflx_ = 0, saved_points_ = 0;
};

TEST_F(Laue_Reader, RowsCodesAndSumsOfOneFile) {
    Read_Laue_Intensities(1, 1);
    // The line with d below d-min is not stored; 0 0 0 ends the file.
    ASSERT_EQ(NREFL[0][0], 4);
    struct Expected {
        int h, k, l, icod;
        float sigma, stl, lp;
    };
    const Expected rows[] = {
        {1, 1, 0, 1, 10.0f, 0.25f, 16.0f},          // 4 (d / lambda)^2
        {0, 1, 0, 0, 5.0f, 0.5f / 3.0f, 36.0f},     // absent in P 21/c: excluded
        {1, 1, 1, 1, 2.0f, 0.5f, 4.0f / 2.25f},     // d = d-min accepted; sigma 0 becomes 2
        {1, 2, 0, 0, 2.0f, 0.25f, 16.0f / 12.25f},  // outside the band
    };
    for (int r = 0; r < 4; ++r) {
        const int t = MaxREFLX - 1 - r;
        const Expected& e = rows[r];
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, 0));
        EXPECT_EQ(c.h, e.h) << r;
        EXPECT_EQ(c.k, e.k) << r;
        EXPECT_EQ(c.l, e.l) << r;
        EXPECT_EQ(ICOD(t, 0), e.icod) << r;
        EXPECT_EQ(IWW(t, 0), 1) << r;
        EXPECT_FLOAT_EQ(SIGM(t, 0), e.sigma) << r;
        EXPECT_FLOAT_EQ(REFS(t, 3, 0), e.stl) << r;
        EXPECT_FLOAT_EQ(REFS(t, 2, 0), e.lp) << r;
    }
    const Laue_Intensity_Sums& s = Laue_Sums[0][0];
    EXPECT_EQ(s.Nobserv, 2);
    EXPECT_DOUBLE_EQ(s.SumF2, 130.0);
    EXPECT_NEAR(s.SumF2w, 100.0 + 225.0, 1e-9);   // (100/10)^2 + (30/2)^2
    EXPECT_NEAR(s.MeanVar, (100.0 + 4.0) / 2.0, 1e-9);
    const std::string out = listing();
    EXPECT_NE(out.find(" -> Reflection: (   0   1   0) with intensity:       50.00(        5.00)  of set  1"
                       " is forbidden (excluded)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" -> Reflection: (   1   2   0) with intensity:       20.00(        2.00)  of set  1"
                       " is excluded\n    because it is outside then considered wavelength range. Observed Lambda ="
                       " 3.50000\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" => Only reflections with d > dmin:  1.0000 Angstroms are considered\n"), std::string::npos);
    EXPECT_NE(out.find(" -> Nobserv (I>n*sigma):      2 -> Total Number of reflections:          4\n"),
              std::string::npos);
}

// An absent reflection of a nuclear phase with magnetic atoms may carry a magnetic
// contribution: it is kept and calculated.
TEST_F(Laue_Reader, AbsentReflectionOfAPhaseWithMagneticAtomsIsKept) {
    Phase_Records[0].Nat = 1;
    Atom_Records[0].N_t = 1;
    Read_Laue_Intensities(1, 1);
    ASSERT_EQ(NREFL[0][0], 4);
    EXPECT_EQ(ICOD(MaxREFLX - 2, 0), -1);
    EXPECT_EQ(Laue_Sums[0][0].Nobserv, 3);
    EXPECT_EQ(listing().find("is forbidden"), std::string::npos);
}

TEST_F(Laue_Reader, SecondPhaseOfThePatternGetsNoRows) {
    Run_Flags.Nph = 2;
    Phase_Records[1] = Phase_Records[0];
    Phase_Dlim[1][0] = 0.0f;
    Read_Laue_Intensities(1, 1);
    Read_Laue_Intensities(1, 2);
    EXPECT_EQ(NREFL[0][0], 4);
    EXPECT_EQ(NREFL[1][0], 0);
    EXPECT_EQ(Laue_Sums[1][0].Nobserv, 0);
    Phase_Records[1] = Phase_Record{};
}

// The second phase reads no rows, but the generated list of the first one takes room:
// 4 rows + R generated against MaxREFLX = 20.
TEST_F(Laue_Reader, GeneratedReflectionsOfEarlierPhasesCountInTheSizeCheck) {
    struct Case {
        int generated_first, generated_second;
        bool stops;
    };
    for (const Case& c : {Case{16, 0, false}, Case{17, 0, true}, Case{0, 30, false}}) {
        Run_Flags.Nph = 2;
        Phase_Records[1] = Phase_Records[0];
        Phase_Dlim[1][0] = 0.0f;
        NREFL = {};
        Laue_Files_Read = {};
        Laue_Generated_Reflections.NLaueRef = {};
        Read_Laue_Intensities(1, 1);
        Laue_Generated_Reflections.NLaueRef[0] = c.generated_first;
        Laue_Generated_Reflections.NLaueRef[1] = c.generated_second;  // its own list does not count
        if (c.stops) {
            EXPECT_THROW(Read_Laue_Intensities(1, 2), Stopped) << c.generated_first;
            EXPECT_NE(listing().find(" -> Too many reflections!!! More than :  20\n"), std::string::npos);
        } else {
            EXPECT_NO_THROW(Read_Laue_Intensities(1, 2)) << c.generated_first;
        }
    }
    Laue_Generated_Reflections.NLaueRef = {};
    Phase_Records[1] = Phase_Record{};
}

// The packed code holds each index in -128 ... 127; the first index outside ends the file.
TEST_F(Laue_Reader, IndicesAtTheEndsOfThePackedRangeAreStored) {
    std::ofstream("laue_set1.int") << "title\n"
                                      "  -128    1    1  10 1 0 2.0 0 0 1.0 0 0\n"
                                      "     1 -128    1  10 1 0 2.0 0 0 1.0 0 0\n"
                                      "     1    1 -128  10 1 0 2.0 0 0 1.0 0 0\n"
                                      "   127  127  127  10 1 0 2.0 0 0 1.0 0 0\n"
                                      "   128    1    1  10 1 0 2.0 0 0 1.0 0 0\n"
                                      "     1    1    0  10 1 0 2.0 0 0 1.0 0 0\n";
    Read_Laue_Intensities(1, 1);
    ASSERT_EQ(NREFL[0][0], 4);
    const int expected[4][3] = {{-128, 1, 1}, {1, -128, 1}, {1, 1, -128}, {127, 127, 127}};
    for (int r = 0; r < 4; ++r) {
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(MaxREFLX - 1 - r, 0));
        EXPECT_EQ(c.h, expected[r][0]) << r;
        EXPECT_EQ(c.k, expected[r][1]) << r;
        EXPECT_EQ(c.l, expected[r][2]) << r;
    }
    EXPECT_EQ(Laue_Sums[0][0].Nobserv, 4);
}

// A line below d-min (1.0 here) is skipped whatever its d or wavelength; the lines after
// it are read.
TEST_F(Laue_Reader, LinesBelowDminAreSkippedAndTheFileReadOn) {
    for (const char* below : {"  2 0 0  10 1 0  0.0 0 0 1.0 0 0\n", "  2 0 0  10 1 0 -1.0 0 0 1.0 0 0\n",
                              "  2 0 0  10 1 0  0.5 0 0 0.0 0 0\n"}) {
        SCOPED_TRACE(below);
        NREFL = {};
        Laue_Files_Read = {};
        std::ofstream("laue_set1.int") << "title\n"
                                          "  1 1 0  10 1 0 2.0 0 0 1.0 0 0\n"
                                       << below << "  1 2 2  40 4 0 1.5 0 0 1.0 0 0\n";
        Read_Laue_Intensities(1, 1);
        ASSERT_EQ(NREFL[0][0], 2);
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(MaxREFLX - 2, 0));
        EXPECT_EQ(c.k, 2);
        EXPECT_EQ(c.l, 2);
    }
}

// A zero wavelength outside the band (0.8-3.0 A) is excluded like any other and the file
// read on; only a zero wavelength the band would let through stops the run.
TEST_F(Laue_Reader, ZeroWavelengthOutsideTheBandIsExcludedAndTheFileReadOn) {
    std::ofstream("laue_set1.int") << "title\n"
                                      "  1 1 0  10 1 0 2.0 0 0 1.0 0 0\n"
                                      "  1 1 1  20 2 0 1.5 0 0 0.0 0 0\n"
                                      "  1 2 2  40 4 0 1.5 0 0 1.0 0 0\n";
    ASSERT_NO_THROW(Read_Laue_Intensities(1, 1));
    ASSERT_EQ(NREFL[0][0], 3);
    EXPECT_EQ(ICOD(MaxREFLX - 2, 0), 0);
    EXPECT_EQ(ICOD(MaxREFLX - 3, 0), 1);
    EXPECT_EQ(Laue_Sums[0][0].Nobserv, 2);
    EXPECT_NE(listing().find(" -> Reflection: (   1   1   1) with intensity:       20.00(        2.00)  of set  1 is excluded\n"
                             "    because it is outside then considered wavelength range. Observed Lambda = 0.00000\n"),
              std::string::npos)
        << listing();

    Pattern_Records[0].Lambda_min = 0.0f;
    NREFL = {};
    Laue_Files_Read = {};
    EXPECT_THROW(Read_Laue_Intensities(1, 1), Stopped);
}

// With Rmub < 0 a negative F2 counts as observed: it enters SumF2, and adds 0 to SumF (its
// square root would make the sum NaN).
TEST_F(Laue_Reader, NegativeObservedIntensityAddsNothingToSumF) {
    Phase_Records[0].Pattern[0].RMub = -3.0f;
    std::ofstream("laue_set1.int") << "title\n"
                                      "  1 1 0   16 2 0 2.0 0 0 1.0 0 0\n"
                                      "  1 1 1   -4 2 0 2.0 0 0 1.0 0 0\n"
                                      "  1 2 2    9 1 0 2.0 0 0 1.0 0 0\n";
    Read_Laue_Intensities(1, 1);
    const Laue_Intensity_Sums& s = Laue_Sums[0][0];
    EXPECT_EQ(s.Nobserv, 3);
    EXPECT_DOUBLE_EQ(s.SumF, 7.0);
    EXPECT_DOUBLE_EQ(s.SumF2, 21.0);
    EXPECT_NE(listing().find(" -> SumF:         7.0 SumF2:        21.0 SumF2w:       149.0\n"), std::string::npos)
        << listing();
}

TEST_F(Laue_Reader, FileWithoutReflectionsStopsTheRun) {
    std::ofstream("laue_set1.int") << "title\n  0  0  0  0 0 0 1 0 0 1 0 0\n";
    EXPECT_THROW(Read_Laue_Intensities(1, 1), Stopped);
}

// A powder phase on pattern 1 and a second phase measured alone on the Laue pattern 2:
// the file of pattern 2 (no phase column) fills the rows of phase 2, whose phase code keeps
// the 1 of the run reset. The rows are still the observations of phase 2 and get their
// generated reflections; only a multiphase pattern sorts its rows by the phase code.
TEST_F(Laue_Reader, RowsOfTheOnlyLauePhaseAfterAPowderPhaseAreAssigned) {
    release();
    ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 2));
    for (auto* a : ints()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 2));
    for (auto* a : reals()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 2));
    Release_Array(KR, 4);
    Release_Array(Code_ph, 1);
    ASSERT_TRUE(Allocate_Array(KR, 4, MaxPOINT, 2));
    ASSERT_TRUE(Allocate_Array(Code_ph, 1, MaxREFLX, 1));
    Run_Flags.Nph = 2;
    Run_Flags.NPATT = 2;
    Pattern_Records[1] = Pattern_Records[0];
    Pattern_Records[1].Thmin = 0.05f;
    Pattern_Records[1].Thmax = 0.6f;
    Pattern_Records[1].Delta_SinT_Lamb = 1.0f;  // the file's d-spacings are not those of the cell
    Pattern_Records[0] = Pattern_Record{};  // powder
    Observed_Patterns[1] = Observed_Pattern{};
    Phase_Records[1] = Phase_Records[0];
    Phase_Records[1].Pattern[0] = Phase_Pattern_Record{};
    Phase_Records[1].Pattern[1].Contribution = 1;
    Phase_Records[1].Pattern[1].Irf = 4;
    Phase_Records[0].Pattern[0].Contribution = 1;
    Phase_Records[0].Pattern[0].Irf = 0;
    Phase_Dlim[1][1] = 1.0f;
    Laue_Generated_Reflections = Laue_Generated_Reflections_Record{};
    Laue_Observation_Factors = Laue_Observation_Factors_Record{};

    Read_Laue_Intensities(2, 2);
    ASSERT_EQ(NREFL[1][1], 4);
    for (int t = 0; t < MaxREFLX; ++t) Code_ph(t, 0) = 1;  // as the run reset leaves it
    Wavelength_Histogram();

    const auto& g = Laue_Generated_Reflections;
    ASSERT_EQ(g.NLaueRef[0], 0);
    ASSERT_GT(g.NLaueRef[1], 0);
    // File order from the top row: 1 1 0, 0 1 0 (absent, not generated), 1 1 1, 1 2 0.
    const bool matched[] = {true, false, true, true};
    for (int r = 0; r < 4; ++r) {
        const int t = MaxREFLX - 1 - r, j = KR(t, 1);
        if (!matched[r]) {
            EXPECT_EQ(j, 0) << r;
            continue;
        }
        ASSERT_GE(j, 1) << r;
        ASSERT_LE(j, g.NLaueRef[1]) << r;
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, 1));
        EXPECT_TRUE(odx::Are_Equivalent_Reflections({c.h, c.k, c.l}, g.Laue_Ref_hkl[0][static_cast<std::size_t>(j - 1)],
                                                    Phase_Records[1].Space_Group, true))
            << r;
        EXPECT_TRUE(g.Laue_Ref_used[0][static_cast<std::size_t>(j - 1)]) << r;
    }

    // Marked multiphase, the same rows carry the code of phase 1 and are left as they are.
    Pattern_Records[1].Multiphase = true;
    for (int t = 0; t < MaxREFLX; ++t) KR(t, 1) = -7;
    Assign_Laue_Observations(2);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(KR(MaxREFLX - 1 - r, 1), -7) << r;

    Release_Array(KR, 4);
    Release_Array(Code_ph, 1);
    Laue_Generated_Reflections = Laue_Generated_Reflections_Record{};
    Laue_Observation_Factors = Laue_Observation_Factors_Record{};
    Phase_Records[1] = Phase_Record{};
    Pattern_Records[1] = Pattern_Record{};
    Phase_Dlim[1][1] = 0.0f;
}

}  // namespace
