// The profile-data page of a pattern: data file and its format, radiation and
// wavelengths, peak shape, scattering variable and range.
#include <array>
#include <algorithm>
#include <cmath>
#include <string>

#include "gui/kit.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "pardit/shell/shell.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

namespace ftext = odx::ftext;
using korvane::Run_Flags;

namespace {

// Dialog 300 holds the fields of pages 304, 303 and 109. The gui calls act on the currently
// selected dialog, so each block below selects its page before it touches a field there.
constexpr int Profile_Dialog = 300;
constexpr int File_Page = 304;
constexpr int Radiation_Page = 303;
constexpr int Shape_Page = 109;

// Ties a radio button to the stored value it stands for. The tables are read both ways: value to
// button when the page is filled, button to value on OK.
struct Pair {
    int control;
    int value;
};
// The values follow button order, not numeric order, and 4 and -4 are separate formats. Values
// must stay unique, because the lookup stops at the first match.
constexpr std::array<Pair, 16> Formats = {{{1100, 1}, {1101, 6}, {1102, 2}, {1142, 3}, {1143, 7}, {1144, 8},
                                           {1145, 0}, {1146, 5}, {1147, 12}, {1148, 9}, {1149, 4}, {1150, -4},
                                           {1151, 11}, {1152, 10}, {1170, 13}, {1171, 14}}};
constexpr std::array<Pair, 6> Jobs = {{{1153, 0}, {1154, 1}, {1155, -1}, {1156, 2}, {1157, 3}, {1158, -3}}};
// Entry of the peak-shape list and its Npr.
constexpr std::array<int, 14> Shapes = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
struct Anode {
    float k1, k2;
};
// Entry order matters: element a belongs to entry a + 2 of list 1207, because entry 1 stands for
// wavelengths that match no anode here.
constexpr std::array<Anode, 7> Anodes = {{{2.28988f, 2.29428f}, {1.93631f, 1.94043f}, {1.54059f, 1.54431f},
                                          {0.70932f, 0.71360f}, {0.55942f, 0.56380f}, {1.78919f, 1.79321f},
                                          {1.65805f, 1.66199f}}};

// Returns 0 when the value is not in the table. Callers use 0 both to leave the default button on
// and, on OK, to recognise an unlisted value.
int control_of(std::span<const Pair> table, int value) {
    for (const Pair& p : table)
        if (p.value == value) return p.control;
    return 0;
}

void states(std::initializer_list<int> fields, bool on) {
    for (int f : fields) gui::WDialogFieldState(f, on ? gui::FieldEnabled : gui::FieldDisabled);
}

// The range fields of the shape page (the current dialog): angles up to 360 degrees, times
// of flight and energies up to 1.0E16.
void limit_range(bool tof_or_energy) {
    for (int f = 1165; f <= 1169; ++f) gui::WDialogRangeReal(f, 0.0, tof_or_energy ? 1.0e16 : 360.0);
}

// The ratio is shown without its sign, so a stored -0.5 appears as 0.5.
void show_wavelengths(const korvane::Pattern_Record& p) {
    Put_Real(1159, p.Lambda1, "(f9.6)");
    Put_Real(1160, p.Lambda2, "(f9.6)");
    Put_Real(1161, std::fabs(p.Ratio), "(f8.4)");
}

}  // namespace

