/*
 * Generates the images of a point and its moment under a magnetic group, finds the operators that
 * leave a point in place, and derives what they allow its moment to be. Both orbit functions run
 * through one routine, with null pointers for outputs that are not wanted. The constraint function
 * takes or computes the stabilizer, sums the images of a test vector, and reads from that sum
 * which components vanish or are tied. It then rewrites the moment and the codes in place. The
 * operator at index 0 is taken to be the identity throughout.
 */
#include "magnetic/magnetic_orbits.h"

#include <cmath>
#include <string>

#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "text/fixed_text.h"

namespace odx {
using namespace ftext;

namespace {

// Matrix times column vector without a translation, since a moment is turned but not shifted.
Vec3 rotate(const Mat3i& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<float>(m[i][0]) * v[0] + static_cast<float>(m[i][1]) * v[1] + static_cast<float>(m[i][2]) * v[2];
    return r;
}

// The moment pointer is read only when mom is given, and must not be null then. The first operator
// to reach a point supplies its moment and number; later ones reaching it are dropped without
// averaging. The moment should therefore already obey the site symmetry, or the result depends on
// the order of the operators.
void orbit(const Vec3& x, const Vec3* moment, const Magnetic_Space_Group_Type& g, int& count,
           std::vector<Vec3>& pos, std::vector<Vec3>* mom, std::vector<int>* ptr) {
    pos.assign(1, x);
    if (mom) mom->assign(1, *moment);
    if (ptr) ptr->assign(1, 1);
    count = 1;
    for (int j = 1; j < g.Multip; ++j) {
        const auto& op = g.Operators[static_cast<std::size_t>(j)];
        Vec3 y = Reduce_Vector_To_Cell(Apply_Symmetry_Operator(op, x));
        bool seen = false;
        // Differences are compared because the first point is stored unreduced: x = 1.25 and an
        // image at 0.25 are the same point.
        for (const auto& p : pos)
            if (Is_Lattice_Vector(Vec3{p[0] - y[0], p[1] - y[1], p[2] - y[2]}, "P")) {
                seen = true;
                break;
            }
        if (seen) continue;
        pos.push_back(y);
        if (mom) mom->push_back(rotate(g.Magnetic_Operators[static_cast<std::size_t>(j)].Moment_Rotation, *moment));
        if (ptr) ptr->push_back(j + 1);
        ++count;
    }
}

}  // namespace

void Magnetic_Orbit_Of_Point(const Vec3& x, const Magnetic_Space_Group_Type& group, int& count,
                             std::vector<Vec3>& positions, std::vector<int>* operator_index) {
    orbit(x, nullptr, group, count, positions, nullptr, operator_index);
}

void Magnetic_Orbit(const Vec3& x, const Vec3& moment, const Magnetic_Space_Group_Type& group, int& count,
                    std::vector<Vec3>& positions, std::vector<Vec3>& moments, std::vector<int>* operator_index) {
    orbit(x, &moment, group, count, positions, &moments, operator_index);
}

void Magnetic_Site_Stabilizer(const Vec3& x, const Magnetic_Space_Group_Type& group, int& order,
                              std::vector<int>& operator_index, std::vector<Vec3>& translations) {
    operator_index.assign(1, 1);
    translations.assign(1, Vec3{});
    order = 1;
    // For an inversion at the origin and x = (0.5,0,0), the image is (-0.5,0,0) and t = (1,0,0)
    // brings it back, so the pair is recorded. The results are ordered by translation first and by
    // operator second.
    for (int t1 = -1; t1 <= 1; ++t1)
        for (int t2 = -1; t2 <= 1; ++t2)
            for (int t3 = -1; t3 <= 1; ++t3)
                for (int l = 1; l < group.Multip; ++l) {
                    Vec3 t{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
                    Vec3 d = Apply_Symmetry_Operator(group.Operators[static_cast<std::size_t>(l)], x);
                    float s = std::fabs(d[0] + t[0] - x[0]) + std::fabs(d[1] + t[1] - x[1]) + std::fabs(d[2] + t[2] - x[2]);
                    // The tolerance is on the sum of the three deviations. It is far below 1, so
                    // at most one t can match a given operator and no operator is entered twice.
                    if (s <= 0.001f) {
                        ++order;
                        operator_index.push_back(l + 1);
                        translations.push_back(t);
                    }
                }
}

void Moment_Site_Constraints(const Vec3& xin, Vec3& m, const Magnetic_Space_Group_Type& group, int& parameter_count,
                             Vec3& codes, const int* order_in, const std::vector<int>* index_in,
                             const std::vector<Vec3>* trans_in, std::optional<int> unit) {
    std::array<int, 3> p{};
    Vec3 f{};
    for (int i = 0; i < 3; ++i) {
        // A code splits into a parameter number and a multiplier: 21.0 gives p = 2 and f = 1. A
        // code such as 1.0 has no number yet and takes the next one. This happens before the
        // symmetry is known, so the counter also advances for components that are tied or zeroed
        // below.
        p[i] = static_cast<int>(std::fabs(codes[i]) / 10.0f);
        f[i] = std::fmod(codes[i], 10.0f);
        if (p[i] < 1 && std::fabs(f[i]) > 0.01f) p[i] = ++parameter_count;
    }
    // With all three codes zero nothing is refined, and the moment is left as it came, without
    // applying the symmetry.
    if (std::fabs(codes[0]) + std::fabs(codes[1]) + std::fabs(codes[2]) < 0.01f) return;
    // The stabilizer search tries shifts of -1, 0 and 1 only, so the point has to lie in the cell
    // first.
    Vec3 x = Reduce_Vector_To_Cell(xin);
    int order = 0;
    std::vector<int> ptr;
    std::vector<Vec3> atr;
    if (order_in && index_in && trans_in) {
        order = *order_in;
        ptr = *index_in;
        atr = *trans_in;
    } else {
        Magnetic_Site_Stabilizer(x, group, order, ptr, atr);
    }
    if (unit) rt::write(*unit, "(a,i3)", " => Magnetic stabilizer without identity, order:", order);
    // The sum of a vector's images under the whole stabilizer is invariant under it, so its
    // pattern is that of an allowed moment. Three unequal components keep unrelated ones from
    // looking tied. A moment rotation (-x,-y,z) gives (17,7,5) + (-17,-7,5) = (0,0,10): only the
    // third component is free.
    const Vec3 u{17.0f, 7.0f, 5.0f};
    Vec3 tot = u;
    // The sum already holds the identity's share, so the loop starts at the second entry. Numbers
    // outside the group are skipped, which matters for a list supplied by the caller.
    for (int k = 2; k <= order && k <= static_cast<int>(ptr.size()); ++k) {
        int j = ptr[static_cast<std::size_t>(k - 1)] - 1;
        if (j < 0 || j >= group.Multip) continue;
        Vec3 v = rotate(group.Magnetic_Operators[static_cast<std::size_t>(j)].Moment_Rotation, u);
        for (int i = 0; i < 3; ++i) tot[i] += v[i];
        if (unit) {
            std::string ot = j < static_cast<int>(group.Operator_Texts.size()) ? group.Operator_Texts[static_cast<std::size_t>(j)] : "";
            std::string mt = j < static_cast<int>(group.Magnetic_Operator_Texts.size())
                                 ? group.Magnetic_Operator_Texts[static_cast<std::size_t>(j)] : "";
            rt::write(*unit, "(a,i2,a,t20,a,t55,a,3f8.1)", "     Operator ", k, ": ", std::string(trim_right(ot)),
                      std::string(trim_right(mt)), v[0], v[1], v[2]);
        }
    }
    // Whole thousandths let the tests below use exact equality despite rounding errors in the sum.
    std::array<int, 3> w{};
    for (int i = 0; i < 3; ++i) w[i] = static_cast<int>(std::lround(1000.0f * tot[i]));
    std::array<std::string, 3> lab{"a", "b", "c"};
    Vec3 g{1.0f, 1.0f, 1.0f};
    auto zero = [&](int i) {
        m[i] = 0.0f;
        p[i] = 0;
        g[i] = 0.0f;
        lab[i] = "0";
    };
    // The order of these tests matters. A sum (0,0,10) also satisfies w[0] == w[1], so the zero
    // cases must come before the plain equality, or the free third component would be listed
    // beside two tied ones. In each branch the leading component keeps its own parameter, and the
    // tied ones copy its number and its moment, with the sign held in g.
    if (w[0] == 0 && w[1] == 0 && w[2] == 0) {
        zero(0); zero(1); zero(2);
    } else if (w[0] == w[1] && w[1] == w[2]) {
        lab = {"a", "a", "a"};
        p[1] = p[2] = p[0];
        m[1] = m[2] = m[0];
    } else if (w[0] == 0 && w[1] == 0) {
        zero(0); zero(1); lab[2] = "c";
    } else if (w[0] == w[1] && w[2] == 0) {
        lab = {"a", "a", "0"};
        p[1] = p[0]; m[1] = m[0]; zero(2);
    } else if (w[0] == w[1] && w[2] == -w[0]) {
        lab = {"a", "a", "-a"};
        p[1] = p[2] = p[0]; m[1] = m[0]; m[2] = -m[0]; g[2] = -1.0f;
    } else if (w[0] == w[1]) {
        lab = {"a", "a", "c"};
        p[1] = p[0]; m[1] = m[0];
    } else if (w[0] == 0 && w[2] == 0) {
        zero(0); zero(2); lab[1] = "b";
    } else if (w[0] == w[2] && w[1] == 0) {
        lab = {"a", "0", "a"};
        p[2] = p[0]; m[2] = m[0]; zero(1);
    } else if (w[0] == w[2] && w[1] == -w[0]) {
        lab = {"a", "-a", "a"};
        p[1] = p[2] = p[0]; m[2] = m[0]; m[1] = -m[0]; g[1] = -1.0f;
    } else if (w[0] == w[2]) {
        lab = {"a", "b", "a"};
        p[2] = p[0]; m[2] = m[0];
    } else if (w[1] == 0 && w[2] == 0) {
        zero(1); zero(2); lab[0] = "a";
    } else if (w[1] == w[2] && w[0] == 0) {
        lab = {"0", "b", "b"};
        p[2] = p[1]; m[2] = m[1]; zero(0);
    } else if (w[1] == w[2] && w[0] == -w[1]) {
        lab = {"-b", "b", "b"};
        p[0] = p[2] = p[1]; m[2] = m[1]; m[0] = -m[1]; g[0] = -1.0f;
    } else if (w[1] == w[2]) {
        lab = {"a", "b", "b"};
        p[2] = p[1]; m[2] = m[1];
    } else {
        // No two components are equal here, so what remains are zeros and whole-number ratios. A
        // rotation (x,x-y,-z) gives (17,7,5) + (17,10,-5) = (34,17,0): the first moment becomes
        // twice the second and shares its parameter.
        for (int i = 0; i < 3; ++i)
            if (w[i] == 0) zero(i);
        const char letters[3] = {'a', 'b', 'c'};
        const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& pr : pairs) {
            int i = pr[0], j = pr[1];
            if (w[i] == 0 || w[j] == 0) continue;
            float r = static_cast<float>(w[i]) / static_cast<float>(w[j]);
            int other = 3 - i - j;
            // The larger component is expressed through the smaller, so the factor is a whole
            // number and not a fraction. A ratio that is not whole within 0.01 leaves the pair
            // independent.
            if (std::fabs(r) >= 1.0f) {
                int q = w[i] / w[j];
                if (std::fabs(r - static_cast<float>(q)) < 0.01f) {
                    p[i] = p[j]; g[i] = r; m[i] = r * m[j];
                    lab[i] = rt::format("(i2,a)", q, std::string(1, letters[j]));
                    lab[j] = std::string(1, letters[j]);
                    lab[other] = std::string(1, letters[other]);
                }
            } else {
                float rr = 1.0f / r;
                int q = w[j] / w[i];
                if (std::fabs(rr - static_cast<float>(q)) < 0.01f) {
                    p[j] = p[i]; g[j] = rr; m[j] = rr * m[i];
                    lab[j] = rt::format("(i2,a)", q, std::string(1, letters[i]));
                    lab[i] = std::string(1, letters[i]);
                    lab[other] = std::string(1, letters[other]);
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        // A component whose incoming multiplier is zero stays fixed, even where its moment was
        // tied to another one above.
        if (std::fabs(f[i]) < 0.01f || lab[i] == "0") {
            codes[i] = 0.0f;
            continue;
        }
        // The new code carries the tie: with parameter 2 and the sum (34,17,0) the first two codes
        // become 22 and 21. For a sum (10,-10,0) they become -21 and 21, the sign coming from g.
        float c = 10.0f * static_cast<float>(std::abs(p[i])) + std::fabs(g[i]);
        codes[i] = f[i] < 0.0f ? -c : std::copysign(c, g[i]);
    }
    if (unit) {
        rt::write(*unit, "(a,3f10.4)", "     Codes on Moments     : ", codes[0], codes[1], codes[2]);
        rt::write(*unit, "(a,3(a,1x),6f7.3)", "     Codes and multipliers: ", Pad_Text(lab[0], 4), Pad_Text(lab[1], 4), Pad_Text(lab[2], 4),
                  g[0], g[1], g[2]);
        rt::write(*unit, "(a,3f12.4)", "     Moment_TOT vector    : ", tot[0], tot[1], tot[2]);
    }
}

}  // namespace odx
