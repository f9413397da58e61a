/*
 * Draws random settings of the selected parameters for a phase, computes the intensity of its
 * reflections and ranks the trials by how far the calculated sums fall from the observed ones. For
 * a searched phase, Monte_Carlo_Search draws a configuration and calls score, which fills FF and
 * CORR through row_intensity and the kernel of the phase type. A trial that beats a kept one
 * enters the ranked table. After the last trial the best is restored, listed and scored again over
 * all reflections of the phase. The steps communicate through global arrays, so their order
 * matters.
 */
#include "rigid_bodies/monte_carlo_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "rigid_bodies/configuration_files.h"
#include "rigid_bodies/rigid_body_groups.h"
#include "rigid_bodies/rigid_body_structure_factors.h"
#include "rigid_bodies/search_configurations.h"
#include "runtime/format.h"
#include "single_crystal/extinction_correction.h"
#include "single_crystal/sx_intensities.h"
#include "state/dimensions.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "single_crystal/search_path_structure_factors.h"
#include "state/pattern_point_arrays.h"
#include "structure_factors/basis_kernel.h"
#include "structure_factors/conical_kernel.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {

namespace {

constexpr int Listing = 7, Summary = 8;
// Identifiers 1 to 5 map to the slots of the same number and 6 maps to slot 12, because slots 6 to
// 11 hold the metric coefficients that row_intensity reads.
constexpr std::array<int, 6> Scale_Slots{1, 2, 3, 4, 5, 12};

// Returns a reference, so the scale refit at the end of the search writes straight into the model.
// Pattern, phase and slot are all 1-based.
float& phase_slot(int pattern, int phase, int s) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]
        .Value[static_cast<std::size_t>(s - 1)];
}

float phase_lambda(int k, int n) {
    const float l = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Lambda;
    return l > 0.0f ? l : SX_Wavelength(k, n);
}

// Rows fill the last MaxREFLX places of the pattern's column: counted from 1, row 1 lands at
// MaxPOINT - MaxREFLX + 1 and row MaxREFLX at MaxPOINT.
void store_magnetic_part(int pattern, int row, float m) {
    const int b = MaxPOINT - MaxREFLX + row;
    // Without a background array, or beyond its tail, the store would write past it.
    if (BK.allocated && b >= 1 && b <= BK.n1 && pattern - 1 < BK.columns()) BK(b - 1, pattern - 1) = m;
}

// The magnetic kernel of a +-1 phase or of a satellite of a +-10 phase: helices when
// Hel = 2, basis functions when Isy = -2, otherwise magnetic matrices, which mix in the
// mirror image by the fraction of slot 39 for a vector not equivalent to its opposite.
float magnetic_intensity(int pattern, int phase, int offset, int r, const odx::Vec3& h, float s2) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    float v = 0.0f;
    if (ph.Hel == 2) {
        Magnetic_SF_Hel_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, v);
        return v;
    }
    if (ph.Isy == -2) {
        Magnetic_SF_Basis_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, v);
        return v;
    }
    Magnetic_SF_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, v);
    if (!ph.Chiral_Flag) return v;
    float u = 0.0f;
    Magnetic_SF_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, u, true);
    // The two images are mixed as intensities, not amplitudes: a fraction of 0.25 gives 0.75 v +
    // 0.25 u.
    const float w = phase_slot(pattern, phase, Slot_Chir_Frac);
    return (1.0f - w) * v + w * u;
}

