#include "single_crystal/laue_intensities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "cycles/cycle_state.h"
#include "cycles/normal_equations.h"
#include "data/reflection_lists.h"
#include "single_crystal/extinction_correction.h"
#include "single_crystal/laue_agreement.h"
#include "single_crystal/laue_corrections.h"
#include "single_crystal/laue_intensities_file.h"
#include "single_crystal/laue_reflection_lists.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/sx_intensities.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_warnings.h"
#include "report/setup_phase_notes.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "structure_factors/basis_kernel.h"
#include "structure_factors/conical_kernel.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/oriented_objects.h"

namespace korvane {

namespace {

int nphase() {
    return std::clamp(Run_Flags.Nph, 0, Max_Phases);  // Nph past Max_Phases would read past Phase_Records
}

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

bool observed_phase(int k, int n) {
    return std::abs(
               Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)].Irf) ==
               4 ||
           Run_Flags.Cry == 4;
}

odx::Vec3 with_vector(const Phase_Record& ph, const std::array<int, 3>& hkl, int ivk) {
    odx::Vec3 h{static_cast<float>(hkl[0]), static_cast<float>(hkl[1]), static_cast<float>(hkl[2])};
    if (ivk >= 1 && ivk <= static_cast<int>(ph.Propagation_Vectors.size()))
        for (int i = 0; i < 3; ++i)
            h[static_cast<std::size_t>(i)] +=
                ph.Propagation_Vectors[static_cast<std::size_t>(ivk - 1)].Value[static_cast<std::size_t>(i)];
    return h;
}

float s2_of(int k, int n, const odx::Vec3& h) {
    float m[6];
    for (int i = 0; i < 6; ++i) m[i] = slot_value(k, n, 6 + i);
    return (m[0] * h[0] * h[0] + m[1] * h[1] * h[1] + m[2] * h[2] * h[2] + m[3] * h[1] * h[2] +
            m[4] * h[0] * h[2] + m[5] * h[0] * h[1]) /
           4.0f;
}

// Variance weight of a closing observation by the pattern's scheme; gcal is the group
// sum including the closing row.
float group_weight(int n, int k, int t, float gobs, float gcal, float sigma, bool with_wpat) {
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(n - 1)];
    const Phase_Pattern_Record& pp =
        Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)];
    float v = sigma * sigma, q = 1.0f;
    switch (pat.Iwg) {
        case 1:
            v = static_cast<float>(
                Laue_Sums[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].MeanVar);
            break;
        case 2: {
            const float g = (2.0f * gcal + gobs) / 3.0f;
            v = sigma * sigma + 0.01f * g * g;
            break;
        }
        case 3: {
            const Weighting_Record none;
            const auto& c = WGHT.allocated && static_cast<std::size_t>(n - 1) < WGHT.size()
                                ? WGHT[static_cast<std::size_t>(n - 1)].Coefficient
                                : none.Coefficient;
            const float s = REFS(t, 3, n - 1);
            if (c[2] > 1.0e-4f)
                q = std::exp(c[2] * s * s);
            else if (c[2] < -1.0e-4f)
                q = 1.0f - std::exp(c[2] * s * s);
            const float P = c[5] * gobs + (1.0f - c[5]) * gcal;
            v = sigma * sigma + c[3] + c[4] * s + (c[0] * P) * (c[0] * P) + c[1] * P;
            break;
        }
        default:
            break;
    }
    // Before the first agreement pass the chi-square is 0 and would collapse every
    // variance onto the floor.
    if (pp.RMuc > 0.9f && SX_Phase_Chi2(k, n) > 0.0f) v *= SX_Phase_Chi2(k, n);
    return q * pp.RMua * (with_wpat ? pat.W_PAT : 1.0f) / std::max(v, 1.0e-10f);
}

// Running group of one spot: its calculated sum and absolute derivatives.
struct Spot_Group {
    std::vector<float> d;
    float g = 0.0f;
    void clear() {
        std::fill(d.begin(), d.end(), 0.0f);
        g = 0.0f;
    }
};

// Group step of a row that was not skipped: closes, drops or carries the group.
void group_step(int n, int k, int t, Spot_Group& grp, int npar, bool with_wpat) {
    const int p = n - 1;
    const Phase_Pattern_Record& pp =
        Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(p)];
    const float gobs = FOBS(t, p), sigma = SIGM(t, p);
    if (gobs >= pp.RMub * sigma) {
        const float w = group_weight(n, k, t, gobs, grp.g, sigma, with_wpat);
        if (npar > 0)
            Accumulate_Normal_Point(grp.d, gobs - grp.g, w, RJAC.data.data(), RJAC.n1, VX.data.data());
        grp.clear();
    } else if (gobs >= 0.0f) {
        grp.clear();
    }
    // A negative observation is a harmonic partner: its values go on to the next row.
}

