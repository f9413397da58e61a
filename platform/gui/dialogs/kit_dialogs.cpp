// Dialogs and their fields.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "gui/core/backend.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_text.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace {

// The field of the current dialog; null (and the call refused) when there is none.
Field_State* dialog_field(Call& c, int id) {
    // The pointer returned leads into the dialog's own field list, so it must not be held across a
    // load or unload of that dialog. A refusal is made here, so callers just skip their work on
    // null and still reach done().
    Kit_Model& m = model();
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog loaded");
        return nullptr;
    }
    Field_State* f = d->second.field(id);
    if (!f) c.refuse(ErrNoField, "no field " + std::to_string(id) + " in dialog " + std::to_string(d->first));
    return f;
}

// Fields whose text is their value (the others show their label).
bool has_text(const Field_State* f) {
    // WDialogPutString and WDialogGetString both ask this, so a string put into a field is read
    // back from the same member.
    return f->t.kind == Field_Kind::Text || f->t.kind == Field_Kind::MultiText || f->t.kind == Field_Kind::Combo;
}

// Refuses the call itself when no kind matches. Callers nest it inside the dialog_field test, so a
// missing field is refused once and its kind is not looked at.
bool kind_is(Call& c, const Field_State* f, std::initializer_list<Field_Kind> kinds) {
    for (Field_Kind k : kinds)
        if (f->t.kind == k) return true;
    c.refuse(ErrFieldKind, "field " + std::to_string(f->t.id) + " is of another kind");
    return false;
}

}  // namespace

// ---- Dialogs --------------------------------------------------------------------------------

void WDialogDefine(Dialog_Template dialog) {
    // The id is read before the move because the template is handed over whole and is needed again
    // for the call record. Defining an id again replaces its template; dialogs already loaded keep
    // their own copies of the fields until they are loaded again.
    const int id = dialog.id;
    model().dialog_templates[id] = std::move(dialog);
    Call("WDialogDefine").i("dialog", id).done();
}

namespace {

// Loads a dialog into the model for WDialogLoad; false (the call refused) without its
// resource.
bool load_dialog(Call& c, int dialog_id, int owner) {
    // Builds a fresh Dialog_State from the template, stores it, loads the dialogs of its tab
    // pages, and then makes it current. Loading an id that is already loaded replaces it, so
    // values put into its fields start again from the template. With an unknown id the model and
    // the current dialog stay as they were.
    Kit_Model& m = model();
    auto it = m.dialog_templates.find(dialog_id);
    if (it == m.dialog_templates.end()) {
        c.refuse(ErrNoDialog, "no dialog " + std::to_string(dialog_id));
    } else {
        Dialog_State d;
        d.id = dialog_id;
        d.caption = ktext::trim(it->second.caption);
        d.width = it->second.width;
        d.height = it->second.height;
        d.font_size = it->second.font_size;
        d.captioned = it->second.captioned;
        d.child = it->second.child;
        for (const Field_Template& t : it->second.fields) {
            Field_State f;
            f.t = t;
            f.back = t.background;
            f.fore = t.foreground;
            // Buttons are taken in template order, and a ticked one clears those before it in its
            // group. With buttons A and B of group 1 both marked, A is ticked first, then B clears
            // A, so one tick remains.
            if (t.initially_checked) {
                // One ticked radio button of a group: a later one marked wins.
                if (t.kind == Field_Kind::Radio)
                    for (Field_State& o : d.fields)
                        if (o.t.kind == Field_Kind::Radio && o.t.radio_group == t.radio_group) o.checked = false;
                f.checked = true;
            }
            if (t.initially_disabled) {
                f.state = FieldDisabled;
                f.enabled = false;
            }
            if (t.initially_read_only) f.state = FieldReadOnly;
            // One string for each cell, row after row. A grid without column titles still counts
            // as one column, and a negative row count gives no cells.
            if (t.kind == Field_Kind::Grid)
                f.cells.assign(static_cast<std::size_t>(std::max(0, t.rows)) * std::max<std::size_t>(1, t.options.size()),
                               std::string());
            d.fields.push_back(f);
        }
        // Needs the complete field list: it fills in starting texts, numbers and pages, and gives
        // grids their state, colour and label arrays beside the cells.
        detail::prepare_fields(d);
        d.owner = owner;
        // Stored before load_pages runs, because load_pages looks the dialog up in the model, and
        // because a page that refers back to this id is then found as loaded and not loaded again
        // without end.
        m.dialogs[dialog_id] = d;
        detail::load_pages(dialog_id);
        // Must come after load_pages: each page is loaded through WDialogLoad, which makes that
        // page the current dialog.
        m.current_dialog = dialog_id;
        return true;
    }
    return false;
}

}  // namespace

