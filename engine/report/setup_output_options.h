#pragma once
// Second stretch of the run set-up: the global linear restraints, the symmetry file and
// the summary archive, the output options of every pattern and of the run, the
// data-format and wavelength lines, the number of cycles, the relaxation factors and
// the convergence criterion.
//
// Called by the set-up driver at its step 3, once per run, after the pattern
// conditions (setup_run_header.h):
//   Write_Output_Options(varied);
// which runs, in order, Write_Linear_Restraints, the annealing line, the opening of
// .sym (Sym >= 1) and .rpa (Rpa >= 1), the options heading, Write_Archive_Block, the
// options of the patterns and the run, the per-pattern format lines with
// Write_Wavelength_Lines, the NCY rule and the cycle-control lines.
namespace korvane {

// varied: the number of least-squares parameters varied (for the correlation line).
void Write_Output_Options(int varied);

// The restraint lines (nothing when NLI = 0).
void Write_Linear_Restraints();

// The archive block of this run on unit 2 (already open): title, files, date and the
// flags in both record layouts.
void Write_Archive_Block();

// Wavelengths, ratio, monochromator, asymmetry limit and absorption of pattern n
// (constant-wavelength 2theta data).
void Write_Wavelength_Lines(int n);

}  // namespace korvane
