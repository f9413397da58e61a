#pragma once
// The data-line reader of control files and other keyword-less input, and the small
// file operations of the string module.
//
// FindFMT delivers the next data line of a channel (comment lines starting with "!"
// or "#" and blank lines are skipped and counted) and builds, for a template of field
// letters such as "iiiifff", a run-time format whose fields fit the columns of that
// line, e.g. (i1,i2,i2,i2,f4.0,f4.0,f4.0); the caller reads the line with it through
// rt::read_from. Template letters: I integer, F real, 1..9 a text of at most 1..9
// characters, A..E a text of at most 10..14 characters (either case).
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

inline constexpr int FindFMT_Message_Line_Length = 132;
inline constexpr int FindFMT_Line_Length = 512;    // line buffer of the callers
inline constexpr int FindFMT_Format_Length = 512;  // format buffer of the callers

struct FindFMT_Message_Record {
    int nlines = 0;                     // lines filled
    std::array<std::string, 5> line{};  // each at most 132 characters
};

// 0 success, -1 end of file, -100 - k a read error with run-time code k, 1..12 an error
// of the template or the line; callers store codes of their own (the engine 100).
inline int FindFMT_Status = 0;
inline int FindFMT_Line_Counter = 0;
inline FindFMT_Message_Record FindFMT_Message_Lines{};

inline constexpr std::array<std::string_view, 15> FindFMT_Message_Table = {
    "FindFMT: data line VELMIKO read error nber:",
    "FindFMT: End of file !",
    "FindFMT: no error",
    "FindFMT: empty format descriptor (0 field) !",
    "FindFMT: data string, read error !",
    "FindFMT: integer field found real !",
    "FindFMT: begged dot, sign or 'e' character !",
    "FindFMT: invalid character in an integer field !",
    "FindFMT: invalid field in format descriptor !",
    "FindFMT: invalid character in a numeric field !",
    "FindFMT: 0 character in current field !",
    "FindFMT: format string length exceeded !",
    "FindFMT: separator missing !",
    "FindFMT: incomplete E or D format !",
    "FindFMT: incomplete number !",
};

// Field codes of the template letters.
inline constexpr int FindFMT_Integer_Code = -1;
inline constexpr int FindFMT_Real_Code = -2;

// Reads the next data line of channel lun into line (lun < 1: the line is the caller's
// and is not read) and builds its format for the template. Lines longer than
// line_length are cut. When echo_unit >= 1 every line read, comments included, is
// written to it. Results in FindFMT_Status, FindFMT_Line_Counter, FindFMT_Message_Lines.
void FindFMT(int lun, std::string& line, std::string_view fields, std::string& format, int echo_unit = 0,
             int line_length = FindFMT_Line_Length, int format_length = FindFMT_Format_Length);

// Line counter to start_line (0 by default), message record emptied; status kept.
void Reset_FindFMT(int start_line = 0);
// For callers that read lines of the same file themselves.
void Add_To_Line_Counter(int nlines);

// Fills message lines 1 to 3 for the current status: the status text, the line quoted,
// and a marker under column (1-based; none when column < 1).
void FindFMT_Error_Lines(std::string_view line, int column);

// The steps of FindFMT as separate operations. position is that of the format's last
// written character (1-based); format_length is the size of the format field. The scans
// leave in column the characters consumed, or on failure (FindFMT_Status set) the
// 1-based column of the failing character.
void Append_Field_Descriptor(int code, int width, int& position, std::string& format,
                             int format_length = FindFMT_Format_Length);
// Code of the template letter at index (1-based; index advanced); 0 past template_length.
void Decode_Field_Letter(int& code, std::string_view fields, int& index, int template_length);
// Text field from column (characters consumed so far); blank_count receives the leading
// blanks. code: in, 48 + maximum length; out, 48 + characters found.
void Scan_Text_Field(int& code, std::string& line, int line_length, int& column, int& blank_count);
// Numeric field (code -1 or -2) from column; width receives the field's width.
void Scan_Numeric_Field(int code, std::string& line, int line_length, int& column, int& width);

// ---- Files ----
// The first channel from 1 to 499 that is not open, or -1.
void Find_Free_Unit(int& lun);
int Find_Free_Unit();
// Number of lines of a text file (0 when it does not exist); with a stop text, the lines
// before the first one that begins with it (case ignored).
void Count_File_Lines(const std::string& filename, int& count, std::string_view stop_text = {});
// The first n lines of the file into lines (resized to n when shorter), each cut to
// line_length. Resets the string error state; a missing file sets it.
void Read_File_Lines(const std::string& filename, int n, std::vector<std::string>& lines,
                     std::size_t line_length = std::string::npos);

}  // namespace odx
