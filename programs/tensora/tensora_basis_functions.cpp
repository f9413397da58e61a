// Basis functions of the irreps of a site by projection operators, their listing,
// the block of lines for the control file and the symbolic Fourier coefficients.
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "math/comparisons.h"
#include "math/linear_dependence.h"
#include "math/math_state.h"
#include "math/matrix.h"
#include "runtime/format.h"
#include "tensora/tensora_site_analysis.h"
#include "tensora/tensora_rounding.h"
#include "tensora/tensora_state.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr int Max_Basis = Max_Basis_Functions;
constexpr int Max_Constants = Max_Real_Constants;
const std::string coefficient_symbols = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
const std::string& constant_name(int k) { return constant_names[static_cast<std::size_t>(k)]; }

// Working storage of the independence tests of one irrep, filled as the functions are
// found: an orthonormal set spanning them (Gram-Schmidt, in the order found) and the
// functions themselves, the rows of the rank test.
using Orthonormal_Vector = std::array<std::complex<double>, Max_Site_Components>;
std::array<Orthonormal_Vector, Max_Basis_Functions> orthonormal_set{};
int n_orthonormal = 0;
odx::Matrix<std::complex<float>> held_functions(Max_Basis_Functions, Max_Site_Components);

// The part of the first n components of x outside the orthonormal set.
Orthonormal_Vector residual(const Basis_Function& x, int n) {
    Orthonormal_Vector r{};
    for (int c = 0; c < n; ++c) r[static_cast<std::size_t>(c)] = x[static_cast<std::size_t>(c)];
    for (int k = 0; k < n_orthonormal; ++k) {
        const auto& e = orthonormal_set[static_cast<std::size_t>(k)];
        std::complex<double> dot = 0.0;
        for (int c = 0; c < n; ++c) dot += std::conj(e[static_cast<std::size_t>(c)]) * r[static_cast<std::size_t>(c)];
        for (int c = 0; c < n; ++c) r[static_cast<std::size_t>(c)] -= dot * e[static_cast<std::size_t>(c)];
    }
    return r;
}

void clear_independence_tests() {
    n_orthonormal = 0;
    for (auto& e : orthonormal_set) e.fill({});
    std::fill(held_functions.data.begin(), held_functions.data.end(), std::complex<float>{});
}

// A function stored as number k (0-based) joins the sets of the independence tests.
void hold_for_independence_tests(int k, const Basis_Function& v, int n) {
    for (int c = 0; c < n; ++c) held_functions(k, c) = v[static_cast<std::size_t>(c)];
    Orthonormal_Vector r = residual(v, n);
    double norm = 0.0;
    for (int c = 0; c < n; ++c) norm += std::norm(r[static_cast<std::size_t>(c)]);
    norm = std::sqrt(norm);
    if (norm < 1e-12) return;
    for (int c = 0; c < n; ++c) r[static_cast<std::size_t>(c)] /= norm;
    orthonormal_set[static_cast<std::size_t>(n_orthonormal++)] = r;
}

// Relative residual of v after Gram-Schmidt against the functions held so far.
bool nearly_dependent(const Basis_Function& v, int n) {
    double norm = 0.0, res = 0.0;
    for (int c = 0; c < n; ++c) norm += std::norm(std::complex<double>(v[static_cast<std::size_t>(c)]));
    const Orthonormal_Vector r = residual(v, n);
    for (int c = 0; c < n; ++c) res += std::norm(r[static_cast<std::size_t>(c)]);
    return norm == 0.0 || std::sqrt(res / norm) < 1e-4;
}

std::string digit(int k) { return k >= 10 ? std::string("*") : std::string(1, static_cast<char>('0' + k)); }

// 1-based substring C(a..b), empty when out of range.
std::string sub(const std::string& c, int a, int b) {
    if (a < 1) a = 1;
    if (b > static_cast<int>(c.size())) b = static_cast<int>(c.size());
    if (b < a) return {};
    return c.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
}

void blank_range(std::string& c, int a, int b) {
    for (int i = std::max(a, 1); i <= b && i <= static_cast<int>(c.size()); ++i) c[static_cast<std::size_t>(i - 1)] = ' ';
}

// 1-based position of the first occurrence, 0 when none.
int index_of(const std::string& c, const std::string& what) {
    const std::size_t p = c.find(what);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

struct Expressions {
    std::array<std::string, 3> e;
    bool any = false;
    void append(int c, const std::string& text) {
        auto& s = e[static_cast<std::size_t>(c)];
        s += text;
        if (s.size() > 40) s.resize(40);
        any = true;
    }
    void clean_up() {
        for (auto& s : e)
            if (!s.empty() && s[0] == '+') s[0] = ' ';
        if (any)
            for (auto& s : e)
                if (ft::is_blank(s)) s = "0";
    }
};

// Does every term of the component contain the name?
bool component_has_factor(const std::string& comp, const std::string& name) {
    const std::string c = ft::trimmed(comp);
    bool has_sign = false;
    for (char ch : c)
        if (ch == '+' || ch == '-') has_sign = true;
    if (!has_sign) return c.find(name) != std::string::npos || ft::adjustl(c) == "0";
    std::string term;
    for (std::size_t i = 0; i <= c.size(); ++i) {
        if (i == c.size() || c[i] == '+' || c[i] == '-') {
            if (!ft::is_blank(term) && term.find(name) == std::string::npos) return false;
            term.clear();
            if (i < c.size()) term += c[i];
        } else {
            term += c[i];
        }
    }
    return true;
}

}  // namespace

