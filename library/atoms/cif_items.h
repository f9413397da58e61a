#pragma once
// Single items of a CIF file: cell, chemical name, formula, Hall symbol, wavelength,
// pressure, temperature, symmetry operators, title and Z. Each reader reads lines
// n_ini..n_end as a CIF document, moves n_ini to the line of the item it found and
// returns its default values for a missing or unreadable item ("?" included); none
// touches the structure-file error state.
#include <array>
#include <span>
#include <string>
#include <vector>

namespace odx {

void Read_CIF_Cell(std::span<const std::string> lines, int& n_ini, int n_end, std::array<float, 6>& cell,
                   std::array<float, 6>* sigmas = nullptr);
void Read_CIF_Chemical_Name(std::span<const std::string> lines, int& n_ini, int n_end, std::string& name);
void Read_CIF_Formula(std::span<const std::string> lines, int& n_ini, int n_end, int& n_elements,
                      std::vector<std::string>& symbols, std::vector<float>* counts = nullptr);
void Read_CIF_Hall_Symbol(std::span<const std::string> lines, int& n_ini, int n_end, std::string& hall);
void Read_CIF_Wavelength(std::span<const std::string> lines, int& n_ini, int n_end, float& wavelength);
// In GPa (the file gives kPa).
void Read_CIF_Pressure(std::span<const std::string> lines, int& n_ini, int n_end, float& p, float& sigma);
void Read_CIF_Temperature(std::span<const std::string> lines, int& n_ini, int n_end, float& t, float& sigma);
void Read_CIF_Symmetry_Operators(std::span<const std::string> lines, int& n_ini, int n_end, int& n_ops,
                                 std::vector<std::string>& ops);
void Read_CIF_Title(std::span<const std::string> lines, int& n_ini, int n_end, std::string& title);
void Read_CIF_Z(std::span<const std::string> lines, int& n_ini, int n_end, int& z);

}  // namespace odx