// FF and CORR of row r (1-based) by the phase's kernel.
void row_intensity(int pattern, int phase, int offset, int r) {
    const int p = pattern - 1, t = r - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, p));
    odx::Vec3 h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    // A list without satellite numbers, or a number beyond the phase's vectors, would be
    // read past its array: such a reflection is taken as fundamental.
    const int m = IHKL.allocated ? IHKL(t, p) : 0;
    // Satellite numbers count the propagation vectors from 1. The vector is added to the integer
    // indices, so the s2 below is that of the satellite position itself.
    if (m >= 1 && m <= static_cast<int>(ph.Propagation_Vectors.size()))
        for (int i = 0; i < 3; ++i) h[i] += ph.Propagation_Vectors[static_cast<std::size_t>(m - 1)].Value[i];
    float s2 = 0.0f;
    const float A = phase_slot(pattern, phase, 6), B = phase_slot(pattern, phase, 7), C = phase_slot(pattern, phase, 8),
                D = phase_slot(pattern, phase, 9), E = phase_slot(pattern, phase, 10), F = phase_slot(pattern, phase, 11);
    // A quarter of the quadratic form in h, with the cross terms in the order kl, hl, hk. With A =
    // B = C = 0.0625 and no cross terms, reflection 2 0 0 gives 0.25 * 0.0625 * 4 = 0.0625.
    s2 = 0.25f * (A * h[0] * h[0] + B * h[1] * h[1] + C * h[2] * h[2] + D * h[1] * h[2] + E * h[0] * h[2] + F * h[0] * h[1]);
    // Starting from the stored value means that a phase type without a kernel keeps the FF it
    // already had.
    float f2 = FF(t, p);
    switch (ph.Jbt) {
        case 0: Nuclear_SF_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2); break;
        case 4: Rigid_Body_SF_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2); break;
        case 5:
        case -5:
            Magnetic_SF_Conical_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, {c.h, c.k, c.l}, h, s2, f2);
            store_magnetic_part(pattern, r, f2);
            break;
        case 1:
        case -1:
            f2 = magnetic_intensity(pattern, phase, offset, r, h, s2);
            store_magnetic_part(pattern, r, f2);
            break;
        case 10:
        case -10: {
            float nu = 0.0f, mag = 0.0f;
            // A fundamental reflection has a nuclear part, and a magnetic part only when the phase
            // has no propagation vectors; a satellite is purely magnetic, so nu stays zero for it.
            if (m == 0) {
                Nuclear_SF_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, nu);
                if (ph.MagMat >= 1 && ph.Isy != 0 && ph.Nvk == 0) {
                    if (ph.Isy == -2) Magnetic_SF_Basis_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, mag);
                    else Magnetic_SF_Deriv(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, mag);
                    store_magnetic_part(pattern, r, mag);
                }
            } else {
                mag = magnetic_intensity(pattern, phase, offset, r, h, s2);
                store_magnetic_part(pattern, r, mag);
            }
            f2 = nu + mag;
            break;
        }
        default: break;   // no kernel of the search for other phase types
    }
    FF(t, p) = f2;
    // With Jtyp = -1 the wavelength belongs to the single reflection and is read from its row;
    // otherwise one wavelength serves the whole phase and pattern.
    const float lambda =
        ph.Pattern[static_cast<std::size_t>(p)].Jtyp == -1 ? REFS(t, 4, p) : phase_lambda(phase, pattern);
    Extinction_Correction(pattern, r, phase, h, s2, lambda);
}

// An identifier beyond the six scale factors would read another phase slot as a scale.
float scale_of(int pattern, int phase, int icod) {
    return icod >= 1 && icod <= 6 ? phase_slot(pattern, phase, Scale_Slots[static_cast<std::size_t>(icod - 1)]) : 0.0f;
}

