// The patterns page: walking, adding and deleting patterns and their weights, with the
// background-type and excluded-regions sub-pages of the pattern shown.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/model_deletions.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/shell/shell.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

using korvane::Pattern_Records;
using korvane::Run_Flags;

namespace {

constexpr int Patterns_Dialog = 107;
constexpr int Background_Dialog = 118;
constexpr int Excluded_Dialog = 119;

// Patterns count from 1. There is no check here: k = 0 would wrap to a huge index, so callers test
// k first.
korvane::Pattern_Record& pattern(int k) { return Pattern_Records[static_cast<std::size_t>(k - 1)]; }

void states(std::initializer_list<int> fields, bool on) {
    for (int f : fields) gui::WDialogFieldState(f, on ? gui::FieldEnabled : gui::FieldDisabled);
}

// "Pattern: k/NPATT", one digit each, and (unless told not to) the weight of the pattern.
void show_pattern(int k, bool weight = true) {
    // The digits are written over positions 9 and 11 of the fixed text, so pattern 3 of 5 reads
    // "Pattern: 3/5". The clamp keeps each one a single character between '0' and '9'.
    std::string label = "Pattern: 0/0";
    label[9] = static_cast<char>('0' + std::clamp(k, 0, 9));
    label[11] = static_cast<char>('0' + std::clamp(Run_Flags.NPATT, 0, 9));
    gui::WDialogPutString(1035, label);
    // With no pattern (k = 0) only the label changes. Otherwise Current_Pattern follows the page,
    // and Put_Real remembers the shown weight for store_weight to compare with.
    if (k >= 1) {
        Current_Pattern = k;
        if (weight) Put_Real(1132, pattern(k).W_PAT, "(f6.4)");
    }
}

// An untouched weight keeps its digits: 0.33333 is shown as 0.3333, Get_Real finds the same number
// still in the field and leaves the record alone.
void store_weight(int k) {
    if (k >= 1 && k <= Max_Editor_Patterns) Get_Real(1132, pattern(k).W_PAT);  // a pattern outside the table would write past Pattern_Records
}

// Fields that make sense only while a pattern exists: the buttons of its sub-pages and the weight.
constexpr std::initializer_list<int> sub_pages = {1022, 1133, 1134, 1039, 1129, 1132};

}  // namespace

