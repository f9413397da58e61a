#pragma once
// SHELX instruction and result files (.ins, .res): the item readers of the TITL, CELL,
// ZERR, LATT, SYMM, SFAC, UNIT and FVAR instructions, the atom lines with SHELX's
// fixed values (10 + x), free-variable occupancies and riding displacement
// parameters, and the reader of a whole structure.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

void Read_SHELX_Cell(std::span<const std::string> lines, int& N_Ini, int N_End, std::array<float, 6>& cell_values,
                     std::array<float, 6>* sigmas = nullptr, float* wavelength = nullptr, int* z = nullptr);
void Read_SHELX_Contents(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_elements,
                         std::vector<std::string>& names, std::vector<float>* units = nullptr);
void Read_SHELX_FVAR(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_fvar,
                     std::vector<float>& fvar);
void Read_SHELX_Latt(std::span<const std::string> lines, int& N_Ini, int N_End, int& latt);
void Read_SHELX_Symm(std::span<const std::string> lines, int& N_Ini, int N_End, int& n_symm,
                     std::vector<std::string>& texts);
void Read_SHELX_Title(std::span<const std::string> lines, int& N_Ini, int N_End, std::string& title);

// Atoms of lines N_Ini..N_End, completed (fixed values, free variables, riding U).
void Read_SHELX_Atoms(std::span<const std::string> lines, int N_Ini, int N_End, int n_fvar,
                      const std::vector<float>& fvar, const std::vector<std::string>& elements,
                      const Cell_Type& cell, Atom_List_Type& atoms);

void Read_SHELX_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell, Space_Group_Type& spg,
                          Atom_List_Type& atoms, std::optional<char> frame = std::nullopt);

}  // namespace odx
