// The general-information page (title, kind of calculation, optimisation) and the
// simulated-annealing options page.
#include <algorithm>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/shell/shell.h"
#include "runtime/format.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

namespace ftext = odx::ftext;
using korvane::Run_Flags;
using korvane::Run_Flags_Record;

namespace {

constexpr int General_Dialog = 103;
constexpr int SA_Dialog = 146;

void label_convergence(bool percentage) {
    gui::WDialogPutString(1009, percentage ? "Percentage of accepted configurations for convergence:"
                                           : "Lowest admissible average step for convergence:");
}

// The control file lists the numbers of the basis-function coefficients that may switch
// between real and pure imaginary values, twelve at most. The grid has a check box per
// coefficient: row k is ticked when coefficient k is listed, and the ticked rows give the
// list back. Read as flags per row, a list "2 5" would be shown as rows 1 and 2 and saved
// as "1 1".
std::vector<int> listed_switches() {
    const Run_Flags_Record& f = Run_Flags;
    const int count = std::clamp(f.Var_Real_Imag, 0, korvane::Max_Real_Imag_Coefficients);  // a count above the table would read past Real_Imag_Coefficients
    return std::vector<int>(f.Real_Imag_Coefficients.begin(), f.Real_Imag_Coefficients.begin() + count);
}

// Rows shown for the stored list: as many as the count, and down to its highest coefficient.
int switch_rows() {
    int n = std::clamp(Run_Flags.Var_Real_Imag, 0, korvane::Max_Real_Imag_Coefficients);
    for (int k : listed_switches())
        if (k >= 1 && k <= korvane::Max_Real_Imag_Coefficients) n = std::max(n, k);
    return n;
}

// Rows of the switch grid: "Coefficient #k", ticked when k is in the list.
void coefficient_rows(int n, const std::vector<int>& listed) {
    if (n <= 0) {
        gui::WDialogFieldState(1231, gui::FieldDisabled);
        return;
    }
    gui::WDialogFieldState(1231, gui::FieldEnabled);
    gui::WGridRows(1231, n);
    for (int k = 1; k <= n; ++k) {
        gui::WGridLabelRow(1231, k, ftext::fit("Coefficient #" + std::to_string(k), 18));
        gui::WGridPutCellCheckBox(1231, k, 1, std::find(listed.begin(), listed.end(), k) != listed.end());
    }
}

// The ticked rows of the grid, in row order.
std::vector<int> ticked_switches(int n) {
    std::vector<int> ticked;
    for (int k = 1; k <= std::min(n, korvane::Max_Real_Imag_Coefficients); ++k) {
        bool tick = false;
        gui::WGridGetCellCheckBox(1231, k, 1, tick);
        if (tick) ticked.push_back(k);
    }
    return ticked;
}

int get_integer(int field) {
    int v = 0;
    gui::WDialogGetInteger(field, v);
    return v;
}

}  // namespace

void Dialog_SimAnneal_Options() {
    gui::WDialogLoad(SA_Dialog);
    Clear_Shown_Reals(SA_Dialog);
    gui::WDialogColour(1230, -1, 0xFFFF00);
    gui::WDialogRangeInteger(1224, 0, 10000);
    gui::WDialogRangeInteger(1226, 0, 10000);
    gui::WDialogRangeInteger(1227, 0, 1000);
    gui::WDialogRangeInteger(1217, 1, 1000);
    gui::WDialogRangeInteger(1218, 0, 10000);
    gui::WDialogRangeInteger(1029, 0, 1000000);
    gui::WDialogRangeInteger(1229, 0, 10000);
    gui::WDialogRangeInteger(1230, 0, korvane::Max_Real_Imag_Coefficients);  // what the file's line holds
    gui::WDialogFieldState(1229, gui::FieldDisabled);
    gui::WDialogFieldState(1231, gui::FieldDisabled);
    const Run_Flags_Record& f = Run_Flags;
    label_convergence(true);
    if (f.NAlgor == 0 || f.NAlgor == 1) label_convergence(false);
    if (f.NAlgor == 0) gui::WDialogPutOption(1220, 2);
    else if (f.NAlgor == 1) gui::WDialogPutOption(1220, 3);
    else if (f.NAlgor == 2) gui::WDialogPutOption(1220, 1);
    if (f.InitConf == 0) gui::WDialogPutOption(1223, 2);
    else if (f.InitConf == 1) gui::WDialogPutOption(1223, 1);
    if (f.ISwap != 0) {
        gui::WDialogPutCheckBox(1228, true);
        gui::WDialogFieldState(1229, gui::FieldEnabled);
        gui::WDialogPutInteger(1229, f.ISwap);
    }
    gui::WDialogPutInteger(1217, f.Nsolu);
    gui::WDialogPutInteger(1218, f.Num_Ref);
    gui::WDialogPutCheckBox(1219, f.Nscalef != 0);
    Put_Real(1221, f.T_ini, "(f8.3)");
    Put_Real(1285, f.Anneal, "(f8.3)");
    Put_Real(1225, f.Accept, "(f8.3)");
    gui::WDialogPutInteger(1224, f.NumTemps);
    gui::WDialogPutInteger(1226, f.Nconfg);
    gui::WDialogPutInteger(1227, f.NumThCyc);
    if (f.Seed_Random[0] >= 1) gui::WDialogPutInteger(1029, f.Seed_Random[0]);
    const int shown_rows = switch_rows();
    std::vector<int> shown_ticks;
    if (shown_rows != 0) {
        gui::WDialogPutInteger(1230, shown_rows);
        coefficient_rows(shown_rows, listed_switches());
        shown_ticks = ticked_switches(shown_rows);
    }
    gui::WDialogShow(gui::Modal);
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    bool ok = false;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(SA_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            if (m.value1 == 1228) {
                bool on = false;
                gui::WDialogGetCheckBox(1228, on);
                gui::WDialogFieldState(1229, on ? gui::FieldEnabled : gui::FieldDisabled);
            } else if (m.value1 == 1220) {
                int option = 0;
                gui::WDialogGetOption(1220, option);
                label_convergence(option == 1);
            } else if (m.value1 == 1230) {
                coefficient_rows(get_integer(1230), listed_switches());
            }
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 9) Show_Help_Page("dialog_simann.htm");
        if (m.value1 == 2) break;
        if (m.value1 == 1) {
            ok = true;
            break;
        }
    }
    if (ok) {
        Run_Flags_Record& w = Run_Flags;
        int option = 0;
        gui::WDialogGetOption(1220, option);
        // Entries 1, 2, 3: conventional fixed steps, Corana from the whole interval, Corana
        // from the user's interval.
        const int algorithms[] = {2, 0, 1};
        if (option >= 1 && option <= 3) w.NAlgor = algorithms[option - 1];
        gui::WDialogGetOption(1223, option);
        if (option == 1) w.InitConf = 1;
        else if (option == 2) w.InitConf = 0;
        bool on = false;
        gui::WDialogGetCheckBox(1228, on);
        w.ISwap = on ? get_integer(1229) : 0;
        w.Num_Ref = get_integer(1218);
        gui::WDialogGetCheckBox(1219, on);
        w.Nscalef = on ? 1 : 0;
        w.Nsolu = get_integer(1217);
        Get_Real(1221, w.T_ini);
        Get_Real(1285, w.Anneal);
        w.NumTemps = get_integer(1224);
        w.Nconfg = get_integer(1226);
        Get_Real(1225, w.Accept);
        w.NumThCyc = get_integer(1227);
        w.Seed_Random[0] = get_integer(1029);
        // The list stays as read (its order, and numbers the grid cannot show) unless the
        // rows or their ticks were changed.
        const int rows = get_integer(1230);
        const std::vector<int> ticked = rows > 0 ? ticked_switches(rows) : std::vector<int>{};
        if (rows != shown_rows || ticked != shown_ticks) {
            w.Var_Real_Imag = static_cast<int>(ticked.size());
            w.Real_Imag_Coefficients.fill(0);
            std::copy(ticked.begin(), ticked.end(), w.Real_Imag_Coefficients.begin());
        }
    }
    gui::WDialogUnload();
    gui::WDialogSelect(General_Dialog);
}

