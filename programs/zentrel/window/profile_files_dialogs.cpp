// The Calculations commands that change loaded profiles by given values or write what was
// picked: shifts and factors per profile (dialog 159), the efficiency correction, the
// background points and the peak files for indexing programs with their parameter
// dialogs (150, 167, 168, 164).
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/pattern_exports.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/peak_files.h"
#include "zentrel/analysis/profile_operations.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/window/analysis_dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// The value starts as the fallback, so a call that leaves v unwritten returns the fallback. The
// parameter dialogs pass the current parameter here to keep it in that case. The kit works in
// double, and the result is narrowed to float.
float get_real(int field, float fallback) {
    double v = fallback;
    gui::WDialogGetReal(field, v);
    return static_cast<float>(v);
}
bool get_check(int field) {
    bool b = false;
    gui::WDialogGetCheckBox(field, b);
    return b;
}
bool get_radio(int field) {
    bool b = false;
    gui::WDialogGetRadioButton(field, b);
    return b;
}
std::string get_text(int field) {
    std::string t;
    gui::WDialogGetString(field, t);
    return ftext::trimmed(t);
}

// A modal parameter dialog: OK (1) or Cancel (2), other messages dropped.
bool run_parameters(int dialog) {
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest && (m.win == dialog || m.win == gui::root_window)) return false;
        if (type == gui::PushButton && m.win == dialog && (m.value1 == 1 || m.value1 == 2)) {
            gui::WDialogSelect(dialog);
            return m.value1 == 1;
        }
    }
}

}  // namespace

// ---- Dialog 159 -------------------------------------------------------------------------

void Shift_Multiply_Dialog(int& ierr, std::string& message) {
    // The count is read once: the grid rows, the loops and the vectors below all use r, so they
    // agree with each other while the dialog is open.
    const int r = nperfiles;
    gui::WDialogLoad(159);
    gui::WGridRows(1527, r);
    // Rows and store slots are both numbered from 1, so row i stands for Store_Profile[i] without
    // conversion.
    for (int i = 1; i <= r; ++i) {
        gui::WGridLabelRow(1527, i, rt::format("(I4)", i));
        gui::WGridPutCellString(1527, i, 1, ftext::trimmed(Store_Profile[std::size_t(i)].file_name));
        gui::WGridPutCellCheckBox(1527, i, 2, false);
        // Shift 0 and factor 1 are the neutral values: a row that is ticked but not edited asks
        // for no change.
        gui::WGridPutCellReal(1527, i, 3, 0.0);
        gui::WGridPutCellReal(1527, i, 4, 1.0);
    }
    gui::WDialogPutReal(1666, 0.0);
    gui::WDialogPutReal(1530, 0.0);
    gui::WDialogPutReal(1531, 1.0);
    // The dialog is modeless, so messages of other windows also arrive in the loop below, which
    // has to redraw the plot itself when it is exposed.
    gui::WDialogShow(gui::Modeless);
    ierr = 0;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::Expose && m.win != 159) Plot_Redraw();
        // Only the push buttons act; a close request of the dialog or the main window is dropped
        // (the end of all input, in a session that runs out of it, stands for Close).
        const bool ended = type == gui::CloseRequest && gui::WMessageInputEnded();
        if (!ended && (type != gui::PushButton || m.win != 159)) continue;
        gui::WDialogSelect(159);
        // The end of input is turned into the button number of Close, so both leave through the
        // same branch with "Cancelled".
        const int b = ended ? 1533 : m.value1;
        if (b == 1332 || b == 1333) {
            // One comparison serves both buttons: 1332 ticks every row, 1333 gives false and
            // clears every row.
            for (int i = 1; i <= r; ++i) gui::WGridPutCellCheckBox(1527, i, 2, b == 1332);
        } else if (b == 1528) {
            const float s = get_real(1530, 0.0f);
            for (int i = 1; i <= r; ++i) gui::WGridPutCellReal(1527, i, 3, s);
        } else if (b == 1529) {
            const float f = get_real(1531, 1.0f);
            for (int i = 1; i <= r; ++i) gui::WGridPutCellReal(1527, i, 4, f);
        } else if (b == 1665) {
            // The multipliers come back numbered from 0 and the rows from 1: f[0] goes to row 1,
            // f[1] to row 2. They only fill the factor column, where they can still be edited
            // before they are applied. Rows without a multiplier keep the factor they had.
            const std::vector<float> f = Normalising_Multipliers(get_real(1666, 0.0f));
            for (int i = 1; i <= r && i <= static_cast<int>(f.size()); ++i) gui::WGridPutCellReal(1527, i, 4, f[std::size_t(i - 1)]);  // rows past the values would read past f
        } else if (b == 1532) {
            // The grid is read afresh on each application, so edits typed since the last one
            // count. Values are gathered for unticked rows too, which keeps the three lists the
            // same length and in the same order as the profiles.
            std::vector<bool> ticked(std::size_t(r), false);
            std::vector<float> shift(std::size_t(r), 0.0f), factor(std::size_t(r), 1.0f);
            for (int i = 1; i <= r; ++i) {
                bool on = false;
                double s = 0.0, f = 1.0;
                gui::WGridGetCellCheckBox(1527, i, 2, on);
                gui::WGridGetCellReal(1527, i, 3, s);
                gui::WGridGetCellReal(1527, i, 4, f);
                ticked[std::size_t(i - 1)] = on;
                shift[std::size_t(i - 1)] = static_cast<float>(s);
                factor[std::size_t(i - 1)] = static_cast<float>(f);
            }
            // Without a tick there is nothing to apply: the dialog closes and the caller shows the
            // message.
            const bool any = std::find(ticked.begin(), ticked.end(), true) != ticked.end();
            if (!any) {
                message = "ERROR: No profile selected to multiply";
                ierr = -1;
                break;
            }
            // std::vector<bool> packs its elements and has no bool array to point a span at, so
            // the ticks are copied into a real array. The unique_ptr frees it at the end of this
            // branch, after the call has used it.
            const std::unique_ptr<bool[]> flags(new bool[std::size_t(r)]);
            for (int i = 0; i < r; ++i) flags[std::size_t(i)] = ticked[std::size_t(i)];
            Apply_Shift_Multiply(std::span<const bool>(flags.get(), std::size_t(r)), shift, factor, ierr, message);
            // An error closes the dialog, and ierr and message go to the caller as the operation
            // set them.
            if (ierr != 0) break;
            Plot_Redraw();
            gui::WDialogSelect(159);
        } else if (b == 1534) {
            Save_Shifts_Multipliers(r);
        } else if (b == 1533) {
            message = "Cancelled";
            ierr = -1;
            break;
        }
    }
    gui::WDialogSelect(159);
    gui::WDialogUnload();
}

