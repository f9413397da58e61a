// Extinction, absorption coefficients of a cylinder and incident-curve values.
#include "data/extinction_absorption.h"

#include <algorithm>
#include <cmath>

#include "math/vector_utilities.h"
#include "state/pattern_records.h"

namespace korvane {

void Extinction_Factor(float x0, const Extinction_Record& R, float s, float g, int model, float& y, float* dy_ds,
                       float* dy_dg) {
    const float a = 1.5f * s / R.R2, b = 1.5f * g, D = 2.0f * g * g;
    float phi = 0.0f;
    if (model == 1) phi = 1.0f / std::sqrt(1.0f + a * a / D);
    else if (model == 2) phi = 1.0f / (1.0f + a / b);
    const float x = (R.R1 * x0 / 1.5f) * a * phi;
    const float t = 1.0f + R.B * x;
    y = 1.0f / std::sqrt(1.0f + 2.0f * x + R.A * x * x / t);
    if (!dy_ds && !dy_dg) return;
    const float w = model == 1 ? a * phi / D : model == 2 ? 1.0f / b : 0.0f;
    const float u = -y * y * y * (1.0f + R.A * x * (1.0f + R.B * x / 2.0f) / (t * t));
    // Without extinction x is 0 and so are both derivatives (also at s = 0).
    if (dy_ds) *dy_ds = x == 0.0f ? 0.0f : x * u * (1.0f - a * phi * w) / s;
    if (dy_dg) *dy_dg = x == 0.0f ? 0.0f : 1.5f * u * w * x * phi * a / b;
}

void Absorption_Coefficients_MuR(float muR) {
    const float m = muR, m2 = m * m, m3 = m2 * m;
    std::array<float, 10>& c = Absorption_Coefficients;
    c[0] = 1.71133f - 0.0368f * m2;
    c[1] = -0.0927f - 0.375f * m2;
    c[2] = 1.697653f;
    c[3] = (25.99978f - 0.01911f * std::pow(m, 0.25f)) * std::exp(-0.024514f * m) - 26.0456f +
           0.109561f * std::sqrt(m);
    c[4] = (0.871081f * m + 1.219077f) * std::pow(m, 1.5f) - 0.02489f - 0.2327f * m3 - 0.39499f * m - 1.31268f * m2;
    c[5] = 0.018167f * m + 0.003045f - 0.03305f * m2;
    c[6] = (((0.1002088f - 0.0336778f * m) * m - 0.0877629f) * m + 0.11075504f) * m + 0.01433902f;
    c[7] = (0.013869f - 0.01249f * m) * std::exp(3.27094f * m) +
           (13.77317f * m + 0.337894f) / std::pow(1.0f + 11.53544f * m, 1.555039f);
    c[8] = 1.933433f / std::pow(1.0f + 23.12967f * m, 1.686715f) + 1.163198f - 0.13576f * std::sqrt(m);
    c[9] = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * m, 148.4202f);
}

namespace {

// Linear interpolation in the interval that bisection finds for x (below the first
// abscissa the first interval's line); at or beyond the last abscissa the last value.
float table_value(const Incident_Curve& c, float x) {
    const int m = std::min(c.Count, Max_Curve_Points);  // a count past Max_Curve_Points would read past the curve table
    if (m < 1) return 0.0f;
    if (m == 1 || x >= c.X[static_cast<std::size_t>(m - 1)]) return c.V[static_cast<std::size_t>(m - 1)];
    const std::size_t j = static_cast<std::size_t>(odx::Locate_In_Sorted(c.X, m, x));
    return c.V[j] + (x - c.X[j]) / (c.X[j + 1] - c.X[j]) * (c.V[j + 1] - c.V[j]);
}

float series_value(const Incident_Curve& c, float x) {
    const int m = std::min(c.Count, Max_Curve_Points);  // a count past Max_Curve_Points would read past the curve table
    if (m < 1) return 0.0f;
    float value = c.V[0], power = 1.0f;
    for (int i = 2; i <= m; ++i) {
        power *= x;
        value += c.V[static_cast<std::size_t>(i - 1)] * power;
    }
    return value;
}

}  // namespace

void Incident_Curve_Value(int n, float x, float& value) {
    const Incident_Curve& c = Incident_Curves[static_cast<std::size_t>(n - 1)];
    value = c.Mode == 1 ? table_value(c, x) : series_value(c, x);
}

void Scaled_Incident_Curve_Value(int n, float lambda, float x, float& value) {
    const Incident_Curve& c = Incident_Curves[static_cast<std::size_t>(n - 1)];
    const float g = Pattern_Records[static_cast<std::size_t>(n - 1)].Global_Parameters[Global_Lambda - 1];
    const float f = 0.5f * lambda * lambda * lambda * lambda * g;
    if (c.Mode == 1) value = f * table_value(c, x);
    else if (c.Series == 1) value = f * series_value(c, x);
    else value = f;
}

float Two_Value() { return 2.0f; }

}  // namespace korvane