std::string Factor_Common_Constant(const std::string& x, const std::string& y, const std::string& z) {
    std::string text = "(" + ft::trimmed(x) + "," + ft::trimmed(y) + "," + ft::trimmed(z) + ")";
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot < 2) return text;
    const std::string name = text.substr(dot - 2, 2);
    std::array<std::string, 3> comp{x, y, z};
    for (const auto& c : comp)
        if (!component_has_factor(c, name)) return text;
    for (auto& c : comp) {
        for (std::size_t p = 0; p + name.size() <= c.size(); ++p)
            if (c.compare(p, name.size(), name) == 0) {
                for (std::size_t q = p; q < p + name.size() + 1 && q < c.size(); ++q) c[q] = ' ';
            }
        c = odx::Remove_Blanks(c);
    }
    return name + ".(" + comp[0] + "," + comp[1] + "," + comp[2] + ")";
}

std::string Combine_Sk_Text(const std::string& real_text, const std::string& imag_text,
                            std::span<const float> constants) {
    std::string C = odx::Remove_Blanks(real_text) + odx::Remove_Blanks(imag_text);
    const int p1 = index_of(C, ".");
    const int p2 = p1 ? static_cast<int>(C.rfind('.')) + 1 : 0;
    const int pi = index_of(C, "i");
    const int L = static_cast<int>(ft::len_trim(C));
    if (p1 && p2 != p1 && pi) {
        const std::string A = sub(C, p1 + 2, pi - 3);
        std::string B = sub(C, p2 + 2, L - 1);
        auto combine = [&](bool minus) {
            blank_range(C, p1 + 1, pi - 2);
            blank_range(C, p2 + 1, L - 1);
            blank_range(C, p1, p1);
            blank_range(C, p2, p2);
            if (minus && pi >= 2 && C[static_cast<std::size_t>(pi - 2)] == '+') C[static_cast<std::size_t>(pi - 2)] = '-';
            C = odx::Remove_Blanks(C);
            const std::size_t colon = C.find(':');
            if (colon != std::string::npos) C.insert(colon + 1, " (");
            const std::size_t ii = C.find('i');
            if (ii != std::string::npos) C.insert(ii + 1, ".");
            C += ".(" + A + ")";
        };
        if (A == B) {
            combine(false);
        } else {
            const std::size_t c1 = B.find(','), c2 = B.rfind(',');
            if (c1 != std::string::npos && c2 != c1) {
                std::array<std::string, 3> parts{B.substr(0, c1), B.substr(c1 + 1, c2 - c1 - 1), B.substr(c2 + 1)};
                for (int k = 2; k >= 0; --k) {
                    auto& s = parts[static_cast<std::size_t>(k)];
                    if (!s.empty() && s[0] == '-') s.erase(0, 1);
                    else if (!s.empty() && s[0] == '0') {
                    } else s = "-" + s;
                }
                B = odx::Remove_Blanks(parts[0] + "," + parts[1] + "," + parts[2]);
                if (A == B) combine(true);
            }
        }
    }
    const std::size_t colon = C.find(':');
    if (colon != std::string::npos && (colon + 1 >= C.size() || C[colon + 1] != ' ')) C.insert(colon + 1, " ");
    const std::size_t ii = C.find('i');
    if (ii != std::string::npos && (ii + 1 >= C.size() || C[ii + 1] != '.')) C.insert(ii + 1, ".");
    const int q = index_of(C, ").(");
    if (q) {
        auto value = [&](const std::string& name) {
            for (std::size_t k = 0; k < constants.size(); ++k)
                if (constant_name(static_cast<int>(k)) == name) return constants[k];
            return 0.0f;
        };
        float yv = value(sub(C, q - 2, q - 1));
        if (sub(C, q - 5, q - 5) == "-") yv = -yv;
        const float phi = std::atan2(yv, value(sub(C, q - 7, q - 6))) * 0.15915494f;
        C += " = " + ft::trimmed(sub(C, q + 2, static_cast<int>(C.size())));
        std::string e = phi < 0.0f ? " . exp{-2.pi.i.          }" : " . exp{ 2.pi.i.          }";
        e.replace(15, 10, rt::format("(f10.7)", std::fabs(phi)));
        C += ft::trimmed(e);
    }
    return C;
}

namespace {

// The lattice translations as generators, in fixed storage: the three axes and at most two
// centring vectors.
struct Lattice_Generators {
    std::array<std::array<double, 3>, 5> t{};
    int n = 0;
    std::span<const std::array<double, 3>> all() const { return {t.data(), static_cast<std::size_t>(n)}; }
};

Lattice_Generators fixed_lattice_generators(char letter) {
    Lattice_Generators g;
    auto add = [&](std::array<double, 3> v) { g.t[static_cast<std::size_t>(g.n++)] = v; };
    add({1, 0, 0});
    add({0, 1, 0});
    add({0, 0, 1});
    const double h = 0.5, a = 1.0 / 3.0, b = 2.0 / 3.0;
    switch (letter) {
        case 'A': add({0, h, h}); break;
        case 'B': add({h, 0, h}); break;
        case 'C': add({h, h, 0}); break;
        case 'I': add({h, h, h}); break;
        case 'F': add({0, h, h}), add({h, 0, h}); break;
        case 'R': add({b, a, a}), add({a, b, b}); break;
        default: break;
    }
    return g;
}

}  // namespace

