#pragma once
// The opener of every file of a run, by kind, and the engine's file-error state.
//
// Open_Run_File builds the name from the run's codes, the pattern number and the phase
// number, opens it on the kind's fixed unit (callers then read and write that unit
// directly), tries the kind's fall-back names and, on failure, sets Engine_Error_Flag
// with Engine_Error_Text. It never stops the program: callers test the flag.
//
//   kind  unit  file
//    -12   12   C S.bac, then D.bac (background written at the end of a run)
//     -1    1   C.new          1   1  C.pcr           2  7,8  C.out and C.sum
//      3    3   C.sym          4   2  C.rpa (append)  5   4   observed data D.E
//      6   15   reflections    7   9  C S.fou         8  10   C S.hkl
//      9   11   C.sav (append) 10 16  C P S.hkl      11  17   C S.prf
//     12   12   C S.bac or D.bac (read)   13  13  resolution file of the pattern
//     14   14   C.sim         15  18  C P.sch        16  19   C.new (written)
//     17   21   C.ins / C S.inp          18  22  C P.atm      19  23  C P S.sub
//     20   24   C.shp or global.shp      21  25  C S.cor or cor S.cor
//     22   26   C P_cltr.int             24  29  C P S.mic    25  31  C.spf
//     26   32   edma.input              1000 -   switches the pattern suffix on
// C is CODFIL[0], D the data code of the pattern, S the pattern suffix "_n" (once
// switched on), P the phase number, E the pattern's data-file extension.
#include <array>
#include <string>
#include <string_view>

#include "state/pattern_records.h"

namespace korvane {

// The file codes (CODFIL, Data_Extension), the resolution-file names and the pattern
// line's Int are the control file's (state/pattern_records.h).
inline constexpr std::size_t File_Code_Length = 512;

// Name and unit of the file opened or tried last.
inline std::string Run_File_Name;
inline int Run_File_Unit = 0;
// Off at program start; kind 1000 switches it on for the rest of the process.
inline bool Pattern_Suffix_On = false;
// "_" and the pattern number of the last call, or blank.
inline std::string Pattern_Suffix;
// 1 when the last reflection-file open needed a fall-back name.
inline int Hkl_Fallback_Used = 0;

// The engine's file-error state: set by the openers, never cleared by them (the reset
// of the run arrays clears it before a control file is read).
inline constexpr std::size_t Engine_Error_Length = 512;
inline thread_local bool Engine_Error_Flag = false;
inline thread_local std::string Engine_Error_Text;

// Set by korvcon at its start: its opener takes entry 0, the control-file code, as the
// data code of a call for pattern 0, and shows a blank data code as one blank in the
// observed-data message. The windowed engine's opener gives pattern 0 no data code and
// joins the code as it is.
inline bool Console_File_Opener = false;

// The same state under the names of the console opener.
inline std::string& Open_File_Name() { return Run_File_Name; }
inline int& Open_File_Unit() { return Run_File_Unit; }
inline bool& Open_Error_Flag() { return Engine_Error_Flag; }
inline std::string& Open_Error_Message() { return Engine_Error_Text; }
inline int& Hkl_Alternative_Used() { return Hkl_Fallback_Used; }
inline std::array<std::string, Max_Patterns + 1>& File_Codes() { return CODFIL; }
inline std::array<std::string, Max_Patterns>& Data_Extensions() { return Data_Extension; }
// The phase numbers 1 to 16 as two-character texts.
inline constexpr std::array<std::string_view, 16> Phase_Number_Texts = {
    "1 ", "2 ", "3 ", "4 ", "5 ", "6 ", "7 ", "8 ", "9 ", "10", "11", "12", "13", "14", "15", "16"};

void Open_Run_File(int nopf, int pattern, int phase);
// " => Error opening file: " + Run_File_Name + " Unit:" + unit (2 columns).
void File_Open_Error(int unit);

// The phase number as text ("1" to "16"); blank outside that range.
std::string Phase_Text(int phase);

}  // namespace korvane
