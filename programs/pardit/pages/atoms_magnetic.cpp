// The "Atoms Information" page of a magnetic phase (type 1 or -1): position, Biso and
// occupancy, the atom's set of magnetic matrices and its propagation vector, then the
// real and imaginary moment with its phase, or, for moments given by basis functions,
// the nine coefficients with the phase; the three betas otherwise.
#include <algorithm>
#include <array>
#include <string>

#include "gui/kit.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

// Copies the atoms of one phase from Atom_Records into its grids, runs an event loop over the
// edits, and writes them back only on button 1; button 2 leaves the records as they were. A value
// and its code take neighbouring cells, so value k (from 0) of a lower grid sits in column 2k+1
// and its code in 2k+2. The flags moments_on and any tell which lower grids are enabled and steer
// both Fix All and the final read. The row count is taken from the spinner at each event, while
// the phase's own count changes only once the table has room.
constexpr int dialog = 178, atoms = 1357, moments = 1358, others = 1272, spinner = 1356;
constexpr const char* format = "(f10.5)";
constexpr int max_rows = 500;

// The atom parameter (1-based) of the value columns 1, 3, 5 ... of the two lower grids.
constexpr std::array<int, 7> moment_parameters{6, 7, 8, 9, 10, 11, 12};
// Parameter 12, the phase, is listed last so that the nine coefficients come first: index 6, in
// column 13, is parameter 13, and index 9, in column 19, is parameter 12.
constexpr std::array<int, 10> basis_parameters{6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
constexpr std::array<int, 3> beta_parameters{13, 14, 15};

}  // namespace