// The lattice translations as generators: the axes and the centring vectors.
std::vector<std::array<double, 3>> lattice_generators(char letter) {
    const Lattice_Generators g = fixed_lattice_generators(letter);
    const auto all = g.all();
    return {all.begin(), all.end()};
}

// Do two propagation vectors differ by a vector of the reciprocal lattice?
bool same_k(const std::array<double, 3>& p, const std::array<double, 3>& q, std::span<const std::array<double, 3>> lattice) {
    for (const auto& t : lattice) {
        const double s = (p[0] - q[0]) * t[0] + (p[1] - q[1]) * t[1] + (p[2] - q[2]) * t[2];
        if (std::fabs(s - std::round(s)) > 1e-3) return false;
    }
    return true;
}

namespace {

// A d x d complex matrix by rows (element (r, c) at r d + c), in storage for the largest
// dimension of the tables.
constexpr int Max_Dim = 48;
using Cmat = std::array<std::complex<double>, Max_Dim * Max_Dim>;
using Kvec = std::array<double, 3>;

// Element (r, c) of the matrix of irrep t for operator g (1-based).
std::complex<double> irrep_element(int t, int r, int c, int g) {
    return static_cast<double>(irrep_matrix_modulus(r, c, t, g)) *
           std::exp(std::complex<double>(0.0, two_pi * static_cast<double>(irrep_matrix_phase(r, c, t, g))));
}

// Matrix of irrep t (dimension d) for operator g, by rows.
void irrep_matrix(int t, int d, int g, Cmat& m) {
    for (int r = 1; r <= d; ++r)
        for (int c = 1; c <= d; ++c) m[static_cast<std::size_t>((r - 1) * d + c - 1)] = irrep_element(t, r, c, g);
}

// Work matrices of the arm projector's test of the layout.
std::array<Cmat, 4> arm_work{};

// The projector onto the part of a physically irreducible representation read from a block
// that belongs to the arm k.  Its real forms are built over the arms of the star, taken in
// the order of the operators that first reach them (one arm per pair +-k for a real irrep
// whose arms are not their own opposites): a lattice translation t acts on the block of
// stored arm k_j as the rotation (cos, sin; -sin, cos) of 2 pi k_j.t between the block's
// halves, so the vectors e_r + i e_(h+r) belong to k_j, e_r - i e_(h+r) to -k_j.  The
// coset representatives alone do not tell the arms apart: without this projector a
// projection over them mixes the arms of the star.  False when the irrep has one arm, or
// when the block's matrices do not transform under the translations as that layout says.
bool arm_projector(int t, int d, Cmat& P, std::vector<std::array<double, 3>>* layout_out = nullptr, int* b_out = nullptr) {
    auto& S = State;
    if (!S.full_group_ir && !S.extended_little_group) return false;
    if (d < 1 || d > Max_Dim) return false;
    const Lattice_Generators generators = fixed_lattice_generators(S.lattice_letter);
    const auto lattice = generators.all();
    const std::array<double, 3> k{S.k_vector[0], S.k_vector[1], S.k_vector[2]};
    const std::array<double, 3> minus_k{-k[0], -k[1], -k[2]};
    std::array<Kvec, Max_Ops> arms{};
    int s = 0;
    for (int g = 0; g < S.n_ops; ++g) {
        const auto& R = S.op_rotation[static_cast<std::size_t>(g)];
        // k R^-1: the inverse of an integer rotation by its adjugate over the determinant
        std::array<std::array<double, 3>, 3> inv{};
        const double det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                           R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                           R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
        if (det == 0.0) return false;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
                inv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = (R[i1][j1] * R[i2][j2] - R[i1][j2] * R[i2][j1]) / det;
            }
        std::array<double, 3> q{};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 3; ++i) q[static_cast<std::size_t>(c)] += k[static_cast<std::size_t>(i)] * inv[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
        bool known = false;
        for (int i = 0; i < s; ++i) known = known || same_k(arms[static_cast<std::size_t>(i)], q, lattice);
        if (!known) arms[static_cast<std::size_t>(s++)] = q;
    }
    const bool k_is_minus_k = same_k(k, minus_k, lattice);
    if (s <= 1) return false;
    // the arms stored: all, or one of each pair +-k_j for a real irrep
    std::array<int, Max_Ops> stored{};
    int n_stored = 0;
    const bool real = S.irrep_norm[static_cast<std::size_t>(t - 1)] == 1;
    if (real) {
        std::array<int, Max_Ops> partner{};
        partner.fill(-1);
        int self = 0;
        for (int i = 0; i < s; ++i) {
            const auto& a = arms[static_cast<std::size_t>(i)];
            for (int j = 0; j < s; ++j)
                if (same_k({-a[0], -a[1], -a[2]}, arms[static_cast<std::size_t>(j)], lattice)) partner[static_cast<std::size_t>(i)] = j;
            if (partner[static_cast<std::size_t>(i)] < 0) return false;
            self += partner[static_cast<std::size_t>(i)] == i;
        }
        if (self != 0 && self != s) return false;
        std::array<bool, Max_Ops> taken{};
        for (int i = 0; i < s; ++i) {
            if (taken[static_cast<std::size_t>(i)]) continue;
            stored[static_cast<std::size_t>(n_stored++)] = i;
            taken[static_cast<std::size_t>(i)] = taken[static_cast<std::size_t>(partner[static_cast<std::size_t>(i)])] = true;
        }
    } else {
        for (int i = 0; i < s; ++i) stored[static_cast<std::size_t>(n_stored++)] = i;
    }
    // The arms of the rows, in blocks of b: a block of the extended little group holds the
    // rows of the arm k, and of -k after them when it is stored apart.
    std::array<Kvec, Max_Ops> layout{};
    int nst = 0;
    if (S.extended_little_group) {
        // where -k is in no arm of the star the block holds the real form of the arm k alone
        bool minus_in_star = false;
        for (int i = 0; i < s; ++i) minus_in_star = minus_in_star || same_k(arms[static_cast<std::size_t>(i)], minus_k, lattice);
        layout[static_cast<std::size_t>(nst++)] = k;
        if (!real && !k_is_minus_k && minus_in_star) layout[static_cast<std::size_t>(nst++)] = minus_k;
    } else {
        for (int i = 0; i < n_stored; ++i) layout[static_cast<std::size_t>(nst++)] = arms[static_cast<std::size_t>(stored[static_cast<std::size_t>(i)])];
    }
    if (d % nst != 0) return false;
    const int b = d / nst, h = b / 2;
    // the rows of the arm k (with a sign +1 for e_r + i e_(h+r), -1 for e_r - i e_(h+r))
    std::fill(P.begin(), P.begin() + d * d, std::complex<double>{});
    auto put = [&](int r1, int r2, double sign) {
        // the projector (v v^+) on v = (e_r1 + i sign e_r2) / sqrt 2, within the d leading rows
        if (r1 >= d || r2 >= d) return false;
        const std::complex<double> I(0.0, sign);
        P[static_cast<std::size_t>(r1 * d + r1)] += 0.5;
        P[static_cast<std::size_t>(r2 * d + r2)] += 0.5;
        P[static_cast<std::size_t>(r2 * d + r1)] += 0.5 * I;
        P[static_cast<std::size_t>(r1 * d + r2)] += -0.5 * I;
        return true;
    };
    for (int jj = 0; jj < nst; ++jj) {
        const auto& a = layout[static_cast<std::size_t>(jj)];
        const bool plus = same_k(a, k, lattice), minus = same_k({-a[0], -a[1], -a[2]}, k, lattice);
        if (!plus && !minus) continue;
        const int o = jj * b;
        if (plus && minus) {
            for (int r = o; r < o + b; ++r) {
                if (r >= d) return false;
                P[static_cast<std::size_t>(r * d + r)] = 1.0;
            }
            continue;
        }
        for (int r = 0; r < h; ++r)
            if (!put(o + r, o + h + r, plus ? 1.0 : -1.0)) return false;
    }
    // The layout holds when every matrix carries the translations' action across:
    // D(g) T(t) = T(R t) D(g) on the rows kept, for the axes of the lattice.
    auto translation = [&](const std::array<double, 3>& tv, Cmat& T) {
        std::fill(T.begin(), T.begin() + d * d, std::complex<double>{});
        for (int jj = 0; jj < nst; ++jj) {
            const auto& a = layout[static_cast<std::size_t>(jj)];
            const double phi = two_pi * (a[0] * tv[0] + a[1] * tv[1] + a[2] * tv[2]);
            const int o = jj * b;
            for (int r = o; r < o + b && r < d; ++r) T[static_cast<std::size_t>(r * d + r)] = std::cos(phi);
            for (int r = 0; r < h; ++r)
                if (o + h + r < d) {
                    T[static_cast<std::size_t>((o + r) * d + o + h + r)] = std::sin(phi);
                    T[static_cast<std::size_t>((o + h + r) * d + o + r)] = -std::sin(phi);
                }
        }
    };
    auto product = [d](const Cmat& x, const Cmat& y, Cmat& z) {
        std::fill(z.begin(), z.begin() + d * d, std::complex<double>{});
        for (int i = 0; i < d; ++i)
            for (int l = 0; l < d; ++l) {
                const auto xil = x[static_cast<std::size_t>(i * d + l)];
                if (xil == 0.0) continue;
                for (int j = 0; j < d; ++j) z[static_cast<std::size_t>(i * d + j)] += xil * y[static_cast<std::size_t>(l * d + j)];
            }
    };
    // Work matrices of the test, module storage of the largest size.
    Cmat& D = arm_work[0];
    Cmat& T = arm_work[1];
    Cmat& left = arm_work[2];
    Cmat& right = arm_work[3];
    for (int g = 1; g <= S.n_ops; ++g) {
        irrep_matrix(t, d, g, D);
        const auto& R = S.op_rotation[static_cast<std::size_t>(g - 1)];
        for (const auto& tv : lattice) {
            std::array<double, 3> rt{};
            for (int i = 0; i < 3; ++i) rt[static_cast<std::size_t>(i)] = R[i][0] * tv[0] + R[i][1] * tv[1] + R[i][2] * tv[2];
            translation(tv, T);
            product(D, T, left);
            translation(rt, T);
            product(T, D, right);
            for (int x = 0; x < d * d; ++x)
                if (std::abs(left[static_cast<std::size_t>(x)] - right[static_cast<std::size_t>(x)]) > 1e-3) return false;
        }
    }
    if (layout_out) layout_out->assign(layout.begin(), layout.begin() + nst);
    if (b_out) *b_out = b;
    return true;
}