// The local k is the pattern on show, 0 when there is none. Buttons 1136, 1137, 1140 and 1141 go
// to the first, previous, next and last pattern, 1138 adds one and 1139 deletes the one shown.
// Adding and deleting change Run_Flags.NPATT at once, and each branch then sets which of these
// buttons may be pressed.
void Dialog_Patterns() {
    gui::WDialogLoad(Patterns_Dialog);
    Clear_Shown_Reals(Patterns_Dialog);
    gui::WDialogRangeReal(1132, 0.0, 1.0);
    int k = Run_Flags.NPATT >= 1 ? 1 : 0;
    // A file of the single-pattern layout has no weight line: the field is only disabled.
    show_pattern(k, !(Run_Flags.NPATT == 1 && Single_Pattern_Layout()));
    if (Run_Flags.NPATT == 1) {
        if (Single_Pattern_Layout()) gui::WDialogFieldState(1132, gui::FieldDisabled);
        states({1136, 1137, 1140, 1141}, false);
    } else if (Run_Flags.NPATT == 0) {
        states({1136, 1137, 1139, 1140, 1141, 1022, 1133, 1134, 1039, 1129, 1132}, false);
    } else {
        // Several patterns, starting at the first: there is nothing before it, so only the two
        // backward buttons are off.
        states({1136, 1137}, false);
    }
    if (Run_Flags.Cry != 0) gui::WDialogFieldState(1133, gui::FieldDisabled);
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(Patterns_Dialog);
        if (type == gui::CloseRequest) break;
        if (type != gui::PushButton) continue;
        const int b = m.value1;
        const int n = Run_Flags.NPATT;
        // This must come before k changes: show_pattern overwrites the weight field with that of
        // the next pattern, and the typed number would be lost.
        if (b == 1136 || b == 1137 || b == 1140 || b == 1141 || b == 1139) store_weight(k);
        if (b == 1136) {
            k = 1;
            show_pattern(k);
            states({1136, 1137}, false);
            states({1139, 1140, 1141}, true);
        } else if (b == 1137 && k > 1) {
            // The step is taken before showing, and the k > 1 guard keeps it from reaching 0.
            // Going from 2 to 1 makes k != 1 false, which turns the backward buttons off.
            show_pattern(--k);
            states({1136, 1137}, k != 1);
            states({1139, 1140, 1141}, true);
        } else if (b == 1140 && k < n) {
            show_pattern(++k);
            states({1140, 1141}, k != n);
            states({1136, 1137, 1139}, true);
        } else if (b == 1141) {
            k = n;
            show_pattern(k);
            states({1136, 1137, 1139}, true);
            states({1140, 1141}, false);
        } else if (b == 1138) {
            // The editor keeps seven patterns: a further one is refused.
            if (n >= Max_Editor_Patterns) {
                odx::Show_Error("Pardit keeps at most 7 patterns");
                gui::WDialogSelect(Patterns_Dialog);
                continue;
            }
            // The count is raised before show_pattern, which reads it for the label: a third
            // pattern shows as 3/3. The new pattern always goes at the end, whichever one was on
            // show, and its weight is set before it is displayed.
            Run_Flags.NPATT = n + 1;
            k = n + 1;
            pattern(k).W_PAT = 1.0f;
            show_pattern(k);
            gui::WDialogFieldState(1132, gui::FieldEnabled);
            if (Run_Flags.NPATT == 1) {
                states({1136, 1137}, false);
                states(sub_pages, true);
            } else {
                states({1136, 1137}, true);
            }
            gui::WDialogFieldState(1139, gui::FieldEnabled);
            states({1140, 1141}, false);
        } else if (b == 1139 && k >= 1) {
            // Taken before the count changes, as the choice of buttons further down depends on
            // where the deleted pattern stood.
            const bool was_first = k == 1 && n > 1;
            // The last pattern needs no call, because lowering the count is enough to drop it. For
            // an earlier one the call runs while NPATT still holds the old count.
            if (k < n) Delete_Pattern(k);
            Run_Flags.NPATT = std::max(n - 1, 0);
            const int left = Run_Flags.NPATT;
            // Deleting the last of three gives left = 2 and moves k back to 2. Deleting the second
            // of three leaves k at 2, now the last. Deleting the only pattern makes k 0.
            if (k > left) k = left;
            show_pattern(k);
            if (left == 0) {
                states({1136, 1137, 1139, 1140, 1141}, false);
                states(sub_pages, false);
            } else if (left == 1) {
                // Tested before k == left, which is also true with one pattern left and would turn
                // the backward buttons on.
                states({1136, 1137, 1140, 1141}, false);
                gui::WDialogFieldState(1139, gui::FieldEnabled);
            } else if (k == left) {
                states({1136, 1137, 1139}, true);
                states({1140, 1141}, false);
            } else if (!was_first) {
                // If the first pattern was deleted and several remain, k is still 1 and the
                // buttons already stand right: backward off, forward on.
                states({1136, 1137, 1139, 1140, 1141}, true);
            }
        } else if (b == 1022 && k >= 1) {
            Dialog_Pattern_Data_File(k);
        } else if (b == 1133 && k >= 1) {
            Dialog_Background_Type(k);
        } else if (b == 1134 && k >= 1) {
            Dialog_Excluded_Regions(k);
        } else if (b == 1039 && k >= 1) {
            Dialog_Pattern_Geometry(k);
        } else if (b == 1129 && k >= 1) {
            Dialog_Scattering_Sets(k);
        } else if (b == 9) {
            Show_Help_Page("dialog_patterns.htm");
        } else if (b == 1) {
            // The weight typed for the pattern shown is kept as well.
            store_weight(k);
            // The single-pattern layout has room for one pattern only, so any other count ends it.
            // With exactly one the flag stays as it was.
            if (Run_Flags.NPATT != 1) Single_Pattern_Layout() = false;
            break;
        } else if (b == 2) {
            break;
        }
        // A sub-page or the help may have left another dialog selected.
        gui::WDialogSelect(Patterns_Dialog);
    }
    gui::WDialogUnload();
}

