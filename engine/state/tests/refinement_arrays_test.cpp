/*
 * Checks how the run's arrays are shaped, counted, refused and released, and how the zero-filled
 * vector and the packed reflection codes behave. Allocation turns the global dimensions and
 * Run_Flags.NPATT into shapes, so a test that changes them does so before it allocates. The
 * arrays, the byte counter, the log unit and the stop handler are global state, which is why the
 * fixture sets them up anew before each of its tests.
 */
#include "state/refinement_arrays.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

#include "run_log_capture.h"

namespace korvane {
namespace {

// Thrown by the fixture's stop handler, so that a stop of the run unwinds to EXPECT_THROW and the
// test can look at the state left behind.
struct Stopped {};

class RefinementArraysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Arrays left over are released before the counter is zeroed, because a release subtracts
        // their bytes and would otherwise take the counter below zero.
        Deallocate_Refinement_Arrays();
        Allocated_Memory_Bytes = 0;
        MaxPARAM = 3;
        MaxOVERL = 2;
        MaxREFLX = 5;
        MaxPOINT = 7;
        Run_Flags.NPATT = 1;
        testing::open_test_log("arrays_log.txt");
        previous_ = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    }
    void TearDown() override {
        rt::set_stop_handler(previous_);
        Deallocate_Refinement_Arrays();
        testing::close_test_log();
        testing::restore_standard_dimensions();
    }
    // Closes unit 40 before reading, so the lines are in the file; a test calls it after the last
    // step that may log.
    std::string log() { return testing::test_log_text("arrays_log.txt"); }
    // Bytes of all arrays by the element widths of the run listing.
    static long long expected_bytes(long long p, long long o, long long r, long long n, long long npatt) {
        // With p=3, o=2, r=5, n=7 and one pattern the three parts are 428, 1388 and 224, together
        // 2040 bytes. The p + 1 term stands for two arrays that keep an element 0.
        const long long params = 20 * p + 4 * 11 * p + 4 * 2 * (p + 1) + 4 * p * p + 4 * 3 * o + 4 * o * p + 4 * 10 * p;
        const long long reflections = (4 * 2 + 60 + 4 * 3 + 4 * 16 + 4 * 6) * r * npatt + 28 * npatt + 80 * r + 24 * r;
        // The last term has at least two columns: 7 points give 56 bytes for one or two patterns
        // and 112 for four.
        const long long points = 4 * 6 * n * npatt + 4 * n * (npatt >= 3 ? npatt : 2);
        return params + reflections + points;
    }
    rt::StopHandler previous_;
};

// The 53 arrays are allocated group after group, each group in its own order.
TEST(RefinementArrayGroups, AllocationTakesTheThreeGroupsInTheirOrder) {
    // The joined lists are compared element by element, so a name that changes its place or its
    // group fails even when the count stays 53.
    std::vector<std::string_view> groups(Refinement_Parameter_Arrays.begin(), Refinement_Parameter_Arrays.end());
    groups.insert(groups.end(), Reflection_List_Arrays.begin(), Reflection_List_Arrays.end());
    groups.insert(groups.end(), Pattern_Point_Arrays.begin(), Pattern_Point_Arrays.end());
    EXPECT_EQ(groups.size(), 53u);
    EXPECT_EQ(Allocation_Order(), groups);
}