// The projector onto the arm k of the irrep in hand, and one row of its matrices taken onto
// that arm for every operator.
Cmat arm_matrix{};
std::array<std::array<std::complex<double>, Max_Dim>, Max_Ops> arm_rows{};

// The projections of the components of every atom by the matrix elements of irrep t; a
// projection that depends on the earlier ones is dropped.  For an irrep of several arms read
// from a block, the matrices are first taken onto the arm k (the sum over the lattice
// translations of the full group, done in closed form), so that the functions found are
// the irrep's own on the arm k.
void projected_basis(int t, int d, int nc) {
    auto& S = State;
    for (auto& v : basis_vectors) v.fill({});
    is_complex.fill(false);
    n_bas = 0;
    clear_independence_tests();
    odx::Reset_Math_Error();
    bool too_many = false;
    const bool on_arm = arm_projector(t, d, arm_matrix);
    // The operators of the extended little group need not carry atom 1 onto every atom of
    // the site: its projections start from every atom (from atom 1 alone the functions of
    // the atoms it does not reach would be missing).
    const int seeds = S.extended_little_group && !S.full_group_ir ? nc / 3 : 1;
    for (int seed = 0; seed < seeds; ++seed)
    for (int i = 1; i <= d; ++i) {
        if (on_arm && arm_matrix[static_cast<std::size_t>((i - 1) * d + i - 1)] == 0.0) continue;
        // row i of the matrices taken onto the arm k, one per operator
        if (on_arm)
            for (int g = 1; g <= S.n_ops; ++g) {
                auto& row = arm_rows[static_cast<std::size_t>(g - 1)];
                std::fill(row.begin(), row.begin() + d, std::complex<double>{});
                for (int l = 0; l < d; ++l) {
                    const auto p = arm_matrix[static_cast<std::size_t>((i - 1) * d + l)];
                    if (p == 0.0) continue;
                    for (int j = 0; j < d; ++j) row[static_cast<std::size_t>(j)] += p * irrep_element(t, l + 1, j + 1, g);
                }
            }
        for (int j = 1; j <= d; ++j)
            for (int m = 1; m <= 3; ++m) {
                auto& P = projected_vector;
                P.fill({});
                for (int g = 1; g <= S.n_ops; ++g) {
                    const auto gi = static_cast<std::size_t>(g - 1);
                    const auto si = static_cast<std::size_t>(seed);
                    const int a = S.op_image_atom[gi][si];
                    if (a < 1) continue;
                    std::complex<double> w;
                    double M = 1.0;
                    if (!on_arm) {
                        const float F = irrep_matrix_phase(i, j, t, g);
                        M = irrep_matrix_modulus(i, j, t, g);
                        const double angle = -two_pi * static_cast<double>(S.op_return_phase[gi][si] + F);
                        w = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
                    } else {
                        const double angle = -two_pi * static_cast<double>(S.op_return_phase[gi][si]);
                        w = std::conj(arm_rows[gi][static_cast<std::size_t>(j - 1)]) *
                            std::complex<double>(std::cos(angle), std::sin(angle));
                    }
                    for (int c = 0; c < 3; ++c) {
                        const float factor = static_cast<float>(S.vector_rep_matrix[gi][c][m - 1] * M);
                        P[static_cast<std::size_t>(3 * (a - 1) + c)] += static_cast<double>(factor) * w;
                    }
                }
                double sum = 0.0, sum_im = 0.0;
                for (int c = 0; c < nc; ++c) {
                    const auto& z = P[static_cast<std::size_t>(c)];
                    sum += std::abs(z);
                    sum_im += std::fabs(z.imag());
                }
                if (sum <= 0.002) continue;
                Basis_Function v{};
                for (int c = 0; c < nc; ++c) v[static_cast<std::size_t>(c)] = std::complex<float>(P[static_cast<std::size_t>(c)]);
                bool dependent = false;
                // Irrep matrices in single precision leave dependent sums a few 1e-6 apart,
                // above the absolute tolerance of the rank test, which alone would count
                // them as new functions (more than the irrep spans): a function within 1e-4
                // (relative) of the span of the earlier ones is dependent as well. The rank
                // test is left for the sums that pass this one.
                if (n_bas > 0) dependent = nearly_dependent(v, nc);
                if (!dependent && n_bas > 0) {
                    odx::Linear_DependentC(v, nc, held_functions, n_bas, nc, dependent);
                    if (odx::Math_Error_Flag) {
                        rt::write_record(rt::screen_unit, ft::fit(odx::Math_Error_Message, 150));
                        odx::Reset_Math_Error();
                        dependent = true;
                    }
                }
                if (dependent) continue;
                if (n_bas >= Max_Basis) {
                    too_many = true;
                    continue;
                }
                basis_vectors[static_cast<std::size_t>(n_bas)] = v;
                is_complex[static_cast<std::size_t>(n_bas)] = sum_im > 0.002;
                hold_for_independence_tests(n_bas, v, nc);
                ++n_bas;
            }
    }
    if (too_many)
        rt::write(rt::screen_unit, "(a,i3,a)", " => More than ", Max_Basis, " basis functions: the further ones are left out");
}

