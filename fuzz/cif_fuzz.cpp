// The structure reader of CIF files (data blocks, cell items, atom-site loops, the space group from symbol, Hall symbol or operators).
// The input is written to a file and read as the programs read it: the file as a
// list of lines, then the structure (the first and a second block or phase).
#include "atoms/cif_structure.h"
#include "structure_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = [](const odx::File_Lines_Type& b, odx::Cell_Type& cell, odx::Space_Group_Type& spg,
                         odx::Atom_List_Type& atoms, int part) {
        odx::Read_CIF_Structure(b.Line, b.N_Lines, cell, spg, atoms, std::nullopt, part);
    };
    return fuzz::read_structure_twice(data, size, "input.cif", read);
}