int bk_row(int row) {
    return MaxPOINT - MaxREFLX + row;
}  // 1-based point of the magnetic part

float magnetic_part(int row, int p) {
    const int b = bk_row(row);
    return BK.allocated && b >= 1 && b <= BK.n1 && p < BK.columns() ? BK(b - 1, p) : 0.0f;  // a row or pattern past BK would read past it
}
void set_magnetic_part(int row, int p, float v) {
    const int b = bk_row(row);
    if (BK.allocated && b >= 1 && b <= BK.n1 && p < BK.columns()) BK(b - 1, p) = v;  // a row or pattern past BK would write past it
}

// Room for entry c of the observation factors (a later pattern may have more rows than
// the first one set up).
void ensure_factor_room(int c) {
    Laue_Observation_Factors_Record& f = Laue_Observation_Factors;
    if (c <= static_cast<int>(f.Laue_Lambda.size())) return;
    const std::size_t m = static_cast<std::size_t>(c);
    f.Laue_Lambda.resize(m, 0.0f);
    f.Laue_Flux.resize(m, 1.0f);
    f.Laue_Abs.resize(m, 1.0f);
    f.Laue_Eff.resize(m, 1.0f);
    f.Laue_Ext.resize(m, 1.0f);
    f.Laue_HKL.resize(m, odx::Vec3i{});
    f.Allocated = true;
}

// The kernels' caches (moments, positions of symmetry modes, oriented shapes) are built
// again from this cycle's parameters.
void rebuild_kernel_caches() {
    Magnetic_Setup_Done.fill(0);
    Mode_Positions_Done.fill(0);
    Object_Form_Cycle = ICYCLE;
}

int first_atom_of(int k) {
    int first = 0;
    for (int w = 1; w < k; ++w) first += Phase_Records[static_cast<std::size_t>(w - 1)].Nat;
    return first;
}

// The hub's body: the kernels keep the structure factor and the magnetic part at row;
// the magnetic-domain file names the reflection by listed.
void laue_sf_hub(int pattern, int row, int listed, int phase, int nsym, int nat, int first_atom, int cen,
                 const std::array<int, 3>& hkl, const odx::Vec3& h, float s2, int ivk, float& out) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int p = pattern - 1;
    float nuclear = 0.0f, magnetic = 0.0f;
    bool has_magnetic = false;
    // The magnetic intensity by the kernel of the phase's moment description (helices only
    // for satellites and purely magnetic phases), over its magnetic domains.
    SX_Domain_Terms terms;
    const auto magnetic_sum = [&](bool helices_allowed) {
        const bool helices = helices_allowed && ph.Hel == 2;
        const bool basis = !helices && ph.Isy == -2;
        const SX_Magnetic_Kernel kernel = [&](const Magnetic_Domain& d, bool chiral, float& v) {
            if (helices)
                Magnetic_SF_Hel_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, v, chiral, ivk, d);
            else if (basis)
                Magnetic_SF_Basis_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, v, chiral, ivk, d);
            else
                Magnetic_SF_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, v, chiral, ivk, d);
        };
        // Domain translations reach only the kernel of moments given by components.
        return SX_Magnetic_Domain_Sum(kernel, pattern, phase, h, !helices && !basis, true, &terms);
    };
    switch (ph.Jbt) {
        case 0:
            Nuclear_SF_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, nuclear);
            break;
        case 4:
            if (Rigid_Body_SX_Kernel != nullptr)
                Rigid_Body_SX_Kernel(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, nuclear);
            break;
        case 1:
        case -1:
            magnetic = magnetic_sum(true);
            has_magnetic = true;
            break;
        case 5:
        case -5:
            // The cone kernel takes this reflection's vector number; without it, it would read IHKL of row.
            Magnetic_SF_Conical_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, hkl, h, s2, magnetic, ivk);
            has_magnetic = true;
            break;
        case 6:
        case -6:
            Nuclear_SF_Jbt6_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, nuclear);
            break;
        case 10:
        case -10:
            if (ivk == 0) {
                Nuclear_SF_Deriv(pattern, row, phase, nsym, nat, first_atom, cen, h, s2, nuclear);
                if (ph.MagGroup() == 1 || (NMagAt(phase) > 0 && ph.Nvk == 0)) {
                    magnetic = magnetic_sum(false);
                    has_magnetic = true;
                }
            } else {
                magnetic = magnetic_sum(true);
                has_magnetic = true;
            }
            break;
        default:
            break;  // phase types without a kernel of their own: F^2 = 0
    }
    set_magnetic_part(row, p, has_magnetic ? magnetic : 0.0f);
    out = nuclear + magnetic;
    // First cycle, output code Hkl 10: the reflection, its F^2 and the domain intensities.
    if (terms.domains && ICYCLE == 1 && Pattern_Records[static_cast<std::size_t>(p)].Hkl == 10 &&
        rt::is_open(Magnetic_Domain_Unit)) {
        std::vector<float> v{out};
        v.insert(v.end(), terms.I.begin(), terms.I.end());
        v.insert(v.end(), terms.J.begin(), terms.J.end());
        rt::write_list(Magnetic_Domain_Unit, listed, v);
    }
}

}  // namespace

