/*
 * Applies the solved least-squares shifts of one phase to its magnetic domain populations and to
 * the moment slots of its magnetic atoms, then lists values, shifts and deviations on units 7 and
 * 8. The update reads the shift vector VX and the matrix RJAC, so both must already hold the
 * solution of the cycle. For each atom the new values are written first, dependent imaginary
 * components are derived from them next, and the listing comes last, because it prints what the
 * two earlier steps left behind. Phases described by magnetic modes take another path: their
 * moments are summed from mode amplitudes that are only read here. Moments found on the way are
 * collected per phase in MAG_MOMENTS, from which the magnetisation of the cell is averaged at the
 * end.
 */
#include "cycles/magnetic_update.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cycles/cycle_state.h"
#include "cycles/shift_limits.h"
#include "cycles/soft_restraints.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "structure_factors/magnetic_kernel.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

// Degrees per radian; Rad below is the inverse and turns derivatives by an angle in radians into
// derivatives per degree, the unit of the angle slots.
constexpr float Deg = 57.29577951308232f;
constexpr float Rad = 0.017453292519943295f;

// Element (n, m) of the matrix, both counted from 1 and stored by columns: with n1 = 100, element
// (3, 2) is entry 2 + 100 * 1 = 102. A parameter number of 0 means "not refined" and would index
// outside the array, so callers test for it first.
float rjac(int n, int m) {
    return RJAC[static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(RJAC.n1) * static_cast<std::size_t>(m - 1)];
}

// Cuts or blank-fills to exactly n characters, which keeps the columns after a label aligned.
std::string pad(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, std::min(s.size(), n));
    r.resize(n, ' ');
    return r;
}
// Truncates toward zero for the integer deviations in parentheses: 0.0129 * 1000 = 12.9 is printed
// as 12. Converting a float outside the range of int is undefined, so large values are clamped to
// 2000000000 with their sign. The negated comparison also catches NaN, which fails every
// comparison and ends up as +2000000000.
int itrunc(float v) {
    if (!(std::fabs(v) < 2.0e9f)) return v < 0.0f ? -2000000000 : 2000000000;
    return static_cast<int>(v);
}
// Same clamping as itrunc, but rounds to nearest with halves away from zero, so 12.5 gives 13.
int iround(float v) {
    if (!(std::fabs(v) < 2.0e9f)) return v < 0.0f ? -2000000000 : 2000000000;
    return static_cast<int>(std::lround(v));
}

// Shift and sigma of each slot of the current atom (slot s at [s-1]).
std::array<float, N_Atom_Columns> SLOT_SHIFT_M{}, SLOT_SIGMA_M{};
// Shift and sigma of the population j of domain i in this call ([i-1][j-1]).
std::array<std::array<float, 2>, Max_Domains> DOM_SHIFT{}, DOM_SIGMA{};

// Lengths and the two matrices that convert between crystal and Cartesian axes. Moment components
// are lengths along the cell axes, while the matrices work on fractions of the axes; hence
// components are divided by L before cr_orth and multiplied by L after orth_cr.
struct Cell_Frame {
    odx::Vec3 L{1, 1, 1};
    odx::Mat3 cr_orth{}, orth_cr{};
};

