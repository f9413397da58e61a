// The metric of the Laue class imposed on a cell read for a phase and a pattern.
#include "control_file/cell_constraints.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/phase_records.h"

namespace korvane {
namespace {

// The cell codes sit in slots 5 to 10 of a pattern's Code list, in the order a, b, c, alpha, beta,
// gamma.
class CellConstraints : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Phase_Records();
        for (auto& p : Phase_Pattern_Parameters[0]) p = Phase_Pattern_Slots{};
        Working_Cell = Working_Cell_Record{};
    }
    // Returns a snapshot in one static array: writing to it changes no stored code, and the next
    // call overwrites it.
    std::array<float, 6>& codes(int pattern = 1) {
        static std::array<float, 6> c;
        const auto& all = Phase_Pattern_Parameters[0][pattern - 1].Code;
        for (int i = 0; i < 6; ++i) c[i] = all[5 + i];
        return c;
    }
    void set_codes(std::array<float, 6> c, int pattern = 1) {
        for (int i = 0; i < 6; ++i) Phase_Pattern_Parameters[0][pattern - 1].Code[5 + i] = c[i];
    }
};

// The input cell has no equal lengths and no right angles, so each tie shows: class 5 must turn b
// = 6 into 5 and its code 21 into 11. Class 9 sets gamma to 120 while its slot takes the code of
// a, in line with F = a*^2 in the next test. The setting "x" and class 15 must leave cell and
// codes alone.
TEST_F(CellConstraints, EachLaueClassTiesCellAndCodes) {
    struct Case {
        int laue;
        const char* setting;
        std::array<float, 6> cell_out;
        std::array<float, 6> codes_out;
    };
    const std::array<float, 6> cell_in{5.0f, 6.0f, 7.0f, 80.0f, 95.0f, 100.0f};
    const std::array<float, 6> codes_in{11.0f, 21.0f, 31.0f, 41.0f, 51.0f, 61.0f};
    const Case cases[] = {
        {1, "", {5, 6, 7, 80, 95, 100}, {11, 21, 31, 41, 51, 61}},
        {2, "b1", {5, 6, 7, 90, 95, 90}, {11, 21, 31, 0, 51, 0}},
        {2, "-b1", {5, 6, 7, 90, 95, 90}, {11, 21, 31, 0, 51, 0}},
        {2, "c1", {5, 6, 7, 90, 90, 100}, {11, 21, 31, 0, 0, 61}},
        {2, "a1", {5, 6, 7, 80, 90, 90}, {11, 21, 31, 41, 0, 0}},
        {2, "x", {5, 6, 7, 80, 95, 100}, {11, 21, 31, 41, 51, 61}},
        {3, "", {5, 6, 7, 90, 90, 90}, {11, 21, 31, 0, 0, 0}},
        {5, "", {5, 5, 7, 90, 90, 90}, {11, 11, 31, 0, 0, 0}},
        {7, "", {5, 5, 5, 80, 80, 80}, {11, 11, 11, 41, 41, 41}},
        {9, "", {5, 5, 7, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
        {14, "", {5, 5, 5, 90, 90, 90}, {11, 11, 11, 0, 0, 0}},
        {15, "", {5, 6, 7, 80, 95, 100}, {11, 21, 31, 41, 51, 61}},
    };
    for (const Case& c : cases) {
        // One fixture object serves all rows, so the records filled by the row before are cleared
        // by hand.
        SetUp();
        Phase_Records[0].Laue = c.laue;
        Phase_Records[0].Space_Group.Info = c.setting;
        Working_Cell.Cell = cell_in;
        set_codes(codes_in);
        Apply_Cell_Constraints(1, 1);
        for (int i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(Working_Cell.Cell[i], c.cell_out[i]) << c.laue << c.setting << " cell " << i;
            EXPECT_FLOAT_EQ(codes()[i], c.codes_out[i]) << c.laue << c.setting << " code " << i;
        }
    }
}

TEST_F(CellConstraints, MetricTermsOfHexagonalCell) {
    Phase_Records[0].Laue = 12;
    Working_Cell.Cell = {3.0f, 3.0f, 5.0f, 90.0f, 90.0f, 90.0f};  // gamma read as 90
    Apply_Cell_Constraints(1, 1);
    EXPECT_FLOAT_EQ(Working_Cell.Cell[5], 120.0f);
    const auto& m = Working_Cell.Metric;
    // With a = 3 this is 4/27, about 0.148. It also proves that gamma was corrected before the
    // metric was built, since 90 degrees would give 1/9.
    const float astar2 = 4.0f / (3.0f * 9.0f);  // a*^2 = 4/(3a^2)
    EXPECT_NEAR(m[0], astar2, 1e-6f);
    EXPECT_NEAR(m[1], astar2, 1e-6f);
    EXPECT_NEAR(m[2], 1.0f / 25.0f, 1e-6f);
    EXPECT_NEAR(m[3], 0.0f, 1e-7f);    // D = 2 G*23
    EXPECT_NEAR(m[4], 0.0f, 1e-7f);    // E = 2 G*13
    EXPECT_NEAR(m[5], astar2, 1e-6f);  // F = 2 G*12 = a*^2 for gamma* = 60
    EXPECT_TRUE(Phase_Records[0].Cell_Stored);
    EXPECT_NEAR(Phase_Records[0].Cell.lengths[0], 3.0f, 1e-6f);
}

TEST_F(CellConstraints, SecondCellOfThePhaseKeepsTheStoredRecord) {
    Phase_Records[0].Laue = 14;
    Working_Cell.Cell = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
    Apply_Cell_Constraints(1, 1);
    // Pattern 2 brings its own a of 4.5. The working cell becomes cubic with that value, while the
    // phase record keeps the 4.0 of pattern 1.
    Working_Cell.Cell = {4.5f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
    set_codes({21.0f, 0, 0, 0, 0, 0}, 2);
    Apply_Cell_Constraints(1, 2);
    EXPECT_FLOAT_EQ(Working_Cell.Cell[1], 4.5f);
    EXPECT_FLOAT_EQ(codes(2)[2], 21.0f);
    EXPECT_NEAR(Phase_Records[0].Cell.lengths[0], 4.0f, 1e-6f);
}

TEST_F(CellConstraints, CounterNumbersUnnumberedCodesWithoutBuildingTheCell) {
    Phase_Records[0].Laue = 6;
    Working_Cell.Cell = {5.0f, 5.0f, 5.0f, 70.0f, 70.0f, 70.0f};
    // With the counter at 7, -0.5 takes number 8 and 1.0 takes number 9. The entered multiplier is
    // replaced by 1, so -0.5 becomes 81 and not -80.5.
    set_codes({-0.5f, 0, 0, 1.0f, 0, 0});
    int lcode = 7;
    Apply_Cell_Constraints(1, 1, &lcode);
    EXPECT_EQ(lcode, 9);
    EXPECT_FLOAT_EQ(codes()[0], 81.0f);
    EXPECT_FLOAT_EQ(codes()[1], 81.0f);
    EXPECT_FLOAT_EQ(codes()[3], 91.0f);
    EXPECT_FLOAT_EQ(codes()[5], 91.0f);
    EXPECT_FALSE(Phase_Records[0].Cell_Stored);
    // A numbered code or one below 0.01 stays.
    set_codes({31.0f, 0, 0, 0.005f, 0, 0});
    Apply_Cell_Constraints(1, 1, &lcode);
    EXPECT_EQ(lcode, 9);
    EXPECT_FLOAT_EQ(codes()[0], 31.0f);
}

}  // namespace
}  // namespace korvane
