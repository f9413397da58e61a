#pragma once
// The end of a run: final observed intensities and agreement, the rewrite of the
// control file, the final listings and every result file the control file asks for.
//
// What the run must hand it (engine state, nothing by argument but the dimension):
//  - the control-file model (Run_Flags, Pattern_Records, Phase_Records with their
//    per-pattern slots, CODFIL) with the refined values of the last cycle;
//  - per pattern its NPTS (Cycle_Patterns) and filled point columns TXV, Y, VAR, YC
//    (the Bragg part only, without background), BK and KR; Observed_Patterns for the
//    grid flag and the sample temperature; Resolution_Records;
//  - per pattern and phase NREFL and the reflection arrays (IREFS, IHKL, REFS, FF, ...)
//    of the pattern's list, phases in blocks or merged by position;
//  - the refinement arrays after the last solution: NREFPAR, RJAC (covariance), VALX,
//    SVALX, NAMPAR; GLOBAL_CHI_2 and CHI2_INITIAL; Pattern_Reliabilities;
//  - Run_Flags.Current_Global_Chi2 set to the final Chi2 when it is to go into the
//    rewritten control file;
//  - the listings open: .out on unit 7, .sum on unit 8, .rpa on unit 2 when Rpa > 0,
//    and the control file on unit 1 (it is rewritten over unit 1 or to ".new");
//  - End_Of_Run_Writers filled with the writers of the other engine folders that
//    the run links (structure export, CIF, single-crystal, atom information); a writer
//    left empty is skipped.
// The run driver calls it after the least-squares cycles ended normally and after a
// simulated-annealing or Monte Carlo search; never after an unrecoverable divergence.
#include <array>
#include <complex>
#include <functional>
#include <string>
#include <string_view>

#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

// Final results per pattern and phase, [pattern-1][phase-1], cleared at the start of
// the report: Bragg R, RF, summed observed intensity, integrated-intensity Chi2.
using Pattern_Phase_Table = std::array<std::array<float, NPHT>, Max_Patterns>;
inline Pattern_Phase_Table RBRAGG{};
inline Pattern_Phase_Table RF_PHASE{};
inline Pattern_Phase_Table IOBS_SUM{};
inline Pattern_Phase_Table CHI2_INT_SUM{};

// Weight fractions and their standard deviations (per cent) of the last pattern
// processed, phase p at [p-1]; the sequential results file reads them.
inline std::array<float, NPHT> Weight_Fraction{};
inline std::array<float, NPHT> Weight_Fraction_Sigma{};

// Background minimum and largest of observed and calculated-plus-background of each
// pattern, [pattern-1], as handed to the plot-file writers.
inline std::array<float, Max_Patterns> Final_Background_Min{};
inline std::array<float, Max_Patterns> Final_Intensity_Max{};

// Writers of other engine folders that the report calls at their place. The run fills
// the ones it links; an empty one is skipped.
struct End_Of_Run_Writer_Table {
    // Formula weight and ATZ of a phase from its atoms (print flag 0: no lines).
    std::function<void(int phase, float& formula_weight, float& atz, int print)> atom_info;
    std::function<void(int phase, int nat)> mode_structures;
    std::function<void(int phase)> viewer_domain_files;
    // Structure of a phase to the viewer file open on unit (mode -1, -10 or 0, or the
    // number of a linked phase).
    std::function<void(int phase, int atom_offset, int unit, int mode)> viewer_file;
    std::function<void(int phase)> sch_file;
    std::function<void(int phase)> bond_valence;
    std::function<void(int phase, int atom_offset)> magnetic_cif_p1;
    std::function<void(const std::string& file, int phase)> magnetic_cif;
    // VESTA file of one phase (phase >= 1) or of the run (phase 0), written while
    // pattern m is treated (its density grid).
    std::function<void(int phase, int m)> vesta_file;
    std::function<void(int pattern)> shelx_ins;
    std::function<void(int pattern)> density_map_template;
    std::function<void(int pattern)> superflip_input;
    std::function<void(int pattern)> edma_input;
    std::function<void(int phase, int atom_offset)> atm_file;
    std::function<void(const std::string& file, int nph, int pattern)> cif_report;
    std::function<void(const std::string& file, int pattern)> cif_powder_section;
    // Integrated intensities: the agreement of a phase with its listings and files.
    std::function<void(int pattern, int phase, int mode, int cycle)> sx_agreement;
    std::function<void(int pattern, int nref, int phase)> magnetic_sf_file;
    // Kind of the single-crystal data of a phase in a pattern (2: flipping ratios), and
    // the magnetic structure factor that the spin-density synthesis sums.
    std::function<int(int pattern, int phase)> sx_data_kind;
    std::function<std::complex<float>(int pattern, int phase, int nsym, int nat, int offset, int cen, float h, float k,
                                      float l, float s2)>
        spin_density_sf;
    // Contribution of one phase to the calculated profile of a pattern.
    std::function<void(int pattern, int phase, int flag)> phase_contributions;
};
inline End_Of_Run_Writer_Table End_Of_Run_Writers;

// Where the refined control file goes.
struct Control_File_Decision {
    int Pcr = 0;           // 0 not written, 1 over the control file, 2 the ".new" file
    bool Warning = false;  // the Chi2 test sent it to ".new"
};

// The rewrite rule: nothing for Pcr 0; a refinement (|Cry| < 2, no simulated pattern,
// Pcr 1) rewrites in place only when 1.2 x chi2_initial > final_chi2 (strictly) or a
// sequential series runs, else it goes to ".new" with the warning; searches,
// simulations and Pcr 2 keep their Pcr.
Control_File_Decision Decide_Control_File(int pcr, int cry, bool simulated_present, float chi2_initial,
                                          float final_chi2, int sequential_mode);

// Applies the decision to the run: Pcr becomes 2 when the Chi2 test says so, the
// writer runs, the warning lines go to the run log, units 1 and 19 are closed. A file
// the writer cannot create is reported on the run log.
void Write_Final_Control_File(bool simulated_present);

// True when pattern p (1-based) is a simulation: |Job| >= 2 and Job != 4.
bool Simulated_Pattern(int p);

// The report's view of the control-file model, by pattern p and phase ph (1-based).
// PAT_USED (the pattern takes part in the run) is the state's. ANOMALOUS_CODE: -1 reference pattern,
// 1 anomalous difference, 2 simulated anomalous difference. MAGNETIC_CIF_FLAG: the
// phase gets the full magnetic CIF and VESTA files (|Jbt| = 10 with Isy = 2, or
// Jbt = -6). COMMANDS_INDEX: the phase's magnetic-domain description (0 none).
// SEQUENTIAL_MODE: 1 while a sequential series runs.
int ANOMALOUS_CODE(int p);
bool MAGNETIC_CIF_FLAG(int ph);
int COMMANDS_INDEX(int ph);
int SEQUENTIAL_MODE();

// The report. n_dim is the dimension of the weight-fraction arrays (16).
void End_Of_Run_Report(int& n_dim);

}  // namespace korvane
