#pragma once
// Soft distance, angle and moment restraints of a phase.
namespace korvane {

void Read_Soft_Restraints(int phase);

}  // namespace korvane
