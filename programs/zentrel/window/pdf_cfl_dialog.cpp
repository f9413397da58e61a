#include <array>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/cfl_items.h"
#include "atoms/cfl_writer.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "cell/cell_type.h"
#include "gui/kit.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/space_group_record.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "zentrel/window/pdf_export_commands.h"
#include "zentrel/window/zentrel_window.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

constexpr int Dialog = 184;
constexpr std::array<int, 8> Parameter_Fields{1689, 1691, 1693, 1695, 1699, 1697, 1703, 1705};

// Kept from one use of the dialog to the next: Rmin, Rmax, Rstep, Qmax, Qbroad, Qdamp and
// the two correlation-sharpening coefficients; the panels, the structure, the output
// name, the radiation and the last imported file.
struct Pdf_Dialog_State {
    std::array<float, 8> parameters{0.5f, 20.0f, 0.01f, 30.0f, 0.02f, 0.012f, 0.1f, 0.2f};
    std::string cell_text, group_text, atoms_text;
    odx::Cell_Type cell;
    odx::Space_Group_Type group;
    odx::Atom_List_Type atoms;
    std::string output = "PDF_CFL_File.cfl";
    int radiation = 1;
    std::string imported_from;
};
Pdf_Dialog_State& state() {
    static Pdf_Dialog_State s;
    return s;
}

void Fill_Pdf_Structure_Panels() {
    Pdf_Dialog_State& s = state();
    s.cell_text.clear();
    for (int k = 0; k < 3; ++k) s.cell_text += rt::format("(F12.5)", s.cell.lengths[std::size_t(k)]);
    for (int k = 0; k < 3; ++k) s.cell_text += rt::format("(F10.4)", s.cell.angles[std::size_t(k)]);
    s.group_text = ftext::fit(s.group.SPG_Symb, 20);
    s.atoms_text.clear();
    for (int i = 0; i < s.atoms.N_Atoms; ++i) {
        const odx::Atom_Type& a = s.atoms.Atoms[std::size_t(i)];
        std::string line = "Atom " + ftext::trimmed(a.Label) + "  " + ftext::pad(a.Chem_Symbol, 2) + "  ";
        for (float v : {a.Coords[0], a.Coords[1], a.Coords[2], a.Biso, a.Occ}) line += rt::format("(F9.5)", v);
        s.atoms_text += ftext::trimmed(line) + "\r\n";
        if (ftext::trimmed(a.Thermal_Kind) == "aniso") {
            std::string aniso = ftext::pad(a.Aniso_Kind, 4) + "    ";
            for (float u : a.U) aniso += rt::format("(F12.6)", u);
            s.atoms_text += ftext::trimmed(aniso) + "\r\n";
        }
    }
    if (s.atoms_text.size() > 8000) s.atoms_text.resize(8000);
    gui::WDialogPutString(1709, ftext::trimmed(s.cell_text));
    gui::WDialogPutString(1373, ftext::trimmed(s.group_text));
    gui::WDialogPutString(1687, ftext::trimmed(s.atoms_text));
}

// The non-blank lines of a text that end with a line feed (a carriage return before it
// dropped: a line that the field ends with a bare line feed keeps its last character),
// each cut to `width`; the line feeds looked at are at most one per 20 characters of the
// text's room (400 for the 8000 characters of the atoms panel), blank lines included.
std::vector<std::string> Split_Text_Lines(const std::string& text, std::size_t width, std::size_t room) {
    std::vector<std::string> lines;
    const std::size_t most = room / 20;
    std::size_t from = 0, feeds = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos && feeds < most; lf = text.find('\n', from), ++feeds) {
        std::string l = text.substr(from, lf - from);
        if (!l.empty() && l.back() == '\r') l.pop_back();  // back() of an empty line is undefined
        from = lf + 1;
        if (l.size() > width) l.resize(width);
        if (!ftext::is_blank(l)) lines.push_back(l);
    }
    return lines;
}

