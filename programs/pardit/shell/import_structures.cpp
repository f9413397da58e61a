// New control files from a crystal structure: a SHELX instruction or result file, or a
// CIF file. The data become one pattern and one phase holding the title, cell, space
// group and atoms read; everything else keeps the values of a new file.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/cif_items.h"
#include "atoms/cif_structure.h"
#include "atoms/shelx_reader.h"
#include "cell/cell_conversions.h"
#include "cell/cell_type.h"
#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/shell/shell.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace pardit {

namespace ftext = odx::ftext;
using namespace korvane;

namespace {

bool choose_file(const char* filter, std::string& name) {
    gui::WSelectFile(filter, gui::LoadDialog | gui::PromptOn | gui::DirChange, name, "Korvane Editor Files");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    Editor_Settings.Last_Directory = Folder_Of(name);  // whole, as the settings keep it
    Editor.CODEFIL = Code_Of(name);
    return true;
}

// The lines of a file; an empty list (and the message shown) when it has none.
bool file_lines(const std::string& name, std::size_t width, std::vector<std::string>& lines) {
    int n = 0;
    odx::Count_File_Lines(name, n);
    if (n <= 0) {
        odx::Show_Error("No lines could be read");
        return false;
    }
    odx::Read_File_Lines(name, n, lines, width);
    return true;
}

// The data of a new file of one pattern and one phase.
void new_structure_data(const std::string& title) {
    Allocate_Refinement_Arrays_Once();
    Clear_Control_File_Names();
    Init_Pcr_Data();
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    Phase_Records[0].Pattern[0].Contribution = 1;
    Single_Pattern_Layout() = true;
    Run_Flags.Pcr = 1;
    Run_Flags.Rpa = 1;
    CODFIL[1].clear();
    Editor.Data_File_Known = false;
    Run_Flags.Title = ftext::fit("COMM " + ftext::trimmed(title), Title_Length);
}

void store_cell(const odx::Cell_Type& cell) {
    auto& c = Phase_Records[0].Pattern[0].Phase_Pattern_Cell;
    for (std::size_t i = 0; i < 3; ++i) {
        c[i] = cell.lengths[i];
        c[3 + i] = cell.angles[i];
    }
}

// The six anisotropic terms of a reader as betas. The readers hand over U terms, but a CIF
// of beta_ij columns gives betas (and B_ij terms are B): converting those as U terms would
// multiply them by 2 pi^2 a*_i a*_j a second time, a wrong displacement for every atom.
odx::Six betas_of(const odx::Atom_Type& a, const odx::Cell_Type& cell) {
    const std::string kind = ftext::trimmed(a.Aniso_Kind);
    if (kind == "beta") return a.U;
    if (kind == "b_ij") return odx::B_To_Betas(a.U, cell);
    return odx::U_To_Betas(a.U, cell);
}

// The atoms of the list as phase 1; the table holds at most 830.
void store_atoms(const odx::Atom_List_Type& list, const odx::Cell_Type& cell, const odx::Space_Group_Type* spg) {
    const int n = std::clamp(list.N_Atoms, 0, std::min<int>(NATS, static_cast<int>(list.Atoms.size())));  // more atoms than the list or Atom_Records hold would be read or written past them
    if (list.N_Atoms > NATS) odx::Show_Error("Only the first 830 atoms are kept");
    Phase_Records[0].Nat = n;
    for (int i = 0; i < n; ++i) {
        const odx::Atom_Type& a = list.Atoms[static_cast<std::size_t>(i)];
        Atom_Record& t = Atom_Records[static_cast<std::size_t>(i)];
        const std::string label = ftext::trimmed(a.Label);
        t.Atom = label.substr(0, std::min<std::size_t>(6, label.size()));
        auto& v = t.Atom_Parameter_Table;
        for (int j = 0; j < 3; ++j) v[static_cast<std::size_t>(j)] = a.Coords[j];
        const bool aniso = ftext::trimmed(a.Thermal_Kind) == "aniso";
        if (spg) {
            std::string type = ftext::fit(a.Scatt_Symbol, 4);
            for (char& c : type)
                if (std::string_view("0123456789+-").find(c) != std::string_view::npos) c = ' ';
            t.Typ = ftext::trimmed(std::string(ftext::skip_blanks(type)));
            const int m = odx::Site_Multiplicity(a.Coords, *spg);
            v[4] = spg->Multip > 0 ? a.Occ * static_cast<float>(m) / static_cast<float>(spg->Multip) : a.Occ;  // a group of no multiplicity would divide the occupancy by zero into infinity
            v[3] = aniso ? 0.0f : a.Biso;
        } else {
            t.Typ = ftext::trimmed(a.Chem_Symbol.substr(0, std::min<std::size_t>(2, a.Chem_Symbol.size())));
            v[4] = a.Occ;
            const float u = aniso ? a.U_Equiv : a.Biso / 78.95683f;
            const float b = 78.95683f * u;
            v[3] = b < 0.0f ? 1.0f : b;
        }
        t.N_t = aniso ? 2 : 0;
        if (aniso) {
            const odx::Six b = betas_of(a, cell);
            for (std::size_t j = 0; j < 6; ++j) v[12 + j] = b[j];
        }
    }
}

void enable_after_import() { Enable_File_Commands(true); }

}  // namespace

