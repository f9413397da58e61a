#pragma once
// The one line cursor over the control file that every block reader shares: template
// records through FindFMT, records read directly, the step back over a record that
// belongs to the next reader, the debug listing, and the reader's own error messages.
#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/findfmt.h"

namespace korvane {

inline constexpr int Pcr_Unit = 1;              // the control file
inline constexpr const char* Debug_Listing = "debug_PCR.lst";  // copy of the lines read (print_pcr)
inline constexpr int Debug_Listing_Unit = 111;
inline constexpr int Pcr_Record_Length = 512;
inline constexpr int Pcr_Own_Error = 100;       // FindFMT_Status of the reader's own errors

struct Pcr_Cursor_State {
    std::string Line;     // line buffer of FindFMT
    std::string Format;   // run-time format FindFMT builds for it
    int Echo_Unit = 0;    // Debug_Listing_Unit while the debug listing is open, else 0
};
inline Pcr_Cursor_State Pcr_Cursor;

// Reads the format FindFMT built from the current line into the items; a failed read
// becomes status -100 minus the run time's code with the usual message lines.
bool Read_Pcr_Fields(std::span<const rt::InItem> items);

// Next data record of the control file read with a template of field letters ("iiff",
// "4ffi", ...), one item per letter (arrays count one per element). True on success;
// otherwise FindFMT_Status and FindFMT_Message_Lines tell why and the caller returns.
template <class... A>
bool Read_Pcr_Record(std::string_view fields, A&... items) {
    odx::FindFMT(Pcr_Unit, Pcr_Cursor.Line, fields, Pcr_Cursor.Format, Pcr_Cursor.Echo_Unit);
    if (odx::FindFMT_Status != 0) return false;
    auto v = rt::call_in_items(items...);
    return Read_Pcr_Fields(v.span());
}

// The next record of the control file as it stands (no comment skipping, no counting),
// cut to length. False at the end of the file or on a read error.
bool Read_Pcr_Direct(std::string& record, int length = Pcr_Record_Length);
// Steps the control file back one record; the debug listing too when echo is true and
// the listing is open.
void Step_Back_Pcr(bool echo = false);
// The message of a control file that ends before its last block: the file and the
// line it ends at.
std::string Pcr_End_Of_File_Message();
// Writes a line to the debug listing when it is open.
void Echo_Pcr(std::string_view text);

// Where the lines that the set-up may refuse stand in the control file (0: not read): the
// flag line of each pattern, the space-group line of each phase and the first line of each
// atom; and every real number read through the cursor with its line, for the codes that
// are decoded after the reading.
struct Pcr_Line_Places {
    std::string File;
    std::array<int, Max_Patterns> Pattern_Flags{};
    std::array<int, NPHT> Space_Group{};
    std::array<int, NATS> Atom{};
    std::vector<std::pair<int, float>> Reals;
};
inline Pcr_Line_Places Pcr_Places;

// The first line, from line from on, of which a real number read was x; 0 when none.
int Pcr_Line_Of_Real(float x, int from = 1);
// " => Please check your input file at line: N !", the line that names a line of the
// control file among the reader's messages (the run adds the file).
std::string Pcr_Line_Message(int line);
// That line and " => Please check the file NAME" in the run log (nothing for line 0).
void Write_Pcr_Line_Messages(int line);

// The reader's own error: status 100 and the given message lines (at most five).
void Set_Pcr_Error(std::initializer_list<std::string> lines);

// Free-format reads inside a line read directly; false when the read fails.
template <class... A>
bool Read_Free(std::string_view text, A&... items) {
    return rt::read_list_from(text, items...).ok();
}

}  // namespace korvane