// The structure records change only when the atoms are read: a panel that does not read
// would otherwise leave a half-read atom list, which the next opening of the dialog puts
// into the panels in place of the last structure saved.
bool Structure_From_Panel_Texts() {
    Pdf_Dialog_State& s = state();
    std::array<float, 6> c{};
    (void)rt::read_list_from(s.cell_text, c[0], c[1], c[2], c[3], c[4], c[5]);
    odx::Cell_Type cell;
    odx::Space_Group_Type group;
    odx::Define_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
    odx::Set_SpaceGroup(ftext::trimmed(s.group_text), group);
    const std::vector<std::string> lines = Split_Text_Lines(s.atoms_text, 132, 8000);
    int n = 0;
    for (const std::string& l : lines) {
        std::string head(ftext::strip_left(l, " ").substr(0, 4));
        for (char& ch : head) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (head == "ATOM") ++n;
    }
    bool err = false;
    odx::Atom_List_Type atoms;
    odx::Allocate_Atom_List(n, atoms, err);
    if (err) return false;
    odx::Structure_File_Error_Flag = false;
    if (!lines.empty()) odx::Read_CFL_Atoms(std::span<const std::string>(lines), 1, int(lines.size()), atoms);
    if (odx::Structure_File_Error_Flag) return false;
    s.cell = cell;
    s.group = group;
    s.atoms = atoms;
    return true;
}

struct Import_Kind {
    int button;
    const char* filter;
    const char* title;
    const char* mode;
    const char* what;
};
constexpr std::array<Import_Kind, 4> Imports{{
    {1452, "Select a CIF file (*.cif)|*.cif|", "Import a CIF to a CFL file", "CIF", "CIF"},
    {1681, "Select a CFL file (*.cfl)|*.cfl|", "Import a CFL file", "CFL", "CFL"},
    {1685, "Select a PCR file (*.pcr)|*.pcr|", "Import a PCR file", "PCR", "PCR"},
    {1686, "Select a SHELX file (*.res,*.inp)|*.res;*.inp|", "Import a SHELX file", "SHX", "SHELX"},
}};

void import_structure(const Import_Kind& k) {
    Pdf_Dialog_State& s = state();
    std::string name;
    gui::WSelectFile(k.filter, gui::LoadDialog, name, k.title);
    const bool chosen = gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK;
    gui::WDialogSelect(Dialog);
    name = ftext::trimmed(name.substr(0, name.find('\0')));
    if (!chosen || name.empty()) return;
    s.imported_from = name;
    // Read aside: a file that does not read leaves the structure as it was, which the next
    // opening of the dialog shows again, instead of the remains of the failed read.
    odx::Cell_Type cell;
    odx::Space_Group_Type group;
    odx::Atom_List_Type atoms;
    odx::Structure_File_Error_Flag = false;
    odx::Structure_File_Error_Message.clear();
    odx::Structure_From_Lines(name, cell, group, atoms, std::string_view(k.mode));
    gui::WDialogSelect(Dialog);
    if (odx::Structure_File_Error_Flag || atoms.N_Atoms <= 0) {
        const std::string m = ftext::trimmed(odx::Structure_File_Error_Message);
        Show_Error_Box(m.empty() ? std::string("The number of atoms is zero!, Check the ") + k.what + " file " : m);
        gui::WDialogSelect(Dialog);
        return;
    }
    s.cell = cell;
    s.group = group;
    s.atoms = atoms;
    Fill_Pdf_Structure_Panels();
}

std::string field_text(int field) {
    std::string t;
    gui::WDialogGetString(field, t);
    return t;
}

