/*
 * Sums the scattering of moments on cones into one real and one imaginary amplitude, then
 * multiplies their squared modulus by a factor set by the angle between cone axis and scattering
 * vector. The engine form prepares a phase when its setup flag is 0, copies the current atom
 * parameters into a Conical_Phase, and hands that to the kernel, which returns the intensity and
 * adds parameter derivatives into DERIV. The cone axis is cached per phase between reflections, so
 * a changed axis takes effect only after the flag is cleared.
 */
#include "structure_factors/conical_kernel.h"

#include <cmath>

#include "structure_factors/magnetic_kernel_terms.h"

namespace korvane {
namespace {
constexpr float Two_Pi = 6.2831855f;
constexpr float Deg = 0.017453292f;

odx::Vec3 apply(const odx::Mat3& m, const odx::Vec3& v) {
    odx::Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}
}  // namespace

// The axis is linear in the Cartesian direction, so the same matrix carries the derivatives. The
// factor Deg makes them per degree, matching the stored angles. At theta = 0 the phi derivative
// vanishes, since phi then has no effect.
void Cone_Axis(const odx::Mat3& orth_cr, float phi, float theta, odx::Vec3& u, std::array<odx::Vec3, 2>& du) {
    const float p = phi * Deg, t = theta * Deg;
    const float sp = std::sin(p), cp = std::cos(p), st = std::sin(t), ct = std::cos(t);
    u = apply(orth_cr, {st * cp, st * sp, ct});
    du[0] = apply(orth_cr, {-Deg * sp * st, Deg * cp * st, 0.0f});
    du[1] = apply(orth_cr, {Deg * cp * ct, Deg * sp * ct, -Deg * st});
}

// The first loop forms each atom's terms Ai and Bi and the totals; the second reuses them for the
// derivatives, which need the finished A and B. Contributions are only added to deriv, so clearing
// it is left to the caller.
float Magnetic_SF_Conical_Kernel(const Conical_Phase& phase, const std::array<int, 3>& hkl, const odx::Vec3& H,
                                 float s2, int ivk, std::span<float> deriv) {
    const bool equivalent = K_Vector_Equivalent(phase.K_Equivalent, ivk);
    // With Nvk = 4, vectors 1 and 2 take -1, while 3 and 4 take +1 unless flagged equivalent. For
    // ivk = 0 the sign has no effect, because psi is 0 and slot 8 is skipped.
    const float sigma = ivk <= phase.Nvk / 2 ? -1.0f : (equivalent ? -1.0f : 1.0f);
    const float s = std::sqrt(s2);
    const auto& u = phase.Axis;
    // With a unit axis and s2 = |H|²/4, o is the cosine between the axis and H.
    const float o = (u[0] * H[0] + u[1] * H[1] + u[2] * H[2]) / (2.0f * s);
    // For o = 0.6 a fundamental gets 0.64 and a satellite 0.34. The absolute value keeps the
    // factor from going negative when rounding takes o just past 1.
    const float t = ivk == 0 ? std::abs(1.0f - o * o) : (1.0f + o * o) / 4.0f;

    const std::size_t n = phase.Atoms.size();
    // Scratch buffers, one set per thread, that keep their capacity between calls. Old contents
    // are harmless because the loop overwrites all n entries.
    thread_local std::vector<float> ang, tau, p, p0, Ai, Bi;
    ang.resize(n);
    tau.resize(n);
    p.resize(n);
    p0.resize(n);
    Ai.resize(n);
    Bi.resize(n);
    float A = 0.0f, B = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Conical_Atom& at = phase.Atoms[i];
        const float eta = at.Phic * Deg;
        // A half-angle of 90 degrees leaves nothing in the fundamentals, and one of 0 leaves
        // nothing in the satellites.
        tau[i] = ivk == 0 ? std::cos(eta) : std::sin(eta);
        const float psi = ivk != 0 ? sigma * at.Phase : 0.0f;
        ang[i] = Two_Pi * (hkl[0] * at.x[0] + hkl[1] * at.x[1] + hkl[2] * at.x[2] + psi);
        const float T = std::exp(-at.Biso * s2);
        // Formed in double precision with the constant's double value, then rounded.
        constexpr double amplitude = Magnetic_Scattering_Length;
        p0[i] = static_cast<float>(amplitude * at.Form_Factor * T);
        p[i] = static_cast<float>(static_cast<double>(at.Occ) * amplitude * at.Form_Factor * T);
        Ai[i] = p[i] * at.Mom * tau[i] * std::cos(ang[i]);
        Bi[i] = p[i] * at.Mom * tau[i] * std::sin(ang[i]);
        A += Ai[i];
        B += Bi[i];
    }
    const float F2 = A * A + B * B;
    const float value = t * F2;
    if (!phase.Derivatives || deriv.empty() || n == 0) return value;

