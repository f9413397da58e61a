/*
 * Computes the value of a peak at one point for each supported profile code, together with the
 * slopes that the derivative code needs. Profile_Function_Value selects the shape and works on a
 * Profile_State that the caller has filled; it returns the value and leaves slopes in the same
 * state, as Log_Slope or, for the axial shapes, as separate derivatives. Widths and mixing can be
 * prepared with the TCH routines, and a Pearson VII peak needs Pearson_VII_Value first, because
 * its constants are read back from the state. Apart from the last refused Pearson exponent,
 * nothing is kept between calls.
 */
#include "profiles/peak_shapes.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "math/profiles/axial_divergence.h"
#include "math/profiles/tof_peak_shapes.h"

namespace korvane {

// Ratio Gamma(m) / Gamma(m - 0.5) at m = 0.60, 0.62 and so on up to 1.62. Pearson_VII_Value
// interpolates here and reaches larger m by recurrence.
const std::array<float, 52> Gamma_Ratio{
    0.156535f, 0.183771f, 0.209926f, 0.235089f, 0.259339f, 0.282749f, 0.305380f, 0.327289f, 0.348527f,
    0.369141f, 0.389170f, 0.408654f, 0.427625f, 0.446115f, 0.464153f, 0.481764f, 0.498972f, 0.515799f,
    0.532265f, 0.548390f, 0.564190f, 0.579680f, 0.594877f, 0.609794f, 0.624443f, 0.638837f, 0.652986f,
    0.666902f, 0.680594f, 0.694071f, 0.707342f, 0.720415f, 0.733297f, 0.745996f, 0.758519f, 0.770871f,
    0.783059f, 0.795089f, 0.806966f, 0.818696f, 0.830282f, 0.841731f, 0.853045f, 0.864230f, 0.875290f,
    0.886227f, 0.897046f, 0.907750f, 0.918344f, 0.928828f, 0.939207f, 0.949484f};

// Derivative of the ratio with respect to m, on the same grid; both tables must keep the same
// spacing and length.
const std::array<float, 52> Gamma_Ratio_Slope{
    1.390576f, 1.334036f, 1.282282f, 1.234747f, 1.190975f, 1.150537f, 1.113079f, 1.078304f, 1.045950f,
    1.015831f, 0.987556f, 0.961144f, 0.936314f, 0.913013f, 0.891052f, 0.870228f, 0.850726f, 0.832193f,
    0.814684f, 0.798032f, 0.782274f, 0.767112f, 0.752807f, 0.739098f, 0.726022f, 0.713542f, 0.701621f,
    0.690110f, 0.679232f, 0.668690f, 0.658669f, 0.648871f, 0.639521f, 0.630580f, 0.621825f, 0.613555f,
    0.605434f, 0.597760f, 0.590086f, 0.582896f, 0.575967f, 0.569075f, 0.562482f, 0.555962f, 0.549890f,
    0.543743f, 0.538044f, 0.532381f, 0.526905f, 0.521578f, 0.516400f, 0.511296f};

// Ratios start at 0 and slopes at 56, with four zeros behind each block. Pearson_VII_Value repeats
// the offset 56, so the two places must change together.
const std::array<float, 112> PVII_Gamma_Tables = [] {
    std::array<float, 112> t{};
    for (std::size_t i = 0; i < Gamma_Ratio.size(); ++i) {
        t[i] = Gamma_Ratio[i];
        t[56 + i] = Gamma_Ratio_Slope[i];
    }
    return t;
}();

namespace {
// The Lorentzian switch of a time-of-flight reflection from its mixing (Tof_P4): the
// cycle gives a reflection without a Lorentzian part eta 0, and with eta 0 both shapes
// have the same value.
bool tof_lorentzian(const Profile_State& st) { return st.Tof_P4 != 0.0f; }

constexpr float cg = 2.7725887f;   // 4 ln 2
constexpr float ag = 0.93943727f;  // 2 sqrt(ln 2/pi)
constexpr float al = 0.63661975f;  // 2/pi
constexpr float sg = 2.128934f;    // sqrt(pi/ln 2)
constexpr float dl = 1.0126586f;   // pi - sqrt(pi/ln 2)

// exp(-4 ln2 t), the library's exponential down to its subnormal tail.
inline float gauss_tail(float t) { return std::exp(-cg * t); }

// Numerical profile at z for position pos; slope dP/dz through `slope`.
float numerical_value(const Numerical_Profile_Type& np, float z, float pos, float& slope) {
    slope = 0.0f;
    if (np.N_Z < 2 || np.N_Pos < 1) return 0.0f;  // no interval: the reads below would pass the table
    // The range is half open: z equal to the last grid value already gives 0, which guarantees an
    // interval with a right neighbour below.
    if (z < np.Z[0] || z >= np.Z[np.N_Z - 1]) return 0.0f;
    int k = 0;  // 0-based interval with Z[k] <= z < Z[k+1]
    while (k + 2 < np.N_Z && np.Z[k + 1] <= z) ++k;
    // The z index runs fastest in the table, one column of N_Z values per position.
    auto p = [&](int kk, int jj) { return np.P[kk + jj * np.N_Z]; };
    float p1 = p(k, 0), p2 = p(k + 1, 0);
    if (np.N_Pos > 1) {
        int j = 0;
        while (j + 2 < np.N_Pos && np.Pos[j + 1] < pos) ++j;
        // Above the last position the outermost column holds.
        float f = (pos - np.Pos[j]) / (np.Pos[j + 1] - np.Pos[j]);
        if (pos > np.Pos[np.N_Pos - 1]) { j = np.N_Pos - 2; f = 1.0f; }
        p1 = (1.0f - f) * p(k, j) + f * p(k, j + 1);
        p2 = (1.0f - f) * p(k + 1, j) + f * p(k + 1, j + 1);
    }
    slope = (p2 - p1) / (np.Z[k + 1] - np.Z[k]);
    return p1 + (z - np.Z[k]) * slope;
}
}  // namespace

// Unit area once the caller divides by the width H, with t = (Delta/H)^2. At t = 0.25, half a
// width from the centre, both components are at half their height, so H is the full width for any
// eta.
float PV_Normalised(float eta, float t) {
    return (1.0f - eta) * ag * gauss_tail(t) + eta * al / (1.0f + 4.0f * t);
}
// Minus the derivative with respect to t, so it is positive on a falling flank; callers that need
// dPV/dt must change the sign.
float PV_Normalised_Slope(float eta, float t) {
    const float d = 1.0f + 4.0f * t;
    return 2.546479f * eta / (d * d) + (1.0f - eta) * 2.6046731f * gauss_tail(t);
}
float PV_Normalised_Eta_Slope(float t) { return al / (1.0f + 4.0f * t) - ag * gauss_tail(t); }
float PV_Unnormalised(float eta, float t) { return (1.0f - eta) * gauss_tail(t) + eta / (1.0f + 4.0f * t); }
float PV_Unnormalised_Eta_Slope(float t) { return 1.0f / (1.0f + 4.0f * t) - gauss_tail(t); }

// Both functions are odd in z, so they add on one side of the peak what they remove on the other.
void Asymmetry_Functions(float z, float& Fa, float& Fb) {
    Fa = 2.0f * z * std::exp(-z * z);
    Fb = Fa * (4.0f * z * z - 3.0f);
}

void Asymmetry_Slopes(float z, float& dFa, float& dFb) {
    const float e = std::exp(-z * z);
    const float Fa = 2.0f * z * e;
    dFa = 2.0f * e * (1.0f - 2.0f * z * z);
    dFb = dFa * (4.0f * z * z - 3.0f) + 8.0f * z * Fa;
}

// Same formulas as the two routines above with a single exponential; a change to one must be made
// in all three, or values and slopes no longer agree.
void Asymmetry_Functions_Slopes(float z, float& Fa, float& Fb, float& dFa, float& dFb) {
    const float e = std::exp(-z * z);
    Fa = 2.0f * z * e;
    Fb = Fa * (4.0f * z * z - 3.0f);
    dFa = 2.0f * e * (1.0f - 2.0f * z * z);
    dFb = dFa * (4.0f * z * z - 3.0f) + 8.0f * z * Fa;
}

// The modes build on each other: mode 0 sets H and q, while modes 1 and 2 read them from the
// caller. Other modes do nothing.
void TCH_PV_Terms(int mode, float HG, float HL, float& H, float& q, float* eta, float* dH_dHG, float* dH_dHL,
                  float* deta_dq) {
    switch (mode) {
        case 0: {
            const float g2 = HG * HG, l2 = HL * HL;
            const float poly = g2 * g2 * HG + 2.69269f * g2 * g2 * HL + 2.42843f * g2 * HG * l2 +
                               4.47163f * g2 * l2 * HL + 0.07842f * HG * l2 * l2 + l2 * l2 * HL;
            // The absolute value keeps the fifth root real if a negative width makes the sum
            // negative. The widths must not both be 0, since q divides by H.
            H = std::pow(std::fabs(poly), 0.2f);
            q = HL / H;
            if (eta) {
                // HL = 0 gives q = 0 and eta at its floor of 1e-6; HG = 0 gives q = 1 and eta = 1.
                float e = (1.36603f - (0.47719f - 0.11116f * q) * q) * q;
                *eta = e < 1.0e-6f ? 1.0e-6f : e;
            }
            break;
        }
        case 1:
            if (dH_dHG && dH_dHL) {
                // H is the fifth root of the polynomial, so its derivative is the polynomial's
                // derivative times 1 / (5 H^4).
                const float c = 0.2f / (H * H * H * H);
                const float g2 = HG * HG, l2 = HL * HL;
                *dH_dHG = c * (5.0f * g2 * g2 + 10.77076f * g2 * HG * HL + 7.2852902f * g2 * l2 +
                               8.94326f * HG * l2 * HL + 0.07842f * l2 * l2);
                *dH_dHL = c * (2.69269f * g2 * g2 + 4.85686f * g2 * HG * HL + 13.41489f * g2 * l2 +
                               0.31368f * HG * l2 * HL + 5.0f * l2 * l2);
            }
            break;
        case 2:
            // The floor on eta is not reflected here: at q = 0 the slope is still 1.36603, so eta
            // keeps its sensitivity to HL.
            if (deta_dq) *deta_dq = 1.36603f - (0.95438f - 0.33348f * q) * q;
            break;
        default:
            break;
    }
}

void TCH_PV_Parameters(float HG, float HL, float& H, float& eta) {
    float q = 0.0f;
    TCH_PV_Terms(0, HG, HL, H, q, &eta);
}

// H must be the width that TCH_PV_Parameters gave for the same HG and HL. The eta slopes follow
// from q = HL/H, where HL acts both directly and through H.
void TCH_PV_Derivatives(float HG, float HL, float H, float& dH_dHG, float& dH_dHL, float& deta_dHG,
                        float& deta_dHL) {
    float q = HL / H, h = 0.0f;
    TCH_PV_Terms(1, HG, HL, H, q, nullptr, &dH_dHG, &dH_dHL);
    TCH_PV_Terms(2, HG, HL, H, q, nullptr, nullptr, nullptr, &h);
    deta_dHG = -h * q * dH_dHG / H;
    deta_dHL = (1.0f - q * dH_dHL) * h / H;
}

void Voigt_Breadths_From_PV(float H, float eta, float& HG, float& HL) {
    const float phi = 2.0f * (eta / 3.1415927f + (1.0f - eta) / 2.1289341f);
    const float beta = H / phi;
    if (phi < al) {
        HG = 2.0f * beta / 2.1289341f;
        HL = 0.0f;
        return;
    }
    // The phi test above keeps the square root real. For eta = 0, phi is 0.9394 and the fits
    // return HG of about 1.003 H and HL of about 0.002 H, so a pure Gaussian is recovered only
    // approximately.
    HG = 2.0f * beta * (0.642f + 1.4187f * std::sqrt(phi - al) - 2.2043f * phi + 1.8706f * phi * phi) / 2.1289341f;
    HL = al * beta * (2.0207f - 0.4803f * phi - 1.7756f * phi * phi);
}

namespace {
// NaN stands for no refusal. Atomic, so that peaks evaluated on several threads can store here; a
// later refusal overwrites an earlier one.
std::atomic<float> refused_pearson_m{std::numeric_limits<float>::quiet_NaN()};
}  // namespace

float Refused_Pearson_M() { return refused_pearson_m.load(); }
void Clear_Refused_Pearson_M() { refused_pearson_m.store(std::numeric_limits<float>::quiet_NaN()); }

// On false, st.PVII keeps its previous contents, so the caller must not evaluate the shape. With m
// = 1 the ratio is 0.56419, Root is 1, Norm 0.63662 and K 4, which is exactly the Lorentzian.
bool Pearson_VII_Value(Profile_State& st) {
    const float m = st.Shape_Value;
    if (!(m >= 0.6f)) {  // also a NaN m: its integer part below would be undefined
        refused_pearson_m.store(m);
        return false;
    }
    // Splits m into n whole steps and a rest f between 0.6 and 1.6, the range of the table. For m
    // = 2.5, n is 1 and f is 1.5; the table gives 0.8862 and one recurrence step multiplies by 1.5
    // / 1.0 to 1.3293.
    const int n = static_cast<int>(m - 0.6f);
    const float f = m - static_cast<float>(n);
    int i = static_cast<int>((f - 0.6f) / 0.02f + 1.0001f);
    // Rounding at f = 0.6 or 1.6 must not reach before the first value or interpolate with
    // the zeros behind the 52 values: the first and last intervals serve there.
    if (i < 1) i = 1;
    if (i > 51) i = 51;
    const float u = (f - 0.58f - 0.02f * static_cast<float>(i)) / 0.02f;
    const float* const TR = PVII_Gamma_Tables.data();
    const float* const TD = TR + 56;
    float R = TR[i - 1] + (TR[i] - TR[i - 1]) * u;
    float Rp = TD[i - 1] + (TD[i] - TD[i - 1]) * u;
    for (int k = 0; k < n; ++k) {
        const float a = f + static_cast<float>(k);
        const float am = a - 0.5f;
        // The slope must be stepped before the ratio, because the product rule needs R from before
        // this step.
        Rp = Rp * a / am - 0.5f * R / (am * am);
        R = R * a / am;
    }
    const float v = std::exp2(1.0f / m);
    const float w2 = v - 1.0f;
    const float w = std::sqrt(w2);
    auto& c = st.PVII;
    c.Norm = 2.0f * R * w / 1.7724538f;
    c.Root = w;
    c.Log_Term = 0.6931472f * v / (2.0f * w2);
    // Equals -m dK/dm; the sign and the factor m are left to the code that uses it.
    c.K_Slope = 2.7725887f * v / m;
    c.MK = 4.0f * m * w2;
    c.Dln_Norm = Rp / R - c.Log_Term / (m * m);
    c.K = 4.0f * w2;
    return true;
}

// Derivatives of the three-peak sum before its division by H: mode 1 for eta, 2 for the low
// weight, 3 for the high weight, 4 for the satellite distance. Modes 2 and 3 subtract the central
// peak because its weight is 1 - A - w. Other modes leave value unchanged.
void Satellite_PV_Derivative(const Profile_State& st, int mode, float& value) {
    const float eta = st.Shape_Value, H = st.Fwhm, A = st.Weight_Low, w = st.Weight_High, D = st.Satellite_Shift;
    const float cp = (st.Delta + D) / H, cm = (st.Delta - D) / H, t0 = (st.Delta / H) * (st.Delta / H);
    switch (mode) {
        case 1:
            value = A * PV_Normalised_Eta_Slope(cp * cp) + (1.0f - A - w) * PV_Normalised_Eta_Slope(t0) +
                    w * PV_Normalised_Eta_Slope(cm * cm);
            break;
        case 2: value = PV_Normalised(eta, cp * cp) - PV_Normalised(eta, t0); break;
        case 3: value = PV_Normalised(eta, cm * cm) - PV_Normalised(eta, t0); break;
        case 4:
            value = 2.0f * (-A * cp * PV_Normalised_Slope(eta, cp * cp) + w * cm * PV_Normalised_Slope(eta, cm * cm)) / H;
            break;
        default: break;
    }
}

float Profile_Function_Value(Profile_State& st, int npr, float t, float pos) {
    // Cleared first, so that shapes without this slope do not hand on that of an earlier peak. For
    // the plain shapes it is minus the derivative of ln(profile) with respect to t.
    st.Log_Slope = 0.0f;
    const float eta = st.Shape_Value, eta_r = st.Shape_Value_Right, H = st.Fwhm;
    switch (npr) {
        case Npr_Gaussian:
            st.Log_Slope = cg;
            return ag * gauss_tail(t) / H;
        case Npr_Lorentzian: {
            const float d = 1.0f + 4.0f * t;
            st.Log_Slope = 4.0f / d;
            return al / d / H;
        }
        case Npr_Mod_Lorentzian: {
            const float d = 1.0f + 1.6568543f * t;
            st.Log_Slope = 3.3137085f / d;
            return 0.81944966f / (d * d) / H;
        }
        case Npr_Int_Lorentzian: {
            const float d = 1.0f + 2.3496041f * t;
            st.Log_Slope = 3.5244062f / d;
            return 0.76642096f * std::pow(d, -1.5f) / H;
        }
        case Npr_Satellite_PV: {
            const float D = st.Satellite_Shift, A = st.Weight_Low, w = st.Weight_High;
            const float b1 = ((st.Delta + D) / H) * ((st.Delta + D) / H);
            const float b2 = ((st.Delta - D) / H) * ((st.Delta - D) / H);
            const float v = A * PV_Normalised(eta, b1) + (1.0f - A - w) * PV_Normalised(eta, t) + w * PV_Normalised(eta, b2);
            // Where the sum underflows to 0 (eta 0 and the three Gaussians beyond single
            // precision, or components cancelling) the slope ratio would be 0/0 or S/0: a
            // NaN or infinity in the width and position derivatives and the normal
            // equations. The slope is left 0 there.
            if (v != 0.0f)
                st.Log_Slope = (A * PV_Normalised_Slope(eta, b1) + (1.0f - A - w) * PV_Normalised_Slope(eta, t) +
                                w * PV_Normalised_Slope(eta, b2)) / v;
            return v / H;
        }
        case Npr_Pseudo_Voigt: {
            const float pv = PV_Normalised(eta, t);
            // PV underflows to 0 for eta 0 beyond the single-precision Gaussian (and may
            // vanish for a negative eta): S/PV would be 0/0 or S/0, a NaN or infinity in
            // the width and position derivatives and the normal equations. Slope left 0.
            if (pv != 0.0f) st.Log_Slope = PV_Normalised_Slope(eta, t) / pv;
            return pv / H;
        }
        case Npr_Pearson_VII: {
            const float m = eta;
            const float K = 4.0f * (std::exp2(1.0f / m) - 1.0f);
            const float d = 1.0f + K * t;
            // Norm and MK must come from Pearson_VII_Value for this same m, since only K is formed
            // again here.
            st.Log_Slope = st.PVII.MK / d;
            return st.PVII.Norm * std::pow(d, -m) / H;
        }
        case Npr_TCH:
        case Npr_Axial_PV: {
            const odx::Axial_Cache_Type* s = st.Axial;
            // The cached axial set-up is used only if it was built for the same axial terms, peak
            // position and switches; otherwise the routines work from the state's own values.
            if (s && !odx::Axial_Set_Up_Matches(*s, st.SL_Eff, st.DL_Eff, st.Peak_Pos, st.Asym_On, st.Axial_Alt))
                s = nullptr;
            // Without derivatives the slope fields of st are not written, so they must not be read
            // after such a call.
            if (!st.Want_Derivs)
                return s ? odx::Axial_Divergence_Profile_Value(*s, eta, H, st.X_Point)
                         : odx::Axial_Divergence_Profile_Value(eta, H, st.SL_Eff, st.DL_Eff, st.X_Point, st.Peak_Pos,
                                                               st.Asym_On, st.Axial_Alt);
            float value = 0.0f;
            if (s)
                odx::Axial_Divergence_Profile_Derivs(*s, eta, H, st.X_Point, st.dPos, st.dFwhm, st.dEta, st.dSL, st.dDL,
                                                     value);
            else
                odx::Axial_Divergence_Profile_Derivs(eta, H, st.SL_Eff, st.DL_Eff, st.X_Point, st.Peak_Pos, st.dPos,
                                                     st.dFwhm, st.dEta, st.dSL, st.dDL, value, st.Asym_On, st.Axial_Alt);
            return value;
        }
        case Npr_Numerical: {
            if (!st.Numerical) return 0.0f;  // no shape file read: no table to interpolate
            const float z = st.Delta / H;
            float slope = 0.0f;
            const float P = numerical_value(*st.Numerical, z, pos, slope);
            // Turns dP/dz into the slope in t = z^2, which divides by z and P; near the centre or
            // where P almost vanishes the slope stays 0.
            if (std::fabs(z) > 1.0e-5f && P > 1.0e-5f) st.Log_Slope = -slope / (2.0f * z * P);
            return P / H;
        }
        case Npr_TOF_BtB:
        case Npr_TOF_BtB_Alt: {
            float value = 0.0f;
            odx::TOF_BackToBack_PseudoVoigt(st.Delta, st.Tof_P1, st.Tof_P2, st.Tof_P3, st.Tof_P4,
                                            tof_lorentzian(st), value);
            return value;
        }
        case Npr_Split_PV: {
            const float eta_s = st.Delta <= 0.0f ? eta : eta_r;
            // Sum of the areas of the two half peaks. Dividing both sides by it gives unit area
            // and keeps the curve continuous at Delta = 0, where v is 1 for either eta. With both
            // eta 0 and equal widths it is 1.0645 H, matching the Gaussian.
            const float Sn = 0.25f * ((dl * eta + sg) * st.Fwhm + (dl * eta_r + sg) * st.Fwhm_Right);
            const float L = 1.0f / (1.0f + 4.0f * t);
            const float G = gauss_tail(t);
            const float v = eta_s * L + (1.0f - eta_s) * G;
            if (std::fabs(v) > 1.0e-6f) st.Log_Slope = (4.0f * eta_s * L * L + cg * (1.0f - eta_s) * G) / v;
            return v / Sn;
        }
        case Npr_TOF_Moderator: {
            float value = 0.0f;
            odx::TOF_Moderator_Profile(st.Delta, st.Tof_P6, st.Tof_P1, st.Tof_P2, st.Tof_P3, st.Tof_P4, st.Tof_P5,
                                       st.Bank_Angle_Term, tof_lorentzian(st), value);
            return value;
        }
        default:
            // The flag is only raised here and never cleared, so the caller must reset it before
            // reusing the state.
            st.Illegal_Code = true;
            return 0.0f;
    }
}

}  // namespace korvane