// Scaling of each function (its smallest significant component becomes +-1) and the
// constants of the components that are not integers.
void scale_basis(int nc) {
    n_const = 0;
    real_constants.fill(0.0f);
    for (int b = 0; b < n_bas; ++b) {
        auto& v = basis_vectors[static_cast<std::size_t>(b)];
        float smallest = 0.0f, largest = 0.0f;
        for (int c = 0; c < nc; ++c) {
            const auto& z = v[static_cast<std::size_t>(c)];
            for (float x : {std::fabs(z.real()), std::fabs(z.imag())}) {
                largest = std::max(largest, x);
                if (x > 0.01f && (smallest == 0.0f || x < smallest)) smallest = x;
            }
        }
        const float div = smallest > 0.0f ? smallest : largest;
        if (div > 0.0f)
            for (int c = 0; c < nc; ++c) {
                auto& z = v[static_cast<std::size_t>(c)];
                z = {z.real() / div, z.imag() / div};
            }
    }
    for (int b = 0; b < n_bas; ++b)
        for (int part = 0; part < 2; ++part)
            for (int c = 0; c < nc; ++c) {
                const auto& z = basis_vectors[static_cast<std::size_t>(b)][static_cast<std::size_t>(c)];
                const float x = part == 0 ? z.real() : z.imag();
                if (odx::Near_Integer(x)) continue;
                const float a = std::fabs(x);
                bool listed = false;
                for (int k = 0; k < n_const; ++k)
                    if (std::fabs(a - real_constants[static_cast<std::size_t>(k)]) < 0.001f) listed = true;
                if (!listed && n_const < Max_Constants) real_constants[static_cast<std::size_t>(n_const++)] = a;
            }
}

