#pragma once
// The SHELX instruction-file reader and what it keeps for the SHELX-file writers.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_records.h"

namespace tavrex {

struct shelx_state_type {
    int LATT = 1;
    std::vector<std::string> operator_texts;  // SYMM cards and the operators added from LATT
    std::string centrosymmetry;               // "centric" or "acentric"
    std::string centring;                     // "I centred)" ...
    std::vector<std::string> sfac;
    std::vector<float> unit;
    std::vector<float> fvar;
    std::vector<std::string> kept_lines;  // other instruction lines before FVAR
    int Z_unit = 1;
    std::array<float, 3> crystal_size{};
    bool keyword_SIZE = false;
    bool Q_peaks = false;
    // The library atom list of the last NO_OUT read, with labels made unique (C1, C1, C1 -> C10, C11, C12).
    odx::Atom_List_Type atoms;
    bool keyword_read_INS = false;
    std::string INS_file_name;
};
inline shelx_state_type shelx_state;

// Mode "ALL" (full read and listing), "CELL" (cell, wavelength and Z only) or "NO_OUT"
// (full read without listing; the library atom list is kept with unique labels).
void read_INS_input_file(const std::string& file_name, std::string_view mode);
// Keeps the other instruction lines of the file open on channel 57.
void read_INS_SHELX_lines();

}  // namespace tavrex
