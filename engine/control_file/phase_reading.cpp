/*
 * Builds the phase readers' record and slot reads on top of the shared control-file cursor, and
 * adds the blank-trimming and column helpers they use. Slot reads funnel into read_slot_list,
 * which turns a template into a list of real items, passes it through Read_Items and copies the
 * result into the values or the codes of a pattern's slots. A false return means that the record
 * was not read.
 */
#include "control_file/phase_reading.h"

#include <algorithm>

#include "text/string_utilities.h"

namespace korvane::phase_reading {

bool Read_Plain_Line(std::string& line, int length) {
    if (!Read_Pcr_Direct(line, length)) return false;
    // Only the echoed copy is trimmed; the caller's line keeps its leading blanks, so column
    // positions still hold.
    Echo_Pcr(Trim(line));
    return true;
}

// Takes the same two steps as Read_Pcr_Record, for callers whose number of items is known only at
// run time.
bool Read_Items(std::string_view fields, std::span<const rt::InItem> items) {
    odx::FindFMT(Pcr_Unit, Pcr_Cursor.Line, fields, Pcr_Cursor.Format, Pcr_Cursor.Echo_Unit);
    if (odx::FindFMT_Status != 0) return false;
    return Read_Pcr_Fields(items);
}

namespace {

bool read_slot_list(std::string_view fields, Phase_Pattern_Slots& slots, const std::vector<int>& numbers,
                    bool codes) {
    auto& target = codes ? slots.Code : slots.Value;
    // Sized for the longer of the two lists: surplus letters have somewhere to be read, and slots
    // without a letter receive 0. It must not grow afterwards, since the items point into it.
    std::vector<float> values(std::max(numbers.size(), fields.size()), 0.0f);
    std::vector<rt::InItem> items;
    // One item is made per character, so a template must spell out its letters, "ffff" as Repeat
    // gives and not "4f".
    for (std::size_t k = 0; k < fields.size(); ++k) items.push_back({rt::InItem::Kind::real4, &values[k]});
    if (!Read_Items(fields, items)) return false;
    // Slots are written only after the whole record has been read, so a failed read leaves them
    // unchanged. Slot 1 goes to index 0.
    for (std::size_t k = 0; k < numbers.size(); ++k) target[static_cast<std::size_t>(numbers[k] - 1)] = values[k];
    return true;
}

std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int s = first; s <= last; ++s) v.push_back(s);
    return v;
}

}  // namespace

bool Read_Slots(std::string_view fields, Phase_Pattern_Slots& slots, std::initializer_list<int> numbers,
                bool codes) {
    return read_slot_list(fields, slots, std::vector<int>(numbers), codes);
}

bool Read_Slot_Range(std::string_view fields, Phase_Pattern_Slots& slots, int first, int last, bool codes) {
    return read_slot_list(fields, slots, range(first, last), codes);
}

bool Read_Slot_Pair(std::string_view fields, Phase_Pattern_Slots& slots, std::initializer_list<int> numbers) {
    // The values line comes first in the file, and the codes line is not touched if it fails. If
    // only the codes fail, the new values stay stored.
    return Read_Slots(fields, slots, numbers, false) && Read_Slots(fields, slots, numbers, true);
}

bool Read_Slot_Range_Pair(std::string_view fields, Phase_Pattern_Slots& slots, int first, int last) {
    return Read_Slot_Range(fields, slots, first, last, false) && Read_Slot_Range(fields, slots, first, last, true);
}

void Append_Pcr_Error(const std::string& line) {
    auto& m = odx::FindFMT_Message_Lines;
    odx::FindFMT_Status = Pcr_Own_Error;
    std::string s = line.substr(0, static_cast<std::size_t>(odx::FindFMT_Message_Line_Length));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // A negative count is treated as no lines, which keeps the index below in range.
    if (m.nlines < 0) m.nlines = 0;
    // When the table is full the new line replaces the last one, so the latest error is still
    // shown.
    if (m.nlines < static_cast<int>(m.line.size()))
        m.line[static_cast<std::size_t>(m.nlines++)] = s;
    else
        m.line.back() = s;
}

std::string Repeat(char letter, int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), letter); }

std::string Trim(std::string_view s) {
    // Only the blank character is stripped; tabs stay.
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

std::string Left_Adjust(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b));
}

std::string Upper_Left(std::string_view s) { return odx::Upper_Case(Left_Adjust(s)); }

bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

std::string Columns(std::string_view s, int first, int last) {
    const auto b = static_cast<std::size_t>(std::max(first, 1) - 1);
    // Returning early keeps substr from throwing when the line ends before the first column. With
    // "abcdef", columns 3 to 4 give "cd" and 3 to 9 give "cdef".
    if (b >= s.size() || last < first) return {};
    return std::string(s.substr(b, static_cast<std::size_t>(last - first + 1)));
}

}  // namespace korvane::phase_reading
