// The atoms page of a phase described by symmetry modes: the atom list with positions,
// Biso and occupancies, the thermal kind of each atom and the betas or form-factor
// parameters of the atoms that have them, the polarisation vectors of the modes and the
// mode amplitudes (the phase's further parameters in pattern 1) with their KVS flags.
//
// The vector and amplitude grids stay usable whatever the atom count, and a phase without
// atoms shows and keeps its vectors and amplitudes. A vector count that the reader would
// refuse (a phase with more vectors than the phase before it) is refused at OK. In a phase
// of magnetic modes the amplitudes shown are the structural ones; the magnetic amplitudes
// after them are kept and moved with them.
#include <algorithm>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "gui/core/kit_model.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

constexpr int dialog = 115, atoms = 1028, thermal = 1064, vectors = 1065, amplitudes = 1066;
constexpr int atom_spinner = 1356, vector_spinner = 1062, amplitude_spinner = 1061;
constexpr const char* format = "(f10.5)";
constexpr const char* mode_format = "(f11.6)";
constexpr int max_rows = 500;

void pair_columns(int grid, int pairs) {
    const int had = gui::WInfoGrid(grid, gui::GridColumns);
    if (had == 2 * pairs) return;
    gui::WGridColumns(grid, 2 * pairs);
    for (int c = had + 1; c <= 2 * pairs; ++c) {
        gui::WGridColumnKind(grid, c, c % 2 ? gui::Cell_Kind::Real : gui::Cell_Kind::CheckBox);
        if (c % 2 == 0) gui::WGridLabelColumn(grid, c, " ");
    }
}

std::string pair_number(int k) {
    std::string n;
    (void)rt::format_to(n, "(i2)", k);
    return n;
}

