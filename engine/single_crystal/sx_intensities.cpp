#include "single_crystal/sx_intensities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cycles/cycle_state.h"
#include "report/setup_phase_notes.h"
#include "runtime/format.h"
#include "cycles/normal_equations.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "single_crystal/extinction_correction.h"
#include "single_crystal/sx_agreement.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_warnings.h"
#include "state/atom_records.h"
#include "structure_factors/basis_kernel.h"
#include "structure_factors/conical_kernel.h"
#include "structure_factors/flipping_ratio.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/modulated_kernel.h"
#include "structure_factors/nuc_mag_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/oriented_objects.h"

namespace korvane {

namespace {

int nphase() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }  // Nph past Max_Phases would read past Phase_Records

float slot_value(int k, int n, int slot) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        .Value[static_cast<std::size_t>(slot - 1)];
}
int slot_number(int k, int n, int slot) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        [static_cast<std::size_t>(slot - 1)];
}

void set_deriv(int number, int npar, float v) {
    if (number >= 1 && number <= npar) DERIV.data[static_cast<std::size_t>(number - 1)] = v;
}
void add_deriv(int number, int npar, float v) {
    if (number >= 1 && number <= npar) DERIV.data[static_cast<std::size_t>(number - 1)] += v;
}

float s2_of(const std::array<float, 6>& m, const odx::Vec3& h) {
    return (m[0] * h[0] * h[0] + m[1] * h[1] * h[1] + m[2] * h[2] * h[2] + m[3] * h[1] * h[2] + m[4] * h[0] * h[2] +
            m[5] * h[0] * h[1]) /
           4.0f;
}

// Weight of one observation by the pattern's scheme (variance floored at 1e-10).
float observation_weight(int n, int k, int r, float iobs, float icalc, float sigma, bool with_wpat) {
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(n - 1)];
    const Phase_Pattern_Record& pp = Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)];
    float v = sigma * sigma, q = 1.0f;
    switch (pat.Iwg) {
        case 1:
            v = static_cast<float>(
                Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].MeanVariance);
            break;
        case 2: {
            const float t = (2.0f * icalc + iobs) / 3.0f;
            v = sigma * sigma + 0.01f * t * t;
            break;
        }
        case 3: {
            const Weighting_Record none;
            const auto& c = WGHT.allocated && static_cast<std::size_t>(n - 1) < WGHT.size() ? WGHT[static_cast<std::size_t>(n - 1)].Coefficient : none.Coefficient;  // a pattern past WGHT, or none allocated, would read past it
            const float t = REFS(r - 1, 3, n - 1);
            if (c[2] < -1.0e-4f) q = 1.0f - std::exp(c[2] * t * t);
            else if (c[2] > 1.0e-4f) q = std::exp(c[2] * t * t);
            const float P = c[5] * iobs + (1.0f - c[5]) * icalc;
            v = sigma * sigma + c[3] + c[4] * t + (c[0] * P) * (c[0] * P) + c[1] * P;
            break;
        }
        default:
            break;
    }
    // Variances scaled by the chi-square of the last agreement pass; before the first
    // pass (chi-square 0) the weights would all collapse onto the variance floor: the
    // first cycle would ignore the sigmas and a one-cycle run report zero e.s.d.s.
    if (pp.RMuc > 0.9f && SX_Phase_Chi2(k, n) > 0.0f) v *= SX_Phase_Chi2(k, n);
    return q * pp.RMua * (with_wpat ? pat.W_PAT : 1.0f) / std::max(1.0e-10f, v);
}