void WDialogLoad(int dialog_id) {
    Call c("WDialogLoad");
    c.i("dialog", dialog_id);
    load_dialog(c, dialog_id, 0);
    c.done();
}

// Differs from the form with one argument in the owner it stores. A parent that is not open
// refuses the call but does not stop the load, so the dialog is current afterwards if its template
// exists.
void WDialogLoad(int dialog_id, int parent_window) {
    Kit_Model& m = model();
    Call c("WDialogLoad");
    c.i("dialog", dialog_id).i("parent", parent_window);
    // A window that is not open is refused, and the dialog is loaded as the root's.
    const bool open = parent_window == root_window || m.windows.count(parent_window);
    if (!open) c.refuse(ErrNoWindow, "no window " + std::to_string(parent_window));
    load_dialog(c, dialog_id, open ? parent_window : root_window);
    c.done();
}

// An id that is not loaded is refused, and the dialog that was current stays so.
void WDialogSelect(int dialog_id) {
    Kit_Model& m = model();
    Call c("WDialogSelect");
    c.i("dialog", dialog_id);
    if (m.dialogs.count(dialog_id)) m.current_dialog = dialog_id;
    else c.refuse(ErrNoDialog, "no dialog " + std::to_string(dialog_id));
    c.done();
}

// Marks the current dialog as shown and keeps its type; the model is all that changes here.
void WDialogShow(int type) {
    Kit_Model& m = model();
    Call c("WDialogShow");
    c.i("dialog", m.current_dialog).i("type", type);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog loaded");
    } else {
        d->second.shown = true;
        d->second.type = type;
        // The counter rises with each show, so a dialog shown later has the higher number, and
        // showing one again makes it the newest.
        d->second.shown_order = ++m.dialog_shows;
    }
    c.done();
}

// The dialog stays loaded and current, so its fields can still be read, or it can be shown again
// with the values it holds.
void WDialogHide() {
    Kit_Model& m = model();
    Call c("WDialogHide");
    c.i("dialog", m.current_dialog);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) c.refuse(ErrNoDialog, "no dialog loaded");
    else d->second.shown = false;
    c.done();
}

// Removes the current dialog together with its tab pages, and clears the references that the main
// window and the panes hold to it before the entry goes.
void WDialogUnload() {
    Kit_Model& m = model();
    Call c("WDialogUnload");
    c.i("dialog", m.current_dialog);
    detail::unload_pages(m.current_dialog);
    if (m.main.client_dialog == m.current_dialog) m.main.client_dialog = 0;
    for (auto& [h, w] : m.windows)
        if (w.pane_dialog == m.current_dialog) w.pane_dialog = 0;  // the pane stays, empty
    if (!m.dialogs.erase(m.current_dialog)) c.refuse(ErrNoDialog, "no dialog loaded");
    // The first entry left in the model becomes current, which need not be the dialog that was
    // current earlier. A program that wants a certain one calls WDialogSelect. With none left the
    // current dialog is 0.
    m.current_dialog = m.dialogs.empty() ? 0 : m.dialogs.begin()->first;
    c.done();
}

// The text goes to the value of text, multi-line and combo fields and to the label of the other
// kinds listed. For multi-line fields the line ends are first brought to a single newline.
void WDialogPutString(int field, std::string_view text) {
    Call c("WDialogPutString");
    c.i("field", field).s("text", text);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Text, Field_Kind::Label, Field_Kind::Group, Field_Kind::PushButton,
                           Field_Kind::CheckBox, Field_Kind::Radio, Field_Kind::MultiText, Field_Kind::Combo,
                           Field_Kind::Toggle, Field_Kind::ImageButton}))
            (has_text(f) ? f->text : f->t.label) =
                f->t.kind == Field_Kind::MultiText ? detail::normalised_lines(text) : std::string(text);
    c.done();
}

