#pragma once
// One crystal structure (cell, space group, atoms) read from a structure file and
// stored as a phase of the control-file data model.
#include <string>

namespace ardvell {

struct Converter_Error_Record {
    bool Flag = false;
    std::string Message;  // 180 characters
};
inline Converter_Error_Record Converter_Error_State{};

// Phase k (1..16) from the file: its name is the phase title; the extension (after the
// last ".", any case) picks the reader: cfl, cif, pcr, ins or res. Another extension
// reads nothing and leaves the phase without atoms. label_mode "N" keeps the first six
// characters of each label, "F" drops the first of each digit 1..9 from it, any other
// mode leaves the labels alone. Failures set Converter_Error_State; the phase then keeps
// what it held.
void Load_Phase_From_File(int k, const std::string& file_name, const std::string& label_mode);

}  // namespace ardvell
