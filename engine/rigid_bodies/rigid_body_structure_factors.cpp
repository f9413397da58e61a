/*
 * Computes the squared structure factor of a reflection for a phase of rigid bodies and free
 * atoms. Rigid_Body_SF, the search path, gives the intensity alone. Rigid_Body_SF_Deriv works in
 * two passes: the first sums every atom over the symmetry operators, the second turns these sums
 * into derivatives in DERIV and passes atom gradients on to group centres, angles, TLS tensors and
 * the reference atoms of satellites. Both call Refresh_Groups first, because they read the module
 * arrays of positions and orientations, and both exchange amplitudes with ASFA and BSFA.
 */
#include "rigid_bodies/rigid_body_structure_factors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "data/integrated_intensity_file.h"
#include "rigid_bodies/rigid_body_groups.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/intensity_weights.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/oriented_objects.h"
#include "structure_factors/sash_form_factor.h"
#include "structure_factors/species_table.h"

namespace korvane {

namespace {

// ipow of the phase's intensity file in the pattern; a simulation run has the phase's own.
int intensity_ipow(int phase, int pattern) {
    if (Run_Flags.Cry == 4)
        return Phase_Records[static_cast<std::size_t>(phase - 1)]
            .Pattern[static_cast<std::size_t>(pattern - 1)]
            .ipow;
    return Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)].Ipow;
}

using odx::Mat3;
using odx::Vec3;

// Phase angles are summed in double and narrowed to float only as a finished angle, which keeps
// the fraction of a turn accurate at high indices.
constexpr double Two_Pi_dp = 6.283185307179586;
constexpr float Two_Pi = 6.2831855f;
constexpr float Two_Pi2 = 2.0f * std::numbers::pi_v<float> * std::numbers::pi_v<float>;

Vec3 mul(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}
Vec3 mul_t(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
    return r;
}

// Scattering factor f and f'' of an atom in a pattern. The kernel with derivatives
// takes a user table only when it has points; the search path takes it as declared.
void atom_scattering(int pattern, int phase, int atom, float s2, float& f, float& fpp, bool table_needs_points) {
    const int sp = Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(atom - 1)][0];
    // A species outside 1..N_SPE counts as f = 1, f'' = 0. Negative species fall here too; the
    // derivative kernel multiplies their own form factor in per operator, so the 1 leaves it
    // unchanged.
    if (sp < 1 || sp > N_SPE) {
        f = 1.0f;
        fpp = 0.0f;
        return;
    }
    const Chemical_Species& c = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)].Species[static_cast<std::size_t>(sp - 1)];
    const int nsc = Pattern_Records[static_cast<std::size_t>(pattern - 1)].Nsc;
    fpp = c.Dfpp;
    // A negative Nsc gives the first -Nsc species user tables: with Nsc = -2, species 1 and 2. The
    // table is entered at 2000 sqrt(s2), so s2 = 0.25 looks up 1000. This branch returns before
    // the conversion for type 4 further down.
    if (nsc < 0 && sp <= -nsc && (c.Table_Count > 0 || !table_needs_points)) {
        float v = 1.0f;
        Form_Factor_Table_Value(c, 2000.0f * std::sqrt(s2), v);
        f = v + c.Dfp;
        return;
    }
    f = Xray_Gaussian_Sum(c, s2) + c.Form[8] + c.Dfp;
    const Phase_Pattern_Record& pp =
        Phase_Records[static_cast<std::size_t>(phase - 1)].Pattern[static_cast<std::size_t>(pattern - 1)];
    // This has the form of the Mott-Bethe relation, which turns an X-ray factor into one for
    // electrons. It divides by s2, so at s2 = 0 the factor stays as it was.
    if (std::abs(pp.Jtyp) == 4 && s2 > 0.0f) f = 0.023934f * (c.Form[10] - f) / s2;
}

// What the first pass of Rigid_Body_SF_Deriv keeps of an atom for the second. The sums run over
// the operators and include the anisotropic factor T, but not f, f'', occupancy or Tiso, which are
// multiplied in afterwards. Sums with a leading d are derivatives by coordinates (x), betas (b)
// and the 21 tensor elements (t).
struct Rb_Atom_Sums {
    float Cr = 0.0f, Sr = 0.0f;
    int form = -1;   // entry of the atom's operator form factor sums, -1 none
    std::array<float, 3> dCx{}, dSx{};
    std::array<float, 6> dCb{}, dSb{};
    std::array<float, 21> dCt{}, dSt{};
    float f = 0.0f, fpp = 0.0f, Tiso = 1.0f;
    bool tls = false;
    int tls_group = 0;   // group whose tensors apply
    std::array<float, 6> beta{};
    Vec3 x{};
};

// The TLS group whose tensors act on an atom (its own or its main group), 0 none.
int tls_group_of(int atom) {
    const int g = Atom_Group[static_cast<std::size_t>(atom - 1)];
    if (g == 0) return 0;
    const Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(g - 1)];
    if (grp.TLS == 1) return g;
    // A satellite without tensors of its own takes those of its main group, so that the two
    // librate as one body.
    if (std::abs(grp.Option) == 2 && grp.Ref_Group >= 1 && Rigid_Body_Groups[static_cast<std::size_t>(grp.Ref_Group - 1)].TLS == 1)
        return grp.Ref_Group;
    return 0;
}

// Point of an atom from the TLS centre, Cartesian.
Vec3 tls_point(int atom, int tg) {
    const Rigid_Body_Group& main = Rigid_Body_Groups[static_cast<std::size_t>(tg - 1)];
    const int g = Atom_Group[static_cast<std::size_t>(atom - 1)];
    const Rigid_Body_Group& own = Rigid_Body_Groups[static_cast<std::size_t>(g - 1)];
    Vec3 p = Cartesian_Offset[static_cast<std::size_t>(atom - 1)];
    // Offsets of a satellite's atoms count from its reference atom, so that atom's offset in the
    // main group is added before the point is referred to the centre of mass.
    if (g != tg && own.Ref_Atom >= 1)
        for (int c = 0; c < 3; ++c) p[c] += Cartesian_Offset[static_cast<std::size_t>(own.Ref_Atom - 1)][c];
    for (int c = 0; c < 3; ++c) p[c] -= main.Centre_Of_Mass[c];
    return p;
}

