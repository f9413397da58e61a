// The unbroadened powder spectrum: every rod of the integration wedge integrated along
// l over the pieces that fall into each angular step, with the Lorentz and polarisation
// factors; the periodicity test of the stacking, the table of Bragg positions and the
// spreading of lines by a finite lateral layer width.
#include <cmath>
#include <new>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {
namespace {

std::string pair_text(bool first, int a, int b) {
    return (first ? std::string("Rz(") : std::string(" + Rz(")) + rt::format("(i2,a,i2)", a, ",", b) + ")";
}

}  // namespace

// The decision uses only the shortest closed layer paths that exist: loops of one layer type, then
// of two, three and four, each length tried only when the shorter ones gave nothing. The caller
// must pass ok as true, because it is written only on failure. A failing call returns before
// stacking_periodic is set, so the flag then keeps its previous value.
void L_STEP(bool& ok) {
    const Engine_Model_Type& m = Engine_Model;
    const int n = m.n_layers;
    auto exists = [&](int i, int j) { return m.pair_exists[std::size_t(i)][std::size_t(j)]; };
    auto rz = [&](int i, int j) { return m.stacking_vector[std::size_t(i)][std::size_t(j)][2]; };
    std::vector<std::vector<int>> paths;  // closed paths as lists of layer types (0-based), start repeated at end
    for (int i = 0; i < n; ++i) {
        if (exists(i, i)) paths.push_back({i, i});
    }
    if (paths.empty()) {
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                if (exists(i, j) && exists(j, i)) paths.push_back({i, j, i});
            }
        }
    }
    if (paths.empty()) {
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                for (int k = j + 1; k < n; ++k) {
                    // With i as the smallest index, a triple has exactly two directed cycles.
                    // Other starting points would only repeat the same z sum.
                    for (const std::vector<int>& p : {std::vector<int>{i, j, k, i}, std::vector<int>{i, k, j, i}}) {
                        bool all = true;
                        for (std::size_t s = 0; s + 1 < p.size(); ++s) all = all && exists(p[s], p[s + 1]);
                        if (all) paths.push_back(p);
                    }
                }
            }
        }
    }
    if (paths.empty()) {
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                for (int k = j + 1; k < n; ++k) {
                    for (int q = k + 1; q < n; ++q) {
                        // Fixing the smallest type i as the start leaves the 3! = 6 orders of the
                        // other three, so no cycle is listed twice under another starting point.
                        const int perms[6][3] = {{j, k, q}, {j, q, k}, {k, j, q}, {k, q, j}, {q, j, k}, {q, k, j}};
                        for (const auto& pm : perms) {
                            const std::vector<int> p{i, pm[0], pm[1], pm[2], i};
                            bool all = true;
                            for (std::size_t s = 0; s + 1 < p.size(); ++s) all = all && exists(p[s], p[s + 1]);
                            if (all) paths.push_back(p);
                        }
                    }
                }
            }
        }
    }
    bool periodic = true;
    double reference = 0.0;
    for (const auto& p : paths) {
        if (!periodic) break;
        double z = 0.0;
        for (std::size_t s = 0; s + 1 < p.size(); ++s) z += rz(p[s], p[s + 1]);
        // A zero sum must be caught before the comparison below, where 0.0 in reference means "not
        // set yet" and reference is also the divisor.
        if (z == 0.0) {
            ok = false;
            rt::write(6, "(1x,a)", p.size() == 2 ? "L_STEP: Non-physical z-component of stacking vector."
                                                 : "L_STEP:Non-physical z-components of stacking vectors");
            std::string line;
            for (std::size_t s = 0; s + 1 < p.size(); ++s) line += pair_text(s == 0, p[s] + 1, p[s + 1] + 1);
            rt::write(6, "(1x,a)", line + " = 0.0");
            return;
        }
        if (reference == 0.0) {
            reference = z;
        } else {
            // Each later path must rise by a whole multiple of the first one, within 0.1 percent.
            // With a reference of 8.4, a rise of 16.8 gives r = 2 and passes, while 12.6 gives r =
            // 1.5, which is 0.5 from the nearest integer against a limit of 0.0015, and ends the
            // search.
            const double r = z / reference;
            periodic = std::abs(r - nint(r)) <= 0.001 * r;
        }
    }
    stacking_periodic = !paths.empty() && periodic;
}