odx::Vec3 mul(const odx::Mat3& m, const odx::Vec3& v) {
    odx::Vec3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i] += m[i][j] * v[j];
    return r;
}
float norm(const odx::Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// View of one atom through slot numbers that start at 1. The pointer must be set before use.
// Shifts and deviations come from arrays shared by all atoms, so d() and sg() are meaningful only
// after update_slots has run for this same atom and before it runs for the next.
struct Atom_Context {
    int a = 0;               // 0-based atom
    int t = 0;
    Atom_Record* at = nullptr;
    float v(int s) const { return at->Atom_Parameter_Table[static_cast<std::size_t>(s - 1)]; }
    // Gives write access although the method is const: the pointer is constant, the record it
    // points to is not.
    float& ref(int s) const { return at->Atom_Parameter_Table[static_cast<std::size_t>(s - 1)]; }
    float d(int s) const { return SLOT_SHIFT_M[static_cast<std::size_t>(s - 1)]; }
    float sg(int s) const { return SLOT_SIGMA_M[static_cast<std::size_t>(s - 1)]; }
    // Number of the refined parameter behind the slot, counted from 1; zero or less means the slot
    // is fixed.
    int num(int s) const { return Atom_Numbers[static_cast<std::size_t>(a)][static_cast<std::size_t>(s - 1)]; }
    // Factor between the parameter and the slot. Its sign matters twice: it gives the direction of
    // the shift, and a positive factor is required for the slot to represent the parameter in
    // VALX.
    float mult(int s) const { return at->Atom_Code_Table[static_cast<std::size_t>(s - 1)]; }
    std::string label() const { return pad(at->Atom, 6); }
};

// Flattens the slots into value, shift, sigma triplets in the order given, scaled by f. Three
// slots give nine numbers, which is what a format such as 3(3F7.3,1X) consumes, so the slot list
// and the format must be changed together.
std::vector<float> vds(const Atom_Context& c, std::initializer_list<int> slots, float f = 1.0f) {
    std::vector<float> r;
    for (int s : slots) {
        r.push_back(c.v(s) * f);
        r.push_back(c.d(s) * f);
        r.push_back(c.sg(s) * f);
    }
    return r;
}

// Removes whole turns but keeps the sign: 725 becomes 5 and -370 becomes -10, not 350.
float fmod360(float v) { return std::fmod(v, 360.0f); }

// Shifts the refined slots 6 to last of one atom, brings them back into range and records the new
// parameter values. Slots above last are not touched, so their entries in the shared shift and
// sigma arrays still belong to an earlier atom and must not be listed.
void update_slots(const Atom_Context& c, const Phase_Record& r, int spherical, int last, int& n_jpout,
                  std::vector<char>& par_stored) {
    for (int s = 6; s <= last; ++s) {
        const std::size_t e = static_cast<std::size_t>(s - 1);
        const int n = c.num(s);
        if (n <= 0) {
            // A fixed slot must be zeroed explicitly, otherwise the listing would show the shift
            // and sigma of the previous atom.
            SLOT_SHIFT_M[e] = SLOT_SIGMA_M[e] = 0.0f;
            continue;
        }
        const float m = c.mult(s);
        const float sigma = std::fabs(m) * std::sqrt(std::fabs(rjac(n, n)));
        // VX holds the parameter shift, m converts it to the slot and R_at damps it. With m =
        // -0.5, R_at = 0.8 and VX = 0.1 the slot moves by -0.04. The sigma above uses |m| and is
        // not damped.
        const float shift = Run_Flags.R_at * m * VX[static_cast<std::size_t>(n - 1)];
        SLOT_SHIFT_M[e] = shift;
        SLOT_SIGMA_M[e] = sigma;
        float& value = c.ref(s);
        // Limits apply to parameters inside the current normal equations when some limit exists;
        // the others take the plain shift. The shift is constant here, so the listing and DVX
        // report the computed shift even when the limiter moves the value by a different amount.
        if (Run_Flags.Nre == 0 || n > NREFPAR)
            value += shift;
        else
            Apply_Shift_With_Limits(value, shift, m, n, n_jpout);
        // For Hel = 2, slots 6 and 7 are kept away from zero and slots 8 to 10 are angles. A small
        // negative value also becomes +1.0e-4. The test follows each refined slot, so an atom
        // without refined slots keeps its values as they are.
        if (r.Hel == 2) {
            if (std::fabs(c.v(6)) < 1.0e-4f) c.ref(6) = 1.0e-4f;
            if (std::fabs(c.v(7)) < 1.0e-4f) c.ref(7) = 1.0e-4f;
            if (s >= 8 && s <= 10) value = fmod360(value);
        } else {
            // In the spherical description slots 6 and 9 are moduli and slot 12 is the phase,
            // which leaves 7, 8, 10 and 11 as the angles to reduce.
            if (spherical == 1 && s > 6 && s != 9 && s != 12) value = fmod360(value);
            if (r.Jbt < 0 && std::fabs(c.v(6)) < 0.001f) c.ref(6) = 0.001f;
            if (r.Jbt == 5) {
                if (s == 7 || (s >= 9 && s <= 15)) value = fmod360(value);
            } else if (s == 12) {
                // The phase is counted in whole turns, so the integer part carries no information:
                // 1.3 becomes 0.3 and -1.3 becomes -0.3.
                value -= std::trunc(value);
            }
        }
        // Several slots can share one parameter. The first one met with a positive factor provides
        // its value, sigma and shift, and par_stored, passed on from call to call, keeps later
        // ones from overwriting them. The stored value is the one after range reduction.
        if (m > 0.0f) {
            if (par_stored.size() < static_cast<std::size_t>(n)) par_stored.resize(static_cast<std::size_t>(n), 0);
            if (!par_stored[static_cast<std::size_t>(n - 1)]) {
                par_stored[static_cast<std::size_t>(n - 1)] = 1;
                // VALX and SVALX are indexed by the parameter number itself, whereas DVX and VX
                // start at number 1 in entry 0. The linear restraints read VALX with the same
                // convention.
                VALX[static_cast<std::size_t>(n)] = value;
                SVALX[static_cast<std::size_t>(n)] = sigma;
                DVX[static_cast<std::size_t>(n - 1)] = shift;
            }
        }
    }
}

// Cell angles of the first used pattern that holds the phase.
odx::Vec3 cell_angles(int t) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(t - 1)];
    for (int p = 1; p <= std::clamp(Run_Flags.NPATT, 0, Max_Patterns); ++p) {  // NPATT past Max_Patterns would read past Pattern_Records
        if (Pattern_Records[static_cast<std::size_t>(p - 1)].Flag == 0) continue;
        if (r.Pattern[static_cast<std::size_t>(p - 1)].Contribution == 0) continue;
        return {CELL_PH(4, t, p), CELL_PH(5, t, p), CELL_PH(6, t, p)};
    }
    // Without a contributing pattern the cell is treated as right-angled, so that the cosines
    // taken from these angles vanish and the metric has no cross terms.
    return {90.0f, 90.0f, 90.0f};
}

// Perpendicular real and imaginary moments of Hel = 1.
void perpendicular_coupling(const Atom_Context& c, const Phase_Record& r, const odx::Vec3& cosines) {
    // Keeps the imaginary vector at right angles to the real one by recomputing one or two of its
    // slots from the others. It must run after update_slots, since it uses the shifted values, and
    // before the listing. The shift and sigma listed for a recomputed slot remain those of
    // update_slots.
    if (r.Hel != 1 || std::abs(r.Isy) == 2) return;
    if (r.Jbt == -1 && c.num(7) != 0) {
        const float rphi = c.v(7), rtheta = c.v(8), itheta = c.v(11);
        // Two perpendicular directions cannot differ by more than 90 degrees in theta. In that
        // case the imaginary vector is put at the same phi with theta 90 degrees beyond the real
        // one, which is perpendicular by construction.
        if (std::fabs(rtheta - itheta) > 90.0f) {
            c.ref(10) = rphi;
            c.ref(11) = rtheta + 90.0f;
        } else {
            const float cot_r = 1.0f / odx::Tan_Deg_sp(rtheta), cot_i = 1.0f / odx::Tan_Deg_sp(itheta);
            // Perpendicularity requires cos(phi difference) = -cot(theta real) * cot(theta
            // imaginary). With both theta at 60 degrees the product of the cotangents is 1/3 and
            // the difference is acos(-1/3), about 109.5 degrees.
            c.ref(10) = rphi + odx::Acos_Deg_sp(-cot_r * cot_i);
        }
    } else if (r.Jbt == 1 && c.num(8) != 0) {
        const float ca = cosines[0], cb = cosines[1], cg = cosines[2];
        const float rx = c.v(6), ry = c.v(7), rz = c.v(8), ix = c.v(9), iy = c.v(10);
        // The scalar product of the two vectors, with the cosines of the cell angles, is linear in
        // the third imaginary component; den is its coefficient.
        const float den = rx * cb + ry * ca + rz;
        // In a right-angled cell R = (1, 0, 2) with ix = 2 gives iz = -(2 * 1) / 2 = -1, and the
        // product 1 * 2 + 2 * (-1) is zero. When den is zero the third component has no influence
        // on the product, and slot 11 is left as it stands.
        if (den != 0.0f) c.ref(11) = -(ix * rx + iy * ry + (iy * rx + ix * ry) * cg + (ix * cb + iy * ca) * rz) / den;
    }
}