// Asks for the correction file and passes its name to the overload that takes one. A cancelled
// choice or an empty name returns with ierr and message as the caller set them.
// Profile_Files_Command starts with ierr 0, so there a cancelled choice ends in a plain redraw and
// no error box.
void Efficiency_Correction(int& ierr, std::string& message) {
    // Profiles without points are refused before a file is asked for.
    int nmax = 0;
    for (int p = 1; p <= nperfiles; ++p) nmax = std::max(nmax, Store_Pattern[std::size_t(p)].npts);
    // One profile with points is enough to go on. With an empty store this test does not apply and
    // the file is still asked for.
    if (nperfiles > 0 && nmax == 0) {
        message = "ERROR zero points in profiles!";
        ierr = -1;
        return;
    }
    std::string name;
    gui::WSelectFile("Input Efficiency File |*.eff;*.xy|", gui::LoadDialog, name, "Select Eff files to open");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    // The name is cut at its first NUL character before trimming. If there is none, find gives
    // npos and substr keeps the whole name.
    name = ftext::trimmed(name.substr(0, name.find('\0')));
    if (name.empty()) return;
    Efficiency_Correction(name, ierr, message);
}

namespace {

// ---- Save-file dialog with the overwrite question ---------------------------------------

bool save_name(const std::string& filter, const std::string& title, const std::string& start, std::string& name) {
    name = start;
    gui::WSelectFile(filter, gui::SaveDialog, name, title);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    name = ftext::trimmed(name.substr(0, name.find('\0')));
    std::error_code ec;
    // With the error code the test does not throw: a path that cannot be examined counts as not
    // existing, so no question is asked and the failure is left to the writing.
    if (std::filesystem::exists(name, ec) &&
        !Ask_Zentrel_Yes_No("Over Write this file?", "The file exist,\rDo you want overwrite it?"))
        return false;
    return true;
}

}  // namespace

