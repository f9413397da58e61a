// Intensity of the faulted crystal at a point (h, k, l): the recursive statistical stack
// through the mean layer waves, an explicit sequence layer by layer, and a point from
// scratch with the X-ray polarisation factor.
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {
namespace {
// Computes the scattered intensity per layer at a point, by the recursive treatment in INTENS or
// by summing an explicit sequence in INTEN2. PNTINT prepares everything for a single point and
// picks one of the two. A caller that uses INTENS or INTEN2 directly must first run Prepare_Rod
// and Calc_HK_Pair_Factors for the same h and k, and pass in form factors for the same l.
std::array<cplx, max_layer_types> point_form{};
// Phase of the step from layer type i to type j at index i + 20 * j, so both indices must stay
// below 20.
std::array<cplx, 400> sequence_phase{};
}  // namespace

// Stores the part of each atom phase that is constant along a rod. It must be repeated whenever h
// or k changes; Layer_Form_Factors adds the l part.
void Prepare_Rod(int h, int k) {
    Engine_Model_Type& m = Engine_Model;
    for (int u = 0; u < m.n_unique_layers; ++u) {
        for (int a = 0; a < m.n_layer_atoms[std::size_t(u)]; ++a) {
            Layer_Atom& at = m.atoms[std::size_t(u)][std::size_t(a)];
            at.hx_ky = h * at.atom_pos[0] + k * at.atom_pos[1];
        }
    }
}

double INTENS(std::span<const cplx> f, int h, int k, double l, bool& ok) {
    const Engine_Model_Type& m = Engine_Model;
    const int n = m.n_layers;
    Calc_Layer_Pair_Matrix(h, k, l);
    // S is a view of the global Layer_Wave, so each call overwrites the waves of the previous
    // point.
    std::span<cplx> S(Layer_Wave.data(), std::size_t(n));
    if (m.infinite) {
        // GET_S receives S already filled with -f, unlike GET_S2 in the other branch.
        for (int i = 0; i < n; ++i) S[std::size_t(i)] = -f[std::size_t(i)];
        ok = GET_S(f, S, h, k, l);
    } else {
        ok = GET_S2(f, S, h, k, l);
    }
    if (!ok) return 0.0;
    double I = 0.0;
    if (!m.all_centrosymmetric) {
        for (int i = 0; i < n; ++i) {
            const cplx& fi = f[std::size_t(i)];
            const cplx& si = S[std::size_t(i)];
            // This is 2 Re(conj(f) S) - |f|^2, weighted by the existence probability. With S equal
            // to f it reduces to |f|^2.
            I += m.existence_prob[std::size_t(i)] * (2.0 * (fi.real() * si.real() + fi.imag() * si.imag()) - std::norm(fi));
        }
    } else {
        for (int i = 0; i < n; ++i) {
            // Form factors of centrosymmetric layers are real, so the imaginary part of S drops
            // out.
            const double fr = f[std::size_t(i)].real();
            I += m.existence_prob[std::size_t(i)] * (2.0 * fr * S[std::size_t(i)].real() - fr * fr);
        }
    }
    return I;
}

// Sets ok to true on every path and returns the squared amplitude of the sequence divided by the
// number of layers.
double INTEN2(std::span<const cplx> f, int h, int k, double l, bool& ok) {
    const Engine_Model_Type& m = Engine_Model;
    ok = true;
    const int N = std::min(nint(m.l_cnt), max_sequence);
    const double L = m.l_cnt;
    if (N < 1) return 0.0;
    cplx psi;
    const int s1 = m.layer_sequence[0] - 1;
    if (N == 1) {
        psi = f[std::size_t(s1)];
    } else if (m.single_type_sequence) {
        const auto& R = m.stacking_vector[std::size_t(s1)][std::size_t(s1)];
        const double x = m.two_pi * (h * R[0] + k * R[1] + l * R[2]);
        const double t = x / m.two_pi;
        // For identical steps the sum is a geometric series whose denominator vanishes when t is
        // an integer. There all layers are in phase and the sum is L: t = 3 gives L * f, while t =
        // 0.5 with L = 4 gives 0.
        if (std::abs(t - nint(t)) <= 1.0e-5) {
            psi = L * f[std::size_t(s1)];
        } else {
            psi = f[std::size_t(s1)] * (1.0 - std::polar(1.0, L * x)) / (1.0 - std::polar(1.0, x));
        }
    } else {
        const int n = m.n_layers;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const double th = m.two_pi * l * m.stacking_vector[std::size_t(i)][std::size_t(j)][2];
                // Calc_HK_Pair_Factors stores the phase of the step i to j at (j, i), which
                // explains the swapped indices.
                sequence_phase[std::size_t(i + 20 * j)] = pair_at(HK_Pair_Phase, j, i) * std::polar(1.0, th);
            }
        }
        psi = f[std::size_t(m.layer_sequence[std::size_t(N - 1)] - 1)];
        // Runs backwards from the last layer so each step costs one product. Three layers a, b, c
        // give f_a + phase_ab * (f_b + phase_bc * f_c).
        for (int p = N - 2; p >= 0; --p) {
            const int a = m.layer_sequence[std::size_t(p)] - 1;
            const int b = m.layer_sequence[std::size_t(p + 1)] - 1;
            psi = f[std::size_t(a)] + sequence_phase[std::size_t(a + 20 * b)] * psi;
        }
    }
    return std::norm(psi) / L;
}

double PNTINT(int h, int k, double l, bool& ok) {
    const Engine_Model_Type& m = Engine_Model;
    // Both preparations must come before the form factors and the intensity, which read hx_ky and
    // the pair factors.
    Prepare_Rod(h, k);
    Calc_HK_Pair_Factors(h, k);
    const double q2 = q2_of(h, k, l);
    std::span<cplx> f(point_form.data(), std::size_t(m.n_layers));
    Layer_Form_Factors(f, q2, l);
    double I = 0.0;
    ok = true;
    if (!m.recursive) {
        I = INTEN2(f, h, k, l, ok);
    } else {
        I = INTENS(f, h, k, l, ok);
        if (!ok) {
            rt::write(6, "(1x,a)", "ERROR returned from INTENS in subroutine PNTINT");
            rt::write(6, "(1x,a,i3,a,i3,a,g12.5)", "h,k,l = ", h, ",", k, ",", l);
            return 0.0;
        }
    }
    if (m.radiation == 0) {
        const double theta = std::asin(0.5 * m.lambda1 * std::sqrt(q2));
        const double c2 = std::cos(2.0 * theta);
        // Polarisation factor for X-rays: 1 at 2 theta = 0 and one half at 2 theta = 90 degrees.
        I = I * (1.0 + c2 * c2) / 2.0;
    }
    return I;
}

}  // namespace stackfold
