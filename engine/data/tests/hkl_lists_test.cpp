// Reflection lists with observed intensities: grouping of overlaps and the written files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "data/hkl_lists.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {
namespace {

// Checks how Write_Hkl_Lists groups overlapping reflections and what it writes. The fixture sizes
// the global reflection arrays, opens the listing on channel 7 and the log on channel 34, and a
// test then fills the list through reflection before making the call. Results are read from two
// places: the FOBS and SIGM arrays, which the call changes in place, and the text files. A Jvi of
// 11 or -11 gives run1_cltr.int, while 12 or -12 gives run.pow, with run.cdr checked for 12. The
// listing has to be flushed before it is read, because its channel is still open.
template <class T>
void allocate(Dyn_Array<T>& a, int n1, int n2, int n3 = 1) {
    a.allocated = true;
    a.rank = n3 > 1 ? 3 : 2;
    a.n1 = n1, a.n2 = n2, a.n3 = n3;
    a.data.assign(static_cast<std::size_t>(n1) * n2 * n3, T{});
}

// A file that cannot be opened gives an empty vector, so a missing output shows up as a wrong line
// count.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> v;
    for (std::string s; std::getline(f, s);) v.push_back(s);
    return v;
}

// Resets the globals that the writer reads, so that a test sets just the fields it is about. Tests
// may call SetUp again between cases.
class HklLists : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing first matters when SetUp runs twice in one test, since channels 7 and 34 are
        // then still open from the first run.
        rt::close_all();
        Phase_Records = {};
        Pattern_Records = {};
        Run_Flags = Run_Flags_Record{};
        CODFIL = {};
        CODFIL[0] = "run";
        // Room for 8 reflections in one pattern; the longest list in these tests has 5.
        for (auto* a : {&FHASEN, &FOBS, &SIGM, &ASFA, &BSFA}) allocate(*a, 8, 1);
        for (auto* a : {&IREFS, &IHKL, &MLT}) allocate(*a, 8, 1);
        allocate(REFS, 8, Profile_Values_Per_Reflection, 1);
        // allocate gives rank 2 when the third extent is 1, but REFS is addressed with three
        // indices, so its rank is set by hand.
        REFS.rank = 3;
        ASSERT_TRUE(rt::open_write(7, "run.out").ok());
        ASSERT_TRUE(rt::open_write(34, "run.log").ok());
        Output_Unit = 34;
        Phase_Records[0].Phase_Name = "Si";
    }
    void TearDown() override {
        // Output_Unit is global and must not keep pointing at channel 34, which is closed next.
        Output_Unit = 6;
        rt::close_all();
    }
    // Reflection j of the list: position, width, intensity, sigma, (h k l) = (j 0 0).
    void reflection(int j, float pos, float fwhm, float io, float sig) {
        PHASEN(j - 1, 0) = static_cast<float>(j);
        FOBS(j - 1, 0) = io;
        SIGM(j - 1, 0) = sig;
        REFS(j - 1, 0, 0) = fwhm;
        REFS(j - 1, 1, 0) = pos;
        // A different value for each reflection, so that the column it fills in run.pow shows
        // which reflection a row came from.
        REFS(j - 1, 3, 0) = 0.5f * j;
        IREFS(j - 1, 0) = Pack_Reflection_Code(j, 0, 0, 0, 1);
        MLT(j - 1, 0) = 6;
    }
};

TEST_F(HklLists, CloseReflectionsFormOneGroupOnTheLastMember) {
    Phase_Records[0].Jvi = 11;
    Pattern_Records[0].Lambda1 = 1.5406f;
    reflection(1, 30.00f, 0.1f, 100, 3);
    reflection(2, 30.01f, 0.1f, 200, 4);
    reflection(3, 30.02f, 0.1f, 300, 12);
    reflection(4, 40.00f, 0.1f, 0, 0);
    // Neighbours join when they are closer than the mean of their widths times cw: 0.01 is below
    // (0.1 + 0.1) * 1 / 2 = 0.1, while the gap to 40.00 is far above it.
    Write_Hkl_Lists(4, 1, 1);
    // Members absorbed into a group are marked with -1; the last member carries the sum 100 + 200
    // + 300.
    EXPECT_FLOAT_EQ(FOBS(0, 0), -1.0f);
    EXPECT_FLOAT_EQ(FOBS(1, 0), -1.0f);
    EXPECT_FLOAT_EQ(FOBS(2, 0), 600.0f);
    // Sigmas add in quadrature: sqrt(9 + 16 + 144) = 13.
    EXPECT_FLOAT_EQ(SIGM(2, 0), 13.0f);
    const auto l = lines_of("run1_cltr.int");
    // Four header lines, then one line for each reflection, absorbed members included.
    ASSERT_EQ(l.size(), 4u + 4u);
    std::string text = " -> Obs = j LP F^2";
    // The description is padded with blanks to 40 characters, and the comparison covers them too.
    text.resize(40, ' ');
    EXPECT_EQ(l[0], "! Phase No:   1 Si" + std::string(28, ' ') + "  Overlapped reflections re-grouped " + text);
    EXPECT_EQ(l[1], "(3i4,2f16.5,i4,3f14.4)");
    EXPECT_EQ(l[2], "  1.54060   0   2    0.0000");
    EXPECT_EQ(l[3], "    0.9100    0.0000");  // Cthm and Rpolarz
    EXPECT_EQ(l[6], rt::format("(3i4,2f16.5,i4,3f14.4)", 3, 0, 0, 600.0f, 13.0f, 1, 0.0f, 0.0f, 30.02f));
    // A reflection with io 0 and sigma 0 gets sigma 1.
    EXPECT_EQ(l[7], rt::format("(3i4,2f16.5,i4,3f14.4)", 4, 0, 0, 0.0f, 1.0f, 1, 0.0f, 0.0f, 40.0f));
    const std::string out = [] {
        rt::flush(7);
        std::ifstream f("run.out");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }();
    // These are the values in force when the phase sets none of its own.
    EXPECT_NE(out.find("   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw =  1.00"), std::string::npos);
    EXPECT_NE(out.find("io(i+1)<isum*ci  ci =  0.20"), std::string::npos);
}

