/*
 * Copies the results held in the shared Run into a Density_Map_Record and hands it to
 * Write_Density_Map_Blocks, which gets Binary_Unit as its output. It runs as the last step of a
 * run, once map, statistics and peaks are in place. If the file cannot be opened, it sets
 * Run_Failed and returns before any record is built.
 */
#include "densmap/densmap_binary.h"

#include <utility>

#include "atoms/atoms_in_cell.h"
#include "cell/cell_type.h"
#include "densmap/densmap_peaks.h"
#include "densmap/map_file/density_map_file.h"
#include "densmap/synthesis_run.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "text/fixed_text.h"

namespace densmap {

namespace ftext = odx::ftext;

void Write_Density_Map_File() {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    if (rt::is_open(Binary_Unit)) rt::close(Binary_Unit);
    if (!rt::open_unformatted_write(Binary_Unit, r.Binary_File, rt::Access::stream, rt::Replace::at_close).ok()) {
        odx::Show_Error(ftext::cat({"Opening the Binary File: ", ftext::trim_right(r.Binary_File)}), Listing_Unit);
        r.Run_Failed = true;
        return;
    }
    Density_Map_Record m;
    m.Title = r.Title;
    m.Version_Tag = r.Version_Number;
    m.Cell = r.Cell;
    m.SpaceGroup = r.Space_Group;
    m.Atoms.N_Atoms = r.Atoms.N_Atoms;
    // The run's list is allocated with room for Max_Atoms, so only the first N_Atoms entries are
    // copied; the rest are unused slots.
    m.Atoms.Atoms.assign(r.Atoms.Atoms.begin(), r.Atoms.Atoms.begin() + r.Atoms.N_Atoms);
    m.Input_File = r.Input_File;
    m.Binary_File = r.Binary_File;
    m.Reflections_File = r.Reflections_File;
    m.Atoms_File = r.Atoms_File;
    m.Columns = r.Format_Columns;
    m.List_Option = r.List_Option;
    m.D_Min = r.Distance_Min;
    m.D_Max = r.Distance_Max;
    m.D_Max_Angles = r.Angle_Limit;
    m.F000 = r.F000;
    m.Scale = r.Scale;
    m.Fourier_Type = r.Synthesis_Kind;
    m.S_Min = r.S_Min;
    m.S_Max = r.S_Max;
    m.Sigma_Cut = r.Sigma_Cut;
    m.Number_Of_Peaks = r.Peaks_Found;
    m.Grid = {r.Rho.nx, r.Rho.ny, r.Rho.nz};
    m.Rho_Max = r.Map_Statistics[0];
    m.Rho_Min = r.Map_Statistics[1];
    m.Rho_Mean = r.Map_Statistics[2];
    m.Rho_Sigma = r.Map_Statistics[3];
    m.Map_Limits = r.Map_Limits;
    m.Map_Steps = r.Map_Steps;
    if (r.Peaks_Found >= 1) Combined_Atom_Peak_List(m.Peaks);
    // The map travels by move: it can be large.
    m.Rho = std::move(r.Rho.Rho);
    Write_Density_Map_Blocks(m, Binary_Unit);
    // The map has to come back: write_exports still builds its grid views from r.Rho.Rho after
    // this step.
    r.Rho.Rho = std::move(m.Rho);
    // Closed with the other outputs at the end of the run (Close_Run_Files).
}

}  // namespace densmap
