// Grid columns changed while a dialog is loaded. The cells of a grid are held row by row,
// so a new column count lays every row out again.
#include "gui/dialogs/kit_grid_columns.h"

#include <algorithm>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace {

// The column titles in options carry the column count; a grid without titles counts as one column,
// so the row arithmetic below never works with zero.
int columns_of(const Field_State& f) { return static_cast<int>(std::max<std::size_t>(1, f.t.options.size())); }

// Finds the field in the current dialog, or refuses the call with a code for the reason (no
// dialog, no field, another kind) and returns null. The dialog test comes first because f is null
// in that case too.
Field_State* grid_field(Call& c, int field) {
    Kit_Model& m = model();
    auto d = m.dialogs.find(m.current_dialog);
    Field_State* f = d == m.dialogs.end() ? nullptr : d->second.field(field);
    if (d == m.dialogs.end()) c.refuse(ErrNoDialog, "no dialog loaded");
    else if (!f) c.refuse(ErrNoField, "no field " + std::to_string(field) + " in dialog " + std::to_string(d->first));
    else if (f->t.kind != Field_Kind::Grid) c.refuse(ErrFieldKind, "field " + std::to_string(field) + " is of another kind");
    else return f;
    return nullptr;
}

// Adds the check of the 1-based column to grid_field; a null result means the refusal is already
// in the journal and the caller has only to end its call.
Field_State* grid_column(Call& c, int field, int column) {
    Field_State* f = grid_field(c, field);
    if (f && (column < 1 || column > columns_of(*f))) {
        c.refuse(ErrBadValue, "no column " + std::to_string(column));
        return nullptr;
    }
    return f;
}

// A row-by-row array laid out again for a new column count; blank is the fill of new cells.
template <typename T>
void relay(std::vector<T>& cells, int rows, int before, int after, const T& blank) {
    // The new array starts out blank, and the columns that both layouts have are copied over. From
    // 3 columns to 2, the cell of row 1, column 1 (0-based) moves from index 4 to index 3.
    std::vector<T> out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(after), blank);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < std::min(before, after); ++c) {
            const std::size_t from = static_cast<std::size_t>(r * before + c);
            // The old array may be shorter than rows times columns; a cell that it does not hold
            // stays blank.
            if (from < cells.size()) out[static_cast<std::size_t>(r * after + c)] = cells[from];
        }
    cells = std::move(out);
}

}  // namespace

void WGridColumns(int field, int columns) {
    Call c("WGridColumns");
    c.i("field", field).i("columns", columns);
    if (Field_State* f = grid_field(c, field)) {
        if (columns < 1) {
            c.refuse(ErrBadValue, "a grid has one column at least");
        } else if (columns != columns_of(*f) || f->t.options.empty()) {
            // The old count must be read before options is resized, since columns_of derives it
            // from there. A grid without titles comes through here even for one column, so that it
            // gets its title entry.
            const int before = columns_of(*f), rows = std::max(0, f->t.rows);
            relay(f->cells, rows, before, columns, std::string());
            relay(f->cell_state, rows, before, columns, -1);
            relay(f->cell_colour, rows, before, columns, -1);
            const auto n = static_cast<std::size_t>(columns);
            f->t.options.resize(n);
            // These arrays may be shorter than the column count, a missing entry standing for the
            // default, so they are cut but not grown. Cutting keeps a dropped column's kind from
            // coming back when the grid is widened again.
            if (f->t.column_kinds.size() > n) f->t.column_kinds.resize(n);
            if (f->t.column_formats.size() > n) f->t.column_formats.resize(n);
            if (f->t.column_items.size() > n) f->t.column_items.resize(n);
            f->column_state.resize(n, FieldEnabled);
            if (f->column_hidden.size() > n) f->column_hidden.resize(n);
        }
    }
    c.done();
}

void WGridColumnKind(int field, int column, Cell_Kind kind, std::string_view format) {
    Call c("WGridColumnKind");
    c.i("field", field).i("column", column).i("kind", static_cast<int>(kind)).s("format", format);
    if (Field_State* f = grid_column(c, field, column)) {
        const auto k = static_cast<std::size_t>(column - 1);
        // Columns before this one without a kind of their own stay text columns.
        if (f->t.column_kinds.size() <= k) f->t.column_kinds.resize(k + 1, Cell_Kind::Text);
        f->t.column_kinds[k] = kind;
        if (f->t.column_formats.size() <= k) f->t.column_formats.resize(k + 1);
        // The format is kept for a real column alone; changing the column to another kind clears
        // it.
        f->t.column_formats[k] = kind == Cell_Kind::Real ? std::string(format) : std::string();
    }
    c.done();
}

void WGridColumnItems(int field, int column, const std::vector<std::string>& items) {
    Call c("WGridColumnItems");
    c.i("field", field).i("column", column).i("count", static_cast<int>(items.size()));
    for (const std::string& s : items) c.s("item", s);
    if (Field_State* f = grid_column(c, field, column)) {
        const auto k = static_cast<std::size_t>(column - 1);
        // Entries up to this column are made on demand, so setting column 3 first leaves empty
        // lists for columns 1 and 2.
        if (f->t.column_items.size() <= k) f->t.column_items.resize(k + 1);
        f->t.column_items[k] = items;
    }
    c.done();
}

void WGridHideColumn(int field, int column, bool hidden) {
    Call c("WGridHideColumn");
    c.i("field", field).i("column", column).i("hidden", hidden);
    if (Field_State* f = grid_column(c, field, column)) {
        const auto k = static_cast<std::size_t>(column - 1);
        if (f->column_hidden.size() <= k) f->column_hidden.resize(k + 1, 0);
        f->column_hidden[k] = hidden ? 1 : 0;
    }
    c.done();
}

void WGridFitColumns(int field, bool fit) {
    Call c("WGridFitColumns");
    c.i("field", field).i("fit", fit);
    if (Field_State* f = grid_field(c, field)) f->columns_fit = fit;
    c.done();
}

bool WGridColumnHidden(int field, int column) {
    Call c("WGridColumnHidden");
    c.i("field", field).i("column", column);
    bool hidden = false;
    // A refused column leaves hidden at false, and that value is still journalled. The helper
    // counts from 0, hence the minus one.
    if (Field_State* f = grid_column(c, field, column)) hidden = Grid_Column_Hidden(*f, column - 1);
    c.i("value", hidden).done();
    return hidden;
}

// column_hidden reaches only as far as the columns that were set, so an index past its end means a
// shown column.
bool Grid_Column_Hidden(const Field_State& f, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < f.column_hidden.size() && f.column_hidden[static_cast<std::size_t>(index)] != 0;
}

}  // namespace gui
