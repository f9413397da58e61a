#pragma once
// Inner steps of the per-pattern reader of a phase: the phase and pattern being read
// and the line groups of one pattern block.
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane::phase_profile {

struct Block {
    int phase = 0;
    int pattern = 0;
    Phase_Record& rec;
    Phase_Pattern_Record& pp;
    Phase_Pattern_Slots& slots;
    Pattern_Record& pat;
    bool integrated = false;   // integrated-intensity layout
};

bool Read_Orientation_Lines(Block& b);
bool Read_Shift_Lines(Block& b);
bool Read_Size_Strain_Lines(Block& b);
// Form-factor lines, cell constraints, metric and direction lengths, special reflections.
bool Close_Pattern_Block(Block& b);
// Propagation vectors and chiral fractions after the last pattern.
bool Read_Propagation_Vectors(int phase);
// The special-reflection lines of the phase in the pattern; true when one of them could
// not be read (the list ends there).
bool read_special_lines(int phase, int pattern);

}  // namespace korvane::phase_profile
