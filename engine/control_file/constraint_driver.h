#pragma once
// Completion of the refinement codes of a freshly read control file, phase by phase:
// the opposite propagation vectors, the distance limits, the VARY, FIX, FIX_ and SAME
// directives of the phase name line and COMMANDS block, the cell codes of the Laue
// class and the site-symmetry constraints of every atom. New parameters are numbered
// from Maximum_Lcode on.
#include <array>
#include <string>
#include <vector>

namespace korvane {

// The directives of one phase.
struct Phase_Directives {
    bool vary_xyz = false, vary_mag = false, vary_b = false, vary_cell = false;
    float m_xyz = 1.0f, m_mag = 1.0f, m_b = 1.0f;
    bool fix_xyz = false, fix_mag = false, fix_b = false, fix_cell = false;
    // Label lists by prefix: xyz_, x_, y_, z_, b_.
    std::array<std::vector<std::string>, 5> vary_labels, fix_labels;
    std::vector<std::string> fix_species;   // FIX_ words, 4 characters each
    std::vector<std::string> same_words;    // species and value words of the last SAME line
    std::vector<int> same_numbers;          // parameter of each pair of that line
};

inline constexpr int Max_Directive_Labels = 48;

// Reads the directives of phase `phase` (1-based) from its name line and COMMANDS lines;
// the DLIM values go to Phase_Dlim (always), the others only with Aut set and Cry not 3.
// SAME pairs raise maximum_lcode, and the stored SAME lines lose their minus signs.
Phase_Directives Read_Phase_Directives(int phase, int& maximum_lcode);

// The whole completion (flags: bit 0 writes the debug listing "<code>_debug.inf").
void Set_Codes_With_Constraints(int& flags);

}  // namespace korvane
