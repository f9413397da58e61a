// Valsum's input file in wvalsum: read into the form, written from it, imported from CIF.
#include <filesystem>

#include "atoms/cfl_writer.h"
#include "atoms/structure_input.h"
#include "gui/dialogs/kit_file_dialog.h"
#include "gui/kit.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"
#include "wvalsum/wvalsum.h"

namespace wvalsum {

namespace {

namespace ft = odx::ftext;

constexpr int Cfl_Channel = 10;

std::string cut(std::string_view s, std::size_t n) { return ft::trimmed(s.substr(0, std::min(n, s.size()))); }

// Takes the extension off at the last dot and the directory off at the last separator: with '/' as
// Separator, /data/nacl.cfl gives Code_With_Directory /data/nacl and Code nacl. Separator must be
// set before. Later steps name their files by Code alone, relative to the current directory.
void split_selection(const std::string& chosen) {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    const std::size_t dot = chosen.rfind('.');
    f.Code_With_Directory = cut(dot == std::string::npos ? chosen : chosen.substr(0, dot), 150);
    const std::size_t p = f.Code_With_Directory.rfind(f.Separator);
    f.Code = p == std::string::npos ? f.Code_With_Directory : f.Code_With_Directory.substr(p + 1);
}

// Numbers of a text in free format; the fallback values when fewer stand there.
std::vector<float> numbers_or(std::string_view text, std::vector<float> fallback) {
    // All or nothing: with the fallback 3.2, 0.0 the text "2.8" gives its first number, has no
    // second and so returns 3.2, 0.0, not 2.8, 0.0. Words beyond the size of the fallback are
    // ignored.
    std::vector<float> v(fallback.size());
    bool ok = true;
    std::string rest(text);
    for (std::size_t i = 0; i < v.size() && ok; ++i) {
        rest = ft::adjustl(rest);
        const std::size_t end = rest.find_first_of(" ,");
        const std::string word = rest.substr(0, end);
        char* stop = nullptr;
        v[i] = std::strtof(word.c_str(), &stop);
        ok = !word.empty() && *stop == '\0';
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    return ok ? v : fallback;
}

void write(const std::string& line) { rt::write_record(Cfl_Channel, ft::trim_right(line)); }

// Puts the record out as keyword lines on a channel that must already be open. Read_Cfl_Data looks
// for the same keywords, except Symm, which it leaves to the library, so a keyword changed here
// has to change there too.
void write_lines() {
    const Cfl_Form_Data_Type& f = Cfl_Form_Data;
    write("Title " + f.Title);
    write("!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma");
    write("Cell  " + f.Cell_Text);
    // The operators come from Group as the library last filled it; the form shows them but does
    // not read them back. The symbol is then left out, and the loop stays within both Multip and
    // the stored strings.
    if (f.Group_By_Operators) {
        write("!     Symmetry operators");
        for (int i = 0; i < f.Group.Multip && i < static_cast<int>(f.Group.SymopSymb.size()); ++i)
            write("Symm  " + ft::trimmed(f.Group.SymopSymb[i]));
    } else {
        write("!     Space Group");
        write("Spgr  " + f.Space_Group_Symbol);
    }
    if (f.Atom_Count > 0) {
        write("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
        for (int i = 0; i < f.Atom_Count && i < static_cast<int>(f.Atom_Strings.size()); ++i)
            write("Atom " + f.Atom_Strings[i]);
    }
    rt::write_record(Cfl_Channel, "!   Valsum instructions ");
    // Distances and restraints go with the choice of no map (3). With a map chosen, or with 0,
    // their switches stay in the record but no line is written for them; DMAX and TOL below follow
    // the same rule.
    if (f.Distances && f.Map_Choice == 3) rt::write_record(Cfl_Channel, "DISTANCE ");
    if (f.Restraints && f.Map_Choice == 3) {
        rt::write_record(Cfl_Channel, "RESTRAINTS ");
        write("RESTR_FILE   " + f.Restraints_File);
        write("RESTDA   " + f.Restraint_Limits_Text);
    }
    // A BVS map brings SOFTBVS with it whatever the switch says, while for a BVEL map Soft_BVS
    // decides. Read back, the SOFTBVS line of a BVS map therefore sets the switch.
    if (f.Map_Choice == 1) {
        write("SOFTBVS");
        write("!   Nx, Ny, Nz, Species, Dmax, Delta(v.u.): Nominal+/-Delta values are output in the map and used for "
              "fractional volume estimation");
        write("MAP " + f.Map_Text);
    } else if (f.Map_Choice == 2) {
        if (f.Soft_BVS) write("SOFTBVS");
        write("!   Nx, Ny, Nz, Species, Dmax, Delta(eV): Values within Emin+delta are counted for fractional volume "
              "estimation");
        write("BVEL " + f.Map_Text);
    }
    if (f.Ascii_Map == 2) write("OUTMAP");
    if (f.Ascii_Map == 3) write("OUTMAP GDEN");
    for (int i = 0; i < f.Parameter_Count && i < static_cast<int>(f.Parameter_Strings.size()); ++i)
        write("BVPARM " + f.Parameter_Strings[i]);
    if (f.Map_Choice == 3) {
        write("DMAX " + f.Dmax_Text);
        write("TOL  " + f.Tolerance_Text);
    }
    for (int i = 0; i < f.Command_Count && i < static_cast<int>(f.Command_Strings.size()); ++i)
        write("KVS_CMD " + f.Command_Strings[i]);
}

}  // namespace

// Leaves the record untouched on cancel. The window resets the record before the call, so a Code
// still blank afterwards means that nothing was chosen.
void Select_Cfl_File() {
    std::string name;
    gui::WSelectFile("Valsum Input File|*.cfl|", gui::LoadDialog | gui::DirChange, name, "Valsum GU-Interface");
    gui::WDialogSelect(Form_Dialog);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    split_selection(cut(name, 250));
}

// The existence test uses the path with its directory, whereas Read_Cfl_Data opens the bare Code,
// so that directory has to be the current one by now. A blank path, as after a job typed into a
// new form, returns without a message.
void Read_Cfl_Into_Form() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    if (ft::is_blank(f.Code_With_Directory)) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ft::trimmed(f.Code_With_Directory) + ".cfl", ec)) {
        odx::Show_Error("Operation Cancelled: File does not exist");
        return;
    }
    Read_Cfl_Data();
    // Read_Cfl_Data returns early on a faulty file, before it sets the count, so the count is set
    // here for both outcomes; the form is filled in either case.
    f.Atom_Count = f.Atoms.N_Atoms;
    Fill_Cfl_Form();
}

