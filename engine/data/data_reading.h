#pragma once
// Helpers shared by the observed-data readers (one file per format) and the
// readers' entry points by format.
#include <cstddef>
#include <string>
#include <string_view>

#include "data/observed_data.h"
#include "patterns/pattern_data_checks.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"

namespace korvane::data {

inline constexpr int Data_Unit = 4;
inline constexpr int Listing_Unit = 7;
inline constexpr int Summary_Unit = 8;
inline constexpr int Archive_Unit = 2;
inline constexpr std::size_t Text_Line_Length = 132;
inline constexpr float Eps = 1.0e-5f;

// Point i (1-based) of pattern n.
inline float& y_at(int i, int n) { return Y(i - 1, n - 1); }
inline float& var_at(int i, int n) { return VAR(i - 1, n - 1); }
inline float& x_at(int i, int n) { return TXV(i - 1, n - 1); }
inline float& yc_at(int i, int n) { return YC(i - 1, n - 1); }
inline float& bk_at(int i, int n) { return BK(i - 1, n - 1); }
inline int& iww_at(int i, int n) { return IWW(i - 1, n - 1); }

inline Pattern_Record& pattern(int n) { return Pattern_Records[n - 1]; }
inline Observed_Pattern& observed(int n) { return Observed_Patterns[n - 1]; }

// The x limits of pattern n set by the TOFRG record of its resolution file (0 when
// none); the point-by-point formats drop points outside them.
float TOF_Range_Min(int n);
float TOF_Range_Max(int n);

// Rows of a pattern column the readers may fill: MaxPOINT, or fewer when the
// columns were allocated shorter.
int Point_Capacity();

// Message to the run log and program stop: the file and the line read last are named first.
[[noreturn]] void Stop_Reading(std::string_view text);
// The fault of a constant-step grid of npts points from thmin (a negative step runs down).
odx::Pattern_Data_Fault Grid_Fault(float thmin, float step, int npts);
// Program stop on a reader's own message alone (the message says what is wrong).
[[noreturn]] void Stop_Data(std::string_view text);
// Stop at a data line FindFMT refused: FindFMT's own lines, which quote the line and give
// its number, follow the reader's message and the file is not named again.
[[noreturn]] void Stop_On_FindFMT_Refusal();
// Largest magnitude of an intensity, a count or an esd taken as data.
inline constexpr float Max_Data_Value = static_cast<float>(odx::Max_Pattern_Value);
// A constant step: finite and positive.
bool Valid_Step(float step);
// An intensity, count or esd: finite and at most Max_Data_Value in magnitude.
bool Valid_Value(float v);
// A damaged data file: " => Error in the <format> file: " and the fault's text, naming
// the file and the line (the line read last, unless one is given).
[[noreturn]] void Refuse_Data(std::string_view format, odx::Pattern_Data_Fault fault, int line = -1);
// Refuses the fault when there is one.
inline void Check_Data(std::string_view format, odx::Pattern_Data_Fault fault, int line = -1) {
    if (fault != odx::Pattern_Data_Fault::none) Refuse_Data(format, fault, line);
}
// The points of pattern n as a reader left them: intensities, variances and abscissae
// that are numbers, a constant step that is one, abscissae that do not coincide.
void Check_Pattern_Points(int n, std::string_view format);
// One line of the listing (.out, unit 7).
void Listing(std::string_view text);
// The next line of the data file, cut to width; false at the end of the file or on a
// read error. Counts the line in Data_Line_Count.
bool Next_Line(std::string& line, std::size_t width = Text_Line_Length);
// Whether the line Next_Line read last was cut with text beyond its width, and whether
// the cut fell inside a word (a number of a data record cut short).
bool Line_Cut_With_Text();
bool Line_Cut_Inside_A_Word();
// Steps the data file back one line (and the line count with it).
void Back_One_Line();
// A list-directed read from the data file, of as many lines as its values need; the
// lines it took are counted in Data_Line_Count, so that a message names the line of a
// damaged record and the next line read gets its true number. Count_Lines_Read sets
// Data_Line_Count to the lines up to the record read last.
void Count_Lines_Read();
template <class... A>
bool List_Read(A&... a) {
    const bool ok = rt::read_list(Data_Unit, a...).ok();
    Count_Lines_Read();
    return ok;
}
// The line that holds value k (1-based) of a list-directed read that began after line
// `start`: the file is read again from its start. 0 when it cannot be told. For the
// message of a value refused after the read: the data file is left after that line.
int List_Value_Line(int start, int k);
// "NPTS > MaxPOINT" (or beyond the columns): listing and log lines, " Too many points".
void Check_Point_Limit(int npts);
// The points of a grid from thmin to thmax by step, (thmax - thmin) / step + add cut to an
// integer; a count beyond the integers (or not a number) is the largest integer, which
// Check_Point_Limit refuses.
int Grid_Point_Count(float thmin, float step, float thmax, float add);
// The summary-archive record "DATT " of pattern n (when Rpa > 0).
void Write_Summary_Record(int n);
// The sample temperature after the first "TSAMP" of a line (0 when unreadable);
// false when the line has no TSAMP.
bool Tsamp_Value(std::string_view line, float& t);
// Number of blank-separated words of a text (the text is left-adjusted first).
int Count_Words(std::string_view text);
// Text helpers.
bool Starts(std::string_view s, std::string_view key);
std::string_view Trim(std::string_view s);

// Readers by format; each fills pattern n short of the common ending.
void Read_Free_Format(int n);       // Ins 0
void Read_XY_Sigma(int n);          // Ins 10
void Read_Multibank_Tof(int n);     // Ins 14, -14
void Read_Counter_Pairs(int n);     // Ins 1
void Read_Detector_400(int n);      // Ins 2
void Read_Multiset_Numor(int n);    // Ins 3
void Read_Intensity_Sigma_Lines(int n);  // Ins 4
void Read_Dead_Time_Sets(int n);    // Ins -4
void Read_Headed_Monitors(int n);   // Ins 5
void Read_Headed_Counters(int n);   // Ins 6
void Read_X_Y_Sigma_Triples(int n); // Ins 7
void Read_Two_Blocks(int n);        // Ins 8
void Read_Variable_Time(int n);     // Ins 11, -11
void Read_Socabim(int n);           // Ins 9
void Read_Gsas(int n);              // Ins 12
void Read_Panalytical(int n);       // Ins 13

}  // namespace korvane::data

namespace korvane {
// Readers of outside formats.
void Read_UXD_Pattern(int n);
void Read_GSAS_Bank(int n);
void Read_XRDML_Pattern(int n);
void Read_UDF_Pattern(int n);
}  // namespace korvane
