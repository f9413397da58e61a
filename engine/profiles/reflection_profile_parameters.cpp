#include "profiles/reflection_profile_parameters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "math/bits_memo.h"
#include "profiles/peak_shapes.h"
#include "profiles/profile_slots.h"
#include "profiles/propagation_vector_entries.h"

namespace korvane {

namespace {
constexpr float rad_to_deg = 57.29578f;

// The angles of a reflection from its Q = 1/d^2 and the wavelength: made again only for
// another Q or wavelength (a width change leaves them), from a small table of the last
// ones of the thread, each entry found by the bits of both.
struct Reflection_Angles {
    float tn, cs, sn, two_theta, sin_2t, cos_2t, tan_2t, d;
};
const Reflection_Angles& reflection_angles(float Q, float lambda, float sin2) {
    thread_local odx::Bits_Memo<2, Reflection_Angles, 1024> table;
    const std::uint32_t qb = std::bit_cast<std::uint32_t>(Q), lb = std::bit_cast<std::uint32_t>(lambda);
    return table.Get({qb, lb}, (qb ^ (qb >> 11) ^ (lb * 0x9E3779B1u)) * 0x85EBCA6Bu >> 22, [&] {
        const float cos2 = 1.0f - sin2;
        const float tan2 = sin2 / cos2;
        Reflection_Angles a;
        a.tn = std::sqrt(tan2);
        a.cs = std::sqrt(cos2);
        a.sn = std::sqrt(sin2);
        a.two_theta = 2.0f * std::atan(a.tn);
        a.sin_2t = std::sin(a.two_theta);
        a.cos_2t = std::cos(a.two_theta);
        a.tan_2t = std::tan(a.two_theta);
        a.d = 1.0f / std::sqrt(Q);
        return a;
    });
}
// The entries of the shape parameters of profile npr (X, Y, Shape1, LorStr, the right
// side of profile 11 and the axial-divergence pair), each through add(slot, value).
template <class Add>
void shape_entries(int npr, float K, float tn, float cs, float tan2, const Reflection_Profile& out, Add add) {
    const float tt = out.Two_Theta;
    switch (npr) {
        case Npr_TCH:
            add(slot::LorStr, K * out.HSS * tn);
            add(slot::X, K);
            add(slot::Y, K / cs);
            if (out.Asym_Flag) {
                add(slot::S_L, K);
                add(slot::D_L, K);
            }
            break;
        case Npr_Satellite_PV:
            add(slot::X, K);
            add(slot::Y, K);
            add(slot::Shape1, K);
            add(slot::S_L, K);
            add(slot::D_L, K);
            add(slot::LorStr, K * out.Fwhm);
            break;
        case Npr_Pseudo_Voigt:
        case Npr_Axial_PV:
            add(slot::X, K * tt);
            add(slot::Shape1, K);
            add(slot::LorStr, K * out.Fwhm);
            if (npr == Npr_Axial_PV && out.Asym_Flag) {
                add(slot::S_L, K);
                add(slot::D_L, K);
            }
            break;
        case Npr_Pearson_VII:
            add(slot::X, 100.0f * K / tt);
            add(slot::Y, 10000.0f * K / (tt * tt));
            add(slot::Shape1, K);
            add(slot::LorStr, K * out.Fwhm);
            break;
        case Npr_Split_PV:
            // The mixing of the two sides is Shape1 + X 2theta and Etar0 + Xr 2theta: X and
            // Xr move it by 2theta each (without the X entry X could not be refined).
            add(slot::Shape1, K);
            add(slot::X, K * tt);
            add(slot::Etar0, K);
            add(slot::Xr, K * tt);
            add(slot::Ur, K * tan2);
            add(slot::Vr, K * tn);
            add(slot::Wr, K);
            add(slot::S_L, K / tan2);
            add(slot::D_L, K / tan2);
            add(slot::LorStr, K * out.Fwhm);
            break;
        default:
            add(slot::LorStr, K * out.Fwhm);
            break;
    }
}

}  // namespace

void Calc_Reflection_Profiles(const Reflection_Setup_Inputs& in, const std::array<float, 3>& H, int wavelength,
                              float strain, float size, float hkl_shift, float GGI, float CCI, float FF,
                              float corr, int npar, std::span<float> dersto, Reflection_Profile& out, int& neg_G,
                              int& neg_L) {
    const int np = std::min<int>(npar, static_cast<int>(dersto.size()));
    std::fill(dersto.begin(), dersto.begin() + std::max(np, 0), 0.0f);
    auto par = [&](int s) { return in.Par[s - 1]; };
    const Reflection_Entries entries{in, np, dersto};
    auto add = [&](int s, float v) { entries.slot(s, v); };
    auto add_glb = [&](int g, float v) { entries.global(g, v); };

    const float lambda = wavelength == 2 ? in.Lambda2 : in.Lambda1;
    const int su = (wavelength == 2 && in.Lam2_Widths) ? slot::U2 : slot::U;
    const float U = par(su), V = par(su + 1), W = par(su + 2);
    const float A = par(6), B = par(7), C = par(8), D = par(9), E = par(10), F = par(11);
    const float GauSiz = par(slot::GauSiz);
    // Individual parameters of a special reflection.
    const int sc = in.Special_Slot;
    const float dHG2 = sc > 0 ? par(sc) : 0.0f, dHL = sc > 0 ? par(sc + 1) : 0.0f, dShift = sc > 0 ? par(sc + 2) : 0.0f;
    const float dU = sc > 0 ? par(sc + 3) : 0.0f, dY = sc > 0 ? par(sc + 4) : 0.0f;
    const float Q = A * H[0] * H[0] + B * H[1] * H[1] + C * H[2] * H[2] + D * H[1] * H[2] + E * H[0] * H[2] +
                    F * H[0] * H[1];
    const float sin2 = Q * lambda * lambda / 4.0f;
    out.Valid = false;
    out.Position_Ready = false;
    out.TCH_Slopes_Ready = false;
    // Q <= 0 (H = 0, or a metric that is not positive) gives no Bragg angle: sin theta is 0 or
    // not real, and the cell entries (over sin cos), S_L/tan^2 and the widths would be
    // infinite or NaN, and so the normal equations. No peak, as beyond the wavelength.
    if (sin2 > 1.0f || Q <= 0.0f) return;
    out.Valid = true;
    const float cos2 = 1.0f - sin2;
    const float tan2 = sin2 / cos2;
    const Reflection_Angles& angles = reflection_angles(Q, lambda, sin2);
    const float tn = angles.tn, cs = angles.cs, sn = angles.sn;
    const float two_theta = angles.two_theta;
    const float sin_2t = angles.sin_2t, cos_2t = angles.cos_2t;
    out.Tan_Theta = tn;
    out.Tan_2Theta = angles.tan_2t;
    const float d = angles.d;
    out.D_Spacing = d;
    out.Two_Theta = two_theta * rad_to_deg + hkl_shift + dShift;
    out.Asym_Flag = in.AsyLim >= out.Two_Theta;
    out.FF = FF;
    out.Corr = corr;
    const int npr = in.Npr;
    const float xi = par(slot::LorStr);

    // Gaussian width (Caglioti with strain, size and instrumental terms).
    float Ueff = U + strain;
    if (npr == Npr_TCH) {
        out.HSS = std::sqrt(std::fabs(strain));
        out.Strain_Sign = strain < 0.0f ? -1.0f : 1.0f;
        Ueff = U + dU + (1.0f - xi) * (1.0f - xi) * strain;
    }
    float HG2 = (Ueff * tn + V) * tn + W + GGI + dHG2 + GauSiz / cos2;
    const float c1 = in.Cos2Theta_Shift ? cos_2t : cs;
    const float T = out.Two_Theta + in.Glb[glb::SyCos - 1] * c1 + in.Glb[glb::SySin - 1] * sin_2t;
    out.Split_Low_Angle = T <= 90.0f;
    if (npr == Npr_Split_PV && T <= 90.0f) HG2 += par(slot::S_L) / tan2;
    out.HG_Clamped = !(HG2 >= 0.0f);
    if (!out.HG_Clamped) {
        out.HG = std::sqrt(HG2);
    } else {
        neg_G = -1;
        out.HG = 1.0e-10f;
    }
    if (npr == Npr_TCH) {
        const float Xe = par(slot::X) + xi * out.HSS;
        const float Ye = par(slot::Y) + dY + size;
        float HL = dHL + CCI + Ye / cs + Xe * tn;
        if (HL < 0.0f) {
            neg_L = -1;
            HL = 1.0e-10f;
        }
        out.HL = HL;
        TCH_PV_Parameters(out.HG, out.HL, out.Fwhm, out.Eta);
        TCH_PV_Derivatives(out.HG, out.HL, out.Fwhm, out.dH_dHG, out.dH_dHL, out.dEta_dHG, out.dEta_dHL);
        out.TCH_Slopes_Ready = true;
    } else if (npr == Npr_Split_PV) {
        float HR2 = (strain + par(slot::Ur)) * tan2 + par(slot::Vr) * tn + par(slot::Wr) + GauSiz / cos2;
        if (T > 90.0f) HR2 += par(slot::D_L) / tan2;
        out.HL = HR2 >= 0.0f ? std::sqrt(HR2) : 1.0e-10f;
        out.Fwhm = out.HG;
    } else {
        out.Fwhm = out.HG;
    }
    if (np <= 0) return;

    // Derivative entries, each times K = |F|^2 x corrections.
    const float K = FF * corr;
    const float scale = par(slot::Scale);
    if (scale != 0.0f) add(slot::Scale, K / scale);
    // Position against the metric: d(2theta)/dQ in degrees, 2theta = 2 asin(lambda sqrt(Q)/2)
    // giving (180/pi) lambda^2/(4 sin cos). This set-up also serves the pseudo-Voigt pair,
    // and every routine that takes its entries (Calc_Yi_Point in its scalar, lane and axial
    // forms; TCH_Derivative_Distribution and Axial_PV_Derivative_Distribution, which the
    // energy-dispersive path shares) applies the full position factor to the cell and vector
    // entries, as to the zero point. Twice this value (360/pi, meant for a point routine that
    // takes half the factor) would meet those full-factor routines and double the derivative
    // of every point against A..F and the vector components: the least-squares shifts of the
    // cell and of the vector would come out half the needed ones and their standard deviations
    // half the true ones. PointDerivatives.CellAndWavelengthMoveThePeak and
    // PointDerivatives.PropagationVectorMovesTheSatellite check the product against central
    // differences and fail on such a mix.
    const float c = K * rad_to_deg * (lambda * lambda / 4.0f) / (sn * cs);
    add(6, c * H[0] * H[0]);
    add(7, c * H[1] * H[1]);
    add(8, c * H[2] * H[2]);
    add(9, c * H[1] * H[2]);
    add(10, c * H[0] * H[2]);
    add(11, c * H[0] * H[1]);
    // The components of the propagation vector move H, and Q by dQ/dH.
    if (in.Vector_Num) Add_Vector_Entries(in.Vector_Num, in.Vector_Sign, {A, B, C, D, E, F}, H, c, np, dersto);
    add(su, K * tan2);
    add(su + 1, K * tn);
    add(su + 2, K);
    add(slot::GauSiz, K / cos2);
    shape_entries(npr, K, tn, cs, tan2, out, add);
    // Micro-structure models: strain on the Gaussian width (profile 7: 0.5 K tan dS/dc,
    // shared out between HG and HL at the point), size on HL, shifts on the position.
    if (in.Strain_Deriv)
        for (int r = 0; r <= slot::Strain_Last - slot::Strain_First; ++r)
            add(slot::Strain_First + r,
                npr == Npr_TCH ? 0.5f * K * tn * (*in.Strain_Deriv)[r] : K * tan2 * (*in.Strain_Deriv)[r]);
    if (in.Size_Deriv && npr == Npr_TCH)
        for (int r = 0; r <= slot::Size_Last - slot::Size_First; ++r)
            add(slot::Size_First + r, K * (*in.Size_Deriv)[r] / cs);
    if (in.Shift_Deriv) {
        const int n = in.Shift_First_Slot == slot::Shift1 ? slot::Shift3 - slot::Shift1 + 1
                                                          : slot::Hkl_Shift_Last - slot::Hkl_Shift_First + 1;
        for (int r = 0; r < n; ++r) add(in.Shift_First_Slot + r, K * (*in.Shift_Deriv)[r]);
    }
    // Individual parameters: the two width offsets, the shift, and the U and Y terms, for
    // every profile (D-HL, Del_U and Del_Y enter the widths of profile 7 alone; the point
    // routines give them no role for the others).
    if (sc > 0) {
        add(sc, K);
        add(sc + 1, K);
        add(sc + 2, K);
        add(sc + 3, K * tan2);
        add(sc + 4, K / cs);
    }
    // Zero point, displacement, transparency and wavelength.
    const float shift_terms[3] = {K, K * c1, K * sin_2t};
    for (int g = 0; g < 3; ++g) {
        add_glb(g + 1, shift_terms[g]);
        if (in.Ph_Shift) add(slot::Zero_ph + g, shift_terms[g]);
    }
    add_glb(glb::Lambda, K * (360.0f / 3.1415927f) * tn / in.Lambda1);
    if (out.Asym_Flag) {
        add(slot::Asy1, -K / tn);
        add(slot::Asy2, -K / tn);
        add(slot::Asy3, -K / out.Tan_2Theta);
        add(slot::Asy4, -K / out.Tan_2Theta);
    }
}

void Copy_Reflection_Profile(const Reflection_Profile& made, int npr, float FF, float corr, Reflection_Profile& out) {
    out.Valid = made.Valid;
    out.Position_Ready = false;
    out.TCH_Slopes_Ready = false;
    if (!made.Valid) return;
    out.Tan_Theta = made.Tan_Theta;
    out.Tan_2Theta = made.Tan_2Theta;
    out.D_Spacing = made.D_Spacing;
    out.Two_Theta = made.Two_Theta;
    out.Asym_Flag = made.Asym_Flag;
    out.FF = FF;
    out.Corr = corr;
    out.Split_Low_Angle = made.Split_Low_Angle;
    out.HG_Clamped = made.HG_Clamped;
    out.HG = made.HG;
    out.Fwhm = made.Fwhm;
    if (npr == Npr_TCH) {
        out.HSS = made.HSS;
        out.Strain_Sign = made.Strain_Sign;
        out.HL = made.HL;
        out.Eta = made.Eta;
        out.dH_dHG = made.dH_dHG;
        out.dH_dHL = made.dH_dHL;
        out.dEta_dHG = made.dEta_dHG;
        out.dEta_dHL = made.dEta_dHL;
        out.TCH_Slopes_Ready = true;
    } else if (npr == Npr_Split_PV) {
        out.HL = made.HL;
    }
}

}  // namespace korvane
