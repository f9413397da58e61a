/*
 * Runs the dialogs that delete, sort and choose the loaded profiles for display, working on the
 * shared profile store, the ProfileShown flags and the plot. Profile_List_Command maps a menu
 * command to its dialog and then refreshes the plot. The dialogs load a form, fill a grid with one
 * row per profile, show it, and stay in dialog_loop until their button handler returns true; then
 * they select the form again and unload it. Store slots and grid rows count from 1, while the
 * local key and mark vectors count from 0, hence the j - 1 in their indexes.
 */
#include "zentrel/window/profile_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/pattern_store.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/data_files.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

std::string kind_of(int slot) {
    // The slot is used as given, so it must be a valid store index, from 1 to nperfiles. The text
    // is cut to ten characters first and trimmed afterwards, so the result can be shorter than
    // ten.
    const std::string& k = Store_Profile[std::size_t(slot)].kind;
    return ftext::trimmed(k.substr(0, std::min<std::size_t>(10, k.size())));
}

// Each grid row labelled with its profile number in four columns.
void label_rows(int grid) {
    for (int j = 1; j <= nperfiles; ++j) gui::WGridLabelRow(grid, j, rt::format("(I4)", j));
}

// The three list dialogs stand centred and semi-modeless: the root window's commands
// and mouse wait while one is open.
void show_centred_semi_modeless() {
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
}

// The message loop of a semi-modeless dialog of these commands: the plot repainted on a
// repaint request of the main window, push buttons of the dialog handed on, and 40009
// of the main menu passed to save_buffer when given. Returns when on_button says so; a
// close request of the dialog or the main window is dropped (the end of all input, in a
// session that runs out of it, stands for button 2).
template <class On_Button>
void dialog_loop(int dialog, On_Button on_button, bool save_buffer = false) {
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) {
            // The handler's answer is ignored here: with no more input to come, the loop has to
            // end even if the handler would rather stay open.
            on_button(2);
            return;
        }
        if (type == gui::Expose && m.win != dialog) Plot_Repaint();
        if (save_buffer && type == gui::MenuSelect && m.value1 == ids::cmd_save_buffer_file) {
            Save_Buffer_File();
            // The save may leave another dialog current, and the field and grid calls carry no
            // dialog number, so this one is made current again.
            gui::WDialogSelect(dialog);
            continue;
        }
        if (type != gui::PushButton || m.win != dialog) continue;
        // Selected before the handler runs, because its grid and field calls act on the current
        // dialog.
        gui::WDialogSelect(dialog);
        if (on_button(m.value1)) return;
    }
}

}  // namespace

// Needs at least nperfiles values in custom: row 1 shows custom[0] beside store slot 1.
// Temperatures come from the store, so a refill replaces whatever the grid held in that column.
void Fill_Sort_Grid(const std::vector<float>& custom) {
    gui::WGridRows(1290, nperfiles);
    label_rows(1290);
    for (int j = 1; j <= nperfiles; ++j) {
        gui::WGridPutCellString(1290, j, 1, ftext::trimmed(Store_Profile[std::size_t(j)].file_name));
        gui::WGridPutCellString(1290, j, 2, ftext::trimmed(Store_Pattern[std::size_t(j)].title));
        gui::WGridPutCellReal(1290, j, 3, Store_Pattern[std::size_t(j)].sample_temperature);
        gui::WGridPutCellReal(1290, j, 4, custom[std::size_t(j - 1)]);
    }
}

