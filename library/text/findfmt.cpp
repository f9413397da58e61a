/*
 * Builds a fixed-column read format for a data line by walking a template of field letters across
 * it, and offers small helpers that find a free channel and count or load the lines of a file. For
 * each letter FindFMT decodes a code, scans the line from the current column and appends a
 * descriptor; column and format position go by reference from step to step. A step reports failure
 * through the global FindFMT_Status, so the loop tests it before going on. The message lines and
 * the line counter are global too and carry over between calls.
 */
#include "text/findfmt.h"

#include <algorithm>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

using ftext::len_trim;

namespace {

// Codes -1 to 12 pick their text from FindFMT_Message_Table at status + 2: 3 gives entry 5, the
// integer field found real. A changed number needs the table changed with it.
constexpr int status_ok = 0;
constexpr int status_eof = -1;
constexpr int status_empty_template = 1;
constexpr int status_integer_found_real = 3;
constexpr int status_bad_dot_sign_e = 4;
constexpr int status_bad_integer_char = 5;
constexpr int status_bad_letter = 6;
constexpr int status_bad_numeric_char = 7;
constexpr int status_no_character = 8;
constexpr int status_format_full = 9;
constexpr int status_no_separator = 10;
constexpr int status_incomplete_exponent = 11;
constexpr int status_incomplete_number = 12;

std::string cut_message(std::string s) {
    if (s.size() > static_cast<std::size_t>(FindFMT_Message_Line_Length))
        s.resize(static_cast<std::size_t>(FindFMT_Message_Line_Length));
    // Trimming comes after the cut, because the cut itself can leave blanks at the end.
    return std::string(ftext::trim_right(s));
}

// Adds a message line after those present; a full record keeps its first four lines
// and the newest one in the fifth.
void append_message_line(const std::string& s) {
    auto& m = FindFMT_Message_Lines;
    if (m.nlines < 0) m.nlines = 0;
    if (m.nlines < static_cast<int>(m.line.size())) {
        m.line[static_cast<std::size_t>(m.nlines++)] = cut_message(s);
    } else {
        m.line.back() = cut_message(s);
    }
}

void report_failure(std::string_view line, int column) {
    // FindFMT_Error_Lines rewrites the record from its first line, so it must run before the
    // append. The file position then lands in the third line without a marker, or in the fourth
    // with one.
    FindFMT_Error_Lines(line, column);
    append_message_line(rt::format("(a,i6,a)", " => Please check your input file at line: ", FindFMT_Line_Counter, " !"));
}

bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Numeric-field scan; on failure the status is set and column names the failing character.
void scan_numeric(int code, std::string& line, int n, int& column, int& width) {
    const bool real = code == FindFMT_Real_Code;
    const int c0 = column;
    int i = 0;
    bool sign = false;
    bool point = false;
    auto fail = [&](int status, int pos) {
        FindFMT_Status = status;
        column = pos + 1;
    };

    // Leading blanks and signs.
    bool started = false;
    while (c0 + i < n) {
        const int pos = c0 + i;
        const char ch = line[static_cast<std::size_t>(pos)];
        if (ch == ' ') {
            // A sign must touch its number: "- 5" fails at the blank.
            if (sign) return fail(status_incomplete_number, pos);
            ++i;
        } else if (is_sign(ch)) {  // a further sign is only recorded; the read judges it
            sign = true;
            ++i;
        } else if (ch == '\t') {
            // A tab directly after the previous field is overwritten with a blank in the caller's
            // own line, so the later formatted read finds a blank in that column. Any other tab
            // ends the field.
            if (i == 0 && c0 >= 1) {
                line[static_cast<std::size_t>(pos)] = ' ';
                ++i;
            } else {
                if (sign) return fail(status_incomplete_number, pos);
                break;
            }
        } else {
            started = true;
            break;
        }
    }
    if (!started) {
        if (i == 0) {  // nothing to read here: no message lines
            FindFMT_Status = status_no_character;
            return;
        }
        // Blanks stopped by a tab form a field of their own. In "1  \t2" under III the second
        // field is the two blanks, and the third begins at the tab and has width 2.
        width = i;
        column = c0 + i;
        return;
    }

    // First character of the number.
    int pos = c0 + i;
    char ch = line[static_cast<std::size_t>(pos)];
    // A number scan stops before a blank, a tab or a sign, so this catches a text field filled to
    // its maximum with more characters behind it. "AB12" under 2I fails at column 3, while "A12"
    // under 1I passes because only one column was consumed.
    if (c0 >= 2 && i == 0) return fail(status_no_separator, pos);
    if (ch == '.') {
        if (!real) return fail(status_integer_found_real, pos);
        point = true;
    } else if (is_exponent_letter(ch)) {
        return fail(real ? status_incomplete_exponent : status_bad_integer_char, pos);
    } else if (!ftext::is_digit(ch)) {
        return fail(status_bad_numeric_char, pos);
    }
    ++i;
    char prev = ch;

    // Rest of the number, each character judged with the one before it.
    while (c0 + i < n) {
        pos = c0 + i;
        ch = line[static_cast<std::size_t>(pos)];
        if (ch == '.') {
            if (point) return fail(status_bad_dot_sign_e, pos);
            if (!real) return fail(status_integer_found_real, pos);
            point = true;
        } else if (ch == ' ' || ch == '\t') {
            // In this loop prev can be a sign only after an exponent letter, so this is an
            // exponent without digits, as in "1.0E- ".
            if (is_sign(prev)) return fail(status_incomplete_number, pos);
            break;
        } else if (is_sign(ch)) {
            if (is_sign(prev)) return fail(status_bad_dot_sign_e, pos);
            // "12-5" under II splits before the minus into two fields of width 2. In a real field
            // a sign right after the exponent letter belongs to the exponent instead.
            if (!(real && is_exponent_letter(prev))) break;  // the sign opens the next field
        } else if (is_exponent_letter(ch)) {
            if (is_sign(prev)) return fail(status_incomplete_exponent, pos);
            if (prev == ch) return fail(status_bad_dot_sign_e, pos);
        } else if (!ftext::is_digit(ch)) {
            return fail(status_bad_numeric_char, pos);
        }
        ++i;
        prev = ch;
    }
    width = i;
    column = c0 + i;
}

// The blanks are returned apart from the text because they become a tr skip of their own. "Fe  O1"
// under 42 gives a2 for the first field, then 2 blanks and 2 characters for the second:
// (a2,tr2,a2).
void scan_text(int& code, std::string& line, int n, int& column, int& blank_count) {
    const int m = code - 48;
    const int c0 = column;
    int pos = c0;
    int b = 0;
    blank_count = 0;
    // From the third column on, one blank or tab must separate the text from the field before. The
    // tab can stay in the line, since it is counted in the blanks that tr skips.
    if (c0 >= 2 && pos < n) {
        const char ch = line[static_cast<std::size_t>(pos)];
        if (ch != ' ' && ch != '\t') {
            FindFMT_Status = status_no_separator;
            column = pos + 1;
            return;
        }
        ++b;
        ++pos;
    }
    while (pos < n && line[static_cast<std::size_t>(pos)] == ' ') {
        ++b;
        ++pos;
    }
    if (pos >= n) {  // only blanks left: the whole maximum length is read as blanks
        blank_count = b;
        column = pos;
        return;
    }
    int k = 0;
    // Text longer than m is left in the line for the next field, which then fails for want of a
    // separator once two columns are used up.
    while (k < m && pos < n) {
        const char ch = line[static_cast<std::size_t>(pos)];
        if (ch == ' ' || ch == '\t') break;
        ++k;
        ++pos;
    }
    // Reached when a tab follows the skipped blanks, or when a tab opens the line.
    if (k == 0) {
        FindFMT_Status = status_no_character;
        column = pos + 1;
        return;
    }
    code = 48 + k;
    blank_count = b;
    column = pos;
}

}  // namespace

