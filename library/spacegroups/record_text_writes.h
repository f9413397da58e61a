#pragma once
// Writes into the text fields of a record that leave a field alone when it
// holds the text already: a record built again with the same group keeps its
// storage and costs no copy.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace odx::record_texts {

[[gnu::always_inline]] inline std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
[[gnu::always_inline]] inline std::uint32_t load4(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
[[gnu::always_inline]] inline std::uint16_t load2(const char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Equal bytes, compared in overlapping words (no byte is read outside either).
[[gnu::always_inline]] inline bool same_bytes(const void* x, const void* y, std::size_t n) {
    const char* a = static_cast<const char*>(x);
    const char* b = static_cast<const char*>(y);
    if (n > 32) return std::memcmp(a, b, n) == 0;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (load8(a + i) != load8(b + i)) return false;
        return load8(a + n - 8) == load8(b + n - 8);
    }
    if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    if (n >= 2) return load2(a) == load2(b) && load2(a + n - 2) == load2(b + n - 2);
    return n == 0 || a[0] == b[0];
}

// Masks of the first n bytes of two words, n < 16.
struct Byte_Masks {
    std::uint64_t low[16], high[16];
};
inline constexpr Byte_Masks byte_masks = [] {
    Byte_Masks m{};
    for (int n = 0; n < 16; ++n) {
        m.low[n] = n >= 8 ? ~0ull : (n == 0 ? 0ull : ~0ull >> (64 - 8 * n));
        m.high[n] = n <= 8 ? 0ull : ~0ull >> (64 - 8 * (n - 8));
    }
    return m;
}();

// Two strings of the same text. In libstdc++'s string (not the older
// reference-counted one, whose short blocks are smaller) a buffer always
// holds at least 16 bytes (its own 15 characters and the terminator, or a
// heap block of a larger capacity): a short text is compared as two words of
// each, the bytes past its end masked off.
[[gnu::always_inline]] inline bool holds(const std::string& a, const std::string& b) {
    const std::size_t n = b.size();
    if (a.size() != n) return false;
#if defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
    if (n < 16) {
        const char* p = a.data();
        const char* q = b.data();
        return (((load8(p) ^ load8(q)) & byte_masks.low[n]) | ((load8(p + 8) ^ load8(q + 8)) & byte_masks.high[n])) ==
               0;
    }
#endif
    return same_bytes(a.data(), b.data(), n);
}

[[gnu::always_inline]] inline bool holds(const std::string& field, std::string_view text) {
    return field.size() == text.size() && same_bytes(field.data(), text.data(), text.size());
}

[[gnu::always_inline]] inline void store8(char* p, std::uint64_t v) { std::memcpy(p, &v, 8); }
[[gnu::always_inline]] inline void store4(char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Copies n bytes between buffers that do not overlap, in overlapping words.
[[gnu::always_inline]] inline void copy_bytes(char* a, const char* b, std::size_t n) {
    if (n > 16) {
        std::memcpy(a, b, n);
    } else if (n >= 8) {
        const std::uint64_t head = load8(b), tail = load8(b + n - 8);
        store8(a, head);
        store8(a + n - 8, tail);
    } else if (n >= 4) {
        const std::uint32_t head = load4(b), tail = load4(b + n - 4);
        store4(a, head);
        store4(a + n - 4, tail);
    } else {
        for (std::size_t i = 0; i < n; ++i) a[i] = b[i];
    }
}

// The text of another record's field.
[[gnu::always_inline]] inline void put_copy(std::string& field, const std::string& text) {
    if (!holds(field, text)) field = text;
}

// A text of the same length is written over the field's own characters.
[[gnu::always_inline]] inline void put(std::string& field, std::string_view text) {
    if (field.size() != text.size()) {
        field.assign(text);
    } else if (!same_bytes(field.data(), text.data(), text.size())) {
        if (text.data() >= field.data() && text.data() < field.data() + field.size()) field.assign(text);
        else copy_bytes(field.data(), text.data(), text.size());
    }
}

}  // namespace odx::record_texts