// The components of the basis functions on the atoms of site si, four atoms a block.
void list_basis_vectors(int u, std::size_t si, int na) {
    auto& S = State;
    const auto& basis = basis_vectors;
    std::array<bool, Max_Basis_Functions> re_integral{}, im_integral{};
    for (int b = 0; b < n_bas; ++b) {
        bool ri = true, ii = true;
        for (int c = 0; c < 3 * na; ++c) {
            const auto& z = basis[static_cast<std::size_t>(b)][static_cast<std::size_t>(c)];
            ri = ri && odx::Near_Integer(z.real());
            ii = ii && odx::Near_Integer(z.imag());
        }
        re_integral[static_cast<std::size_t>(b)] = ri;
        im_integral[static_cast<std::size_t>(b)] = ii;
    }
    auto triple = [&](const Basis_Function& v, int atom, bool imag, bool integral) {
        std::string s2 = "(";
        for (int c = 0; c < 3; ++c) {
            const auto& z = v[static_cast<std::size_t>(3 * atom + c)];
            const float x = imag ? z.imag() : z.real();
            s2 += integral ? rt::format("(i5)", nint(x)) : rt::format("(f5.2)", x);
        }
        return s2 + ") ";
    };
    for (int first = 0; first < na; first += 4) {
        const int last = std::min(na, first + 4);
        std::string symm = "              SYMM  ", atoms = "              Atoms:    ";
        for (int j = first; j < last; ++j) {
            symm += ft::trimmed(S.site_atom_symm[si][static_cast<std::size_t>(j)]) + "   ";
            atoms += "  " + ft::pad(S.site_atom_label[si][static_cast<std::size_t>(j)], 8) + std::string(8, ' ');
        }
        rt::write_record(u, symm);
        rt::write_record(u, atoms);
        for (int b = 0; b < n_bas; ++b) {
            const auto& v = basis[static_cast<std::size_t>(b)];
            std::string re = rt::format("(a,i2,a,i2,a,i2,a)", " BsV(", b + 1, ",", first + 1, ":", last, "):Re ");
            for (int j = first; j < last; ++j) re += triple(v, j, false, re_integral[static_cast<std::size_t>(b)]);
            rt::write_record(u, re);
            if (is_complex[static_cast<std::size_t>(b)]) {
                std::string im = "               Im ";
                for (int j = first; j < last; ++j) im += triple(v, j, true, im_integral[static_cast<std::size_t>(b)]);
                rt::write_record(u, im);
            }
        }
        rt::write(u, "(a)", " ");
    }
}

}  // namespace