// The two variants share the whole loop; domains selects the twin-domain scales.
void calc_sx(int n, int npar, bool domains) {
    // The kernels' caches (moments, positions of symmetry modes, oriented shapes) are
    // built again from this cycle's parameters.
    Magnetic_Setup_Done.fill(0);
    Mode_Positions_Done.fill(0);
    Object_Form_Cycle = ICYCLE;
    const int total = SX_Total_Reflections(n);
    npar = std::clamp(npar, 0, static_cast<int>(DERIV.data.size()));  // npar past DERIV would write past the derivatives
    std::vector<float> dv(static_cast<std::size_t>(npar), 0.0f);
    std::span<float> deriv(DERIV.data.data(), static_cast<std::size_t>(npar));
    int first_atom = 0;
    for (int k = 1; k <= nphase(); first_atom += Phase_Records[static_cast<std::size_t>(k - 1)].Nat, ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(n - 1)];
        if (std::abs(pp.Irf) != 4 && Run_Flags.Cry != 4) continue;
        const SX_Rows rows = SX_Phase_Rows(n, k);
        std::array<float, 6> metric{};
        for (int i = 0; i < 6; ++i) metric[static_cast<std::size_t>(i)] = slot_value(k, n, 6 + i);
        const bool half = slot_number(k, n, Slot_Lambda_Half) != 0 || slot_value(k, n, Slot_Lambda_Half) > 1.0e-4f;
        const bool flipping = SX_Flipping_Ratios(n, k);
        float lambda = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Lambda;
        // Twin-domain fractions: the last domain takes the remainder.
        const int nd = std::max(ph.N_Domains, 1);
        std::array<float, 25> fraction{};
        float sum_fraction = 0.0f;
        for (int d = 1; d < nd && d < 25; ++d) {
            fraction[static_cast<std::size_t>(d)] = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(d + 1)]);
            sum_fraction += fraction[static_cast<std::size_t>(d)];
        }
        if (nd < 25) fraction[static_cast<std::size_t>(nd)] = 1.0f - sum_fraction;
        const float phase_scale = slot_value(k, n, ScaleSlot[1]);
        auto domain_scale = [&](int y) { return phase_scale * (y >= 1 && y < 25 ? fraction[static_cast<std::size_t>(y)] : 0.0f); };
        // Scale derivatives of a row of scale (or domain) number y with intensity f.
        auto scale_derivatives = [&](int y, float f) {
            if (!domains) {
                for (int s = 1; s <= 24; ++s)
                    if (y == s && slot_number(k, n, ScaleSlot[static_cast<std::size_t>(s)]) != 0)
                        set_deriv(slot_number(k, n, ScaleSlot[static_cast<std::size_t>(s)]), npar, f);
                return;
            }
            const float fy = y >= 1 && y < 25 ? fraction[static_cast<std::size_t>(y)] : 0.0f;
            set_deriv(slot_number(k, n, ScaleSlot[1]), npar, fy * f);
            if (y == nd) {
                for (int d = 1; d < nd && d < 25; ++d)
                    add_deriv(slot_number(k, n, ScaleSlot[static_cast<std::size_t>(d + 1)]), npar, -phase_scale * f);
            } else if (y >= 1 && y < 24) {
                add_deriv(slot_number(k, n, ScaleSlot[static_cast<std::size_t>(y + 1)]), npar, phase_scale * f);
            }
        };
        std::fill(dv.begin(), dv.end(), 0.0f);
        int companions = 0;
        float icalc = 0.0f;
        for (int r = rows.last; r >= rows.first; --r) {
            const int t = r - 1, p = n - 1;
            const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, p));
            const std::array<int, 3> hkl{c.h, c.k, c.l};
            odx::Vec3 h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
            const int ivk = IHKL(t, p);
            if (ivk >= 1 && ivk <= static_cast<int>(ph.Propagation_Vectors.size()))
                for (int i = 0; i < 3; ++i) h[i] += ph.Propagation_Vectors[static_cast<std::size_t>(ivk - 1)].Value[i];
            const float s2 = s2_of(metric, h);
            std::fill(deriv.begin(), deriv.end(), 0.0f);
            const int icod = std::abs(ICOD(t, p));
            const int iww = IWW.allocated && t < IWW.n1 ? IWW(t, p) : 0;  // a row past IWW, or none allocated, would read past it
            float D = 0.0f, G = 0.0f;
            if (icod == 0 && !half) {
                FF(t, p) = 0.0f;
                CORR(t, p) = 1.0f;
            } else {
                if (icod != 0) {
                    float out = 0.0f;
                    SX_Phase_Intensity(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, hkl, h, s2, out);
                    FF(t, p) = out;
                    if (flipping) {
                        CORR(t, p) = 1.0f;
                        D = 1.0f;
                    } else {
                        D = domains ? domain_scale(icod) : slot_value(k, n, ScaleSlot[static_cast<std::size_t>(icod)]);
                        if (pp.Jtyp == -1) lambda = REFS(t, 4, p);
                        Extinction_Correction(n, r, k, h, s2, lambda);
                        for (float& d : deriv) d *= D;
                        scale_derivatives(icod, FF(t, p));
                    }
                    const float y = CORR(t, p);
                    for (int j = 0; j < npar; ++j) dv[static_cast<std::size_t>(j)] += y * deriv[static_cast<std::size_t>(j)];
                }
                if (half) {
                    const int y_num = icod != 0 ? icod : std::abs(iww);
                    if (icod == 0) {
                        FF(t, p) = 0.0f;
                        CORR(t, p) = 1.0f;
                        D = domains ? domain_scale(y_num)
                                    : slot_value(k, n, ScaleSlot[static_cast<std::size_t>(std::min(y_num, 24))]);  // a number past 24 would read past ScaleSlot
                    }
                    if (iww != 0) {
                        ++companions;
                        const int r2 = MaxREFLX - total - companions;
                        if (r2 >= 1) {
                            const odx::Vec3 h2{2.0f * h[0], 2.0f * h[1], 2.0f * h[2]};
                            const std::array<int, 3> hkl2{2 * c.h, 2 * c.k, 2 * c.l};
                            const float s22 = s2_of(metric, h2);
                            std::fill(deriv.begin(), deriv.end(), 0.0f);
                            float out = 0.0f;
                            SX_Phase_Intensity(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, hkl2, h2, s22, out);
                            FF(r2 - 1, p) = out;
                            Extinction_Correction(n, r2, k, h2, s22, lambda / 2.0f);
                            for (float& d : deriv) d *= D;
                            scale_derivatives(y_num, out);
                            const float x = slot_value(k, n, Slot_Lambda_Half);
                            const float y2 = CORR(r2 - 1, p);
                            for (int j = 0; j < npar; ++j)
                                dv[static_cast<std::size_t>(j)] += y2 * x * deriv[static_cast<std::size_t>(j)];
                            const int qn = slot_number(k, n, Slot_Lambda_Half);
                            if (qn >= 1 && qn <= npar) dv[static_cast<std::size_t>(qn - 1)] += out * D * y2;
                            G = x * out * y2;
                        }
                    }
                }
            }
            icalc += D * (G + FF(t, p) * CORR(t, p));
            const float iobs = FOBS(t, p), sigma = SIGM(t, p);
            if (iobs >= pp.RMub * sigma) {
                const float w = observation_weight(n, k, r, iobs, icalc, sigma, !domains);
                if (npar > 0) Accumulate_Normal_Point(dv, iobs - icalc, w, RJAC.data.data(), RJAC.n1, VX.data.data());
                std::fill(dv.begin(), dv.end(), 0.0f);
                icalc = 0.0f;
            } else if (iobs >= 0.0f) {
                std::fill(dv.begin(), dv.end(), 0.0f);
                icalc = 0.0f;
            }
            // A negative observation below the threshold passes its values to the next row.
        }
    }
    if (Ext_Warning_Flag) Write_Message(Ext_Warning_Buffer);
}

}  // namespace

