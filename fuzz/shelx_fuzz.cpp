// The structure reader of SHELX instruction and result files (.ins, .res).
// The input is written to a file and read as the programs read it: the file as a
// list of lines, then the structure (its structure in both frames).
#include "atoms/shelx_reader.h"
#include "structure_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = [](const odx::File_Lines_Type& b, odx::Cell_Type& cell, odx::Space_Group_Type& spg,
                         odx::Atom_List_Type& atoms, int part) {
        odx::Read_SHELX_Structure(b.Line, b.N_Lines, cell, spg, atoms,
                                  part == 1 ? std::nullopt : std::optional<char>('A'));
    };
    return fuzz::read_structure_twice(data, size, "input.res", read);
}
