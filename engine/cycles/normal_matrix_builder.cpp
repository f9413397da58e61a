#include "cycles/normal_matrix_builder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cycles/cycle_timing.h"
#include "cycles/normal_equations.h"
#include "math/parallel_tasks.h"
#include "runtime/system.h"

namespace korvane {

namespace {

int override_threads = 0;

// Points held before they are added: a block of derivatives that stays in the caches on
// one thread; on several, larger blocks so that each hand-over carries enough work.
int block_points(int threads) { return threads > 1 ? 2048 : 256; }

}  // namespace

int Engine_Threads() {
    if (override_threads > 0) return override_threads;
    static const int from_environment = [] {
        const std::string v = rt::get_env("KORVANE_THREADS");
        char* end = nullptr;
        const long n = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
        if (v.empty() || end == v.c_str() || n <= 0) return odx::Hardware_Threads();
        return int(std::min<long>(n, 1024));
    }();
    return from_environment;
}

void Set_Engine_Threads(int threads) { override_threads = std::max(threads, 0); }

Normal_Matrix_Builder::Normal_Matrix_Builder(int n, float* matrix, int ld, float* vector, int threads)
    : n_(std::max(n, 0)), ld_(ld), threads_(std::max(threads, 1)), matrix_(matrix), vector_(vector) {
    block_ = block_points(threads_);
    deriv_.resize(std::size_t(block_) * std::size_t(n_));
    residual_.resize(std::size_t(block_));
    weight_.resize(std::size_t(block_));
    // Column ranges of about equal work: column k of the upper triangle holds k + 1 terms.
    const int tasks = std::min(n_, 2 * threads_);
    column_edges_.push_back(0);
    for (int t = 1; t < tasks; ++t) {
        const int k = int(std::lround(double(n_) * std::sqrt(double(t) / tasks)));
        if (k > column_edges_.back() && k < n_) column_edges_.push_back(k);
    }
    column_edges_.push_back(n_);
}

Normal_Matrix_Builder::~Normal_Matrix_Builder() { Flush(); }

void Normal_Matrix_Builder::Add_Point(std::span<const float> deriv, float residual, float weight) {
    if (n_ == 0) return;
    std::copy_n(deriv.begin(), n_, deriv_.begin() + std::ptrdiff_t(count_) * n_);
    residual_[std::size_t(count_)] = residual;
    weight_[std::size_t(count_)] = weight;
    if (++count_ == block_) Flush();
}

double Timing_Clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Normal_Matrix_Builder::Flush() {
    if (count_ == 0) return;
    add_block(count_, deriv_.data(), residual_.data(), weight_.data());
    count_ = 0;
}

void Normal_Matrix_Builder::Add_Points(int count, const float* deriv, const float* residual, const float* weight) {
    if (n_ == 0 || count <= 0) return;
    Flush();  // the points held so far come first
    add_block(count, deriv, residual, weight);
}

void Normal_Matrix_Builder::add_block(int count, const float* deriv, const float* residual, const float* weight) {
    const double t0 = Timing_Clock();
    const int points = count, n = n_, ld = ld_;
    const float* d = deriv;
    const float* r = residual;
    const float* w = weight;
    float* matrix = matrix_;
    float* vector = vector_;
    // Column k: each element adds the points in order, skipping a point whose weighted
    // derivative of the column is zero, as the one-point update does.
    auto column = [=](int k, int p0, int p1) {
        float* col = matrix + std::size_t(ld) * std::size_t(k);
        float v = vector[k];
        int p = p0;
        // Four points at a time while none of them has a zero weighted derivative in
        // this column: each element still adds the four terms in point order.
        for (; p + 4 <= p1; p += 4) {
            const float* d0 = d + std::size_t(p) * std::size_t(n);
            const float* d1 = d0 + n;
            const float* d2 = d1 + n;
            const float* d3 = d2 + n;
            const float a0 = w[p] * d0[k], a1 = w[p + 1] * d1[k], a2 = w[p + 2] * d2[k], a3 = w[p + 3] * d3[k];
            v += a0 * r[p];
            v += a1 * r[p + 1];
            v += a2 * r[p + 2];
            v += a3 * r[p + 3];
            if (a0 != 0.0f && a1 != 0.0f && a2 != 0.0f && a3 != 0.0f) {
                for (int j = 0; j <= k; ++j) {
                    float c = col[j];
                    c += a0 * d0[j];
                    c += a1 * d1[j];
                    c += a2 * d2[j];
                    c += a3 * d3[j];
                    col[j] = c;
                }
            } else {
                const float a[4] = {a0, a1, a2, a3};
                const float* dd[4] = {d0, d1, d2, d3};
                for (int q = 0; q < 4; ++q) {
                    if (a[q] == 0.0f) continue;  // a zero derivative adds nothing to its column
                    for (int j = 0; j <= k; ++j) col[j] += a[q] * dd[q][j];
                }
            }
        }
        for (; p < p1; ++p) {
            const float* dp = d + std::size_t(p) * std::size_t(n);
            const float wdk = w[p] * dp[k];
            v += wdk * r[p];
            if (wdk == 0.0f) continue;
            for (int j = 0; j <= k; ++j) col[j] += wdk * dp[j];
        }
        vector[k] = v;
    };
    // Columns k and k + 1 together, four points at a time, so that both take each
    // derivative row from one load; every element keeps the terms and the order of the
    // single-column form, and a group of points with a zero weighted derivative in
    // either column goes through that form.
    auto column_pair = [=](int k, int p0, int p1) {
        float* __restrict col0 = matrix + std::size_t(ld) * std::size_t(k);
        float* __restrict col1 = col0 + ld;
        float v0 = vector[k], v1 = vector[k + 1];
        int p = p0;
        for (; p + 4 <= p1; p += 4) {
            const float* __restrict d0 = d + std::size_t(p) * std::size_t(n);
            const float* __restrict d1 = d0 + n;
            const float* __restrict d2 = d1 + n;
            const float* __restrict d3 = d2 + n;
            const float a0 = w[p] * d0[k], a1 = w[p + 1] * d1[k], a2 = w[p + 2] * d2[k], a3 = w[p + 3] * d3[k];
            const float b0 = w[p] * d0[k + 1], b1 = w[p + 1] * d1[k + 1], b2 = w[p + 2] * d2[k + 1],
                        b3 = w[p + 3] * d3[k + 1];
            v0 += a0 * r[p];
            v0 += a1 * r[p + 1];
            v0 += a2 * r[p + 2];
            v0 += a3 * r[p + 3];
            v1 += b0 * r[p];
            v1 += b1 * r[p + 1];
            v1 += b2 * r[p + 2];
            v1 += b3 * r[p + 3];
            const bool full0 = a0 != 0.0f && a1 != 0.0f && a2 != 0.0f && a3 != 0.0f;
            const bool full1 = b0 != 0.0f && b1 != 0.0f && b2 != 0.0f && b3 != 0.0f;
            if (full0 && full1) {
                for (int j = 0; j <= k; ++j) {
                    const float x0 = d0[j], x1 = d1[j], x2 = d2[j], x3 = d3[j];
                    float c = col0[j];
                    c += a0 * x0;
                    c += a1 * x1;
                    c += a2 * x2;
                    c += a3 * x3;
                    col0[j] = c;
                    float e = col1[j];
                    e += b0 * x0;
                    e += b1 * x1;
                    e += b2 * x2;
                    e += b3 * x3;
                    col1[j] = e;
                }
                float e = col1[k + 1];
                e += b0 * d0[k + 1];
                e += b1 * d1[k + 1];
                e += b2 * d2[k + 1];
                e += b3 * d3[k + 1];
                col1[k + 1] = e;
                continue;
            }
            const float* dd[4] = {d0, d1, d2, d3};
            const float a[4] = {a0, a1, a2, a3}, b[4] = {b0, b1, b2, b3};
            for (int q = 0; q < 4; ++q) {
                if (a[q] == 0.0f) continue;
                for (int j = 0; j <= k; ++j) col0[j] += a[q] * dd[q][j];
            }
            for (int q = 0; q < 4; ++q) {
                if (b[q] == 0.0f) continue;
                for (int j = 0; j <= k + 1; ++j) col1[j] += b[q] * dd[q][j];
            }
        }
        for (; p < p1; ++p) {
            const float* dp = d + std::size_t(p) * std::size_t(n);
            const float a0 = w[p] * dp[k], b0 = w[p] * dp[k + 1];
            v0 += a0 * r[p];
            v1 += b0 * r[p];
            if (a0 != 0.0f)
                for (int j = 0; j <= k; ++j) col0[j] += a0 * dp[j];
            if (b0 != 0.0f)
                for (int j = 0; j <= k + 1; ++j) col1[j] += b0 * dp[j];
        }
        vector[k] = v0;
        vector[k + 1] = v1;
    };
    // Columns k0 .. k1-1 over stretches of the block's points that stay in the core's
    // caches while the columns take them, stretch after stretch in point order.
    auto columns = [=](int k0, int k1) {
        constexpr int stretch = 256;
        for (int p0 = 0; p0 < points; p0 += stretch) {
            const int p1 = std::min(points, p0 + stretch);
            int k = k0;
            for (; k + 1 < k1; k += 2) column_pair(k, p0, p1);
            if (k < k1) column(k, p0, p1);
        }
    };
    const int tasks = int(column_edges_.size()) - 1;
    // Threads only pay for blocks of some size.
    const double work = double(points) * double(n) * double(n) * 0.5;
    if (threads_ <= 1 || tasks <= 1 || work < 1.0e5) {
        columns(0, n);
    } else {
        odx::Run_Tasks(tasks, threads_, [&](int t) { columns(column_edges_[std::size_t(t)], column_edges_[std::size_t(t + 1)]); });
    }
    Cycle_Times.normal_matrix += Timing_Clock() - t0;
}

void Add_Normal_Point(std::span<const float> deriv, float residual, float weight, float* matrix, int ld, float* vector) {
    Normal_Matrix_Builder* b = Active_Normal_Builder;
    if (b && b->Accepts(deriv.size(), matrix, ld, vector)) {
        b->Add_Point(deriv, residual, weight);
        return;
    }
    if (b) b->Flush();  // keep the order of the additions
    Accumulate_Normal_Point(deriv, residual, weight, matrix, ld, vector);
}

void Add_Normal_Points(int n, int count, const float* deriv, const float* residual, const float* weight, float* matrix,
                       int ld, float* vector) {
    Normal_Matrix_Builder* b = Active_Normal_Builder;
    if (b && b->Accepts(std::size_t(std::max(n, 0)), matrix, ld, vector)) {
        b->Add_Points(count, deriv, residual, weight);
        return;
    }
    if (b) b->Flush();
    for (int p = 0; p < count; ++p)
        Accumulate_Normal_Point(std::span<const float>(deriv + std::size_t(p) * std::size_t(n), std::size_t(n)), residual[p],
                                weight[p], matrix, ld, vector);
}

}  // namespace korvane
