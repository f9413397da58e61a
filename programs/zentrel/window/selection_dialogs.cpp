// The Profiles menu's offset/align and scaling commands (40149, 40124, 40115): the
// profiles chosen in a grid, then either the typed operation applied at once or the
// selection handed to the mouse mode of the plot.
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/profile_dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// The values index the table in layout, so their order must match the order of its rows.
enum class Operation { Offset, Scale_X, Scale_Y };

// Control numbers of one dialog, which let a single routine serve all three operations. A 0 in
// fields means that the dialog has no such field and must be skipped; nothing is the message for
// an empty choice.
struct Selection_Dialog {
    int dialog, grid, manual_box;
    int fields[3];  // dx, dy (offset) or reference, present, new (scalings)
    const char* nothing;
};

const Selection_Dialog& layout(Operation op) {
    static const Selection_Dialog d[3] = {
        {105, 1340, 1343, {1341, 1342, 0}, "No files have been selected for offset/align. Operation cancelled"},
        {154, 1416, 1417, {1418, 1419, 1420}, "No files have been selected for scaling X. Operation cancelled"},
        {152, 1412, 1411, {1413, 1414, 1415}, "No files have been selected for scaling Y. Operation cancelled"},
    };
    return d[static_cast<int>(op)];
}

// Profiles of these kinds cannot be ticked: their check box is read-only and the select-all button
// passes over them.
bool fixed_kind(int slot) {
    const std::string k = ftext::trimmed(Store_Profile[std::size_t(slot)].kind.substr(0, 10));
    return k == "PRF" || k == "MONO";
}

// The kit delivers a double, while the patterns are shifted and scaled in float.
float real_of(int field) {
    double v = 0.0;
    gui::WDialogGetReal(field, v);
    return static_cast<float>(v);
}

// The typed values matter only when the mouse is not used, so the fields are locked while the
// manual box is checked.
void set_operation_fields(const Selection_Dialog& d, bool manual) {
    for (int f : d.fields)
        if (f != 0) gui::WDialogFieldState(f, manual ? gui::FieldDisabled : gui::FieldEnabled);
}

// Fills selection with one flag per loaded profile, 1 or 0, at index slot - 1; it is not a list of
// slot numbers. With manual false the operation has already been applied to the store on return.
// With manual true nothing has moved yet and the caller starts the mouse mode. Cancel leaves
// selection untouched.
void select_profiles(Operation op, bool& manual, std::vector<int>& selection, int& ierr, std::string& message) {
    const Selection_Dialog& d = layout(op);
    // Has to agree with the box checked below, because manual is read again only when that box
    // changes.
    manual = true;
    ierr = -1;
    gui::WDialogLoad(d.dialog);
    gui::WGridRows(d.grid, nperfiles);
    for (int j = 1; j <= nperfiles; ++j) {
        gui::WGridLabelRow(d.grid, j, rt::format("(I4)", j));
        gui::WGridPutCellString(d.grid, j, 1, ftext::trimmed(Store_Profile[std::size_t(j)].file_name));
        gui::WGridPutCellString(d.grid, j, 2, ftext::trimmed(Store_Profile[std::size_t(j)].kind.substr(0, 10)));
        gui::WGridPutCellCheckBox(d.grid, j, 3, false);
        if (fixed_kind(j)) gui::WGridStateCell(d.grid, j, 3, gui::FieldReadOnly);
    }
    for (int f : d.fields)
        if (f != 0) gui::WDialogPutReal(f, 0.0);
    gui::WDialogPutCheckBox(d.manual_box, true);
    set_operation_fields(d, true);
    // Centred and semi-modeless: the main window's commands and mouse wait while the
    // dialog stands; its repaint requests still come and put the plot back.
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    // Starts as Cancel, so that the end of input leaves the profiles alone.
    int answer = 2;
    {
        // The manual check box reports itself by a field change.
        const Messages_While_Open field_changes(gui::FieldChanged);
        for (;;) {
            int type = 0;
            gui::Win_Message m;
            gui::WMessage(type, m);
            // Only OK and Cancel leave; close requests are dropped (the end of all input, in
            // a session that runs out of it, stands for Cancel).
            if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
            if (type == gui::Expose && m.win != d.dialog) Plot_Repaint();
            // Buttons and field changes of other windows are ignored; control numbers such as 1
            // and 2 mean something only together with this dialog's number.
            if (m.win != d.dialog) continue;
            gui::WDialogSelect(d.dialog);
            if (type == gui::FieldChanged && m.value1 == d.manual_box) {
                gui::WDialogGetCheckBox(d.manual_box, manual);
                set_operation_fields(d, manual);
            } else if (type == gui::PushButton && (m.value1 == 1332 || m.value1 == 1333)) {
                // Ticking all leaves out the fixed kinds, while clearing all touches every row.
                for (int j = 1; j <= nperfiles; ++j)
                    if (m.value1 == 1333 || !fixed_kind(j)) gui::WGridPutCellCheckBox(d.grid, j, 3, m.value1 == 1332);
            } else if (type == gui::PushButton && (m.value1 == 1 || m.value1 == 2)) {
                answer = m.value1;
                break;
            }
        }
    }
    gui::WDialogSelect(d.dialog);
    if (answer != 1) {
        message = "Cancelled";
        gui::WDialogUnload();
        return;
    }
    ierr = 0;
    // Every slot gets an entry, so the flags always line up with the profile numbers.
    selection.assign(std::size_t(nperfiles), 0);
    int chosen = 0;
    for (int j = 1; j <= nperfiles; ++j) {
        bool on = false;
        gui::WGridGetCellCheckBox(d.grid, j, 3, on);
        selection[std::size_t(j - 1)] = on ? 1 : 0;
        chosen += on ? 1 : 0;
    }
    if (chosen == 0) {
        message = d.nothing;
        ierr = -1;
        gui::WDialogUnload();
        return;
    }
    if (!manual) {
        // For an offset a is dx and b is dy. For a scaling a is the reference, b the present value
        // and c the new one. They must be read before the dialog is unloaded.
        const float a = real_of(d.fields[0]), b = real_of(d.fields[1]), c = d.fields[2] ? real_of(d.fields[2]) : 0.0f;
        // Scalings: the reference r stays, the present value p moves to the new n.
        float w = 1.0f, v = 0.0f;
        if (op != Operation::Offset) {
            // Also reached when the fields were left at their initial zeros. It keeps the
            // divisions below from dividing by zero.
            if (b == a) {
                // No scale maps the reference and a present value equal to it apart.
                message = "The present value equals the reference value: scaling impossible";
                ierr = -1;
                gui::WDialogUnload();
                return;
            }
            // Solves value * w + v so that a maps to a and b to c. With a = 10, b = 20, c = 25, w
            // is 1.5 and v is -5: 10 stays 10 and 20 becomes 25.
            w = (c - a) / (b - a);
            v = a * (b - c) / (b - a);
        }
        for (int j = 1; j <= nperfiles; ++j) {
            if (!selection[std::size_t(j - 1)]) continue;
            // References into the store, so the change is made in place and a second offset adds
            // to the first. Slots count from 1, points and flags from 0.
            odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(j)];
            Prf_Profile& f = Store_Profile[std::size_t(j)];
            const int regions = std::min(f.nexcl, Max_Excluded_Regions);  // a region count above the table would read past excl_low/excl_high
            if (op == Operation::Offset) {
                for (int i = 0; i < p.npts; ++i) {
                    p.x[std::size_t(i)] += a;
                    p.y[std::size_t(i)] += b;
                }
                // The stored limits take the same shift as the points and so need no new search
                // through them.
                p.xmin += a;
                p.xmax += a;
                p.ymin += b;
                p.ymax += b;
                // Regions are ranges in x and follow dx alone. With dx = 0.5 a region from 12 to
                // 13 becomes 12.5 to 13.5 and still covers the same points.
                for (int r = 0; r < regions; ++r) {
                    f.excl_low[std::size_t(r)] += a;
                    f.excl_high[std::size_t(r)] += a;
                }
            } else if (op == Operation::Scale_X) {
                for (int i = 0; i < p.npts; ++i) p.x[std::size_t(i)] = p.x[std::size_t(i)] * w + v;
                p.xmin = p.xmin * w + v;
                p.xmax = p.xmax * w + v;
                // The regions go through the same mapping as the points, otherwise they would
                // cover other data after the scaling.
                for (int r = 0; r < regions; ++r) {
                    f.excl_low[std::size_t(r)] = f.excl_low[std::size_t(r)] * w + v;
                    f.excl_high[std::size_t(r)] = f.excl_high[std::size_t(r)] * w + v;
                }
            } else {
                // Only y changes here, so the excluded regions stay where they are.
                for (int i = 0; i < p.npts; ++i) p.y[std::size_t(i)] = p.y[std::size_t(i)] * w + v;
                p.ymin = p.ymin * w + v;
                p.ymax = p.ymax * w + v;
            }
        }
    }
    gui::WDialogUnload();
}

}  // namespace