void write_orientation_records(int phase, int k, int atom, const Rb_Atom_Sums& a, bool free_atom) {
    // Group atoms without TLS have no betas to list and are left out, although k still counts
    // them.
    if (!free_atom && !a.tls) return;
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    std::string sp = ar.Typ.substr(0, std::min<std::size_t>(2, ar.Typ.size()));
    sp.resize(2, ' ');
    (void)phase;
    rt::write(Orientation_Unit, "(A,A2,I2,3F8.5,/,A,A2,I2,1X,6F8.5)", "ATOM      ", sp, k, a.x[0], a.x[1], a.x[2],
              "BETA      ", sp, k, a.beta[0], a.beta[1], a.beta[2], a.beta[3], a.beta[4], a.beta[5]);
}

// The imaginary parts of the sums of an atom whose form factor depends on the operator
// (objects, SASH), Sum ffi T cos and Sum ffi T sin, with their derivatives, and the
// derivatives of all four sums by its form-factor slots 19..64.
constexpr int Form_Slots = 46;
// Kept apart from Rb_Atom_Sums and made for atoms of negative species only, so ordinary atoms do
// not carry the four arrays of 46 slots. Rb_Atom_Sums::form holds the index of the entry.
struct Rb_Form_Sums {
    float Ci = 0.0f, Si = 0.0f;
    std::array<float, 3> dCxi{}, dSxi{};
    std::array<float, 6> dCbi{}, dSbi{};
    bool slots = false;
    std::array<float, Form_Slots> dCr{}, dCi{}, dSr{}, dSi{};
};

// Chain-rule weights of |F|^2 on an atom's four operator sums (Cr, Ci, Sr, Si) and on
// its effective factors f o Tiso (c1) and f'' o Tiso (c2). exact: |F|^2 = Fr^2 + Fi^2;
// otherwise the Friedel mean (P1 - P3)^2 + (P2 + P4)^2 + (Q1 + Q3)^2 + (Q2 - Q4)^2.
struct Form_Weights {
    float wCr = 0.0f, wCi = 0.0f, wSr = 0.0f, wSi = 0.0f, c1 = 0.0f, c2 = 0.0f;
};
Form_Weights form_weights(bool exact, float Fr, float Fi, float a, float b, float c, float d, float fw, float gw,
                          const Rb_Atom_Sums& s, const Rb_Form_Sums& f) {
    Form_Weights w;
    // With fw and gw the weighted f and f'', Fr = fw (Cr - Si) - gw (Sr + Ci) and Fi = fw (Sr +
    // Ci) + gw (Cr - Si). Cr and Si therefore enter with opposite signs, and Sr and Ci alike,
    // which is why two of the four weights are copies.
    if (exact) {
        w.wCr = 2.0f * (Fr * fw + Fi * gw);
        w.wSr = 2.0f * (Fi * fw - Fr * gw);
        w.wCi = w.wSr;
        w.wSi = -w.wCr;
        const float C = s.Cr - f.Si, S = s.Sr + f.Ci;
        w.c1 = 2.0f * (Fr * C + Fi * S);
        w.c2 = 2.0f * (Fi * C - Fr * S);
    } else {
        // Here a = P - P3, b = Tg + P4, c = R + Q1 and d = Q2 - V, as the caller passes them. Each
        // weight is the derivative of a^2 + b^2 + c^2 + d^2; Sr enters d through -V, hence the
        // minus before d.
        w.wCr = 2.0f * (a * fw + b * gw);
        w.wSr = 2.0f * (-d * fw + c * gw);
        w.wCi = 2.0f * (b * fw - a * gw);
        w.wSi = 2.0f * (c * fw + d * gw);
        w.c1 = 2.0f * (a * s.Cr + -d * s.Sr) + 2.0f * (b * f.Ci + c * f.Si);
        w.c2 = 2.0f * (b * s.Cr + c * s.Sr) + 2.0f * (-a * f.Ci + d * f.Si);
    }
    return w;
}

// Operator form factor of an atom of negative species: SASH expansions, or objects.
void operator_form_factor(int pattern, int phase, int species, int atom, float s2, const Vec3& hr, bool der,
                          float& ffr, float& ffi, std::array<float, 64>& dr, std::array<float, 64>& di) {
    // Null pointers tell the form-factor routines that no derivatives are wanted.
    float* pr = der ? dr.data() : nullptr;
    float* pi = der ? di.data() : nullptr;
    if (Atom_Records[static_cast<std::size_t>(atom - 1)].Typ == "SASH")
        SASH_Form_Factor(pattern, phase, species, atom, s2, hr, ffr, ffi, pr, pi);
    else
        Object_Form_Factor(pattern, phase, species, atom, s2, hr, ffr, ffi, pr, pi);
}

// One operator's terms of an atom whose form factor depends on the operator.
[[gnu::noinline]] void form_operator_terms(int pattern, int phase, int species, int a, float s2, const Vec3& hr,
                                           float c, float sn, bool centric, bool der, bool form_der, bool free_atom,
                                           const Mat3& A, const Vec3& xyz, Rb_Atom_Sums& s, Rb_Form_Sums& f) {
    thread_local std::array<float, 64> dffr, dffi;
    float ffr = 1.0f, ffi = 0.0f;
    operator_form_factor(pattern, phase, species, a, s2, hr, form_der, ffr, ffi, dffr, dffi);
    // c and sn already contain the anisotropic factor. The real part of the form factor goes into
    // the usual sums and the imaginary part into separate ones, because f and f'' are multiplied
    // in only after the loop over the operators.
    s.Cr += ffr * c;
    f.Ci += ffi * c;
    if (centric) {
        s.Sr += ffr * sn;
        f.Si += ffi * sn;
    }
    if (form_der)
        for (int q = 0; q < Form_Slots; ++q) {
            // Slot numbers count from 1, so slots 19 to 64 sit at indices 18 to 63 of the 64
            // derivatives.
            const auto u = static_cast<std::size_t>(q), v = static_cast<std::size_t>(18 + q);
            f.dCr[u] += dffr[v] * c;
            f.dCi[u] += dffi[v] * c;
            if (centric) {
                f.dSr[u] += dffr[v] * sn;
                f.dSi[u] += dffi[v] * sn;
            }
        }
    if (!der) return;
    for (int q = 0; q < 3; ++q) {
        // The derivative of cos(2 pi h.x) by x is -2 pi h sin(2 pi h.x), so the cosine sum takes
        // sine terms here and the sine sum takes cosine terms.
        s.dCx[q] -= ffr * sn * Two_Pi * hr[q];
        f.dCxi[q] -= ffi * sn * Two_Pi * hr[q];
        if (centric) {
            s.dSx[q] += ffr * c * Two_Pi * hr[q];
            f.dSxi[q] += ffi * c * Two_Pi * hr[q];
        }
    }
    if (free_atom) {
        // Derivatives of the exponent by b11, b22, b33, b12, b13, b23. The last three carry a
        // factor 2 because aniso_exponent counts each off-diagonal element twice; the two must
        // change together.
        const std::array<float, 6> dl{-hr[0] * hr[0],        -hr[1] * hr[1],        -hr[2] * hr[2],
                                      -2.0f * hr[0] * hr[1], -2.0f * hr[0] * hr[2], -2.0f * hr[1] * hr[2]};
        for (int q = 0; q < 6; ++q) {
            s.dCb[q] += ffr * c * dl[q];
            f.dCbi[q] += ffi * c * dl[q];
            if (centric) {
                s.dSb[q] += ffr * sn * dl[q];
                f.dSbi[q] += ffi * sn * dl[q];
            }
        }
    } else if (s.tls) {
        // The TLS sums take no operator form factor.
        const auto dE = TLS_Exponent_Derivatives(hr, A, xyz[0], xyz[1], xyz[2]);
        for (int q = 0; q < 21; ++q) {
            s.dCt[q] += dE[q] * c;
            if (centric) s.dSt[q] += dE[q] * sn;
        }
    }
}

