#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "data/integrated_intensity_file.h"
#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/sx_phase_results.h"

using namespace korvane;

namespace {

struct Stopped {};

struct Intensity_File : ::testing::Test {
    static std::vector<Dyn_Array<float>*> reals() { return {&FOBS, &SIGM, &ASFA, &BSFA, &GAM}; }
    static std::vector<Dyn_Array<int>*> ints() { return {&IREFS, &MLT, &IHKL, &ICOD}; }
    void SetUp() override {
        rt::close_all();
        ASSERT_TRUE(rt::open_write(7, "run.out").ok());
        rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
        MaxREFLX = 6000;
        saved_points_ = MaxPOINT;
        MaxPOINT = 6000;  // the points share the rows below the reflections
        release();
        ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(Allocate_Array(extraSXinfo, 60, MaxREFLX, 1));
        for (auto* a : ints()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        for (auto* a : reals()) ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        NREFL = {};
        Engine_Error_Flag = false;
        Pattern_Records[0] = Pattern_Record{};
        Observed_Patterns[0] = Observed_Pattern{};
        CODFIL = {};
        CODFIL[0] = "nosuchcode";
        Phase_Dlim[0][0] = 0.0f;
        Intensity_Sigma_Factor[0][0] = 0.0f;
        Phase_Record& ph = Phase_Records[0];
        ph = Phase_Record{};
        odx::Define_Cell({15.8489f, 5.5008f, 23.118f}, {90.0f, 96.916f, 90.0f}, ph.Cell);
        odx::Set_SpaceGroup("P 21/c", ph.Space_Group);
        ph.Pattern[0].Irf = 4;
    }
    void TearDown() override {
        rt::set_stop_handler({});
        rt::close_all();
        release();
        MaxREFLX = Standard_MaxREFLX;
        MaxPOINT = saved_points_;
        Phase_Records[0] = Phase_Record{};
        CODFIL = {};
    }
    static void release() {
        Release_Array(REFS, 4);
        Release_Array(extraSXinfo, 60);
        for (auto* a : ints()) Release_Array(*a, 4);
        for (auto* a : reals()) Release_Array(*a, 4);
    }
    int saved_points_ = 0;
    static std::string listing() {
        rt::flush(7);
        std::ifstream f("run.out");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}  // namespace

// The converted SHELX file of S2dipyridyl (P 21/c, Mo K-alpha).
TEST_F(Intensity_File, Single_Crystal_F2_File_Of_Dipyridyl) {
    CODFIL[1] = std::string(TEST_DATA_DIR) + "/S2dipyridyl_F2";
    Read_Intensity_File(1, 1);
    const auto& s = Intensity_Summaries[0][0];
    EXPECT_EQ(s.Count, 4508);
    EXPECT_EQ(NREFL[0][0], 4508);
    EXPECT_EQ(s.Negative, 136);
    EXPECT_EQ(s.Nobserv, 4508 - 136);  // n = 0: every non-negative intensity is observed
    EXPECT_FLOAT_EQ(s.Lambda, 0.71073f);
    // First record 2 0 0, 7400.26(91.71), in the top row.
    const int top = MaxREFLX - 1;
    const auto u = Unpack_Reflection_Code(IREFS(top, 0));
    EXPECT_EQ(u.h, 2);
    EXPECT_EQ(u.k, 0);
    EXPECT_EQ(u.l, 0);
    EXPECT_FLOAT_EQ(FOBS(top, 0), 7400.26f);
    EXPECT_FLOAT_EQ(SIGM(top, 0), 91.71f);
    EXPECT_EQ(ICOD(top, 0), 1);
    EXPECT_NEAR(REFS(top, 3, 0), 1.0f / (15.8489f * std::sin(96.916f * 3.14159265f / 180.0f)), 1e-5f);
    EXPECT_NE(listing().find(" -> Format of data: (3i4,2f12.2,i4,3f8.2)"), std::string::npos);
    EXPECT_NE(listing().find(" => Conventional weight: w(H)=1.0/Variance(GobsH)"), std::string::npos);
}

TEST_F(Intensity_File, Small_Files_Format_Extension_Sigma_Absences_And_End) {
    CODFIL[1] = "small";
    std::ofstream("small.int") << "Title line\n! a comment\n(3i4,2f8.1,i4)\n1.5 1 0 0 0 0 2 0\n"
                                  "   1   0   0    10.0     1.0   1\n"   // F = 10(1): F^2 = 100(20)
                                  "   0   1   0     3.0     0.0   1\n"   // 0 k 0, k odd: absent
                                  "   1   1   1     4.0     0.5  30\n"   // domain 30 becomes 0
                                  "   0   0   0     0.0     0.0   0\n"
                                  "   2   2   2     1.0     1.0   1\n";  // after the end record
    Read_Intensity_File(1, 1);
    const auto& s = Intensity_Summaries[0][0];
    ASSERT_EQ(s.Count, 3);
    const std::string out = listing();
    EXPECT_NE(out.find(" WARNING: For integrated intensity data the program expect to read 3 final real numbers"),
              std::string::npos);
    EXPECT_NE(out.find("(3i4,2f8.1,i4,3f8.0)"), std::string::npos);
    EXPECT_NE(out.find(" -> Reflection: (   0   1   0)  of domain   1 is forbidden (excluded)"), std::string::npos);
    const int t = MaxREFLX - 1;
    // F converted to F^2 with sigma(F^2) = 2 F sigma(F); a zero sigma became 2.
    EXPECT_FLOAT_EQ(FOBS(t, 0), 100.0f);
    EXPECT_FLOAT_EQ(SIGM(t, 0), 20.0f);
    EXPECT_EQ(ICOD(t - 1, 0), 0);
    EXPECT_FLOAT_EQ(SIGM(t - 1, 0), 2.0f * 3.0f * 2.0f);
    EXPECT_EQ(ICOD(t - 2, 0), 0);
    EXPECT_EQ(s.Nobserv, 1);  // the absent and domain-0 reflections are not observed
    EXPECT_DOUBLE_EQ(s.MeanVariance, 400.0);
}

// A magnetic phase marked "Mag" on its symbol line keeps a reflection that its nuclear
// group forbids, as a magnetic one (domain code negated); unmarked it is forbidden.
TEST_F(Intensity_File, Absent_Reflection_Of_A_Phase_Marked_Magnetic_Is_Kept_As_Magnetic) {
    CODFIL[1] = "marked";
    Phase_Records[0].Jbt = 10;
    for (const int marked : {0, 1}) {
        NREFL = {};
        Phase_Records[0].Magnetic_Symmetry_Below = marked;
        std::ofstream("marked.int") << "Title line\n(3i4,2f8.1,i4,3f8.0)\n1.5 0 0 0 0 0 0 0\n"
                                       "   1   0   0    10.0     1.0   1\n"
                                       "   0   1   0     3.0     1.0   1\n";  // 0 k 0, k odd: absent
        Read_Intensity_File(1, 1);
        const int t = MaxREFLX - 1;
        EXPECT_EQ(ICOD(t - 1, 0), marked == 1 ? -1 : 0) << marked;
        EXPECT_EQ(listing().find("is forbidden (excluded)") == std::string::npos, marked == 1) << marked;
        rt::close(7);
        ASSERT_TRUE(rt::open_write(7, "run.out").ok());
    }
}

// A file without its format line or control line stops with the format-item message alone.
TEST_F(Intensity_File, A_Missing_Format_Item_Stops_With_Its_Message) {
    const char* files[] = {
        "Title\n",                                       // no format line
        "Title\n! only comments\n",                      // no parenthesised line
        "Title\n(3i4,2f8.1,i4,3f8.2)\n",                // no control line
        "Title\n(3i4,2f8.1,i4,3f8.2)\n1.5 x 0 0 0 0 0 0\n",  // control line unreadable
    };
    for (const char* text : files) {
        SetUp();
        CODFIL[1] = "head";
        std::ofstream("head.int") << text;
        testing::internal::CaptureStdout();
        EXPECT_THROW(Read_Intensity_File(1, 1), Stopped) << text;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("Error reading the format item in the integrated intensity file"), std::string::npos)
            << text << said;
        EXPECT_EQ(said.find("Please check"), std::string::npos) << text << said;
    }
}

// A format the records cannot be read with reads no reflection.
TEST_F(Intensity_File, An_Unusable_Format_Reads_No_Reflection) {
    CODFIL[1] = "badfmt";
    std::ofstream("badfmt.int") << "Title\n(3i4,2q8.1,i4,3f8.2)\n1.5 0 0 0 0 0 0 0\n"
                                   "   1   0   0    10.0     1.0   1\n";
    testing::internal::CaptureStdout();
    EXPECT_THROW(Read_Intensity_File(1, 1), Stopped);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find(" No reflection read: Probably the format given in the INT file is wrong"), std::string::npos)
        << said;
}

// The title is listed as the file gives it; F input keeps the sum of the observed F.
TEST_F(Intensity_File, Title_Listed_As_Read_And_F_Input_Sums) {
    CODFIL[1] = "title";
    std::ofstream("title.int") << "   Indented title\n(3i4,2f8.1,i4)\n1.5 1 0 0 0 0 2 0\n"
                                  "   1   0   0    10.0     1.0   1\n"
                                  "   1   1   1     4.0     0.5   1\n";
    Read_Intensity_File(1, 1);
    EXPECT_NE(listing().find(" -> Title:    Indented title\n"), std::string::npos) << listing();
    const auto& s = Intensity_Summaries[0][0];
    EXPECT_EQ(s.Nobserv, 2);
    EXPECT_DOUBLE_EQ(s.SumF2, 116.0);
    EXPECT_DOUBLE_EQ(s.SumF, 14.0);
}

// F input: F2 100 (sigma 20) and 16 (sigma 4) give SumF2w = 100^2/400 + 16^2/16 = 41,
// divided by the previous chi-square when the phase asks for it and that exceeds 0.1.
TEST_F(Intensity_File, F_Input_Variances_Scaled_By_The_Previous_Chi_Square) {
    struct Case {
        float rmuc, chi2;
        double sumf2w;
    };
    for (const Case& c : {Case{0.0f, 2.0f, 41.0}, Case{1.0f, 2.0f, 20.5}, Case{1.0f, 0.05f, 41.0},
                          Case{0.9f, 2.0f, 41.0}}) {
        CODFIL[1] = "fscale";
        std::ofstream("fscale.int") << "F input\n(3i4,2f8.1,i4)\n1.5 1 0 0 0 0 2 0\n"
                                       "   1   0   0    10.0     1.0   1\n"
                                       "   1   1   1     4.0     0.5   1\n";
        Phase_Records[0].Pattern[0].RMuc = c.rmuc;
        SX_Phase_Results[0][0].Chi2ph = c.chi2;
        NREFL = {};
        Read_Intensity_File(1, 1);
        const auto& s = Intensity_Summaries[0][0];
        EXPECT_NEAR(s.SumF2w, c.sumf2w, 1e-6) << c.rmuc << " " << c.chi2;
        EXPECT_DOUBLE_EQ(s.SumF2, 116.0);
    }
    SX_Phase_Results[0][0] = SX_Phase_Result{};
}

// A closing line that is no record ends the list after the records; records after such
// a line make it a damaged record, refused at its line.
TEST_F(Intensity_File, A_Line_That_Is_No_Record_Ends_The_List_Unless_Records_Follow) {
    const std::string head = "Title\n(3i4,2f8.1,i4)\n1.5 0 0 0 0 0 0 0\n"
                             "   1   0   0    10.0     1.0   1\n"
                             "   1   1   1     4.0     0.5   1\n";
    const struct {
        const char* name;
        std::string tail;
        bool refused;
    } cases[] = {
        {"closing text", "End of data\n", false},
        {"closing text, comment and blank line", "END\n! done\n\n", false},
        {"closing text and the end record", "END\n   0   0   0     0.0     0.0   0\n", false},
        {"a record after it", "END\n   2   0   0     3.0     0.5   1\n", true},
        {"a record after a blank line", "END\n\n   2   0   0     3.0     0.5   1\n", true},
    };
    for (const auto& c : cases) {
        CODFIL[1] = "closing";
        std::ofstream("closing.int") << head << c.tail;
        NREFL = {};
        testing::internal::CaptureStdout();
        bool stopped = false;
        try {
            Read_Intensity_File(1, 1);
        } catch (const Stopped&) {
            stopped = true;
        }
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(stopped, c.refused) << c.name << said;
        if (c.refused) {
            EXPECT_NE(said.find("Error in the integrated intensity file closing.int, line 6: a data record cannot be read!"),
                      std::string::npos)
                << c.name << said;
        } else {
            EXPECT_EQ(Intensity_Summaries[0][0].Count, 2) << c.name;
        }
    }
}

TEST_F(Intensity_File, No_Reflection_Read_Stops) {
    CODFIL[1] = "empty";
    std::ofstream("empty.int") << "Title\n(3i4,2f8.1,i4,3f8.2)\n0.7 0 0 0 0 0 0 0\n";
    EXPECT_THROW(Read_Intensity_File(1, 1), Stopped);
}

// An index beyond the eight bits it has in the packed code stops the run, naming the
// file, the line and the index (it overflowed the code before).
TEST_F(Intensity_File, Indices_Beyond_The_Packed_Codes_Range_Stop_The_Run) {
    const struct {
        const char* record;
        const char* index;
    } cases[] = {{"9999   2   0", "9999"}, {"   1 128   0", "128"}, {"   1   0-129", "-129"}};
    for (const auto& c : cases) {
        SetUp();
        CODFIL[1] = "wide";
        std::ofstream("wide.int") << "Title\n(3i4,2f8.1,i4)\n1.5 1 0 0 0 0 2 0\n"
                                     "   1   0   0    10.0     1.0   1\n"
                                  << c.record << "    10.0     1.0   1\n";
        testing::internal::CaptureStdout();
        EXPECT_THROW(Read_Intensity_File(1, 1), Stopped) << c.record;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("wide.int, line 5: the index " + std::string(c.index) + " is out of its range (-128 to 127)"),
                  std::string::npos)
            << said;
        TearDown();
    }
    // The edges of the range are read.
    SetUp();
    CODFIL[1] = "edge";
    std::ofstream("edge.int") << "Title\n(3i4,2f8.1,i4)\n1.5 1 0 0 0 0 2 0\n"
                                 "-128 127   1    10.0     1.0   1\n";
    Read_Intensity_File(1, 1);
    const auto u = Unpack_Reflection_Code(IREFS(MaxREFLX - 1, 0));
    EXPECT_EQ(u.h, -128);
    EXPECT_EQ(u.k, 127);
}