// On a refusal the caller's text is left as it was, and that unchanged text is what the call
// record shows.
void WDialogGetString(int field, std::string& text) {
    Call c("WDialogGetString");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Text, Field_Kind::Label, Field_Kind::Group, Field_Kind::PushButton,
                           Field_Kind::CheckBox, Field_Kind::Radio, Field_Kind::MultiText, Field_Kind::Combo,
                           Field_Kind::Toggle, Field_Kind::ImageButton}))
            text = has_text(f) ? f->text : f->t.label;
    c.s("text", text).done();
}

void WDialogPutInteger(int field, int value) {
    Call c("WDialogPutInteger");
    c.i("field", field).i("value", value);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Integer, Field_Kind::Spinner, Field_Kind::Trackbar, Field_Kind::Progress})) {
            // An integer field takes the value as given; the other kinds hold it within their
            // range. The upper end is never taken below the lower, since std::clamp needs ordered
            // ends: with minimum 10 and maximum 5, every value becomes 10.
            f->integer = f->t.kind == Field_Kind::Integer ? value : std::clamp(value, f->t.minimum, std::max(f->t.minimum, f->t.maximum));
            f->text = std::to_string(f->integer);
            // A number put by the program replaces unreadable typed text, so the next
            // WDialogGetInteger succeeds.
            f->bad_read = false;
        }
    c.done();
}

void WDialogGetInteger(int field, int& value) {
    Call c("WDialogGetInteger");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Integer, Field_Kind::Spinner, Field_Kind::Trackbar, Field_Kind::Progress})) {
            // bad_read says that the text in the field is no number. The caller's value is then
            // left alone, and the older integer is not passed off as the present one.
            if (f->bad_read) c.refuse(ErrBadRead, "field " + std::to_string(field) + " holds no number");
            else value = f->integer;
        }
    c.i("value", value).done();
}

void WDialogPutReal(int field, double value) {
    Call c("WDialogPutReal");
    c.i("field", field).r("value", value);
    if (Field_State* f = dialog_field(c, field)) {
        // A spinner of reals is handled by its own helper. A spinner of integers falls through to
        // kind_is and is refused.
        if (f->t.kind == Field_Kind::Spinner && f->t.real_values) detail::put_spinner_real(*f, value);
        else if (kind_is(c, f, {Field_Kind::Real})) {
            f->real = value;
            f->text = f->t.format.empty() ? detail::real_text(value) : detail::real_in_format(value, f->t.format);
            f->bad_read = false;
        }
    }
    c.done();
}

void WDialogGetReal(int field, double& value) {
    Call c("WDialogGetReal");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if ((f->t.kind == Field_Kind::Spinner && f->t.real_values) || kind_is(c, f, {Field_Kind::Real})) {
            if (f->bad_read) c.refuse(ErrBadRead, "field " + std::to_string(field) + " holds no number");
            else value = f->real;
        }
    c.r("value", value).done();
}

void WDialogPutCheckBox(int field, bool checked) {
    Call c("WDialogPutCheckBox");
    c.i("field", field).i("value", checked);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::CheckBox, Field_Kind::Toggle})) f->checked = checked;
    c.done();
}

void WDialogGetCheckBox(int field, bool& checked) {
    Call c("WDialogGetCheckBox");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::CheckBox, Field_Kind::Toggle})) checked = f->checked;
    c.i("value", checked).done();
}

void WDialogPutRadioButton(int field) {
    Kit_Model& m = model();
    Call c("WDialogPutRadioButton");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Radio}))
            for (Field_State& o : m.dialogs[m.current_dialog].fields)
                if (o.t.kind == Field_Kind::Radio && o.t.radio_group == f->t.radio_group) o.checked = &o == f;
    c.done();
}

void WDialogGetRadioButton(int field, bool& selected) {
    Call c("WDialogGetRadioButton");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Radio})) selected = f->checked;
    c.i("value", selected).done();
}

