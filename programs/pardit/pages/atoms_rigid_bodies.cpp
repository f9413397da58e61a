// The "Atoms Information" page of a rigid-body phase: the phase's atom list split by the
// numbers in the labels into free atoms and rigid blocks (a label numbered 1 begins a
// block and carries its position and orientation; higher numbers are its further atoms),
// with the internal coordinates of the block atoms. OK writes the list anew: the free
// atoms, then the atoms of each block labelled by the block's name and their number in it,
// each carrying the block's position and orientation.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "text/fixed_text.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

constexpr int dialog = 167, free_spinner = 1411, free_grid = 1361, block_spinner = 1409, block_grid = 1407;
constexpr int zmatrix = 1311, internal_grid = 1408;
constexpr const char* format = "(f10.5)";
constexpr int max_rows = 500;
// Block row columns 3, 5, ... 13 and the atom parameters they hold.
constexpr std::array<int, 6> block_parameters{12, 13, 14, 7, 8, 15};
// Internal-coordinate columns 2, 4, ... 10 (plain layout) and their parameters.
constexpr std::array<int, 5> internal_parameters{9, 10, 11, 4, 5};

int whole_number(std::string s) {
    s = odx::ftext::adjustl(s);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) return 0;  // stoi of an empty label would throw
    return std::stoi(s);
}

// The number of an atom in its label: characters 2 to 4 when the second is a digit, else
// 3 and 4 when the third is; 0 (a free atom) otherwise.
int label_number(const std::string& label) {
    if (label.size() >= 2 && std::isdigit(static_cast<unsigned char>(label[1]))) return whole_number(label.substr(1, 3));
    if (label.size() >= 3 && std::isdigit(static_cast<unsigned char>(label[2]))) return whole_number(label.substr(2, 2));
    return 0;
}

std::string block_label(int n) {
    std::string s;
    (void)rt::format_to(s, "(i3)", n);
    s.erase(0, s.find_first_not_of(' '));
    return "#" + s;
}

struct Block {
    std::string name;
    int count = 0;
    int first = 0;  // 0-based index in the phase of its first atom
};

struct Split {
    std::vector<int> free_atoms;   // indexes in the phase, list order
    std::vector<Block> blocks;
    std::vector<int> block_atoms;  // indexes, in the order of the rows of grid 1408
};

Split split_phase(const std::vector<Atom_Record>& atoms) {
    Split s;
    std::vector<std::vector<int>> members;
    for (int i = 0; i < static_cast<int>(atoms.size()); ++i) {
        const std::string& label = atoms[static_cast<std::size_t>(i)].Atom;
        const int n = label_number(label);
        if (n == 1) {
            s.blocks.push_back({label.substr(0, label.find('1')), 1, i});
            members.push_back({i});
        } else if (n > 1 && !s.blocks.empty()) {  // back() of no blocks is undefined
            ++s.blocks.back().count;
            members.back().push_back(i);
        } else {
            s.free_atoms.push_back(i);  // a numbered atom before any block is kept as a free atom
        }
    }
    for (const auto& m : members) s.block_atoms.insert(s.block_atoms.end(), m.begin(), m.end());
    return s;
}

void internal_layout(bool z_matrix) {
    const int want = z_matrix ? 10 : 11;
    if (gui::WInfoGrid(internal_grid, gui::GridColumns) == want) return;
    gui::WGridColumns(internal_grid, want);
    if (z_matrix) {
        const char* heads[] = {"Distance", "Angle", "Torsion"};
        for (int k = 0; k < 3; ++k) gui::WGridLabelColumn(internal_grid, 2 * k + 2, heads[k]);
        for (int c = 8; c <= 10; ++c) {
            gui::WGridColumnKind(internal_grid, c, gui::Cell_Kind::Integer);
            gui::WGridLabelColumn(internal_grid, c, "N" + std::to_string(c - 7));
        }
    } else {
        const char* heads[] = {"R", "Theta", "Phi"};
        for (int k = 0; k < 3; ++k) gui::WGridLabelColumn(internal_grid, 2 * k + 2, heads[k]);
        for (int c = 8; c <= 11; ++c) {
            gui::WGridColumnKind(internal_grid, c, c % 2 ? gui::Cell_Kind::CheckBox : gui::Cell_Kind::Real, c % 2 ? "" : format);
            gui::WGridLabelColumn(internal_grid, c, c == 8 ? "B" : c == 10 ? "Occ" : " ");
        }
    }
}

