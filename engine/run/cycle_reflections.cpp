// The reflections of a cycle: profile, position and intensity of every reflection with
// its structure factor and derivatives (constant wavelength, time of flight, energy
// dispersive), the nuclear structure factors calculated ahead on the threads.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "cell/cell_type.h"
#include "cycles/cycle_state.h"
#include "data/intensity_factor.h"
#include "data/preferred_orientation.h"
#include "data/reflection_generation_laue.h"
#include "data/reflection_generation_run.h"
#include "math/bits_memo.h"
#include "math/parallel_tasks.h"
#include "math/profiles/axial_divergence.h"
#include "profiles/calculation_modes.h"
#include "profiles/energy_dispersive_profiles.h"
#include "profiles/fast_profiles.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"
#include "profiles/tof_profiles.h"
#include "run/cycle_calculations.h"
#include "run/cycle_calculations_internal.h"
#include "run/cycle_work.h"
#include "run/rigid_body_runs.h"
#include "run/structure_factor_dispatch.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/engine_threads.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "structure_factors/basis_kernel.h"
#include "structure_factors/conical_kernel.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/modulated_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/species_table.h"

namespace korvane {

namespace cycle_detail {

namespace {

Reflection_Setup_Inputs setup_inputs(int k, int n) {
    const Pattern_Record& p = pattern_of(n);
    const Phase_Pattern_Record& pp = phase_pattern_of(k, n);
    Reflection_Setup_Inputs in;
    in.Npr = pp.Npr;
    in.Par = slots_of(k, n).Value.data();
    in.Par_Num = numbers_of(k, n).data();
    for (int g = 0; g < glb::Count; ++g) {
        elem(in.Glb, g) = elem(p.Global_Parameters, g);
        elem(in.Glb_Num, g) = elem(p.Global_Numbers, g);
    }
    in.Lambda1 = p.Lambda1;
    in.Lambda2 = p.Lambda2;
    in.AsyLim = p.AsyLim;
    in.Lam2_Widths = p.Ratio_Sign == 1;
    in.Cos2Theta_Shift = nth(Cos2Theta_Shift, n);
    in.Ph_Shift = pp.Ph_Shift != 0;
    return in;
}

}  // namespace

// The time-of-flight quantities of phase k in pattern n: the phase's slots (widths on
// the slots of U V W, Gam-2..0, alpha and beta), the pattern's zero, Dtt1, Dtt2 and
// the 2 sin(theta) of the bank.
Tof_Inputs tof_inputs(int k, int n) {
    const Pattern_Record& p = pattern_of(n);
    const auto& v = slots_of(k, n).Value;
    const auto& num = numbers_of(k, n);
    Tof_Inputs in;
    in.Npr = phase_pattern_of(k, n).Npr;
    auto slot_par = [&](Tof_Par t, int s) {
        elem(in.Value, t) = nth(v, s);
        elem(in.Num, t) = nth(num, s);
    };
    auto glb_par = [&](Tof_Par t, int g) {
        elem(in.Value, t) = nth(p.Global_Parameters, g);
        elem(in.Num, t) = nth(p.Global_Numbers, g);
    };
    slot_par(Tof_Par::Scale, slot::Scale);
    slot_par(Tof_Par::Sig2, slot::U);
    slot_par(Tof_Par::Sig1, slot::V);
    slot_par(Tof_Par::Sig0, slot::W);
    slot_par(Tof_Par::Z1, slot::GauSiz);
    slot_par(Tof_Par::LorStr, slot::LorStr);
    slot_par(Tof_Par::Gam2, 46);
    slot_par(Tof_Par::Gam1, 47);
    slot_par(Tof_Par::Gam0, 48);
    slot_par(Tof_Par::LStr, 49);
    slot_par(Tof_Par::Alph0, slot::Asy1);
    slot_par(Tof_Par::Beta0, slot::Asy2);
    slot_par(Tof_Par::Alph1, slot::Asy3);
    slot_par(Tof_Par::Beta1, slot::Asy4);
    for (int i = 0; i < 6; ++i) slot_par(static_cast<Tof_Par>(static_cast<int>(Tof_Par::Cell_A) + i), slot::Cell_A + i);
    glb_par(Tof_Par::Zero, Global_Zero);
    glb_par(Tof_Par::Dtt1, Global_SyCos);
    glb_par(Tof_Par::Dtt2, Global_SySin);
    // The thermal spectrum of the epithermal-thermal crossover: alpha and beta in slots
    // 60 to 63, the zero, conversion constants and crossover in global parameters 4 to 8.
    for (int i = 0; i < 4; ++i) slot_par(static_cast<Tof_Par>(static_cast<int>(Tof_Par::Alph0t) + i), 60 + i);
    for (int i = 0; i < 5; ++i) glb_par(static_cast<Tof_Par>(static_cast<int>(Tof_Par::Zerot) + i), 4 + i);
    // Every instrumental value is the control file's plus the resolution file's: the
    // widths, the shape coefficients (kappa of profile 13 with Beta1), the zeros and the
    // crossover; the conversion constants as their effective values.
    elem(in.Value, Tof_Par::Dtt1) = p.Total_Dtt1;
    elem(in.Value, Tof_Par::Dtt2) = p.Total_Dtt2;
    elem(in.Value, Tof_Par::Dtt1t) = p.Total_Dtt1t;
    elem(in.Value, Tof_Par::Dtt2t) = p.Total_Dtt2t;
    if (p.Res != 0) {
        const Resolution_Record& r = Resolution_Records[static_cast<std::size_t>(n - 1)];
        const std::pair<Tof_Par, float> added[] = {
            {Tof_Par::Sig2, r.Sig2_i},       {Tof_Par::Sig1, r.Sig1_i},       {Tof_Par::Sig0, r.Sig0_i},
            {Tof_Par::Gam2, r.Gamma2_i},     {Tof_Par::Gam1, r.Gamma1_i},     {Tof_Par::Gam0, r.Gamma0_i},
            {Tof_Par::Alph0, r.Alpha0_i},    {Tof_Par::Beta0, r.Beta0_i},     {Tof_Par::Alph1, r.Alpha1_i},
            {Tof_Par::Beta1, r.Beta1_i},     {Tof_Par::Alph0t, r.Alpha0t_i},  {Tof_Par::Beta0t, r.Beta0t_i},
            {Tof_Par::Alph1t, r.Alpha1t_i},  {Tof_Par::Beta1t, r.Beta1t_i},   {Tof_Par::Zero, r.Zero_i},
            {Tof_Par::Zerot, r.Zerot_i},     {Tof_Par::Xcross, r.xcross_i},   {Tof_Par::Wcross, r.wcross_i}};
        for (const auto& [t, v] : added) elem(in.Value, t) += v;
    }
    in.Bank_2Sin = p.Global_Parameters[Global_Lambda - 1];
    return in;
}

// First slot of the individual parameters of reflection r (0-based) of pattern n, 0
// for an ordinary reflection.
int special_slot(int r, int n) {
    if (!SPEC_REF.allocated || !ICOD.allocated || (SPEC_REF(r, n - 1) & 1) == 0) return 0;  // arrays never allocated would be read through no storage
    const int c = ICOD(r, n - 1);
    return c >= 1 && c + 4 <= N_Phase_Slots ? c : 0;
}

namespace {

// Layer broadening of a phase with a layer axis (LAYER_A, _B, _C): for a reflection
// whose two indices off the axis (rounded) are not both 0, the factor times the index
// along the axis; else 0.
float layer_width(const Phase_Record& ph, const std::array<float, 3>& H, float factor) {
    const int axis = ph.Layer_Axis - 1;
    if (axis < 0 || axis > 2) return 0.0f;
    const long o1 = std::lround(elem(H, (axis + 1) % 3));
    const long o2 = std::lround(elem(H, (axis + 2) % 3));
    if (o1 == 0 && o2 == 0) return 0.0f;
    return factor * elem(H, axis);
}

Nuclear_Sum_Memo* sum_memo(Pattern_Work& w, int r) {
    return r >= 0 && r < static_cast<int>(w.sf_memo.size()) ? &elem(w.sf_memo, r) : nullptr;
}

// The nuclear structure factor of reflection r (0-based) of phase k in pattern n: the
// one calculated ahead when there is one, otherwise the kernel's, with its derivatives
// added to d (DERIV unless given) when derivs.
void nuclear_sf(Pattern_Work& w, int n, int r, int k, int first, const odx::Vec3& h, float s2, float& ff, bool derivs,
                std::span<float> d = global_deriv()) {
    const Phase_Record& ph = phase_of(k);
    if (r < static_cast<int>(w.sf_ready.size()) && elem(w.sf_ready, r)) {
        elem(w.sf_ready, r) = 0;
        const int np = npar();
        const std::size_t row = static_cast<std::size_t>(r - w.sf_first) * static_cast<std::size_t>(np);
        ff = elem(w.sf_value, r - w.sf_first);
        // DERIV was cleared for the reflection: adding the row gives the kernel's sums.
        if (!derivs) return;
        for (int i = 0; i < np; ++i) elem(d, i) += w.sf_deriv[row + static_cast<std::size_t>(i)];
        return;
    }
    // The fast routine modes take the kernel made for them.
    if (w.pair == Routine_Pair::Fast)
        Nuclear_SF_Fast(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff, derivs ? d : std::span<float>());
    else
        Nuclear_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff, derivs ? d : std::span<float>(),
                         sum_memo(w, r));
}

// The records of a time-of-flight reflection of phase k whose widths had to be replaced.
void tof_width_messages(int k, const Tof_Reflection& out, bool bg, bool bl) {
    if (bg)
        rt::write(out_unit, "(a,f8.3,a,i4,a,f14.4,a)", " => Square of Gaussian-FWHM <0 :", out.Sigma2_Calc,
                  " for phase no. ", k, " at TOF:", out.T0, " Fixing to HG=1.0e-10");
    if (bl)
        rt::write(out_unit, "(a,f8.3,a,i4,a,f14.4,a)", " => Lorentzian-FWHM <0 :", out.Gamma_Calc, " for phase no. ", k,
                  " at TOF:", out.T0, " Fixing to HL=1.0e-10");
}

int reflection_vector(int r, int n, int k);
std::array<float, 3> vector_signs(const Phase_Record& ph, int kv);
void phase_structure_factor(Pattern_Work& w, int n, int r, int k, int kv, const std::array<int, 3>& hkl,
                            const odx::Vec3& h, float s2, bool derivs, float& ff,
                            std::span<float> d = global_deriv());
float current_intensity_factor(int r, int n, int k, const odx::Vec3& h, float u, float sint, float cost, float x,
                               int iw);

}  // namespace

// Time-of-flight reflection r (0-based) of pattern n, its derivatives gathered in
// scratch (DERIV unless given, np entries). Quiet: the replaced widths are only
// flagged in neg_g and neg_l, for the caller to list.
void compute_tof_reflection(int r, int n, int np, std::span<float> dersto, bool& neg_g, bool& neg_l,
                            std::span<float> scratch, bool quiet) {
    Pattern_Work& w = work_of(n);
    const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
    const int k = code.phase;
    const Phase_Record& ph = phase_of(k);
    const float* par = slots_of(k, n).Value.data();
    const std::array<int, 3> hkl{code.h, code.k, code.l};
    // A satellite lies at its indices plus its propagation vector (IHKL).
    const int kv = reflection_vector(r, n, k);
    odx::Vec3 h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    if (kv > 0)
        for (int c = 0; c < 3; ++c) elem(h, c) += elem(nth(ph.Propagation_Vectors, kv).Value, c);
    const float q = par[5] * h[0] * h[0] + par[6] * h[1] * h[1] + par[7] * h[2] * h[2] + par[8] * h[1] * h[2] +
                    par[9] * h[0] * h[2] + par[10] * h[0] * h[1];
    Tof_Reflection& out = elem(w.tof_refl, r);
    // Q <= 0 (a metric gone non-positive during the fit) has no d: 1/sqrt(Q) would put
    // NaN into the position, the widths and every sum of the fit.
    if (q <= 0.0f) {
        out = Tof_Reflection{};
        std::fill(dersto.begin(), dersto.end(), 0.0f);
        return;
    }
    const float s2 = q / 4.0f, d = 1.0f / std::sqrt(q);
    const bool derivs = np > 0 && w.pat.Refined;
    float ff = FF(r, n - 1);
    if (derivs) std::fill(scratch.begin(), scratch.begin() + np, 0.0f);
    const bool sf = !(Ordering_Pass && Ordering_Without_Structure_Factors);
    // The kernel of the phase type, with its magnetic part kept, as at constant wavelength.
    if (sf) phase_structure_factor(w, n, r, k, kv, hkl, h, s2, derivs, ff, scratch);
    REFS(r, 3, n - 1) = d;
    float corrected = ff;
    Preferred_Orientation_TOF(n, r, k, q, s2, h, Metric_Of_Cell(ph.Cell), corrected, derivs ? 1 : 0, scratch);
    const float corr = CORR(r, n - 1);
    // The intensity factor stored when the list was built (Lorentz and layer factors).
    const float lp = REFS(r, 2, n - 1);
    // Strain variance, size term and hkl shift of the phase's models (t = d).
    Tof_Inputs in = nth(w.tof_in, k);
    cycle_detail::Reflection_Micro micro;
    cycle_detail::Reflection_Microstructure(r, n, k, 1, {h[0], h[1], h[2]}, q, d, micro);
    in.Strain_Deriv = micro.strain_deriv();
    in.Size_Deriv = micro.size_deriv();
    in.Shift_Deriv = micro.shift_deriv();
    in.Shift_First_Slot = micro.Shift_First_Slot;
    in.Slot_Num = numbers_of(k, n).data();
    in.Special_Slot = special_slot(r, n);
    in.Slot_Value = par;
    if (kv > 0) {
        in.Vector_Num = nth(nth(Propagation_Vector_Numbers, k), kv).data();
        in.Vector_Sign = vector_signs(ph, kv);
    }
    bool bg = false, bl = false;
    // Layer width Dtt1 d^3 n L^2 (L the cell length along the layer axis), as a variance.
    const int axis = ph.Layer_Axis - 1;
    const float WL = axis >= 0 && axis <= 2
                         ? layer_width(ph, {h[0], h[1], h[2]},
                                       elem(in.Value, Tof_Par::Dtt1) * d * d * d *
                                           elem(ph.Cell.lengths, axis) *
                                           elem(ph.Cell.lengths, axis))
                         : 0.0f;
    // A profile function without a time-of-flight position of its own keeps the list's.
    out.T0 = REFS(r, 1, n - 1);
    Calc_Reflection_Profiles_TOF(in, {h[0], h[1], h[2]}, micro.Strain, micro.Size, micro.Shift,
                                 GGI(r, n - 1) + WL * WL / 5.5451775f,
                                 CCI(r, n - 1), ALFI(r, n - 1), BETI(r, n - 1), SL_I(r, n - 1), ff, corr, np, dersto,
                                 out, bg, bl);
    if (!Ordering_Pass) {
        if (!quiet) tof_width_messages(k, out, bg, bl);
        if (bg) neg_g = true;
        if (bl) neg_l = true;
    }
    out.Intensity_Factor = lp;
    out.Deriv_First = 0;
    out.Deriv_End = 1 << 30;
    if (derivs) {
        for (int i = 0; i < np; ++i) elem(dersto, i) += elem(scratch, i);
        // The span of the row's nonzero entries, which the points add.
        int lo = np, hi = 0;
        for (int i = 0; i < np; ++i)
            if (elem(dersto, i) != 0.0f) {
                lo = std::min(lo, i);
                hi = i + 1;
            }
        out.Deriv_First = lo;
        out.Deriv_End = hi;
    }
    REFS(r, 0, n - 1) = out.Fwhm;
    // Position without the zero and the d^2 term (full position for profile 10), as
    // every reader of the reflection list adds them; GAM the pseudo-Voigt mixing.
    REFS(r, 1, n - 1) = out.T0;
    REFS(r, 4, n - 1) = out.Alpha;
    REFS(r, 5, n - 1) = out.Beta;
    GAM(r, n - 1) = out.Eta;
    HALFG(r, n - 1) = out.Sigma2;
    HALFL(r, n - 1) = out.Gamma;
}

// The energy-dispersive quantities of phase k in pattern n: the slots, the zero and
// the two energy constants StE1 and StE2 (global parameters 1 to 3).
Ed_Inputs ed_inputs(int k, int n) {
    const Pattern_Record& p = pattern_of(n);
    const Phase_Record& ph = phase_of(k);
    Ed_Inputs in;
    in.Npr = nth(ph.Pattern, n).Npr;
    in.Par = slots_of(k, n).Value.data();
    in.Par_Num = numbers_of(k, n).data();
    in.Zero = p.Global_Parameters[Global_Zero - 1];
    in.StE1 = p.Global_Parameters[Global_SyCos - 1];
    in.StE2 = p.Global_Parameters[Global_SySin - 1];
    for (int g = 0; g < 3; ++g) elem(in.Glb_Num, g) = elem(p.Global_Numbers, g);
    // The shift coefficients move the peak whenever the phase has a shift model. Sol only
    // tells the reader that shift lines follow and is cleared for integrated-intensity
    // phases: taken from Sol, refined coefficients of such a phase would get the
    // intensity's share of their entries, a wrong derivative.
    in.Shift_Model = ph.ModS != 0;
    in.Shift_First_Slot = Hkl_Shift_First_Slot(ph.ModS);
    in.Size_Terms = ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3;
    return in;
}

namespace {

// The propagation vector (1-based) that reflection r (0-based) of phase k in pattern n
// carries, 0 for none. The reflections of a phase of a magnetic space group (|Jbt| 10
// with Isy 2) keep their contribution code in IHKL.
int reflection_vector(int r, int n, int k) {
    const Phase_Record& ph = phase_of(k);
    if (!IHKL.allocated || r >= IHKL.n1 || (std::abs(ph.Jbt) == 10 && ph.Isy == 2)) return 0;  // a row past IHKL, or none allocated, would read past it
    const int kv = IHKL(r, n - 1);
    return kv >= 1 && kv <= ph.Nvk && kv <= static_cast<int>(ph.Propagation_Vectors.size()) ? kv : 0;
}

// The signs of the refinement codes of the components of propagation vector kv of ph.
std::array<float, 3> vector_signs(const Phase_Record& ph, int kv) {
    std::array<float, 3> sign{};
    for (int c = 0; c < 3; ++c) elem(sign, c) = elem(nth(ph.Propagation_Vectors, kv).Code, c) < 0.0f ? -1.0f : 1.0f;
    return sign;
}

// The squared structure factor ff of reflection r (0-based) of phase k in pattern n by
// the phase type, at the scattering vector h (the indices hkl plus vector kv, 0 for
// none), its derivatives added to DERIV when derivs; FF and the magnetic part kept.
void phase_structure_factor(Pattern_Work& w, int n, int r, int k, int kv, const std::array<int, 3>& hkl,
                            const odx::Vec3& h, float s2, bool derivs, float& ff, std::span<float> d) {
    const Phase_Record& ph = phase_of(k);
    float magnetic = 0.0f;
    auto store_magnetic = [&](float m) {
        if (r < static_cast<int>(w.magnetic_ff.size())) elem(w.magnetic_ff, r) = m;
    };
    // The pseudo-Voigt pair takes every phase of type 10 or -10, also one of a magnetic
    // space group (Isy 2), as nuclear kernel plus separate magnetic part.
    const bool pseudo_voigt = w.pair == Routine_Pair::Pseudo_Voigt;
    const bool own_kernel = !(pseudo_voigt && std::abs(ph.Jbt) == 10);
    if (own_kernel && Dispatch_Structure_Factor(n, r + 1, k, h, s2, ff, &magnetic)) {   // types 6, -6, 10 and -10 of Isy 2
        FF(r, n - 1) = ff;
        store_magnetic(magnetic);
    } else if (ph.Nat > 0) {
        int first = 0;
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        // The moments by their components, as helices (Hel 2) or by basis functions (Isy -2).
        auto moments = [&](bool helices) {
            float m = 0.0f;
            if (helices && ph.Hel == 2)
                Magnetic_SF_Hel_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, m);
            else if (ph.Isy == -2)
                Magnetic_SF_Basis_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, m);
            else
                Magnetic_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, m);
            return m;
        };
        bool made = true;
        switch (ph.Jbt) {
            case 0:
                nuclear_sf(w, n, r, k, first, h, s2, ff, derivs, d);
                break;
            case 4:
                Rigid_Body_Reflection(n, r + 1, k, first, h, s2, ff);  // rigid bodies (rigid_body_runs.h)
                break;
            case 1:
            case -1:
                ff = moments(true);
                break;
            case 5:
            case -5:
                Magnetic_SF_Conical_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, hkl, h, s2, ff);
                break;
            case 10:
            case -10: {
                // A satellite is magnetic alone; a main reflection is nuclear, with the
                // magnetic part of the moments when they need no propagation vector (the
                // pseudo-Voigt pair: when the phase has no magnetic domains).
                float nuclear = 0.0f, m = 0.0f;
                if (kv != 0) {
                    m = moments(true);
                    store_magnetic(m);
                } else {
                    nuclear_sf(w, n, r, k, first, h, s2, nuclear, derivs, d);
                    if (ph.MagMat > 0 && (pseudo_voigt ? ph.MagDomSet() == 0 : ph.Nvk == 0)) {
                        m = moments(false);
                        store_magnetic(m);
                    }
                }
                ff = nuclear + m;
                break;
            }
            case 15:
            case -15: {
                float nuclear = 0.0f, m = 0.0f;
                Nuclear_SF_Jbt15_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, nuclear);
                if (kv != 0 && MagK(k, kv) == 1 && ph.MagMat > 0) {
                    Magnetic_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, m);
                    store_magnetic(m);
                }
                ff = nuclear + m;
                break;
            }
            default:  // 2, 3 and -2, -3: the stored value (profile matching); other types have no kernel
                made = false;
                break;
        }
        if (made) FF(r, n - 1) = ff;
    }
}

