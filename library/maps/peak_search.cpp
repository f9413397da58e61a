// Peak search in a density grid.
#include "maps/peak_search.h"

#include <algorithm>
#include <cmath>

#include "geometry/distances_angles.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {

namespace {

// Finds density maxima and lists each symmetry-distinct one once. Search_Density_Peaks scales the
// map to integers of magnitude up to 1000 and sweeps the asymmetric unit box at falling levels,
// comparing points with their 18 face and edge neighbours. A maximum goes through
// Fit_Peak_Position for a sub-grid position and then to Add_Peak_If_New, which reduces it by
// symmetry and drops repeats. Grid indices start at 1 and wrap periodically, so index i sits at
// (i-1)/n. Coordinates are folded into 0..1 by adding 10 and dropping the whole part, which
// requires values of at least -10.
float frac10(float x) {
    const float y = x + 10.0f;
    return y - std::trunc(y);
}

// Index wrapped by one period into 1..n.
int wrap(int i, int n) {
    // Only one period is corrected: on 48 points 0 becomes 48 and 49 becomes 1, while an index
    // further out than one period stays out of range.
    if (i <= 0) return i + n;
    if (i > n) return i - n;
    return i;
}

Vec3 reduced_image(const Symmetry_Operator_Type& op, const Vec3& x) {
    const Vec3 y = Apply_Symmetry_Operator(op, x);
    return {frac10(y[0]), frac10(y[1]), frac10(y[2])};
}

bool in_asymmetric_unit(const Vec3& x, const Space_Group_Type& spg) {
    for (int a = 0; a < 3; ++a) {
        // Only the upper limit has a tolerance, so a rounded coordinate such as 0.500005 still
        // counts as lying on a face at 0.5.
        if (x[a] < spg.R_Asym_Unit[a][0] || x[a] > spg.R_Asym_Unit[a][1] + 1.0e-5f) return false;
    }
    return true;
}

int nint(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// A Gaussian peak becomes an exact quadratic once logarithms are taken, which is why the fit works
// on logs and a single Newton step reaches its top.
Vec3 Fit_Peak_Position(const Integer_Grid& g, int i, int j, int k) {
    const int n[3] = {g.nx, g.ny, g.nz};
    auto L = [&](int di, int dj, int dk) {
        const int v = g(wrap(i + di, n[0]), wrap(j + dj, n[1]), wrap(k + dk, n[2]));
        // Zero and negative grid values are raised to 1, giving a log of 0 instead of minus
        // infinity or NaN.
        return std::log(static_cast<float>(std::max(v, 1)));
    };
    // Value at offset d along axis a and e along axis b (the third 0).
    auto P = [&](int a, int da, int b, int db) {
        // The axes a and b must differ, since d[b] is written last and would replace da.
        int d[3] = {0, 0, 0};
        d[a] = da;
        d[b] = db;
        return L(d[0], d[1], d[2]);
    };
    const float l0 = L(0, 0, 0);
    float grad[3];
    float h[3][3];
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        // Five points with da = +1 and five with da = -1.
        float plus = P(a, 1, b, 0) + P(a, 1, b, 1) + P(a, 1, b, -1) + P(a, 1, c, 1) + P(a, 1, c, -1);
        float minus = P(a, -1, b, 0) + P(a, -1, b, 1) + P(a, -1, b, -1) + P(a, -1, c, 1) + P(a, -1, c, -1);
        // On a linear slope s the plus plane sums to 5s and the minus plane to -5s above the
        // centre, so dividing by 10 returns s.
        grad[a] = (plus - minus) / 10.0f;
        const float own_faces = P(a, 1, b, 0) + P(a, -1, b, 0);
        const float other_faces = P(b, 1, c, 0) + P(b, -1, c, 0) + P(c, 1, b, 0) + P(c, -1, b, 0);
        const float own_edges = P(a, 1, b, 1) + P(a, 1, b, -1) + P(a, 1, c, 1) + P(a, 1, c, -1) + P(a, -1, b, 1) +
                                P(a, -1, b, -1) + P(a, -1, c, 1) + P(a, -1, c, -1);
        const float other_edges = P(b, 1, c, 1) + P(b, 1, c, -1) + P(b, -1, c, 1) + P(b, -1, c, -1);
        // Second derivative along a. For f = x_a^2 the sums are 2 and 8, giving (2 + 5*8)/21 = 2
        // as it should. A parabola along another axis cancels (-12 + 20 - 8 = 0), and so does a
        // constant (2 - 24 + 40 - 8 - 10 = 0). Changing one weight breaks these balances.
        h[a][a] = (own_faces - 6.0f * other_faces + 5.0f * own_edges - 2.0f * other_edges - 10.0f * l0) / 21.0f;
    }
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            // Mixed derivative from the four edge points of the a-b plane; for f = x_a x_b it
            // gives 4/4 = 1.
            h[a][b] = (P(a, 1, b, 1) + P(a, -1, b, -1) - P(a, 1, b, -1) - P(a, -1, b, 1)) / 4.0f;
            h[b][a] = h[a][b];
        }
    }
    // Cramer's rule for H d = -g.
    auto det3 = [](const float m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const float det = det3(h);
    float d[3] = {0.0f, 0.0f, 0.0f};
    // A flat neighbourhood gives a zero determinant; the peak then stays on its grid point.
    bool keep = det != 0.0f;
    if (keep) {
        for (int a = 0; a < 3; ++a) {
            float m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m[r][c] = c == a ? -grad[r] : h[r][c];
            d[a] = det3(m) / det;
        }
        for (int a = 0; a < 3; ++a) {
            if (!(std::fabs(d[a]) <= 1.0f)) keep = false;  // also catches NaN
        }
    }
    // One shift out of range discards all three, because the components come from the same
    // solution.
    if (!keep) d[0] = d[1] = d[2] = 0.0f;
    const int idx[3] = {i, j, k};
    Vec3 x{};
    for (int a = 0; a < 3; ++a) {
        const float fn = static_cast<float>(n[a]);
        // Index 1 is the origin, hence idx - 1. With n = 50, index 11 and a shift of 0.25 give 0.2
        // + 0.005 = 0.205. At index 1 a shift of -0.2 gives -0.004, which folds to 0.996.
        float v = frac10(static_cast<float>(idx[a] - 1) / fn + d[a] / fn);
        if (std::fabs(v) <= 0.001f) v = 0.0f;
        if (std::fabs(v - 1.0f) <= 0.001f) v = 0.0f;
        x[a] = v;
    }
    return x;
}

