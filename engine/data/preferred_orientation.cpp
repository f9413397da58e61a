/*
 * Evaluates the multiplicative corrections of one reflection from its arguments alone, keeping no
 * state between calls, and returns with each factor the derivatives of its logarithm. The texture
 * path first asks whether the model is active, then refuses codes the kind cannot use, then
 * evaluates the exponential, single-axis or multi-axis form. The axial forms turn the reflection's
 * equivalents into squared cosines against an axis and average the March-Dollase term over them.
 * Microabsorption, absorption and extinction are independent closed forms.
 */
#include "data/preferred_orientation.h"

#include <cmath>

namespace korvane {

namespace {

// Scalar product h.G*.t. D, E and F are already doubled cross terms, so the half splits each over
// its two mixed products: h = t = (1,1,0) gives A + B + F, the 1/d^2 of that reflection.
float projection(const odx::Vec3& h, const odx::Vec3& t, const Metric_Record& g) {
    return g.A * h[0] * t[0] + g.B * h[1] * t[1] + g.C * h[2] * t[2] +
           0.5f * (g.D * (h[1] * t[2] + h[2] * t[1]) + g.E * (h[0] * t[2] + h[2] * t[0]) +
                   g.F * (h[0] * t[1] + h[1] * t[0]));
}

odx::Vec3 image(const odx::Vec3& h, const odx::Mat3i& r) {
    odx::Vec3 o{};
    for (int j = 0; j < 3; ++j) o[j] = h[0] * r[0][j] + h[1] * r[1][j] + h[2] * r[2][j];
    return o;
}

// c is a squared cosine. With r = 1 and c in 0..1 the result is 1, no texture; r = 0.5 and c = 1
// gives 0.25, hence a term of 8. The absolute value absorbs a c rounded just above 1; r must not
// be zero.
float md_l(float r, float c) { return r * r * c + std::fabs(1.0f - c) / r; }

// (1/n) sum_j L^-3/2 and its derivative with respect to r, over the cosines.
void march_dollase(float r, const std::vector<float>& cs, float& p, float& d) {
    p = d = 0.0f;
    if (cs.empty()) return;
    for (float c : cs) {
        const float l = md_l(r, c);
        p += std::pow(l, -1.5f);
        // Chain rule on L^-3/2: this sums L' / L^(5/2), and the constant -3/2 is applied once with
        // the division by the count.
        d += (2.0f * r * c - std::fabs(1.0f - c) / (r * r)) / std::pow(l, 2.5f);
    }
    p /= static_cast<float>(cs.size());
    d *= -1.5f / static_cast<float>(cs.size());
}

}  // namespace

std::vector<odx::Mat3i> Orientation_Rotations(const odx::Space_Group_Type& g, bool explicit_without_inversion,
                                              Orientation_Kind kind) {
    std::vector<odx::Mat3i> rot;
    if (kind == Orientation_Kind::Energy_Dispersive) return rot;
    int n = g.NumOps * g.Centred;
    // With NumOps 4, the explicit list gives 4, a Centred of 2 gives 8, and a Centred of 0 also
    // gives 8.
    if (kind == Orientation_Kind::Constant_Wavelength && explicit_without_inversion) n = g.NumOps;
    else if (n == 0) n = 2 * g.NumOps;
    n = std::min(n, static_cast<int>(g.SymOp.size()));  // more operators than the group holds would read past SymOp
    for (int j = 0; j < n; ++j) rot.push_back(g.SymOp[static_cast<std::size_t>(j)].Rot);
    return rot;
}

bool Texture_Uses_Rotations(const Orientation_Model& m, Orientation_Kind kind) {
    return kind != Orientation_Kind::Energy_Dispersive && m.Nor >= 1 && m.Nor <= 3 && Texture_Active(m, kind);
}

// A refined parameter keeps the model active even at zero, because its derivative is still needed.
bool Texture_Active(const Orientation_Model& m, Orientation_Kind kind) {
    return (kind != Orientation_Kind::Energy_Dispersive && m.Nor > 1) || m.Pref_Refined ||
           std::fabs(m.Pref1) >= 1e-7f || std::fabs(m.Pref2) >= 1e-7f;
}

bool Texture_Factor(const Orientation_Model& m, Orientation_Kind kind, float q, const odx::Vec3& h,
                    const Metric_Record& g, float x, Texture_Result& r, std::string& stop_text) {
    r = Texture_Result{};
    const bool ed = kind == Orientation_Kind::Energy_Dispersive;
    // An inactive model is a factor of 1 whatever its code: only a computed model stops.
    if (!Texture_Active(m, kind)) return true;
    const bool illegal = m.Nor < 0 || m.Nor > 3 || (m.Nor == 3 && kind != Orientation_Kind::Constant_Wavelength) ||
                         (m.Nor == 2 && ed);
    if (illegal) {
        if (m.Nor == 3 && kind == Orientation_Kind::Time_Of_Flight) stop_text = " Illegal value of NORI for TOF ";
        else if (m.Nor == 2 && ed) stop_text = " P.Orient. Model not available ";
        else stop_text = " Illegal value of NORI  ";
        return false;
    }
    const float g1 = m.Pref1;
    const float g2 = m.Pref2;

    // cos^2 of the angle between each equivalent and the axis.
    auto cosines = [&](const Orientation_Axis& ax) {
        std::vector<float> cs;
        if (ed || m.Rotations.empty()) {
            const float p = projection(h, ax.t, g);
            // Dividing by both squared lengths makes this cos^2 whatever the length of t, so q and
            // Norm must be nonzero.
            cs.push_back(p * p / (q * ax.Norm));
        } else {
            for (const auto& rot : m.Rotations) {
                const float p = projection(image(h, rot), ax.t, g);
                cs.push_back(p * p / (q * ax.Norm));
            }
        }
        return cs;
    };

    if (m.Nor == 0) {
        const float p = projection(h, m.Axes[0].t, g);
        const float c = p * p / (q * m.Axes[0].Norm);
        float a2;
        if (std::fabs(c) < (ed ? 1e-7f : 1e-8f)) {
            // At a right angle (1 - c) / c has no finite value, so the limit (pi/2)^2 is used
            // directly.
            a2 = 2.4674013f;
        } else {
            // tan^2 = (1 - c) / c, so c = 0.5 gives an angle of pi/4 and a2 of about 0.617.
            const float a = std::atan(std::sqrt(std::fabs((1.0f - c) / c)));
            a2 = a * a;
        }
        const float mm = std::exp(g1 * a2);
        r.P = g2 + (1.0f - g2) * mm;
        r.dP_Pref1 = a2 * (1.0f - g2) * mm / r.P;
        r.dP_Pref2 = (1.0f - mm) / r.P;
        return true;
    }
    if (m.Nor == 1) {
        float pb, d;
        march_dollase(g1, cosines(m.Axes[0]), pb, d);
        // g2 is the untextured share: g2 = 0.25 with pb = 8 gives 0.25 + 0.75 * 8 = 6.25, and g2 =
        // 1 gives 1.
        r.P = g2 + (1.0f - g2) * pb;
        r.dP_Pref1 = (1.0f - g2) * d / r.P;
        r.dP_Pref2 = (1.0f - pb) / r.P;
        return true;
    }
    // Multi-axial: the last axis carries the rest of the fractions.
    const int na = std::min(m.Naxes, Max_Orientation_Model_Axes);
    std::array<float, Max_Orientation_Model_Axes> pa{}, da{}, fa{};
    float fsum = 0.0f;
    for (int a = 0; a + 1 < na; ++a) {
        fa[a] = m.Axes[a].Fraction;
        fsum += fa[a];
    }
    // Fractions 0.5 and 0.3 leave 0.2 for a third axis; the Fraction stored for the last axis is
    // not read.
    if (na > 0) fa[na - 1] = 1.0f - fsum;
    float p = 0.0f;
    for (int a = 0; a < na; ++a) {
        std::vector<float> cs = cosines(m.Axes[a]);
        if (m.Nor == 3) {
            // Each squared cosine is replaced by n values around a full turn, at least one so the
            // average has a term. With n = 4, c = 0.5 and x^2 = 0.5 they are 0.25, 0.5, 0.25, 0.5.
            const int n = std::max(1, m.N_Int_Steps);
            std::vector<float> cone;
            for (float c : cs)
                for (int k = 1; k <= n; ++k) {
                    const float phi = static_cast<float>(k) * 6.2831853f / static_cast<float>(n);
                    const float cp = std::cos(phi);
                    cone.push_back(x * x * c + std::fabs(1.0f - c) * std::fabs(1.0f - x * x) * cp * cp);
                }
            cs.swap(cone);
        }
        march_dollase(m.Axes[a].MD_r, cs, pa[a], da[a]);
        p += fa[a] * pa[a];
    }
    r.P = p;
    for (int a = 0; a < na && p != 0.0f; ++a) {
        r.dP_MD[a] = fa[a] * da[a] / p;
        // Raising one fraction lowers the last by the same amount, hence the difference; for the
        // last axis itself it is zero.
        r.dP_Frac[a] = (pa[a] - pa[na - 1]) / p;
    }
    return true;
}

// Needs x above zero and a nonzero SR. With p0 = 0, cp = 0.4 and q = 0.5, SR is 0.9 and the Tau
// derivative vanishes because 1 - 2q = 0.
float Microabsorption_Factor(float p0, float cp, float tau, float x, std::array<float, 3>& dlog) {
    const float q = tau / std::sqrt(x);
    const float sr = 1.0f - p0 - cp * q * (1.0f - q);
    dlog = {-1.0f / sr, -q * (1.0f - q) / sr, -cp * (1.0f - 2.0f * q) / (sr * std::sqrt(x))};
    return sr;
}

float TOF_Absorption_Factor(int type, float abs1, float abs2, float lambda, const std::array<float, 10>& c,
                            float& dl1, float& dl2) {
    const float y = abs1 * lambda;
    dl1 = dl2 = 0.0f;
    switch (type) {
        case 1: {
            const float x = abs1 * lambda + abs2;
            float a, g;
            // Near zero the closed form subtracts nearly equal numbers and is 0/0 at x = 0, so its
            // series takes over.
            if (x <= 0.001f) {
                a = 1.0f - x + 2.0f * x * x / 3.0f;
                g = (4.0f * x / 3.0f - 1.0f) / a;
            } else {
                a = (1.0f - std::exp(-2.0f * x)) / (2.0f * x);
                g = (std::exp(-2.0f * x) / a - 1.0f) / x;
            }
            dl1 = lambda * g;
            dl2 = g;
            return a;
        }
        case 2:
            dl1 = -lambda * (c[0] + 2.0f * c[1] * y);
            return std::exp(-(c[0] + c[1] * y) * y);
        case 3:
            dl1 = -lambda;
            return std::exp(-y);
        case 4:
            if (y < 3.0f) {
                dl1 = -lambda * (c[2] + 2.0f * c[3] * y + 3.0f * c[4] * y * y + 4.0f * c[5] * y * y * y);
                return std::exp(-(c[2] * y + c[3] * y * y + c[4] * y * y * y + c[5] * y * y * y * y));
            } else {
                // At y = 3, u is 1 and the factor is c[6]; the two branches join smoothly only if
                // c[6] matches the exponential there.
                const float u = 1.0f + c[7] * (y - 3.0f);
                const float a = c[9] + (c[6] - c[9]) * std::pow(u, -c[8]);
                dl1 = -lambda * c[7] * c[8] * (c[6] - c[9]) * std::pow(u, -c[8] - 1.0f) / a;
                return a;
            }
        default:
            return 1.0f;
    }
}

float TOF_Extinction_Factor(float extinc, float ff, float lambda, float volume, float sin2b, float& dlog) {
    dlog = 0.0f;
    // This return also keeps the later division by extinc away from zero.
    if (extinc <= 0.0f) return 1.0f;
    const float lv = lambda / volume;
    const float x = extinc * ff * lv * lv;
    const float eb = 1.0f / std::sqrt(1.0f + x);
    float el, dl;
    // The power series serves small x and the expansion in 1/x large x, where ix is at most 1.
    if (x < 1.0f) {
        el = 1.0f - x / 2.0f + x * x / 4.0f - 5.0f * x * x * x / 48.0f;
        dl = -0.5f + x / 2.0f - 5.0f * x * x / 16.0f;
    } else {
        const float ix = 1.0f / x;
        const float ser = 1.0f - ix / 8.0f - 3.0f * ix * ix / 128.0f - 15.0f * ix * ix * ix / 1024.0f;
        el = 0.79788458f * std::sqrt(ix) * ser;
        // d E_L / d x of the asymptotic form
        const float dser = ix * ix / 8.0f + 6.0f * ix * ix * ix / 128.0f + 45.0f * ix * ix * ix * ix / 1024.0f;
        dl = 0.79788458f * (-0.5f * std::pow(ix, 1.5f) * ser + std::sqrt(ix) * dser);
    }
    // sin2b weights the two forms: 0 leaves el alone, 1 leaves eb alone.
    const float e = el * (1.0f - sin2b) + eb * sin2b;
    // Exact derivative of E: d E_B / d x = -E_B^3 / 2.
    dlog = (x / extinc) * ((1.0f - sin2b) * dl - 0.5f * sin2b * eb * eb * eb) / e;
    return e;
}

}  // namespace korvane