TEST_F(RefinementArraysTest, ShapesFollowTheDimensionsAndThePatternCount) {
    Run_Flags.NPATT = 1;
    Allocate_Refinement_Arrays();
    // VAR keeps two columns for a single pattern and follows NPATT from three on, while Y has one
    // column per pattern.
    EXPECT_EQ(VAR.n2, 2);
    EXPECT_EQ(Y.n2, 1);
    EXPECT_EQ(IREFS.n1, 5);
    EXPECT_EQ(IREFS.n2, 1);
    EXPECT_EQ(Code_ph.n2, 80);
    EXPECT_EQ(REFS.n2, 6);
    EXPECT_EQ(Mhv.n1, 3);
    EXPECT_EQ(Mhv.n2, 5);
    // Elements 0 to MaxPARAM, so one more than the 3 parameters; RJAC is the full 3 x 3 square.
    EXPECT_EQ(VALX.size(), 4u);
    EXPECT_EQ(RJAC.size(), 9u);
    EXPECT_EQ(DERSTO.n1, 2);
    EXPECT_EQ(DERSTO.n2, 3);
    EXPECT_EQ(SOLUC.n2, 10);
    EXPECT_EQ(WGHT.size(), 1u);
    // The release has to come before the second allocation, since allocating over live arrays is a
    // stop.
    Deallocate_Refinement_Arrays();
    Run_Flags.NPATT = 3;
    Allocate_Refinement_Arrays();
    EXPECT_EQ(VAR.n2, 3);
    EXPECT_EQ(REFS.n3, 3);
    EXPECT_EQ(WGHT.size(), 3u);
}

TEST_F(RefinementArraysTest, NoParametersStillKeepElementZeroOfTheValues) {
    MaxPARAM = 0;
    Allocate_Refinement_Arrays();
    // The allocated flag is independent of the size: an array of no elements still counts as
    // allocated.
    EXPECT_TRUE(NAMPAR.allocated);
    EXPECT_EQ(NAMPAR.size(), 0u);
    EXPECT_EQ(RJAC.size(), 0u);
    EXPECT_EQ(VALX.size(), 1u);
    EXPECT_EQ(SVALX.size(), 1u);
}

TEST_F(RefinementArraysTest, NegativeDimensionsGiveEmptyArrays) {
    // A negative dimension is taken as 0, so n1 reads 0 and not -5.
    MaxPOINT = -5;
    Allocate_Refinement_Arrays();
    EXPECT_TRUE(Y.allocated);
    EXPECT_EQ(Y.size(), 0u);
    EXPECT_EQ(VAR.n1, 0);
}

TEST_F(RefinementArraysTest, MemoryCounterFollowsAllocationAndRelease) {
    for (int npatt : {1, 2, 4}) {
        Run_Flags.NPATT = npatt;
        Allocate_Refinement_Arrays();
        // The expected totals are 2040, 3076 and 5204 bytes for 1, 2 and 4 patterns; the release
        // must then subtract exactly what was added.
        EXPECT_EQ(Allocated_Memory_Bytes, expected_bytes(3, 2, 5, 7, npatt)) << npatt;
        Deallocate_Refinement_Arrays();
        EXPECT_EQ(Allocated_Memory_Bytes, 0);
    }
    Deallocate_Refinement_Arrays();  // twice in a row: nothing to say
    EXPECT_EQ(log(), "");
}

TEST_F(RefinementArraysTest, WeightingRecordsStartWithTheirDefaults) {
    Run_Flags.NPATT = 2;
    Allocate_Refinement_Arrays();
    for (int p = 0; p < 2; ++p) {
        EXPECT_FALSE(WGHT[p].Refine);
        EXPECT_FLOAT_EQ(WGHT[p].Coefficient[0], 0.2f);
        EXPECT_FLOAT_EQ(WGHT[p].Coefficient[5], 0.33333334f);
        EXPECT_FLOAT_EQ(WGHT[p].Coefficient[3], 0.0f);
    }
}

TEST_F(RefinementArraysTest, SimulatedAnnealingKeepsTwoObservedColumns) {
    Run_Flags.NPATT = 3;
    Allocate_Refinement_Arrays();
    const int before = Allocated_Memory_Bytes;
    Allocate_SimAnneal_Arrays();
    EXPECT_EQ(Y.n2, 2);
    EXPECT_EQ(YC.n2, 3);
    // Y goes from three columns to two, which frees one column of 7 points at 4 bytes, 28 bytes;
    // YC keeps its three.
    EXPECT_EQ(Allocated_Memory_Bytes, before - 4 * 7);
}

