// The diffraction-geometry page of a pattern: geometry, resolution function and file,
// and the corrections of the intensities.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "control_file/resolution_file.h"
#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/shell/shell.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

namespace ftext = odx::ftext;
using korvane::Run_Flags;

namespace {

// The numbers Put_Real remembers are filed under the dialog current at that moment, so the right
// page must be selected before a real field is filled or read back.
constexpr int Geometry_Dialog = 302;
constexpr int Irf_Page = 121;
constexpr int Corrections_Page = 301;

// Indexed by menu position, counted from 1 on the screen: entry 3 stands for Ilo -1 and entry 4
// for Ilo 2. Reordering the table changes what a menu choice stores.
constexpr std::array<int, 5> Geometries = {0, 1, -1, 2, 3};
struct Pair {
    int control, value;
};
constexpr std::array<Pair, 8> Resolutions = {{{1108, 0}, {1295, 1}, {20001, 2}, {1296, 3}, {20002, 4}, {1297, -1},
                                              {1298, 5}, {1299, 6}}};
constexpr std::array<Pair, 3> Corrections = {{{1291, 0}, {1292, 1}, {1293, 2}}};
constexpr std::array<Pair, 4> Orientations = {{{1110, 0}, {1187, 1}, {1188, 2}, {1189, 3}}};

// Returns a 1-based entry, with 0 for a value the table does not hold. An Ilo of -1 gives 3; an
// Ilo of 7 gives 0, and the caller then leaves the menu alone.
int entry_of(std::span<const int> table, int value) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == value) return static_cast<int>(i) + 1;
    return 0;
}
// No control in the tables is numbered 0, so 0 can mean "not found" and callers can test the
// result directly.
int control_of(std::span<const Pair> table, int value) {
    for (const Pair& p : table)
        if (p.value == value) return p.control;
    return 0;
}
// The value of the selected button; a stored value the table does not hold becomes
// that of the button shown for it.
void store_radio(std::span<const Pair> table, int& value) {
    // The first selected button in table order wins. With none selected, value keeps what it had.
    for (const Pair& p : table)
        if (Radio_Selected(p.control)) {
            value = p.value;
            return;
        }
}

// Acts on the dialog or page selected at the time, so callers select first.
void states(std::initializer_list<int> fields, bool on) {
    for (int f : fields) gui::WDialogFieldState(f, on ? gui::FieldEnabled : gui::FieldDisabled);
}

int option(int field) {
    int v = 0;
    gui::WDialogGetOption(field, v);
    return v;
}

// Slots of the instrumental widths, shapes and asymmetries (1-based).
constexpr std::array<std::pair<int, int>, 5> Instrumental_Slots = {{{3, 5}, {14, 16}, {33, 37}, {43, 49}, {60, 63}}};

}  // namespace

