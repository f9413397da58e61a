/*
 * Runs the analysis commands of the main window, from the dialogs that ask for the conditions to
 * the calls that do the work. Analysis_Command is the entry: it copies the plot's picks into the
 * analysis records, runs the command, and after a search or a fit copies the picks back. The
 * dialog functions preset ierr to -1 and the message to "Cancelled", so a dismissed dialog ends
 * quietly. Field calls act on the current dialog, so values are read before it is unloaded. The
 * fits use profile 1 and the shared Peak_Fit_Setup and Fit_Peaks, filled from clicks, a search or
 * a .pik file.
 */
#include "zentrel/window/analysis_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "kelpaz/kelpaz_run.h"
#include "messages/messages.h"
#include "patterns/pattern_processing.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "tolvane/tolvane_run.h"
#include "zentrel/analysis/fit_setup.h"
#include "zentrel/analysis/irf_file.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/peak_search.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/analysis/profile_operations.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/pattern_store.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/dialog_fields.h"
#include "zentrel/window/tof_fit_dialog.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// Reads messages until a push button of the dialog is pressed (2 when it or the main
// window is closed); other buttons go to on_button, which returns true to end the loop.
int dialog_loop(int dialog, const std::function<bool(int)>& on_button) {
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Closing the main window counts as Cancel too; without that test the loop would swallow
        // the request and go on waiting.
        if (type == gui::CloseRequest && (m.win == dialog || m.win == gui::root_window)) return 2;
        if (type != gui::PushButton || m.win != dialog) continue;
        // The handlers passed in work on fields without naming a dialog, so this one is made
        // current first.
        gui::WDialogSelect(dialog);
        // Buttons 1 (accept) and 2 (cancel) end the loop before on_button is asked.
        if (m.value1 == 1 || m.value1 == 2) return m.value1;
        if (on_button && on_button(m.value1)) return m.value1;
    }
}

// Answers for the dialog that is current, so a caller must have its own selected.
bool radio(int field) {
    bool b = false;
    gui::WDialogGetRadioButton(field, b);
    return b;
}

// Callers start with ierr = -1 and the message "Cancelled", so closing a dialog shows no box,
// while a worker that fails puts its own text there. A blank message is not shown either.
void show_unless_cancelled(int ierr, const std::string& message) {
    if (ierr != 0 && ftext::trimmed(message) != "Cancelled" && !ftext::is_blank(message))
        Show_Error_Box(ftext::trimmed(message));
}

std::string lower_variable(const odx::Diffraction_Pattern& p) {
    // The first 20 characters count and blanks around them are dropped, so "2Theta  " and "2theta"
    // compare equal. The cast to unsigned char below is needed because std::tolower is undefined
    // for most negative values.
    std::string v = ftext::trimmed(p.scattering_variable.substr(0, std::min<std::size_t>(20, p.scattering_variable.size())));
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v;
}

}  // namespace

// ---- Smoothing (dialog 140) ---------------------------------------------------------------

namespace {

void smoothing_dialog(bool fourier) {
    // No profile, nothing to smooth: a new smoothed profile would be made from the empty
    // slot 1 and counted as a loaded profile of no points.
    if (nperfiles < 1) return;
    gui::WDialogLoad(140);
    gui::WDialogPutString(1329, fourier ? "No. points for Fourier window" : "Select order polynomial");
    // In single mode the choice between the first profile and all of them is closed and stays on
    // 1020.
    const bool single = ftext::trimmed(Plot_Mode) == "single";
    gui::WDialogFieldState(1020, single ? gui::FieldDisabled : gui::FieldEnabled);
    gui::WDialogFieldState(1021, single ? gui::FieldDisabled : gui::FieldEnabled);
    if (!fourier) gui::WDialogFieldState(1282, gui::FieldDisabled);
    // In the polynomial case this field stays disabled; its number is read for the Fourier window
    // alone.
    gui::WDialogPutInteger(1282, 5);
    gui::WDialogPutRadioButton(1020);
    gui::WDialogPutCheckBox(1330, true);
    // Semi-modeless where the kit puts it: the main window's commands wait while it stands.
    gui::WDialogShow(gui::SemiModeless);
    const Messages_While_Open field_changes(gui::FieldChanged);
    // The new-profile box makes sense for the first profile only.
    int answer = 2;
    // dialog_loop would not do here: this loop also follows the radio buttons and repaints the
    // plot when another window is exposed while the dialog stands.
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest && (m.win == 140 || m.win == gui::root_window)) break;
        if (type == gui::Expose && m.win != 140) Plot_Repaint();
        if (m.win != 140) continue;
        gui::WDialogSelect(140);
        // Picking all profiles (1021) greys out the new-profile box; going back to 1020 opens it
        // again.
        if (type == gui::FieldChanged && (m.value1 == 1020 || m.value1 == 1021))
            gui::WDialogFieldState(1330, radio(1020) ? gui::FieldEnabled : gui::FieldDisabled);
        if (type == gui::PushButton && (m.value1 == 1 || m.value1 == 2)) {
            answer = m.value1;
            break;
        }
    }
    gui::WDialogSelect(140);
    if (answer == 1) {
        const bool all = radio(1021);
        const bool new_profile = Dialog_Checked(1330);
        if (fourier) {
            int w = 5;
            gui::WDialogGetInteger(1282, w);
            const bool efficiency = Dialog_Checked(1647);
            // The fields have been read by now. Unloading before the range check keeps the error
            // box from standing over an open dialog.
            gui::WDialogUnload();
            // 1 and 250 are accepted; 0 and 251 are refused and nothing is smoothed.
            if (w < 1 || w > 250) {
                Show_Error_Box("Incorrect value of parameter ");
                return;
            }
            Smooth_Fourier(w, all, new_profile, efficiency);
        } else {
            gui::WDialogUnload();
            Smooth_Polynomial(all, new_profile);
        }
        return;
    }
    gui::WDialogUnload();
}

