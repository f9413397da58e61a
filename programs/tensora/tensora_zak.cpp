// Zak procedure for the small irreps of the little group.
#include "tensora/tensora_zak.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "tensora/tensora_rounding.h"

namespace tensora {

namespace {

// One 24th of a turn in radians, 2 pi / 24. A phase of 6 becomes 1.5707964, a quarter turn, so it
// stands for the factor i.
constexpr float rad_per_24th = 0.2617994f;

// The largest intertwiner system: an extended irrep of dimension 3 (9 unknowns) and 5
// earlier generators.
constexpr int Max_Unknowns = 9;
constexpr int Max_Equation_Rows = 5 * Max_Unknowns;

// The scratch of one chain step, rewritten at every step; 1-based where the tables are.
struct Step_Tables {
    // Little_Group_Irreps uses the slots as follows: 0 holds g^-2, 1 holds g^-1, 49 holds g^2, 48
    // is the product slot, and 47 - s holds the conjugate of h_s. With s at most 24 the conjugates
    // fill slots 46 down to 23, so they never meet the fixed ones.
    Matrix_Table work_elements{};
    // Entry [j][s] is the slot e of the subgroup element whose rotation is that of g^-(j-1) h_s
    // g^(j-1), or 0 when there is none. Little_Group_Irreps fills rows 2 ... p; row 1 is the
    // identity map and is filled only by induce_irrep.
    std::array<std::array<int, 25>, 4> conj_index{};
    // in 24ths, not rounded: k.n of a lattice translation n is a whole number of 24ths only
    // where k is (k = (0,0,0.1) and n = (0,0,1) give 2.4)
    std::array<std::array<float, 25>, 4> conj_phase{};
    // True for the irreps of the current buffer that no orbit has claimed yet.
    std::array<bool, Zak_Max_Irreps + 1> irrep_free{};
    // Slot 1 holds the starting irrep and slot j the one matched by conjugation with g^(j-1), 0 if
    // none. Slot 2 decides between extension and induction.
    std::array<int, 4> irrep_orbit{};
    // The matrix of g^p in the subgroup irrep, lattice phase included; induce_irrep uses it as the
    // block that closes the cycle.
    std::array<std::array<std::complex<float>, 4>, 4> gp_matrix{};
    std::array<std::array<float, 4>, 4> intertwiner_modulus{};
    std::array<std::array<float, 4>, 4> intertwiner_phase{};
    // The intertwiner system, its null vector and the powers of U.
    std::array<std::array<std::complex<float>, Max_Unknowns>, Max_Equation_Rows> equations{};
    // The inverse of each row's largest modulus. It belongs to the row and has to be swapped along
    // with it.
    std::array<float, Max_Equation_Rows> row_scale{};
    // The column solved by each reduced row, -1 where the row has no pivot.
    std::array<int, Max_Equation_Rows> pivot_col{};
    std::array<bool, Max_Unknowns> has_pivot{};
    std::array<std::complex<float>, Max_Unknowns> null_vector{};
    // Kept in double so that the phase read from U^p does not gather the rounding of the repeated
    // products.
    std::array<std::complex<double>, Max_Unknowns> u_power{}, u_product{};
};

// One shared instance, like Zak: two runs of Little_Group_Irreps must not overlap, and nothing in
// it is meant to last beyond the step that wrote it.
Step_Tables Step;

std::complex<float> polar24(float modulus, float phase) {
    return {modulus * std::cos(rad_per_24th * phase), modulus * std::sin(rad_per_24th * phase)};
}

// The inverse of x -> R x + t is x -> R^-1 x - R^-1 t. Everything is done in integers, which is
// exact when the determinant is 1 or -1, as it is for a rotation written in a lattice basis. A
// singular rotation part gives zeros instead of a division by zero.
Aug_Matrix inverse(const Aug_Matrix& g) {
    const auto& a = g;
    int adj[3][3];
    // The cofactors are stored already transposed, which is why the determinant below pairs row 0
    // of a with column 0 of adj.
    adj[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    adj[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    adj[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    adj[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    adj[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    adj[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    adj[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    adj[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    adj[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    const int det = a[0][0] * adj[0][0] + a[0][1] * adj[1][0] + a[0][2] * adj[2][0];
    Aug_Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = det != 0 ? adj[i][j] / det : 0;
    // The translation is built from the finished inverse rotation, so this loop has to follow the
    // division by the determinant.
    for (int i = 0; i < 3; ++i) {
        int s = 0;
        for (int j = 0; j < 3; ++j) s += r[i][j] * a[j][3];
        r[i][3] = -s;
    }
    r[3][3] = 1;
    return r;
}

// First element 1 ... m of the table with the rotation of x (0 when none).
int same_rotation_index(const Matrix_Table& elements, int m, const Aug_Matrix& x) {
    for (int e = 1; e <= m; ++e)
        if (Same_Rotation(elements[static_cast<std::size_t>(e)], x)) return e;
    return 0;
}

// Sets rounding residue to exact zero, part by part. The elimination relies on this: it skips rows
// whose factor equals zero, and a residue left in a dependent row could otherwise pass for a
// pivot.
void clean(std::complex<float>& z) {
    float re = z.real(), im = z.imag();
    if (std::fabs(re) < 1e-6f) re = 0.0f;
    if (std::fabs(im) < 1e-6f) im = 0.0f;
    z = {re, im};
}

// U with D(h) U = U D(g^-1 h g) for the earlier generators h, the first nonzero entry
// (a, b) of U^p and its phase psi; U is left in polar form in the step's intertwiner.
// False when the system is beyond the fixed tables.
bool Intertwiner_Of_Conjugate(int n_prev, int d, int r, const std::array<int, 49>& gen, Step_Tables& st, int cur,
                              int& a, int& b, float& psi, int p) {
    const auto& Z = Zak;
    const int nu = d * d;
    // At least one block of rows is kept, so the system is never empty. In practice an irrep with
    // d > 1 comes from an earlier step, so there are earlier generators.
    const int rows = std::max(n_prev, 1) * nu;
    if (nu > Max_Unknowns || rows > Max_Equation_Rows) return false;
    auto& R = st.equations;
    for (int i = 0; i < rows; ++i) R[static_cast<std::size_t>(i)].fill(std::complex<float>(0.0f, 0.0f));
    for (int t = 1; t <= n_prev; ++t) {
        const int h = gen[static_cast<std::size_t>(t)];
        // Row 2 of the conjugation tables belongs to g^-1 h g, so Little_Group_Irreps must have
        // filled it for this step before the call.
        const int e = st.conj_index[2][static_cast<std::size_t>(h)];
        const float cp = static_cast<float>(st.conj_phase[2][static_cast<std::size_t>(h)]);
        std::array<std::complex<float>, Max_Unknowns> A{}, B{};
        for (int i = 1; i <= d; ++i)
            for (int j = 1; j <= d; ++j) {
                const auto idx = static_cast<std::size_t>((i - 1) * d + (j - 1));
                // A is D(g^-1 h g): the matrix of the table element e times the phase of the
                // lattice translation by which the conjugate differs from e. B below is D(h)
                // itself and needs no such phase.
                A[idx] = polar24(Z.irrep_modulus[cur][r][e][i][j],
                                 std::fmod(Z.irrep_phase[cur][r][e][i][j] + cp + 24.0f, 24.0f));
                B[idx] = polar24(Z.irrep_modulus[cur][r][h][i][j], Z.irrep_phase[cur][r][h][i][j]);
                clean(A[idx]);
                clean(B[idx]);
            }
        for (int i = 1; i <= d; ++i)
            for (int j = 1; j <= d; ++j) {
                // One row per entry (i,j) of U A - B U = 0, with U(i,k) as unknown (i-1)d + (k-1).
                // For d = 2 and (i,j) = (1,2), the pass kk = 2 adds A(2,2) to the column of
                // U(1,2), which is 1, and subtracts B(1,2) from the column of U(2,2), which is 3.
                auto& row = R[static_cast<std::size_t>((t - 1) * nu + (i - 1) * d + (j - 1))];
                for (int kk = 1; kk <= d; ++kk) {
                    row[static_cast<std::size_t>((i - 1) * d + (kk - 1))] += A[static_cast<std::size_t>((kk - 1) * d + (j - 1))];
                    row[static_cast<std::size_t>((kk - 1) * d + (j - 1))] -= B[static_cast<std::size_t>((i - 1) * d + (kk - 1))];
                }
            }
    }
    // Gauss-Jordan with scaled partial pivoting.
    auto& scale = st.row_scale;
    // Scaling lets rows of different size compete fairly for the pivot. An all-zero row gets scale
    // 1 to avoid dividing by zero.
    for (int i = 0; i < rows; ++i) {
        float big = 0.0f;
        for (int c = 0; c < nu; ++c) big = std::max(big, std::abs(R[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]));
        scale[static_cast<std::size_t>(i)] = big > 0.0f ? 1.0f / big : 1.0f;
    }
    auto& pivot_col = st.pivot_col;
    auto& has_pivot = st.has_pivot;
    pivot_col.fill(-1);
    has_pivot.fill(false);
    int next_row = 0;
    for (int col = 0; col < nu && next_row < rows; ++col) {
        int best = -1;
        float best_value = 0.0f;
        for (int i = next_row; i < rows; ++i) {
            const float v = std::abs(R[static_cast<std::size_t>(i)][static_cast<std::size_t>(col)]) * scale[static_cast<std::size_t>(i)];
            if (v > best_value) best_value = v, best = i;
        }
        // No usable pivot: the column stays free and next_row does not advance, so the same row is
        // tried on the next column.
        if (best < 0 || best_value < 1e-6f) continue;
        std::swap(R[static_cast<std::size_t>(best)], R[static_cast<std::size_t>(next_row)]);
        std::swap(scale[static_cast<std::size_t>(best)], scale[static_cast<std::size_t>(next_row)]);
        auto& prow = R[static_cast<std::size_t>(next_row)];
        // Taken by value, because the loop below overwrites this very entry while it still has to
        // divide the later columns by it.
        const std::complex<float> pv = prow[static_cast<std::size_t>(col)];
        for (int c = 0; c < nu; ++c) {
            prow[static_cast<std::size_t>(c)] /= pv;
            clean(prow[static_cast<std::size_t>(c)]);
        }
        // Rows above the pivot are cleared as well as those below, so that each pivot unknown ends
        // up depending on free columns only and no back substitution is needed.
        for (int i = 0; i < rows; ++i) {
            if (i == next_row) continue;
            auto& row = R[static_cast<std::size_t>(i)];
            const std::complex<float> f = row[static_cast<std::size_t>(col)];
            if (f == std::complex<float>(0.0f, 0.0f)) continue;
            for (int c = 0; c < nu; ++c) {
                row[static_cast<std::size_t>(c)] -= f * prow[static_cast<std::size_t>(c)];
                clean(row[static_cast<std::size_t>(c)]);
            }
        }
        pivot_col[static_cast<std::size_t>(next_row)] = col;
        has_pivot[static_cast<std::size_t>(col)] = true;
        ++next_row;
    }
    // By Schur's lemma the intertwiner of an irreducible representation is unique up to a factor,
    // so one free column is expected and the first is taken. Without a free column the vector
    // stays zero.
    auto& x = st.null_vector;
    x.fill(std::complex<float>(0.0f, 0.0f));
    int free_col = -1;
    for (int c = 0; c < nu; ++c)
        if (!has_pivot[static_cast<std::size_t>(c)]) {
            free_col = c;
            break;
        }
    if (free_col >= 0) {
        // Choosing -1 for the free unknown makes each pivot unknown equal to its row's entry in
        // the free column: from x0 + 0.5 x3 = 0 and x3 = -1 follows x0 = 0.5.
        x[static_cast<std::size_t>(free_col)] = -1.0f;
        for (int i = 0; i < next_row; ++i)
            x[static_cast<std::size_t>(pivot_col[static_cast<std::size_t>(i)])] = R[static_cast<std::size_t>(i)][static_cast<std::size_t>(free_col)];
    }
    // Only the first row of U is measured. An intertwiner between unitary irreps is a multiple of
    // a unitary matrix, so its rows all have the same length and this one factor makes U unitary.
    float norm = 0.0f;
    for (int c = 0; c < d; ++c) norm += std::norm(x[static_cast<std::size_t>(c)]);
    norm = std::sqrt(norm);
    if (norm < 1e-6f) norm = 1.0f;
    for (int c = 0; c < nu; ++c) x[static_cast<std::size_t>(c)] /= norm;
    // U^p
    auto& up = st.u_power;
    auto& tmp = st.u_product;
    for (int c = 0; c < nu; ++c) up[static_cast<std::size_t>(c)] = std::complex<double>(x[static_cast<std::size_t>(c)]);
    // Each pass multiplies by U from the left. The result goes to tmp first, because every entry
    // of the product still needs the old power.
    for (int power = 2; power <= p; ++power) {
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < d; ++j) {
                std::complex<double> sum = 0.0;
                for (int kk = 0; kk < d; ++kk)
                    sum += std::complex<double>(x[static_cast<std::size_t>(i * d + kk)]) * up[static_cast<std::size_t>(kk * d + j)];
                tmp[static_cast<std::size_t>(i * d + j)] = sum;
            }
        up = tmp;
    }
    // The answer when U^p has no nonzero entry.
    a = 1, b = 1;
    psi = 0.0f;
    bool found = false;
    for (int i = 0; i < d && !found; ++i)
        for (int j = 0; j < d && !found; ++j) {
            const auto z = up[static_cast<std::size_t>(i * d + j)];
            if (std::abs(z) != 0.0) {
                a = i + 1, b = j + 1;
                const double rho = std::abs(z);
                const double c = std::clamp(z.real() / rho, -1.0, 1.0);
                // The arc cosine gives 0 ... 12 only; the sine test then picks between that angle
                // and its mirror image 24 - xx.
                const double xx = std::fmod(std::acos(c) / (3.14159265358979323846 / 12.0) + 24.0, 24.0);
                psi = static_cast<float>(std::fabs(rho * std::sin(xx * 3.14159265358979323846 / 12.0) - z.imag()) <= 0.1
                                             ? xx
                                             : 24.0 - xx);
                found = true;
            }
        }
    // U in polar form.
    for (int i = 1; i <= d; ++i)
        for (int j = 1; j <= d; ++j) {
            const auto pol = Complex_To_Polar24(x[static_cast<std::size_t>((i - 1) * d + (j - 1))]);
            st.intertwiner_modulus[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = pol.first;
            st.intertwiner_phase[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = pol.second;
        }
    return true;
}

}  // namespace

void Mult_Gk_Elements(const Matrix_Table& a, int i, const Matrix_Table& b, int j, Matrix_Table& c, int q) {
    // The operands may share the result's slot.
    const Aug_Matrix product = Aug_Product(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(j)]);
    c[static_cast<std::size_t>(q)] = product;
}

// The whole structure is replaced, so the overflow flag is cleared too. Little_Group_Irreps seeds
// the trivial irrep itself but never lowers that flag, so a flag left by an earlier run survives
// unless this is called.
void Reset_Zak_Buffers() {
    Zak = Zak_Buffers{};
    Zak.irrep_dim[0][1] = 1;
    Zak.char_modulus[0][1][1] = 1.0f;
    Zak.irrep_modulus[0][1][1][1][1] = 1.0f;
    Zak.n_irreps_buf[0] = 1;
    Zak.irrep_buffer = 0;
}

// The phase k.(t_a - t_b) of two elements with the same rotation. No factor 24 is applied, so k
// and the stored translations must be scaled to give 24ths directly.
float Translation_Phase24(const odx::Vec3& k, const Aug_Matrix& a, const Aug_Matrix& b) {
    const long double d1 = a[0][3] - b[0][3], d2 = a[1][3] - b[1][3], d3 = a[2][3] - b[2][3];
    long double x = std::fmod(d1 * static_cast<long double>(k[0]) + d2 * static_cast<long double>(k[1]) +
                                  d3 * static_cast<long double>(k[2]),
                              24.0L);
    // std::fmod keeps the sign of its first argument, so a negative product is moved up by one
    // turn: -6 becomes 18.
    if (x < 0.0L) x += 24.0L;
    // A value just under a full turn is rounding noise around zero. Returning 0 keeps equal phases
    // numerically close, where 23.99999 and 0 would look different in a comparison.
    if (24.0L - x < 1e-4L) return 0.0f;
    return static_cast<float>(x);
}

std::pair<float, float> Complex_To_Polar24(std::complex<float> z) {
    // The angle from its cosine loses half the digits near 0 and 12 in single
    // precision; it is taken in double precision and stored in single.
    const double re = z.real(), im = z.imag();
    const double rho = std::sqrt(re * re + im * im);
    // Zero has no angle; phase 0 is the convention, and it avoids dividing by rho below.
    if (rho == 0.0) return {0.0f, 0.0f};
    // Rounding can push the quotient slightly past 1, where the arc cosine is not a number.
    const double c = std::clamp(re / rho, -1.0, 1.0);
    const double x = std::fmod(std::acos(c) / (3.14159265358979323846 / 12.0) + 24.0, 24.0);
    // For z = -i the arc cosine gives 6, whose sine is 1 and not -1, so the phase becomes 24 - 6 =
    // 18.
    const double phase = std::fabs(rho * std::sin(x * 3.14159265358979323846 / 12.0) - im) <= 0.1 ? x : 24.0 - x;
    return {static_cast<float>(rho), static_cast<float>(phase)};
}

namespace {

// Extension: irrep r of the subgroup (dimension d), invariant under the new generator,
// gives p irreps of the group of order p m; false when the tables are too small.
bool extend_irrep(int i, const std::array<int, 49>& gen, Step_Tables& st, int cur, int nxt, int r, int d, int p, int m,
                  int m0, float phi) {
    auto& Z = Zak;
    // The intertwiner tables hold 3 x 3 matrices, hence the limit on d; all p new irreps must fit
    // before the first is written.
    if (Z.n_irreps_buf[nxt] + p > Zak_Max_Irreps || d > 3) {
        Z.overflow = true;
        return false;
    }
    // For d = 1 the intertwiner is the number 1, so its power has phase 0 and entry (1,1) is the
    // one to compare.
    int a = 1, b = 1;
    float psi = 0.0f;
    if (d > 1) {
        if (!Intertwiner_Of_Conjugate(i - 1, d, r, gen, st, cur, a, b, psi, p)) {
            Z.overflow = true;
            return false;
        }
    } else {
        st.intertwiner_modulus[1][1] = 1.0f;
        st.intertwiner_phase[1][1] = 0.0f;
    }
    const auto& um = st.intertwiner_modulus;
    const auto& uph = st.intertwiner_phase;
    for (int f = 1; f <= p; ++f) {
        const int q = ++Z.n_irreps_buf[nxt];
        Z.irrep_dim[nxt][q] = d;
        // The new generator is represented by e^(i theta) U, whose p-th power must equal D(g^p).
        // Comparing entry (a,b) gives p theta = phase of D(m0) + phi - psi, up to whole turns, and
        // each turn gives another irrep. For p = 2, d = 1 and a total phase of 12, theta is 6 and
        // 18, so g becomes i and -i.
        const float theta_f =
            (Z.irrep_phase[cur][r][m0][a][b] + phi + 24.0f * static_cast<float>(f - 1) - psi) / static_cast<float>(p);
        for (int s = 1; s <= m; ++s) {
            Z.char_modulus[nxt][q][s] = Z.char_modulus[cur][r][s];
            Z.char_phase[nxt][q][s] = Z.char_phase[cur][r][s];
            // The subgroup keeps its matrices unchanged. They must be copied before the loop over
            // j, which starts from them in the new buffer.
            Z.irrep_modulus[nxt][q][s] = Z.irrep_modulus[cur][r][s];
            Z.irrep_phase[nxt][q][s] = Z.irrep_phase[cur][r][s];
            for (int j = 1; j <= p - 1; ++j) {
                // Slot s + j m stands for g^j h_s, so its matrix is that of g times the matrix at
                // slot s + (j-1) m. The element table has to be in this coset order, and j has to
                // rise. With m = 4 and s = 2, slot 10 is built from slot 6.
                const int prev = s + (j - 1) * m, ej = s + j * m;
                std::complex<float> trace = 0.0f;
                for (int row = 1; row <= d; ++row)
                    for (int col = 1; col <= d; ++col) {
                        std::complex<float> sum = 0.0f;
                        for (int kk = 1; kk <= d; ++kk) {
                            const float mod = um[static_cast<std::size_t>(row)][static_cast<std::size_t>(kk)] *
                                              Z.irrep_modulus[nxt][q][prev][kk][col];
                            const float ang = rad_per_24th * (uph[static_cast<std::size_t>(row)][static_cast<std::size_t>(kk)] +
                                                              theta_f + Z.irrep_phase[nxt][q][prev][kk][col]);
                            sum += std::complex<float>(mod * std::cos(ang), mod * std::sin(ang));
                        }
                        const auto pol = Complex_To_Polar24(sum);
                        Z.irrep_modulus[nxt][q][ej][row][col] = pol.first;
                        Z.irrep_phase[nxt][q][ej][row][col] = pol.second;
                        if (row == col) trace += sum;
                    }
                const auto pc = Complex_To_Polar24(trace);
                Z.char_modulus[nxt][q][ej] = pc.first;
                Z.char_phase[nxt][q][ej] = pc.second;
            }
        }
    }
    return true;
}

// Induction: the orbit of irrep r (dimension d) under the new generator gives one irrep
// of dimension p d; false when the tables are too small.
bool induce_irrep(Step_Tables& st, int cur, int nxt, int r, int d, int p, int m, int m0, float phi) {
    auto& Z = Zak;
    const int D = p * d;
    // Unlike an extension, an induction adds one irrep, but its matrix grows to p d and must fit
    // Zak_Max_Dim.
    if (Z.n_irreps_buf[nxt] + 1 > Zak_Max_Irreps || D > Zak_Max_Dim) {
        Z.overflow = true;
        return false;
    }
    auto& gp = st.gp_matrix;
    // D(g^p), found as the matrix of subgroup element m0 times the phase phi of the leftover
    // lattice translation.
    for (int a = 1; a <= d; ++a)
        for (int b = 1; b <= d; ++b) {
            const float mod = Z.irrep_modulus[cur][r][m0][a][b];
            const float ang = rad_per_24th * (Z.irrep_phase[cur][r][m0][a][b] + phi);
            gp[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = {mod * std::cos(ang), mod * std::sin(ang)};
        }
    const int q = ++Z.n_irreps_buf[nxt];
    Z.irrep_dim[nxt][q] = D;
    for (int s = 1; s <= m; ++s) {
        // Block j = 1 belongs to h_s itself, so its conjugation is the identity with no phase.
        st.conj_index[1][static_cast<std::size_t>(s)] = s;
        st.conj_phase[1][static_cast<std::size_t>(s)] = 0.0f;
    }
    for (int s = 1; s <= m; ++s) {
        auto& M = Z.irrep_modulus[nxt][q][s];
        auto& P = Z.irrep_phase[nxt][q][s];
        // The buffers alternate between steps, so old entries may remain here; the blocks off the
        // diagonal have to be cleared because only diagonal ones are written.
        M = {};
        P = {};
        std::complex<float> trace = 0.0f;
        for (int j = 1; j <= p; ++j) {
            // On the subgroup the matrix is block diagonal, and block j is irrep r at g^-(j-1) h_s
            // g^(j-1). The character is the sum of the p block traces.
            const int e = st.conj_index[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)];
            const float cp = static_cast<float>(st.conj_phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)]);
            for (int a = 1; a <= d; ++a)
                for (int b = 1; b <= d; ++b) {
                    const int ra = (j - 1) * d + a, cb = (j - 1) * d + b;
                    M[ra][cb] = Z.irrep_modulus[cur][r][e][a][b];
                    P[ra][cb] = std::fmod(Z.irrep_phase[cur][r][e][a][b] + 24.0f + cp, 24.0f);
                    if (a == b) trace += polar24(M[ra][cb], P[ra][cb]);
                }
        }
        const auto pc = Complex_To_Polar24(trace);
        Z.char_modulus[nxt][q][s] = pc.first;
        Z.char_phase[nxt][q][s] = pc.second;
    }
    // The generator maps block j to block j + 1 and the last back to the first through g^p. For p
    // = 2 and d = 1 its matrix is ((0, D(g^2)), (1, 0)). Multiplying by it from the left needs no
    // full product: block rows move down by one, and the top one is computed.
    for (int j = 1; j <= p - 1; ++j) {
        for (int s = 1; s <= m; ++s) {
            const int prev = s + (j - 1) * m, ej = s + j * m;
            const auto Mm = Z.irrep_modulus[nxt][q][prev];
            const auto Mp = Z.irrep_phase[nxt][q][prev];
            auto& M = Z.irrep_modulus[nxt][q][ej];
            auto& P = Z.irrep_phase[nxt][q][ej];
            M = {};
            P = {};
            // Outside the subgroup no diagonal block is filled, since g^j with 0 < j < p leaves no
            // block in place, so the character is exactly zero.
            Z.char_modulus[nxt][q][ej] = 0.0f;
            Z.char_phase[nxt][q][ej] = 0.0f;
            for (int R = 1; R <= p - 1; ++R)
                for (int a = 1; a <= d; ++a)
                    for (int col = 1; col <= D; ++col) {
                        M[R * d + a][col] = Mm[(R - 1) * d + a][col];
                        P[R * d + a][col] = Mp[(R - 1) * d + a][col];
                    }
            // The new top block row is D(g^p) times the last block row of the previous coset.
            for (int a = 1; a <= d; ++a)
                for (int col = 1; col <= D; ++col) {
                    std::complex<float> sum = 0.0f;
                    for (int b = 1; b <= d; ++b)
                        sum += gp[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] *
                               polar24(Mm[(p - 1) * d + b][col], Mp[(p - 1) * d + b][col]);
                    const auto pol = Complex_To_Polar24(sum);
                    M[a][col] = pol.first;
                    P[a][col] = pol.second;
                }
        }
    }
    return true;
}

}  // namespace

// Climbs the subgroup chain one generator at a time, turning the irreps of the subgroup of order m
// into those of the group of order p m. The result is in the buffer named by Zak.irrep_buffer, and
// n_done is the order reached. On a limit Zak.overflow is set and n_done may already count the
// unfinished step, so the flag has to be read first.
void Little_Group_Irreps(const odx::Vec3& k, const std::array<int, 49>& gen, int n_steps, int n_elements,
                         int n_generators, const Matrix_Table& elements, int& n_done) {
    auto& Z = Zak;
    Z.irrep_dim[0][1] = 1;
    Z.char_modulus[0][1][1] = 1.0f;
    Z.char_phase[0][1][1] = 0.0f;
    Z.irrep_modulus[0][1][1][1][1] = 1.0f;
    Z.irrep_phase[0][1][1][1][1] = 0.0f;
    Z.n_irreps_buf[0] = 1;
    Z.irrep_buffer = 0;
    if (n_generators == 0) {
        n_done = 1;
        return;
    }
    // n_steps only decides whether the chain is run; the loop is bounded by n_generators. On this
    // return n_done keeps the caller's value.
    if (n_steps <= 0) return;
    Step_Tables& st = Step;
    for (int i = 1; i <= n_generators; ++i) {
        const int cur = Z.irrep_buffer, nxt = 1 - cur;
        const int gi = gen[static_cast<std::size_t>(i)];
        const Aug_Matrix g = elements[static_cast<std::size_t>(gi)];
        // Each generator is the first element outside the subgroup before it, so its slot gives
        // the order m = slot - 1. With gen[1] = 2, gen[2] = 3 and 4 elements, step 1 has m = 1 and
        // n_done = 2, and step 2 has m = 2 and n_done = 4, so p is 2 both times.
        const int m = gen[static_cast<std::size_t>(i)] - 1;
        n_done = i < n_generators ? gen[static_cast<std::size_t>(i + 1)] - 1 : n_elements;
        const int p = m > 0 ? n_done / m : 0;
        // The method needs index 2 or 3, and m is bounded by the 24 columns of the conjugation
        // tables.
        if (p < 2 || p > 3 || m > 24) {
            Z.overflow = true;
            return;
        }
        Z.n_irreps_buf[nxt] = 0;
        st.work_elements[1] = inverse(g);
        auto& irrep_free = st.irrep_free;
        irrep_free.fill(false);
        for (int r = 1; r <= Z.n_irreps_buf[cur]; ++r) irrep_free[static_cast<std::size_t>(r)] = true;
        for (int j = 2; j <= p; ++j) {
            if (j == 3) {
                // The squares are needed only for index 3, where conjugation by g^2 gives the
                // third member of an orbit.
                Mult_Gk_Elements(st.work_elements, 1, st.work_elements, 1, st.work_elements, 0);
                Mult_Gk_Elements(elements, gi, elements, gi, st.work_elements, 49);
            }
            for (int s = 1; s <= m; ++s) {
                // g^-1 (h_s g), or (g^-2 h_s) g^2, by way of the product slot
                if (j == 2) {
                    Mult_Gk_Elements(elements, s, elements, gi, st.work_elements, 48);
                    Mult_Gk_Elements(st.work_elements, 1, st.work_elements, 48, st.work_elements, 47 - s);
                } else {
                    Mult_Gk_Elements(st.work_elements, 0, elements, s, st.work_elements, 48);
                    Mult_Gk_Elements(st.work_elements, 48, st.work_elements, 49, st.work_elements, 47 - s);
                }
                const auto& c = st.work_elements[static_cast<std::size_t>(47 - s)];
                // The conjugate lies in the normal subgroup up to a lattice translation, so its
                // rotation is looked up here and the translation becomes a phase in the next loop.
                st.conj_index[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)] = same_rotation_index(elements, m, c);
            }
            for (int s = 1; s <= m; ++s) {
                const int e = st.conj_index[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)];
                st.conj_phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)] =
                    e > 0 ? Translation_Phase24(k, st.work_elements[static_cast<std::size_t>(47 - s)], elements[static_cast<std::size_t>(e)]) : 0.0f;
            }
        }
        // An invariant irrep gives p irreps of dimension d, and an orbit of p irreps gives a
        // single one of dimension p d. Either way the sum of squared dimensions grows by the
        // factor p, as the group order does.
        for (int r = 1; r <= Z.n_irreps_buf[cur]; ++r) {
            if (!irrep_free[static_cast<std::size_t>(r)]) continue;
            // A g without a conjugate in the orbit (no valid chain) is taken as an induction.
            auto& orbit = st.irrep_orbit;
            orbit = {0, r, 0, 0};
            const int d = Z.irrep_dim[cur][r];
            for (int jp = 1; jp <= p - 1; ++jp) {
                const int j = jp + 1;
                // Starting at r is enough, as lower irreps have already been claimed; r itself
                // must be included, since a match with itself at j = 2 marks it as invariant.
                for (int r2 = r; r2 <= Z.n_irreps_buf[cur]; ++r2) {
                    if (Z.irrep_dim[cur][r2] != d) continue;
                    bool pass = true;
                    // A one-dimensional irrep is fixed by its values on the generators, so those
                    // suffice; for larger d the characters of all m elements are compared.
                    const int n_test = d == 1 ? i : m;
                    for (int t = 0; t < n_test && pass; ++t) {
                        const int s = d == 1 ? gen[static_cast<std::size_t>(t)] : t + 1;
                        const int e = st.conj_index[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)];
                        const float mu = Z.char_modulus[cur][r][e];
                        float theta = std::fmod(Z.char_phase[cur][r][e] + 24.0f +
                                                    static_cast<float>(st.conj_phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)]),
                                                24.0f);
                        if (std::fabs(mu - Z.char_modulus[cur][r2][s]) >= 1e-4f) pass = false;
                        // The phase of a vanishing character means nothing, so it is compared only
                        // where the modulus is not zero.
                        if (pass && std::fabs(mu) >= 1e-4f) {
                            // The stored phase of the same value may be 0, so a theta just below a
                            // full turn is brought to 0 before the difference is taken.
                            if (24.0f - theta < 1e-4f) theta = 0.0f;
                            if (std::fabs(theta - Z.char_phase[cur][r2][s]) >= 1e-4f) pass = false;
                        }
                    }
                    if (pass) {
                        // Claimed irreps are skipped by the outer loop; otherwise each member of
                        // an orbit would induce the same irrep again.
                        irrep_free[static_cast<std::size_t>(r2)] = false;
                        orbit[static_cast<std::size_t>(jp + 1)] = r2;
                    }
                }
            }
            Mult_Gk_Elements(elements, gi, elements, gi, st.work_elements, 48);
            // Slot 48 is both operand and result, which Mult_Gk_Elements allows because it
            // finishes the product before storing it.
            if (p == 3) Mult_Gk_Elements(elements, gi, st.work_elements, 48, st.work_elements, 48);
            const int m0 = same_rotation_index(elements, m, st.work_elements[48]);
            const float phi = m0 > 0 ? Translation_Phase24(k, st.work_elements[48], elements[static_cast<std::size_t>(m0)]) : 0.0f;
            // Without g^p in the subgroup neither construction has its closing relation, so the
            // run stops with the flag set.
            if (m0 == 0) {
                Z.overflow = true;
                return;
            }
            const bool made = orbit[2] == r ? extend_irrep(i, gen, st, cur, nxt, r, d, p, m, m0, phi)
                                            : induce_irrep(st, cur, nxt, r, d, p, m, m0, phi);
            if (!made) return;
        }
        // The switch comes after every irrep of the step is done, so an early return leaves
        // irrep_buffer on the last complete step.
        Z.irrep_buffer = nxt;
    }
}

}  // namespace tensora
