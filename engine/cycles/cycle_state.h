#pragma once
// State of the least-squares cycles that lives for the whole run: the cycle counter,
// the global Chi2 values, the condition of the last solution, the parameters stopped
// at a limit, the per-pattern counts of a cycle and the results of the linear restraints.
#include <array>
#include <string>

#include "state/run_flags.h"

namespace korvane {

inline int NREFPAR = 0;                // order of the normal equations (set by the cycle loop)
inline int ICYCLE = 0;                 // current cycle
inline int& CycleNo = ICYCLE;           // the same, as the once-per-cycle caches name it
// The last cycle that ran (ICYCLE is set to NCY on convergence); 0 before the first.
inline int Cycle_Reached = 0;
inline float GLOBAL_CHI_2 = 0.0f;      // global Chi2 of the last cycle, without restraints
inline float CHI2_INITIAL = 1.0e8f;    // reference of the end-of-run rewrite test
inline float Sum_WRes = 0.0f;          // sum over powder patterns of W_PAT x SumWRes
inline float Condition = 0.0f;         // condition estimate of the last solved matrix
inline int N_JPOUT = 0;                // entries of JPOUT in the current update pass

// Per-phase flags of the structure-factor kernels, all cleared at the start of a cycle.
inline std::array<int, 32> SF_Table_Ready{};
// Lines printed at each cycle: entry 0 names the control file, entry p the data file of
// pattern p (set at the entry of the cycle loop).
inline std::array<std::string, Max_Patterns + 1> Cycle_Titles{};
// Buffer of composed messages and of the run-time format of the matrix print.
inline std::string Message_Line;
// File name of the per-cycle viewer files.
inline std::string Work_File_Name;

// Per-pattern values of one cycle (pattern p is element p-1). NPTS is set by the run
// set-up; the others are rewritten at every cycle.
struct Cycle_Pattern_Record {
    int NPTS = 0;          // points of the pattern
    float SumWRes = 0.0f;  // weighted sum of squared residuals
    int NPTS_Used = 0;     // points not excluded
    int NPTS_Bragg = 0;    // points with Bragg contributions
    bool Bkg_Recalc = false;  // background recomputed at every cycle
    bool Bkg_File = false;    // signed background code +1
    bool Bkg_Points_Refined = false;
    int Cur_NRef1 = 0, Cur_NRef2 = 0;  // run of reflections of the current point (0: none)
    std::string Data_File_Code;  // name of the data file without extension
};
inline std::array<Cycle_Pattern_Record, Max_Patterns> Cycle_Patterns{};

// The point sweep's counters of pattern p (1-based): points visited outside excluded
// regions, and those of them that some reflection reaches.
inline int& Points_Used(int p) { return Cycle_Patterns[static_cast<std::size_t>(p - 1)].NPTS_Used; }
inline int& Points_With_Peaks(int p) { return Cycle_Patterns[static_cast<std::size_t>(p - 1)].NPTS_Bragg; }

// Switches of the run set-up read by the loop.
inline std::string Control_File_Code;   // control file without extension
inline int Conv_On_Shifts = 1;          // 0: converged when Chi2 no longer changes
inline int Int_Data_Present = 0;        // some pattern holds integrated intensities
inline bool Single_Pattern_Format = false;

// Linear restraints after the last cycle: the combination at the current values and
// LR = sum of w (V - calculated)^2.
inline std::array<float, Max_Linear_Restraints> Linear_Restraint_Calculated{};
inline float Linear_Restraint_Sum = 0.0f;

}  // namespace korvane
