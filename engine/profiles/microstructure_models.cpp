/*
 * Evaluates quartic strain, simple size broadening and a generalised position shift of a
 * reflection, each as a prefactor set by the abscissa unit times index terms weighted by
 * coefficients. The results are linear in the coefficients, so a derivative entry is just
 * prefactor times term and needs no separate pass. Each routine clears the caller's derivative
 * array first, so an early return of 0 leaves no entries of an earlier reflection behind. The
 * routines share no state and need no order of calls.
 */
#include "profiles/microstructure_models.h"

#include <cmath>
#include <cstdlib>

namespace korvane {

namespace {

// Equals the length of Micro_Deriv, so a term index is also a valid derivative index. Shift model
// 101 with its 21 terms fills it exactly.
constexpr int max_terms = 21;

// Fills m[0..n-1] with the quartic monomials of a Laue-class model; returns n (0 for
// an unknown model).
int quartic_monomials(int model, float h, float k, float l, float* m) {
    const float h2 = h * h, k2 = k * k, l2 = l * l;
    // Quadratic invariant of hexagonal axes: equivalent reflections such as (1,1,0) and (2,-1,0)
    // both give 3.
    const float M = h2 + h * k + k2;
    switch (model) {
        case 1: {
            // The position in the list ties a monomial to its coefficient, so reordering would
            // hand existing coefficients to other terms. The first six terms are common to models
            // 1, -2, 2 and 3.
            const float v[15] = {h2 * h2,     k2 * k2,     l2 * l2,     h2 * k2,     h2 * l2,
                                 k2 * l2,     h2 * k * l,  h * k2 * l,  h * k * l2,  h2 * h * k,
                                 h2 * h * l,  h * k2 * k,  h * l2 * l,  k * l2 * l,  k2 * k * l};
            for (int i = 0; i < 15; ++i) m[i] = v[i];
            return 15;
        }
        case -2: {
            const float v[9] = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k * l2, h2 * h * k, h * k2 * k};
            for (int i = 0; i < 9; ++i) m[i] = v[i];
            return 9;
        }
        case 2: {
            const float v[9] = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l};
            for (int i = 0; i < 9; ++i) m[i] = v[i];
            return 9;
        }
        case 3: {
            const float v[6] = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
            for (int i = 0; i < 6; ++i) m[i] = v[i];
            return 6;
        }
        case 4:
        case 5:
            m[0] = h2 * h2 + k2 * k2;
            m[1] = l2 * l2;
            m[2] = h2 * k2;
            m[3] = (h2 + k2) * l2;
            return 4;
        case 6:
        case 7:
            m[0] = M * M;
            m[1] = l2 * l2;
            m[2] = M * l2;
            // Linear in l, so unlike the other three terms it changes sign with l: (1,0,1) gives
            // 0.667 and (1,0,-1) gives -0.667.
            m[3] = h2 * k * l - h * k2 * l + h2 * h * l / 1.5f;
            return 4;
        case 8: case 9: case 10: case 11: case 12:
            m[0] = M * M;
            m[1] = l2 * l2;
            m[2] = M * l2;
            return 3;
        case 13:
        case 14:
            m[0] = h2 * h2 + k2 * k2 + l2 * l2;
            m[1] = h2 * k2 + h2 * l2 + k2 * l2;
            return 2;
        default:
            return 0;
    }
}

int nint(float x) { return static_cast<int>(std::lround(x)); }
// The remainder of a negative odd number is -1, so the test is against 0 rather than 1.
bool odd(int n) { return n % 2 != 0; }

}  // namespace

