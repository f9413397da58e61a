// The "Atoms Information" page of a phase of types 0 and 2: labels, species, positions,
// Biso and occupancies with their codes, the thermal kind of each atom, the betas or free
// form-factor parameters of the atoms that have them, and the symmetry-adapted
// spherical-harmonic form factors of the "SASH" atoms.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

constexpr int dialog = 174, atoms = 1353, thermal = 1354, special = 1355, spinner = 1356;
constexpr const char* format = "(f10.5)";
constexpr const char* matrix_format = "(f8.4)";
constexpr int max_rows = 500;

// Whether the thermal grid is enabled: the B_aniso and Fix All buttons act on it only then
// (a zero count disables it and keeps its rows).
bool Thermal_Grid_Enabled = false;
void set_thermal_state(int state) {
    gui::WDialogFieldState(thermal, state);
    Thermal_Grid_Enabled = state != gui::FieldDisabled;
}

int atom_offset(int ph) {
    int offset = 0;
    for (int k = 1; k < ph; ++k) offset += std::max(0, Phase_Records[static_cast<std::size_t>(k - 1)].Nat);
    return offset;
}
int total_atoms() { return atom_offset(std::clamp(Run_Flags.Nph, 0, NPHT) + 1); }  // a phase count above NPHT would read past Phase_Records

Atom_Record& atom(int n) { return Atom_Records[static_cast<std::size_t>(n - 1)]; }

bool species_editable(const Phase_Record& r) { return (r.Jdi == 3 || r.Jdi == 4) && r.BVS_Switch == "BVS"; }

bool is_sash(const std::string& type) {
    return odx::ftext::adjustl(type) == "SASH";
}

int row_option(int row) {
    int option = 0;
    gui::WGridGetCellOption(atoms, row, 13, option);
    return option;
}

SASH_Record* sash_of(const Atom_Record& a) {
    if (a.Spc < 1 || a.Spc > SASH_Count) return nullptr;  // a form number outside the table would read past SASH_Records
    return &SASH_Records[static_cast<std::size_t>(a.Spc - 1)];
}

// Moves the atoms after the phase so that it holds n atoms; false when they do not fit.
bool make_room(int ph, int n) {
    const int offset = atom_offset(ph);
    const int nat = Phase_Records[static_cast<std::size_t>(ph - 1)].Nat;
    const int total = total_atoms();
    const int delta = n - nat;
    if (delta == 0) return true;
    if (total + delta > NATS) return false;
    const int tail_first = offset + nat;  // 0-based index of the first atom of the later phases
    const int tail = total - tail_first;
    if (tail > 0) {
        auto move = [&](auto& table) {
            if (delta > 0)
                std::move_backward(table.begin() + tail_first, table.begin() + tail_first + tail, table.begin() + tail_first + tail + delta);
            else
                std::move(table.begin() + tail_first, table.begin() + tail_first + tail, table.begin() + tail_first + delta);
        };
        move(Atom_Records);
        move(Atom_Numbers);
    }
    for (int k = std::max(0, tail_first + tail + std::min(delta, 0)); delta < 0 && k < tail_first + tail; ++k) {
        Atom_Records[static_cast<std::size_t>(k)] = Atom_Record{};
        Atom_Numbers[static_cast<std::size_t>(k)].fill(0);
    }
    for (int k = tail_first; delta > 0 && k < tail_first + delta; ++k) {
        Atom_Records[static_cast<std::size_t>(k)] = Atom_Record{};
        Atom_Numbers[static_cast<std::size_t>(k)].fill(0);
    }
    return true;
}

struct Counts {
    int aniso = 0, form = 0, sash = 0;
};