// Profiles of these two kinds cannot be ticked for a sum or an average: their tick cell is
// read-only and the select-all button passes over them.
bool refused_kind(int slot) { return Kind_Is(slot, "PRF") || Kind_Is(slot, "MONO"); }

}  // namespace

void Smooth_Polynomial_Dialog() { smoothing_dialog(false); }
void Smooth_Fourier_Dialog() { smoothing_dialog(true); }

// ---- Sum and average (dialog 141) ---------------------------------------------------------

void Sum_Average_Profiles(int mode, int& ierr, std::string& message) {
    // These values stand until the overload with the slot list replaces them, so an empty store
    // and a dismissed dialog both come back as "Cancelled".
    ierr = -1;
    message = "Cancelled";
    if (nperfiles < 1) return;
    gui::WDialogLoad(141);
    gui::WDialogPutString(1338, mode == 0 ? "Sum of profiles" : "Average of profiles");
    gui::WGridRows(1331, nperfiles);
    // Slots count from 1, so grid row i and slot i are the same profile and the ticks can be read
    // back without an offset.
    for (int i = 1; i <= nperfiles; ++i) {
        const Prf_Profile& f = Store_Profile[std::size_t(i)];
        gui::WGridLabelRow(1331, i, rt::format("(I4)", i));
        gui::WGridPutCellString(1331, i, 1, ftext::trimmed(f.file_name));
        gui::WGridPutCellString(1331, i, 2, ftext::trimmed(f.kind.substr(0, std::min<std::size_t>(10, f.kind.size()))));
        gui::WGridPutCellInteger(1331, i, 3, static_cast<int>(Store_Pattern[std::size_t(i)].x.size()));
        gui::WGridPutCellCheckBox(1331, i, 4, false);
        if (refused_kind(i)) gui::WGridStateCell(1331, i, 4, gui::FieldReadOnly);
    }
    // Semi-modeless where the kit puts it: the main window's commands wait while it stands.
    gui::WDialogShow(gui::SemiModeless);
    // 1332 ticks the profiles that may be used and 1333 clears them; returning false keeps the
    // dialog open after either.
    const int answer = dialog_loop(141, [](int b) {
        if (b == 1332 || b == 1333)
            for (int i = 1; i <= nperfiles; ++i)
                if (!refused_kind(i)) gui::WGridPutCellCheckBox(1331, i, 4, b == 1332);
        return false;
    });
    // Collected in ascending slot order while the grid is still loaded. With nothing ticked, the
    // empty list is handed on as it is.
    std::vector<int> slots;
    if (answer == 1)
        for (int i = 1; i <= nperfiles; ++i)
            if (Grid_Cell_Flag(1331, i, 4) != 0) slots.push_back(i);
    gui::WDialogUnload();
    if (answer != 1) return;
    Sum_Average_Profiles(mode, slots, ierr, message);
}

// ---- Difference (dialog 139) --------------------------------------------------------------

void Difference_Profiles(int& ierr, std::string& message) {
    ierr = -1;
    message = "Cancelled";
    if (nperfiles < 1) return;
    // Slot and separator take 7 of the 20 characters, which leaves 13 for the file name. Longer
    // names may look alike in the menu, but the slot number tells them apart.
    std::vector<std::string> names;
    // "    1. ab.dat": the slot, ". " and the file name, cut to 20 characters.
    for (int i = 1; i <= nperfiles; ++i)
        names.push_back(rt::format("(i5,a,a)", i, ". ", ftext::trimmed(Store_Profile[std::size_t(i)].file_name)).substr(0, 20));
    gui::WDialogLoad(139);
    gui::WDialogPutMenu(1226, names);
    gui::WDialogPutMenu(1227, names);
    gui::WDialogShow(gui::Modal);
    const int answer = dialog_loop(139, {});
    int a = 0, b = 0;
    std::string text;
    // Menu entry n was made from slot n, so the option numbers are used as slot numbers without
    // conversion.
    gui::WDialogGetMenu(1226, a, text);
    gui::WDialogGetMenu(1227, b, text);
    gui::WDialogUnload();
    if (answer != 1) return;
    Difference_Profiles(a, b, ierr, message);
}