// The intensity factor of reflection r (0-based) of phase k in pattern n at its current
// position (scattering vector h, sin^2 theta sin2, wavelength iw). The list's factor
// belongs to the Bragg angles of the starting cell, which the refined peaks have left:
// taken as it is, every peak would carry the Lorentz and absorption factors of another
// angle, so the refined intensities, displacement factors and chi2 depend on where the
// refinement started, and a converged run restarted from its own values moves them again
// (garnet started 0.2 % short: B(O6) 0.386(20) at chi2 3.72 against 0.359 at 3.69).
// With the multiplicity and the list's own factors: the layer factor, and the number of
// vectors for an effective moment of vectors distinct from their opposites. A reflection file of code 2 gives
// the intensity factor of its reflections itself: that of the list is kept.
float intensity_factor(int r, int n, int k, const odx::Vec3& h, float sin2, int iw) {
    const float sint = std::sqrt(sin2), cost = std::sqrt(1.0f - sin2);
    const float two_theta = 2.0f * std::atan2(sint, cost) * rad_to_deg;
    return current_intensity_factor(r, n, k, h, sin2, sint, cost, two_theta, iw);
}

// The same for a position given as the factor routine takes it (u, sint, cost, x).
float current_intensity_factor(int r, int n, int k, const odx::Vec3& h, float u, float sint, float cost, float x,
                               int iw) {
    const Phase_Record& ph = phase_of(k);
    const int irf = phase_pattern_of(k, n).Irf;
    float lp = REFS(r, 2, n - 1);
    if (irf == 2 && std::abs(ph.Jbt) != 2 && std::abs(ph.Jbt) != 3) return lp;
    Reflection_Intensity_Factor(k, n, u, sint, cost, x, lp, iw);
    lp *= static_cast<float>(MLT(r, n - 1)) * Layer_Factor(h, ph.Layer_Axis, ph.Layer_Order());
    if ((irf == 0 || irf == -1) && ph.Minus_K_Distinct() == "Y" && ph.EFF_MOMENT)
        lp *= static_cast<float>(std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size())));
    return lp;
}

}  // namespace