// Layout of the thermal grid by the kinds present.
// Betas only: seven pairs, the last one blank and locked; with form factors: fourteen.
void thermal_layout(const Counts& c, bool rebuilt) {
    static const char* beta[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
    static const char* both[] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6"};
    const int pairs = c.form == 0 ? 7 : 14;
    if (const int had = gui::WInfoGrid(thermal, gui::GridColumns); had != 2 * pairs) {
        gui::WGridColumns(thermal, 2 * pairs);
        for (int col = had + 1; col <= 2 * pairs; ++col) {
            gui::WGridColumnKind(thermal, col, col % 2 ? gui::Cell_Kind::Real : gui::Cell_Kind::CheckBox);
            if (col % 2 == 0) gui::WGridLabelColumn(thermal, col, " ");
        }
    }
    // Headers "F" and the pair number: as the template has them when the page opens, in
    // "(i2)" when the layout is rebuilt after an edit.
    auto f_head = [&](int k) { return "F" + (rebuilt ? rt::format("(i2)", k) : std::to_string(k)); };
    for (int k = 1; k <= pairs; ++k) {
        std::string head;
        if (k <= 6) head = c.form == 0 ? beta[k - 1] : c.aniso == 0 ? f_head(k) : both[k - 1];
        else if (c.form == 0) head = " ";
        else head = f_head(k);
        gui::WGridLabelColumn(thermal, 2 * k - 1, head);
        const int state = c.form == 0 && k >= 7 ? gui::FieldReadOnly : gui::FieldEnabled;
        gui::WGridStateColumn(thermal, 2 * k - 1, state);
        gui::WGridStateColumn(thermal, 2 * k, state);
    }
}

// Rows of the thermal grid from the data, one per row of option 2 or 3 of the atom list.
void fill_thermal(int offset, int n, const Counts& c, bool rebuilt) {
    thermal_layout(c, rebuilt);
    int t = 0;
    for (int r = 1; r <= n; ++r) {
        const int option = row_option(r);
        if (option != 2 && option != 3) continue;
        ++t;
        gui::WGridLabelRow(thermal, t, Row_Label("Atom #", r));
        const Atom_Record& a = atom(offset + r);
        const int pairs = option == 2 ? 6 : 14, first = option == 2 ? 13 : 19;
        for (int k = 1; k <= (c.form == 0 ? 7 : 14); ++k) {
            if (k <= pairs) {
                Put_Grid_Code_Cell(thermal, 2 * k - 1, t, a.Atom_Parameter_Table[static_cast<std::size_t>(first + k - 2)],
                                   Code_State_Text(a.Atom_Code_Table[static_cast<std::size_t>(first + k - 2)]), format);
            } else {
                gui::WGridPutCellString(thermal, t, 2 * k - 1, "");
                gui::WGridPutCellCheckBox(thermal, t, 2 * k, false);
            }
            // A rebuilt grid locks an anisotropic row beyond its betas: columns 15 on with
            // form factors present (13 and 14 are locked as a column without them).
            if (rebuilt && option == 2 && k > (c.form == 0 ? 6 : 7)) {
                gui::WGridStateCell(thermal, t, 2 * k - 1, gui::FieldReadOnly);
                gui::WGridStateCell(thermal, t, 2 * k, gui::FieldReadOnly);
            }
        }
    }
}

void sash_headers(int offset, int n) {
    int g = 0;
    for (int r = 1; r <= n; ++r) {
        if (!is_sash(Get_Cell_Text(atoms, 2, r))) continue;
        const int first = 3 * g + 1;
        ++g;
        gui::WGridLabelRow(special, first, Row_Label("Atom #", r));
        for (int k = 1; k <= 2; ++k)
            for (int c : {1, 2, 6}) gui::WGridStateCell(special, first + k, c, gui::FieldReadOnly);
        (void)offset;
    }
}

void fill_special(int offset, int n) {
    int g = 0;
    for (int r = 1; r <= n; ++r) {
        const Atom_Record& a = atom(offset + r);
        if (a.N_t != 4 || !is_sash(a.Typ)) continue;
        const int first = 3 * g + 1;
        ++g;
        gui::WGridLabelRow(special, first, Row_Label("Atom #", r));
        const SASH_Record* s = sash_of(a);
        if (!s) continue;
        const bool ylmp = odx::ftext::adjustl(s->Type_Word) == "ylmp";
        const int terms = std::clamp(s->Term_Count, 0, 12);  // more terms than the 12 of Term_Indexes would read past it
        for (int k = 0; k < 3; ++k) {
            const int row = first + k;
            gui::WGridPutCellOption(special, row, 1, ylmp ? 1 : 2);
            for (int j = 0; j < 3; ++j) gui::WGridPutCellReal(special, row, 3 + j, s->Orientation[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)], matrix_format);
            if (k == 0) gui::WGridPutCellInteger(special, row, 6, terms);
            else for (int c : {1, 2, 6}) gui::WGridStateCell(special, row, c, gui::FieldReadOnly);
            const bool unused_row = k == 2 && !ylmp;
            gui::WGridPutCellString(special, row, 7, k == 0 ? "l" : k == 1 ? (ylmp ? "m" : "j") : (ylmp ? "m" : ""));
            gui::WGridStateCell(special, row, 7, gui::FieldReadOnly);
            for (int t = 1; t <= 12; ++t) {
                if (t <= terms && !unused_row) gui::WGridPutCellInteger(special, row, 7 + t, s->Term_Indexes[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k)]);
                else gui::WGridStateCell(special, row, 7 + t, gui::FieldReadOnly);
            }
        }
    }
}

