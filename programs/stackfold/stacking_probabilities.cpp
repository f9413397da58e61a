// Existence probabilities of the layer types from the transition probabilities, and
// random layer sequences drawn from them.
#include <chrono>
#include <random>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {
namespace {
// Scratch matrix of GET_G, stored by columns with element (r, c) at r + 20 c, hence the 20 passed
// to both solver routines. LUDCMP leaves its factors here for LU_Back_Substitution.
std::array<double, 400> g_matrix{};
std::array<int, 20> g_index{};
std::mt19937_64 sequence_generator;
}  // namespace

// Solves for the probabilities that stacking leaves unchanged: g(i) is the sum over j of g(j)
// alpha(j, i). These n equations depend on one another, so the last gives way to the condition
// that g sums to 1. With alpha rows (0.7, 0.3) and (0.6, 0.4) the system is -0.3 g1 + 0.6 g2 = 0
// and g1 + g2 = 1, so g is 2/3 and 1/3.
bool GET_G() {
    Engine_Model_Type& m = Engine_Model;
    const int n = m.n_layers;
    auto& g = m.existence_prob;
    auto A = [](int r, int c) -> double& { return g_matrix[std::size_t(r + 20 * c)]; };
    for (int i = 0; i < n - 1; ++i) {
        g[std::size_t(i)] = 0.0;
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += m.alpha[std::size_t(i)][std::size_t(j)];
        for (int j = 0; j < n; ++j) A(i, j) = m.alpha[std::size_t(j)][std::size_t(i)] / s;
        A(i, i) -= 1.0;
    }
    if (n < 1) return true;
    g[std::size_t(n - 1)] = 1.0;
    for (int j = 0; j < n; ++j) A(n - 1, j) = 1.0;
    int c = 0;
    // A type followed by itself with probability 1 is not left once reached. Such types share the
    // existence equally and the rest get 0. This comes before LUDCMP because two of them make the
    // matrix singular.
    for (int i = 0; i < n; ++i) c += m.alpha[std::size_t(i)][std::size_t(i)] == 1.0 ? 1 : 0;
    if (c > 0) {
        for (int i = 0; i < n; ++i) g[std::size_t(i)] = m.alpha[std::size_t(i)][std::size_t(i)] == 1.0 ? 1.0 / c : 0.0;
        return true;
    }
    double d = 0.0;
    if (!LUDCMP(g_matrix, g_index, n, 20, d)) {
        rt::write(6, "(a)", " => ERROR: Stacking probabilities give a singular matrix in GET_G");
        return false;
    }
    std::array<double, 20> b{};
    for (int i = 0; i < n; ++i) b[std::size_t(i)] = g[std::size_t(i)];
    LU_Back_Substitution(g_matrix, b, g_index, n, 20);
    for (int i = 0; i < n; ++i) g[std::size_t(i)] = b[std::size_t(i)];
    return true;
}

bool GETLAY() {
    Engine_Model_Type& m = Engine_Model;
    sequence_generator.seed(std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    rt::write_list(6, " => Generating a random sequence of ", m.l_cnt, " layers.");
    const int n = m.n_layers;
    // The smallest t with x <= p(1) + ... + p(t); 0 when the sum stays below x.
    auto draw = [&](auto prob) {
        double x = uniform(sequence_generator);
        if (x == 1.0) x -= 1.0e-7;
        double sum = 0.0;
        for (int t = 1; t <= n; ++t) {
            sum += prob(t);
            if (x <= sum) return t;
        }
        return 0;
    };
    // Positions beyond the sequence's capacity are never written.
    const int N = std::min(nint(m.l_cnt), max_sequence);
    auto& seq = m.layer_sequence;
    auto follow = [&](int below) { return [&m, below](int t) { return m.alpha[std::size_t(below - 1)][std::size_t(t - 1)]; }; };
    int j = 2;
    if (N < 1) return true;
    if (seq[0] == 0) {
        seq[0] = draw([&m](int t) { return m.existence_prob[std::size_t(t - 1)]; });
        if (seq[0] == 0) {
            rt::write(6, "(a)", " ERROR: GETLAY could not generate the first layer.");
            return false;
        }
    } else {
        // A sequence that starts with given layers is kept up to its first 0, which is drawn to
        // follow the layer below it. Without a 0 there is nothing to draw.
        int e = 2;
        while (e <= N && seq[std::size_t(e - 1)] != 0) ++e;
        if (e > N) return true;
        seq[std::size_t(e - 1)] = draw(follow(seq[std::size_t(e - 2)]));
        if (seq[std::size_t(e - 1)] == 0) {
            rt::write(6, "(a,i4,a)", " ERROR: GETLAY could not generate layer ", e, ".$");
            return false;
        }
        j = e + 1;
    }
    while (j <= N) {
        const int t = seq[std::size_t(j - 1)];
        if (t != 0) {
            if (m.alpha[std::size_t(seq[std::size_t(j - 2)] - 1)][std::size_t(t - 1)] != 0.0) {
                ++j;
                continue;
            }
            // The layer below cannot be followed by this given block, so the block moves down one
            // place over it. With entries 5 to 7 given, they move to 4 to 6, entry 7 becomes 0 and
            // the loop goes on there, drawing it after entry 6.
            int end = j;
            while (end <= N && seq[std::size_t(end - 1)] != 0) ++end;
            for (int p = j; p < end; ++p) seq[std::size_t(p - 2)] = seq[std::size_t(p - 1)];
            seq[std::size_t(end - 2)] = 0;
            j = end - 1;
            continue;
        }
        seq[std::size_t(j - 1)] = draw(follow(seq[std::size_t(j - 2)]));
        if (seq[std::size_t(j - 1)] == 0) {
            rt::write(6, "(a,i4,a)", " ERROR: GETLAY could not generate layer ", j, ".$");
            return false;
        }
        ++j;
    }
    return true;
}

}  // namespace stackfold