void WDialogPutOption(int field, int option) {
    Call c("WDialogPutOption");
    c.i("field", field).i("value", option);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::DropDown, Field_Kind::Tab, Field_Kind::ListBox, Field_Kind::Combo})) {
            // Option 0 is accepted for a drop-down alone; for tabs, list boxes and combos it is
            // refused like any other number outside the list.
            if (option == 0 && f->t.kind == Field_Kind::DropDown)
                f->option = 0;  // no item selected
            else if (option < 1 || option > static_cast<int>(f->t.options.size()))
                c.refuse(ErrBadValue, "no item " + std::to_string(option) + " in field " + std::to_string(field));
            else
                f->option = option;
            // A refused option does not leave the function, so the range is tested again here. The
            // page follows the item: option 2 selects pages[1].
            if (f->t.kind == Field_Kind::Tab && option >= 1 && option <= static_cast<int>(f->t.pages.size()))
                f->page = f->t.pages[static_cast<std::size_t>(option - 1)];
            // Choosing an item of a combo also replaces its text, typed or not.
            if (f->t.kind == Field_Kind::Combo && option >= 1 && option <= static_cast<int>(f->t.options.size()))
                f->text = f->t.options[static_cast<std::size_t>(option - 1)];
        }
    c.done();
}

void WDialogGetOption(int field, int& option) {
    Call c("WDialogGetOption");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::DropDown, Field_Kind::Tab, Field_Kind::ListBox, Field_Kind::Combo})) option = f->option;
    c.i("value", option).done();
}

namespace {

std::string* grid_cell(Call& c, Field_State* f, int row, int column) {
    // Cells lie row after row, with row and column counted from 1. With 3 columns, row 2 column 3
    // is at (2 - 1) * 3 + 3 - 1 = 5, the last cell of the second row.
    const int columns = static_cast<int>(std::max<std::size_t>(1, f->t.options.size()));
    if (row < 1 || row > f->t.rows || column < 1 || column > columns) {
        c.refuse(ErrBadValue, "no cell " + std::to_string(row) + "," + std::to_string(column));
        return nullptr;
    }
    return &f->cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
}

}  // namespace

void WDialogPutCell(int field, int row, int column, std::string_view text) {
    Call c("WDialogPutCell");
    c.i("field", field).i("row", row).i("column", column).s("text", text);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Grid}))
            if (std::string* s = grid_cell(c, f, row, column)) *s = std::string(text);
    c.done();
}

void WDialogGetCell(int field, int row, int column, std::string& text) {
    Call c("WDialogGetCell");
    c.i("field", field).i("row", row).i("column", column);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Grid}))
            if (std::string* s = grid_cell(c, f, row, column)) text = *s;
    c.s("text", text).done();
}

void WDialogSetField(int field) {
    Call c("WDialogSetField");
    c.i("field", field);
    // The focus is kept as the field's number, not as a pointer, and is changed only after the
    // field was found.
    if (dialog_field(c, field)) model().dialogs[model().current_dialog].focus = field;
    c.done();
}

void WDialogFieldState(int field, int state) {
    Call c("WDialogFieldState");
    c.i("field", field).i("value", state);
    if (Field_State* f = dialog_field(c, field)) {
        if (state < FieldDisabled || state > FieldReadOnly) {
            c.refuse(ErrBadValue, "no field state " + std::to_string(state));
        } else {
            f->state = state;
            // Keeps enabled in step with state; a read-only field counts as enabled.
            f->enabled = state != FieldDisabled;
        }
    }
    c.done();
}

// ---- Resources of a program: a menu and a toolbar by number ------------------------------

void WMenuDefine(int menu_id, std::vector<Menu_Item> items) {
    // Takes the items over and replaces a menu defined earlier under the same number.
    model().menus[menu_id] = std::move(items);
    Call("WMenuDefine").i("menu", menu_id).done();
}

void WToolbarDefine(int toolbar_id, std::vector<Toolbar_Button> buttons) {
    model().toolbars[toolbar_id] = std::move(buttons);
    Call("WToolbarDefine").i("toolbar", toolbar_id).done();
}

int WInfoDialog(int code) {
    const Kit_Model& m = model();
    // A code other than these two gives 0, which is also the answer when no dialog is current.
    const int v = code == ExitButtonCommon ? m.exit_button : code == CurrentDialog ? m.current_dialog : 0;
    Call("WInfoDialog").i("code", code).i("value", v).done();
    return v;
}

}  // namespace gui
