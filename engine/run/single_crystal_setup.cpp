#include "run/single_crystal_setup.h"

#include <algorithm>
#include <array>
#include <complex>
#include <cstdlib>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "report/end_of_run.h"
#include "single_crystal/laue_agreement.h"
#include "single_crystal/laue_intensities.h"
#include "single_crystal/laue_intensities_file.h"
#include "single_crystal/laue_reflection_lists.h"
#include "single_crystal/magnetic_sf_file.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/sx_intensities.h"
#include "single_crystal/sx_simulation.h"
#include "structure_factors/spin_density.h"
#include "data/reflection_lists.h"
#include "reflections/reflection_records.h"
#include "state/reflection_list_arrays.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {

namespace {

int nphase() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }  // Nph past Max_Phases would read past Phase_Records

bool integrated_pattern(int n) {
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    return (p.Integrated_Intensities || p.Int != 0) && p.Uni != 10;
}

bool laue_pattern(int n) {
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    return (p.Integrated_Intensities || p.Int != 0) && p.Uni == 10;
}

// A simulation generates the reflections of its phases in the rows of a powder list
// (from row 1 up); the single-crystal calculations take them from the top, phase 1
// highest. Moved once per pattern, with sin(theta)/lambda, scale code 1 and no
// observation.
std::array<bool, Max_Patterns> Rows_Stacked{};
void stack_generated_rows(int n) {
    const int p = n - 1;
    if (Rows_Stacked[static_cast<std::size_t>(p)]) return;
    Rows_Stacked[static_cast<std::size_t>(p)] = true;
    struct Saved {
        int code, ivk, mult;
    };
    std::vector<std::vector<Saved>> saved(static_cast<std::size_t>(nphase()));
    for (int k = 1; k <= nphase(); ++k) {
        const int first = Reflection_Block_Offset(n, k);
        const int count = NREFL[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)];
        // One row per reflection: the entries of a second wavelength are dropped.
        for (int r = first; r < first + count && r < MaxREFLX; ++r)
            if (Unpack_Reflection_Code(IREFS(r, p)).vector <= 1)
                saved[static_cast<std::size_t>(k - 1)].push_back({IREFS(r, p), IHKL(r, p), MLT(r, p)});
    }
    for (int k = 1; k <= nphase(); ++k)
        NREFL[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)] =
            static_cast<int>(saved[static_cast<std::size_t>(k - 1)].size());
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        const SX_Rows rows = SX_Phase_Rows(n, k);
        int t = rows.last - 1;
        for (const Saved& s : saved[static_cast<std::size_t>(k - 1)]) {
            if (t < rows.first - 1 || t < 0) break;
            IREFS(t, p) = s.code;
            IHKL(t, p) = s.ivk;
            MLT(t, p) = s.mult;
            const Unpacked_Reflection_Code c = Unpack_Reflection_Code(s.code);
            odx::Vec3 h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
            if (s.ivk >= 1 && s.ivk <= static_cast<int>(ph.Propagation_Vectors.size()))
                for (int i = 0; i < 3; ++i) h[i] += ph.Propagation_Vectors[static_cast<std::size_t>(s.ivk - 1)].Value[i];
            REFS(t, 3, p) = odx::Real_Sin_Theta_Over_Lambda(h, ph.Cell);
            ICOD(t, p) = 1;
            FOBS(t, p) = 0.0f;
            SIGM(t, p) = 0.1f;
            --t;
        }
    }
}

}  // namespace

void Setup_Integrated_Intensity_Phase(int k, int n) {
    const Phase_Pattern_Record& pp = Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)];
    Intensity_Sigma_Factor[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)] = pp.RMub;
    if (Pattern_Records[static_cast<std::size_t>(n - 1)].Uni == 10) {
        // Laue: the files of the pattern are read by its first phase.
        if (k == 1) Laue_Files_Read[static_cast<std::size_t>(n - 1)] = false;
        Read_Laue_Intensities(n, k);
        Int_Data_Present = 1;
        // A single Laue pattern is a single-pattern run: its chi-square is the run's.
        if (Run_Flags.NPATT == 1) Single_Pattern_Format = true;
        return;
    }
    Read_Intensity_File(n, k);
    // Anomalous scattering of X-rays follows the wavelength of the file.
    const float lambda = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Lambda;
    if (Run_Flags.Cry != 4 && lambda > 0.0f)
        Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)].SX_Lambda =
            lambda;
    Int_Data_Present = 1;
    if (Run_Flags.NPATT == 1) Single_Pattern_Format = true;
}

