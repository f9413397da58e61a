#pragma once
// Local Cartesian axes of atoms with multipolar form factors: from an atom-information
// line (two axis indices and four atoms of the phase) or from a rotation about an axis,
// kept per multipole record for the form-factor calculation of the whole run.
//
// Write_Local_Axes is called from the profile report (setup_profile_report.h) at the
// first pattern of a phase, right after the cell listing.
#include <array>
#include <string_view>

#include "geometry3d/vec3_types.h"
#include "state/atom_records.h"

namespace korvane {

// The matrix of an atom-information line "i1 i2 L1 L2 L3 L4": e1 along P2 - P1, e3 along
// e1 x (P4 - P3), e2 = e3 x e1, stored as columns i1, i2 and 6 - i1 - i2. Lines that
// cannot fix the axes give the unit matrix and a warning on the listing.
// `first` is the number of atoms of the phases before this one.
void Local_Frame_From_Atoms(int first, int phase, std::string_view line, odx::Mat3& matrix, int line_length = 80);

// Matrices of the phase's MULT, DIPO, QUAD, HXAP and DISP atoms, kept in their
// multipole records (Local_Axes) and listed on unit 7.
void Write_Local_Axes(int phase);

}  // namespace korvane
