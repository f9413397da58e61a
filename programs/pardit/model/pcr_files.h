#pragma once
// The editor's file layer: a control file read into the model and the model written
// back. Names are taken as given (relative to the working directory, where the engine
// also looks for the data and resolution files that a control file names).
#include <string>
#include <vector>

namespace pardit {

// The steps of the reading under the editor's names: the body after the global section
// (refined-parameter count, pattern blocks, phases, closing lines), a phase's head with
// its symmetry, and its lines per pattern.
void Read_Pcr_Body();
void Read_Phase_Head(int phase, int& atoms);
void Read_Phase_Pattern_Params(int phase);

// The lines that explain the last failure of a read or a write, in order (none after
// a success). The reader's own lines keep its 132-character form.
inline std::vector<std::string> Error_Lines;

// The lines as one error-box text: each trimmed, a carriage return between them, at
// most 800 characters.
std::string Error_Text();

// Reads the control file <code>.pcr: stamp recorded, model reset, the file read, then
// its codes split and packed again, so that every code is a normalised code word. A
// file of more patterns than the editor keeps is refused. A one-pattern file names no
// data file: code + ".dat", ".int" or ".csv" is taken when one exists; otherwise the
// data file stays unknown, and the file is written in its single-pattern layout until
// Set_Data_File names one. A dimension file that the engine refuses is refused before
// anything changes (Load_Left_Data_Unchanged). False with Error_Lines on a failure;
// the model then holds what was read up to it. With keep_data_file the data-file name
// of pattern 1 in hand stays, unless the file names its data files itself.
bool Load_Control_File(const std::string& code, bool keep_data_file = false);
// The last failed read stopped before the model was reset.
inline bool Load_Left_Data_Unchanged = false;

// The data file of pattern 1 (a name with or without its extension, which follows the
// last "."), as the user picks it for a one-pattern file that does not name its data.
void Set_Data_File(const std::string& name);

// Writes the model as it stands to path: into a temporary file beside it, which
// replaces path only once it is complete and closed. False with Error_Lines when
// nothing could be written; path is then unchanged.
bool Write_Model_File(const std::string& path);

// What a save does: Pcr 1, the propagation vectors of paired-vector phases halved (the
// numbering makes the opposite ones again), the codes numbered with their constraints
// and split, then Write_Model_File and the writer's lasting changes of the model.
bool Write_Control_Data(const std::string& path);

// Save to <CODEFIL>.pcr and record the stamp of the file written.
bool Save_Control_File();

// The changes the editor's writer leaves in the model besides the file and besides those
// the file writer makes itself (such as the count of refined parameters 0 where a
// profile-matching phase turns the automatic codes off): Irf 2 of profile-matching phases
// in the multi-pattern layout, parameter 9 of time-of-flight and energy patterns holding
// the bank angle, and the MAGDOM command lines holding the current domain populations
// with the last population fixed.
void Apply_Writer_Side_Effects();

}  // namespace pardit
