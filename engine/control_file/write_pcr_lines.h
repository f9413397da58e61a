#pragma once
// Inner steps of the control-file writer: the output unit and layout of the current
// write, line helpers over the format engine, and the block writers in file order.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane::pcr_write {

struct Write_Context {
    int unit = 1;
    bool single = false;  // compact one-pattern layout
};
inline Write_Context Out;

inline void Line(std::string_view s) { rt::write_record(Out.unit, s); }
template <class... A>
void Fmt(std::string_view format, const A&... a) {
    rt::write(Out.unit, format, a...);
}

std::string Trim(std::string_view s);
// s cut or padded with blanks to n characters.
std::string Pad(std::string_view s, std::size_t n);
// A restraint's atom label in a field of n characters; a longer label (atom labels have
// six) is written whole, so that it still names its atom.
std::string Label_Field(std::string_view label, std::size_t n);

inline Pattern_Record& Pattern(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)]; }
inline Phase_Record& Phase(int j) { return Phase_Records[static_cast<std::size_t>(j - 1)]; }
inline Phase_Pattern_Slots& Slots(int j, int p) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(p - 1)];
}
inline float Value(const Phase_Pattern_Slots& s, int slot) { return s.Value[static_cast<std::size_t>(slot - 1)]; }
inline float Code(const Phase_Pattern_Slots& s, int slot) { return s.Code[static_cast<std::size_t>(slot - 1)]; }
inline float Global_Value_Of(int p, int slot) { return Pattern(p).Global_Parameters[static_cast<std::size_t>(slot - 1)]; }
inline float Global_Code_Of(int p, int slot) { return Pattern(p).Global_Codes[static_cast<std::size_t>(slot - 1)]; }

// Values of the given slots, then their codes, each line through its own format.
void Slot_Lines(const Phase_Pattern_Slots& s, std::initializer_list<int> slots, std::string_view value_format,
                std::string_view code_format);
// Slots first..last.
void Slot_Range_Lines(const Phase_Pattern_Slots& s, int first, int last, std::string_view value_format,
                      std::string_view code_format);
// Global parameters first..last of a pattern, values then codes.
void Global_Lines(int p, int first, int last, std::string_view value_format, std::string_view code_format);

// The signed background kind, Ratio and muR as the file gives them.
int Signed_Nba(int p);

// Aut as written; zero_count tells that the count of refined parameters is written as 0.
bool Automatic_Codes_Written(bool& zero_count);

// Blocks in file order.
void Write_Global_Lines();          // global lines, pattern list, file names, output flags
void Write_Instrument_Blocks();     // instrument lines, VARY/FIX, single-crystal sets
void Write_Ranges_And_Points();     // cycle control, ranges, points, regions, factors
void Write_Pattern_Parameters();    // zero shifts, microabsorption, background
void Write_Phase_Header(int phase); // header, commands, control lines, symmetry
void Write_Phase_Atoms(int phase);  // atoms, symmetry modes, cell transformation
void Write_Phase_Patterns(int phase);  // pattern blocks and the phase's closing blocks
void Write_Closing_Blocks();        // limits, search lines, restraints, plot range
// The user limits of the cell parameters back into VLIM1 and VLIM2, for every limit entry
// naming the parameter of a cell slot of a used pattern and a phase whose limits the run
// set-up kept (Cell_Limits); later patterns and phases win. Nre 0 changes nothing.
void Update_Cell_Limits();

}  // namespace korvane::pcr_write