TEST_F(RefinementArraysTest, AnArrayTooLargeStopsAfterThreeLinesAndReleasesEverything) {
    // RJAC would need 4 x 30000 x 30000 = 3600000000 bytes. The arrays before it hold 600000 +
    // 1320000 + 240008 = 2160008 bytes, the count in the log.
    MaxPARAM = 30000;  // the normal matrix alone would pass 2^31 bytes
    EXPECT_THROW(Allocate_Refinement_Arrays(), Stopped);
    EXPECT_FALSE(NAMPAR.allocated);
    EXPECT_FALSE(VALX.allocated);
    EXPECT_EQ(Allocated_Memory_Bytes, 0);
    EXPECT_EQ(log(),
              " => Error allocating RJAC\n"
              " =>     Already allocated memory:    2160008 bytes\n"
              " =>     Deallocation of memory and stop proceeds\n");
}

// Arrays that each fit but would carry the 32-bit byte count past 2^31 - 1 fail at the
// first one that does not fit, and the count shown is the one held before it.
TEST_F(RefinementArraysTest, TheByteCountNeverWrapsPastItsThirtyTwoBits) {
    // Leaves room for 100 bytes. The arrays before IANA take 96 of them, and the 4 left are too
    // few for it.
    Allocated_Memory_Bytes = INT32_MAX - 100;  // arrays of other owners on the same account
    EXPECT_THROW(Allocate_Refinement_Arrays(), Stopped);
    // The release after the failure takes off only the bytes this allocation had added, not those
    // of other owners.
    EXPECT_EQ(Allocated_Memory_Bytes, INT32_MAX - 100);
    EXPECT_EQ(log(),
              " => Error allocating IANA\n"
              " =>     Already allocated memory: 2147483643 bytes\n"
              " =>     Deallocation of memory and stop proceeds\n");
}

TEST_F(RefinementArraysTest, AllocatingOverAnAllocatedArrayIsAFailure) {
    Allocate_Refinement_Arrays();
    EXPECT_THROW(Allocate_Refinement_Arrays(), Stopped);
    // Only the first line, 28 characters with its line break, is compared; the byte count in the
    // next line is left out.
    EXPECT_EQ(log().substr(0, 28), " => Error allocating NAMPAR\n");
}

// Resident pages of the whole pages inside an array's storage.
template <class T>
std::pair<long, long> resident_pages(const Dyn_Array<T>& a) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(a.data.data());
    // The start is rounded up and the end down, so edge pages shared with other data are not
    // counted. With pages of 4096, 10000 bytes at 4196 give 8192 to 12288, one page. The mask
    // needs a page size that is a power of two.
    const std::uintptr_t lo = (b + page - 1) & ~(page - 1), hi = (b + a.data.size() * sizeof(T)) & ~(page - 1);
    if (hi <= lo) return {0, 0};
    std::vector<unsigned char> v((hi - lo) / page);
    // A failed query gives -1 pages, which the caller's lower bound on the page count turns into a
    // test failure.
    if (mincore(reinterpret_cast<void*>(lo), hi - lo, v.data()) != 0) return {-1, -1};
    long n = 0;
    // Only the lowest bit of each mincore byte tells whether the page is resident.
    for (unsigned char c : v) n += c & 1;
    return {n, static_cast<long>(v.size())};
}

