/*
 * Parses line-based text files into a Problem and evaluates its model one observation at a time.
 * read_problem fills the record, model_value picks a formula by the model name and yields value
 * and derivatives together, and the two factories wrap that into callbacks for a least-squares
 * solver. Both callbacks hold a reference to the Problem, so it must outlive them and must not be
 * a temporary. Data are stored as float, while certified values and starts stay double.
 */
#pragma once
// NIST StRD nonlinear regression problems of tests/data/*.dat (data, certified values and
// starts as published) and their models with analytic derivatives, in single precision.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "least_squares/lsq_records.h"

namespace strd {

// x and y run in parallel, one entry per observation; the parameter vectors are ordered like b in
// model_value.
struct Problem {
    std::string model;
    std::vector<double> certified, certified_sd, start1, start2;
    std::vector<float> x, y;
};

inline Problem read_problem(const std::string& name) {
    Problem p;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name + ".dat");
    std::string line;
    bool data = false;
    // Blank lines and lines whose first word starts with '#' are skipped. A file that does not
    // open gives no lines, so the result is an empty Problem rather than an error.
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        if (!(s >> key) || key[0] == '#') continue;
        // Once "data" has been seen, every remaining line is an observation with y first and x
        // second: "10.07 77.6" stores y = 10.07 and x = 77.6. The first word is already consumed
        // as key, hence the stof, which throws on text that is not a number.
        if (data) {
            float x = 0.0f;
            s >> x;
            p.y.push_back(std::stof(key));
            p.x.push_back(x);
            continue;
        }
        std::vector<double> v;
        double d;
        if (key == "model") {
            s >> p.model;
            continue;
        }
        if (key == "data") {
            data = true;
            continue;
        }
        while (s >> d) v.push_back(d);
        if (key == "certified") p.certified = v;
        if (key == "certified_sd") p.certified_sd = v;
        if (key == "start1") p.start1 = v;
        if (key == "start2") p.start2 = v;
    }
    return p;
}