namespace {

// ---- Searches (dialogs 148 and 149) ---------------------------------------------------------

bool peak_search_dialog() {
    // The settings are global and kept between searches: the dialog opens with the current ones,
    // and Cancel leaves them as they were.
    Auto_Search_Parameters_Type& a = Auto_Search_Parameters;
    gui::WDialogLoad(148);
    gui::WDialogPutReal(1356, a.peak_threshold);
    gui::WDialogPutReal(1357, a.shoulder_threshold);
    gui::WDialogPutReal(1358, a.bkg_threshold);
    gui::WDialogPutInteger(1359, a.Iterations);
    // Types 1 to 4 sit on radio buttons 1020 to 1023: type 3 gives 1019 + 3 = 1022. A type outside
    // that range falls back to 1020.
    gui::WDialogPutRadioButton(a.Peak_Type >= 1 && a.Peak_Type <= 4 ? 1019 + a.Peak_Type : 1020);
    gui::WDialogShow(gui::Modal);
    const bool ok = dialog_loop(148, {}) == 1;
    if (ok) {
        // The dialog delivers doubles while the settings are floats, so the values pass through v,
        // which starts from the current settings.
        double v[3] = {a.peak_threshold, a.shoulder_threshold, a.bkg_threshold};
        gui::WDialogGetReal(1356, v[0]);
        gui::WDialogGetReal(1357, v[1]);
        gui::WDialogGetReal(1358, v[2]);
        a.peak_threshold = static_cast<float>(v[0]);
        a.shoulder_threshold = static_cast<float>(v[1]);
        a.bkg_threshold = static_cast<float>(v[2]);
        gui::WDialogGetInteger(1359, a.Iterations);
        for (int k = 1; k <= 4; ++k)
            if (radio(1019 + k)) a.Peak_Type = k;
    }
    gui::WDialogUnload();
    return ok;
}

// Edits two of the settings that the peak search also uses, so a background threshold accepted
// here is the one shown there next time.
bool background_search_dialog() {
    Auto_Search_Parameters_Type& a = Auto_Search_Parameters;
    gui::WDialogLoad(149);
    gui::WDialogPutReal(1358, a.bkg_threshold);
    gui::WDialogPutInteger(1359, a.Iterations);
    gui::WDialogShow(gui::Modal);
    const bool ok = dialog_loop(149, {}) == 1;
    if (ok) {
        double v = a.bkg_threshold;
        gui::WDialogGetReal(1358, v);
        a.bkg_threshold = static_cast<float>(v);
        gui::WDialogGetInteger(1359, a.Iterations);
    }
    gui::WDialogUnload();
    return ok;
}

}  // namespace

// Asks for the conditions, then leaves the search between ViewLimits[0] and ViewLimits[1] to the
// overload that takes a range. Cancel returns before any search is made.
void Auto_Search_Peaks(int& ierr, std::string& message) {
    ierr = -1;
    message = "Cancelled";
    if (!peak_search_dialog()) return;
    Auto_Search_Peaks(ViewLimits[0], ViewLimits[1], ierr, message);
}

// Opens the same dialog as the peak search, so both share one set of thresholds and a change made
// for one holds for the other.
void Auto_Search_Satellites(int& ierr, std::string& message) {
    ierr = -1;
    message = "Cancelled";
    if (!peak_search_dialog()) return;
    Auto_Search_Satellites(ViewLimits[0], ViewLimits[1], ierr, message);
}

void Auto_Search_Background(int& ierr, std::string& message) {
    ierr = -1;
    message = "Cancelled";
    if (!background_search_dialog()) return;
    Auto_Search_Background(ViewLimits[0], ViewLimits[1], ierr, message);
}

void Auto_Search_Fit_Peaks() {
    // The search inside the placing asks its conditions once the fit range is set.
    Auto_Search_Fit_Peaks(ViewLimits[0], ViewLimits[1], peak_search_dialog);
}

