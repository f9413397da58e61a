// The "Profile Parameters" page of a phase in a pattern: scale and overall B, the cell,
// the peak widths and shapes, the asymmetry (or exponential-decay) parameters and the
// preferred orientation, each value beside its refine box. Which slot a cell shows is
// chosen by the pattern's kind (constant wavelength or time of flight) and the profile
// function; the same table serves the opening and the OK.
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
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

// Shows and edits the slots of one phase in one pattern, in a main dialog that holds three tab
// pages, each a dialog of its own. The pattern's kind, the profile function and the orientation
// code are read once at the opening into a Profile_Page, and both the lay_out functions and
// store_page work from it. Kit calls act on the selected dialog, so a tab page is selected before
// its grids are touched and the main dialog is selected again afterwards. The event loop keeps
// track of which optional grids are open, so that the bulk buttons leave the disabled ones alone.
constexpr int dialog = 200, factors = 1266, cell = 1378, tabs = 1441;
constexpr int fwhm_page = 143, asymmetry_page = 266, orientation_page = 287;
constexpr int fwhm = 1381, shape = 1380, second = 1222, second_box = 1104;
constexpr int asymmetry = 1382, sl_dl = 1383, asymmetry_tof = 1384;
constexpr int pref = 1068, axes = 1069, axes_count = 1511, axes_step = 1512;
constexpr const char* factor_format = "(g12.5)";
constexpr const char* length_format = "(f11.6)";
constexpr const char* angle_format = "(f11.3)";
constexpr const char* format = "(f12.6)";

// Ties the column of a value to its slot. The refine box is not listed because it is always in the
// next column: {fwhm, 3, 4} puts slot 4 in column 3 and its code in column 4.
struct Slot_Cell {
    int grid, column, slot;
};

// The page's phase, pattern and the two codes that decide what it shows.
struct Profile_Page {
    // Both numbers count from 1; the accessors below take one off to index the tables.
    int ph = 1, p = 1;
    bool tof = false;  // any pattern kind but constant wavelength takes the time-of-flight cells
    int npr = 0;
    // Below 2 the orientation tab offers a single axis, at 2 a list of axes, and at 3 the list
    // with an integration step count.
    int nor = 0;
    // The accessors are const yet return writable references, because the data lives in the global
    // tables and not in this object. Writing through them changes the model at once.
    Phase_Pattern_Slots& slots() const { return Phase_Pattern_Parameters[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(p - 1)]; }
    Phase_Pattern_Record& pp() const { return Phase_Records[static_cast<std::size_t>(ph - 1)].Pattern[static_cast<std::size_t>(p - 1)]; }
    Pattern_Record& pattern() const { return Pattern_Records[static_cast<std::size_t>(p - 1)]; }
    // Slots count from 1, so value(3) is Value[2].
    float& value(int s) const { return slots().Value[static_cast<std::size_t>(s - 1)]; }
    float& code(int s) const { return slots().Code[static_cast<std::size_t>(s - 1)]; }

    // load and store are a pair: both take the value's column and find the code in the one after
    // it. Load a cell and store it with the same format and slot.
    void load(int grid, int column, int s, const char* f = format) const {
        Put_Grid_Code_Cell(grid, column, 1, value(s), Code_State_Text(code(s)), f);
    }
    void store(int grid, int column, int s, const char* f = format) const {
        Get_Cell_Real(grid, column, 1, value(s), f);
        Get_Grid_Code_Checkbox(grid, column + 1, 1, code(s));
    }