// A phase without reflections still gets its list file with the header and the grouping
// conditions in the listing.
TEST_F(HklLists, EmptyListWritesTheHeaderAndTheConditions) {
    Phase_Records[0].Jvi = 11;
    Pattern_Records[0].Lambda1 = 1.5406f;
    Write_Hkl_Lists(0, 1, 1);
    const auto l = lines_of("run1_cltr.int");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1], "(3i4,2f16.5,i4,3f14.4)");
    EXPECT_EQ(l[2], "  1.54060   0   2    0.0000");
    rt::flush(7);
    const auto out = lines_of("run.out");
    EXPECT_NE(std::find(out.begin(), out.end(), " ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:"),
              out.end());
}

TEST_F(HklLists, WeakNeighbourJoinsOnlyUnderTheIntensityCondition) {
    struct Case { float second; bool grouped; };
    for (const Case c : {Case{15, true}, Case{30, false}}) {
        SetUp();
        Phase_Records[0].Jvi = -11;
        // RMub replaces cw and RMuc replaces ci. The gap of 0.05 is above 0.1 * 0.4 = 0.04, so
        // closeness alone does not join the pair and the intensity decides: 15 is below 100 * 0.2
        // = 20 and joins, 30 is not.
        Phase_Records[0].Pattern[0].RMub = 0.4f;
        Phase_Records[0].Pattern[0].RMuc = 0.2f;
        reflection(1, 30.00f, 0.1f, 100, 1);
        reflection(2, 30.05f, 0.1f, c.second, 1);
        Write_Hkl_Lists(2, 1, 1);
        EXPECT_FLOAT_EQ(FOBS(0, 0), c.grouped ? -1.0f : 100.0f) << c.second;
        EXPECT_FLOAT_EQ(FOBS(1, 0), c.grouped ? 100.0f + c.second : c.second);
        const auto l = lines_of("run1_cltr.int");
        EXPECT_NE(l[0].find(" -> Obs = |F|"), std::string::npos);
        // With Jvi negative the third number is 1 where the positive setting gives 2, matching the
        // change from F^2 to |F|.
        EXPECT_EQ(l[2], "  0.00000   0   1    0.0000");
    }
}

TEST_F(HklLists, TimeOfFlightListIsWrittenBackwards) {
    Phase_Records[0].Jvi = 11;
    Pattern_Records[0].Uni = 1;
    // The positions are 1000 apart with a width of 1, so nothing is grouped and just the order is
    // tested.
    for (int j = 1; j <= 3; ++j) reflection(j, 1000.0f * j, 1.0f, 10.0f * j, 1);
    Write_Hkl_Lists(3, 1, 1);
    const auto l = lines_of("run1_cltr.int");
    ASSERT_EQ(l.size(), 7u);
    // The first four columns hold h, which reflection sets to j.
    EXPECT_EQ(l[4].substr(0, 4), "   3");
    EXPECT_EQ(l[5].substr(0, 4), "   2");
    EXPECT_EQ(l[6].substr(0, 4), "   1");
}

