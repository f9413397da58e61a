// The small table of values keyed by bits: a value is made once for its key, again only
// where another key took its entry or the table was cleared, and keys are told apart by
// every bit (a signed zero is not zero).
#include "math/bits_memo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace odx {
namespace {

TEST(BitsMemo, MakesAValueOnceForItsKeyAndAgainWhereItsEntryWasTaken) {
    using Memo = Bits_Memo<2, float, 4>;
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    struct Step {
        Memo::Key key;
        std::uint32_t hash;
        bool clear_first;
        bool made;  // made anew, rather than taken from its entry
    };
    const std::vector<Step> steps{
        {{bits(1.5f), 7}, 1, false, true},
        {{bits(1.5f), 7}, 1, false, false},
        {{bits(1.5f), 7}, 5, false, false},   // the same slot (5 % 4)
        {{bits(1.5f), 8}, 1, false, true},    // another second word in the same entry
        {{bits(1.5f), 7}, 1, false, true},    // the entry was taken
        {{bits(2.5f), 7}, 2, false, true},    // another slot
        {{bits(1.5f), 7}, 1, false, false},   // ... left the first as it was
        {{bits(0.0f), 0}, 3, false, true},
        {{bits(-0.0f), 0}, 3, false, true},   // -0 has other bits than +0
        {{bits(-0.0f), 0}, 3, false, false},
        {{bits(1.5f), 7}, 1, true, true},     // cleared: nothing is kept
        {{bits(2.5f), 7}, 2, false, true},
        {{0u, 0u}, 0, true, true},            // an all-zero key in a fresh table is not found
    };
    Memo memo;
    int makes = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.clear_first) memo.Clear();
        const int before = makes;
        const float expect = std::bit_cast<float>(s.key[0]) + float(s.key[1]);
        const float v = memo.Get(s.key, s.hash, [&] {
            ++makes;
            return std::bit_cast<float>(s.key[0]) + float(s.key[1]);
        });
        EXPECT_EQ(makes - before, s.made ? 1 : 0) << "step " << i;
        EXPECT_EQ(bits(v), bits(expect)) << "step " << i;
    }
}

TEST(BitsMemo, KeysAreTheSameOnlyWithEveryBitTheSame) {
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    using Key = std::array<std::uint32_t, 13>;
    const Key ref{1, 2, 3, bits(0.0f), 5, 6, 7, 8, 9, 10, 11, 12, 13};
    struct Row {
        const char* name;
        std::size_t word;
        std::uint32_t value;
        bool same;
    };
    const std::vector<Row> rows{
        {"itself", 3, bits(0.0f), true},
        {"first word", 0, 0, false},
        {"last word", 12, 13u | 1u << 31, false},
        {"a middle word", 6, 7u ^ 1u << 16, false},
        {"-0 for +0", 3, bits(-0.0f), false},
    };
    for (const Row& r : rows) {
        Key k = ref;
        k[r.word] = r.value;
        EXPECT_EQ(Same_Bits(k, ref), r.same) << r.name;
        EXPECT_EQ(Same_Bits(ref, k), r.same) << r.name;
    }
    // The same NaN's bits are the same key, though NaN is not equal to itself.
    const std::uint32_t nan = bits(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(Same_Bits(std::array<std::uint32_t, 2>{nan, 0}, std::array<std::uint32_t, 2>{nan, 0}));
}

}  // namespace
}  // namespace odx