    // The cells of the widths-and-shapes tab and their slots.
    std::vector<Slot_Cell> fwhm_cells() const {
        std::vector<Slot_Cell> c;
        if (!tof) {
            // Constant wavelength has four width values, in columns 1, 3, 5 and 7.
            c = {{fwhm, 1, 3}, {fwhm, 3, 4}, {fwhm, 5, 5}, {fwhm, 7, 34}};
            // Function 11 needs five more values, which take the grid up to column 18.
            if (npr == 11) c.insert(c.end(), {{fwhm, 9, 46}, {fwhm, 11, 47}, {fwhm, 13, 48}, {fwhm, 15, 41}, {fwhm, 17, 42}});
            // Slots of the shape cells from left to right, with 0 for a cell the function does not
            // use. Function 7 gives {15, 16, 51, 0}, which become columns 1, 3 and 5. Functions 0
            // to 3 match no case, so they get no shape cells.
            std::array<int, 4> s{};
            switch (npr) {
                case 4: s = {17, 15, 16, 41}; break;
                case 5:
                case 12: s = {17, 15, 0, 0}; break;
                case 6: s = {17, 15, 16, 0}; break;
                case 7: s = {15, 16, 51, 0}; break;
                case 8:
                case 9:
                case 10: s = {41, 42, 0, 0}; break;
                case 11: s = {17, 15, 49, 50}; break;
                default: break;
            }
            for (int k = 0; k < 4; ++k)
                if (s[static_cast<std::size_t>(k)]) c.push_back({shape, 2 * k + 1, s[static_cast<std::size_t>(k)]});
        } else {
            // Time of flight shows nine widths whatever the function. Their order must match the
            // titles in lay_out_fwhm_tab: k = 4 puts slot 46 in column 9, under "Gam_2".
            const int t[] = {3, 4, 5, 34, 46, 47, 48, 49, 50};
            for (int k = 0; k < 9; ++k) c.push_back({fwhm, 2 * k + 1, t[k]});
            c.push_back({shape, 1, 17});
            if (npr == 4 || npr > 7) c.insert(c.end(), {{shape, 3, 41}, {shape, 5, 42}});
        }
        return c;
    }
    std::vector<Slot_Cell> asymmetry_cells() const {
        // These four slots serve both kinds of pattern; only the titles differ between them.
        std::vector<Slot_Cell> c{{asymmetry, 1, 14}, {asymmetry, 3, 35}, {asymmetry, 5, 36}, {asymmetry, 7, 37}};
        if (tof && npr == 10) c.insert(c.end(), {{asymmetry_tof, 1, 60}, {asymmetry_tof, 3, 61}, {asymmetry_tof, 5, 62}, {asymmetry_tof, 7, 63}});
        if (npr == 7 || npr == 12) c.insert(c.end(), {{sl_dl, 1, 41}, {sl_dl, 3, 42}});
        return c;
    }
};

// One title for each pair of value and box, so the column moves on by two and the fourth title
// lands on column 7.
void headers(int grid, std::initializer_list<const char*> titles) {
    int column = 1;
    for (const char* t : titles) {
        gui::WGridLabelColumn(grid, column, t);
        column += 2;
    }
}
// Both ends are included.
void lock_columns(int grid, int from, int to) {
    for (int c = from; c <= to; ++c) gui::WGridStateColumn(grid, c, gui::FieldReadOnly);
}

// Rows 1..n of the orientation list editable but the Fraction box of row n; the rest locked.
void orientation_rows(int n) {
    for (int j = 1; j <= 5; ++j)
        for (int c = 1; c <= 7; ++c) gui::WGridStateCell(axes, j, c, j <= n ? gui::FieldEnabled : gui::FieldReadOnly);
    // Has to follow the loop, which has just opened the whole of row n. With n = 3, rows 1 to 3
    // are open except column 7 of row 3, and rows 4 and 5 are locked. With n = 0 everything is
    // locked and there is no last row to treat.
    if (n >= 1) gui::WGridStateCell(axes, n, 7, gui::FieldReadOnly);
}

