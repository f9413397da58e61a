#include "run/single_crystal_setup.h"

#include <algorithm>
#include <cstdlib>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "report/end_of_run.h"
#include "single_crystal/laue_intensities_file.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/sx_intensities.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {

namespace {

int nphase() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }

bool integrated_pattern(int n) {
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    return (p.Integrated_Intensities || p.Int != 0) && p.Uni != 10;
}

bool observed_phase(int k, int n) {
    const Phase_Pattern_Record& pp = Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)];
    return std::abs(pp.Irf) == 4 || Run_Flags.Cry == 4;
}

}  // namespace

void Setup_Integrated_Intensity_Phase(int k, int n) {
    const Phase_Pattern_Record& pp = Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)];
    Intensity_Sigma_Factor[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)] = pp.RMub;
    Write_Message_Value(" => Reading integrated intensities for pattern: ", n, 0.0f, 1);
    Write_Message_Value("                                  Phase number: ", k, 0.0f, 1);
    if (Pattern_Records[static_cast<std::size_t>(n - 1)].Uni == 10) {
        // Laue: the files of the pattern are read by its first phase.
        if (k == 1) Laue_Files_Read[static_cast<std::size_t>(n - 1)] = false;
        Read_Laue_Intensities(n, k);
        Int_Data_Present = 1;
        return;
    }
    Read_Intensity_File(n, k);
    // Anomalous scattering of X-rays follows the wavelength of the file.
    const float lambda = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Lambda;
    if (Run_Flags.Cry != 4 && Run_Flags.SX_Lambda <= 0.0f && lambda > 0.0f) Run_Flags.SX_Lambda = lambda;
    Int_Data_Present = 1;
    if (Run_Flags.NPATT == 1) Single_Pattern_Format = true;
}

void Add_Single_Crystal_Calculations(Cycle_Calculations& c) {
    c.integrated_intensities = [](int n) {
        if (!integrated_pattern(n) || Run_Flags.Cry == 4) return;
        bool domains = false;
        for (int k = 1; k <= nphase(); ++k) domains = domains || Phase_Records[static_cast<std::size_t>(k - 1)].N_Domains != 0;
        const int npar = std::clamp(Run_Flags.Refined_Parameter_Count, 0, MaxPARAM);
        if (domains)
            Calc_SX_Intensities_Domains(n, npar);
        else
            Calc_SX_Intensities(n, npar);
    };
    c.integrated_chi2 = [](int n, int cycle, bool recompute) {
        float chi2 = 0.0f;
        if (!integrated_pattern(n)) return chi2;
        for (int k = 1; k <= nphase(); ++k) {
            if (!observed_phase(k, n)) continue;
            if (recompute) SX_Agreement_Factors(n, k, 2, cycle);
            chi2 += SX_Phase_Chi2(k, n);
        }
        return chi2;
    };
    End_Of_Run_Writers.sx_agreement = [](int n, int k, int mode, int cycle) { SX_Agreement_Factors(n, k, mode, cycle); };
}

}  // namespace korvane