// The derivatives of |F|^2 by the own parameters of such an atom (coordinates, B,
// occupancy and, for a free atom, betas and form-factor slots); g the coordinate
// gradient, wC and wS the weights of its real sums.
struct Form_Atom_Derivatives {
    Vec3 g{};
    float wC = 0.0f, wS = 0.0f, B = 0.0f, occ = 0.0f;
    std::array<float, 6> beta{};
    std::array<float, Form_Slots> slot{};
};
[[gnu::noinline]] Form_Atom_Derivatives form_atom_derivatives(bool exact, float Fr, float Fi, float a, float b, float c,
                                                              float d, float fw, float gw, float fo, float go, float s2,
                                                              const Rb_Atom_Sums& s, const Rb_Form_Sums& f) {
    Form_Atom_Derivatives r;
    const Form_Weights w = form_weights(exact, Fr, Fi, a, b, c, d, fw, gw, s, f);
    r.wC = w.wCr;
    r.wS = w.wSr;
    const auto weighted = [&](float dc, float ds, float dci, float dsi) {
        return w.wCr * dc + w.wSr * ds + w.wCi * dci + w.wSi * dsi;
    };
    for (int q = 0; q < 3; ++q) r.g[q] = weighted(s.dCx[q], s.dSx[q], f.dCxi[q], f.dSxi[q]);
    // c1 and c2 are derivatives by the weighted factors fw and gw. Both factors contain exp(-B
    // s2), which brings down -s2; they are linear in the occupancy, so that derivative takes fo
    // and go, the factors without it.
    r.B = -s2 * (w.c1 * fw + w.c2 * gw);
    r.occ = w.c1 * fo + w.c2 * go;
    for (int q = 0; q < 6; ++q)
        r.beta[static_cast<std::size_t>(q)] = weighted(s.dCb[q], s.dSb[q], f.dCbi[q], f.dSbi[q]);
    if (f.slots)
        for (int q = 0; q < Form_Slots; ++q) {
            const auto u = static_cast<std::size_t>(q);
            r.slot[u] = weighted(f.dCr[u], f.dSr[u], f.dCi[u], f.dSi[u]);
        }
    return r;
}

struct Kernel_Setup {
    std::vector<SF_Operator> ops;
    float sym = 1.0f;
    int sym2 = 1;
};

// The operators of the phase; the storage is kept between reflections.
const Kernel_Setup& setup(int phase, int nop) {
    // One object per thread is refilled at each call, so the returned reference holds only until
    // the next call on the same thread. Resizing a vector to the same or a smaller length does not
    // reallocate.
    thread_local Kernel_Setup k;
    k.ops.resize(static_cast<std::size_t>(std::max(0, nop)));
    for (int g = 1; g <= nop; ++g) k.ops[static_cast<std::size_t>(g - 1)] = Phase_Operator_Matrix(phase, g);
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    k.sym = ph.Sym_Mult();
    k.sym2 = ph.Sym_Mult2();
    return k;
}

// The row vector h times R. Since h.(R x + t) = (h R).x + h.t, turning h once per operator
// replaces turning the atom, and h.t is added to the phase separately.
Vec3 rotated_h(const SF_Operator& op, const Vec3& h) {
    return {h[0] * op.R[0][0] + h[1] * op.R[1][0] + h[2] * op.R[2][0],
            h[0] * op.R[0][1] + h[1] * op.R[1][1] + h[2] * op.R[2][1],
            h[0] * op.R[0][2] + h[1] * op.R[1][2] + h[2] * op.R[2][2]};
}

// The order is b11, b22, b33, b12, b13, b23. The caller applies the minus sign.
float aniso_exponent(const std::array<float, 6>& b, const Vec3& q) {
    return b[0] * q[0] * q[0] + b[1] * q[1] * q[1] + b[2] * q[2] * q[2] + 2.0f * b[3] * q[0] * q[1] +
           2.0f * b[4] * q[0] * q[2] + 2.0f * b[5] * q[1] * q[2];
}

}  // namespace

std::array<float, 6> TLS_U_At_Point(const std::array<float, 6>& t, const std::array<float, 6>& l,
                                    const std::array<float, 9>& s, float x, float y, float z) {
    const Mat3 L{{{l[0], l[3], l[4]}, {l[3], l[1], l[5]}, {l[4], l[5], l[2]}}};
    const Mat3 S{{{s[0], s[3], s[4]}, {s[6], s[1], s[5]}, {s[7], s[8], s[2]}}};
    // D multiplies the libration to give the displacement at the point, so U = T + D L D^T + D S +
    // S^T D^T. With L33 alone and a point at (2, 0, 0), only U22 = 4 L33 remains: turning about z
    // moves an atom on the x axis along y.
    const Mat3 D{{{0.0f, z, -y}, {-z, 0.0f, x}, {y, -x, 0.0f}}};
    Mat3 U{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float v = 0.0f;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) v += D[i][a] * L[a][b] * D[j][b];
            for (int a = 0; a < 3; ++a) v += D[i][a] * S[a][j] + S[a][i] * D[j][a];
            U[i][j] = v;
        }
    return {t[0] + U[0][0], t[1] + U[1][1], t[2] + U[2][2], t[3] + U[0][1], t[4] + U[0][2], t[5] + U[1][2]};
}

