/*
 * Wraps the gui kit's calls for dialog fields and grid cells so that callers get plain values
 * back.
 */
#include "zentrel/window/dialog_fields.h"

#include "gui/kit.h"

namespace zentrel {

bool Grid_Cell_Real(int grid, int row, int column, float& v) {
    // The result is discarded: this call clears an earlier error, which the test after the read
    // would otherwise blame on this cell.
    gui::WInfoError(gui::ErrorLast);
    double d = v;
    gui::WGridGetCellReal(grid, row, column, d);
    if (gui::WInfoError(gui::ErrorLast) != 0) return false;
    v = static_cast<float>(d);
    return true;
}

int Grid_Cell_Flag(int grid, int row, int column) {
    bool b = false;
    gui::WGridGetCellCheckBox(grid, row, column, b);
    return b ? 1 : 0;
}

void Grid_Set_Column(int grid, int rows, int column, bool on) {
    for (int i = 1; i <= rows; ++i) gui::WGridPutCellCheckBox(grid, i, column, on);
}

bool Dialog_Checked(int field) {
    bool b = false;
    gui::WDialogGetCheckBox(field, b);
    return b;
}

}  // namespace zentrel