// Energy-dispersive reflection r (0-based) of pattern n. A reflection of a phase that
// does not contribute to the pattern is left as it was.
void compute_ed_reflection(int r, int n, int np, std::span<float> dersto, bool& neg_g, bool& neg_l) {
    Pattern_Work& w = work_of(n);
    const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
    const int k = code.phase;
    if (k < 1 || k > nphase() || !contributes(k, n)) return;
    const Phase_Record& ph = phase_of(k);
    const float* par = slots_of(k, n).Value.data();
    // A satellite lies at its indices plus its propagation vector.
    const int kv = reflection_vector(r, n, k);
    odx::Vec3 h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    Ed_Vector_Terms vector;
    if (kv > 0) {
        for (int c = 0; c < 3; ++c) {
            elem(h, c) += elem(nth(ph.Propagation_Vectors, kv).Value, c);
            elem(vector.Num, c) = PVK_CODE(k, kv, c + 1);
        }
        vector.Sign = vector_signs(ph, kv);
    }
    const float q = par[5] * h[0] * h[0] + par[6] * h[1] * h[1] + par[7] * h[2] * h[2] + par[8] * h[1] * h[2] +
                    par[9] * h[0] * h[2] + par[10] * h[0] * h[1];
    Ed_Reflection& out = elem(w.ed_refl, r);
    // Q <= 0 (a metric gone non-positive during the fit) has no d: StE1 sqrt(Q) and 1/d^2
    // would put NaN into the energy, the widths and every sum of the fit.
    if (q <= 0.0f) {
        out = Ed_Reflection{};
        out.Phase = k;
        std::fill(dersto.begin(), dersto.end(), 0.0f);
        return;
    }
    const float s2 = q / 4.0f, d = 1.0f / std::sqrt(q);
    const bool derivs = np > 0 && w.pat.Refined;
    float ff = FF(r, n - 1);
    if (derivs) std::fill(DERIV.data.begin(), DERIV.data.begin() + np, 0.0f);
    if (ph.Nat > 0 && (ph.Jbt == 0 || ph.Jbt == 4)) {
        int first = 0;
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        if (ph.Jbt == 0)
            nuclear_sf(w, n, r, k, first, h, s2, ff, derivs);
        else
            Rigid_Body_Reflection(n, r + 1, k, first, h, s2, ff);  // rigid bodies (rigid_body_runs.h)
        FF(r, n - 1) = ff;
    }
    float corrected = ff;
    Preferred_Orientation_ED(n, r, k, q, s2, h, Metric_Of_Cell(ph.Cell), corrected, derivs ? 1 : 0);
    const float corr = CORR(r, n - 1);
    // The intensity factor stored when the list was built (d^2 times the layer factor and
    // the multiplicity): the cell derivatives carry no term of it either.
    const float lp = REFS(r, 2, n - 1);
    cycle_detail::Reflection_Micro micro;
    cycle_detail::Reflection_Microstructure(r, n, k, 1, {h[0], h[1], h[2]}, q, d, micro);
    bool bg = false, bl = false;
    Calc_Reflection_Profiles_ED(nth(w.ed_in, k), {h[0], h[1], h[2]}, kv > 0 ? &vector : nullptr, micro.Strain,
                                micro.strain_deriv(), micro.Size, micro.size_deriv(), micro.Shift,
                                micro.shift_deriv(), GGI(r, n - 1), CCI(r, n - 1), ff, corr, np, dersto, out, bg, bl);
    out.Phase = k;
    out.Intensity_Factor = lp;
    if (derivs)
        for (int i = 0; i < np; ++i) elem(dersto, i) += elem(DERIV, i);
    REFS(r, 0, n - 1) = out.Fwhm;
    REFS(r, 1, n - 1) = out.Energy;
    REFS(r, 3, n - 1) = out.D;
    HALFG(r, n - 1) = out.HG;
    if (nth(w.ed_in, k).Npr == Npr_TCH) {
        HALFL(r, n - 1) = out.HL;
        GAM(r, n - 1) = out.Eta;
    }
    if (bg && !Ordering_Pass) {
        rt::write_list(out_unit, " => Square of FWHM(G) < 0 at 2theta: ", out.Energy, " for phase no. ", k,
                       " -> Fixing to HG=1.0e-10");
        neg_g = true;
    }
    if (bl && !Ordering_Pass) {
        rt::write_list(out_unit, " => Lorentzian FWHM < 0 at Energy: ", out.Energy, " for phase no. ", k,
                       " -> Fixing to HL=1.0e-10");
        neg_l = true;
    }
}

