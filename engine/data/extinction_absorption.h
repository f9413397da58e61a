#pragma once
// Extinction factor of a reflection, the absorption-correction coefficients of a
// cylinder as functions of muR, and the value of a pattern's tabulated incident curve.
#include <array>

#include "state/run_flags.h"

namespace korvane {

// Per reflection, filled by the caller: R1 multiplies the extinction term, R2 divides
// the size term; A and B are the coefficients of the extinction function.
struct Extinction_Record {
    float R1 = 0.0f, R2 = 1.0f, A = 0.0f, B = 0.0f;
};

// Extinction factor y for the reflection term x0, size s and mosaic g: model 1 a
// Gaussian, 2 a Lorentzian mosaic distribution, any other value no extinction (y = 1).
// dy_ds and dy_dg are written only when given.
void Extinction_Factor(float x0, const Extinction_Record& R, float s, float g, int model, float& y,
                       float* dy_ds = nullptr, float* dy_dg = nullptr);

// C1 .. C10 of the angle-dependent absorption correction (Absorption_Coefficients[0] is C1).
inline std::array<float, 10> Absorption_Coefficients{};
void Absorption_Coefficients_MuR(float muR);

// A pattern's incident curve: a table (mode 1) or the coefficients of a power series.
inline constexpr int Max_Curve_Points = 150;
struct Incident_Curve {
    int Mode = 0;          // 1: table
    int Series = 0;        // 1: power series
    int Count = 0;
    std::array<float, Max_Curve_Points> X{};
    std::array<float, Max_Curve_Points> V{};  // values, or power-series coefficients
};
inline std::array<Incident_Curve, Max_Patterns> Incident_Curves{};

void Incident_Curve_Value(int n, float x, float& value);
// 1/2 lambda^4 G times the curve (or the series, or 1), G the pattern's global parameter
// of the Lambda / TOF 2theta slot.
void Scaled_Incident_Curve_Value(int n, float lambda, float x, float& value);
// The real 2.0.
float Two_Value();

}  // namespace korvane
