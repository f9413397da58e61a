#pragma once
// The current transformation matrix and its table, applied to the cell, indices,
// coordinates and the space group; reduced, Niggli and conventional cells.
#include <array>
#include <string>
#include <string_view>

#include "tavrex/core/tavrex_matrix_tools.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

void init_transf_matrices();
// Sets the integer-matrix flag and the determinant of the current matrix from m.
void CHECK_MATRICE(const Real33& m);

void write_matrice();
void transf_cell_parameters();
void write_list_matrice();
void transf_triclinic();
void permutation_abc();
void transf_monoclinic();
void twin_hexa();
void twin_pseudo_hexa();
void trasnf_rhomb_to_hex();
void transf_hex_to_rhomb();

void transf_hkl();
void get_matrice_inverse_transposee();
void transf_coord();
void transl_coord();
void inside_unit_cell();
void shift_into_unit_cell(Real3& x);
void find_new_group();

// Reflection file and faces in the new cell.
struct reflection_file_names_type {
    std::string HKL_file_name;        // names the outputs
    std::string HKL_SHELX_file_name;  // the file read (SHELX format)
    std::string HKL_new_file_name;    // set by transf_HKl_file
};
inline reflection_file_names_type reflection_file_names;
void transf_HKl_file();
void transf_faces();

// Current cell into the library record; volume and reciprocal cell.
void create_cell_type();
void volume_calculation(std::string_view mode);
// The cell block has been written to the open CIF output (a new cell replaces it).
inline bool cell_in_CIF_output = false;
// The cell, its standard deviations and that of the volume last written there: the same cell
// again is not rewritten.
inline std::array<float, 13> cell_written_to_CIF{};

void calcul_reduced_cell();
void Niggli_cell_ODX();
// Cell parameters (kind "CELL") or their deviations (any other kind) from 1, 2, 3 or 6 numbers.
void get_cell_parameters_from_line(std::string_view line, std::string_view kind, std::array<float, 6>& values, bool& ok);
void get_transf_mat();

}  // namespace tavrex