// Modulus of a moment given by crystallographic components in slots first..first+2 and
// the deviation of the modulus.
struct Modulus {
    // var is the variance of the modulus multiplied by m squared; the caller divides its square
    // root by m. This keeps the division, and the test for a null moment, in one place.
    float m = 0.0f, var = 0.0f;
};
Modulus modulus(const Atom_Context& c, int first, const Cell_Frame& f, const odx::Vec3& cosines) {
    const odx::Vec3 R{c.v(first), c.v(first + 1), c.v(first + 2)};
    const odx::Vec3 M = mul(f.cr_orth, {R[0] / f.L[0], R[1] / f.L[1], R[2] / f.L[2]});
    Modulus out;
    out.m = norm(M);
    const float ca = cosines[0], cb = cosines[1], cg = cosines[2];
    // Metric of unit vectors along the cell axes. Since m squared is R G R, the derivative of m by
    // component i is (G R)_i / m, and the numerator is tg below.
    const odx::Mat3 G{{{1.0f, cg, cb}, {cg, 1.0f, ca}, {cb, ca, 1.0f}}};
    const odx::Vec3 tg = mul(G, R);
    for (int i = 0; i < 3; ++i) {
        const int ni = c.num(first + i);
        if (ni == 0) continue;
        for (int j = 0; j < 3; ++j) {
            const int nj = c.num(first + j);
            if (nj == 0) continue;
            // The factors turn the covariance of two parameters into that of two slots. Both (ni,
            // nj) and (nj, ni) are read, so the matrix must be filled on both sides of the
            // diagonal. For R = (3, 4, 0), right angles and independent sigmas of 0.1, var = 9 *
            // 0.01 + 16 * 0.01 = 0.25, and the deviation is 0.5 / 5 = 0.1.
            out.var += tg[i] * tg[j] * c.mult(first + i) * c.mult(first + j) * rjac(ni, nj);
        }
    }
    return out;
}

// Crystallographic components of a spherical moment (slots first..first+2) and their
// deviations.
void spherical_components(const Atom_Context& c, int first, const Cell_Frame& f, odx::Vec3& ma, odx::Vec3& sa) {
    // Builds the Cartesian vector from modulus, phi and theta, turns it to the crystal axes and
    // propagates the full 3 x 3 covariance through the gradients. The correlation between modulus
    // and angles therefore enters the deviations.
    const float rm = c.v(first), phi = c.v(first + 1), theta = c.v(first + 2);
    const float st = odx::Sin_Deg_sp(theta), ct = odx::Cos_Deg_sp(theta);
    const float sp = odx::Sin_Deg_sp(phi), cp = odx::Cos_Deg_sp(phi);
    const odx::Vec3 mc{rm * st * cp, rm * st * sp, rm * ct};
    const odx::Vec3 om = mul(f.orth_cr, mc);
    // Gradients of the Cartesian moment by Rm, phi and theta (angles per degree).
    const std::array<odx::Vec3, 3> dmc{odx::Vec3{st * cp, st * sp, ct},
                                       odx::Vec3{-rm * st * sp * Rad, rm * st * cp * Rad, 0.0f},
                                       odx::Vec3{rm * ct * cp * Rad, rm * ct * sp * Rad, -rm * st * Rad}};
    std::array<odx::Vec3, 3> g{};  // g[k][i]: d Ma_i / d parameter k
    for (int k = 0; k < 3; ++k) {
        const odx::Vec3 d = mul(f.orth_cr, dmc[k]);
        for (int i = 0; i < 3; ++i) g[k][i] = f.L[i] * d[i];
    }
    odx::Mat3 C{};
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) {
            // Rows and columns of fixed slots stay zero, so such a slot adds nothing to the
            // deviations.
            const int nk = c.num(first + k), nl = c.num(first + l);
            if (nk != 0 && nl != 0) C[k][l] = c.mult(first + k) * c.mult(first + l) * rjac(nk, nl);
        }
    for (int i = 0; i < 3; ++i) {
        ma[i] = f.L[i] * om[i];
        float var = 0.0f;
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) var += g[k][i] * C[k][l] * g[l][i];
        // Rounding can make a vanishing variance slightly negative; the absolute value avoids the
        // root of a negative number.
        sa[i] = std::sqrt(std::fabs(var));
    }
}

// Imaginary components are listed when the phase has them and the atom's propagation
// vector is not equivalent to its opposite.
bool imaginary_listed(const Atom_Context& c, const Phase_Record& r, int t) {
    // Any other value than 2 means the phase lists no imaginary part, whatever the propagation
    // vector of the atom.
    if (PHASE_ATOM_EXTRAS(t) != 2) return false;
    const int v = c.at->Vek[0];
    int entry = 0;
    // Translates the signed vector number into an entry of the vector list. With Nvk = 4 and
    // paired vectors, -1 is entry 2 + 1 = 3; without pairs it is entry 2. Zero stays 0, which
    // skips the equivalence lookup and counts as "listed".
    if (v > 0)
        entry = v;
    else if (v < 0)
        entry = NVK_PAIRS(t) == 'Y' ? r.Nvk / 2 + std::abs(v) : std::abs(v) + 1;
    return !(entry != 0 && KEQV(t, entry));
}