namespace {

// ---- The embedded fits ----------------------------------------------------------------------

// The embedded fit of pattern 1 by its scattering variable; the fit draws its own result.
void run_fit() {
    if (nperfiles < 1) return;
    const std::string v = lower_variable(Store_Pattern[1]);
    // The trimmed lower-case name picks the fit: "2theta" and "distance" share the
    // constant-wavelength one, "tof" has its own, and anything else ends in the message below.
    if (v == "2theta" || v == "distance") {
        // Starts as true, so the fit runs only once the set-up has cleared it.
        bool error = true;
        Setup_Cw_Fit(error);
        if (error) return;
        int status = 0;
        kelpaz::Run_Kelpaz(Store_Profile[1], Store_Pattern[1], status);
        if (status == Fit_File_Status)
            Show_Error_Box("The files of the fit cannot be read or written in the working folder");
    } else if (v == "tof") {
        int status = -1;
        Setup_Tof_Fit(status);
        if (status != 0) return;
        tolvane::Run_Tolvane(Store_Profile[1], Store_Pattern[1], status);
        if (status == Fit_File_Status)
            Show_Error_Box("The files of the fit cannot be read or written in the working folder");
    } else {
        Show_Error_Box("Fitting procedure is not available for this type of data");
    }
}

// Returns true only with a usable name. The name is cut at the first NUL and trimmed; without a
// NUL, find gives npos and the whole string stays.
bool select_file(const std::string& title, const std::string& filter, std::string& name) {
    name.clear();
    gui::WSelectFile(filter, gui::LoadDialog, name, title);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    name = ftext::trimmed(name.substr(0, name.find('\0')));
    return !name.empty();
}

// ---- Dialog 170: the constant-wavelength set-up ---------------------------------------------

constexpr int Grid_Background = 1624, Grid_Wave = 1614, Grid_Profile = 1615, Grid_Asym = 1619, Grid_Peaks = 1625;

// Like the two functions below, this copies from Peak_Fit_Setup to the grid, so it has to follow
// any change of the setup that should be seen.
void put_wavelengths() {
    const Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    gui::WGridPutCellReal(Grid_Wave, 1, 1, s.lambda1);
    gui::WGridPutCellReal(Grid_Wave, 1, 2, s.lambda2);
    gui::WGridPutCellReal(Grid_Wave, 1, 3, s.ka2_ratio);
    gui::WGridPutCellCheckBox(Grid_Wave, 1, 4, s.ka2_flag != 0);
}
// Value k goes to column 2k + 1 and its flag to column 2k + 2: k = 2 fills columns 5 and 6.
// Setup_Cw_Fit reads the grid back by the same layout.
void put_profile() {
    const Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    for (int k = 0; k < 6; ++k) {
        gui::WGridPutCellReal(Grid_Profile, 1, 2 * k + 1, s.global_values[std::size_t(k)]);
        gui::WGridPutCellCheckBox(Grid_Profile, 1, 2 * k + 2, s.global_flags[std::size_t(k)] != 0);
    }
}
void put_asymmetry() {
    const Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    gui::WGridPutCellReal(Grid_Asym, 1, 1, s.asym_sl);
    gui::WGridPutCellCheckBox(Grid_Asym, 1, 2, s.asym_sl_flag != 0);
    gui::WGridPutCellReal(Grid_Asym, 1, 3, s.asym_dl);
    gui::WGridPutCellCheckBox(Grid_Asym, 1, 4, s.asym_dl_flag != 0);
}

// Runs while dialog 170 is open. The values read go into Peak_Fit_Setup at once, not just into the
// grids; the refinement flags keep their state.
void load_irf_into_grids() {
    std::string name;
    gui::WSelectFile("Instrumental Resolution Files|*.irf|", gui::LoadDialog, name, "Zentrel: TOF Fitting Procedure");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) name.clear();
    name = ftext::trimmed(name.substr(0, name.find('\0')));
    // The file box, and later the reading of the file, may leave another dialog current, while the
    // grid calls need 170.
    gui::WDialogSelect(170);
    gui::WDialogPutString(1632, name.empty() ? " " : name);
    if (name.empty()) return;
    int status = 1;
    Read_Irf_File(name, status);
    gui::WDialogSelect(170);
    if (status != 0) return;
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    // A file need not hold every section: one that is not marked as given leaves its values in the
    // setup and in the grid as they were.
    const Irf_Resolution_Type& r = Irf_Resolution;
    if (r.given[irf_wave]) {
        s.lambda1 = r.wave[0];
        s.lambda2 = r.wave[1];
        s.ka2_ratio = r.wave[2];
        put_wavelengths();
    }
    if (r.given[irf_asym]) {
        s.asym_sl = r.asym[0];
        s.asym_dl = r.asym[1];
        put_asymmetry();
    }
    if (r.given[irf_six]) {
        // U, V, W, X, Y, Z of the file: U, V, W, X, Eta0 and Z of the fit.
        const auto& six = r.six[0];
        s.global_values = {six[0], six[1], six[2], six[5], six[4], six[3]};
        put_profile();
    }
}

}  // namespace