void Save_Background_Points(bool& error, std::string& message) {
    // The error is set before anything is tried, so the early returns report failure without
    // setting it again. Write_Background_Points receives the flag for the final result.
    error = true;
    if (Picked_Background.count <= 0) {
        message = "No background points has been selected";
        return;
    }
    std::string name;
    if (!save_name("Background points data file (*.bgr)|*.bgr|", "Save Background Points Data File", "background.bgr", name)) {
        message = "Cancelled";
        return;
    }
    Write_Background_Points(name, error, message);
}

namespace {

// ---- Peak files ---------------------------------------------------------------------------

bool dicvol_dialog(Dicvol_Parameters& d) {
    gui::WDialogLoad(150);
    gui::WDialogPutString(1386, d.title);
    gui::WDialogPutInteger(1384, d.lines_used);
    // By the numbering used below, 1020 and 1022 are the buttons of itype 1 and 3, so these two
    // choices cannot be picked by hand.
    gui::WDialogFieldState(1020, gui::FieldDisabled);
    gui::WDialogFieldState(1022, gui::FieldDisabled);
    // Presets only for 2theta and TOF profiles; otherwise the dialog's own choice.
    if (d.preset_spacing) gui::WDialogPutRadioButton(1019 + std::clamp(d.itype, 1, 4));
    const int checks[6] = {d.jc, d.jt, d.jh, d.jo, d.jm, d.jtr};
    for (int k = 0; k < 6; ++k) gui::WDialogPutCheckBox(1360 + k, checks[k] != 0);
    // Entry k belongs to field 1366 + k: amax is 1366 and fom, entry 12, is 1378. Inserting or
    // moving an entry shifts all the fields after it, here and in the list read back below.
    const float reals[13] = {d.amax, d.bmax, d.cmax, d.bemin, d.bemax, d.volmin, d.volmax,
                             d.wave, d.poimol, d.dens, d.delden, d.eps,  d.fom};
    for (int k = 0; k < 13; ++k) gui::WDialogPutReal(1366 + k, reals[k]);
    gui::WDialogPutInteger(1379, d.n_imp);
    gui::WDialogPutCheckBox(1380, d.zero_search != 0);
    gui::WDialogPutCheckBox(1381, d.zero_refinement != 0);
    gui::WDialogPutCheckBox(1593, d.dicvol06_option != 0);
    const bool ok = run_parameters(150);
    if (ok) {
        d.title = get_text(1386);
        gui::WDialogGetInteger(1384, d.lines_used);
        // If none of the four buttons reads as set, itype keeps its value.
        for (int k = 1; k <= 4; ++k)
            if (get_radio(1019 + k)) d.itype = k;
        int* flags[6] = {&d.jc, &d.jt, &d.jh, &d.jo, &d.jm, &d.jtr};
        for (int k = 0; k < 6; ++k) *flags[k] = get_check(1360 + k) ? 1 : 0;
        // The same order as the list written above, but as pointers, so that the loop can store
        // into d. Each present value is also the fallback of its own field.
        float* values[13] = {&d.amax, &d.bmax, &d.cmax, &d.bemin, &d.bemax, &d.volmin, &d.volmax,
                             &d.wave, &d.poimol, &d.dens, &d.delden, &d.eps,  &d.fom};
        for (int k = 0; k < 13; ++k) *values[k] = get_real(1366 + k, *values[k]);
        gui::WDialogGetInteger(1379, d.n_imp);
        d.zero_search = get_check(1380) ? 1 : 0;
        d.zero_refinement = get_check(1381) ? 1 : 0;
        d.dicvol06_option = get_check(1593) ? 1 : 0;
    }
    gui::WDialogUnload();
    return ok;
}

// Same pattern as for dialog 150: p changes only after OK, and the dialog is unloaded on both ways
// out.
bool ito_dialog(Ito_Parameters& p) {
    gui::WDialogLoad(167);
    gui::WDialogPutString(1594, p.title);
    gui::WDialogPutReal(1598, p.wave);
    gui::WDialogPutReal(1602, p.zero_shift);
    const bool ok = run_parameters(167);
    if (ok) {
        p.title = get_text(1594);
        p.wave = get_real(1598, p.wave);
        p.zero_shift = get_real(1602, p.zero_shift);
    }
    gui::WDialogUnload();
    return ok;
}

bool treor_dialog(Treor_Parameters& p) {
    gui::WDialogLoad(168);
    gui::WDialogPutString(1603, p.title);
    // Choice 2 sets button 1604 and choice 4 sets 1606. Choice 3 and any other value set 1605, so
    // an unexpected value comes back as 3 after OK.
    gui::WDialogPutRadioButton(p.choice == 2 ? 1604 : p.choice == 4 ? 1606 : 1605);
    gui::WDialogPutReal(1607, p.cem);
    gui::WDialogPutReal(1608, p.vol);
    gui::WDialogPutReal(1609, p.beta_max);
    // The wavelength is field 1611 and the zero shift 1610, against the order of the other
    // numbers. The reading below uses the same pairs.
    gui::WDialogPutReal(1611, p.wave);
    gui::WDialogPutReal(1610, p.zero_shift);
    gui::WDialogPutReal(1613, p.merit);
    const bool ok = run_parameters(168);
    if (ok) {
        p.title = get_text(1603);
        p.choice = get_radio(1604) ? 2 : get_radio(1606) ? 4 : 3;
        p.cem = get_real(1607, p.cem);
        p.vol = get_real(1608, p.vol);
        p.beta_max = get_real(1609, p.beta_max);
        p.wave = get_real(1611, p.wave);
        p.zero_shift = get_real(1610, p.zero_shift);
        p.merit = get_real(1613, p.merit);
    }
    gui::WDialogUnload();
    return ok;
}

// The seven text parameters are edited through parallel arrays: texts[k] belongs to fields[k]. The
// last number breaks the sequence, so the fields are listed and not counted up.
bool kvexa_dialog(Kvexa_Parameters& p) {
    gui::WDialogLoad(164);
    std::string* texts[7] = {&p.title, &p.lattice, &p.cell, &p.tolerance, &p.k_range, &p.k_div, &p.wavelength};
    const int fields[7] = {1565, 1566, 1567, 1568, 1569, 1570, 1575};
    for (int k = 0; k < 7; ++k) gui::WDialogPutString(fields[k], *texts[k]);
    gui::WDialogPutCheckBox(1574, p.commensurate);
    const bool ok = run_parameters(164);
    if (ok) {
        // The texts are taken as typed, without trimming, and cut to at most 80 characters.
        for (int k = 0; k < 7; ++k) {
            std::string t;
            gui::WDialogGetString(fields[k], t);
            *texts[k] = t.substr(0, std::min<std::size_t>(80, t.size()));
        }
        // Buttons 1571 to 1573 give output 1 to 3. With none set, output keeps its preset.
        for (int k = 1; k <= 3; ++k)
            if (get_radio(1570 + k)) p.output = k;
        p.commensurate = get_check(1574);
    }
    gui::WDialogUnload();
    return ok;
}

// One row per peak file format. The keyword ties the menu command to the parameter dialog and to
// the writer, so it must match the strings compared in Write_Peak_File and peak_file_command
// exactly, including case. A null program means that the file is written without an offer to run
// anything.
struct Peak_Format {
    int command;
    const char* keyword;
    const char* filter;
    const char* title;
    const char* program;  // the run question names it
};
constexpr Peak_Format Peak_Formats[] = {
    {ids::cmd_free_format, "FreeFormat", "Peaks data file (*.*)|*.*|", "Save Peaks Data File", nullptr},
    {ids::cmd_dicvol_format, "DicvolFormat", "DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", "DicVol06 Data File", "DICVOL06"},
    {ids::cmd_ito_format, "ItoFormat", "Ito 15 data file (*.ito)|*.ito|", "Ito15 Data File", "ITO15"},
    {ids::cmd_kvexa_format, "kvexaFormat", "kvexa data file (*.sat)|*.sat|", "Save Satellites Data File", "Kvexa"},
    {ids::cmd_treor_format, "TreorFormat", "Treor90 data file (*.inp)|*.inp|", "Treor90 Data File", "TREOR90"},
};

}  // namespace