// Model value at x and its derivatives with respect to the parameters b.
inline float model_value(const std::string& m, std::span<const float> b, float x, float* d) {
    using std::exp;
    using std::log;
    using std::pow;
    // Two names share one formula, b0 * (1 - exp(-b1 * x)); they differ only in their data.
    if (m == "misra1a" || m == "boxbod") {
        const float e = exp(-b[1] * x);
        d[0] = 1.0f - e;
        d[1] = b[0] * x * e;
        return b[0] * (1.0f - e);
    }
    // The value is linear in b[0], so d[0] is also the value divided by b[0] and is reused in the
    // return. With b = (2, 1) and x = 2: u = 2, d[0] = 0.75, d[1] = 4 / 8 = 0.5, value 1.5.
    if (m == "misra1b") {
        const float u = 1.0f + b[1] * x / 2.0f;
        d[0] = 1.0f - 1.0f / (u * u);
        d[1] = b[0] * x / (u * u * u);
        return b[0] * d[0];
    }
    if (m == "misra1c") {
        const float u = 1.0f + 2.0f * b[1] * x;
        d[0] = 1.0f - 1.0f / std::sqrt(u);
        d[1] = b[0] * x / (u * std::sqrt(u));
        return b[0] * d[0];
    }
    if (m == "misra1d") {
        const float u = 1.0f + b[1] * x;
        d[0] = b[1] * x / u;
        d[1] = b[0] * x / (u * u);
        return b[0] * d[0];
    }
    // The derivative with respect to the exponent takes log(x), so x must be positive.
    if (m == "danwood") {
        const float p = pow(x, b[1]);
        d[0] = p;
        d[1] = b[0] * p * log(x);
        return b[0] * p;
    }
    if (m == "rat42") {
        const float e = exp(b[1] - b[2] * x), u = 1.0f + e;
        d[0] = 1.0f / u;
        d[1] = -b[0] * e / (u * u);
        d[2] = b[0] * x * e / (u * u);
        return b[0] / u;
    }
    // u is above 1 unless e underflows, so log(u) is not negative; b[3] is a divisor and must not
    // be zero.
    if (m == "rat43") {
        const float e = exp(b[1] - b[2] * x), u = 1.0f + e;
        const float p = pow(u, -1.0f / b[3]);
        d[0] = p;
        d[1] = -b[0] * p * e / (u * b[3]);
        d[2] = b[0] * p * e * x / (u * b[3]);
        d[3] = b[0] * p * log(u) / (b[3] * b[3]);
        return b[0] * p;
    }
    if (m == "mgh09") {
        const float nu = x * x + x * b[1], de = x * x + x * b[2] + b[3];
        d[0] = nu / de;
        d[1] = b[0] * x / de;
        d[2] = -b[0] * nu * x / (de * de);
        d[3] = -b[0] * nu / (de * de);
        return b[0] * nu / de;
    }
    if (m == "mgh10") {
        const float s = x + b[2], e = exp(b[1] / s);
        d[0] = e;
        d[1] = b[0] * e / s;
        d[2] = -b[0] * e * b[1] / (s * s);
        return b[0] * e;
    }
    if (m == "mgh17") {
        const float e4 = exp(-x * b[3]), e5 = exp(-x * b[4]);
        d[0] = 1.0f;
        d[1] = e4;
        d[2] = e5;
        d[3] = -x * b[1] * e4;
        d[4] = -x * b[2] * e5;
        return b[0] + b[1] * e4 + b[2] * e5;
    }
    // Parameters come in pairs, amplitude b[2k] and decay rate b[2k + 1], giving six in all for
    // the three exponentials.
    if (m == "lanczos3") {
        float f = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float e = exp(-b[2 * k + 1] * x);
            d[2 * k] = e;
            d[2 * k + 1] = -b[2 * k] * x * e;
            f += b[2 * k] * e;
        }
        return f;
    }
    // thurber
    const float x2 = x * x, x3 = x2 * x;
    // Any name not matched above ends here, and b must then hold seven parameters. The constant
    // term of the denominator is fixed at 1, so x = 0 gives b[0].
    const float nu = b[0] + b[1] * x + b[2] * x2 + b[3] * x3;
    const float de = 1.0f + b[4] * x + b[5] * x2 + b[6] * x3;
    d[0] = 1.0f / de;
    d[1] = x / de;
    d[2] = x2 / de;
    d[3] = x3 / de;
    d[4] = -nu * x / (de * de);
    d[5] = -nu * x2 / (de * de);
    d[6] = -nu * x3 / (de * de);
    return nu / de;
}

// Residual model f - y with its Jacobian.
inline odx::LM_Jacobian_Model jacobian_model(const Problem& p) {
    return [&p](int m, int n, std::span<const float> b, std::span<float> fvec, odx::Matrix<float>& fjac,
                int& iflag) {
        // Scratch for one row of derivatives; the largest model writes seven.
        float d[8];
        for (int i = 0; i < m; ++i) {
            const float f = model_value(p.model, b.first(n), p.x[i], d);
            // iflag selects the output: 1 fills only the residuals, 2 only the Jacobian. y is
            // constant, so the derivatives of the residual are those of the model.
            if (iflag == 1) fvec[i] = f - p.y[i];
            if (iflag == 2)
                for (int j = 0; j < n; ++j) fjac(i, j) = d[j];
        }
    };
}

inline odx::LM_Residual_Model residual_model(const Problem& p) {
    return [&p](int m, int n, std::span<const float> b, std::span<float> fvec, int& iflag) {
        // A call with iflag 0 asks for no evaluation, so fvec stays as it was.
        if (iflag == 0) return;
        float d[8];
        for (int i = 0; i < m; ++i) fvec[i] = model_value(p.model, b.first(n), p.x[i], d) - p.y[i];
    };
}

}  // namespace strd