// Edits Nba and the values that go with it for pattern k. Nba does double duty: some values name a
// kind of background, while from 2 up and from -5 down whole ranges share one button.
void Dialog_Background_Type(int& k) {
    korvane::Pattern_Record& p = pattern(k);
    const int nba = p.Nba;
    gui::WDialogLoad(Background_Dialog);
    // Field 1112 is filled only when Nba is -2. If a window of 50.00 from another pattern were
    // still remembered, typing 50 here after choosing 1174 would look unchanged to Get_Real and
    // not be stored.
    Clear_Shown_Reals(Background_Dialog);
    gui::WDialogRangeReal(1112, 0.0, 100000.0);
    // The three dependent fields start disabled, and the button in force then opens its own: 1112
    // for 1174, 1178 and 1105 for 1172.
    gui::WDialogFieldState(1112, gui::FieldDisabled);
    gui::WDialogFieldState(1178, gui::FieldDisabled);
    gui::WDialogFieldState(1105, gui::FieldDisabled);
    Put_Real(1180, p.Bkpos, "(f10.3)");
    int button = 0;
    // The cases cover -4 to 1 and the default takes the two open ranges, so that an Nba of 12
    // selects 1173 and one of -8 selects 1175.
    switch (nba) {
        case 0: button = 1171; break;
        case -3: button = 1176; break;
        case -1: button = 1177; break;
        case -4: button = 1181; break;
        case -2: button = 1174; break;
        case 1: button = 1172; break;
        default: button = nba >= 2 ? 1173 : nba <= -5 ? 1175 : 0; break;
    }
    if (button) gui::WDialogPutRadioButton(button);
    if (button == 1172) states({1178, 1105}, true);
    if (button == 1174) {
        gui::WDialogFieldState(1112, gui::FieldEnabled);
        Put_Real(1112, p.Fourier_Window, "(f10.2)");
    }
    gui::WDialogShow(gui::Modal);
    const pages::Message_Kind_Until_Closed field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(Background_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            const int f = m.value1;
            // The same pairing of buttons and dependent fields as when the dialog opens; a new
            // button needs its entry in both places.
            if (f == 1174) {
                gui::WDialogFieldState(1112, gui::FieldEnabled);
                states({1178, 1105}, false);
            } else if (f == 1172) {
                gui::WDialogFieldState(1112, gui::FieldDisabled);
                states({1178, 1105}, true);
            } else if (f == 1171 || f == 1176 || f == 1177 || f == 1181 || f == 1173 || f == 1175) {
                states({1112, 1178, 1105}, false);
            }
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 1105) {
            const std::string name = Choose_File_Or_Blank("Name of Background Data File|*.bac|", gui::LoadDialog,
                                                          "Korvane Input Files", ".bac");
            gui::WDialogSelect(Background_Dialog);
            gui::WDialogPutString(1178, name);
        } else if (m.value1 == 9) {
            Show_Help_Page("dialog_patbackground.htm");
        } else if (m.value1 == 2) {
            break;
        } else if (m.value1 == 1) {
            Get_Real(1180, p.Bkpos);
            // Starting from nba keeps the old value when no button is selected. For the two range
            // buttons a number that already fits is kept: with 1173 chosen, 6 stays 6 but 0
            // becomes 10; with 1175 chosen, -8 stays -8 but 0 becomes -10.
            int v = nba;
            if (Radio_Selected(1171)) v = 0;
            else if (Radio_Selected(1176)) v = -3;
            else if (Radio_Selected(1177)) v = -1;
            else if (Radio_Selected(1181)) v = -4;
            else if (Radio_Selected(1174)) {
                v = -2;
                Get_Real(1112, p.Fourier_Window);
            } else if (Radio_Selected(1172)) v = 1;
            else if (Radio_Selected(1173)) v = nba >= 2 ? nba : 10;
            else if (Radio_Selected(1175)) v = nba <= -5 ? nba : -10;
            p.Nba = v;
            break;
        }
    }
    gui::WDialogUnload();
    gui::WDialogSelect(Patterns_Dialog);
}