int spinner_value(int field) {
    int n = 0;
    gui::WDialogGetInteger(field, n);
    return std::clamp(n, 0, max_rows);
}

// The page while it is open: the phase's atoms as opened and their split, and the block
// counts the block grid was last found to hold.
struct Rigid_Page {
    int ph = 0, offset = 0, nat = 0;
    std::vector<Atom_Record> opened;
    Split split;
    int blocks_now = 0;
    std::vector<int> counts;
};

void put_code_cell(int grid, int column, int row, const Atom_Record& a, int parameter) {
    const auto s = static_cast<std::size_t>(parameter - 1);
    Put_Grid_Code_Cell(grid, column, row, a.Atom_Parameter_Table[s], Code_State_Text(a.Atom_Code_Table[s]), format);
}
void get_code_cell(int grid, int column, int row, Atom_Record& a, int parameter) {
    const auto s = static_cast<std::size_t>(parameter - 1);
    Get_Cell_Real(grid, column, row, a.Atom_Parameter_Table[s], format);
    Get_Grid_Code_Checkbox(grid, column + 1, row, a.Atom_Code_Table[s]);
}

// ---- Opening ----

void show_free_atoms(const Rigid_Page& p) {
    const int nfree = static_cast<int>(p.split.free_atoms.size());
    if (nfree == 0) {
        gui::WDialogFieldState(free_grid, gui::FieldDisabled);
        return;
    }
    gui::WDialogPutInteger(free_spinner, nfree);
    gui::WGridRows(free_grid, nfree);
    for (int row = 1; row <= nfree; ++row) {
        const Atom_Record& a = p.opened[static_cast<std::size_t>(p.split.free_atoms[static_cast<std::size_t>(row - 1)])];
        gui::WGridLabelRow(free_grid, row, Row_Label("Atom #", row));
        gui::WGridPutCellString(free_grid, row, 1, a.Atom);
        gui::WGridPutCellString(free_grid, row, 2, a.Typ);
        for (int k = 1; k <= 5; ++k) put_code_cell(free_grid, 2 * k + 1, row, a, k);
    }
}

// The block rows, each with its first atom's position and orientation, and the rows of
// internal coordinates of their atoms.
void show_blocks(const Rigid_Page& p) {
    const int nblocks = static_cast<int>(p.split.blocks.size());
    if (nblocks == 0) {
        for (int f : {block_spinner, block_grid, internal_grid, zmatrix}) gui::WDialogFieldState(f, gui::FieldDisabled);
        return;
    }
    gui::WDialogPutInteger(block_spinner, nblocks);
    gui::WGridRows(block_grid, nblocks);
    for (int b = 1; b <= nblocks; ++b) {
        const Block& k = p.split.blocks[static_cast<std::size_t>(b - 1)];
        const Atom_Record& a = p.opened[static_cast<std::size_t>(k.first)];
        gui::WGridLabelRow(block_grid, b, block_label(b));
        gui::WGridPutCellString(block_grid, b, 1, k.name);
        gui::WGridPutCellInteger(block_grid, b, 2, k.count);
        for (int j = 0; j < 6; ++j) put_code_cell(block_grid, 2 * j + 3, b, a, block_parameters[static_cast<std::size_t>(j)]);
    }
    const int rows = static_cast<int>(p.split.block_atoms.size());
    gui::WGridRows(internal_grid, std::max(rows, 1));
    int row = 0;
    for (int b = 1; b <= nblocks; ++b)
        for (int j = 0; j < p.split.blocks[static_cast<std::size_t>(b - 1)].count && row < rows; ++j) {
            ++row;
            const Atom_Record& a = p.opened[static_cast<std::size_t>(p.split.block_atoms[static_cast<std::size_t>(row - 1)])];
            gui::WGridLabelRow(internal_grid, row, block_label(b));
            gui::WGridPutCellString(internal_grid, row, 1, a.Typ);
            for (int c = 0; c < 5; ++c) put_code_cell(internal_grid, 2 * c + 2, row, a, internal_parameters[static_cast<std::size_t>(c)]);
        }
}