// Q must not be 0, and only as many coefficients are read as the model has terms. Example: time of
// flight with Dtt1 = 1000 gives p = 0.0025, and Q = 0.5 gives f = 0.01. Model 13 at (1,1,0) has
// terms 2 and 1, so coefficients 3 and 4 return 0.1 with derivatives 0.02 and 0.01.
float Strain_Quartic(const Micro_Pattern& pat, int model, const std::array<float, 3>& H, float Q,
                     const float* coef, Micro_Deriv* deriv) {
    if (deriv) deriv->fill(0.0f);
    float p = 0.0f;
    if (pat.Uni == 0) p = 1.8203743e-4f;
    else if (pat.Uni == 1) p = 2.5e-9f * pat.Dtt1 * pat.Dtt1;
    else if (pat.Uni == 2) p = 1.0e-8f * pat.Dtt1;
    float m[max_terms];
    const int n = quartic_monomials(model, H[0], H[1], H[2], m);
    const float f = p / (Q * Q);
    float S = 0.0f;
    for (int i = 0; i < n; ++i) {
        S += coef[i] * m[i];
        if (deriv) (*deriv)[i] = f * m[i];
    }
    return f * S;
}

float Size_Broadening_Simple(const Micro_Pattern& pat, int size_model, bool quadratic, const std::array<float, 3>& H,
                             float Q, bool carries_vector, const float* coef, Micro_Deriv* deriv) {
    if (deriv) deriv->fill(0.0f);
    float f = 0.0f;
    if (pat.Uni == 0) f = 0.036475625f * pat.Lambda;
    else if (pat.Uni == 1) f = 0.00063661975f * pat.Dtt1;
    else if (pat.Uni == 2) f = 0.00063661975f * pat.Glb2;
    const float h = H[0], k = H[1], l = H[2];
    // The quadratic form comes before the test for model 0, so it also applies when no size model
    // is set. The factors 2 make the last three coefficients off-diagonal elements of a symmetric
    // tensor.
    if (quadratic || size_model == 30) {
        const float m[6] = {h * h, k * k, l * l, 2 * k * l, 2 * h * l, 2 * h * k};
        float y = 0.0f;
        for (int i = 0; i < 6; ++i) {
            y += coef[i] * m[i];
            if (deriv) (*deriv)[i] = f / Q * m[i];
        }
        return f / Q * y;
    }
    if (size_model == 0) return 0.0f;
    // The index conditions need whole numbers, so fractional indices are judged by their nearest
    // integers.
    const int ih = nint(h), ik = nint(k), il = nint(l);
    bool holds = true;
    switch (size_model) {
        case 2: holds = ih == 0 && ik == 0 && il != 0; break;
        case 3: holds = ih == 0 && ik != 0 && il == 0; break;
        case 4: holds = ih != 0 && ik == 0 && il == 0; break;
        case 5: holds = ih != 0 && ik != 0 && il == 0; break;
        case 6: holds = ih != 0 && ik == 0 && il != 0; break;
        case 7: holds = ih == 0 && ik != 0 && il != 0; break;
        case 8: holds = carries_vector; break;
        case 9: holds = odd(ih) && odd(ik); break;
        case 10: holds = ik == 0 && !odd(ih + il); break;
        case 11: holds = ih != ik; break;
        case 12: holds = odd(ih); break;
        case 13: holds = !odd(ih) && odd(ik); break;
        case 14: holds = (odd(ih) || odd(ik)) && odd(il); break;
        // Mixed parity broadens: (1,0,0) passes, while (1,1,1) and (2,0,0) do not.
        case -14: {
            const bool all_even = !odd(ih) && !odd(ik) && !odd(il), all_odd = odd(ih) && odd(ik) && odd(il);
            holds = !all_even && !all_odd;
            break;
        }
        default:
            // Platelets, needles, conditions and harmonics are other models; the
            // remaining codes broaden every reflection.
            if ((size_model >= -9 && size_model <= 1) || (size_model >= 15 && size_model <= 22)) return 0.0f;
            holds = true;
            break;
    }
    if (!holds) return 0.0f;
    if (deriv) (*deriv)[0] = f;
    return coef[0] * f;
}

