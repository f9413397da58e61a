#pragma once
// Derivatives of code 7 and 12 peaks taken several points at a time: the first point of
// a peak that a thread evaluates forms the peak at the points that follow it as well
// (up to eight, side by side), and the thread's next points take them back. Every value
// is that of the point alone, whatever the points formed with it.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "math/profiles/axial_divergence.h"

namespace korvane {

namespace lanes_detail {

// The lanes of one set-up: its key (a set-up's nodes are made from the key alone), the
// width, mixing and columns they were formed with, and the points' abscissas (the first
// count are used).
struct Peak_Lanes {
    const odx::Axial_Cache_Type* owner = nullptr;
    std::array<std::uint32_t, 7> key{};
    int count = 0;
    int next = 0;  // the lane that the thread's next point usually asks for
    std::array<std::uint32_t, 8> x{};
    odx::Axial_Point_Derivs d{};
};

inline std::array<std::uint32_t, 7> Key_Of(const odx::Axial_Cache_Type& s, float eta, float H, unsigned columns) {
    return {std::bit_cast<std::uint32_t>(s.two_theta0),
            std::bit_cast<std::uint32_t>(s.S_L),
            std::bit_cast<std::uint32_t>(s.D_L),
            static_cast<std::uint32_t>(s.halves) | static_cast<std::uint32_t>(s.plain) << 1 |
                static_cast<std::uint32_t>(s.valid) << 2,
            std::bit_cast<std::uint32_t>(eta),
            std::bit_cast<std::uint32_t>(H),
            columns};
}

// Whether p was formed for s at eta, H and columns: the key compared word by word.
inline bool Key_Matches(const Peak_Lanes& p, const odx::Axial_Cache_Type& s, float eta, float H, unsigned columns) {
    const std::array<std::uint32_t, 7>& k = p.key;
    return k[4] == std::bit_cast<std::uint32_t>(eta) && k[5] == std::bit_cast<std::uint32_t>(H) &&
           k[0] == std::bit_cast<std::uint32_t>(s.two_theta0) && k[1] == std::bit_cast<std::uint32_t>(s.S_L) &&
           k[2] == std::bit_cast<std::uint32_t>(s.D_L) && k[6] == columns &&
           k[3] == (static_cast<std::uint32_t>(s.halves) | static_cast<std::uint32_t>(s.plain) << 1 |
                    static_cast<std::uint32_t>(s.valid) << 2);
}

// Slots by set-up address: the set-ups of one calculation lie side by side, so the
// peaks that overlap at a point take different slots.
inline constexpr std::size_t Lane_Slots = 128;
inline constinit thread_local std::array<Peak_Lanes, Lane_Slots> Lanes{};

inline Peak_Lanes& Slot_Of(const odx::Axial_Cache_Type& s) {
    return Lanes[(reinterpret_cast<std::uintptr_t>(&s) / sizeof(odx::Axial_Cache_Type)) % Lane_Slots];
}

// The lanes of s formed at x and at the points of ahead that follow while the peak
// reaches them within wdt widths (seven at most); lane 0 (x) is written out.
void Form_Lanes(Peak_Lanes& p, const odx::Axial_Cache_Type& s, float eta, float H, float x,
                std::span<const float> ahead, float wdt, unsigned columns, float& d_two_theta0, float& d_H,
                float& d_eta, float& d_S_L, float& d_D_L, float& value);

}  // namespace lanes_detail

// Axial_Divergence_Profile_Derivs(s, eta, H, x, ...), in the columns asked for (the
// others 0), from the thread's lanes of s when they hold x; else formed at x and at the
// points of ahead (the abscissas the caller evaluates next, in order) that follow while
// the peak reaches them within wdt widths, seven at most.
inline void Axial_Derivs_In_Lanes(const odx::Axial_Cache_Type& s, float eta, float H, float x,
                                  std::span<const float> ahead, float wdt, unsigned columns, float& d_two_theta0,
                                  float& d_H, float& d_eta, float& d_S_L, float& d_D_L, float& value) {
    using namespace lanes_detail;
    Peak_Lanes& p = Slot_Of(s);
    const std::uint32_t xb = std::bit_cast<std::uint32_t>(x);
    if (p.owner == &s && Key_Matches(p, s, eta, H, columns)) {
        int k = p.next < p.count && p.x[static_cast<std::size_t>(p.next)] == xb ? p.next : -1;
        for (int j = 0; k < 0 && j < p.count; ++j)
            if (p.x[static_cast<std::size_t>(j)] == xb) k = j;
        if (k >= 0) {
            p.next = k + 1;
            d_two_theta0 = p.d.d_two_theta0[k];
            d_H = p.d.d_H[k];
            d_eta = p.d.d_eta[k];
            d_S_L = p.d.d_S_L[k];
            d_D_L = p.d.d_D_L[k];
            value = p.d.value[k];
            return;
        }
    }
    Form_Lanes(p, s, eta, H, x, ahead, wdt, columns, d_two_theta0, d_H, d_eta, d_S_L, d_D_L, value);
}

}  // namespace korvane
