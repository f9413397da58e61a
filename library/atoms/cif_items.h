#pragma once
// Single items of a CIF file: cell, chemical name, formula, Hall symbol, wavelength,
// pressure, temperature, symmetry operators, title and Z. Each reader searches lines
// N_Ini..N_End (the cell, formula, Hall symbol, pressure, temperature and operators read
// them as a CIF document), moves N_Ini to the line of the item it found and returns its
// default values for a missing or unreadable item; only the cell reader touches the
// structure-file error state, for a damaged cell value.
//
// The chemical name and the title are the text after the item's name on the first line
// that holds it (the title also from the next line); "; ?" and "#" give a blank, quotes
// are removed between the first and the last apostrophe (else double quote). The
// wavelength and Z take the item's line when it holds exactly one number.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

namespace cif_detail {
// The lines with every line that begins (after its blanks) with "!" made blank, outside
// text fields: the structure-file readers pass such lines over.
std::vector<std::string> Without_Exclamation_Lines(std::span<const std::string> lines);
}  // namespace cif_detail

// A cell value as a crystal can have it (k = 0..2 the lengths, 3..5 the angles): a finite
// positive length, an angle strictly between 0 and 180 degrees.
bool CIF_Cell_Value_Sound(std::size_t k, float value);
// The structure-file error of a cell item whose value (its text as written, on its line)
// does not read as a number or is no sound cell value.
void Set_CIF_Cell_Value_Error(std::size_t k, std::string_view text, int line);

// A missing item, or one whose value is "?" or ".", keeps its default (1 for a length, 90
// for an angle). A value that does not read as one number, is not finite, or is no sound
// cell value keeps its default too, sets the structure-file error at the first such line
// and gives false; every other item is still read.
bool Read_CIF_Cell(std::span<const std::string> lines, int& N_Ini, int N_End, std::array<float, 6>& cell,
                   std::array<float, 6>* sigmas = nullptr);
void Read_CIF_Chemical_Name(std::span<const std::string> lines, int& N_Ini, int N_End, std::string& name);
void Read_CIF_Formula(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_elements,
                      std::vector<std::string>& symbols, std::vector<float>* counts = nullptr);
void Read_CIF_Hall_Symbol(std::span<const std::string> lines, int& N_Ini, int N_End, std::string& hall);
void Read_CIF_Wavelength(std::span<const std::string> lines, int& N_Ini, int N_End, float& wavelength);
// In GPa (the file gives kPa).
void Read_CIF_Pressure(std::span<const std::string> lines, int& N_Ini, int N_End, float& p, float& sigma);
void Read_CIF_Temperature(std::span<const std::string> lines, int& N_Ini, int N_End, float& t, float& sigma);
void Read_CIF_Symmetry_Operators(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_ops,
                                 std::vector<std::string>& ops);
void Read_CIF_Title(std::span<const std::string> lines, int& N_Ini, int N_End, std::string& title);
void Read_CIF_Z(std::span<const std::string> lines, int& N_Ini, int N_End, int& z);

}  // namespace odx
