/*
 * Finds the letter-marked blocks in a numor file held as a list of lines and decodes their counts,
 * text and data into shared work areas. Order matters: Open_Numor_File reads the lines and counts
 * the blocks, Locate_Numor_Blocks turns the counts into a table of first and last lines, and the
 * block readers take their bounds from that table. A reader clears its outputs, cuts the last line
 * to the file, tests the marker and then decodes. Failures are reported through the numor error
 * state. Each reader replaces the shared text, so a caller must take what it needs before the next
 * read.
 */
#include "numors/numor_blocks.h"

#include <algorithm>

#include "numors/numor_records.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// The A block's division of its character count by 80 relies on this same width.
constexpr std::size_t line_width = 80;
// Indexed by kind - 1, so the order must match Numor_Block_Kind and the messages in
// bad_block_message.
constexpr char kind_letters[8] = "RASFIJV";

// The kind is used directly as an index and must lie in 1..7; Block_F, for example, is 4 and picks
// the fourth message.
const char* bad_block_message(int kind) {
    static const char* const messages[7] = {
        " A bad Block R-Type has been found", " A bad Block A-Type has been found",
        " A bad Block S-Type has been found", " A bad Block F-Type has been found",
        " A bad Block I-Type has been found", " A bad Block J-Type has been found",
        " A bad Block V-Type has been found"};
    return messages[kind - 1];
}

// Line i (from 1) of the list, blank beyond its ends.
std::string_view line_at(const std::vector<std::string>& lines, int i) {
    // a line outside the list would be read past its ends
    if (i < 1 || static_cast<std::size_t>(i) > lines.size()) return {};
    // The view points into the caller's list, so it must not be kept past a change of that list.
    return lines[static_cast<std::size_t>(i) - 1];
}

// The block's last line, never beyond the file.
int clamp_last(const std::vector<std::string>& lines, int last) {
    return std::min(last, static_cast<int>(lines.size()));  // a last line past the file would read past lines
}

// Ten I8 fields of the count line; false for a field that is not an integer.
bool read_count_line(std::string_view line, std::array<int, 10>& fields) {
    // Fields are cut by column, not at blanks: "     100       2" gives 100 from the first eight
    // columns and 2 from the next eight.
    fields.fill(0);
    const bool ok = rt::read_from(line, "(10I8)", fields).ok();
    if (!ok) Block_Field_Unreadable = true;
    return ok;
}

// The R and J readers test the marker only (span_checked false): a block whose last
// line comes before its marker still gives its count line, and a text line it lacks
// is reported as such.
bool marker_ok(const std::vector<std::string>& lines, int first, int last, int kind, bool span_checked = true) {
    // A first line of 0, which the table gives for an absent block, fails even without the span
    // check: line_at returns an empty view and a line under ten characters is no marker.
    if ((span_checked && (first < 1 || last < first)) || !Is_Block_Marker(std::string(line_at(lines, first)), kind)) {
        Set_Numor_Error(bad_block_message(kind));
        return false;
    }
    return true;
}

// Called at the start of every block reader, so that an early return cannot leave the text of an
// earlier block behind.
void clear_text() {
    Block_Text.clear();
    Block_Text_Count = 0;
}

// Copies t text lines after the count line. With check, a line beyond the block stops
// the copy with the message; without, the copy still never passes the file's end.
bool copy_text_lines(const std::vector<std::string>& lines, int first, int last, int t, const char* message) {
    // Having no text to copy counts as success.
    if (t < 1) return true;
    Block_Text.assign(static_cast<std::size_t>(t), std::string());
    for (int i = 1; i <= t; ++i) {
        const int k = first + 1 + i;
        if (k > last) {
            Block_Text.resize(static_cast<std::size_t>(i - 1));
            Block_Text_Count = i - 1;
            if (message) Set_Numor_Error(message);
            return false;
        }
        Block_Text[static_cast<std::size_t>(i) - 1] = ftext::fit(line_at(lines, k), line_width);
    }
    Block_Text_Count = t;
    return true;
}