// One record per reflection whose width had to be replaced (the fast pair has texts
// of its own).
void negative_width_records(const Pattern_Work& w, float two_theta, int k, int bg, int bl, int& neg_g, int& neg_l) {
    const bool fast = w.pair == Routine_Pair::Fast;
    if (bg != 0) {
        rt::write_list(out_unit, " => Square of FWHM(G) < 0 at 2theta: ", two_theta, " for phase no. ", k,
                       fast ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10");
        neg_g = -1;
    }
    if (bl != 0) {
        rt::write_list(out_unit, fast ? " => Lorentzian FWHM <0 at 2theta: " : " => Lorentzian FWHM < 0 at 2theta: ",
                       two_theta, " for phase no. ", k, fast ? "  Fixing to HL=1.0e-10" : " -> Fixing to HL=1.0e-10");
        neg_l = -1;
    }
}


// Profile, position and intensity of reflection r (0-based) of pattern n, with the
// derivative entries when np > 0. In the ordering pass neg_g and neg_l take the
// flags of the widths replaced (no record written).
void compute_reflection(int r, int n, int np, std::span<float> dersto, int& neg_g, int& neg_l) {
    Pattern_Work& w = work_of(n);
    const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
    const int k = code.phase;
    const int iw = code.vector >= 1 ? code.vector : 1;
    const Phase_Record& ph = phase_of(k);
    const Pattern_Record& p = pattern_of(n);
    const float* par = slots_of(k, n).Value.data();
    const std::array<int, 3> hkl{code.h, code.k, code.l};
    // The scattering vector: the indices plus the reflection's propagation vector (IHKL;
    // a phase of a magnetic space group keeps its contribution code there instead).
    const int kv = reflection_vector(r, n, k);
    odx::Vec3 h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    if (kv > 0)
        for (int c = 0; c < 3; ++c) elem(h, c) += elem(nth(ph.Propagation_Vectors, kv).Value, c);
    const float q = par[5] * h[0] * h[0] + par[6] * h[1] * h[1] + par[7] * h[2] * h[2] + par[8] * h[1] * h[2] +
                    par[9] * h[0] * h[2] + par[10] * h[0] * h[1];
    const float s2 = q / 4.0f;
    const float lambda = iw == 2 ? p.Lambda2 : p.Lambda1;
    Reflection_Profile& out = elem(w.prof, r);
    const float sin2 = s2 * lambda * lambda;
    // Beyond the reach of the wavelength (sin^2 theta = 1 too, where tan theta and the
    // widths are infinite): no peak, and the ring row, which may still hold the entries
    // of an earlier reflection, is cleared. Likewise q <= 0 (H = 0 or a metric that is not
    // positive): no Bragg angle, and the entries over sin theta would be infinite or NaN.
    if (q <= 0.0f || sin2 >= 1.0f) {
        out = Reflection_Profile{};
        out.Phase = k;
        out.Swept = true;
        std::fill(dersto.begin(), dersto.end(), 0.0f);
        return;
    }

    // Structure factor by the phase type, with its derivatives by the atom parameters.
    const bool derivs = np > 0 && w.pat.Refined;
    float ff = FF(r, n - 1);
    if (derivs) std::fill(DERIV.data.begin(), DERIV.data.begin() + np, 0.0f);
    // The ordering pass without structure factors makes positions and widths alone.
    const bool sf = !(Ordering_Pass && Ordering_Without_Structure_Factors);
    if (sf) phase_structure_factor(w, n, r, k, kv, hkl, h, s2, derivs, ff);
    // Texture, overall temperature factor and wavelength weight, with their derivatives.
    const odx::Cell_Type& cell = ph.Cell;
    float corrected = ff;
    Preferred_Orientation(n, iw, r, k, q, s2, h, Metric_Of_Cell(cell), sin2, corrected, derivs ? 1 : 0);
    const float corr = CORR(r, n - 1);

    const float sint = std::sqrt(sin2), cost = std::sqrt(1.0f - sin2);
    const float lp = intensity_factor(r, n, k, h, sin2, iw);

    const std::array<float, 3> H{h[0], h[1], h[2]};
    // Anisotropic strain, size and hkl shift of the phase's models, then the profile by
    // the routine pair of the pattern's calculation mode. A phase without such models
    // takes the terms of none (its records, large, are then neither cleared nor made).
    static const cycle_detail::Reflection_Micro no_micro{};
    std::optional<cycle_detail::Reflection_Micro> micro_made;
    if (Phase_Has_Strain(k) || Phase_Has_Size(k) || Phase_Has_Shift(k)) {
        micro_made.emplace();
        cycle_detail::Reflection_Microstructure(r, n, k, iw, H, q, sint / cost, *micro_made);
    }
    const cycle_detail::Reflection_Micro& micro = micro_made ? *micro_made : no_micro;
    const int special = special_slot(r, n);
    int bg = 0, bl = 0;
    // The instrumental widths and the layer width as the routine pair takes them.
    float ggi = GGI(r, n - 1);
    const float cci = CCI(r, n - 1);
    if (w.pair == Routine_Pair::General) {
        // Layer width (360/pi) lambda n a*^2 d / cos(theta), added to HG^2 as L^2.
        const int axis = std::clamp(ph.Layer_Axis, 1, 3) - 1;
        const float astar = elem(ph.Cell.rlengths, axis);
        const float L = layer_width(ph, H, (360.0f / 3.1415927f) * lambda * astar * astar / (std::sqrt(q) * cost));
        ggi += L * L;
    }
    // Without derivatives the profile is a function of the pattern's profile values
    // (profile_key) and of these: one made from the same bits is taken again.
    const bool fast = w.pair == Routine_Pair::Fast;
    std::array<std::uint32_t, 13> own{
        static_cast<std::uint32_t>(IREFS(r, n - 1)),
        static_cast<std::uint32_t>(iw) | static_cast<std::uint32_t>(kv) << 8,  // a satellite shares the code
        fast ? 0u : std::bit_cast<std::uint32_t>(micro.Strain),
        fast ? 0u : std::bit_cast<std::uint32_t>(micro.Size),
        fast ? 0u : std::bit_cast<std::uint32_t>(micro.Shift),
        std::bit_cast<std::uint32_t>(ggi),
        std::bit_cast<std::uint32_t>(cci),
        fast ? 0u : static_cast<std::uint32_t>(special), 0u, 0u, 0u, 0u, 0u};
    for (int i = 0; i < 5 && !fast && special > 0; ++i)
        elem(own, 8 + i) = std::bit_cast<std::uint32_t>(par[special - 1 + i]);
    Kept_Profile* kept = nullptr;
    if (np == 0 && Reuse_Kept_Profiles && w.profile_gen != 0) {
        if (w.kept_profiles.size() != static_cast<std::size_t>(w.nref)) w.kept_profiles.assign(static_cast<std::size_t>(w.nref), {});
        if (r < w.nref) kept = &elem(w.kept_profiles, r);
    }
    const int npr = w.pair == Routine_Pair::Pseudo_Voigt ? Npr_TCH : phase_pattern_of(k, n).Npr;
    const bool same_inputs = kept && kept->gen == w.profile_gen && odx::Same_Bits(kept->in, own);
    if (same_inputs) {
        Copy_Reflection_Profile(kept->made, npr, ff, corr, out);
        if (w.pair != Routine_Pair::General && out.Valid) {
            out.Position = Shifted_Position(w.pat, nullptr, false, out.Two_Theta);
            out.Position_Ready = true;
        }
        bg = kept->bg;
        bl = kept->bl;
        ++w.profiles_kept;
    } else {
        Reflection_Setup_Inputs in = setup_inputs(k, n);
        in.Strain_Deriv = micro.strain_deriv();
        in.Size_Deriv = micro.size_deriv();
        in.Shift_Deriv = micro.shift_deriv();
        in.Shift_First_Slot = micro.Shift_First_Slot;
        in.Special_Slot = special;
        if (kv > 0) {
            in.Vector_Num = nth(nth(Propagation_Vector_Numbers, k), kv).data();
            in.Vector_Sign = vector_signs(ph, kv);
        }
        switch (w.pair) {
            case Routine_Pair::Fast:
                Calc_Reflection_Profiles_Fast(in, w.pat, H, iw, ggi, cci, ff, corr, np, dersto, out, bg, bl);
                break;
            case Routine_Pair::Pseudo_Voigt:
                Calc_Reflection_Profiles_PV(in, w.pat, H, iw, micro.Strain, micro.Size, micro.Shift, ggi, cci, ff,
                                            corr, np, dersto, out, bg, bl);
                break;
            case Routine_Pair::General:
                Calc_Reflection_Profiles(in, H, iw, micro.Strain, micro.Size, micro.Shift, ggi, cci, ff, corr, np,
                                         dersto, out, bg, bl);
                break;
        }
        if (kept) {
            kept->gen = w.profile_gen;
            kept->in = own;
            kept->made = out;
            kept->bg = bg;
            kept->bl = bl;
        }
    }
    if (Ordering_Pass) {
        neg_g = bg;
        neg_l = bl;
    } else {
        negative_width_records(w, out.Two_Theta, k, bg, bl, neg_g, neg_l);
    }
    out.Phase = k;
    out.Swept = true;
    out.Intensity_Factor = lp;
    out.SL_I = SL_I(r, n - 1);
    out.DL_I = DL_I(r, n - 1);
    if (derivs)
        for (int i = 0; i < np; ++i) elem(dersto, i) += elem(DERIV, i);
    REFS(r, 0, n - 1) = out.Fwhm;
    REFS(r, 1, n - 1) = out.Two_Theta;
    REFS(r, 2, n - 1) = lp;
    REFS(r, 3, n - 1) = 1.0f / std::sqrt(q);  // d-spacing, as in the time-of-flight branch
    HALFG(r, n - 1) = out.HG;
    HALFL(r, n - 1) = out.HL;
    GAM(r, n - 1) = out.Eta;
}

// The bits of the values every constant-wavelength profile of pattern n is made from:
// the routine pair, the wavelengths, the globals, each phase's profile code and slots.
// A change of them starts a new generation of the kept profiles.
void refresh_profile_key(int n) {
    Pattern_Work& w = work_of(n);
    const Pattern_Record& p = pattern_of(n);
    thread_local std::vector<std::uint32_t> key;
    key.clear();
    auto put = [&](float v) { key.push_back(std::bit_cast<std::uint32_t>(v)); };
    auto put_int = [&](int v) { key.push_back(static_cast<std::uint32_t>(v)); };
    for (int v : {w.nref, static_cast<int>(w.pair), p.Ratio_Sign, nth(Cos2Theta_Shift, n) ? 1 : 0}) put_int(v);
    for (float v : {p.Lambda1, p.Lambda2, p.AsyLim}) put(v);
    for (int g = 0; g < glb::Count; ++g) put(elem(p.Global_Parameters, g));
    // The profile slots (a special reflection's own slots enter its own inputs).
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Pattern_Record& pp = phase_pattern_of(k, n);
        put_int(pp.Npr);
        put_int(pp.Ph_Shift);
        const auto& v = slots_of(k, n).Value;
        for (int s = 0; s < std::min<int>(slot::Count, static_cast<int>(v.size())); ++s) put(elem(v, s));
        // The propagation vectors move the satellites.
        const Phase_Record& ph = phase_of(k);
        for (int kv = 1; kv <= std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size())); ++kv)
            for (int c = 0; c < 3; ++c) put(elem(nth(ph.Propagation_Vectors, kv).Value, c));
    }
    if (key == w.profile_key) return;
    w.profile_key = key;
    w.profile_gen = w.profile_gen + 1 == 0 ? 1 : w.profile_gen + 1;
}