// Edits the list of excluded regions of pattern k: field 1181 holds their number, and grid 1182
// has a row for each with the low bound in column 1 and the high bound in column 2.
void Dialog_Excluded_Regions(int& k) {
    korvane::Pattern_Record& p = pattern(k);
    gui::WDialogLoad(Excluded_Dialog);
    gui::WDialogRangeInteger(1181, 0, 25);
    gui::WDialogColour(1181, -1, 0xFFFF00);
    gui::WDialogTitle("Exclude Regions: Pattern " + std::to_string(k));
    // Fits the grid to n regions, both on opening and whenever the number changes. A grid without
    // rows is not set up, just disabled.
    auto rows = [](int n) {
        if (n <= 0) {
            gui::WDialogFieldState(1182, gui::FieldDisabled);
            return;
        }
        gui::WDialogFieldState(1182, gui::FieldEnabled);
        gui::WGridRows(1182, n);
        for (int i = 1; i <= n; ++i) gui::WGridLabelRow(1182, i, "Region " + std::to_string(i));
    };
    const int nex = std::clamp(p.Nex, 0, korvane::Max_Excluded_Regions);  // an Nex above the table would read past the pattern's region bounds
    gui::WDialogPutInteger(1181, nex);
    rows(nex);
    // The cells as shown, so that bounds confirmed unchanged keep every digit.
    std::vector<std::array<std::string, 2>> shown(static_cast<std::size_t>(nex));
    for (int i = 1; i <= nex; ++i) {
        gui::WGridPutCellReal(1182, i, 1, p.Excluded_Low[static_cast<std::size_t>(i - 1)], "(f12.2)");
        gui::WGridPutCellReal(1182, i, 2, p.Excluded_High[static_cast<std::size_t>(i - 1)], "(f12.2)");
        // The text is read back from the grid, not formatted here, so the later comparison is
        // between two texts the kit produced. A bound of 12.3456 shows as 12.35, and while that
        // text stands the record keeps 12.3456.
        gui::WGridGetCellString(1182, i, 1, shown[static_cast<std::size_t>(i - 1)][0]);
        gui::WGridGetCellString(1182, i, 2, shown[static_cast<std::size_t>(i - 1)][1]);
    }
    gui::WDialogShow(gui::Modal);
    const pages::Message_Kind_Until_Closed field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(Excluded_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            if (m.value1 == 1181) {
                int n = 0;
                gui::WDialogGetInteger(1181, n);
                rows(n);
            }
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 9) Show_Help_Page("dialog_patexcludereg.htm");
        if (m.value1 == 2) break;
        if (m.value1 != 1) continue;
        int n = 0;
        gui::WDialogGetInteger(1181, n);
        p.Nex = std::clamp(n, 0, 25);
        // Without regions there are no cells to check, so the dialog can close at once.
        if (p.Nex < 1) break;
        bool good = true;
        // Low bounds are checked for every row before the high ones. The test on good ends this
        // loop too once the inner one has stopped at a bad cell, so one message is shown, not one
        // per cell.
        for (int column = 1; column <= 2 && good; ++column) {
            for (int i = 1; i <= p.Nex; ++i) {
                std::string text;
                gui::WGridGetCellString(1182, i, column, text);
                const auto si = static_cast<std::size_t>(i - 1);
                if (si < shown.size() && text == shown[si][static_cast<std::size_t>(column - 1)]) continue;  // a row past those shown would read past shown
                double v = 0.0;
                // The result is dropped on purpose: it takes away an error left from earlier, so
                // that the test after the read concerns this cell alone.
                gui::WInfoError(gui::ErrorLast);
                gui::WGridGetCellReal(1182, i, column, v);
                // Blank cells are tested for separately, because v would still be 0.0 and could
                // pass for a real bound. Rows added by raising the number are caught here until
                // they are filled in.
                if (gui::WInfoError(gui::ErrorLast) != 0 || odx::ftext::is_blank(text)) {
                    odx::Show_Error("Cells are undefined. Please check it!");
                    gui::WDialogSelect(Excluded_Dialog);
                    good = false;
                    break;
                }
                (column == 1 ? p.Excluded_Low : p.Excluded_High)[si] = static_cast<float>(v);
            }
        }
        // After a bad cell the loop goes on with the dialog still open, so that the entry can be
        // corrected.
        if (good) break;
    }
    gui::WDialogUnload();
    // The patterns page is made current again for the caller, since unloading leaves this dialog
    // gone.
    gui::WDialogSelect(Patterns_Dialog);
}

}  // namespace pardit