// Data lines first + t + 2 .. last with per_line values each: every line but the last
// gives per_line values, the last the remainder of the count; places beyond the count
// are not stored. A field that is not a number ends the reading with the bad-block error.
template <class T, std::size_t N>
void read_data_lines(const std::vector<std::string>& lines, int first, int last, int t, int count,
                     std::string_view format, int kind, std::vector<T>& values) {
    // Zero-filled at full size, so places that no data line reaches read as 0. The count must be
    // at least 1, which the callers check.
    values.assign(static_cast<std::size_t>(count), T{});
    const int per_line = static_cast<int>(N);
    // Rounded up to whole lines: 12 values at 5 a line give m = 3 and a remainder of 12 - 10 = 2.
    // An exact fit of 10 gives m = 2 and a remainder of 5, not 0.
    const int m = (count + per_line - 1) / per_line;
    const int remainder = count - per_line * (m - 1);
    int place = 0;
    for (int i = first + t + 2; i <= last; ++i) {
        std::array<T, N> v{};
        // Values stored from earlier lines stay in place when a later line fails; the remaining
        // places keep their zeros.
        if (!rt::read_from(line_at(lines, i), format, v).ok()) {
            Set_Numor_Error(bad_block_message(kind));
            Block_Field_Unreadable = true;
            return;
        }
        const int take = (i == last) ? remainder : per_line;
        // The test on place stops surplus data lines from writing past the end of values.
        for (int k = 0; k < take && place < count; ++k) values[static_cast<std::size_t>(place++)] = v[static_cast<std::size_t>(k)];
    }
}

}  // namespace

// A kind or occurrence out of range gives 0, the same answer as a block the file lacks, so callers
// need no separate check.
int Numor_Block_Table::entry(int kind, int occurrence, int end) const {
    if (kind < 1 || kind > 7 || occurrence < 1 || occurrence > occurrences) return 0;
    // Seven kinds to an occurrence and two ends to a kind: kind 4, occurrence 2, last line gives
    // ((1 * 7) + 3) * 2 + 1 = 21.
    return entries[static_cast<std::size_t>(((occurrence - 1) * 7 + (kind - 1)) * 2 + end)];
}

// Unlike entry, this gives a writable reference without a range check, so the table must already
// be sized for the occurrence.
int& Numor_Block_Table::at(int kind, int occurrence, int end) {
    return entries[static_cast<std::size_t>(((occurrence - 1) * 7 + (kind - 1)) * 2 + end)];
}

// The length test must come first, as ten characters are then read; whatever follows the tenth is
// ignored.
bool Is_Block_Marker(const std::string& line, int kind) {
    if (kind < 1 || kind > 7 || line.size() < 10) return false;
    return std::all_of(line.begin(), line.begin() + 10, [&](char c) { return c == kind_letters[kind - 1]; });
}

int Block_Marker_Kind(const std::string& line) {
    for (int k = 1; k <= 7; ++k)
        if (Is_Block_Marker(line, k)) return k;
    return 0;
}

// Locate_Numor_Blocks sizes its table from these counts, so both must be given the same lines and
// the same n.
void Count_Numor_Blocks(const std::vector<std::string>& lines, int n) {
    Numor_Block_Counts.fill(0);
    // an n above the lines held would read past lines
    const int top = std::min(n, static_cast<int>(lines.size()));
    for (int i = 1; i <= top; ++i) {
        const int k = Block_Marker_Kind(lines[static_cast<std::size_t>(i) - 1]);
        if (k > 0) ++Numor_Block_Counts[static_cast<std::size_t>(k) - 1];
    }
}

void Locate_Numor_Blocks(const std::vector<std::string>& lines, int n) {
    // Cleared before the early return, so that a file without blocks does not keep the table of
    // the file before it.
    Numor_Block_Lines = Numor_Block_Table{};
    const int most = *std::max_element(Numor_Block_Counts.begin(), Numor_Block_Counts.end());
    if (most <= 0) return;
    Numor_Block_Lines.occurrences = most;
    // Fourteen entries are seven kinds times two ends. The most frequent kind sets the number of
    // occurrences, and rarer kinds leave their surplus entries at 0.
    Numor_Block_Lines.entries.assign(static_cast<std::size_t>(most) * 14, 0);
    n = std::min(n, static_cast<int>(lines.size()));  // an n above the lines held would read past lines
    for (int k = 1; k <= 7; ++k) {
        const int count = Numor_Block_Counts[static_cast<std::size_t>(k) - 1];
        if (count <= 0 || n <= 0) continue;
        int j = 1;
        for (int i = 1; i <= n; ++i) {
            const int kind = Block_Marker_Kind(lines[static_cast<std::size_t>(i) - 1]);
            if (Numor_Block_Lines.at(k, j, 0) != 0) {
                if (kind == 0) continue;
                Numor_Block_Lines.at(k, j, 1) = i - 1;
                // Stopping at the counted number keeps j inside the table.
                if (j + 1 > count) break;
                ++j;
                // The marker that closes one block may itself open the next of the same kind.
                if (kind == k) Numor_Block_Lines.at(k, j, 0) = i;
            } else if (kind == k) {
                Numor_Block_Lines.at(k, j, 0) = i;
            }
        }
        for (int o = 1; o <= count; ++o) {
            // A block still open when the lines run out ends at line n. At most one per kind can
            // be in that state, hence the break.
            if (Numor_Block_Lines.at(k, o, 0) != 0 && Numor_Block_Lines.at(k, o, 1) == 0) {
                Numor_Block_Lines.at(k, o, 1) = n;
                break;
            }
        }
    }
}

