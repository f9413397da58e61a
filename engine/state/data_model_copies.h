#pragma once
// Copies of a phase and of a pattern of the loaded control file, for the tools that
// edit one (the control-file editor and the converter); the run drivers never call
// them. The counts Nph and NPATT are left to the caller, who raises them after a
// successful copy; a refusal writes one run-log line and changes nothing.
namespace korvane {

// Phase k (1..Nph; not tested, any slot 1..16 is copied) into slot Nph + 1, with its
// atoms after the last atom of all phases. False when refused (16 phases, or more than
// 830 atoms in all).
bool Copy_Phase(int k);

// Pattern k (1..NPATT) into slot NPATT + 1: every per-pattern item of the control file
// and the pattern's columns of the dynamic arrays. False when refused or when the
// arrays could not grow (the fixed-size data of the new slot is then put back).
bool Duplicate_Pattern(int k);

}  // namespace korvane
