// The instrumental parameters of a pattern: zero, displacement, transparency and
// wavelength of a constant-wavelength pattern; zero and the calibration constants with
// the bank angle of a time-of-flight or energy pattern, and the thermal constants and
// crossover of the two-part time-of-flight function.
#include <array>
#include <cmath>
#include <string>

#include "gui/dialogs/kit_resources.h"
#include "gui/kit.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/pattern_records.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

constexpr int dialog = 131, main_grid = 1415, thermal_grid = 1416, group = 1345;
constexpr const char* thermal_format = "(f14.6)";

// A height in dialog units, in the kit's pixels.
int dialog_units_high(int units) { return static_cast<int>(std::lround(units * gui::dlu_y_pixels)); }

}  // namespace

void Dialog_Instrumental_Parameters(int pattern) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    Load_Page_Resources();
    Pattern_Record& q = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    float* value = q.Global_Parameters.data();  // global parameter n at [n - 1]
    float* code = q.Global_Codes.data();
    const int uni = q.Uni;
    const bool thermal = uni == 1 && q.Npr == 10;
    const char* format = uni == 0 ? "(f11.6)" : "(f10.4)";
    gui::WDialogLoad(dialog);
    std::string title;
    (void)rt::format_to(title, "(a,a,i1,a)", "Instrumental Parameters Refinement: ", "Pattern ", pattern, " ");
    gui::WDialogTitle(title);
    gui::WGridLabelRow(main_grid, 1, "Coefficients");
    gui::WGridLabelRow(thermal_grid, 1, "Coefficients");
    // The thermal group (the lower half of the page's 140 dialog units) belongs to the
    // two-part time-of-flight function only: the page is 70 units high otherwise.
    gui::WDialogResize(-1, dialog_units_high(70));
    if (thermal) gui::WDialogResize(-1, dialog_units_high(140));
    // The degree sign of "2Theta(\u00ba)" is written in UTF-8, the text encoding of this
    // platform's kit: the single byte 186 of the Windows Latin-1 code page is no UTF-8 text.
    auto heads = [](std::array<const char*, 4> h) {
        for (int k = 0; k < 4; ++k) gui::WGridLabelColumn(main_grid, 2 * k + 1, h[static_cast<std::size_t>(k)]);
    };
    switch (uni) {
        case 0: gui::WDialogPutString(group, "2_Theta"); break;
        case 1:
            if (thermal) {
                gui::WDialogPutString(group, "T.O.F. (TOF vs D_Spacing -> Quorvanel)");
                heads({"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", "2Theta(\u00ba)"});
            } else {
                gui::WDialogPutString(group, "T.O.F. (TOF vs D_Spacing -> quadratic)");
                heads({"Zero", "Dtt1", "Dtt2", "2Theta(\u00ba)"});
            }
            break;
        case 2:
            gui::WDialogPutString(group, "Energy");
            heads({"Zero", "Energy Pos.1", "Energy Pos.2", "2Theta(\u00ba)"});
            break;
        default: break;
    }
    const bool known = uni >= 0 && uni <= 2;
    if (known) {
        for (int k = 0; k < 3; ++k) Put_Grid_Code_Cell(main_grid, 2 * k + 1, 1, value[k], Code_State_Text(code[k]), format);
        if (uni == 0) {
            Put_Grid_Code_Cell(main_grid, 7, 1, value[Global_Lambda - 1], Code_State_Text(code[Global_Lambda - 1]), format);
        } else {
            // The bank angle is shown and edited, never refined here.
            Put_Grid_Code_Cell(main_grid, 7, 1, q.Bank_Angle, Code_State_Text(0.0f), format);
            gui::WGridStateCell(main_grid, 1, 8, gui::FieldDisabled);
        }
        if (thermal)
            for (int k = 0; k < 5; ++k)
                Put_Grid_Code_Cell(thermal_grid, 2 * k + 1, 1, value[3 + k], Code_State_Text(code[3 + k]), thermal_format);
    }
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            // Only a change within one field: the focus moving from one grid to the
            // other redraws nothing.
            if (e.first != e.second) continue;
            if (e.first == thermal_grid) Update_Grid_Code_Cell(2, thermal_format);
            else Update_Grid_Code_Cell(2, format);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1342 || e.first == 1343) {
            const char* state = e.first == 1342 ? "refin" : "fixed";
            for (int c = 1; c <= 7; c += 2) Bulk_Grid_Code_Cell(main_grid, c, 1, state, format);
            if (q.Npr == 10 && thermal)
                for (int c = 1; c <= 9; c += 2) Bulk_Grid_Code_Cell(thermal_grid, c, 1, state, thermal_format);
            continue;
        }
        if (e.first == 9) {
            Show_Help(uni == 0 ? "dialog_refpatinstrum.htm" : "dialog_refpatinstrum2.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        if (!known) break;
        Clear_Read_Error();
        for (int k = 0; k < 3; ++k) {
            Get_Cell_Real(main_grid, 2 * k + 1, 1, value[k], format);
            Get_Grid_Code_Checkbox(main_grid, 2 * k + 2, 1, code[k]);
        }
        if (uni == 0) {
            Get_Cell_Real(main_grid, 7, 1, value[Global_Lambda - 1], format);
            Get_Grid_Code_Checkbox(main_grid, 8, 1, code[Global_Lambda - 1]);
        } else {
            Get_Cell_Real(main_grid, 7, 1, q.Bank_Angle, format);
        }
        if (thermal)
            for (int k = 0; k < 5; ++k) {
                Get_Cell_Real(thermal_grid, 2 * k + 1, 1, value[3 + k], thermal_format);
                Get_Grid_Code_Checkbox(thermal_grid, 2 * k + 2, 1, code[3 + k]);
            }
        if (Fields_Read()) break;
    }
    Unload_Page(dialog);
}

}  // namespace pardit