SX_Rows SX_Phase_Rows(int pattern, int phase) {
    int sum = 0;
    for (int k = 1; k <= phase; ++k) sum += NREFL[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(pattern - 1)];
    SX_Rows r;
    r.first = std::max(0, MaxREFLX - sum) + 1;
    r.last = r.first + NREFL[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)] - 1;
    return r;
}

int SX_Total_Reflections(int pattern) {
    int sum = 0;
    for (int k = 1; k <= nphase(); ++k) sum += NREFL[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(pattern - 1)];
    return sum;
}

bool SX_Flipping_Ratios(int pattern, int phase) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    if (std::abs(ph.Jbt) != 10) return false;
    if (Run_Flags.Cry == 4) return ph.Pattern[static_cast<std::size_t>(pattern - 1)].itypd == 2;
    return Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)].Itype == 2;
}

namespace {

// The magnetic part of the row, kept in the tail of the pattern's BK column.
void store_magnetic_part(int pattern, int row, float m) {
    if (!BK.allocated) return;  // BK never allocated would be written through no storage
    const int i = MaxPOINT - MaxREFLX + row - 1;
    if (i >= 0 && i < BK.n1 && pattern - 1 < BK.n2) BK(i, pattern - 1) = m;
}

const Magnetic_Domain_Set* domain_set_of(const Phase_Record& ph) {
    const int d = ph.MagDomSet();
    return d >= 1 && d <= Max_Domain_Sets ? &Magnetic_Domain_Sets[static_cast<std::size_t>(d - 1)] : nullptr;
}

void add_population_derivative(float number, float v) {
    const int n = static_cast<int>(number);
    if (n >= 1 && n <= static_cast<int>(DERIV.data.size())) DERIV.data[static_cast<std::size_t>(n - 1)] += v;
}

// One call of a kernel whose derivatives enter DERIV with a weight: the intensity of a
// domain counts by its population, and so do its derivatives.
template <class Kernel>
void weighted(const Kernel& kernel, float weight) {
    thread_local std::vector<float> before;
    before.assign(DERIV.data.begin(), DERIV.data.end());
    kernel();
    for (std::size_t j = 0; j < before.size(); ++j)
        DERIV.data[j] = before[j] + weight * (DERIV.data[j] - before[j]);
}

// In the first cycle, with the output code Hkl 10, a reflection of a phase with magnetic
// domains leaves its vector, M and the domain intensities (then those of the chirality
// partners) on the magnetic-domain file.
void list_domain_contributions(int pattern, const odx::Vec3& h, float M, std::span<const float> I,
                               std::span<const float> J) {
    if (ICYCLE != 1 || Pattern_Records[static_cast<std::size_t>(pattern - 1)].Hkl != 10) return;
    std::vector<float> v{h[0], h[1], h[2], M};
    v.insert(v.end(), I.begin(), I.end());
    v.insert(v.end(), J.begin(), J.end());
    rt::write(Magnetic_Domain_Unit, "(3f7.2,48f10.4)", v);
}

// Nuclear and magnetic kernels of a magnetic space group (type -6 or symmetry code 2):
// one call without domains; with a domain set the magnetic parts of the domains
// weighted by their populations and the nuclear part of the last domain, each with its
// own derivatives. Population derivatives (the last domain dependent) only when asked.
template <class Kernel>
void nuclear_magnetic(const Kernel& kernel, const Phase_Record& ph, int pattern, const odx::Vec3& h, float& nuclear,
                      float& magnetic, bool population_derivatives) {
    const Magnetic_Domain_Set* set = domain_set_of(ph);
    if (set == nullptr || set->Domain_Count < 1) {
        kernel(Magnetic_Domain{}, nuclear, magnetic);
        return;
    }
    const int nd = std::min(set->Domain_Count, Max_Domains);  // a domain count past Max_Domains would read past the domain tables
    std::array<float, Max_Domains> I{};
    magnetic = 0.0f;
    for (int d = 0; d < nd; ++d) {
        const auto u = static_cast<std::size_t>(d);
        const float population = set->Population[u][0];
        Magnetic_Domain dom;
        dom.T = &set->Rotation[u];
        dom.Shift = set->MAGDOMT ? &set->Translation[u] : nullptr;
        dom.Mode = set->Twin ? 'T' : 'N';
        float m = 0.0f;
        if (d + 1 < nd) {
            dom.Magnetic_Only = true;
            weighted([&] { float n = 0.0f; kernel(dom, n, m); }, population);
        } else {
            // The whole last domain, then its magnetic derivatives brought to its population.
            weighted([&] { kernel(dom, nuclear, m); }, 1.0f);
            dom.Magnetic_Only = true;
            weighted([&] { float n = 0.0f, m2 = 0.0f; kernel(dom, n, m2); }, population - 1.0f);
        }
        I[u] = m;
        magnetic += population * m;
    }
    list_domain_contributions(pattern, h, magnetic, std::span<const float>(I.data(), static_cast<std::size_t>(nd)), {});
    if (population_derivatives)
        for (int d = 0; d + 1 < nd; ++d)
            add_population_derivative(set->Parameter_Number[static_cast<std::size_t>(d)][0],
                                      I[static_cast<std::size_t>(d)] - I[static_cast<std::size_t>(nd - 1)]);
}


template <class Kernel>
float weighted_call(const Kernel& kernel, const Magnetic_Domain& dom, bool chiral, float weight, bool derivatives = true) {
    float v = 0.0f;
    if (derivatives) weighted([&] { kernel(dom, chiral, v); }, weight);
    else kernel(dom, chiral, v);
    return v;
}

// Magnetic intensity of a phase summed over its magnetic domains (with their chirality
// partners), or mixed with its chirality partner by Chir_frac when it has no domains;
// the derivatives by the populations (the last domain dependent) and by Chir_frac.
// kernel(domain, chiral, value); translations are passed only when shifts applies.
// The moments of the cell itself, mixed with their chirality partner by Chir_frac.
template <class Kernel>
float chirality_mix(const Kernel& kernel, const Phase_Record& ph, int pattern, int phase, bool derivatives = true) {
    if (!ph.Chirality_Mix()) return weighted_call(kernel, Magnetic_Domain{}, false, 1.0f, derivatives);
    const float v = slot_value(phase, pattern, Slot_Chir_Frac);
    const float S = weighted_call(kernel, Magnetic_Domain{}, false, 1.0f - v, derivatives);
    const float U = weighted_call(kernel, Magnetic_Domain{}, true, v, derivatives);
    if (derivatives) add_population_derivative(static_cast<float>(slot_number(phase, pattern, Slot_Chir_Frac)), U - S);
    return (1.0f - v) * S + v * U;
}

template <class Kernel>
float magnetic_domain_sum(const Kernel& kernel, const Phase_Record& ph, int pattern, int phase, const odx::Vec3& h,
                          bool shifts, bool derivatives = true, SX_Domain_Terms* terms = nullptr) {
    const Magnetic_Domain_Set* set = domain_set_of(ph);
    if (set == nullptr || set->Domain_Count < 1) return chirality_mix(kernel, ph, pattern, phase, derivatives);
    const int nd = std::min(set->Domain_Count, Max_Domains);  // a domain count past Max_Domains would read past the domain tables
    const bool chiral = set->Two_Populations;
    std::array<float, Max_Domains> I{}, J{};
    float M = 0.0f;
    for (int d = 0; d < nd; ++d) {
        const auto u = static_cast<std::size_t>(d);
        Magnetic_Domain dom;
        dom.T = &set->Rotation[u];
        dom.Shift = shifts && set->MAGDOMT ? &set->Translation[u] : nullptr;
        dom.Mode = set->Twin ? 'T' : 'N';
        I[u] = weighted_call(kernel, dom, false, set->Population[u][0], derivatives);
        M += set->Population[u][0] * I[u];
        if (chiral) {
            J[u] = weighted_call(kernel, dom, true, set->Population[u][1], derivatives);
            M += set->Population[u][1] * J[u];
        }
    }
    const auto n = static_cast<std::size_t>(nd);
    if (terms != nullptr) {
        terms->domains = true;
        terms->I.assign(I.begin(), I.begin() + static_cast<std::ptrdiff_t>(n));
        terms->J.assign(J.begin(), J.begin() + static_cast<std::ptrdiff_t>(chiral ? n : 0));
    } else {
        list_domain_contributions(pattern, h, M, std::span<const float>(I.data(), n),
                                  std::span<const float>(J.data(), chiral ? n : 0));
    }
    const auto last = static_cast<std::size_t>(nd - 1);
    if (!derivatives) return M;
    if (!chiral) {
        for (int d = 0; d + 1 < nd; ++d)
            add_population_derivative(set->Parameter_Number[static_cast<std::size_t>(d)][0],
                                      I[static_cast<std::size_t>(d)] - I[last]);
    } else {
        for (int d = 0; d < nd; ++d) {
            const auto u = static_cast<std::size_t>(d);
            add_population_derivative(set->Parameter_Number[u][0], I[u] - J[last]);
            add_population_derivative(set->Parameter_Number[u][1], J[u] - J[last]);
        }
    }
    return M;
}

}  // namespace

