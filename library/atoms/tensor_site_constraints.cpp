/*
 * Finds the constraints that a site symmetry puts on a symmetric tensor by letting the site's
 * operators act on a fixed test tensor and reading the equalities and zeros of the sum. These
 * select a six-letter pattern with multipliers, in the order 11 22 33 12 13 23, where equal
 * letters mean shared components and 0 a vanishing one. The pattern is then applied to the
 * caller's values, codes and multipliers, and listed if a channel is given. New codes are handed
 * out before the pattern is known.
 */
#include "atoms/tensor_site_constraints.h"

#include <cmath>
#include <string>

#include "runtime/format.h"
#include "spacegroups/orbits.h"

namespace odx {

namespace {

// Truncating division by two.
int half(int t) { return t / 2; }

}  // namespace

void Tensor_Site_Constraints(const Vec3& x, std::array<float, 6>& t, const Space_Group_Type& spg, int& np,
                             std::array<int, 6>& codes, std::array<float, 6>& mult, std::optional<int> order,
                             const std::vector<int>* ops, std::optional<int> unit) {
    // np counts codes given out here, including those that the site takes away below: six free
    // components at a cubic site raise np by 6 although one code survives.
    for (std::size_t k = 0; k < 6; ++k)
        if (codes[k] < 1 && std::abs(mult[k]) > 0.01f) codes[k] = ++np;

    int n = 0;
    std::vector<int> ptr;
    if (order && ops) {
        n = *order;
        ptr = *ops;
    } else {
        std::vector<Vec3> atr;
        Site_Stabilizer(x, spg, n, ptr, atr);
    }
    // The six independent components differ from one another, so a general position shows no
    // equality by itself and relations in the sum come from the operators.
    const double t0[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
    double tot[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tot[i][j] = t0[i][j];
    // The identity, first in ptr, is already in tot through the starting copy, so the sum begins
    // with the second operator.
    for (int k = 1; k < n && k < static_cast<int>(ptr.size()); ++k) {
        const int op = ptr[static_cast<std::size_t>(k)];
        // Operator numbers count from 1; one outside the list is passed over.
        if (op < 1 || op > static_cast<int>(spg.SymOp.size())) continue;
        const Mat3i& r = spg.SymOp[static_cast<std::size_t>(op - 1)].Rot;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // One component of R t0 R^T. For a mirror normal to c the 13 and 23 terms change
                // sign and cancel against those of the identity, while the others double.
                double s = 0.0;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) s += r[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)] * t0[a][b] * r[static_cast<std::size_t>(j)][static_cast<std::size_t>(b)];
                tot[i][j] += s;
            }
    }
    // The sums are whole numbers, since rotations and test tensor are, so after scaling by 1000
    // the integers can be compared exactly and halved without remainder.
    auto ni = [&](int i, int j) { return static_cast<int>(std::lround(1000.0 * tot[i][j])); };
    const int t11 = ni(0, 0), t22 = ni(1, 1), t33 = ni(2, 2), t12 = ni(0, 1), t13 = ni(0, 2), t23 = ni(1, 2);

