#pragma once
// Reading of a whole control file (.pcr) open on unit 1 into the run's records.
#include <optional>

namespace korvane {

// Reads the control file open on unit 1. plot_request 1 (the windowed single run) makes
// pattern 1 the plotted one when no pattern has Ls2 = 4. No result: FindFMT_Status is 0
// on success, otherwise FindFMT_Message_Lines explain the failure.
void Read_Control_File(std::optional<int> plot_request = std::nullopt);

// The control-file editor's own rules of reading and writing, off in the engine. Among
// them:
// - each pattern's resolution file is read right after the count checks, before the
//   lines it stands for (its wavelengths and Rpolarz stay, ranges take the larger value);
// - the debug listing takes the head lines as whole records, no symbol line or
//   magnetic-group block, and not the values after "Pattern to plot";
// - a failing template line gives the number reader's own lines;
// - Sol = 1 with Irf = 1 clears the pattern's Fou output flag (the engine clears Hkl);
// - the symbol line of a magnetic space-group block is cut at "<" and its blanks
//   collapsed, and the space-group record built from the magnetic group takes its BNS
//   number and symbol (the engine keeps the parent group's);
// - the completion of the codes writes its distance-limit line as (a,i3,f8.3), keeps a
//   limit for any of the editor's 7 pattern slots, and constrains the moments only of phases with magnetic symmetry
//   operators (the engine also those of type -6), and it recognises a command line by
//   its first four columns as written (the engine left-adjusts the line first).
// - a magnetic phase with a hexagonal metric takes Laue class 10 while gamma is fixed;
// - a single-pattern file asks for no data file; the *.spr name lines are not added to
//   the line counter; without a "Pattern to plot" record only pattern 1 is plotted over
//   its Thmin and Thmax (the others keep no range);
// - the writer gives Rpa as read, the resolution file's bank in the shift comments, a
//   cell line without information text ending after gamma, and the groups of
//   multipolar species with the values their headers name, and bond-valence ion-name
//   lines that end with the last name (the engine's keep a blank after every name).
inline bool Editor_Reading_Rules = false;
// The editor's reset of its data model, run (with the editor's rules) once the arrays have
// been made again for the file's dimensions; the engine resets its run arrays instead.
inline void (*Editor_Model_Reset)() = nullptr;

// Second half of the reading: the number of refined parameters, the pattern blocks,
// every phase in order, and the closing sections (limits, search and single-crystal
// lines, linear restraints).
void Read_Pattern_And_Phase_Blocks();

}  // namespace korvane
