// Hall symbols ("-P 2ybc", "P 61 2 (0 0 -1)"): each line is read by the Hall reader
// and, when it reads, built into a space group.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "spacegroups/hall_symbols.h"
#include "spacegroups/set_spacegroup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_stop_handler(), true);
    (void)once;
    std::vector<std::string> lines = fuzz::lines_of(fuzz::text_of(data, size));
    for (const std::string& l : lines) {
        odx::Hall_Generators g;
        if (odx::Read_Hall_Symbol(l, g)) {
            odx::Space_Group_Type spg;
            odx::Set_SpaceGroup(l, spg, "HAL");
        }
    }
    return 0;
}