    // If no case below matches, these defaults stand and the six components remain independent.
    std::string pattern = "abcdef";
    std::array<float, 6> m{1, 1, 1, 1, 1, 1};
    // share[k]: component whose value and code component k takes (itself by default).
    std::array<int, 6> share{0, 1, 2, 3, 4, 5};
    std::array<float, 6> factor{1, 1, 1, 1, 1, 1};
    // Ties each component to the first earlier one with the same letter: for aaca00, components 22
    // and 12 both follow 11. Zero entries keep their own index, so they never become a source.
    auto set = [&](const char* p, std::array<float, 6> mm) {
        pattern = p;
        m = mm;
        for (std::size_t k = 0; k < 6; ++k) {
            share[k] = static_cast<int>(k);
            factor[k] = mm[k];
            const char c = pattern[k];
            if (c == '0') continue;
            for (std::size_t j = 0; j < k; ++j)
                if (pattern[j] == c) {
                    share[k] = static_cast<int>(j);
                    break;
                }
        }
    };
    // The first matching case wins, so special cases stand before general ones. On a threefold
    // axis along c the sums are 46, 46, 33 on the diagonal and 23 for 12; the half ratio selects
    // aaca00, and must be tested before aacd00, which accepts a 12 term of whatever size.
    if (t11 == t22 && t22 == t33) {
        if (t12 == 0 && t13 == 0 && t23 == 0) set("aaa000", {1, 1, 1, 0, 0, 0});
        else if (t12 == t13 && t13 == t23) set("aaaddd", {1, 1, 1, 1, 1, 1});
        else if (t12 == t13 && t23 == -t12) set("aaaddd", {1, 1, 1, 1, 1, -1});
        else if (t13 == -t12 && t23 == -t12) set("aaaddd", {1, 1, 1, 1, -1, -1});
        else if (t13 == -t12 && t23 == t12) set("aaaddd", {1, 1, 1, 1, -1, 1});
    } else if (t11 == t22) {
        if (t12 == 0 && t13 == 0 && t23 == 0) set("aac000", {1, 1, 1, 0, 0, 0});
        else if (t13 == t23 && t13 != 0) set("aacdee", {1, 1, 1, 1, 1, 1});
        else if (t13 == 0 && t23 == 0 && t12 == half(t11)) set("aaca00", {1, 1, 1, 0.5f, 0, 0});
        else if (t13 == 0 && t23 == 0) set("aacd00", {1, 1, 1, 1, 0, 0});
        else if (t13 != t23 && t23 == -t13) set("aacdee", {1, 1, 1, 1, 1, -1});
    } else if (t11 == t33) {
        if (t23 == t12 && t12 != 0) set("abaded", {1, 1, 1, 1, 1, 1});
        else if (t12 == 0 && t23 == 0 && t13 != 0) set("aba0e0", {1, 1, 1, 0, 1, 0});
        else if (t12 == 0 && t13 == 0 && t23 == 0) set("aba000", {1, 1, 1, 0, 0, 0});
        else if (t23 != t12 && t23 == -t12) set("abaded", {1, 1, 1, 1, 1, -1});
    } else if (t22 == t33) {
        if (t13 == t12 && t12 != 0) set("abbddf", {1, 1, 1, 1, 1, 1});
        else if (t12 == 0 && t13 == 0 && t23 != 0) set("abb00f", {1, 1, 1, 0, 0, 1});
        else if (t12 == 0 && t13 == 0 && t23 == 0) set("abb000", {1, 1, 1, 0, 0, 0});
        else if (t13 != t12 && t13 == -t12) set("abbddf", {1, 1, 1, 1, -1, 1});
    } else {
        if (t12 == 0 && t13 == 0 && t23 == 0) set("abc000", {1, 1, 1, 0, 0, 0});
        else if (t12 == 0 && t13 == 0 && t23 != 0) set("abc00f", {1, 1, 1, 0, 0, 1});
        else if (t13 == 0 && t23 == 0 && t12 != 0 && t12 == half(t11)) set("abca00", {1, 1, 1, 0.5f, 0, 0});
        else if (t13 == 0 && t23 == 0 && t12 != 0 && t12 == half(t22)) set("abcb00", {1, 1, 1, 0.5f, 0, 0});
        else if (t13 == 0 && t23 == 0 && t12 != 0) set("abcd00", {1, 1, 1, 1, 0, 0});
        else if (t13 != 0 && t12 == 0 && t23 == 0) set("abc0e0", {1, 1, 1, 0, 1, 0});
        else if (t12 == half(t11) && t13 == 0) set("abca0f", {1, 1, 1, 0.5f, 0, 1});
        else if (t12 == half(t22) && t23 == 0) set("abcbe0", {1, 1, 1, 0.5f, 1, 0});
        else if (t12 == half(t22) && t23 != 0 && t13 == half(t23)) set("abcbff", {1, 1, 1, 0.5f, 0.5f, 1});
        else if (t12 == half(t11) && t23 == half(t13)) set("abcaee", {1, 1, 1, 0.5f, 1, 0.5f});
    }
    // In a b c b f f the 13 term follows the 23 term.
    if (pattern == "abcbff") share[4] = share[5] = 5;
    // Apply: zeros, then shared values and codes (in component order, from the first of each letter).
    const std::array<int, 6> in_codes = codes;
    // A source component is itself free, so this loop leaves its value unchanged and the order of
    // visits does not matter, even where 13 reads the later 23. Codes come from the copy taken
    // beforehand. In aaca00 a T11 of 1 gives T22 = 1 and T12 = 0.5.
    for (std::size_t k = 0; k < 6; ++k) {
        if (pattern[k] == '0') {
            t[k] = 0.0f;
            codes[k] = 0;
            continue;
        }
        const std::size_t s = static_cast<std::size_t>(share[k]);
        if (s != k) {
            // a zero factor would store an infinite tensor component
            t[k] = factor[k] * t[s] / (factor[s] == 0.0f ? 1.0f : factor[s]);
            codes[k] = in_codes[s];
        }
    }
    // The codes follow the site: a component fixed at zero has none, every other one keeps
    // the code its letter gives it, whatever multiplier the caller passed in.
    for (std::size_t k = 0; k < 6; ++k) {
        // The site's multiplier replaces the caller's, also for a component that came in with 0.
        mult[k] = m[k];
        if (pattern[k] == '0' || std::abs(mult[k]) < 0.01f) codes[k] = 0;
    }
    // The matrix listed is the sum over the operators, not their mean.
    if (unit) {
        rt::write(*unit, "(a,6i5)", "     Codes on TensVal       :  ", codes);
        std::string letters;
        for (char c : pattern) {
            letters += c;
            letters += ' ';
        }
        rt::write(*unit, "(a,a,6f7.3)", "     Codes and multipliers:  ", letters, mult);
        rt::write_record(*unit, "     Tensor_TOT matrix:  ");
        for (int i = 0; i < 3; ++i)
            rt::write(*unit, "(22x,3f12.4)", static_cast<float>(tot[i][0]), static_cast<float>(tot[i][1]),
                      static_cast<float>(tot[i][2]));
    }
}

}  // namespace odx
