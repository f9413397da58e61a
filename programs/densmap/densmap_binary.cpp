#include "densmap/densmap_binary.h"

#include "atoms/atom_listing.h"
#include "atoms/atoms_in_cell.h"
#include "cell/cell_type.h"
#include "densmap/densmap_peaks.h"
#include "densmap/synthesis_run.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/unformatted.h"
#include "spacegroups/spacegroup_listing.h"
#include "text/fixed_text.h"

namespace densmap {

namespace ftext = odx::ftext;

namespace {

void put_block(const rt::RecordWriter& w) { rt::write_stream(Binary_Unit, w.bytes.data(), w.bytes.size()); }

}  // namespace

void Write_Density_Map_File() {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    if (rt::is_open(Binary_Unit)) rt::close(Binary_Unit);
    if (!rt::open_unformatted_write(Binary_Unit, r.Binary_File, rt::Access::stream).ok()) {
        odx::Show_Error(ftext::cat({"Opening the Binary File: ", ftext::trim_right(r.Binary_File)}), Listing_Unit);
        r.Run_Failed = true;
        return;
    }
    {
        rt::RecordWriter w;
        w.put_text(r.Title, 80);
        w.put_text(r.Version_Number, 5);
        put_block(w);
    }
    odx::Write_Cell_Binary(r.Cell, Binary_Unit);
    odx::Write_SpaceGroup_Binary(r.Space_Group, Binary_Unit);
    odx::Atom_List_Type atoms;
    atoms.N_Atoms = r.Atoms.N_Atoms;
    atoms.Atoms.assign(r.Atoms.Atoms.begin(), r.Atoms.Atoms.begin() + r.Atoms.N_Atoms);
    odx::Write_Atom_List_Binary(atoms, Binary_Unit);

    rt::RecordWriter w;
    // Files and options.
    for (const std::string* name : {&r.Input_File, &r.Binary_File, &r.Reflections_File, &r.Atoms_File}) {
        w.put_text(*name, 150);
    }
    w.put(r.Format_Columns);
    w.put(r.List_Option);
    w.put(r.Distance_Min);
    w.put(r.Distance_Max);
    w.put(r.Angle_Limit);
    // Variables.
    w.put(r.F000);
    w.put(r.Scale);
    w.put(r.Synthesis_Kind);
    w.put(r.S_Min);
    w.put(r.S_Max);
    w.put(r.Sigma_Cut);
    w.put(r.Peaks_Found);
    // Grid.
    w.put(r.Rho.nx);
    w.put(r.Rho.ny);
    w.put(r.Rho.nz);
    w.put(r.Map_Statistics[1]);
    w.put(r.Map_Statistics[0]);
    w.put(r.Map_Limits);
    w.put(r.Map_Steps);
    // Statistics and map.
    w.put(r.Map_Statistics[2]);
    w.put(r.Map_Statistics[3]);
    put_block(w);
    rt::write_stream(Binary_Unit, r.Rho.Rho.data(), r.Rho.Rho.size() * sizeof(float));

    if (r.Peaks_Found >= 1) {
        odx::Atom_List_Type combined;
        Combined_Atom_Peak_List(combined);
        odx::Write_Atom_List_Binary(combined, Binary_Unit);
    }
    rt::close(Binary_Unit);
}

}  // namespace densmap
