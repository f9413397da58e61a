/*
 * Turns the text of dialog fields into numbers and back, gives fields their starting values when a
 * dialog is loaded, and carries out the program's calls on ranges, lists, tabs, trees, images and
 * grids. Those calls share the model: they look up a field of the current dialog, check its kind,
 * change or read its Field_State, and finish their Call record even when it was refused. Loading
 * goes in depth, because load_pages calls WDialogLoad for each tab page and that call comes back
 * to load_pages. Grid cells, their states and their colours are parallel arrays with one index, so
 * a change of size has to reach them all together.
 */
#include "gui/dialogs/kit_fields.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/dialogs/kit_spinner.h"
#include "gui/core/kit_base.h"
#include "gui/core/kit_text.h"
#include "runtime/format.h"

namespace gui {

// The text kept in the field wins, so a number shows as it was typed or formatted. Without text
// the value is written with six significant digits: 0.1234567 gives 0.123457.
std::string real_field_text(const Field_State& f) {
    if (!f.text.empty()) return f.text;
    char b[32];
    std::snprintf(b, sizeof b, "%g", f.real);
    return b;
}

using detail::Call;

namespace detail {

std::string real_in_format(double value, std::string_view format) {
    std::string out;
    // A format that cannot write the value falls back to the plain text of the number, so the
    // caller gets a readable text either way.
    if (!rt::format_to(out, format, value).ok()) return real_text(value);
    // Blanks that a fixed width leaves in front of the number are dropped.
    return std::string(ktext::skip_blanks(out));
}

// Both "\r\n" and a lone "\r" become one "\n", and a "\n" on its own is copied. The text
// "a\r\nb\rc" becomes "a\nb\nc".
std::string normalised_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the second half of a pair, which would otherwise add an empty line.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value is written only on success, so callers can pass a variable whose old content must
// survive a text that is no number.
bool read_real(const std::string& text, double& value) {
    if (text.find_first_not_of(' ') == std::string::npos) return false;
    double v = 0.0;
    // One number and nothing else: "1.5 x" is no number.
    if (!rt::read_list_from(text, v).ok()) return false;
    // A list reader may stop at a separator and report success, so a text that still holds a
    // blank, comma or slash is refused here: "1,5" is not taken as 1.
    if (ktext::adjustl(text).find_first_of(" ,/") != std::string::npos) return false;
    value = v;
    return true;
}

// Accepts a decimal integer with an optional sign that fills the whole text and fits an int.
// Otherwise it returns false and leaves value alone.
bool read_integer(const std::string& text, int& value) {
    const std::string t = ktext::adjustl(text);
    if (t.empty()) return false;
    char* stop = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would make
    // a good number fail.
    errno = 0;
    const long v = std::strtol(t.c_str(), &stop, 10);
    // The end pointer catches what follows the digits, so "12x" and "2.0" fail. Both overflow
    // tests are needed: errno covers a number too long for long, and the limits cover platforms
    // where long is wider than int.
    if (stop != t.c_str() + t.size() || errno || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

// Takes what the user typed into a field. The text is kept as typed and f.integer changes only if
// it reads as a number; an integer field whose range was given is then held within that range.
void take_typed_integer(Field_State& f, const std::string& typed) {
    f.text = typed;
    f.bad_read = !read_integer(typed, f.integer);
    if (f.t.kind != Field_Kind::Integer || !f.t.range_given) return;
    // A whole number, however long: its sign and digits say on which side of the range it is.
    const std::string t = ktext::adjustl(typed);
    // The index of the first digit, after a sign. A text that is empty or just a sign returns on
    // the next line, so a number still being typed is not replaced.
    std::size_t digits = t.size() > 0 && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (digits == t.size()) return;
    for (std::size_t i = digits; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return;
    long long v = 0;
    // All digits and yet unreadable means too long for an int, so the sign alone picks the end.
    // With a range of 1 to 100, "99999999999" becomes 100 and "-99999999999" becomes 1.
    if (f.bad_read) v = t[0] == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    else v = f.integer;
    const int kept = static_cast<int>(std::clamp<long long>(v, f.t.minimum, f.t.maximum));
    // A number within the range keeps the text as typed, so "007" is not rewritten to "7".
    if (!f.bad_read && kept == f.integer) return;
    f.integer = kept;
    f.bad_read = false;
    f.text = std::to_string(kept);
}

// A grid without column titles has one column. Code that indexes cells must use this same count,
// or it would reach the wrong cell.
int grid_columns(const Field_State& f) { return static_cast<int>(std::max<std::size_t>(1, f.t.options.size())); }

// Sets the row count and every array that depends on it, which lets other code index them after
// checking row and column alone. Rows that remain keep their content while the column count is
// unchanged; added cells are empty, and a negative count is taken as 0.
void size_grid(Field_State& f, int rows) {
    const std::size_t n = static_cast<std::size_t>(std::max(0, rows)) * grid_columns(f);
    f.t.rows = std::max(0, rows);
    f.cells.resize(n);
    // A state of -1 means the cell has none of its own and follows its column, as spin_grid_cell
    // reads it.
    f.cell_state.resize(n, -1);
    f.cell_colour.resize(n, -1);
    f.row_labels.resize(static_cast<std::size_t>(f.t.rows));
    f.column_state.resize(static_cast<std::size_t>(grid_columns(f)), FieldEnabled);
}

// A number field's initial text, when it reads as a number, is its value; another text
// (a caption written in the wrong place) is no value and is left out.
void initial_number(Field_State& f) {
    double v = 0.0;
    // read_real also turns a blank text down; testing for it first just ends the common case
    // early.
    if (f.t.initial_text.find_first_not_of(' ') == std::string::npos || !read_real(f.t.initial_text, v)) return;
    if (f.t.kind == Field_Kind::Real) {
        f.real = v;
        f.text = f.t.initial_text;
    } else if (f.t.real_values) {
        put_spinner_real(f, v);
    } else if (v == std::floor(v) && std::abs(v) < 2e9) {
        f.integer = static_cast<int>(v);
    }
}

// Runs once for a dialog being loaded, after its fields were copied from the template, and sets
// what depends on the kind of each field.
void prepare_fields(Dialog_State& d) {
    for (Field_State& f : d.fields) {
        switch (f.t.kind) {
            case Field_Kind::Grid:
                size_grid(f, f.t.rows);
                f.columns_fit = f.t.fit_columns;
                // The row labels the resource gives.
                for (std::size_t i = 0; i < f.row_labels.size() && i < f.t.row_labels.size(); ++i)
                    f.row_labels[i] = f.t.row_labels[i];
                break;
            case Field_Kind::Text:
            case Field_Kind::MultiText:
            case Field_Kind::Combo: f.text = f.t.initial_text; break;
            case Field_Kind::Spinner:
            case Field_Kind::Trackbar:
            case Field_Kind::Progress:
                // The minimum is the starting value; for a spinner, initial_number may replace it
                // on the lines below, so this order matters.
                f.integer = f.t.minimum;
                if (f.t.real_values) put_spinner_real(f, f.t.real_minimum);
                if (f.t.kind == Field_Kind::Spinner) initial_number(f);
                break;
            case Field_Kind::Real:
            case Field_Kind::Integer: initial_number(f); break;
            case Field_Kind::Tab:
                if (!f.t.pages.empty()) f.page = f.t.pages.front();
                break;
            default: break;
        }
    }
}

// Loads the dialogs that the tab fields of this dialog name as pages, and links each to its parent
// and tab. The dialog must already be stored in the model, and the caller must set the current
// dialog again afterwards.
void load_pages(int dialog_id) {
    Kit_Model& m = model();
    // The page numbers are gathered first so that no field list inside the model is being walked
    // while WDialogLoad adds dialogs to it.
    std::vector<std::pair<int, int>> pages;  // page, tab field
    for (const Field_State& f : m.dialogs[dialog_id].fields)
        for (int p : f.t.pages) pages.emplace_back(p, f.t.id);
    for (const auto& [page, tab] : pages) {
        // A page that is already loaded keeps its values and its present parent. This test also
        // ends the recursion when pages name one another.
        if (page == dialog_id || m.dialogs.count(page)) continue;
        WDialogLoad(page);
        auto it = m.dialogs.find(page);
        // A page without a template was refused by WDialogLoad and is not in the model, so there
        // is nothing to link.
        if (it == m.dialogs.end()) continue;
        // The link is made after the load, because loading stores a new Dialog_State that would
        // overwrite it.
        it->second.parent = dialog_id;
        it->second.parent_tab = tab;
    }
}

// Removes the pages of a dialog, deepest first, but not the dialog itself, which WDialogUnload
// erases.
void unload_pages(int dialog_id) {
    Kit_Model& m = model();
    // The numbers are collected before anything is erased, since erasing an entry under the loop
    // would invalidate its iterator. The dialog's own number is left out, so one that names itself
    // as parent does not recurse forever.
    std::vector<int> pages;
    for (const auto& [id, d] : m.dialogs)
        if (d.parent == dialog_id && id != dialog_id) pages.push_back(id);
    for (int p : pages) {
        unload_pages(p);
        m.dialogs.erase(p);
    }
}

}  // namespace detail

namespace {

// Finds a field of the current dialog and checks its kind in one step. An empty list of kinds
// accepts any field. On null the refusal has already been made, so callers must not refuse again.
Field_State* current_field(Call& c, int id, std::initializer_list<Field_Kind> kinds) {
    Kit_Model& m = model();
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog loaded");
        return nullptr;
    }
    Field_State* f = d->second.field(id);
    if (!f) {
        c.refuse(ErrNoField, "no field " + std::to_string(id) + " in dialog " + std::to_string(d->first));
        return nullptr;
    }
    if (kinds.size() && std::find(kinds.begin(), kinds.end(), f->t.kind) == kinds.end()) {
        c.refuse(ErrFieldKind, "field " + std::to_string(id) + " is of another kind");
        return nullptr;
    }
    return f;
}

// Declared at namespace scope, the list's elements live as long as the program; an
// initializer_list returned from a function would point at elements already gone.
constexpr std::initializer_list<Field_Kind> ranged{Field_Kind::Spinner, Field_Kind::Trackbar, Field_Kind::Progress,
                                                   Field_Kind::Integer};

// A cell of a grid; null (the call refused) when there is none.
std::string* cell(Call& c, Field_State* f, int row, int column, std::size_t* index = nullptr) {
    // A null field was refused by grid(), so it passes through without a second refusal. This lets
    // callers nest the two calls.
    if (!f) return nullptr;
    const int columns = detail::grid_columns(*f);
    if (row < 1 || row > f->t.rows || column < 1 || column > columns) {
        c.refuse(ErrBadValue, "no cell " + std::to_string(row) + "," + std::to_string(column));
        return nullptr;
    }
    // Row after row, counted from 1: with 4 columns, row 3 column 2 is at 2 * 4 + 2 - 1 = 9. The
    // optional index gives callers the same place in cell_state and cell_colour.
    const std::size_t at = static_cast<std::size_t>((row - 1) * columns + column - 1);
    if (index) *index = at;
    return &f->cells[at];
}

Field_State* grid(Call& c, int field) { return current_field(c, field, {Field_Kind::Grid}); }

// A format given with the call wins over the column's own. An empty result means neither exists,
// and callers then write the number with real_text.
std::string column_format(const Field_State& f, int column, std::string_view given) {
    if (!given.empty()) return std::string(given);
    const std::size_t k = static_cast<std::size_t>(column - 1);
    return k < f.t.column_formats.size() ? f.t.column_formats[k] : std::string();
}

}  // namespace

// Steps the number in a cell up or down and returns true when the text was rewritten. It has no
// Call record, so a cell that cannot be stepped is answered with false and not refused.
bool detail::spin_grid_cell(Field_State& f, int row, int column, int direction) {
    if (f.t.kind != Field_Kind::Grid || !spin_column(f.t, column) || f.state != FieldEnabled) return false;
    const std::size_t columns = std::max<std::size_t>(1, f.t.options.size());
    if (row < 1 || row > f.t.rows || column < 1 || static_cast<std::size_t>(column) > columns) return false;
    const std::size_t at = static_cast<std::size_t>(row - 1) * columns + static_cast<std::size_t>(column - 1);
    if (at >= f.cells.size()) return false;
    int state = at < f.cell_state.size() ? f.cell_state[at] : -1;
    // A cell without a state of its own takes the state of its column, and a column without one
    // counts as enabled. A disabled or read-only cell is not stepped.
    if (state < 0) state = static_cast<std::size_t>(column - 1) < f.column_state.size() ? f.column_state[static_cast<std::size_t>(column - 1)] : FieldEnabled;
    if (state != FieldEnabled) return false;
    const std::size_t k = static_cast<std::size_t>(column - 1);
    const Cell_Kind kind = k < f.t.column_kinds.size() ? f.t.column_kinds[k] : Cell_Kind::Text;
    std::string& text = f.cells[at];
    if (const auto* r = spin_range(f.t, column); r && kind == Cell_Kind::Integer) {
        // Stepped by the column's step and kept within its range; a number outside the
        // range steps to the nearer end.
        const long now = std::strtol(text.c_str(), nullptr, 10);
        // The range entry holds minimum, maximum and step at 1, 2 and 3. With 0 to 20 in steps of
        // 5, "18" stepped up gives 23, which is held at 20. A cell with no number counts as 0, so
        // up gives 5.
        const long next = std::clamp<long>(now + static_cast<long>(direction) * (*r)[3], (*r)[1], (*r)[2]);
        text = std::to_string(next);
    } else if (kind == Cell_Kind::Integer) {
        // Without a range the direction itself is the step and nothing bounds the result; an empty
        // cell stepped up becomes 1.
        text = std::to_string(std::strtol(text.c_str(), nullptr, 10) + direction);
    } else if (kind == Cell_Kind::Real) {
        // Steps by whole units and writes the result in the column's format, so 1.5 stepped up is
        // 2.5.
        const double v = std::strtod(text.c_str(), nullptr) + direction;
        const std::string fmt = column_format(f, column, {});
        text = fmt.empty() ? detail::real_text(v) : detail::real_in_format(v, fmt);
    } else {
        return false;
    }
    return true;
}

void WDialogRangeInteger(int field, int minimum, int maximum) {
    Call c("WDialogRangeInteger");
    c.i("field", field).i("minimum", minimum).i("maximum", maximum);
    if (Field_State* f = current_field(c, field, ranged)) {
        // Equal ends are allowed and leave one possible value. A refused range leaves the old one
        // in force.
        if (maximum < minimum) {
            c.refuse(ErrBadValue, "an empty range");
        } else {
            f->t.minimum = minimum;
            f->t.maximum = maximum;
            // An integer field keeps what the program put; what is typed from now on is bounded.
            if (f->t.kind == Field_Kind::Integer) f->t.range_given = true;
            else f->integer = std::clamp(f->integer, minimum, maximum);
        }
    }
    c.done();
}

void WDialogSpinnerStep(int field, int small_step, int big_step) {
    Call c("WDialogSpinnerStep");
    c.i("field", field).i("small", small_step).i("big", big_step);
    if (Field_State* f = current_field(c, field, {Field_Kind::Spinner, Field_Kind::Trackbar, Field_Kind::Integer})) {
        // Both steps are checked before either is stored, so a refused call leaves the old pair
        // together.
        if (small_step < 1 || big_step < 1) {
            c.refuse(ErrBadValue, "a step below 1");
        } else {
            f->t.step = small_step;
            f->t.big_step = big_step;
        }
    }
    c.done();
}

void WDialogPutTrackbar(int field, int value) {
    Call c("WDialogPutTrackbar");
    c.i("field", field).i("value", value);
    if (Field_State* f = current_field(c, field, {Field_Kind::Trackbar}))
        f->integer = std::clamp(value, f->t.minimum, std::max(f->t.minimum, f->t.maximum));
    c.done();
}

void WDialogGetTrackbar(int field, int& value) {
    Call c("WDialogGetTrackbar");
    c.i("field", field);
    if (Field_State* f = current_field(c, field, {Field_Kind::Trackbar})) value = f->integer;
    c.i("value", value).done();
}

void WDialogPutProgressBar(int field, int value) {
    Call c("WDialogPutProgressBar");
    c.i("field", field).i("value", value);
    if (Field_State* f = current_field(c, field, {Field_Kind::Progress}))
        f->integer = std::clamp(value, f->t.minimum, std::max(f->t.minimum, f->t.maximum));
    c.done();
}

// Besides showing the value, this form stores the format in the field, so a later WDialogPutReal
// without a format writes in the same way.
void WDialogPutReal(int field, double value, std::string_view format) {
    Call c("WDialogPutReal");
    c.i("field", field).r("value", value).s("format", format);
    if (Field_State* f = current_field(c, field, {Field_Kind::Real, Field_Kind::Spinner})) {
        if (f->t.kind == Field_Kind::Spinner && !f->t.real_values) {
            c.refuse(ErrFieldKind, "field " + std::to_string(field) + " is a spinner of integers");
        } else if (!rt::check_format(format).ok()) {
            c.refuse(ErrBadValue, "no format " + std::string(format));
        } else if (f->t.kind == Field_Kind::Spinner) {
            // A spinner of reals: the value kept in its range, shown in the format.
            f->t.format = std::string(format);
            // The format is stored first because this helper is handed just the field and the
            // value. The text is recorded afterwards, when it has been rewritten.
            detail::put_spinner_real(*f, value);
            c.s("text", f->text);
        } else {
            f->real = value;
            f->t.format = std::string(format);
            f->text = detail::real_in_format(value, format);
            f->bad_read = false;
            c.s("text", f->text);
        }
    }
    c.done();
}

void WDialogColour(int field, int foreground, int background) {
    Call c("WDialogColour");
    c.i("field", field).i("foreground", foreground).i("background", background);
    if (Field_State* f = current_field(c, field, {})) {
        // Every negative colour is stored as -1; of the others the low 24 bits are kept, so
        // 0x1FF8040 becomes 0xFF8040.
        f->fore = foreground < 0 ? -1 : (foreground & 0xFFFFFF);
        f->back = background < 0 ? -1 : (background & 0xFFFFFF);
    }
    c.done();
}

void WDialogClearField(int field) {
    Call c("WDialogClearField");
    c.i("field", field);
    // What is cleared depends on the kind: a tree loses its items, and the list kinds lose their
    // items as well as the selection.
    if (Field_State* f = current_field(c, field, {})) {
        switch (f->t.kind) {
            case Field_Kind::Tree:
                f->nodes.clear();
                f->selected = 0;
                break;
            case Field_Kind::ListBox:
            case Field_Kind::DropDown:
            case Field_Kind::Combo:
                f->t.options.clear();
                f->option = 0;
                f->text.clear();
                break;
            case Field_Kind::Grid:
                // The cells are emptied but not removed, so the row count and the array sizes stay
                // in step. Cell states, colours and row labels are kept.
                std::fill(f->cells.begin(), f->cells.end(), std::string());
                break;
            default: f->text.clear(); break;
        }
    }
    c.done();
}

void WDialogPutMenu(int field, const std::vector<std::string>& items) {
    Call c("WDialogPutMenu");
    c.i("field", field).i("count", static_cast<int>(items.size()));
    if (Field_State* f = current_field(c, field, {Field_Kind::DropDown, Field_Kind::ListBox, Field_Kind::Combo})) {
        // Replaces the whole list. The old option could point past the new items, so the first
        // item is selected, or 0 when the list is empty, and a combo's text follows it.
        f->t.options = items;
        f->option = items.empty() ? 0 : 1;
        if (f->t.kind == Field_Kind::Combo) f->text = items.empty() ? std::string() : items.front();
    }
    c.done();
}

void WDialogGetMenu(int field, int& option, std::string& text) {
    Call c("WDialogGetMenu");
    c.i("field", field);
    if (Field_State* f = current_field(c, field, {Field_Kind::DropDown, Field_Kind::ListBox, Field_Kind::Combo})) {
        // The option may be 0, so it is tested before it is used as an index. With items "A" and
        // "B", option 2 and typed text "C", a combo gives the text "C" and option 0; a drop-down
        // in that state gives "B" and 2.
        const bool valid = f->option >= 1 && f->option <= static_cast<int>(f->t.options.size());
        option = valid ? f->option : 0;
        text = f->t.kind == Field_Kind::Combo ? f->text : valid ? f->t.options[static_cast<std::size_t>(option - 1)] : "";
        // A combo whose typed text is none of its items has no item selected.
        if (f->t.kind == Field_Kind::Combo && valid && f->text != f->t.options[static_cast<std::size_t>(option - 1)])
            option = 0;
    }
    c.i("option", option).s("text", text).done();
}

void WDialogSetTab(int field, int page) {
    Call c("WDialogSetTab");
    c.i("field", field).i("page", page);
    if (Field_State* f = current_field(c, field, {Field_Kind::Tab})) {
        const auto it = std::find(f->t.pages.begin(), f->t.pages.end(), page);
        if (it == f->t.pages.end()) {
            c.refuse(ErrBadValue, "no page " + std::to_string(page) + " in tab " + std::to_string(field));
        } else {
            f->page = page;
            // The page is a dialog number and the option is its place counted from 1. With pages
            // 20 and 30, page 30 sets option 2. WDialogPutOption goes the other way, and both
            // members must change together.
            f->option = static_cast<int>(it - f->t.pages.begin()) + 1;
        }
    }
    c.done();
}

void WDialogGetTab(int field, int& page) {
    Call c("WDialogGetTab");
    c.i("field", field);
    if (Field_State* f = current_field(c, field, {Field_Kind::Tab})) page = f->page;
    c.i("page", page).done();
}

// Item numbers must be positive and unique within the tree, and parent 0 puts the item at the top.
// A parent has to be added before its children, so links always lead to earlier items and cannot
// form a loop.
void WDialogTreeAdd(int field, int item, int parent, std::string_view text) {
    Call c("WDialogTreeAdd");
    c.i("field", field).i("item", item).i("parent", parent).s("text", text);
    if (Field_State* f = current_field(c, field, {Field_Kind::Tree})) {
        auto has = [&](int id) {
            return std::any_of(f->nodes.begin(), f->nodes.end(), [&](const Field_State::Tree_Node& n) { return n.id == id; });
        };
        if (item <= 0 || has(item)) c.refuse(ErrBadValue, "item " + std::to_string(item) + " is taken");
        else if (parent != 0 && !has(parent)) c.refuse(ErrBadValue, "no item " + std::to_string(parent));
        else f->nodes.push_back({item, parent, std::string(text), false});
    }
    c.done();
}

namespace {

// The pointer leads into the node list and holds until an item is added or the tree is cleared. A
// null field was already refused by current_field, so it adds no refusal.
Field_State::Tree_Node* tree_node(Call& c, Field_State* f, int item) {
    if (!f) return nullptr;
    for (Field_State::Tree_Node& n : f->nodes)
        if (n.id == item) return &n;
    c.refuse(ErrBadValue, "no item " + std::to_string(item));
    return nullptr;
}

}  // namespace

void WDialogTreeText(int field, int item, std::string_view text) {
    Call c("WDialogTreeText");
    c.i("field", field).i("item", item).s("text", text);
    if (auto* n = tree_node(c, current_field(c, field, {Field_Kind::Tree}), item)) n->text = std::string(text);
    c.done();
}

void WDialogTreeExpand(int field, int item, bool expanded) {
    Call c("WDialogTreeExpand");
    c.i("field", field).i("item", item).i("value", expanded);
    if (auto* n = tree_node(c, current_field(c, field, {Field_Kind::Tree}), item)) n->expanded = expanded;
    c.done();
}

void WDialogTreeSelect(int field, int item) {
    Call c("WDialogTreeSelect");
    c.i("field", field).i("item", item);
    Field_State* f = current_field(c, field, {Field_Kind::Tree});
    // Item 0 clears the selection. It cannot be mistaken for an item, since WDialogTreeAdd takes
    // positive numbers only. A missing field falls through to tree_node, which returns null.
    if (item == 0 && f) f->selected = 0;
    else if (tree_node(c, f, item)) f->selected = item;
    c.done();
}

void WDialogGetTreeSelected(int field, int& item) {
    Call c("WDialogGetTreeSelected");
    c.i("field", field);
    if (Field_State* f = current_field(c, field, {Field_Kind::Tree})) item = f->selected;
    c.i("item", item).done();
}

void WDialogPutColour(int field, int rgb) {
    Call c("WDialogPutColour");
    c.i("field", field).i("colour", rgb);
    if (Field_State* f = current_field(c, field, {Field_Kind::Swatch}))
        f->colour = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    c.done();
}

void WDialogGetColour(int field, int& rgb) {
    Call c("WDialogGetColour");
    c.i("field", field);
    if (Field_State* f = current_field(c, field, {Field_Kind::Swatch})) rgb = static_cast<int>(f->colour);
    c.i("colour", rgb).done();
}

// An empty name takes the image away. A file that cannot be read is refused and leaves both the
// former image and the drawing in place.
void WDialogPutImage(int field, std::string_view png_file) {
    Call c("WDialogPutImage");
    c.i("field", field).s("filename", png_file);
    if (Field_State* f = current_field(c, field, {Field_Kind::Picture, Field_Kind::ImageButton})) {
        // Serves only to test that the file can be read. The field keeps the file's name, and
        // field_image reads the file again when the pixels are wanted.
        Raster r;
        // What was drawn into a picture gives way to the image put now.
        if (png_file.empty() || read_png(std::string(png_file), r)) model().field_surfaces.erase({model().current_dialog, field});
        if (png_file.empty()) f->image.clear();
        else if (!read_png(std::string(png_file), r)) c.refuse(ErrFile, "cannot read " + std::string(png_file));
        else f->image = std::string(png_file);
    }
    c.done();
}

// The image put by the program comes first, then the bitmap of the resource, which also steps in
// when the file can no longer be read. With neither, out is an empty raster and the result is
// false.
bool detail::field_image(const Field_State& f, Raster& out) {
    if (!f.image.empty() && read_png(f.image, out)) return true;
    const auto& bitmaps = model().resource_bitmaps;
    const auto b = f.t.bitmap ? bitmaps.find(f.t.bitmap) : bitmaps.end();
    out = b == bitmaps.end() ? Raster{} : b->second;
    return b != bitmaps.end();
}

// A button's picture is either a whole bitmap or one square cut from a strip, chosen by
// picture_size. On false, out is left as an empty raster.
bool detail::toolbar_picture(const Toolbar_Button& b, Raster& out) {
    out = Raster{};
    const auto& bitmaps = model().resource_bitmaps;
    if (b.bitmap && b.picture_size <= 0) {
        // A picture of its own, whole.
        const auto it = bitmaps.find(b.bitmap);
        if (it == bitmaps.end()) return false;
        out = it->second;
        return true;
    }
    const auto strip = b.bitmap && b.picture_size > 0 ? bitmaps.find(b.bitmap) : bitmaps.end();
    // Pictures in a strip are squares side by side, counted from 0. With a size of 16, picture 2
    // covers columns 32 to 47.
    const int side = b.picture_size, x0 = b.picture * side;
    // The square must lie wholly inside the strip, since the loops below read each of its pixels
    // without another check. In the example the strip must be at least 48 wide and 16 high.
    if (strip == bitmaps.end() || x0 < 0 || x0 + side > strip->second.width || side > strip->second.height) return false;
    out.resize(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) out.pixels[static_cast<std::size_t>(y) * side + x] = strip->second.at(x0 + x, y);
    return true;
}

// ---- Grids ------------------------------------------------------------------------------

int WInfoGrid(int field, int code) {
    Call c("WInfoGrid");
    c.i("field", field).i("code", code);
    int v = 0;
    // An unknown code gives 0, the same as a refused field or a grid without rows.
    if (Field_State* f = grid(c, field)) v = code == GridColumns ? detail::grid_columns(*f) : code == GridRows ? f->t.rows : 0;
    c.i("value", v).done();
    return v;
}

void WGridRows(int field, int rows) {
    Call c("WGridRows");
    c.i("field", field).i("rows", rows);
    if (Field_State* f = grid(c, field)) {
        if (rows < 0) {
            // Too many rows are refused and yet the grid changes: with a limit of 50, asking for
            // 80 leaves 50 rows. Callers should read the count back with WInfoGrid. A limit of 0
            // or less means none.
            c.refuse(ErrBadValue, "a negative row count");
        } else if (f->t.most_rows > 0 && rows > f->t.most_rows) {
            // The grid keeps the most rows it takes; the rows beyond them do not exist.
            detail::size_grid(*f, f->t.most_rows);
            c.refuse(ErrBadValue, "more than " + std::to_string(f->t.most_rows) + " rows");
        } else {
            detail::size_grid(*f, rows);
        }
    }
    c.done();
}

void WGridLabelRow(int field, int row, std::string_view label) {
    Call c("WGridLabelRow");
    c.i("field", field).i("row", row).s("text", label);
    if (Field_State* f = grid(c, field)) {
        if (row < 1 || row > f->t.rows) c.refuse(ErrBadValue, "no row " + std::to_string(row));
        else f->row_labels[static_cast<std::size_t>(row - 1)] = std::string(label);
    }
    c.done();
}

void WGridDeleteRow(int field, int row) {
    Call c("WGridDeleteRow");
    c.i("field", field).i("row", row);
    if (Field_State* f = grid(c, field)) {
        if (row < 1 || row > f->t.rows) {
            c.refuse(ErrBadValue, "no row " + std::to_string(row));
        } else {
            // The signed type suits the iterator arithmetic below. With 3 columns, row 2 starts at
            // 3, and cells 3 to 5 are removed.
            const auto columns = static_cast<std::ptrdiff_t>(detail::grid_columns(*f));
            const auto from = static_cast<std::ptrdiff_t>(row - 1) * columns;
            // Cells, states, colours and the label of the row all go before the count drops, so
            // the rows below move up with everything that belongs to them. Column states belong to
            // no row and stay.
            f->cells.erase(f->cells.begin() + from, f->cells.begin() + from + columns);
            f->cell_state.erase(f->cell_state.begin() + from, f->cell_state.begin() + from + columns);
            f->cell_colour.erase(f->cell_colour.begin() + from, f->cell_colour.begin() + from + columns);
            f->row_labels.erase(f->row_labels.begin() + (row - 1));
            --f->t.rows;
        }
    }
    c.done();
}

void WGridPutCellString(int field, int row, int column, std::string_view text) {
    Call c("WGridPutCellString");
    c.i("field", field).i("row", row).i("column", column).s("text", text);
    if (std::string* s = cell(c, grid(c, field), row, column)) *s = std::string(text);
    c.done();
}

void WGridGetCellString(int field, int row, int column, std::string& text) {
    Call c("WGridGetCellString");
    c.i("field", field).i("row", row).i("column", column);
    if (std::string* s = cell(c, grid(c, field), row, column)) text = *s;
    c.s("text", text).done();
}

void WGridPutCellReal(int field, int row, int column, double value, std::string_view format) {
    Call c("WGridPutCellReal");
    c.i("field", field).i("row", row).i("column", column).r("value", value);
    if (!format.empty()) c.s("format", format);
    Field_State* f = grid(c, field);
    if (std::string* s = cell(c, f, row, column)) {
        // The field can be used without a test, because cell returns non-null only for a field
        // that exists.
        const std::string fmt = column_format(*f, column, format);
        *s = fmt.empty() ? detail::real_text(value) : detail::real_in_format(value, fmt);
        c.s("text", *s);
    }
    c.done();
}

void WGridGetCellReal(int field, int row, int column, double& value) {
    Call c("WGridGetCellReal");
    c.i("field", field).i("row", row).i("column", column);
    Field_State* f = grid(c, field);
    if (std::string* s = cell(c, f, row, column)) {
        const std::string where = "cell " + std::to_string(row) + "," + std::to_string(column);
        double read = 0.0;
        bool within = true;
        if (!detail::read_real(*s, read)) {
            c.refuse(ErrBadRead, where + " holds no number");
        } else {
            // An entry holds the column number, then its lowest and highest value, and both ends
            // are allowed. With 0 to 1, a cell of "1" is read while "1.2" is refused and the
            // caller's value stays. If several entries name the column, the number must satisfy
            // them all.
            for (const auto& r : f->t.column_ranges)
                if (static_cast<int>(r[0]) == column && (read < r[1] || read > r[2])) {
                    c.refuse(ErrBadRead, where + " holds " + detail::real_text(read) + ", outside " + detail::real_text(r[1]) + " to " +
                                             detail::real_text(r[2]));
                    within = false;
                }
            if (within) value = read;
        }
    }
    c.r("value", value).done();
}

void WGridPutCellInteger(int field, int row, int column, int value) {
    Call c("WGridPutCellInteger");
    c.i("field", field).i("row", row).i("column", column).i("value", value);
    // The range is not applied when a value is put; WGridGetCellInteger tests it when the cell is
    // read.
    if (std::string* s = cell(c, grid(c, field), row, column)) *s = std::to_string(value);
    c.done();
}

void WGridGetCellInteger(int field, int row, int column, int& value) {
    Call c("WGridGetCellInteger");
    c.i("field", field).i("row", row).i("column", column);
    Field_State* f = grid(c, field);
    if (std::string* s = cell(c, f, row, column)) {
        const std::string where = "cell " + std::to_string(row) + "," + std::to_string(column);
        int read = 0;
        const auto* spin = spin_range(f->t, column);
        // The tests run in order and the first that fails refuses, leaving the caller's value
        // alone. A column with its own range is held to that; the range of the field counts only
        // for columns without one. A cell of "2.0" is no integer.
        if (!detail::read_integer(*s, read))
            c.refuse(ErrBadRead, where + " holds no integer");
        else if (spin && (read < (*spin)[1] || read > (*spin)[2]))
            c.refuse(ErrBadRead, where + " holds " + std::to_string(read) + ", outside " + std::to_string((*spin)[1]) + " to " +
                                     std::to_string((*spin)[2]));
        else if (!spin && f->t.range_given && (read < f->t.minimum || read > f->t.maximum))
            c.refuse(ErrBadRead, where + " holds " + std::to_string(read) + ", outside " + std::to_string(f->t.minimum) + " to " +
                                     std::to_string(f->t.maximum));
        else
            value = read;
    }
    c.i("value", value).done();
}

void WGridPutCellCheckBox(int field, int row, int column, bool checked) {
    Call c("WGridPutCellCheckBox");
    c.i("field", field).i("row", row).i("column", column).i("value", checked);
    if (std::string* s = cell(c, grid(c, field), row, column)) *s = checked ? "1" : "0";
    c.done();
}

void WGridGetCellCheckBox(int field, int row, int column, bool& checked) {
    Call c("WGridGetCellCheckBox");
    c.i("field", field).i("row", row).i("column", column);
    // Only the exact text "1" counts as ticked, so an empty cell, as in a new row, reads as not
    // ticked.
    if (std::string* s = cell(c, grid(c, field), row, column)) checked = *s == "1";
    c.i("value", checked).done();
}

void WGridPutCellOption(int field, int row, int column, int option) {
    Call c("WGridPutCellOption");
    c.i("field", field).i("row", row).i("column", column).i("value", option);
    Field_State* f = grid(c, field);
    if (std::string* s = cell(c, f, row, column)) {
        const std::size_t k = static_cast<std::size_t>(column - 1);
        // A column without a list has 0 items, so every option is refused there. The cell stores
        // the number of the item, not its text.
        const int items = k < f->t.column_items.size() ? static_cast<int>(f->t.column_items[k].size()) : 0;
        if (option < 1 || option > items) c.refuse(ErrBadValue, "no item " + std::to_string(option) + " in the column's list");
        else *s = std::to_string(option);
    }
    c.done();
}

void WGridGetCellOption(int field, int row, int column, int& option) {
    Call c("WGridGetCellOption");
    c.i("field", field).i("row", row).i("column", column);
    if (std::string* s = cell(c, grid(c, field), row, column))
        if (!detail::read_integer(*s, option)) c.refuse(ErrBadRead, "cell " + std::to_string(row) + "," + std::to_string(column) + " holds no item");
    c.i("value", option).done();
}

void WGridPutString(int field, int column, const std::vector<std::string>& texts) {
    Call c("WGridPutString");
    c.i("field", field).i("column", column).i("count", static_cast<int>(texts.size()));
    Field_State* f = grid(c, field);
    // Trying row 1 checks the column once and refuses at most once. In the loop, row and column
    // are then known to exist, so the result of cell is used without a null test. A grid with no
    // rows is refused here too.
    if (f && cell(c, f, 1, column) != nullptr)
        for (int r = 1; r <= std::min<int>(f->t.rows, static_cast<int>(texts.size())); ++r)
            *cell(c, f, r, column) = texts[static_cast<std::size_t>(r - 1)];
    c.done();
}

void WGridGetString(int field, int column, std::vector<std::string>& texts) {
    Call c("WGridGetString");
    c.i("field", field).i("column", column);
    Field_State* f = grid(c, field);
    // Cleared before the checks, so after a refusal the caller has an empty list and not old
    // texts.
    texts.clear();
    if (f && cell(c, f, 1, column) != nullptr)
        for (int r = 1; r <= f->t.rows; ++r) texts.push_back(*cell(c, f, r, column));
    c.i("count", static_cast<int>(texts.size())).done();
}

void WGridPutReal(int field, int column, const std::vector<double>& values, std::string_view format) {
    Call c("WGridPutReal");
    c.i("field", field).i("column", column).i("count", static_cast<int>(values.size()));
    Field_State* f = grid(c, field);
    if (f && cell(c, f, 1, column) != nullptr) {
        // The format is the same for the whole column, so it is worked out once before the loop.
        const std::string fmt = column_format(*f, column, format);
        for (int r = 1; r <= std::min<int>(f->t.rows, static_cast<int>(values.size())); ++r) {
            const double v = values[static_cast<std::size_t>(r - 1)];
            *cell(c, f, r, column) = fmt.empty() ? detail::real_text(v) : detail::real_in_format(v, fmt);
        }
    }
    c.done();
}

// Reads a whole column and goes on past cells that hold no number. If the grid or column is
// refused, the caller's list is not touched.
void WGridGetReal(int field, int column, std::vector<double>& values) {
    Call c("WGridGetReal");
    c.i("field", field).i("column", column);
    Field_State* f = grid(c, field);
    if (f && cell(c, f, 1, column) != nullptr) {
        values.resize(static_cast<std::size_t>(f->t.rows), 0.0);
        int bad = 0;
        for (int r = 1; r <= f->t.rows; ++r)
            if (!detail::read_real(*cell(c, f, r, column), values[static_cast<std::size_t>(r - 1)]) && !bad) bad = r;
        if (bad) c.refuse(ErrBadRead, "cell " + std::to_string(bad) + "," + std::to_string(column) + " holds no number");
    }
    c.i("count", static_cast<int>(values.size())).done();
}

void WGridStateCell(int field, int row, int column, int state) {
    Call c("WGridStateCell");
    c.i("field", field).i("row", row).i("column", column).i("value", state);
    std::size_t at = 0;
    Field_State* f = grid(c, field);
    // The state is tested before the cell, so a call wrong in both is refused once, for its state.
    if (state < FieldDisabled || state > FieldReadOnly) c.refuse(ErrBadValue, "no field state " + std::to_string(state));
    else if (cell(c, f, row, column, &at)) f->cell_state[at] = state;
    c.done();
}

void WGridStateColumn(int field, int column, int state) {
    Call c("WGridStateColumn");
    c.i("field", field).i("column", column).i("value", state);
    if (Field_State* f = grid(c, field)) {
        if (state < FieldDisabled || state > FieldReadOnly) c.refuse(ErrBadValue, "no field state " + std::to_string(state));
        else if (column < 1 || column > detail::grid_columns(*f)) c.refuse(ErrBadValue, "no column " + std::to_string(column));
        else f->column_state[static_cast<std::size_t>(column - 1)] = state;
    }
    c.done();
}

void WGridColourCell(int field, int row, int column, int rgb) {
    Call c("WGridColourCell");
    c.i("field", field).i("row", row).i("column", column).i("colour", rgb);
    std::size_t at = 0;
    Field_State* f = grid(c, field);
    // A negative colour stores -1, the value size_grid gives new cells, and so undoes an earlier
    // colour.
    if (cell(c, f, row, column, &at)) f->cell_colour[at] = rgb < 0 ? -1 : (rgb & 0xFFFFFF);
    c.done();
}

}  // namespace gui
