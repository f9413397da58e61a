/*
 * Takes one run from its arguments to its exit code, with everything it learns kept in the global
 * State. The file names are settled first, then both units are opened, the input is read to its
 * end and closed, and only then are the molecules converted and written. A run without any
 * molecule stops with code 1 and its pending output is discarded. Read_Molecules_And_Frames closes
 * the input unit itself, so it can run only once per opening.
 */
#include "bodyfit/bodyfit_driver.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "bodyfit/bodyfit_conversion.h"
#include "bodyfit/bodyfit_state.h"
#include "cell/cell_type.h"
#include "molecules/molecule_readers.h"
#include "molecules/molecule_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace bodyfit {

namespace ftext = odx::ftext;

namespace {

constexpr std::size_t Line_Width = 132;
constexpr std::size_t Name_Width = 150;

void screen(std::string_view text) { rt::write_record(rt::screen_unit, text); }

// The flush makes the question visible before the program waits for the answer. A failed read,
// such as the end of the input, gives an empty answer, which Read_File_Names turns into an
// argument error when it is the input name.
std::string prompt(std::string_view text) {
    rt::write_partial(rt::screen_unit, text);
    rt::flush(rt::screen_unit);
    std::string answer;
    if (!rt::read_record(rt::keyboard_unit, answer).ok()) return {};
    if (answer.size() > Name_Width) answer.resize(Name_Width);
    return ftext::trimmed(answer);
}

// One input line as the scans see it: at most 132 characters, leading blanks removed.
bool next_line(std::string& line, std::string& lower) {
    std::string record;
    if (!rt::read_record(Input_Unit, record).ok()) return false;
    if (record.size() > Line_Width) record.resize(Line_Width);
    line = ftext::adjustl(record);
    // Keywords are looked up in lower, so their case does not matter, while the values are cut
    // from line at the same positions.
    lower = odx::Lower_Case(line);
    return true;
}

std::string dashes() { return ftext::cat({"  ", std::string(70, '-')}); }

}  // namespace

// No argument means both names are asked for; one argument gives the input only and the output
// name follows from it. Three or more, or a blank input name, set Argument_Error.
void Read_File_Names(const std::vector<std::string>& args) {
    Bodyfit_State& s = State;
    s.Input_File.clear();
    s.Output_File.clear();
    s.Argument_Error = false;
    if (args.size() >= 3) {
        s.Argument_Error = true;
        return;
    }
    if (args.empty()) {
        s.Input_File = prompt(" =>  Input Data File (.cfl ): ");
        s.Output_File = prompt(" => Output Data File (.tpcr): ");
    } else {
        s.Input_File = ftext::trimmed(args[0]);
        if (args.size() == 2) s.Output_File = ftext::trimmed(args[1]);
    }
    if (ftext::is_blank(s.Input_File)) {
        s.Argument_Error = true;
        return;
    }
    if (s.Input_File.find('.') == std::string::npos) s.Input_File += ".cfl";
    // Done after the extension is added, so "mol" becomes "mol.cfl" and the output "mol.tpcr".
    if (ftext::is_blank(s.Output_File)) s.Output_File = s.Input_File;
    // Cuts at the first dot and keeps it: in "run.1.cfl" it is at position 3, the first four
    // characters are "run." and the output is "run.tpcr".
    const std::size_t dot = s.Output_File.find('.');
    s.Output_File = dot != std::string::npos ? s.Output_File.substr(0, dot + 1) + "tpcr" : s.Output_File + ".tpcr";
}