void Reset_FindFMT(int start_line) {
    FindFMT_Line_Counter = start_line;
    FindFMT_Message_Lines.nlines = 0;
    for (auto& l : FindFMT_Message_Lines.line) l.clear();
}

void Add_To_Line_Counter(int nlines) { FindFMT_Line_Counter += nlines; }

void FindFMT_Error_Lines(std::string_view line, int column) {
    const int status = FindFMT_Status;
    if (status == status_ok || status == status_eof) return;
    auto& m = FindFMT_Message_Lines;
    const int f = column;
    const std::size_t L = std::max<std::size_t>(1, len_trim(line));

    std::string first;
    if (status < status_eof) {
        // Undoes the coding of read errors: status -105 shows run-time code 5.
        first = rt::format("(a,a,i4)", " ", FindFMT_Message_Table[0], -100 - status);
    } else if (status <= 12) {
        first = ftext::cat({" ", FindFMT_Message_Table[static_cast<std::size_t>(status + 2)]});
    } else {
        first = rt::format("(a,i2)", "  FMT decode error number:", status);
    }
    m.line[0] = cut_message(first);

    std::string shown(line.substr(0, std::min(L, line.size())));
    // L is at least 1, so an empty line is quoted as a single blank.
    shown.resize(L, ' ');
    // 129 characters plus the leading blank and two quotes fill the 132 of a message line exactly.
    const bool quoted = L <= 129;
    m.line[1] = cut_message(quoted ? ftext::cat({" '", shown, "'"}) : ftext::cat({" ", shown}));
    m.nlines = 2;
    for (std::size_t k = 2; k < m.line.size(); ++k) m.line[k].clear();

    if (f >= 1) {
        std::string marker;
        // The caret must fall under character f of the line shown above it. With the blank and the
        // quote in front that is position f + 2; without the quote it is f + 1.
        if (quoted)
            marker = f == 1 ? std::string("  ^----")
                            : ftext::cat({" ", std::string(static_cast<std::size_t>(f), '-'), "^"});
        else
            marker = ftext::cat({" ", std::string(static_cast<std::size_t>(f - 1), '-'), "^"});
        m.line[2] = cut_message(marker);
        m.nlines = 3;
    }
}

