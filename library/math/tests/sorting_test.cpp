/*
 * Checks index sorts, a sort by integer keys, alphabetic sorting, the joint sorting of values with
 * matrix columns, and the exchange functions. The index sorts leave the data in place and write
 * positions counted from 0, which plus_one shifts where the expected lists count from 1. Several
 * tests fix the exact order of equal elements, so a change of algorithm can fail them even though
 * its result is still sorted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "math/index_sort.h"
#include "math/math_state.h"
#include "math_test_support.h"

using namespace odx;
using IV = std::vector<int>;
using FV = std::vector<float>;

namespace {
IV plus_one(IV v) {
    for (int& x : v) ++x;
    return v;
}
}  // namespace

TEST(IndexSort, SmallCases) {
    // The result lists positions, smallest value first: in {3, 1, 2} the 1 is at position 2, the 2
    // at 3 and the 3 at 1.
    IV order(3, -1);
    SORT_Real(FV{3, 1, 2}, 3, order);
    EXPECT_EQ(plus_one(order), (IV{2, 3, 1}));
    IV one(1, -1);
    SORT_Int(IV{42}, 1, one);
    EXPECT_EQ(one, (IV{0}));
    // An error is set beforehand to show that even a call with nothing to sort clears the flag.
    Set_Math_Error("before");
    IV untouched{7, 7};
    SORT_Int(IV{2, 1}, 0, untouched);
    EXPECT_EQ(untouched, (IV{7, 7}));
    EXPECT_FALSE(Math_Error_Flag);
    SORT_Int(IV{2, 1}, -4, untouched);
    EXPECT_EQ(untouched, (IV{7, 7}));
}

TEST(IndexSort, EightEqualValuesGiveTheFixedPermutation) {
    IV order(8);
    SORT_Int(IV(8, 5), 8, order);
    // The index sort is not stable. This order follows from its exchanges alone and must be the
    // same for integers and reals.
    EXPECT_EQ(plus_one(order), (IV{6, 4, 7, 1, 5, 2, 3, 8}));
    FV values(8, 1.5f);
    SORT_Real(values, 8, order);
    EXPECT_EQ(plus_one(order), (IV{6, 4, 7, 1, 5, 2, 3, 8}));
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(IndexSort, DescendingThousand) {
    FV v(1000);
    for (int i = 0; i < 1000; ++i) v[i] = static_cast<float>(1000 - i);
    IV order(1000);
    SORT_Real(v, 1000, order);
    for (int j = 0; j < 1000; ++j) ASSERT_EQ(order[j], 999 - j);
}

TEST(IndexSort, RandomListsAreOrderedPermutations) {
    std::mt19937 gen(99);
    for (int n : {2, 7, 8, 9, 50, 1000, 20000}) {
        // Only 101 different values, so from 1000 elements on ties are certain.
        std::uniform_int_distribution<int> d(-50, 50);  // many ties
        IV v(n);
        for (int& x : v) x = d(gen);
        // Three guard elements follow the n that may be written.
        IV order(n + 3, -7);
        SORT_Int(v, n, order);
        EXPECT_EQ(order[n], -7);  // nothing past n is written
        IV seen(order.begin(), order.begin() + n);
        std::sort(seen.begin(), seen.end());
        IV iota(n);
        std::iota(iota.begin(), iota.end(), 0);
        // Must hold before the next loop, which uses the entries as indices. Order alone would not
        // reveal a repeated or lost position.
        ASSERT_EQ(seen, iota);
        for (int j = 1; j < n; ++j) ASSERT_LE(v[order[j - 1]], v[order[j]]);
        // The values themselves only part of a longer list.
        FV r(n + 5, -1e30f);
        for (int i = 0; i < n; ++i) r[i] = static_cast<float>(v[i]) * 0.5f;
        IV order_r(n);
        SORT_Real(r, n, order_r);
        for (int j = 1; j < n; ++j) ASSERT_LE(r[order_r[j - 1]], r[order_r[j]]);
    }
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(KeySort, StableCountingSort) {
    IV sorted(4, -1);
    // keys 5, 3, 5, 1 and list 1..4 counted from 1
    Sort_By_Integer_Key(IV{5, 3, 5, 1}, 4, IV{0, 1, 2, 3}, sorted);
    // Key 1 belongs to item 4 and key 3 to item 2. Items 1 and 3 share key 5 and keep their order.
    EXPECT_EQ(plus_one(sorted), (IV{4, 2, 1, 3}));
    IV none{9, 9};
    Sort_By_Integer_Key(IV{5, 3}, 0, IV{0, 1}, none);
    EXPECT_EQ(none, (IV{9, 9}));
    IV part(2);
    // The list picks keys by index: item 3 has key 7 and item 0 has key -4, so item 0 comes first.
    // Keys 100 and -9 belong to no listed item.
    Sort_By_Integer_Key(IV{-4, 100, -9, 7}, 2, IV{3, 0}, part);  // range over all keys
    EXPECT_EQ(part, (IV{0, 3}));
}

TEST(AlphabeticSort, AsciiOrderIgnoringTrailingBlanks) {
    std::vector<std::string> list{"Fe", "Cu", "O", "C"};
    Alphabetic_Sort(list);
    EXPECT_EQ(list, (std::vector<std::string>{"C", "Cu", "Fe", "O"}));
    std::vector<std::string> cases{"a", "Z", "b", "A"};
    Alphabetic_Sort(cases);
    EXPECT_EQ(cases, (std::vector<std::string>{"A", "Z", "a", "b"}));
    EXPECT_EQ(Compare_Text_Fields("Fe", "Fe   "), 0);
    // The shorter text compares as if filled with blanks, and a blank sorts before the digit 1.
    EXPECT_LT(Compare_Text_Fields("Fe", "Fe1"), 0);
    // The bytes must be compared as unsigned: as a signed char, 0xc3 would be negative and come
    // before 0x7f.
    EXPECT_LT(Compare_Text_Fields("Fe\x7f", "Fe\xc3"), 0);  // bytes above 127 come last
    EXPECT_GT(Compare_Text_Fields("a", "Z"), 0);
}

TEST(AlphabeticSort, LongSortedListsDoNotRecurseDeeply) {
    // A sorted list is the worst case of the first-element pivot.
    std::vector<std::string> list;
    for (int i = 0; i < 12000; ++i) {
        char buf[16];
        // The zero padding makes alphabetic order equal to numeric order, so the list as built is
        // the expected result.
        std::snprintf(buf, sizeof buf, "L%07d", i);
        list.emplace_back(buf);
    }
    std::vector<std::string> expected = list;
    // Descending input makes each split by the first element as uneven as possible, which would
    // take recursion about as deep as the list is long.
    std::reverse(list.begin(), list.end());
    Alphabetic_Sort(list);
    EXPECT_EQ(list, expected);
}

TEST(AlphabeticSort, PartitionAroundTheFirstElement) {
    std::vector<std::string> list{"M", "Z", "A", "M", "B", "Y"};
    int marker = -1;
    Partition_Strings(list, marker);
    // Both parts must be non-empty, or a sort that splits again on each part would never get
    // smaller.
    ASSERT_GT(marker, 0);
    ASSERT_LT(marker, 6);
    // Elements equal to the pivot may lie on either side, hence LE here and GE below.
    for (int i = 0; i < marker; ++i) EXPECT_LE(Compare_Text_Fields(list[i], "M"), 0);
    for (int i = marker; i < 6; ++i) EXPECT_GE(Compare_Text_Fields(list[i], "M"), 0);
    std::vector<std::string> empty;
    marker = -1;
    Partition_Strings(empty, marker);
    // Lists too short to split return their own length as marker: 0 when empty, 1 for a single
    // element.
    EXPECT_EQ(marker, 0);
    std::vector<std::string> one{"x"};
    Partition_Strings(one, marker);
    EXPECT_EQ(marker, 1);
    std::vector<std::string> short_list{"only"};
    Alphabetic_Sort(short_list);
    EXPECT_EQ(short_list[0], "only");
}

TEST(ValuesAndColumns, DescendingWithColumns) {
    FV values{1, 3, 3, 2};
    Matrix<float> vec{{10, 20, 30, 40}, {11, 21, 31, 41}, {12, 22, 32, 42}, {13, 23, 33, 43}};
    // Column j belongs to value j, and the last argument 1 makes the columns move with their
    // values.
    Sort_Values_And_Columns(values, vec, 4, 1);
    EXPECT_EQ(values, (FV{3, 3, 2, 1}));
    EXPECT_EQ(vec(0, 0), 30.0f);  // the 3 that stood in position 3 comes first
    // The two equal values change places, so this sort is not stable either.
    EXPECT_EQ(vec(0, 1), 20.0f);
    EXPECT_EQ(vec(0, 2), 40.0f);
    EXPECT_EQ(vec(0, 3), 10.0f);
    FV v2{1, 3, 3, 2};
    Matrix<float> m2 = vec;
    // With 0 as the last argument only the values are sorted and the matrix stays as it is.
    Sort_Values_And_Columns(v2, m2, 4, 0);
    EXPECT_EQ(v2, (FV{3, 3, 2, 1}));
    EXPECT_EQ(m2, vec);
}

TEST(ExchangeFamily, Members) {
    float a = 1, b = 2;
    Exchange_Reals(a, b);
    EXPECT_EQ(a, 2.0f);
    EXPECT_EQ(b, 1.0f);
    IV x{1, 2, 3}, y{4, 5, 6};
    // Only positions whose mask is true are exchanged, so the 2 and the 5 stay.
    Exchange(x, y, std::vector<bool>{true, false, true});
    EXPECT_EQ(x, (IV{4, 2, 6}));
    EXPECT_EQ(y, (IV{1, 5, 3}));
    // Without a mask the whole lists change places, starting from the partly exchanged state
    // above.
    Exchange(x, y);
    EXPECT_EQ(x, (IV{1, 5, 3}));
    Matrix<double> p{{1, 2}}, q{{3, 4}};
    Exchange(p, q);
    EXPECT_EQ(p, (Matrix<double>{{3, 4}}));
    int i = 1, j = 2;
    Exchange(i, j, false);
    EXPECT_EQ(i, 1);
    Exchange(i, j, true);
    EXPECT_EQ(i, 2);
    Matrix<float> fm{{1, 2}, {3, 4}}, gm{{5, 6}, {7, 8}};
    // The mask is true on the diagonal, so 1 and 4 are replaced by 5 and 8.
    Exchange(fm, gm, Matrix<bool>{{true, false}, {false, true}});
    EXPECT_EQ(fm, (Matrix<float>{{5, 2}, {3, 8}}));
}