// Titles, locks and fills the widths-and-shapes tab, and leaves that tab page selected.
// second_enabled reports whether the bulk buttons may touch the second grid.
void lay_out_fwhm_tab(const Profile_Page& g, bool& second_enabled) {
    gui::WDialogSelect(fwhm_page);
    // Every kind but constant wavelength is laid out as the time-of-flight cells it stores.
    if (g.tof) {
        headers(fwhm, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"});
    } else if (g.npr == 11) {
        headers(fwhm, {"Ul", "Vl", "Wl"});
    } else {
        // The widths of the other functions: four values and their codes, no more columns.
        if (gui::WInfoGrid(fwhm, gui::GridColumns) != 8) gui::WGridColumns(fwhm, 8);
        headers(fwhm, {"U", "V", "W", "IG"});
    }
    second_enabled = true;
    if (g.tof) {
        headers(shape, {"Extinc", "Abs1", "Abs2", " "});
        // At most three shape cells are used here, in columns 1 to 6, so the fourth pair is
        // locked.
        lock_columns(shape, 7, 8);
        gui::WDialogFieldState(second_box, gui::FieldDisabled);
        gui::WDialogFieldState(second, gui::FieldDisabled);
        second_enabled = false;
    } else {
        // The titles and locked columns must agree with the slot list in fwhm_cells. Function 5
        // has two shape slots there, which fill columns 1 to 4, so columns 5 to 8 are locked here.
        switch (g.npr) {
            case 0:
            case 1:
            case 2:
            case 3: headers(shape, {" ", " ", " ", " "}), lock_columns(shape, 1, 8); break;
            case 4: headers(shape, {"Eta_0", "X", "Y", "Shp1"}); break;
            case 5: headers(shape, {"Eta_0", "X", " ", " "}), lock_columns(shape, 5, 8); break;
            case 6: headers(shape, {"m_0", "X", "Y", " "}), lock_columns(shape, 7, 8); break;
            case 7: headers(shape, {"X", "Y", "SZ", " "}), lock_columns(shape, 7, 8); break;
            case 8:
            case 9:
            case 10: headers(shape, {"Shp1", "Shp2", " ", " "}), lock_columns(shape, 5, 8); break;
            case 11: headers(shape, {"Eta_0l", "X_l", "Eta_0r", "X_r "}); break;
            case 12: headers(shape, {"Eta_0", "X", " ", " "}), lock_columns(shape, 5, 8); break;
            default: break;
        }
    }
    for (const Slot_Cell& c : g.fwhm_cells()) g.load(c.grid, c.column, c.slot);
    // The three values behind this box are shown only when the pattern has it switched on;
    // otherwise the grid gets no values.
    if (g.pattern().Ratio_Sign == 1) {
        gui::WDialogPutCheckBox(second_box, true);
        g.load(second, 1, 43), g.load(second, 3, 44), g.load(second, 5, 45);
    }
}

// Element 1 of enabled stands for sl_dl and element 2 for asymmetry_tof; the bulk buttons look at
// both before they touch those grids.
void lay_out_asymmetry_tab(const Profile_Page& g, std::array<bool, 3>& enabled) {
    gui::WDialogSelect(asymmetry_page);
    // Starts locked and is opened again below only for time of flight with function 10.
    gui::WDialogFieldState(asymmetry_tof, gui::FieldDisabled);
    enabled = {true, true, false};
    if (!g.tof) {
        headers(asymmetry, {"Asym1", "Asym2", "Asym3", "Asym4"});
    } else {
        gui::WDialogTitle("Exponential Decay Parameters");
        // Function 13 only renames the fourth cell; it still shows slot 37.
        headers(asymmetry, {"Alph0", "Beta0", "Alph1", g.npr == 13 ? "kappa" : "Beta1"});
        if (g.npr == 10) {
            gui::WDialogFieldState(asymmetry_tof, gui::FieldEnabled);
            headers(asymmetry_tof, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
            enabled[2] = true;
        }
    }
    // The same two functions add the sl_dl cells in asymmetry_cells, so a change to one condition
    // needs the other changed too.
    if (g.npr != 7 && g.npr != 12) {
        gui::WDialogFieldState(sl_dl, gui::FieldDisabled);
        enabled[1] = false;
    }
    for (const Slot_Cell& c : g.asymmetry_cells()) g.load(c.grid, c.column, c.slot);
}

void lay_out_orientation_tab(const Profile_Page& g) {
    gui::WDialogSelect(orientation_page);
    for (int j = 1; j <= 5; ++j) gui::WGridLabelRow(axes, j, "");
    const auto& ax = g.pp().Orientation_Axes;
    // With a single axis only its three components are shown, and the count and the step are
    // locked.
    if (g.nor < 2) {
        gui::WDialogPutInteger(axes_count, 1);
        gui::WDialogFieldState(axes_count, gui::FieldDisabled);
        gui::WDialogFieldState(axes_step, gui::FieldDisabled);
        for (int k = 1; k <= 3; ++k) gui::WGridPutCellReal(axes, 1, k, ax[0][static_cast<std::size_t>(k - 1)], format);
        orientation_rows(1);
        // Comes after orientation_rows(1), which opens columns 4 to 6 of the first row; in the
        // other order they would end up editable.
        for (int c = 4; c <= 7; ++c) gui::WGridStateCell(axes, 1, c, gui::FieldReadOnly);
    } else {
        const int n = std::clamp(g.pp().naxes, 0, Max_Orientation_Axes);  // more axes than the phase holds would read past its orientation axes
        gui::WDialogPutInteger(axes_count, n);
        if (g.nor == 2) gui::WDialogFieldState(axes_step, gui::FieldDisabled);
        else gui::WDialogPutInteger(axes_step, g.pp().N_Int_steps);
        for (int j = 1; j <= n; ++j) {
            for (int k = 1; k <= 3; ++k)
                gui::WGridPutCellReal(axes, j, k, ax[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k - 1)], format);
            // Each axis owns two neighbouring slots: axis 1 has 85 and 86, axis 2 has 87 and 88.
            // store_page reads them back by the same sums.
            Put_Grid_Code_Cell(axes, 4, j, g.value(83 + 2 * j), Code_State_Text(g.code(83 + 2 * j)), format);
            Put_Grid_Code_Cell(axes, 6, j, g.value(84 + 2 * j), Code_State_Text(g.code(84 + 2 * j)), format);
        }
        orientation_rows(n);
    }
    // Slots 12 and 13 are shown for every orientation code, beside either the single axis or the
    // list.
    g.load(pref, 1, 12);
    g.load(pref, 3, 13);
}

// The OK sequence; false (the page stays open) after the first step that failed.
bool store_page(const Profile_Page& g) {
    gui::WDialogSelect(dialog);
    // Cleared once for the whole sequence. Each test below leaves at the first failure, so an
    // error found after a group of reads comes from that group and the message names the right
    // one.
    Clear_Read_Error();
    g.store(factors, 1, 1, factor_format);
    g.store(factors, 3, 2, factor_format);
    if (Read_Error) return Show_Error_Box("Undefine Scale or Overall Displacement parameters"), false;
    // The six cell values are kept in Phase_Pattern_Cell, and only their codes are in the slots.
    // For k = 3, the first angle, the value is in column 7, the box in column 8 and the code in
    // slot 9.
    auto& abc = g.pp().Phase_Pattern_Cell;
    for (int k = 0; k < 6; ++k) {
        Get_Cell_Real(cell, 2 * k + 1, 1, abc[static_cast<std::size_t>(k)], k < 3 ? length_format : angle_format);
        Get_Grid_Code_Checkbox(cell, 2 * k + 2, 1, g.code(6 + k));
    }
    if (Read_Error) return Show_Error_Box("Undefine Cell parameters"), false;

    gui::WDialogSelect(fwhm_page);
    for (const Slot_Cell& c : g.fwhm_cells()) g.store(c.grid, c.column, c.slot);
    bool own = false;
    gui::WDialogGetCheckBox(second_box, own);
    // This switch belongs to the pattern, so it holds for every phase in it, while slots 43 to 45
    // belong to this phase alone.
    g.pattern().Ratio_Sign = own ? 1 : 0;
    if (own) g.store(second, 1, 43), g.store(second, 3, 44), g.store(second, 5, 45);
    if (Read_Error) return Show_Error_Box("Some fields are undefined (1)"), false;

    gui::WDialogSelect(asymmetry_page);
    for (const Slot_Cell& c : g.asymmetry_cells()) g.store(c.grid, c.column, c.slot);
    if (Read_Error) return Show_Error_Box("Some fields are undefined (2)"), false;

    gui::WDialogSelect(orientation_page);
    auto& ax = g.pp().Orientation_Axes;
    if (g.nor < 2) {
        for (int k = 0; k < 3; ++k) Get_Cell_Real(axes, k + 1, 1, ax[0][static_cast<std::size_t>(k)], format);
    } else {
        // The count is read into a local and clamped on the way back, so the record never takes a
        // number of axes beyond its array.
        int n = g.pp().naxes;
        Get_Field_Integer(axes_count, n);
        g.pp().naxes = std::clamp(n, 0, Max_Orientation_Axes);  // more axes than the phase holds would be read past its orientation axes later
        if (g.nor == 3) Get_Field_Integer(axes_step, g.pp().N_Int_steps);
        // Runs to the count stored just above, so an axis added on the page is read as well and
        // one that was removed is left out.
        for (int j = 1; j <= g.pp().naxes; ++j) {
            for (int k = 0; k < 3; ++k) Get_Cell_Real(axes, k + 1, j, ax[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k)], format);
            Get_Cell_Real(axes, 4, j, g.value(83 + 2 * j), format);
            Get_Grid_Code_Checkbox(axes, 5, j, g.code(83 + 2 * j));
            Get_Cell_Real(axes, 6, j, g.value(84 + 2 * j), format);
            Get_Grid_Code_Checkbox(axes, 7, j, g.code(84 + 2 * j));
        }
    }
    g.store(pref, 1, 12);
    g.store(pref, 3, 13);
    if (Read_Error) return Show_Error_Box("Some fields are undefined (3)"), false;
    return true;
}

}  // namespace

