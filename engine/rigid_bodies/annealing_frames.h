#pragma once
// Viewer frames of the annealing: the magnetic structure of a phase as one frame of the
// .snl animation file (every magnetic atom of the cell with the complex components of
// its moment), the operators written with the first frame of the phase.
#include <array>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "state/phase_records.h"

namespace korvane {

// Operator table of a phase, built at its first frame of an annealing run.
struct Magnetic_Frame_Work {
    bool Prepared = false;
    odx::Vec3 Lengths{};
    float Gamma = 90.0f;
    odx::Mat3 Orth_Cr{};
    std::vector<odx::Mat3i> Rotations;   // (x,y,z) -> R (x,y,z) + t, by rows
    std::vector<odx::Vec3> Translations;
};
inline std::array<Magnetic_Frame_Work, NPHT> Magnetic_Frames{};

// A new annealing run: every phase prepares again at its first frame.
void Reset_Annealing_Frames();

// The current crystal structure of a phase (modes applied, viewer instructions of the
// atoms' comments, colours by name) as a viewer file on unit.
void Write_Annealing_Structure(int phase, int unit = 30);

// Appends the current magnetic structure of phase (atoms offset+1 onward) to the frame
// file open on unit.
void Write_Annealing_Magnetic_Frame(int phase, int offset, int unit);

}  // namespace korvane