// Layout of the thermal grid: anisotropic atoms only, form factors only, or both; the
// headers of a rebuild or of the opening.
void thermal_layout(int aniso, int form, bool rebuilt) {
    if (form == 0) {
        pair_columns(thermal, 7);
        const char* heads[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
        for (int k = 0; k < 6; ++k) gui::WGridLabelColumn(thermal, 2 * k + 1, heads[k]);
        for (int c : {13, 14}) {
            gui::WGridLabelColumn(thermal, c, " ");
            gui::WGridStateColumn(thermal, c, gui::FieldReadOnly);
        }
        return;
    }
    pair_columns(thermal, 14);
    for (int c : {13, 14}) gui::WGridStateColumn(thermal, c, gui::FieldEnabled);
    static const char* both[] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6"};
    for (int k = 1; k <= 14; ++k) {
        std::string head;
        if (aniso == 0) head = rebuilt ? "F" + pair_number(k) : k <= 6 ? "F" + std::to_string(k) + " " : "F" + std::to_string(k);
        else head = k <= 6 ? both[k - 1] : rebuilt ? "F" + pair_number(k) : "F" + std::to_string(k);
        gui::WGridLabelColumn(thermal, 2 * k - 1, head);
    }
}

struct Page {
    int ph = 1, offset = 0, opened_nat = 0;
    std::vector<int> opened_kinds;
    int previous_n = 0, previous_aniso = 0, previous_form = 0;
    bool magnetic_modes = false;

    Phase_Record& phase() const { return Phase_Records[static_cast<std::size_t>(ph - 1)]; }
    Atom_Record& atom(int i) const { return Atom_Records[static_cast<std::size_t>(offset + i - 1)]; }
    bool species_editable() const { return (phase().Jdi == 3 || phase().Jdi == 4) && phase().BVS_Switch == "BVS"; }
    int row_option(int row) const {
        int option = 0;
        gui::WGridGetCellOption(atoms, row, 13, option);
        return option;
    }
    // A phase of magnetic modes (Jbt -6) holds its magnetic amplitudes after the structural
    // ones among its further parameters: the page shows the structural ones, and OK keeps the
    // magnetic ones after them (Furth = the structural count alone would drop them from the
    // file written).
    int amplitude_count() const { return magnetic_modes ? phase().N_Amplitudes : phase().Furth; }
    std::vector<Mode_Vector>* vector_column() const {
        return static_cast<int>(Polarisation_Vectors.size()) >= ph ? &Polarisation_Vectors[static_cast<std::size_t>(ph - 1)] : nullptr;
    }

    void put(int grid, int column, int row, const Atom_Record& a, int parameter) const {
        Put_Atom_Code_Cell(grid, column, row, a, parameter, format);
    }
    void get(int grid, int column, int row, Atom_Record& a, int parameter) const {
        Get_Atom_Code_Cell(grid, column, row, a, parameter, format);
    }
    void lock_biso(int row) const {
        gui::WGridPutCellReal(atoms, row, 9, 0.0, format);
        gui::WGridPutCellCheckBox(atoms, row, 10, false);
        gui::WGridStateCell(atoms, row, 9, gui::FieldReadOnly);
        gui::WGridStateCell(atoms, row, 10, gui::FieldReadOnly);
    }

    // The grids and spinners from the data; the numbers of anisotropic and of form-factor
    // atoms.
    void Fill_Symmetry_Mode_Grids(int& aniso, int& form) {
        Phase_Record& r = phase();
        gui::WDialogFieldState(thermal, gui::FieldDisabled);
        gui::WDialogPutInteger(atom_spinner, opened_nat);
        aniso = 0, form = 0;
        if (opened_nat == 0) {
            gui::WDialogFieldState(atoms, gui::FieldDisabled);
        } else {
            gui::WGridRows(atoms, opened_nat);
            gui::WGridStateColumn(atoms, 14, gui::FieldReadOnly);
            for (int i = 1; i <= opened_nat; ++i) {
                const Atom_Record& a = atom(i);
                gui::WGridLabelRow(atoms, i, Row_Label("Atom #", i));
                gui::WGridPutCellString(atoms, i, 1, a.Atom);
                gui::WGridPutCellString(atoms, i, 2, a.Typ);
                for (int k = 1; k <= 5; ++k) put(atoms, 2 * k + 1, i, a, k);
                if (const int option = Thermal_Option(a.N_t)) gui::WGridPutCellOption(atoms, i, 13, option);
                if (a.N_t == 2) ++aniso, lock_biso(i);
                if (a.N_t == 4) ++form;
                if (species_editable()) {
                    gui::WGridStateCell(atoms, i, 14, gui::FieldEnabled);
                    gui::WGridPutCellInteger(atoms, i, 14, a.Spc);
                }
            }
            if (aniso + form > 0) {
                gui::WDialogFieldState(thermal, gui::FieldEnabled);
                gui::WGridRows(thermal, aniso + form);
                if (form == 0 || aniso == 0) thermal_layout(aniso, form, false);
                int row = 0;
                for (int i = 1; i <= opened_nat; ++i) {
                    const Atom_Record& a = atom(i);
                    // Rows only for the atoms the grid counts (N_t 2 and 4): an empty row for
                    // another kind (-4, 5 ...) would shift the rows, and OK, which reads a row
                    // for each atom shown anisotropic or with form factors, would give the
                    // atoms after it the cells of the atom before: their betas lost.
                    if (a.N_t != 2 && a.N_t != 4) continue;
                    gui::WGridLabelRow(thermal, ++row, Row_Label("Atom #", i));
                    if (a.N_t == 2)
                        for (int k = 0; k < 6; ++k) put(thermal, 2 * k + 1, row, a, 13 + k);
                    else
                        for (int k = 0; k < 14; ++k) put(thermal, 2 * k + 1, row, a, 19 + k);
                }
            }
        }
        const int nv = std::clamp(r.N_vector_modes, 0, max_rows);
        gui::WDialogPutInteger(vector_spinner, nv);
        const std::vector<Mode_Vector>* column = vector_column();
        for (int v = 1; v <= nv; ++v) {
            gui::WGridLabelRow(vectors, v, Row_Label("Vector #", v));
            if (!column || v > static_cast<int>(column->size())) continue;  // a vector past the column would read past it
            const Mode_Vector& m = (*column)[static_cast<std::size_t>(v - 1)];
            gui::WGridPutCellInteger(vectors, v, 1, m.Nm);
            gui::WGridPutCellString(vectors, v, 2, m.Atm);
            gui::WGridPutCellString(vectors, v, 3, m.Irrep);
            for (int c = 0; c < 3; ++c) gui::WGridPutCellReal(vectors, v, 4 + c, m.Components[static_cast<std::size_t>(c)], mode_format);
            gui::WGridPutCellReal(vectors, v, 7, m.Coeff, mode_format);
        }
        const int na = std::clamp(amplitude_count(), 0, max_rows);
        gui::WDialogPutInteger(amplitude_spinner, na);
        const Phase_Pattern_Slots& s = Phase_Pattern_Parameters[static_cast<std::size_t>(ph - 1)][0];
        for (int m = 1; m <= na; ++m) {
            const auto slot = static_cast<std::size_t>(Last_Fixed_Slot + m - 1);
            gui::WGridLabelRow(amplitudes, m, Row_Label("Mode #", m));
            gui::WGridPutCellString(amplitudes, m, 1, slot < r.Parameter_Labels.size() ? r.Parameter_Labels[slot] : std::string());  // a slot past the labels would read past Parameter_Labels
            Put_Grid_Code_Cell(amplitudes, 2, m, s.Value[slot], Code_State_Text(s.Code[slot]), mode_format);
            gui::WGridPutCellInteger(amplitudes, m, 4, r.Amplitude_Flags[static_cast<std::size_t>(m - 1)]);
        }
    }

    // After an edit in the atom list: the Biso cells by kind and the thermal grid rebuilt
    // when the number of its rows changes.
    void check_atom_list(int n) {
        int aniso = 0, form = 0;
        for (int i = 1; i <= n; ++i) {
            const int option = row_option(i);
            if (option == 1 || option == 4) {
                gui::WGridStateCell(atoms, i, 9, gui::FieldEnabled);
            } else if (option == 2) {
                ++aniso;
                lock_biso(i);
            } else if (option == 3) {
                ++form;
            }
        }
        if (aniso + form != previous_aniso + previous_form) {
            if (aniso + form == 0) {
                gui::WDialogFieldState(thermal, gui::FieldDisabled);
            } else {
                gui::WDialogFieldState(thermal, gui::FieldEnabled);
                gui::WGridRows(thermal, aniso + form);
                thermal_layout(aniso, form, true);
                int row = 0;
                for (int i = 1; i <= n; ++i) {
                    const int option = row_option(i);
                    if (option != 2 && option != 3) continue;
                    ++row;
                    gui::WGridLabelRow(thermal, row, Row_Label("Atom #", i));
                    const Atom_Record& a = atom(i);
                    if (option == 2) {
                        for (int k = 0; k < 6; ++k) put(thermal, 2 * k + 1, row, a, 13 + k);
                        for (int c = form > 0 ? 15 : 13; c <= (form > 0 ? 28 : 14); ++c) gui::WGridStateCell(thermal, row, c, gui::FieldReadOnly);
                    } else {
                        for (int k = 0; k < 14; ++k) put(thermal, 2 * k + 1, row, a, 19 + k);
                    }
                }
            }
        }
        previous_aniso = aniso, previous_form = form;
    }

    void bulk_thermal(int n, const char* state) const {
        const int columns = gui::WInfoGrid(thermal, gui::GridColumns);
        int row = 0;
        for (int i = 1; i <= n; ++i) {
            const int option = row_option(i);
            if (option == 1 || option == 4) continue;
            ++row;
            for (int c = 1; c <= columns; c += 2) Bulk_Grid_Code_Cell(thermal, c, row, state, format);
        }
    }

    // The magnetic amplitudes of a phase of magnetic modes follow the structural ones.
    void move_magnetic_amplitudes(int na) const {
        Phase_Record& r = phase();
        const int old = r.N_Amplitudes, magnetic = std::max(r.Furth - r.N_Amplitudes, 0);
        if (na == old || magnetic == 0) return;
        Phase_Pattern_Slots& s = Phase_Pattern_Parameters[static_cast<std::size_t>(ph - 1)][0];
        if (r.Parameter_Labels.size() < static_cast<std::size_t>(N_Phase_Slots)) r.Parameter_Labels.resize(static_cast<std::size_t>(N_Phase_Slots));
        auto move = [&](int from, int to) {
            const auto f = static_cast<std::size_t>(Last_Fixed_Slot + from - 1), t = static_cast<std::size_t>(Last_Fixed_Slot + to - 1);
            s.Value[t] = s.Value[f];
            s.Code[t] = s.Code[f];
            r.Parameter_Labels[t] = r.Parameter_Labels[f];
        };
        if (na > old)
            for (int k = magnetic; k >= 1; --k) move(old + k, na + k);
        else
            for (int k = 1; k <= magnetic; ++k) move(old + k, na + k);
    }

    // OK; false keeps the page open (a count that the file cannot hold).
    bool store() {
        Phase_Record& r = phase();
        int n = 0, nv = 0, na = 0;
        gui::WDialogGetInteger(atom_spinner, n);
        gui::WDialogGetInteger(vector_spinner, nv);
        gui::WDialogGetInteger(amplitude_spinner, na);
        n = std::clamp(n, 0, max_rows), nv = std::clamp(nv, 0, max_rows), na = std::clamp(na, 0, max_rows);
        const int nph = std::clamp(Run_Flags.Nph, 1, NPHT);
        const bool too_many = ph > 1 && nv > Phase_Records[static_cast<std::size_t>(ph - 2)].N_vector_modes;
        const bool too_few = ph < nph && std::abs(Phase_Records[static_cast<std::size_t>(ph)].Jbt) == 6 &&
                             Phase_Records[static_cast<std::size_t>(ph)].N_vector_modes > nv;
        // The reader takes the vectors of every phase into a table as wide as the first
        // phase's count and refuses a phase with more than the one before it: such a count,
        // written, would give a file that no longer reads.
        if (too_many || too_few) {
            Show_Error_Box("The first phase must have the highest number of modes!");
            return false;
        }
        const int magnetic = magnetic_modes ? std::max(r.Furth - r.N_Amplitudes, 0) : 0;
        if (Last_Fixed_Slot + na + magnetic > N_Phase_Slots) {
            // The amplitudes are phase slots after the fixed ones: more than the slot table
            // holds would be written past its end.
            Show_Error_Box("Too many amplitudes");
            return false;
        }
        if (!Make_Atom_Room(ph, n)) {
            Show_Error_Box("No room for more atoms: the control file holds 830 atoms at most");
            return false;
        }
        r.Nat = n;
        int t = 0;
        Clear_Read_Error();
        for (int i = 1; i <= n; ++i) {
            Atom_Record& a = atom(i);
            a.Atom = Get_Cell_Text(atoms, 1, i);
            a.Atom.erase(a.Atom.find_last_not_of(' ') + 1);
            a.Atom = a.Atom.substr(0, 6);
            a.Typ = Get_Cell_Text(atoms, 2, i);
            a.Typ.erase(a.Typ.find_last_not_of(' ') + 1);
            a.Typ = a.Typ.substr(0, 4);
            const int option = row_option(i);
            const bool was_aniso = i <= opened_nat && opened_kinds[static_cast<std::size_t>(i - 1)] == 2;
            for (int k = 1; k <= 5; ++k) {
                // The locked Biso keeps what the file holds: the structure factor applies it
                // to an anisotropic atom as well, on top of its betas.
                if (k == 4 && option == 2 && was_aniso) continue;
                get(atoms, 2 * k + 1, i, a, k);
            }
            if (species_editable()) Get_Cell_Integer(atoms, 14, i, a.Spc);
            // No option (a kind the menu cannot show): the stored N_t stays, or the atom
            // would lose its form-factor lines (Thermal_Kind).
            a.N_t = Thermal_Kind(option, i <= opened_nat ? a.N_t : 0);
            if (option == 2 || option == 3) {
                ++t;
                const int pairs = option == 2 ? 6 : 14, first = option == 2 ? 13 : 19;
                for (int k = 0; k < pairs; ++k) get(thermal, 2 * k + 1, t, a, first + k);
            }
            if (Read_Error) {
                Show_Error_Box("Some cells are undefined (II)");
                break;
            }
        }
        r.N_vector_modes = nv;
        if (static_cast<int>(Polarisation_Vectors.size()) < nph) Polarisation_Vectors.resize(static_cast<std::size_t>(nph));  // grown only: column ph - 1 below stays within the list and other phases are kept
        std::vector<Mode_Vector>& column = Polarisation_Vectors[static_cast<std::size_t>(ph - 1)];
        if (static_cast<int>(column.size()) < nv) column.resize(static_cast<std::size_t>(nv));  // grown only: the writes below stay within the list and the records past n are kept
        Clear_Read_Error();
        for (int v = 1; v <= nv; ++v) {
            Mode_Vector& m = column[static_cast<std::size_t>(v - 1)];
            Get_Cell_Integer(vectors, 1, v, m.Nm);
            m.Atm = Get_Cell_Text(vectors, 2, v);
            m.Atm.erase(m.Atm.find_last_not_of(' ') + 1);
            m.Atm = m.Atm.substr(0, 6);
            m.Irrep = Get_Cell_Text(vectors, 3, v);
            m.Irrep.erase(m.Irrep.find_last_not_of(' ') + 1);
            m.Irrep = m.Irrep.substr(0, 12);
            for (int c = 0; c < 3; ++c) Get_Cell_Real(vectors, 4 + c, v, m.Components[static_cast<std::size_t>(c)], mode_format);
            Get_Cell_Real(vectors, 7, v, m.Coeff, mode_format);
            if (Read_Error) {
                Show_Error_Box("Some cells are undefined (III)");
                break;
            }
        }
        if (magnetic_modes) move_magnetic_amplitudes(na);
        r.N_Amplitudes = na;
        r.Furth = na + magnetic;
        Phase_Pattern_Slots& s = Phase_Pattern_Parameters[static_cast<std::size_t>(ph - 1)][0];
        if (r.Parameter_Labels.size() < static_cast<std::size_t>(N_Phase_Slots)) r.Parameter_Labels.resize(static_cast<std::size_t>(N_Phase_Slots));
        Clear_Read_Error();
        for (int m = 1; m <= na && m <= Max_Amplitude_Flags; ++m) {  // amplitudes past Max_Amplitude_Flags would write past Amplitude_Flags
            const auto slot = static_cast<std::size_t>(Last_Fixed_Slot + m - 1);
            std::string label = Get_Cell_Text(amplitudes, 1, m);
            label.erase(label.find_last_not_of(' ') + 1);
            r.Parameter_Labels[slot] = label.substr(0, 14);
            Get_Cell_Real(amplitudes, 2, m, s.Value[slot], mode_format);
            Get_Grid_Code_Checkbox(amplitudes, 3, m, s.Code[slot]);
            Get_Cell_Integer(amplitudes, 4, m, r.Amplitude_Flags[static_cast<std::size_t>(m - 1)]);
            if (Read_Error) {
                Show_Error_Box("Some cells are undefined (IV)");
                break;
            }
        }
        r.Last_Labelled_Slot = Last_Fixed_Slot + r.Furth;
        return true;
    }
};

}  // namespace