// Lists the moment of one atom given by components along the cell axes and stores it. The output
// listing, the summary and the records on unit 2 have separate switches, but the real moment is
// stored in any case, before the early return for atoms without an imaginary part.
void crystallographic_listing(const Atom_Context& c, const Phase_Record& r, int t, const Cell_Frame& f, const odx::Vec3& cosines, bool out, bool sum,
                              std::vector<Stored_Moment>& stored) {
    Modulus mod = modulus(c, 6, f, cosines);
    // The quadratic form should not be negative, but a matrix that is not positive definite can
    // make it so. A message is written and the magnitude is used, so that the root remains
    // defined.
    if (mod.var < 0.0f) {
        Write_Message(" Something is going wrong in magnetic moment!");
        mod.var = std::fabs(mod.var);
    }
    // A null moment has a null deviation of its modulus (not 0/0).
    const float sm = mod.m > 0.0f ? std::sqrt(mod.var) / mod.m : 0.0f;
    // The summary prints the deviation as four digits, so 0.9999 becomes 9999 and fills the I4
    // field; larger values would overflow it. The cap acts from 0.9 on: 0.93 is also shown as
    // 0.9999.
    const float listed = std::fabs(sm) > 0.9f ? 0.9999f : sm;
    const std::string label = c.label();
    if (sum) {
        rt::write(8, "(1X,A,1X,3(F7.3,'(',I3,')',1X),2X,F7.4,'(',I4,')',3X,F7.4,'(',I4,')',3X)", label, c.v(6),
                  itrunc(c.sg(6) * 1000.0f), c.v(7), itrunc(c.sg(7) * 1000.0f), c.v(8), itrunc(c.sg(8) * 1000.0f), mod.m,
                  itrunc(listed * 10000.0f), c.v(12), itrunc(c.sg(12) * 10000.0f));
        if (Run_Flags.Rpa > 0) {
            rt::write(2, "(A,A,5F10.5)", "MOMR ", label, c.v(6), c.v(7), c.v(8), mod.m, c.v(12));
            rt::write(2, "(A,5F10.5)", "SIGM     ", c.sg(6), c.sg(7), c.sg(8), listed, c.sg(12));
        }
    }
    if (out)
        rt::write(7, "(1X,A,2X,3(3F7.3,1X),2(F8.4,1X),3F7.4)", label, vds(c, {6, 7, 8}), mod.m, listed,
                  vds(c, {12}));
    // Slot 5 goes along as the weight of the atom in the magnetisation.
    stored.push_back({{c.v(6), c.v(7), c.v(8)}, {c.sg(6), c.sg(7), c.sg(8)}, c.v(5)});
    if (!imaginary_listed(c, r, t)) return;
    Modulus im = modulus(c, 9, f, cosines);
    float si = im.m > 0.0f ? std::sqrt(std::fabs(im.var)) / im.m : 0.0f;
    // A modulus this small is rounding noise, and the deviation divided by it would be
    // meaningless, so both are listed as zero.
    if (im.m < 1.0e-12f) im.m = si = 0.0f;
    if (sum) {
        rt::write(8, "(6X,3(F7.3,'(',I3,')',1X),2X,F7.4,'(',I4,')',A)", c.v(9), itrunc(c.sg(9) * 1000.0f), c.v(10),
                  itrunc(c.sg(10) * 1000.0f), c.v(11), itrunc(c.sg(11) * 1000.0f), im.m, itrunc(si * 10000.0f),
                  "-> Imag. components");
        if (Run_Flags.Rpa > 0) {
            rt::write(2, "(A,A,4F10.5)", "MOMI ", label, c.v(9), c.v(10), c.v(11), im.m);
            rt::write(2, "(A,4F10.5)", "SIGM     ", c.sg(9), c.sg(10), c.sg(11), si);
        }
    }
    if (out)
        rt::write(7, "(9X,3(3F7.3,1X),2(F8.4,1X),3F7.4,A)", vds(c, {9, 10, 11}), im.m, si, vds(c, {12}),
                  "-> Imaginary components");
}

// Lists modulus, phi and theta, and in the summary also the components along the cell axes. Angle
// deviations are printed as real numbers, since they can exceed what a three-digit integer in the
// last decimals would hold.
void spherical_listing(const Atom_Context& c, const Phase_Record& r, int t, const Cell_Frame& f, bool out, bool sum,
                       std::vector<Stored_Moment>& stored) {
    const std::string label = c.label();
    if (out) rt::write(7, "(1X,A,2X,3(3F8.3,1X),3F7.4)", label, vds(c, {6, 7, 8}), vds(c, {12}));
    // The components are kept at every cycle: the per-cycle viewer files read them.
    odx::Vec3 ma{}, sa{};
    spherical_components(c, 6, f, ma, sa);
    stored.push_back({ma, sa, c.v(5)});
    const bool imaginary = imaginary_listed(c, r, t);
    if (imaginary && out) rt::write(7, "(9X,3(3F8.3,1X),A)", vds(c, {9, 10, 11}), "-> Imaginary components");
    if (!sum) return;
    rt::write(8, "(1X,A,1X,3(F8.3,'(',F6.3,')',1X),2X,F7.4,'(',I4,')')", label, c.v(6), c.sg(6), c.v(7), c.sg(7), c.v(8),
              c.sg(8), c.v(12), itrunc(c.sg(12) * 10000.0f));
    if (Run_Flags.Rpa > 0) {
        rt::write(2, "(A,A,4F10.5)", "SPHR ", label, c.v(6), c.v(7), c.v(8), c.v(12));
        rt::write(2, "(A,4F10.5)", "SIGM     ", c.sg(6), c.sg(7), c.sg(8), c.sg(12));
    }
    rt::write(8, "(1X,4X,1X,3(F8.3,'(',F6.3,')',1X))", ma[0], sa[0], ma[1], sa[1], ma[2], sa[2]);
    if (!imaginary) return;
    rt::write(8, "(8X,3(F8.3,'(',F6.3,')',1X),A)", c.v(9), c.sg(9), c.v(10), c.sg(10), c.v(11), c.sg(11),
              "-> Imag. components");
    if (Run_Flags.Rpa > 0) {
        rt::write(2, "(A,A,3F10.5)", "SPHI ", label, c.v(9), c.v(10), c.v(11));
        rt::write(2, "(A,3F10.5)", "SIGM     ", c.sg(9), c.sg(10), c.sg(11));
    }
    // The imaginary components serve the summary alone; they are not added to the stored moments,
    // so each atom has one entry there.
    odx::Vec3 ia{}, si{};
    spherical_components(c, 9, f, ia, si);
    rt::write(8, "(6X,3(F8.3,'(',F6.3,')',1X),A,/)", ia[0], si[0], ia[1], si[1], ia[2], si[2], "-> Imag. components");
}

// Slots 6 to 11 and 13 to 15 hold the nine coefficients; slot 12 between them is the phase and is
// therefore listed apart. The caller has to update the slots up to 15 for this listing.
void basis_listing(const Atom_Context& c, bool out, bool sum) {
    const std::string label = c.label();
    if (out) {
        rt::write(7, "(3X,A,9F10.6,/,(9X,9F10.6))", label, vds(c, {6, 7, 8, 9, 10, 11, 13, 14, 15}));
        rt::write(7, "(9X,3F10.6)", vds(c, {12}));
    }
    if (sum) {
        const int slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
        const char* group = "3(1X,'C',I1,'=',F9.4,'(',I4,')')";
        const std::string fmt = std::string("(3X,A,") + group + ",/,9X," + group + ",/,9X," + group +
                                ",/,10X,'Phase/2pi=',F9.4,'(',I4,')')";
        // The items must match the format one by one: the label, nine groups of index, value and
        // integer sigma, then the phase with its sigma, 30 items in all.
        std::vector<rt::OutItem> items = rt::out_items(label);
        for (int i = 0; i < 9; ++i) {
            const auto x = rt::out_items(i + 1, c.v(slots[i]), iround(c.sg(slots[i]) * 10000.0f));
            items.insert(items.end(), x.begin(), x.end());
        }
        const auto y = rt::out_items(c.v(12), iround(c.sg(12) * 10000.0f));
        items.insert(items.end(), y.begin(), y.end());
        rt::write_items(8, fmt, items);
    }
}

