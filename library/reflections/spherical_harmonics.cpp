/*
 * Evaluates real spherical harmonics, and cubic harmonics as fixed sums of them, in single
 * precision. The direction and polar-angle versions both reduce their input to cos theta and a
 * cosine or sine of m phi, take the polar factor from Associated_Legendre and let normalised apply
 * the prefactor. The cubic functions find a coefficient row and sum such harmonics over it;
 * pikout_lj_cubic supplies the (l, j) pairs to ask for. That last function reports failure through
 * the per-thread error state, which it clears on entry, while the numerical functions answer
 * unusable orders with 0.
 */
#include "reflections/spherical_harmonics.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/format.h"

namespace odx {

namespace {

constexpr double pi = std::numbers::pi;

// Density normalisation constants D(l, m): [0] cosine type, [1] sine type.
constexpr double norm_table[2][11][11] = {
    {{0.28209481},
     {0.65147001, 0.65146995},
     {0.65552908, 0.68646836, 0.68646848},
     {0.65613419, 0.70087814, 0.69189525, 0.71929145},
     {0.65620995, 0.70847464, 0.69879586, 0.70616263, 0.74899834},
     {0.65617186, 0.71306634, 0.70407319, 0.70547533, 0.72266084, 0.77591383},
     {0.65610999, 0.71609592, 0.70801049, 0.70703244, 0.71554822, 0.73945147, 0.80047959},
     {0.65604913, 0.71822089, 0.71099448, 0.70896578, 0.71344924, 0.72696209, 0.75586903, 0.82308108},
     {0.65599412, 0.71977967, 0.71331161, 0.71081293, 0.71311975, 0.72154731, 0.73882592, 0.7716825, 0.84402764},
     {0.65595061, 0.72096467, 0.71514851, 0.71247137, 0.71349585, 0.7190243, 0.73046678, 0.75072247, 0.78682709,
      0.86356682},
     {0.65590489, 0.72189069, 0.71663243, 0.71390414, 0.71415144, 0.71787423, 0.72590035, 0.73974365, 0.76244813,
      0.80130792, 0.88188988}},
    {{0.0},
     {0.0, 0.65147001},
     {0.0, 0.68646836, 0.68646848},
     {0.0, 0.7008782, 0.69189525, 0.71929127},
     {0.0, 0.70847464, 0.69879586, 0.70616245, 0.74899846},
     {0.0, 0.71306634, 0.70407319, 0.70547515, 0.7226609, 0.77591366},
     {0.0, 0.71609598, 0.70801049, 0.70703226, 0.71554828, 0.73945135, 0.80047959},
     {0.0, 0.71822095, 0.71099448, 0.7089656, 0.7134493, 0.72696197, 0.75586903, 0.82308108},
     {0.0, 0.71977973, 0.71331161, 0.71081281, 0.7131198, 0.72154719, 0.73882592, 0.7716825, 0.84402764},
     {0.0, 0.72096473, 0.71514851, 0.71247119, 0.71349597, 0.71902418, 0.73046678, 0.75072247, 0.78682709,
      0.86356676},
     {0.0, 0.72189075, 0.71663243, 0.71390396, 0.7141515, 0.71787411, 0.72590035, 0.73974365, 0.76244813,
      0.80130792, 0.88188988}}};

// One term c y(l, m, parity) of a cubic harmonic.
struct Term {
    int m;
    // Positive selects cos(m phi); the evaluators test parity >= 1, so the -1 stored in the table
    // means sin(m phi).
    int parity;
    float c;
};

// The squared coefficients of a row add to 1, for l = 4 as 0.5833 + 0.4167, so the sum keeps the
// normalisation of its orthogonal terms. An edited row must keep this, and m must not exceed l or
// the term adds nothing.
struct Cubic {
    int l;
    int j;  // 0: any j; 1 the first, 2 the second
    std::vector<Term> terms;
};

// Built on the first call and kept until the program ends, which is why find_cubic may return
// pointers into it.
const std::vector<Cubic>& cubic_table() {
    static const std::vector<Cubic> t = {
        {0, 0, {{0, 1, 1.0f}}},
        {3, 0, {{2, -1, 1.0f}}},
        {4, 0, {{0, 1, 0.7637626f}, {4, 1, 0.6454972f}}},
        {6, 1, {{0, 1, 0.35355338f}, {4, 1, -0.9354144f}}},
        {6, 2, {{2, 1, 0.8291562f}, {6, 1, -0.559017f}}},
        {7, 0, {{2, -1, 0.7359801f}, {6, -1, 0.6770032f}}},
        {8, 0, {{0, 1, 0.7180703f}, {4, 1, 0.3818813f}, {8, 1, 0.5818433f}}},
        {9, 1, {{2, -1, 0.4330127f}, {6, -1, -0.9013878f}}},
        {9, 2, {{4, -1, 0.8416254f}, {8, -1, -0.5400617f}}},
        {10, 1, {{0, 1, 0.41142535f}, {4, 1, -0.586302f}, {8, 1, -0.6978389f}}},
        {10, 2, {{2, 1, 0.8020157f}, {6, 1, 0.15728822f}, {10, 1, -0.5762215f}}},
        {12, 1, {{0, 1, 0.69550264f}, {4, 1, 0.31412554f}, {8, 1, 0.34844953f}, {12, 1, 0.54422796f}}},
        {12, 2, {{4, 1, 0.5589794f}, {8, 1, -0.8062675f}, {12, 1, 0.193584f}}},
        {14, 0, {{0, 1, 0.44009644f}, {4, 1, -0.45768183f}, {8, 1, -0.4911323f}, {12, 1, -0.59634846f}}},
        {16, 1,
         {{0, 1, 0.6813617f}, {4, 1, 0.275868f}, {8, 1, 0.29048988f}, {12, 1, 0.32756975f}, {16, 1, 0.5176454f}}},
        {16, 2, {{4, 1, 0.6370482f}, {8, 1, -0.32999033f}, {12, 1, -0.64798075f}, {16, 1, 0.25572816f}}},
        {18, 1,
         {{0, 1, 0.45791513f},
          {4, 1, -0.38645598f},
          {8, 1, -0.40209463f},
          {12, 1, -0.43746594f},
          {16, 1, -0.5365715f}}},
        {18, 2, {{4, 1, 0.1487275f}, {8, 1, -0.63774604f}, {12, 1, 0.72334164f}, {16, 1, -0.21894515f}}},
        {20, 1,
         {{0, 1, 0.671415f},
          {4, 1, 0.2498262f},
          {8, 1, 0.25782847f},
          {12, 1, 0.27469334f},
          {16, 1, 0.31248918f},
          {20, 1, 0.49719957f}}},
        {20, 2,
         {{4, 1, 0.6629954f},
          {8, 1, -0.11295259f},
          {12, 1, -0.4273844f},
          {16, 1, -0.5281043f},
          {20, 1, 0.29347435f}}},
    };
    return t;
}

const Cubic* find_cubic(int l, int j) {
    // Any j other than 1 asks for the second harmonic, but a row stored with j = 0 matches both
    // requests: l = 4 gives the same row for j = 1 and j = 2.
    const int want = j == 1 ? 1 : 2;
    for (const Cubic& c : cubic_table())
        if (c.l == l && (c.j == 0 || c.j == want)) return &c;
    // Orders without a row, such as l = 1, 2 or 5, end here, and the callers turn the null into 0.
    return nullptr;
}

// N(l, m) P A: t = 2l+1 divided by l-m+1 ... l+m in double precision.
float normalised(int l, int m, double a, float p) {
    if (m < 0 || m > l) return 0.0f;  // P vanishes; the factorial ratio would not exist
    double t = 2.0 * l + 1.0;
    // Dividing factor by factor avoids forming the factorials themselves. For l = 1, m = 1 the
    // loop gives t = 3 / 1 / 2 = 1.5; for m = 0 it does not run and t stays 2l+1.
    for (int k = l - m + 1; k <= l + m; ++k) t /= k;
    // The two branches differ by a factor sqrt(2), which makes up for cos(m phi) squared averaging
    // 1/2 over a turn when m >= 1. With l = 1, m = 0 the prefactor is sqrt(3) / (2 sqrt(pi)) =
    // 0.4886, the same as for m = 1.
    const double r = m >= 1 ? a * p * std::sqrt(t / 2.0) / std::sqrt(pi) : a * p * std::sqrt(t) / (2.0 * std::sqrt(pi));
    return static_cast<float>(r);
}

}  // namespace

void Reset_Harmonics_Error() {
    Harmonics_Error_Flag = false;
    Harmonics_Error_Message.clear();
}

// Starts from the closed form of P_m^m, takes one step to order m+1 and climbs to l by the
// three-term recurrence, with m held fixed throughout.
float Associated_Legendre(int l, int m, float x) {
    if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
    float pmm = 1.0f;
    if (m > 0) {
        const float somx2 = std::sqrt((1.0f - x) * (1.0f + x));
        float fact = 1.0f;
        for (int i = 1; i <= m; ++i) {
            // fact runs through 1, 3, 5 and so on, and the minus sign builds up (-1)^m. At x = 0
            // and m = 2 this gives 1 * -1 * -3 = 3.
            pmm *= -fact * somx2;
            fact += 2.0f;
        }
    }
    // The recurrence needs two lower orders, so l = m and l = m + 1 must leave before the loop;
    // otherwise pll would be returned as its starting 0.
    if (l == m) return pmm;
    float pmmp1 = x * static_cast<float>(2 * m + 1) * pmm;
    if (l == m + 1) return pmmp1;
    float pll = 0.0f;
    for (int ll = m + 2; ll <= l; ++ll) {
        // pmm and pmmp1 hold orders ll-2 and ll-1. For l = 2, m = 0, x = 0 they are 1 and 0, so
        // pll = (0 - 1) / 2 = -0.5.
        pll = (x * static_cast<float>(2 * ll - 1) * pmmp1 - static_cast<float>(ll + m - 1) * pmm) /
              static_cast<float>(ll - m);
        pmm = pmmp1;
        pmmp1 = pll;
    }
    return pll;
}

float Real_Spherical_Harmonic(int l, int m, int parity, const Vec3& direction) {
    // Answered before the direction is examined, so order 0 accepts even a zero vector.
    if (l == 0 && m == 0) return 0.28209478f;
    Vec3 u = direction;
    const float s = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    // A vector already of unit length within the tolerance is used unchanged; others are scaled,
    // and one too short to give a direction yields 0.
    if (std::fabs(s - 1.0f) > 2.0e-5f) {
        if (s <= 1.0e-5f) return 0.0f;
        const float r = std::sqrt(s);
        for (float& c : u) c /= r;
    }
    const float z = u[2];
    // On the z axis x and y vanish and the azimuth has no meaning, so 0 is chosen there.
    const float phi = (std::fabs(1.0f - z) < 1.0e-5f || std::fabs(1.0f + z) < 1.0e-5f) ? 0.0f : std::atan2(u[1], u[0]);
    const float mphi = static_cast<float>(m) * phi;
    const double a = parity >= 1 ? std::cos(mphi) : std::sin(mphi);
    return normalised(l, m, a, Associated_Legendre(l, m, z));
}

float Real_Spherical_Harmonic_Angles(int l, int m, int parity, float theta, float phi) {
    // The angle arithmetic is done in double and narrowed only for the Legendre call. A cosine
    // cannot leave -1 to 1, so the range test there does not reject it.
    const double ct = std::cos(static_cast<double>(theta) * pi / 180.0);
    const double mphi = static_cast<double>(m) * phi * pi / 180.0;
    const double a = parity >= 1 ? std::cos(mphi) : std::sin(mphi);
    return normalised(l, m, a, Associated_Legendre(l, m, static_cast<float>(ct)));
}

float Normalised_Real_Harmonic(int l, int m, int parity, const Vec3& direction) {
    // A negative order or index would read before the start of the constants' table.
    if (l > 10 || m > 10 || l < m || m < 0 || l < 0) return 0.0f;
    // The first index picks the cosine or sine block by the same parity test that the harmonic
    // uses; the two must agree. Row l holds l+1 values and the rest are zero-filled.
    const double d = norm_table[parity >= 1 ? 0 : 1][l][m];
    return static_cast<float>(d) * Real_Spherical_Harmonic(l, m, parity, direction);
}

float Cubic_Harmonic(int l, int j, const Vec3& direction) {
    const Cubic* c = find_cubic(l, j);
    if (!c) return 0.0f;
    float sum = 0.0f;
    // Terms are evaluated from the same direction one by one, so a vector that is not of unit
    // length is normalised again for each.
    for (const Term& t : c->terms) sum += t.c * Real_Spherical_Harmonic(l, t.m, t.parity, direction);
    return sum;
}

float Cubic_Harmonic_Angles(int l, int j, float theta, float phi) {
    // The table itself goes on to l = 20; this limit applies to the angle version only, and
    // Cubic_Harmonic serves the higher orders.
    if (l > 10) return 0.0f;
    const Cubic* c = find_cubic(l, j);
    if (!c) return 0.0f;
    float sum = 0.0f;
    for (const Term& t : c->terms) sum += t.c * Real_Spherical_Harmonic_Angles(l, t.m, t.parity, theta, phi);
    return sum;
}

// Matching is exact apart from trailing blanks, so case and leading blanks count. Single harmonics
// are listed with j = 1, while group 432 takes the second one of l = 9.
void pikout_lj_cubic(std::string_view group, std::span<std::array<int, 2>> lj, int& n, std::optional<int> unit) {
    Reset_Harmonics_Error();
    // back() of an empty group would read before it
    while (!group.empty() && group.back() == ' ') group.remove_suffix(1);
    struct Row {
        // These views point at string literals, which outlive the static table.
        std::string_view name, heading, count;
        std::vector<std::array<int, 2>> pairs;
    };
    static const std::vector<Row> rows = {
        {"23", " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients",
         {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}},
        {"m3", " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients",
         {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
        {"432", " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients",
         {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
        {"-43m", " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients",
         {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
        {"m3m", " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients",
         {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
    };
    const Row* row = nullptr;
    for (const Row& r : rows)
        if (r.name == group) row = &r;
    if (!row) {
        Harmonics_Error_Flag = true;
        Harmonics_Error_Message = " Wrong cubic point group passed to subroutine: pikout_lj_cubic";
        return;
    }
    // n is the group's full count even when lj is shorter. With m3m and room for 3 pairs, n is 5
    // and 3 pairs are stored, so compare n with the size of lj before reading.
    n = static_cast<int>(row->pairs.size());
    // A list shorter than the group's pairs gets what it holds: writing on would corrupt the
    // caller's memory after it.
    for (std::size_t i = 0; i < row->pairs.size() && i < lj.size(); ++i) lj[i] = row->pairs[i];
    if (unit && *unit >= 1) {
        rt::write(*unit, "(a)", row->heading);
        rt::write(*unit, "(a)", row->count);
        std::string line;
        // The pairs are joined first so that the list goes out as one record. It is taken from the
        // row, not from lj, and is complete even if lj was short.
        for (const auto& p : row->pairs) line += rt::format("(a,2i3,a)", "  (", p[0], p[1], ")");
        rt::write(*unit, "(a)", line);
    }
}

}  // namespace odx
