/*
 * Computes the cost of one trial configuration of a phase in one pattern, from calculated
 * intensities set against observed ones. Annealing_Cost walks the reflection rows from last to
 * first, and row_intensity sends each row to the kernel of its phase type, with the domain sums as
 * a layer between dispatcher and magnetic kernels. The results land in the shared array FF, which
 * the second half reads, so the structure factors must be finished before the scale is fitted and
 * the misfit summed. The misfit is taken over profile points or over integrated intensities,
 * depending on the pattern. Besides FF, a call can change the scale factors, BK and the plotted
 * window, all of which outlive it.
 */
#include "rigid_bodies/annealing_cost.h"

#include <cmath>
#include <cstdlib>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "rigid_bodies/rigid_body_structure_factors.h"
#include "single_crystal/extinction_correction.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/sx_intensities.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/profile_intensity_data.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "single_crystal/search_path_structure_factors.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "structure_factors/conical_kernel.h"
#include "structure_factors/flipping_ratio.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuc_mag_kernel.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {

namespace {

// Pattern and phase count from 1, while k indexes ScaleSlot directly; the slot found there counts
// from 1 as well, hence the -1. The result is a reference into the parameter table, so assigning
// to it changes the phase's stored scale factor.
float& scale_value(int pattern, int phase, int k) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]
        .Value[static_cast<std::size_t>(ScaleSlot[static_cast<std::size_t>(k)] - 1)];
}

// Takes phase first and pattern second, the reverse of scale_value. A wavelength of zero or less
// in the summary counts as not given, and SX_Wavelength supplies the value instead.
float phase_lambda(int k, int n) {
    const float l = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Lambda;
    return l > 0.0f ? l : SX_Wavelength(k, n);
}

// BK point of the magnetic part of a single-crystal row.
void store_magnetic_part(int pattern, int row, float m) {
    // Rows map onto the last MaxREFLX places below MaxPOINT: row MaxREFLX falls on point MaxPOINT,
    // and row 1 on MaxPOINT - MaxREFLX + 1.
    const int b = MaxPOINT - MaxREFLX + row;
    if (BK.allocated && b >= 1 && b <= BK.n1 && pattern - 1 < BK.columns()) BK(b - 1, pattern - 1) = m;  // a row or pattern past BK would write past it
}

// A null result means the phase has no domains: a set number of 0, or one outside the table, is
// handled as a single-domain phase by the sums below.
const Magnetic_Domain_Set* domain_set(const Phase_Record& ph) {
    return ph.Domain_Set_Number >= 1 && ph.Domain_Set_Number <= Max_Domain_Sets
               ? &Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Number - 1)]
               : nullptr;
}

using Magnetic_Search_Kernel = void (*)(int, int, int, int, int, int, int, int, const odx::Vec3&, float, float&,
                                        const Magnetic_SF_Options&);

// Work values of one cost evaluation: the option character restarts at N.
struct Row_Context {
    // One context serves all rows of an evaluation. The domain sums change mode to T for a twinned
    // set and do not change it back, so it holds for the rows that follow until the next
    // evaluation builds a new context.
    int pattern = 1, last = 0, phase = 1, offset = 0;
    char mode = 'N';
};