std::array<float, 21> TLS_Exponent_Derivatives(const Vec3& hp, const Mat3& a, float x, float y, float z) {
    // The rotated index is brought to Cartesian axes, because the tensors are Cartesian. The 21
    // results are derivatives of the exponent -2 pi^2 q^T U q, in the order of the group's arrays:
    // six for T, six for L, nine for S.
    const Vec3 q = mul_t(a, hp);
    // q^T D L D^T q = p^T L p and q^T (D S + S^T D^T) q = 2 p^T S q with p = D^T q.
    const Mat3 D{{{0.0f, z, -y}, {-z, 0.0f, x}, {y, -x, 0.0f}}};
    // Written out, p is the cross product of the point (x, y, z) with q. It is therefore
    // perpendicular to q, the property on which the S33 entry below rests.
    const Vec3 p = mul_t(D, q);
    const float k = -Two_Pi2;
    std::array<float, 21> d{};
    d[0] = k * q[0] * q[0];
    d[1] = k * q[1] * q[1];
    d[2] = k * q[2] * q[2];
    d[3] = 2.0f * k * q[0] * q[1];
    d[4] = 2.0f * k * q[0] * q[2];
    d[5] = 2.0f * k * q[1] * q[2];
    d[6] = k * p[0] * p[0];
    d[7] = k * p[1] * p[1];
    d[8] = k * p[2] * p[2];
    d[9] = 2.0f * k * p[0] * p[1];
    d[10] = 2.0f * k * p[0] * p[2];
    d[11] = 2.0f * k * p[1] * p[2];
    // S_ij enters as 2 p_i q_j.
    d[12] = 2.0f * k * p[0] * q[0];
    d[13] = 2.0f * k * p[1] * q[1];
    d[14] = -(d[12] + d[13]);   // p . q = 0: the diagonal entries sum to zero
    d[15] = 2.0f * k * p[0] * q[1];
    d[16] = 2.0f * k * p[0] * q[2];
    d[17] = 2.0f * k * p[1] * q[2];
    d[18] = 2.0f * k * p[1] * q[0];
    d[19] = 2.0f * k * p[2] * q[0];
    d[20] = 2.0f * k * p[2] * q[1];
    return d;
}

Jacobian_3x6 Spherical_Position_Jacobian(float Theta, float Phi, float Chi, float r, float theta, float phi) {
    const float ct = std::cos(Theta), st = std::sin(Theta), cp = std::cos(Phi), sp = std::sin(Phi);
    const Mat3 M{{{ct * cp, -sp, st * cp}, {ct * sp, cp, st * sp}, {-st, 0.0f, ct}}};
    const Mat3 dMt{{{-st * cp, 0.0f, ct * cp}, {-st * sp, 0.0f, ct * sp}, {-ct, 0.0f, -st}}};
    const Mat3 dMp{{{-ct * sp, -cp, -st * sp}, {ct * cp, -sp, st * cp}, {0.0f, 0.0f, 0.0f}}};
    // Chi turns about the body's z axis, as phi does, so the two enter as a sum. That is why the
    // third and sixth columns of the result are equal.
    const float a = phi + Chi, s1 = std::sin(theta), c1 = std::cos(theta), ca = std::cos(a), sa = std::sin(a);
    const Vec3 u{s1 * ca, s1 * sa, c1};
    const Vec3 du_a{-s1 * sa, s1 * ca, 0.0f};
    const Vec3 du_t{c1 * ca, c1 * sa, -s1};
    // The columns are the derivatives by Theta, Phi, Chi, r, theta and phi, and the rows are the
    // Cartesian components, stored row by row: element (row, c) is at row * 6 + c.
    const std::array<Vec3, 6> cols{mul(dMt, Vec3{r * u[0], r * u[1], r * u[2]}), mul(dMp, Vec3{r * u[0], r * u[1], r * u[2]}),
                                   mul(M, Vec3{r * du_a[0], r * du_a[1], r * du_a[2]}), mul(M, u),
                                   mul(M, Vec3{r * du_t[0], r * du_t[1], r * du_t[2]}),
                                   mul(M, Vec3{r * du_a[0], r * du_a[1], r * du_a[2]})};
    Jacobian_3x6 j{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 6; ++c) j[static_cast<std::size_t>(row * 6 + c)] = cols[static_cast<std::size_t>(c)][row];
    return j;
}

// Derivatives of an atom's Cartesian offset by the three group angles and by its three internal
// coordinates, in the layout of Spherical_Position_Jacobian. It reads R, the dR matrices and
// Internal_Coordinates, so these must belong to the current parameters.
Jacobian_3x6 Rigid_Body_Position_Jacobian(int group, int atom) {
    const Rigid_Body_Group& g = Rigid_Body_Groups[static_cast<std::size_t>(group - 1)];
    const Vec3& q = Internal_Coordinates[static_cast<std::size_t>(atom - 1)];
    const float r = q[0], st = std::sin(q[1]), ct = std::cos(q[1]), sp = std::sin(q[2]), cp = std::cos(q[2]);
    const Vec3 v{r * st * cp, r * st * sp, r * ct};
    std::array<Vec3, 6> cols{mul(g.dR_Theta, v), mul(g.dR_Phi, v), mul(g.dR_Chi, v), Vec3{}, Vec3{}, Vec3{}};
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    const auto& p = ar.Atom_Parameter_Table;
    // Mag[0] tells how the atom's internal coordinates are meant: 0 spherical, 1 Cartesian, 2
    // cylindrical. For any other value the last three columns stay zero and only the group angles
    // act.
    switch (ar.Mag[0]) {
        case 0:
            cols[3] = mul(g.R, Vec3{st * cp, st * sp, ct});
            cols[4] = mul(g.R, Vec3{r * ct * cp, r * ct * sp, -r * st});
            cols[5] = mul(g.R, Vec3{-r * st * sp, r * st * cp, 0.0f});
            break;
        case 1:
            // For Cartesian internal coordinates the offset is R times the coordinates, so the
            // derivatives are simply the columns of R.
            for (int c = 0; c < 3; ++c) cols[static_cast<std::size_t>(3 + c)] = Vec3{g.R[0][c], g.R[1][c], g.R[2][c]};
            break;
        case 2: {
            // Radius and angle come straight from the atom table, since Internal_Coordinates holds
            // the spherical form. The height needs no value here because the offset is linear in
            // it.
            const float rho = p[8], cf = std::cos(p[9]), sf = std::sin(p[9]);
            cols[3] = mul(g.R, Vec3{cf, sf, 0.0f});
            cols[4] = mul(g.R, Vec3{-rho * sf, rho * cf, 0.0f});
            cols[5] = mul(g.R, Vec3{0.0f, 0.0f, 1.0f});
            break;
        }
        default:
            break;
    }
    Jacobian_3x6 j{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 6; ++c) j[static_cast<std::size_t>(row * 6 + c)] = cols[static_cast<std::size_t>(c)][row];
    return j;
}

