/*
 * Runs the modal dialog that prepares a time-of-flight peak fit. The setup record, the picked
 * background points and the peak records are shared state outside this code: their values are
 * copied into three grids, edited there, and copied back when OK is pressed. Buttons that set,
 * clear or zero columns change grid cells only, whereas loading a resolution file writes to the
 * setup record first and then redraws from it. The parameter vector is built last, from the values
 * that were read back.
 */
#include "zentrel/window/tof_fit_dialog.h"

#include <algorithm>
#include <string>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/os/kit_os.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/fit_setup.h"
#include "zentrel/analysis/irf_file.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/window/dialog_fields.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

constexpr int Dialog = 178, Grid_Background = 1052, Grid_Global = 1053, Grid_Peaks = 1630;
// One use check box, then six pairs of value and check box: 1 + 6 * 2 = 13. Pair f, counted from
// 0, has its value in column 2 + 2f and its flag in column 3 + 2f.
constexpr int Peak_Columns = 13;


// Fills the single row of the global grid from the stored setup. Value k goes to column 2k + 1 and
// its flag to 2k + 2, so k = 5 uses columns 11 and 12; read_back relies on the same layout.
void put_globals() {
    const Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    for (int k = 0; k < 6; ++k) {
        gui::WGridPutCellReal(Grid_Global, 1, 2 * k + 1, s.global_values[std::size_t(k)]);
        gui::WGridPutCellCheckBox(Grid_Global, 1, 2 * k + 2, s.global_flags[std::size_t(k)] != 0);
    }
}

// Button 1050: starting values from a resolution file; the flags stay as they are.
void load_irf() {
    std::string directory;
    gui::IOsDirName(directory);
    std::string name = directory;
    gui::WSelectFile("Instrumental Resolution Files|*.irf|", gui::LoadDialog, name, "Zentrel: TOF Fitting Procedure");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) name.clear();
    // Cuts the name at the first NUL before trimming; without a NUL, find gives npos and the whole
    // string is kept.
    name = ftext::trimmed(name.substr(0, name.find('\0')));
    gui::WDialogSelect(Dialog);
    gui::WDialogPutString(1035, name.empty() ? " " : name);
    if (name.empty()) return;
    // Starts as nonzero, so the setup changes only if the reader reports success by setting 0.
    int status = 1;
    Read_Irf_File(name, status);
    gui::WDialogSelect(Dialog);
    if (status != 0) return;
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    const Irf_Resolution_Type& r = Irf_Resolution;
    if (r.given[irf_d2tof]) {
        s.d_to_tof = r.d2tof[0];
        gui::WDialogPutReal(1631, s.d_to_tof);
    }
    // Fills entries 2 to 4; entry 5 has no source in the file and keeps its value.
    if (r.given[irf_sigma]) {
        s.global_values[2] = r.sigma[0];
        s.global_values[3] = r.sigma[1];
        s.global_values[4] = r.sigma[2];
    }
    // Alpha1 and beta0; the table of the two exponentials over the other when both are given.
    if (r.given[irf_alfbe]) {
        s.global_values[0] = r.alfbe[2];
        s.global_values[1] = r.alfbe[1];
    }
    if (r.given[irf_alfbt]) {
        s.global_values[0] = r.alfbt[2];
        s.global_values[1] = r.alfbt[1];
    }
    put_globals();
}

// The cells read back on OK, in the dialog's order: cycles, coefficient, check boxes and
// background rows are taken before the global grid; false (the message shown, the dialog
// kept) when that grid holds no numbers.
bool read_back(int nbac, int npeak) {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    int cycles = s.Ncyc;
    gui::WDialogGetInteger(1051, cycles);
    double d2tof = s.d_to_tof;
    gui::WDialogGetReal(1631, d2tof);
    s.Ncyc = cycles;
    Fit_Conditions.ncyc = cycles;
    // Anything below 10 is replaced by 6000: an entry of 9.5 becomes 6000, while 10 is kept.
    s.d_to_tof = d2tof < 10.0 ? 6000.0f : static_cast<float>(d2tof);
    if (Dialog_Checked(1738)) s.plot_individual_peaks = true;
    if (Dialog_Checked(1737)) s.save_calculated_pattern = true;
    for (int j = 0; j < nbac; ++j) {
        float x = Picked_Background.x[std::size_t(j)], y = Picked_Background.y[std::size_t(j)];
        // A row that can't be read keeps its stored point and loses its flag, but doesn't stop OK.
        // The locals keep a half-read row out of the stored data.
        if (!Grid_Cell_Real(Grid_Background, j + 1, 1, x) || !Grid_Cell_Real(Grid_Background, j + 1, 2, y)) {
            Show_Error_Box(rt::format("(A,I4,A)", " Error in the Background parameters on line: ", j + 1, "!"));
            s.background_flags[std::size_t(j)] = 0;
            continue;
        }
        Picked_Background.x[std::size_t(j)] = x;
        Picked_Background.y[std::size_t(j)] = y;
        s.background_flags[std::size_t(j)] = Grid_Cell_Flag(Grid_Background, j + 1, 3);
    }
    // Read into a copy so that the six values are stored together or not at all.
    std::array<float, 6> v = s.global_values;
    for (int k = 0; k < 6; ++k)
        if (!Grid_Cell_Real(Grid_Global, 1, 2 * k + 1, v[std::size_t(k)])) {
            Show_Error_Box("Profiles values were undefined! Please check it!");
            return false;
        }
    s.global_values = v;
    for (int k = 0; k < 6; ++k) s.global_flags[std::size_t(k)] = Grid_Cell_Flag(Grid_Global, 1, 2 * k + 2);
    for (int i = 0; i < npeak; ++i) {
        Fit_Peak_Record& p = Fit_Peaks[std::size_t(i)];
        const int r = i + 1;
        float c[6] = {p.position, p.intensity, p.width_shift, p.alpha_shift, p.beta_shift, p.eta_shift};
        bool ok = true;
        // Stops at the first unreadable cell; f = 2, the width shift, is read from column 6.
        for (int f = 0; f < 6 && ok; ++f) ok = Grid_Cell_Real(Grid_Peaks, r, 2 + 2 * f, c[f]);
        if (!ok) {
            Show_Error_Box(rt::format("(A,I4,A)", " Error in the Peak parameters on line: ", r, "!"));
            // The peak is switched off with all its flags cleared, its stored values stay, and the
            // remaining rows are still read.
            p.use = 0;
            p.flags = {};
            continue;
        }
        p.position = c[0];
        p.intensity = c[1];
        p.width_shift = c[2];
        p.alpha_shift = c[3];
        p.beta_shift = c[4];
        p.eta_shift = c[5];
        p.use = Grid_Cell_Flag(Grid_Peaks, r, 1);
        for (int f = 0; f < 6; ++f) p.flags[std::size_t(f)] = Grid_Cell_Flag(Grid_Peaks, r, 3 + 2 * f);
    }
    return true;
}

}  // namespace