void Laue_SF_Hub(int pattern, int row, int phase, std::optional<int>, std::optional<int>, std::optional<int>,
                 int nsym, int nat, int first_atom, int cen, const std::array<int, 3>& hkl, const odx::Vec3& h,
                 float s2, int ivk, float& out) {
    laue_sf_hub(pattern, row, row, phase, nsym, nat, first_atom, cen, hkl, h, s2, ivk, out);
}

void Laue_SF_Hub(int pattern, int row, int phase, int nsym, int nat, int first_atom, int cen,
                 const std::array<int, 3>& hkl, const odx::Vec3& h, float s2, int ivk, float& out) {
    Laue_SF_Hub(pattern, row, phase, pattern, row, phase, nsym, nat, first_atom, cen, hkl, h, s2, ivk, out);
}

void Calc_Laue_Intensities(int pattern, int npar) {
    rebuild_kernel_caches();
    const int n = pattern, p = n - 1;
    npar = std::clamp(npar, 0, static_cast<int>(DERIV.data.size()));  // npar past DERIV would write past the derivatives
    std::span<float> deriv(DERIV.data.data(), static_cast<std::size_t>(npar));
    for (int t = 0; t < FF.n1; ++t) FF(t, p) = 0.0f;
    Laue_Generated_Reflections_Record& g = Laue_Generated_Reflections;
    Laue_Observation_Factors_Record& lf = Laue_Observation_Factors;
    int c = 0, column = -1;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        const int ni = g.NLaueRef[static_cast<std::size_t>(k - 1)];
        if (!observed_phase(k, n) || ni <= 0) continue;
        ++column;
        if (column >= static_cast<int>(g.Laue_Ref_hkl.size())) break;
        const std::size_t col = static_cast<std::size_t>(column);
        if (g.Laue_Ref_F2[col].size() < static_cast<std::size_t>(ni))
            g.Laue_Ref_F2[col].resize(static_cast<std::size_t>(ni), 0.0f);
        const SX_Rows rows = SX_Phase_Rows(n, k);
        const int first_atom = first_atom_of(k);
        Laue_Ref_Deriv.assign(static_cast<std::size_t>(ni) * static_cast<std::size_t>(npar), 0.0f);

        // The first row (in file order) of each generated reflection keeps its
        // structure factor and magnetic part; the others take copies. Kept at the
        // generated reflection's own number they would sit on rows that no observation
        // holds, and the listing, which reads the magnetic part, A, B and the phase of
        // every row, would print stale values.
        std::vector<int> carrier(static_cast<std::size_t>(ni) + 1, 0);
        for (int r = rows.last; r >= rows.first && r >= 1; --r) {
            const int kr = KR.allocated && r - 1 < KR.n1 ? KR(r - 1, p) : 0;  // a row past KR, or none allocated, would read past it
            if (kr >= 1 && kr <= ni && carrier[static_cast<std::size_t>(kr)] == 0)
                carrier[static_cast<std::size_t>(kr)] = r;
        }
        auto entry_vector = [&](int e) {
            const odx::Vec3i& hi = g.Laue_Ref_hkl[col][static_cast<std::size_t>(e - 1)];
            const std::array<int, 3> hkl{hi[0], hi[1], hi[2]};
            return std::pair{hkl,
                             with_vector(ph, hkl, g.Laue_Ref_kvec[col][static_cast<std::size_t>(e - 1)])};
        };

        // Pass 1: F^2 and its derivatives once per observed generated reflection.
        for (int e = 1; e <= ni; ++e) {
            const int r1 = carrier[static_cast<std::size_t>(e)];
            if (!g.Laue_Ref_used[col][static_cast<std::size_t>(e - 1)] || r1 == 0) continue;
            const auto [hkl, h] = entry_vector(e);
            const float stl = g.Laue_Ref_stl[col][static_cast<std::size_t>(e - 1)];
            std::fill(deriv.begin(), deriv.end(), 0.0f);
            float f2 = 0.0f;
            // Kept on the carrier row (not at row e: no observation reads that one),
            // listed under the generated reflection's number.
            laue_sf_hub(n, r1, e, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, hkl, h, stl * stl,
                        g.Laue_Ref_kvec[col][static_cast<std::size_t>(e - 1)], f2);
            g.Laue_Ref_F2[col][static_cast<std::size_t>(e - 1)] = f2;
            std::copy(deriv.begin(), deriv.end(),
                      Laue_Ref_Deriv.begin() + static_cast<std::ptrdiff_t>((e - 1) * npar));
        }

        // Pass 2: the observations in file order, grouped by spot.
        Spot_Group grp;
        grp.d.assign(static_cast<std::size_t>(npar), 0.0f);
        for (int r = rows.last; r >= rows.first && r >= 1; --r) {
            const int t = r - 1;
            const int e = KR.allocated && t < KR.n1 ? KR(t, p) : 0;  // a row past KR, or none allocated, would read past it
            if (e <= 0 || e > ni) continue;
            if (ICOD(t, p) == 0) {
                FF(t, p) = 0.0f;
                CORR(t, p) = 1.0f;
                group_step(n, k, t, grp, npar, true);
                continue;
            }
            ++c;
            ensure_factor_room(c);
            lf.Laue_Lambda[static_cast<std::size_t>(c - 1)] = REFS(t, 4, p);
            const int m = std::clamp(std::abs(ICOD(t, p)), 1, 24);  // a code outside 1..24 would read past the scale slots
            const float s = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(m)]);
            const auto [hkl, h] = entry_vector(e);
            const float f2 = g.Laue_Ref_F2[col][static_cast<std::size_t>(e - 1)];
            const float* stored = Laue_Ref_Deriv.data() + static_cast<std::ptrdiff_t>((e - 1) * npar);
            for (int j = 0; j < npar; ++j)
                deriv[static_cast<std::size_t>(j)] = f2 < 1.0e-10f ? 0.0f : stored[j] / f2;
            // Every row carries its reflection's structure factor and magnetic part:
            // the listing reads them row by row.
            const int r1 = carrier[static_cast<std::size_t>(e)];
            if (r1 != r && r1 >= 1) {
                ASFA(t, p) = ASFA(r1 - 1, p);
                BSFA(t, p) = BSFA(r1 - 1, p);
                if (FHASEN.allocated) FHASEN(t, p) = FHASEN(r1 - 1, p);  // FHASEN never allocated would be written through no storage
                set_magnetic_part(r, p, magnetic_part(r1, p));
            }
            Laue_Correction_Factors(n, r, k, h, g.Laue_Ref_stl[col][static_cast<std::size_t>(e - 1)],
                                    REFS(t, 4, p), f2, c);
            const float ical = CORR(t, p) * s * f2;
            const int code = slot_number(k, n, ScaleSlot[static_cast<std::size_t>(m)]);
            if (code != 0) set_deriv(code, npar, s < 1.0e-15f ? 0.0f : 1.0f / s);
            for (int j = 0; j < npar; ++j)
                grp.d[static_cast<std::size_t>(j)] += deriv[static_cast<std::size_t>(j)] * ical;
            FF(t, p) = f2;
            grp.g += ical;
            group_step(n, k, t, grp, npar, true);
        }
    }
    lf.N_Laue_Obs = c;
    if (Ext_Warning_Flag) Write_Message(Ext_Warning_Buffer);
}