void Read_Numor_R_Block(const std::vector<std::string>& lines, int first, int last, int& numor, int& third) {
    Numor_Error_Flag = false;
    Block_Field_Unreadable = false;
    numor = 0;
    third = 0;
    clear_text();
    last = clamp_last(lines, last);
    if (!marker_ok(lines, first, last, Block_R, false)) return;
    std::array<int, 10> f{};
    if (!read_count_line(line_at(lines, first + 1), f)) {
        Set_Numor_Error(bad_block_message(Block_R));
        return;
    }
    // Both values are handed over before the text is copied, so they remain available when a text
    // line is missing.
    numor = f[0];
    third = f[2];
    copy_text_lines(lines, first, last, f[1], "  Impossible to read a line for this block!");
}

void Read_Numor_A_Block(const std::vector<std::string>& lines, int first, int last, int& n_chars, std::string& data,
                        std::size_t data_length) {
    Numor_Error_Flag = false;
    Block_Field_Unreadable = false;
    n_chars = 0;
    data.clear();
    clear_text();
    last = clamp_last(lines, last);
    if (!marker_ok(lines, first, last, Block_A)) return;
    std::array<int, 10> f{};
    if (!read_count_line(line_at(lines, first + 1), f)) {
        Set_Numor_Error(bad_block_message(Block_A));
        return;
    }
    n_chars = f[0];
    // A negative text count is taken as 0, because t also fixes where the character lines begin.
    const int t = f[1] > 0 ? f[1] : 0;
    copy_text_lines(lines, first, last, t, " Impossible to read a line for this block!");
    if (n_chars < 1) return;
    // Each character line in full, then a line feed, behind the text so far without
    // its trailing blanks; the whole cut to the caller's length.
    const int m = (n_chars + 79) / 80;
    std::string work;
    // m rounds up to whole lines: 80 characters need one line, 81 need two. The loop still ends
    // early when the block has fewer.
    for (int i = 1; i <= m; ++i) {
        const int k = first + t + 1 + i;
        if (k > last) break;
        work = std::string(ftext::trim_right(work));
        work += ftext::pad(line_at(lines, k), line_width);
        work += '\n';
        // With the default length of 80, the first padded line fills the limit and its line feed,
        // the 81st character, is cut off.
        if (work.size() > data_length) work.resize(data_length);
    }
    data = ftext::trimmed(work);
}

void Read_Numor_S_Block(const std::vector<std::string>& lines, int first, int last, int& s1, int& s2, int& s3,
                        int& s4, int& s6) {
    Numor_Error_Flag = false;
    Block_Field_Unreadable = false;
    s1 = s2 = s3 = s4 = s6 = 0;
    clear_text();
    last = clamp_last(lines, last);
    if (!marker_ok(lines, first, last, Block_S)) return;
    std::array<int, 10> f{};
    if (!read_count_line(line_at(lines, first + 1), f)) {
        Set_Numor_Error(bad_block_message(Block_S));
        return;
    }
    s1 = f[0];
    s2 = f[1];
    s3 = f[2];
    s4 = f[3];
    // The fifth field is skipped among the outputs because it holds the number of text lines,
    // which goes to the copy below.
    s6 = f[5];
    copy_text_lines(lines, first, last, f[4], " Impossible to read a line for this block!");
}