// Two passes over the input: the first collects the molecules, each with its frame, and the second
// looks for the cell, which may therefore stand anywhere in the file.
void Read_Molecules_And_Frames() {
    Bodyfit_State& s = State;
    std::string line, lower;
    for (int n = 1;; ++n) {
        if (n > Max_Molecules) {
            s.N_Molecules = Max_Molecules;
            break;
        }
        odx::Molecule_Type& m = s.Molecules[static_cast<std::size_t>(n - 1)];
        odx::Read_Molecule_File(Input_Unit, m);
        if (odx::Molecule_Error_Flag) {
            // A failure after the first molecule is the end of the file.
            if (n == 1)
                screen(ftext::cat({"  Error in read_molecule: ", ftext::trim_right(odx::Molecule_Error_Message)}));
            // Only the molecules before this one count; a failure at the first leaves 0, on which
            // Bodyfit_Main stops.
            s.N_Molecules = n - 1;
            break;
        }
        s.N_Molecules = n;
        // Looks for a frame between this molecule and the next; the first readable one ends the
        // search.
        while (next_line(line, lower)) {
            if (lower.rfind("xyz_frame", 0) == 0) {
                // Read into a local, so a line with fewer than nine numbers leaves the stored
                // frame untouched and the search goes on.
                Molecule_Frame f;
                const std::string values = line.size() > 9 ? line.substr(9) : std::string();
                if (rt::read_list_from(values, f.P1, f.P2, f.P3).ok()) {
                    f.Given = true;
                    s.Frames[static_cast<std::size_t>(n - 1)] = f;
                    break;
                }
            } else if (lower.rfind("mole", 0) == 0) {
                // The heading belongs to the next molecule; without stepping back,
                // Read_Molecule_File would start behind it.
                rt::backspace(Input_Unit);
                break;
            }
        }
    }

    // The cell: the last readable CELL line of the file.
    odx::Reset_Molecule_Error();
    rt::rewind(Input_Unit);
    while (next_line(line, lower)) {
        // A line whose six numbers cannot be read is passed over, whereas a cell that Define_Cell
        // rejects ends the search.
        if (lower.rfind("cel", 0) != 0) continue;
        odx::Vec3 lengths{}, angles{};
        if (!rt::read_list_from(line.size() > 4 ? line.substr(4) : std::string(), lengths, angles).ok()) continue;
        odx::Reset_Cell_Error();
        odx::Cell_Type cell;
        odx::Define_Cell(lengths, angles, cell, 'A');
        if (odx::Cell_Error_Flag) break;  // the cell accepted before stays
        s.Cell = cell;
        s.Cell_Given = true;
    }
    rt::close(Input_Unit);
}

void Close_Files(bool finished) {
    // A run that stops leaves its output as it is (empty); one written aside is dropped.
    if (!finished) {
        rt::discard_all();
        return;
    }
    for (int unit : {Input_Unit, Output_Unit})
        if (rt::is_open(unit)) rt::close(unit);
}

int Bodyfit_Main(const std::vector<std::string>& args) {
    State = Bodyfit_State{};
    Bodyfit_State& s = State;
    Read_File_Names(args);
    if (!s.Argument_Error) {
        // The input is opened first, so a missing one leaves an existing output file untouched.
        if (!rt::open_read(Input_Unit, s.Input_File).ok()) {
            screen(ftext::cat({" => Error opening the file: ", s.Input_File}));
            return 1;
        }
        // The output is emptied at once; only when it names the input file itself (x.tpcr
        // read and written) is it written aside and renamed at the close, so the molecules
        // are still there to be read.
        std::error_code same_error;
        // Compares the files themselves and not their names. With the error code argument, an
        // output that does not exist yet gives false instead of an exception.
        const bool same = std::filesystem::equivalent(ftext::trim_right(s.Input_File), ftext::trim_right(s.Output_File), same_error);
        if (!rt::open_write(Output_Unit, s.Output_File, same ? rt::Replace::at_close : rt::Replace::in_place).ok()) {
            screen(ftext::cat({" => Error opening the file: ", s.Output_File}));
            Close_Files(false);
            return 1;
        }
        Read_Molecules_And_Frames();
    }
    // Also reached after an argument error, since nothing was read and the count is still 0.
    if (s.N_Molecules == 0) {
        screen(" => No molecule is loaded!... program interrupted!");
        Close_Files(false);
        return 1;
    }
    // Only a message: the run continues, and molecules without a frame take the route that needs
    // no cell.
    if (!s.Cell_Given) screen(" => No cell given! ... program interrupted!");

    const std::string banner[] = {dashes(), "  PROGRAM BODYFIT: Conversion of molecules to rigid bodies for Korvane", dashes(),
                                  ftext::cat({std::string(18, ' '), "(Version 1.0, December 2026)"}), std::string(18, ' ')};
    for (const std::string& l : banner) rt::write_record(Output_Unit, l);
    rt::write_record(Output_Unit, "  Information about the unit cell and reference frames: ");
    for (const std::string& l : banner) screen(l);
    rt::write(rt::screen_unit, "(A,I2)", " => Number of molecules read: ", s.N_Molecules);
    for (int n = 1; n <= s.N_Molecules; ++n) {
        const odx::Molecule_Type& m = s.Molecules[static_cast<std::size_t>(n - 1)];
        rt::write(rt::screen_unit, "(A,I2,A,A)", "        Name of molecule #", n, ": ", ftext::trim_right(m.Molecule_Name));
        screen(ftext::cat({"        Type of coordinates : ", m.Coordinates_Type}));
    }
    if (!s.Argument_Error) Convert_Molecules();
    Close_Files(true);
    // Asked after the files are closed, so that an error noted during the close also fails the
    // run.
    if (!rt::first_write_error().empty()) {
        screen(ftext::cat({" => ", rt::first_write_error()}));
        return 1;
    }
    screen(ftext::cat({" => Program finished ... see output file: ", ftext::trim_right(s.Output_File)}));
    return 0;
}

}  // namespace bodyfit
