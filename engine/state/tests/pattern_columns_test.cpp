/*
 * Checks Increase_Patterns and Decrease_Patterns, which add an empty last column to the
 * per-pattern arrays or take one column out and close the gap. The fixture allocates tiny arrays
 * and marks each element with its pattern and row, so that expect_column can tell which old
 * pattern a column holds after the change. NPATT is read but not changed by the calls, so tests
 * that go on working with the new shape set it themselves. Refused changes, whether by limit, byte
 * counter or lack of memory, must leave shapes, data and the counter alone.
 */
#include "state/pattern_columns.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/channels.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

#include "run_log_capture.h"

namespace korvane {
namespace {

class PatternColumnsTest : public ::testing::Test {
protected:
    // The counter is zeroed after the release and before a test allocates, so it then holds the
    // bytes of that test's arrays.
    void SetUp() override {
        Deallocate_Refinement_Arrays();
        Allocated_Memory_Bytes = 0;
        MaxPARAM = 2;
        MaxOVERL = 2;
        MaxREFLX = 4;
        MaxPOINT = 5;
        testing::open_test_log("columns_log.txt");
    }
    void TearDown() override {
        Deallocate_Refinement_Arrays();
        testing::close_test_log();
        testing::restore_standard_dimensions();
        Pattern_Limit = 80;
    }
    std::string log() { return testing::test_log_text("columns_log.txt"); }
    // Allocates for npatt patterns and marks every element of column p with 10 (p+1) + row.
    void allocate(int npatt) {
        // NPATT and the Max sizes together give the shapes, so both must be set before the
        // allocation.
        Run_Flags.NPATT = npatt;
        Allocate_Refinement_Arrays();
        for (int p = 0; p < npatt; ++p) {
            for (int r = 0; r < MaxREFLX; ++r) {
                IREFS(r, p) = 10 * (p + 1) + r;
                extraSXinfo(r, p) = "p" + std::to_string(p + 1);
                for (int k = 0; k < 6; ++k) REFS(r, k, p) = 100.0f * (p + 1) + k;
            }
            for (int i = 0; i < MaxPOINT; ++i) {
                Y(i, p) = 10.0f * (p + 1) + i;
                KR(i, p) = 10 * (p + 1) + i;
            }
        }
        // VAR is walked by its own column count because it has two columns even for a single
        // pattern; the second one is then marked 20 + row.
        for (int p = 0; p < VAR.columns(); ++p)
            for (int i = 0; i < MaxPOINT; ++i) VAR(i, p) = 10.0f * (p + 1) + i;
    }
    // Column c holds the marks of old pattern p (1-based).
    void expect_column(int c, int p) {
        // Here c counts columns from 0 and p old patterns from 1: expect_column(0, 2) says that
        // the first column now holds what was pattern 2. VAR is not looked at, so tests check it
        // on their own.
        for (int r = 0; r < MaxREFLX; ++r) {
            EXPECT_EQ(IREFS(r, c), 10 * p + r);
            EXPECT_EQ(extraSXinfo(r, c), "p" + std::to_string(p));
            EXPECT_EQ(REFS(r, 5, c), 100.0f * p + 5);
        }
        for (int i = 0; i < MaxPOINT; ++i) {
            EXPECT_EQ(KR(i, c), 10 * p + i);
            EXPECT_EQ(Y(i, c), 10.0f * p + i);
        }
    }
};

// Patterns 2 and 3 move down to columns 0 and 1. VAR(0, 1) = 30 = 10 * 3 + 0 is the mark of old
// pattern 3.
TEST_F(PatternColumnsTest, DecreasingRemovesTheColumnAndShiftsTheRest) {
    allocate(3);
    Decrease_Patterns(1);
    EXPECT_EQ(IREFS.columns(), 2);
    EXPECT_EQ(REFS.n3, 2);
    expect_column(0, 2);
    expect_column(1, 3);
    EXPECT_EQ(VAR(0, 1), 30.0f);
}

TEST_F(PatternColumnsTest, DecreasingTheLastPatternKeepsTheOthersInPlace) {
    allocate(3);
    Decrease_Patterns(3);
    expect_column(0, 1);
    expect_column(1, 2);
}

// Y keeps a second column, which must be cleared of the moved pattern's data, while VAR goes down
// to one. VAR(2, 0) = 22 = 10 * 2 + 2 comes from the pattern that is left.
TEST_F(PatternColumnsTest, DownToOnePatternTheObservedArrayKeepsTwoColumns) {
    allocate(2);
    Decrease_Patterns(1);
    EXPECT_EQ(Y.columns(), 2);
    EXPECT_EQ(VAR.columns(), 1);
    EXPECT_EQ(YC.columns(), 1);
    expect_column(0, 2);
    EXPECT_EQ(Y(0, 1), 0.0f);
    EXPECT_EQ(VAR(2, 0), 22.0f);
}

TEST_F(PatternColumnsTest, IncreasingAddsAnEmptyLastColumnAndLeavesTheRest) {
    allocate(1);
    // WGHT and Code_ph do not grow with the number of patterns; their sizes are noted to show that
    // the increase passes them by.
    const int weights = static_cast<int>(WGHT.size());
    const int code_ph = Code_ph.columns();
    Increase_Patterns();
    for (int columns : {IREFS.columns(), Y.columns(), VAR.columns(), REFS.columns(), IWW.columns()})
        EXPECT_EQ(columns, 2);
    expect_column(0, 1);
    EXPECT_EQ(static_cast<int>(WGHT.size()), weights);
    EXPECT_EQ(Code_ph.columns(), code_ph);
    EXPECT_EQ(Run_Flags.NPATT, 1);
}

TEST_F(PatternColumnsTest, IncreaseThenDecreaseRestoresShapesDataAndMemory) {
    allocate(3);
    const int bytes = Allocated_Memory_Bytes;
    Increase_Patterns();
    // One more pattern costs 168 bytes per reflection and 28 per point: 168 * 4 + 28 * 5 = 812
    // bytes with the sizes of this fixture.
    EXPECT_EQ(Allocated_Memory_Bytes - bytes, 168 * MaxREFLX + 28 * MaxPOINT);
    // The increase leaves the count at 3, so it is raised here for pattern 4 to exist when it is
    // removed.
    Run_Flags.NPATT = 4;
    Decrease_Patterns(4);
    Run_Flags.NPATT = 3;
    EXPECT_EQ(Allocated_Memory_Bytes, bytes);
    for (int p = 0; p < 3; ++p) expect_column(p, p + 1);
    EXPECT_EQ(VAR.columns(), 3);
    EXPECT_EQ(log(), "");
}

TEST_F(PatternColumnsTest, LimitsAreRefusedWithTheirLines) {
    allocate(1);
    // The last remaining pattern cannot be removed.
    Decrease_Patterns(1);
    // NPATT is raised without allocating, so the refusal has to rest on the count alone. The first
    // try meets the limit of 80, the second a Pattern_Limit lowered to 7.
    Run_Flags.NPATT = 80;
    Increase_Patterns();
    Pattern_Limit = 7;
    Run_Flags.NPATT = 7;
    Increase_Patterns();
    Run_Flags.NPATT = 1;
    expect_column(0, 1);
    EXPECT_EQ(log(),
              " => Error decreasing the number of Patterns. You have 0 Patterns to delete!\n"
              " => Error increasing the number of Patterns. You have the maximum possible!\n"
              " => Error increasing the number of Patterns. You have the maximum possible!\n");
}

// A change the 32-bit byte counter cannot hold is refused whole: shapes, data and the
// counter stay as they were (no wrapped, negative figure).
TEST_F(PatternColumnsTest, ChangePastTheByteCounterRangeIsRefusedWhole) {
    allocate(2);
    const int grow = 168 * MaxREFLX + 28 * MaxPOINT;
    // The growth is 812 bytes: a slack of 811 is one byte short, and a slack of 0 leaves no room
    // at all. The counter is set by hand, so no such memory is really in use.
    for (const int slack : {grow - 1, 0}) {
        SCOPED_TRACE(slack);
        Allocated_Memory_Bytes = INT32_MAX - slack;
        Increase_Patterns();
        EXPECT_EQ(Allocated_Memory_Bytes, INT32_MAX - slack);
        EXPECT_EQ(IREFS.columns(), 2);
        EXPECT_EQ(Y.columns(), 2);
        expect_column(0, 1);
        expect_column(1, 2);
    }
    EXPECT_EQ(log(),
              " => Error Allocating the incremented Pattern Arrays\n"
              " => Error Allocating the incremented Pattern Arrays\n");
    // Exactly reaching the top of the range still fits.
    Allocated_Memory_Bytes = INT32_MAX - grow;
    Increase_Patterns();
    EXPECT_EQ(Allocated_Memory_Bytes, INT32_MAX);
    EXPECT_EQ(IREFS.columns(), 3);
}

// Runs an increase with the address space limited to what is in use now plus `room`
// bytes; in a child process, which exits 0 when `check` holds.
template <class Check>
[[noreturn]] void increase_in_limited_memory(std::int64_t room, Check check) {
    // The first number in statm is the size of the whole address space in pages, the same quantity
    // that RLIMIT_AS bounds. It is read just before the limit is set, so that room counts from the
    // arrays already held.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = used + static_cast<rlim_t>(room);
    setrlimit(RLIMIT_AS, &limit);
    Increase_Patterns();
    // Leaves the child at once, without the exit handlers and static destructors it shares with
    // the test program; the exit code carries the result.
    _exit(check() ? 0 : 1);
}

template <class Check>
void increase_with_room(std::int64_t room, Check check) {
    // The limit and the changed arrays stay in the child process, so the parent goes on with its
    // memory and data as they were.
    EXPECT_EXIT(increase_in_limited_memory(room, check), ::testing::ExitedWithCode(0), "");
}

// With a large point range the point arrays take S bytes for one pattern. The copy made
// before the arrays are re-made needs S more; the re-made arrays of two patterns then
// need about 1.6 S beside the copy.
TEST_F(PatternColumnsTest, ShortMemoryForTheTemporariesLeavesTheArrays) {
    // S is 36 bytes per point: seven arrays of 4 bytes each, plus the extra columns of Y and VAR.
    // With 1048576 points that is about 37.7 million bytes, beside which the four reflection rows
    // hardly count. Room for half of it cannot hold the copy.
    MaxPOINT = 1 << 20;
    allocate(1);
    const std::int64_t S = 9 * 4 * static_cast<std::int64_t>(MaxPOINT);  // Y and VAR have two columns
    const int bytes = Allocated_Memory_Bytes;
    increase_with_room(S / 2, [&] {
        return log() == " => Error allocating Temporal Arrays\n" && IREFS.columns() == 1 && KR.columns() == 1 &&
               KR(7, 0) == 17 && Allocated_Memory_Bytes == bytes;
    });
}

TEST_F(PatternColumnsTest, ShortMemoryForTheNewArraysPutsTheOldOnesBack) {
    MaxPOINT = 1 << 20;
    allocate(1);
    const std::int64_t S = 9 * 4 * static_cast<std::int64_t>(MaxPOINT);
    const int bytes = Allocated_Memory_Bytes;
    // Copy and arrays together have 2.5 S: the S in use and the room of 1.5 S. The copy takes S
    // and leaves 1.5 S, a little less than the 56 bytes per point, about 1.56 S, of two patterns.
    // The failure thus comes after the copy is made, and the old data must return from it,
    // including VAR(3, 1) = 23 in the extra column.
    increase_with_room(S + S / 2, [&] {
        return log() == " => Error Allocating the incremented Pattern Arrays\n" && IREFS.columns() == 1 &&
               KR.columns() == 1 && KR(7, 0) == 17 && Y(9, 0) == 19.0f && VAR(3, 1) == 23.0f &&
               Allocated_Memory_Bytes == bytes;
    });
}

// The step onto the limit is still allowed: 79 is below 80. Sizes of 1 keep the arrays small.
TEST_F(PatternColumnsTest, SeventyNineGrowToEighty) {
    MaxREFLX = 1;
    MaxPOINT = 1;
    allocate(79);
    Increase_Patterns();
    EXPECT_EQ(IREFS.columns(), 80);
    expect_column(78, 79);
}

}  // namespace
}  // namespace korvane