// An l within 0.01 of an integer counts as a Bragg position: 2.996 is entered as 3, 2.98 is
// ignored. GETSPC offers the start of a rod and the end of each step, and neighbouring steps can
// both lie close to the same integer, hence the search for an existing entry. Only the first
// n_bragg entries are valid; the rest of the table is filler.
void Record_Bragg_Position(int h, int k, double l) {
    const Engine_Model_Type& m = Engine_Model;
    const int n = nint(l);
    if (std::abs(n - l) >= 0.01) return;
    for (int e = 0; e < n_bragg; ++e) {
        const auto& b = bragg_hkl[std::size_t(e)];
        if (b[0] == h && b[1] == k && b[2] == n) return;
    }
    // The table grows when a long stacking period meets more reflections than planned.
    if (std::size_t(n_bragg) >= bragg_hkl.size()) {
        // The extra 16 lets even an empty table grow. Both vectors must keep the same length
        // because one index serves them both.
        bragg_hkl.resize(bragg_hkl.size() * 2 + 16);
        bragg_two_theta.resize(bragg_hkl.size());
    }
    // Bragg's law with the rounded n rather than the sampled l, so the stored angle is that of the
    // reflection itself and not of the step boundary.
    const double theta = std::asin(0.5 * m.lambda1 * std::sqrt(m.c0 * double(n) * n + m.a0 * double(h * h) +
                                                             m.b0 * double(k * k) + m.d0 * double(h * k)));
    bragg_hkl[std::size_t(n_bragg)] = {h, k, n};
    bragg_two_theta[std::size_t(n_bragg)] = float(2.0 * theta * m.rad2deg);
    ++n_bragg;
}