void Setup_Cw_Fit(bool& error) {
    // Stays true through each early return and is cleared on the last line, after the parameter
    // vector is built. Failed checks, Cancel or an unreadable wavelength, profile or asymmetry
    // field therefore keep the fit from starting.
    error = true;
    if (!Cw_Fit_Checks()) return;
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    gui::WDialogLoad(170);
    gui::WDialogPutInteger(1612, Fit_Cycles_Remembered);
    // Cleared at each opening to match radio button 1621; 1622 or 1623 turns one of them on when
    // the dialog is accepted.
    s.create_irf = false;
    s.create_ipc = false;
    gui::WDialogPutRadioButton(1621);
    Rebuild_Background_From_Peaks();

    // Taken after the background has been rebuilt and then held constant, as the filling, the
    // buttons and the reading back must cover the same rows.
    const int nbac = s.Nbac, npeak = s.Npeak;
    gui::WGridRows(Grid_Background, std::max(nbac, 2));
    for (int j = 0; j < nbac; ++j) {
        gui::WGridPutCellReal(Grid_Background, j + 1, 1, Picked_Background.x[std::size_t(j)]);
        gui::WGridPutCellReal(Grid_Background, j + 1, 2, Picked_Background.y[std::size_t(j)]);
        gui::WGridPutCellCheckBox(Grid_Background, j + 1, 3, s.background_flags[std::size_t(j)] != 0);
    }
    put_wavelengths();
    put_profile();
    put_asymmetry();
    // At least five rows are shown: with 3 peaks, rows 4 and 5 are filler and are made read-only
    // in their nine columns below.
    const int peak_rows = std::max(npeak, 5);
    gui::WGridRows(Grid_Peaks, peak_rows);
    for (int i = 0; i < npeak; ++i) {
        const Fit_Peak_Record& p = Fit_Peaks[std::size_t(i)];
        const int r = i + 1;
        gui::WGridPutCellCheckBox(Grid_Peaks, r, 1, p.use > 0);
        gui::WGridPutCellReal(Grid_Peaks, r, 2, p.position);
        gui::WGridPutCellCheckBox(Grid_Peaks, r, 3, p.flags[0] != 0);
        // The intensity shown is worked out from the record, not copied from p.intensity. When the
        // dialog is accepted, the value in the cell replaces p.intensity.
        gui::WGridPutCellReal(Grid_Peaks, r, 4, Cw_Start_Intensity(p));
        gui::WGridPutCellCheckBox(Grid_Peaks, r, 5, p.flags[1] != 0);
        gui::WGridPutCellReal(Grid_Peaks, r, 6, p.width_shift);
        gui::WGridPutCellCheckBox(Grid_Peaks, r, 7, p.flags[2] != 0);
        gui::WGridPutCellReal(Grid_Peaks, r, 8, p.eta_shift);
        gui::WGridPutCellCheckBox(Grid_Peaks, r, 9, p.flags[3] != 0);
    }
    for (int r = npeak + 1; r <= peak_rows; ++r)
        for (int c = 1; c <= 9; ++c) gui::WGridStateCell(Grid_Peaks, r, c, gui::FieldReadOnly);

    gui::WDialogShow(gui::Modal);
    // The paired buttons set or clear one flag column: in the peak grid, 3 belongs to the
    // position, 7 to the width shift and 9 to the eta shift. 1733 clears both shift columns, and
    // 1726 zeroes the shifts but leaves their flags. The handler returns false throughout, so the
    // dialog ends by button 1 or 2 or by being closed.
    const int answer = dialog_loop(170, [&](int b) {
        switch (b) {
            case 1050: load_irf_into_grids(); break;
            case 1718: case 1719: Grid_Set_Column(Grid_Background, nbac, 3, b == 1718); break;
            case 1727: case 1728: Grid_Set_Column(Grid_Peaks, npeak, 3, b == 1727); break;
            case 1729: case 1730: Grid_Set_Column(Grid_Peaks, npeak, 7, b == 1729); break;
            case 1731: case 1732: Grid_Set_Column(Grid_Peaks, npeak, 9, b == 1731); break;
            case 1733:
                Grid_Set_Column(Grid_Peaks, npeak, 7, false);
                Grid_Set_Column(Grid_Peaks, npeak, 9, false);
                break;
            case 1726:
                for (int i = 1; i <= npeak; ++i) {
                    gui::WGridPutCellReal(Grid_Peaks, i, 6, 0.0);
                    gui::WGridPutCellReal(Grid_Peaks, i, 8, 0.0);
                }
                break;
            default: break;
        }
        return false;
    });
    // A close request leaves the loop without selecting the dialog, and the unload and the reads
    // below need 170 to be current.
    gui::WDialogSelect(170);
    if (answer != 1) {
        gui::WDialogUnload();
        return;
    }
    int cycles = Fit_Cycles_Remembered;
    gui::WDialogGetInteger(1612, cycles);
    // Kept for the next opening of the dialog, and written to both the setup and Fit_Conditions so
    // that the two agree.
    Fit_Cycles_Remembered = cycles;
    s.Ncyc = cycles;
    Fit_Conditions.ncyc = cycles;
    if (radio(1622)) s.create_irf = true;
    if (radio(1623)) s.create_ipc = true;
    if (Dialog_Checked(1738)) s.plot_individual_peaks = true;
    if (Dialog_Checked(1737)) s.save_calculated_pattern = true;

    for (int j = 0; j < nbac; ++j) {
        float x = Picked_Background.x[std::size_t(j)], y = Picked_Background.y[std::size_t(j)];
        // A bad background line does not stop the set-up: the point keeps its old coordinates, its
        // flag is cleared and the loop goes on.
        if (!Grid_Cell_Real(Grid_Background, j + 1, 1, x) || !Grid_Cell_Real(Grid_Background, j + 1, 2, y)) {
            Show_Error_Box(rt::format("(A,I4,A)", " Error in the Background parameters on line: ", j + 1, "!"));
            s.background_flags[std::size_t(j)] = 0;
        } else {
            Picked_Background.x[std::size_t(j)] = x;
            Picked_Background.y[std::size_t(j)] = y;
            s.background_flags[std::size_t(j)] = Grid_Cell_Flag(Grid_Background, j + 1, 3);
        }
    }
    // Ends the set-up with error still true. What was stored before the failing grid, such as the
    // cycles and the background points, stays stored.
    auto fail = [&](const char* text) {
        Show_Error_Box(text);
        gui::WDialogUnload();
    };
    {
        // Read into locals first, so the three values are replaced together or not at all. The
        // profile and asymmetry blocks below work the same way.
        float l1 = s.lambda1, l2 = s.lambda2, ratio = s.ka2_ratio;
        if (!Grid_Cell_Real(Grid_Wave, 1, 1, l1) || !Grid_Cell_Real(Grid_Wave, 1, 2, l2) || !Grid_Cell_Real(Grid_Wave, 1, 3, ratio))
            return fail(" Error in the wavelength fields!");
        s.lambda1 = l1;
        s.lambda2 = l2;
        s.ka2_ratio = ratio;
        s.ka2_flag = Grid_Cell_Flag(Grid_Wave, 1, 4);
        // One wavelength when the two are equal; kept also when a later row fails.
        s.Jobt = std::fabs(l1 - l2) < 1.0e-6f ? 0 : 1;
        // 1.5406 and 1.5444 give Jobt 1 and a ratio of about 1.00247; equal wavelengths give Jobt
        // 0 and a ratio of exactly 1.
        s.lambda_ratio = s.Jobt == 0 ? 1.0f : l2 / l1;
    }
    {
        std::array<float, 6> v = s.global_values;
        for (int k = 0; k < 6; ++k)
            if (!Grid_Cell_Real(Grid_Profile, 1, 2 * k + 1, v[std::size_t(k)])) return fail(" Errors in the Profiles parameters!");
        s.global_values = v;
        for (int k = 0; k < 6; ++k) s.global_flags[std::size_t(k)] = Grid_Cell_Flag(Grid_Profile, 1, 2 * k + 2);
    }
    {
        float sl = s.asym_sl, dl = s.asym_dl;
        if (!Grid_Cell_Real(Grid_Asym, 1, 1, sl) || !Grid_Cell_Real(Grid_Asym, 1, 3, dl)) return fail(" Errors in the Asymmetry parameters!");
        s.asym_sl = sl;
        s.asym_dl = dl;
        s.asym_sl_flag = Grid_Cell_Flag(Grid_Asym, 1, 2);
        s.asym_dl_flag = Grid_Cell_Flag(Grid_Asym, 1, 4);
    }
    for (int i = 0; i < npeak; ++i) {
        Fit_Peak_Record& p = Fit_Peaks[std::size_t(i)];
        const int r = i + 1;
        float pos = p.position, in = p.intensity, fw = p.width_shift, eta = p.eta_shift;
        if (!Grid_Cell_Real(Grid_Peaks, r, 2, pos) || !Grid_Cell_Real(Grid_Peaks, r, 4, in) || !Grid_Cell_Real(Grid_Peaks, r, 6, fw) ||
            !Grid_Cell_Real(Grid_Peaks, r, 8, eta)) {
            // An unreadable peak line marks this peak as not used and clears its flags; the
            // remaining lines are still read.
            Show_Error_Box(rt::format("(A,I4,A)", " Error in the Peak parameters on line: ", r, "!"));
            p.use = 0;
            p.flags = {};
            continue;
        }
        p.position = pos;
        p.intensity = in;
        p.width_shift = fw;
        p.eta_shift = eta;
        p.use = Grid_Cell_Flag(Grid_Peaks, r, 1);
        // Flags 0 to 3 come from columns 3, 5, 7 and 9: f = 2 reads column 7. flags[4] and
        // flags[5] have no column in this grid and keep their values.
        for (int f = 0; f < 4; ++f) p.flags[std::size_t(f)] = Grid_Cell_Flag(Grid_Peaks, r, 3 + 2 * f);
    }
    gui::WDialogUnload();
    // Comes last, when the setup and the peak records hold the accepted values.
    Build_Cw_Parameter_Vector();
    error = false;
}

