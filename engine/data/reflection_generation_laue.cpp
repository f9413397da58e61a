/*
 * Turns a phase's symmetry and propagation vectors into a flat list of reciprocal vectors, and
 * supplies the small formulas applied around that list. The estimate is meant to run first,
 * because it is cheap and tells the caller whether the sweep over indices would overrun its
 * arrays. The generator then obtains parent reflections from a space group or a magnetic group,
 * adds satellites, and drops duplicates and vectors outside the sin(theta)/lambda window. Its
 * candidates keep generation order, so sorting and placing them on the abscissa are left to the
 * caller.
 */
#include "data/reflection_generation_laue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/degree_trigonometry.h"
#include "reflections/magnetic_reflections.h"
#include "reflections/reflection_generation.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

int nint(float x) { return static_cast<int>(std::lround(x)); }

bool matches(const odx::Vec3& a, const odx::Vec3& b, float t) {
    return std::fabs(a[0] - b[0]) < t && std::fabs(a[1] - b[1]) < t && std::fabs(a[2] - b[2]) < t;
}

}  // namespace

std::string Lattice_Laue_Symbol(char lattice, std::string_view laue) {
    struct Entry {
        std::string_view laue, text;
    };
    static constexpr Entry table[] = {
        {"-1", " -1"},     {"2/m", " 2/m"},    {"mmm", " m m m"},      {"4/m", " 4/m"},
        {"4/mmm", " 4/m m m"}, {"-3", " -3"},  {"-3m", " -3 m"},       {"6/m", " 6/m"},
        {"6/mmm", " 6/m m m"}, {"m-3", " m -3"}, {"m-3m", " m - 3 m"},
    };
    const std::string key = odx::ftext::trimmed(laue);
    // A class that matches no entry keeps this triclinic text, so the symbol is still complete.
    std::string_view text = " -1";
    for (const auto& e : table)
        if (key == e.laue) text = e.text;
    std::string symbol = std::string(1, lattice) + std::string(text);
    symbol.resize(20, ' ');
    return odx::ftext::trimmed(symbol);
}

std::string Centrosymmetric_Triclinic_Symbol(std::string_view symbol) {
    const std::string s = odx::ftext::trimmed(symbol);
    if (s.size() == 3 && s[1] == ' ' && s[2] == '1' && std::string_view("PABCIFR").find(s[0]) != std::string_view::npos)
        return std::string(1, s[0]) + " -1";
    return s;
}

std::optional<float> Bragg_Two_Theta(float s, float lambda) {
    // s times lambda is sin(theta): s = 0.25 at lambda = 2 gives sin2 = 0.25, tant = 0.577 and a
    // 2theta of 60 degrees.
    const float sin2 = s * s * lambda * lambda;
    if (sin2 < 1.0e-10f || sin2 >= 1.0f) return std::nullopt;
    const float tant = std::sqrt(sin2 / (1.0f - sin2));
    return 2.0f * odx::Atan_Deg_sp(tant);
}

float Layer_Factor(const odx::Vec3& h, int axis, int order) {
    if (axis < 1 || axis > 3 || order < 1) return 1.0f;  // an order 0 would take a remainder by 0
    // The other two axes follow cyclically: axis 3 gives a = 2, b = 0, c = 1.
    const int a = axis - 1, b = axis % 3, c = (axis + 1) % 3;
    // Rounding lets a satellite with small fractional parts across the axis, such as 0.3, count as
    // lying on it.
    if (nint(h[b]) != 0 || nint(h[c]) != 0) return 1.0f;
    return nint(h[a]) % order == 0 ? static_cast<float>(order) : 1.0f;
}

float Layer_Broadening(const odx::Vec3& h, int axis, const odx::Cell_Type& cell, float s) {
    if (axis < 1 || axis > 3 || s <= 0.0f) return 0.0f;
    const int a = axis - 1, b = axis % 3, c = (axis + 1) % 3;
    // Reflections along the stacking axis get no broadening; the others get a term that keeps the
    // sign of h[a].
    if (nint(h[b]) == 0 && nint(h[c]) == 0) return 0.0f;
    const float r = cell.rlengths[a];
    return h[a] * r * r / (2.0f * s);
}

double Unique_Reflection_Estimate(double volume, double s_min, double s_max, int multip) {
    // The negated test also catches NaN. An infinite estimate exceeds whatever room the caller
    // compares it with, so generation is not started.
    if (!(volume > 0.0) || !std::isfinite(volume)) return std::numeric_limits<double>::infinity();
    // Points of the reciprocal lattice (cell volume 1/V) with 2 s_min <= |h*| <= 2 s_max.
    const double r1 = 2.0 * std::max(s_min, 0.0), r2 = 2.0 * std::max(s_max, 0.0);
    // Shell radii are 1/d = 2s. A volume of 1000 with s from 0 to 0.5 holds about 4189 points;
    // multip = 8 divides them by 16, giving about 262.
    const double points = 4.0 / 3.0 * 3.14159265358979 * (r2 * r2 * r2 - r1 * r1 * r1) * volume;
    // A reflection and its equivalents (Friedel pairs among them) count once.
    const double group = 2.0 * (multip > 0 ? multip : 192);
    return std::max(points, 0.0) / group;
}