// The library reads cell, group and atoms and hands back the raw lines. These are scanned twice,
// first to count table rows, then to collect the texts for the form. A keyword absent from the
// file leaves its field as it was, which is how the default texts of Reset_Cfl_Form_Data survive.
void Read_Cfl_Data() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    f.Lines = odx::File_Lines_Type{};
    odx::Structure_From_Lines(ft::trimmed(f.Code) + ".cfl", f.Cell, f.Group, f.Atoms, "CFL", std::nullopt, nullptr,
                              &f.Lines);
    if (odx::Structure_File_Error_Flag || f.Atoms.N_Atoms <= 0) {
        odx::Show_Error(ft::is_blank(odx::Structure_File_Error_Message) ? "The number of atoms is zero!, Check the CIF file "
                                                                         : odx::Structure_File_Error_Message);
        return;
    }
    // Without a usable symbol the group has to be saved as operators. The mark is set in this
    // function but not cleared; Reset_Cfl_Form_Data does that.
    const std::string hm = ft::fit(f.Group.SPG_Symb, 20);
    if (ft::is_blank(hm) || hm.find("unknown") != std::string::npos) f.Group_By_Operators = true;
    f.Atom_Count = f.Atoms.N_Atoms;
    f.Atom_Strings.assign(f.Atom_Count, std::string());
    const int n = std::min<int>(f.Lines.N_Lines, static_cast<int>(f.Lines.Line.size()));
    int parameters = 0, commands = 0;
    for (int i = 0; i < n; ++i) {
        const std::string up = odx::Upper_Case(f.Lines.Line[i]);
        parameters += up.rfind("BVPA", 0) == 0;
        commands += up.rfind("KVS_", 0) == 0;
    }
    int atom = 0, parameter = 0, command = 0;
    std::vector<std::string> parameter_strings, command_strings;
    for (int i = 0; i < n; ++i) {
        const std::string line = ft::adjustl(f.Lines.Line[i]);
        if (line.empty() || line[0] == '!' || line[0] == '#') continue;
        const std::string key_text = odx::Upper_Case(line.substr(0, std::min<std::size_t>(140, line.size())));
        const std::string keyword = key_text.substr(0, key_text.find(' '));
        const std::size_t end = line.find(' ');
        const std::string rest = end == std::string::npos ? std::string() : ft::adjustl(line.substr(end));
        // key_text ends at 140 characters. A first blank beyond that would make substr throw, so
        // the position is held to the length and the text comes out empty.
        const std::string upper_rest = end == std::string::npos ? std::string() : ft::adjustl(key_text.substr(std::min(end, key_text.size())));
        if (keyword == "TITLE") f.Title = cut(rest, 80);
        else if (keyword == "CELL") f.Cell_Text = cut(upper_rest, 130);
        else if (keyword == "SPGR") f.Space_Group_Symbol = cut(rest, 80);
        else if (keyword == "ATOM") {
            // With 3 atoms found by the library, a fourth ATOM line has no row: its text is
            // dropped and the message appears, once for each such line.
            if (atom < f.Atom_Count) f.Atom_Strings[atom++] = cut(rest, 130);
            else odx::Show_Info("Some atoms have not been read correctly! ... Check the CFL file!");
        } else if (keyword == "BVPARM") {
            parameter_strings.push_back(cut(upper_rest, 80));
            ++parameter;
        } else if (keyword == "KVS_CMD") {
            command_strings.push_back(cut(rest, 80));
            ++command;
        } else if (keyword == "DMAX") {
            const auto v = numbers_or(upper_rest, {3.2f, 0.0f});
            f.Dmax_Text = rt::format("(2f6.3)", v[0], v[1]);
        } else if (keyword == "TOL") {
            const auto v = numbers_or(upper_rest, {20.0f});
            f.Tolerance_Text = rt::format("(f8.3)", v[0]);
        } else if (keyword == "DIST" || keyword == "DISTANCE") f.Distances = true;
        else if (keyword == "RESTRAINTS") f.Restraints = true;
        else if (keyword == "RESTR_FILE") f.Restraints_File = cut(rest, 130);
        else if (keyword == "RESTDA") {
            const auto v = numbers_or(upper_rest, {2.5f, 45.0f});
            f.Restraint_Limits_Text = rt::format("(2f8.3)", v[0], v[1]);
        } else if (keyword == "SOFTBVS") f.Soft_BVS = true;
        else if (keyword == "MAP") {
            // MAP and BVEL share Map_Choice and Map_Text, so the later of the two lines wins.
            f.Map_Choice = 1;
            f.Map_Text = cut(rest, 130);
        } else if (keyword == "OUTMAP") {
            f.Ascii_Map = key_text.find("GDEN") != std::string::npos ? 3 : 2;
        } else if (keyword == "BVEL") {
            f.Map_Choice = 2;
            f.Map_Text = cut(rest, 130);
        }
    }
    // The counts are those of the lines beginning BVPA and KVS_ (a row stays blank for a
    // counted line that is no BVPARM or KVS_CMD line); an indented line recognised above
    // lengthens its table.
    parameter_strings.resize(static_cast<std::size_t>(std::max(parameters, parameter)));
    // Two KVS_CMD lines and one other line beginning KVS_ give commands 3 and command 2, hence
    // three rows with the last one blank. Taking the larger number keeps resize from dropping a
    // text already read.
    command_strings.resize(static_cast<std::size_t>(std::max(commands, command)));
    parameter = static_cast<int>(parameter_strings.size());
    command = static_cast<int>(command_strings.size());
    // A file that gives the group by its Symm lines alone (a symbol the Spgr field cannot hold)
    // is a group given by operators too, whatever symbol the library finds for them: the
    // library names such groups also in a setting of their own (a moved origin), and without
    // the mark the front end could not save a job imported from such a CIF ("Space Group is
    // not defined").
    if (f.Space_Group_Symbol.empty() && f.Group.Multip > 0) f.Group_By_Operators = true;
    f.Parameter_Count = parameter;
    f.Parameter_Strings = parameter_strings;
    f.Command_Count = command;
    f.Command_Strings = command_strings;
}

