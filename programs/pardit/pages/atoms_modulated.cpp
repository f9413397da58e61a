// The "Atoms Information" page of commensurate modulated structures: labels, species,
// magnetic matrices and propagation vectors, positions, Biso and occupancies with their
// codes, the thermal kind and the number of displacement waves of each atom; the moment
// waves of the magnetic atoms, the betas of the anisotropic ones and the displacement
// waves with their Dep and Dvek. The atoms page of nuclear and magnetic phases runs the
// same page with betas and form factors in its third grid and the species in column 16.
//
// The thermal-kind menu: options 1 to 5 are N_t 0 to 4, option 6 "Biso -> BAniso" is
// N_t -2 as on the main atoms page; an atom of another stored kind shows no choice and
// keeps its kind unless one is picked.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "gui/core/kit_model.h"
#include "pardit/pages/atoms_multi_grid.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

// Runs a multi-grid atom editor from a page description that names the dialog, its grids and its
// help page, and whose nuclear_magnetic flag decides what the third grid and column 16 mean.
// Page_State fills the grids from Atom_Records, reshapes them as kinds and counts change, sets
// codes in bulk and writes the records in store. The lower grids have rows only for atoms of a
// fitting kind, or one per wave, so filling, heading and storing must walk the atoms in the same
// order with the same tests.
constexpr int spinner = 1356;
constexpr const char* format = "(f10.5)";
constexpr int max_rows = 500;

// Inverse of kind_of_option for the kinds on the menu: N_t 3 gives option 4, which gives 3 back. A
// result of 0 means there is no option to set, so the caller tests it first.
int option_of_kind(int n_t) {
    if (n_t >= 0 && n_t <= 4) return n_t + 1;
    return n_t == -2 ? 6 : 0;
}
// With no choice made (option 0) the kept value passes through, so a stored kind 5 survives
// although the menu cannot show it.
int kind_of_option(int option, int kept) {
    if (option >= 1 && option <= 5) return option - 1;
    return option == 6 ? -2 : kept;
}

// "Atom #" with the number in three places, moved to the left.
std::string left_label(int n) {
    std::string s;
    (void)rt::format_to(s, "(i3)", n);
    // The number 7 arrives with two blanks in front; they are erased and the text is filled up to
    // three places again, giving 7 followed by two blanks. Headers of one, two and three digits
    // are thus equally long.
    s.erase(0, s.find_first_not_of(' '));
    s.resize(3, ' ');
    return "Atom #" + s;
}

// Sets two columns per pair and gives a kind only to the added ones: going from 7 to 14 pairs
// prepares columns 15 to 28, odd ones as reals and even ones as check boxes. When the count falls,
// the loop has nothing to do.
void pair_columns(int grid, int pairs) {
    const int had = gui::WInfoGrid(grid, gui::GridColumns);
    if (had == 2 * pairs) return;
    gui::WGridColumns(grid, 2 * pairs);
    for (int c = had + 1; c <= 2 * pairs; ++c) {
        gui::WGridColumnKind(grid, c, c % 2 ? gui::Cell_Kind::Real : gui::Cell_Kind::CheckBox);
        if (c % 2 == 0) gui::WGridLabelColumn(grid, c, " ");
    }
}

// Holds what stays fixed while the page is open; the methods are const although they change the
// grids and the shared tables. The page description is kept by reference and must outlive this
// object, and offset must be set before atom is called.
struct Page_State {
    explicit Page_State(const Multi_Grid_Page& p) : page(p) {}
    const Multi_Grid_Page& page;
    int ph = 1, offset = 0, opened_nat = 0;
    std::vector<int> opened_kinds;  // N_t of the atoms as the page opened

    Atom_Record& atom(int i) const { return Atom_Records[static_cast<std::size_t>(offset + i - 1)]; }
    // Rows added since the page opened have no entry in opened_kinds and count as kind 0, which
    // takes no row in the magnetic or third grid.
    int stored_kind(int i) const { return i <= opened_nat ? opened_kinds[static_cast<std::size_t>(i - 1)] : 0; }
    // The kind a row stands for now: its menu, or the stored kind when the menu has no choice.
    int row_kind(int row) const {
        int option = 0;
        gui::WGridGetCellOption(page.atoms, row, 15, option);
        return kind_of_option(option, stored_kind(row));
    }
    bool magnetic_kind(int k) const { return k == 1 || k == 3; }
    // Kind 3 passes both tests and so has a row in the magnetic grid and in the third. Kind 4 has
    // a third-grid row only when nuclear_magnetic is set. Kind 5 is not on the menu and can come
    // only from a stored record.
    bool third_kind(int k) const { return page.nuclear_magnetic ? k >= 2 && k <= 5 : k == 2 || k == 3; }

