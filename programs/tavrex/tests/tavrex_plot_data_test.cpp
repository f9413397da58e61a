// The shared work area of the plots: sizes after allocation and freeing.
#include <gtest/gtest.h>

#include "tavrex/atomic_geometry/tavrex_plot_files.h"

namespace {

using tavrex::ZGF_data;

// Checks five of the arrays against n and returns the size of the sixth, X, so a caller must
// compare the result as well to cover them all.
std::size_t sizes_agree(std::size_t n) {
    const auto& z = ZGF_data;
    EXPECT_EQ(z.Y.size(), n);
    EXPECT_EQ(z.h.size(), n);
    EXPECT_EQ(z.k.size(), n);
    EXPECT_EQ(z.l.size(), n);
    EXPECT_EQ(z.string.size(), n);
    return z.X.size();
}

TEST(PlotData, AllocationSizesAllSixArrays) {
    // A negative count is taken as zero: -5 leaves the arrays empty but still marked as allocated.
    const std::pair<int, std::size_t> cases[] = {{100, 100}, {76, 76}, {0, 0}, {-5, 0}};
    for (auto [n, expected] : cases) {
        tavrex::allocate_ZGF_data(n);
        EXPECT_TRUE(ZGF_data.allocated) << n;
        EXPECT_EQ(sizes_agree(expected), expected) << n;
    }
}

TEST(PlotData, NewAllocationDropsThePreviousPoints) {
    tavrex::allocate_ZGF_data(3);
    ZGF_data.X[2] = 7.0f;
    ZGF_data.string[2] = "(   1   0   0)";
    // Index 2 exists in both sizes, so merely growing the arrays from 3 to 5 would keep the old
    // point and fail the checks below.
    tavrex::allocate_ZGF_data(5);
    EXPECT_EQ(sizes_agree(5), 5u);
    EXPECT_EQ(ZGF_data.X[2], 0.0f);
    EXPECT_TRUE(ZGF_data.string[2].empty());
}

TEST(PlotData, FreeingTwiceOrBeforeAnyAllocationIsHarmless) {
    // The work area is shared by the tests of the process, so it may or may not be allocated here;
    // both frees must leave it unallocated either way.
    tavrex::deallocate_ZGF_data();
    tavrex::deallocate_ZGF_data();
    EXPECT_FALSE(ZGF_data.allocated);
    tavrex::allocate_ZGF_data(4);
    tavrex::deallocate_ZGF_data();
    tavrex::deallocate_ZGF_data();
    EXPECT_FALSE(ZGF_data.allocated);
    EXPECT_EQ(sizes_agree(0), 0u);
}

}  // namespace
