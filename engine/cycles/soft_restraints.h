#pragma once
// Distance, angle and magnetic-moment restraints of the phases, added to the normal
// equations as observations of weight chi2 / sigma^2 with their misfit sums.
#include <array>
#include <vector>

#include "state/phase_records.h"

namespace korvane {

using Vec3f = std::array<float, 3>;

// Results of one kind of restraint of one phase in the last call.
struct Restraint_Summary {
    int N = 0;               // restraints applied
    float Mean_WSq = 0.0f;   // S / N, S = sum of w r^2
    float RMS = 0.0f;        // sqrt(sum of r^2 / N)
};
struct Phase_Restraint_Results {
    Restraint_Summary Distances, Angles, Moments;
    std::vector<float> Distance_Calc;  // per distance restraint, Angstrom
    std::vector<float> Angle_Calc;     // per angle restraint, degrees
};
inline std::array<Phase_Restraint_Results, NPHT> Soft_Restraint_Results{};

// Rotation R_k (k = 1..36) of the restraint symmetry codes: the 24 of m-3m, then the 12
// of 6/mmm; code n stands for sign(n) R_|n|. False for a code outside +-1..36.
bool Restraint_Rotation(int code, std::array<std::array<int, 3>, 3>& s);

// Distance of restraint i (1-based) of the phase between x1 and the image of x2;
// g1 = G u and g2 = -S^T G u (d times the derivatives by x1 and x2).
float Restraint_Distance(const Vec3f& x1, const Vec3f& x2, int phase, int i, Vec3f& g1, Vec3f& g2);

// Angle (degrees) at the vertex x2 of restraint i of the phase and its derivatives by
// the three positions (degrees per unit of fractional coordinate).
float Restraint_Angle(const Vec3f& x1, const Vec3f& x2, const Vec3f& x3, int phase, int i, Vec3f& d1, Vec3f& d2,
                      Vec3f& d3);

// sqrt(max(0, v^T M v) s) from the upper triangle of a 6 x 6 matrix.
float Sqrt_Quadratic_Form6(const std::array<std::array<float, 6>, 6>& m, const std::array<float, 6>& v, float s);

// All restraints of all phases with the cycle's Chi2.
void Apply_Soft_Restraints(const float& chi2);

}  // namespace korvane
