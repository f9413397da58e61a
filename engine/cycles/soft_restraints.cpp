/*
 * Adds geometric and magnetic restraints to the normal equations in RJAC and VX, phase by phase,
 * as extra weighted observations. For each restraint, Apply_Soft_Restraints computes a value and
 * its derivatives from the current atom records, then passes them with the weight and the misfit
 * to the accumulation step. Distances and angles are worked out in fractional coordinates through
 * the metric tensor of the cell, with the partner atoms first moved by their symmetry operation.
 * The misfit sums of each phase end up in Soft_Restraint_Results.
 */
#include "cycles/soft_restraints.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "cycles/cycle_state.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {
namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Mat3f = std::array<std::array<float, 3>, 3>;

// The position of a triplet is its code less one, so reordering this list would change what the
// codes of existing restraints mean.
constexpr const char* Rotation_Triplets[36] = {
    "x,y,z",   "-x,-y,z",  "-x,y,-z",  "x,-y,-z",  "z,x,y",   "z,-x,-y",   "-z,-x,y",  "-z,x,-y",   "y,z,x",
    "-y,z,-x", "y,-z,-x",  "-y,-z,x",  "y,x,-z",   "-y,-x,-z", "y,-x,z",    "-y,x,z",   "x,z,-y",    "-x,z,y",
    "-x,-z,-y", "x,-z,y",  "z,y,-x",   "z,-y,x",   "-z,y,x",   "-z,-y,-x",  "x,y,z",    "-y,x-y,z",  "-x+y,-x,z",
    "-x,-y,z", "y,-x+y,z", "x-y,x,z",  "y,x,-z",   "x-y,-y,-z", "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"};

// Each comma starts a new matrix row, and the column is the letter's distance from 'x'. The sign
// returns to plus after a letter or a comma, so an unsigned letter counts as +1. "-x+y,-x,z" gives
// the rows (-1,1,0), (-1,0,0), (0,0,1).
Mat3i parse_triplet(std::string_view t) {
    Mat3i m{};
    int row = 0, sign = 1;
    for (char ch : t) {
        if (ch == ',') {
            ++row;
            sign = 1;
        } else if (ch == '-') {
            sign = -1;
        } else if (ch == '+') {
            sign = 1;
        } else if (ch >= 'x' && ch <= 'z') {
            m[row][ch - 'x'] = sign;
            sign = 1;
        }
    }
    return m;
}

// The triplets are parsed once, on the first call, and later calls return the same table.
const std::array<Mat3i, 36>& rotations() {
    static const std::array<Mat3i, 36> table = [] {
        std::array<Mat3i, 36> t{};
        for (int k = 0; k < 36; ++k) t[k] = parse_triplet(Rotation_Triplets[k]);
        return t;
    }();
    return table;
}

// The cell as refined in the first pattern.
Mat3f metric(int phase, bool cosines_only) {
    // With cosines_only the axis lengths become 1, so the tensor has ones on its diagonal and
    // serves vectors whose components are measured along unit vectors of the axes, not in
    // fractions of the cell.
    const float ca = odx::Cos_Deg_sp(CELL_PH(4, phase, 1)), cb = odx::Cos_Deg_sp(CELL_PH(5, phase, 1)),
                cg = odx::Cos_Deg_sp(CELL_PH(6, phase, 1));
    const float a = cosines_only ? 1.0f : CELL_PH(1, phase, 1), b = cosines_only ? 1.0f : CELL_PH(2, phase, 1),
                c = cosines_only ? 1.0f : CELL_PH(3, phase, 1);
    return Mat3f{{{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}}};
}

Vec3f mul(const Mat3f& g, const Vec3f& u) {
    Vec3f r{};
    for (int i = 0; i < 3; ++i) r[i] = g[i][0] * u[0] + g[i][1] * u[1] + g[i][2] * u[2];
    return r;
}
float dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// x' = t + S x and S^T v for a symmetry code (the identity for an invalid code, which
// the callers reject first).
Vec3f image(int code, const odx::Vec3& t, const Vec3f& x) {
    Mat3i s{};
    Restraint_Rotation(code, s);
    Vec3f r{};
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<float>(t[i]) + static_cast<float>(s[i][0]) * x[0] + static_cast<float>(s[i][1]) * x[1] +
               static_cast<float>(s[i][2]) * x[2];
    return r;
}
// Since x' = t + S x, a gradient by the image x' becomes a gradient by the atom's own x when
// multiplied by S^T. That is why the row index of s is the one summed here.
Vec3f transposed(int code, const Vec3f& v) {
    Mat3i s{};
    Restraint_Rotation(code, s);
    Vec3f r{};
    for (int j = 0; j < 3; ++j)
        r[j] = static_cast<float>(s[0][j]) * v[0] + static_cast<float>(s[1][j]) * v[1] +
               static_cast<float>(s[2][j]) * v[2];
    return r;
}