void Rigid_Body_SF(int pattern, int reflection, int phase, int nop, int nat, int offset, int icent, const Vec3& h,
                   float s2, float& result) {
    // Positions must match the current parameters before any phase angle is formed. The last
    // argument asks for the reduced set-up without derivatives.
    Refresh_Groups(pattern, phase, nat, offset, false);
    const Kernel_Setup& ks = setup(phase, nop);
    // Go by the use and not by the name: the flag is true for icent = 1, and only then are sine
    // sums gathered. Otherwise they stay zero and the amplitude is built from cosines alone.
    const bool centric = icent == 1;
    float Ar = 0.0f, Ai = 0.0f, Br = 0.0f, Bi = 0.0f;
    for (int k = 1; k <= nat; ++k) {
        const int a = offset + k;
        const auto& p = Atom_Records[static_cast<std::size_t>(a - 1)].Atom_Parameter_Table;
        const bool free_atom = Atom_Group[static_cast<std::size_t>(a - 1)] == 0;
        // These entries are betas only in a free atom. In the opening atom of a group they hold
        // part of the centre and Chi, so the exponent below must not be formed for group atoms; on
        // this path they have no anisotropic factor at all.
        const std::array<float, 6> b{p[12], p[13], p[14], p[15], p[16], p[17]};
        float Ac = 0.0f, As = 0.0f;
        for (const SF_Operator& op : ks.ops) {
            const Vec3 hr = rotated_h(op, h);
            const float T = free_atom ? std::exp(-aniso_exponent(b, hr)) : 1.0f;
            const double arg = Two_Pi_dp * (static_cast<double>(hr[0]) * p[0] + static_cast<double>(hr[1]) * p[1] +
                                            static_cast<double>(hr[2]) * p[2] + static_cast<double>(h[0]) * op.t[0] +
                                            static_cast<double>(h[1]) * op.t[1] + static_cast<double>(h[2]) * op.t[2]);
            const float phi = static_cast<float>(arg);
            Ac += T * std::cos(phi);
            if (centric) As += T * std::sin(phi);
        }
        // Occupancy and isotropic displacement do not depend on the operator, so they are
        // multiplied in once after the loop.
        const float w = p[4] * std::exp(-p[3] * s2);
        float f = 0.0f, fpp = 0.0f;
        atom_scattering(pattern, phase, a, s2, f, fpp, false);
        Ar += Ac * f * w;
        Ai += Ac * fpp * w;
        if (centric) {
            Bi += As * fpp * w;
            Br += As * f * w;
        }
    }
    const int r = reflection - 1, n = pattern - 1;
    const Phase_Pattern_Record& pp = Phase_Records[static_cast<std::size_t>(phase - 1)].Pattern[static_cast<std::size_t>(n)];
    // For these values of Irf the arrays already hold amplitudes, which are added to those of the
    // atoms. They are stored with the factor sym, while the sums here are without it, hence the
    // division. Otherwise the new amplitude is stored, multiplied by sym.
    if (pp.Irf == 3 || pp.Irf == -4) {
        Ar += ASFA(r, n) / ks.sym;
        Br += BSFA(r, n) / ks.sym;
    } else {
        ASFA(r, n) = (Ar - Bi) * ks.sym;
        BSFA(r, n) = (Ai + Br) * ks.sym;
    }
    float f2 = Ar * Ar + Ai * Ai + Br * Br + Bi * Bi;
    // The sum of four squares is the mean over h and -h, in which the cross terms cancel. Adding 2
    // (Ai Br - Bi Ar) turns it into (Ar - Bi)^2 + (Ai + Br)^2, the value for h itself.
    if (std::abs(pp.Irf) == 4 && std::abs(intensity_ipow(phase, pattern)) < 2) f2 += 2.0f * (Ai * Br - Bi * Ar);
    result = static_cast<float>(ks.sym2) * f2;
}