void Add_Single_Crystal_Calculations(Cycle_Calculations& c) {
    Rows_Stacked.fill(false);
    // Laue patterns: their generated lists come from the run set-up (Wavelength_Histogram).
    if (Run_Flags.Cry == 4)
        for (int n = 1; n <= std::clamp(Run_Flags.NPATT, 0, Max_Patterns); ++n) {  // NPATT past Max_Patterns would read past Pattern_Records
            const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
            if (!(p.Integrated_Intensities || p.Int != 0)) continue;
            Int_Data_Present = 1;
            if (Run_Flags.NPATT == 1) Single_Pattern_Format = true;
        }
    // Every used pattern of a run with integrated intensities, whatever its Int flag: a
    // phase with |Irf| 4 is calculated in any pattern, and a pattern without one adds nothing.
    c.integrated_intensities = [](int n) {
        const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
        if (Run_Flags.Cry == 4) {
            stack_generated_rows(n);
            // The pattern's first phase tells flipping ratios from intensities.
            if (Phase_Records[0].Pattern[static_cast<std::size_t>(n - 1)].itypd == 2) {
                Write_Message(" Simulation of flipping ratios");
                std::array<float, NPHT> ratios{};
                Simulate_Flipping_Ratios(n, ratios);
            } else {
                Write_Message(" Simulation of single crystal intensities");
                Simulate_SX_Intensities(n);
            }
            return;
        }
        const bool laue = p.Uni == 10;
        bool domains = false;
        for (int k = 1; k <= nphase(); ++k) domains = domains || Phase_Records[static_cast<std::size_t>(k - 1)].N_Domains != 0;
        const int npar = std::clamp(Run_Flags.Refined_Parameter_Count, 0, MaxPARAM);  // a count past MaxPARAM would read past the parameter lists
        if (laue) {
            if (domains)
                Calc_Laue_Intensities_Domains(n, npar);
            else
                Calc_Laue_Intensities(n, npar);
        } else if (domains)
            Calc_SX_Intensities_Domains(n, npar);
        else
            Calc_SX_Intensities(n, npar);
    };
    c.integrated_chi2 = [](int n, int cycle, bool recompute) {
        float chi2 = 0.0f;
        const bool laue = laue_pattern(n);
        if (!integrated_pattern(n) && !laue) return chi2;
        // Each phase of integrated intensities adds its Chi2 with the pattern's weight. In a
        // cycle the agreement factors of every phase that takes part in the pattern are made
        // first, and a phase that takes no part adds nothing; the convergence pass adds the
        // stored Chi2 of every phase of integrated intensities.
        const float w = Pattern_Records[static_cast<std::size_t>(n - 1)].W_PAT;
        for (int k = 1; k <= nphase(); ++k) {
            const Phase_Pattern_Record& pp = Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)];
            if (recompute) {
                if (pp.Contribution == 0) continue;
                if (laue) SX_Laue_Agreement_Factors(n, k, 2, cycle);
                else SX_Agreement_Factors(n, k, 2, cycle);
            }
            if (std::abs(pp.Irf) == 4) chi2 += w * Chi2_Int(n, k);
        }
        return chi2;
    };
    End_Of_Run_Writers.sx_agreement = [](int n, int k, int mode, int cycle) {
        if (laue_pattern(n))
            SX_Laue_Agreement_Factors(n, k, mode, cycle);
        else
            SX_Agreement_Factors(n, k, mode, cycle);
    };
    End_Of_Run_Writers.magnetic_sf_file = [](int n, int nref, int k) { Write_Magnetic_SF_File(n, nref, k); };
    // The data kind of a phase's list (2: flipping ratios) and the spin-density structure
    // factor that the end-of-run spin-density map sums.
    End_Of_Run_Writers.sx_data_kind = [](int n, int k) { return SX_Flipping_Ratios(n, k) ? 2 : 1; };
    End_Of_Run_Writers.spin_density_sf = [](int n, int k, int nsym, int nat, int offset, int cen, float h, float kk,
                                            float l, float s2) {
        std::array<float, 2> fphase{}, ab{};
        Spin_Density_SF(n, k, nsym, nat, offset, cen, odx::Vec3{h, kk, l}, s2, fphase, &ab);
        return std::complex<float>(ab[0], ab[1]);
    };
}

}  // namespace korvane