// Shares the intensity x of one angular step among its neighbours in raw_spectrum; p and N are
// 1-based point numbers. Rods off the axis, and 00l steps up to ten times the threshold from
// THRESH, get a symmetric profile around p. Stronger 00l steps get a one-sided tail from p towards
// higher angles. broadened_spectrum serves as scratch space for the weights, so its previous
// contents are overwritten.
void Spread_Finite_Width(int h, int k, double l0, double l1, double x, int p, int N) {
    const Engine_Model_Type& m = Engine_Model;
    auto W = [](int q) -> double& { return broadened_spectrum[std::size_t(q - 1)]; };
    auto R = [](int q) -> double& { return raw_spectrum[std::size_t(q - 1)]; };
    if (h != 0 || k != 0 || x <= 10.0 * m.threshold_intensity) {
        const double lm = 0.5 * (l0 + l1);
        const double q = std::sqrt(m.a0 * double(h * h) + m.c0 * lm * lm + m.b0 * double(k * k) + m.d0 * double(h * k));
        const double w = lateral_width_factor / q;
        // r is the number of profile table steps per angular step. The value 201 makes the loop
        // stop at its first pass, which leaves all of x at p. This is also the case for the 00l
        // rod, whose lateral_width_factor comes out as zero in GETSPC.
        const double r = (w > 0.0 && m.width_profile_step > 0.0) ? m.d_theta / (w * m.width_profile_step) : 201.0;
        W(p) = 1.0;
        double norm = 1.0;
        int last = 0;
        for (int mm = 1;; ++mm) {
            const double u = mm * r;
            const int j = int(u);
            if (j >= 100) break;
            const double fr = u - j;
            // Linear interpolation in a table whose centre is entry 100. With r = 2.5 and mm = 3,
            // u is 7.5 and v is the mean of entries 107 and 108. The stop at j = 100 keeps j + 101
            // within entry 200.
            const double v = (1.0 - fr) * m.width_profile[std::size_t(j + 100)] + fr * m.width_profile[std::size_t(j + 101)];
            if (p + mm <= N) W(p + mm) = v;
            if (p - mm >= 1) W(p - mm) = v;
            // Both sides are counted even where a neighbour lies outside 1..N. Intensity spread
            // past the ends is therefore dropped instead of being pushed back onto the points that
            // remain.
            norm += 2.0 * v;
            last = mm;
        }
        const double xs = x / norm;
        R(p) += W(p) * xs;
        for (int mm = 1; mm <= last; ++mm) {
            if (p - mm >= 1) R(p - mm) += W(p - mm) * xs;
            if (p + mm <= N) R(p + mm) += W(p + mm) * xs;
        }
        return;
    }
    double e = m.width_a / m.width_b;
    // Folding the ratio into 0..1 makes the weights independent of which of the two widths is the
    // larger.
    if (e > 1.0) e = 1.0 / e;
    const double lm = 0.5 * (l0 + l1);
    const double S = m.width_profile_scale;
    const double f = 2.0 * lm * m.d_theta / (m.lambda1 * m.cell_c * S * S);
    double sum = 0.0;
    int last = 0;
    for (int nn = 1;; ++nn) {
        // The weight falls with the distance from p, and nn = 1 is p itself. For e = 1 and f = 0.5
        // the first weights are 0.667, 0.5 and 0.4. The sum also takes in weights beyond N, so
        // that part of the tail is lost from the spectrum, not redistributed.
        const double D = 1.0 / (f * nn + 1.0);
        const double wn = D * ((1.0 - e) * D * std::sqrt(double(nn)) + e);
        if (p + nn - 1 <= N) W(p + nn - 1) = wn;
        sum += wn;
        last = nn;
        // The second condition bounds the loop when f is so small that the weights hardly fall.
        if (wn < 1.0e-5 || nn > spectrum_capacity) break;
    }
    const double xs = x / sum;
    for (int nn = 1; nn <= last && p + nn - 1 <= N; ++nn) R(p + nn - 1) += W(p + nn - 1) * xs;
}