// Loads the three grids of the page from the data; the counts of anisotropic,
// form-factor and "SASH" atoms.
Counts Fill_Phase_Atom_Grids(int ph, int offset) {
    Counts c;
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
    gui::WDialogFieldState(special, gui::FieldDisabled);
    set_thermal_state(gui::FieldDisabled);
    const int n = std::clamp(r.Nat, 0, max_rows);
    gui::WDialogPutInteger(spinner, n);
    if (n == 0) {
        gui::WDialogFieldState(atoms, gui::FieldDisabled);
        return c;
    }
    gui::WGridRows(atoms, n);
    gui::WGridStateColumn(atoms, 14, gui::FieldReadOnly);
    for (int i = 1; i <= n; ++i) {
        const Atom_Record& a = atom(offset + i);
        gui::WGridLabelRow(atoms, i, Row_Label("Atom #", i));
        gui::WGridPutCellString(atoms, i, 1, a.Atom);
        gui::WGridPutCellString(atoms, i, 2, a.Typ);
        for (int k = 1; k <= 5; ++k)
            Put_Grid_Code_Cell(atoms, 2 * k + 1, i, a.Atom_Parameter_Table[static_cast<std::size_t>(k - 1)],
                               Code_State_Text(a.Atom_Code_Table[static_cast<std::size_t>(k - 1)]), format);
        if (const int option = Thermal_Option(a.N_t)) gui::WGridPutCellOption(atoms, i, 13, option);
        if (a.N_t == 2) {
            ++c.aniso;
            gui::WGridPutCellReal(atoms, i, 9, 0.0, format);
            gui::WGridPutCellCheckBox(atoms, i, 10, false);
            gui::WGridStateCell(atoms, i, 9, gui::FieldReadOnly);
            gui::WGridStateCell(atoms, i, 10, gui::FieldReadOnly);
        } else if (a.N_t == 4) {
            ++c.form;
            if (is_sash(a.Typ)) ++c.sash;
        }
        if (species_editable(r)) {
            gui::WGridStateCell(atoms, i, 14, gui::FieldEnabled);
            gui::WGridPutCellInteger(atoms, i, 14, a.Spc);
        }
    }
    if (c.aniso + c.form > 0) {
        set_thermal_state(gui::FieldEnabled);
        gui::WGridRows(thermal, c.aniso + c.form);
        fill_thermal(offset, n, c, false);
    }
    if (c.sash > 0) {
        gui::WDialogFieldState(special, gui::FieldEnabled);
        gui::WGridRows(special, std::min(3 * c.sash, 60));
        fill_special(offset, n);
    }
    return c;
}

