// Excluded regions of the loaded profiles: the administration dialog with its tree of
// every profile's regions (40034), and the insertion dialog (40151, the administration
// dialog, and a band drawn with the mouse over several profiles).
#include <algorithm>
#include <string>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/window/mouse_modes.h"
#include "zentrel/window/profile_dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// The kit leaves the pressed button to be asked for afterwards, so the answer is read back right
// after the box. Whatever is not Yes counts as a refusal.
bool confirmed(const std::string& text) {
    gui::WMessageBox(gui::YesNo, gui::QuestionIcon, 1, text, "Confirmation....");
    return gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes;
}

// The count alone decides how many regions a profile has; the limits are zeroed with it so that no
// old value stays in the tables.
void clear_regions(Prf_Profile& f) {
    f.nexcl = 0;
    f.excl_low.fill(0.0f);
    f.excl_high.fill(0.0f);
}

// The identifier of a tree item: 100 j for profile j, 100 j + k for its region k; the
// hundredth region, which would take the next profile's number, gets one of its own
// above every profile's (the store holds at most 2000 profiles).
constexpr int Hundredth_Base = 100 * 2001;
// Profile 3 itself is 300 and its region 7 is 307. Its hundredth region would be 400, the number
// of profile 4, and becomes 200103 instead.
int item_id(int j, int k) { return k == Max_Excluded_Regions ? Hundredth_Base + j : 100 * j + k; }
void decode(int id, int& j, int& k) {
    // Ordinary numbers end at 200099 (profile 2000, region 99), so one above the base can only be
    // a hundredth region: 200103 gives back profile 3, region 100.
    if (id > Hundredth_Base) {
        j = id - Hundredth_Base;
        k = Max_Excluded_Regions;
    } else {
        j = id / 100;
        k = id % 100;
    }
}

}  // namespace

// Works on the current dialog, so 110 has to be selected before the call. The field is emptied
// first because the tree is built again after each change.
void Fill_Excluded_Regions_Tree() {
    gui::WDialogClearField(1319);
    for (int j = 1; j <= nperfiles; ++j) {
        const Prf_Profile& f = Store_Profile[std::size_t(j)];
        gui::WDialogTreeAdd(1319, item_id(j, 0), 0, ftext::trimmed(f.file_name));
        if (f.nexcl < 1) {
            // The placeholder takes the number of region 1, which is free while the profile has
            // none. The delete button tells the two apart by the region count, not by the number.
            gui::WDialogTreeAdd(1319, 100 * j + 1, item_id(j, 0), "No excluded regions");
            continue;
        }
        for (int k = 1; k <= std::min(f.nexcl, Max_Excluded_Regions); ++k)  // a region count above the table would read past excl_low/excl_high
            gui::WDialogTreeAdd(1319, item_id(j, k), item_id(j, 0),
                                "(" + rt::format(k < 100 ? "(I2)" : "(I3)", k) + ")" +
                                    rt::format("(F12.4)", f.excl_low[std::size_t(k - 1)]) + " /" +
                                    rt::format("(F12.4)", f.excl_high[std::size_t(k - 1)]));
        gui::WDialogTreeExpand(1319, item_id(j, 0), true);
    }
}