int NMagAt(int phase) {
    int first_atom = 0;
    for (int k = 1; k < phase; ++k) first_atom += Phase_Records[static_cast<std::size_t>(k - 1)].Nat;
    const int nat = Phase_Records[static_cast<std::size_t>(phase - 1)].Nat;
    int n = 0;
    for (int j = 0; j < nat && first_atom + j < NATS; ++j) {
        const int t = Atom_Records[static_cast<std::size_t>(first_atom + j)].N_t;
        n += t == 1 || t == 3;
    }
    return n;
}

void SX_Phase_Intensity(int pattern, int row, int phase, int nsym, int nat, int first_atom, int cen,
                        const std::array<int, 3>& hkl, const odx::Vec3& h, float s2, float& out) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    if (std::abs(ph.Jbt) == 10 && SX_Flipping_Ratios(pattern, phase)) {
        Flipping_Ratio_SF(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, out);
        return;
    }
    if (std::abs(ph.Jbt) == 10 && ph.Isy == 2) {
        float nu = 0.0f, m = 0.0f;
        nuclear_magnetic(
            [&](const Magnetic_Domain& d, float& n1, float& m1) {
                Nuc_Mag_SF_Isy2_Deriv(pattern, row, phase, nat, first_atom, cen, h, s2, n1, m1, d);
            },
            ph, pattern, h, nu, m, false);
        out = nu + m;
        store_magnetic_part(pattern, row, m);
        return;
    }
    // Moments given by their components (or in spherical form), as helices (Hel 2) or as
    // combinations of basis functions (Isy -2); only the first takes domain translations.
    const auto direct_moments = [&](const Magnetic_Domain& d, bool chiral, float& v) {
        Magnetic_SF_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, v, chiral, -1, d);
    };
    const auto helical_moments = [&](const Magnetic_Domain& d, bool chiral, float& v) {
        Magnetic_SF_Hel_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, v, chiral, -1, d);
    };
    const auto basis_moments = [&](const Magnetic_Domain& d, bool chiral, float& v) {
        Magnetic_SF_Basis_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, v, chiral, -1, d);
    };
    // The magnetic intensity of a satellite (or of every reflection of a purely magnetic
    // phase) by the kernel of the phase's moment description, over its domains.
    const auto satellite = [&](bool helices_allowed) {
        if (helices_allowed && ph.Hel == 2) return magnetic_domain_sum(helical_moments, ph, pattern, phase, h, false);
        if (ph.Isy == -2) return magnetic_domain_sum(basis_moments, ph, pattern, phase, h, false);
        return magnetic_domain_sum(direct_moments, ph, pattern, phase, h, true);
    };
    const int t = row - 1, p = pattern - 1;
    const bool in_rows = t >= 0 && t < IHKL.n1;
    const int ivk = IHKL.allocated && in_rows ? IHKL(t, p) : 0;  // a row past IHKL, or none allocated, would read past it
    switch (ph.Jbt) {
        case 0:
            Nuclear_SF_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, out);
            break;
        case 6:
            Nuclear_SF_Jbt6_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, out);
            break;
        case -6: {
            // The kernel keeps the nuclear and magnetic intensities apart; the reflection's
            // intensity is their sum, as for symmetry code 2, and its magnetic part is kept
            // for the listings: the nuclear output alone would give every magnetic satellite
            // zero intensity.
            float nu = 0.0f, m = 0.0f;
            nuclear_magnetic(
                [&](const Magnetic_Domain& d, float& n1, float& m1) {
                    Nuc_Mag_SF_Deriv(pattern, row, phase, nat, first_atom, cen, h, s2, n1, m1, d);
                },
                ph, pattern, h, nu, m, true);
            out = nu + m;
            store_magnetic_part(pattern, row, m);
            break;
        }
        case 15:
        case -15: {
            // Commensurate modulation: the displacement waves give the nuclear part of the
            // main reflections and of the satellites of their vectors, the moments the
            // magnetic part of the satellites of theirs, from the moments of the cell
            // (magnetic domains are not applied to these phases).
            float nu = 0.0f, m = 0.0f;
            if (ivk == 0 || NucK(phase, ivk) == 1)
                Nuclear_SF_Jbt15_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, nu);
            if (ivk != 0 && MagK(phase, ivk) == 1 && NMagAt(phase) > 0) {
                m = chirality_mix(direct_moments, ph, pattern, phase);
                store_magnetic_part(pattern, row, m);
            }
            out = nu + m;
            break;
        }
        case 1:
        case -1:
            out = satellite(true);
            store_magnetic_part(pattern, row, out);
            break;
        case 5:
        case -5:
            // No vector number: the kernel takes the row's own, so that a satellite gets the
            // rotating component of the cone; a number 0 would compute it as a fundamental
            // (the ferromagnetic component, non-zero even for a cone of angle 0).
            Magnetic_SF_Conical_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, hkl, h, s2, out);
            store_magnetic_part(pattern, row, out);
            break;
        case 10:
        case -10: {
            if (ivk != 0) {
                out = satellite(true);
                store_magnetic_part(pattern, row, out);
                break;
            }
            const int icod = ICOD.allocated && t >= 0 && t < ICOD.n1 ? ICOD(t, p) : 0;  // a row past ICOD, or none allocated, would read past it
            const int iww = IWW.allocated && t >= 0 && t < IWW.n1 ? IWW(t, p) : 0;  // a row past IWW, or none allocated, would read past it
            float nu = 0.0f, m = 0.0f;
            if (icod >= 1 || iww >= 1) Nuclear_SF_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, nu);
            if ((NMagAt(phase) >= 1 && ph.Nvk == 0) || ph.MagGroup() == 1) {
                // The fundamentals have no helical part.
                m = satellite(false);
                store_magnetic_part(pattern, row, m);
            }
            out = nu + m;
            break;
        }
        case 4:
            if (Rigid_Body_SX_Kernel != nullptr) Rigid_Body_SX_Kernel(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, out);
            break;
        default:
            break;
    }
}

float SX_Magnetic_Domain_Sum(const SX_Magnetic_Kernel& kernel, int pattern, int phase, const odx::Vec3& h,
                             bool shifts, bool derivatives, SX_Domain_Terms* terms) {
    return magnetic_domain_sum(kernel, Phase_Records[static_cast<std::size_t>(phase - 1)], pattern, phase, h, shifts,
                               derivatives, terms);
}

void Calc_SX_Intensities(int pattern, int npar) { calc_sx(pattern, npar, false); }
void Calc_SX_Intensities_Domains(int pattern, int npar) { calc_sx(pattern, npar, true); }

}  // namespace korvane
