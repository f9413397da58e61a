// The magnetic CIF reader (either naming style of its items): the input is written to
// a file that the reader opens.
#include <string>

#include "fuzz_support.h"
#include "magnetic/magnetic_cif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_stop_handler(), true);
    (void)once;
    const std::string path = fuzz::write_scratch("input.mcif", fuzz::text_of(data, size));
    odx::Cell_Type cell;
    odx::Magnetic_Space_Group_Type group;
    odx::Magnetic_Atom_List_Type atoms;
    try {
        odx::Magnetic_Structure_From_MCIF(path, cell, group, atoms);
    } catch (const fuzz::Stopped&) {
    }
    return 0;
}
