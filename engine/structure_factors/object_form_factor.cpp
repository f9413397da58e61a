#include "structure_factors/object_form_factor.h"

#include <cmath>

namespace korvane {

void Sphere_Shape(double x, double& value, double& derivative) {
    if (std::abs(x) < 0.2) {   // series: the closed form cancels
        const double x2 = x * x;
        value = 1.0 - x2 / 10.0 + x2 * x2 / 280.0 - x2 * x2 * x2 / 15120.0;
        derivative = x * (-1.0 / 5.0 + x2 / 70.0 - x2 * x2 / 2520.0);
        return;
    }
    const double s = std::sin(x), c = std::cos(x);
    value = 3.0 * (s - x * c) / (x * x * x);
    derivative = 3.0 * s / (x * x) - 3.0 * value / x;
}

void Sphere_Profile_2(double x, double& value, double& derivative) {
    if (std::abs(x) < 0.5) {
        const double x2 = x * x;
        value = 1.0 - x2 / 21.0 + x2 * x2 / 1008.0 - x2 * x2 * x2 / 83160.0;
        derivative = x * (-2.0 / 21.0 + x2 / 252.0 - x2 * x2 / 13860.0);
        return;
    }
    const double s = std::sin(x), c = std::cos(x);
    const double n = x * c - 3.0 * s + 2.0 * x;
    const double dn = 2.0 - 2.0 * c - x * s;
    const double x5 = x * x * x * x * x;
    value = 60.0 * n / x5;
    derivative = 60.0 * (dn / x5 - 5.0 * n / (x5 * x));
}

void Isotropic_Object_Form_Factor(int keyword, float p19, float p20, float p21, const Chemical_Species* chemical,
                                  bool electrons, float s2, Object_Form_Result& out) {
    out = Object_Form_Result{};
    const float Q = 12.566371f * std::sqrt(s2);
    const auto fx = [&]() { return chemical != nullptr ? Xray_Gaussian_Sum(*chemical, s2) + chemical->Form[8] : 0.0f; };
    switch (keyword) {
        case 1: {   // spherical shell of radius p19 holding p20 scatterers
            // A species index outside the table would read past it: the shell then holds
            // unit scatterers.
            float f = fx() + (chemical != nullptr ? chemical->Dfp : 1.0f);
            if (electrons && chemical != nullptr) f = 0.023934f * (chemical->Form[10] - f) / s2;
            const float A = f * p20;
            const float x = Q * p19;
            const float sx = x == 0.0f ? 1.0f : std::sin(x) / x;  // sin(x)/x at x = 0 would store a NaN form factor
            out.ffr = A * sx;
            out.ffi = chemical != nullptr ? chemical->Dfpp : 0.0f;
            out.dffr[0] = x == 0.0f ? 0.0f : (A / p19) * (std::cos(x) - sx);  // dividing by x = 0 would store a NaN derivative
            out.dffr[1] = f * sx;
            return;
        }
        case 8:   // refinable f' (p19) and f'' (p20)
            out.ffr = fx() + p19;
            out.ffi = p20;
            out.dffr[0] = 1.0f;
            out.dffi[1] = 1.0f;
            return;
        case 7: {   // sphere of radius p19, scale p20, profile code p21
            const int code = static_cast<int>(p21);
            if (code != 1 && code != 2) return;
            double v = 1.0, d = 0.0;
            const double x = static_cast<double>(Q) * p19;
            if (code == 1) Sphere_Shape(x, v, d);
            else Sphere_Profile_2(x, v, d);
            out.ffr = static_cast<float>(p20 * v);
            out.dffr[1] = static_cast<float>(v);
            out.dffr[0] = static_cast<float>(p20 * Q * d);
            return;
        }
        default:
            return;   // magnetic keywords and objects without a shape here: 1
    }
}

}  // namespace korvane
