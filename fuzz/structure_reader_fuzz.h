#pragma once
// The body of the structure-reader drivers: the input is written to a file and read as
// the programs read it, the file as a list of lines, then the structure in two parts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "cell/cell_type.h"
#include "fuzz_support.h"
#include "spacegroups/space_group_record.h"

namespace fuzz {

// read(buffer, cell, spg, atoms, part) reads one part (1 or 2) of the structure.
template <class Read>
int read_structure_twice(const std::uint8_t* data, std::size_t size, const char* file_name, Read read) {
    static const bool once = (install_stop_handler(), true);
    (void)once;
    const std::string path = write_scratch(file_name, text_of(data, size));
    odx::File_Lines_Type buffer;
    odx::Read_File_To_Line_List(path, buffer);
    for (int part : {1, 2}) {
        odx::Cell_Type cell;
        odx::Space_Group_Type spg;
        odx::Atom_List_Type atoms;
        try {
            read(buffer, cell, spg, atoms, part);
        } catch (const Stopped&) {
        }
    }
    return 0;
}

}  // namespace fuzz
