/*
 * Shows a dialog modally and reads messages in a loop, dropping those that do not end it, then
 * hides it and returns a number.
 */
#include "zentrel/graphics/modal_dialog.h"

#include "gui/kit.h"

namespace zentrel {

int Run_Modal_Dialog(int dialog, bool centred) {
    gui::WDialogSelect(dialog);
    if (centred) gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::PushButton && m.win == dialog) {
            // WDialogHide takes no handle, so the dialog is selected first.
            gui::WDialogSelect(dialog);
            gui::WDialogHide();
            return m.value1;
        }
        if (type == gui::CloseRequest && (m.win == dialog || m.win == gui::root_window)) {
            gui::WDialogSelect(dialog);
            gui::WDialogHide();
            return 2;
        }
    }
}

}  // namespace zentrel