// The plot and the analysis keep separate copies of the same picks, and this one goes from plot to
// analysis: x, y and z become position, intensity and background. It must run before a command
// reads the picked records. Entries past the new count keep their old contents, so readers have to
// stop at count.
void Picks_To_Analysis() {
    Picked_Peaks.count = std::min(Plot_Peaks.count, Max_Picked_Points);  // more peaks than Picked_Peaks holds would write past its records
    for (int i = 0; i < Picked_Peaks.count; ++i)
        Picked_Peaks.records[std::size_t(i)] = {Plot_Peaks.x[std::size_t(i)], Plot_Peaks.y[std::size_t(i)],
                                                Plot_Peaks.z[std::size_t(i)]};
    Picked_Background.count = std::min(Background_Points.count, Max_Picked_Points);  // more points than Picked_Background holds would write past it
    for (int i = 0; i < Picked_Background.count; ++i) {
        Picked_Background.x[std::size_t(i)] = Background_Points.x[std::size_t(i)];
        Picked_Background.y[std::size_t(i)] = Background_Points.y[std::size_t(i)];
    }
}

// The way back, after a command has changed the picks. Without it the result would be lost, as the
// next command starts by copying the plot's older picks over the analysis records.
void Picks_From_Analysis() {
    Plot_Peaks.count = std::min(Picked_Peaks.count, Max_Plot_Points);  // more peaks than Plot_Peaks holds would write past it
    for (int i = 0; i < Plot_Peaks.count; ++i) {
        const Picked_Peak_Record& r = Picked_Peaks.records[std::size_t(i)];
        Plot_Peaks.x[std::size_t(i)] = r.position;
        Plot_Peaks.y[std::size_t(i)] = r.intensity;
        Plot_Peaks.z[std::size_t(i)] = r.background;
    }
    Background_Points.count = std::min(Picked_Background.count, Max_Plot_Points);  // more points than Background_Points holds would write past it
    for (int i = 0; i < Background_Points.count; ++i) {
        Background_Points.x[std::size_t(i)] = Picked_Background.x[std::size_t(i)];
        Background_Points.y[std::size_t(i)] = Picked_Background.y[std::size_t(i)];
    }
}

