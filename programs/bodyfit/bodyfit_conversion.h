#pragma once
// Placement of each molecule in the frame of its three points and its fractional,
// spherical, Cartesian and Z-matrix descriptions, with their rigid-body blocks.
namespace bodyfit {

void Convert_Molecules();
// The rigid-body blocks of the current molecule; code names the description whose
// conversion failed (0 none, 1 fractional, 2 spherical, 3 Cartesian, 4 Z-matrix).
void Write_Rigid_Bodies(int code);

}  // namespace bodyfit
