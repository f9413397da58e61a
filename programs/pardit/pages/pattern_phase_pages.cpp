// Two small pages of the refinement page: the micro-absorption correction of an X-ray
// pattern (switched on or off, P0, Cp and Tau with their codes), and the further named
// parameters of a phase in a pattern.
#include <algorithm>
#include <string>

#include "gui/kit.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

// Runs two pages on the same pattern: a record fills the grid, a loop takes one event at a time,
// and button 1 writes the grid back. Button 2 leaves the loop without storing, 9 shows help, and
// 1342 and 1343 set the refine boxes to "refin" or "fixed" in bulk. A read that fails on OK keeps
// the page open. Pattern and phase numbers count from 1 and are lowered by one to index the record
// tables.
void Dialog_Micro_Absorption(int pattern) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    constexpr int dialog = 132, grid = 1103, active = 1344;
    constexpr const char* format = "(f10.5)";
    Load_Page_Resources();
    Pattern_Record& q = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    // Global parameters 10, 11 and 12; the correction is bit 1 of MORE.
    float* value = q.Global_Parameters.data() + 9;
    float* code = q.Global_Codes.data() + 9;
    gui::WDialogLoad(dialog);
    std::string title;
    (void)rt::format_to(title, "(a,a,i1,a)", "Micro-absorption parameters: ", "Pattern ", pattern, " ");
    gui::WDialogTitle(title);
    // MORE carries two switches: values 1 and 3 include this correction, 0 and 2 do not.
    const bool on = q.MORE == 1 || q.MORE == 3;
    bool enabled = on;
    if (!on) {
        gui::WDialogFieldState(grid, gui::FieldDisabled);
    } else {
        gui::WDialogPutCheckBox(active, true);
        // Each value has its refine box in the next column, so k = 2 fills columns 5 and 6.
        for (int k = 0; k < 3; ++k) Put_Grid_Code_Cell(grid, 2 * k + 1, 1, value[k], Code_State_Text(code[k]), format);
    }
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            if (e.first == grid) {
                Update_Grid_Code_Cell(2, "(g12.5)");
            } else if (e.first == active) {
                // Kept up to date here because the bulk buttons below skip the grid while it is
                // disabled.
                gui::WDialogGetCheckBox(active, enabled);
                gui::WDialogFieldState(grid, enabled ? gui::FieldEnabled : gui::FieldDisabled);
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1342 || e.first == 1343) {
            if (enabled)
                for (int c = 1; c <= 5; c += 2) Bulk_Grid_Code_Cell(grid, c, 1, e.first == 1342 ? "refin" : "fixed", format);
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refpatmicroabs.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        bool ticked = false;
        gui::WDialogGetCheckBox(active, ticked);
        if (!ticked) {
            // Takes out this switch and keeps the other: 3 becomes 2 and 1 becomes 0. The values
            // and codes stay in the record as they were.
            if (q.MORE == 1 || q.MORE == 3) q.MORE -= 1;
            break;
        }
        // Must come before the reads, or a failure left from an earlier OK would count against
        // this one.
        Clear_Read_Error();
        for (int k = 0; k < 3; ++k) {
            Get_Cell_Real(grid, 2 * k + 1, 1, value[k], format);
            Get_Grid_Code_Checkbox(grid, 2 * k + 2, 1, code[k]);
        }
        if (!Fields_Read()) continue;
        // Reached only after the values have been read: 0 becomes 1 and 2 becomes 3, while 1 and 3
        // already hold the switch.
        if (q.MORE == 0 || q.MORE == 2) q.MORE += 1;
        break;
    }
    Return_To_Refinement_Page(dialog);
}

