#include "atoms/site_images.h"

#include <algorithm>
#include <array>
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

// Squared length in angstrom^2 of a - b - t reduced to the nearest lattice point.
double metric_distance2(const Vec3& a, const Vec3& b, const Vec3& t, const Cell_Type& cell) {
    std::array<double, 3> d{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double v = static_cast<double>(a[i]) - static_cast<double>(b[i]) - static_cast<double>(t[i]);
        d[i] = v - std::nearbyint(v);
    }
    double s = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) s += d[i] * static_cast<double>(cell.GD[i][j]) * d[j];
    return s;
}

}  // namespace

bool Same_Site(const Vec3& a, const Vec3& b, std::span<const Vec3> lattice, const Cell_Type& cell, float distance) {
    const double d2 = static_cast<double>(distance) * static_cast<double>(distance);
    auto close = [&](const Vec3& t) {
        return close_modulo_one(a, b, t, Site_Image_Tolerance) && metric_distance2(a, b, t, cell) < d2;
    };
    return close(Vec3{0.0f, 0.0f, 0.0f}) || std::any_of(lattice.begin(), lattice.end(), close);
}

int Merged_Site_Multiplicity(const Vec3& x, const Space_Group_Type& spg, const Cell_Type& cell, float distance) {
    std::vector<Vec3> kept{x};
    const int n = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    for (int k = 1; k < n; ++k) {
        const Vec3 img = Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(k)], x);
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Vec3& p) {
            return Same_Site(img, p, spg.Latt_trans, cell, distance);
        });
        if (!seen) kept.push_back(img);
    }
    return static_cast<int>(kept.size()) * std::max(1, spg.NumLat);
}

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
