#pragma once
// Removing one pattern or one phase from the middle of the control-file data. Every
// later slot moves down by one; the last slot keeps what it held, and the count
// (NPATT or Nph) is lowered by the caller. Nothing that refers to a pattern, a phase
// or an atom by number (code words, parameter numbers) is renumbered.
namespace pardit {

// Pattern ip (1 <= ip <= NPATT): every per-pattern item of the file, the phases'
// columns of that pattern and the pattern's columns of the dynamic arrays.
void Delete_Pattern(int ip);

// Phase ip (1 <= ip <= Nph): every per-phase and per-phase-and-pattern item, its
// representation slots of basis functions, and its atoms, the later phases' atoms
// moving down in the shared atom table. With no phase defined only the run-log line.
void Delete_Phase(int ip);

}  // namespace pardit