bool Character_By_Wavevector(int t, int g, std::vector<std::array<double, 3>>& q, std::vector<std::complex<double>>& w) {
    q.clear();
    w.clear();
    const int d = State.irrep_dims[static_cast<std::size_t>(t - 1)];
    std::vector<std::array<double, 3>> layout;
    int b = 0;
    if (!arm_projector(t, d, arm_matrix, &layout, &b) || b < 1) return false;
    const auto lattice = lattice_generators(State.lattice_letter);
    Cmat& D = arm_work[0];
    irrep_matrix(t, d, g, D);
    const int h = b / 2;
    auto add = [&](const std::array<double, 3>& k, std::complex<double> c) {
        for (std::size_t x = 0; x < q.size(); ++x)
            if (same_k(q[x], k, lattice)) {
                w[x] += c;
                return;
            }
        q.push_back(k);
        w.push_back(c);
    };
    // on the block of arm a: cos(2 pi a.t) A + sin(2 pi a.t) B, A its trace and B that of the
    // rotation's generator times the block
    for (std::size_t jj = 0; jj < layout.size(); ++jj) {
        const int o = static_cast<int>(jj) * b;
        std::complex<double> A = 0.0, B = 0.0;
        for (int r = o; r < o + b; ++r) A += D[static_cast<std::size_t>(r * d + r)];
        for (int r = 0; r < h; ++r)
            B += D[static_cast<std::size_t>((o + h + r) * d + o + r)] - D[static_cast<std::size_t>((o + r) * d + o + h + r)];
        const auto& a = layout[jj];
        const std::complex<double> I(0.0, 1.0);
        add(a, 0.5 * (A - I * B));
        add({-a[0], -a[1], -a[2]}, 0.5 * (A + I * B));
    }
    return true;
}

