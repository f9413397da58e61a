// Valsum's whole run on a .cfl (or a CIF, when the input begins with "data_"): the
// structure, its distances, the bond-valence sums and the maps, through the main routine
// on the scratch folder. Maps are run on grids of at most 16 x 16 x 16 points and distances
// searched up to 8 angstroms (DMAX 16 takes 0.16 s in the release build, over 3 s under the
// sanitizers), so that an input stays well under the driver's time limit.
//
// A map's work is that of the input, not a fault: each grid point meets every atom of the
// cell in every cell image that the box of the map's cutoff touches. A small cell with an
// atom at a general position (a few hundred atoms and images around each point) takes
// 0.17 s in the release build and 1 s under the sanitizers on 16 x 16 x 16 points, so the
// driver counts the atoms of the cell first and leaves out a map of more work than
// Max_Map_Work (about 0.3 s under the sanitizers).
#include <cstdint>
#include <string>

#include "atoms/atoms_in_cell.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "fuzz_support.h"
#include "valsum/valsum_driver.h"
#include "valsum/valsum_settings.h"

namespace {

constexpr double Max_Map_Work = 8.0e6;

// Grid points x atoms of the cell x cell images within the cutoff's box; 0 when the
// structure does not read (the run stops on it before any map).
double map_work(const std::vector<fuzz::Input_File>& files, const std::string& name, bool cif,
                const valsum::Valsum_Settings& s) {
    double work = 0.0;
    fuzz::run_in_scratch(files, [&] {
        odx::Cell_Type cell;
        odx::Space_Group_Type spg;
        odx::Atom_List_Type atoms, in_cell;
        odx::Structure_From_Lines(name, cell, spg, atoms, cif ? "CIF" : "CFL");
        if (odx::Structure_File_Error_Flag) return;
        odx::Atoms_In_Unit_Cell(spg, cell, atoms, in_cell, true);
        double images = 1.0;
        for (int i = 0; i < 3; ++i) images *= 2.0 * static_cast<double>(s.Drmax) / static_cast<double>(cell.lengths[i]) + 2.0;
        work = static_cast<double>(s.Na) * s.Nb * s.Nc * in_cell.N_Atoms * images;
    });
    return work;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    const std::string_view text = fuzz::text_of(data, size);
    const bool cif = text.substr(0, 5) == "data_";
    const auto lines = fuzz::lines_of(text);
    // The keywords alone first, as the program reads them after the structure.
    valsum::Settings = valsum::Valsum_Settings{};
    fuzz::run_in_scratch({}, [&] { valsum::Read_Valsum_Keywords(lines); });
    const valsum::Valsum_Settings s = valsum::Settings;
    if (!(s.Dmax <= 8.0f) || !(s.Dangl <= 8.0f) || !(s.Rdmax <= 8.0f)) return 0;
    if ((s.Sum_Map || s.Landscape) &&
        (s.Na < 1 || s.Nb < 1 || s.Nc < 1 || s.Na > 16 || s.Nb > 16 || s.Nc > 16 || s.Drmax > 6.0f))
        return 0;
    const std::string name = cif ? "case.cif" : "case.cfl";
    const auto files = fuzz::files_of(text, name);
    if ((s.Sum_Map || s.Landscape) && map_work(files, name, cif, s) > Max_Map_Work) return 0;
    fuzz::run_in_scratch(files, [] { valsum::Valsum_Main({"case"}); });
    return 0;
}