void Delete_Profiles_Dialog() {
    if (nperfiles < 1) return;
    gui::WDialogLoad(138);
    gui::WGridRows(1220, nperfiles);
    label_rows(1220);
    for (int j = 1; j <= nperfiles; ++j) {
        gui::WGridPutCellString(1220, j, 1, ftext::trimmed(Store_Profile[std::size_t(j)].file_name));
        gui::WGridPutCellCheckBox(1220, j, 2, false);
        gui::WGridPutCellString(1220, j, 3, kind_of(j));
        gui::WGridPutCellString(1220, j, 4, ftext::trimmed(Store_Pattern[std::size_t(j)].scattering_variable));
        gui::WGridPutCellString(1220, j, 5, ftext::trimmed(Store_Pattern[std::size_t(j)].title));
    }
    show_centred_semi_modeless();
    // Both outlive the loop because the handler only records the choice. The deletion waits until
    // the dialog is unloaded, so nperfiles and the row numbers stay fixed while the grid is in
    // use.
    std::vector<int> marks;
    int count = 0;
    dialog_loop(138, [&](int b) {
        if (b == 1409 || b == 1410) {
            // 1409 ticks every row and 1410 clears them; only the boxes change, and the marks are
            // read from them on button 1.
            for (int j = 1; j <= nperfiles; ++j) gui::WGridPutCellCheckBox(1220, j, 2, b == 1409);
            return false;
        }
        // Button 2 closes with count still 0, which means nothing is deleted; any other unknown
        // button leaves the dialog open.
        if (b != 1) return b == 2;
        // Rebuilt on every press of button 1, so marks from an earlier, declined attempt do not
        // linger. With three profiles and only row 2 ticked, marks becomes 0, 1, 0 and count 1.
        marks.assign(std::size_t(nperfiles), 0);
        count = 0;
        std::string list;
        for (int j = 1; j <= nperfiles; ++j) {
            bool on = false;
            gui::WGridGetCellCheckBox(1220, j, 2, on);
            if (!on) continue;
            marks[std::size_t(j - 1)] = 1;
            ++count;
            // The 500-character limit affects only the names shown in the message; marks and count
            // still cover every ticked row.
            list =
                (ftext::trimmed(list) + ftext::trimmed(Store_Profile[std::size_t(j)].file_name) + "\r").substr(0, 500);
        }
        if (count == 0) return true;
        const std::string text =
            ("The following profiles will be delete:\r\r" + ftext::trimmed(list) + "\rAre you sure?").substr(0, 500);
        gui::WMessageBox(gui::YesNo, gui::ExclamationIcon, 2, text, "Warning");
        const bool yes = gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes;
        gui::WDialogSelect(138);
        if (!yes) {
            // A refusal keeps the dialog open, and the count must go back to 0, or closing with
            // button 2 afterwards would still delete the marked profiles.
            count = 0;
            return false;
        }
        return true;
    });
    gui::WDialogSelect(138);
    gui::WDialogUnload();
    if (count == 0) return;
    // Emptying the store also resets the plot mode, as no profile is left to draw.
    if (count == nperfiles) {
        Delete_All_Profiles();
        Set_PlotMode_None();
        return;
    }
    Delete_Marked_Profiles(marks);
}

void Sort_Profiles_Dialog() {
    // The max keeps a negative count from turning into a huge unsigned size.
    std::vector<float> custom(static_cast<std::size_t>(std::max(nperfiles, 0)));
    // The custom keys start as the present order, 1, 2, 3 and so on. Entering 3, 1, 2 and sorting
    // ascending by them puts the second profile first, the third next and the first last.
    for (int j = 0; j < nperfiles; ++j) custom[std::size_t(j)] = float(j + 1);
    gui::WDialogLoad(142);
    gui::WDialogFieldState(1020, gui::FieldDisabled);
    gui::WDialogFieldState(1021, gui::FieldDisabled);
    gui::WDialogPutRadioButton(1022);
    gui::WDialogPutRadioButton(1229);
    Fill_Sort_Grid(custom);
    show_centred_semi_modeless();
    dialog_loop(142, [&](int b) {
        // Both buttons merely close: sorting happens at once on 1320, so button 2 does not undo
        // it.
        if (b == 1 || b == 2) return true;
        if (b != 1320) return false;
        std::vector<float> temperature(static_cast<std::size_t>(nperfiles));
        for (int j = 1; j <= nperfiles; ++j) {
            // Preset with the current values, which therefore stand if a cell read leaves its
            // argument untouched. The grid works in double, the sort keys in float.
            double t = Store_Pattern[std::size_t(j)].sample_temperature, c = custom[std::size_t(j - 1)];
            gui::WGridGetCellReal(1290, j, 3, t);
            gui::WGridGetCellReal(1290, j, 4, c);
            temperature[std::size_t(j - 1)] = static_cast<float>(t);
            custom[std::size_t(j - 1)] = static_cast<float>(c);
        }
        bool by_custom = false, descending = false;
        gui::WDialogGetRadioButton(1023, by_custom);
        gui::WDialogGetRadioButton(1291, descending);
        // The temperatures read from the grid serve as sort keys only; this handler does not write
        // them to the store.
        Sort_Pattern_Store(descending ? 2 : 1, by_custom ? std::span<float>(custom) : std::span<float>(temperature));
        // Renumbered to match the new order, so that the old keys are not applied to rows that now
        // hold other profiles.
        for (int j = 0; j < nperfiles; ++j) custom[std::size_t(j)] = float(j + 1);
        Fill_Sort_Grid(custom);
        Plot_Redraw();
        gui::WDialogSelect(142);
        return false;
    });
    gui::WDialogSelect(142);
    gui::WDialogUnload();
}