// The count and the names belong to the phase, the values and codes to the phase in this pattern.
// A changed name or count therefore also applies to the phase's other patterns.
void Dialog_Further_Parameters(int phase, int pattern) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    constexpr int dialog = 172, grid = 1350, spinner = 1274;
    constexpr const char* format = "(f10.4)";
    constexpr int max_rows = 100;
    Load_Page_Resources();
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    Phase_Pattern_Slots& s = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    // Further parameter j is phase-and-pattern slot 97 + j; its name is the slot's label.
    auto slot = [](int j) { return static_cast<std::size_t>(Last_Fixed_Slot + j - 1); };
    gui::WDialogLoad(dialog);
    gui::WDialogColour(spinner, -1, 0xFFFF00);
    gui::WDialogRangeInteger(spinner, 0, max_rows);
    std::string title;
    // The phase number in i2 within a field of four, then a blank: 40 characters.
    (void)rt::format_to(title, "(a,a,i2,a,a,i1,a)", "Futher Parameters: ", "Phase ", phase, "   ", "Pattern ", pattern, " ");
    gui::WDialogTitle(title);
    auto label_rows = [&](int n) {
        gui::WGridRows(grid, n);
        for (int j = 1; j <= n; ++j) {
            std::string number;
            (void)rt::format_to(number, "(i3)", j);
            // Drops the blanks of i3, so row 7 reads "Parameter #7". The label is then padded to
            // 14 characters, the length of "Parameter #100".
            number.erase(0, number.find_first_not_of(' '));
            std::string label = "Parameter #" + number;
            label.resize(14, ' ');
            gui::WGridLabelRow(grid, j, label);
        }
    };
    // A stored count outside 0..100 is shown as the nearer limit, and it is the clamped count that
    // OK stores.
    const int furth = std::clamp(r.Furth, 0, max_rows);
    if (furth == 0) {
        gui::WDialogFieldState(grid, gui::FieldDisabled);
    } else {
        gui::WDialogPutInteger(spinner, furth);
        label_rows(furth);
        for (int j = 1; j <= furth; ++j) {
            // Parameter 1 is slot 98, held at index 97.
            const std::size_t k = slot(j);
            gui::WGridPutCellString(grid, j, 1, k < r.Parameter_Labels.size() ? r.Parameter_Labels[k] : std::string());  // a slot past the labels would read past Parameter_Labels
            Put_Grid_Code_Cell(grid, 2, j, s.Value[k], Code_State_Text(s.Code[k]), format);
        }
    }
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            if (e.first == grid) {
                Update_Grid_Code_Cell(3, format);
            } else if (e.first == spinner) {
                int n = 0;
                gui::WDialogGetInteger(spinner, n);
                n = std::clamp(n, 0, max_rows);
                gui::WDialogFieldState(grid, n == 0 ? gui::FieldDisabled : gui::FieldEnabled);
                // At 0 the grid is only locked; its rows stay, so raising the count again brings
                // them back into use.
                if (n > 0) label_rows(n);
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1342 || e.first == 1343) {
            int n = 0;
            gui::WDialogGetInteger(spinner, n);
            // Stops at the shorter of the typed count and the rows the grid really has.
            for (int j = 1; j <= std::min(n, gui::WInfoGrid(grid, gui::GridRows)); ++j)
                Bulk_Grid_Code_Cell(grid, 2, j, e.first == 1342 ? "refin" : "fixed", format);
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refphapatfurther.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        int n = 0;
        gui::WDialogGetInteger(spinner, n);
        // Stored before the cells are read, because it sizes the labels and bounds the loop below.
        r.Furth = std::clamp(n, 0, max_rows);
        if (r.Furth > 0) {
            // The names of the new slots are labels of the phase.
            if (r.Parameter_Labels.size() < slot(r.Furth) + 1) r.Parameter_Labels.resize(slot(r.Furth) + 1);
            // Only ever grows: five parameters raise it to at least 102, and going back to two
            // leaves it there.
            r.Last_Labelled_Slot = std::max(r.Last_Labelled_Slot, Last_Fixed_Slot + r.Furth);
        }
        Clear_Read_Error();
        for (int j = 1; j <= r.Furth; ++j) {
            const std::size_t k = slot(j);
            std::string name = Get_Cell_Text(grid, 1, j);
            name.resize(std::min<std::size_t>(name.size(), 14));
            // Only the first 14 characters are compared, so a longer stored label is not cut short
            // when the user left its name alone.
            if (name != r.Parameter_Labels[k].substr(0, 14)) r.Parameter_Labels[k] = name;
            Get_Cell_Real(grid, 2, j, s.Value[k], format);
            Get_Grid_Code_Checkbox(grid, 3, j, s.Code[k]);
        }
        if (Fields_Read()) break;
    }
    Unload_Page(dialog);
}

}  // namespace pardit