    // Slots and parameter numbers count from 1, and a number of 0 or less means not refined. Atoms
    // sharing a number accumulate in one entry, each weighted by its own multiplier.
    const auto add = [&](const Conical_Atom& at, int slot, float d) {
        const int k = at.Number[slot - 1];
        if (k <= 0 || k > static_cast<int>(deriv.size())) return;
        deriv[k - 1] += d * at.Multiplier[slot - 1];
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Conical_Atom& at = phase.Atoms[i];
        const float c = std::cos(ang[i]), sn = std::sin(ang[i]);
        // From 2(A dA + B dB), where a shift along axis j turns the atom's phase by 2π hkl[j]. A
        // lone atom gives zero, as its position cannot change the intensity.
        for (int j = 0; j < 3; ++j) add(at, j + 1, Two_Pi * 2.0f * t * hkl[j] * (B * Ai[i] - A * Bi[i]));
        add(at, 4, -2.0f * t * s2 * (A * Ai[i] + B * Bi[i]));
        // Occupancy and moment from the terms without that factor (defined at 0).
        add(at, 5, 2.0f * t * p0[i] * at.Mom * tau[i] * (A * c + B * sn));
        add(at, 6, 2.0f * t * p[i] * tau[i] * (A * c + B * sn));
        const float eta = at.Phic * Deg;
        // The derivative of tau per degree, hence the Deg factor.
        const float dtau = ivk == 0 ? -Deg * std::sin(eta) : Deg * std::cos(eta);
        add(at, 7, 2.0f * t * p[i] * at.Mom * (A * c + B * sn) * dtau);
        if (ivk != 0) add(at, 8, Two_Pi * sigma * 2.0f * t * (B * Ai[i] - A * Bi[i]));
        // The axis belongs to the whole phase and its angles are read from the first atom, so only
        // that atom's slots 9 and 10 receive the derivative.
        if (i == 0) {
            // dt/do for the two forms of t: at o = 0.6 this is -1.2 for a fundamental and 0.3 for
            // a satellite.
            const float dt = ivk == 0 ? -2.0f * o : o / 2.0f;
            for (int q = 0; q < 2; ++q) {
                const auto& w = phase.dAxis[q];
                add(at, 9 + q, F2 * dt * (w[0] * H[0] + w[1] * H[1] + w[2] * H[2]) / (2.0f * s));
            }
        }
    }
    return value;
}

}  // namespace korvane

#include <algorithm>

#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {
struct Cone_Cache {
    odx::Vec3 u{};
    std::array<odx::Vec3, 2> du{};
};
// Indexed by phase - 1, so phase numbers must lie in 1..16.
std::array<Cone_Cache, 16> cone_cache{};
}  // namespace

