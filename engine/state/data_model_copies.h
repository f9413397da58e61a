#pragma once
// Copies of a phase and of a pattern of the loaded control file, for the tools that
// edit one (the control-file editor and the converter); the run drivers never call
// them. The counts Nph and NPATT are left to the caller, who raises them after a
// successful copy; a refusal changes nothing.
namespace korvane {

// Phase k (1..Nph; the number is not checked against Nph, any slot 1..16 is copied) into
// slot Nph + 1, with its atoms after the last atom of all phases. False when refused: 16
// phases, or more than 830 atoms in all, each with one run-log line; silently for a number
// outside the 16 slots or a slot whose atoms would lie past the 830 atom slots.
bool Copy_Phase(int k);

// Pattern k (1..NPATT) into slot NPATT + 1: every per-pattern item of the control file
// and the pattern's columns of the dynamic arrays. False when refused or when the
// arrays could not grow (the fixed-size data of the new slot is then put back).
bool Duplicate_Pattern(int k);

}  // namespace korvane
