// The space-group constructor. Line 1: a mode letter and the symbol ("Sp n m a",
// "H-P 2ybc", "G" then generator lines, "F" then operator lines, "I225"); the other
// lines are the generators or operators of the G and F modes.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "spacegroups/set_spacegroup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_stop_handler(), true);
    (void)once;
    std::vector<std::string> lines = fuzz::lines_of(fuzz::text_of(data, size));
    if (lines.empty() || lines[0].empty()) return 0;
    const char mode = lines[0][0];
    const std::string symbol = lines[0].substr(1);
    std::vector<std::string> gen(lines.begin() + 1, lines.end());
    if (gen.size() > 200) gen.resize(200);
    odx::Space_Group_Type spg;
    switch (mode) {
        case 'H': odx::Set_SpaceGroup(symbol, spg, "HAL"); break;
        case 'G': odx::Set_SpaceGroup(symbol, spg, gen, static_cast<int>(gen.size()), "GEN"); break;
        case 'F': odx::Set_SpaceGroup(symbol, spg, gen, static_cast<int>(gen.size()), "FIX"); break;
        case 'I': odx::Set_SpaceGroup(symbol, spg, "ITC"); break;
        default: odx::Set_SpaceGroup(symbol, spg); break;
    }
    if (!odx::Symmetry_Error_Flag) odx::Set_Wyckoff_Orbits(spg);
    return 0;
}