    void put(int grid, int column, int row, const Atom_Record& a, int parameter) const {
        Put_Atom_Code_Cell(grid, column, row, a, parameter, format);
    }
    void get(int grid, int column, int row, Atom_Record& a, int parameter) const {
        Get_Atom_Code_Cell(grid, column, row, a, parameter, format);
    }

    // The layout of the third grid: betas only, or (nuclear and magnetic phases) form
    // factors only or both.
    void third_layout(bool betas, bool forms) const {
        const int grid = page.third;
        if (!page.nuclear_magnetic || !forms) {
            pair_columns(grid, 7);
            const char* heads[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
            for (int k = 0; k < 6; ++k) gui::WGridLabelColumn(grid, 2 * k + 1, heads[k]);
            // There are six betas but seven pairs, so the last pair gets a blank header and both
            // its columns are locked.
            gui::WGridLabelColumn(grid, 13, " ");
            for (int c : {13, 14}) gui::WGridStateColumn(grid, c, gui::FieldReadOnly);
            return;
        }
        pair_columns(grid, 14);
        // The betas-only layout may have locked this pair earlier; with form factors it carries
        // the seventh one and must be editable.
        for (int c : {13, 14}) gui::WGridStateColumn(grid, c, gui::FieldEnabled);
        static const char* both[] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6"};
        for (int k = 1; k <= 14; ++k) {
            std::string n;
            (void)rt::format_to(n, "(i2)", k);
            n.erase(0, n.find_first_not_of(' '));
            // A mixed grid heads its first six pairs with both names and goes on from F7 to F14.
            // With form factors alone the headers run from F1, one-digit numbers padded to two
            // places.
            if (betas) gui::WGridLabelColumn(grid, 2 * k - 1, k <= 6 ? std::string(both[k - 1]) : "F" + n);
            else gui::WGridLabelColumn(grid, 2 * k - 1, "F" + (n.size() < 2 ? n + " " : n));
        }
    }

    // Rows and headers of the magnetic and third grids from the kinds of rows 1..n.
    void rebuild_kind_grids(int n) const {
        // Kinds are taken from the menus, so a choice not yet stored already counts. Each grid
        // gets its size before its rows are headed, which is why the atoms are walked once to
        // count and again to label. This method sets rows, headers and layout, and writes no
        // values.
        int magnetic = 0, third = 0;
        bool betas = false, forms = false;
        for (int i = 1; i <= n; ++i) {
            const int k = row_kind(i);
            if (magnetic_kind(k)) ++magnetic;
            if (third_kind(k)) {
                // Only kind 4 asks for the form-factor layout; the other kinds that get this far
                // are shown as betas.
                ++third;
                (k == 4 ? forms : betas) = true;
            }
        }
        if (magnetic == 0) {
            gui::WDialogFieldState(page.magnetic, gui::FieldDisabled);
        } else {
            gui::WDialogFieldState(page.magnetic, gui::FieldEnabled);
            gui::WGridRows(page.magnetic, magnetic);
            int r = 0;
            for (int i = 1; i <= n; ++i)
                if (magnetic_kind(row_kind(i))) gui::WGridLabelRow(page.magnetic, ++r, left_label(i));
        }
        if (third == 0) {
            gui::WDialogFieldState(page.third, gui::FieldDisabled);
        } else {
            gui::WDialogFieldState(page.third, gui::FieldEnabled);
            gui::WGridRows(page.third, third);
            third_layout(betas, forms);
            // The rows the count takes are headed, no others: heading option 6 "Biso -> BAniso"
            // as well (N_t -2, which has no row here nor at OK) would give more headers than
            // rows and put the number of each later atom on the row of the one after it.
            int r = 0;
            for (int i = 1; i <= n; ++i)
                if (third_kind(row_kind(i))) gui::WGridLabelRow(page.third, ++r, left_label(i));
        }
    }

    // The limit is the same one fill and store apply to Nki; if they differed, the rows of this
    // grid would no longer line up with the waves read from it. A negative entry counts as no
    // waves.
    int wave_count(int row) const {
        int n = 0;
        gui::WGridGetCellInteger(page.atoms, row, 16, n);
        return std::clamp(n, 0, Max_Moment_Blocks);
    }
    void rebuild_waves(int n) const {
        // A page without a wave grid has identifier 0 here, which must not reach the gui calls.
        if (!page.waves) return;
        int total = 0;
        for (int i = 1; i <= n; ++i) total += wave_count(i);
        if (total == 0) {
            gui::WDialogFieldState(page.waves, gui::FieldDisabled);
            return;
        }
        gui::WDialogFieldState(page.waves, gui::FieldEnabled);
        gui::WGridRows(page.waves, total);
        int r = 0;
        for (int i = 1; i <= n; ++i)
            for (int w = 0; w < wave_count(i); ++w) gui::WGridLabelRow(page.waves, ++r, Row_Label("Atom #", i));
    }

    void disable_all() const {
        for (int g : {page.atoms, page.magnetic, page.third, page.waves})
            if (g) gui::WDialogFieldState(g, gui::FieldDisabled);
    }

    void fill() const {
        gui::WDialogPutInteger(spinner, opened_nat);
        if (opened_nat == 0) {
            disable_all();
            return;
        }
        gui::WGridRows(page.atoms, opened_nat);
        int magnetic = 0, third = 0, waves = 0;
        bool betas = false, forms = false;
        for (int i = 1; i <= opened_nat; ++i) {
            const Atom_Record& a = atom(i);
            gui::WGridLabelRow(page.atoms, i, Row_Label("Atom #", i));
            gui::WGridPutCellString(page.atoms, i, 1, a.Atom);
            gui::WGridPutCellString(page.atoms, i, 2, a.Typ);
            gui::WGridPutCellInteger(page.atoms, i, 3, a.Mag[0]);
            gui::WGridPutCellInteger(page.atoms, i, 4, a.Vek[0]);
            for (int k = 1; k <= 5; ++k) put(page.atoms, 2 * k + 3, i, a, k);
            // A kind without an option leaves the menu cell unset; row_kind and store then fall
            // back on the stored kind.
            if (const int option = option_of_kind(a.N_t)) gui::WGridPutCellOption(page.atoms, i, 15, option);
            gui::WGridPutCellInteger(page.atoms, i, 16, page.nuclear_magnetic ? a.Spc : a.Nki);
            if (magnetic_kind(a.N_t)) ++magnetic;
            if (third_kind(a.N_t)) {
                ++third;
                (a.N_t == 4 ? forms : betas) = true;
            }
            // Clamped before it is added, so that the total equals the number of rows the wave
            // loop further down fills.
            if (!page.nuclear_magnetic) waves += std::clamp(a.Nki, 0, Max_Moment_Blocks);
        }
        if (magnetic > 0) {
            gui::WDialogFieldState(page.magnetic, gui::FieldEnabled);
            gui::WGridRows(page.magnetic, magnetic);
            int row = 0;
            for (int i = 1; i <= opened_nat; ++i) {
                if (!magnetic_kind(atom(i).N_t)) continue;
                gui::WGridLabelRow(page.magnetic, ++row, left_label(i));
                // Parameters 6 to 12 go to columns 1 to 13; the last step, k = 6, puts parameter
                // 12 in column 13.
                for (int k = 0; k < 7; ++k) put(page.magnetic, 2 * k + 1, row, atom(i), 6 + k);
            }
        }
        if (third > 0) {
            gui::WDialogFieldState(page.third, gui::FieldEnabled);
            gui::WGridRows(page.third, third);
            // With betas and form factors both present on a nuclear and magnetic page, the grid
            // keeps the layout it was loaded with. That layout must then already have the 28
            // columns which fourteen pairs need.
            if (!page.nuclear_magnetic || !betas || !forms) third_layout(betas, forms);
            int row = 0;
            for (int i = 1; i <= opened_nat; ++i) {
                const Atom_Record& a = atom(i);
                if (!third_kind(a.N_t)) continue;
                gui::WGridLabelRow(page.third, ++row, left_label(i));
                // Form factors start at parameter 19 and betas at 13: a row of kind 4 shows 19 to
                // 32, the other rows 13 to 18.
                if (a.N_t == 4)
                    for (int k = 0; k < 14; ++k) put(page.third, 2 * k + 1, row, a, 19 + k);
                else
                    for (int k = 0; k < 6; ++k) put(page.third, 2 * k + 1, row, a, 13 + k);
            }
        }
        if (page.waves && waves > 0) {
            gui::WDialogFieldState(page.waves, gui::FieldEnabled);
            gui::WGridRows(page.waves, waves);
            int row = 0;
            for (int i = 1; i <= opened_nat; ++i) {
                const Atom_Record& a = atom(i);
                for (int w = 1; w <= std::clamp(a.Nki, 0, Max_Moment_Blocks); ++w) {
                    gui::WGridLabelRow(page.waves, ++row, Row_Label("Atom #", i));
                    // Each wave has seven consecutive parameters after 18: wave 1 uses 19 to 25
                    // and wave 2 uses 26 to 32. Its matrix and vector are at index w, because
                    // index 0 holds the values shown in the atom list.
                    for (int c = 1; c <= 7; ++c) put(page.waves, 2 * c - 1, row, a, 18 + 7 * (w - 1) + c);
                    gui::WGridPutCellInteger(page.waves, row, 15, a.Mag[static_cast<std::size_t>(w)]);
                    gui::WGridPutCellInteger(page.waves, row, 16, a.Vek[static_cast<std::size_t>(w)]);
                }
            }
        }
    }

    // The lists name value columns, and an empty list leaves that grid alone, as button 1510 does
    // with the atom list. The row count is read from the spinner here, so the caller need not pass
    // it.
    void bulk(const std::vector<int>& list_columns, bool magnetic, bool third, const std::vector<int>& third_columns,
              bool waves, const char* state) const {
        int n = 0;
        gui::WDialogGetInteger(spinner, n);
        n = std::clamp(n, 0, max_rows);
        for (int i = 1; i <= n; ++i)
            for (int c : list_columns) Bulk_Grid_Code_Cell(page.atoms, c, i, state, format);
        // The state is looked up in the gui model; identifier 0 or a dialog not found there counts
        // as disabled. A grid disabled by a zero count can still hold rows, and this test keeps
        // their codes as they are.
        auto enabled = [&](int grid) {
            const auto d = gui::model().dialogs.find(page.dialog);
            const gui::Field_State* f = d == gui::model().dialogs.end() || !grid ? nullptr : d->second.field(grid);
            return f && f->state != gui::FieldDisabled;
        };
        if (magnetic && enabled(page.magnetic)) {
            int row = 0;
            for (int i = 1; i <= n; ++i)
                if (magnetic_kind(stored_kind(i))) {
                    ++row;
                    for (int c = 1; c <= 13; c += 2) Bulk_Grid_Code_Cell(page.magnetic, c, row, state, format);
                }
        }
        if (third && enabled(page.third)) {
            int row = 0;
            for (int i = 1; i <= n; ++i)
                if (third_kind(stored_kind(i))) {
                    ++row;
                    for (int c : third_columns) Bulk_Grid_Code_Cell(page.third, c, row, state, format);
                }
        }
        // Each row of this grid is one wave, so the rows are walked directly without matching them
        // to atoms.
        if (waves && enabled(page.waves))
            for (int row = 1; row <= gui::WInfoGrid(page.waves, gui::GridRows); ++row)
                for (int c = 1; c <= 13; c += 2) Bulk_Grid_Code_Cell(page.waves, c, row, state, format);
    }

    // OK: false when the page must stay open (no room for the atoms).
    bool store() const {
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
        int n = 0;
        gui::WDialogGetInteger(spinner, n);
        n = std::clamp(n, 0, max_rows);
        // Comes before the new count is stored, because the shift of the later phases is worked
        // out from the old Nat. When it fails, nothing has been moved or written.
        if (!Make_Atom_Room(ph, n)) {
            Show_Error_Box("No room for more atoms: the control file holds 830 atoms at most");
            return false;
        }
        r.Nat = n;
        if (n <= 0) return true;
        Clear_Read_Error();
        for (int i = 1; i <= n; ++i) {
            Atom_Record& a = atom(i);
            a.Atom = Get_Cell_Text(page.atoms, 1, i);
            // For an all-blank label the search returns npos, and npos + 1 wraps to 0, so the
            // whole text is erased. The cut to six characters then works on an empty string
            // without throwing.
            a.Atom.erase(a.Atom.find_last_not_of(' ') + 1);
            a.Atom = a.Atom.substr(0, 6);
            a.Typ = Get_Cell_Text(page.atoms, 2, i);
            a.Typ.erase(a.Typ.find_last_not_of(' ') + 1);
            a.Typ = a.Typ.substr(0, 4);
            Get_Cell_Integer(page.atoms, 3, i, a.Mag[0]);
            Get_Cell_Integer(page.atoms, 4, i, a.Vek[0]);
            for (int k = 1; k <= 5; ++k) get(page.atoms, 2 * k + 3, i, a, k);
            int option = 0;
            gui::WGridGetCellOption(page.atoms, i, 15, option);
            // At this point a.N_t is still the kind from before the edit, which is what a menu
            // without a choice must keep. Added rows fall back on 0.
            a.N_t = kind_of_option(option, i <= opened_nat ? a.N_t : 0);
            if (page.nuclear_magnetic) {
                Get_Cell_Integer(page.atoms, 16, i, a.Spc);
            } else {
                Get_Cell_Integer(page.atoms, 16, i, a.Nki);
                // Must precede the wave loop below, which uses Nki as its bound and w as an index
                // into Mag and Vek.
                a.Nki = std::clamp(a.Nki, 0, Max_Moment_Blocks);
            }
            // Checked once per atom, so the remaining cells of a failing atom are still tried,
            // while the atoms after it are not read.
            if (Read_Error) {
                Show_Error_Box("Some Cells are undefined");
                break;
            }
        }
        Clear_Read_Error();
        int row = 0;
        for (int i = 1; i <= n && !Read_Error; ++i) {
            if (!magnetic_kind(atom(i).N_t)) continue;
            // Advances only for atoms that have a row, going by the N_t stored in the first loop,
            // so the atom list must be read first. With kinds 0, 1 and 3, the second atom reads
            // row 1 and the third reads row 2.
            ++row;
            for (int k = 0; k < 7; ++k) get(page.magnetic, 2 * k + 1, row, atom(i), 6 + k);
        }
        if (Read_Error) Show_Error_Box("Some Cells are undefined");
        Clear_Read_Error();
        row = 0;
        for (int i = 1; i <= n && !Read_Error; ++i) {
            Atom_Record& a = atom(i);
            if (!third_kind(a.N_t)) continue;
            ++row;
            // Has to pick the same parameter range as fill, or values would land in the wrong
            // slots: 19 to 32 for form factors, 13 to 18 for betas.
            if (page.nuclear_magnetic && a.N_t == 4)
                for (int k = 0; k < 14; ++k) get(page.third, 2 * k + 1, row, a, 19 + k);
            else
                for (int k = 0; k < 6; ++k) get(page.third, 2 * k + 1, row, a, 13 + k);
        }
        if (Read_Error) {
            Show_Error_Box("Some Cells are undefined");
            // After an error here a nuclear and magnetic page is done, while the modulated page
            // goes on to its waves. The result is true in both cases, so the page closes with what
            // has been read.
            if (page.nuclear_magnetic) return true;
        }
        if (!page.waves) return true;
        Clear_Read_Error();
        row = 0;
        for (int i = 1; i <= n && !Read_Error; ++i) {
            Atom_Record& a = atom(i);
            // An atom's waves are read whole; the check comes after the atom.
            for (int w = 1; w <= a.Nki; ++w) {
                ++row;
                for (int c = 1; c <= 7; ++c) get(page.waves, 2 * c - 1, row, a, 18 + 7 * (w - 1) + c);
                Get_Cell_Integer(page.waves, 15, row, a.Mag[static_cast<std::size_t>(w)]);
                Get_Cell_Integer(page.waves, 16, row, a.Vek[static_cast<std::size_t>(w)]);
            }
        }
        if (Read_Error) Show_Error_Box("Some Cells are undefined");
        return true;
    }
};

}  // namespace