// Each descriptor is written with a trailing comma, and position moves on to that comma. From "("
// at position 1, an integer of width 3 gives "(i3," and position 4.
void Append_Field_Descriptor(int code, int width, int& position, std::string& format, int format_length) {
    std::string desc;
    if (code == FindFMT_Integer_Code || code == FindFMT_Real_Code) {
        if (width < 0 || width > 999) {
            FindFMT_Status = status_format_full;
            return;
        }
        desc = ftext::cat({code == FindFMT_Integer_Code ? "i" : "f", std::to_string(width)});
        // With no decimals in the descriptor, a field without a point reads as a whole number, and
        // a point in the data overrides it.
        if (code == FindFMT_Real_Code) desc += ".0";
    } else {
        const int length = code - 48;
        if (width < 0 || width > 99 || length < 1 || length > 14) {
            FindFMT_Status = status_format_full;
            return;
        }
        if (width > 0) desc = ftext::cat({"tr", std::to_string(width), ","});
        desc += 'a';
        desc += std::to_string(length);
    }
    const int needed = static_cast<int>(desc.size()) + 1;  // with its comma
    // No extra room is needed for the closing parenthesis, because it later replaces the last
    // comma.
    if (position + needed > format_length) {
        FindFMT_Status = status_format_full;
        return;
    }
    // On the first call this drops the ")" of the initial "()".
    format.resize(static_cast<std::size_t>(position));
    format += desc;
    format += ',';
    position += needed;
}