void show_page(const Rigid_Page& p) {
    gui::WDialogLoad(dialog);
    for (int s : {free_spinner, block_spinner}) {
        gui::WDialogColour(s, -1, 0xFFFF00);
        gui::WDialogRangeInteger(s, 0, max_rows);
    }
    std::string title;
    (void)rt::format_to(title, "(a,a,i0)", "Atoms Information: ", "Phase ", p.ph);
    gui::WDialogTitle(title);
    if (p.nat == 0) {
        for (int f : {free_grid, block_grid, internal_grid, zmatrix}) gui::WDialogFieldState(f, gui::FieldDisabled);
    } else {
        show_free_atoms(p);
        show_blocks(p);
    }
    gui::WDialogShow(gui::SemiModeless);
}

// ---- Changes while open ----

// The block counts of the block grid, the internal grid given one row per block atom;
// their sum.
int recount(Rigid_Page& p) {
    const int nb = spinner_value(block_spinner);
    if (nb != p.blocks_now) {
        p.blocks_now = nb;
        p.counts.assign(static_cast<std::size_t>(nb), 0);
    }
    int sum = 0;
    for (int b = 1; b <= nb; ++b) {
        int n = 0;
        gui::WInfoError(gui::ErrorLast);
        gui::WGridGetCellInteger(block_grid, b, 2, n);
        if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) n = 0;
        p.counts[static_cast<std::size_t>(b - 1)] = std::max(0, n);
        sum += std::max(0, n);
    }
    if (sum > 0) {
        gui::WDialogFieldState(internal_grid, gui::FieldEnabled);
        gui::WGridRows(internal_grid, std::min(sum, max_rows));
        int row = 0;
        for (int b = 1; b <= nb; ++b)
            for (int j = 0; j < p.counts[static_cast<std::size_t>(b - 1)] && row < max_rows; ++j)
                gui::WGridLabelRow(internal_grid, ++row, block_label(b));
    } else {
        gui::WDialogFieldState(internal_grid, gui::FieldDisabled);
    }
    return sum;
}

bool z_layout() {
    bool on = false;
    gui::WDialogGetCheckBox(zmatrix, on);
    return on;
}

void field_changed(Rigid_Page& p, const Dialog_Event_Record& e) {
    const bool inside = e.lost_column == e.gained_column && e.lost_row == e.gained_row;
    if (e.first == free_grid || e.first == block_grid) {
        if (e.gained_column > 3) Update_Grid_Code_Cell(2, format);
        if (e.first == block_grid && e.gained_column == 2) recount(p);
    } else if (e.first == internal_grid) {
        if (inside && e.gained_column >= 3 && e.gained_column % 2 == 1)
            Redraw_Grid_Code_Cell(internal_grid, e.gained_column - 1, e.gained_row, format);
    } else if (e.first == free_spinner) {
        const int n = spinner_value(free_spinner);
        if (n == 0) {
            gui::WDialogFieldState(free_grid, gui::FieldDisabled);
        } else {
            gui::WDialogFieldState(free_grid, gui::FieldEnabled);
            gui::WGridRows(free_grid, n);
            for (int row = 1; row <= n; ++row) gui::WGridLabelRow(free_grid, row, Row_Label("Atom #", row));
        }
    } else if (e.first == block_spinner) {
        const int n = spinner_value(block_spinner);
        if (n == 0) {
            gui::WDialogFieldState(block_grid, gui::FieldDisabled);
            gui::WDialogFieldState(internal_grid, gui::FieldDisabled);
        } else {
            gui::WDialogFieldState(block_grid, gui::FieldEnabled);
            gui::WGridRows(block_grid, n);
            for (int b = 1; b <= n; ++b) gui::WGridLabelRow(block_grid, b, block_label(b));
            recount(p);
        }
    } else if (e.first == zmatrix) {
        if (recount(p) > 0) internal_layout(z_layout());
    }
}

