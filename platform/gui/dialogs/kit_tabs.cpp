// Tab pages switched off and on.
#include "gui/dialogs/kit_tabs.h"

#include <algorithm>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace {

// Keeps, for each tab field, a list of the page ids that are switched off; a page missing from
// that list counts as enabled. The setter and the query work on the current dialog and accept just
// the pages the tab holds, the setter refusing with an error where the query answers -1. The
// message test looks instead at the dialog the message names, and reads its two values as field
// and page.
Field_State* tab_field(Call& c, int field, int page) {
    auto d = model().dialogs.find(model().current_dialog);
    if (d == model().dialogs.end()) {
        c.refuse(ErrNoDialog, "no current dialog");
        return nullptr;
    }
    Field_State* f = d->second.field(field);
    if (!f) c.refuse(ErrNoField, "no field " + std::to_string(field));
    else if (f->t.kind != Field_Kind::Tab) c.refuse(ErrFieldKind, "field " + std::to_string(field) + " is no tab");
    else if (std::find(f->t.pages.begin(), f->t.pages.end(), page) == f->t.pages.end())
        c.refuse(ErrBadValue, "no page " + std::to_string(page) + " in tab " + std::to_string(field));
    else return f;
    return nullptr;
}

}  // namespace

void WDialogTabState(int field, int page, int state) {
    Call c("WDialogTabState");
    c.i("field", field).i("page", page).i("value", state);
    if (Field_State* f = tab_field(c, field, page)) {
        if (state != FieldDisabled && state != FieldEnabled) {
            c.refuse(ErrBadValue, "no page state " + std::to_string(state));
        } else {
            // Erasing first keeps an id in the list at most once, however often the page is
            // disabled, and does the whole work of enabling.
            std::erase(f->pages_off, page);
            if (state == FieldDisabled) f->pages_off.push_back(page);
        }
    }
    c.done();
}

// Makes no Call, so a wrong field or page shows only as -1.
int WInfoTabState(int field, int page) {
    auto d = model().dialogs.find(model().current_dialog);
    if (d == model().dialogs.end()) return -1;
    const Field_State* f = d->second.field(field);
    if (!f || f->t.kind != Field_Kind::Tab || std::find(f->t.pages.begin(), f->t.pages.end(), page) == f->t.pages.end())
        return -1;
    return detail::tab_page_off(*f, page) ? FieldDisabled : FieldEnabled;
}

namespace detail {

bool tab_page_off(const Field_State& tab, int page) {
    return std::find(tab.pages_off.begin(), tab.pages_off.end(), page) != tab.pages_off.end();
}

// False for an unknown window, an unknown field or a field that is no tab, so messages of other
// kinds of field are not taken for a switched-off page.
bool tab_change_off(const Win_Message& message) {
    auto d = model().dialogs.find(message.win);
    if (d == model().dialogs.end()) return false;
    const Field_State* f = d->second.field(message.value1);
    return f && f->t.kind == Field_Kind::Tab && tab_page_off(*f, message.value2);
}

}  // namespace detail
}  // namespace gui