void Dialog_General_Info() {
    gui::WDialogLoad(General_Dialog);
    gui::WDialogFieldState(1040, gui::FieldDisabled);
    std::string title(ftext::skip_blanks(Run_Flags.Title));
    title = title.substr(0, std::min<std::size_t>(80, title.size()));
    if (title.rfind("COMM", 0) == 0) {
        // The keyword is cut from the shifted line: counted from the stored line, an
        // indented "  COMM abc" would show "MM abc", and an edited title would be saved
        // as "COMM MM abc".
        std::string rest(ftext::skip_blanks(std::string(ftext::skip_blanks(Run_Flags.Title)).substr(4)));
        title = rest.substr(0, std::min<std::size_t>(80, rest.size()));
    }
    gui::WDialogPutString(1023, ftext::trim_right(title));
    const int cry = Run_Flags.Cry;
    if (cry == 0) gui::WDialogPutRadioButton(1001);
    else if (cry == 1) gui::WDialogPutRadioButton(1002);
    else if (cry == 3) {
        gui::WDialogFieldState(1040, gui::FieldEnabled);
        gui::WDialogPutRadioButton(1003);
    } else if (cry == 2) {
        odx::Show_Info("Option not available in Pardit");
        gui::WDialogSelect(General_Dialog);
    }
    if (Run_Flags.Opt_Switch) gui::WDialogPutCheckBox(1038, true);
    const std::string shown_title = Field_Text(1023);
    gui::WDialogShow(gui::Modal);
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    bool ok = false, kind_chosen = false;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(General_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            if (m.value1 == 1001 || m.value1 == 1002 || m.value1 == 1003) {
                kind_chosen = true;
                gui::WDialogFieldState(1040, Radio_Selected(1003) ? gui::FieldEnabled : gui::FieldDisabled);
            }
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 1040) {
            Dialog_SimAnneal_Options();
            gui::WDialogSelect(General_Dialog);
        } else if (m.value1 == 9) {
            Show_Help_Page("dialog_general.htm");
        } else if (m.value1 == 2) {
            break;
        } else if (m.value1 == 1) {
            ok = true;
            break;
        }
    }
    if (ok) {
        std::string text = Field_Text(1023);
        // An untouched title is kept whole: written back from the 80-character field, a
        // longer title line would lose its end and its own spacing.
        if (text != shown_title) {
            text = ftext::fit(text, 80);
            Run_Flags.Title = ftext::fit(Single_Pattern_Layout() ? "COMM " + text : text, korvane::Title_Length);
        }
        // The kind of the chosen button; the Monte Carlo kind was announced and left the
        // first button chosen. A single-crystal simulation (4) is not announced: while no
        // button is chosen it stays, since a powder kind would drop its single-crystal
        // lines from the saved file without a word.
        const bool silent_kind = cry != 0 && cry != 1 && cry != 2 && cry != 3;
        if (!silent_kind || kind_chosen)
            Run_Flags.Cry = Radio_Selected(1003) ? 3 : Radio_Selected(1002) ? 1 : 0;
        bool on = false;
        gui::WDialogGetCheckBox(1038, on);
        Run_Flags.Opt_Switch = on;
    }
    gui::WDialogUnload();
}

}  // namespace pardit
