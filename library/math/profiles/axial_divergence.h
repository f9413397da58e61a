#pragma once
// Axial-divergence asymmetry of constant-wavelength powder peaks: a pseudo-Voigt
// convoluted with the closed-form weight function of the axial divergence
// (parameters S_L = source width / detector distance, D_L = detector width /
// detector distance), the convolution evaluated by Gauss-Legendre quadrature whose
// order grows with the asymmetry range. Angles are in degrees 2-theta unless said
// otherwise; all quantities are single precision.
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace odx {

// Gauss-Legendre orders and, for each, the table position before its first node.
inline constexpr std::array<int, 14> Quadrature_Sizes{6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int, 14> Quadrature_Offsets{0, 3, 8, 18, 38, 68, 108, 158, 233, 333, 483, 683, 983, 1383};

// Positive abscissas (ascending) and weights of each rule; entry 0 is 0. A rule is
// filled when a peak first needs it; Init_Profile_Quadrature_Tables fills them all.
inline std::array<float, 1884> Quadrature_Abscissas{};
inline std::array<float, 1884> Quadrature_Weights{};
inline bool Quadrature_Tables_Ready = false;

// Set-up of the weight function of one peak: made once per reflection and read by every
// point of its peak, or held as the last peak's set-up of the thread (Axial_Cache).
struct Axial_Cache_Type {
    bool valid = false;       // nothing set up yet
    bool plain = false;       // no asymmetry: the peak is the plain pseudo-Voigt
    float two_theta0 = 0.0f;  // key: peak position, S_L, D_L and the pair rule
    float S_L = 0.0f;
    float D_L = 0.0f;
    bool halves = false;
    float node_two_theta0 = 0.0f;  // the peak position the nodes were placed for
    float J = 0.0f, K = 0.0f, E = 0.0f;  // effective pair and its sum
    float cos_two_theta0 = 0.0f;
    float two_phi_infl = 0.0f;  // inflection angle (degrees)
    float cos_infl = 0.0f;      // cosine of the angle found for the inflection
    float two_phi_min = 0.0f;   // lower end of the weight function (degrees)
    int order = 0;              // quadrature order n
    int half_order = 0;         // n/2
    int offset_less_half = 0;   // table offset less n/2
    float L = 0.0f;             // normalisation and its derivatives in J and K
    float LJ = 0.0f;
    float LK = 0.0f;
    // Per node of the rule, in summation order: the angle 2phi, w*W, w*dW/dJ and
    // w*dW/dK; and their sums. They depend on the set-up only, not on the point.
    std::vector<float> node_two_phi, node_ww, node_dwdj, node_dwdk;
    float sum_ww = 0.0f, sum_dwdj = 0.0f, sum_dwdk = 0.0f;
    // The width the peak is evaluated at, when given (Axial_Set_Width; NaN none), with
    // the point-independent terms of the node sums at that width: the largest distance
    // within the Gaussian's six-width cut and the Gaussian normalisation.
    float width = std::numeric_limits<float>::quiet_NaN();
    float width_reach = 0.0f;
    float width_gnorm = 0.0f;
};
inline thread_local Axial_Cache_Type Axial_Cache;

// Fills the node and weight tables; sets Quadrature_Tables_Ready.
void Init_Profile_Quadrature_Tables();

// Profile values at the points x (only the first min(x.size(), y.size()) are done).
void Axial_Divergence_Profile(std::span<const float> x, std::span<float> y, float two_theta0, float eta,
                              float H, float S_L, float D_L);

// Profile at one point with its derivatives with respect to the peak position, the
// width, eta, S_L and D_L. pair_mode (or D_L < 1e-6) takes (S_L -+ D_L)/2 as the pair.
void Axial_Divergence_Profile_Derivs(float eta, float H, float S_L, float D_L, float two_theta, float two_theta0,
                                     float& d_two_theta0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                                     float& value, bool use_asymmetry, bool pair_mode);
// The value alone of Axial_Divergence_Profile_Derivs (the same bits), without the
// derivative sums.
float Axial_Divergence_Profile_Value(float eta, float H, float S_L, float D_L, float two_theta, float two_theta0,
                                     bool use_asymmetry, bool pair_mode);

// Set-up of one peak for the two operations below, with the arguments of
// Axial_Divergence_Profile_Derivs; Axial_Set_Up_Matches tells whether s was made for them.
void Axial_Divergence_Set_Up(Axial_Cache_Type& s, float S_L, float D_L, float two_theta0, bool use_asymmetry,
                             bool pair_mode);
// Whether no key value of s differs from the given one by more than 1e-6.
inline bool Axial_Key_Within(const Axial_Cache_Type& s, float two_theta0, float S_L, float D_L) {
    return std::fabs(s.two_theta0 - two_theta0) <= 1.0e-6f && std::fabs(s.S_L - S_L) <= 1.0e-6f &&
           std::fabs(s.D_L - D_L) <= 1.0e-6f;
}
inline bool Axial_Set_Up_Matches(const Axial_Cache_Type& s, float S_L, float D_L, float two_theta0,
                                 bool use_asymmetry, bool pair_mode) {
    const bool halves = pair_mode || D_L < 1.0e-6f;
    const bool plain = !use_asymmetry || (std::fabs(S_L) + std::fabs(D_L) < 1.0e-5f);
    if (!s.valid || s.plain != plain || s.halves != halves) return false;
    if (plain) return s.two_theta0 == two_theta0 && s.S_L == S_L && s.D_L == D_L;
    return Axial_Key_Within(s, two_theta0, S_L, D_L) && s.node_two_theta0 == two_theta0;
}
// Gives the set-up the width H its peak is evaluated at (the values at other widths
// are those without it).
void Axial_Set_Width(Axial_Cache_Type& s, float H);
// As the two operations above, from the peak's set-up s (the same bits).
void Axial_Divergence_Profile_Derivs(const Axial_Cache_Type& s, float eta, float H, float two_theta,
                                     float& d_two_theta0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                                     float& value);
float Axial_Divergence_Profile_Value(const Axial_Cache_Type& s, float eta, float H, float two_theta);
// The value above at every point x[i] into y[i] (the first min(x.size(), y.size())), the
// same bits, eight points at a time where the node sums take eight at a time.
void Axial_Divergence_Profile_Values(const Axial_Cache_Type& s, float eta, float H, std::span<const float> x,
                                     std::span<float> y);

// Derivative columns of Axial_Divergence_Points_Derivs (the value is always formed).
inline constexpr unsigned Axial_Column_Position = 1u;  // d/d two_theta0
inline constexpr unsigned Axial_Column_Width = 2u;     // d/dH
inline constexpr unsigned Axial_Column_Eta = 4u;       // d/d eta
inline constexpr unsigned Axial_Column_Pair = 8u;      // d/dS_L and d/dD_L
inline constexpr unsigned Axial_Columns_All = 15u;
// Values and derivatives of one peak at up to eight points, point k at [k].
struct Axial_Point_Derivs {
    alignas(32) float d_two_theta0[8];
    alignas(32) float d_H[8];
    alignas(32) float d_eta[8];
    alignas(32) float d_S_L[8];
    alignas(32) float d_D_L[8];
    alignas(32) float value[8];
};
// Axial_Divergence_Profile_Derivs(s, eta, H, x[k], ...) at each of the first (at most
// eight) points x, the points side by side: the same bits in every column asked for;
// the derivatives not asked for are 0.
void Axial_Divergence_Points_Derivs(const Axial_Cache_Type& s, float eta, float H, std::span<const float> x,
                                    unsigned columns, Axial_Point_Derivs& out);

// Whether the node sums take eight nodes at a time on this machine; their exponential is
// then an evaluation of their own, found at first use to give the bits of std::exp.
bool Node_Sums_Eight_Wide();
// y = exp(x) for x in [-103, 88] as the node sums form it (std::exp when not eight wide).
void Node_Sum_Exp(std::span<const float> x, std::span<float> y);

// Unit-area peak components of FWHM H and their derivatives.
void Gauss_Peak_Derivs(float x, float x0, float H, float& d_x0, float& d_H, float& value);
void Lorentz_Peak_Derivs(float x, float x0, float H, float& d_x0, float& d_H, float& value);
void PseudoVoigt_Peak_Derivs(float x, float x0, float eta, float H, float& d_x0, float& d_H, float& d_eta,
                             float& value);

// Antiderivative in a of 1/(cos a h(a)), h(a) = sqrt(cos^2 a/cos^2 b - 1); radians.
float Axial_Weight_Integral(float a, float b);
// Half an antiderivative of sec x.
float Secant_Half_Integral(float x);

}  // namespace odx
