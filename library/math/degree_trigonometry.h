#pragma once
// Trigonometric functions and their inverses in degrees. The single-precision arc
// functions evaluate in single precision and scale in double; the single-precision
// direct functions convert and evaluate in double and round the result.

namespace odx {

inline constexpr double Degrees_Per_Radian = 57.29577951308232;
inline constexpr double Radians_Per_Degree = 0.017453292519943295;

float Acos_Deg_sp(float x);
double Acos_Deg_dp(double x);
float Asin_Deg_sp(float x);
double Asin_Deg_dp(double x);
float Atan_Deg_sp(float x);
double Atan_Deg_dp(double x);
float Atan2_Deg_sp(float y, float x);
double Atan2_Deg_dp(double y, double x);
float Cos_Deg_sp(float a);
double Cos_Deg_dp(double a);
float Sin_Deg_sp(float a);
double Sin_Deg_dp(double a);
float Tan_Deg_sp(float a);
double Tan_Deg_dp(double a);

// Angle of the point (x, y) from the positive x axis, guarded near the origin;
// radians, or degrees when in_degrees is set.
void Atan2_Safe_sp(float y, float x, float& angle, bool in_degrees = false);
void Atan2_Safe_dp(double y, double x, double& angle, bool in_degrees = false);

// Generic names.
inline float Acos_Deg(float x) { return Acos_Deg_sp(x); }
inline double Acos_Deg(double x) { return Acos_Deg_dp(x); }
inline float Asin_Deg(float x) { return Asin_Deg_sp(x); }
inline double Asin_Deg(double x) { return Asin_Deg_dp(x); }
inline float Atan_Deg(float x) { return Atan_Deg_sp(x); }
inline double Atan_Deg(double x) { return Atan_Deg_dp(x); }
inline float Atan2_Deg(float y, float x) { return Atan2_Deg_sp(y, x); }
inline double Atan2_Deg(double y, double x) { return Atan2_Deg_dp(y, x); }
inline float Cos_Deg(float a) { return Cos_Deg_sp(a); }
inline double Cos_Deg(double a) { return Cos_Deg_dp(a); }
inline float Sin_Deg(float a) { return Sin_Deg_sp(a); }
inline double Sin_Deg(double a) { return Sin_Deg_dp(a); }
inline float Tan_Deg(float a) { return Tan_Deg_sp(a); }
inline double Tan_Deg(double a) { return Tan_Deg_dp(a); }
inline void Atan2_Safe(float y, float x, float& angle, bool in_degrees = false) { Atan2_Safe_sp(y, x, angle, in_degrees); }
inline void Atan2_Safe(double y, double x, double& angle, bool in_degrees = false) { Atan2_Safe_dp(y, x, angle, in_degrees); }

}  // namespace odx