void Dialog_Atoms_Symmetry_Modes(int ph) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    if (ph < 1 || ph > NPHT) return;  // no such phase record: it would be read out of bounds
    Load_Page_Resources();
    Page g;
    g.ph = ph;
    g.offset = Atom_Offset(ph);
    // The grid has 500 rows and the atom table ends at NATS: a larger count would read past both.
    g.opened_nat = std::clamp(g.phase().Nat, 0, std::min(max_rows, NATS - g.offset));
    g.magnetic_modes = g.phase().Jbt == -6;
    for (int i = 1; i <= g.opened_nat; ++i) g.opened_kinds.push_back(g.atom(i).N_t);
    gui::WDialogLoad(dialog);
    gui::WDialogColour(atom_spinner, -1, 0xFFFF00);
    gui::WDialogRangeInteger(atom_spinner, 0, max_rows);
    std::string title;
    (void)rt::format_to(title, "(a,a,i0)", "Atoms Information (Symmetry Modes): ", "Phase ", ph);
    gui::WDialogTitle(title);
    g.Fill_Symmetry_Mode_Grids(g.previous_aniso, g.previous_form);
    g.previous_n = g.opened_nat;
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        int n = 0;
        gui::WDialogGetInteger(atom_spinner, n);
        n = std::clamp(n, 0, max_rows);
        if (e.kind == gui::FieldChanged) {
            if (e.first == e.second && e.first != vectors) Update_Grid_Code_Cell(2, format);
            if (e.second == atom_spinner) {
                if (n == 0) {
                    gui::WDialogFieldState(thermal, gui::FieldDisabled);
                    gui::WDialogFieldState(atoms, gui::FieldDisabled);
                    continue;
                }
                if (n > g.previous_n) {
                    // The new last row, cleared and headed.
                    gui::WGridRows(atoms, n);
                    for (int c = 1; c <= 12; ++c) gui::WGridPutCellString(atoms, n, c, "");
                    gui::WGridLabelRow(atoms, n, Row_Label("Atom #", n));
                    if (g.species_editable()) gui::WGridStateCell(atoms, n, 14, gui::FieldEnabled);
                } else {
                    gui::WGridDeleteRow(atoms, n + 1);
                }
                gui::WDialogFieldState(atoms, gui::FieldEnabled);
                g.previous_n = n;
                int aniso = 0, form = 0;
                for (int i = 1; i <= n; ++i) {
                    const int option = g.row_option(i);
                    aniso += option == 2;
                    form += option == 3;
                }
                gui::WDialogFieldState(thermal, gui::FieldDisabled);
                if (aniso + form > 0) {
                    gui::WDialogFieldState(thermal, gui::FieldEnabled);
                    gui::WGridRows(thermal, aniso + form);
                }
            } else if (e.second == atoms) {
                g.check_atom_list(n);
            } else if (e.second == amplitudes) {
                const int na = std::clamp(g.amplitude_count(), 0, max_rows);
                for (int m = 1; m <= na; ++m) {
                    const bool ticked = Get_Cell_Check(amplitudes, 3, m);
                    std::string text = Get_Cell_Text(amplitudes, 2, m);
                    double v = 0.0;
                    gui::WInfoError(gui::ErrorLast);
                    gui::WGridGetCellReal(amplitudes, m, 2, v);
                    if (gui::WInfoError(gui::ErrorLast) != gui::ErrNone || text.find_first_not_of(' ') == std::string::npos) continue;
                    Put_Grid_Code_Cell(amplitudes, 2, m, static_cast<float>(v), ticked ? "refin" : "fixed", mode_format);
                }
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1509) {
            for (int i = 1; i <= n; ++i)
                if (const int option = g.row_option(i); option == 1 || option == 4) Bulk_Grid_Code_Cell(atoms, 9, i, "refin", format);
        } else if (e.first == 1510) {
            const auto d = gui::model().dialogs.find(dialog);
            const gui::Field_State* f = d == gui::model().dialogs.end() ? nullptr : d->second.field(thermal);
            if (f && f->state != gui::FieldDisabled) g.bulk_thermal(n, "refin");
        } else if (e.first == 1343) {
            for (int i = 1; i <= n; ++i)
                for (int c : {3, 5, 7, 9, 11}) Bulk_Grid_Code_Cell(atoms, c, i, "fixed", format);
            const auto d = gui::model().dialogs.find(dialog);
            const gui::Field_State* f = d == gui::model().dialogs.end() ? nullptr : d->second.field(thermal);
            if (f && f->state != gui::FieldDisabled) g.bulk_thermal(n, "fixed");
        } else if (e.first == 1060 || e.first == 1063) {
            int na = 0;
            gui::WDialogGetInteger(amplitude_spinner, na);
            for (int m = 1; m <= std::clamp(na, 0, max_rows); ++m)
                Bulk_Grid_Code_Cell(amplitudes, 2, m, e.first == 1060 ? "refin" : "fixed", mode_format);
        } else if (e.first == 2) {
            break;
        } else if (e.first == 1 && g.store()) {
            break;
        }
    }
    Unload_Page(dialog);
}

}  // namespace pardit
