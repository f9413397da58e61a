#pragma once
// Helpers shared by the readers of a phase block: plain lines with their echo, records
// whose items are built at run time, lines of parameter slots, appended error lines
// and the small text operations of the phase readers.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control_file/pcr_lines.h"
#include "state/phase_records.h"

namespace korvane::phase_reading {

// The next record of unit 1, cut to length and copied (trimmed) to the debug listing.
bool Read_Plain_Line(std::string& line, int length = Pcr_Record_Length);

// Template record into items built at run time.
bool Read_Items(std::string_view fields, std::span<const rt::InItem> items);

// Values (or, with codes, refinement codes) of the given 1-based slots, one real per slot.
// Extra template letters beyond the slots are read and dropped.
bool Read_Slots(std::string_view fields, Phase_Pattern_Slots& slots, std::initializer_list<int> numbers,
                bool codes);
// Slots first..last in order.
bool Read_Slot_Range(std::string_view fields, Phase_Pattern_Slots& slots, int first, int last, bool codes);
// A values line followed by its codes line with the same template.
bool Read_Slot_Pair(std::string_view fields, Phase_Pattern_Slots& slots, std::initializer_list<int> numbers);
bool Read_Slot_Range_Pair(std::string_view fields, Phase_Pattern_Slots& slots, int first, int last);

// Status 100 and one more message line after those present.
void Append_Pcr_Error(const std::string& line);

// The template letter repeated n times.
std::string Repeat(char letter, int n);

std::string Trim(std::string_view s);              // blanks removed at both ends
std::string Left_Adjust(std::string_view s);       // leading blanks removed
std::string Upper_Left(std::string_view s);        // upper case, left-adjusted
bool Contains(std::string_view s, std::string_view what);
// Columns first..last (1-based) of s; shorter when s ends before.
std::string Columns(std::string_view s, int first, int last);

}  // namespace korvane::phase_reading