void helical_listing(const Atom_Context& c, bool out, bool sum) {
    const std::string label = c.label();
    // Six slots give 18 numbers, printed as two lines of nine. Slot 11 is not part of this
    // description.
    if (out) rt::write(7, "(1X,A,9F10.6,/,(9X,9F10.6))", label, vds(c, {6, 7, 8, 9, 10, 12}));
    if (sum)
        rt::write(8, "(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4))", label, c.v(6), c.v(7), c.v(8), c.v(9), c.v(10), c.v(12),
                  c.sg(6), c.sg(7), c.sg(8), c.sg(9), c.sg(10), c.sg(12));
}

void user_listing(const Atom_Context& c, bool out, bool sum) {
    const std::string label = c.label();
    // Ten slots give 30 numbers. When the format is exhausted its last parenthesised group is used
    // again, which yields lines of 9, 9, 9 and 3.
    if (out) rt::write(7, "(1X,A,9F10.6,/,(9X,9F10.6))", label, vds(c, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    if (sum) {
        // Values and sigmas are separated because the summary prints a line of values above a line
        // of sigmas: six and six, then four and four.
        std::vector<float> v1, s1, v2, s2;
        for (int s = 6; s <= 11; ++s) {
            v1.push_back(c.v(s));
            s1.push_back(c.sg(s));
        }
        for (int s = 12; s <= 15; ++s) {
            v2.push_back(c.v(s));
            s2.push_back(c.sg(s));
        }
        rt::write(8, "(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4),/,9X,4(1X,F9.4),/,9X,4(1X,F9.4))", label, v1, s1, v2, s2);
    }
}

// Kind of moment description of a phase; it selects the column titles, which have to agree with
// the slot order of the matching listing function.
enum class Description { crystallographic, spherical, basis, helical, user, modes };

void headers(Description d, bool out, bool sum) {
    const char* title = " => Magnetic moment parameters, shifts, and standard deviations";
    switch (d) {
        case Description::user:
            if (out)
                rt::write(7, "(/,/,A,/,A,/,A,/,A,/,A)", " =>   User-defined Magnetic Parameters :",
                          " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
                          "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
                          "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
                          "              P15      dP15      sP15");
            if (sum)
                rt::write(8, "(/,A,/,A,/,A,/,A,/,A)", " ==>  User-defined Magnetic Parameters",
                          " Name       P6       P7        P8        P9       P10       P11",
                          "           sP6      sP7       sP8       sP9      sP10      sP11",
                          "           P12      P13       P14       P15                    ",
                          "          sP12     sP13      sP14      sP15     ");
            break;
        case Description::basis:
            if (out)
                rt::write(7, "(/,/,A,/,A,/,A,/,A,/,A)", " =>   Coefficients of basis vectors, shifts, and standard deviations:",
                          " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
                          "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
                          "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
                          "          MPhas     dMPhas   sMPhas");
            break;
        case Description::modes:
            for (int u : {7, 8}) {
                if ((u == 7 && !out) || (u == 8 && !sum)) continue;
                rt::write(u, "(/,/,A,/,A)", " => Magnetic Moment Components and Standard Deviations",
                          " Atom        Mx     sMx       My     sMy       Mz     sMz       M        sM");
            }
            break;
        case Description::crystallographic:
            if (out)
                rt::write(7, "(/,/,A,/,A)", title,
                          " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   "
                          "MPhas dMPhas sMPhas");
            if (sum)
                rt::write(8, "(/,A,/,A)", " ==> MAGNETIC MOMENT PARAMETERS:",
                          "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas");
            break;
        case Description::spherical:
            if (!out) break;
            rt::write(7, "(/,/,A,/,A)", title,
                      " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas "
                      "sMPhas ");
            if (sum)
                rt::write(8, "(/,A,/,A,/,A)", " ==> MAGNETIC MOMENT PARAMETERS:",
                          "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
                          "          Mx      sMx      My      sMy      Mz      sMz");
            break;
        case Description::helical:
            if (!out) break;
            rt::write(7, "(/,/,A,/,A,/,A)", title,
                      "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
                      "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas");
            if (sum)
                rt::write(8, "(/,A,/,A,/,A)", " => Magnetic moment parameters and standard deviations",
                          "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
                          "             sMr       sMi      sChi      sPhi    sTheta     sPhas");
            break;
    }
}

void basis_sum_header(const Phase_Record& r) {
    rt::write(8, "(/,A,/,A)", " ==>  COEFFICIENTS OF BASIS VECTORS: ",
              "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
    // The format grows by one group per coefficient and the items by two, index and indicator, so
    // both stay in step. Without coefficients the format is just (6X).
    std::vector<rt::OutItem> items;
    std::string fmt = "(6X";
    for (int i = 1; i <= std::clamp(r.N_Bas, 0, NBASIS); ++i) {  // N_Bas past NBASIS would read past the basis coefficients
        fmt += ",'  C',I1,':',I1,'  '";
        const auto x = rt::out_items(i, r.Ci_Kind[static_cast<std::size_t>(i - 1)]);
        items.insert(items.end(), x.begin(), x.end());
    }
    fmt += ")";
    rt::write_items(8, fmt, items);
    rt::write(8, "(A)", "");
}

// Atoms of all phases lie one after another, so the sum of the earlier counts is the 0-based index
// of the first atom of phase t: counts of 4 and 3 put phase 3 at index 7. A negative count is
// taken as zero.
int phase_offset(int t) {
    int off = 0;
    for (int u = 1; u < t; ++u) off += std::max(0, Phase_Records[static_cast<std::size_t>(u - 1)].Nat);
    return off;
}

// Positions of a structural phase refined by symmetry modes ("magph" phases): the
// labels and the displaced positions of its atoms.
struct Mode_Position {
    std::string label;
    odx::Vec3 x{};
};
// Searches the phases before t for one with |Jbt| = 6 whose name contains "magph" and its own
// number, and returns its atoms displaced by the sum of amplitude times mode vector. The list is
// empty when there is no such phase, and the magnetic atoms then keep their positions.
std::vector<Mode_Position> mode_positions(int t) {
    std::vector<Mode_Position> list;
    if (!MODES_READ || t <= 1) return list;
    for (int p = 1; p < t; ++p) {
        const Phase_Record& q = Phase_Records[static_cast<std::size_t>(p - 1)];
        if (std::abs(q.Jbt) != 6) continue;
        // The blank after a one-digit number keeps "magph1" from matching "magph12". Padding the
        // name below supplies that blank when the number ends the name.
        const std::string key = "magph" + (p < 10 ? std::to_string(p) + " " : std::to_string(p));
        if (pad(q.Phase_Name, 164).find(key) == std::string::npos) continue;
        const int off = phase_offset(p);
        const std::vector<Mode_Vector>& modes = DISPMODE_LIST(p);
        const int count = DISPMODE_COUNT(p);
        for (int i = 0; i < q.Nat && off + i < NATS; ++i) {
            const Atom_Record& at = Atom_Records[static_cast<std::size_t>(off + i)];
            // Starts from the positions in the atom record, which are not changed here; the
            // displacements are added to this copy.
            Mode_Position mp{odx::ftext::trimmed(at.Atom),
                             {at.Atom_Parameter_Table[0], at.Atom_Parameter_Table[1], at.Atom_Parameter_Table[2]}};
            for (int j = 0; j < count; ++j) {
                const Mode_Vector& m = modes[static_cast<std::size_t>(j)];
                if (odx::ftext::trimmed(m.Atm) != mp.label) continue;
                const int s = Last_Fixed_Slot + m.Nm;
                if (s < 1 || s > N_Phase_Slots) continue;
                const float amp = PAR(p, s, 1);
                for (int k = 0; k < 3; ++k) mp.x[k] += amp * m.Coeff * m.Components[k];
            }
            list.push_back(mp);
        }
        // The first matching phase is used, later ones are not looked at.
        break;
    }
    return list;
}

// Forms each moment as the one in slots 6 to 8 plus the sum of its mode contributions. No shift is
// applied: amplitudes are read as they stand, and the slots of the atoms are not refined on this
// path.
void mode_moments(int t, int offset, int nat, const Cell_Frame& f, bool out, bool sum, std::vector<Stored_Moment>& stored) {
    const std::vector<Mode_Vector>& modes = MAGMODE_LIST(t);
    const int count = MAGMODE_COUNT(t);
    for (int i = 0; i < nat && offset + i < NATS; ++i) {
        const int a = offset + i;
        Atom_Record& at = Atom_Records[static_cast<std::size_t>(a)];
        if (at.N_t != 1 && at.N_t != 3) continue;
        odx::Vec3 M{at.Atom_Parameter_Table[5], at.Atom_Parameter_Table[6], at.Atom_Parameter_Table[7]}, var{};
        for (int j = 0; j < count; ++j) {
            const Mode_Vector& m = modes[static_cast<std::size_t>(j)];
            if (odx::ftext::trimmed(m.Atm) != odx::ftext::trimmed(at.Atom)) continue;
            // Magnetic amplitudes follow the fixed slots of the phase at a further offset; a
            // number outside the slot range is skipped.
            const int s = Last_Fixed_Slot + m.Nm + MAGMODE_OFFSET(t);
            if (s < 1 || s > N_Phase_Slots) continue;
            const float amp = PAR(t, s, 1);
            const int n = PAR_CODE(t, s, 1);
            const float mu = PAR_MULT(t, s, 1);
            for (int k = 0; k < 3; ++k) {
                const float g = m.Coeff * m.Components[k] * f.L[k];
                M[k] += amp * g;
                // Variances of the modes are added without their covariances, so the deviation
                // treats the amplitudes as independent. A fixed amplitude contributes to the
                // moment but not to the variance.
                if (n != 0) var[k] += mu * mu * rjac(n, n) * g * g;
            }
        }
        const odx::Vec3 s{std::sqrt(var[0]), std::sqrt(var[1]), std::sqrt(var[2])};
        const odx::Vec3 mc = mul(f.cr_orth, {M[0] / f.L[0], M[1] / f.L[1], M[2] / f.L[2]});
        const float mod = norm(mc);
        // Deviation of the modulus from the component deviations through the metric.
        float vm = 0.0f;
        // For a null moment the derivative of the modulus is undefined, and the deviation stays
        // zero.
        if (mod > 0.0f)
            for (int k = 0; k < 3; ++k) {
                float dk = 0.0f;
                // Builds the derivative of the modulus by component k. For M = (3, 4, 0) in a
                // right-angled cell the derivatives are 0.6 and 0.8; with sigmas of 0.1 vm is
                // 0.0036 + 0.0064 = 0.01 and the deviation 0.1.
                for (int q = 0; q < 3; ++q) dk += mc[q] * f.cr_orth[q][k] / f.L[k];
                dk /= mod;
                vm += dk * dk * s[k] * s[k];
            }
        const char* fmt = "(1X,A,2X,3(2F8.4,1X),2(F8.4,1X))";
        const std::string label = pad(at.Atom, 6);
        if (out) rt::write(7, fmt, label, M[0], s[0], M[1], s[1], M[2], s[2], mod, std::sqrt(vm));
        if (sum) rt::write(8, fmt, label, M[0], s[0], M[1], s[1], M[2], s[2], mod, std::sqrt(vm));
        stored.push_back({M, s, at.Atom_Parameter_Table[4]});
    }
}

}  // namespace

// Shifts the refined domain populations of the phase, closes their sum to 1 and lists them. It
// follows the same rules as update_slots for limits and for storing parameter values, but with the
// damping factor R_pr. A phase without a valid domain set returns at once.
void Update_Domain_Populations(int t, int& n_jpout, bool list_out, bool list_sum, std::vector<char>& par_stored) {
    const int set = Phase_Records[static_cast<std::size_t>(t - 1)].Domain_Set_Number;
    if (set < 1 || set > Max_Domain_Sets) return;
    Magnetic_Domain_Set& d = MAG_DOMAINS(set);
    const int nd = std::clamp(d.Domain_Count, 0, Max_Domains);  // a domain count past Max_Domains would read past the domain tables
    if (nd == 0) return;
    auto& shift = DOM_SHIFT;
    auto& sigma = DOM_SIGMA;
    for (int i = 0; i < nd; ++i)
        for (int j = 0; j < 2; ++j) {
            const int n = static_cast<int>(d.Parameter_Number[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
            // The tables outlive the call and may hold values of another domain set, so each entry
            // is cleared before the test for a fixed population.
            shift[i][j] = sigma[i][j] = 0.0f;
            if (n <= 0) continue;
            const float m = d.Code[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            float& pop = d.Population[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            sigma[i][j] = std::fabs(m) * std::sqrt(std::fabs(rjac(n, n)));
            shift[i][j] = Run_Flags.R_pr * m * VX[static_cast<std::size_t>(n - 1)];
            if (Run_Flags.Nre == 0 || n > NREFPAR)
                pop += shift[i][j];
            else
                Apply_Shift_With_Limits(pop, shift[i][j], m, n, n_jpout);
            if (m > 0.0f) {
                if (par_stored.size() < static_cast<std::size_t>(n)) par_stored.resize(static_cast<std::size_t>(n), 0);
                if (!par_stored[static_cast<std::size_t>(n - 1)]) {
                    par_stored[static_cast<std::size_t>(n - 1)] = 1;
                    VALX[static_cast<std::size_t>(n)] = pop;
                    SVALX[static_cast<std::size_t>(n)] = sigma[i][j];
                    DVX[static_cast<std::size_t>(n - 1)] = shift[i][j];
                }
            }
        }
    // The last population is the complement of the others.
    auto& pop = d.Population;
    // This must follow all the shifts, since the last population is computed from the new values
    // of the others and overwrites its own. With two domains of two populations, 0.3 and 0.4 in
    // the first column and 0.2 in the second leave 0.1.
    if (d.Two_Populations) {
        float s = 1.0f;
        for (int i = 0; i < nd; ++i) s -= pop[static_cast<std::size_t>(i)][0];
        for (int i = 0; i < nd - 1; ++i) s -= pop[static_cast<std::size_t>(i)][1];
        pop[static_cast<std::size_t>(nd - 1)][1] = s;
    } else {
        // With populations 0.5 and 0.3 the third becomes 0.2; a single domain always gets 1.
        // Nothing here keeps the remainder positive.
        float s = 1.0f;
        for (int i = 0; i < nd - 1; ++i) s -= pop[static_cast<std::size_t>(i)][0];
        pop[static_cast<std::size_t>(nd - 1)][0] = s;
    }
    for (int u : {7, 8}) {
        const bool out = u == 7;
        if ((out && !list_out) || (!out && !list_sum)) continue;
        rt::write(u, "(/,/,A,/)", out ? " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): "
                                      : " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
        for (int i = 0; i < nd; ++i) {
            const auto& p = pop[static_cast<std::size_t>(i)];
            if (out) {
                if (d.Two_Populations)
                    rt::write(7, "(A,I2,A,3F12.5,A,I2,A,3F12.5)", "      Domain #", i + 1, " Pop:", p[0], shift[i][0],
                              sigma[i][0], " Chir-Domain #", i + 1, " Pop:", p[1], shift[i][1], sigma[i][1]);
                else
                    rt::write(7, "(A,I2,A,3F12.5)", "      Domain #", i + 1, " Pop:", p[0], shift[i][0], sigma[i][0]);
            } else {
                if (d.Two_Populations)
                    rt::write(8, "(A,I2,A,2F12.5,A,I2,A,2F12.5)", "      Domain #", i + 1, " Pop:", p[0], sigma[i][0],
                              " Chir-Domain #", i + 1, " Pop:", p[1], sigma[i][1]);
                else
                    rt::write(8, "(A,I2,A,2F12.5)", "      Domain #", i + 1, " Pop:", p[0], sigma[i][0]);
            }
        }
        rt::write(u, "(A)", " ");
    }
}

// Compares the misfit of the moment restraints with that of the patterns. The mean squared misfit
// is multiplied back by the number of restraints and scaled by the global Chi2: N = 4, Chi2 = 2
// and a mean of 1.5 give SM = 12.
void List_Moment_Restraints(int t, bool list_out, bool list_sum) {
    const Restraint_Summary& m = Soft_Restraint_Results[static_cast<std::size_t>(t - 1)].Moments;
    const float y = m.N > 0 ? m.Mean_WSq : 0.0f;
    const float sm = static_cast<float>(m.N) * GLOBAL_CHI_2 * y;
    const float s2 = Sum_WRes;
    // No moment restraint applied (N = 0): the ratio is listed as 0, as the mean, SM and Rms.
    const float ratio = m.N > 0 ? sm / s2 : 0.0f;
    for (int u : {7, 8}) {
        if ((u == 7 && !list_out) || (u == 8 && !list_sum)) continue;
        rt::write(u, "(/,A,/,A,I2,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)", " => Restraints(mag):",
                  "         Sum{W(Mobs-Mcal)**2}/", m.N, " =", y, " SM/S2 =", ratio, "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", sm,
                  "    S2=     Sum{w(yobs-ycal)**2} =", s2);
        rt::write(u, "(A,I2,A,F10.4)", "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", m.N, "}=", m.N > 0 ? m.RMS : 0.0f);
    }
}

// Applies the rotation of every group operator to each stored moment, weights by occupancy and
// divides by the number of operators. Moments (1, 0, 2) and (-1, 0, 2) from two operators average
// to (0, 0, 2). The moments must be those stored in the current update of the phase.
void List_Magnetisation(int t, int magnetic_atoms) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(t - 1)];
    const odx::Magnetic_Space_Group_Type& g = r.Magnetic_Group;
    // The smaller of the stated number of operators and the length of the table protects the loop
    // from reading past the table.
    const int k_ops = std::min<int>(g.Multip, static_cast<int>(g.Operators.size()));
    if (k_ops <= 0) return;  // no operator: the magnetisation is undefined
    const std::vector<Stored_Moment>& st = MAG_MOMENTS[static_cast<std::size_t>(t - 1)];
    const int J = std::min<int>(magnetic_atoms, static_cast<int>(st.size()));
    odx::Vec3 M{}, v{};
    for (int j = 0; j < J; ++j)
        for (int k = 0; k < k_ops; ++k) {
            const auto& R = g.Operators[static_cast<std::size_t>(k)].Rot;
            for (int i = 0; i < 3; ++i) {
                float rc = 0.0f, rs = 0.0f;
                for (int l = 0; l < 3; ++l) {
                    rc += static_cast<float>(R[i][l]) * st[static_cast<std::size_t>(j)].Moment[l];
                    rs += static_cast<float>(R[i][l]) * st[static_cast<std::size_t>(j)].Sigma[l];
                }
                const float o = st[static_cast<std::size_t>(j)].Occupancy;
                M[i] += o * rc;
                v[i] += (o * rs) * (o * rs);
            }
        }
    odx::Vec3 s{};
    for (int i = 0; i < 3; ++i) {
        M[i] /= static_cast<float>(k_ops);
        s[i] = std::sqrt(v[i]) / static_cast<float>(k_ops);
    }
    const odx::Vec3 L = r.Cell.lengths;
    // Converts components along the axes to fractions for the orthogonalising matrix; an axis of
    // zero length gives 0 instead of a division by zero.
    auto frac = [&](const odx::Vec3& x) {
        return odx::Vec3{L[0] != 0 ? x[0] / L[0] : 0.0f, L[1] != 0 ? x[1] / L[1] : 0.0f, L[2] != 0 ? x[2] / L[2] : 0.0f};
    };
    const float mod = norm(mul(r.Cell.Cr_Orth_cel, frac(M)));
    // This is the length of the vector of deviations, not a deviation propagated through the
    // modulus.
    const float smod = norm(mul(r.Cell.Cr_Orth_cel, frac(s)));
    for (int u : {7, 8})
        rt::write(u, "(/,A)", "                                            Ma  (sMa)        Mb  (sMb)        Mc  (sMc)");
    for (int u : {7, 8})
        rt::write(u, "(A,3(F8.3,'(',F6.3,')',1X))", " => Vector Magnetization per unit cell:", M[0], s[0], M[1], s[1], M[2],
                  s[2]);
    for (int u : {7, 8})
        rt::write(u, "(A,F8.3,'(',F6.3,')')", " => Module of Magnetization per unit cell:", mod, smod);
}

// Entry point for one phase: domains first, then the titles, the atoms, and last the summaries
// that need all atoms done. nat and offset select the atoms of the phase, and par_stored must be
// shared by the calls of one update pass, so that a parameter common to several phases is stored
// once.
void Update_Magnetic_Parameters(int nat, int t, int offset, int& n_jpout, int spherical, bool list_out,
                                bool list_sum, std::vector<char>& par_stored) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(t - 1)];
    Cell_Frame f;
    f.L = r.Cell.lengths;
    // The lengths are used as divisors, and 1 replaces a missing one so that the components pass
    // through unscaled.
    for (float& l : f.L)
        if (l == 0.0f) l = 1.0f;
    f.cr_orth = r.Cell.Cr_Orth_cel;
    f.orth_cr = r.Cell.Orth_Cr_cel;

    Update_Domain_Populations(t, n_jpout, list_out, list_sum, par_stored);

    const bool magmodes = MAGMODES_PH(t);
    Description head;
    // Slots 13 to 15 belong to the user-defined and basis-vector descriptions; for the others the
    // update stops at the phase in slot 12.
    int last = 12;
    if (std::abs(r.Jbt) == 5) {
        head = Description::user;
        last = 15;
    } else if (spherical == 0 && r.Isy == -2) {
        head = Description::basis;
        last = 15;
    } else if (spherical == 0 && magmodes) {
        head = Description::modes;
    } else if (spherical == 0) {
        head = Description::crystallographic;
    } else {
        head = r.Hel == 2 ? Description::helical : Description::spherical;
    }
    headers(head, list_out, list_sum);
    if (head == Description::basis && list_sum) basis_sum_header(r);

    // The resize has to precede the reference below, because growing the vector would leave the
    // reference dangling. It never shrinks, so moments of other phases survive.
    if (MAG_MOMENTS.size() < static_cast<std::size_t>(NPHT)) MAG_MOMENTS.resize(static_cast<std::size_t>(NPHT));
    std::vector<Stored_Moment>& stored = MAG_MOMENTS[static_cast<std::size_t>(t - 1)];
    // Moments are appended atom by atom; without clearing, those of the previous cycle would be
    // counted again in the magnetisation.
    stored.clear();

    nat = std::clamp(nat, 0, NATS - offset);  // nat past NATS - offset would write past the atom tables
    if (magmodes) {
        mode_moments(t, offset, nat, f, list_out, list_sum, stored);
    } else {
        const std::vector<Mode_Position> positions = mode_positions(t);
        const odx::Vec3 angles = cell_angles(t);
        for (int i = 0; i < nat; ++i) {
            Atom_Context c;
            c.a = offset + i;
            c.t = t;
            c.at = &Atom_Records[static_cast<std::size_t>(c.a)];
            // Clears bit 2 of the type, so 0 and 2 are skipped while 1 and 3 go on.
            if ((c.at->N_t & ~2) == 0) continue;  // not a magnetic atom
            // Atoms are paired by label with the displaced structural phase, so the magnetic atom
            // follows its position. An atom without a partner keeps its own.
            for (const Mode_Position& mp : positions)
                if (mp.label == odx::ftext::trimmed(c.at->Atom))
                    for (int k = 0; k < 3; ++k) c.at->Atom_Parameter_Table[static_cast<std::size_t>(k)] = mp.x[k];
            update_slots(c, r, spherical, last, n_jpout, par_stored);
            if (std::abs(r.Jbt) == 5) {
                user_listing(c, list_out, list_sum);
            } else if (r.Hel == 2) {
                helical_listing(c, list_out, list_sum);
            } else if (std::abs(r.Jbt) == 1 && r.Isy == -2) {
                basis_listing(c, list_out, list_sum);
            } else {
                const odx::Vec3 cosines{odx::Cos_Deg_sp(angles[0]), odx::Cos_Deg_sp(angles[1]),
                                        odx::Cos_Deg_sp(angles[2])};
                perpendicular_coupling(c, r, cosines);
                if (spherical == 1)
                    spherical_listing(c, r, t, f, list_out, list_sum, stored);
                else
                    crystallographic_listing(c, r, t, f, cosines, list_out, list_sum, stored);
            }
        }
    }
    if (r.Mom != 0) List_Moment_Restraints(t, list_out, list_sum);
    // The count is the number of stored moments, not of atoms. The user, helical and basis
    // listings store none, and the magnetisation is then listed as zero.
    if (MAGSYM_PHASE(t) && list_sum) List_Magnetisation(t, static_cast<int>(stored.size()));
}

}  // namespace korvane
