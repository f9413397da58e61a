// One Levenberg-Marquardt fit with analytic derivatives: 20 parameters (height and
// position of ten Gaussian peaks of fixed width) on 10^4 points of a powder-like scan.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "least_squares/lm_drivers.h"

namespace {

constexpr int npoints = 10000;
constexpr int npeaks = 10;
constexpr float width = 0.15f;

// The observed scan: x runs from 10 to 109.99 in steps of 0.01, with peaks at 15, 25, up to 105
// and heights of 100 to 280. The remainder term adds a repeatable ripple between -0.3 and 0.3 in
// place of random noise, so the fit has the same work in every run.
struct Scan {
    std::vector<float> x, y;
    Scan() {
        for (int i = 0; i < npoints; ++i) {
            const float t = 10.0f + 0.01f * i;
            float v = 0.0f;
            for (int k = 0; k < npeaks; ++k) {
                const float d = (t - (15.0f + 10.0f * k)) / width;
                v += (100.0f + 20.0f * k) * std::exp(-d * d);
            }
            x.push_back(t);
            y.push_back(v + ((i * 7919) % 13 - 6) * 0.05f);
        }
    }
};

void BM_LM_Der_20_Parameters_10000_Points(benchmark::State& state) {
    const Scan scan;
    // Parameters come in pairs: p[2k] is the height and p[2k + 1] the position of peak k. With
    // iflag 1 the model fills f with calculated minus observed values; with other nonzero values
    // it fills only the Jacobian, and with 0 it does nothing.
    odx::LM_Jacobian_Model model = [&scan](int m, int, std::span<const float> p, std::span<float> f,
                                           odx::Matrix<float>& jac, int& iflag) {
        if (iflag == 0) return;
        for (int i = 0; i < m; ++i) {
            float v = 0.0f;
            for (int k = 0; k < npeaks; ++k) {
                const float d = (scan.x[i] - p[2 * k + 1]) / width;
                const float e = std::exp(-d * d);
                if (iflag == 1) {
                    v += p[2 * k] * e;
                } else {
                    jac(i, 2 * k) = e;
                    // Chain rule on exp(-d * d): d falls by 1 / width per unit of position, so the
                    // two minus signs cancel. The height column is just e.
                    jac(i, 2 * k + 1) = p[2 * k] * e * 2.0f * d / width;
                }
            }
            if (iflag == 1) f[i] = v - scan.y[i];
        }
    };
    int cycles = 0;
    bool converged = true;
    for (auto _ : state) {
        odx::LSQ_Conditions_Type cond;
        cond.nfree = 2 * npeaks;
        cond.tol = 1.0e-6f;
        cond.ncyc = 500;
        // Built anew in each iteration so that every fit starts from the same values instead of
        // from an earlier result.
        odx::LSQ_State_Type st;
        st.npar = 2 * npeaks;
        for (int k = 0; k < npeaks; ++k) {
            // The start is off on purpose: heights are 10 too low and positions 0.03 too high, a
            // fifth of the peak width, so the peaks still overlap the observed ones.
            st.value[2 * k] = 90.0f + 20.0f * k;
            st.value[2 * k + 1] = 15.03f + 10.0f * k;
            st.refine_code[2 * k] = st.refine_code[2 * k + 1] = 1;
            st.name[2 * k] = "Height_" + std::to_string(k + 1);
            st.name[2 * k + 1] = "Position_" + std::to_string(k + 1);
        }
        float chi2 = 0.0f;
        std::string message;
        int evaluations = 0;
        odx::LM_Jacobian_Model counted = [&](int m, int n, std::span<const float> p, std::span<float> f,
                                             odx::Matrix<float>& jac, int& iflag) {
            // Counts the requests for derivatives; calls for residuals pass through uncounted.
            if (iflag == 2) ++evaluations;
            model(m, n, p, f, jac, iflag);
        };
        odx::LM_Der(counted, npoints, cond, st, chi2, true, message);
        // One fit that does not converge keeps this false for the rest of the run, while cycles
        // holds the count of the latest fit only.
        converged = converged && cond.converged;
        cycles = evaluations;
        benchmark::DoNotOptimize(chi2);
    }
    state.counters["jacobians"] = cycles;
    state.counters["converged"] = converged ? 1 : 0;
}
BENCHMARK(BM_LM_Der_20_Parameters_10000_Points)->Unit(benchmark::kMillisecond);

}  // namespace