// Full domain sum of a magnetic kernel: domains with their chirality partners, or the
// chirality mixing of a phase without domains.
float full_domain_sum(Row_Context& c, int row, const Phase_Record& ph, Magnetic_Search_Kernel K, const odx::Vec3& h,
                      float s2) {
    // The two ways of adding chirality differ: without domains one fraction mixes the pair, with
    // domains each partner carries its own population.
    const Magnetic_Domain_Set* d = domain_set(ph);
    float v = 0.0f;
    if (d == nullptr) {
        K(c.pattern, c.last, row, c.phase, ph.Nsym, ph.Nat, c.offset, ph.Cen, h, s2, v, {});
        if (!ph.Chiral_Flag) return v;
        float u = 0.0f;
        Magnetic_SF_Options partner;
        partner.Chirality = true;
        K(c.pattern, c.last, row, c.phase, ph.Nsym, ph.Nat, c.offset, ph.Cen, h, s2, u, partner);
        const float x = Phase_Pattern_Parameters[static_cast<std::size_t>(c.phase - 1)][static_cast<std::size_t>(c.pattern - 1)]
                            .Value[static_cast<std::size_t>(Slot_Chir_Frac - 1)];
        // x is the share of the chirality partner. With x = 0.25, v = 8 and u = 4 the result is
        // 0.75 * 8 + 0.25 * 4 = 7.
        return (1.0f - x) * v + x * u;
    }
    // Must come before the loop, which copies the mode into the options of each kernel call.
    if (d->Twin) c.mode = 'T';
    float M = 0.0f;
    for (int n = 0; n < std::min(d->Domain_Count, Max_Domains); ++n) {  // a domain count past Max_Domains would read past the domain tables
        Magnetic_SF_Options o;
        o.Rotation = &d->Rotation[static_cast<std::size_t>(n)];
        o.Translation = d->MAGDOMT ? &d->Translation[static_cast<std::size_t>(n)] : nullptr;
        o.Mode = c.mode;
        K(c.pattern, c.last, row, c.phase, ph.Nsym, ph.Nat, c.offset, ph.Cen, h, s2, v, o);
        // The weighted value is added at once because the partner's call below reuses v. The sum
        // is not divided by the total population, so populations that add up to 1 give an average:
        // 0.6 * 10 + 0.4 * 5 = 8.
        M += d->Population[static_cast<std::size_t>(n)][0] * v;
        if (d->Two_Populations) {
            o.Chirality = true;
            K(c.pattern, c.last, row, c.phase, ph.Nsym, ph.Nat, c.offset, ph.Cen, h, s2, v, o);
            M += d->Population[static_cast<std::size_t>(n)][1] * v;
        }
    }
    return M;
}

// Plain domain sum: no chirality partner, no mixing.
float plain_domain_sum(Row_Context& c, int row, const Phase_Record& ph, Magnetic_Search_Kernel K, const odx::Vec3& h,
                       float s2) {
    // Serves the fundamental reflections of mixed phases in row_intensity. It differs from
    // full_domain_sum in reading just the first population of each domain and in ignoring both the
    // chiral flag and Two_Populations.
    const Magnetic_Domain_Set* d = domain_set(ph);
    float v = 0.0f;
    if (d == nullptr) {
        K(c.pattern, c.last, row, c.phase, ph.Nsym, ph.Nat, c.offset, ph.Cen, h, s2, v, {});
        return v;
    }
    if (d->Twin) c.mode = 'T';
    float M = 0.0f;
    for (int n = 0; n < std::min(d->Domain_Count, Max_Domains); ++n) {  // a domain count past Max_Domains would read past the domain tables
        Magnetic_SF_Options o;
        o.Rotation = &d->Rotation[static_cast<std::size_t>(n)];
        o.Translation = d->MAGDOMT ? &d->Translation[static_cast<std::size_t>(n)] : nullptr;
        o.Mode = c.mode;
        K(c.pattern, c.last, row, c.phase, ph.Nsym, ph.Nat, c.offset, ph.Cen, h, s2, v, o);
        M += d->Population[static_cast<std::size_t>(n)][0] * v;
    }
    return M;
}

// The nuclear-and-magnetic kernels over the domains: the magnetic parts weighted by
// the populations, the nuclear part of the last call.
template <class Kernel>
void nuclear_magnetic_sum(Row_Context& c, int row, const Phase_Record& ph, Kernel K, const odx::Vec3& h, float s2,
                          float& nu, float& m) {
    // Magnetic and nuclear parts come back separately, so a caller can add them for the total and
    // still store the magnetic part alone.
    const Magnetic_Domain_Set* d = domain_set(ph);
    nu = m = 0.0f;
    if (d == nullptr) {
        K(c.pattern, row, c.phase, ph.Nat, c.offset, ph.Cen, h, s2, nu, m, Magnetic_Domain{});
        return;
    }
    if (d->Twin) c.mode = 'T';
    for (int n = 0; n < std::min(d->Domain_Count, Max_Domains); ++n) {  // a domain count past Max_Domains would read past the domain tables
        Magnetic_Domain o;
        o.T = &d->Rotation[static_cast<std::size_t>(n)];
        o.Shift = d->MAGDOMT ? &d->Translation[static_cast<std::size_t>(n)] : nullptr;
        o.Mode = c.mode;
        float v = 0.0f;
        // nu is handed over directly and gets no population weight, whereas the magnetic value
        // goes through v so that it can be weighted first.
        K(c.pattern, row, c.phase, ph.Nat, c.offset, ph.Cen, h, s2, nu, v, o);
        m += d->Population[static_cast<std::size_t>(n)][0] * v;
    }
}

