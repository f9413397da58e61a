// The page of a phase whose data in a pattern are integrated intensities: its cell for
// the pattern, six scale factors (or the scale and the domain fractions) and seven
// extinction parameters with their codes.
#include <array>
#include <string>

#include "gui/kit.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/phase_records.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

// Shows one phase's cell, scale factors and extinction parameters for one pattern in three
// single-row grids, then runs the dialog's event loop until the page closes. The grids are filled
// from two tables indexed by phase and pattern: the cell from the phase record, values and codes
// from the parameter slots. Events redraw an edited field or set the code boxes in bulk without
// touching those tables. Button 1 reads the grids back in the order cell, scales, extinction, and
// stays on the page when a stage fails; button 2 leaves without reading.
void Dialog_Integrated_Intensities(int phase, int pattern) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    constexpr int dialog = 194, cell = 1267, scales = 1359, extinction = 1369;
    // g12.5 rather than g10.5: a negative value below 1 in magnitude overflows ten places.
    constexpr const char* format = "(g12.5)";
    // Scale factors are slots 1 to 5 and 12, the extinction parameters slots 13 to 19.
    constexpr std::array<int, 6> scale_slots{1, 2, 3, 4, 5, 12};
    Load_Page_Resources();
    Phase_Pattern_Record& pp = Phase_Records[static_cast<std::size_t>(phase - 1)].Pattern[static_cast<std::size_t>(pattern - 1)];
    Phase_Pattern_Slots& s = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    // Slot numbers count from 1 and the arrays from 0, so slot 12 is element 11.
    auto at = [](int slot) { return static_cast<std::size_t>(slot - 1); };
    // The first three cell values get five decimals and the last three two; filling and reading
    // share this choice.
    auto cell_format = [](int k) { return k < 3 ? "(f10.5)" : "(f10.2)"; };
    gui::WDialogLoad(dialog);
    std::string title;
    (void)rt::format_to(title, "(a,a,i2,a,a,a,i1,a)", "Integrate Intensities: ", "Phase ", phase, "  ", "  ", "Pattern ", pattern, " ");
    gui::WDialogTitle(title);
    for (int grid : {cell, scales, extinction}) gui::WGridLabelRow(grid, 1, "Coefficients");
    for (int k = 0; k < 6; ++k) gui::WGridPutCellReal(cell, 1, k + 1, pp.Phase_Pattern_Cell[static_cast<std::size_t>(k)], cell_format(k));
    // Value k sits in column 2k+1 with its code box beside it in 2k+2. Slot 12, at k = 5,
    // therefore lands in columns 11 and 12, not 23 and 24.
    for (int k = 0; k < 6; ++k) {
        const std::size_t i = at(scale_slots[static_cast<std::size_t>(k)]);
        Put_Grid_Code_Cell(scales, 2 * k + 1, 1, s.Value[i], Code_State_Text(s.Code[i]), format);
    }
    for (int k = 0; k < 7; ++k) Put_Grid_Code_Cell(extinction, 2 * k + 1, 1, s.Value[at(13 + k)], Code_State_Text(s.Code[at(13 + k)]), format);
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            // The cell grid is left out because it has no code boxes.
            if (e.first == e.second && e.first != cell) Update_Grid_Code_Cell(2, format);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1342 || e.first == 1343) {
            const char* state = e.first == 1342 ? "refin" : "fixed";
            // The step of 2 visits the value columns: 1 to 11 for six scales, 1 to 13 for seven
            // extinction parameters.
            for (int c = 1; c <= 11; c += 2) Bulk_Grid_Code_Cell(scales, c, 1, state, format);
            for (int c = 1; c <= 13; c += 2) Bulk_Grid_Code_Cell(extinction, c, 1, state, format);
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refphapatintensities.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        Clear_Read_Error();
        for (int k = 0; k < 6; ++k) Get_Cell_Real(cell, k + 1, 1, pp.Phase_Pattern_Cell[static_cast<std::size_t>(k)], cell_format(k));
        // A failed cell stage goes back to waiting for events before any scale is read.
        if (!Fields_Read()) continue;
        for (int k = 0; k < 6; ++k) {
            const std::size_t i = at(scale_slots[static_cast<std::size_t>(k)]);
            Get_Cell_Real(scales, 2 * k + 1, 1, s.Value[i], format);
            Get_Grid_Code_Checkbox(scales, 2 * k + 2, 1, s.Code[i]);
        }
        if (!Fields_Read()) continue;
        for (int k = 0; k < 7; ++k) {
            Get_Cell_Real(extinction, 2 * k + 1, 1, s.Value[at(13 + k)], format);
            Get_Grid_Code_Checkbox(extinction, 2 * k + 2, 1, s.Code[at(13 + k)]);
        }
        if (Fields_Read()) break;
    }
    Return_To_Refinement_Page(dialog);
}

}  // namespace pardit