// The range and peaks clicked for the fit, where the fit set-up reads them: the two ends
// as the background line, the peaks in ascending position with the line's level under
// them and the width measured when each was clicked. Once handed over, a repeated start
// fits on from the last result.
void Fit_Picks_To_Analysis() {
    Plot_Fit_Picks_Type& s = Plot_Fit_Picks;
    // Both ends and at least one peak are needed; with less, the call changes nothing. handed_over
    // lets each set of picks through once, so a refined result is not overwritten by the clicks it
    // came from.
    if (!s.first_set || !s.second_set || s.npeaks < 1 || s.handed_over) return;
    s.handed_over = true;
    const float xl = s.x1y1[0], yl = s.x1y1[1], xu = s.x2y2[0], yu = s.x2y2[1];
    // Straight line through the two ends: from (10, 100) to (20, 200), the level at 15 is 100 +
    // 5/10 * 100 = 150.
    const auto line = [&](float x) { return yl + (x - xl) / (xu - xl) * (yu - yl); };
    Background_Points.count = 2;
    Background_Points.x[0] = xl;
    Background_Points.y[0] = yl;
    Background_Points.x[1] = xu;
    Background_Points.y[1] = yu;
    // Sorting a copy leaves s.peaks in its own order, and the stable sort keeps that order for
    // peaks at equal positions.
    std::vector<Fit_Peak> picked(s.peaks.begin(), s.peaks.begin() + std::min(s.npeaks, Max_Fit_Peaks));  // an npeaks above the peaks held would read past s.peaks
    std::stable_sort(picked.begin(), picked.end(), [](const Fit_Peak& a, const Fit_Peak& b) { return a.x < b.x; });
    Plot_Peaks.count = int(picked.size());
    for (std::size_t k = 0; k < picked.size(); ++k) {
        Plot_Peaks.x[k] = picked[k].x;
        Plot_Peaks.y[k] = picked[k].y;
        Plot_Peaks.z[k] = line(picked[k].x);
    }
    // Carries the sorted peaks and the two ends on into the analysis records. The copy made at the
    // start of Analysis_Command was taken before they were written to the plot arrays.
    Picks_To_Analysis();
    Peak_Fit_Setup_Type& f = Peak_Fit_Setup;
    f.x_init = xl;
    f.y_init = yl;
    f.x_fin = xu;
    f.y_fin = yu;
    const odx::Diffraction_Pattern& p = Store_Pattern[1];
    std::string variable = ftext::trimmed(p.scattering_variable);
    for (char& ch : variable) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool tof = variable == "tof";
    // Sum and number of the widths found, for the mean that goes to peaks without one.
    float sum = 0.0f;
    int widths = 0;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        const Fit_Peak& c = picked[k];
        Fit_Peak_Record& r = Fit_Peaks[k];
        // Starts from a fresh record, so that no shift, flag or marker of an earlier fit survives
        // in this place.
        r = Fit_Peak_Record{};
        r.position = c.x;
        r.intensity = c.y;
        r.marker1 = true;
        // A picked peak takes part in the fit, as a peak read from a .pik file does, with
        // the refinement flags of its pick: position, intensity, width shift (FWHM, or
        // sigma in time of flight) and eta shift; the time-of-flight alpha and beta shifts
        // stay fixed.
        r.use = 1;
        const auto on = [&](std::size_t flag) { return c.refine[flag] != 0 ? 1 : 0; };
        // With all four refined, time of flight gives {1, 1, 1, 0, 0, 1} and other data {1, 1, 1,
        // 1, 0, 0}: the eta flag sits at index 5 in the one and at index 3 in the other.
        if (tof) r.flags = {on(0), on(1), on(2), 0, 0, on(3)};
        else r.flags = {on(0), on(1), on(2), on(3), 0, 0};
        // A time-of-flight click measures no width: the pattern gives it.
        const float fwhm = c.width_defined ? c.more[0] : odx::Pattern_FWHM(p, c.x, c.y, line(c.x));
        // A width of zero or less counts as not found: marker2 is not set, and the peak gets the
        // mean further down.
        if (fwhm > 0.0f) {
            r.width_shift = fwhm;
            r.marker2 = true;
            sum += fwhm;
            ++widths;
        }
        if (c.width_defined) {
            r.alpha_shift = c.xw;
            r.beta_shift = c.yw;
        }
    }
    // With widths of 0.2 and 0.4 and a third one missing, the third peak starts from 0.3. This
    // needs a second pass because the mean is known only after the last peak.
    for (std::size_t k = 0; k < picked.size(); ++k)
        if (Fit_Peaks[k].width_shift <= 0.0f) Fit_Peaks[k].width_shift = widths > 0 ? sum / float(widths) : 0.0f;  // no widths to average would divide by zero and store NaN as the starting width shift
    // The records now count as a fresh set, neither loaded from a .pik file nor fitted.
    // Fit_Peaks_Ready keeps the start command from running its own search over them.
    f.Npeak = int(picked.size());
    f.pik_loaded = false;
    f.fitted = false;
    Fit_Peaks_Ready = true;
}

void Clear_Fit_Auto_Detection() {
    // Without the tick on the menu item there is nothing to undo. Otherwise the box of the current
    // dialog, if there is one, and the menu item are cleared together so that they agree.
    if (!Get_Item_State(ids::cmd_profile_fitting_auto_detection, gui::ItemChecked)) return;
    if (gui::WInfoDialog(gui::CurrentDialog) != 0) {
        gui::WDialogPutCheckBox(ids::cmd_profile_fitting_auto_detection, false);
        gui::WInfoError(gui::ErrorLast);  // a dialog without that box is left as it is
    }
    Set_Item_State(ids::cmd_profile_fitting_auto_detection, gui::ItemChecked, false);
}

