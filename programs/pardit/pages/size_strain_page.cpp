// The size-strain page of a phase in a pattern: the size-strain formulation of the phase
// and, on two tabs, its strain model (axial vector, additional or general strain
// parameters, quartic form by Laue class) and its size model (platelet vector, rules on
// reflections, spherical harmonics by Laue class, generalized size parameters), each
// parameter beside its refine box.
//
// The formulation box stores the Str of its item on OK: a Str it has no item for shows
// item 1 and becomes 0, except the spherical-harmonic strain formulation (Str 4), which
// stays while the box is untouched. The model boxes store the code of their item (a strain
// model 12 beside the additional parameters becomes 9, a model shown as "None" 0), but for
// two codes that the boxes cannot show and that stay while the boxes are untouched: the
// Laue class of the spherical-harmonic strain terms, and a quartic model without a class.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "runtime/format.h"
#include "state/phase_records.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

// The fields live on nested dialogs with ids of their own: this dialog holds the tab control with
// the strain and size pages, and these two hold tab controls for the model pages. Field and grid
// calls carry no page id, so the page that owns a field must be the one selected last with
// WDialogSelect before the field is touched.
constexpr int dialog = 198, formulation = 1413, tabs = 1208;
// Strain tab.
constexpr int strain_page = 210, strain_model = 1310, strain_grid = 1385, mixing = 1414, strain_tabs = 1410;
constexpr int axial_page = 169, axial_grid = 1247, additional_page = 244, additional_grid = 1398;
constexpr int quartic_page = 269, quartic_laue = 1392, quartic_grid = 1402;
// Size tab.
constexpr int size_page = 134, size_model = 1255, size_tabs = 1290;
constexpr int platelet_page = 205, platelet_grid = 1294, rules_page = 265, rules_grid = 1387;
constexpr int harmonic_page = 280, harmonic_laue = 1393, harmonic_grid = 1391, general_page = 286, general_grid = 1394;

// The default for loading and storing pairs. Grid 1385 is the exception: it is loaded and read
// back with bulk_format.
constexpr const char* format = "(f14.5)";
// For rewriting a cell after the user has edited it.
constexpr const char* edit_format = "(f12.5)";
constexpr const char* bulk_format = "(f10.5)";

// Index is the item of the formulation box minus one: item 4 stores Str -1 and item 5 stores Str
// 3. Items 3 to 5 are exactly the values that general_size accepts, and the event loop relies on
// this when it tests for an item of 3 or more.
constexpr std::array<int, 5> str_of_item{0, 1, 2, -1, 3};

// A row's position in its table, counted from 1, is its option in the Laue box. The number of
// labels decides how many value-and-box pairs are loaded and stored, so adding or removing a label
// also moves the range of slots used.
struct Laue_Row {
    const char* text;
    int model;
    std::vector<const char*> labels;
};