void ShowProfile_Config() {
    // An empty list stops the program here, whereas Delete_Profiles_Dialog simply returns, so
    // callers need at least one profile.
    if (nperfiles < 1) rt::stop_program(1, "Fault /zentl_dialogs/ShowProfile_Config/017");
    gui::WDialogLoad(119);
    gui::WDialogPutString(1032, "File PRF loaded : <<< none >>> ");
    // The curve boxes, the background's too, wait for a profile file.
    for (int f : {1032, 1040, 1042, 1044, 1739}) gui::WDialogFieldState(f, gui::FieldDisabled);
    if (ProfilePRFloaded) {
        gui::WDialogPutString(
            1032, "File PRF loaded : " +
                      ftext::trimmed(Store_Profile[std::size_t(ProfilePRFactive)].file_name) + " ");
        for (int f : {1032, 1040, 1042, 1044, 1739}) gui::WDialogFieldState(f, gui::FieldEnabled);
        gui::WDialogPutCheckBox(1040, ShowYcalc);
        gui::WDialogPutCheckBox(1042, ShowDifference);
        gui::WDialogPutCheckBox(1044, ShowReflexions);
        gui::WDialogPutCheckBox(1739, ShowBackground);
    }
    gui::WGridRows(1033, nperfiles);
    label_rows(1033);
    for (int j = 1; j <= nperfiles; ++j) {
        gui::WGridPutCellString(1033, j, 1, ftext::trimmed(Store_Profile[std::size_t(j)].file_name));
        gui::WGridPutCellString(1033, j, 2, kind_of(j));
        gui::WGridPutCellCheckBox(1033, j, 3, ProfileShown[std::size_t(j)] != 0);
        gui::WGridPutCellString(1033, j, 4, ftext::trimmed(Store_Pattern[std::size_t(j)].title).substr(0, 135));
    }
    // The profiles chosen here can be saved as a buffer file without leaving the dialog.
    gui::WDialogPassCommand(ids::cmd_save_buffer_file);
    show_centred_semi_modeless();
    dialog_loop(
        119,
        [&](int b) {
            if (b == 2) return true;
            if (b == 1043 || b == 1408) {
                for (int j = 1; j <= nperfiles; ++j) {
                    // Unlike the bulk buttons of the delete dialog, these write the flags
                    // immediately, so leaving with button 2 keeps the change. A single tick
                    // reaches ProfileShown only through button 1.
                    ProfileShown[std::size_t(j)] = b == 1043;
                    gui::WGridPutCellCheckBox(1033, j, 3, b == 1043);
                }
            } else if (b == 1) {
                // Without a profile file the boxes were never set from the flags, and reading them
                // back would overwrite the flags with unrelated states.
                if (ProfilePRFloaded) {
                    gui::WDialogGetCheckBox(1040, ShowYcalc);
                    gui::WDialogGetCheckBox(1042, ShowDifference);
                    gui::WDialogGetCheckBox(1044, ShowReflexions);
                    gui::WDialogGetCheckBox(1739, ShowBackground);
                }
                for (int j = 1; j <= nperfiles; ++j) {
                    bool on = false;
                    gui::WGridGetCellCheckBox(1033, j, 3, on);
                    ProfileShown[std::size_t(j)] = on;
                }
                // Button 1 applies the choice and leaves the dialog open; button 2 is what closes
                // it.
                Plot_Redraw();
                gui::WDialogSelect(119);
            }
            return false;
        },
        true);
    gui::WDialogSelect(119);
    gui::WDialogUnload();
}

bool Profile_List_Command(int id) {
    switch (id) {
        // The plot is refreshed after the dialog returns, even if it was cancelled. Deletion calls
        // for Plot_ReMake, the other two for Plot_Redraw. False tells the caller that the command
        // was not one of these.
        case ids::cmd_delete: Delete_Profiles_Dialog(); Plot_ReMake(); return true;
        case ids::cmd_sorting: Sort_Profiles_Dialog(); Plot_Redraw(); return true;
        case ids::cmd_show: ShowProfile_Config(); Plot_Redraw(); return true;
        default: return false;
    }
}

}  // namespace zentrel
