// The dimension report at the end of the listing.
#include "report/dimension_report.h"

#include <gtest/gtest.h>

#include "final_run_fixture.h"
#include "state/refinement_arrays.h"

namespace korvane {
namespace {

// Checks the text of the dimension report line by line. Each test sets the global limits and
// memory count, then has report() write through unit 7 to t.out, close the unit and read the file
// back as lines. The expected strings include the padding blanks, so column positions are checked
// too.
std::vector<std::string> report() {
    rt::open_write(7, "t.out");
    Write_Dimension_Report(7);
    rt::close(7);
    return odx_test::file_lines("t.out");
}

TEST(DimensionReport, DynamicDimensionsMemoryAndAllFixedLimits) {
    final_test::Final_Run run;
    MaxPOINT = 70000;
    MaxREFLX = 20000;
    MaxPARAM = 500;
    MaxOVERL = 2024;
    const auto saved = Allocated_Memory_Bytes;
    Allocated_Memory_Bytes = 123456789;
    const auto lines = report();
    // Put back before the first ASSERT, since a failing ASSERT returns from the test and would
    // leave the changed count to later tests.
    Allocated_Memory_Bytes = saved;
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " " + std::string(66, '-'));
    EXPECT_EQ(lines[2], " => Number of bytes for floating point variables: 4");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], " => Total approximate array memory (dynamic + static): 123456789 bytes");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[9], "    MaxREFLT=    20000 Max.num. of reflections/diffraction pattern               ");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], " " + std::string(58, '-'));
    EXPECT_EQ(lines[18], "    NPATT   =       80 Max.num. of powder diffraction patterns                    ");
    EXPECT_EQ(lines[27], "    N_EQ    =      384 Max.num. of user-supplied symmetry operators/propagation vectors");
    EXPECT_EQ(lines[37], "    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs   ");
}

TEST(DimensionReport, MemoryBeyondNineDigitsIsAsterisks) {
    final_test::Final_Run run;
    const auto saved = Allocated_Memory_Bytes;
    // The byte count has a field of nine characters: 123456789 fills it exactly, while this
    // ten-digit value turns into nine asterisks rather than widening the line.
    Allocated_Memory_Bytes = 1000000000;
    const auto lines = report();
    Allocated_Memory_Bytes = saved;
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[6], " => Total approximate array memory (dynamic + static): ********* bytes");
}

}  // namespace
}  // namespace korvane