void Decode_Field_Letter(int& code, std::string_view fields, int& index, int template_length) {
    code = 0;
    // Past the template the code stays 0 and neither the index nor the status changes.
    if (index > template_length || index < 1 || index > static_cast<int>(fields.size())) return;
    char c = fields[static_cast<std::size_t>(index - 1)];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    ++index;
    // Text letters map to 48 + maximum length: the digits already have these character codes, and
    // A to E continue from 58. C gives 60, hence 12 characters.
    if (c == 'I')
        code = FindFMT_Integer_Code;
    else if (c == 'F')
        code = FindFMT_Real_Code;
    else if (c >= '1' && c <= '9')
        code = c;
    else if (c >= 'A' && c <= 'E')
        code = 58 + (c - 'A');
    else
        FindFMT_Status = status_bad_letter;
}

void Scan_Text_Field(int& code, std::string& line, int line_length, int& column, int& blank_count) {
    // The shorter of the caller's limit and the length without trailing blanks ends the scan.
    const int n = std::min<int>(line_length, static_cast<int>(len_trim(line)));
    scan_text(code, line, n, column, blank_count);
}

void Scan_Numeric_Field(int code, std::string& line, int line_length, int& column, int& width) {
    const int n = std::min<int>(line_length, static_cast<int>(len_trim(line)));
    // A scan that fails leaves width alone, so it is set here to have a defined value.
    width = 0;
    scan_numeric(code, line, n, column, width);
}

void FindFMT(int lun, std::string& line, std::string_view fields, std::string& format, int echo_unit,
             int line_length, int format_length) {
    // The format is complete only when the status ends as 0; a failure after the first field
    // leaves it without its closing parenthesis.
    format = "()";
    int position = 1;
    FindFMT_Status = status_ok;
    // Counted before any check, so a line supplied by the caller (lun < 1) advances the counter as
    // well.
    ++FindFMT_Line_Counter;

    if (ftext::is_blank(fields)) {
        FindFMT_Status = status_empty_template;
        report_failure(line, 0);
        return;
    }
    const std::string tmpl = Upper_Case(ftext::trim_right(fields));
    const int t = static_cast<int>(tmpl.size());

    if (lun >= 1) {
        for (;;) {
            std::string record;
            const rt::IoResult r = rt::read_record(lun, record);
            if (r.end_of_file()) {
                FindFMT_Status = status_eof;
                append_message_line(rt::format("(a,i4)", " => Non FATAL End of file !,  logical unit: ", lun));
                return;
            }
            // The cut comes before the left shift, so indentation uses up part of line_length.
            if (line_length >= 0 && record.size() > static_cast<std::size_t>(line_length))
                record.resize(static_cast<std::size_t>(line_length));
            line = record;
            if (r.error()) {
                FindFMT_Status = -100 - r.iostat;
                report_failure(line, 0);
                return;
            }
            // Columns in the format and in the messages refer to the shifted line, so the caller
            // must read from line and not from the raw record.
            line = ftext::adjustl(line);
            if (echo_unit >= 1) rt::write(echo_unit, "(a)", line);
            // line[0] of an empty line would read past it
            if (line.empty() || line[0] == '!' || line[0] == '#') {
                // The increment at the top covered one record; each skipped one adds its own, so
                // messages name the true line of the file.
                ++FindFMT_Line_Counter;
                continue;
            }
            break;
        }
    }

    const int n = static_cast<int>(len_trim(line));
    int column = 0;
    int index = 1;
    while (index <= t) {
        int code = 0;
        Decode_Field_Letter(code, tmpl, index, t);
        if (FindFMT_Status != status_ok) {
            report_failure(line, column);
            return;
        }
        if (code == FindFMT_Integer_Code || code == FindFMT_Real_Code) {
            int width = 0;
            scan_numeric(code, line, n, column, width);
            // A numeric field with no character at all (tab opening the line, or an
            // empty line): no message lines.
            if (FindFMT_Status == status_no_character) return;
            if (FindFMT_Status != status_ok) {
                report_failure(line, column);
                return;
            }
            Append_Field_Descriptor(code, width, position, format, format_length);
        } else {
            int blanks = 0;
            scan_text(code, line, n, column, blanks);
            if (FindFMT_Status != status_ok) {
                report_failure(line, column);
                return;
            }
            Append_Field_Descriptor(code, blanks, position, format, format_length);
        }
        if (FindFMT_Status != status_ok) {
            report_failure(line, column);
            return;
        }
        // Without this a further numeric scan would find no character and give up. "5" under IIF
        // becomes (i1,i1,f1.0), and a remaining 4 would become tr1,a4, all past the end of the
        // data.
        if (column >= n && index <= t) {
            // The line is exhausted: each remaining letter reads one blank column.
            while (index <= t) {
                Decode_Field_Letter(code, tmpl, index, t);
                if (FindFMT_Status != status_ok) {
                    report_failure(line, column);
                    return;
                }
                Append_Field_Descriptor(code, 1, position, format, format_length);
                if (FindFMT_Status != status_ok) {
                    report_failure(line, column);
                    return;
                }
            }
        }
    }
    // The template is not blank here, so at least one descriptor was written and position is on
    // its comma: "(i3,f5.0," becomes "(i3,f5.0)".
    format[static_cast<std::size_t>(position - 1)] = ')';
    format.resize(static_cast<std::size_t>(position));
}