// Returns false for an id it does not handle. True means that the command was taken care of here,
// even when the user cancelled it or it failed.
bool Analysis_Command(int id) {
    int ierr = 0;
    std::string message;
    Picks_To_Analysis();
    switch (id) {
        case ids::cmd_fourier_filtering:
        case ids::cmd_polynomial_filtering:
            if (id == ids::cmd_fourier_filtering) Smooth_Fourier_Dialog();
            else Smooth_Polynomial_Dialog();
            // Smoothing can add a profile, and with two or more the plot goes to multi mode before
            // it is redrawn.
            if (nperfiles >= 2) Set_PlotMode_Multi();
            Plot_Redraw();
            break;
        case ids::cmd_summation:
        case ids::cmd_average:
            Sum_Average_Profiles(id == ids::cmd_summation ? 0 : 1, ierr, message);
            show_unless_cancelled(ierr, message);
            // After Cancel or a failure ierr is not 0 and the plot is left as it stands.
            if (ierr == 0) {
                if (id == ids::cmd_summation) Plot_ReMake();
                else Plot_Redraw();
            }
            break;
        case ids::cmd_difference:
            Difference_Profiles(ierr, message);
            show_unless_cancelled(ierr, message);
            if (ierr == 0) Plot_ReMake();
            break;
        case ids::cmd_peak_detection_auto_detection:
            Auto_Search_Peaks(ierr, message);
            Peaks_Detected = true;
            show_unless_cancelled(ierr, message);
            Picks_From_Analysis();
            if (ierr == 0) Plot_Redraw();
            break;
        case ids::cmd_satellites_detection:
            Auto_Search_Satellites(ierr, message);
            show_unless_cancelled(ierr, message);
            Picks_From_Analysis();
            if (ierr == 0) Plot_Redraw();
            break;
        case ids::cmd_background_auto_detection:
            Auto_Search_Background(ierr, message);
            show_unless_cancelled(ierr, message);
            Picks_From_Analysis();
            if (ierr == 0) Plot_Redraw();
            break;
        case ids::cmd_profile_fitting_auto_detection:
            // Clear_Fit_Auto_Detection looks at this tick to decide whether there is anything to
            // clear.
            Set_Item_State(ids::cmd_profile_fitting_auto_detection, gui::ItemChecked, true);
            gui::WindowStatusBarString(1, "Insert or delete peaks can be done before fitting procedure");
            Auto_Search_Fit_Peaks();
            Fit_Peaks_Ready = true;
            Peaks_Detected = true;
            Picks_From_Analysis();
            Plot_Redraw();
            break;
        case ids::cmd_profile_fitting_clear_all:
            Clear_Fit_Auto_Detection();
            // Only the first profile stays. With none loaded the count stays 0: a count of 1
            // would make the empty store slot a loaded profile, which copying, saving and the
            // fit would then read as data.
            nperfiles = std::min(nperfiles, 1);
            ProfilePRFloaded = false;
            Peaks_Detected = false;
            // Emptying the analysis copy is not enough by itself: Picks_From_Analysis below
            // carries the empty set to the plot, or the next command would copy the old points
            // back in.
            Picked_Background.count = 0;
            // The fitting range and the peaks clicked in it go too: the next two clicks
            // pick a new range.
            odx::Close_Info_Window();
            Reset_Peak_Fit_Setup();  // the plot options: the picks of the embedded fit
            Fit_Reset_Pending = true;
            Picks_From_Analysis();
            gui::WindowStatusBarString(1, "Select the range for fitting procedure on two Background points");
            Plot_Redraw();
            break;
        case ids::cmd_start_repeat_refinement:
            Fit_Picks_To_Analysis();
            // Reached with Fit_Peaks_Ready set when new clicks were just handed over or when an
            // earlier search, .pik file or start left peaks to go on from. Otherwise the peaks are
            // searched from the picks, which takes two background points and one peak; no
            // conditions dialog is passed to this search.
            if (!Fit_Peaks_Ready && Picked_Background.count >= 2 && Picked_Peaks.count >= 1) {
                Auto_Search_Fit_Peaks(ViewLimits[0], ViewLimits[1]);
                Fit_Peaks_Ready = true;
            }
            // No redraw here: the fit draws its own result.
            run_fit();
            Picks_From_Analysis();
            break;
        case ids::cmd_load_pik_new_file: {
            std::string name;
            // Leaving the file box without a name ends the command quietly, and the peaks already
            // held are not touched.
            if (!select_file("Select PIK/NEW file to open", "Input PIK/NEW File (*.pik,*.new)|*.pik;*.new|", name)) break;
            bool error = false;
            Read_Pik_File(name, error);
            if (error) {
                Show_Error_Box("Error Reading the PIK file!");
                break;
            }
            // Set after the error check, so a file that could not be read does not pass as a set
            // of peaks ready to fit.
            Fit_Peaks_Ready = true;
            run_fit();
            Picks_From_Analysis();
            break;
        }
        default: return false;
    }
    return true;
}

}  // namespace zentrel
