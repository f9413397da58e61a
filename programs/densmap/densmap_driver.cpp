#include "densmap/densmap_driver.h"

#include "atoms/atom_records.h"
#include "densmap/densmap_binary.h"
#include "densmap/densmap_input.h"
#include "densmap/densmap_listing.h"
#include "densmap/densmap_mem.h"
#include "densmap/densmap_peaks.h"
#include "densmap/densmap_synthesis.h"
#include "densmap/synthesis_run.h"
#include "geometry/grid_files.h"
#include "geometry/pdb_writer.h"
#include "geometry/vtk_writer.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "text/fixed_text.h"

namespace densmap {

namespace ftext = odx::ftext;

namespace {

// One answer from the keyboard, leading blanks removed; blank at the end of the input.
std::string prompt_answer(std::string_view prompt) {
    rt::write_partial(rt::screen_unit, prompt);
    rt::flush(rt::screen_unit);
    std::string answer;
    if (!rt::read_record(rt::keyboard_unit, answer).ok()) return {};
    return ftext::adjustl(answer);
}

void write_exports(bool map_made) {
    Synthesis_Run& r = Run;
    if (ftext::is_blank(r.File_Code)) return;
    // Only a run whose map was made has a whole cell, group, atom list and map to export: one
    // that failed before would put half-read data over the files of the last good run.
    if (!map_made) return;
    if (r.Rho_Allocated && r.Cell_Given) {
        const odx::Grid3_View<float> view{r.Rho.Rho, r.Rho.nx, r.Rho.ny, r.Rho.nz};
        odx::Write_Density_Map_VTS(view, r.Cell, r.Map_Limits[0], r.Map_Limits[1], r.Map_Limits[2],
                                   r.Map_Limits[3], r.Map_Limits[4], r.Map_Limits[5], r.File_Code);
    }
    if (r.Cell_Given && r.Space_Group_Given) {
        odx::Atom_List_Type used;
        used.N_Atoms = r.Atoms.N_Atoms;
        used.Atoms.assign(r.Atoms.Atoms.begin(), r.Atoms.Atoms.begin() + r.Atoms.N_Atoms);
        odx::Write_Structure_PDB(r.Cell, r.Space_Group, used, r.File_Code);
    }
    if (r.Rho_Allocated && r.Cell_Given) {
        const odx::Grid3_View<float> view{r.Rho.Rho, r.Rho.nx, r.Rho.ny, r.Rho.nz};
        odx::Write_Binary_Grid(view, r.Cell, r.Title, r.File_Code, "P");
    }
}

}  // namespace

void Init_Run_State() {
    Run = Synthesis_Run{};
    // The atom list holds room for every atom; N_Atoms counts those in use.
    odx::Allocate_Atom_List(Max_Atoms, Run.Atoms);
    Run.Atoms.N_Atoms = 0;
}

void Read_Command_Line(const std::vector<std::string>& args) {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    std::string input;
    std::string listing;
    if (args.size() >= 3) {
        odx::Show_Error("Wrong arguments in command line");
        r.Run_Failed = true;
        return;
    }
    if (args.empty()) {
        Write_Densmap_Banner();
        input = prompt_answer(" Input Data File (.inp): ");
        if (input.empty()) {
            r.Run_Failed = true;
            return;
        }
        listing = prompt_answer(" Output Data File (.out): ");
        if (listing.empty()) {
            r.Run_Failed = true;
            return;
        }
    } else {
        input = ftext::adjustl(args[0]);
        if (args.size() == 2) listing = ftext::adjustl(args[1]);
        if (input.empty()) {
            r.Run_Failed = true;
            return;
        }
    }

    r.Input_File = input;
    const std::size_t dot = input.find('.');
    std::string stem;  // the input name up to and including its first "."
    if (dot != std::string::npos) {
        r.File_Code = input.substr(0, dot);
        stem = input.substr(0, dot + 1);
    } else {
        r.File_Code = input;
        r.Input_File = input + ".inp";
        stem = input + ".";
    }
    if (listing.empty()) {
        r.Listing_File = stem + "fout";
    } else if (listing.find('.') == std::string::npos) {
        r.Listing_File = listing + ".fout";
    } else {
        r.Listing_File = listing;
    }
    r.Peaks_File = stem + "pks";
    r.Binary_File = stem + "bin";
    r.Reflections_File = stem + "fou";
}

void Open_Run_Files() {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    if (!rt::file_exists(r.Input_File)) {
        odx::Show_Error("Input Control File does not exist");
        r.Run_Failed = true;
        return;
    }
    if (!rt::open_read(Input_Unit, r.Input_File).ok()) {
        odx::Show_Error(ftext::cat({"Opening the Input Control File: ", ftext::trim_right(r.Input_File)}));
        r.Run_Failed = true;
        return;
    }
    // The outputs replace those of the last run only when this one finishes (Close_Run_Files).
    if (!rt::open_write(Listing_Unit, r.Listing_File, rt::Replace::at_close).ok()) {
        odx::Show_Error("Opening the Output File");
        r.Run_Failed = true;
        return;
    }
    Write_Densmap_Banner(Listing_Unit);
}

int Run_Synthesis_Program(const std::vector<std::string>& args) {
    Init_Run_State();
    Read_Command_Line(args);
    Run.Cpu_Start = rt::cpu_time();
    using Step = void (*)();
    const Step steps[] = {
        Open_Run_Files,
        Read_Input_Instructions,
        Check_Input_And_Read_Data,
        [] {
            if (Run.MEM_Mode) Import_MEM_Density();
            else Synthesize_Map_FFT();
        },
        [] {
            if (Run.Peaks_Requested == 1) Scan_Map_Peaks();
        },
        [] { Write_Densmap_Listing(Listing_Unit); },
        [] {
            if (Run.Binary_Requested == 1) Write_Density_Map_File();
        },
    };
    constexpr std::size_t map_step = 3;
    bool map_made = false;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        if (Run.Run_Failed) break;
        steps[i]();
        if (i == map_step && !Run.Run_Failed) map_made = true;
    }
    // The exports follow every run that made its map, whatever came after it.
    write_exports(map_made);
    Release_Map_Arrays();
    Run.Cpu_End = rt::cpu_time();
    // Without a listing the end report goes to the screen.
    Write_End_Report(rt::is_open(Listing_Unit) ? Listing_Unit : rt::screen_unit);
    // A failed run forgets its failed writes to keep its listing (Close_Run_Files): the first
    // is said here all the same.
    std::string write_error = rt::first_write_error();
    Close_Run_Files();
    if (write_error.empty()) write_error = rt::first_write_error();
    if (Run.Run_Failed && !write_error.empty()) rt::write_record(rt::screen_unit, " => " + write_error);
    return Run.Run_Failed ? 1 : 0;
}

}  // namespace densmap
