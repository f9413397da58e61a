// The phases in order, then the closing sections of a control file: limit lines, the
// Monte Carlo, simulated-annealing or single-crystal lines, and the linear restraints.
#include <algorithm>
#include <array>
#include <cmath>

#include "control_file/pcr_lines.h"
#include "control_file/pcr_sections.h"
#include "control_file/read_control_file.h"
#include "control_file/read_phase_atoms.h"
#include "control_file/read_phase_block.h"
#include "control_file/read_phase_profile_data.h"
#include "control_file/read_soft_restraints.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/findfmt.h"

namespace korvane {

namespace {

using odx::FindFMT_Status;

// Turns the file's numbering from 1 into an array index, so 1 gives 0. An argument of 0 would wrap
// to a huge unsigned index, so a number read from the file needs its range check first.
std::size_t at(int one_based) { return static_cast<std::size_t>(one_based - 1); }

bool read_limit_lines() {
    Run_Flags_Record& f = Run_Flags;
    if (f.Nre == 0) return true;
    // A negative count reads no limit line; more lines than parameters have no room.
    if (f.Nre > MaxPARAM) {
        Set_Pcr_Error({rt::format_whole("(a,i6,a,i6)", " Number of limit lines:", f.Nre, "  Maximum:", MaxPARAM),
                       " Too many parameter limits "});
        return false;
    }
    const int n = std::clamp(f.Refined_Parameter_Count, 0, MaxPARAM);  // a count past MaxPARAM would read past the parameter lists
    // Clears the marks and limits of an earlier read, so a parameter that no limit line names ends
    // with mark 0.
    for (int p = 1; p <= n; ++p) {
        NUMPAR[at(p)] = 0;
        VLIM1[at(p)] = 0.0f;
        VLIM2[at(p)] = 0.0f;
    }
    for (int k = 1; k <= f.Nre; ++k) {
        int p = 0, boundary = 0;
        float low = 0.0f, high = 0.0f, step = 0.0f;
        std::string name;
        if (!Read_Pcr_Record("ifffi8", p, low, high, step, boundary, name)) return false;
        // The number is used as a subscript below, so it has to be checked before anything is
        // stored.
        if (p < 1 || p > MaxPARAM) {
            Set_Pcr_Error({rt::format_whole("(a,i6,a,i4,a,i6)", " Parameter number", p, " of limit line", k,
                                      " outside 1 to", MaxPARAM)});
            return false;
        }
        ILI[at(k)] = p;
        VLIM1[at(p)] = low;
        VLIM2[at(p)] = high;
        // The editor keeps a step of -0.0 as read (it is not negative).
        DVX[at(k)] = Editor_Reading_Rules ? (step < 0.0f ? -step : step) : std::abs(step);
        // DVX loses the sign of the step, so it is kept here: a step of -0.5 gives DVX 0.5 and VX
        // 1.
        if (step < 0.0f) VX[at(k)] = 1.0f;
        JPOUT[at(k)] = boundary;
        NAMPAR[at(p)] = name.substr(0, 8);
        NUMPAR[at(p)] = 1;
    }
    return true;
}

// Scans the parameter numbers stored by read_limit_lines, which must have run before. Lines for
// parameters 3, 7 and 5 give 7; without limit lines the result is 0.
int largest_limited_parameter() {
    int n = 0;
    for (int k = 1; k <= Run_Flags.Nre; ++k) n = std::max(n, ILI[at(k)]);
    return n;
}

bool read_monte_carlo() {
    Run_Flags_Record& f = Run_Flags;
    // The count becomes the highest limited number, not the number of limit lines, so gaps in the
    // numbering are counted in.
    f.Refined_Parameter_Count = largest_limited_parameter();
    return Read_Pcr_Record("iiii", f.Nconfg, f.Nsolu, f.Num_Ref, f.Nscalef);
}

bool read_simulated_annealing() {
    Run_Flags_Record& f = Run_Flags;
    f.Refined_Parameter_Count = largest_limited_parameter();
    if (!Read_Pcr_Record("fffiiii", f.T_ini, f.Anneal, f.Accept, f.NumTemps, f.NumThCyc, f.InitConf,
                         f.Seed_Random[0]))
        return false;
    // The line carries a single seed, which is repeated through the rest of the list.
    std::fill(f.Seed_Random.begin() + 1, f.Seed_Random.end(), f.Seed_Random[0]);
    // The sign has to be taken before the next step removes it: -0.3 is kept as 0.3 with the flag
    // set.
    f.Negative_Accept = f.Accept < 0.0f;
    f.Accept = std::abs(f.Accept);
    if (!Read_Pcr_Record("iiiii", f.NCyclM(), f.Nsolu, f.Num_Ref, f.Nscalef, f.NAlgor)) return false;
    int unused1 = 0, unused2 = 0, unused3 = 0;
    if (!Read_Pcr_Record("iiiii", f.ISwap, f.Var_Real_Imag, unused1, unused2, unused3)) return false;
    // Isy of phase 1 comes from the phase blocks, so they must be read before this test. It
    // decides whether one more record is consumed, and so where the following section starts.
    if (f.Var_Real_Imag != 0 && Phase_Records[0].Isy == -2) {
        // The line holds 12 switch coefficients; a larger count has no room on it.
        if (f.Var_Real_Imag > Max_Real_Imag_Coefficients) {
            Set_Pcr_Error({rt::format_whole("(a,i6,a,i3)", " Var-Real/Imag:", f.Var_Real_Imag, "  Maximum:",
                                      Max_Real_Imag_Coefficients)});
            return false;
        }
        // A negative count still has its coefficient line, of which nothing is kept.
        std::array<int, Max_Real_Imag_Coefficients> c{};
        if (!Read_Pcr_Record("iiiiiiiiiiii", c)) return false;
        // Only the leading values are copied: a count of 3 stores three and leaves the later
        // entries as they were.
        std::copy_n(c.begin(), std::max(f.Var_Real_Imag, 0), f.Real_Imag_Coefficients.begin());
    }
    const int ipr = Pattern_Records[0].Ipr;
    if (ipr == -1 || ipr == -2) Read_Profile_Intensity_File(1);
    // The status is tested because the intensity file read above gives no result of its own here.
    return FindFMT_Status == 0;
}

bool read_single_crystal_line() {
    // The line gives the values of phase 1 in pattern 1; the switch itself is not kept.
    Run_Flags_Record& f = Run_Flags;
    Phase_Record& ph = Phase_Records[0];
    Phase_Pattern_Record& pp = ph.Pattern[0];
    int ub_mat = 0;
    if (!Read_Pcr_Record("fiiffi", pp.SX_Lambda, pp.itypd, pp.ipow, f.Polarp, f.Polarm, ub_mat)) return false;
    if (ub_mat != 0) {
        for (auto& row : ph.UB_Matrix)
            if (!Read_Pcr_Record("fff", row)) return false;
        // Set only once all rows are read, so a failed row does not mark the matrix as given.
        ph.UB_Given = true;
    }
    return true;
}

bool read_linear_restraints() {
    Run_Flags_Record& f = Run_Flags;
    if (f.NLI <= 0) return true;
    const std::string failure = rt::format("(a,i3,a)", " Error reading the", f.NLI, " linear restraints# ");
    if (f.NLI > Max_Linear_Restraints) {
        Set_Pcr_Error({failure, rt::format_whole("(a,i3)", " Maximum number of linear restraints:", Max_Linear_Restraints)});
        return false;
    }
    for (int k = 1; k <= f.NLI; ++k) {
        Linear_Restraint& r = f.Linear_Restraints[at(k)];
        if (!Read_Pcr_Record("8iff", r.Name, r.N_Terms, r.Value, r.Sigma)) {
            Set_Pcr_Error({failure});
            return false;
        }
        // A count of 0 or less takes no term; the terms line holds at most ten.
        if (r.N_Terms > Max_Linear_Restraint_Terms) {
            Set_Pcr_Error({failure, rt::format_whole("(a,i3)", " Maximum number of terms of a linear restraint:",
                                               Max_Linear_Restraint_Terms)});
            return false;
        }
        // The terms line holds up to ten pairs (coefficient, parameter number); the first
        // N_Terms of them are the restraint's.
        std::array<float, Max_Linear_Restraint_Terms> coefficient{};
        std::array<int, Max_Linear_Restraint_Terms> parameter{};
        std::array<rt::InItem, 2 * Max_Linear_Restraint_Terms> items{};
        // Coefficients take the even places and parameter numbers the odd ones, matching the
        // alternating template: pair t = 3 fills items 6 and 7.
        for (std::size_t t = 0; t < items.size() / 2; ++t) {
            items[2 * t] = {rt::InItem::Kind::real4, &coefficient[t]};
            items[2 * t + 1] = {rt::InItem::Kind::integer, &parameter[t]};
        }
        odx::FindFMT(Pcr_Unit, Pcr_Cursor.Line, "fifififififififififi", Pcr_Cursor.Format, Pcr_Cursor.Echo_Unit);
        // The fields are read only if the line itself was accepted.
        if (FindFMT_Status != 0 || !Read_Pcr_Fields(items)) {
            Set_Pcr_Error({failure});
            return false;
        }
        // Clears the pairs beyond the count: with N_Terms 3, indices 0 to 2 stay. The clamp comes
        // before the cast, since a negative count would turn into a huge start and nothing would
        // be cleared.
        for (std::size_t t = static_cast<std::size_t>(std::max(r.N_Terms, 0)); t < coefficient.size(); ++t) {
            coefficient[t] = 0.0f;
            parameter[t] = 0;
        }
        r.Coefficient = coefficient;
        r.Parameter = parameter;
    }
    return true;
}

bool read_phases() {
    // Both flags are cleared once, ahead of the loop, so this function does not undo for phase 2
    // what phase 1 has set.
    Restraints_Present = false;
    Integrated_Intensity_Phase_Seen = false;
    for (int n = 1; n <= Run_Flags.Nph; ++n) {
        int nat = 0;
        Read_Phase_Block(n, nat);
        if (FindFMT_Status != 0) return false;
        const Phase_Record& ph = Phase_Records[at(n)];
        const int jbt = std::abs(ph.Jbt);
        // Atoms are skipped for Jbt 3 or -3 whatever nat is, and for 2 or -2 only when nat is 0;
        // Jbt -2 with nat 4 still reads them.
        if (!(jbt == 3 || (jbt == 2 && nat == 0))) {
            Read_Phase_Atoms(n, nat);
            if (FindFMT_Status != 0) return false;
        }
        Read_Phase_Profile_Data(n);
        if (FindFMT_Status != 0) return false;
        Read_Soft_Restraints(n);
        if (FindFMT_Status != 0) return false;
    }
    return true;
}

}  // namespace

// Limit lines come first because the Monte Carlo and annealing readers take their parameter count
// from them. Failures reach the caller through FindFMT_Status, so the result of the last reader
// can be dropped.
void Read_Closing_Sections() {
    if (!read_limit_lines()) return;
    bool ok = true;
    switch (Run_Flags.Cry) {
        case 2: ok = read_monte_carlo(); break;
        case 3: ok = read_simulated_annealing(); break;
        case 4: ok = read_single_crystal_line(); break;
        default: break;
    }
    if (!ok) return;
    read_linear_restraints();
}

void Read_Pattern_And_Phase_Blocks() {
    Read_Pattern_Blocks();
    if (FindFMT_Status != 0) return;
    // Checked before the phase loop, which uses the phase number as an index into Phase_Records.
    if (Run_Flags.Nph > Max_Phases) {
        Set_Pcr_Error({rt::format_whole("(a,i4,a,i3)", " Number of phases:", Run_Flags.Nph, "  Maximum:", Max_Phases)});
        return;
    }
    if (!read_phases()) return;
    Read_Closing_Sections();
}

}  // namespace korvane
