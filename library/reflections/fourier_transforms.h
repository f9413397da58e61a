#pragma once
// Fast Fourier transforms of power-of-two length on single-precision complex
// data, and convolution of sampled functions.
//
//  1-D forward:   X(k) = sum_j x(j) exp(-2 pi i j k / n), unscaled;
//  1-D "INV":     x(j) = (1/n) sum_k X(k) exp(+2 pi i j k / n).
//  3-D, direction +1: G = sum g exp(+2 pi i (hx/Na + ky/Nb + lz/Nc)), unscaled;
//       direction -1: G = (1/N) sum g exp(-2 pi i (...)); 0 leaves the grid.
#include <complex>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace odx {

// Split-radix transform in place, n = 2^k with 1 <= k <= 20. Mode "INV"
// (trailing blanks ignored) gives the inverse. Any other length leaves the
// data unchanged; with the error argument it is reported as 1 (else 0).
void Split_Radix_FFT_In_Place(std::span<std::complex<float>> array, std::optional<std::string_view> mode = std::nullopt,
                              int* error = nullptr);
// The transform of a copy; the argument stays unchanged.
std::vector<std::complex<float>> Split_Radix_FFT(std::span<const std::complex<float>> array,
                                                 std::optional<std::string_view> mode = std::nullopt);

// In-place transform of a grid (na, nb, nc), first index fastest; each size
// 2^k with 3 <= k <= 20, else error = 1 and the grid is unchanged.
void Fast_Fourier_Transform_3D(std::span<std::complex<float>> grid, int na, int nb, int nc, int direction,
                               int& error);

// ---------------------------------------------------------------- convolution
struct Sampling_Interval {
    int Np = 0;           // number of points, first at Low and last at High
    float Low = 0.0f;
    float High = 0.0f;
};

// A sampled function: abscissa and the caller's parameters.
using Sampled_Function = std::function<float(float, std::span<const float>)>;

// Convolution of F(x, pf) and G(x, pg) at the Np abscissas of the interval
// (Np a power of two from 2 to 2^20), normalised to unit area.
std::vector<float> Convolve_Functions(const Sampled_Function& f, std::span<const float> pf,
                                      const Sampled_Function& g, std::span<const float> pg,
                                      const Sampling_Interval& interval);
// Convolution at np equally spaced abscissas from -R to R, R = pf[0] * wd.
std::vector<float> Convolve_Peaks(const Sampled_Function& f, std::span<const float> pf, const Sampled_Function& g,
                                  std::span<const float> pg, float wd, int np);

}  // namespace odx
