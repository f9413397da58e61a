#pragma once
// Refinement codes. Every refinable value carries a code word c = sign(m)(10 n + |m|):
// n is the least-squares parameter that drives it (0: not refined) and m its
// multiplier. Decoding splits the code words into numbers and multipliers (the code
// stores then hold the multipliers), numbers the refined values automatically when
// asked, and checks the numbers against MaxPARAM; encoding builds the code words again.
//
// The families, in decoding order: the 64 slots of every atom, the components of the
// propagation vectors, the populations of the magnetic domain sets, the 1800
// phase-and-pattern slots and the 300 global slots of every pattern.
#include <array>

#include "state/phase_records.h"

namespace korvane {

// True while the code stores hold multipliers (after decoding, until encoding).
inline bool Codes_Decoded = false;
// The phase contributes to no pattern that takes part in the refinement.
inline std::array<bool, NPHT> Phase_Inactive{};
// Atom_Line_Level, the highest kind of additional atom lines of each phase, is in
// state/phase_records.h.
// Largest parameter number met by the last decoding (before automatic numbering).
inline int Maximum_Lcode = 0;

// Decodes every code word of the run; seeds VALX, numbers automatically when Aut is on
// or a pattern is left out. Failure (a number above MaxPARAM): FindFMT_Status 100 with
// two message lines.
void Decode_Refinement_Codes();
// Encodes every refinable value from its number and multiplier; Codes_Decoded false.
void Encode_Refinement_Codes();
// Marks the phases of which no atom parameter (and, for |Jbt| 4 and 6, no further
// parameter) is refined.
void Flag_Fixed_Structure_Phases();

// Single steps of the same work.
// The decoding without the pattern-weight rule, automatic numbering or the run counters.
void Decode_Codes_Basic(int& largest);
// The largest int(|c|/10) over the undecoded code words; nothing is changed.
void Largest_Code_Number(int& largest);
// Decodes the atom slots of one phase (1-based phase, its atom count and offset).
void Decode_Phase_Atom_Codes(int phase, int atom_count, int atom_offset, int& largest, bool inactive);
// The automatic numbering alone, with largest the highest number in use.
void Auto_Number_Parameters(int largest);

}  // namespace korvane
