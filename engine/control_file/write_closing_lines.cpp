// Closing blocks of the control file: parameter limits, Monte Carlo, annealing or
// single-crystal lines, linear restraints and the plot range.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control_file/read_control_file.h"
#include "control_file/write_pcr_lines.h"
#include "runtime/format.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane::pcr_write {

void Update_Cell_Limits() {
    const int nre = std::min(Run_Flags.Nre, ILI.allocated ? static_cast<int>(ILI.size()) : 0);  // Nre past ILI would read past the limited parameters
    if (nre < 1) return;
    for (int p = 1; p <= std::min(Run_Flags.NPATT, Max_Phase_Patterns); ++p) {  // NPATT past Max_Phase_Patterns would read past the phase-pattern blocks
        if (Pattern_Use_Flags(p) == 0) continue;
        for (int ph = 1; ph <= std::min(Run_Flags.Nph, NPHT); ++ph) {  // Nph past NPHT would read past Phase_Records
            // A phase whose limits were never turned internal holds them in VLIM1 and VLIM2.
            if (!Cell_Limits_Kept[static_cast<std::size_t>(ph - 1)]) continue;
            const auto& numbers = Phase_Pattern_Numbers[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(p - 1)];
            for (int t = 1; t <= nre; ++t) {
                const int n = ILI[static_cast<std::size_t>(t - 1)];
                if (n < 1 || static_cast<std::size_t>(n) > VLIM1.size() || static_cast<std::size_t>(n) > VLIM2.size()) continue;  // a parameter past VLIM1 or VLIM2 would read past the limits
                for (int q = 0; q < 6; ++q)
                    if (numbers[static_cast<std::size_t>(5 + q)] == n) {
                        const auto& pair = Cell_Limits[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(q)];
                        VLIM1[static_cast<std::size_t>(n - 1)] = pair[0];
                        VLIM2[static_cast<std::size_t>(n - 1)] = pair[1];
                    }
            }
        }
    }
}