// The page while it is open: the phase, its atoms' place in the table, the rows and
// counts the grids were last given, and the thermal kinds at opening.
struct Atoms_Page {
    int ph = 0, offset = 0;
    Phase_Record* r = nullptr;
    Counts last;
    int last_n = 0;
    std::vector<int> opened_options;  // an atom switched to Anisotropic here loses its Biso
};

Counts count_rows(int n) {
    Counts c;
    for (int i = 1; i <= n; ++i) {
        const int option = row_option(i);
        if (option == 2) ++c.aniso;
        if (option == 3) {
            ++c.form;
            if (is_sash(Get_Cell_Text(atoms, 2, i))) ++c.sash;
        }
    }
    return c;
}

// A new atom count: rows added blank or taken off, the thermal and special grids sized
// for the rows' kinds.
void count_changed(Atoms_Page& p) {
    int n = 0;
    gui::WDialogGetInteger(spinner, n);
    n = std::clamp(n, 0, max_rows);
    if (n == 0) {
        // The rows and the last count stay: raised again, the atoms come back as they were.
        set_thermal_state(gui::FieldDisabled);
        for (int g : {special, atoms}) gui::WDialogFieldState(g, gui::FieldDisabled);
        return;
    }
    if (n > p.last_n) {
        gui::WGridRows(atoms, n);
        for (int c = 1; c <= 12; ++c) gui::WGridPutCellString(atoms, n, c, "");
        gui::WGridLabelRow(atoms, n, Row_Label("Atom #", n));
        if (species_editable(*p.r)) gui::WGridStateCell(atoms, n, 14, gui::FieldEnabled);
    } else {
        gui::WGridDeleteRow(atoms, n + 1);
    }
    gui::WDialogFieldState(atoms, gui::FieldEnabled);
    // The column read-only; a Species cell made editable keeps its own state.
    gui::WGridStateColumn(atoms, 14, gui::FieldReadOnly);
    p.last_n = n;
    const Counts c = count_rows(n);
    set_thermal_state(gui::FieldDisabled);
    if (c.aniso + c.form > 0) {
        set_thermal_state(gui::FieldEnabled);
        gui::WGridRows(thermal, c.aniso + c.form);
    }
    gui::WDialogFieldState(special, gui::FieldDisabled);
    if (c.sash > 0) {
        gui::WDialogFieldState(special, gui::FieldEnabled);
        gui::WGridRows(special, std::min(3 * c.sash, 60));
    }
    p.last = c;
}

// An edit of the atom grid: Biso locked for anisotropic rows, the thermal and special
// grids rebuilt when the kinds of the rows changed.
void atoms_changed(Atoms_Page& p) {
    const int n = p.last_n;
    for (int i = 1; i <= n; ++i) {
        const int option = row_option(i);
        if (option == 1 || option == 4) {
            gui::WGridStateCell(atoms, i, 9, gui::FieldEnabled);
            gui::WGridStateCell(atoms, i, 10, gui::FieldEnabled);
        } else if (option == 2) {
            gui::WGridPutCellReal(atoms, i, 9, 0.0, format);
            gui::WGridPutCellCheckBox(atoms, i, 10, false);
            gui::WGridStateCell(atoms, i, 9, gui::FieldReadOnly);
            gui::WGridStateCell(atoms, i, 10, gui::FieldReadOnly);
        }
    }
    const Counts c = count_rows(n);
    // Rebuilt also when an atom changes kind at an unchanged total: the layout (betas or
    // form factors) must be the one OK reads the row with.
    if (c.aniso != p.last.aniso || c.form != p.last.form) {
        if (c.aniso + c.form == 0) {
            set_thermal_state(gui::FieldDisabled);
        } else {
            set_thermal_state(gui::FieldEnabled);
            gui::WGridRows(thermal, c.aniso + c.form);
            fill_thermal(p.offset, n, c, true);
        }
    }
    if (c.sash != p.last.sash) {
        if (c.sash == 0) {
            gui::WDialogFieldState(special, gui::FieldDisabled);
        } else {
            gui::WDialogFieldState(special, gui::FieldEnabled);
            gui::WGridRows(special, std::min(3 * c.sash, 60));
            sash_headers(p.offset, n);
        }
    }
    p.last = c;
}