// Stores one region in each ticked profile. ierr stays -1 until the limits and the choice have
// passed their checks, and message is written only on those failures or on Cancel. The caller does
// the redrawing and shows the message.
void Add_Excluded_Region(float x1, float x2, int& ierr, std::string& message) {
    ierr = -1;
    // A band given from right to left is turned round: 30.5 and 20 are offered as 20 and 30.5.
    // Limits typed later are not swapped but refused when out of order.
    if (x1 > x2) std::swap(x1, x2);
    // Kept because this dialog can open on top of another, such as 110, which must be current
    // again afterwards.
    const int before = gui::WInfoDialog(gui::CurrentDialog);
    gui::WDialogLoad(121);
    gui::WGridRows(1228, nperfiles);
    gui::WDialogPutReal(1225, x1);
    gui::WDialogPutReal(1224, x2);
    for (int j = 1; j <= nperfiles; ++j) {
        const Prf_Profile& f = Store_Profile[std::size_t(j)];
        gui::WGridLabelRow(1228, j, rt::format("(I4)", j));
        gui::WGridPutCellString(1228, j, 1, ftext::trimmed(f.file_name));
        gui::WGridPutCellString(1228, j, 2, ftext::trimmed(f.kind.substr(0, std::min<std::size_t>(10, f.kind.size()))));
        gui::WGridPutCellCheckBox(1228, j, 3, false);
    }
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    // Starts as Cancel, so that leaving the loop without a button stores nothing.
    int answer = 2;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Only OK and Cancel leave; close requests are dropped (the end of all input, in a
        // session that runs out of it, stands for Cancel).
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
        if (type == gui::Expose && m.win != 121) Plot_Repaint();
        if (type != gui::PushButton || m.win != 121) continue;
        // The grid and field calls carry no dialog number, so 121 is made current before they are
        // used.
        gui::WDialogSelect(121);
        if (m.value1 == 1332 || m.value1 == 1333) {
            // Button 1332 ticks every row and 1333 clears every row.
            for (int j = 1; j <= nperfiles; ++j) gui::WGridPutCellCheckBox(1228, j, 3, m.value1 == 1332);
        } else if (m.value1 == 1 || m.value1 == 2) {
            answer = m.value1;
            break;
        }
    }
    gui::WDialogSelect(121);
    if (answer != 1) {
        message = "Cancelled";
    } else {
        double lo = x1, hi = x2;
        gui::WDialogGetReal(1225, lo);
        gui::WDialogGetReal(1224, hi);
        // The tables hold floats, so the limits are compared after the conversion: 16777216 and
        // 16777217 differ as typed but become the same float and are refused.
        const float lower = static_cast<float>(lo), upper = static_cast<float>(hi);
        // The ticks are gathered before anything is stored, so a refused entry leaves all profiles
        // as they were.
        std::vector<int> chosen;
        for (int j = 1; j <= nperfiles; ++j) {
            bool on = false;
            gui::WGridGetCellCheckBox(1228, j, 3, on);
            if (on) chosen.push_back(j);
        }
        // Equal limits are refused too. The menu opens the dialog with 0 and 0, so pressing OK
        // without typing limits ends here.
        if (lower >= upper) {
            message = "ERROR: minimal X value >= maximal X value";
        } else if (chosen.empty()) {
            message = "ERROR: No profile selected to add excluded region";
        } else {
            for (int j : chosen) {
                Prf_Profile& f = Store_Profile[std::size_t(j)];
                if (f.nexcl >= Max_Excluded_Regions) {  // one region more would write past excl_low/excl_high
                    Show_Error_Box(ftext::trimmed("Profile No " + rt::format("(I5)", j)) +
                                   " has too many Excluded Regions");
                    // The error box may have changed the current dialog. A full profile is
                    // skipped, the remaining ones still get the region, and ierr still becomes 0.
                    gui::WDialogSelect(121);
                    continue;
                }
                // The count is also the next free index: with 2 regions the new limits go to index
                // 2, and the count then becomes 3. It must be raised last, since both tables use
                // the old value.
                f.excl_low[std::size_t(f.nexcl)] = lower;
                f.excl_high[std::size_t(f.nexcl)] = upper;
                ++f.nexcl;
            }
            ierr = 0;
        }
    }
    gui::WDialogUnload();
    if (before > 0 && before != 121) gui::WDialogSelect(before);
}

