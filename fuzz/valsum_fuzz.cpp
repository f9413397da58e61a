// Valsum's whole run on a .cfl (or a CIF, when the input begins with "data_"): the
// structure, its distances, the bond-valence sums and the maps, through the main routine
// on the scratch folder. Maps are run on grids of at most 16 x 16 x 16 points and distances
// searched up to 8 angstroms (DMAX 16 takes 0.16 s in the release build, over 3 s under the
// sanitizers), so that an input stays well under the driver's time limit.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "valsum/valsum_driver.h"
#include "valsum/valsum_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    const std::string_view text = fuzz::text_of(data, size);
    const bool cif = text.substr(0, 5) == "data_";
    const auto lines = fuzz::lines_of(text);
    // The keywords alone first, as the program reads them after the structure.
    valsum::Settings = valsum::Valsum_Settings{};
    fuzz::run_in_scratch({}, [&] { valsum::Read_Valsum_Keywords(lines); });
    const valsum::Valsum_Settings& s = valsum::Settings;
    if (!(s.Dmax <= 8.0f) || !(s.Dangl <= 8.0f) || !(s.Rdmax <= 8.0f)) return 0;
    if ((s.Sum_Map || s.Landscape) &&
        (s.Na < 1 || s.Nb < 1 || s.Nc < 1 || s.Na > 16 || s.Nb > 16 || s.Nc > 16 || s.Drmax > 6.0f))
        return 0;
    fuzz::run_in_scratch(fuzz::files_of(text, cif ? "case.cif" : "case.cfl"), [] { valsum::Valsum_Main({"case"}); });
    return 0;
}