// Checks the picked peaks and the format, asks for the parameters and then for the file name, and
// writes. ierr starts at -1, so each early return counts as a failure with its reason in message.
// file_name may be null. It is filled only after a successful write of a format that has a program
// to run.
void Write_Peak_File(const std::string& format, int& ierr, std::string& message, std::string* file_name) {
    ierr = -1;
    message.clear();
    if (Picked_Peaks.count <= 0) {
        message = "No peaks has been selected";
        return;
    }
    const Peak_Format* f = nullptr;
    for (const Peak_Format& g : Peak_Formats)
        if (format == g.keyword) f = &g;
    if (!f) {
        message = "File format unknow!";
        return;
    }
    // The presets are fetched anew for each call, and edits made in the dialogs go into this local
    // copy.
    Peak_File_Parameters p = Peak_File_Presets();
    bool ok = true;
    // FreeFormat matches none of these tests and has no parameter dialog, so ok stays true and the
    // file name is asked for at once.
    if (format == "DicvolFormat") ok = dicvol_dialog(p.dicvol);
    else if (format == "ItoFormat") ok = ito_dialog(p.ito);
    else if (format == "TreorFormat") ok = treor_dialog(p.treor);
    else if (format == "kvexaFormat") ok = kvexa_dialog(p.kvexa);
    std::string name;
    // The order matters: after a cancelled parameter dialog the || stops before save_name, and no
    // file dialog opens.
    if (!ok || !save_name(f->filter, f->title, Peak_File_Default_Name(format), name)) {
        message = "Cancelled";
        return;
    }
    Write_Peak_File(format, p, name, ftext::trimmed(Present_XSpace), ierr, message);
    if (ierr == 0 && f->program && file_name) *file_name = ftext::trimmed(name);
}