// Kept as one function: it runs for every reflection of every cycle and annealing move of
// a rigid-body phase (group atoms times operators, the amplitude and the chain rule through
// the group's centre, angles and satellites held across them), and its speed is what the
// rigid-body benchmark measures (bench/rigid_body_bench.cpp, BM_RigidBodyDerivativePass:
// 644 reflections of an 8-atom ring in P 21/c in 1.25 ms). A split must keep that figure.
void Rigid_Body_SF_Deriv(int pattern, int reflection, int phase, int nop, int nat, int offset, int icent,
                         const Vec3& h, float s2, float& result) {
    // Unlike the search path, this one asks for the set-up with derivatives, as the second pass
    // uses the dR matrices.
    Refresh_Groups(pattern, phase, nat, offset, true);
    const Kernel_Setup& ks = setup(phase, nop);
    const bool centric = icent == 1;
    const int n = pattern - 1, r = reflection - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(n)];
    const Mat3& A = Cartesian_To_Fractional(phase);
    const int npar = Run_Flags.Refined_Parameter_Count;
    // With no refined parameters, a mode of |Cry| >= 2, a fixed structure or an empty DERIV, the
    // derivative sums are skipped and the function ends once the intensity is known.
    const bool der = npar != 0 && std::abs(Run_Flags.Cry) < 2 && !Fixed_Structure[static_cast<std::size_t>(phase - 1)] &&
                     !DERIV.data.empty();
    const bool orientation_file = Orientation_Unit != 0;

    thread_local std::vector<Rb_Atom_Sums> sums;
    // Every entry is reset because the operator loop only adds to it. The vector belongs to the
    // thread, so its storage serves the next reflection too.
    sums.assign(static_cast<std::size_t>(std::max(0, nat)), Rb_Atom_Sums{});
    thread_local std::vector<Rb_Form_Sums> form_sums;
    form_sums.clear();
    // P1, Q4, P2, Q3 of the phase sums; P4, Q1, P3, Q2 carry the imaginary parts of
    // operator form factors.
    float P = 0.0f, V = 0.0f, Tg = 0.0f, R = 0.0f;
    float P4 = 0.0f, Q1 = 0.0f, P3 = 0.0f, Q2 = 0.0f;
    for (int k = 1; k <= nat; ++k) {
        const int a = offset + k;
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(a - 1)];
        const auto& p = ar.Atom_Parameter_Table;
        Rb_Atom_Sums& s = sums[static_cast<std::size_t>(k - 1)];
        const bool free_atom = Atom_Group[static_cast<std::size_t>(a - 1)] == 0;
        s.x = {p[0], p[1], p[2]};
        s.Tiso = std::exp(-p[3] * s2);
        atom_scattering(pattern, phase, a, s2, s.f, s.fpp, true);
        s.tls_group = free_atom ? 0 : tls_group_of(a);
        s.tls = s.tls_group != 0;
        const int species = Atom_Species_Index[static_cast<std::size_t>(n)][static_cast<std::size_t>(a - 1)][0];
        Rb_Form_Sums* fs = nullptr;
        bool form_der = false;
        if (species < 0) {
            s.form = static_cast<int>(form_sums.size());
            // The pointer holds only until the next emplace_back, which may move the entries. It
            // is used within this atom's turn; the second pass goes through the index s.form
            // instead.
            fs = &form_sums.emplace_back();
            // Coefficient derivatives of a free atom's form factor (slots 19..64).
            form_der = der && free_atom && ar.N_t > 1;
            fs->slots = form_der;
        }
        Vec3 xyz{};
        if (free_atom) {
            s.beta = {p[12], p[13], p[14], p[15], p[16], p[17]};
        } else if (s.tls) {
            const Rigid_Body_Group& tg = Rigid_Body_Groups[static_cast<std::size_t>(s.tls_group - 1)];
            xyz = tls_point(a, s.tls_group);
            // The tensors give one U for the atom's point, so the betas are worked out once per
            // atom and then used for each operator like those of a free atom.
            s.beta = Betas_From_Cartesian_U(A, TLS_U_At_Point(tg.T, tg.L, tg.S, xyz[0], xyz[1], xyz[2]));
        }
        // A group atom without TLS has no anisotropic part; its isotropic B is already in s.Tiso.
        const bool aniso = free_atom || s.tls;
        for (const SF_Operator& op : ks.ops) {
            const Vec3 hr = rotated_h(op, h);
            const float T = aniso ? std::exp(-aniso_exponent(s.beta, hr)) : 1.0f;
            const double arg = Two_Pi_dp * (static_cast<double>(hr[0]) * s.x[0] + static_cast<double>(hr[1]) * s.x[1] +
                                            static_cast<double>(hr[2]) * s.x[2] + static_cast<double>(h[0]) * op.t[0] +
                                            static_cast<double>(h[1]) * op.t[1] + static_cast<double>(h[2]) * op.t[2]);
            const float phi = static_cast<float>(arg);
            const float c = T * std::cos(phi), sn = T * std::sin(phi);
            if (fs != nullptr) {
                form_operator_terms(pattern, phase, species, a, s2, hr, c, sn, centric, der, form_der, free_atom, A, xyz,
                                    s, *fs);
                continue;
            }
            s.Cr += c;
            if (centric) s.Sr += sn;
            if (!der) continue;
            for (int q = 0; q < 3; ++q) {
                s.dCx[q] -= sn * Two_Pi * hr[q];
                if (centric) s.dSx[q] += c * Two_Pi * hr[q];
            }
            if (free_atom) {
                const std::array<float, 6> dl{-hr[0] * hr[0],        -hr[1] * hr[1],        -hr[2] * hr[2],
                                              -2.0f * hr[0] * hr[1], -2.0f * hr[0] * hr[2], -2.0f * hr[1] * hr[2]};
                for (int q = 0; q < 6; ++q) {
                    s.dCb[q] += c * dl[q];
                    if (centric) s.dSb[q] += sn * dl[q];
                }
            } else if (s.tls) {
                const auto dE = TLS_Exponent_Derivatives(hr, A, xyz[0], xyz[1], xyz[2]);
                for (int q = 0; q < 21; ++q) {
                    s.dCt[q] += dE[q] * c;
                    if (centric) s.dSt[q] += dE[q] * sn;
                }
            }
        }
        // The second pass forms the same two products again, and they must stay alike, or the
        // derivatives would no longer belong to this intensity.
        const float fw = s.f * p[4] * s.Tiso, gw = s.fpp * p[4] * s.Tiso;
        P += fw * s.Cr;
        V += fw * s.Sr;
        Tg += gw * s.Cr;
        R += gw * s.Sr;
        if (fs != nullptr) {
            P4 += fw * fs->Ci;
            Q1 += fw * fs->Si;
            P3 += gw * fs->Ci;
            Q2 += gw * fs->Si;
        }
        if (orientation_file) write_orientation_records(phase, k, a, s, free_atom);
    }
    if (orientation_file) {
        // The records are written for a single reflection: closing the channel and setting the
        // unit to 0 turns the output off for the following calls.
        rt::close(Orientation_Unit);
        Orientation_Unit = 0;
        Orientation_File_Done = true;
    }
    // Real and imaginary part of the sum of (f + i f'')(C + i S), where C = Cr + i Ci and S = Sr +
    // i Si. For phases without operator form factors the last two terms of each are zero.
    float Fr = P - R - Q1 - P3, Fi = Tg + V + P4 - Q2;
    const bool stored = pp.Irf == 3 || pp.Irf == -4;
    if (stored) {
        // The stored amplitude goes into P and Tg as well as Fr and Fi, so that both forms of the
        // intensity below contain it.
        const float da = ASFA(r, n) / ks.sym, db = BSFA(r, n) / ks.sym;
        Fr += da;
        P += da;
        Fi += db;
        Tg += db;
    } else {
        ASFA(r, n) = Fr * ks.sym;
        BSFA(r, n) = Fi * ks.sym;
    }
    const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(n)];
    if (pr.Fou != 0 || Run_Flags.Rpa == -5 || Run_Flags.Rpa == -4 || Run_Flags.Rpa == -1) {
        const float m2 = Fr * Fr + Fi * Fi;
        float x = m2 >= 1.0e-5f ? Fi / std::sqrt(m2) : 0.0f;
        x = std::clamp(x, -1.0f, 1.0f);
        const float al = m2 < 1.0e-6f ? 0.0f : std::asin(x);
        // The arcsine covers only -pi/2 to pi/2, so a negative Fr is reflected to pi - al, and a
        // negative result is raised by a full turn. Fr = Fi = -1 gives al = -0.785, then pi +
        // 0.785 = 3.927, which is 225 degrees. A vanishing amplitude gives 0 or pi by the sign of
        // Fr.
        float fh = Fr >= 0.0f ? al : std::numbers::pi_v<float> - al;
        if (fh < 0.0f) fh += Two_Pi;
        FHASEN(r, n) = fh;
    }
    // The choice made here must be carried into the weights of the second pass, because the two
    // forms of the intensity have different derivatives as soon as f'' or an operator form factor
    // is present.
    const bool exact = std::abs(pp.Irf) == 4 && std::abs(intensity_ipow(phase, pattern)) < 2;
    // The Friedel mean: (P1 - P3)^2 + (Q1 + Q3)^2 + (P2 + P4)^2 + (Q2 - Q4)^2.
    const float fa = P - P3, fc = R + Q1, fb = Tg + P4, fd = Q2 - V;
    const float I = exact ? Fr * Fr + Fi * Fi : fa * fa + fc * fc + fb * fb + fd * fd;
    const float scale2 = static_cast<float>(ks.sym2);
    result = I * scale2;
    if (!der) return;

    const int nd = static_cast<int>(DERIV.data.size());
    // Adds one derivative to its refined parameter. Parameter numbers count from 1, and anything
    // below that means the quantity is not refined. Several quantities may share a number; their
    // contributions then add up.
    const auto add = [&](int number, float mult, float d) {
        if (number < 1 || number > std::min(npar, nd)) return;  // a number past npar or nd would write past the derivatives
        // Only the sign of the code is applied here, not its size. scale2 is included, so the
        // derivatives belong to the returned result and not to the bare I.
        DERIV.data[static_cast<std::size_t>(number - 1)] += (mult < 0.0f ? -1.0f : 1.0f) * scale2 * d;
    };
    const auto add_atom = [&](int atom, int col, float d) {
        add(Atom_Numbers[static_cast<std::size_t>(atom - 1)][static_cast<std::size_t>(col - 1)],
            Atom_Records[static_cast<std::size_t>(atom - 1)].Atom_Code_Table[static_cast<std::size_t>(col - 1)], d);
    };
    const auto add_slot = [&](int slot, float d) {
        add(Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(n)][static_cast<std::size_t>(slot - 1)],
            Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(n)].Code[static_cast<std::size_t>(slot - 1)],
            d);
    };

    // Fractional gradients of the group atoms, and of the group centres.
    const int g0 = phase > 1 ? Groups_Up_To_Phase[static_cast<std::size_t>(phase - 2)] : 0;
    // Groups are numbered through all phases, so those of this phase are g0 + 1 to g1. With 3
    // groups up to phase 1 and 5 up to phase 2, phase 2 owns groups 4 and 5.
    const int g1 = Groups_Up_To_Phase[static_cast<std::size_t>(phase - 1)];
    std::vector<Vec3> centre_sum(static_cast<std::size_t>(std::max(0, g1 - g0)), Vec3{});
    thread_local std::vector<Vec3> cartesian_gradient;
    // Kept for the satellite loop further down, which needs the gradients after this loop has
    // ended. Entries of free atoms stay zero.
    cartesian_gradient.assign(static_cast<std::size_t>(std::max(0, nat)), Vec3{});
    for (int k = 1; k <= nat; ++k) {
        const int a = offset + k;
        const Rb_Atom_Sums& s = sums[static_cast<std::size_t>(k - 1)];
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(a - 1)];
        const auto& p = ar.Atom_Parameter_Table;
        const float fw = s.f * p[4] * s.Tiso, gw = s.fpp * p[4] * s.Tiso;
        const float fo = s.f * s.Tiso, go = s.fpp * s.Tiso;
        // Weights on the cosine and sine sums and on the effective factors; an operator
        // form factor gives its imaginary sums weights of their own. f'' and the Friedel
        // mean enter as they enter the intensity, so the group, centre and TLS terms are
        // the derivatives of the intensity refined (fe alone would not be, once f'' != 0).
        Vec3 g{};
        float wC = 0.0f, wS = 0.0f, dB = 0.0f, dOcc = 0.0f;
        std::array<float, 6> dBeta{};
        const int gi = Atom_Group[static_cast<std::size_t>(a - 1)];
        const bool betas = gi == 0 && ar.N_t > 1;
        const Rb_Form_Sums* fs = s.form >= 0 ? &form_sums[static_cast<std::size_t>(s.form)] : nullptr;
        thread_local Form_Atom_Derivatives fd_;
        if (fs == nullptr) {
            // fd is Q2 - V, so -fd passes the sine amplitude with the sign it has in Fi.
            // form_atom_derivatives takes fd unchanged, as form_weights puts in the sign itself.
            const auto w = Intensity_Weights_Of(exact, Fr, Fi, fa, fb, -fd, fc, fw, gw, s.Cr, s.Sr);
            wC = w.cC;
            wS = w.cS;
            for (int q = 0; q < 3; ++q) g[q] = w.cC * s.dCx[q] + w.cS * s.dSx[q];
            dB = -s2 * (w.c1 * fw + w.c2 * gw);
            dOcc = w.c1 * fo + w.c2 * go;
            if (betas)
                for (int q = 0; q < 6; ++q) dBeta[static_cast<std::size_t>(q)] = w.cC * s.dCb[q] + w.cS * s.dSb[q];
        } else {
            fd_ = form_atom_derivatives(exact, Fr, Fi, fa, fb, fc, fd, fw, gw, fo, go, s2, s, *fs);
            g = fd_.g;
            wC = fd_.wC;
            wS = fd_.wS;
            dB = fd_.B;
            dOcc = fd_.occ;
            dBeta = fd_.beta;
        }
        // The atom's own parameters.
        const auto& numbers = Atom_Numbers[static_cast<std::size_t>(a - 1)];
        const auto own = [&](int col, float d) {
            add(numbers[static_cast<std::size_t>(col - 1)], ar.Atom_Code_Table[static_cast<std::size_t>(col - 1)], d);
        };
        // Columns count from 1: 1 to 3 are the coordinates, 4 is B and 5 the occupancy. Free atoms
        // also have betas in 13 to 18 and form-factor slots from 19. In the opening atom of a
        // group columns 12 to 15 are the centre and Chi, so free atoms leave the loop before the
        // group terms.
        for (int q = 0; q < 3; ++q) own(q + 1, g[q]);
        own(4, dB);
        own(5, dOcc);
        if (gi == 0) {
            if (betas)
                for (int q = 0; q < 6; ++q) own(13 + q, dBeta[static_cast<std::size_t>(q)]);
            if (fs != nullptr && fs->slots)
                for (int q = 0; q < Form_Slots; ++q) own(19 + q, fd_.slot[static_cast<std::size_t>(q)]);
            continue;
        }
        const Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(gi - 1)];
        const bool satellite = std::abs(grp.Option) == 2;
        const int cg = satellite ? grp.Ref_Group : gi;
        // Atoms of a satellite move with the centre of its main group, so their gradient is
        // credited there. The range test keeps a group number outside this phase from indexing
        // past centre_sum.
        if (cg > g0 && cg <= g1)
            for (int q = 0; q < 3; ++q) centre_sum[static_cast<std::size_t>(cg - g0 - 1)][q] += g[q];
        // Gradient by the Cartesian offset: x = A c + Centre.
        const Vec3 gc = mul_t(A, g);
        cartesian_gradient[static_cast<std::size_t>(k - 1)] = gc;
        const Jacobian_3x6 J = Rigid_Body_Position_Jacobian(gi, a);
        const auto col = [&](int c) {
            return J[static_cast<std::size_t>(c)] * gc[0] + J[static_cast<std::size_t>(6 + c)] * gc[1] +
                   J[static_cast<std::size_t>(12 + c)] * gc[2];
        };
        const int opt = std::abs(grp.Option);
        if (!satellite) {
            add_atom(grp.First_Atom, 7, col(0));
            add_atom(grp.First_Atom, 8, col(1));
            add_atom(grp.First_Atom, 15, col(2));
        } else {
            // A satellite turns about its own axis; its axis follows the reference atoms.
            add_atom(grp.First_Atom, 15, col(2));
        }
        // Option 4 is left out because its columns 9 to 11 hold a distance, a bond angle and a
        // torsion to partner atoms, to which the derivatives by spherical, Cartesian or
        // cylindrical coordinates do not apply.
        if (opt == 1 || opt == 2 || opt == 3 || opt == 5) {
            const int kind = ar.Mag[0];
            if (kind >= 0 && kind <= 2) {
                own(9, col(3));
                own(10, col(4));
                own(11, col(5));
            }
        }
        if (s.tls) {
            const Rigid_Body_Group& tg = Rigid_Body_Groups[static_cast<std::size_t>(s.tls_group - 1)];
            std::array<float, 21> d{};
            // d|F|^2/dln T_j . dE/dtau, with the weights of the operator sums.
            for (int q = 0; q < 21; ++q) d[q] = wC * s.dCt[q] + wS * s.dSt[q];
            // The constraints set S22 = -(S11 + S33) every cycle, so S22 is no parameter
            // of its own: its derivative goes to S11 and S33 and it keeps none. Sent as
            // three free entries, a refined S22's shift would be overwritten and S11 and
            // S33 would shift by derivatives of a model the constraint does not have.
            const float d22 = d[13];
            // The three diagonal entries sum to zero when they arrive. Entries 1, 2 and -3 for
            // S11, S22 and S33, for instance, become -1, 0 and -5.
            d[12] -= d22;
            d[14] -= d22;
            d[13] = 0.0f;
            for (int q = 0; q < 21; ++q) add_slot(tg.TLS_Slot + q, d[q]);
        }
    }
    // A satellite hangs on its reference atom: its atoms move with that atom's place in
    // the main group, and with the main group's axis when it has no bond of its own.
    for (int k = 1; k <= nat; ++k) {
        const int a = offset + k;
        const int gi = Atom_Group[static_cast<std::size_t>(a - 1)];
        if (gi == 0) continue;
        const Rigid_Body_Group& sat = Rigid_Body_Groups[static_cast<std::size_t>(gi - 1)];
        const int ra = sat.Ref_Atom;
        // Only satellites whose reference atom lies in this phase go on, since atoms outside the
        // range have no place in this pass. The next test also requires that atom to belong to a
        // group that is no satellite itself, so the chain is one link long.
        if (std::abs(sat.Option) != 2 || ra <= offset || ra > offset + nat) continue;
        const int mg = Atom_Group[static_cast<std::size_t>(ra - 1)];
        if (mg == 0 || std::abs(Rigid_Body_Groups[static_cast<std::size_t>(mg - 1)].Option) == 2) continue;
        const Rigid_Body_Group& main = Rigid_Body_Groups[static_cast<std::size_t>(mg - 1)];
        const Vec3& gc = cartesian_gradient[static_cast<std::size_t>(k - 1)];
        const auto dot = [&](const Jacobian_3x6& J, int c) {
            return J[static_cast<std::size_t>(c)] * gc[0] + J[static_cast<std::size_t>(6 + c)] * gc[1] +
                   J[static_cast<std::size_t>(12 + c)] * gc[2];
        };
        // The Jacobian is that of the reference atom, but it is multiplied by the satellite atom's
        // gradient: whatever displaces the reference atom displaces the satellite atom by the same
        // amount.
        const Jacobian_3x6 Jr = Rigid_Body_Position_Jacobian(mg, ra);
        add_atom(main.First_Atom, 7, dot(Jr, 0));
        add_atom(main.First_Atom, 8, dot(Jr, 1));
        add_atom(main.First_Atom, 15, dot(Jr, 2));
        const int mopt = std::abs(main.Option);
        const int kind = Atom_Records[static_cast<std::size_t>(ra - 1)].Mag[0];
        // The reference atom's internal coordinates are credited too, under the same condition on
        // option and kind as in the loop above.
        if ((mopt == 1 || mopt == 3 || mopt == 5) && kind >= 0 && kind <= 2) {
            add_atom(ra, 9, dot(Jr, 3));
            add_atom(ra, 10, dot(Jr, 4));
            add_atom(ra, 11, dot(Jr, 5));
        }
        // Without a second reference atom the satellite takes its axis from the main group, so
        // Theta and Phi of that group also turn the satellite about its reference atom. This comes
        // on top of the displacement credited above. Chi is not included, as the satellite has its
        // own.
        if ((sat.Ref_Atom2 < 1 || sat.Ref_Atom2 > NATS) && sat.Ref_Group == mg) {
            const Jacobian_3x6 Js = Rigid_Body_Position_Jacobian(gi, a);
            add_atom(main.First_Atom, 7, dot(Js, 0));
            add_atom(main.First_Atom, 8, dot(Js, 1));
        }
    }
    for (int gg = g0 + 1; gg <= g1; ++gg) {
        const Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(gg - 1)];
        // Satellites have no centre of their own to refine; their share is already in the sum of
        // the main group. The centre is fractional and is added to each position as it stands, so
        // its derivative is the plain sum of the atoms' fractional gradients.
        if (std::abs(grp.Option) == 2 || grp.First_Atom < 1) continue;
        const Vec3& cs = centre_sum[static_cast<std::size_t>(gg - g0 - 1)];
        for (int q = 0; q < 3; ++q) add_atom(grp.First_Atom, 12 + q, cs[q]);
    }
}

}  // namespace korvane
