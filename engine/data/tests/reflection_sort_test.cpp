#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "data/reflection_lists.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"

using namespace korvane;

namespace {

struct Reflection_Sort : ::testing::Test {
    void SetUp() override {
        MaxREFLX = 50;
        Release_Array(REFS, 4);
        Release_Array(IREFS, 4);
        Release_Array(MLT, 4);
        Release_Array(HALFG, 4);
        ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(Allocate_Array(IREFS, 4, MaxREFLX, 1));
        ASSERT_TRUE(Allocate_Array(MLT, 4, MaxREFLX, 1));
        ASSERT_TRUE(Allocate_Array(HALFG, 4, MaxREFLX, 1));
        NREFL = {};
        Run_Flags.Nph = 2;
        Phase_Records[0].Pattern[0].Npr = 7;
        Phase_Records[1].Pattern[0].Npr = 7;
    }
    void TearDown() override {
        Release_Array(REFS, 4);
        Release_Array(IREFS, 4);
        Release_Array(MLT, 4);
        Release_Array(HALFG, 4);
        MaxREFLX = Standard_MaxREFLX;
        Run_Flags.Nph = 1;
    }
    void put(int entry, float pos, int phase, int tag) {
        REFS(entry - 1, 1, 0) = pos;
        REFS(entry - 1, 3, 0) = pos * 10.0f;  // row 4 travels with row 2
        IREFS(entry - 1, 0) = Pack_Reflection_Code(tag, 0, 0, 1, phase);
        MLT(entry - 1, 0) = tag;
        HALFG(entry - 1, 0) = static_cast<float>(tag);
    }
    std::vector<int> tags(int from, int count) {
        std::vector<int> t;
        for (int i = from; i < from + count; ++i) t.push_back(MLT(i - 1, 0));
        return t;
    }
};

}  // namespace

TEST_F(Reflection_Sort, Block_Of_A_Phase_Sorted_With_Ties_In_Order) {
    // Phase 1: entries 1-2, untouched; phase 2: entries 3-7.
    put(1, 50.0f, 1, 1);
    put(2, 10.0f, 1, 2);
    const float pos[] = {40.0f, 20.0f, 30.0f, 20.0f, 5.0f};
    for (int i = 0; i < 5; ++i) put(3 + i, pos[i], 2, 10 + i);
    NREFL[0][0] = 2;
    NREFL[1][0] = 5;
    Sort_Reflections_By_Position(1, MaxREFLX, 2);
    EXPECT_EQ(tags(1, 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(tags(3, 5), (std::vector<int>{14, 11, 13, 12, 10}));
    for (int i = 3; i <= 7; ++i) {
        EXPECT_FLOAT_EQ(REFS(i - 1, 3, 0), REFS(i - 1, 1, 0) * 10.0f);
        EXPECT_EQ(Unpack_Reflection_Code(IREFS(i - 1, 0)).h, MLT(i - 1, 0));
        EXPECT_FLOAT_EQ(HALFG(i - 1, 0), static_cast<float>(MLT(i - 1, 0)));
    }
}

TEST_F(Reflection_Sort, Merge_Of_All_Phases_Interleaves_With_Ties_In_Phase_Order) {
    const float p1[] = {10.0f, 30.0f, 50.0f};
    const float p2[] = {20.0f, 30.0f, 40.0f, 60.0f};
    for (int i = 0; i < 3; ++i) put(1 + i, p1[i], 1, 1 + i);
    for (int i = 0; i < 4; ++i) put(4 + i, p2[i], 2, 11 + i);
    NREFL[0][0] = 3;
    NREFL[1][0] = 4;
    Sort_Reflections_By_Position(1, MaxREFLX, 1000);
    EXPECT_EQ(tags(1, 7), (std::vector<int>{1, 11, 2, 12, 13, 3, 14}));
    EXPECT_EQ(Unpack_Reflection_Code(IREFS(1, 0)).phase, 2);
    EXPECT_EQ(Unpack_Reflection_Code(IREFS(2, 0)).phase, 1);
    EXPECT_EQ(NREFL[0][0], 3);
}

TEST_F(Reflection_Sort, Zero_Or_One_Entry_Is_Left_Alone) {
    put(1, 9.0f, 1, 7);
    NREFL[0][0] = 1;
    Sort_Reflections_By_Position(1, MaxREFLX, 1);
    EXPECT_EQ(MLT(0, 0), 7);
    NREFL[0][0] = 0;
    Sort_Reflections_By_Position(1, MaxREFLX, 1);
    EXPECT_EQ(MLT(0, 0), 7);
}

// A long list with many ties comes out ascending with the ties in their order, and a
// position that is not a number leaves the list in the order that adjacent exchanges of
// strictly misordered neighbours give.
TEST_F(Reflection_Sort, Long_List_With_Ties_And_A_Position_That_Is_Not_A_Number) {
    const int n = 48;
    for (int i = 0; i < n; ++i) put(1 + i, static_cast<float>((i * 37) % 11), 1, 1 + i);
    NREFL[0][0] = n;
    Sort_Reflections_By_Position(1, MaxREFLX, 1);
    const auto t = tags(1, n);
    for (int i = 1; i < n; ++i) {
        const float a = REFS(i - 1, 1, 0), b = REFS(i, 1, 0);
        ASSERT_LE(a, b) << i;
        if (a == b) { EXPECT_LT(t[i - 1], t[i]) << i; }
    }
    // 3, NaN, 1, 2: 3 and NaN never compare, so no exchange passes the NaN.
    const float pos[] = {3.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f};
    for (int i = 0; i < 4; ++i) put(1 + i, pos[i], 1, 1 + i);
    NREFL[0][0] = 4;
    Sort_Reflections_By_Position(1, MaxREFLX, 1);
    EXPECT_EQ(tags(1, 4), (std::vector<int>{1, 2, 3, 4}));
}

// A list already in order with ties stays as it is, every column with it; once one
// position moves past its neighbour the list is sorted again.
TEST_F(Reflection_Sort, List_In_Order_Stays_Until_A_Position_Moves_Past_A_Neighbour) {
    const float pos[] = {5.0f, 7.0f, 7.0f, 9.0f, 12.0f, 12.0f};
    for (int i = 0; i < 6; ++i) put(1 + i, pos[i], 1 + i % 2, 1 + i);
    NREFL[0][0] = 3;
    NREFL[1][0] = 3;
    Sort_Reflections_By_Position(1, MaxREFLX, 1000);
    EXPECT_EQ(tags(1, 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    REFS(1, 1, 0) = 9.5f;  // entry 2 now after entry 4
    Sort_Reflections_By_Position(1, MaxREFLX, 1000);
    EXPECT_EQ(tags(1, 6), (std::vector<int>{1, 3, 4, 2, 5, 6}));
    EXPECT_FLOAT_EQ(REFS(3, 3, 0), 70.0f);  // row 4 travelled with entry 2
    EXPECT_FLOAT_EQ(HALFG(3, 0), 2.0f);
}