// Refine All (1269), the occupancies and B (1509) and Fix All (1343) over the three grids.
void bulk_codes(int button, int nfree, int nblocks, int internal_rows, bool z) {
    const char* state = button == 1343 ? "fixed" : "refin";
    std::vector<int> free_columns, block_columns, internal_columns;
    if (button == 1269) free_columns = {3, 5, 7}, block_columns = {3, 5, 7, 9, 11}, internal_columns = {2, 4, 6};
    if (button == 1509) free_columns = {9}, internal_columns = z ? std::vector<int>{2, 4, 6} : std::vector<int>{8};
    if (button == 1343) {
        free_columns = {3, 5, 7, 9, 11}, block_columns = {3, 5, 7, 9, 11};
        internal_columns = z ? std::vector<int>{2, 4, 6} : std::vector<int>{2, 4, 6, 8, 10};
    }
    for (int row = 1; row <= nfree; ++row)
        for (int c : free_columns) Bulk_Grid_Code_Cell(free_grid, c, row, state, format);
    for (int row = 1; row <= nblocks; ++row)
        for (int c : block_columns) Bulk_Grid_Code_Cell(block_grid, c, row, state, format);
    for (int row = 1; row <= internal_rows; ++row)
        for (int c : internal_columns) Bulk_Grid_Code_Cell(internal_grid, c, row, state, format);
}

// ---- OK ----

// What OK builds: the block rows as the grid holds them and the new atom list.
struct Atom_List {
    int nfree = 0, nblocks = 0;
    bool z = false;
    std::vector<int> block_counts;
    std::vector<std::string> block_names;
    std::vector<Atom_Record> out;
};

void read_block_rows(Atom_List& l) {
    for (int b = 1; b <= l.nblocks; ++b) {
        int n = 0;
        gui::WInfoError(gui::ErrorLast);
        gui::WGridGetCellInteger(block_grid, b, 2, n);
        if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone) n = 0;
        l.block_counts.push_back(std::max(0, n));
        // The name's first three characters as typed, then left-justified: "C 2" is "C", and
        // so is "  C12", whose blanks count among the three.
        l.block_names.push_back(odx::ftext::adjustl(Get_Cell_Text(block_grid, 1, b).substr(0, 3)));
    }
}

// The record an atom of the page starts from: the atom shown in its row when the page
// opened, else a blank one. The list is written anew free atoms first, so the slot an atom
// lands in may have held another atom: writing only the page's fields into the slot would
// give the atom that other atom's parameters 6 and 16, N_t, Spc, KIND, DEG and comment (or,
// for a new row, whatever the slot held), a free atom turning into a block member.
Atom_Record opened_atom(const Rigid_Page& p, const std::vector<int>& shown, int k) {
    return k < static_cast<int>(shown.size()) ? p.opened[static_cast<std::size_t>(shown[static_cast<std::size_t>(k)])] : Atom_Record{};  // a row past those shown would read past shown
}

void read_free_atoms(const Rigid_Page& p, Atom_List& l) {
    for (int i = 0; i < l.nfree; ++i) l.out.push_back(opened_atom(p, p.split.free_atoms, i));
    Clear_Read_Error();
    for (int row = 1; row <= l.nfree; ++row) {
        Atom_Record& a = l.out[static_cast<std::size_t>(row - 1)];
        a.Atom = odx::ftext::adjustl(Get_Cell_Text(free_grid, 1, row)).substr(0, 6);
        a.Typ = odx::ftext::adjustl(Get_Cell_Text(free_grid, 2, row)).substr(0, 4);
        for (int k = 1; k <= 5; ++k) get_code_cell(free_grid, 2 * k + 1, row, a, k);
        if (Read_Error) {
            Show_Error_Box("Some Cells are undefined in free atoms area");
            break;
        }
    }
}

