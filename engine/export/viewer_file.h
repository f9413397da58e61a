#pragma once
// The 3-D viewer file (.kvs) of a phase: title, symmetry, cell and box, view and
// background, atoms with their display texts, and the drawing instructions.
#include <string>
#include <string_view>

#include "math/vec3_types.h"
#include "spacegroups/symmetry_operators.h"

namespace korvane {

// Cell lengths and orthogonalisation matrix of the last phase written, for the moments
// of the magnetic block.
inline odx::Vec3 Viewer_Cell_Lengths{};
inline odx::Mat3 Viewer_Orth_Cr{};

// Moment transformation of an operator in the u,v,w form (20 characters): the rotation
// times the time-reversal sign, negated once more for an improper rotation (moments are
// axial vectors).
void Magnetic_Operator_To_Text(const odx::Symmetry_Operator_Type& op, int sign, std::string& text);

// Records of phase ph (atoms base+1 .. base+Nat) on an open unit. mode 0: crystal
// structure; -1: magnetic structure; -10: both; i > 0: the magnetic block only,
// appended to the file of phase i.
void Write_Viewer_File(int ph, int base, int unit, int mode);

// One viewer file per magnetic domain of phase ph, code + "_ph" + ph + "_dom" + d + ".kvs":
// the magnetic structure with its moments turned by the domain's rotation and, for
// domains with translations, its atoms moved by the domain's operator. Nothing for
// twin domains.
void Write_Viewer_Domain_Files(int ph);

// The display text with its first colour name (searched from the end of the table,
// blank-padded to nine characters) replaced by the colour in layout 4F5.2, from the
// name's position on. Unchanged when no name is found.
std::string Viewer_Colour_Text(std::string_view text, bool whole);

}  // namespace korvane