// ---- Files ----

void Find_Free_Unit(int& lun) { lun = Find_Free_Unit(); }

// The channel is not reserved: a second call returns the same number until it has been opened.
// Callers here take a result below 1 as none free.
int Find_Free_Unit() {
    for (int u = rt::min_unit; u <= rt::max_unit; ++u)
        if (!rt::is_open(u)) return u;
    return -1;
}

void Count_File_Lines(const std::string& filename, int& count, std::string_view stop_text) {
    count = 0;
    const int lun = Find_Free_Unit();
    const std::string name(ftext::trim_right(filename));
    if (!rt::file_exists(name)) return;
    if (lun < 1) return;
    if (!rt::open_read(lun, name).ok()) return;
    const std::string stop = Upper_Case(ftext::trim_right(stop_text));
    std::string record;
    for (;;) {
        const rt::IoResult r = rt::read_record(lun, record);
        // A read error ends the count just as the end of the file does, and the lines counted so
        // far are kept.
        if (!r.ok()) break;
        if (record.size() > 256) record.resize(256);
        if (!stop.empty()) {
            const std::string rec = Upper_Case(ftext::adjustl(record));
            // The record was shifted left, so an indented stop line matches too. It is not
            // counted, and a record shorter than the stop text cannot match.
            if (rec.compare(0, stop.size(), stop) == 0) break;
        }
        ++count;
    }
    rt::close(lun);
}

void Read_File_Lines(const std::string& filename, int n, std::vector<std::string>& lines, std::size_t line_length) {
    Reset_String_Error();
    const int lun = Find_Free_Unit();
    const std::string name(ftext::trim_right(filename));
    if (!rt::file_exists(name)) {
        Set_String_Error("The file" + name + " does not exist ");
        return;
    }
    if (lun < 1 || !rt::open_read(lun, name).ok()) {
        Set_String_Error("The file" + name + " cannot be opened ");
        return;
    }
    // A list shorter than n would be written past its end: it is made long enough.
    if (n > 0 && lines.size() < static_cast<std::size_t>(n)) lines.resize(static_cast<std::size_t>(n));
    std::string record;
    for (int i = 0; i < n; ++i) {
        const rt::IoResult r = rt::read_record(lun, record);
        if (!r.ok()) {  // fewer lines than asked for: the rest stays blank
            for (int k = i; k < n; ++k) lines[static_cast<std::size_t>(k)].clear();
            break;
        }
        lines[static_cast<std::size_t>(i)] = ftext::fit(record, line_length);
    }
    rt::close(lun);
}

}  // namespace odx