// Atom numbers count from 1, and the first three table entries are the fractional coordinates.
Vec3f position(int atom) {
    const auto& p = Atom_Records[atom - 1].Atom_Parameter_Table;
    return Vec3f{p[0], p[1], p[2]};
}

// The 3 x 3 block of one atom over its slots first..first+2 (1-based).
void add_atom_block(int atom, int first, const Vec3f& f, float w, float r) {
    const int nref = NREFPAR;
    const std::size_t ld = static_cast<std::size_t>(RJAC.n1);
    int q[3];
    float mf[3];
    for (int i = 0; i < 3; ++i) {
        q[i] = Atom_Numbers[atom - 1][first - 1 + i];
        // The chain rule: a slot moves by its code multiplier times the parameter shift, so the
        // derivative by the parameter is the multiplier times f.
        mf[i] = Atom_Records[atom - 1].Atom_Code_Table[first - 1 + i] * f[i];
    }
    for (int i = 0; i < 3; ++i) {
        if (q[i] < 1 || q[i] > nref) continue;
        VX[q[i] - 1] += w * r * mf[i];
        for (int j = 0; j < 3; ++j) {
            // Only elements with column >= row are filled. Slots tied to one parameter pass in
            // both orders, which gives the full square: derivatives 0.6 and 0.8 on the same
            // parameter add w (0.36 + 0.48 + 0.48 + 0.64) = 1.96 w, that is w (0.6 + 0.8)^2.
            if (q[j] < 1 || q[j] > nref || q[j] < q[i]) continue;
            RJAC[(q[i] - 1) + ld * (q[j] - 1)] += w * mf[i] * mf[j];
        }
    }
}

// Cuts or pads to six characters, so "Fe1" equals "Fe1" followed by blanks, and labels that differ
// only after the sixth character compare as equal.
std::string label6(const std::string& s) {
    std::string r = s.substr(0, 6);
    r.resize(6, ' ');
    return r;
}

// A phase without applied restraints of this kind reports zeros instead of dividing by zero.
void finish(Restraint_Summary& s, float wsq, float rsq) {
    s.Mean_WSq = s.N > 0 ? wsq / static_cast<float>(s.N) : 0.0f;
    s.RMS = s.N > 0 ? std::sqrt(rsq / static_cast<float>(s.N)) : 0.0f;
}

bool valid_code(int code) {
    Mat3i s{};
    return Restraint_Rotation(code, s);
}

void not_applied(const char* kind, int i) {
    Write_Message(std::string(" => Warning ") + kind + " constraint: " + rt::format("(I3)", i) + " not applied!");
}

}  // namespace

bool Restraint_Rotation(int code, Mat3i& s) {
    const int k = code < 0 ? -code : code;
    if (k < 1 || k > 36) {
        s = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        return false;
    }
    // A negative code combines the rotation with the inversion. Code -2 turns "-x,-y,z" into
    // x,y,-z, a mirror plane.
    s = rotations()[k - 1];
    if (code < 0)
        for (auto& row : s)
            for (int& v : row) v = -v;
    return true;
}

// With u = x1 - x2', d^2 = u^T G u and the gradient of d by u is G u / d. The division is left to
// the caller, which can then skip it when d is 0. In a cubic cell with a = 4, u = (0.5,0,0) gives
// g1 = (8,0,0) and d = 2, so the derivative is 4 per unit of x.
float Restraint_Distance(const Vec3f& x1, const Vec3f& x2, int phase, int i, Vec3f& g1, Vec3f& g2) {
    const Distance_Restraint& c = Soft_Restraint_Table(phase).Distances[static_cast<std::size_t>(i - 1)];
    const Mat3f g = metric(phase, false);
    const Vec3f x2p = image(c.Symmetry_Code, c.Translation, x2);
    const Vec3f u{x1[0] - x2p[0], x1[1] - x2p[1], x1[2] - x2p[2]};
    g1 = mul(g, u);
    const Vec3f t = transposed(c.Symmetry_Code, g1);
    g2 = Vec3f{-t[0], -t[1], -t[2]};
    return std::sqrt(dot(u, g1));
}