void Select_Offset_Align_Profiles(bool& manual, std::vector<int>& selection, int& ierr, std::string& message) {
    select_profiles(Operation::Offset, manual, selection, ierr, message);
}
void Select_Scale_X_Profiles(bool& manual, std::vector<int>& selection, int& ierr, std::string& message) {
    select_profiles(Operation::Scale_X, manual, selection, ierr, message);
}
void Select_Scale_Y_Profiles(bool& manual, std::vector<int>& selection, int& ierr, std::string& message) {
    select_profiles(Operation::Scale_Y, manual, selection, ierr, message);
}

// Returns true for its three commands whatever the outcome, including Cancel.
bool Selection_Command(int id) {
    Operation op;
    switch (id) {
        case ids::cmd_offset_align: op = Operation::Offset; break;
        case ids::cmd_scaling_x: op = Operation::Scale_X; break;
        case ids::cmd_scaling_y: op = Operation::Scale_Y; break;
        default: return false;
    }
    bool manual = true;
    int ierr = -1;
    std::string message;
    // Emptied first, so a cancelled dialog does not leave the choice of an earlier command behind.
    Selected_Profiles.clear();
    switch (op) {
        case Operation::Offset: Select_Offset_Align_Profiles(manual, Selected_Profiles, ierr, message); break;
        case Operation::Scale_X: Select_Scale_X_Profiles(manual, Selected_Profiles, ierr, message); break;
        case Operation::Scale_Y: Select_Scale_Y_Profiles(manual, Selected_Profiles, ierr, message); break;
    }
    if (ierr != 0) {
        if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
    } else if (manual) {
        // The mouse mode works from Selected_Profiles, filled just above. The mode numbers do not
        // follow the order of the enum: scaling X is 5 and scaling Y is 4.
        MoveMode = op == Operation::Offset ? 3 : op == Operation::Scale_X ? 5 : 4;
        if (op == Operation::Scale_X) gui::WindowStatusBarString(1, "Select pivot reference point to scaling X");
        if (op == Operation::Scale_Y) gui::WindowStatusBarString(1, "Select pivot reference point to scaling Y");
    }
    // Drawn again in every case; after a typed operation this is what brings the changed data to
    // the screen.
    Plot_Redraw();
    return true;
}

}  // namespace zentrel
