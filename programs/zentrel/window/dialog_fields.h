#pragma once
// Small read and write helpers for the fields and grid cells of Zentrel's dialogs.

namespace zentrel {

// A real cell of a grid into v; false (v kept) when the text of the cell is no number.
bool Grid_Cell_Real(int grid, int row, int column, float& v);
// A check-box cell of a grid: 1 ticked, 0 not.
int Grid_Cell_Flag(int grid, int row, int column);
// Ticks or clears the check boxes of one column, rows 1 to rows.
void Grid_Set_Column(int grid, int rows, int column, bool on);
// A check box of the current dialog.
bool Dialog_Checked(int field);

}  // namespace zentrel