float Restraint_Angle(const Vec3f& x1, const Vec3f& x2, const Vec3f& x3, int phase, int i, Vec3f& d1, Vec3f& d2,
                      Vec3f& d3) {
    const Angle_Restraint& c = Soft_Restraint_Table(phase).Angles[static_cast<std::size_t>(i - 1)];
    const Mat3f g = metric(phase, false);
    const Vec3f x2p = image(c.Symmetry_Code[0], c.Translation[0], x2);
    const Vec3f x3p = image(c.Symmetry_Code[1], c.Translation[1], x3);
    const Vec3f u{x1[0] - x2p[0], x1[1] - x2p[1], x1[2] - x2p[2]};
    const Vec3f v{x3p[0] - x2p[0], x3p[1] - x2p[1], x3p[2] - x2p[2]};
    const Vec3f gu = mul(g, u), gv = mul(g, v);
    const float lu = std::sqrt(dot(u, gu)), lv = std::sqrt(dot(v, gv));
    const float cs = dot(u, gv) / (lu * lv);
    // Rounding can push the cosine of nearly parallel arms just past 1 in size, where an arc
    // cosine has no value, so the limits 0 and 180 are returned directly.
    const float theta = cs > 1.0f ? 0.0f : cs < -1.0f ? 180.0f : odx::Acos_Deg_sp(cs);
    // The derivative of the arc cosine, -1 / sin(theta), converted to degrees. It grows without
    // bound towards 0 and 180 degrees, so callers have to check that the derivatives are finite.
    const float f = -(180.0f / 3.14159265f) / std::sqrt(std::fabs(1.0f - cs * cs));
    Vec3f du{}, dv{};
    for (int k = 0; k < 3; ++k) {
        du[k] = f * (gv[k] / (lu * lv) - cs * gu[k] / (lu * lu));
        dv[k] = f * (gu[k] / (lu * lv) - cs * gv[k] / (lv * lv));
    }
    d1 = du;
    d3 = transposed(c.Symmetry_Code[1], dv);
    // The vertex enters both arms with a minus sign, so its gradient is the negated sum of the two
    // arm gradients, taken back through the vertex's own symmetry operation.
    const Vec3f t = transposed(c.Symmetry_Code[0], Vec3f{du[0] + dv[0], du[1] + dv[1], du[2] + dv[2]});
    d2 = Vec3f{-t[0], -t[1], -t[2]};
    return theta;
}

// Off-diagonal terms count twice because the lower triangle is not read. With m11 = m22 = 1, m12 =
// 0.5, v = (1,1,0,0,0,0) and s = 4, q is 3 and the result sqrt(12), about 3.46. A negative q is
// taken as 0 to keep the root real.
float Sqrt_Quadratic_Form6(const std::array<std::array<float, 6>, 6>& m, const std::array<float, 6>& v, float s) {
    float q = 0.0f;
    for (int i = 0; i < 6; ++i) {
        q += m[i][i] * v[i] * v[i];
        for (int j = i + 1; j < 6; ++j) q += 2.0f * m[i][j] * v[i] * v[j];
    }
    return std::sqrt((q > 0.0f ? q : 0.0f) * s);
}