namespace pages {

void Run_Multi_Grid_Atoms_Page(const Multi_Grid_Page& page, int ph) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    if (ph < 1 || ph > NPHT) return;  // a phase outside 1..NPHT would read past Phase_Records
    Load_Page_Resources();
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
    Page_State g(page);
    g.ph = ph;
    // Set before the two lines that follow, since the atom limit and the reading of the opened
    // kinds both depend on it.
    g.offset = Atom_Offset(ph);
    g.opened_nat = std::clamp(r.Nat, 0, std::min(max_rows, NATS - g.offset));  // more atoms than the grid rows or Atom_Records hold would be read past them
    for (int i = 1; i <= g.opened_nat; ++i) g.opened_kinds.push_back(g.atom(i).N_t);
    gui::WDialogLoad(page.dialog);
    gui::WDialogColour(spinner, -1, 0xFFFF00);
    gui::WDialogRangeInteger(spinner, 0, max_rows);
    std::string title;
    (void)rt::format_to(title, "(a,a,i2,a)", "Atoms Information: ", "Phase ", ph, "  ");
    gui::WDialogTitle(title);
    std::array<const char*, 6> heads{"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
    // Jbt is tested first, so a positive value gives the x, y, z headers even when Isy is -2. The
    // seventh value column, 13, keeps the header of the dialog.
    if (r.Jbt > 0) heads = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
    else if (page.nuclear_magnetic && r.Isy == -2) heads = {"C1", "C2", "C3", "C4", "C5", "C6"};
    for (int k = 0; k < 6; ++k) gui::WGridLabelColumn(page.magnetic, 2 * k + 1, heads[static_cast<std::size_t>(k)]);
    g.fill();
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(page.dialog);
        // Read again at each event and clamped to the grid's limit, so the handlers below work
        // with the current count.
        int n = 0;
        gui::WDialogGetInteger(spinner, n);
        n = std::clamp(n, 0, max_rows);
        if (e.kind == gui::FieldChanged) {
            const int column = e.lost_column;
            if (e.first != e.second) {
                // The focus moving from one field to another: only a spinner entered counts.
            } else if (e.first == page.atoms || (page.waves && e.first == page.waves)) {
                // Codes sit in even columns up to 14. In the atom list, column 15 is the kind menu
                // and 16 an integer, and a change there may alter how many rows the lower grids
                // need; in the wave grid both are plain integers and trigger nothing.
                if (column <= 14 && column % 2 == 0) Update_Grid_Code_Cell(2, format);
                else if (e.first == page.atoms && column == 15) g.rebuild_kind_grids(n);
                else if (e.first == page.atoms && column == 16) g.rebuild_waves(n);
            } else if (e.first != spinner) {
                Update_Grid_Code_Cell(2, format);
            }
            // Tested apart from the chain above, because entering the spinner from another field
            // counts as well as stepping it. A count of 0 disables the grids without removing
            // rows, so the atom grid has to be enabled again once n is positive.
            if (e.second == spinner) {
                if (n == 0) {
                    g.disable_all();
                } else {
                    gui::WDialogFieldState(page.atoms, gui::FieldEnabled);
                    gui::WGridRows(page.atoms, n);
                    for (int i = 1; i <= n; ++i) gui::WGridLabelRow(page.atoms, i, Row_Label("Atom #", i));
                    g.rebuild_kind_grids(n);
                    g.rebuild_waves(n);
                }
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1343) {
            // Without nuclear_magnetic the third-grid list stops at column 11, because the seventh
            // pair of the betas-only layout is blank and locked.
            g.bulk({5, 7, 9, 11, 13}, true, true,
                   page.nuclear_magnetic ? std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27} : std::vector<int>{1, 3, 5, 7, 9, 11},
                   true, "fixed");
        } else if (page.nuclear_magnetic && e.first == 1269) {
            g.bulk({5, 7, 9}, false, false, {}, false, "refin");
        } else if (page.nuclear_magnetic && e.first == 1509) {
            g.bulk({11}, false, false, {}, false, "refin");
        } else if (page.nuclear_magnetic && e.first == 1510) {
            g.bulk({}, false, true, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27}, false, "refin");
        } else if (e.first == 9) {
            Show_Help(page.help);
        } else if (e.first == 2) {
            break;
        } else if (e.first == 1 && g.store()) {
            // When store returns false the loop simply waits for the next event, so the count can
            // be lowered and OK pressed again. Undefined cells do not hold the page open, since
            // store reports them and still returns true.
            break;
        }
    }
    Unload_Page(page.dialog);
}

}  // namespace pages

void Dialog_Atoms_Modulated(int phase) {
    // The page description is a temporary that lives until this call returns, which is as long as
    // the reference in Page_State needs it.
    Run_Multi_Grid_Atoms_Page({189, 1365, 1366, 1367, 1368, false, "dialog_refphaatm6.htm"}, phase);
}

}  // namespace pardit
