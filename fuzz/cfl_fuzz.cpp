// The structure reader of the library's keyword files (phases, cell, space group or operator lines, ATOM lines).
// The input is written to a file and read as the programs read it: the file as a
// list of lines, then the structure (the first and a second block or phase).
#include <string>

#include "atoms/cfl_structure.h"
#include "atoms/file_lines.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_stop_handler(), true);
    (void)once;
    const std::string path = fuzz::write_scratch("input.cfl", fuzz::text_of(data, size));
    odx::File_Lines_Type buffer;
    odx::Read_File_To_Line_List(path, buffer);
    for (int part : {1, 2}) {
        odx::Cell_Type cell;
        odx::Space_Group_Type spg;
        odx::Atom_List_Type atoms;
        try {
            odx::Read_CFL_Structure(buffer.Line, buffer.N_Lines, cell, spg, atoms, std::nullopt, part);
        } catch (const fuzz::Stopped&) {
        }
    }
    return 0;
}
