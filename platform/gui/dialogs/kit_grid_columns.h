#pragma once
// Grid columns set while the dialog is loaded: the number of columns of a grid (a grid
// whose columns stand for the coefficients of a class, or for names that the data counts),
// the kind, format and list items of a column, and columns hidden from view.
//
// Every call works on a grid of the current dialog and is journalled like the calls of
// kit.h. Rows and columns are 1-based.
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_base.h"
#include "gui/core/kit_model.h"

namespace gui {

// Sets the number of columns (1 or more). The columns kept keep their titles, kinds,
// formats, list items, states, hidden marks and cells; new columns are blank text columns,
// enabled and shown; the cells of dropped columns are lost.
void WGridColumns(int field, int columns);
// The kind of a column's cells, and the format of a real column ("(F10.5)"; blank none).
// The cells keep their texts.
void WGridColumnKind(int field, int column, Cell_Kind kind, std::string_view format = {});
// The items of a list column; its cells keep their item numbers (a number past the new
// list shows blank).
void WGridColumnItems(int field, int column, const std::vector<std::string>& items);
// Hides a column from view (its cells are kept and read as before), or shows it again.
// The other columns share the width of the grid among them.
void WGridHideColumn(int field, int column, bool hidden);
// True when the column is hidden (false for a column that does not exist).
bool WGridColumnHidden(int field, int column);
// Columns at least as wide as the texts of their cells (not only their titles): a grid
// whose cells hold long texts, such as three numbers in one cell.
void WGridFitColumns(int field, bool fit);

// For the backends: a grid's columns are at least as wide as their titles (and, fitted,
// the texts of their first rows, this many), and share the room left; whether column
// index (0-based) of a grid's state is hidden.
inline constexpr int Grid_Rows_Measured = 100;
bool Grid_Column_Hidden(const Field_State& f, int index);

}  // namespace gui