TEST_F(Intensity_File, Flipping_Ratios_And_Their_Sums) {
    CODFIL[1] = "flip";
    Intensity_Sigma_Factor[0][0] = 3.0f;
    std::ofstream("flip.int") << "Flipping ratios\n(3i4,2f8.3,i4,5f8.3)\n0.84 2 0 0.0 0.0 0 0 0\n"
                                 "   1   0   0   1.200   0.010   1   0.900   1.000   2.000   3.000   4.000\n"
                                 "   2   0   0   1.000   0.000   1   0.800   0.000   0.000   0.000   0.000\n";
    Read_Intensity_File(1, 1);
    const auto& s = Intensity_Summaries[0][0];
    ASSERT_EQ(s.Count, 2);
    EXPECT_FLOAT_EQ(s.R1, 1.0f);  // polarisation degrees of 0 become 1
    EXPECT_FLOAT_EQ(s.R2, 1.0f);
    EXPECT_EQ(s.Nobserv, 1);      // |R - 1| >= 3 sigma only for the first
    EXPECT_NEAR(s.SumR, 1.2, 1e-6);
    EXPECT_NEAR(s.SumF, 0.2, 1e-6);
    const int t = MaxREFLX - 1;
    EXPECT_FLOAT_EQ(GAM(t, 0), 0.9f);
    EXPECT_FLOAT_EQ(REFS(t, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(REFS(t, 2, 0), 3.0f);
    EXPECT_FLOAT_EQ(SIGM(t - 1, 0), 2.0f);
    EXPECT_NE(listing().find(" -> Type of data:  Flipping Ratios  R= I+/I- have been input"), std::string::npos);
}

// The flipping-ratio file makes the phase one of flipping ratios in the pattern, with the
// run's beam polarisations; nuclear structure factors on the records go to REFS 5 and 6.
TEST_F(Intensity_File, Flipping_Ratio_File_Sets_The_Phases_Data_Kind_And_Polarisations) {
    CODFIL[1] = "flip";
    Phase_Records[0].Pattern[0].itypd = 0;
    Run_Flags.Polarp = Run_Flags.Polarm = 0.0f;
    std::ofstream("flip.int") << "Flipping ratios with nuclear F\n(3i4,2f8.3,i4,6f8.3)\n0.84 2 0 0.95 0.9 0 0 1\n"
                                 "   1   1   1   1.300   0.010   1   0.700   1.500  -0.250   5.000   6.000   7.000\n";
    Read_Intensity_File(1, 1);
    EXPECT_EQ(Phase_Records[0].Pattern[0].itypd, 2);
    EXPECT_FLOAT_EQ(Run_Flags.Polarp, 0.95f);
    EXPECT_FLOAT_EQ(Run_Flags.Polarm, 0.9f);
    const int t = MaxREFLX - 1;
    EXPECT_FLOAT_EQ(GAM(t, 0), 0.7f);
    EXPECT_FLOAT_EQ(REFS(t, 4, 0), 1.5f);
    EXPECT_FLOAT_EQ(REFS(t, 5, 0), -0.25f);
    EXPECT_FLOAT_EQ(REFS(t, 0, 0), 5.0f);
    EXPECT_FLOAT_EQ(REFS(t, 2, 0), 7.0f);
    EXPECT_NE(listing().find("   Nuclear structure factors read from input flipping-ratios file "), std::string::npos);
}

// The orientation matrix of the file becomes the phase's, row by row, and the phase has
// a UB matrix from then on (the simulation writer and the reflection generator read it there).
TEST_F(Intensity_File, Orientation_Matrix_Is_Stored_As_The_Phases) {
    CODFIL[1] = "flip";
    ASSERT_FALSE(Phase_Records[0].UB_Given);
    std::ofstream("flip.int") << "Flipping ratios with UB\n(3i4,2f8.3,i4,5f8.3)\n0.84 2 0 0.95 0.9 1 0 0\n"
                                 " 0.1 0.01 0.0\n 0.0 0.2 0.02\n 0.03 0.0 0.3\n"
                                 "   1   1   1   1.300   0.010   1   0.700   1.500  -0.250   5.000   6.000\n";
    Read_Intensity_File(1, 1);
    const Phase_Record& ph = Phase_Records[0];
    EXPECT_TRUE(ph.UB_Given);
    const std::array<std::array<float, 3>, 3> ub{{{0.1f, 0.01f, 0.0f}, {0.0f, 0.2f, 0.02f}, {0.03f, 0.0f, 0.3f}}};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(ph.UB_Matrix[i][j], ub[i][j]) << i << j;
    EXPECT_EQ(Intensity_Summaries[0][0].Count, 1);
}

// Without the orientation flag the phase's matrix is left as it was.
TEST_F(Intensity_File, No_Orientation_Matrix_Leaves_The_Phases_Unset) {
    CODFIL[1] = "flip";
    std::ofstream("flip.int") << "Flipping ratios\n(3i4,2f8.3,i4,5f8.3)\n0.84 2 0 0.95 0.9 0 0 0\n"
                                 "   1   1   1   1.300   0.010   1   0.700   1.500  -0.250   5.000   6.000\n";
    Read_Intensity_File(1, 1);
    EXPECT_FALSE(Phase_Records[0].UB_Given);
    EXPECT_FLOAT_EQ(Phase_Records[0].UB_Matrix[0][0], 0.0f);
}

// Peak clusters of an X-ray powder pattern: multiplicity times Lorentz-polarisation.
TEST_F(Intensity_File, Powder_Clusters_Carry_Multiplicity_And_Lp) {
    CODFIL[1] = "clusters";
    odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, Phase_Records[0].Cell);
    odx::Set_SpaceGroup("P m -3 m", Phase_Records[0].Space_Group);
    std::ofstream("clusters.int") << "Clusters\n(3i4,2f8.1,i4,3f8.2)\n1.5406 0 2 0.0 0.0 0 0 0\n0.8 0.0 0.0\n"
                                     "   1   1   1   100.0     1.0   0\n";
    Read_Intensity_File(1, 1);
    const int t = MaxREFLX - 1;
    EXPECT_EQ(MLT(t, 0), 8);
    EXPECT_EQ(ICOD(t, 0), 1);
    EXPECT_NEAR(REFS(t, 0, 0), 56.58024f, 2e-3f);
}

// The lambda/2 companion 2h of a reflection counts (IWW = domain) when the phase's
// x-Lamb1_2 fraction is refined or above 1e-4; a fraction of 1e-4 or less, negative
// ones included, leaves it out.
TEST_F(Intensity_File, Half_Wavelength_Companion_By_The_Fraction_Or_Its_Refinement) {
    CODFIL[1] = "half";
    Release_Array(IWW, 4);  // the point weights, here with a row per reflection
    ASSERT_TRUE(Allocate_Array(IWW, 4, MaxREFLX, 1));
    std::ofstream("half.int") << "Title line\n(3i4,2f8.1,i4,3f8.0)\n1.5 0 0 0 0 0 0 0\n"
                                 "   1   0   0    10.0     1.0   2\n";
    struct Case {
        float fraction;
        int number;
        int iww;
    };
    const Case cases[] = {{0.02f, 0, 2}, {1.0e-4f, 0, 0}, {-0.02f, 0, 0}, {0.0f, 7, 2}, {-0.02f, 7, 2}};
    for (const Case& c : cases) {
        NREFL = {};
        Phase_Pattern_Parameters[0][0].Value[34] = c.fraction;
        Phase_Pattern_Numbers[0][0][34] = c.number;
        IWW(MaxREFLX - 1, 0) = -1;
        Read_Intensity_File(1, 1);
        EXPECT_EQ(IWW(MaxREFLX - 1, 0), c.iww) << c.fraction << " " << c.number;
    }
    Phase_Pattern_Parameters[0][0].Value[34] = 0.0f;
    Phase_Pattern_Numbers[0][0][34] = 0;
    Release_Array(IWW, 4);
}
