#pragma once
// The editor's control-file data: the engine's run state (run flags, pattern, phase and
// atom records, parameter numbers, the refinement arrays) as the reader fills it, plus
// the few things only the editor keeps. The engine's fields that the editor's file
// commands name differently are reached through the accessors below, so that there is
// one copy of every value.
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "control_file/refinement_codes.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace pardit {

// Limits of the editor build.
inline constexpr int Max_Editor_Patterns = 7;
inline constexpr int Max_Editor_Phases = korvane::NPHT;  // 16
inline constexpr int Max_Editor_Atoms = 830;

// Size and last-write time of the control file as it was read or last saved: a newer
// time with another size means that someone else changed the file.
struct File_Stamp_Record {
    std::int64_t Size = -1;   // -1: no file
    std::int64_t Mtime = 0;   // nanoseconds of the file clock
};

struct Pcr_Editor_Record {
    std::string CODEFIL;             // control-file code: path or name without ".pcr"
    File_Stamp_Record File_Stamp;
    bool New_Data_Flag = false;      // made in the editor (New, a template), not read
    // The data file of pattern 1 is known: named by the file (multi-pattern layout),
    // found beside it (code + ".dat", ".int" or ".csv") or set by the user.
    bool Data_File_Known = false;
};
inline Pcr_Editor_Record Editor{};

// One pattern, written without pattern weights and data-file block.
inline bool& Single_Pattern_Layout() { return korvane::Run_Flags.No_NPATT_Line; }
// Sign that the file gave Nba of pattern p (1-based): +1 or -1; Nba itself is unsigned.
inline int& Nba_Sign(int p) { return korvane::Pattern_Records[static_cast<std::size_t>(p - 1)].Background_Sign; }
// "Y" when the file gave Nvk of phase k negative (vectors come as k, -k).
inline std::string& Paired_Vectors_Flag(int k) {
    return korvane::Phase_Records[static_cast<std::size_t>(k - 1)].Minus_K_Flag;
}
// The refinement arrays are allocated (NAMPAR comes first and a failed allocation of
// any later array ends the editor), and the bytes they hold.
inline bool Refinement_Arrays_Allocated() { return korvane::NAMPAR.allocated; }
inline std::int32_t& Allocated_Bytes() { return korvane::Allocated_Memory_Bytes; }
// The cell being read or constrained, with its reciprocal-metric terms (shared with the
// reader's cell step).
inline auto& Work_Cell = korvane::Working_Cell;
// The code stores hold numbers and multipliers rather than code words.
inline bool& Codes_Decoded() { return korvane::Codes_Decoded; }

// The last lines that the engine's routines compiled into the editor wrote, and whether
// one of them asked to stop (the editor then refuses what it was doing and says why).
inline constexpr std::size_t Engine_Message_Limit = 40;
inline std::vector<std::string> Engine_Message_Lines;
inline bool Engine_Stop_Requested = false;
// An engine line as a box shows it: without its leading "=>" mark and blanks.
std::string Engine_Line_Text(std::string_view line);
// The lines kept since the last call, and the stop request, taken and cleared.
std::vector<std::string> Take_Engine_Messages(bool& stop_requested);

// True when the dimension file that the next read of a control file takes is accepted;
// otherwise false with the engine's lines that refuse it. The dimensions in use and the
// arrays stay as they were either way.
bool Dimension_File_Accepted(std::vector<std::string>& refusal);

// The stamp of a file now (Size -1 when it does not exist).
File_Stamp_Record Stamp_Of(const std::string& path);

// Resets the whole model to the values of a new control file: dimensions read when the
// arrays are not yet allocated, every record back to its starting values, Pcr 1, one
// pattern in the single-pattern layout.
void Init_Pcr_Data();

}  // namespace pardit
