// Density-grid statistics, interpolation, resampling over a box and sections.
#include "maps/density_grid.h"

#include <algorithm>
#include <cmath>

namespace odx {

namespace {

// Fortran-style modulo of a cell index by n+1, 0 standing for 1.
int wrap_plane(int index, int n) {
    // With n = 4, index 4 stays 4 and index 5 becomes 0, then 1, so the neighbour past the last
    // plane is the first plane. A negative index keeps its sign.
    int m = index % (n + 1);
    if (m == 0) m = 1;
    return m;
}

// Cell L along one axis of n cells for x in [0, 1] (box sampling).
int box_cell(float x, int n) {
    const float fn = static_cast<float>(n);
    int L = 1;
    for (; L <= n; ++L) {
        const float lower = static_cast<float>(L - 1) / fn;
        // The tolerance accepts an x just above a boundary as the start of the next cell. An x
        // exactly on the boundary has already stopped one cell earlier: with n = 4, x = 0.25 gives
        // cell 1, whose offset is then 1, and this reads the same grid plane.
        if (std::fabs(x - lower) <= 1.0e-5f) break;
        if (x > lower && x <= static_cast<float>(L) / fn) break;
        if (x <= 0.0f && L == 1) break;
    }
    return std::min(L, n);  // x beyond 1 would give a cell past the n of the grid
}

// Coordinate of a box point mapped into [0, 1], one period undone.
float into_unit(float x) {
    // Values near 0 and 1 are snapped before the shift; otherwise -0.000001 would jump to the far
    // end of the cell. Beyond that, -0.25 becomes 0.75 and 1.25 becomes 0.25.
    if (std::fabs(x) <= 1.0e-5f) return 0.0f;
    if (std::fabs(x - 1.0f) <= 1.0e-5f) return 1.0f;
    if (x < 0.0f) x += 1.0f;
    if (x > 1.0f) x -= 1.0f;
    return x;
}

// Cell k along one axis of n cells for u in [0, 1) (section sampling).
int section_cell(float u, int n) {
    const float fn = static_cast<float>(n);
    int k = 1;
    for (; k <= n; ++k) {
        const float lower = static_cast<float>(k - 1) / fn;
        // The tolerance is ten times that of box_cell. The argument comes from frac10, where
        // adding 10 leaves a float resolution of about 1.0e-6.
        if (std::fabs(u - lower) <= 1.0e-4f) break;
        if (u > lower && u <= static_cast<float>(k) / fn) break;
    }
    return std::min(k, n);  // u beyond 1 would give a cell past the n of the grid
}

// Fractional part that is also right for negative x down to -10: -0.25 gives 9.75 and then 0.75.
// Without the added 10, truncation would return -0.25.
float frac10(float x) {
    const float y = x + 10.0f;
    return y - std::trunc(y);
}

}  // namespace

// The flag and message are shared by the whole program. Density_Map_Statistics calls this first,
// so an earlier failure is not reported again; the box and section functions leave both untouched.
void Reset_Density_Map_Error() {
    Density_Map_Error_Flag = false;
    Density_Map_Error_Message.clear();
}

void Density_Map_Statistics(const Density_Grid& rho, float& maxv, float& minv, float& ave, float& sigma) {
    Reset_Density_Map_Error();
    // A negative extent counts as zero. The product is formed in int and must fit there, and Rho
    // must hold at least that many values.
    const int n = (rho.nx > 0 && rho.ny > 0 && rho.nz > 0) ? rho.nx * rho.ny * rho.nz : 0;
    if (n == 0) {
        Density_Map_Error_Flag = true;
        Density_Map_Error_Message = "Some dimension on Rho is zero";
        return;
    }
    // Starting from the first value rather than 0 keeps the extremes right for maps that are
    // wholly negative or wholly positive.
    float mx = rho.Rho[0];
    float mn = rho.Rho[0];
    float s = 0.0f;
    float q = 0.0f;
    for (int p = 0; p < n; ++p) {
        const float v = rho.Rho[static_cast<std::size_t>(p)];
        mx = std::max(mx, v);
        mn = std::min(mn, v);
        s += v;
        q += v * v;
    }
    const float fn = static_cast<float>(n);
    maxv = mx;
    minv = mn;
    ave = s / fn;
    // Mean square minus squared mean, so one pass is enough: values 1 and 3 give 10/2 - 4 = 1.
    // Rounding can leave a flat map with a slightly negative result, and the threshold below keeps
    // that from the square root.
    const float var = q / fn - ave * ave;
    sigma = var > 1.0e-4f ? std::sqrt(var) : 0.0f;
}

float Linear_Interpolation(float t, float a, float b) { return (1.0f - t) * a + t * b; }

// Expanded form of two nested linear interpolations: the last bracket is the cross term that makes
// t = u = 1 return exactly the f11 corner in exact arithmetic.
float Bilinear_Interpolation(float t, float u, float f00, float f01, float f10, float f11) {
    return f00 + t * (f10 - f00) + u * ((f01 - f00) + t * (f00 - f01 - f10 + f11));
}

float Trilinear_Interpolation(float x, float y, float z, float c000, float c001, float c010, float c011, float c100,
                              float c101, float c110, float c111) {
    // A corner's weight is the product of its three distances from the opposite faces, and the
    // eight weights add up to 1.
    const float x0 = 1.0f - x;
    const float y0 = 1.0f - y;
    const float z0 = 1.0f - z;
    return c000 * x0 * y0 * z0 + c001 * x0 * y0 * z + c010 * x0 * y * z0 + c011 * x0 * y * z +
           c100 * x * y0 * z0 + c101 * x * y0 * z + c110 * x * y * z0 + c111 * x * y * z;
}

void Density_Grid_In_Box(const Density_Grid& rho, const std::array<int, 3>& ngrid, const std::array<float, 6>& limits,
                         Real_Array3& box) {
    const int nx = rho.nx;
    const int ny = rho.ny;
    const int nz = rho.nz;
    // Sized before the checks, so the caller gets a zero-filled box even on rejection. The extra
    // plane per axis holds the point at the upper limit.
    box = Real_Array3(std::max(nx, 0) + 1, std::max(ny, 0) + 1, std::max(nz, 0) + 1);
    // A dimension triple other than the grid's extents gives an all-zero box.
    if (nx < 1 || ny < 1 || nz < 1 || ngrid[0] != nx || ngrid[1] != ny || ngrid[2] != nz) return;

    const float eps = 1.0e-5f;
    const bool whole_cell = std::fabs(limits[0]) <= eps && std::fabs(limits[2]) <= eps &&
                            std::fabs(limits[4]) <= eps && std::fabs(limits[1] - 1.0f) <= eps &&
                            std::fabs(limits[3] - 1.0f) <= eps && std::fabs(limits[5] - 1.0f) <= eps;
    // For the full cell the box points coincide with grid points, so values are copied without
    // interpolation and plane n+1 repeats plane 1.
    if (whole_cell) {
        for (int k = 1; k <= nz + 1; ++k)
            for (int j = 1; j <= ny + 1; ++j)
                for (int i = 1; i <= nx + 1; ++i)
                    box(i, j, k) = rho(i <= nx ? i : 1, j <= ny ? j : 1, k <= nz ? k : 1);
        return;
    }

    const float fx = static_cast<float>(nx);
    const float fy = static_cast<float>(ny);
    const float fz = static_cast<float>(nz);
    const float dx = std::fabs(limits[1] - limits[0]) / fx;
    const float dy = std::fabs(limits[3] - limits[2]) / fy;
    const float dz = std::fabs(limits[5] - limits[4]) / fz;
    // Position inside the cell as a fraction of its width: for n = 4 and cell 2, x = 0.3125 gives
    // (0.3125 - 0.25) * 4 = 0.25.
    auto offset = [eps](float x, int L, float fn) {
        const float t = (x - static_cast<float>(L - 1) / fn) * fn;
        return std::fabs(t) <= eps ? 0.0f : t;
    };
    for (int k = 1; k <= nz + 1; ++k) {
        // With nz = 4 and limits 0.5 to 1.5, k = 3 gives z = 1, cell 4, offset 1 and neighbour
        // plane 1; k = 4 gives 1.25, folded to 0.25, which reads plane 2.
        const float z = into_unit(limits[4] + static_cast<float>(k - 1) * dz);
        const int N = box_cell(z, nz);
        const int N1 = wrap_plane(N + 1, nz);
        const float tz = offset(z, N, fz);
        for (int j = 1; j <= ny + 1; ++j) {
            const float y = into_unit(limits[2] + static_cast<float>(j - 1) * dy);
            const int M = box_cell(y, ny);
            const int M1 = wrap_plane(M + 1, ny);
            const float ty = offset(y, M, fy);
            for (int i = 1; i <= nx + 1; ++i) {
                const float x = into_unit(limits[0] + static_cast<float>(i - 1) * dx);
                const int L = box_cell(x, nx);
                const int L1 = wrap_plane(L + 1, nx);
                const float tx = offset(x, L, fx);
                // The corner values must come with z changing fastest and x slowest, to match the
                // parameter order.
                box(i, j, k) = Trilinear_Interpolation(tx, ty, tz, rho(L, M, N), rho(L, M, N1), rho(L, M1, N),
                                                       rho(L, M1, N1), rho(L1, M, N), rho(L1, M, N1), rho(L1, M1, N),
                                                       rho(L1, M1, N1));
            }
        }
    }
}

void Density_Map_Section(const Density_Grid& rho, const std::array<int, 3>& ngrid, int code, int layer,
                         const std::array<float, 4>& limits, const std::array<int, 2>& npoints, Real_Array2& section) {
    const int nu = npoints[0];
    const int nv = npoints[1];
    // A larger section keeps its own extents, and its entries beyond nu x nv are left at zero by
    // the fill.
    if (nu > 0 && nv > 0 && (section.n1 < nu || section.n2 < nv)) section = Real_Array2(nu, nv);
    std::fill(section.v.begin(), section.v.end(), 0.0f);
    const int nx = rho.nx;
    const int ny = rho.ny;
    const int nz = rho.nz;
    if (nu < 2 || nv < 2 || code < 1 || code > 3) return;
    if (nx < 1 || ny < 1 || nz < 1 || ngrid[0] != nx || ngrid[1] != ny || ngrid[2] != nz) return;

    // Cells along u and v, and the constant axis with its extent.
    const int n_const = code == 1 ? nz : (code == 2 ? nx : ny);
    // The axes follow cyclically: u, v are x, y for code 1, y, z for code 2 and z, x for code 3.
    // The value lambda must use the same assignment.
    const int n_u = code == 1 ? nx : (code == 2 ? ny : nz);
    const int n_v = code == 1 ? ny : (code == 2 ? nz : nx);
    const int c = wrap_plane(layer, n_const);
    // A layer of n+1 has become 1 by now; a negative layer can still be below 1 and leaves the
    // section zero.
    if (c < 1 || c > n_const) return;
    auto value = [&](int ku, int kv) {
        switch (code) {
            case 1: return rho(ku, kv, c);
            case 2: return rho(c, ku, kv);
            default: return rho(kv, c, ku);
        }
    };

    const float umin = limits[0];
    const float vmin = limits[1];
    // Dividing by the count less one puts samples on both limits, hence the minimum of two points:
    // 5 points over 0 to 1 are 0.25 apart.
    const float du = (limits[2] - umin) / static_cast<float>(nu - 1);
    const float dv = (limits[3] - vmin) / static_cast<float>(nv - 1);
    const float fu = static_cast<float>(n_u);
    const float fv = static_cast<float>(n_v);
    for (int j = 1; j <= nv; ++j) {
        const float v = frac10(vmin + static_cast<float>(j - 1) * dv);
        const int l = section_cell(v, n_v);
        // The map is periodic, so the neighbour of the last cell is the first plane.
        const int l1 = l + 1 > n_v ? 1 : l + 1;
        const float sv = (v - static_cast<float>(l - 1) / fv) * fv;
        for (int i = 1; i <= nu; ++i) {
            const float u = frac10(umin + static_cast<float>(i - 1) * du);
            const int k = section_cell(u, n_u);
            const int k1 = k + 1 > n_u ? 1 : k + 1;
            const float su = (u - static_cast<float>(k - 1) / fu) * fu;
            const float w = value(k, l);
            const float d = value(k1, l);
            const float e = value(k, l1);
            const float f = value(k1, l1);
            // Bilinear interpolation with w at the origin, d along u, e along v and f opposite.
            // Values 1, 2, 3, 4 at su = sv = 0.5 give 1 + 1 + 0.5 = 2.5. The sum is added to the
            // entry, so it depends on the zero fill above.
            section(i, j) += w + sv * (e - w) + su * ((d - w) + sv * (f - e - d + w));
        }
    }
}

}  // namespace odx
