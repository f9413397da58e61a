#pragma once
// CIF files written from the library's records: the structure template (kind 0 the
// single-crystal submission form, kind 1 the powder form, kind 2 the structural data
// only) and the companion powder-profile block.
#include <string_view>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

void Write_CIF_Template(std::string_view file_name, int kind, std::string_view code, const Cell_Type& cell,
                        const Space_Group_Type& spg, const Atom_List_Type& atoms);
void Write_CIF_Powder_Profile(std::string_view file_name, int block_number);

namespace writer_detail {
// Channel for a file to be written: its own channel when it is already open (closed
// first), else channel 61; the file is opened for writing from its start.
int Open_Output_File(std::string_view file_name);
}  // namespace writer_detail

}  // namespace odx