// Edits pattern k, counted from 1, so k must be at least 1. The page is filled from the record,
// the message loop then changes only what is on screen, and the record is written after the loop
// when OK ended it.
void Dialog_Pattern_Data_File(int& k) {
    korvane::Pattern_Record& p = korvane::Pattern_Records[static_cast<std::size_t>(k - 1)];
    // CODFIL is indexed by k itself, since element 0 holds the common base name, while
    // Data_Extension starts with pattern 1 at index 0. Hence slot for one and slot - 1 for the
    // other.
    const auto slot = static_cast<std::size_t>(k);
    const int cry = Run_Flags.Cry;
    const int uni = p.Uni;
    gui::WDialogLoad(Profile_Dialog);
    for (int d : {Profile_Dialog, File_Page, Radiation_Page, Shape_Page}) Clear_Shown_Reals(d);
    gui::WDialogTitle("Profile Data Information: Pattern " + std::to_string(k));
    const std::string code(ftext::trim_right(korvane::CODFIL[0]));
    // The first of the three extensions whose file exists under the base name. It stays empty when
    // the base name is blank or no such file is there.
    std::string found;
    for (const char* ext : {".dat", ".csv", ".xrdml"})
        if (!code.empty() && rt::file_exists(code + ext)) {
            found = ext;
            break;
        }
    // Page 304: data file and format.
    gui::WDialogSelect(File_Page);
    std::string name;
    if (Single_Pattern_Layout())
        name = code + found;
    else
        name = std::string(ftext::trim_right(korvane::CODFIL[slot])) +
               std::string(ftext::trim_right(korvane::Data_Extension[slot - 1]));
    gui::WDialogPutString(1099, name);
    // The default goes on first, so a format outside the table leaves 1145 selected. With Ins 20
    // the page shows 1145, and OK keeps 20 unless another button is picked.
    gui::WDialogPutRadioButton(1145);
    if (const int c = control_of(Formats, p.Ins)) gui::WDialogPutRadioButton(c);
    // Page 303: radiation and wavelengths.
    gui::WDialogSelect(Radiation_Page);
    gui::WDialogRangeReal(1159, 0.0, 50.0);
    gui::WDialogRangeReal(1160, 0.0, 50.0);
    gui::WDialogRangeReal(1161, 0.0, 10.0);
    // Same scheme as for the formats, with 1153 as the default for an unlisted Job.
    gui::WDialogPutRadioButton(1153);
    if (const int c = control_of(Jobs, p.Job)) gui::WDialogPutRadioButton(c);
    if (cry != 0 || uni != 0) {
        states({1159, 1160, 1161, 1207}, false);
    } else {
        show_wavelengths(p);
        // Only the first wavelength is compared, within 0.0001. A Lambda1 of 1.5406 differs from
        // 1.54059 by 0.00001, so it matches element 2 and selects entry 4.
        int entry = 1;
        for (std::size_t a = 0; a < Anodes.size(); ++a)
            if (std::fabs(Anodes[a].k1 - p.Lambda1) <= 0.0001f) {
                entry = static_cast<int>(a) + 2;
                break;
            }
        gui::WDialogPutOption(1207, entry);
    }
    // Page 109: peak shape, scattering variable and range.
    gui::WDialogSelect(Shape_Page);
    // The limits are set before the values are put, since a flight time of 20000 lies far outside
    // the 360 allowed for angles.
    limit_range(uni != 0);
    if (uni == 0) {
        gui::WDialogPutRadioButton(1162);
        Put_Real(1169, p.PSD, "(f8.3)");
    } else if (uni == 1) {
        gui::WDialogPutRadioButton(1163);
        gui::WDialogPutString(1098, "TOF_min:");
        gui::WDialogPutString(1130, "TOF_max:");
        gui::WDialogFieldState(1169, gui::FieldDisabled);
    } else if (uni == 2) {
        gui::WDialogPutRadioButton(1164);
        gui::WDialogPutString(1098, "E_min:");
        gui::WDialogPutString(1130, "E_max:");
        gui::WDialogFieldState(1169, gui::FieldDisabled);
    }
    Put_Real(1165, p.Thmin, "(f11.4)");
    Put_Real(1166, p.Thmax, "(f11.4)");
    Put_Real(1167, p.Step, "(f11.4)");
    if (cry != 0) gui::WDialogFieldState(1168, gui::FieldDisabled);
    else Put_Real(1168, p.Wdt, "(f8.4)");
    states({1286, 1288}, false);
    // Kept until OK, where 0 tells that Npr is not in the list. Npr 8 is at index 4, so it gives
    // entry 5.
    int shape_entry = 0;
    for (std::size_t e = 0; e < Shapes.size(); ++e)
        if (Shapes[e] == p.Npr) shape_entry = static_cast<int>(e) + 1;
    if (shape_entry) gui::WDialogPutOption(1107, shape_entry);
    if (p.Npr == 8) {
        states({1286, 1288}, true);
        gui::WDialogPutRadioButton(rt::file_exists(code + ".shp") ? 1286 : 1288);
    }
    gui::WDialogSelect(Profile_Dialog);
    gui::WDialogShow(gui::Modal);
    // Field-change messages are switched on only now, after the fields have been filled.
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    // A close request or button 2 leaves this false, and the record then stays untouched.
    bool ok = false;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            const int f = m.value1;
            if (f == 1162 || f == 1163 || f == 1164) {
                gui::WDialogSelect(Shape_Page);
                const bool theta = f == 1162;
                gui::WDialogPutString(1098, theta ? "Theta_min:" : f == 1163 ? "TOF_min:" : "E_min:");
                gui::WDialogPutString(1130, theta ? "Theta_max:" : f == 1163 ? "TOF_max:" : "E_max:");
                gui::WDialogFieldState(1169, theta ? gui::FieldEnabled : gui::FieldDisabled);
                limit_range(!theta);
                gui::WDialogSelect(Radiation_Page);
                // Picking angles enables the wavelengths only when cry is 0; otherwise they stay
                // disabled for every variable.
                states({1159, 1160, 1161, 1207}, theta && cry == 0);
            } else if (f == 1207) {
                gui::WDialogSelect(Radiation_Page);
                int entry = 1;
                gui::WDialogGetOption(1207, entry);
                // Entry 1 brings back the wavelengths stored in the record. Entries 2 to 8 fill in
                // an anode: entry 4 takes element 2 and puts 1.54059, 1.54431 and a ratio of 0.5.
                if (entry <= 1) {
                    show_wavelengths(p);
                } else if (entry <= 8) {
                    const Anode& a = Anodes[static_cast<std::size_t>(entry - 2)];
                    gui::WDialogPutReal(1159, a.k1, "(f9.6)");
                    gui::WDialogPutReal(1160, a.k2, "(f9.6)");
                    gui::WDialogPutReal(1161, 0.5, "(f8.4)");
                }
            } else if (f == 1107) {
                gui::WDialogSelect(Shape_Page);
                int entry = 1;
                gui::WDialogGetOption(1107, entry);
                // Entry 5 is the one for Npr 8, the shape that uses these two buttons.
                states({1286, 1288}, entry == 5);
            }
            gui::WDialogSelect(Profile_Dialog);
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 1105) {
            gui::WDialogSelect(File_Page);
            std::string chosen = Field_Text(1099);
            gui::WSelectFile("Name of Profile Data|*.dat;*.csv;*.xrdml|", gui::LoadDialog, chosen, "Korvane Input Files");
            // A cancelled file choice leaves the name field as it was.
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) {
                if (chosen.find('.') == std::string::npos) chosen += found;
                gui::WDialogSelect(File_Page);
                gui::WDialogPutString(1099, chosen);
            }
        } else if (m.value1 == 9) {
            Show_Help_Page("dialog_patdatafile.htm");
        } else if (m.value1 == 2) {
            break;
        } else if (m.value1 == 1) {
            ok = true;
            break;
        }
        gui::WDialogSelect(Profile_Dialog);
    }
    if (ok) {
        gui::WDialogSelect(File_Page);
        const std::string t(ftext::trim_right(Field_Text(1099)));
        // The extension follows the last "." of the file's own name: a dot of a folder
        // (a path chosen with Browse) would cut the path into a name of another file.
        auto dot = t.rfind('.');
        // In "C:/my.data/run" the last dot comes before the last separator, so it is dropped and
        // the whole path becomes the name. "C:/data/run.dat" splits into "C:/data/run" and ".dat".
        if (const auto sep = t.find_last_of("/\\"); dot != std::string::npos && sep != std::string::npos && dot < sep)
            dot = std::string::npos;
        if (dot != std::string::npos) {
            korvane::CODFIL[slot] = t.substr(0, dot);
            const std::string ext(ftext::trim_right(t.substr(dot)));
            // At most 6 characters are kept, dot included, which ".xrdml" just fills.
            korvane::Data_Extension[slot - 1] = ext.substr(0, std::min<std::size_t>(6, ext.size()));
        } else {
            // Without a dot the stored extension is left as it is.
            korvane::CODFIL[slot] = t;
        }
        // A name for the first pattern is written out as such; its extension stays as set
        // above.
        if (k == 1 && !t.empty()) Editor.Data_File_Known = true;
        for (const Pair& f : Formats)
            if (Radio_Selected(f.control)) {
                // A format outside the list stays unless another button is picked.
                if (control_of(Formats, p.Ins) != 0 || f.control != 1145) p.Ins = f.value;
                break;
            }
        gui::WDialogSelect(Radiation_Page);
        for (const Pair& j : Jobs)
            if (Radio_Selected(j.control)) {
                if (control_of(Jobs, p.Job) != 0 || j.control != 1153) p.Job = j.value;
                break;
            }
        if (cry == 0 && uni == 0) {
            Get_Real(1159, p.Lambda1);
            Get_Real(1160, p.Lambda2);
            Get_Real(1161, p.Ratio);
        }
        gui::WDialogSelect(Shape_Page);
        if (Radio_Selected(1162)) {
            p.Uni = 0;
            Get_Real(1169, p.PSD);
        } else if (Radio_Selected(1163)) {
            p.Uni = 1;
        } else if (Radio_Selected(1164)) {
            p.Uni = 2;
        }
        Get_Real(1165, p.Thmin);
        Get_Real(1166, p.Thmax);
        Get_Real(1167, p.Step);
        // Read under the same condition as it was shown, because with a nonzero cry the field was
        // disabled and never filled.
        if (cry == 0) Get_Real(1168, p.Wdt);
        int entry = 1;
        gui::WDialogGetOption(1107, entry);
        // Entry 1 with an unlisted Npr counts as a list left untouched, so the stored value stays.
        // Any other entry replaces it: entry 2 stores 0.
        if (entry >= 1 && entry <= 14 && (shape_entry != 0 || entry != 1)) p.Npr = Shapes[static_cast<std::size_t>(entry - 1)];
    }
    // A subpage may still be current here, so the main dialog is selected again before the unload.
    gui::WDialogSelect(Profile_Dialog);
    gui::WDialogUnload();
}

}  // namespace pardit
