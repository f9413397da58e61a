/*
 * Sorts the phases of a pattern into class numbers, combines these with the profile codes into one
 * mode per pattern, and maps a mode to the routine pair that calculates it. A mode is a base of 0
 * or 10 plus an offset of 0, 1 or 5, and also indexes the name table for the report. The table
 * order, the sums and the thresholds of Routines_For_Mode rest on the same numbering and must
 * change together.
 */
#include "profiles/calculation_modes.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "runtime/format.h"

namespace korvane {

const std::array<const char*, N_Calc_Modes> Calc_Mode_Names{
    "CM_GENERAL     ", "CM_NEUTRONS_N  ", "CM_NEUTRONS_NM ", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB ",
    "CM_XRAYS       ", "CM_XRAYS_MIC   ", "CM_XRAYS_RB    ", "CM_PROFILEMATCH", "CM_GENERAL     ",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N  ", "PV_NEUTRONS_NM ", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB ",
    "PV_XRAYS       ", "PV_XRAYS_MIC   ", "PV_XRAYS_RB    ", "PV_PROFILEMATCH"};

namespace {
constexpr int Max_Phases = 16;

int phase_class(const Mode_Phase_Inputs& ph, const Mode_Phase_Pattern_Inputs& pp, int uni) {
    const bool k = ph.Size_Model == 0 && ph.Str == 0 && ph.Strain_Model == 0 &&
                   (pp.Npr == 5 || pp.Npr == 12 || (pp.Npr == 7 && uni == 0));
    // Clearing the bit of value 2 makes Jtyp 2 count as 0 and 3 as 1. A negative Jtyp matches
    // neither, so only the Jbt 4 branch, which takes the magnitude, accepts -1.
    const int jt = pp.Jtyp & ~2;
    if (ph.Jbt == 4) {
        if (jt == 0) return 7;
        if ((std::abs(pp.Jtyp) & ~2) == 1) return 4;
        return 0;
    }
    if (ph.Jbt == 0 || std::abs(ph.Jbt) == 2 || std::abs(ph.Jbt) == 3) {
        if (jt == 0) return k ? 5 : 6;
        if (jt == 1) return k ? 1 : 3;
        return 0;
    }
    if (std::abs(ph.Jbt) == 1) return 2;
    return 0;
}
}  // namespace

std::vector<int> Assign_Calculation_Modes(bool opt, const std::vector<Mode_Phase_Inputs>& phases,
                                          const std::vector<std::vector<Mode_Phase_Pattern_Inputs>>& pp,
                                          const std::vector<int>& uni, std::vector<std::string>* lines) {
    const int npatt = static_cast<int>(pp.size());
    const int nph = std::min<int>(static_cast<int>(phases.size()), Max_Phases);
    std::vector<int> mode(npatt, 0);
    // Kept outside the pattern loop: a phase that skips a pattern keeps its class from an earlier
    // one, or 0 if it had none.
    std::array<int, Max_Phases> cls{};
    for (int ip = 0; ip < npatt && opt; ++ip) {
        // Stays true when no phase contributes, so such a pattern also gets base 10.
        bool all7 = true;
        for (int f = 0; f < nph; ++f)
            if (pp[ip][f].Contributes && pp[ip][f].Npr != 7) all7 = false;
        if (nph < 1 || all7) mode[ip] = 10;
        for (int f = 0; f < nph; ++f) {
            if (!pp[ip][f].Contributes) continue;
            cls[f] = phase_class(phases[f], pp[ip][f], uni[ip]);
        }
        // All sixteen slots are examined, those beyond the phases in use included.
        if (std::all_of(cls.begin(), cls.end(), [](int c) { return c == 1; }))
            mode[ip] += 1;
        else if (std::all_of(cls.begin(), cls.end(), [](int c) { return c == 5; }))
            mode[ip] += 5;
    }
    if (lines) {
        lines->clear();
        if (!opt) {
            lines->push_back(" => No optimization for routine tasks");
        } else {
            lines->push_back(" => Optimizations for routine tasks applied:");
            for (int ip = 0; ip < npatt; ++ip) {
                lines->push_back(rt::format("(a,i3,2x,a)", " => Calculation mode for patter#: ", ip + 1,
                                            std::string_view(Calc_Mode_Names[mode[ip]])));
            }
            lines->push_back(" ");
        }
    }
    return mode;
}

// Modes 11 and 15 go with 10, since 1 and 5 are compared with the whole mode, not its offset.
Routine_Pair Routines_For_Mode(int mode) {
    if (mode == 1 || mode == 5) return Routine_Pair::Fast;
    if (mode >= 10) return Routine_Pair::Pseudo_Voigt;
    return Routine_Pair::General;
}

}  // namespace korvane
