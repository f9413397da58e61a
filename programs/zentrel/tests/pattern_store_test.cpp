// The store's slot operations: trimming, exchanges, the sort by a key, dropping marked
// slots and the sort of picked points.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zentrel/pattern_store.h"
#include "zentrel/zentrel_state.h"

namespace {

using namespace zentrel;

// Fills the global store from slot 1, so titles[k - 1] goes to slot k. All slots are cleared first
// because the store outlives a single test. Slot k gets k values equal to k in x, which lets a
// test tell later which slot an array came from.
void fill_store(const std::vector<std::string>& titles) {
    for (int k = 1; k <= Max_Store_Slots; ++k) {
        Clear_Pattern(Store_Pattern[std::size_t(k)]);
        Clear_Prf_Profile(Store_Profile[std::size_t(k)]);
    }
    nperfiles = static_cast<int>(titles.size());
    for (int k = 1; k <= nperfiles; ++k) {
        Store_Pattern[std::size_t(k)].title = titles[std::size_t(k - 1)];
        Store_Pattern[std::size_t(k)].x = std::vector<float>(std::size_t(k), float(k));
        Store_Profile[std::size_t(k)].file_name = titles[std::size_t(k - 1)] + ".dat";
    }
}

// Reads the titles back in slot order. It relies on fill_store naming each file title + ".dat", so
// a sort or deletion that moved only one of the two arrays fails here.
std::vector<std::string> titles() {
    std::vector<std::string> t;
    for (int k = 1; k <= nperfiles; ++k) {
        EXPECT_EQ(Store_Profile[std::size_t(k)].file_name, Store_Pattern[std::size_t(k)].title + ".dat")
            << "slot " << k << " keeps its pattern and file side together";
        t.push_back(Store_Pattern[std::size_t(k)].title);
    }
    return t;
}

TEST(PatternStore, TrimCutsXYAndYcalcToTheirPointsAndLeavesTheOthers) {
    odx::Diffraction_Pattern p;
    p.npts = 3;
    p.x = {1, 2, 3, 4, 5};
    p.y = {10, 20, 30, 40, 50};
    p.sigma = {1, 1, 1, 1, 1};
    Trim_Pattern_Arrays(p);
    EXPECT_EQ(p.x, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(p.y, (std::vector<float>{10, 20, 30}));
    EXPECT_TRUE(p.ycalc.empty()) << "an absent ycalc stays absent";
    EXPECT_EQ(p.sigma.size(), 5u);
}

TEST(PatternStore, SortByKeyAscendingDescendingAndStableForEqualKeys) {
    struct Case {
        int order;
        std::vector<float> key;
        std::vector<std::string> expected;
    };
    // With order 1, keys 30, 10, 20 become 10, 20, 30, so the titles read b, c, a. The tied keys
    // 5, 5, 1 show that descending is not ascending reversed: that would give b, a, c, while a
    // must stay before b. Order 3 leaves the slots as they were.
    const std::vector<Case> cases{
        {1, {30, 10, 20}, {"b", "c", "a"}},
        {2, {30, 10, 20}, {"a", "c", "b"}},
        {1, {5, 5, 1}, {"c", "a", "b"}},
        {2, {5, 5, 1}, {"a", "b", "c"}},
        {3, {30, 10, 20}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        fill_store({"a", "b", "c"});
        // The sort reorders the keys in place, so it gets a copy of the const case.
        std::vector<float> key = c.key;
        Sort_Pattern_Store(c.order, key);
        EXPECT_EQ(titles(), c.expected) << "order " << c.order;
        if (c.order == 1 || c.order == 2) {
            EXPECT_TRUE(std::is_sorted(key.begin(), key.end(), [&](float a, float b) {
            return c.order == 1 ? a < b : a > b;
        })) << "the keys move with their slots";
        }
    }
}

TEST(PatternStore, SortOfNoneOrOneProfileChangesNothing) {
    fill_store({});
    std::vector<float> key;
    Sort_Pattern_Store(1, key);
    EXPECT_EQ(nperfiles, 0);
    fill_store({"a"});
    key = {1};
    Sort_Pattern_Store(2, key);
    EXPECT_EQ(titles(), (std::vector<std::string>{"a"}));
}

TEST(PatternStore, DeletingTwoAndFourOfFiveKeepsTheOrderAndClearsTheFreedSlots) {
    fill_store({"p1", "p2", "p3", "p4", "p5"});
    ProfilePRFactive = 5;
    // Marks count from 0 but slots from 1: marked[1] and marked[3] stand for slots 2 and 4.
    std::vector<int> marked{0, 1, 0, 1, 0};
    Delete_Marked_Profiles(marked);
    EXPECT_EQ(nperfiles, 3);
    EXPECT_EQ(ProfilePRFactive, 5) << "the shown profile file is found again by the plot's remake";
    EXPECT_EQ(titles(), (std::vector<std::string>{"p1", "p3", "p5"}));
    // Slot 3 now holds the former slot 5, hence five values instead of three.
    EXPECT_EQ(Store_Pattern[3].x.size(), 5u) << "arrays move with their slot";
    for (int k : {4, 5}) {
        EXPECT_TRUE(Store_Pattern[std::size_t(k)].title.empty());
        EXPECT_TRUE(Store_Pattern[std::size_t(k)].x.empty());
        EXPECT_TRUE(Store_Profile[std::size_t(k)].file_name.empty());
    }
    // Resets the global so that later tests do not inherit the 5.
    ProfilePRFactive = 0;
}

TEST(PatternStore, PointsSortedByXCarryTheirCompanions) {
    std::vector<float> x{3, 1, 2}, v{30, 10, 20}, w{300, 100, 200};
    Sort_Points_By_X(x, v, 3, w);
    EXPECT_EQ(x, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(v, (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(w, (std::vector<float>{100, 200, 300}));
    std::vector<float> one{2, 1};
    std::vector<int> c{7, 8};
    // The count, not the vector's size, sets how many points are sorted.
    Sort_Points_By_X(one, c, 1);
    EXPECT_EQ(one, (std::vector<float>{2, 1})) << "n below 2 leaves the list";
}

}  // namespace
