#pragma once
// The rows that the magnetic CIF reader collects from the loops of a file, and their
// assembly into the group's irreps and propagation vectors and into the magnetic atoms
// (with moments, moment constraints and form-factor indices) once the group is complete.
#include <array>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "magnetic/magnetic_space_group_record.h"

namespace odx::mcif_detail {

// One row of a loop: its values and the text of its line for messages.
struct Row {
    std::vector<std::string> words;
    std::string text;
};

// Working state of one read.
struct Mcif_State {
    std::vector<Row> prop_rows, irrep_rows, type_rows, constraint_rows, op_rows, cent_rows, site_rows, moment_rows;
    int first_counter = 0, second_counter = 0;
    int last_op_count = 0;         // rows of the operator loop read last
    bool underscore_ops = false;   // the four-word operator rows
    bool bracketed = false, symm_form = false, cent_without_moment = false;
    // irrep columns (1-based, 0 absent): id, dimension, small dimension, direction, action, modes, presence
    std::array<int, 7> irrep_col{1, 0, 0, 0, 0, 0, 0};
    // site columns: label, type, x, y, z, U, B, occupancy, multiplicity, Wyckoff
    std::array<int, 10> site_col{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// First value and deviation of a number text; false when none reads.
bool Read_Value_Sigma(const std::string& text, float& v, float& s);

// The blank-separated words of a row, none cut.
std::vector<std::string> Blank_Words(const std::string& text);

// cell: the cell of the file (or the caller's, when the file gives none), in which images
// of a site are merged.
void Assemble_MCIF_Structure(const Mcif_State& st, const Cell_Type& cell, Magnetic_Space_Group_Type& group,
                            Magnetic_Atom_List_Type& atoms);

}  // namespace odx::mcif_detail
