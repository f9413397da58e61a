#pragma once
// Reader of a magnetic phase written as a block of keyword lines, from a line
// "mag_structure" to a line "end_mag": its magnetic symmetry description, its
// magnetic atoms and, on request, its Shubnikov group and S-domains. Failures
// are reported through the magnetic-symmetry module's error flag and message.
#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "magnetic/magnetic_symmetry_record.h"
#include "magnetic/shubnikov_groups.h"

namespace odx {

namespace magnetic_block {
// Lengths and orthonormal-to-crystal matrix of the last cell passed to the
// reader (kept between calls), used for moments given in spherical components.
inline Vec3 Cell_Lengths{};
inline Mat3 Cell_Orth_Cr_cel{};
}  // namespace magnetic_block

// first_line / last_line (1-based, 0 meaning the first / the last line of the
// file) bound the search; on return they hold the lines of "mag_structure" and
// "end_mag" (0 where none was found). When `shubnikov_group` is passed the
// block must contain a "shubnikov" line; "magdom" lines are read only when
// `domains` is passed; `cell` is needed when the block contains "spherical".
void Read_Magnetic_Structure_Block(const File_Lines_Type& file_lines, int& first_line, int& last_line,
                                   Magnetic_Symmetry_Type& symmetry, Magnetic_Atom_List_Type& atoms,
                                   Shubnikov_Group_Record* shubnikov_group = nullptr,
                                   Magnetic_Domain_Type* domains = nullptr, const Cell_Type* cell = nullptr);

}  // namespace odx
