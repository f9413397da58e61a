#pragma once
// Notes of the per-phase set-up listing on how a phase is modelled in each pattern it
// contributes to: the phase's extra output file, integrated-intensity input, the kind of
// structural or magnetic model, profile matching; the check of the Jbt/Irf combination
// of variable-scale profile matching; the header of the magnetic-domain file.
//
// Called from the phase header of the set-up listing (setup_phase_listing.h), at their
// places among the pattern lines of the phase.
#include <string>

namespace korvane {

inline constexpr int Magnetic_Domain_Unit = 30;

// The note on the phase's extra output file (blank when there is none).
std::string Phase_Output_Note(int phase);
// |Irf| = 4: the note, and Str of the phase set to 0.
void Write_Integrated_Intensity_Note(int phase, int pattern);
// The model-kind notes (layers, rigid body, modes, magnetic, modulated, helices, cones,
// time reversal).
void Write_Model_Notes(int phase);
// Opens <code>_mdom.hkl on unit 30 and writes its header (Hkl = 10 and a domain record).
void Open_Magnetic_Domain_File(int phase);
// Profile-matching notes; |Jbt| = 3 with Irf other than 2 stops the run.
void Write_Profile_Matching_Notes(int phase, int pattern);

}  // namespace korvane