void Add_Peak_If_New(const Peak_Entry& peak, const Space_Group_Type& spg, const Cell_Type& cell, int& count,
                     std::vector<Peak_Entry>& peaks) {
    const Vec3 p{peak[0], peak[1], peak[2]};
    // a Multip above the operators held would read past SymOp
    const int m = std::min(spg.Multip, static_cast<int>(spg.SymOp.size()));
    // An empty operator list counts as the identity alone.
    const Symmetry_Operator_Type identity{Identity_Rotation, {0.0f, 0.0f, 0.0f}};
    auto op = [&](int s) -> const Symmetry_Operator_Type& { return m > 0 ? spg.SymOp[static_cast<std::size_t>(s)] : identity; };
    const int nops = std::max(m, 1);

    Vec3 pa{};
    // The first operator that lands inside decides the image. If none does, pa keeps the image of
    // the last operator and continues with that.
    for (int s = 0; s < nops; ++s) {
        pa = reduced_image(op(s), p);
        if (in_asymmetric_unit(pa, spg)) break;
    }
    // A negative count would store the peak before the start of the list.
    if (count < 0) count = 0;
    if (count > 0) {
        // Both limits are needed because count comes from the caller and may exceed the length of
        // the list.
        for (int q = 0; q < count && q < static_cast<int>(peaks.size()); ++q) {
            const Vec3 xq{peaks[static_cast<std::size_t>(q)][0], peaks[static_cast<std::size_t>(q)][1],
                          peaks[static_cast<std::size_t>(q)][2]};
            for (int s = 0; s < nops; ++s) {
                // The new peak is compared with the images of the stored ones. The earlier entry
                // stays, including its height.
                if (Distance_Fractional(pa, reduced_image(op(s), xq), cell) <= 0.25f) return;
            }
        }
    }
    if (static_cast<int>(peaks.size()) <= count) peaks.resize(static_cast<std::size_t>(count) + 1, Peak_Entry{});
    peaks[static_cast<std::size_t>(count)] = {pa[0], pa[1], pa[2], peak[3]};
    ++count;
}

