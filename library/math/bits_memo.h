#pragma once
// A small table of the values of a function of a key's bits alone (the bits of floats,
// codes): one entry for each slot, found by a hash that the caller forms from the key; a
// value is made again only where its entry holds another key. Meant for thread_local
// tables of the last values a thread made.
#include <array>
#include <cstddef>
#include <cstdint>

namespace odx {

// Equality of two keys of words, without a call or a branch per word (== on the arrays
// goes through memcmp); words just formed are compared as they are, not read back.
template <std::size_t N>
constexpr bool Same_Bits(const std::array<std::uint32_t, N>& a, const std::array<std::uint32_t, N>& b) {
    std::uint32_t d = 0;
    for (std::size_t i = 0; i < N; ++i) d |= a[i] ^ b[i];
    return d == 0;
}

// A small table of values keyed by a key of Words words, Entries of them.
template <std::size_t Words, class Value, std::size_t Entries>
class Bits_Memo {
public:
    using Key = std::array<std::uint32_t, Words>;

    // The value of key, from the entry of slot hash % Entries when it holds key, else
    // made by make() and kept there (the reference holds until the next Get or Clear).
    template <class Make>
    const Value& Get(const Key& key, std::uint32_t hash, Make&& make) {
        Entry& e = entries_[hash % Entries];
        if (!e.used || e.key != key) {
            e.value = make();
            e.key = key;
            e.used = true;
        }
        return e.value;
    }

    // Forgets every entry.
    void Clear() {
        for (Entry& e : entries_) e.used = false;
    }

private:
    struct Entry {
        Key key{};
        bool used = false;
        Value value{};
    };
    std::array<Entry, Entries> entries_{};
};

}  // namespace odx
