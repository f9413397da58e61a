#pragma once
// Calculation mode of every pattern: which pair of reflection and point routines a
// constant-wavelength pattern is calculated with.
#include <array>
#include <string>
#include <vector>

namespace korvane {

inline constexpr int N_Calc_Modes = 19;
extern const std::array<const char*, N_Calc_Modes> Calc_Mode_Names;  // 15 characters each

// Inputs of the rule for one phase.
struct Mode_Phase_Inputs {
    int Jbt = 0;
    int Str = 0;
    int Size_Model = 0;
    int Strain_Model = 0;
};
// Per phase and pattern.
struct Mode_Phase_Pattern_Inputs {
    bool Contributes = true;
    int Npr = 5;
    int Jtyp = 0;
};

// Modes of the patterns (0-based vectors): pp[pattern][phase]. Phase classes carry over
// between patterns for phases that do not contribute, as the rule wants. `lines`
// receives the report for the output listing.
std::vector<int> Assign_Calculation_Modes(bool opt, const std::vector<Mode_Phase_Inputs>& phases,
                                          const std::vector<std::vector<Mode_Phase_Pattern_Inputs>>& pp,
                                          const std::vector<int>& uni, std::vector<std::string>* lines = nullptr);

enum class Routine_Pair { Fast, General, Pseudo_Voigt };
Routine_Pair Routines_For_Mode(int mode);

}  // namespace korvane