// Q must be nonzero for units 0 and 1. Unit 2 divides by t instead and does not use Q.
float Hkl_Shift_Generalised(const Micro_Pattern& pat, int mods, const std::array<float, 3>& H, float t, float Q,
                            const float* coef, Micro_Deriv* deriv) {
    if (deriv) deriv->fill(0.0f);
    float g = 0.0f;
    if (pat.Uni == 0) g = 2.0f * t / Q * 0.01f;
    else if (pat.Uni == 1) g = -0.01f * t * pat.Dtt1 / Q;
    else if (pat.Uni == 2) g = 0.005f * pat.Glb2 / t;
    const float h = H[0], k = H[1], l = H[2];
    const float h2 = h * h, k2 = k * k, l2 = l * l, M = h2 + h * k + k2;
    // Terms at their slot positions: D2_ at 0..5 (slots 64..69), D4_ at 6..20 (70..84).
    float m[max_terms] = {};
    if (mods == 101) {
        const float v[21] = {h2, k2, l2, k * l, h * l, h * k, h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2,
                             k2 * l2, h2 * k * l, h * k2 * l, h * k * l2, h2 * h * k, h2 * h * l, h * k2 * k, h * l2 * l,
                             k * l2 * l, k2 * k * l};
        for (int i = 0; i < 21; ++i) m[i] = v[i];
    } else if (mods == 102 || mods == -102) {
        m[0] = h2; m[1] = k2; m[2] = l2;
        m[3] = mods == 102 ? h * l : h * k;
        m[4] = h2 * h2; m[5] = k2 * k2; m[6] = l2 * l2; m[7] = h2 * k2; m[8] = h2 * l2; m[9] = k2 * l2;
        if (mods == 102) {
            m[10] = h * k2 * l; m[11] = h2 * h * l; m[12] = h * l2 * l;
        } else {
            m[10] = h * k * l2; m[11] = h2 * h * k; m[12] = h * k2 * k;
        }
    } else if (mods == 103) {
        m[0] = h2; m[1] = k2; m[2] = l2;
        m[3] = h2 * h2; m[4] = k2 * k2; m[5] = l2 * l2; m[6] = h2 * k2; m[7] = h2 * l2; m[8] = k2 * l2;
    } else if (mods == 104 || mods == 105) {
        m[0] = h2 + k2; m[1] = l2;
        m[2] = h2 * h2 + k2 * k2; m[3] = l2 * l2; m[4] = h2 * k2; m[5] = (h2 + k2) * l2;
    } else if (mods == 106 || mods == 107) {
        m[0] = M; m[1] = l2;
        m[2] = M * M; m[3] = l2 * l2; m[4] = M * l2; m[5] = h2 * k * l - h * k2 * l + h2 * h * l / 1.5f;
    } else if (mods >= 108 && mods <= 112) {
        m[0] = M; m[1] = l2;
        m[2] = M * M; m[3] = l2 * l2; m[4] = M * l2;
    } else if (mods == 113 || mods == 114) {
        m[0] = h2 + k2 + l2 + h * k + h * l + k * l;
        m[1] = h2 * h2 + k2 * k2 + l2 * l2; m[2] = h2 * k2 + h2 * l2 + k2 * l2;
    } else {
        return 0.0f;
    }
    // The terms above are packed D2_ first then D4_; place them at their slots.
    int n2 = 0, n4 = 0;
    // The two counts must add up to the number of terms packed above. Model 103 packs 3 + 6, so
    // m[3..8] moves to placed[6..11]; model 101 packs 6 + 15 and stays where it is.
    switch (mods) {
        case 101: n2 = 6; n4 = 15; break;
        case 102: case -102: n2 = 4; n4 = 9; break;
        case 103: n2 = 3; n4 = 6; break;
        case 104: case 105: case 106: case 107: n2 = 2; n4 = mods >= 106 ? (mods <= 107 ? 4 : 3) : 4; break;
        case 113: case 114: n2 = 1; n4 = 2; break;
        default: n2 = 2; n4 = 3; break;  // 108..112
    }
    float placed[max_terms] = {};
    for (int i = 0; i < n2; ++i) placed[i] = m[i];
    for (int i = 0; i < n4; ++i) placed[6 + i] = m[n2 + i];
    float shift = 0.0f;
    // Runs over all 21 slots, so coef must have 21 readable entries even for short models; slots
    // the model does not use are multiplied by 0.
    for (int r = 0; r < max_terms; ++r) {
        shift += coef[r] * placed[r];
        if (deriv) (*deriv)[r] = g * placed[r];
    }
    return g * shift;
}

}  // namespace korvane