// Fills the main dialog and its two pages from the record of pattern k, then reads them back in
// the same order when button 1 is pressed. The index k counts from 1 and must be at least 1, since
// k - 1 is used unchecked.
void Dialog_Pattern_Geometry(int& k) {
    korvane::Pattern_Record& p = korvane::Pattern_Records[static_cast<std::size_t>(k - 1)];
    const int cry = Run_Flags.Cry;
    gui::WDialogLoad(Geometry_Dialog);
    // A number remembered from the pattern visited before could equal one typed now, and Get_Real
    // would then take the field as untouched and not store it.
    for (int d : {Geometry_Dialog, Irf_Page, Corrections_Page}) Clear_Shown_Reals(d);
    gui::WDialogTitle("Pattern Diffraction Geometry Information: Pattern " + std::to_string(k));
    if (p.Ins == 10) gui::WDialogPutOption(1114, 5);
    int geometry = entry_of(Geometries, p.Ilo);
    if (geometry) gui::WDialogPutOption(1114, geometry);

    gui::WDialogSelect(Irf_Page);
    // Chosen first as the fallback. If Res is, say, 8, control_of finds no button, this one stays
    // selected, and store_radio later saves Res as 0.
    gui::WDialogPutRadioButton(1108);
    const std::string name(ftext::trim_right(p.Resolution_File_Name));
    if (const int c = control_of(Resolutions, p.Res)) {
        gui::WDialogPutRadioButton(c);
        // Button 1108 goes with no resolution file, so the name field and the browse button are
        // off. The message loop applies the same rule when another button is chosen.
        if (p.Res == 0) states({1185, 1105}, false);
        else gui::WDialogPutString(1185, name);
    }
    // With Uni at 0 neither of the last two kinds can be picked. Otherwise Npr 9 leaves only 1298
    // (Res 5) of the two open, and Npr 10 only 1299 (Res 6).
    if (p.Uni == 0) states({1298, 1299}, false);
    else if (p.Npr == 9) gui::WDialogFieldState(1299, gui::FieldDisabled);
    else if (p.Npr == 10) gui::WDialogFieldState(1298, gui::FieldDisabled);

    gui::WDialogSelect(Corrections_Page);
    gui::WDialogRangeReal(1183, 0.0, 360.0);
    gui::WDialogRangeReal(1037, 0.0, 360.0);
    if (const int c = control_of(Corrections, p.Cor)) gui::WDialogPutRadioButton(c);
    if (const int c = control_of(Orientations, p.Nor)) gui::WDialogPutRadioButton(c);
    // The test on Uni is repeated where the field is read back; the two must stay alike, or a
    // field that was never filled would be stored.
    if (p.Uni == 0) Put_Real(1183, p.Sent0, "(f8.3)");
    else gui::WDialogFieldState(1183, gui::FieldDisabled);
    if (cry != 0) {
        states({1095, 1096, 1036, 1037}, false);
    } else {
        // Field 1095 serves two geometries with different labels and formats; both read back into
        // Rpolarz.
        if (p.Ilo == 2) {
            Put_Real(1095, p.Rpolarz, "(f9.4)");
        } else if (p.Ilo == 3) {
            gui::WDialogPutString(1184, "Polarisation factor (Synchroton):");
            Put_Real(1095, p.Rpolarz);
        } else {
            gui::WDialogFieldState(1095, gui::FieldDisabled);
        }
        Put_Real(1096, p.Cthm, "(f8.4)");
        Put_Real(1036, p.muR, "(f8.4)");
        Put_Real(1037, p.AsyLim, "(f8.2)");
    }
    if (p.Uni != 0) {
        // Menu entries count from 1 and Iabscor from 0, so 0 to 3 show as entries 1 to 4. A value
        // outside that range leaves the menu as loaded.
        if (p.Iabscor >= 0 && p.Iabscor <= 3) gui::WDialogPutOption(1109, p.Iabscor + 1);
    } else {
        gui::WDialogFieldState(1109, gui::FieldDisabled);
    }

    gui::WDialogSelect(Geometry_Dialog);
    gui::WDialogShow(gui::Modal);
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            const int f = m.value1;
            if (f == 1108) {
                gui::WDialogSelect(Irf_Page);
                states({1185, 1105}, false);
            } else if (f == 1295 || f == 20001 || f == 1296 || f == 20002 || f == 1297 || f == 1298 || f == 1299) {
                gui::WDialogSelect(Irf_Page);
                states({1185, 1105}, true);
            } else if (f == 1114 && cry == 0) {
                gui::WDialogSelect(Geometry_Dialog);
                // The menu has to be read while the main dialog is selected; the label to change
                // sits on the corrections page, hence the switch between the two calls.
                const int e = option(1114);
                gui::WDialogSelect(Corrections_Page);
                gui::WDialogPutString(1184, e == 5 ? "Polarisation factor (Synchroton):"
                                                   : "Fraction of mosaic-crystal(transmission):");
                if (e >= 1 && e <= 5) p.Ilo = Geometries[static_cast<std::size_t>(e - 1)];
            }
            gui::WDialogSelect(Geometry_Dialog);
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 1105) {
            const std::string chosen = Choose_File_Or_Blank("Instrumental Resolution File|*.irf|", gui::LoadDialog,
                                                            "Korvane Input Files", ".irf");
            gui::WDialogSelect(Irf_Page);
            gui::WDialogPutString(1185, chosen);
            gui::WDialogSelect(Geometry_Dialog);
            continue;
        }
        if (m.value1 == 9) {
            Show_Help_Page("dialog_patgeometry.htm");
            continue;
        }
        if (m.value1 == 2) break;
        if (m.value1 != 1) continue;
        // From here on each group of reads follows the selection of its own page.
        gui::WDialogSelect(Geometry_Dialog);
        const int e = option(1114);
        if (e >= 1 && e <= 5) p.Ilo = Geometries[static_cast<std::size_t>(e - 1)];
        gui::WDialogSelect(Irf_Page);
        store_radio(Resolutions, p.Res);
        // Every choice but 1108 needs a file name. A blank one is reported and the loop goes on,
        // so the dialog stays open for it to be typed.
        if (!Radio_Selected(1108)) {
            p.Resolution_File_Name = std::string(ftext::trim_right(Field_Text(1185)));
            if (ftext::is_blank(p.Resolution_File_Name)) {
                odx::Show_Error("Filename for IRF is neccessary");
                gui::WDialogSelect(Geometry_Dialog);
                continue;
            }
            // The name is already in the record here, since the reader is given only the pattern
            // number. Then the listed slots of this pattern are zeroed in each phase. The slot
            // bounds are inclusive and 1-based: {3, 5} clears Value[2] to Value[4].
            if (Editor.New_Data_Flag) {
                korvane::Read_Resolution_File(k);
                for (auto& phase : korvane::Phase_Pattern_Parameters)
                    for (const auto& [first, last] : Instrumental_Slots)
                        for (int s = first; s <= last; ++s)
                            phase[static_cast<std::size_t>(k - 1)].Value[static_cast<std::size_t>(s - 1)] = 0.0f;
            }
        }
        gui::WDialogSelect(Corrections_Page);
        store_radio(Corrections, p.Cor);
        store_radio(Orientations, p.Nor);
        if (p.Uni == 0) Get_Real(1183, p.Sent0);
        if (cry == 0) {
            if (p.Ilo == 2 || p.Ilo == 3) Get_Real(1095, p.Rpolarz);
            Get_Real(1096, p.Cthm);
            Get_Real(1036, p.muR);
            Get_Real(1037, p.AsyLim);
        }
        if (p.Uni != 0) {
            const int a = option(1109);
            if (a >= 1 && a <= 4) p.Iabscor = a - 1;
        }
        break;
    }
    // Unloading names no dialog, so the main one is selected first in place of the page last read.
    gui::WDialogSelect(Geometry_Dialog);
    gui::WDialogUnload();
}

}  // namespace pardit