// RF2 of the current model over rows first..last; k the scale refit factor.
float score(int pattern, int phase, int offset, int first, int last, float observed, float& k) {
    const int p = pattern - 1;
    const float rmub = Phase_Records[static_cast<std::size_t>(phase - 1)].Pattern[static_cast<std::size_t>(p)].RMub;
    // The moments of this configuration: the magnetic kernels prepare the phase again.
    Magnetic_Setup_Done[static_cast<std::size_t>(phase - 1)] = 0;
    double calc = 0.0;
    // The first pass must finish before the second starts: the refit factor needs the total
    // calculated intensity, and FF and CORR of the rows are reused below.
    for (int r = last; r >= first; --r) {
        const int icod = std::abs(ICOD(r - 1, p));
        if (icod == 0) continue;
        row_intensity(pattern, phase, offset, r);
        calc += scale_of(pattern, phase, icod) * FF(r - 1, p) * CORR(r - 1, p);
    }
    // With observed 5000 and calculated 2500 the factor is 2. A calculated sum that is not
    // positive leaves the scale as it is instead of dividing by zero.
    k = Run_Flags.Nscalef != 0 && calc > 0.0 ? static_cast<float>(observed / calc) : 1.0f;
    double a = 0.0, R = 0.0;
    // Rows of an overlapped cluster carry one observation, on the lowest row. Going downwards, a
    // collects calculated intensity until a row passes the sigma test, then is compared and
    // cleared. If rows 7 and 6 fail the test with 25 and 40, and row 5 adds 30 with FOBS = 100, R
    // grows by |100 - 95| = 5.
    for (int r = last; r >= first; --r) {
        const int icod = std::abs(ICOD(r - 1, p));
        if (icod == 0) continue;
        a += k * scale_of(pattern, phase, icod) * CORR(r - 1, p) * FF(r - 1, p);
        if (FOBS(r - 1, p) >= rmub * SIGM(r - 1, p)) {
            R += std::fabs(FOBS(r - 1, p) - a);
            a = 0.0;
        }
    }
    return observed > 0.0f ? static_cast<float>(100.0 * R / observed) : 0.0f;
}

void to_all(const std::string& text) {
    Write_Message(text);
    rt::write(Listing, "(A)", text);
    rt::write(Summary, "(A)", text);
}

}  // namespace