// Edits act on the stored profiles at once, so buttons 1 and 2 both just close the dialog and
// neither takes a deletion back.
void Excluded_Regions_Dialog() {
    gui::WDialogLoad(110);
    Fill_Excluded_Regions_Tree();
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Return or the dialog's own close request leave; that of any other window is dropped.
        if (type == gui::CloseRequest && (m.win == 110 || gui::WMessageInputEnded())) break;
        if (type == gui::Expose && m.win != 110) Plot_Repaint();
        if (type != gui::PushButton || m.win != 110) continue;
        gui::WDialogSelect(110);
        if (m.value1 == 1 || m.value1 == 2) break;
        bool changed = false;
        if (m.value1 == 1322) {
            int id = 0, j = 0, k = 0;
            gui::WDialogGetTreeSelected(1319, id);
            decode(id, j, k);
            if (id <= 0 || j < 1 || j > nperfiles) continue;  // a pattern outside those loaded would read past Store_Profile
            Prf_Profile& f = Store_Profile[std::size_t(j)];
            // Catches the "No excluded regions" item, which decodes as region 1 of a profile that
            // has none.
            if (f.nexcl < 1) continue;
            if (k >= 1 && k <= f.nexcl) {
                if (confirmed("Do you want to delete the excluded region\rNo " + rt::format("(I3)", k) +
                              " of profile: " + ftext::trimmed(f.file_name) + " ?")) {
                    // Closes the gap, since regions are kept without holes. Deleting region 2 of 4
                    // copies index 2 to 1 and 3 to 2; the count of 3 then leaves the old last
                    // entry out of use.
                    for (int r = k; r < f.nexcl; ++r) {
                        f.excl_low[std::size_t(r - 1)] = f.excl_low[std::size_t(r)];
                        f.excl_high[std::size_t(r - 1)] = f.excl_high[std::size_t(r)];
                    }
                    --f.nexcl;
                    changed = true;
                }
            } else if (k == 0 && confirmed("Do you want to delete ALL excluded regions\rof profile: " +
                                           ftext::trimmed(f.file_name) + " ?")) {
                // Region 0 is the profile's own item, so selecting the file name clears the whole
                // profile.
                clear_regions(f);
                changed = true;
            }
        } else if (m.value1 == 1323) {
            if (confirmed("Do you want to delete ALL excluded regions\rof ALL profiles?")) {
                for (int j = 1; j <= nperfiles; ++j) clear_regions(Store_Profile[std::size_t(j)]);
                changed = true;
            }
        } else if (m.value1 == 1324) {
            int ierr = -1;
            std::string message;
            // Opens dialog 121 over this one with empty limits; on return 110 has to be the
            // current dialog again before the tree is touched.
            Add_Excluded_Region(0.0f, 0.0f, ierr, message);
            if (ierr == 0) changed = true;
            else if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
        }
        gui::WDialogSelect(110);
        if (changed) {
            // Item numbers contain the region's position, and a deletion moves the later regions
            // down, so the whole tree is rebuilt instead of one item being removed.
            Fill_Excluded_Regions_Tree();
            Plot_Redraw();
            gui::WDialogSelect(110);
        }
    }
    gui::WDialogSelect(110);
    gui::WDialogUnload();
}

void Install_Region_Hooks() {
    // Whoever calls through the hook gets the same dialog as the menu, but with its own limits
    // already filled in.
    Excluded_Region_Dialog_Hook = Add_Excluded_Region;
}

// True means that the command was one of these two, even if the user cancelled; failures are
// reported here and not to the caller.
bool Region_Command(int id) {
    if (id == ids::cmd_admin_excluded_regions) {
        Excluded_Regions_Dialog();
        // Runs each time the dialog closes, whether or not a region was changed.
        Plot_ReMake();
        return true;
    }
    if (id == ids::cmd_insert_excluded_regions) {
        int ierr = -1;
        std::string message;
        Add_Excluded_Region(0.0f, 0.0f, ierr, message);
        if (ierr != 0) {
            if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
        } else if (Display_Preferences.ignore_excluded_at_sides) {
            Plot_ReMake();
        } else {
            Plot_Redraw();
        }
        return true;
    }
    return false;
}

}  // namespace zentrel
