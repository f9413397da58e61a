// The background pages of a pattern: a list of points (linear interpolation or cubic
// splines) with the import of a .bgr file, and the coefficients of the analytic kinds.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "state/pattern_records.h"
#include "text/number_reading.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

// Edits the background of one pattern in place: each page fills its grids from the pattern record,
// reacts to events in a loop and copies the cells back when button 1 is pressed. Values and
// refinement codes sit in two parallel tables of global parameters, reached with the same
// zero-based n, while the signed Nba selects the kind of background. Pattern numbers start at 1,
// so p = 1 addresses the first record. Cell reads are checked as a batch: the error state is
// cleared before them and tested before the page closes.
Pattern_Record& pattern_record(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)]; }
int signed_nba(int p) { return pattern_record(p).Nba; }
void set_nba(int p, int nba) { pattern_record(p).Nba = nba; }
// Background parameter Bck_n: global parameter 14 + n.
float& bck_value(int p, int n) { return pattern_record(p).Global_Parameters[static_cast<std::size_t>(Global_First_Background - 1 + n)]; }
float& bck_code(int p, int n) { return pattern_record(p).Global_Codes[static_cast<std::size_t>(Global_First_Background - 1 + n)]; }

}  // namespace

// Nba carries two facts: its size is the number of points and its sign the method, so 8 means
// eight points joined linearly and -8 eight points with cubic splines. Point i of the grid is
// Background_Position[i - 1] with the intensity in Bck_(i-1). Count and method reach Nba only
// through button 1, after all cells have been read.
void Dialog_Background_Points(int p) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    constexpr int dialog = 127, grid = 1201;
    constexpr const char* format = "(f12.3)";
    // The data hold this many points of a pattern: the page keeps the count within it.
    constexpr int max_points = Max_Background_Points;
    Load_Page_Resources();
    gui::WDialogLoad(dialog);
    gui::WDialogColour(1200, -1, 0xFFFF00);
    gui::WDialogRangeInteger(1200, 2, max_points);
    // The lambda below captures this by reference, so it must hold the new method before fill is
    // called.
    bool linear = false;
    auto fill = [&](int n) {
        gui::WDialogPutInteger(1200, n);
        // The rows have to exist before the loop below writes labels and cells into them.
        gui::WGridRows(grid, n);
        // Refinement codes are editable only for linear interpolation; with splines column 3 and
        // the two bulk buttons are locked.
        gui::WGridStateColumn(grid, 3, linear ? gui::FieldEnabled : gui::FieldReadOnly);
        gui::WDialogFieldState(1342, linear ? gui::FieldEnabled : gui::FieldDisabled);
        gui::WDialogFieldState(1343, linear ? gui::FieldEnabled : gui::FieldDisabled);
        for (int i = 1; i <= n; ++i) {
            gui::WGridLabelRow(grid, i, Row_Label("", i));
            gui::WGridPutCellReal(grid, i, 1, pattern_record(p).Background_Position[static_cast<std::size_t>(i - 1)], format);
            // The state shown comes from the stored code: 0 is shown as fixed, 1.0 as refin, and a
            // number shared with another code as refco.
            if (linear) Put_Grid_Code_Cell(grid, 2, i, bck_value(p, i - 1), Code_State_Text(bck_code(p, i - 1)), format);
            else gui::WGridPutCellReal(grid, i, 2, bck_value(p, i - 1), format);
        }
    };
    // Kept unchanged for the whole dialog, because button 1 compares the final count and method
    // with it.
    const int nba = signed_nba(p);
    gui::WDialogTitle(std::string(nba > 0 ? "Linear interpolation between a set of Background Points: "
                                          : "Interpolation by Cubic splines between a set of Background Points: ") +
                      "Pattern " + std::to_string(p));
    const int n0 = std::min(std::abs(nba), max_points);  // more points than Background_Position holds would be read past it
    // A pattern without points has no method to show either, since zero has no sign; the grid and
    // the bulk buttons start disabled.
    if (n0 == 0) {
        gui::WDialogFieldState(grid, gui::FieldDisabled);
        gui::WDialogFieldState(1342, gui::FieldDisabled);
        gui::WDialogFieldState(1343, gui::FieldDisabled);
    } else {
        linear = nba > 0;
        gui::WDialogPutRadioButton(linear ? 1198 : 1199);
        fill(n0);
    }
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            // e.first and e.second are tested independently: one event can update a code cell of
            // the grid and also act on the count or on a method button.
            if (e.first == grid) Update_Grid_Code_Cell(3, format);
            int n = 0;
            gui::WDialogGetInteger(1200, n);
            if (e.second == 1200) {
                // A changed count only resizes and relabels the grid. The pattern record is not
                // touched here, so its points remain until the cells are read back.
                n = std::clamp(n, 0, max_points);
                gui::WGridRows(grid, n);
                for (int i = 1; i <= n; ++i) gui::WGridLabelRow(grid, i, Row_Label("", i));
                // The column state is applied again after the resize, so that added rows are also
                // locked in spline mode.
                if (!linear) gui::WGridStateColumn(grid, 3, gui::FieldReadOnly);
            } else if (e.second == 1198) {
                // The method changes only with enough points: one point is refused here, two are
                // accepted. After a refusal linear keeps its value.
                if (n < 2) {
                    Show_Error_Box("You need 2 points as minimum");
                } else {
                    gui::WGridStateColumn(grid, 3, gui::FieldEnabled);
                    gui::WDialogFieldState(1342, gui::FieldEnabled);
                    gui::WDialogFieldState(1343, gui::FieldEnabled);
                    for (int i = 1; i <= n; ++i) Redraw_Grid_Code_Cell(grid, 2, i, format);
                    linear = true;
                }
            } else if (e.second == 1199) {
                // Splines ask for more points than lines: four are refused, five are accepted.
                if (n < 5) {
                    Show_Error_Box("You need 5 points as minimum");
                } else {
                    gui::WGridStateColumn(grid, 3, gui::FieldReadOnly);
                    gui::WDialogFieldState(1342, gui::FieldDisabled);
                    gui::WDialogFieldState(1343, gui::FieldDisabled);
                    linear = false;
                }
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1342 || e.first == 1343) {
            // The loop follows the rows the grid has now, which may differ from the number of
            // points stored in the record.
            const int rows = gui::WInfoGrid(grid, gui::GridRows);
            for (int i = 1; i <= rows; ++i) Bulk_Grid_Code_Cell(grid, 2, i, e.first == 1342 ? "refin" : "fixed", format);
            continue;
        }
        if (e.first == 1506) {
            std::string name = In_File_Dialog_Folder("*.bgr");
            gui::WSelectFile("Background Input File|*.bgr|", gui::LoadDialog | gui::MustExist, name, "Importing Background File");
            // Without a confirmed choice the name is not used and the page stays as it was.
            if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) continue;
            int count = 0;
            bool codes = false;
            // A file that cannot be opened yields no lines, so count stays 0.
            std::ifstream in(name);
            std::string line;
            while (in && std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();  // a record of a DOS file
                // Anything beyond column 150 is ignored, numbers included.
                if (line.size() > 150) line.resize(150);
                // For a line of blanks find_first_not_of returns npos, so erase removes the whole
                // line and the next test skips it.
                line.erase(0, line.find_first_not_of(" \t"));
                if (line.empty() || line[0] == '!') continue;  // line[0] of an empty line is out of bounds
                // The numbers of the line up to its first word that is none.
                std::vector<float> v(5, 0.0f);
                // Both arrays are made anew for each line, so no number of an earlier line can
                // remain in them.
                std::vector<int> iv(5, 0);
                int k = 0;
                odx::GETNUM(line, v, iv, k);
                // Two numbers are a position and an intensity, a third is the refinement code:
                // "10.5 230.0 1.0" stores 10.5, 230.0 and code 1.0. A line with another count of
                // numbers is skipped and does not use up a point.
                if (k != 2 && k != 3) continue;
                // The data hold max_points points: further lines are not taken.
                if (count >= max_points) break;
                ++count;
                pattern_record(p).Background_Position[static_cast<std::size_t>(count - 1)] = v[0];
                bck_value(p, count - 1) = v[1];
                // A missing code is written as 0 (fixed), which also replaces the code this slot
                // had before the import.
                bck_code(p, count - 1) = k == 3 ? v[2] : 0.0f;
                if (k == 3) codes = true;
            }
            linear = !(codes || count == 0);
            gui::WDialogPutRadioButton(linear ? 1198 : 1199);
            fill(count);
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refpatbackground.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        int n = 0;
        gui::WDialogGetInteger(1200, n);
        n = std::clamp(n, 0, max_points);  // more points than Background_Position holds would be written past it
        bool lin = false;
        // The method is taken from the radio button itself, not from the variable linear that
        // tracks the events.
        gui::WDialogGetRadioButton(1198, lin);
        Clear_Read_Error();
        for (int i = 1; i <= n; ++i) {
            Get_Cell_Real(grid, 1, i, pattern_record(p).Background_Position[static_cast<std::size_t>(i - 1)], format);
            Get_Cell_Real(grid, 2, i, bck_value(p, i - 1), format);
            // A ticked point keeps its number and multiplier: OK on an untouched page must
            // not drop a constraint of the file (points refined as one, a multiplier) nor
            // renumber every refined parameter; a box ticked afresh (code 0) becomes 1.0.
            if (lin) Get_Grid_Code_Checkbox(grid, 3, i, bck_code(p, i - 1));
        }
        // A cell that could not be read keeps the page open for correction, with Nba still
        // unchanged.
        if (!Fields_Read()) continue;
        // Six spline points are stored as -6, six linear ones as 6. Nba is written only when the
        // count or the method differs from the value at opening.
        if (n != std::abs(nba) || lin != (nba > 0)) set_nba(p, lin ? n : -n);
        break;
    }
    Unload_Page(dialog);
}

