// The row kernels for baseline x86-64.
// The 8-lane helpers of the row kernels, and the 4-lane double helpers of the kernel
// header that they instantiate, are always inlined: no such value crosses a call, so the
// note on the AVX argument-passing convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "structure_factors/structure_factor_row_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#define ODX_INLINE [[gnu::always_inline]] inline
#define ODX_LAMBDA_INLINE __attribute__((always_inline))
#define ODX_ROW_KERNELS_AVX2 0

namespace odx::sfac_detail::baseline {
#include "structure_factors/structure_factor_row_kernels.inc"
}  // namespace odx::sfac_detail::baseline
