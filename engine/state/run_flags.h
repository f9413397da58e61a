#pragma once
// The run-wide values of a control file: its global flag and output-flag lines, the
// refinement-control line, the closing search and single-crystal lines and the linear
// restraints.
#include <array>
#include <string>

namespace korvane {

// Fixed sizes of the control-file model.
inline constexpr int Max_Patterns = 80;
inline constexpr int Max_Phases = 16;
inline constexpr int Title_Length = 150;
inline constexpr int Max_Linear_Restraints = 30;
inline constexpr int Max_Linear_Restraint_Terms = 10;
// Basis-function numbers on the real/imaginary switch line of the control file.
inline constexpr int Max_Real_Imag_Coefficients = 12;
inline constexpr int Seed_Copies = 8;

// One linear restraint: value = sum of coefficient x parameter, with its sigma.
struct Linear_Restraint {
    std::string Name;  // 8 characters
    int N_Terms = 0;   // at most Max_Linear_Restraint_Terms
    float Value = 0.0f;
    float Sigma = 0.0f;
    std::array<float, Max_Linear_Restraint_Terms> Coefficient{};
    std::array<int, Max_Linear_Restraint_Terms> Parameter{};  // parameter numbers
    float Calculated = 0.0f;  // the combination at the values of the last cycle (kept by the cycles)
};

struct Run_Flags_Record {
    // First lines of the file (survive Reset_Run_Flags).
    std::string Title;                     // 150 characters
    bool Print_Pcr = false;                // title contains "print_pcr": debug listing on
    float Current_Global_Chi2 = 1.0e8f;    // from "! Current global Chi2 (Bragg contrib.) = "
    int NPATT = 1;                         // number of patterns
    bool No_NPATT_Line = true;             // false once an "NPATT" line was read

    // Global flag line.
    int Nph = 1;  // number of phases
    int Dum = 0;
    int Ias = 0;
    int Nre = 0;  // number of limit lines
    int& NSELPAR() { return Nre; }   // the searches' count of selected parameters
    int Cry = 0;  // 0 powder; >=1 integrated intensities; |2| Monte Carlo, |3| annealing, 4 single crystal
    bool Opt_Switch = false;  // Opt = 1
    bool Aut = false;         // Aut = 1: automatic numbering of the codes

    // Global output-flag line.
    int Mat = 0;
    int Pcr = 1;
    int NLI = 0;  // number of linear restraints
    int Rpa = 0;
    int Sym = 0;
    int Sho = 0;

    // Refinement control.
    int NCY = 1;
    float Eps = 0.1f;
    float R_at = 1.0f;
    float R_an = 1.0f;
    float R_pr = 1.0f;
    float R_gl = 1.0f;
    int Refined_Parameter_Count = 0;  // "Number of refined parameters"
    int& Varied_Parameter_Count() { return Refined_Parameter_Count; }

    int Plot_Pattern = 1;  // pattern to plot
    int& Graph_Pattern() { return Plot_Pattern; }

    // Monte Carlo search and simulated annealing.
    int Nconfg = 0;  // also NCyclM of simulated annealing (same place)
    int& NCyclM() { return Nconfg; }
    int Nsolu = 0;
    int Num_Ref = 0;
    int Nscalef = 0;
    float T_ini = 0.0f;
    float Anneal = 0.0f;
    float Accept = 0.0f;
    bool Negative_Accept = false;  // Accept was given negative
    int NumTemps = 0;
    int NumThCyc = 0;
    int InitConf = 0;
    std::array<int, Seed_Copies> Seed_Random{};
    int NAlgor = 0;
    int ISwap = 0;
    int Var_Real_Imag = 0;
    std::array<int, Max_Real_Imag_Coefficients> Real_Imag_Coefficients{};

    // Single-crystal job (Cry = 4): the beam polarisations; the wavelength, the data
    // codes and the UB matrix are the phases' own (Phase_Records).
    float Polarp = 0.0f;
    float Polarm = 0.0f;

    // Linear restraints (NLI of them).
    std::array<Linear_Restraint, Max_Linear_Restraints> Linear_Restraints{};
};

inline Run_Flags_Record Run_Flags;
// The linear restraints of the control file (the first NLI are in use).
inline std::array<Linear_Restraint, Max_Linear_Restraints>& Linear_Restraint_Table = Run_Flags.Linear_Restraints;

// Back to the starting values; the title, the print_pcr switch, NPATT, the NPATT-line
// switch and the current global Chi2 are kept (they are read before the reset), and the
// Aut switch, which the reader and the code decoding set themselves.
inline void Reset_Run_Flags() {
    Run_Flags_Record kept;
    kept.Title = std::move(Run_Flags.Title);
    kept.Print_Pcr = Run_Flags.Print_Pcr;
    kept.Current_Global_Chi2 = Run_Flags.Current_Global_Chi2;
    kept.NPATT = Run_Flags.NPATT;
    kept.No_NPATT_Line = Run_Flags.No_NPATT_Line;
    kept.Aut = Run_Flags.Aut;
    Run_Flags = std::move(kept);
}

}  // namespace korvane