void Search_Density_Peaks(const Density_Grid& rho, const Space_Group_Type& spg, const Cell_Type& cell, int& count,
                          std::vector<Peak_Entry>& peaks, std::optional<bool> absolute) {
    Reset_Density_Map_Error();
    // count is read as the number wanted before it is reused as the number found.
    const int wanted = count;
    if (wanted > 0 && static_cast<int>(peaks.size()) < wanted) peaks.resize(static_cast<std::size_t>(wanted));
    std::fill(peaks.begin(), peaks.end(), Peak_Entry{});
    count = 0;
    const bool use_abs = absolute.value_or(false);
    const int nx = rho.nx;
    const int ny = rho.ny;
    const int nz = rho.nz;
    // An empty grid has no first value to scale the map by.
    if (wanted <= 0 || nx < 1 || ny < 1 || nz < 1) return;

    float vmax = rho.Rho[0];
    float vmin = rho.Rho[0];
    for (float v : rho.Rho) {
        vmax = std::max(vmax, v);
        vmin = std::min(vmin, v);
    }
    // Largest magnitude of either sign. With extremes 2.5 and -4 the scale is 250, so the integers
    // run from -1000 to 625, and no value exceeds 1000 even when signs are dropped.
    const float a = std::max(vmax, std::fabs(vmin));
    const float scale = 1000.0f / a;
    if (!std::isfinite(scale)) return;  // an all-zero map has no peaks

    Integer_Grid g(nx, ny, nz);
    for (std::size_t p = 0; p < rho.Rho.size(); ++p) {
        const int v = nint(rho.Rho[p] * scale);
        g.G[p] = use_abs ? std::abs(v) : v;
    }

    const int n[3] = {nx, ny, nz};
    int first[3];
    int last[3];
    for (int ax = 0; ax < 3; ++ax) {
        const float lo = spg.R_Asym_Unit[ax][0];
        const float hi = spg.R_Asym_Unit[ax][1];
        const float fn = static_cast<float>(n[ax]);
        // On 48 points a lower limit of 0 starts at index 1, and an upper limit of 0.5 ends at
        // index 25, which is 24/48. A negative limit starts one point earlier: -0.25 gives -12,
        // which wrap turns into 36.
        first[ax] = lo >= 0.0f ? nint(lo * fn) + 1 : nint(lo * fn);
        // a box reaching past the cell would index past the n grid points of the axis
        last[ax] = std::min(nint(hi * fn) + 1, n[ax]);
    }

    // Neighbours preceding the centre in memory order (strictly lower) and following it.
    struct Offset {
        int di, dj, dk;
    };
    static constexpr Offset before[9] = {{0, 0, -1}, {-1, 0, -1}, {1, 0, -1}, {0, -1, -1}, {0, 1, -1},
                                         {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 0, 0}};
    static constexpr Offset after[9] = {{1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1},
                                        {-1, 0, 1}, {1, 0, 1}, {0, -1, 1}, {0, 1, 1}};

    for (int pass = 0; pass <= 100; ++pass) {
        // Levels run from 1000 down to 0, so values of 0 or less are not listed. Within a band the
        // order is that of the grid: at level 900, a 903 met early precedes a 909 met later.
        const int level = 1000 - 10 * pass;
        for (int kk = first[2]; kk <= last[2]; ++kk) {
            const int k = wrap(kk, nz);
            for (int jj = first[1]; jj <= last[1]; ++jj) {
                const int j = wrap(jj, ny);
                for (int ii = first[0]; ii <= last[0]; ++ii) {
                    const int i = wrap(ii, nx);
                    const int c = g(i, j, k);
                    // There is no upper bound, so maxima of earlier bands qualify again on each
                    // lower pass. The duplicate test in Add_Peak_If_New keeps them from being
                    // listed twice.
                    if (c <= level) continue;
                    bool peak = true;
                    for (const Offset& o : before) {
                        // The strict test here and the >= below settle ties. Of two equal
                        // neighbours, 700 and 700 along x, the second fails against the first
                        // while the first passes, so a tie yields one peak rather than two or
                        // none.
                        if (!(c > g(wrap(i + o.di, nx), wrap(j + o.dj, ny), wrap(k + o.dk, nz)))) {
                            peak = false;
                            break;
                        }
                    }
                    if (!peak) continue;
                    for (const Offset& o : after) {
                        if (!(c >= g(wrap(i + o.di, nx), wrap(j + o.dj, ny), wrap(k + o.dk, nz)))) {
                            peak = false;
                            break;
                        }
                    }
                    if (!peak) continue;
                    const Vec3 x = Fit_Peak_Position(g, i, j, k);
                    const int before_count = count;
                    // The height is the unscaled map value at the grid point, with its sign, not
                    // the fitted maximum.
                    Add_Peak_If_New({x[0], x[1], x[2], rho(i, j, k)}, spg, cell, count, peaks);
                    if (count > before_count && count >= wanted) return;
                }
            }
        }
    }
}

}  // namespace odx
