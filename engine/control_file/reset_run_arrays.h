#pragma once
// The starting state of the control-file model, set before every control file is read.

namespace korvane {

// Every record group of the model back to its starting values (numbers 0, switches off,
// texts blank, and the few starting values of the groups' own resets); the file-error
// state cleared; the allocated dynamic arrays cleared (names and extra single-crystal
// texts blank, per-reflection phase codes 1), except TANN, TANN2 and WGHT.
// The title, NPATT, the pattern flags and weights, the file codes, the resolution-file
// names and the current global Chi2 are kept.
// Arrays_Fresh::yes says that the dynamic arrays come straight from
// Allocate_Refinement_Arrays (zeros and blank texts already): they are not read or
// written again, so that a run's set-up costs only the pages it uses.
enum class Arrays_Fresh : bool { no, yes };
void Reset_Run_Arrays(Arrays_Fresh fresh = Arrays_Fresh::no);

// The same reset under the name the reader's callers use.
inline void Reset_Control_Arrays() { Reset_Run_Arrays(); }

}  // namespace korvane