void Calc_Laue_Intensities_Domains(int pattern, int npar) {
    rebuild_kernel_caches();
    const int n = pattern, p = n - 1;
    npar = std::clamp(npar, 0, static_cast<int>(DERIV.data.size()));  // npar past DERIV would write past the derivatives
    std::span<float> deriv(DERIV.data.data(), static_cast<std::size_t>(npar));
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        if (!observed_phase(k, n)) continue;
        const SX_Rows rows = SX_Phase_Rows(n, k);
        const int first_atom = first_atom_of(k);
        // Domain fractions: the last domain takes the remainder.
        const int nd = std::clamp(std::max(ph.N_Domains, 1), 1, 24);
        std::array<float, 25>& f = DomFrac;
        f.fill(0.0f);
        float sum = 0.0f;
        for (int d = 1; d < nd; ++d) {
            f[static_cast<std::size_t>(d)] = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(d + 1)]);
            sum += f[static_cast<std::size_t>(d)];
        }
        f[static_cast<std::size_t>(nd)] = 1.0f - sum;
        const float S = slot_value(k, n, ScaleSlot[1]);
        Spot_Group grp;
        grp.d.assign(static_cast<std::size_t>(npar), 0.0f);
        for (int r = rows.last; r >= rows.first && r >= 1; --r) {
            const int t = r - 1;
            const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(t, p));
            const std::array<int, 3> hkl{u.h, u.k, u.l};
            const odx::Vec3 h = with_vector(ph, hkl, IHKL(t, p));
            const float s2 = s2_of(k, n, h);
            // Every Laue observation has its own wavelength. No wavelength is read for
            // the phase of a Laue pattern (it stays 0), and with lambda 0 every
            // extinction model divides 0 by sin 2theta = 0: CORR would be NaN.
            const float lambda = REFS(t, 4, p);
            std::fill(deriv.begin(), deriv.end(), 0.0f);
            if (ICOD(t, p) == 0) {
                FF(t, p) = 0.0f;
                CORR(t, p) = 1.0f;
                group_step(n, k, t, grp, npar, false);
                continue;
            }
            float f2 = 0.0f;
            Laue_SF_Hub(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, hkl, h, s2, IHKL(t, p), f2);
            FF(t, p) = f2;
            const int dom = std::clamp(std::abs(ICOD(t, p)), 1, nd);  // a code outside 1..nd would read past the domain table
            const float o = S * f[static_cast<std::size_t>(dom)];
            Extinction_Correction(n, r, k, h, s2, lambda);
            for (float& d : deriv) d *= o;
            set_deriv(slot_number(k, n, ScaleSlot[1]), npar, f[static_cast<std::size_t>(dom)] * f2);
            if (dom == nd) {
                for (int d = 1; d < nd; ++d)
                    add_deriv(slot_number(k, n, ScaleSlot[static_cast<std::size_t>(d + 1)]), npar, -S * f2);
            } else {
                add_deriv(slot_number(k, n, ScaleSlot[static_cast<std::size_t>(dom + 1)]), npar, S * f2);
            }
            for (int j = 0; j < npar; ++j)
                grp.d[static_cast<std::size_t>(j)] += deriv[static_cast<std::size_t>(j)] * CORR(t, p);
            grp.g += o * f2 * CORR(t, p);
            group_step(n, k, t, grp, npar, false);
        }
    }
    if (Ext_Warning_Flag) Write_Message(Ext_Warning_Buffer);
}

