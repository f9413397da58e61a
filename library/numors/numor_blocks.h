#pragma once
// Block structure of the numor files. A block opens with a marker line whose first ten
// characters are one capital letter repeated (R, A, S, F, I, J, V) and runs to the line
// before the next marker of any kind, or to the end of the file. Every kind but V has a
// count line of ten I8 fields after its marker, then its text lines, then its data lines
// (A: 80 characters a line; F: 5E16.8; I: 10I8; J: 8I10).
//
// The readers hold a file as a list of lines (line i is lines[i - 1]); the block
// routines leave what they read in the work areas below, one set for all of them.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

// Kinds in the order the tables use: R = 1 ... V = 7.
enum Numor_Block_Kind : int { Block_R = 1, Block_A, Block_S, Block_F, Block_I, Block_J, Block_V };

// Marker line and last line of every block: kind 1..7, occurrence 1..occurrences;
// 0 for an occurrence the file lacks.
struct Numor_Block_Table {
    int occurrences = 0;
    std::vector<int> entries;  // (kind, occurrence, first/last)
    bool allocated() const { return !entries.empty(); }
    int first(int kind, int occurrence) const { return entry(kind, occurrence, 0); }
    int last(int kind, int occurrence) const { return entry(kind, occurrence, 1); }
    int entry(int kind, int occurrence, int end) const;
    int& at(int kind, int occurrence, int end);
};

// ---- Work areas ----
inline std::array<int, 7> Numor_Block_Counts{};
inline Numor_Block_Table Numor_Block_Lines;
inline std::vector<std::string> Block_Text;  // text lines of the block last read
inline int Block_Text_Count = 0;
inline std::vector<float> Block_Reals;       // values of the F block last read
inline int Block_Real_Count = 0;
inline std::vector<int> Block_Integers;      // values of the I or J block last read
inline int Block_Integer_Count = 0;
// True when the block last read held a count or data field that is no number (its
// bad-block error is then a refusal of the file, not a missing block).
inline bool Block_Field_Unreadable = false;

// The same work areas under the names the powder readers use.
inline std::vector<int>& Block_Int_Values = Block_Integers;
inline std::vector<float>& Block_Real_Values = Block_Reals;
inline Numor_Block_Table& Numor_Block_Positions = Numor_Block_Lines;

// The first ten characters of the line are the marker of that kind.
bool Is_Block_Marker(const std::string& line, int kind);
// Kind of the marker line (1..7), 0 for any other line.
int Block_Marker_Kind(const std::string& line);

// Counts of each kind among lines 1..n.
void Count_Numor_Blocks(const std::vector<std::string>& lines, int n);
// The block table from the lines and the counts just made.
void Locate_Numor_Blocks(const std::vector<std::string>& lines, int n);

// first: the marker line; last: the block's last line (both from the table).
void Read_Numor_R_Block(const std::vector<std::string>& lines, int first, int last, int& numor, int& third);
void Read_Numor_A_Block(const std::vector<std::string>& lines, int first, int last, int& n_chars, std::string& data,
                        std::size_t data_length = 80);
void Read_Numor_S_Block(const std::vector<std::string>& lines, int first, int last, int& s1, int& s2, int& s3,
                        int& s4, int& s6);
void Read_Numor_F_Block(const std::vector<std::string>& lines, int first, int last);
void Read_Numor_I_Block(const std::vector<std::string>& lines, int first, int last);
void Read_Numor_J_Block(const std::vector<std::string>& lines, int first, int last);
void Read_Numor_V_Block(const std::vector<std::string>& lines, int first, int last);

// Short names of the same readers.
inline void Read_R_Block(const std::vector<std::string>& lines, int first, int last, int& numor, int& third) {
    Read_Numor_R_Block(lines, first, last, numor, third);
}
inline void Read_A_Block(const std::vector<std::string>& lines, int first, int last, int& n_chars, std::string& data,
                         std::size_t data_length = 80) {
    Read_Numor_A_Block(lines, first, last, n_chars, data, data_length);
}
inline void Read_F_Block(const std::vector<std::string>& lines, int first, int last) {
    Read_Numor_F_Block(lines, first, last);
}
inline void Read_I_Block(const std::vector<std::string>& lines, int first, int last) {
    Read_Numor_I_Block(lines, first, last);
}
inline void Read_J_Block(const std::vector<std::string>& lines, int first, int last) {
    Read_Numor_J_Block(lines, first, last);
}

// ---- Helpers of the instrument readers ----
// The file as 80-character lines; false (nothing read) when it is missing, empty, or
// not a readable file.
bool Read_Numor_Lines(const std::string& filename, std::vector<std::string>& lines);
// Start of every instrument reader: clears the error flag, reads the lines and counts
// their blocks. An unreadable file sets " Problems trying to read the <noun> for
// <instrument> Instrument in file <name>" and gives false.
bool Open_Numor_File(const std::string& filename, std::string_view instrument, std::vector<std::string>& lines,
                     std::string_view noun = "Numor");
// Marker and last line of occurrence j of a kind (0, 0 when the file lacks it).
int Block_First(int kind, int j);
int Block_Last(int kind, int j);
// Value k (from 1) of the last F or I/J block; 0 beyond its count.
float Block_Real(int k);
int Block_Integer(int k);

}  // namespace odx
