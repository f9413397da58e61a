// Message kinds switched off and on for one dialog.
#include "gui/dialogs/kit_page_messages.h"

#include <algorithm>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

void WDialogMessages(int kind, bool on) {
    Kit_Model& m = model();
    Call c("WDialogMessages");
    c.i("dialog", m.current_dialog).i("kind", kind).i("value", on);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no current dialog");
    } else if (kind != PushButton && kind != FieldChanged && kind != TabChanged) {
        c.refuse(ErrBadValue, "no message kind " + std::to_string(kind) + " of a dialog");
    } else {
        std::erase(d->second.kinds_off, kind);
        if (!on) d->second.kinds_off.push_back(kind);
    }
    c.done();
}

namespace detail {

bool dialog_kind_off(int type, const Win_Message& message) {
    if (type != PushButton && type != FieldChanged && type != TabChanged) return false;
    const Kit_Model& m = model();
    // The dialog and, for a page of a tab, the dialogs that hold it.
    for (int id = message.win, depth = 0; id && depth < 8; ++depth) {
        auto d = m.dialogs.find(id);
        if (d == m.dialogs.end()) return false;
        const auto& off = d->second.kinds_off;
        if (std::find(off.begin(), off.end(), type) != off.end()) return true;
        id = d->second.parent;
    }
    return false;
}

}  // namespace detail
}  // namespace gui