// True when every atom of phase ph (its first atom at 0-based index first) is a point
// atom of a tabulated species in pattern n: scattering objects keep a cache of their own.
bool point_atoms_only(int n, const Phase_Record& ph, int first) {
    for (int j = 1; j <= ph.Nat; ++j)
        if (first + j > NATS ||
            elem(nth(Atom_Species_Index, n), first + j - 1)[0] < 0)
            return false;
    return true;
}

// Per-cycle preparations of the kernels (moment caches, mode positions) are made again
// with the values of the new cycle.
void new_kernel_pass() {
    Magnetic_Setup_Done.fill(0);
    Mode_Positions_Done.fill(0);
    Begin_Structure_Factor_Pass(ICYCLE);   // object shapes of the new cycle
}

namespace {

// What the points of this calculation read of reflection r (0-based), made once with
// the pattern inputs that the point routine of the pair uses: the shifted peak position
// (the same at every point), the axial-divergence set-up and the memo of its shape.
void prepare_axial(Pattern_Work& w, int r) {
    Reflection_Profile& rp = elem(w.prof, r);
    rp.Axial = nullptr;
    rp.Memo = nullptr;
    if (!rp.Valid || rp.Phase < 1 || rp.Phase > static_cast<int>(w.phases.size())) return;
    Point_Pattern_Inputs pat = w.pat;
    if (w.pair == Routine_Pair::Pseudo_Voigt) pat.Pseudo_Voigt_Mode = true;
    const Point_Phase_Inputs& ph = nth(w.phases, rp.Phase);
    if (!rp.Position_Ready && ph.Par) {
        rp.Position = Shifted_Position(pat, ph.Par, true, rp.Two_Theta);
        rp.Position_Ready = true;
    }
    if (static_cast<std::size_t>(r) >= w.axial.size()) return;  // a row past w.axial would write past it
    odx::Axial_Cache_Type& s = elem(w.axial, r);
    // The shape is compared once here; a set-up made for the same shape is kept.
    Peak_Memo* m = static_cast<std::size_t>(r) < w.memo.size() ? &elem(w.memo, r) : nullptr;
    const std::uint32_t old_tag = m ? m->Tag : 0u;
    if (m && Prepare_Peak_Memo(pat, ph, rp, *m, w.memo_counter)) {
        if (m->Tag != old_tag) ++w.shapes_made;
        if (m->Set_Up != m->Tag) {
            Prepare_Axial_Set_Up(pat, ph, rp, s);
            m->Set_Up = m->Tag;
        }
        rp.Axial = &s;
        rp.Memo = m;
        return;
    }
    if (Prepare_Axial_Set_Up(pat, ph, rp, s)) rp.Axial = &s;
}

}  // namespace

