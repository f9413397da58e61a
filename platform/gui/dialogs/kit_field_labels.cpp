// Labels changed at run time: the column titles of a grid (a grid whose columns mean
// different things by what the data holds), and the pages of a tab that are shown.
#include <algorithm>

#include "gui/core/kit_calls.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/core/kit_base.h"

namespace gui {

// The tests run from dialog to field to kind to column, since each relies on the one before. Only
// titles that exist can be changed, so a grid without titles has no column to label here, although
// it has one column of cells.
void WGridLabelColumn(int field, int column, std::string_view label) {
    detail::Call c("WGridLabelColumn");
    c.i("field", field).i("column", column).s("text", label);
    Kit_Model& m = model();
    auto d = m.dialogs.find(m.current_dialog);
    Field_State* f = d == m.dialogs.end() ? nullptr : d->second.field(field);
    if (d == m.dialogs.end()) c.refuse(ErrNoDialog, "no dialog loaded");
    else if (!f) c.refuse(ErrNoField, "no field " + std::to_string(field) + " in dialog " + std::to_string(d->first));
    else if (f->t.kind != Field_Kind::Grid) c.refuse(ErrFieldKind, "field " + std::to_string(field) + " is of another kind");
    else if (column < 1 || column > static_cast<int>(f->t.options.size())) c.refuse(ErrBadValue, "no column " + std::to_string(column));
    else f->t.options[static_cast<std::size_t>(column - 1)] = std::string(label);
    c.done();
}

// Pages beyond the count are cut from the field's lists, so a larger count later does not bring
// them back. Their dialogs stay loaded, and unload_pages still finds them by their parent.
void WDialogTabPagesShown(int field, int count) {
    detail::Call c("WDialogTabPagesShown");
    c.i("field", field).i("count", count);
    Kit_Model& m = model();
    auto d = m.dialogs.find(m.current_dialog);
    Field_State* f = d == m.dialogs.end() ? nullptr : d->second.field(field);
    if (d == m.dialogs.end()) c.refuse(ErrNoDialog, "no dialog loaded");
    else if (!f) c.refuse(ErrNoField, "no field " + std::to_string(field) + " in dialog " + std::to_string(d->first));
    else if (f->t.kind != Field_Kind::Tab) c.refuse(ErrFieldKind, "field " + std::to_string(field) + " is of another kind");
    else if (count < 1) c.refuse(ErrBadValue, "a tab shows one page at least");
    else {
        const auto n = static_cast<std::size_t>(count);
        if (f->t.pages.size() > n) f->t.pages.resize(n);
        if (f->t.options.size() > n) f->t.options.resize(n);
        // Option and page are repaired apart. With pages 11, 12, 13, option 3 and page 13, a count
        // of 2 leaves 11 and 12, sets the option to 1, and, as 13 is gone, the page to 11.
        if (f->option > count) f->option = 1;
        if (!f->t.pages.empty() && std::find(f->t.pages.begin(), f->t.pages.end(), f->page) == f->t.pages.end())
            f->page = f->t.pages.front();
    }
    c.done();
}

}  // namespace gui