TEST_F(HklLists, PowListAndCdrTemplate) {
    Phase_Records[0].Jvi = 12;
    Phase_Records[0].Space_Group.SPG_lat = "I";
    Phase_Records[0].Space_Group.Centred = 2;
    Phase_Records[0].Space_Group.NumOps = 2;
    Phase_Records[0].Space_Group.SymopSymb = {"x,y,z", "-x,-y,z"};
    Phase_Records[0].Pattern[0].Phase_Pattern_Cell = {5.43f, 5.43f, 5.43f, 90, 90, 90};
    Run_Flags.Title = "Silicon";
    reflection(1, 30.00f, 0.1f, 100, 1);
    reflection(2, 30.01f, 0.1f, 200, 1);
    reflection(3, 40.00f, 0.1f, 50, 1);
    reflection(4, 50.00f, 0.1f, 70, 1);
    reflection(5, 60.00f, 0.1f, 80, 1);
    Write_Hkl_Lists(5, 1, 1);
    const auto pow = lines_of("run.pow");
    ASSERT_EQ(pow.size(), 3u);  // the last two positions are not written
    const char* f = "(3i4,f16.4,2i3,i5,f12.3,f11.5)";
    // Both members of the group carry its sum 300, its size 2 and its number 1; the lone third
    // reflection has size 1 and number 2.
    EXPECT_EQ(pow[0], rt::format(f, 1, 0, 0, 300.0f, 6, 2, 1, 30.0f, 0.5f));
    EXPECT_EQ(pow[1], rt::format(f, 2, 0, 0, 300.0f, 6, 2, 1, 30.01f, 1.0f));
    EXPECT_EQ(pow[2], rt::format(f, 3, 0, 0, 50.0f, 6, 1, 2, 40.0f, 1.5f));
    const auto cdr = lines_of("run.cdr");
    // The symmetry operators set in lower case come out in upper case, and the title and cell come
    // from the records filled above.
    const std::vector<std::string> expected = {
        " Template of CDR-file generated by Korvane: Silicon", "CELL", "  5.4300  5.4300  5.4300   90.00   90.00   90.00",
        "LATTICE", "-6", "SYMMETRY", "X,Y,Z", "-X,-Y,Z", "CONTENT", "  7   22     <--- Put here the correct numbers",
        "  6   44     <--- Put here the correct numbers", "  1  100     <--- Put here the correct numbers",
        "&CONTROL  IPOW=1, RVMIN=1 /"};
    EXPECT_EQ(cdr, expected);
}

TEST_F(HklLists, NegativeJviMarksTheFirstMemberAndAddsTheWidth) {
    Phase_Records[0].Jvi = -12;
    reflection(1, 30.00f, 0.1f, 100, 1);
    reflection(2, 30.01f, 0.1f, 200, 1);
    reflection(3, 40.00f, 0.2f, 50, 1);
    reflection(4, 50.00f, 0.1f, 70, 1);
    Write_Hkl_Lists(4, 1, 1);
    const auto pow = lines_of("run.pow");
    ASSERT_EQ(pow.size(), 2u);
    const char* f = "(3i4,f16.4,2i3,i5,f12.3,f11.5,f12.5)";
    // For negative Jvi the integer before the position is 1 on the first member of a group and 0
    // on the next, instead of a group number, and the width follows as a last column.
    EXPECT_EQ(pow[0], rt::format(f, 1, 0, 0, 300.0f, 6, 2, 1, 30.0f, 0.5f, 0.1f));
    EXPECT_EQ(pow[1], rt::format(f, 2, 0, 0, 300.0f, 6, 2, 0, 30.01f, 1.0f, 0.1f));
}

TEST_F(HklLists, NegativeJviLeavesTheLastGroupsFirstMemberUnmarked) {
    // The last group closes at N, which has no mark: its first member carries 0, as its size.
    Phase_Records[0].Jvi = -12;
    reflection(1, 30.00f, 0.1f, 100, 1);
    reflection(2, 40.00f, 0.1f, 10, 1);
    reflection(3, 40.01f, 0.1f, 20, 1);
    reflection(4, 40.02f, 0.1f, 30, 1);
    Write_Hkl_Lists(4, 1, 1);
    const auto pow = lines_of("run.pow");
    // The last two of the four positions are not written, so just the first member of the closing
    // group appears.
    ASSERT_EQ(pow.size(), 2u);
    const char* f = "(3i4,f16.4,2i3,i5,f12.3,f11.5,f12.5)";
    EXPECT_EQ(pow[0], rt::format(f, 1, 0, 0, 100.0f, 6, 1, 1, 30.0f, 0.5f, 0.1f));
    // The group's sum is still complete: 10 + 20 + 30 = 60.
    EXPECT_EQ(pow[1], rt::format(f, 2, 0, 0, 60.0f, 6, 0, 0, 40.0f, 1.0f, 0.1f));
}

TEST_F(HklLists, SingleReflectionIsWrittenUnchanged) {
    Phase_Records[0].Jvi = 11;
    // The negative sigma checks that a list with no neighbours to compare still has its sigma made
    // positive.
    reflection(1, 30.0f, 0.1f, 100, -4);
    Write_Hkl_Lists(1, 1, 1);
    EXPECT_FLOAT_EQ(FOBS(0, 0), 100.0f);
    EXPECT_FLOAT_EQ(SIGM(0, 0), 4.0f);
}

}  // namespace
}  // namespace korvane