void reflection(int k, int n, bool& neg_g, bool& neg_l) {
    Pattern_Work& w = work_of(n);
    if (k < 1 || k > w.nref) return;
    if (k == 1) new_kernel_pass();
    const int np = npar();
    int g = 0, l = 0;
    std::span<float> d(derivative_row(w, k - 1, np), static_cast<std::size_t>(np));
    if (w.tof) {
        bool bg = false, bl = false;
        compute_tof_reflection(k - 1, n, np, d, bg, bl);
        if (bg) neg_g = true;
        if (bl) neg_l = true;
        return;
    }
    if (w.ed) {
        compute_ed_reflection(k - 1, n, np, d, neg_g, neg_l);
        return;
    }
    if (k == 1) {
        check_ordered(n, true);
        refresh_profile_key(n);
    }
    if (!take_ordered(k - 1, n, np, g, l)) compute_reflection(k - 1, n, np, d, g, l);
    if (g != 0) neg_g = true;
    if (l != 0) neg_l = true;
    prepare_axial(w, k - 1);
}

namespace {

// True when reflection r (0-based) of pattern n takes its structure factor from the
// plain nuclear kernel (a phase of atoms without scattering objects, no other model),
// with its scattering vector: those reflections can have it calculated ahead.
bool plain_nuclear(const Pattern_Work& w, int n, int r, std::span<const char> plain_phase, int& k, odx::Vec3& h,
                   float& s2) {
    const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
    k = code.phase;
    if (k < 1 || k > nphase() || !nth(plain_phase, k) || reflection_vector(r, n, k) != 0) return false;
    if (w.ed && !contributes(k, n)) return false;
    const float* par = slots_of(k, n).Value.data();
    h = {static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    const float q = par[5] * h[0] * h[0] + par[6] * h[1] * h[1] + par[7] * h[2] * h[2] + par[8] * h[1] * h[2] +
                    par[9] * h[0] * h[2] + par[10] * h[0] * h[1];
    if (q <= 0.0f) return false;
    s2 = q / 4.0f;
    if (!w.tof && !w.ed) {
        const int iw = code.vector >= 1 ? code.vector : 1;
        const float lambda = iw == 2 ? pattern_of(n).Lambda2 : pattern_of(n).Lambda1;
        if (s2 * lambda * lambda >= 1.0f) return false;
    }
    return true;
}

}  // namespace

// The nuclear structure factors of the plain phases' reflections k0..k1 (1-based) of
// pattern n calculated ahead on the engine's threads (each reflection's atoms and
// operators in their order), with their derivative rows when derivs, for nuclear_sf to
// take in reflection order.
void structure_factors_ahead(Pattern_Work& w, int n, int k0, int k1, bool derivs) {
    const int np = derivs ? npar() : 0;
    const int threads = Engine_Threads();
    const int count = k1 - k0 + 1;
    std::vector<char> plain(static_cast<std::size_t>(nphase()), 0);
    int first_atom = 0;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = phase_of(k);
        const bool ok = ph.Nat > 0 && ph.Jbt == 0 && point_atoms_only(n, ph, first_atom);
        nth(plain, k) = ok ? 1 : 0;
        first_atom += ph.Nat;
    }
    w.sf_ready.assign(static_cast<std::size_t>(w.nref), 0);
    w.sf_first = k0 - 1;
    w.sf_value.assign(static_cast<std::size_t>(count), 0.0f);
    w.sf_deriv.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(np), 0.0f);
    constexpr int per_task = 4;
    const int tasks = (count + per_task - 1) / per_task;
    odx::Run_Tasks(tasks, std::min(threads, tasks), [&](int t) {
        const int end = std::min(k1, k0 + (t + 1) * per_task - 1);  // the last task is short; a full one would run past k1
        for (int kk = k0 + t * per_task; kk <= end; ++kk) {
            const int r = kk - 1;
            int k = 0;
            odx::Vec3 h{};
            float s2 = 0.0f;
            if (!plain_nuclear(w, n, r, plain, k, h, s2)) continue;
            const Phase_Record& ph = phase_of(k);
            int first = 0;
            for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
            float ff = FF(r, n - 1);
            const std::size_t at = static_cast<std::size_t>(r - w.sf_first);
            const std::span<float> row(w.sf_deriv.data() + at * static_cast<std::size_t>(np), static_cast<std::size_t>(np));
            if (w.pair == Routine_Pair::Fast)
                Nuclear_SF_Fast(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff, row);
            else
                Nuclear_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff, row, sum_memo(w, r));
            w.sf_value[at] = ff;
            elem(w.sf_ready, r) = 1;
        }
    });
}

