#pragma once
// The single-core peak of the normal-matrix build's operation: a single-precision
// multiply, then an add of its product, eight lanes a vector as the build's kernel runs on
// this machine (the same run-time choice of instruction set), in 7 independent chains held
// in registers (enough to fill the multiply and add pipelines, few enough that nothing
// spills), with no loads or stores. Its rate is the ceiling of the build on one core.
// Included by one file of each benchmark binary.

namespace bench_peak {

constexpr int Peak_Chains = 7;

__attribute__((target_clones("avx2", "default"), noinline)) static float peak_chains(long steps, float m) {
    typedef float v8 __attribute__((vector_size(32)));
    v8 t[Peak_Chains], s[Peak_Chains];
    for (int i = 0; i < Peak_Chains; ++i) {
        t[i] = v8{} + 1e-3f * (i + 1);
        s[i] = v8{};
    }
    for (long step = 0; step < steps; ++step)
#pragma GCC unroll 7
        for (int i = 0; i < Peak_Chains; ++i) {
            t[i] = t[i] * m;
            s[i] = s[i] + t[i];
        }
    float sum = 0.0f;
    for (int i = 0; i < Peak_Chains; ++i)
        for (int l = 0; l < 8; ++l) sum += s[i][l];
    return sum;
}

inline volatile float peak_factor = 1.0f;  // unknown to the compiler: no product is folded

// Multiply-adds of one call of peak_chains(steps, ...).
constexpr double peak_multiply_adds(long steps) { return static_cast<double>(steps) * Peak_Chains * 8.0; }

}  // namespace bench_peak
