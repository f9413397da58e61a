// The "Atoms Information" page of a phase of type 5: position, Biso and occupancy of
// each atom, then its moment, the moment's angle Beta, its phase and the two angles of
// its cone axis, every value beside its refine box.
#include <algorithm>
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

// Fills the two grids from the phase's slice of Atom_Records, then loops on dialog events until
// button 2 or a successful button 1 breaks out. Edits live only in the grid cells until button 1
// reads them back into the records; button 2 leaves without reading them.
void Dialog_Phase_Atoms_Atm4(int ph) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    constexpr int dialog = 183, atoms = 1360, moments = 1440, spinner = 1356;
    constexpr const char* format = "(f10.5)";
    constexpr int max_rows = 500;
    Load_Page_Resources();
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
    const int offset = Atom_Offset(ph);
    // Maps a 1-based row to the record itself, not a copy, so the OK branch writes straight into
    // Atom_Records: with offset 12, row 1 is element 12.
    auto atom = [&](int i) -> Atom_Record& { return Atom_Records[static_cast<std::size_t>(offset + i - 1)]; };
    gui::WDialogLoad(dialog);
    gui::WDialogColour(spinner, -1, 0xFFFF00);
    gui::WDialogRangeInteger(spinner, 0, max_rows);
    std::string title;
    (void)rt::format_to(title, "(a,a,i0)", "Atoms Information: ", "Phase ", ph);
    gui::WDialogTitle(title);
    // Both grids always get the same row count, since row i of each shows the same atom.
    auto rows = [&](int n) {
        for (int grid : {atoms, moments}) {
            gui::WGridRows(grid, n);
            for (int i = 1; i <= n; ++i) gui::WGridLabelRow(grid, i, Row_Label("Atom #", i));
        }
    };
    auto grids_state = [&](int state) {
        gui::WDialogFieldState(atoms, state);
        gui::WDialogFieldState(moments, state);
    };
    const int nat = std::clamp(r.Nat, 0, std::min(max_rows, NATS - offset));  // more atoms than the grid rows or Atom_Records hold would be read past them
    gui::WDialogPutInteger(spinner, nat);
    if (nat == 0) {
        grids_state(gui::FieldDisabled);
    } else {
        rows(nat);
        for (int i = 1; i <= nat; ++i) {
            const Atom_Record& a = atom(i);
            gui::WGridPutCellString(atoms, i, 1, a.Atom);
            gui::WGridPutCellString(atoms, i, 2, a.Typ);
            for (int k = 0; k < 10; ++k) {
                const auto s = static_cast<std::size_t>(k);
                // The ten parameters run on from one grid to the other: k = 0 to 4 go to atoms
                // columns 3 to 11, k = 5 to 9 to moments columns 1 to 9, in steps of two because
                // column + 1 holds the refine box.
                Put_Grid_Code_Cell(k < 5 ? atoms : moments, k < 5 ? 2 * k + 3 : 2 * k - 9, i, a.Atom_Parameter_Table[s],
                                   Code_State_Text(a.Atom_Code_Table[s]), format);
            }
        }
    }
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        // Read afresh at each event, so the button branches act on the rows the spinner shows now,
        // not on the nat the page opened with.
        int n = 0;
        gui::WDialogGetInteger(spinner, n);
        n = std::clamp(n, 0, max_rows);
        if (e.kind == gui::FieldChanged) {
            if (e.first == e.second) Update_Grid_Code_Cell(2, format);
            if (e.second == spinner) {
                grids_state(n == 0 ? gui::FieldDisabled : gui::FieldEnabled);
                if (n > 0) rows(n);
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1269) {
            for (int i = 1; i <= n; ++i)
                for (int c : {3, 5, 7}) Bulk_Grid_Code_Cell(atoms, c, i, "refin", format);
        } else if (e.first == 1509) {
            for (int i = 1; i <= n; ++i) Bulk_Grid_Code_Cell(atoms, 9, i, "refin", format);
        } else if (e.first == 1343) {
            for (int i = 1; i <= n; ++i) {
                // The two lists together cover all ten value columns; the other two bulk buttons
                // leave the moments grid alone.
                for (int c : {3, 5, 7, 9, 11}) Bulk_Grid_Code_Cell(atoms, c, i, "fixed", format);
                for (int c : {1, 3, 5, 7, 9}) Bulk_Grid_Code_Cell(moments, c, i, "fixed", format);
            }
        } else if (e.first == 9) {
            Show_Help("dialog_refphaatm4.htm");
        } else if (e.first == 2) {
            break;
        } else if (e.first == 1) {
            // Comes before Nat and the records are changed, so a refusal leaves this phase's count
            // as it was and the page open with its cells intact.
            if (!Make_Atom_Room(ph, n)) {
                Show_Error_Box("No room for more atoms: the control file holds 830 atoms at most");
                continue;
            }
            r.Nat = n;
            // Cleared once before the loop and tested once after it, so a bad cell in any row
            // gives a single message.
            Clear_Read_Error();
            for (int i = 1; i <= n; ++i) {
                Atom_Record& a = atom(i);
                Get_Atom_Label_And_Type(atoms, i, a);
                for (int k = 0; k < 10; ++k) {
                    const auto s = static_cast<std::size_t>(k);
                    // Must stay the same mapping as the one that filled the grids, or values would
                    // return to the wrong parameters: k = 5 reads moments column 1 and its box in
                    // column 2.
                    const int grid = k < 5 ? atoms : moments, column = k < 5 ? 2 * k + 3 : 2 * k - 9;
                    Get_Cell_Real(grid, column, i, a.Atom_Parameter_Table[s], format);
                    Get_Grid_Code_Checkbox(grid, column + 1, i, a.Atom_Code_Table[s]);
                }
            }
            if (Read_Error) {
                Show_Error_Box("Some Cells are undefined");
                continue;
            }
            break;
        }
    }
    Unload_Page(dialog);
}

}  // namespace pardit