// Leaves status at the nonzero result of the checks if they fail, before any dialog is loaded;
// otherwise 0 after OK and -1 after cancelling.
void Setup_Tof_Fit(int& status) {
    Tof_Fit_Checks(status);
    if (status != 0) return;
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    gui::WDialogLoad(Dialog);
    gui::WDialogPutInteger(1051, s.Ncyc);
    gui::WDialogPutReal(1631, s.d_to_tof);
    // Must run before the counts are taken and the grids filled, so that they show whatever it
    // sets.
    Tof_Fit_Starting_Values();

    const int nbac = s.Nbac, npeak = s.Npeak;
    gui::WGridRows(Grid_Background, std::max(nbac, 2));
    for (int j = 0; j < nbac; ++j) {
        gui::WGridPutCellReal(Grid_Background, j + 1, 1, Picked_Background.x[std::size_t(j)]);
        gui::WGridPutCellReal(Grid_Background, j + 1, 2, Picked_Background.y[std::size_t(j)]);
        gui::WGridPutCellCheckBox(Grid_Background, j + 1, 3, s.background_flags[std::size_t(j)] != 0);
    }
    put_globals();
    const int peak_rows = std::max(npeak, 5);
    gui::WGridRows(Grid_Peaks, peak_rows);
    for (int i = 0; i < npeak; ++i) {
        const Fit_Peak_Record& p = Fit_Peaks[std::size_t(i)];
        const int r = i + 1;
        const float v[6] = {p.position, p.intensity, p.width_shift, p.alpha_shift, p.beta_shift, p.eta_shift};
        gui::WGridPutCellCheckBox(Grid_Peaks, r, 1, p.use > 0);
        for (int f = 0; f < 6; ++f) {
            gui::WGridPutCellReal(Grid_Peaks, r, 2 + 2 * f, v[f]);
            gui::WGridPutCellCheckBox(Grid_Peaks, r, 3 + 2 * f, p.flags[std::size_t(f)] != 0);
        }
    }
    // Locks the padding rows: with 2 peaks the grid has 5 rows, and rows 3 to 5 become read-only
    // in all columns.
    for (int r = npeak + 1; r <= peak_rows; ++r)
        for (int c = 1; c <= Peak_Columns; ++c) gui::WGridStateCell(Grid_Peaks, r, c, gui::FieldReadOnly);

    gui::WDialogShow(gui::Modal);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Turns a close request into button 2, so closing the window takes the cancel path below.
        if (type == gui::CloseRequest && (m.win == Dialog || m.win == gui::root_window)) m.value1 = 2;
        else if (type == gui::Expose && m.win != Dialog) {
            Plot_Repaint();
            continue;
        } else if (type != gui::PushButton || m.win != Dialog) {
            continue;
        }
        gui::WDialogSelect(Dialog);
        switch (m.value1) {
            case 1:
                // This break leaves only the switch, so the loop goes on with the dialog still
                // open for correction.
                if (!read_back(nbac, npeak)) break;
                gui::WDialogUnload();
                Build_Tof_Parameter_Vector();
                status = 0;
                return;
            case 2:
                // Cells aren't read back here, but values already stored by load_irf remain.
                gui::WDialogUnload();
                status = -1;
                return;
            case 1050: load_irf(); break;
            case 1718: case 1719: Grid_Set_Column(Grid_Background, nbac, 3, m.value1 == 1718); break;
            case 1723: case 1724: Grid_Set_Column(Grid_Peaks, npeak, 3, m.value1 == 1723); break;
            case 1720: case 1721: Grid_Set_Column(Grid_Peaks, npeak, 7, m.value1 == 1720); break;
            case 1722:
                // Clears the flags of the four shifts; those of position (3) and intensity (5)
                // stay.
                for (int c : {7, 9, 11, 13}) Grid_Set_Column(Grid_Peaks, npeak, c, false);
                break;
            case 1725:
                // Clears the background flags and all six flags of each peak; the use column and
                // the global flags are untouched.
                Grid_Set_Column(Grid_Background, nbac, 3, false);
                for (int c : {3, 5, 7, 9, 11, 13}) Grid_Set_Column(Grid_Peaks, npeak, c, false);
                break;
            case 1726:
                for (int i = 1; i <= npeak; ++i)
                    for (int c : {6, 8, 10, 12}) gui::WGridPutCellReal(Grid_Peaks, i, c, 0.0);
                break;
            default: break;
        }
    }
}

}  // namespace zentrel
