/*
 * Turns the results held in Run into the text report of the run, then frees the map and closes the
 * channels. The writing functions take little more than a channel number; what they print was left
 * in Run by the steps before them. Write_Densmap_Listing first derives Run.Short_Title, which the
 * section headings and the closing box print. Sections on atoms, peaks, structure factors and
 * distances appear only when their counts or options ask for them. The peak list must outlive the
 * listing, and the channels must stay open until the end report is written.
 */
#include "densmap/densmap_listing.h"

#include <string>
#include <string_view>

#include "atoms/atom_listing.h"
#include "atoms/atoms_in_cell.h"
#include "cell/cell_type.h"
#include "densmap/densmap_peaks.h"
#include "densmap/synthesis_run.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/spacegroup_listing.h"
#include "text/fixed_text.h"

namespace densmap {

namespace ftext = odx::ftext;

namespace {

// Indexed by Synthesis_Kind - 1, in the order of the cases of Compute_Synthesis_Coefficients.
constexpr std::string_view Kind_Names[6] = {"Fourier Fo     ", "Fourier Fc     ", "Differ. (Fo-Fc)",
                                            "Patterson (Fo) ", "Patterson (Fc) ", "Fourier (A,B)  "};

void line(int unit, std::string_view text) { rt::write(unit, "(A)", text); }

void rule(int unit) { line(unit, ftext::cat({" !", std::string(75, '*'), "!"})); }

// The pieces add up to the width of rule: 8 + 63 + 7 = 78, as 2 + 75 + 1. Change one of the two
// and the right edge of the box breaks.
void box_line(int unit, std::string_view text) { line(unit, ftext::cat({" !****  ", ftext::pad(text, 63), "  ****!"})); }

// "Date: dd/mm/yyyy" in positions 1 to 16 and "Time: hh:mm:ss" in 50 to 63.
std::string date_time_text() {
    // The clock is read once, so the date and the time belong to the same instant even at
    // midnight.
    const rt::DateTime t = rt::now();
    return rt::format("(A,I2.2,A,I2.2,A,I4.4,T50,A,I2.2,A,I2.2,A,I2.2)", "Date: ", t.day, "/", t.month, "/", t.year,
                      "Time: ", t.hour, ":", t.minute, ":", t.second);
}

// Prints Run.Short_Title, so that must be set before the first heading.
void section_heading(int unit, std::string_view name) {
    const Synthesis_Run& r = Run;
    line(unit, " !----");
    line(unit, ftext::cat({" !----  DENSMAP  PROGRAM ", r.Version_Label}));
    line(unit, ftext::cat({" !----     ", name}));
    line(unit, ftext::cat({" !----  ", ftext::trim_right(r.Short_Title)}));
    line(unit, " !----");
    line(unit, " ");
}

void files_section(int unit) {
    const Synthesis_Run& r = Run;
    section_heading(unit, "Files Information");
    const std::pair<std::string_view, const std::string*> files[] = {{"  Input Data:  ", &r.Input_File},
                                                                     {" Output Data:  ", &r.Listing_File},
                                                                     {" HKL- F Data:  ", &r.Reflections_File},
                                                                     {"   Atom Data:  ", &r.Atoms_File}};
    for (const auto& [tag, name] : files) {
        // Names left blank and files that are not on disk are passed over without a message.
        if (!ftext::is_blank(*name) && rt::file_exists(*name)) rt::write(unit, "(T8,A,A)", tag, ftext::trim_right(*name));
    }
    // These two go by the request flags and not by a look at the disk: the peaks file, for one, is
    // held until the run's files are replaced and may not yet stand under its name.
    if (r.Binary_Requested) rt::write(unit, "(T8,A,A)", " Binary Data:  ", ftext::trim_right(r.Binary_File));
    if (r.Peaks_Requested) rt::write(unit, "(T8,A,A)", "  Peaks Data:  ", ftext::trim_right(r.Peaks_File));
    line(unit, " ");
}

void fft_section(int unit) {
    const Synthesis_Run& r = Run;
    section_heading(unit, "FFT Information");
    // Keeps the table index within 0 to 5; kind 3 gives index 2, the difference map.
    const int kind = r.Synthesis_Kind >= 1 && r.Synthesis_Kind <= 6 ? r.Synthesis_Kind : 1;
    rt::write(unit, "(T8,A,A)", "Type: ", Kind_Names[kind - 1]);
    line(unit, " ");
    // An axis without points shows a step of 0 instead of dividing by zero; 64 points give
    // 0.015625, printed as 0.016.
    const float dx = r.Grid[0] > 0 ? 1.0f / static_cast<float>(r.Grid[0]) : 0.0f;
    const float dy = r.Grid[1] > 0 ? 1.0f / static_cast<float>(r.Grid[1]) : 0.0f;
    const float dz = r.Grid[2] > 0 ? 1.0f / static_cast<float>(r.Grid[2]) : 0.0f;
    rt::write(unit, "(T8,A,I4,T40,A,F6.3)", "Grid Dimensions:    Nx = ", r.Grid[0], "Dx = ", dx);
    rt::write(unit, "(T28,A,I4,T40,A,F6.3)", "Ny = ", r.Grid[1], "Dy = ", dy);
    rt::write(unit, "(T28,A,I4,T40,A,F6.3)", "Nz = ", r.Grid[2], "Dz = ", dz);
    line(unit, " ");
    rt::write(unit, "(T8,A,I8)", "Reflections used: ", r.Reflections_Used);
    line(unit, " ");
    const char* names[3][2] = {{"H max = ", "H min = "}, {"K max = ", "K min = "}, {"L max = ", "L min = "}};
    // Index_Limits holds the minimum at 0 and the maximum at 1, while the line prints the maximum
    // first.
    for (std::size_t a = 0; a < 3; ++a) {
        // A trailing X edit writes nothing at the end of a record: the closing blanks are a text.
        rt::write(unit, "(T28,A,I4,5X,A,I4,A)", names[a][0], r.Index_Limits[a][1], names[a][1], r.Index_Limits[a][0],
                  "     ");
    }
    line(unit, " ");
    rt::write(unit, "(T8,A,F10.3,T38,A,F10.3)", "F000 = ", r.F000, "Scale = ", r.Scale);
    line(unit, " ");
    // The order is that of Density_Map_Statistics: maximum, minimum, average, sigma.
    const auto& st = r.Map_Statistics;
    rt::write(unit, "(T8,A,F12.3,T38,A,F12.3)", "Density Max: ", st[0], "Density Min: ", st[1]);
    rt::write(unit, "(T8,A,F12.3,T38,A,F12.3)", "Average Den: ", st[2], "  Sigma Den: ", st[3]);
    line(unit, " ");
}

// Copies the first N_Atoms records, since the vector may be longer than the count. N_Atoms must
// not exceed its size.
odx::Atom_List_Type atoms_in_use() {
    odx::Atom_List_Type a;
    a.N_Atoms = Run.Atoms.N_Atoms;
    a.Atoms.assign(Run.Atoms.Atoms.begin(), Run.Atoms.Atoms.begin() + Run.Atoms.N_Atoms);
    return a;
}

void structure_factor_section(int unit) {
    const Synthesis_Run& r = Run;
    section_heading(unit, "Structure factors list in the reflections file");
    line(unit, "");
    line(unit, ftext::cat({"  LIST OF HKL AND STRUCTURE FACTORS READ FROM ", ftext::trim_right(r.Reflections_File)}));
    line(unit, "  ===================================================================== ");
    line(unit, "");
    line(unit, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda");
    // Lists all reflections read, including those the synthesis left out for their S limits or
    // sigma cut; "Reflections used" in the FFT section can therefore be smaller.
    for (int n = 0; n < r.Reflection_Count; ++n) {
        const Synthesis_Reflection& f = r.Reflections[static_cast<std::size_t>(n)];
        rt::write(unit, "(5X,3I4,3X,2F14.5,F14.3,F16.5)", f.h, f.k, f.l, f.Fobs, f.Fcal, f.Phase, f.S);
    }
    line(unit, "");
    line(unit, "");
    line(unit, "");
}

}  // namespace

std::string Short_Title_Of(const std::string& title) {
    // Trailing blanks go first, so that they cannot bring on the dots. A title of 72 characters
    // stays whole; one of 80 is cut to 72 and ends at 75 with the dots.
    std::string t(ftext::trim_right(title));
    if (t.size() > 75) t.resize(75);
    if (t.size() >= 73) t = t.substr(0, 72) + "...";
    return t;
}

void Write_Densmap_Banner(int unit) {
    const Synthesis_Run& r = Run;
    rule(unit);
    // Version_Label is not padded here: the closing stars line up with the box when it has 32
    // characters (41 + 32 + 5 = 78).
    line(unit, ftext::cat({" !****  DENSMAP MAPS CALCULATION PROGRAM ", r.Version_Label, "****!"}));
    box_line(unit, "");
    box_line(unit, date_time_text());
    rule(unit);
    line(unit, " ");
}

void Write_Densmap_Listing(int unit) {
    Synthesis_Run& r = Run;
    // Must come before files_section, whose heading already prints it.
    r.Short_Title = Short_Title_Of(r.Title);
    files_section(unit);

    section_heading(unit, "Cell parameters Information");
    odx::List_Cell(r.Cell, unit);
    line(unit, " ");

    section_heading(unit, "Space Group Information");
    odx::Write_SpaceGroup_Info(r.Space_Group, unit);
    line(unit, " ");

    fft_section(unit);

    if (r.Atoms.N_Atoms > 0) {
        section_heading(unit, "Atoms Information");
        odx::Write_Atom_List(atoms_in_use(), 0, unit);
        line(unit, " ");
    }
    if (r.Peaks_Found >= 1) {
        section_heading(unit, "Scan Peaks Information");
        Write_Peak_Table(unit);
        line(unit, " ");
    }
    // List_Option 1 asks for the atoms of the whole cell, 2 for the distances and angles, 3 for
    // both.
    if ((r.List_Option == 1 || r.List_Option == 3) && r.Atoms.N_Atoms > 0) {
        section_heading(unit, "Atoms List in the Unit Cell");
        odx::Atom_List_Type cell_atoms;
        odx::Atoms_In_Unit_Cell(r.Space_Group, r.Cell, atoms_in_use(), cell_atoms, true);
        odx::Write_Atom_List(cell_atoms, 0, unit);
        line(unit, " ");
    }
    if (r.Structure_Factor_Listing_Wanted) structure_factor_section(unit);
    if (r.List_Option == 2 || r.List_Option == 3) {
        section_heading(unit, "List of Distance/Angles (Atoms - Peaks)");
        Write_Atom_Peak_Distances(unit);
    }
}

void Write_End_Report(int unit) {
    const Synthesis_Run& r = Run;
    if (r.Run_Failed) Write_Densmap_Banner(unit);
    line(unit, " ");
    // Cpu_Start and Cpu_End must both be set before the report is written.
    rt::write(unit, "(T8,A,F8.2,A)", "Cpu Time: ", static_cast<float>(r.Cpu_End - r.Cpu_Start), " secs");
    line(unit, " ");
    rt::write(unit, "(T8,A)", r.Run_Failed ? "densmap Program finished in Error" : "densmap Program finished OK");
    line(unit, " ");
    rule(unit);
    // Short_Title may have 75 characters but the box holds 63, so the rest is cut to keep the
    // border in place.
    box_line(unit, std::string_view(r.Short_Title).substr(0, std::min<std::size_t>(63, r.Short_Title.size())));
    box_line(unit, date_time_text());
    box_line(unit, "");
    rule(unit);
}

// Peaks_Found is left as it was, so the peak table and the distance list, which index Peak_List up
// to that count, must not be written after this call.
void Release_Map_Arrays() {
    Synthesis_Run& r = Run;
    r.Rho = odx::Density_Grid{};
    r.Rho_Allocated = false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::array<float, 5>>().swap(r.Peak_List);
    r.Peaks_Allocated = false;
}

void Close_Run_Files() {
    // A failed run's listing says why it failed: it replaces the last one, as does every
    // other file this run wrote whole. A file whose write failed was never held and keeps
    // its old version, and a listing that could not be written keeps them all (the commit
    // then drops every held file).
    if (Run.Run_Failed) {
        rt::forget_write_errors();
        // The output channels are not closed one by one on this path; they are left to the commit
        // below.
        for (int unit : {Input_Unit, Reflections_Unit, Atoms_Unit, MEM_Unit}) rt::close(unit);
        rt::commit_replacements();
        return;
    }
    // A failed close marks the run as failed but does not stop the loop, so the remaining channels
    // are still closed. Channels that were not opened are skipped.
    for (int unit : {Input_Unit, Reflections_Unit, Atoms_Unit, Peaks_Unit, Binary_Unit, MEM_Unit, Listing_Unit}) {
        if (rt::is_open(unit) && !rt::close(unit).ok()) Run.Run_Failed = true;
    }
}

}  // namespace densmap