// Each block atom is added to the list before its cells are read: its label, its type and
// internal coordinates from its row of grid 1408, and the block row's position and
// orientation (read once against the block's first atom as shown, so that its code words
// stay those it had). At the first atom with an unreadable cell, a cell of the block row
// counting as one of its first atom, the rest of its block is left out (the atom count is
// that of the atoms written); the next block reads its own rows.
void read_blocks(const Rigid_Page& p, Atom_List& l) {
    int first_row = 0;
    for (int b = 1; b <= l.nblocks; ++b) {
        const int n = l.block_counts[static_cast<std::size_t>(b - 1)];
        Atom_Record head = b <= static_cast<int>(p.split.blocks.size())
                               ? p.opened[static_cast<std::size_t>(p.split.blocks[static_cast<std::size_t>(b - 1)].first)]
                               : Atom_Record{};
        Clear_Read_Error();
        for (int k = 0; k < 6; ++k) get_code_cell(block_grid, 2 * k + 3, b, head, block_parameters[static_cast<std::size_t>(k)]);
        const bool row_failed = Read_Error;
        for (int j = 1; j <= n; ++j) {
            const int row = first_row + j;
            l.out.push_back(opened_atom(p, p.split.block_atoms, row - 1));
            Atom_Record& a = l.out.back();
            Clear_Read_Error();
            a.Atom = l.block_names[static_cast<std::size_t>(b - 1)] + std::to_string(j);
            a.Typ = odx::ftext::adjustl(Get_Cell_Text(internal_grid, 1, row)).substr(0, 4);
            for (int c = 0; c < 5; ++c) {
                if (l.z && c >= 3) continue;  // the Z-matrix layout shows no B and Occ
                get_code_cell(internal_grid, 2 * c + 2, row, a, internal_parameters[static_cast<std::size_t>(c)]);
            }
            for (int q : block_parameters) {
                a.Atom_Parameter_Table[static_cast<std::size_t>(q - 1)] = head.Atom_Parameter_Table[static_cast<std::size_t>(q - 1)];
                a.Atom_Code_Table[static_cast<std::size_t>(q - 1)] = head.Atom_Code_Table[static_cast<std::size_t>(q - 1)];
            }
            if (Read_Error || row_failed) {
                Show_Error_Box("Some Cells are undefined in ridig blocks area");
                break;
            }
        }
        first_row += n;
    }
}

// OK: the page's atoms written as the phase's atom list; false (the page stays open) when
// the atom table has no room for them.
bool store_atoms(const Rigid_Page& p, int nfree, int nblocks, bool z) {
    Atom_List l;
    l.nfree = nfree, l.nblocks = nblocks, l.z = z;
    read_block_rows(l);
    int total = nfree;
    for (int n : l.block_counts) total += n;
    if (!Make_Atom_Room(p.ph, total)) {
        Show_Error_Box("No room for more atoms: the control file holds 830 atoms at most");
        return false;
    }
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(p.ph - 1)];
    r.Nat = total;
    read_free_atoms(p, l);
    read_blocks(p, l);
    std::copy(l.out.begin(), l.out.end(), Atom_Records.begin() + p.offset);
    // Atoms left out by a failing block: the later phases move up to the last one written.
    const int written = static_cast<int>(l.out.size());
    if (written < total) Make_Atom_Room(p.ph, written);
    r.Nat = written;
    return true;
}

}  // namespace

void Dialog_Phase_Atoms_Rigid_Bodies(int ph) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    if (ph < 1 || ph > NPHT) return;  // a phase outside 1..NPHT would read past Phase_Records
    Load_Page_Resources();
    Rigid_Page p;
    p.ph = ph;
    p.offset = Atom_Offset(ph);
    p.nat = std::clamp(Phase_Records[static_cast<std::size_t>(ph - 1)].Nat, 0, NATS - p.offset);  // more atoms than Atom_Records holds would be read past it
    p.opened.assign(Atom_Records.begin() + p.offset, Atom_Records.begin() + p.offset + p.nat);
    p.split = split_phase(p.opened);
    show_page(p);
    p.blocks_now = static_cast<int>(p.split.blocks.size());
    for (const Block& b : p.split.blocks) p.counts.push_back(b.count);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            field_changed(p, e);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        const int nfree = spinner_value(free_spinner), nblocks = spinner_value(block_spinner);
        const int internal_rows = gui::WInfoGrid(internal_grid, gui::GridRows);
        const bool z = z_layout();
        if (e.first == 1269 || e.first == 1509 || e.first == 1343) {
            bulk_codes(e.first, nfree, nblocks, internal_rows, z);
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refphaatm3.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        if (store_atoms(p, nfree, nblocks, z)) break;
    }
    Unload_Page(dialog);
}

}  // namespace pardit