// One page serves several analytic kinds, chosen by Nba, which is never changed here. The switch
// describes the layout once in cells, and both the display and the reading back follow that table.
// For an Nba outside the cases the table stays empty, so no coefficient is shown or stored.
void Dialog_Background_Polynomial(int p) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    constexpr int dialog = 128;
    constexpr const char* format = "(g12.5)";
    Load_Page_Resources();
    gui::WDialogLoad(dialog);
    const int nba = signed_nba(p);
    // A run of consecutive coefficients in one grid row. Coefficient k of the run has its value in
    // column 2k + 1 and its tick box in 2k + 2: in {1106, 12, 6}, k = 2 is Bck_14 in columns 5 and
    // 6.
    struct Cells {
        int grid, first_bck, count;
    };
    std::vector<Cells> cells;
    std::string title;
    switch (nba) {
        case 0:
            title = "6 Coefficients Polynomial Background: ";
            cells = {{1042, 0, 6}};
            gui::WDialogPutString(1202, " ");
            gui::WDialogFieldState(1106, gui::FieldDisabled);
            gui::WDialogFieldState(1197, gui::FieldDisabled);
            break;
        case 1:
            title = "Background read from file and transformed by 4 coefficients expression: ";
            cells = {{1042, 0, 4}};
            gui::WDialogPutString(1203, " ");
            gui::WDialogFieldState(1106, gui::FieldDisabled);
            gui::WDialogFieldState(1197, gui::FieldDisabled);
            // Only four coefficients are used, filling columns 1 to 8; columns 9 to 12 would
            // belong to the fifth and sixth, so they are locked.
            for (int c = 9; c <= 12; ++c) gui::WGridStateColumn(1042, c, gui::FieldReadOnly);
            break;
        case -1:
            title = "Debye-like (12 Coeff.) + Polynomial Function: ";
            // The three grids cover Bck_0 to 5, 12 to 17 and 18 to 23; Bck_6 to 11 are not shown
            // for this kind.
            cells = {{1042, 0, 6}, {1106, 12, 6}, {1197, 18, 6}};
            break;
        case -3:
        case -4:
            title = nba == -3 ? "12 Coefficients Polynomial Background: " : "12 Coefficients Fourier-Cosine series background: ";
            // Twelve consecutive coefficients split over two grids: Bck_0 to 5, then Bck_6 to 11.
            cells = {{1106, 0, 6}, {1197, 6, 6}};
            gui::WDialogPutString(1202, "Background Polynomial");
            gui::WDialogPutString(1203, " ");
            gui::WDialogFieldState(1042, gui::FieldDisabled);
            break;
        default: break;
    }
    if (!title.empty()) gui::WDialogTitle(title + "Pattern " + std::to_string(p));
    for (int g : {1042, 1106, 1197}) gui::WGridLabelRow(g, 1, g == 1042 ? "Coefficients" : "Coefficents");
    // With a null argument each state follows the stored code; with a text every coefficient gets
    // that state. The numbers come from the pattern record in both cases.
    auto put_all = [&](const char* forced) {
        for (const Cells& c : cells)
            for (int k = 0; k < c.count; ++k) {
                const int n = c.first_bck + k;
                Put_Grid_Code_Cell(c.grid, 2 * k + 1, 1, bck_value(p, n), forced ? std::string(forced) : Code_State_Text(bck_code(p, n)), format);
            }
    };
    put_all(nullptr);
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            Update_Grid_Code_Cell(2, format);
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1342 || e.first == 1343) {
            put_all(e.first == 1342 ? "refin" : "fixed");
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refpatbackground.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        Clear_Read_Error();
        for (const Cells& c : cells)
            for (int k = 0; k < c.count; ++k) {
                const int n = c.first_bck + k;
                // The column arithmetic must match that of put_all, or a value would return to a
                // different coefficient.
                Get_Cell_Real(c.grid, 2 * k + 1, 1, bck_value(p, n), format);
                Get_Grid_Code_Checkbox(c.grid, 2 * k + 2, 1, bck_code(p, n));
            }
        if (Fields_Read()) break;
    }
    Unload_Page(dialog);
}

}  // namespace pardit