bool Import_Keyword_File(const std::string& name) {
    std::vector<std::string> lines;
    if (!file_lines(ftext::trimmed(name), 80, lines)) return false;
    const int last = static_cast<int>(lines.size());
    std::string text;
    int start = 1;
    odx::Text_After_Keyword(lines, start, last, "title", text);
    new_structure_data(ftext::fit(ftext::trimmed(text), 80));
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    start = 1;
    odx::Numbers_After_Keyword(lines, start, last, "cell", v, iv, n);
    if (n != 6) {
        odx::Show_Error("Cannot read Cell parameters!");
        return false;
    }
    auto& c = Phase_Records[0].Pattern[0].Phase_Pattern_Cell;
    for (std::size_t i = 0; i < 6; ++i) c[i] = v[i];
    start = 1;
    odx::Text_After_Keyword(lines, start, last, "spgr", text);
    const std::string symbol = ftext::trimmed(ftext::fit(text, 80));
    Phase_Records[0].Space_Group_Symbol = symbol.substr(0, std::min<std::size_t>(20, symbol.size()));
    int atoms = 0;
    for (start = 1; start <= last;) {
        // The next "atom" line from start on; the search goes on after it (one line on
        // when there is none).
        int at = start;
        odx::Text_After_Keyword(lines, at, last, "atom", text);
        start = at + 1;
        if (text.empty()) continue;
        std::string rest = text, label, type;
        int length = 0;
        odx::Cut_First_Word(rest, length, label);
        odx::Cut_First_Word(rest, length, type);
        odx::GETNUM(rest, v, iv, n);
        if (n < 3 || atoms >= NATS) continue;  // an atom past NATS would write past Atom_Records
        Atom_Record& t = Atom_Records[static_cast<std::size_t>(atoms++)];
        t.Atom = label.substr(0, std::min<std::size_t>(6, label.size()));
        t.Typ = type.substr(0, std::min<std::size_t>(2, type.size()));
        auto& p = t.Atom_Parameter_Table;
        for (std::size_t j = 0; j < 3; ++j) p[j] = v[j];
        t.N_t = 0;
        p[3] = n >= 4 ? v[3] : 1.0f;
        p[4] = n >= 5 ? v[4] : 1.0f;
    }
    Phase_Records[0].Nat = atoms;
    enable_after_import();
    return true;
}