// The order must stay that of the items in box 1392, because options are turned into rows by
// position. The codes here are all different, so going from option to code and back gives the same
// item. Code -2 marks the second monoclinic setting, with the same number of labels as code 2.
const std::vector<Laue_Row>& quartic_classes() {
    static const std::vector<Laue_Row> t{
        {"-1", 1, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301", "S_130", "S_103", "S_013", "S_031"}},
        {"1 2/m 1", 2, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"}},
        {"1 1 2/m", -2, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"}},
        {"mmm", 3, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}},
        {"4/m", 4, {"S_400", "S_004", "S_220", "S_202"}},
        {"4/mmm", 5, {"S_400", "S_004", "S_220", "S_202"}},
        {"-3R", 6, {"S_400", "S_004", "S_112", "S_211"}},
        {"-3mR", 7, {"S_400", "S_004", "S_112", "S_211"}},
        {"-3", 8, {"S_400", "S_004", "S_112"}},
        {"-3m1", 9, {"S_400", "S_004", "S_112"}},
        {"-31m", 10, {"S_400", "S_004", "S_112"}},
        {"6/m", 11, {"S_400", "S_004", "S_112"}},
        {"6/mmm", 12, {"S_400", "S_004", "S_112"}},
        {"m3", 13, {"S_400", "S_220"}},
        {"m3m", 14, {"S_400", "S_220"}},
    };
    return t;
}

// Codes 17, 19 and 21 each stand on two rows with equal labels. A search by code finds the first,
// so code 17 is shown as item 4, "m3", even if it was chosen as item 5, "m3m"; the stored code and
// the coefficients are the same either way. The order of rows must match box 1393.
const std::vector<Laue_Row>& harmonic_classes() {
    static const std::vector<Laue_Row> t{
        {"-1", 22, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}},
        {"2/m", 15, {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"}},
        {"-3mH", 16, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"}},
        {"m3", 17, {"K00", "K41", "K61", "K62", "K81"}},
        {"m3m", 17, {"K00", "K41", "K61", "K62", "K81"}},
        {"mmm", 18, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}},
        {"6/m", 19, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
        {"6/mmm", 19, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
        {"-3H", 20, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
        {"4/m", 21, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
        {"4/mmm", 21, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
    };
    return t;
}

// The item (1-based) of a model code in a Laue table, the first that has it; 0 none.
int laue_item(const std::vector<Laue_Row>& t, int model) {
    for (std::size_t k = 0; k < t.size(); ++k)
        if (t[k].model == model) return static_cast<int>(k) + 1;
    return 0;
}
// The pointer goes into a static table and stays valid. Null is the answer for option 0, which
// option_of gives when the box sets nothing, and callers test for it before using the row.
const Laue_Row* laue_row(const std::vector<Laue_Row>& t, int item) {
    return item >= 1 && item <= static_cast<int>(t.size()) ? &t[static_cast<std::size_t>(item - 1)] : nullptr;  // an item outside the table would read past it
}

// Reads from the dialog selected last, so the caller must select the page that owns the box first.
int option_of(int field) {
    int option = 0;
    gui::WDialogGetOption(field, option);
    return option;
}

// A page of a tab switched on or off: the page itself on its tab control, and its fields.
void page_state(int page, std::initializer_list<int> fields, int state) {
    // A model page's tab is switched on the control of its parent page, so the parent has to be
    // selected for that call and the model page afterwards for its fields. On return the model
    // page is still selected: some callers go on to fill its grid directly, and others must select
    // their own page again.
    if (page == platelet_page || page == rules_page || page == harmonic_page || page == general_page) {
        gui::WDialogSelect(size_page);
        gui::WDialogTabState(size_tabs, page, state);
    } else if (page == axial_page || page == additional_page || page == quartic_page) {
        gui::WDialogSelect(strain_page);
        gui::WDialogTabState(strain_tabs, page, state);
    }
    gui::WDialogSelect(page);
    for (int f : fields) gui::WDialogFieldState(f, state);
}

// A grid of n value-and-refine-box pairs, columns added or dropped when it has another count.
void pair_columns(int grid, int n) {
    // Only columns that are new get a kind: odd ones hold values, even ones refine boxes with a
    // blank heading. Going from 8 to 12 columns sets up columns 9 to 12 and leaves 1 to 8 as they
    // were; when the grid shrinks, the loop does nothing. Headings of value columns are left to
    // the caller.
    const int had = gui::WInfoGrid(grid, gui::GridColumns);
    if (had == 2 * n) return;
    gui::WGridColumns(grid, 2 * n);
    for (int c = had + 1; c <= 2 * n; ++c) {
        gui::WGridColumnKind(grid, c, c % 2 ? gui::Cell_Kind::Real : gui::Cell_Kind::CheckBox);
        if (c % 2 == 0) gui::WGridLabelColumn(grid, c, " ");
    }
}

// Phase, pattern and slot numbers count from 1 and are lowered by one at each table access. The
// accessors return references into the global tables, so even a const Page writes straight into
// the phase's records.
struct Page {
    int ph = 1, p = 1;
    Phase_Record& phase() const { return Phase_Records[static_cast<std::size_t>(ph - 1)]; }
    Phase_Pattern_Slots& slots() const { return Phase_Pattern_Parameters[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(p - 1)]; }
    float& value(int s) const { return slots().Value[static_cast<std::size_t>(s - 1)]; }
    float& code(int s) const { return slots().Code[static_cast<std::size_t>(s - 1)]; }
    int npr() const { return phase().Pattern[static_cast<std::size_t>(p - 1)].Npr; }

    // The value goes into the given column; its refine code, turned into a text state, belongs to
    // the box in the column after it.
    void load(int grid, int column, int row, int s, const char* f = format) const {
        Put_Grid_Code_Cell(grid, column, row, value(s), Code_State_Text(code(s)), f);
    }
    // The counterpart of load. It does not report failure itself: callers clear Read_Error before
    // a group of cells and test it afterwards.
    void store(int grid, int column, int row, int s, const char* f = format) const {
        Get_Cell_Real(grid, column, row, value(s), f);
        Get_Grid_Code_Checkbox(grid, column + 1, row, code(s));
    }

    // What the boxes showed when the page opened, and what grid 1385 was loaded with.
    int str_item = 1, strain_item = 1, quartic_item = 1, size_item = 1, harmonic_item = 1;
    // The codes as they were when the page opened. An OK that ends in a message may already have
    // changed the record, and the page stays open, so the next OK has to compare with these copies
    // and not with the record.
    int stored_str = 0, stored_strain = 0, stored_size = 0;
    bool strain_from_data = false;
    // Starting values for reading grid 1385 on OK: the numbers of slots 18 to 20, or zeros where
    // those slots were not shown.
    std::array<float, 3> strain_shown{};
    // Settled once while loading. It decides whether slot 33 is read back on OK and whether Refine
    // All and Fix All reach the mixing cell.
    bool mixing_on = false;
};

// Tells whether slots 18 to 20 belong to grid 1385. Quartic coefficients start at slot 18 too, so
// with Str 1 and a Laue class in the model these slots hold S_ terms, while with Str 1 and model 0
// the general parameters begin at slot 21 and leave them free.
bool strain_values_shown(int str, int model) { return str == 0 || str == 3 || (str == 1 && model == 0); }

// ---- Strain tab -----------------------------------------------------------------------

void Set_Quartic_Strain_Columns(int model) {
    // The quartic page must be selected. A code that is not in the table changes nothing, neither
    // the box nor the grid.
    const auto& t = quartic_classes();
    const int item = laue_item(t, model);
    if (!item) return;
    const Laue_Row& row = *laue_row(t, item);
    const int n = static_cast<int>(row.labels.size());
    // The grid never has fewer than four pairs. A class with three or two labels keeps 8 columns,
    // and the surplus ones are blanked and made read-only below.
    const int columns = n == 15 ? 30 : n == 9 ? 18 : n == 6 ? 12 : 8;
    gui::WDialogPutOption(quartic_laue, item);
    pair_columns(quartic_grid, columns / 2);
    // Undoes the read-only state a smaller class may have left: after "m3", with columns 5 to 8
    // locked, choosing "4/m" needs all eight again.
    for (int c = 1; c <= 2 * n; ++c) gui::WGridStateColumn(quartic_grid, c, gui::FieldEnabled);
    // Three labels fill columns 1 to 6, so 7 and 8 are locked. Only column 7 needs its heading
    // cleared, as box columns have a blank one already.
    if (columns == 8 && n == 3) {
        gui::WGridLabelColumn(quartic_grid, 7, " ");
        for (int c : {7, 8}) gui::WGridStateColumn(quartic_grid, c, gui::FieldReadOnly);
    } else if (columns == 8 && n == 2) {
        gui::WGridLabelColumn(quartic_grid, 5, " ");
        gui::WGridLabelColumn(quartic_grid, 7, " ");
        for (int c = 5; c <= 8; ++c) gui::WGridStateColumn(quartic_grid, c, gui::FieldReadOnly);
    }
    for (int k = 1; k <= n; ++k) gui::WGridLabelColumn(quartic_grid, 2 * k - 1, row.labels[static_cast<std::size_t>(k - 1)]);
}

// Builds a heading of fixed width 6: k = 1 is written as " 1", stripped to "1" and padded to "Str1
// ", while 12 gives "Str12 ".
std::string strain_label(int k) {
    std::string n;
    (void)rt::format_to(n, "(i2)", k);
    n.erase(0, n.find_first_not_of(' '));
    std::string label = "Str" + n;
    label.resize(6, ' ');
    return label;
}

// Twelve pairs make 24 columns. The additional-parameters page must be selected, as both calls act
// on its grid.
void general_strain_columns() {
    pair_columns(additional_grid, 12);
    for (int k = 1; k <= 12; ++k) gui::WGridLabelColumn(additional_grid, 2 * k - 1, strain_label(k));
}

// Fills the tab from the phase's Str and Strain_Model. These two choose one item of the model box,
// the page to show and the slots behind its grid: 21 to 25 for additional parameters, 21 to 32 for
// general ones, and from 18 on for the quartic form.
void load_strain_tab(Page& g) {
    const Phase_Record& r = g.phase();
    const int str = r.Str, m = r.Strain_Model;
    gui::WDialogSelect(strain_page);
    // The grids are visited in page order, so the page is switched only on reaching the first grid
    // of the next one; the first two share the strain page.
    for (int grid : {strain_grid, mixing, axial_grid, additional_grid, quartic_grid}) {
        if (grid == axial_grid) gui::WDialogSelect(axial_page);
        if (grid == additional_grid) gui::WDialogSelect(additional_page);
        if (grid == quartic_grid) gui::WDialogSelect(quartic_page);
        gui::WGridLabelRow(grid, 1, grid == mixing ? "Coefficient" : grid == additional_grid ? "Coefficents" : "Coefficients");
    }
    gui::WDialogSelect(strain_page);
    g.strain_from_data = strain_values_shown(str, m);
    for (int k = 0; k < 3; ++k) {
        if (g.strain_from_data) {
            g.load(strain_grid, 2 * k + 1, 1, 18 + k, bulk_format);
            g.strain_shown[static_cast<std::size_t>(k)] = g.value(18 + k);
        } else {
            // Slots 18 to 20 may hold quartic coefficients here, so the grid shows fixed zeros in
            // place of numbers that are not its own.
            Put_Grid_Code_Cell(strain_grid, 2 * k + 1, 1, 0.0f, "fixed", bulk_format);
            g.strain_shown[static_cast<std::size_t>(k)] = 0.0f;
        }
    }
    // Needs a strain model or Str 1 or 3, and also an Npr of at least 7. With Str 0 and model 0
    // the cell is disabled whatever the Npr.
    g.mixing_on = (m != 0 || str == 1 || str == 3) && g.npr() >= 7;
    if (g.mixing_on) g.load(mixing, 1, 1, 33);
    else gui::WDialogFieldState(mixing, gui::FieldDisabled);
    // All three model pages start disabled, so that the branches below need to enable only the one
    // that fits.
    page_state(axial_page, {axial_grid}, gui::FieldDisabled);
    page_state(additional_page, {additional_grid}, gui::FieldDisabled);
    page_state(quartic_page, {quartic_laue, quartic_grid}, gui::FieldDisabled);
    gui::WDialogSelect(strain_page);
    gui::WDialogPutOption(strain_model, 1);

    int item = 1, shown = axial_page;
    if (str == 0 && m == 7) {
        item = 2;
        page_state(axial_page, {axial_grid}, gui::FieldEnabled);
        // WGridPutCellReal takes the row first and then the column, whereas the page_cells helpers
        // such as Get_Cell_Real take the column first. Both address row 1, column k + 1 here, and
        // swapping the arguments would miss the cells.
        for (int k = 0; k < 3; ++k) gui::WGridPutCellReal(axial_grid, 1, k + 1, r.Strain_Axis[static_cast<std::size_t>(k)], "(f8.4)");
    } else if (str == 0 && m >= 9) {
        item = 3, shown = additional_page;
        page_state(additional_page, {additional_grid}, gui::FieldEnabled);
        // page_state has left the additional page selected, so its grid can be resized at once.
        // Five pairs take slots 21 to 25.
        pair_columns(additional_grid, 5);
        for (int k = 1; k <= 5; ++k) g.load(additional_grid, 2 * k - 1, 1, 20 + k);
    } else if ((str == 1 || str == -1) && m == 0) {
        item = 3, shown = additional_page;
        page_state(additional_page, {additional_grid}, gui::FieldEnabled);
        gui::WDialogTitle("General Parameters");
        general_strain_columns();
        for (int k = 1; k <= 12; ++k) g.load(additional_grid, 2 * k - 1, 1, 20 + k);
    } else if (str == 1 || str == -1) {
        item = 4, shown = quartic_page;
        page_state(quartic_page, {quartic_laue, quartic_grid}, gui::FieldEnabled);
        // The columns have to exist before the loop fills them. Class "-1" then loads 15 pairs
        // from slots 18 to 32, and class "m3" just slots 18 and 19.
        Set_Quartic_Strain_Columns(m);
        if (const Laue_Row* row = laue_row(quartic_classes(), laue_item(quartic_classes(), m)))
            for (int k = 1; k <= static_cast<int>(row->labels.size()); ++k) g.load(quartic_grid, 2 * k - 1, 1, 17 + k);
    } else if (str == 3 || str == -3) {
        item = 3, shown = additional_page;
        gui::WDialogSelect(additional_page);
        gui::WDialogTitle("General Parameters");
        general_strain_columns();
        for (int k = 1; k <= 12; ++k) g.load(additional_grid, 2 * k - 1, 1, 20 + k);
    } else if (str == 2 || str == -2) {
        // No model page applies, so the tab control is left where it is and the model box shows
        // item 1.
        shown = 0;
    }
    // Read after the class has been put in the box, so that OK can tell a class the user changed
    // from the one shown at opening.
    gui::WDialogSelect(quartic_page);
    g.quartic_item = option_of(quartic_laue);
    gui::WDialogSelect(strain_page);
    gui::WDialogPutOption(strain_model, item);
    if (shown) gui::WDialogSetTab(strain_tabs, shown);
    g.strain_item = item;
}

void strain_field_change(const Dialog_Event_Record& e) {
    if (e.dialog == strain_page && (e.first == strain_grid || e.first == mixing)) {
        gui::WDialogSelect(strain_page);
        Update_Grid_Code_Cell(2, edit_format);
    } else if (e.dialog == strain_page && e.first == strain_model) {
        gui::WDialogSelect(strain_page);
        // At most one model page is enabled, the one of the chosen item; item 1 disables all
        // three. The columns of the quartic grid are rebuilt from the class its box shows at that
        // moment.
        const int item = option_of(strain_model);
        const int on = gui::FieldEnabled, off = gui::FieldDisabled;
        page_state(axial_page, {axial_grid}, item == 2 ? on : off);
        page_state(additional_page, {additional_grid}, item == 3 ? on : off);
        page_state(quartic_page, {quartic_laue, quartic_grid}, item == 4 ? on : off);
        if (item == 4) {
            gui::WDialogSelect(quartic_page);
            if (const Laue_Row* row = laue_row(quartic_classes(), option_of(quartic_laue))) Set_Quartic_Strain_Columns(row->model);
        }
        // The last page_state call left the quartic page selected, and the tab control to be
        // switched is on the strain page.
        gui::WDialogSelect(strain_page);
        if (item >= 1 && item <= 4) gui::WDialogSetTab(strain_tabs, item <= 2 ? axial_page : item == 3 ? additional_page : quartic_page);
    } else if (e.dialog == additional_page) {
        gui::WDialogSelect(additional_page);
        Update_Grid_Code_Cell(2, edit_format);
    } else if (e.dialog == quartic_page && e.first == quartic_laue) {
        gui::WDialogSelect(quartic_page);
        if (const Laue_Row* row = laue_row(quartic_classes(), option_of(quartic_laue))) Set_Quartic_Strain_Columns(row->model);
    } else if (e.dialog == quartic_page && e.first == quartic_grid) {
        gui::WDialogSelect(quartic_page);
        Update_Grid_Code_Cell(2, edit_format);
    }
}

// Steps over the odd columns, the values; the refine box beside each is no target of its own. The
// page that owns the grid must be selected.
void bulk_value_cells(int grid, const char* state) {
    const int columns = gui::WInfoGrid(grid, gui::GridColumns);
    for (int c = 1; c <= columns; c += 2) Bulk_Grid_Code_Cell(grid, c, 1, state, bulk_format);
}

// Covers grid 1385, the mixing cell if it is in use, and the model page on display. The axial page
// is left out, since its vector has no refine boxes.
void strain_bulk(const Page& g, const char* state) {
    gui::WDialogSelect(strain_page);
    for (int c : {1, 3, 5}) Bulk_Grid_Code_Cell(strain_grid, c, 1, state, bulk_format);
    if (g.mixing_on) Bulk_Grid_Code_Cell(mixing, 1, 1, state, bulk_format);
    int page = 0;
    gui::WDialogGetTab(strain_tabs, page);
    if (page == additional_page || page == quartic_page) {
        gui::WDialogSelect(page);
        bulk_value_cells(page == additional_page ? additional_grid : quartic_grid, state);
    }
}

// Reads pairs 1..n of a one-row grid of the current dialog into the slots first + 1 ...
void store_pairs(const Page& g, int grid, int n, int first) {
    // The argument first is the slot before the first one used: with 17 and three pairs, slots 18,
    // 19 and 20 are written. Read_Error is left for the caller to test.
    for (int k = 1; k <= n; ++k) g.store(grid, 2 * k - 1, 1, first + k);
}

// The caller must have stored the new Str already, because the number of pairs, the model code and
// the ownership of slots 18 to 20 depend on it. A false result comes after a message and keeps the
// page open. keep_codes tells that the formulation box is unchanged.
bool store_strain_tab(const Page& g, bool keep_codes) {
    Phase_Record& r = g.phase();
    gui::WDialogSelect(strain_page);
    Clear_Read_Error();
    // Grid 1385 is read into copies because it is not yet known whether slots 18 to 20 will be its
    // own; that depends on the model chosen further down.
    std::array<float, 3> held = g.strain_shown;
    std::array<float, 3> held_codes{g.code(18), g.code(19), g.code(20)};
    for (int k = 0; k < 3; ++k) {
        Get_Cell_Real(strain_grid, 2 * k + 1, 1, held[static_cast<std::size_t>(k)], bulk_format);
        Get_Grid_Code_Checkbox(strain_grid, 2 * k + 2, 1, held_codes[static_cast<std::size_t>(k)]);
    }
    if (Read_Error) return Show_Error_Box("Undefine Values parameters"), false;
    if (g.mixing_on) {
        g.store(mixing, 1, 1, 33);
        if (Read_Error) return Show_Error_Box("Lorentzian Strain mixing is undefined"), false;
    }
    const int item = option_of(strain_model);
    gui::WDialogSelect(quartic_page);
    const int laue = option_of(quartic_laue);
    // The stored code may be kept only if the formulation, the model box and the Laue box all show
    // what they showed at opening. A change in any one makes the boxes decide.
    const bool untouched = keep_codes && item == g.strain_item && laue == g.quartic_item;
    if (item == 1) {
        // With Str 4 the model is the Laue class of the spherical-harmonic strain terms,
        // shown as "None": 0 would write the general strain parameters in their place.
        r.Strain_Model = untouched && r.Str == 4 ? g.stored_strain : 0;
    } else if (item == 2) {
        r.Strain_Model = 7;
        gui::WDialogSelect(axial_page);
        // Here the column comes first and the row second, the reverse of the call that filled this
        // grid.
        for (int k = 0; k < 3; ++k) Get_Cell_Real(axial_grid, k + 1, 1, r.Strain_Axis[static_cast<std::size_t>(k)], "(f8.4)");
        if (Read_Error) return Show_Error_Box("Axial vector is undefined"), false;
    } else if (item == 3) {
        // Str 0 goes with five additional parameters in slots 21 to 25 and model 9; another Str
        // goes with twelve general ones in slots 21 to 32 and model 0.
        const int count = r.Str == 0 ? 5 : 12;
        r.Strain_Model = r.Str == 0 ? 9 : 0;
        gui::WDialogSelect(additional_page);
        store_pairs(g, additional_grid, count, 20);
        if (Read_Error) return Show_Error_Box("Additional Strain Parameters are undefined"), false;
    } else if (item == 4) {
        const Laue_Row* row = laue_row(quartic_classes(), laue);
        // A quartic model without a Laue class (-1: no coefficient lines) opens on the first
        // class over an empty grid; read as that class, OK would fail on the empty cells
        // with the model already turned into class 1. It stays, and no pair is read.
        if (untouched && !laue_item(quartic_classes(), g.stored_strain)) {
            r.Strain_Model = g.stored_strain;
            row = nullptr;
        } else if (row) {
            r.Strain_Model = row->model;
        }
        if (row) {
            gui::WDialogSelect(quartic_page);
            store_pairs(g, quartic_grid, static_cast<int>(row->labels.size()), 17);
        }
        if (Read_Error) return Show_Error_Box("Broadening model was not completly fill"), false;
    }
    // Must come last, when both Str and the model have their final values. With Str 1 and class
    // "mmm", slots 18 to 23 have just received six quartic coefficients and the copies are
    // dropped; with Str 1 and model 0 the copies are written.
    if (strain_values_shown(r.Str, r.Strain_Model))
        for (int k = 0; k < 3; ++k) {
            g.value(18 + k) = held[static_cast<std::size_t>(k)];
            g.code(18 + k) = held_codes[static_cast<std::size_t>(k)];
        }
    return true;
}

// ---- Size tab -------------------------------------------------------------------------

void Set_Size_Harmonic_Columns(int model) {
    // The harmonic page must be selected, and a code outside 15 to 22 changes nothing. The grid
    // gets exactly as many pairs as the class has labels, such as 9 for code 15 and 5 for code 17,
    // with no locked surplus columns.
    if (model < 15 || model > 22) return;
    const auto& t = harmonic_classes();
    const int item = laue_item(t, model);
    if (!item) return;
    const Laue_Row& row = *laue_row(t, item);
    const int n = static_cast<int>(row.labels.size());
    gui::WDialogPutOption(harmonic_laue, item);
    pair_columns(harmonic_grid, n);
    for (int k = 1; k <= n; ++k) gui::WGridLabelColumn(harmonic_grid, 2 * k - 1, row.labels[static_cast<std::size_t>(k - 1)]);
}

// The Str values with six generalized size parameters, kept in slots 51 to 56. The rules and the
// spherical harmonics number their slots from 51 as well.
bool general_size(int str) { return str == -1 || str == 2 || str == 3; }

// The sign and range of Size_Model carry the kind of model: -2 to -9 is a number of rules, 1 or -1
// a platelet vector, 15 to 22 a Laue class of harmonics. Any other code is shown as item 1.
void load_size_tab(Page& g) {
    const Phase_Record& r = g.phase();
    const int m = r.Size_Model;
    for (int pg : {platelet_page, harmonic_page, general_page}) {
        gui::WDialogSelect(pg);
        gui::WGridLabelRow(pg == platelet_page ? platelet_grid : pg == harmonic_page ? harmonic_grid : general_grid, 1, "Coefficients");
    }
    gui::WDialogSelect(rules_page);
    for (int row = 1; row <= Max_Size_Conditions; ++row) gui::WGridLabelRow(rules_grid, row, "");
    page_state(platelet_page, {platelet_grid}, gui::FieldDisabled);
    page_state(rules_page, {rules_grid}, gui::FieldDisabled);
    page_state(harmonic_page, {harmonic_laue, harmonic_grid}, gui::FieldDisabled);
    page_state(general_page, {general_grid}, gui::FieldDisabled);
    gui::WDialogSelect(size_page);
    gui::WDialogPutOption(size_model, 1);
    // This page follows the formulation and not the model box, so it can be enabled together with
    // one of the model pages.
    if (general_size(r.Str)) page_state(general_page, {general_grid}, gui::FieldEnabled);
    int item = 1;
    if (m >= -9 && m <= -2) item = 3, page_state(rules_page, {rules_grid}, gui::FieldEnabled);
    else if (m == 1 || m == -1) item = 2, page_state(platelet_page, {platelet_grid}, gui::FieldEnabled);
    else if (m >= 15 && m <= 22) item = 4, page_state(harmonic_page, {harmonic_laue, harmonic_grid}, gui::FieldEnabled);
    int shown = platelet_page;
    if (general_size(r.Str)) {
        shown = general_page;
        gui::WDialogSelect(general_page);
        for (int k = 1; k <= 6; ++k) g.load(general_grid, 2 * k - 1, 1, 50 + k);
    }
    if (item == 3) {
        shown = rules_page;
        gui::WDialogSelect(rules_page);
        // The negated code is the number of rules: -3 fills three rows, with values from slots 51
        // to 53. The five numbers of a rule are kept as floats and rounded for the integer cells,
        // which are addressed row first.
        for (int row = 1; row <= -m; ++row) {
            const Size_Condition& c = r.Size_Conditions[static_cast<std::size_t>(row - 1)];
            for (int k = 0; k < 5; ++k)
                gui::WGridPutCellInteger(rules_grid, row, k + 1, static_cast<int>(std::lround(c.R[static_cast<std::size_t>(k)])));
            g.load(rules_grid, 6, row, 50 + row);
        }
    } else if (item == 2) {
        shown = platelet_page;
        gui::WDialogSelect(platelet_page);
        for (int k = 0; k < 3; ++k) gui::WGridPutCellReal(platelet_grid, 1, k + 1, r.Size_Axis[static_cast<std::size_t>(k)], format);
    } else if (item == 4) {
        shown = harmonic_page;
        gui::WDialogSelect(harmonic_page);
        Set_Size_Harmonic_Columns(m);
        if (const Laue_Row* row = laue_row(harmonic_classes(), laue_item(harmonic_classes(), m)))
            for (int k = 1; k <= static_cast<int>(row->labels.size()); ++k) g.load(harmonic_grid, 2 * k - 1, 1, 50 + k);
    } else {
        shown = platelet_page;
        page_state(platelet_page, {platelet_grid}, gui::FieldDisabled);
    }
    gui::WDialogSelect(harmonic_page);
    g.harmonic_item = option_of(harmonic_laue);
    gui::WDialogSelect(size_page);
    gui::WDialogPutOption(size_model, item);
    gui::WDialogSetTab(size_tabs, shown);
    g.size_item = item;
}

// Receives the field changes that did not come from the strain pages, including those of the
// general page; an event that fits no branch is ignored.
void size_field_change(const Dialog_Event_Record& e) {
    if (e.dialog == size_page && e.first == size_model) {
        gui::WDialogSelect(size_page);
        const int item = option_of(size_model);
        const int on = gui::FieldEnabled, off = gui::FieldDisabled;
        if (item < 1 || item > 4) return;
        // The general page is not switched here, because it depends on the formulation box alone.
        page_state(platelet_page, {platelet_grid}, item == 2 ? on : off);
        page_state(rules_page, {rules_grid}, item == 3 ? on : off);
        page_state(harmonic_page, {harmonic_laue, harmonic_grid}, item == 4 ? on : off);
        if (item == 4) {
            gui::WDialogSelect(harmonic_page);
            if (const Laue_Row* row = laue_row(harmonic_classes(), option_of(harmonic_laue))) Set_Size_Harmonic_Columns(row->model);
        }
        gui::WDialogSelect(size_page);
        gui::WDialogSetTab(size_tabs, item <= 2 ? platelet_page : item == 3 ? rules_page : harmonic_page);
    } else if (e.dialog == rules_page && e.first == rules_grid) {
        gui::WDialogSelect(rules_page);
        // Column 7 is the refine box of a rule, after five numbers and the value in column 6. The
        // one-row grids pass 2, the column of their first box.
        Update_Grid_Code_Cell(7, edit_format);
    } else if (e.dialog == harmonic_page && e.first == harmonic_laue) {
        gui::WDialogSelect(harmonic_page);
        // The box is set again from the code, so choosing "6/mmm" moves it to "6/m", the first row
        // with code 19. The labels and the stored code do not differ.
        if (const Laue_Row* row = laue_row(harmonic_classes(), option_of(harmonic_laue))) Set_Size_Harmonic_Columns(row->model);
    } else if ((e.dialog == harmonic_page && e.first == harmonic_grid) || (e.dialog == general_page && e.first == general_grid)) {
        gui::WDialogSelect(e.dialog);
        Update_Grid_Code_Cell(2, edit_format);
    }
}

// Acts only on the tab shown. Rules have one value per row, in column 6, while the other two grids
// have their values in the odd columns of a single row; the platelet vector has no refine boxes.
void size_bulk(const char* state) {
    gui::WDialogSelect(size_page);
    int page = 0;
    gui::WDialogGetTab(size_tabs, page);
    gui::WDialogSelect(page);
    if (page == rules_page) {
        for (int row = 1; row <= Max_Size_Conditions; ++row) Bulk_Grid_Code_Cell(rules_grid, 6, row, state, bulk_format);
    } else if (page == harmonic_page) {
        bulk_value_cells(harmonic_grid, state);
    } else if (page == general_page) {
        bulk_value_cells(general_grid, state);
    }
}

// One rule read from its row: false (and Read_Error) when a cell does not read.
bool store_rule(const Page& g, int row) {
    // The caller clears Read_Error before each row, so the result speaks for this row alone. Each
    // cell is read over the number already in the record, going through an integer because the
    // record holds floats.
    Phase_Record& r = g.phase();
    Size_Condition& c = r.Size_Conditions[static_cast<std::size_t>(row - 1)];
    for (int k = 0; k < 5; ++k) {
        int n = static_cast<int>(std::lround(c.R[static_cast<std::size_t>(k)]));
        Get_Cell_Integer(rules_grid, k + 1, row, n);
        c.R[static_cast<std::size_t>(k)] = static_cast<float>(n);
    }
    g.store(rules_grid, 6, row, 50 + row);
    return !Read_Error;
}

// Expects the new Str in the record, as it decides whether the general parameters are read too.
// The model code comes from the box, except for rules, where the rows that can be read make the
// code.
bool store_size_tab(const Page& g) {
    Phase_Record& r = g.phase();
    gui::WDialogSelect(size_page);
    Clear_Read_Error();
    const int item = option_of(size_model);
    gui::WDialogSelect(harmonic_page);
    const int laue = option_of(harmonic_laue);
    // The model is the box's: a code shown as "None" becomes 0, a platelet vector 1.
    if (item == 1) {
        r.Size_Model = 0;
    } else if (item == 2) {
        r.Size_Model = 1;
        gui::WDialogSelect(platelet_page);
        for (int k = 0; k < 3; ++k) Get_Cell_Real(platelet_grid, k + 1, 1, r.Size_Axis[static_cast<std::size_t>(k)], format);
        if (Read_Error) return Show_Error_Box("Platelets vector is undefined"), false;
    } else if (item == 3) {
        gui::WDialogSelect(rules_page);
        // Rules end at the first row that does not read. If rows 1 to 3 read and row 4 fails, the
        // code goes to -4 and back to -3. With no failure it stays at the negated
        // Max_Size_Conditions.
        for (int row = 1; row <= Max_Size_Conditions; ++row) {
            Clear_Read_Error();
            r.Size_Model = -row;
            if (!store_rule(g, row)) {
                r.Size_Model = -(row - 1);
                break;
            }
        }
        // The failed row only marked the end of the list; its error must not be taken for one of
        // the cells read later.
        Clear_Read_Error();
        // Counts, among the rules kept, those whose first three numbers are all zero. It starts
        // from zero on each OK, so repeated attempts do not add up.
        r.Zero_Size_Conditions = 0;
        for (int row = 1; row <= -r.Size_Model; ++row) {
            const auto& c = r.Size_Conditions[static_cast<std::size_t>(row - 1)].R;
            if (c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f) ++r.Zero_Size_Conditions;
        }
        // A single rule would give code -1, which load_size_tab takes for a platelet vector, so at
        // least two are required.
        if (-r.Size_Model < 2) return Show_Error_Box("Incorrect number of rules"), false;
    } else if (item == 4) {
        const Laue_Row* row = laue_row(harmonic_classes(), laue);
        if (row) r.Size_Model = row->model;
        if (row) {
            gui::WDialogSelect(harmonic_page);
            // Pairs go to slots 51 onwards: class "mmm" fills 51 to 56, class "2/m" 51 to 59.
            store_pairs(g, harmonic_grid, static_cast<int>(row->labels.size()), 50);
        }
        if (Read_Error) return Show_Error_Box("Broadening Spherical Model are undefined"), false;
    }
    if (general_size(r.Str)) {
        Clear_Read_Error();
        gui::WDialogSelect(general_page);
        store_pairs(g, general_grid, 6, 50);
        if (Read_Error) return Show_Error_Box("Generalized Size Parameters undefined"), false;
    }
    return true;
}

}  // namespace

// Runs the page from loading to closing. Both tabs are filled before it is shown, then events are
// handled until Cancel, or until an OK in which both tabs are stored.
void Dialog_Size_Strain(int phase, int pattern) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    if (phase < 1 || phase > NPHT || pattern < 1 || pattern > Max_Phase_Patterns) return;  // a phase or pattern outside the tables would read past Phase_Pattern_Parameters
    Load_Page_Resources();
    Page g;
    g.ph = phase;
    g.p = pattern;
    g.stored_str = g.phase().Str;
    g.stored_strain = g.phase().Strain_Model;
    g.stored_size = g.phase().Size_Model;
    gui::WDialogLoad(dialog);
    std::string title;
    (void)rt::format_to(title, "(a,a,i2,a,a,i1,a)", "Size / Strain Information: ", "Phase ", phase, "   ", "Pattern ", pattern, " ");
    gui::WDialogTitle(title);
    // A Str without an item, such as -2 or 4, leaves item 1. Str -1 is found at index 3 and shows
    // item 4.
    int item = 1;
    for (std::size_t k = 0; k < str_of_item.size(); ++k)
        if (str_of_item[k] == g.stored_str) item = static_cast<int>(k) + 1;
    gui::WDialogPutOption(formulation, item);
    g.str_item = item;
    load_strain_tab(g);
    load_size_tab(g);
    gui::WDialogSelect(dialog);
    gui::WDialogSetTab(tabs, strain_page);
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        if (e.kind == gui::FieldChanged) {
            if (e.dialog == dialog && e.first == formulation) {
                gui::WDialogSelect(dialog);
                const int chosen = option_of(formulation);
                // Items 3 to 5 stand for Str 2, -1 and 3, the values for which store_size_tab
                // reads the general grid, so the page opens for input just when it will be read.
                page_state(general_page, {general_grid}, chosen >= 3 ? gui::FieldEnabled : gui::FieldDisabled);
            } else if (e.dialog == strain_page || e.dialog == axial_page || e.dialog == additional_page || e.dialog == quartic_page) {
                strain_field_change(e);
            } else {
                size_field_change(e);
            }
            // The handlers leave one of the nested pages selected; the main dialog is made current
            // again before the next event.
            gui::WDialogSelect(dialog);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        gui::WDialogSelect(dialog);
        if (e.first == 1342 || e.first == 1343) {
            const char* state = e.first == 1342 ? "refin" : "fixed";
            int page = strain_page;
            gui::WDialogGetTab(tabs, page);
            if (page == strain_page) strain_bulk(g, state);
            else if (page == size_page) size_bulk(state);
            gui::WDialogSelect(dialog);
        } else if (e.first == 9) {
            Show_Help("dialog_refphapatmicrostruct.htm");
        } else if (e.first == 2) {
            // Cancel leaves without running either store function.
            break;
        } else if (e.first == 1) {
            // The formulation is read and stored before the tabs, since both store functions work
            // from the new Str. Comparing it with the item shown at opening tells store_strain_tab
            // whether a code the boxes cannot show may be kept.
            const int chosen = option_of(formulation);
            const bool keep = chosen == g.str_item;
            // Str 4 read as 0 would drop the harmonic strain coefficients from the file and
            // make its strain model (a Laue class there) another strain model.
            if (!(keep && g.stored_str == 4))
                g.phase().Str = chosen >= 1 && chosen <= 5 ? str_of_item[static_cast<std::size_t>(chosen - 1)] : 0;
            // The size tab is read only if the strain tab was stored, so the user gets the message
            // of the first problem and the page stays open for correcting it.
            const bool ok = store_strain_tab(g, keep) && store_size_tab(g);
            gui::WDialogSelect(dialog);
            if (ok) break;
        }
    }
    Return_To_Refinement_Page(dialog);
}

}  // namespace pardit