// Magnetic atoms of a phase (N_t 1 or 3).
int magnetic_atoms(const Phase_Record& ph, int offset) {
    // offset is the number of atoms stored ahead of this phase: with offset 10 and Nat 3, records
    // 10, 11 and 12 are examined. The count stops at NATS, the end of the table.
    int n = 0;
    for (int j = 0; j < ph.Nat && offset + j < NATS; ++j) {
        const int t = Atom_Records[static_cast<std::size_t>(offset + j)].N_t;
        n += t == 1 || t == 3;
    }
    return n;
}

// The helix kernel without derivatives, with the domain and chirality arguments of the
// search kernels; it evaluates its own magnetic form factors.
void helix_kernel(int pattern, int, int row, int phase, int nsym, int nat, int first, int icent, const odx::Vec3& h,
                  float s2, float& out, const Magnetic_SF_Options& o) {
    // Repacks the search options into the domain structure the helix routine takes. The unnamed
    // second parameter, the last row, is not needed there; it is kept so that the signature
    // matches Magnetic_Search_Kernel and full_domain_sum can call this like the other kernels.
    Magnetic_Domain d;
    d.T = o.Rotation;
    d.Shift = o.Translation;
    d.Mode = o.Mode;
    Magnetic_SF_Hel_Deriv(pattern, row, phase, nsym, nat, first, icent, h, s2, out, o.Chirality, -1, d, false);
}

// Helices (Hel = 2) before basis functions (Isy = -2), as in the refinement.
Magnetic_Search_Kernel magnetic_kernel_of(const Phase_Record& ph) {
    // The order of the tests matters: a phase with both Hel = 2 and Isy = -2 gets the helix
    // kernel.
    if (ph.Hel == 2) return &helix_kernel;
    return ph.Isy == -2 ? &Magnetic_SF_Basis : &Magnetic_SF;
}

// Calculated |F|^2 of one row by the phase type; false when the type has no kernel here.
bool row_intensity(Row_Context& c, int row, const std::array<int, 3>& hkl, const odx::Vec3& h, float s2, float& out) {
    // On a false return out has not been touched, so the caller must check the result before using
    // it.
    const int pattern = c.pattern, phase = c.phase, offset = c.offset;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int v = IHKL.allocated ? IHKL(row - 1, pattern - 1) : 0;  // IHKL never allocated would be read through no storage
    switch (ph.Jbt) {
        case 0: Nuclear_SF(pattern, c.last, row, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, out); return true;
        case 4: Rigid_Body_SF(pattern, row, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, out); return true;
        case 6:
            SF_From_Precomputed_Terms(pattern, c.last, row, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, out);
            return true;
        case -6: {
            float nu = 0.0f, m = 0.0f;
            // The magnetic part is added to the total here without being stored in BK, unlike in
            // the cases below.
            nuclear_magnetic_sum(c, row, ph, &Nuc_Mag_SF, h, s2, nu, m);
            out = nu + m;
            return true;
        }
        case 1:
        case -1: {
            // These phases have no nuclear term, so the whole intensity is also the magnetic part
            // stored in BK.
            out = full_domain_sum(c, row, ph, magnetic_kernel_of(ph), h, s2);
            store_magnetic_part(pattern, row, out);
            return true;
        }
        case 5:
        case -5:
            // Moments on cones given by angles; the kernel takes the row's propagation
            // vector from IHKL, so that satellites keep their sign and orientation factor.
            Magnetic_SF_Conical_Deriv(pattern, row, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hkl, h, s2, out);
            store_magnetic_part(pattern, row, out);
            return true;
        case 10:
        case -10: {
            // Tested ahead of Isy and the propagation vector, because out is then a ratio and not
            // an intensity that nuclear and magnetic parts could be added to. BK is left as it
            // was.
            if (Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)].Itype == 2) {
                // Polarised-neutron data: the calculated flipping ratio.
                Flipping_Ratio_SF(pattern, row, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, out);
                return true;
            }
            if (ph.Isy == 2) {
                float nu = 0.0f, m = 0.0f;
                nuclear_magnetic_sum(c, row, ph, &Nuc_Mag_SF_Isy2, h, s2, nu, m);
                out = nu + m;
                // BK receives m alone, while out holds the sum of both parts.
                store_magnetic_part(pattern, row, m);
                return true;
            }
            // A nonzero propagation vector number marks a satellite, which is purely magnetic
            // here: no nuclear kernel is called and the full domain sum is the whole intensity.
            if (v != 0) {
                out = full_domain_sum(c, row, ph, magnetic_kernel_of(ph), h, s2);
                store_magnetic_part(pattern, row, out);
                return true;
            }
            float nu = 0.0f;
            Nuclear_SF(pattern, c.last, row, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, nu);
            float m = 0.0f;
            // A fundamental gains a magnetic part if the phase has magnetic atoms and no
            // propagation vectors, or if it carries a magnetic group block. Otherwise m stays 0,
            // the row is purely nuclear and its BK point keeps its earlier value.
            if ((magnetic_atoms(ph, offset) > 0 && ph.Nvk == 0) || ph.Magnetic_Group_Block) {
                // Fundamentals take basis functions or matrices (no helix kernel here).
                m = plain_domain_sum(c, row, ph, ph.Isy == -2 ? &Magnetic_SF_Basis : &Magnetic_SF, h, s2);
                store_magnetic_part(pattern, row, m);
            }
            out = nu + m;
            return true;
        }
        default: return false;
    }
}

