#include "profiles/axial_point_lanes.h"

#include <algorithm>
#include <array>
#include <bit>

namespace korvane {

namespace {

// The lanes of one set-up: its key (a set-up's nodes are made from the key alone), the
// width, mixing and columns they were formed with, and the points' abscissas (unused
// lanes hold a NaN pattern that no caller's abscissa is compared equal to: the count
// says which are used).
struct Peak_Lanes {
    const odx::Axial_Cache_Type* owner = nullptr;
    std::array<std::uint32_t, 7> key{};
    int count = 0;
    int next = 0;  // the lane a thread's next point usually asks for
    std::array<std::uint32_t, 8> x{};
    odx::Axial_Point_Derivs d;
};

// Slots by set-up address: the set-ups of one calculation lie side by side, so the
// peaks that overlap at a point take different slots.
constexpr std::size_t Lane_Slots = 128;
thread_local std::array<Peak_Lanes, Lane_Slots> lanes;

inline std::array<std::uint32_t, 7> key_of(const odx::Axial_Cache_Type& s, float eta, float H, unsigned columns) {
    return {std::bit_cast<std::uint32_t>(s.two_theta0),
            std::bit_cast<std::uint32_t>(s.S_L),
            std::bit_cast<std::uint32_t>(s.D_L),
            static_cast<std::uint32_t>(s.halves) | static_cast<std::uint32_t>(s.plain) << 1 |
                static_cast<std::uint32_t>(s.valid) << 2,
            std::bit_cast<std::uint32_t>(eta),
            std::bit_cast<std::uint32_t>(H),
            columns};
}

inline void take(const odx::Axial_Point_Derivs& d, int k, float& d_two_theta0, float& d_H, float& d_eta,
                 float& d_S_L, float& d_D_L, float& value) {
    d_two_theta0 = d.d_two_theta0[k];
    d_H = d.d_H[k];
    d_eta = d.d_eta[k];
    d_S_L = d.d_S_L[k];
    d_D_L = d.d_D_L[k];
    value = d.value[k];
}

}  // namespace

void Axial_Derivs_In_Lanes(const odx::Axial_Cache_Type& s, float eta, float H, float x, std::span<const float> ahead,
                           float wdt, unsigned columns, float& d_two_theta0, float& d_H, float& d_eta, float& d_S_L,
                           float& d_D_L, float& value) {
    Peak_Lanes& p = lanes[(reinterpret_cast<std::uintptr_t>(&s) / sizeof(odx::Axial_Cache_Type)) % Lane_Slots];
    const std::array<std::uint32_t, 7> key = key_of(s, eta, H, columns);
    const std::uint32_t xb = std::bit_cast<std::uint32_t>(x);
    if (p.owner == &s && p.key == key) {
        int k = p.next < p.count && p.x[static_cast<std::size_t>(p.next)] == xb ? p.next : -1;
        for (int j = 0; k < 0 && j < p.count; ++j)
            if (p.x[static_cast<std::size_t>(j)] == xb) k = j;
        if (k >= 0) {
            p.next = k + 1;
            take(p.d, k, d_two_theta0, d_H, d_eta, d_S_L, d_D_L, value);
            return;
        }
    }
    // The points that follow while the peak reaches them (any choice gives the same
    // values; the others would be formed for nothing).
    std::array<float, 8> xs{};
    xs[0] = x;
    int m = 1;
    const float reach = wdt * wdt;
    for (std::size_t k = 0; k < ahead.size() && m < 8; ++k) {
        const float d = ahead[k] - s.two_theta0;
        if (d * d / (H * H) > reach) break;
        xs[static_cast<std::size_t>(m++)] = ahead[k];
    }
    if (m == 1) {
        odx::Axial_Divergence_Profile_Derivs(s, eta, H, x, d_two_theta0, d_H, d_eta, d_S_L, d_D_L, value);
        if ((columns & odx::Axial_Column_Position) == 0) d_two_theta0 = 0.0f;
        if ((columns & odx::Axial_Column_Width) == 0) d_H = 0.0f;
        if ((columns & odx::Axial_Column_Eta) == 0) d_eta = 0.0f;
        if ((columns & odx::Axial_Column_Pair) == 0) d_S_L = d_D_L = 0.0f;
        return;
    }
    odx::Axial_Divergence_Points_Derivs(s, eta, H, std::span<const float>(xs.data(), static_cast<std::size_t>(m)),
                                        columns, p.d);
    p.owner = &s;
    p.key = key;
    p.count = m;
    p.next = 1;
    for (int k = 0; k < m; ++k)
        p.x[static_cast<std::size_t>(k)] = std::bit_cast<std::uint32_t>(xs[static_cast<std::size_t>(k)]);
    take(p.d, 0, d_two_theta0, d_H, d_eta, d_S_L, d_D_L, value);
}

}  // namespace korvane