void Dialog_Phase_Atoms_Basis_Functions(int ph) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    Load_Page_Resources();
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
    const bool basis = r.Isy == -2;
    const int offset = Atom_Offset(ph);
    // Rows are numbered from 1 within the phase: with 10 atoms in earlier phases, row 1 is
    // Atom_Records[10]. The offset depends on earlier phases only, so it stays valid when
    // Make_Atom_Room shifts the atoms of later ones.
    auto atom = [&](int i) -> Atom_Record& { return Atom_Records[static_cast<std::size_t>(offset + i - 1)]; };
    gui::WDialogLoad(dialog);
    gui::WDialogColour(spinner, -1, 0xFFFF00);
    gui::WDialogRangeInteger(spinner, 0, max_rows);
    std::string title;
    (void)rt::format_to(title, "(a,a,i0)", "Atoms Information: ", "Phase ", ph);
    gui::WDialogTitle(title);
    if (basis) {
        gui::WDialogPutString(1397, "Basis Functions Coefficients");
        gui::WDialogPutString(1406, " ");
    } else {
        // Only this value of Jbt renames columns 1, 3 to 11; otherwise the headers loaded with the
        // dialog stay. Column 13 keeps its own header in both cases.
        if (r.Jbt == -1) {
            const char* h[] = {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"};
            for (int k = 0; k < 6; ++k) gui::WGridLabelColumn(moments, 2 * k + 1, h[k]);
        }
        const char* b[] = {"B11", "B22", "B33"};
        for (int k = 0; k < 3; ++k) gui::WGridLabelColumn(others, 2 * k + 1, b[k]);
        // The three betas and their codes fill columns 1 to 6, so the seven pairs left over are
        // blanked and locked.
        for (int c = 7; c <= 20; ++c) {
            gui::WGridLabelColumn(others, c, " ");
            gui::WGridStateColumn(others, c, gui::FieldReadOnly);
        }
    }
    const int* lower = basis ? basis_parameters.data() : beta_parameters.data();
    const int lower_count = basis ? 10 : 3;
    bool moments_on = !basis, any = false;
    auto rows = [&](int n) {
        for (int grid : {atoms, others, moments}) {
            if (grid == moments && basis) continue;
            gui::WGridRows(grid, n);
            for (int i = 1; i <= n; ++i) gui::WGridLabelRow(grid, i, Row_Label("Atom #", i));
        }
    };
    // A count of zero only disables the grids; rows is not called for it, so their rows stay as
    // they are.
    auto set_states = [&](int n) {
        any = n > 0;
        gui::WDialogFieldState(atoms, any ? gui::FieldEnabled : gui::FieldDisabled);
        gui::WDialogFieldState(others, any ? gui::FieldEnabled : gui::FieldDisabled);
        moments_on = any && !basis;
        gui::WDialogFieldState(moments, moments_on ? gui::FieldEnabled : gui::FieldDisabled);
    };
    const int nat = std::clamp(r.Nat, 0, std::min(max_rows, NATS - offset));  // more atoms than the grid rows or Atom_Records hold would be read past them
    gui::WDialogPutInteger(spinner, nat);
    set_states(nat);
    if (nat > 0) {
        rows(nat);
        // The unused moment grid has a row per atom too, without headers.
        if (basis) gui::WGridRows(moments, nat);
        for (int i = 1; i <= nat; ++i) {
            const Atom_Record& a = atom(i);
            // The page helpers take the column before the row, while the gui cell calls take the
            // row first. Parameters are numbered from 1, hence the minus one for the table index.
            auto put = [&](int grid, int column, int parameter) {
                const auto s = static_cast<std::size_t>(parameter - 1);
                Put_Grid_Code_Cell(grid, column, i, a.Atom_Parameter_Table[s], Code_State_Text(a.Atom_Code_Table[s]), format);
            };
            gui::WGridPutCellString(atoms, i, 1, a.Atom);
            gui::WGridPutCellString(atoms, i, 2, a.Typ);
            gui::WGridPutCellInteger(atoms, i, 3, a.Mag[0]);
            gui::WGridPutCellInteger(atoms, i, 4, a.Vek[0]);
            for (int k = 0; k < 5; ++k) put(atoms, 2 * k + 5, k + 1);
            if (!basis)
                for (int k = 0; k < 7; ++k) put(moments, 2 * k + 1, moment_parameters[static_cast<std::size_t>(k)]);
            for (int k = 0; k < lower_count; ++k) put(others, 2 * k + 1, lower[k]);
        }
    }
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        int n = 0;
        gui::WDialogGetInteger(spinner, n);
        n = std::clamp(n, 0, max_rows);
        if (e.kind == gui::FieldChanged) {
            // Equal fields mean an edit inside one field rather than a move of the focus. The
            // spinner test that follows looks at the second field alone, so entering the spinner
            // also brings the grids in line with n.
            if (e.first == e.second) Update_Grid_Code_Cell(2, format);
            if (e.second == spinner) {
                set_states(n);
                if (n > 0) rows(n);
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1269) {
            for (int i = 1; i <= n; ++i)
                for (int c : {5, 7, 9}) Bulk_Grid_Code_Cell(atoms, c, i, "refin", format);
        } else if (e.first == 1509) {
            for (int i = 1; i <= n; ++i) Bulk_Grid_Code_Cell(atoms, 11, i, "refin", format);
        } else if (e.first == 1343) {
            for (int i = 1; i <= n; ++i) {
                for (int c : {5, 7, 9, 11, 13}) Bulk_Grid_Code_Cell(atoms, c, i, "fixed", format);
                // Both flags follow the last spinner change, so the codes of a disabled grid are
                // left alone.
                if (moments_on)
                    for (int c = 1; c <= 13; c += 2) Bulk_Grid_Code_Cell(moments, c, i, "fixed", format);
                if (any)
                    for (int k = 0; k < lower_count; ++k) Bulk_Grid_Code_Cell(others, 2 * k + 1, i, "fixed", format);
            }
        } else if (e.first == 9) {
            Show_Help("dialog_refphaatm2.htm");
        } else if (e.first == 2) {
            break;
        } else if (e.first == 1) {
            // Must run before Nat changes, since the shift is worked out from the old count: with
            // 4 atoms stored and n = 6, the later phases move up two places. On failure nothing
            // has moved and the page stays open.
            if (!Make_Atom_Room(ph, n)) {
                Show_Error_Box("No room for more atoms: the control file holds 830 atoms at most");
                continue;
            }
            r.Nat = n;
            // Each grid is read up to its first row that does not read; the page closes.
            auto get = [&](int grid, int column, int i, int parameter) {
                Atom_Record& a = atom(i);
                const auto s = static_cast<std::size_t>(parameter - 1);
                Get_Cell_Real(grid, column, i, a.Atom_Parameter_Table[s], format);
                Get_Grid_Code_Checkbox(grid, column + 1, i, a.Atom_Code_Table[s]);
            };
            // The error flag is cleared before each grid, so an undefined cell in one does not
            // keep the next from being read. Rows read before the error stay in the records;
            // nothing is rolled back.
            Clear_Read_Error();
            for (int i = 1; i <= n && !Read_Error; ++i) {
                Atom_Record& a = atom(i);
                Get_Atom_Label_And_Type(atoms, i, a);
                Get_Cell_Integer(atoms, 3, i, a.Mag[0]);
                Get_Cell_Integer(atoms, 4, i, a.Vek[0]);
                for (int k = 0; k < 5; ++k) get(atoms, 2 * k + 5, i, k + 1);
            }
            if (Read_Error) Show_Error_Box("Some Cells are undefined");
            if (moments_on) {
                Clear_Read_Error();
                for (int i = 1; i <= n && !Read_Error; ++i)
                    for (int k = 0; k < 7; ++k) get(moments, 2 * k + 1, i, moment_parameters[static_cast<std::size_t>(k)]);
                if (Read_Error) Show_Error_Box("Some Cells are undefined");
            }
            if (any) {
                Clear_Read_Error();
                for (int i = 1; i <= n && !Read_Error; ++i)
                    for (int k = 0; k < lower_count; ++k) get(others, 2 * k + 1, i, lower[k]);
                if (Read_Error) Show_Error_Box("Some Cells are undefined");
            }
            break;
        }
    }
    Unload_Page(dialog);
}

}  // namespace pardit