// Fills all three tabs before the dialog is shown, then handles events until Cancel, or until an
// OK for which store_page returns true.
void Dialog_Profile_Parameters(int phase, int pattern) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    Load_Page_Resources();
    Profile_Page g;
    g.ph = phase;
    g.p = pattern;
    g.tof = g.pattern().Uni != 0;
    g.npr = g.pp().Npr;
    g.nor = g.pattern().Nor;
    gui::WDialogLoad(dialog);
    std::string title;
    (void)rt::format_to(title, "(a,i2,a,a,i1,a)", "Profile Parameters: Phase ", phase, "   ", "Pattern ", pattern, " ");
    gui::WDialogTitle(title);
    g.load(factors, 1, 1, factor_format);
    g.load(factors, 3, 2, factor_format);
    const auto& abc = g.pp().Phase_Pattern_Cell;
    for (int k = 0; k < 6; ++k)
        Put_Grid_Code_Cell(cell, 2 * k + 1, 1, abc[static_cast<std::size_t>(k)], Code_State_Text(g.code(6 + k)),
                           k < 3 ? length_format : angle_format);
    // Set by the lay_out functions and then used by the bulk buttons.
    bool second_enabled = false;
    std::array<bool, 3> asymmetry_enabled{};
    lay_out_fwhm_tab(g, second_enabled);
    lay_out_asymmetry_tab(g, asymmetry_enabled);
    lay_out_orientation_tab(g);
    // The lay_out functions leave a tab page selected, so the main dialog has to be selected again
    // before it is shown.
    gui::WDialogSelect(dialog);
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        if (e.kind == gui::FieldChanged) {
            // Only a change within one field counts; the focus moving on between two
            // fields (a count typed and left, a box left) changes nothing on the page.
            if (e.first != e.second) continue;
            // A change can come from the main dialog or from a tab page, and the field calls below
            // must go to the one that owns the field.
            gui::WDialogSelect(e.dialog == fwhm_page || e.dialog == asymmetry_page || e.dialog == orientation_page ? e.dialog : dialog);
            if (e.dialog == fwhm_page && e.first == second_box) {
                bool on = false;
                gui::WDialogGetCheckBox(second_box, on);
                gui::WDialogFieldState(second, on ? gui::FieldEnabled : gui::FieldDisabled);
                // Remembered so that the bulk buttons include the second grid only while its box
                // is ticked.
                second_enabled = on;
            } else if (e.dialog == orientation_page && e.first == axes_count) {
                int n = 0;
                gui::WDialogGetInteger(axes_count, n);
                // The grid has five rows, so a larger or negative count is brought into 0..5
                // before rows are opened.
                orientation_rows(std::clamp(n, 0, 5));
            } else if (e.dialog == orientation_page && e.first == axes) {
                // Unlike the other grids, a row here has its boxes in columns 5 and 7, after three
                // columns without any.
                Update_Grid_Code_Cell(5, format);
                Update_Grid_Code_Cell(7, format);
            } else if (e.dialog == orientation_page && e.first != pref) {
                // the integration step: nothing to redraw
            } else if (e.dialog == fwhm_page || e.dialog == asymmetry_page || e.dialog == orientation_page) {
                Update_Grid_Code_Cell(2, format);
            } else if (e.first == factors) {
                Update_Grid_Code_Cell(2, factor_format);
            } else if (e.first == cell) {
                // Columns 1 to 6 hold the lengths with their boxes, and columns 7 to 12 the
                // angles.
                Update_Grid_Code_Cell(2, e.gained_column < 7 ? length_format : angle_format);
            }
            gui::WDialogSelect(dialog);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        gui::WDialogSelect(dialog);
        if (e.first == 1342 || e.first == 1343) {
            const char* state = e.first == 1342 ? "refin" : "fixed";
            // The bulk buttons act on the main dialog's own grids and on the tab in front; the
            // other two tabs keep their boxes.
            Bulk_Grid_Code_Cell(factors, 1, 1, state, factor_format);
            Bulk_Grid_Code_Cell(factors, 3, 1, state, factor_format);
            // The angles too keep six decimals, so no typed digit is lost before the OK.
            for (int c = 1; c <= 11; c += 2) Bulk_Grid_Code_Cell(cell, c, 1, state, length_format);
            int page = fwhm_page;
            gui::WDialogGetTab(tabs, page);
            std::vector<int> grids;
            if (page == fwhm_page) {
                grids = {fwhm, shape};
                if (second_enabled) grids.push_back(second);
            } else if (page == asymmetry_page) {
                if (asymmetry_enabled[1]) grids.push_back(sl_dl);
                grids.push_back(asymmetry);
                if (asymmetry_enabled[2]) grids.push_back(asymmetry_tof);
            } else if (page == orientation_page) {
                // Only the pref grid is set in bulk; the boxes in the list of axes are ticked one
                // by one.
                grids = {pref};
            }
            gui::WDialogSelect(page);
            for (int grid : grids) {
                // The column count is asked for because it varies: fwhm may have been cut to eight
                // columns. The step of two visits the value columns only.
                const int columns = gui::WInfoGrid(grid, gui::GridColumns);
                for (int c = 1; c <= columns; c += 2) Bulk_Grid_Code_Cell(grid, c, 1, state, format);
            }
            gui::WDialogSelect(dialog);
            continue;
        }
        if (e.first == 9) {
            Show_Help(g.pattern().Uni == 0 ? "dialog_refphapatprofile.htm" : "dialog_refphapatprofiletof.htm");
            continue;
        }
        if (e.first == 2) break;
        // A failed store returns false, and the loop goes on with the page still open.
        if (e.first == 1 && store_page(g)) break;
    }
    Return_To_Refinement_Page(dialog);
}

}  // namespace pardit
