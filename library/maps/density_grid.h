#pragma once
// Density maps over one unit cell: the periodic grid, the density-map module's
// error state, statistics, the three interpolations, resampling over a box of
// fractional coordinates and plane sections.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace odx {

// A map over one unit cell: nx x ny x nz values, the first index fastest. Point
// (i, j, k), counted from 1, lies at ((i-1)/nx, (j-1)/ny, (k-1)/nz); the boundary
// planes are not repeated.
struct Density_Grid {
    int nx = 0;
    int ny = 0;
    int nz = 0;
    std::vector<float> Rho;  // nx*ny*nz values

    Density_Grid() = default;
    Density_Grid(int n1, int n2, int n3, float value = 0.0f)
        : nx(n1), ny(n2), nz(n3),
          Rho(static_cast<std::size_t>(n1 > 0 ? n1 : 0) * static_cast<std::size_t>(n2 > 0 ? n2 : 0) *
                  static_cast<std::size_t>(n3 > 0 ? n3 : 0),
              value) {}

    // Value at (i, j, k), each index within 1..n.
    float& operator()(int i, int j, int k) {
        return Rho[static_cast<std::size_t>(i - 1) +
                   static_cast<std::size_t>(nx) * (static_cast<std::size_t>(j - 1) +
                                                   static_cast<std::size_t>(ny) * static_cast<std::size_t>(k - 1))];
    }
    float operator()(int i, int j, int k) const { return const_cast<Density_Grid&>(*this)(i, j, k); }
};

// A plain real array indexed from 1, the first index fastest (boxes and sections).
struct Real_Array3 {
    int n1 = 0;
    int n2 = 0;
    int n3 = 0;
    std::vector<float> v;

    Real_Array3() = default;
    Real_Array3(int a, int b, int c)
        : n1(a), n2(b), n3(c), v(static_cast<std::size_t>(a) * static_cast<std::size_t>(b) * static_cast<std::size_t>(c), 0.0f) {}
    float& operator()(int i, int j, int k) {
        return v[static_cast<std::size_t>(i - 1) +
                 static_cast<std::size_t>(n1) *
                     (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(n2) * static_cast<std::size_t>(k - 1))];
    }
    float operator()(int i, int j, int k) const { return const_cast<Real_Array3&>(*this)(i, j, k); }
};

struct Real_Array2 {
    int n1 = 0;
    int n2 = 0;
    std::vector<float> v;

    Real_Array2() = default;
    Real_Array2(int a, int b) : n1(a), n2(b), v(static_cast<std::size_t>(a) * static_cast<std::size_t>(b), 0.0f) {}
    float& operator()(int i, int j) {
        return v[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(n1) * static_cast<std::size_t>(j - 1)];
    }
    float operator()(int i, int j) const { return const_cast<Real_Array2&>(*this)(i, j); }
};

// ------------------------------------------------------------ error state
inline constexpr std::size_t Density_Map_Message_Length = 150;
inline bool Density_Map_Error_Flag = false;
inline std::string Density_Map_Error_Message;  // at most 150 characters, no trailing blanks

void Reset_Density_Map_Error();

// Largest, smallest, average and standard deviation (divisor N; 0 when the variance
// is 1.0e-4 or less). Clears the error state; an extent 0 sets it and writes nothing.
void Density_Map_Statistics(const Density_Grid& rho, float& maxv, float& minv, float& ave, float& sigma);

// (1-t) a + t b.
float Linear_Interpolation(float t, float a, float b);
// f_ab is the value at t = a, u = b; no clamping.
float Bilinear_Interpolation(float t, float u, float f00, float f01, float f10, float f11);
// c_abc is the value at x = a, y = b, z = c; no clamping.
float Trilinear_Interpolation(float x, float y, float z, float c000, float c001, float c010, float c011, float c100,
                              float c101, float c110, float c111);

// The grid resampled over the box limits = (xmin, xmax, ymin, ymax, zmin, zmax), with
// nx, ny, nz intervals: box is resized to (nx+1, ny+1, nz+1). Limits within -1..2.
void Density_Grid_In_Box(const Density_Grid& rho, const std::array<int, 3>& ngrid, const std::array<float, 6>& limits,
                         Real_Array3& box);

// Section perpendicular to axis code 1 (z), 2 (x) or 3 (y) at the given layer, over
// limits = (umin, vmin, umax, vmax) with npoints = (nu, nv). The section must hold at
// least nu x nv values; it is resized when smaller. A code other than 1..3, a count
// below 2 or a dimension triple other than the grid's leaves the section all zero.
void Density_Map_Section(const Density_Grid& rho, const std::array<int, 3>& ngrid, int code, int layer,
                         const std::array<float, 4>& limits, const std::array<int, 2>& npoints, Real_Array2& section);

}  // namespace odx
