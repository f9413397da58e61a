#pragma once
// Mixed-radix fast Fourier transforms of complex arrays of any length and of
// one to seven dimensions (first index fastest), along any chosen dimensions.
// Both directions are unitary: the array is first multiplied by 1/sqrt(Nt),
// Nt the product of the transformed extents. Forward: exponent -2 pi i jk/n;
// inverse: +2 pi i jk/n.
#include <complex>
#include <optional>
#include <span>
#include <vector>

namespace odx {

// Status of the work-array allocations of the function forms: 0 or nonzero.
inline int FFT_Status = 0;

// In place on a flat array of the product of the extents in shape. dims: the
// dimensions (1-based) to transform, in order; absent: all. Dimensions outside
// 1..d are rejected (nothing is done, status 1). Without status an allocation
// failure stops the program.
void Mixed_Radix_FFT_ND(std::span<std::complex<float>> array, std::span<const int> shape,
                        std::optional<std::span<const int>> dims = std::nullopt, bool inverse = false,
                        int* status = nullptr);

// One pass along one dimension: total elements, length of the dimension and
// span = product of the extents up to and including it.
void Mixed_Radix_Pass(std::span<std::complex<float>> array, int total, int length, int span, bool inverse,
                      int* status = nullptr);

// Function form: the transform of a copy, for arrays of one to seven
// dimensions given by their extents; the status goes to FFT_Status.
std::vector<std::complex<float>> Mixed_Radix_FFT(std::span<const std::complex<float>> array,
                                                 std::span<const int> shape,
                                                 std::optional<std::span<const int>> dims = std::nullopt,
                                                 bool inverse = false);

// The ordered factor list of a length: square factors (4 for 16, odd j for
// j*j), the square-free rest, then the square factors again in reverse order
// (720 -> 4 3 5 3 4, 8 -> 2 2 2, 12 -> 2 3 2).
std::vector<int> Mixed_Radix_Factors(int length);

}  // namespace odx