void Monte_Carlo_Search(int pattern) {
    const int p = pattern - 1;
    Set_Random_Seed(Run_Flags.Seed_Random);
    Prepare_Solution_Table();
    const int nsolu = std::clamp(Run_Flags.Nsolu, 0, Max_Stored_Solutions);  // Nsolu past Max_Stored_Solutions would write past SOLUC
    const std::string title = Run_Flags.Cry < 0 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                                : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
    // Both run over all phases, searched or not. The offset advances in the loop header and total
    // before the Irf test, so a skipped phase still shifts the atoms and rows of the next one.
    int offset = 0, total = 0;
    // Held to the phase table: a count beyond it would read past the phase records.
    for (int i = 1; i <= std::clamp(Run_Flags.Nph, 0, NPHT); offset += Phase_Records[static_cast<std::size_t>(i - 1)].Nat, ++i) {
        Phase_Record& ph = Phase_Records[static_cast<std::size_t>(i - 1)];
        const int n = NREFL[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(p)];
        total += n;
        // Reflections are stacked downwards from the end of the arrays. With MaxREFLX = 1000, a
        // first phase of 200 reflections ends at row 1000 and starts at 801; a second of 100 ends
        // at 800 and starts at 701.
        const int last = n + std::max(0, MaxREFLX - total);
        if (Run_Flags.Num_Ref == 0 || Run_Flags.Num_Ref > n) Run_Flags.Num_Ref = n;
        // The trials use only the last Num_Ref rows of the phase: with last = 1000 and Num_Ref =
        // 60 they start at row 941.
        const int first = std::max(0, last - Run_Flags.Num_Ref) + 1;
        if (std::abs(ph.Pattern[static_cast<std::size_t>(p)].Irf) != 4) continue;
        const float rmub = ph.Pattern[static_cast<std::size_t>(p)].RMub;
        double obs = 0.0;
        // The sum keeps to the same sigma test as score, so that RF2 is divided by the
        // observations it was compared with.
        for (int r = first; r <= last; ++r) {
            const float f = FOBS(r - 1, p);
            if (f >= rmub * SIGM(r - 1, p) && f > 0.0f) obs += f;
        }
        // A cost far above a real RF2 marks an entry as free, so the first trials always find a
        // place.
        std::fill(SOLCOST.begin(), SOLCOST.end(), 9.9999e24f);
        int improvements = 0;
        // A new trial moves the atoms: the group set-up must run for every trial.
        Groups_Cycle = -1;
        if (Run_Flags.Nconfg < 1) ICYCLE = 0;
        for (int t = 1; t <= Run_Flags.Nconfg; ++t) {
            ICYCLE = t;
            Random_Configuration(pattern, i, offset, ph.Nat);
            float k = 1.0f;
            const float rf2 = score(pattern, i, offset, first, last, static_cast<float>(obs), k);
            // Finds the first kept cost strictly above rf2. With 12, 15 and 20 kept, a score of 15
            // goes to place 3, behind its equal. The negated test also lets a NaN score run past
            // the end, so it is dropped.
            int s = 1;
            while (s <= nsolu && !(SOLCOST[static_cast<std::size_t>(s - 1)] > rf2)) ++s;
            if (s > nsolu) continue;
            if (improvements % 4 == 0) {
                Write_Message(" ");
                Write_Message(title);
                Write_Message(" ");
            }
            ++improvements;
            Write_Message(" ");
            Write_Message(rt::format_whole("(A,I2,A,F8.3)", " => RF2-Factor for the best", s, "th solution: ", rf2));
            Store_Best_Configuration(pattern, s, t, i, offset, ph.Nat, rf2, true);
        }
        // After the loop the model holds the last trial drawn, so the restore has to come before
        // the full scoring and the scale refit below.
        Restore_Best_Configuration(pattern, i, offset, ph.Nat);
        Write_Message(" ");
        const std::string head = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";
        Write_Message_Value(head, i, 0.0f, 1);
        rt::write(Listing, "(/,5X,A,I3,/)", head, i);
        rt::write(Summary, "(/,5X,A,I3,/)", head, i);
        std::string heading = " -> Configuration parameters (       reflections):";
        // Positions 30 to 35 are the first six of the seven blanks after the bracket; the seventh
        // stays as the gap before the word.
        heading.replace(30, 6, rt::format("(I6)", Run_Flags.Num_Ref));
        Write_Message(heading);
        rt::write(Listing, "(A,/)", heading);
        rt::write(Summary, "(A,/)", heading);
        for (int s = 1; s <= nsolu; ++s) {
            const std::string line = " Sol#:" + rt::format("(I2)", s) + " RF2=" +
                                     rt::format("(F8.3)", SOLCOST[static_cast<std::size_t>(s - 1)]) + " :: ";
            Write_Message(" ");
            Write_Message(line);
            rt::write(Listing, "(/,A)", line);
            rt::write(Summary, "(/,A)", line);
            for (int b = 1; b <= Run_Flags.NSELPAR(); b += 8) {
                std::string nums = "  ", vals = "  ";
                for (int q = b; q <= std::min(Run_Flags.NSELPAR(), b + 7); ++q) {  // the last line is short; eight would read past the selected parameters
                    const int par = ILI[static_cast<std::size_t>(q - 1)];
                    nums += rt::format("(I9)", par);
                    vals += rt::format("(F9.4)", Solution_Value(par, s));
                }
                to_all(nums);
                to_all(vals);
            }
        }
        ++ICYCLE;
        const int all_first = std::max(0, MaxREFLX - total) + 1;
        float k = 1.0f;
        // All rows of the phase are scored here, so the divisor is the phase's full observed sum
        // and not obs, which covers only the rows used in the trials.
        const float rf2 = score(pattern, i, offset, all_first, last,
                                static_cast<float>(Intensity_Summaries[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(p)].SumF2), k);
        Write_Message(" ");
        Write_Message(rt::format("(A,F8.3)", " => RF2-Factor for the best solution (all reflections): ", rf2));
        Write_Message(" ");
        // The six scales take the same factor, which keeps their ratios.
        if (Run_Flags.Nscalef != 0)
            for (const int s : Scale_Slots) phase_slot(pattern, i, s) *= k;
    }
    Write_Configuration_Files(pattern);
}

}  // namespace korvane