bool Generate_Laue_Candidates(const Laue_Generation_Request& rq, std::vector<Laue_Candidate>& out, int* generated) {
    out.clear();
    const odx::Cell_Type& cell = *rq.Cell;
    std::vector<odx::Reflection_Type> parents;
    int np = 0;
    if (rq.Magnetic != nullptr) {
        // This generator is given no lower limit, so parents below S_Min are removed by the window
        // test in the loop further down.
        odx::Generate_Magnetic_Reflections(cell, *rq.Magnetic, rq.S_Max, np, parents);
    } else {
        // Only the reflections found: a list of 20,000 slots would be written whole.
        odx::Unique_Reflections_In_Range_List(cell, *rq.Group, true, rq.S_Min, rq.S_Max,
                                              static_cast<std::size_t>(std::max(rq.Capacity, 0)), parents);
        np = static_cast<int>(parents.size());
    }
    if (generated != nullptr) *generated = np;
    const int nvk = static_cast<int>(rq.K.size());
    const bool opposite_distinct = rq.Minus_K_Distinct && rq.Eff_Moment;
    const float tol = opposite_distinct ? 1.0e-5f : 1.0e-4f;
    // Starting at q = 2 leaves out the parents themselves; without vectors the list is then empty.
    const int q0 = rq.Irf == -1 ? 2 : 1;
    std::vector<odx::Vec3> stored;

    auto duplicate = [&](const odx::Vec3& h) {
        const odx::Vec3 m{-h[0], -h[1], -h[2]};
        // With k = (0.5, 0, 0) the origin satellite is stored first; parent 1 0 0 later gives -h +
        // k = (-0.5, 0, 0), whose negative matches it, so it is dropped.
        for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
            if (matches(m, *it, tol)) return true;
            if (!opposite_distinct && matches(h, *it, tol)) return true;
        }
        return false;
    };
    // The count of stored entries is the caller's to test (a candidate may still fall
    // outside the abscissa window or bring two wavelengths). Without vectors the parents
    // bound the list; with vectors every candidate is kept, so a list longer than the
    // arrays ends here.
    auto store = [&](const Laue_Candidate& c) {
        if (nvk != 0) {
            // Tested before the append, so a refused candidate enters neither list.
            if (static_cast<int>(stored.size()) >= rq.Capacity) return false;
            stored.push_back(c.H);
        }
        out.push_back(c);
        return true;
    };

    bool origin_done = nvk == 0;
    for (int r = 0; r < np; ++r) {
        const auto& ref = parents[static_cast<std::size_t>(r)];
        const odx::Vec3i& h = ref.Hkl;
        // Parent indices must fit a signed eight-bit range, because the caller packs them into one
        // reflection code.
        if (h[0] < -128 || h[0] > 127 || h[1] < -128 || h[1] > 127 || h[2] < -128 || h[2] > 127) continue;
        // (A layer order of 0 would divide by zero in the multiple test.)
        if (rq.Layer_Axis >= 1 && rq.Layer_Axis <= 3 && rq.Layer_Order >= 1) {
            const int a = rq.Layer_Axis - 1, b = rq.Layer_Axis % 3, c = (rq.Layer_Axis + 1) % 3;
            // For axis 3 and order 2, 0 0 3 is dropped and 0 0 4 stays.
            if (h[b] == 0 && h[c] == 0 && h[a] % rq.Layer_Order != 0) continue;
        }
        // This waits for the first parent that passes the tests above, whose Contribution a
        // magnetic phase uses as the tag. If no parent passes, no origin satellites are made.
        if (!origin_done) {
            // Satellites of the origin, once per list.
            for (int q = std::max(q0, 2); q <= nvk + 1; ++q) {
                const odx::Vec3& k = rq.K[static_cast<std::size_t>(q - 2)];
                if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1.0e-5f) continue;
                Laue_Candidate c;
                c.H = k;
                c.Q = q;
                // A multiplicity of 2 lets one entry stand for both k and -k.
                c.Mult = rq.Minus_K_Distinct ? 1 : 2;
                c.S = odx::Real_Sin_Theta_Over_Lambda(c.H, cell);
                c.Tag = rq.Magnetic != nullptr ? ref.Contribution : q - 1;
                c.Origin = true;
                if (!store(c)) return false;
            }
            origin_done = true;
        }
        for (int sign : {1, -1}) {
            if (sign == -1 && nvk == 0) break;
            // With two vectors and q0 = 1 a parent gives h, h + k1, h + k2, then -h + k1, -h + k2;
            // -h alone is not made.
            for (int q = sign == 1 ? q0 : 2; q <= nvk + 1; ++q) {
                Laue_Candidate c;
                c.Parent = {sign * h[0], sign * h[1], sign * h[2]};
                c.H = {static_cast<float>(c.Parent[0]), static_cast<float>(c.Parent[1]),
                       static_cast<float>(c.Parent[2])};
                if (q >= 2)
                    for (int i = 0; i < 3; ++i) c.H[i] += rq.K[static_cast<std::size_t>(q - 2)][i];
                if (nvk != 0 && !stored.empty() && duplicate(c.H)) continue;
                c.S = odx::Real_Sin_Theta_Over_Lambda(c.H, cell);
                // A parent inside the window can still have a satellite outside it, so each sum is
                // tested on its own S.
                if (c.S > rq.S_Max || c.S < rq.S_Min) continue;
                c.Q = q;
                c.Mult = ref.Mult;
                c.Tag = rq.Magnetic != nullptr ? ref.Contribution : q - 1;
                if (!store(c)) return false;
            }
        }
    }
    return true;
}

}  // namespace korvane
