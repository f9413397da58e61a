/*
 * Works out three reflection-dependent microstructure terms: the strain term, the size term and
 * the hkl shift. Each of the three entry functions picks a formula from the model codes of the
 * phase and a unit factor from the pattern's Uni, then combines them with coefficients read from a
 * fixed block of the parameter table. Where a derivative record is passed, entry r is the
 * derivative by the r-th coefficient of that block, so coefficient order and record order have to
 * stay the same. Direction-dependent models share the helpers that turn H into direction cosines,
 * an angle to an axis or a list of harmonics. Nothing is kept between calls.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cell/cell_conversions.h"
#include "profiles/microstructure_models.h"

namespace korvane {

namespace {

constexpr float deg_to_rad = 0.017453292f;

// lround takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3, whatever the rounding
// mode.
int nint(float x) { return static_cast<int>(std::lround(x)); }
int sign_of(int n) { return n > 0 ? 1 : (n < 0 ? -1 : 0); }

// Even Legendre polynomials: 1 at t = 1 and t = -1, so reversing H changes nothing. At t = 0 they
// are not zero; P2(0) is -0.5.
float P2(float t) { return (3.0f * t * t - 1.0f) / 2.0f; }
float P4(float t) {
    const float t2 = t * t;
    return (35.0f * t2 * t2 - 30.0f * t2 + 3.0f) / 8.0f;
}
float P6(float t) {
    const float t2 = t * t;
    return (231.0f * t2 * t2 * t2 - 315.0f * t2 * t2 + 105.0f * t2 - 5.0f) / 16.0f;
}

// Direction cosines of H in the phase's Cartesian frame.
std::array<float, 3> direction_cosines(const Micro_Phase& ph, const std::array<float, 3>& H, float Q) {
    // Without a cell or at Q = 0 there is no direction: 0 rather than a null read or NaN.
    if (!ph.Cell_Type || Q <= 0.0f) return {0.0f, 0.0f, 0.0f};
    // Q is the squared reciprocal length of H, so dividing by its root gives a unit vector. Q has
    // to belong to the same H and cell, otherwise the harmonics are evaluated off the unit sphere.
    const odx::Vec3 v = odx::Vector_To_Cartesian("r", {H[0], H[1], H[2]}, *ph.Cell_Type);
    const float s = 1.0f / std::sqrt(Q);
    return {v[0] * s, v[1] * s, v[2] * s};
}

// cos(phi) between H and a phase vector r of squared reciprocal length w.
float cos_to_vector(const Micro_Metric& g, const std::array<float, 3>& H, const std::array<float, 3>& r, float Q,
                    float w) {
    const float A = g[0], B = g[1], C = g[2], D = g[3], E = g[4], F = g[5];
    // The off-diagonal metric terms already hold the factor 2 of the quadratic form, hence the
    // halves here. With H = r = (1,1,0) the sum is A + B + F, which is the squared length itself,
    // and the cosine comes out as 1.
    const float p = A * H[0] * r[0] + B * H[1] * r[1] + C * H[2] * r[2] + 0.5f * F * (H[0] * r[1] + H[1] * r[0]) +
                    0.5f * E * (H[0] * r[2] + H[2] * r[0]) + 0.5f * D * (H[1] * r[2] + H[2] * r[1]);
    const float den = std::sqrt(Q * w);
    // The absolute value makes r and -r the same axis. A null axis yields 0, which the sine
    // variants of the size and shift models turn into a full weight of 1.
    return den > 0.0f ? std::fabs(p) / den : 0.0f;  // a null vector or Q: NaN otherwise
}

// Symmetry-adapted harmonics of a Laue-class code of the strain table; returns the count.
int harmonics(int model, const std::array<float, 3>& u, float* Y) {
    // The order of the put calls decides which coefficient goes with which harmonic, so a term
    // inserted in the middle moves the meaning of every later slot. The longest list has 9
    // entries, within the 21 that the callers reserve; an unknown code writes nothing and returns
    // 0.
    const float x = u[0], y = u[1], z = u[2];
    const float x2 = x * x, y2 = y * y, z2 = z * z;
    int n = 0;
    auto put = [&](float v) { Y[n++] = v; };
    switch (model) {
        case -2:
        case 2: {
            // 2/m: unique axis c (-2) or b (2, the roles of z and y exchanged).
            const float a = model == -2 ? z : y;
            // p and q are the cosine and sine of twice the azimuth about the unique axis, times
            // the squared sine of the polar angle. The last two terms below double the angle
            // again: p = 0, q = 1 (45 degrees) gives p*p - q*q = -1 and 2pq = 0.
            const float p = model == -2 ? x2 - y2 : z2 - x2;
            const float q = model == -2 ? 2.0f * x * y : 2.0f * x * z;
            const float a2 = a * a;
            put(1.0f); put(P2(a)); put(p); put(q); put(P4(a));
            put(0.77778f * p * (7.0f * a2 - 1.0f)); put(0.77778f * q * (7.0f * a2 - 1.0f));
            put(p * p - q * q); put(2.0f * p * q);
            break;
        }
        case 1:
            put(1.0f); put(P2(z)); put(2.0f * x * z); put(2.0f * y * z); put(x2 - y2); put(2.0f * x * y);
            break;
        case 3:
            put(1.0f); put(P2(z)); put(x2 - y2); put(P4(z)); put(0.77778f * (x2 - y2) * (7.0f * z2 - 1.0f));
            put((x2 - y2) * (x2 - y2) - 4.0f * x2 * y2);
            break;
        case 4:
        case 5: {
            const float c44 = x2 * x2 - 6.0f * x * y + y2 * y2;  // 6xy as the model defines it
            const float s44 = 4.0f * x * y * (x2 - y2);
            put(1.0f); put(P2(z)); put(P4(z)); put(c44);
            // Code 5 leaves out the sine terms, so its later coefficients move up: P6(z) is entry
            // 5 for code 4 but entry 4 for code 5.
            if (model == 4) put(s44);
            put(P6(z)); put(0.81675f * c44 * (11.0f * z2 - 1.0f));
            if (model == 4) put(0.81675f * s44 * (11.0f * z2 - 1.0f));
            break;
        }
        case 6:
        case 8:
            // The x and y factors are the cosine and sine of three times the azimuth, the
            // three-fold symmetry about z; the factor z makes the terms even under reversal of H.
            put(1.0f); put(P2(z)); put(P4(z)); put(3.0792f * x * (x2 - 3.0f * y2) * z);
            put(3.0792f * y * (3.0f * x2 - y2) * z);
            break;
        case 7:
        case 9:
        case 10:
            put(1.0f); put(P2(z)); put(P4(z)); put(3.0792f * y * (3.0f * x2 - y2) * z); put(P6(z));
            put(1.41685f * y * (3.0f * x2 - y2) * (11.0f * z2 - 3.0f) * z);
            // This product is the cosine of six times the azimuth times the sixth power of the
            // polar sine, unchanged by a 60 degree turn about z. The sine partner is the extra
            // term that code 11 has over code 12.
            put((x2 - y2) * (x2 * x2 - 14.0f * x2 * y2 + y2 * y2));
            break;
        case 11:
        case 12:
            put(1.0f); put(P2(z)); put(P4(z)); put(P6(z));
            put((x2 - y2) * (x2 * x2 - 14.0f * x2 * y2 + y2 * y2));
            if (model == 11) put(2.0f * x * y * (3.0f * x2 * x2 + 3.0f * y2 * y2 - 10.0f * x2 * y2));
            break;
        case 13:
        case 14: {
            // Sums of even powers do not change when the axes are permuted or reversed, as cubic
            // symmetry asks. For the second harmonic, [100] has s4 = 1 and gives 1, while [111]
            // has s4 = 1/3 and gives about -0.667.
            const float s4 = x2 * x2 + y2 * y2 + z2 * z2;
            const float s6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
            const float s8 = x2 * x2 * x2 * x2 + y2 * y2 * y2 * y2 + z2 * z2 * z2 * z2;
            put(1.0f);
            put(2.5f * s4 - 1.5f);
            put(21.65625f * s6 + 8.4375f - 29.53125f * s4);
            // This term changes sign when two axes are exchanged, so only code 13 has it. For code
            // 14 the s8 term takes entry 3 instead of entry 4.
            if (model == 13)
                put(10.392304f * ((x2 * x2 - z2 * z2) * y2 + (z2 * z2 - y2 * y2) * x2 + (y2 * y2 - x2 * x2) * z2));
            put((97.5f * s8 - 17.5f - 182.0f * s6 + 105.0f * s4) / 3.0f);
            break;
        }
        default:
            break;
    }
    return n;
}

// Brings the squared strain to the squared width unit of the pattern's scale. An unlisted Uni
// gives 0, which switches off the terms scaled by it together with their derivatives.
float strain_prefactor(const Micro_Pattern& pat) {
    if (pat.Uni == 0) return 1.8203743e-4f;
    if (pat.Uni == 1) return 2.5e-9f * pat.Dtt1 * pat.Dtt1;
    if (pat.Uni == 2) return 1.0e-8f * pat.Dtt1;
    return 0.0f;
}

// Cell-based strain models (Str 0).
float strain_cell_models(float p, const Micro_Phase& ph, const std::array<float, 3>& H, float Q,
                         const Micro_Metric& metric, const float* c, Micro_Deriv* d) {
    const float h = H[0], k = H[1], l = H[2];
    const float a = ph.Cell[0], b = ph.Cell[1], cc = ph.Cell[2];
    const float gam = ph.Cell[5] * deg_to_rad;
    const float Q2 = Q * Q;
    // The derivatives are written out by hand beside each value, so a change to a returned
    // expression needs the same change in its set lines. Entries not set here keep the zero that
    // STRAIN put there.
    auto set = [&](int r, float v) {
        if (d) (*d)[r] = v;
    };
    switch (ph.Strain_Model) {
        case 1:
        case 2:
        case 3: {
            float T;
            if (ph.Strain_Model == 1) T = 2.0f * std::fabs(h * h - k * k) / (a * a * Q);
            else if (ph.Strain_Model == 2) T = 2.0f * h * h / (a * a * Q);
            else {
                // For a = b, a*cos(gamma/2) is half the length of the diagonal a + b. A reflection
                // along that diagonal then gives T = 2, the same as an h00 reflection of an
                // orthogonal cell in model 2.
                const float cg = std::cos(gam / 2.0f);
                T = (h + k) * (h + k) / (2.0f * Q * a * a * cg * cg);
            }
            set(0, 2.0f * p * c[0] * T * T);
            return p * (c[0] * T) * (c[0] * T);
        }
        case 4: {
            // X and Y belong to the two diagonals of the a-b plane. With a = b and l = 0, Q = (X*X
            // + Y*Y)/4, so the 16 in f makes the result p*c[0]*c[0] when Y = 0.
            const float X = (h + k) / (a * std::cos(gam / 2.0f)), Y = (h - k) / (b * std::sin(gam / 2.0f));
            const float X4 = X * X * X * X, Y4 = Y * Y * Y * Y, f = p / (16.0f * Q2);
            set(0, 2.0f * f * c[0] * X4);
            set(1, 2.0f * f * c[1] * Y4);
            return f * (c[0] * c[0] * X4 + c[1] * c[1] * Y4);
        }
        case 5: {
            // c[2] is the correlation of the two spreads: at 0 they add as squares, at 1 the sum
            // becomes the perfect square (c[0]*u2 + c[1]*v2)^2. Between -1 and 1 the result cannot
            // be negative.
            const float u2 = h * h / (a * a), v2 = k * k / (b * b), f = 4.0f * p / Q2;
            set(0, f * (2.0f * c[0] * u2 * u2 + 2.0f * c[1] * c[2] * u2 * v2));
            set(1, f * (2.0f * c[0] * c[2] * u2 * v2 + 2.0f * c[1] * v2 * v2));
            set(2, f * 2.0f * c[0] * c[1] * u2 * v2);
            return f * (c[0] * c[0] * u2 * u2 + 2.0f * c[0] * c[1] * c[2] * u2 * v2 + c[1] * c[1] * v2 * v2);
        }
        case 6: {
            const float u2 = h * h / (a * a), v2 = k * k / (b * b), w2 = l * l / (cc * cc), f = 4.0f * p / Q2;
            set(0, f * (2.0f * c[0] * u2 * u2 + 2.0f * u2 * (c[2] * w2 - c[1] * v2)));
            set(1, f * (-2.0f * c[0] * u2 * v2 + 2.0f * c[1] * v2 * v2));
            set(2, f * (2.0f * c[0] * u2 * w2 + 2.0f * c[2] * w2 * w2));
            return f * (c[0] * c[0] * u2 * u2 + 2.0f * c[0] * u2 * (c[2] * w2 - c[1] * v2) + c[2] * c[2] * w2 * w2 +
                        c[1] * c[1] * v2 * v2);
        }
        case 7: {
            const float cp = cos_to_vector(metric, H, ph.Strain_Axis, Q, ph.Strain_Axis_Norm);
            const float c4 = cp * cp * cp * cp;
            set(0, 2.0f * p * c[0] * c4);
            return p * c[0] * c[0] * c4;
        }
        case 8: {
            const float M = h * h + h * k + k * k, l2 = l * l, f = p / Q2;
            set(0, f * (2.0f * c[0] * M * M + 2.0f * c[1] * c[2] * M * l2));
            set(1, f * (2.0f * c[0] * c[2] * M * l2 + 2.0f * c[1] * l2 * l2));
            set(2, f * 2.0f * c[0] * c[1] * M * l2);
            return f * (c[0] * c[0] * M * M + 2.0f * c[0] * c[1] * c[2] * M * l2 + c[1] * c[1] * l2 * l2);
        }
        case 9: {
            const float N = h * h + k * k + l * l, N2 = N * N;
            const float m[4] = {1.0f, l * l * l * l / N2, k * k * l * l / N2 + h * h * k * k, h * h * k * k / N2};
            float S = 0.0f;
            for (int r = 0; r < 4; ++r) {
                S += c[r] * m[r];
                set(r, m[r]);
            }
            return S;
        }
        case 10: {
            const float h4 = h * h * h * h, k4 = k * k * k * k, l4 = l * l * l * l;
            // c[0] to c[2] are the spreads along h, k and l; c[3], c[4] and c[5] correlate the
            // pairs hk, hl and kl. The derivative by a correlation needs both of its spreads to be
            // nonzero.
            const float hk = h * h * k * k, hl = h * h * l * l, kl = k * k * l * l, f = p / Q2;
            set(0, f * (2.0f * c[0] * h4 + 2.0f * c[1] * c[3] * hk + 2.0f * c[2] * c[4] * hl));
            set(1, f * (2.0f * c[1] * k4 + 2.0f * c[0] * c[3] * hk + 2.0f * c[2] * c[5] * kl));
            set(2, f * (2.0f * c[2] * l4 + 2.0f * c[0] * c[4] * hl + 2.0f * c[1] * c[5] * kl));
            set(3, f * 2.0f * c[0] * c[1] * hk);
            set(4, f * 2.0f * c[0] * c[2] * hl);
            set(5, f * 2.0f * c[1] * c[2] * kl);
            return f * (c[0] * c[0] * h4 + c[1] * c[1] * k4 + c[2] * c[2] * l4 + 2.0f * c[0] * c[1] * c[3] * hk +
                        2.0f * c[0] * c[2] * c[4] * hl + 2.0f * c[1] * c[2] * c[5] * kl);
        }
        case 11: {
            const float h4 = h * h * h * h, k4 = k * k * k * k, l4 = l * l * l * l;
            // Here c[3] is a spread of its own on h*h*k*k, so the pair correlations start one slot
            // later than in model 10. hkl keeps the sign of h*k, unlike the other products:
            // (1,1,1) gives 1 and (1,-1,1) gives -1, so c[7] can separate these two reflections.
            const float hk = h * h * k * k, hl = h * h * l * l, kl = k * k * l * l, hkl = h * k * l * l;
            const float f = p / Q2;
            set(0, f * (2.0f * c[0] * h4 + 2.0f * c[1] * c[4] * hk + 2.0f * c[2] * c[5] * hl));
            set(1, f * (2.0f * c[1] * k4 + 2.0f * c[0] * c[4] * hk + 2.0f * c[2] * c[6] * kl));
            set(2, f * (2.0f * c[2] * l4 + 2.0f * c[0] * c[5] * hl + 2.0f * c[1] * c[6] * kl + 2.0f * c[3] * c[7] * hkl));
            set(3, f * (2.0f * c[3] * hk + 2.0f * c[2] * c[7] * hkl));
            set(4, f * 2.0f * c[0] * c[1] * hk);
            set(5, f * 2.0f * c[0] * c[2] * hl);
            set(6, f * 2.0f * c[1] * c[2] * kl);
            set(7, f * 2.0f * c[2] * c[3] * hkl);
            return f * (c[0] * c[0] * h4 + c[1] * c[1] * k4 + c[2] * c[2] * l4 + c[3] * c[3] * hk +
                        2.0f * c[0] * c[1] * c[4] * hk + 2.0f * c[0] * c[2] * c[5] * hl +
                        2.0f * c[1] * c[2] * c[6] * kl + 2.0f * c[2] * c[3] * c[7] * hkl);
        }
        default:
            return 0.0f;
    }
}

// Spreads of the cell parameters with correlation angles (general model).
float strain_cell_spreads(float p, const Micro_Phase& ph, const std::array<float, 3>& H, float Q, const float* c,
                          Micro_Deriv* d) {
    const float h = H[0], k = H[1], l = H[2];
    const float a = ph.Cell[0], b = ph.Cell[1], cc = ph.Cell[2];
    float g[4];
    int n;
    // Pairs (i, j), i < j, in slot order after the spreads.
    static constexpr int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    static constexpr int hex_pairs[1][2] = {{0, 1}};
    const int (*pr)[2];
    int npairs;
    // The slot layout depends on this branch: hexagonal axes use two spreads and one correlation
    // angle (c[0] to c[2]), other Laue classes four spreads and six angles (c[0] to c[9]).
    if (ph.Laue >= 6 && ph.Laue <= 12) {
        n = 2;
        // These are the slopes of Q by a and by c, with Q = (4/3)(h*h + h*k + k*k)/(a*a) +
        // l*l/(c*c). A spread times its slope is the spread it causes in Q.
        g[0] = -(8.0f / 3.0f) * (h * h + h * k + k * k) / (a * a * a);
        g[1] = -2.0f * l * l / (cc * cc * cc);
        pr = hex_pairs;
        npairs = 1;
    } else {
        n = 4;
        const float be = ph.Cell[4] * deg_to_rad;
        // The cell is treated as monoclinic with b unique. At beta = 90 degrees cb is 0 and the
        // edge slopes reduce to the orthogonal form, such as -2*h*h/(a*a*a).
        const float sb = std::sin(be), cb = std::cos(be), s2 = sb * sb;
        g[0] = (-2.0f * h * h / (a * a * a) + 2.0f * h * l * cb / (a * a * cc)) / s2;
        g[1] = -2.0f * k * k / (b * b * b);
        g[2] = (-2.0f * l * l / (cc * cc * cc) + 2.0f * h * l * cb / (a * cc * cc)) / s2;
        g[3] = 2.0f * (k * k / (b * b) + h * l / (a * cc) - Q) * deg_to_rad * cb / sb;
        pr = pairs;
        npairs = 6;
    }
    const float f = p / (Q * Q);
    float S = 0.0f;
    float ds[4] = {};
    for (int i = 0; i < n; ++i) {
        const float sg = c[i] * g[i];
        S += sg * sg;
        ds[i] = 2.0f * c[i] * g[i] * g[i];
    }
    for (int q = 0; q < npairs; ++q) {
        const int i = pr[q][0], j = pr[q][1];
        // The correlation is the sine of a refined angle in degrees, so no value of the parameter
        // can take it outside -1 to 1. For products c*g of 3 and 4, the sum S is 25 at 0 degrees,
        // 49 at 90 and 1 at -90.
        const float th = c[n + q] * deg_to_rad;
        const float gg = g[i] * g[j];
        S += 2.0f * std::sin(th) * c[i] * c[j] * gg;
        ds[i] += 2.0f * std::sin(th) * c[j] * gg;
        ds[j] += 2.0f * std::sin(th) * c[i] * gg;
        // An angle belongs to one pair, so its entry is final here. A spread takes part in several
        // pairs, so its slopes gather in ds and get the factor f after the loop.
        if (d) (*d)[n + q] = f * 2.0f * std::cos(th) * deg_to_rad * c[i] * c[j] * gg;
    }
    if (d)
        for (int i = 0; i < n; ++i) (*d)[i] = f * ds[i];
    return f * S;
}

// The same codes that harmonics knows. For Str 1 this test separates the quartic models from the
// cell spreads, so a code added to one list has to be added to the other.
bool laue_code(int model) { return model == -2 || (model >= 1 && model <= 14); }

// Condition (b) of a size or shift condition: m - n5 a multiple of n4 (0 when n4 is 0).
bool multiple_of(int m, int n5, int n4) { return n4 == 0 ? m == n5 : (m - n5) % n4 == 0; }

}  // namespace

// Counts the rows whose three index multipliers are zero, whatever their last two numbers are;
// such a row gives m = 0 for every reflection and selects nothing by index.
int Count_Zero_Shift_Conditions(const std::array<std::array<int, 5>, 10>& conditions) {
    int n = 0;
    for (const auto& c : conditions)
        if (c[0] == 0 && c[1] == 0 && c[2] == 0) ++n;
    return n;
}

float STRAIN(const Micro_Pattern& pat, const Micro_Phase& ph, const std::array<float, 3>& H, float Q,
             const Micro_Metric& metric, const float* par, Micro_Deriv* deriv) {
    // Cleared before the model is chosen, so that slots the model does not use, and the paths that
    // return 0, report zero derivatives.
    if (deriv) deriv->fill(0.0f);
    const float p = strain_prefactor(pat);
    const float* c = par + 17;  // slot 18
    switch (ph.Str) {
        case 0:
            return strain_cell_models(p, ph, H, Q, metric, c, deriv);
        case 1:
            if (laue_code(ph.Strain_Model)) return Strain_Quartic(pat, ph.Strain_Model, H, Q, c, deriv);
            return strain_cell_spreads(p, ph, H, Q, c, deriv);
        case 4: {
            if (!laue_code(ph.Strain_Model)) return 0.0f;
            float Y[21];
            const int n = harmonics(ph.Strain_Model, direction_cosines(ph, H, Q), Y);
            float s = 0.0f;
            // The harmonics sum to a strain s that enters squared, so its sign is lost. The
            // derivatives carry the factor s and vanish when all coefficients are 0, so a
            // refinement started from there gets no slope.
            for (int r = 0; r < n; ++r) s += c[r] * Y[r];
            if (deriv)
                for (int r = 0; r < n; ++r) (*deriv)[r] = 2.0f * p * s * Y[r];
            return p * s * s;
        }
        default:
            return strain_cell_spreads(p, ph, H, Q, c, deriv);
    }
}

float Size_Broadening(const Micro_Pattern& pat, const Micro_Phase& ph, const std::array<float, 3>& H, float Q,
                      const Micro_Metric& metric, bool carries_vector, const float* par, Micro_Deriv* deriv) {
    const float* s = par + 50;  // slot 51
    const int model = ph.Size_Model;
    const bool quadratic = ph.Str == 2 || ph.Str == 3;
    // What passes this test is 1, -1, -2 to -9 and 15 to 22, and the code below relies on it: the
    // index model - 15 stays within the eight table entries. On the early return the record is
    // handed on without being cleared here.
    if (quadratic || model == 30 || model == 0 || (model >= 2 && model <= 14) || model == -14 ||
        (model >= -13 && model <= -10) || (model > 22) || model < -14)
        return Size_Broadening_Simple(pat, model, quadratic, H, Q, carries_vector, s, deriv);
    if (deriv) deriv->fill(0.0f);
    float f = 0.0f;
    if (pat.Uni == 0) f = 0.036475625f * pat.Lambda;
    else if (pat.Uni == 1) f = 0.00063661975f * pat.Dtt1;
    else if (pat.Uni == 2) f = 0.00063661975f * pat.Glb2;
    if (model == 1 || model == -1) {
        const float cp = cos_to_vector(metric, H, ph.Size_Axis, Q, ph.Size_Axis_Norm);
        // Rounding can take cp slightly above 1, which would make 1 - cp*cp negative; the absolute
        // value keeps the root real.
        const float v = model == 1 ? cp : std::sqrt(std::fabs(1.0f - cp * cp));
        if (deriv) (*deriv)[0] = f * v;
        return s[0] * f * v;
    }
    // The conditions are tried in order and the first that holds decides the size, so a narrower
    // condition has to stand before a wider one. Row c, coefficient c and derivative entry c
    // belong together. No match gives a size term of 0.
    if (model >= -9 && model <= -2) {
        const int ih = nint(H[0]), ik = nint(H[1]), il = nint(H[2]);
        const int count = std::min(-model - ph.Zero_Size_Conditions, 9);
        for (int c = 0; c < count; ++c) {
            const Micro_Size_Condition& cd = ph.Size_Conditions[static_cast<std::size_t>(c)];
            const bool any_sign = cd.T[0] == 0 && cd.T[1] == 0 && cd.T[2] == 0;
            // T codes the signs of h, k and l as 1, 2 and 3 with their sign, and 0 for a zero
            // index: (2,-1,4) matches (1,-2,3) only. A T of three zeros accepts all signs.
            if (!any_sign && !(cd.T[0] == sign_of(ih) && cd.T[1] == 2 * sign_of(ik) && cd.T[2] == 3 * sign_of(il)))
                continue;
            // The sum is rounded, not the indices, because H may be fractional when a propagation
            // vector has been added. With N4 = 3 and N5 = 1 the values m = 4 and m = -2 pass, m =
            // 3 does not.
            const int m = nint(cd.N[0] * H[0] + cd.N[1] * H[1] + cd.N[2] * H[2]);
            const int N4 = nint(cd.N[3]), N5 = nint(cd.N[4]);
            if ((N4 == N5 && m == 0) || multiple_of(m, N5, N4)) {
                if (deriv) (*deriv)[static_cast<std::size_t>(c)] = f;
                return f * s[c];
            }
        }
        return 0.0f;
    }
    // Spherical harmonics 15..22, by the strain table's Laue codes.
    static constexpr int laue_of[8] = {2, 7, 13, 3, 11, 6, 4, 1};
    float Y[21];
    // The size is linear in its coefficients, unlike the harmonic strain: the derivatives are f
    // times the harmonics, do not depend on the coefficients, and the sum keeps its sign.
    const int n = harmonics(laue_of[model - 15], direction_cosines(ph, H, Q), Y);
    float y = 0.0f;
    for (int r = 0; r < n; ++r) {
        y += s[r] * Y[r];
        if (deriv) (*deriv)[static_cast<std::size_t>(r)] = f * Y[r];
    }
    return f * y;
}

// Tells the caller which slot entry 0 of the shift record stands for. It has to agree with
// Hkl_Shift, which reads par[37] for these three codes and starts at par[63] for the others.
int Hkl_Shift_First_Slot(int mods) { return (mods == 1 || mods == -1 || mods == 2) ? 38 : 64; }

float Hkl_Shift(const Micro_Pattern& pat, const Micro_Phase& ph, const std::array<float, 3>& H, float t, float Q,
                const Micro_Metric& metric, float fhasen, const float* par, Micro_Deriv* deriv) {
    if (deriv) deriv->fill(0.0f);
    const int mods = ph.ModS;
    if (mods == 0) return 0.0f;
    if (mods == 1 || mods == -1) {
        const float cp = cos_to_vector(metric, H, ph.Shift_Axis, Q, ph.Shift_Axis_Norm);
        const float v = mods == 1 ? cp : std::sqrt(std::fabs(1.0f - cp * cp));
        if (deriv) (*deriv)[0] = v;
        return par[37] * v;
    }
    if (mods == 2) {
        // With Q = 1/d^2, Bragg's law makes s the squared sine of theta, so tau is tan(theta): s =
        // 0.25 gives 0.577, the tangent of 30 degrees. The absolute value keeps the root real when
        // s exceeds 1.
        const float s = Q * pat.Lambda * pat.Lambda / 4.0f;
        const float tau = std::sqrt(std::fabs(s / (1.0f - s)));
        if (deriv) (*deriv)[0] = tau * fhasen;
        return par[37] * tau * fhasen;
    }
    if ((mods >= 101 && mods <= 114) || mods == -102) return Hkl_Shift_Generalised(pat, mods, H, t, Q, par + 63, deriv);
    if (mods < -10 || mods > -2) return 0.0f;
    float g = 0.0f;
    // The factor g turns a condition's coefficient into a shift on the pattern's scale. Q has to
    // be nonzero for Uni 0 and 1, and t for Uni 2.
    if (pat.Uni == 0) g = 2.0f * t / Q * 0.01f;
    else if (pat.Uni == 1) g = -0.01f * t * pat.Dtt1 / Q;
    else if (pat.Uni == 2) g = 0.005f * pat.Glb2 / t;
    // Zero rows are taken off the number of rows read, not skipped in the loop, so the rows in use
    // have to come first.
    const int count = std::min(-mods - ph.Zero_Shift_Conditions, 10);
    for (int c = 0; c < count; ++c) {
        const auto& n = ph.Shift_Conditions[static_cast<std::size_t>(c)];
        const int m = nint(static_cast<float>(n[0]) * H[0] + static_cast<float>(n[1]) * H[1] +
                           static_cast<float>(n[2]) * H[2]);
        bool holds;
        if (n[3] == n[4]) {
            holds = m == 0 || multiple_of(m, n[4], n[3]);
        } else {
            // This ends the whole search, not just this row: once a row with differing last
            // numbers gives m = 0, the shift is 0 even if a later row would hold. Row order
            // therefore matters here too.
            if (m == 0) return 0.0f;
            holds = multiple_of(m, n[4], n[3]);
        }
        if (holds) {
            // The shift is linear in the coefficient of the first row that holds, so g is the
            // whole derivative and the other entries stay 0.
            if (deriv) (*deriv)[static_cast<std::size_t>(c)] = g;
            return g * par[63 + c];
        }
    }
    return 0.0f;
}

}  // namespace korvane