bool Import_CIF_File() {
    if (ftext::is_blank(Editor.CODEFIL)) return false;
    const std::string name = ftext::trimmed(Editor.CODEFIL) + ".cif";
    if (!rt::file_exists(name)) {
        odx::Show_Error("The required input file wasn't found");
        Editor.CODEFIL.clear();
        return false;
    }
    std::vector<std::string> lines;
    if (!file_lines(name, 132, lines)) return false;
    const int n = static_cast<int>(lines.size());
    std::string title;
    int at = 1;
    odx::Read_CIF_Title(lines, at, n, title);
    // A cell value that does not read ("?") keeps 1.0 or 90.0, as a missing item does: the
    // user completes the cell on the phase page, so the reader's flag is not looked at.
    std::array<float, 6> c{1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
    at = 1;
    odx::Read_CIF_Cell(lines, at, n, c);
    new_structure_data(title);
    Phase_Records[0].Phase_Name = ftext::trimmed(ftext::fit(title, 164));
    odx::Cell_Type cell;
    odx::Define_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
    store_cell(cell);
    std::string symbol;
    at = 1;
    odx::Read_CIF_HM_Symbol(lines, at, n, symbol);
    if (ftext::is_blank(symbol)) {
        at = 1;
        odx::Read_CIF_Hall_Symbol(lines, at, n, symbol);
    }
    odx::Space_Group_Type spg;
    if (!ftext::is_blank(symbol)) {
        odx::Set_SpaceGroup(ftext::trimmed(symbol), spg);
    } else {
        std::vector<std::string> ops;
        int n_ops = 0;
        at = 1;
        odx::Read_CIF_Symmetry_Operators(lines, at, n, n_ops, ops);
        odx::Set_SpaceGroup(" ", spg, ops, n_ops, "gen");
        odx::SpaceGroup_From_Generators(spg);
    }
    Phase_Records[0].Space_Group_Symbol = ftext::trimmed(ftext::fit(spg.SPG_Symb, 20));
    odx::Atom_List_Type atoms;
    int n_atoms = 0;
    at = 1;
    odx::Read_CIF_Atoms(lines, at, n, n_atoms, atoms);
    store_atoms(atoms, cell, &spg);
    odx::Deallocate_Atom_List(atoms);
    enable_after_import();
    return true;
}

bool Import_SHELX_File() {
    if (ftext::is_blank(Editor.CODEFIL)) return false;
    std::string name = ftext::trimmed(Editor.CODEFIL) + ".ins";
    if (!rt::file_exists(name)) name = ftext::trimmed(Editor.CODEFIL) + ".res";
    if (!rt::file_exists(name)) {
        odx::Show_Error("The required input file wasn't found");
        Editor.CODEFIL.clear();
        return false;
    }
    std::vector<std::string> lines;
    if (!file_lines(name, 80, lines)) return false;
    const int n = static_cast<int>(lines.size());
    int at = 1;
    std::string title;
    odx::Read_SHELX_Title(lines, at, n, title);
    new_structure_data(title);
    Phase_Records[0].Phase_Name = ftext::trimmed(ftext::fit(title, 164));
    std::array<float, 6> c{};
    float wavelength = 0.0f;
    odx::Read_SHELX_Cell(lines, at, n, c, nullptr, &wavelength);
    odx::Cell_Type cell;
    odx::Define_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
    store_cell(cell);
    Pattern_Record& q = Pattern_Records[0];
    q.Lambda1 = q.Lambda2 = wavelength;
    q.Ratio = 1.0f;
    q.Lambda1_Weight = 1.0f;
    int latt = 1;
    odx::Read_SHELX_Latt(lines, at, n, latt);
    std::vector<std::string> ops;
    int n_symm = 0;
    odx::Read_SHELX_Symm(lines, at, n, n_symm, ops);
    ops.resize(static_cast<std::size_t>(std::max(n_symm, 0)));
    if (latt > 0) ops.emplace_back("-X,-Y,-Z");
    switch (std::abs(latt)) {
        case 2: ops.emplace_back("X+1/2,Y+1/2,Z+1/2"); break;
        case 3: ops.insert(ops.end(), {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"}); break;
        case 4: ops.insert(ops.end(), {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"}); break;
        case 5: ops.emplace_back("X,Y+1/2,Z+1/2"); break;
        case 6: ops.emplace_back("X+1/2,Y,Z+1/2"); break;
        case 7: ops.emplace_back("X+1/2,Y+1/2,Z"); break;
        default: break;
    }
    odx::Space_Group_Type spg;
    odx::Set_SpaceGroup(" ", spg, ops, static_cast<int>(ops.size()), "gen");
    odx::SpaceGroup_From_Generators(spg);
    Phase_Records[0].Space_Group_Symbol = ftext::trimmed(ftext::fit(spg.SPG_Symb, 20));
    std::vector<std::string> elements;
    int n_elements = 0;
    odx::Read_SHELX_Contents(lines, at, n, n_elements, elements);
    std::vector<float> fvar;
    int n_fvar = 0;
    odx::Read_SHELX_FVAR(lines, at, n, n_fvar, fvar);
    odx::Atom_List_Type atoms;
    odx::Read_SHELX_Atoms(lines, at, n, n_fvar, fvar, elements, cell, atoms);
    store_atoms(atoms, cell, nullptr);
    odx::Deallocate_Atom_List(atoms);
    enable_after_import();
    return true;
}

void Dialog_Import_SHELX() {
    std::string name;
    if (!ftext::is_blank(Editor_Settings.Last_Directory))
        name =
            ftext::trimmed(std::string(ftext::skip_blanks(Editor_Settings.Last_Directory))) + Editor_Settings.Separator;
    if (!choose_file("SHELX Input File|*.ins;*.res|", name)) return;
    Import_SHELX_File();
    Update_Status_Bar();
}

void Dialog_Import_CIF() {
    std::string name = After_Last_Folder("*.cif");
    if (!choose_file("Crystallographic Input File|*.cif|", name)) return;
    Import_CIF_File();
    Update_Status_Bar();
}

}  // namespace pardit
