#pragma once
// Readers of the raw runs of the powder diffractometers: the dispatcher by instrument
// name and one reader per instrument format (PWA, PWB, PWC, LQA, PWD). Each reads the
// whole file as 80-character lines, finds its blocks and copies values by position
// into the record; failures go to the numor module's error state.
#include <optional>
#include <string>

#include "numors/numor_records.h"

namespace odx {

// Resets the record and the error state, refuses compressed files (".Z" in the name)
// and calls the reader of the instrument (first four characters, upper case). A blank
// file name or instrument returns without an error.
void Read_Powder_Numor(const std::string& filename, const std::string& instrument, Powder_Numor_Type& numor,
                       std::optional<bool> header_only = std::nullopt);

void Read_Numor_PWA(const std::string& filename, Powder_Numor_Type& numor);
void Read_Numor_PWB(const std::string& filename, Powder_Numor_Type& numor);
void Read_Numor_PWC(const std::string& filename, Powder_Numor_Type& numor);
void Read_Numor_LQA(const std::string& filename, Powder_Numor_Type& numor);
void Read_Numor_PWD(const std::string& filename, Powder_Numor_Type& numor);

namespace numor_detail {
// Characters a..b (from 1) of a fixed-length text; blanks beyond its end.
std::string sub(const std::string& text, int a, int b);
// Position (from 1) of the first occurrence of what in text, 0 when absent.
int index_of(const std::string& text, const std::string& what);
// Characters 5..14, three blanks, characters 15..32 of an A-block text.
std::string header_text(const std::string& text);
}  // namespace numor_detail

}  // namespace odx
