#include "cycles/cycle_background.h"

#include <cmath>
#include <vector>

#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"

namespace korvane {
namespace {

float coeff(const Cycle_Background_Input& in, int k) {
    return k >= 1 && k <= static_cast<int>(in.Coeff.size()) ? in.Coeff[k - 1] : 0.0f;
}

// Linear interpolation between the refined background points.
void interpolate_points(Cycle_Background_Input& in, std::span<float> bk) {
    const int npts = static_cast<int>(in.TXV.size());
    const int nba = in.Nba;
    if (nba < 1) return;
    std::vector<float> pos(in.Pos.begin(), in.Pos.begin() + nba), b(nba);
    for (int k = 1; k <= nba; ++k) b[k - 1] = coeff(in, k);
    int c = 1;
    if (pos[0] >= in.Thmin) {
        c = in.Constant_Step ? odx::Point_Of_Abscissa(pos[0], in.Thmin, in.Step, npts)
                             : odx::Point_Of_Abscissa(in.TXV, npts, pos[0]);
        if (c < 1) c = 1;
        for (int i = 1; i <= c && i <= npts; ++i) bk[i - 1] = b[0];
    }
    if (pos[nba - 1] <= in.Thmax) {
        pos.push_back(in.Thmax);
        b.push_back(b[nba - 1]);
        // The appended node is kept in the stored arrays when they have room for it.
        if (static_cast<int>(in.Pos.size()) > nba) in.Pos[nba] = in.Thmax;
        if (static_cast<int>(in.Coeff.size()) > nba) in.Coeff[nba] = b[nba - 1];
    }
    const int m = static_cast<int>(pos.size());
    int s = 2;
    bool last_bracketed = false;
    for (int i = c; i <= npts; ++i) {
        const float x = in.TXV[i - 1];
        last_bracketed = false;
        for (int k = s; k <= m; ++k) {
            if (pos[k - 1] - x > 0.0f) {
                const float dx = pos[k - 1] - pos[k - 2];
                const float slope = std::fabs(dx) > 1.0e-4f ? (b[k - 1] - b[k - 2]) / dx : 0.0f;
                bk[i - 1] = b[k - 2] + (x - pos[k - 2]) * slope;
                s = k - 1;
                last_bracketed = true;
                break;
            }
        }
    }
    // A last point with no node above it (it lies on the node at Thmax) follows the point
    // before it, as in the set-up. Kept as it was, it would hold the background of the first
    // cycle while the refined heights move: a calculated count that no longer belongs to
    // the model at that point.
    // (One point has no point before it: bk[-1] lies outside the array.)
    if (!last_bracketed && npts >= 2) bk[npts - 1] = bk[npts - 2];
}

float scattering_vector(const Cycle_Background_Input& in, float x) {
    switch (in.Uni) {
        case 0: return 12.566371f * std::sin(x / 114.59156f) / in.Lambda1;
        case 1: return 6.2831855f * in.Dtt1 / x;
        case 2: return 6.2831855f * x / in.Dtt1;
        case 3: return x;
        // S = 2 sin(theta)/lambda = 1/d, so Q = 4 pi sin(theta)/lambda = 2 pi S. Taking
        // x/(4 pi) as Q would be 8 pi^2 too small: Debye-like terms stretched far out in S.
        case 4: return 6.2831855f * x;
        default: return 0.0f;  // no scattering vector is defined: no Debye-like terms
    }
}

}  // namespace

void Compute_Cycle_Background(Cycle_Background_Input& in, std::span<float> bk) {
    const int npts = static_cast<int>(in.TXV.size());
    const int code = in.Signed_Nba;
    if (in.Points_Refined) {
        interpolate_points(in, bk);
    } else if (code == -5) {
        const float mid = 0.5f * (in.Thmin + in.Thmax), half = 2.0f / (in.Thmax - in.Thmin);
        for (int i = 0; i < npts; ++i) {
            float u = (in.TXV[i] - mid) * half;
            u = u < -1.0f ? -1.0f : u > 1.0f ? 1.0f : u;
            const float theta = std::acos(u);
            float v = coeff(in, 1);
            for (int n = 1; n <= 23; ++n) v += coeff(in, n + 1) * std::cos(static_cast<float>(n) * theta);
            bk[i] = v;
        }
    } else if (code == -4) {
        const float f = in.Uni == 1 ? 180.0f / in.Thmax : 1.0f;
        for (int i = 0; i < npts; ++i) {
            float v = coeff(in, 1);
            for (int n = 1; n <= 17; ++n) v += coeff(in, n + 1) * odx::Cos_Deg_sp(static_cast<float>(n) * f * in.TXV[i]);
            bk[i] = v;
        }
    } else if (code == 0 || code == -1 || code == -3) {
        // The terms past the last nonzero power, and the inverse powers when all three are
        // zero, each add a signed zero (|t| <= 1 keeps every power finite, and the inverse
        // powers are taken where the cube is not 0): they leave a nonzero sum as it is.
        int powers = 9;
        while (powers > 0 && coeff(in, powers) == 0.0f) --powers;
        const bool no_inverse = coeff(in, 10) == 0.0f && coeff(in, 11) == 0.0f && coeff(in, 12) == 0.0f;
        for (int i = 0; i < npts; ++i) {
            const float x = in.Set_Up ? in.TXV[i] : in.TXV[i] > 0.1f ? in.TXV[i] : 0.1f;
            const float t = x / in.Bkpos - 1.0f;
            float v = 0.0f, tn = 1.0f;
            for (int n = 0; n < powers; ++n) {
                v += coeff(in, n + 1) * tn;
                tn *= t;
            }
            if (no_inverse && v != 0.0f && std::fabs(t) <= 1.0f) {
                bk[i] = v;
                continue;
            }
            for (int n = powers; n <= 8; ++n) {
                v += coeff(in, n + 1) * tn;
                tn *= t;
            }
            // At an abscissa of 0 (or one whose cube is 0) the inverse powers divide by
            // zero, 0/0 even for unused terms: the set-up takes them at 0.1 there, as the
            // cycles do.
            const float xi = x * x * x == 0.0f ? 0.1f : x;
            bk[i] = v + coeff(in, 10) / xi + coeff(in, 11) / (xi * xi) + coeff(in, 12) / (xi * xi * xi);
        }
    }
    if (code == -1 && in.Set_Up) {
        // The scattering vector of the pattern's own abscissa: the 2theta form would read a
        // time of flight or an energy as an angle.
        const bool defined = in.Uni >= 0 && in.Uni <= 4;
        for (int i = 0; i < npts && defined; ++i) {
            const float q = scattering_vector(in, in.TXV[i]);
            for (int k = 1; k <= 6; ++k) {
                const float qr = q * coeff(in, 18 + k);
                bk[i] += std::fabs(qr) < 1.0e-4f ? coeff(in, 12 + k) : coeff(in, 12 + k) * std::sin(qr) / qr;
            }
        }
    } else if (code == -1) {
        for (int i = 0; i < npts; ++i) {
            const float q = scattering_vector(in, in.TXV[i]);
            if (!(q > 0.0f)) continue;
            for (int k = 1; k <= 6; ++k) {
                const float qr = q * coeff(in, 18 + k);
                // sin(Qr)/(Qr) tends to 1 for r = 0 (an unused term with a zero height).
                bk[i] += coeff(in, 12 + k) * (qr != 0.0f ? std::sin(qr) / qr : 1.0f);
            }
        }
    }
    if (in.MORE == 2 || in.MORE == 3) {
        for (std::size_t m = 0; m < in.Profiles.size(); ++m) {
            const float scale = coeff(in, 278 + static_cast<int>(m));
            const std::span<const float> prof = in.Profiles[m];
            for (int i = 0; i < npts && i < static_cast<int>(prof.size()); ++i) bk[i] += scale * prof[i];
        }
    }
    if (in.Clamp_To_Observed && in.Job >= -1 && in.Job <= 1)
        for (float& v : bk)
            if (v < 0.0f || v > in.Yobs_Max) v = 0.0f;
}

}  // namespace korvane
