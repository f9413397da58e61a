#include "atoms/site_images.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "spacegroups/symmetry_operators.h"

namespace odx {

namespace {

bool close_modulo_one(const Vec3& a, const Vec3& b, const Vec3& t, float tolerance) {
    for (std::size_t i = 0; i < 3; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]) - static_cast<double>(t[i]);
        if (!(std::fabs(d - std::nearbyint(d)) <= tolerance)) return false;
    }
    return true;
}

}  // namespace

bool Same_Site(const Vec3& a, const Vec3& b, float tolerance) {
    return close_modulo_one(a, b, Vec3{0.0f, 0.0f, 0.0f}, tolerance);
}

bool Same_Site(const Vec3& a, const Vec3& b, std::span<const Vec3> lattice, float tolerance) {
    if (close_modulo_one(a, b, Vec3{0.0f, 0.0f, 0.0f}, tolerance)) return true;
    return std::any_of(lattice.begin(), lattice.end(),
                       [&](const Vec3& t) { return close_modulo_one(a, b, t, tolerance); });
}

int Merged_Site_Multiplicity(const Vec3& x, const Space_Group_Type& spg, float tolerance) {
    std::vector<Vec3> kept{x};
    const int n = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    for (int k = 1; k < n; ++k) {
        const Vec3 img = Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(k)], x);
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const Vec3& p) { return Same_Site(img, p, spg.Latt_trans, tolerance); });
        if (!seen) kept.push_back(img);
    }
    return static_cast<int>(kept.size()) * std::max(1, spg.NumLat);
}

}  // namespace odx