void Apply_Soft_Restraints(const float& chi2) {
    // Number of atoms in the phases already done; atoms of all phases share one running numbering.
    int offset = 0;
    for (int p = 1; p <= Run_Flags.Nph && p <= NPHT; ++p) {
        Phase_Record& ph = Phase_Records[p - 1];
        const Soft_Restraint_Lists table = Soft_Restraint_Table(p);
        Phase_Restraint_Results& res = Soft_Restraint_Results[p - 1];
        res.Distances = res.Angles = res.Moments = Restraint_Summary{};
        res.Distance_Calc.resize(table.Distances.size(), 0.0f);
        res.Angle_Calc.resize(table.Angles.size(), 0.0f);

        // Distances. A restraint without a positive sigma, with an unknown symmetry code
        // or between coinciding atoms has no usable weight or derivative: not applied.
        float wsq = 0.0f, rsq = 0.0f;
        const int ndis = std::min<int>(ph.Dis, static_cast<int>(table.Distances.size()));
        for (int i = 1; i <= ndis; ++i) {
            const Distance_Restraint& c = table.Distances[static_cast<std::size_t>(i - 1)];
            if (c.Atom_1 == 0 || c.Atom_2 == 0 || !valid_code(c.Symmetry_Code) || !(c.Sigma > 0.0f)) {
                not_applied("distance", i);
                continue;
            }
            // With chi2 = 2 and a sigma of 0.02 the weight is 5000. A target of 2.0 against a
            // calculated 2.1 then gives r = -0.1 and adds 50 to wsq.
            const float w = chi2 / (c.Sigma * c.Sigma);
            Vec3f g1, g2;
            const float d = Restraint_Distance(position(c.Atom_1), position(c.Atom_2), p, i, g1, g2);
            res.Distance_Calc[i - 1] = d;
            ++res.Distances.N;
            const float r = c.Distance - d;
            rsq += r * r;
            wsq += w * r * r;
            // Coinciding atoms still count in N and in the misfit sums, but leave the normal
            // equations untouched.
            if (d > 0.0f) {
                add_atom_block(c.Atom_1, 1, Vec3f{g1[0] / d, g1[1] / d, g1[2] / d}, w, r);
                add_atom_block(c.Atom_2, 1, Vec3f{g2[0] / d, g2[1] / d, g2[2] / d}, w, r);
            }
        }
        finish(res.Distances, wsq, rsq);

        // Angles.
        wsq = rsq = 0.0f;
        const int nang = std::min<int>(ph.Ang, static_cast<int>(table.Angles.size()));
        for (int i = 1; i <= nang; ++i) {
            const Angle_Restraint& c = table.Angles[static_cast<std::size_t>(i - 1)];
            if (c.Atom_1 == 0 || c.Atom_2 == 0 || c.Atom_3 == 0 || !valid_code(c.Symmetry_Code[0]) ||
                !valid_code(c.Symmetry_Code[1]) || !(c.Sigma > 0.0f)) {
                not_applied("angle", i);
                continue;
            }
            const float w = chi2 / (c.Sigma * c.Sigma);
            Vec3f d1, d2, d3;
            const float theta =
                Restraint_Angle(position(c.Atom_1), position(c.Atom_2), position(c.Atom_3), p, i, d1, d2, d3);
            res.Angle_Calc[i - 1] = theta;
            ++res.Angles.N;
            const float r = c.Angle - theta;
            rsq += r * r;
            wsq += w * r * r;
            // Straight, zero-length or coinciding arms have no derivative.
            if (std::isfinite(d1[0] + d1[1] + d1[2] + d2[0] + d2[1] + d2[2] + d3[0] + d3[1] + d3[2])) {
                add_atom_block(c.Atom_1, 1, d1, w, r);
                add_atom_block(c.Atom_2, 1, d2, w, r);
                add_atom_block(c.Atom_3, 1, d3, w, r);
            }
        }
        finish(res.Angles, wsq, rsq);

        // Moments, matched by label over the magnetic atoms of the phase.
        wsq = rsq = 0.0f;
        const int nmom = std::min<int>(ph.Mom, static_cast<int>(table.Moments.size()));
        if (nmom > 0) {
            const Mat3f cm = metric(p, true);
            for (int a = offset + 1; a <= offset + ph.Nat && a <= NATS; ++a) {
                const Atom_Record& at = Atom_Records[a - 1];
                if (at.N_t == 0 || at.N_t == 2) continue;
                const std::string label = label6(at.Atom);
                // One restraint applies to every atom carrying its label, so N can exceed the
                // number of moment restraints.
                for (int i = 1; i <= nmom; ++i) {
                    const Moment_Restraint& c = table.Moments[static_cast<std::size_t>(i - 1)];
                    // Labels as 6 blank-padded characters; a restraint without a positive
                    // sigma would carry an infinite weight.
                    if (label6(c.Label) != label || !(c.Sigma > 0.0f)) continue;
                    const float w = chi2 / (c.Sigma * c.Sigma);
                    ++res.Moments.N;
                    float r;
                    // For these Jbt values slots 6 to 8 are moment components along the cell axes,
                    // and the modulus needs the cosine metric. Otherwise slot 6 is compared with
                    // the target directly, its derivative is 1, and only the multiplier enters the
                    // sums.
                    if (ph.Jbt == 1 || ph.Jbt == 10 || ph.Jbt == 15) {
                        const Vec3f m{at.Atom_Parameter_Table[5], at.Atom_Parameter_Table[6],
                                      at.Atom_Parameter_Table[7]};
                        const Vec3f cmm = mul(cm, m);
                        const float len = std::sqrt(dot(m, cmm));
                        r = c.Moment - len;
                        if (len > 0.0f) add_atom_block(a, 6, Vec3f{cmm[0] / len, cmm[1] / len, cmm[2] / len}, w, r);
                    } else {
                        r = c.Moment - at.Atom_Parameter_Table[5];
                        const int q = Atom_Numbers[a - 1][5];
                        const float m = at.Atom_Code_Table[5];
                        if (q >= 1 && q <= NREFPAR) {
                            VX[q - 1] += w * m * r;
                            RJAC[(q - 1) + static_cast<std::size_t>(RJAC.n1) * (q - 1)] += w * m * m;
                        }
                    }
                    rsq += r * r;
                    wsq += w * r * r;
                }
            }
        }
        finish(res.Moments, wsq, rsq);
        // Must advance for each phase, even one without moment restraints, or later phases would
        // match labels against the wrong atoms.
        offset += ph.Nat;
    }
}

}  // namespace korvane