// Save CFL and Run: the fields read, the structure parsed and the file written; false
// (the box shown, nothing written) when the atoms cannot be read.
bool save_cfl(bool imported, std::string& file) {
    Pdf_Dialog_State& s = state();
    for (std::size_t k = 0; k < Parameter_Fields.size(); ++k) {
        double v = s.parameters[k];
        gui::WDialogGetReal(Parameter_Fields[k], v);
        s.parameters[k] = static_cast<float>(v);
    }
    s.output = ftext::fit(ftext::trimmed(field_text(1707)), 132);
    file = ftext::trimmed(s.output);
    bool xrays = false;
    gui::WDialogGetRadioButton(1701, xrays);
    s.radiation = xrays ? 2 : 1;
    s.cell_text = ftext::fit(field_text(1709), 132);
    s.group_text = ftext::fit(field_text(1373), 132);
    s.atoms_text = field_text(1687);
    if (s.atoms_text.size() > 8000) s.atoms_text.resize(8000);
    if (!Structure_From_Panel_Texts()) {
        Show_Error_Box("Error reading the atoms panel!");
        gui::WDialogSelect(Dialog);
        return false;
    }
    const std::array<float, 8>& p = s.parameters;
    const int u = odx::Find_Free_Unit();
    if (!rt::open_write(u, file).ok()) {
        Show_Error_Box("Unable to write the CFL file!");
        gui::WDialogSelect(Dialog);
        return false;
    }
    rt::write_record(u, "PATTERN_1   1.00");
    rt::write_record(u, imported ? "Title   CFL-file imported from file:" + ftext::trimmed(s.imported_from)
                                 : std::string("Title   CFL-file created by Zentrel-2006:"));
    rt::write_record(u, "!           Rmin    Rstep     Rmax ");
    rt::write_record(u, "PDF_RANGE " + rt::format("(3F9.4)", p[0], p[2], p[1]));
    rt::write_record(u, "QMAX  " + rt::format("(F9.4)", p[3]));
    rt::write_record(u, "DAMP  " + rt::format("(F9.4)", p[5]));
    rt::write_record(u, "BROAD " + rt::format("(F9.4)", p[4]));
    rt::write_record(u, std::string("JOBTYPE ") + (s.radiation == 2 ? "X-rays" : "Neutrons"));
    rt::write_record(u, "PHASE_01   1.00");
    odx::Write_CFL(u, s.cell, s.group, s.atoms);
    rt::write_record(u, "DELTAS" + rt::format("(2F9.4)", p[6], p[7]));
    rt::close(u);
    return true;
}

}  // namespace

void Write_Pdf_Cfl_File(std::string& file, bool& run) {
    file.clear();
    run = false;
    Pdf_Dialog_State& s = state();
    gui::WDialogLoad(Dialog);
    const bool used = !ftext::is_blank(s.cell_text) && !ftext::is_blank(s.group_text) && !ftext::is_blank(s.atoms_text);
    if (used) Fill_Pdf_Structure_Panels();
    const Pdf_Dialog_State fresh;
    const Pdf_Dialog_State& shown = used ? s : fresh;
    for (std::size_t k = 0; k < Parameter_Fields.size(); ++k) gui::WDialogPutReal(Parameter_Fields[k], shown.parameters[k]);
    gui::WDialogPutString(1707, ftext::trimmed(shown.output));
    gui::WDialogPutRadioButton(shown.radiation == 2 ? 1701 : 1700);
    gui::WDialogShow(gui::Modal);
    bool imported = false;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest && (m.win == Dialog || m.win == gui::root_window)) m.value1 = 2;
        else if (type != gui::PushButton || m.win != Dialog) continue;
        gui::WDialogSelect(Dialog);
        if (m.value1 == 2) break;
        if (m.value1 == 1706 || m.value1 == 1708) {
            std::string written;
            if (!save_cfl(imported, written)) continue;
            file = written;
            run = m.value1 == 1708;
            break;
        }
        for (const Import_Kind& k : Imports)
            if (k.button == m.value1) {
                import_structure(k);
                imported = true;
            }
    }
    gui::WDialogSelect(Dialog);
    gui::WDialogUnload();
}

}  // namespace zentrel
