/*
 * Checks the pattern record through its life: empty when made, given arrays by an allocation, then
 * stripped of those a use does not need. Array lengths and npts are checked apart, because a
 * refused allocation leaves them at odds. The error flag and message are globals that outlast a
 * test, so the tests that check them set or reset them first.
 */
#include "patterns/diffraction_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace odx;

namespace {

// True for an empty vector as well, so the length has to be checked separately. T is deduced from
// both arguments, which is why float arrays are compared with 0.0f and not with 0.
template <typename T>
bool all_equal(const std::vector<T>& v, T value) {
    return std::all_of(v.begin(), v.end(), [&](T e) { return e == value; });
}

// npts is left out, since after a refused length it differs from the length of the arrays.
void expect_arrays(const Diffraction_Pattern& p, int n) {
    const auto size = static_cast<std::size_t>(n);
    EXPECT_EQ(p.x.size(), size);
    EXPECT_EQ(p.y.size(), size);
    EXPECT_EQ(p.sigma.size(), size);
    EXPECT_EQ(p.status.size(), size);
    EXPECT_EQ(p.ycalc.size(), size);
    EXPECT_EQ(p.background.size(), size);
    EXPECT_EQ(p.contributions.size(), size);
}

}  // namespace

TEST(DiffractionPatternRecord, NewRecordHasNoArraysAndSigmaIsVariance) {
    const Diffraction_Pattern p;
    EXPECT_EQ(p.npts, 0);
    EXPECT_TRUE(p.sigma_is_variance);
    EXPECT_FALSE(p.constant_step || p.has_y || p.allocated_x || p.allocated_status);
    expect_arrays(p, 0);
}

TEST(DiffractionPatternAllocation, SecondAllocationReplacesEveryArrayAndResetsContents) {
    Reset_Pattern_Error();
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, 5);
    p.x[4] = 3.0f;
    p.y[0] = 7.0f;
    p.status[2] = 0;
    p.contributions[1] = 9;
    p.title = "kept";
    // The marks at y[0], contributions[1] and status[2] lie within the new length of 3, so an
    // allocation that merely shortened the arrays would leave them to be found below.
    Allocate_Diffraction_Pattern(p, 3);
    EXPECT_FALSE(Pattern_Error_Flag);
    EXPECT_EQ(p.npts, 3);
    expect_arrays(p, 3);
    EXPECT_TRUE(all_equal(p.status, 1));
    EXPECT_TRUE(all_equal(p.contributions, 0));
    for (const auto* v : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.background}) EXPECT_TRUE(all_equal(*v, 0.0f));
    EXPECT_TRUE(p.has_y && p.has_ycalc && p.has_background && p.has_sigma);
    EXPECT_TRUE(p.allocated_x && p.allocated_y && p.allocated_ycalc && p.allocated_background &&
                p.allocated_sigma && p.allocated_status);
    EXPECT_EQ(p.title, "kept");
}

TEST(DiffractionPatternAllocation, UsesTheRecordLengthWhenNoneIsGiven) {
    Diffraction_Pattern p;
    p.npts = 4;
    Allocate_Diffraction_Pattern(p);
    expect_arrays(p, 4);
}

TEST(DiffractionPatternAllocation, ZeroOrNegativeLengthReportsAndKeepsPreviousArrays) {
    for (int bad : {0, -3}) {
        Reset_Pattern_Error();
        Diffraction_Pattern p;
        Allocate_Diffraction_Pattern(p, 2);
        p.y[1] = 5.0f;
        // The arrays of the first allocation must survive with their contents, so the length has
        // to be judged before any array is replaced.
        Allocate_Diffraction_Pattern(p, bad);
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, " Attempt to allocate Diffraction_Pattern with 0-dimension");
        EXPECT_EQ(p.npts, bad);  // the value given is kept
        expect_arrays(p, 2);
        EXPECT_EQ(p.y[1], 5.0f);
    }
    // A fresh record with no length at all fails the same way.
    Reset_Pattern_Error();
    Diffraction_Pattern q;
    Allocate_Diffraction_Pattern(q);
    EXPECT_TRUE(Pattern_Error_Flag);
    expect_arrays(q, 0);
}

TEST(DiffractionPatternAllocation, SuccessDoesNotClearAnEarlierError) {
    Set_Pattern_Error(" earlier");
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, 1);
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " earlier");
    // Clears the global error, which would otherwise be carried into whatever test runs next.
    Reset_Pattern_Error();
    EXPECT_FALSE(Pattern_Error_Flag);
    EXPECT_TRUE(Pattern_Error_Message.empty());
}

TEST(DiffractionPatternError, MessageIsCutAt150CharactersWithoutTrailingBlanks) {
    struct Case {
        std::string message, stored;
    };
    const std::string z149(149, 'z');
    // The cut comes first, then the trailing blanks go: 149 z, a blank and an x make 151
    // characters, are cut to 150 and lose the blank, which leaves 149. Blanks removed only before
    // the cut would leave 150. A leading blank stays.
    const Case cases[] = {
        {std::string(200, 'z') + "   ", std::string(150, 'z')},
        {z149 + "y", z149 + "y"},
        {z149 + "yx", z149 + "y"},
        {z149 + " x", z149},  // the cut leaves a blank at the end
        {" short   ", " short"},
    };
    for (const Case& c : cases) {
        Set_Pattern_Error(c.message);
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, c.stored) << c.message.size();
    }
    Reset_Pattern_Error();
}

TEST(DiffractionPatternPurge, FreesWhatEachUseDoesNotNeed) {
    struct Case {
        const char* mode;
        bool ycalc, background, sigma, status;  // kept?
    };
    // The mode is matched as a whole word, without regard to case or trailing blanks: 'Graph' and
    // 'GRAPH   ' free the same arrays, while DAT, DATASET and an empty mode match no use and free
    // nothing.
    const Case cases[] = {
        {"DATA", false, false, false, false},  {"datas", false, false, true, false},
        {"RIETV", true, true, true, false},    {"Graph", false, false, true, true},
        {"GRAPH   ", false, false, true, true}, {"DAT", true, true, true, true},
        {"DATASET", true, true, true, true},   {"", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Diffraction_Pattern p;
        Allocate_Diffraction_Pattern(p, 3);
        p.x = {1, 2, 3};
        p.y = {4, 5, 6};
        p.contributions = {1, 1, 2};
        Purge_Pattern_Arrays(p, c.mode);
        EXPECT_EQ(!p.ycalc.empty(), c.ycalc);
        EXPECT_EQ(p.has_ycalc && p.allocated_ycalc, c.ycalc);
        EXPECT_EQ(!p.background.empty(), c.background);
        EXPECT_EQ(p.has_background && p.allocated_background, c.background);
        EXPECT_EQ(!p.sigma.empty(), c.sigma);
        EXPECT_EQ(p.has_sigma && p.allocated_sigma, c.sigma);
        EXPECT_EQ(!p.status.empty(), c.status);
        // x, y, contributions and the length always survive
        EXPECT_EQ(p.npts, 3);
        EXPECT_EQ(p.x, (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(p.y, (std::vector<float>{4, 5, 6}));
        EXPECT_EQ(p.contributions, (std::vector<int>{1, 1, 2}));
        EXPECT_TRUE(p.has_y && p.allocated_y && p.allocated_x);
    }
}

TEST(DiffractionPatternPurge, RecordWithoutArraysIsLeftAlone) {
    Diffraction_Pattern p;
    Purge_Pattern_Arrays(p, "DATA");
    expect_arrays(p, 0);
    EXPECT_FALSE(p.has_sigma);
}
