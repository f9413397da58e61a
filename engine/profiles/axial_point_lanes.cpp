/*
 * Evaluates a peak at x and at up to seven following points in one call, stores the results under
 * the key that later lookups compare, and hands back lane 0. When no following point is in reach,
 * the single-point routine answers and the slot keeps its earlier contents.
 */
#include "profiles/axial_point_lanes.h"

#include <algorithm>

namespace korvane::lanes_detail {

void Form_Lanes(Peak_Lanes& p, const odx::Axial_Cache_Type& s, float eta, float H, float x,
                std::span<const float> ahead, float wdt, unsigned columns, float& d_two_theta0, float& d_H,
                float& d_eta, float& d_S_L, float& d_D_L, float& value) {
    // The points that follow while the peak reaches them (any choice gives the same
    // values; the others would be formed for nothing).
    std::array<float, 8> xs{};
    xs[0] = x;
    int m = 1;
    const float reach = wdt * wdt;
    for (std::size_t k = 0; k < ahead.size() && m < 8; ++k) {
        const float d = ahead[k] - s.two_theta0;
        // The first point out of reach ends the gathering. With H 0.1 and wdt 20, a point 2.5 away
        // gives 625 against 400 and stops it.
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
    p.key = Key_Of(s, eta, H, columns);
    p.count = m;
    // Lane 0 goes out with this call, so the next lookup starts at lane 1.
    p.next = 1;
    for (int k = 0; k < m; ++k)
        p.x[static_cast<std::size_t>(k)] = std::bit_cast<std::uint32_t>(xs[static_cast<std::size_t>(k)]);
    d_two_theta0 = p.d.d_two_theta0[0];
    d_H = p.d.d_H[0];
    d_eta = p.d.d_eta[0];
    d_S_L = p.d.d_S_L[0];
    d_D_L = p.d.d_D_L[0];
    value = p.d.value[0];
}

}  // namespace korvane::lanes_detail