void Laue_Scale_Estimate(int pattern, std::array<float, NPHT>& ratios) {
    const int n = pattern, p = n - 1;
    ratios.fill(0.0f);
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
        if (!observed_phase(k, n)) continue;
        const SX_Rows rows = SX_Phase_Rows(n, k);
        const int first_atom = first_atom_of(k);
        double sum_obs = 0.0, sum_cal = 0.0, group = 0.0;
        for (int r = rows.last; r >= rows.first && r >= 1; --r) {
            const int t = r - 1;
            const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(t, p));
            const std::array<int, 3> hkl{u.h, u.k, u.l};
            const odx::Vec3 h = with_vector(ph, hkl, IHKL(t, p));
            const float s2 = s2_of(k, n, h);
            if (ICOD(t, p) == 0) {
                FF(t, p) = 0.0f;
                CORR(t, p) = 1.0f;
            } else {
                float f2 = 0.0f;
                Laue_SF_Hub(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, hkl, h, s2, IHKL(t, p), f2);
                FF(t, p) = f2;
                Extinction_Correction(n, r, k, h, s2, REFS(t, 4, p));
                const int m = std::clamp(std::abs(ICOD(t, p)), 1, 24);  // a code outside 1..24 would read past the scale slots
                group += slot_value(k, n, ScaleSlot[static_cast<std::size_t>(m)]) * CORR(t, p) * f2;
            }
            const float gobs = FOBS(t, p);
            if (gobs >= pp.RMub * SIGM(t, p)) {
                sum_obs += gobs;
                sum_cal += group;
                group = 0.0;
            } else if (gobs >= 0.0f) {
                group = 0.0;
            }
        }
        ratios[static_cast<std::size_t>(k - 1)] =
            sum_cal > 0.0 ? static_cast<float>(sum_obs / sum_cal) : 0.0f;
    }
}

}  // namespace korvane