// Reflections k0..k1 (1-based) of pattern n: the nuclear structure factors of the plain
// phases ahead on the engine's threads, then every reflection's profile in order as
// reflection() makes it.
void reflections(int k0, int k1, int n, bool& neg_g, bool& neg_l) {
    Pattern_Work& w = work_of(n);
    k0 = std::max(k0, 1);
    k1 = std::min(k1, w.nref);  // k1 past nref would read past the reflections
    if (k0 > k1) return;
    const int np = npar();
    if (k0 > 1) {
        check_ordered(n, false);
        if (!w.tof && !w.ed) refresh_profile_key(n);
    }
    const bool tof_threads =
        w.tof && Engine_Threads() > 1 && k1 - k0 >= 2 && k1 - k0 + 1 <= w.window && tof_reflections_independent(n);
    if (!tof_threads && Engine_Threads() > 1 && k1 > k0 && np > 0 && w.pat.Refined &&
        Run_Flags.Refined_Parameter_Count != 0)
        structure_factors_ahead(w, n, k0, k1, true);
    if (tof_threads) {
        // The first reflection alone (it makes the cycle's lazy set-ups), the others on
        // the threads with their structure factors, each into its own ring row with a
        // derivative row of its thread; then the records of replaced widths in
        // reflection order.
        reflection(k0, n, neg_g, neg_l);
        const int count = k1 - k0;
        std::vector<char> flags(static_cast<std::size_t>(count), 0);
        constexpr int per_task = 8;
        const int tasks = (count + per_task - 1) / per_task;
        odx::Run_Tasks(tasks, std::min(Engine_Threads(), tasks), [&](int t) {
            thread_local std::vector<float> scratch;
            scratch.assign(static_cast<std::size_t>(std::max(np, 0)), 0.0f);
            const int end = std::min(k1, k0 + 1 + (t + 1) * per_task - 1);  // the last task is short; a full one would run past k1
            for (int kk = k0 + 1 + t * per_task; kk <= end; ++kk) {
                bool g = false, l = false;
                compute_tof_reflection(kk - 1, n, np,
                                       std::span<float>(derivative_row(w, kk - 1, np), static_cast<std::size_t>(np)), g,
                                       l, scratch, true);
                elem(flags, kk - k0 - 1) = static_cast<char>((g ? 1 : 0) | (l ? 2 : 0));
            }
        });
        for (int kk = k0 + 1; kk <= k1; ++kk) {
            const char f = elem(flags, kk - k0 - 1);
            if (f == 0) continue;
            tof_width_messages(Unpack_Reflection_Code(IREFS(kk - 1, n - 1)).phase,
                               nth(w.tof_refl, kk), (f & 1) != 0, (f & 2) != 0);
            if (f & 1) neg_g = true;
            if (f & 2) neg_l = true;
        }
        w.sf_ready.clear();
        return;
    }
    {
        // The reflections' profiles and structure factors change no atom.
        const Unchanged_Atoms_Pass unchanged;
        for (int k = k0; k <= k1; ++k) reflection(k, n, neg_g, neg_l);
    }
    w.sf_ready.clear();
}

}  // namespace cycle_detail

}  // namespace korvane
