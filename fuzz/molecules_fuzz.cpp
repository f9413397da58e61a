// The molecule readers: the first byte picks the reader (a molecular crystal of a
// keyword file, one molecule block of a file, the free atoms of a file, the molecule
// blocks of lines one after the other); the rest is the file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "molecules/cfl_molecules.h"
#include "molecules/molecule_readers.h"
#include "runtime/channels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    if (size == 0) return 0;
    const int reader = data[0] % 4;
    const std::string text(fuzz::text_of(data + 1, size - 1));
    fuzz::run_in_scratch({{"case.cfl", text}}, [&] {
        constexpr int unit = 31;
        if (reader == 0) {
            odx::Molecular_Crystal_Type crystal;
            odx::Structure_From_Lines("case.cfl", crystal);
        } else if (reader == 3) {
            const std::vector<std::string> lines = fuzz::lines_of(text);
            const int last = int(lines.size());
            int current = 1;
            while (current <= last) {
                const int before = current;
                odx::Molecule_Type molecule;
                odx::Read_Molecule_Lines(std::span<const std::string>(lines), current, last, molecule);
                if (current <= before) break;
            }
        } else if (rt::open_read(unit, "case.cfl").ok()) {
            if (reader == 1) {
                odx::Molecule_Type molecule;
                odx::Read_Molecule_File(unit, molecule);
            } else {
                std::vector<odx::Atom_Type> atoms;
                int n = 0;
                odx::Read_Free_Atoms(unit, atoms, n);
            }
        }
    });
    return 0;
}