// Writes into the current directory, which Check_Cfl_Form may have changed to the one in the form.
// If the file cannot be opened, no record is sent to the channel.
void Write_Cfl_File() {
    const std::string name = ft::trimmed(Cfl_Form_Data.Code) + ".cfl";
    if (!rt::open_write(Cfl_Channel, name).ok()) {
        odx::Show_Error("The file " + name + " cannot be written");
        return;
    }
    write_lines();
    rt::close(Cfl_Channel);
}

void Write_Cfl_File_As() {
    std::string name;
    gui::WSelectFile("Valsum Input File|*.cfl|", gui::SaveDialog | gui::PromptOn | gui::DirChange, name,
                     "Valsum GU-Interface");
    gui::WDialogSelect(Form_Dialog);
    if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) split_selection(cut(name, 150));
    Write_Cfl_File();
    // Brings a newly chosen Code into field 1002. Without this the next Check_Cfl_Form would take
    // the old name back from the dialog.
    Fill_Cfl_Form();
}

// Works by way of a file: quartz.cif is read, quartz_cfl.cfl is written, and Code becomes
// quartz_cfl, so that the window's next call, Read_Cfl_Into_Form, reads the new file like one
// opened by hand.
void Import_Cif_File() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    std::string name;
    gui::WSelectFile("Valsum Input File|*.cif|", gui::LoadDialog | gui::DirChange, name, "Valsum GU-Interface");
    gui::WDialogSelect(Form_Dialog);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) {
        // The window goes on to read whenever Code is not blank, so a cancelled choice has to
        // leave it blank.
        f.Code.clear();
        return;
    }
    split_selection(cut(name, 250));
    odx::Structure_From_Lines(ft::trimmed(f.Code) + ".cif", f.Cell, f.Group, f.Atoms, "CIF");
    if (odx::Structure_File_Error_Flag || f.Atoms.N_Atoms <= 0) {
        odx::Show_Error(ft::is_blank(odx::Structure_File_Error_Message) ? "The number of atoms is zero!, Check the CIF file "
                                                                         : odx::Structure_File_Error_Message);
        return;
    }
    f.Atom_Count = f.Atoms.N_Atoms;
    // A negative unit means that none is free; it is tested first, so open_write is not tried with
    // it.
    const int unit = odx::Find_Free_Unit();
    const std::string out = ft::trimmed(f.Code) + "_cfl.cfl";
    if (unit < 0 || !rt::open_write(unit, out).ok()) {
        odx::Show_Error("The file " + out + " cannot be written");
        return;
    }
    rt::write_record(unit, "Title   CFL-file imported from CIF-file:" + ft::trimmed(f.Code) + ".cif");
    odx::Write_CFL_Reading_Back(unit, f.Cell, f.Group, f.Atoms);
    rt::write_record(unit, "DISTANCE");
    rt::write_record(unit, "DMAX   3.200  0.000");
    // The file has to be closed here, as the caller reads it next.
    rt::close(unit);
    f.Code = ft::trimmed(f.Code) + "_cfl";
    // The file was written under its bare name, so the path loses its directory too and the
    // existence test in Read_Cfl_Into_Form looks in the same place.
    f.Code_With_Directory = f.Code;
}

}  // namespace wvalsum