TEST_F(RefinementArraysTest, ArraysTheRunDoesNotWriteHoldNoMemoryAndReadAsZeros) {
    testing::restore_standard_dimensions();
    // The second round would find the values written in the first one if released storage came
    // back uncleared.
    for (int round = 0; round < 2; ++round) {
        Allocate_Refinement_Arrays();
        // Residency is measured before the loops below read the arrays, since reading can itself
        // bring pages in.
        const auto [held, pages] = resident_pages(DERSTO);
        ASSERT_GT(pages, 900);  // 2024 x 500 floats
        EXPECT_LE(held, 2) << "of " << pages;
        const auto [held_y, pages_y] = resident_pages(YC);
        EXPECT_LE(held_y, 2) << "of " << pages_y;
        // Compares bits because -0.0f equals 0.0f in a float comparison and would pass unnoticed.
        for (float v : DERSTO.data) ASSERT_EQ(std::bit_cast<std::uint32_t>(v), 0u);
        for (int v : KR.data) ASSERT_EQ(v, 0);
        // What the run writes stays, the rest reads as zeros.
        DERSTO(MaxOVERL - 1, 7) = 2.5f;
        YC(MaxPOINT - 1, 0) = -1.0f;
        EXPECT_EQ(DERSTO(MaxOVERL - 1, 7), 2.5f);
        EXPECT_EQ(DERSTO(MaxOVERL - 2, 7), 0.0f);
        EXPECT_EQ(YC(MaxPOINT - 1, 0), -1.0f);
        Deallocate_Refinement_Arrays();  // the next run's arrays are zero again
    }
}

// A run array that shrinks and grows again within its capacity (the searches resize
// their solution tables) reads zeros in the regrown part, not the values it held.
TEST(ZeroVectorTest, GrowingIntoUsedCapacityWritesZeros) {
    for (const std::size_t n : {std::size_t{16}, std::size_t{1} << 16}) {  // calloc and page blocks
        Zero_Vector<float> v(n);
        for (float x : v) ASSERT_EQ(x, 0.0f);
        for (std::size_t i = 0; i < n; ++i) v[i] = 7.0f;
        // With n = 16, elements 8 to 15 are dropped and then regrown within the same capacity:
        // element 7 must still hold 7 and the regrown ones must read 0.
        v.resize(n / 2);
        v.resize(n);
        EXPECT_EQ(v[n / 2 - 1], 7.0f);
        for (std::size_t i = n / 2; i < n; ++i) ASSERT_EQ(v[i], 0.0f) << i;
        v.pop_back();
        EXPECT_EQ(v.emplace_back(), 0.0f);
        v.resize(3 * n);  // past the capacity: a fresh block
        EXPECT_EQ(v[n / 2 - 1], 7.0f);
        for (std::size_t i = n; i < 3 * n; ++i) ASSERT_EQ(v[i], 0.0f) << i;
        // The copy into an ordinary vector and the comparison between the two vector types must
        // agree element by element.
        const std::vector<float> copy = v;
        EXPECT_EQ(v, copy);
    }
}

TEST(ReflectionCodeTest, PackingRoundTripsAndNegatesHighPhases) {
    struct Case {
        int h, k, l, v, phase;
    };
    // The cases take the index limits -128 and 127, the largest vector tried, 7, and phases on
    // both sides of the change of sign at 8. The last has all indices zero, so its sign comes from
    // the phase alone.
    for (const Case c : {Case{1, -2, 3, 0, 1}, Case{-128, 127, 0, 7, 8}, Case{5, 5, -5, 2, 9}, Case{0, 0, 0, 0, 16}}) {
        const int code = Pack_Reflection_Code(c.h, c.k, c.l, c.v, c.phase);
        EXPECT_EQ(code < 0, c.phase > 8);
        const auto u = Unpack_Reflection_Code(code);
        EXPECT_EQ(u.h, c.h);
        EXPECT_EQ(u.k, c.k);
        EXPECT_EQ(u.l, c.l);
        EXPECT_EQ(u.vector, c.v);
        EXPECT_EQ(u.phase, c.phase);
    }
    // Indices are stored with 128 added, in steps of 1, 256 and 65536, and the phase in steps of
    // 2^27: the sum is 142639232. A phase of 16 at that step would reach 2^31, past a signed
    // 32-bit code.
    EXPECT_EQ(Pack_Reflection_Code(0, 0, 0, 0, 1), 128 + 256 * 128 + 65536 * 128 + (1 << 27));
}

}  // namespace
}  // namespace korvane