void Write_Closing_Blocks() {
    const Run_Flags_Record& f = Run_Flags;
    const auto at = [](int k) { return static_cast<std::size_t>(k - 1); };
    if (f.Nre != 0) {
        Update_Cell_Limits();
        const bool search = std::abs(f.Cry) >= 3;
        Line(search ? "! Limits for selected parameters (+ steps & BoundCond for SA):" : "! Limits for selected parameters :");
        const int entries = ILI.allocated ? std::min(f.Nre, static_cast<int>(ILI.size())) : 0;  // Nre past ILI would read past the limited parameters
        for (int t = 1; t <= entries; ++t) {
            const int n = ILI[at(t)];
            const bool known = n >= 1 && static_cast<std::size_t>(n) <= VLIM1.size();
            const float low = known ? VLIM1[at(n)] : 0.0f, high = known ? VLIM2[at(n)] : 0.0f;
            const std::string name = known && static_cast<std::size_t>(n) <= NAMPAR.size() ? NAMPAR[at(n)] : std::string();
            // A step given negative is shown negative again. The run keeps the signed step;
            // the editor leaves its records as read, so that saving twice writes the same file.
            float step = 0.0f;
            int boundary = 0;
            if (search) {
                const float dvx = DVX[at(t)];
                step = VX[at(t)] > 0.01f ? -std::max(dvx, 0.001f) : dvx;
                if (VX[at(t)] > 0.01f && !Editor_Reading_Rules) DVX[at(t)] = step;
                boundary = JPOUT[at(t)];
            }
            Fmt("(I4,3F12.4,I4,2X,a)", n, low, high, step, boundary, Pad(name, 20));
        }
    }
    if (f.Cry == 2) {
        Line("! Nconfg   Nsolu  Num_Ref  Nscalef");
        Fmt("(4I8)", f.Nconfg, f.Nsolu, f.Num_Ref, f.Nscalef);
    } else if (f.Cry == 3) {
        // Likewise a negative Accept: the run keeps it negated, the editor only writes it so.
        const float accept = f.Negative_Accept ? -f.Accept : f.Accept;
        if (f.Negative_Accept && !Editor_Reading_Rules) Run_Flags.Accept = accept;
        if (f.Seed_Random[0] != 0) {
            Line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
            Fmt("(F9.5,F9.4,F9.5,3I9,I13)", f.T_ini, f.Anneal, accept, f.NumTemps, f.NumThCyc, f.InitConf, f.Seed_Random[0]);
        } else {
            Line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
            Fmt("(F9.5,F9.4,F9.5,3I9)", f.T_ini, f.Anneal, accept, f.NumTemps, f.NumThCyc, f.InitConf);
        }
        Line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
        Fmt("(5I8)", f.Nconfg, f.Nsolu, f.Num_Ref, f.Nscalef, f.NAlgor);
        Line("! ISwap     Var-Real/Imag");
        Fmt("(2I8)", f.ISwap, f.Var_Real_Imag);
        if (f.Var_Real_Imag != 0 && Phase(1).Isy == -2) {
            // The reader takes all the switch coefficients from one line.
            Line("! Coefficients for Real/Imag switch");
            const int n = std::clamp(f.Var_Real_Imag, 0, Max_Real_Imag_Coefficients);  // a count past the table would read past the real/imaginary coefficients
            Fmt("(12I8)", std::vector<int>(f.Real_Imag_Coefficients.begin(), f.Real_Imag_Coefficients.begin() + n));
        }
    } else if (f.Cry == 4) {
        Line("! Parameters for Single X-tal calculations");
        Line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
        // Those of phase 1 in pattern 1, as the reader fills them.
        const Phase_Pattern_Record& pp = Phase(1).Pattern[0];
        Fmt("(F8.4,2I8,2F10.5,I5)", pp.SX_Lambda, pp.itypd, pp.ipow, f.Polarp, f.Polarm,
            Phase(1).UB_Given ? 1 : 0);
        if (Phase(1).UB_Given) {
            Line("! UB_matrix");
            for (const auto& row : Phase(1).UB_Matrix) Fmt("(3F12.6)", row);
        }
    }
    if (f.NLI >= 1) {
        Fmt("(a,i2,a)", "!  Set of ", f.NLI, " linear restraints:");
        Line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
        for (int k = 1; k <= std::min(f.NLI, Max_Linear_Restraints); ++k) {  // NLI past Max_Linear_Restraints would read past the restraint list
            const Linear_Restraint& r = f.Linear_Restraints[at(k)];
            // The value the cycles found for the combination in the last cycle.
            Fmt("(a,I3,2F16.6,a,F16.6)", Pad(r.Name, 8), r.N_Terms, r.Value, r.Sigma,
                "          -> Current calculated value: ", r.Calculated);
            std::vector<rt::OutItem> items;
            for (int t = 0; t < std::clamp(r.N_Terms, 0, Max_Linear_Restraint_Terms); ++t) {  // more terms than the table holds would read past the equation terms
                const auto term = rt::out_items(r.Coefficient[static_cast<std::size_t>(t)], r.Parameter[static_cast<std::size_t>(t)]);
                items.insert(items.end(), term.begin(), term.end());
            }
            std::string terms;
            if (!items.empty()) rt::format_text("(10(F8.4,I3,1X))", items, terms);
            // An empty line would be passed over by the reader.
            Line(terms.empty() ? rt::format("(F8.4,I3,1X)", 0.0f, 0) : terms);
        }
    }
    // A Plot_Pattern of 0 would read before the pattern records, and one past NPATT (left by
    // a removed pattern) would write the plot range of a pattern the file does not have.
    const int ip = std::clamp(f.Plot_Pattern, 1, std::max(f.NPATT, 1));
    const Pattern_Record& q = Pattern(ip);
    if (f.Rpa == 2 || std::abs(q.Ls2) == 4) {
        Line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
        Fmt("(2F12.3,I8)", q.Plot_Range_Min, q.Plot_Range_Max, ip);
    }
}

}  // namespace korvane::pcr_write