// Pattern, reflection and phase count from 1, while first is the zero-based record of the phase's
// first atom. Atom values are copied again on each call, so the kernel sees the current
// parameters.
void Magnetic_SF_Conical_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                               const std::array<int, 3>& hkl, const odx::Vec3& H, float s2, float& value, int ivk) {
    const Phase_Record& ph = Phase_Records[phase - 1];
    Cone_Cache& cc = cone_cache[phase - 1];
    if (Magnetic_Setup_Done[phase - 1] == 0) {
        if (cen != 1) rt::write(Species_Listing_Unit, "(a)", " Warning! ICENT should be equal to 1");
        if (nsym != 0) rt::write(Species_Listing_Unit, "(a)", " Warning! NSYM should be equal to 0");
        // A phase without atoms has no first atom to carry the cone axis.
        if (nat > 0) {
            const auto& v0 = Atom_Records[first].Atom_Parameter_Table;
            Cone_Axis(ph.Cell.Orth_Cr_cel, v0[8], v0[9], cc.u, cc.du);
        }
        for (int j = 1; j <= nat; ++j) {
            auto& v = Atom_Records[first + j - 1].Atom_Parameter_Table;
            // Drops whole cycles from a refined phase in the stored record itself: 1.25 becomes
            // 0.25 and -1.25 becomes -0.25. Whole cycles leave the sine and cosine unchanged.
            if (Atom_Numbers[first + j - 1][7] != 0) v[7] -= std::trunc(v[7]);
        }
        Magnetic_Setup_Done[phase - 1] = 1;
    }
    thread_local Conical_Phase cp;
    cp.Axis = cc.u;
    cp.dAxis = cc.du;
    cp.Nvk = ph.Nvk;
    // The flags hold 384 vectors: a larger count would read past them.
    cp.K_Equivalent.assign(K_Equivalent_Flags[phase - 1].begin(),
                           K_Equivalent_Flags[phase - 1].begin() + std::min(ph.Nvk, 384) + 1);  // more vectors than the flag table holds would read past K_Equivalent_Flags
    cp.Derivatives = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
                     !Fixed_Structure[phase - 1];
    // The object is reused between calls and resize keeps old elements, so the loop below must
    // assign every field of an atom.
    cp.Atoms.resize(nat);
    const Pattern_Record& pr = Pattern_Records[pattern - 1];
    const Species_Table& table = Chemical_Species_Tables[pattern - 1];
    for (int j = 1; j <= nat; ++j) {
        const int k = first + j;
        const auto& v = Atom_Records[k - 1].Atom_Parameter_Table;
        Conical_Atom& a = cp.Atoms[j - 1];
        a.x = {v[0], v[1], v[2]};
        a.Biso = v[3];
        a.Occ = v[4];
        a.Mom = v[5];
        a.Phic = v[6];
        a.Phase = v[7];
        // Without a magnetic species (0) the species table would be read before its start.
        a.Form_Factor = 1.0f;
        const int sp = Atom_Species_Index[pattern - 1][k - 1][1];
        if (sp >= 1) {
            const Chemical_Species& s = table.Species[sp - 1];
            // A negative Nsc sends the first -Nsc species to the tabulated form factor: with -2,
            // species 1 and 2 use the table and species 3 uses Magnetic_J0.
            if (pr.Nsc < 0 && sp <= -pr.Nsc) Form_Factor_Table_Value(s, 2000.0f * std::sqrt(s2), a.Form_Factor);
            else a.Form_Factor = Magnetic_J0(s, s2);
        }
        for (int q = 0; q < 10; ++q) {
            a.Number[q] = Atom_Numbers[k - 1][q];
            a.Multiplier[q] = Atom_Records[k - 1].Atom_Code_Table[q];
        }
    }
    // A caller without a reflection list would read an unallocated array: a fundamental then.
    if (ivk < 0) ivk = IHKL.allocated ? IHKL(reflection - 1, pattern - 1) : 0;
    // An empty DERIV gives an empty span, on which the kernel returns the intensity alone.
    std::span<float> d(DERIV.data.data(), DERIV.data.size());
    value = Magnetic_SF_Conical_Kernel(cp, hkl, H, s2, ivk, d);
}

}  // namespace korvane