namespace {

// Writes the file for a menu command and then offers to run the program that reads it. Errors are
// shown here, except "Cancelled", which ends the command silently.
void peak_file_command(const Peak_Format& f) {
    const std::string format = f.keyword;
    int ierr = -1;
    std::string message, name;
    Write_Peak_File(format, ierr, message, &name);
    if (ierr != 0) {
        if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
        return;
    }
    // A format without a program ends here before the question is put, so f.program is not null
    // when the texts are built.
    if (!f.program ||
        !Ask_Zentrel_Yes_No(std::string("Running ") + f.program, std::string("Do you want to run ") + f.program + "?"))
        return;
    // The propagation-vector search runs in a console from the suite folder, not waited
    // for; the indexing programs by their bare names (found beside Zentrel or along PATH),
    // waited for. A program that is not there fails in the kit, without a message.
    if (format == "kvexaFormat") {
        const std::string prefix = ftext::trimmed(Environment_Preferences.console_prefix);
        // The space is added only behind a prefix. With an empty prefix the command line begins
        // with the program path itself.
        Start_Command_Line((prefix.empty() ? "" : prefix + " ") + Suite_Program_Path(6) + " " + File_Argument(name));
        return;
    }
    if (format == "ItoFormat") {
        // ITO15 reads its input under a fixed name: a copy, the chosen file left as it is.
        gui::IOsCopyFile(name, "ito_inp.dat");
        Start_Command_Line(ftext::trimmed(Program_Names[9]) + " ito_inp.dat", gui::ProcBlocked);
        return;
    }
    // Kvexa and ITO have returned above and FreeFormat has no program, so only DICVOL (entry 5)
    // and TREOR (entry 7) arrive here.
    const std::size_t program = format == "DicvolFormat" ? 5 : 7;
    Start_Command_Line(ftext::trimmed(Program_Names[program]) + " " + File_Argument(name), gui::ProcBlocked);
}

}  // namespace

// Runs the command and shows its errors. Returns false for an id that is not handled here, so that
// the caller can try elsewhere. Picks_To_Analysis is called before the id is looked at, so it also
// runs for ids that are then turned down.
bool Profile_Files_Command(int id) {
    int ierr = 0;
    std::string message;
    Picks_To_Analysis();
    switch (id) {
        case ids::cmd_multiply_y_shift_x_normalize:
            Shift_Multiply_Dialog(ierr, message);
            if (ierr != 0) {
                if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
            } else {
                Plot_Redraw();
            }
            break;
        case ids::cmd_apply_eff_corr:
            Efficiency_Correction(ierr, message);
            if (ierr != 0) {
                if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
            } else {
                Plot_Redraw();
            }
            break;
        case ids::cmd_save_background: {
            bool error = true;
            Save_Background_Points(error, message);
            // A save that went through hands back the written file's name: shown as well.
            if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
            break;
        }
        default: {
            // The peak file commands have no cases of their own: a new row in Peak_Formats is
            // enough for its command id to be recognised here.
            for (const Peak_Format& f : Peak_Formats)
                if (f.command == id) {
                    peak_file_command(f);
                    return true;
                }
            return false;
        }
    }
    return true;
}

}  // namespace zentrel