void Read_Numor_F_Block(const std::vector<std::string>& lines, int first, int last) {
    Numor_Error_Flag = false;
    Block_Field_Unreadable = false;
    clear_text();
    Block_Reals.clear();
    Block_Real_Count = 0;
    last = clamp_last(lines, last);
    if (!marker_ok(lines, first, last, Block_F)) return;
    std::array<int, 10> f{};
    if (!read_count_line(line_at(lines, first + 1), f)) {
        Set_Numor_Error(bad_block_message(Block_F));
        return;
    }
    const int t = f[1] > 0 ? f[1] : 0;
    // Missing text lines raise no error here, and the reading goes on to the data.
    copy_text_lines(lines, first, last, t, nullptr);
    if (f[0] < 1) return;
    // read_data_lines sizes Block_Reals to this same number, so count and vector agree even after
    // an unreadable field.
    Block_Real_Count = f[0];
    // The 5 must equal the repeat count in the format, since the line count and the remainder are
    // worked out from it.
    read_data_lines<float, 5>(lines, first, last, t, f[0], "(5E16.8)", Block_F, Block_Reals);
}

void Read_Numor_I_Block(const std::vector<std::string>& lines, int first, int last) {
    Numor_Error_Flag = false;
    Block_Field_Unreadable = false;
    clear_text();
    Block_Integers.clear();
    Block_Integer_Count = 0;
    last = clamp_last(lines, last);
    if (!marker_ok(lines, first, last, Block_I)) return;
    std::array<int, 10> f{};
    if (!read_count_line(line_at(lines, first + 1), f)) {
        Set_Numor_Error(bad_block_message(Block_I));
        return;
    }
    const int t = f[1] > 0 ? f[1] : 0;
    copy_text_lines(lines, first, last, t, nullptr);
    if (f[0] < 1) return;
    Block_Integer_Count = f[0];
    read_data_lines<int, 10>(lines, first, last, t, f[0], "(10I8)", Block_I, Block_Integers);
}

void Read_Numor_J_Block(const std::vector<std::string>& lines, int first, int last) {
    Numor_Error_Flag = false;
    Block_Field_Unreadable = false;
    clear_text();
    Block_Integers.clear();
    Block_Integer_Count = 0;
    last = clamp_last(lines, last);
    if (!marker_ok(lines, first, last, Block_J, false)) return;
    std::array<int, 10> f{};
    if (!read_count_line(line_at(lines, first + 1), f)) {
        Set_Numor_Error(bad_block_message(Block_J));
        return;
    }
    const int t = f[1] > 0 ? f[1] : 0;
    if (!copy_text_lines(lines, first, last, t, "  Impossible to read a line for this block!")) return;
    if (f[0] < 1) return;
    Block_Integer_Count = f[0];
    read_data_lines<int, 8>(lines, first, last, t, f[0], "(8I10)", Block_J, Block_Integers);
}

void Read_Numor_V_Block(const std::vector<std::string>& lines, int first, int last) {
    Numor_Error_Flag = false;
    Block_Field_Unreadable = false;
    clear_text();
    last = clamp_last(lines, last);
    if (!marker_ok(lines, first, last, Block_V)) return;
    const int t = last - first;
    for (int i = first + 1; i <= last; ++i) Block_Text.push_back(ftext::fit(line_at(lines, i), line_width));
    Block_Text_Count = t > 0 ? t : 0;
}

bool Read_Numor_Lines(const std::string& filename, std::vector<std::string>& lines) {
    lines.clear();
    int n = 0;
    Count_File_Lines(filename, n);
    if (n < 1) return false;
    Read_File_Lines(filename, n, lines, line_width);
    return true;
}

bool Open_Numor_File(const std::string& filename, std::string_view instrument, std::vector<std::string>& lines,
                     std::string_view noun) {
    Numor_Error_Flag = false;
    if (!Read_Numor_Lines(filename, lines)) {
        Set_Numor_Error(ftext::cat({" Problems trying to read the ", noun, " for ", instrument, " Instrument in file ",
                                    ftext::trimmed(filename)}));
        return false;
    }
    // Only the counts are renewed here; the table of positions stays as it was until
    // Locate_Numor_Blocks runs on these lines.
    Count_Numor_Blocks(lines, static_cast<int>(lines.size()));
    return true;
}

int Block_First(int kind, int j) { return Numor_Block_Lines.first(kind, j); }
int Block_Last(int kind, int j) { return Numor_Block_Lines.last(kind, j); }

// An absent value and a stored zero look alike to the caller, who must consult Block_Real_Count to
// tell them apart.
float Block_Real(int k) {
    if (k < 1 || k > static_cast<int>(Block_Reals.size())) return 0.0f;
    return Block_Reals[static_cast<std::size_t>(k) - 1];
}

int Block_Integer(int k) {
    if (k < 1 || k > static_cast<int>(Block_Integers.size())) return 0;
    return Block_Integers[static_cast<std::size_t>(k) - 1];
}

}  // namespace odx