void thermal_codes(int n, const char* state) {
    if (!Thermal_Grid_Enabled) return;
    int t = 0;
    for (int i = 1; i <= n; ++i) {
        const int option = row_option(i);
        if (option != 2 && option != 3) continue;
        ++t;
        for (int c = 1; c <= gui::WInfoGrid(thermal, gui::GridColumns); c += 2) Bulk_Grid_Code_Cell(thermal, c, t, state, format);
    }
}

// Refine All (1269), the Biso (1509), the thermal grid (1510) and Fix All (1343).
void bulk_codes(int button, int n) {
    if (button == 1269) {
        for (int i = 1; i <= n; ++i)
            for (int c : {3, 5, 7}) Bulk_Grid_Code_Cell(atoms, c, i, "refin", format);
    } else if (button == 1509) {
        for (int i = 1; i <= n; ++i)
            if (const int option = row_option(i); option == 1 || option == 4) Bulk_Grid_Code_Cell(atoms, 9, i, "refin", format);
    } else if (button == 1510) {
        thermal_codes(n, "refin");
    } else if (button == 1343) {
        for (int i = 1; i <= n; ++i)
            for (int c : {3, 5, 7, 9, 11}) Bulk_Grid_Code_Cell(atoms, c, i, "fixed", format);
        thermal_codes(n, "fixed");
    }
}

// The atom rows and the thermal rows of the atoms that have them.
void read_atoms(const Atoms_Page& p, int count) {
    int t = 0;
    Clear_Read_Error();
    for (int i = 1; i <= count && !Read_Error; ++i) {
        Atom_Record& a = atom(p.offset + i);
        Get_Atom_Label_And_Type(atoms, i, a);
        const int option = row_option(i);
        const bool was_aniso = i <= static_cast<int>(p.opened_options.size()) && p.opened_options[static_cast<std::size_t>(i - 1)] == 2;
        for (int k = 1; k <= 5; ++k) {
            // The locked Biso of an atom that was anisotropic when the page opened keeps what
            // the file holds: the engine multiplies it into the atom's anisotropic temperature
            // factor, so the 0.0 shown would change the model of the file.
            if (k == 4 && option == 2 && was_aniso) continue;
            Get_Cell_Real(atoms, 2 * k + 1, i, a.Atom_Parameter_Table[static_cast<std::size_t>(k - 1)], format);
            Get_Grid_Code_Checkbox(atoms, 2 * k + 2, i, a.Atom_Code_Table[static_cast<std::size_t>(k - 1)]);
        }
        if (species_editable(*p.r)) Get_Cell_Integer(atoms, 14, i, a.Spc);
        a.N_t = Thermal_Kind(option, a.N_t);
        if (option == 2 || option == 3) {
            ++t;
            const int pairs = option == 2 ? 6 : 14, first = option == 2 ? 13 : 19;
            for (int k = 1; k <= pairs; ++k) {
                Get_Cell_Real(thermal, 2 * k - 1, t, a.Atom_Parameter_Table[static_cast<std::size_t>(first + k - 2)], format);
                Get_Grid_Code_Checkbox(thermal, 2 * k, t, a.Atom_Code_Table[static_cast<std::size_t>(first + k - 2)]);
            }
        }
    }
    if (Read_Error) Show_Error_Box("Some cells are undefined (II)");
}

