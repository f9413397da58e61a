/*
 * Decides whether two fractional positions are one site and counts the distinct images of a
 * position under a space group. The comparisons work modulo lattice translations, with a tolerance
 * per coordinate and, in the overloads that take a cell, a distance in angstrom as well. Both
 * counts collect images that match none kept so far and multiply by the number of lattice points.
 * The count without a cell goes through a per-thread memo, which is valid for one group and
 * tolerance at a time.
 */
#include "atoms/site_images.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "math/bits_memo.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {

namespace {

// Subtracting the nearest integer makes 0 and 0.99999 neighbours: d is -0.99999, its nearest
// integer -1, the rest 0.00001.
bool close_modulo_one(const Vec3& a, const Vec3& b, const Vec3& t, float tolerance) {
    for (std::size_t i = 0; i < 3; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]) - static_cast<double>(t[i]);
        // Written as a negated <= so that a NaN coordinate fails the test and matches nothing.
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
    // Quadratic form of the difference with GD: in a 10 A cube the diagonal is 100, so a
    // difference of 0.01 along one axis gives 0.01 A^2, a distance of 0.1 A.
    double s = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) s += d[i] * static_cast<double>(cell.GD[i][j]) * d[j];
    return s;
}

}  // namespace

// Both tests must hold for the same translation t. The coordinate test runs first, and squared
// lengths are compared so that no root is needed. The zero translation is tried separately, which
// keeps an empty lattice usable.
bool Same_Site(const Vec3& a, const Vec3& b, std::span<const Vec3> lattice, const Cell_Type& cell, float distance) {
    const double d2 = static_cast<double>(distance) * static_cast<double>(distance);
    auto close = [&](const Vec3& t) {
        return close_modulo_one(a, b, t, Site_Image_Tolerance) && metric_distance2(a, b, t, cell) < d2;
    };
    return close(Vec3{0.0f, 0.0f, 0.0f}) || std::any_of(lattice.begin(), lattice.end(), close);
}

// The list starts with x itself, so operator 0 is taken as the identity and skipped. Images that
// differ by a centring translation merge in Same_Site, hence the factor NumLat at the end: an atom
// at the origin of a body-centred group keeps one image and counts 2.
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

namespace {

// The multiplicities this thread found for one group (its operators, centring
// translations and the tolerance, as bits), by the bits of the position: the merge below
// is a function of these alone, so a position seen before takes its count again (unless
// another position has taken its entry since).
struct Multiplicity_Memo {
    std::vector<Symmetry_Operator_Type> ops;
    std::vector<Vec3> latt;
    int n = -1, numlat = 0;
    std::uint32_t tolerance = 0;
    Bits_Memo<3, int, 256> found;
};

// same_group compares these types with memcmp. Padding bytes would hold arbitrary values and make
// equal groups look different, so the sizes must be exactly those of the values.
static_assert(sizeof(Symmetry_Operator_Type) == 12 * sizeof(std::uint32_t) && sizeof(Vec3) == 3 * sizeof(float));

// The counts are compared before the memcmp calls, which then read no further than both sides
// hold. Bitwise comparison may take 0.0 and -0.0 for different groups, which costs a new
// computation but never a wrong count.
bool same_group(const Multiplicity_Memo& m, const Space_Group_Type& spg, int n, float tolerance) {
    return m.n == n && m.numlat == spg.NumLat && m.tolerance == std::bit_cast<std::uint32_t>(tolerance) &&
           m.latt.size() == spg.Latt_trans.size() &&
           (n <= 0 ||
            std::memcmp(m.ops.data(), spg.SymOp.data(), sizeof(Symmetry_Operator_Type) * static_cast<std::size_t>(n)) == 0) &&
           (m.latt.empty() || std::memcmp(m.latt.data(), spg.Latt_trans.data(), sizeof(Vec3) * m.latt.size()) == 0);
}

int merged_multiplicity(const Vec3& x, const Space_Group_Type& spg, int n, float tolerance) {
    std::vector<Vec3> kept{x};
    for (int k = 1; k < n; ++k) {
        const Vec3 img = Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(k)], x);
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const Vec3& p) { return Same_Site(img, p, spg.Latt_trans, tolerance); });
        if (!seen) kept.push_back(img);
    }
    return static_cast<int>(kept.size()) * std::max(1, spg.NumLat);
}

}  // namespace

int Merged_Site_Multiplicity(const Vec3& x, const Space_Group_Type& spg, float tolerance) {
    const int n = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    thread_local Multiplicity_Memo memo;
    if (!same_group(memo, spg, n, tolerance)) {
        // The copied group data and the stored counts belong together: whenever the group or
        // tolerance changes, the counts must be cleared too. A negative n copies no operators.
        memo.ops.assign(spg.SymOp.begin(), spg.SymOp.begin() + std::max(n, 0));
        memo.latt = spg.Latt_trans;
        memo.n = n;
        memo.numlat = spg.NumLat;
        memo.tolerance = std::bit_cast<std::uint32_t>(tolerance);
        memo.found.Clear();
    }
    const std::uint32_t x0 = std::bit_cast<std::uint32_t>(x[0]), x1 = std::bit_cast<std::uint32_t>(x[1]),
                        x2 = std::bit_cast<std::uint32_t>(x[2]);
    // The top eight bits of the mixed key give 0 to 255, the range of the 256 entries.
    return memo.found.Get({x0, x1, x2}, (x0 * 0x9E3779B1u ^ x1 * 0x85EBCA6Bu ^ x2 * 0xC2B2AE35u) >> 24,
                          [&] { return merged_multiplicity(x, spg, n, tolerance); });
}

}  // namespace odx