// Fills raw_spectrum and the Bragg table, working in theta rather than two theta throughout. The
// integration wedge must already be set, which OPTIMZ does last. The call can change d_theta and
// n_points in the model. On false the reason has already been written out, and the spectrum may be
// partly filled.
bool GETSPC(L_Integrator integrator, const std::string& /*file_name*/) {
    Engine_Model_Type& m = Engine_Model;
    const double th_lo = 0.5 * m.th2_min, th_hi = 0.5 * m.th2_max;
    int N_points = int((th_hi - th_lo) / m.d_theta + 1.0);
    if (N_points > spectrum_capacity) {
        m.d_theta = (th_hi - th_lo) / 200000.0;
        N_points = int((th_hi - th_lo) / m.d_theta + 1.0);
        // The broadening spreads the points of the new step, not the input's count.
        m.n_points = N_points;
        rt::write(6, "(1x)");
        rt::write(6, "(a,g12.5)", " d_theta is too small and has been adjusted to ", 2.0 * m.d_theta * m.rad2deg);
    }
    // The rods add into this array with +=, so the remains of an earlier evaluation have to go
    // first.
    std::fill(raw_spectrum.begin(), raw_spectrum.end(), 0.0);
    bool ok = true;
    L_STEP(ok);
    if (!ok) return false;
    const double Q2_max = std::pow(2.0 * std::sin(th_hi) / m.lambda1, 2);
    const double Q2_min = std::pow(2.0 * std::sin(th_lo) / m.lambda1, 2);
    // A positive value means that the rods within a given Q2 lie inside an ellipse, which is what
    // makes the index bounds below finite. The negated comparison also refuses a NaN.
    const double D = 4.0 * m.a0 * m.b0 - m.d0 * m.d0;
    if (!(D > 0.0) || !std::isfinite(D)) {
        rt::write(6, "(a)", " Illegal cell parameters in GETSPC.");
        rt::write(6, "(a,g12.5)", " 4*a0*b0-d0*d0 = ", D);
        return false;
    }
    // The largest h on the ellipse a0 h h + b0 k k + d0 h k = Q2_max is 2 sqrt(b0 Q2_max / D), and
    // likewise for k with a0. For a0 = b0 = 0.04, d0 = 0 and Q2_max = 1, D is 0.0064, X is 25 and
    // both bounds are 5.
    const double X = 2.0 * std::sqrt(Q2_max) / std::sqrt(D);
    // The rods up to the largest angle. The squares h h and k k of the rod indices are
    // 32-bit integers and overflow from 46341 (a wavelength far below the layer cell): such
    // a bound is refused before it becomes an integer.
    const double h_bound = std::sqrt(m.b0) * X, k_bound = std::sqrt(m.a0) * X;
    constexpr double max_index = 46341.0;
    if (!(h_bound < max_index && k_bound < max_index)) {
        rt::write(6, "(a)", " => ERROR: the wavelength is too short for the layer cell: too many reflection rods.");
        return false;
    }
    const int h_max = int(h_bound);
    const int k_max = int(k_bound);
    // Room for 80 positions per rod of the index rectangle: bounds of 5 and 5 give 80 * 11 * 11 =
    // 9680 entries.
    const std::size_t capacity = std::size_t(80) * std::size_t(2 * h_max + 1) * std::size_t(2 * k_max + 1);
    try {
        bragg_hkl.assign(capacity, {0, 0, 0});
        bragg_two_theta.assign(capacity, 0.0f);
    } catch (const std::bad_alloc&) {
        rt::write(6, "(a)", " => ERROR: the wavelength is too short for the layer cell: too many reflection rods.");
        return false;
    }
    n_bragg = 0;
    std::array<cplx, max_layer_types> dummy{};
    (void)dummy;
    // The last step of a rod may end one point beyond the count; the storage holds it.
    const int N_store = std::min(N_points + 1, spectrum_capacity + 1);
    for (int h = -h_max; h <= h_max; ++h) {
        for (int k = -k_max; k <= k_max; ++k) {
            const double Q2_hk = m.a0 * double(h * h) + m.b0 * double(k * k) + m.d0 * double(h * k);
            // The rectangle of indices encloses the ellipse, so its corners hold rods that the
            // largest angle does not reach. Dropping them also keeps the arcsine below within its
            // domain.
            if (Q2_hk > Q2_max) continue;
            const bool zero = h == 0 && k == 0;
            // The 00l rod has no direction in the plane. Giving it the start angle makes d1 zero,
            // so it passes the first wedge test.
            const double phi = zero ? m.wedge_start_angle : wedge_angle(h, k);
            const double d1 = m.wedge_start_angle - phi, d2 = m.wedge_end_angle - phi;
            bool take;
            // Equal signs of d1 and d2 put the rod outside the wedge. For a wedge from 0 to 1.571,
            // an angle of 2.0 gives (-2.0)(-0.429) = 0.858 and is outside, while 0.8 gives a
            // negative product and is inside.
            if (d1 * d2 > 0.001) {
                take = m.symmetry_code == 1;
            } else if (m.wedge_exclude_end && d2 <= 0.001) {
                take = m.symmetry_code == 1;
            } else if (m.symmetry_code == 11) {
                take = zero;
            } else {
                take = true;
            }
            if (!take) continue;
            const bool on_edge = std::abs(d1) <= 0.001 || std::abs(d2) <= 0.001;
            Prepare_Rod(h, k);
            Calc_HK_Pair_Factors(h, k);
            if (m.finite_width) {
                const double g = m.cell_gamma;
                const double t1 = (h + k * std::cos(m.pi - g)) / (m.width_a * std::sin(m.pi - g));
                const double t2 = k / m.width_b;
                lateral_width_factor = 0.25 * m.lambda1 * std::sqrt(m.a0 * t1 * t1 + m.b0 * t2 * t2);
            }
            double theta_s, l_s;
            if (zero) {
                // The 00l rod starts no lower than one step above zero, unless the range itself
                // ends earlier, because the Lorentz factor divides by sines that vanish at zero
                // angle.
                theta_s = std::max(th_lo, std::min(th_hi, m.d_theta));
                l_s = std::sqrt((std::pow(2.0 * std::sin(theta_s) / m.lambda1, 2) - Q2_hk) / m.c0);
            } else {
                const double theta_hk = std::asin(0.5 * m.lambda1 * std::sqrt(Q2_hk));
                // A rod whose l = 0 point lies at or above the lower limit starts there; any other
                // rod enters the range at the l that corresponds to th_lo.
                if (theta_hk >= th_lo) {
                    l_s = 0.0;
                    theta_s = theta_hk;
                } else {
                    l_s = std::sqrt((Q2_min - Q2_hk) / m.c0);
                    theta_s = std::asin(0.5 * m.lambda1 * std::sqrt(m.c0 * l_s * l_s + Q2_hk));
                }
            }
            Record_Bragg_Position(h, k, l_s);
            // Point 1 starts at th_lo: a rod that begins 3.4 steps above it goes to point 4.
            int p = int((theta_s - th_lo) / m.d_theta) + 1;
            const int n = nint((th_hi - 1.0e-10 - theta_s) / m.d_theta + 1.0);
            if (n <= 0) continue;
            double l_lo = l_s;
            for (int i = 0; i < n; ++i) {
                const double theta_i = theta_s + i * m.d_theta;
                // Cuts the step so that its upper end does not pass th_hi.
                const double dth = std::min(th_hi - theta_i, m.d_theta);
                const double l_hi = std::sqrt((std::pow(2.0 * std::sin(theta_i + dth) / m.lambda1, 2) - Q2_hk) / m.c0);
                bool iok = true;
                // A periodic stacking found by L_STEP overrides the integrator chosen by the
                // caller.
                double x = stacking_periodic ? AGLQ16(h, k, l_lo, l_hi, iok) : integrator(h, k, l_lo, l_hi, iok);
                if (!iok) {
                    rt::write(6, "(a)", " GLQ16 returned error in GETSPC.");
                    return false;
                }
                // The angular factors are taken once, at the middle of the step, not inside the
                // integral.
                const double t = theta_i + 0.5 * dth;
                if (m.radiation == 0) {
                    const double c2 = std::cos(2.0 * t);
                    x = 2.0 * x * (1.0 + c2 * c2) / (std::sin(t) * std::sin(2.0 * t));
                } else if (m.radiation == 1 || m.radiation == 2) {
                    x = 2.0 * x / (std::sin(t) * std::sin(2.0 * t));
                } else {
                    rt::write(6, "(a)", " ERROR: Radiation type is undefined in GETSPC");
                    return false;
                }
                // The 00l rod is its own equivalent and is counted once. Other rods stand for all
                // their equivalents: a wedge of multiplicity 4 with edge weight 0.5 counts an
                // inner rod four times and an edge rod twice, since the opposite edge supplies the
                // other half.
                if (!zero) {
                    x *= m.wedge_multiplicity;
                    if (on_edge) x *= m.wedge_edge_weight;
                }
                Record_Bragg_Position(h, k, l_hi);
                if (p >= 1 && p <= N_store) {
                    if (!m.finite_width) {
                        raw_spectrum[std::size_t(p - 1)] += x;
                    } else {
                        Spread_Finite_Width(h, k, l_lo, l_hi, x, p, N_points);
                    }
                }
                ++p;
                // The next piece begins exactly where this one ended, so the l range has no gaps
                // or overlaps.
                l_lo = l_hi;
            }
        }
    }
    return true;
}

}  // namespace stackfold