// The three rows of the special grid of each SASH atom: its form, orientation and terms.
void read_sash(const Atoms_Page& p, int count) {
    Clear_Read_Error();
    int g = 0;
    for (int i = 1; i <= count && !Read_Error; ++i) {
        Atom_Record& a = atom(p.offset + i);
        if (!is_sash(a.Typ) || a.N_t != 4) continue;
        const int first = 3 * g + 1;
        ++g;
        SASH_Record* s = sash_of(a);
        // Past the 20 groups the 60 rows of the grid hold, an atom has no rows: its record stays.
        if (!s || first + 2 > gui::WInfoGrid(special, gui::GridRows)) continue;
        int option = 0;
        gui::WGridGetCellOption(special, first, 1, option);
        if (option == 1) s->Type_Word = "ylmp";
        else if (option == 2) s->Type_Word = "klj";
        const bool ylmp = odx::ftext::adjustl(s->Type_Word) == "ylmp";
        Get_Cell_Integer(special, 6, first, s->Term_Count);
        s->Term_Count = std::clamp(s->Term_Count, 0, 12);  // more terms than the 12 of Term_Indexes would write past it
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j) {
                float v = s->Orientation[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
                Get_Cell_Real(special, 3 + j, first + k, v, matrix_format);
                s->Orientation[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = v;
            }
            if (k == 2 && !ylmp) continue;
            for (int tt = 1; tt <= s->Term_Count; ++tt)
                Get_Cell_Integer(special, 7 + tt, first + k, s->Term_Indexes[static_cast<std::size_t>(tt - 1)][static_cast<std::size_t>(k)]);
        }
    }
    if (Read_Error) Show_Error_Box("Some cells are undefined (III)");
}

// OK: the atoms of the page written into the phase; false (the page stays open) when the
// atom table has no room for them.
bool store_atoms(Atoms_Page& p) {
    int count = 0;
    gui::WDialogGetInteger(spinner, count);
    count = std::clamp(count, 0, max_rows);
    if (!make_room(p.ph, count)) {
        Show_Error_Box("No room for more atoms: the control file holds 830 atoms at most");
        return false;
    }
    p.r->Nat = count;
    if (count == 0) return true;
    read_atoms(p, count);
    read_sash(p, count);
    return true;
}

}  // namespace

namespace pages {
bool Make_Atom_Room(int phase, int count) { return make_room(phase, count); }
int Atom_Offset(int phase) { return atom_offset(phase); }
}  // namespace pages

void Dialog_Phase_Atoms(int ph) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    if (ph < 1 || ph > NPHT) return;  // a phase outside 1..NPHT would read past Phase_Records
    Load_Page_Resources();
    Atoms_Page p;
    p.ph = ph;
    p.r = &Phase_Records[static_cast<std::size_t>(ph - 1)];
    p.offset = atom_offset(ph);
    gui::WDialogLoad(dialog);
    gui::WDialogColour(spinner, -1, 0xFFFF00);
    gui::WDialogRangeInteger(spinner, 0, max_rows);
    gui::WDialogTitle(rt::format("(a,a,i0)", "Atoms Information: ", "Phase ", ph));
    p.last = Fill_Phase_Atom_Grids(ph, p.offset);
    p.last_n = std::clamp(p.r->Nat, 0, max_rows);
    for (int i = 1; i <= p.last_n; ++i) p.opened_options.push_back(Thermal_Option(atom(p.offset + i).N_t));
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            if (e.first == e.second && e.first != special) Update_Grid_Code_Cell(2, format);
            if (e.second == spinner) count_changed(p);
            else if (e.second == atoms) atoms_changed(p);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1269 || e.first == 1509 || e.first == 1510 || e.first == 1343) {
            // The rows up to the spinner's count: at 0 the hidden rows keep their codes.
            int n = 0;
            gui::WDialogGetInteger(spinner, n);
            bulk_codes(e.first, n);
        } else if (e.first == 9) {
            Show_Help("dialog_refphaatm1.htm");
        } else if (e.first == 2) {
            break;
        } else if (e.first == 1) {
            if (store_atoms(p)) break;
        }
    }
    Unload_Page(dialog);
}

}  // namespace pardit