// Point j (1-based) of the live window.
void plot_point(int pattern, int j, float x, float obs, float calc) {
    // Each array is checked against its own size, so a point can be stored in one and skipped in
    // another.
    const int p = pattern - 1;
    if (j < 1) return;
    const auto put = [&](Dyn_Array<float>& a, float v) {
        if (a.allocated && j <= a.n1 && p < a.columns()) a(j - 1, p) = v;  // a row or pattern past the array would write past it
    };
    put(Y, obs);
    put(YC, calc);
    put(TXV, x);
}

}  // namespace

// Rows first to last are 1-based and inclusive. observed_sum is used by the integrated-intensity
// branch, both to fit the scale and to normalise the cost; the profile branch uses its own
// Sum_Yobs. The plot flag adds output without altering the cost.
void Annealing_Cost(int pattern, int phase, int offset, int last, int first, float observed_sum, float& cost,
                    bool plot) {
    const int p = pattern - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    // Positions and moments of this configuration: the per-phase preparations rerun.
    Mode_Positions_Done[static_cast<std::size_t>(phase - 1)] = 0;
    Magnetic_Setup_Done[static_cast<std::size_t>(phase - 1)] = 0;
    Row_Context ctx;
    ctx.pattern = pattern;
    ctx.last = last;
    ctx.phase = phase;
    ctx.offset = offset;
    // Flipping ratios and intensities with ready-made corrections keep the corrections of
    // the table build: the data codes of the phase's intensity file in the pattern.
    const Intensity_File_Summary& file = Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p)];
    const bool extinction = file.Itype != 2 && file.Ipow == 0;
    for (int r = last; r >= first; --r) {
        const int t = r - 1;
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, p));
        odx::Vec3 h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
        const int v = IHKL.allocated ? IHKL(t, p) : 0;  // IHKL never allocated would be read through no storage
        // Satellites get fractional indices: (1, 0, 0) with the vector (0, 0, 0.5) becomes (1, 0,
        // 0.5). With v = 0 the integer indices stand.
        if (v >= 1 && v <= static_cast<int>(ph.Propagation_Vectors.size()))
            for (int i = 0; i < 3; ++i) h[i] += ph.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value[i];
        const float stl = REFS(t, 3, p);
        const float s2 = stl * stl;
        if (extinction) {
            // With Jtyp -1 each reflection brings its own wavelength from its REFS row; otherwise
            // all rows share that of the phase.
            const float lambda = pp.Jtyp == -1 ? REFS(t, 4, p) : phase_lambda(phase, pattern);
            Extinction_Correction(pattern, r, phase, h, s2, lambda);
        }
        float out = 0.0f;
        // A phase type without a kernel leaves the earlier FF value in place, and that value still
        // enters the sums below.
        if (row_intensity(ctx, r, {c.h, c.k, c.l}, h, s2, out)) FF(t, p) = out;
    }

    const Intensity_File_Summary& sum = Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p)];
    // Profile data are handled completely inside this block, which returns; the code after it
    // deals with integrated intensities.
    if (pat.Ipr == -1 || pat.Ipr == -2) {
        Profile_Intensity_Record& pr = Profile_Intensity_Data;
        // Contributions are stored in the reverse order of their rows: with f = 5 and n = 3, k =
        // 1, 2, 3 belong to rows 7, 6, 5. Rows outside FF add nothing.
        const auto calc = [&](const Profile_Point& q, float s) {
            const int n = q.Contribution_Count, f = q.First_Reversed_Index;
            double c = 0.0;
            for (int k = 1; k <= n && k <= static_cast<int>(q.Contributions.size()); ++k) {
                const int row = f + n - k;
                if (row >= 1 && row <= FF.n1) c += q.Contributions[static_cast<std::size_t>(k - 1)] * FF(row - 1, p);
            }
            return static_cast<float>(s * c);
        };
        // Being a reference, s1 carries the fitted scale back to the parameter table, and the
        // misfit loop below already works with the new value.
        float& s1 = scale_value(pattern, phase, 1);
        if (Run_Flags.Nscalef != 0) {
            double total = 0.0;
            for (const Profile_Point& q : pr.Points) total += calc(q, s1);
            // The calculated total is brought to the observed one: a scale of 2 with 300 observed
            // and 200 calculated becomes 3. A total of 0 leaves the scale alone and avoids a
            // division by zero.
            if (total != 0.0) s1 = static_cast<float>(s1 * pr.Sum_Yobs / total);
        }
        double num = 0.0;
        // ycal is written back to each point because the plot loop further down reads it from
        // there.
        for (Profile_Point& q : pr.Points) {
            q.ycal = calc(q, s1);
            if (Annealing_Chi2) {
                float var = q.sigma2;
                const float d = q.yobs - q.ycal;
                // Without one of these schemes the point's own sigma2 remains the variance. Scheme
                // 2 adds 0.04 times the square of a mean that counts the calculated value twice:
                // yobs = ycal = 30 with sigma2 = 4 gives 4 + 0.04 * 900 = 40.
                if (pat.Iwg == 1) var = pr.Mean_Sigma2;
                else if (pat.Iwg == 2) var = q.sigma2 + 0.04f * ((q.yobs + 2.0f * q.ycal) / 3.0f) * ((q.yobs + 2.0f * q.ycal) / 3.0f);
                else if (pat.Iwg == 3 && WGHT.allocated && static_cast<std::size_t>(p) < WGHT.size()) {  // a pattern past WGHT, or none allocated, would read past it
                    const auto& w = WGHT[static_cast<std::size_t>(p)].Coefficient;
                    // Q blends both intensities, w[5] being the observed share: with w[5] = 0.25,
                    // yobs = 40 and ycal = 80, Q is 10 + 60 = 70.
                    const float Q = w[5] * q.yobs + (1.0f - w[5]) * q.ycal;
                    var = q.sigma2 + w[3] + (w[0] * Q) * (w[0] * Q) + w[1] * Q;
                }
                num += d * d / var;
            } else {
                num += std::fabs(q.yobs - q.ycal);
            }
        }
        const int np = static_cast<int>(pr.Points.size());
        if (plot) {
            for (int j = 1; j <= np; ++j) {
                const Profile_Point& q = pr.Points[static_cast<std::size_t>(j - 1)];
                plot_point(pattern, j, q.x, q.yobs, q.ycal);
            }
            Cycle_Patterns[static_cast<std::size_t>(p)].NPTS = np;
        }
        // With 100 points and 10 parameters the divisor is 90. When the parameters equal or
        // outnumber the points it becomes 1, so the cost stays finite and does not change sign.
        const double dof = np - Run_Flags.Nre > 0 ? static_cast<double>(np - Run_Flags.Nre) : 1.0;
        const double total = pr.Sum_Yobs > 0.0f ? static_cast<double>(pr.Sum_Yobs) : 1.0;
        // Either a reduced chi-square or a percentage of the observed sum: absolute deviations of
        // 15 against 300 give 5.
        cost = Annealing_Chi2 ? static_cast<float>(num / dof) : static_cast<float>(100.0 * num / total);
        return;
    }

    // As in the misfit loop below, rows whose scale code is 0 or above 24 do not count. The sign
    // of the code is dropped, its size picks the scale factor.
    if (Run_Flags.Nscalef != 0) {
        double calc = 0.0;
        for (int r = first; r <= last; ++r) {
            const int icod = std::abs(ICOD(r - 1, p));
            if (icod != 0 && icod <= 24) calc += scale_value(pattern, phase, icod) * CORR(r - 1, p) * FF(r - 1, p);
        }
        // All 24 scale factors are multiplied by one common ratio, so their relative values
        // survive: 500 observed against 250 calculated doubles each of them.
        if (calc != 0.0)
            for (int k = 1; k <= 24; ++k) scale_value(pattern, phase, k) *= static_cast<float>(observed_sum / calc);
    }
    double terms = 0.0;
    float icalc = 0.0f;
    int points = 0;
    // The downward order is required by how overlapping reflections are grouped: the row that
    // holds the observation has the lowest number of its group, so the other members must be added
    // before it is reached.
    for (int r = last; r >= first; --r) {
        const int t = r - 1;
        const int icod = std::abs(ICOD(t, p));
        if (icod == 0 || icod > 24) continue;
        icalc += scale_value(pattern, phase, icod) * CORR(t, p) * FF(t, p);
        // A negative FOBS marks a row without an observation of its own; its intensity stays in
        // icalc for the next observed row. If rows 5, 4 and 3 contribute 10, 12 and 15, and just
        // row 3 has an observation, that is compared with 37.
        if (FOBS(t, p) < 0.0f) continue;
        const float iobs = FOBS(t, p), sigma = SIGM(t, p), st = REFS(t, 3, p);
        if (Annealing_Chi2) {
            float var = sigma * sigma, q = 1.0f;
            if (pat.Iwg == 1) {
                var = static_cast<float>(sum.MeanVariance);
            } else if (pat.Iwg == 2) {
                const float m = (iobs + 2.0f * icalc) / 3.0f;
                var = sigma * sigma + 0.04f * m * m;
            } else if (pat.Iwg == 3 && WGHT.allocated && static_cast<std::size_t>(p) < WGHT.size()) {  // a pattern past WGHT, or none allocated, would read past it
                const auto& w = WGHT[static_cast<std::size_t>(p)].Coefficient;
                // q weights by angle. A negative w[2] damps low angles: w[2] = -4 at st = 0.5
                // gives 1 - exp(-1), about 0.63, and st = 0 gives 0. A positive one favours high
                // angles, and values within 0.0001 of zero leave q at 1.
                if (w[2] < -1.0e-4f) q = 1.0f - std::exp(w[2] * st * st);
                else if (w[2] > 1.0e-4f) q = std::exp(w[2] * st * st);
                const float Q = w[5] * iobs + (1.0f - w[5]) * icalc;
                // Compared with the profile formula this has one more term, w[4] * st, which is
                // linear in st.
                var = sigma * sigma + w[3] + w[4] * st + (w[0] * Q) * (w[0] * Q) + w[1] * Q;
            }
            terms += q * (iobs - icalc) * (iobs - icalc) / var;
        } else {
            terms += std::fabs(iobs - icalc);
        }
        if (plot) plot_point(pattern, ++points, st, iobs, icalc);
        // The group ends with its observation; without this reset its intensity would be counted
        // again in the next one.
        icalc = 0.0f;
    }
    // Observed groups are numbered from 1 in the order visited, so the plotted points run from the
    // highest row down and NPTS is their count, not that of the rows.
    if (plot) Cycle_Patterns[static_cast<std::size_t>(p)].NPTS = points;
    // The parameter count is that of this phase in this pattern, whereas the profile branch
    // subtracts the run's Nre.
    const int npar = SX_Phase_Results[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p)].Npar_phase;
    // Without observations or degrees of freedom the sums are taken as they stand.
    const double dof = sum.Nobserv - npar > 0 ? static_cast<double>(sum.Nobserv - npar) : 1.0;
    const double norm = observed_sum > 0.0f ? static_cast<double>(observed_sum) : 1.0;
    // If no row carried a usable observation, terms is still 0 and so is the cost.
    cost = Annealing_Chi2 ? static_cast<float>(terms / dof) : static_cast<float>(100.0 * terms / norm);
}

}  // namespace korvane
