/*
 * Wraps the standard trigonometric functions so that angles are in degrees, in single and double
 * precision. The plain inverses clamp arguments outside [-1, 1] where these are not defined, and
 * two further functions find the angle of a point with a cutoff for small coordinates. No state is
 * kept.
 */
#include "math/degree_trigonometry.h"

#include <cmath>

namespace odx {

namespace {
constexpr double half_pi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
constexpr float safe_threshold = 1.0e-5f;

float widen_to_degrees(float radians) {
    return static_cast<float>(static_cast<double>(radians) * Degrees_Per_Radian);
}
}  // namespace

float Acos_Deg_sp(float x) {
    // Rounding can push a cosine just past 1, where acos would return NaN; the nearest end, 0 or
    // 180 degrees, is given instead. A NaN argument fails the test and stays NaN.
    if (std::fabs(x) > 1.0f) return x > 0.0f ? 0.0f : 180.0f;
    return widen_to_degrees(std::acos(x));
}

double Acos_Deg_dp(double x) {
    if (std::fabs(x) > 1.0) return x > 0.0 ? 0.0 : 180.0;
    return std::acos(x) * Degrees_Per_Radian;
}

float Asin_Deg_sp(float x) {
    if (std::fabs(x) > 1.0f) return x > 0.0f ? 90.0f : -90.0f;
    return widen_to_degrees(std::asin(x));
}

double Asin_Deg_dp(double x) {
    if (std::fabs(x) > 1.0) return x > 0.0 ? 90.0 : -90.0;
    return std::asin(x) * Degrees_Per_Radian;
}

float Atan_Deg_sp(float x) { return widen_to_degrees(std::atan(x)); }
double Atan_Deg_dp(double x) { return std::atan(x) * Degrees_Per_Radian; }
float Atan2_Deg_sp(float y, float x) { return widen_to_degrees(std::atan2(y, x)); }
double Atan2_Deg_dp(double y, double x) { return std::atan2(y, x) * Degrees_Per_Radian; }

float Cos_Deg_sp(float a) { return static_cast<float>(std::cos(static_cast<double>(a) * Radians_Per_Degree)); }
double Cos_Deg_dp(double a) { return std::cos(a * Radians_Per_Degree); }
float Sin_Deg_sp(float a) { return static_cast<float>(std::sin(static_cast<double>(a) * Radians_Per_Degree)); }
double Sin_Deg_dp(double a) { return std::sin(a * Radians_Per_Degree); }
// 90 degrees has no exact value in radians, so the result there is very large but finite.
float Tan_Deg_sp(float a) { return static_cast<float>(std::tan(static_cast<double>(a) * Radians_Per_Degree)); }
double Tan_Deg_dp(double a) { return std::tan(a * Radians_Per_Degree); }

void Atan2_Safe_sp(float y, float x, float& angle, bool in_degrees) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax < safe_threshold && ay < safe_threshold) {
        angle = 0.0f;
        return;
    }
    double g;
    // With x this close to zero its sign is ignored, and the angle is plus or minus 90 degrees.
    if (ax < safe_threshold) {
        g = half_pi;
    } else {
        // Dividing the smaller magnitude by the larger keeps the quotient at or below 1.
        if (ax > ay)
            g = static_cast<double>(std::atan(ay / ax));
        else
            g = half_pi - static_cast<double>(std::atan(ax / ay));
        // g is the first-quadrant angle, moved by the signs of x and y. For (-1, -1) it goes from
        // 45 to 135 and then to -135 degrees.
        if (x < 0.0f) g = pi - g;
    }
    if (y < 0.0f) g = -g;
    angle = static_cast<float>(g);
    if (in_degrees) angle = widen_to_degrees(angle);
}

void Atan2_Safe_dp(double y, double x, double& angle, bool in_degrees) {
    // Widened from the float constant, so both precisions use exactly the same cutoff.
    const double threshold = static_cast<double>(safe_threshold);
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (ax < threshold && ay < threshold) {
        angle = 0.0;
        return;
    }
    double g;
    if (ax < threshold) {
        g = half_pi;
    } else {
        g = ax > ay ? std::atan(ay / ax) : half_pi - std::atan(ax / ay);
        if (x < 0.0) g = pi - g;
    }
    if (y < 0.0) g = -g;
    if (in_degrees) g *= Degrees_Per_Radian;
    angle = g;
}

}  // namespace odx
