// The reflection shifts of a phase in a pattern: whether hkl-dependent shifts are used,
// the three general coefficients, and one model of three: a shift axis, rules that pick
// reflections by their indices, or quadratic and quartic coefficients by Laue class. The
// tab page shown at OK chooses the model.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "gui/core/kit_model.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/phase_records.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

constexpr int dialog = 199, in_use = 1386, coefficients = 1259, tabs = 1204;
constexpr int axis_page = 130, rules_page = 207, laue_page = 261;
constexpr int axis_grid = 1260, rules_grid = 1277, laue_list = 1284, laue_grid = 1412;
constexpr const char* format = "(f12.5)";
constexpr const char* axis_format = "(f8.4)";
constexpr int first_rule_slot = 64;       // the shift of rule r is slot 63 + r
constexpr int first_quadratic_slot = 64;  // quadratic coefficient m: slot 63 + m
constexpr int first_quartic_slot = 70;    // quartic coefficient m: slot 69 + m

struct Laue_Class {
    int code;
    int columns;
    std::vector<const char*> quadratic, quartic;
};

// Options 1..15 of the Laue-class list.
const std::array<Laue_Class, 15>& laue_classes() {
    static const std::vector<const char*> q6{"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"};
    static const std::vector<const char*> tetragonal{"D2_200", "D2_002"};
    static const std::array<Laue_Class, 15> table{{
        {101, 42, q6, {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_211", "D4_121", "D4_112", "D4_310", "D4_301", "D4_130", "D4_103", "D4_013", "D4_031"}},
        {102, 26, {"D2_200", "D2_020", "D2_002", "D2_101"}, {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_121", "D4_301", "D4_103"}},
        {-102, 26, {"D2_200", "D2_020", "D2_002", "D2_110"}, {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_112", "D4_310", "D4_130"}},
        {103, 18, {"D2_200", "D2_020", "D2_002"}, {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"}},
        {104, 12, tetragonal, {"D4_400", "D4_004", "D4_220", "D4_202"}},
        {105, 12, tetragonal, {"D4_400", "D4_004", "D4_220", "D4_202"}},
        {106, 12, tetragonal, {"D4_400", "D4_004", "D4_112", "D4_211"}},
        {107, 12, tetragonal, {"D4_400", "D4_004", "D4_112", "D4_211"}},
        {108, 10, tetragonal, {"D4_400", "D4_004", "D4_112"}},
        {109, 10, tetragonal, {"D4_400", "D4_004", "D4_112"}},
        {110, 10, tetragonal, {"D4_400", "D4_004", "D4_112"}},
        {111, 10, tetragonal, {"D4_400", "D4_004", "D4_112"}},
        {112, 10, tetragonal, {"D4_400", "D4_004", "D4_112"}},
        {113, 8, {"D2_200"}, {"D4_400", "D4_220"}},
        {114, 8, {"D2_200"}, {"D4_400", "D4_220"}},
    }};
    return table;
}

// The option of a class code (0 when none).
int laue_option(int code) {
    for (std::size_t k = 0; k < laue_classes().size(); ++k)
        if (laue_classes()[k].code == code) return static_cast<int>(k) + 1;
    return 0;
}

// The slots of a class's coefficients, in the order of its grid columns.
std::vector<int> laue_slots(const Laue_Class& c) {
    std::vector<int> slots;
    for (std::size_t m = 0; m < c.quadratic.size(); ++m) slots.push_back(first_quadratic_slot + static_cast<int>(m));
    for (std::size_t m = 0; m < c.quartic.size(); ++m) slots.push_back(first_quartic_slot + static_cast<int>(m));
    return slots;
}

bool field_enabled(int dialog_id, int field) {
    auto d = gui::model().dialogs.find(dialog_id);
    const gui::Field_State* f = d == gui::model().dialogs.end() ? nullptr : d->second.field(field);
    return f && f->state != gui::FieldDisabled;
}

// The switch off or on: the general coefficients, the tab control with its three pages,
// and the fields of the page shown; the other pages keep theirs.
void set_tab_controls(int state) {
    gui::WDialogSelect(dialog);
    gui::WDialogFieldState(coefficients, state);
    for (int p : {axis_page, rules_page, laue_page}) gui::WDialogTabState(tabs, p, state);
    gui::WDialogFieldState(tabs, state);
    int page = 0;
    gui::WDialogGetTab(tabs, page);
    gui::WDialogSelect(page == axis_page || page == rules_page || page == laue_page ? page : dialog);
    if (page == axis_page) gui::WDialogFieldState(axis_grid, state);
    if (page == rules_page) gui::WDialogFieldState(rules_grid, state);
    if (page == laue_page) {
        gui::WDialogFieldState(laue_list, state);
        gui::WDialogFieldState(laue_grid, state);
    }
    gui::WDialogSelect(dialog);
}

}  // namespace

void Label_Shift_Coefficient_Columns(int code) {
    const int option = laue_option(code);
    if (!option) return;
    const Laue_Class& c = laue_classes()[static_cast<std::size_t>(option - 1)];
    // The kinds of every pair a class may need: a value and its refine box.
    if (gui::WInfoGrid(laue_grid, gui::GridColumns) != c.columns) gui::WGridColumns(laue_grid, c.columns);
    for (int pair = 1; 2 * pair <= c.columns; ++pair) {
        gui::WGridColumnKind(laue_grid, 2 * pair - 1, gui::Cell_Kind::Real, format);
        gui::WGridColumnKind(laue_grid, 2 * pair, gui::Cell_Kind::CheckBox);
        gui::WGridLabelColumn(laue_grid, 2 * pair, " ");
        gui::WGridStateColumn(laue_grid, 2 * pair - 1, gui::FieldEnabled);
        gui::WGridStateColumn(laue_grid, 2 * pair, gui::FieldEnabled);
    }
    int column = 1;
    for (const char* h : c.quadratic) gui::WGridLabelColumn(laue_grid, column, h), column += 2;
    for (const char* h : c.quartic) gui::WGridLabelColumn(laue_grid, column, h), column += 2;
    if (code == 113 || code == 114) {
        gui::WGridLabelColumn(laue_grid, 7, " ");
        gui::WGridStateColumn(laue_grid, 7, gui::FieldDisabled);
        gui::WGridStateColumn(laue_grid, 8, gui::FieldDisabled);
    }
}

namespace {

// The phase and its slots in the pattern while the page is open.
struct Shifts_Page {
    Phase_Record& r;
    Phase_Pattern_Slots& s;
    float& value(int slot) { return s.Value[static_cast<std::size_t>(slot - 1)]; }
    float& code(int slot) { return s.Code[static_cast<std::size_t>(slot - 1)]; }
    void load(int grid, int column, int row, int slot, const char* f) {
        Put_Grid_Code_Cell(grid, column, row, value(slot), Code_State_Text(code(slot)), f);
    }
    void store(int grid, int column, int row, int slot, const char* f) {
        Get_Cell_Real(grid, column, row, value(slot), f);
        Get_Grid_Code_Checkbox(grid, column + 1, row, code(slot));
    }
};

// ---- Opening ----

void label_rows() {
    gui::WGridLabelRow(coefficients, 1, "Coefficents");
    gui::WDialogSelect(axis_page);
    gui::WGridLabelRow(axis_grid, 1, "Parameters");
    gui::WDialogSelect(rules_page);
    for (int k = 1; k <= Max_Shift_Conditions; ++k) gui::WGridLabelRow(rules_grid, k, "#" + std::to_string(k));
    gui::WDialogSelect(laue_page);
    gui::WGridLabelRow(laue_grid, 1, "Coefficients");
    gui::WDialogSelect(dialog);
}

// Shifts not in use: the general coefficients, the tab control and its pages, and the
// axis grid of the first page.
void disable_shifts() {
    gui::WDialogFieldState(coefficients, gui::FieldDisabled);
    for (int p : {axis_page, rules_page, laue_page}) gui::WDialogTabState(tabs, p, gui::FieldDisabled);
    gui::WDialogFieldState(tabs, gui::FieldDisabled);
    gui::WDialogSelect(axis_page);
    gui::WDialogFieldState(axis_grid, gui::FieldDisabled);
    gui::WDialogSelect(dialog);
}

// The general coefficients, and the tab of the phase's model shown with its values.
void show_model(Shifts_Page& p) {
    const Phase_Record& r = p.r;
    gui::WDialogPutCheckBox(in_use, true);
    for (int k = 0; k < 3; ++k) p.load(coefficients, 2 * k + 1, 1, 38 + k, "(f10.5)");
    const int mods = r.ModS;
    if (mods == 1 || mods == -1) {
        gui::WDialogSetTab(tabs, axis_page);
        gui::WDialogSelect(axis_page);
        for (int k = 0; k < 3; ++k) gui::WGridPutCellReal(axis_grid, 1, k + 1, r.Shift_Axis[k], axis_format);
    } else if (mods <= -2 && mods >= -Max_Shift_Conditions) {
        gui::WDialogSetTab(tabs, rules_page);
        gui::WDialogSelect(rules_page);
        for (int k = 1; k <= -mods; ++k) {
            const Shift_Condition& rule = r.Shift_Conditions[static_cast<std::size_t>(k - 1)];
            for (int j = 0; j < 5; ++j) gui::WGridPutCellInteger(rules_grid, k, j + 1, rule[static_cast<std::size_t>(j)]);
            p.load(rules_grid, 6, k, first_rule_slot + k - 1, format);
        }
    } else if (const int option = laue_option(mods)) {
        gui::WDialogSetTab(tabs, laue_page);
        gui::WDialogSelect(laue_page);
        gui::WDialogPutOption(laue_list, option);
        Label_Shift_Coefficient_Columns(mods);
        const std::vector<int> slots = laue_slots(laue_classes()[static_cast<std::size_t>(option - 1)]);
        for (std::size_t k = 0; k < slots.size(); ++k) p.load(laue_grid, 2 * static_cast<int>(k) + 1, 1, slots[k], format);
    } else {
        gui::WDialogFieldState(tabs, gui::FieldDisabled);
        gui::WDialogSetTab(tabs, axis_page);
        gui::WDialogSelect(axis_page);
        gui::WDialogFieldState(axis_grid, gui::FieldDisabled);
    }
    gui::WDialogSelect(dialog);
}

// ---- While open ----

int shown_page() {
    gui::WDialogSelect(dialog);
    int page = 0;
    gui::WDialogGetTab(tabs, page);
    return page;
}
bool ticked() {
    gui::WDialogSelect(dialog);
    bool on = false;
    gui::WDialogGetCheckBox(in_use, on);
    return on;
}

// Changes within one field only; moving from one field to another changes nothing.
void field_changed(const Dialog_Event_Record& e) {
    if (e.first != e.second) return;
    if (e.dialog == dialog && e.first == in_use) {
        set_tab_controls(ticked() ? gui::FieldEnabled : gui::FieldDisabled);
    } else if (e.dialog == dialog && e.first == coefficients) {
        gui::WDialogSelect(dialog);
        Update_Grid_Code_Cell(2, format);
    } else if (e.dialog == rules_page) {
        gui::WDialogSelect(rules_page);
        Update_Grid_Code_Cell(7, format);
    } else if (e.dialog == laue_page && e.first == laue_list) {
        gui::WDialogSelect(laue_page);
        int option = 0;
        gui::WDialogGetOption(laue_list, option);
        if (option >= 1 && option <= 15) Label_Shift_Coefficient_Columns(laue_classes()[static_cast<std::size_t>(option - 1)].code);
    } else if (e.dialog == laue_page) {
        gui::WDialogSelect(laue_page);
        Update_Grid_Code_Cell(2, format);
    }
}

// Refine All (1342) and Fix All (1343): the general coefficients and those of the tab shown.
void bulk_codes(int button) {
    const char* state = button == 1342 ? "refin" : "fixed";
    const int page = shown_page();
    gui::WDialogSelect(dialog);
    if (field_enabled(dialog, coefficients))
        for (int c : {1, 3, 5}) Bulk_Grid_Code_Cell(coefficients, c, 1, state, format);
    if (!ticked()) return;
    if (page == rules_page) {
        gui::WDialogSelect(rules_page);
        for (int k = 1; k <= Max_Shift_Conditions; ++k) Bulk_Grid_Code_Cell(rules_grid, 6, k, state, format);
    } else if (page == laue_page) {
        gui::WDialogSelect(laue_page);
        const int n = gui::WInfoGrid(laue_grid, gui::GridColumns);
        for (int c = 1; c <= n; c += 2) Bulk_Grid_Code_Cell(laue_grid, c, 1, state, format);
    }
}

// ---- OK: the switch, the general coefficients and the model of the tab shown; each
// returns false, after its message, when the page stays open ----

bool store_axis(Shifts_Page& p) {
    p.r.ModS = -1;
    Clear_Read_Error();
    gui::WDialogSelect(axis_page);
    for (int k = 0; k < 3; ++k) {
        float v = p.r.Shift_Axis[k];
        Get_Cell_Real(axis_grid, k + 1, 1, v, axis_format);
        p.r.Shift_Axis[k] = v;
    }
    if (!Read_Error) return true;
    Show_Error_Box("Some cells are undefined in axis vector");
    return false;
}

// The rules up to the first row that is not one; at least two are needed.
bool store_rules(Shifts_Page& p) {
    gui::WDialogSelect(rules_page);
    int count = 0;
    for (int k = 1; k <= Max_Shift_Conditions; ++k) {
        Clear_Read_Error();
        ++count;
        Shift_Condition& rule = p.r.Shift_Conditions[static_cast<std::size_t>(k - 1)];
        for (int j = 0; j < 5; ++j) {
            // An empty cell ends the list as a cell that is no number does.
            if (Get_Cell_Text(rules_grid, j + 1, k).find_first_not_of(' ') == std::string::npos) Read_Error = true;
            else Get_Cell_Integer(rules_grid, j + 1, k, rule[static_cast<std::size_t>(j)]);
        }
        // The refine box of a row that is no rule is not taken: the file writes only the
        // rules of the count, yet a box ticked there would still be numbered and counted
        // among the refined parameters, a parameter that no line of the file carries.
        Get_Cell_Real(rules_grid, 6, k, p.value(first_rule_slot + k - 1), format);
        if (Read_Error) {
            --count;
            break;
        }
        Get_Grid_Code_Checkbox(rules_grid, 7, k, p.code(first_rule_slot + k - 1));
    }
    if (count >= 2) {
        p.r.ModS = -count;
        return true;
    }
    Show_Error_Box("Insufficient number of relations");
    return false;
}

void store_laue(Shifts_Page& p) {
    gui::WDialogSelect(laue_page);
    int option = 0;
    gui::WDialogGetOption(laue_list, option);
    if (option < 1 || option > 15) return;  // an option outside the 15 Laue classes would read past the class table
    const Laue_Class& c = laue_classes()[static_cast<std::size_t>(option - 1)];
    p.r.ModS = c.code;
    Clear_Read_Error();
    const std::vector<int> slots = laue_slots(c);
    for (std::size_t k = 0; k < slots.size(); ++k) p.store(laue_grid, 2 * static_cast<int>(k) + 1, 1, slots[k], format);
    if (Read_Error) Show_Error_Box("Some Cells are undefined");
}

bool store_shifts(Shifts_Page& p) {
    const int page = shown_page();
    Phase_Record& r = p.r;
    r.Sol = ticked() ? 1 : 0;
    // The switch is written on the phase's line of further flags: without it the file
    // would lose the shifts.
    if (r.Sol != 0) r.More = 1;
    if (r.Sol == 0) return true;
    gui::WDialogSelect(dialog);
    Clear_Read_Error();
    for (int k = 0; k < 3; ++k) p.store(coefficients, 2 * k + 1, 1, 38 + k, "(f10.5)");
    if (Read_Error) {
        Show_Error_Box("Some cells are undefined");
        return false;
    }
    if (page == axis_page) return store_axis(p);
    if (page == rules_page) return store_rules(p);
    if (page == laue_page) store_laue(p);
    return true;
}

}  // namespace

void Dialog_HKL_Shifts(int ph, int p) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    Load_Page_Resources();
    Shifts_Page g{Phase_Records[static_cast<std::size_t>(ph - 1)], Phase_Pattern_Parameters[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(p - 1)]};
    gui::WDialogLoad(dialog);
    std::string title;
    (void)rt::format_to(title, "(a,a,1x,i2,3x,a,1x,i1,a)", "HKL Shifts: ", "Phase", ph, "Pattern", p, " ");
    gui::WDialogTitle(title);
    label_rows();
    if (g.r.Sol == 0) disable_shifts();
    else show_model(g);
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        if (e.kind == gui::FieldChanged) {
            field_changed(e);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1342 || e.first == 1343) {
            bulk_codes(e.first);
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refphapatshifts.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        if (store_shifts(g)) break;
    }
    Return_To_Refinement_Page(dialog);
}

}  // namespace pardit