void Basis_Functions_Projection(int s) {
    auto& S = State;
    const int u = Listing_Unit, kv = Block_Unit;
    const auto si = static_cast<std::size_t>(s - 1);
    const int na = S.site_n_atoms[si];
    const int nc = 3 * na;
    rt::write(u, "(a)", "");
    rt::write_record(u, std::string(80, '-'));
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", " => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
    rt::write(u, "(a,i2)", "                    Calculation for SITE number: ", s);
    rt::write(u, "(a)", "                (Only non-null functions are written) ");
    rt::write(u, "(a)", "");
    odx::Set_Epsilon_Math(0.002f);

    for (int t = 1; t <= S.n_irreps; ++t) {
        const int n = S.irrep_multiplicity[static_cast<std::size_t>(t - 1)];
        if (n <= 0) continue;
        const int d = S.irrep_dims[static_cast<std::size_t>(t - 1)];
        projected_basis(t, d, nc);
        const auto& basis = basis_vectors;
        scale_basis(nc);
        const std::span<const float> constants(real_constants.data(), static_cast<std::size_t>(n_const));
        int warning = 0;
        if (!S.full_group_ir && !S.extended_little_group) {
            if (n_bas > n * d) warning = 1;
            else if (n_bas < n * d) warning = -1;
        }
        const std::string more = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
        const std::string less = " => Warning! less basis functions than expected ... continue ...";
        if (warning > 0) rt::write_record(rt::screen_unit, more);
        if (warning < 0) rt::write_record(rt::screen_unit, less);

        // Listing
        const std::string plus = "   " + std::string(87, '+');
        const std::string heading = rt::format("(a,i2,a,i2,a,i2,a)", " => Basis functions of Representation IRrep(", t,
                                               ") of dimension ", d, " contained", n, " times in GAMMA");
        rt::write(u, "(a)", "");
        rt::write_record(u, plus);
        rt::write_record(u, heading);
        rt::write_record(u, plus);
        rt::write(u, "(a)", "");
        if (warning != 0) {
            rt::write(u, "(a)", "");
            rt::write_record(u, warning > 0 ? more : less);
        }
        list_basis_vectors(u, si, na);
        rt::write(u, "(a)", "");
        rt::write(u, "(a)", " ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may be complex!)");
        rt::write(u, "(a)", "       ");
        rt::write(u, "(a)", "       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related ");
        rt::write(u, "(a)", "       by lattice translations are the following:");

        // Block file
        if (t == 1) {
            rt::write(kv, "(a,i2)", "                 X       Y       Z           for site: ", s);
            for (int j = 0; j < na; ++j)
                rt::write(kv, "(a,a8,a,3f8.4,a,a60)", " -> ", ft::pad(S.site_atom_label[si][static_cast<std::size_t>(j)], 8), ": ",
                          S.site_atom_xyz[si][static_cast<std::size_t>(j)], "  : ",
                          ft::pad(S.site_atom_origin[si][static_cast<std::size_t>(j)], 60));
        }
        rt::write(kv, "(a)", "");
        rt::write_record(kv, heading);
        rt::write(kv, "(a,i2,a,i2)", "    Representation number    : ", t, " for Site: ", s);
        rt::write(kv, "(a,i2)", "    Number of basis functions: ", n_bas);
        if (warning > 0) rt::write_record(kv, more);
        if (warning < 0) rt::write_record(kv, " => Warning! less basis functions than allowed! ");
        rt::write(kv, "(a)", "");
        rt::write(kv, "(a)", " ----- Block-of-lines for PCR start just below this line");
        const std::string sym = ft::adjustl(S.spgr_symbol);
        const char first_char = sym.empty() ? S.lattice_letter : sym[0];
        rt::write_record(kv, std::string(1, first_char) + " -1                           <--Space group symbol for hkl generation");
        rt::write(kv, "(a)", "! Nsym   Cen  Laue Ireps N_Bas ");
        rt::write(kv, "(5i6)", na, 1, 1, -1, n_bas);
        rt::write(kv, "(a)", "! Real(0)-Imaginary(1) indicator for Ci");
        if (n_bas == 0)
            rt::write(kv, "(a)", "");
        else
            rt::write(kv, "(9i3)", std::vector<int>(static_cast<std::size_t>(n_bas), 0));

        std::vector<std::string> sk_lines;
        for (int j = 0; j < na; ++j) {
            std::array<std::string, 2> lines{"BASR ", "BASI "};
            std::array<Expressions, 2> ex;
            for (int part = 0; part < 2; ++part) {
                std::string& buf = lines[static_cast<std::size_t>(part)];
                for (int b = 0; b < n_bas; ++b) {
                    const auto& v = basis[static_cast<std::size_t>(b)];
                    std::array<float, 3> x{};
                    for (int c = 0; c < 3; ++c) {
                        const auto& z = v[static_cast<std::size_t>(3 * j + c)];
                        x[static_cast<std::size_t>(c)] = part == 0 ? z.real() : z.imag();
                    }
                    const std::string symbol(1, coefficient_symbols[static_cast<std::size_t>(b)]);
                    if (odx::Near_Integer_Vector(x)) {
                        buf += rt::format("(3i3)", nint(x[0]), nint(x[1]), nint(x[2])) + " ";
                        for (int c = 0; c < 3; ++c) {
                            const int k = nint(x[static_cast<std::size_t>(c)]);
                            if (k > 0) ex[static_cast<std::size_t>(part)].append(c, "+" + (k != 1 ? digit(k) : std::string()) + symbol);
                            if (k < 0) ex[static_cast<std::size_t>(part)].append(c, "-" + (k != -1 ? digit(-k) : std::string()) + symbol);
                        }
                    } else {
                        buf += rt::format("(3f8.4)", x[0], x[1], x[2]) + " ";
                        for (int c = 0; c < 3; ++c) {
                            const float val = x[static_cast<std::size_t>(c)];
                            if (std::fabs(val) <= 0.001f) continue;
                            std::string term = val > 0.0f ? "+" : "-";
                            if (odx::Near_Integer(val)) {
                                const int k = std::abs(nint(val));
                                if (k != 1) term += digit(k);
                            } else {
                                for (std::size_t q = 0; q < constants.size(); ++q)
                                    if (std::fabs(std::fabs(val) - constants[q]) < 0.001f) {
                                        term += constant_name(static_cast<int>(q)) + ".";
                                        break;
                                    }
                            }
                            ex[static_cast<std::size_t>(part)].append(c, term + symbol);
                        }
                    }
                }
                ex[static_cast<std::size_t>(part)].clean_up();
            }
            rt::write_record(kv, "SYMM " + ft::pad(S.site_atom_symm[si][static_cast<std::size_t>(j)], 60));
            rt::write_record(kv, ft::trimmed(lines[0]));
            rt::write_record(kv, ft::trimmed(lines[1]));

            std::string real_text = rt::format("(a,i2,a)", "       Sk(", j + 1, "): ");
            if (ex[0].any) real_text += Factor_Common_Constant(ex[0].e[0], ex[0].e[1], ex[0].e[2]);
            std::string imag_text;
            if (ex[1].any)
                imag_text = (ft::len_trim(real_text) < 16 ? "    i  " : "  + i  ") +
                            Factor_Common_Constant(ex[1].e[0], ex[1].e[1], ex[1].e[2]);
            sk_lines.push_back("       " + ft::trimmed(Combine_Sk_Text(real_text, imag_text, constants)));
        }
        rt::write(kv, "(a)", " ----- End-of-block of lines for PCR ");

        for (int j = 0; j < na; ++j) {
            rt::write(u, "(a)", "");
            rt::write(u, "(a,a60,a,a8,3f8.4)", "       SYMM ", ft::pad(S.site_atom_symm[si][static_cast<std::size_t>(j)], 60),
                      "   Atom: ", ft::pad(S.site_atom_label[si][static_cast<std::size_t>(j)], 8),
                      S.site_atom_xyz[si][static_cast<std::size_t>(j)]);
            rt::write_record(u, sk_lines[static_cast<std::size_t>(j)]);
        }
        if (!constants.empty()) {
            rt::write(u, "(a)", "");
            rt::write(u, "(a)", "");
            rt::write(u, "(a)", "        Values of real constants r0,r1,...");
            std::string line = std::string(10, ' ');
            for (std::size_t q = 0; q < constants.size(); ++q) {
                line += rt::format("(a,a,a,f10.6)", "    ", constant_name(static_cast<int>(q)), " = ", constants[q]);
                if (q % 10 == 9 || q + 1 == constants.size()) {
                    rt::write_record(u, line);
                    line.clear();
                }
            }
            if (S.full_output) {
                rt::write(u, "(a)", "");
                rt::write(u, "(a)", "        To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs ");
                rt::write(u, "(a)", "        Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of exp{+/-2.pi.i.K.T },");
                rt::write(u, "(a)", "        being T the translation associated to a symmetry operator");
                rt::write(u, "(a)", "        In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...");
                rt::write(u, "(a)", "        Look for common factors and conjugation operations to further simplify the expressions ");
            }
        }
    }
    rt::write_record(u, std::string(80, '-'));
}

}  // namespace tensora
