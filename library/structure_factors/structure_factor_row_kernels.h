#pragma once
// The row kernels in two copies, for baseline x86-64 and for AVX2 (function
// multi-versioning by hand: the processor picks one copy at run time). Each copy is a
// translation unit of its own; the AVX2 one is compiled with -mavx2 (CMakeLists.txt).
#include <span>

#include "structure_factors/structure_factor_data.h"
#include "structure_factors/structure_factor_kernels.h"

#define ODX_ROW_KERNEL_DECLARATIONS                                                                                \
    void Phase_Sum_Rows(const Phase_Columns& c, const Matrix<Vec3i>& hr, const Matrix<float>& htr, bool centric,   \
                        int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj);                        \
    void Thermal_Occupancy_Rows(const Thermal_Columns& c, std::span<const float> s, int row_begin, int row_end,    \
                                Matrix<float>& th);                                                               \
    void Xray_Sum_Rows(const Matrix<float>& th, const Matrix<float>& af0, const Matrix<float>& aj,                 \
                       const Matrix<float>& bj, const float* fpp, int na, bool centric, int row_begin,             \
                       int row_end, float* a, float* b);                                                          \
    void Neutron_Sum_Rows(const Matrix<float>& th, const Matrix<float>& aj, const Matrix<float>& bj,               \
                          const float* fp, int na, bool centric, int row_begin, int row_end, float* a, float* b);  \
    void List_Rows(const List_Tables& l, int row_begin, int row_end, float* a, float* b);

namespace odx::sfac_detail::baseline {
ODX_ROW_KERNEL_DECLARATIONS
}  // namespace odx::sfac_detail::baseline
namespace odx::sfac_detail::avx2 {
ODX_ROW_KERNEL_DECLARATIONS
}  // namespace odx::sfac_detail::avx2

#undef ODX_ROW_KERNEL_DECLARATIONS
