// The phases page (walking, adding and deleting phases; name, calculation kind and
// weight coefficient) and the page of a phase's contribution to each pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/model_deletions.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/shell/shell.h"
#include "runtime/format.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

namespace ftext = odx::ftext;
using korvane::Phase_Records;
using korvane::Run_Flags;

namespace {

constexpr int Phases_Dialog = 101;
constexpr int Contribution_Dialog = 168;
constexpr int Contribution_Tab = 1319;

// Entry of the calculation list and its Jbt.
constexpr std::array<int, 13> Kinds = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15};
constexpr std::array<int, 14> Shapes = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
constexpr std::array<int, 6> Reflection_Lists = {0, -1, 1, 2, 3, 4};
constexpr std::array<int, 6> Pattern_Types = {0, 1, -1, 2, 3, -3};

korvane::Phase_Record& phase(int k) { return Phase_Records[static_cast<std::size_t>(k - 1)]; }

// 1-based entry of a value in a table, 0 when it is not there.
int entry_of(std::span<const int> table, int value) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == value) return static_cast<int>(i) + 1;
    return 0;
}

void states(std::initializer_list<int> fields, bool on) {
    for (int f : fields) gui::WDialogFieldState(f, on ? gui::FieldEnabled : gui::FieldDisabled);
}

int option(int field) {
    int v = 0;
    gui::WDialogGetOption(field, v);
    return v;
}

// What the phases page shows of phase k.
struct Shown_Phase {
    int kind_entry = 0;  // the list entry put for its Jbt, 0 none
};
Shown_Phase shown_phase;

void show_coefficient(int k) {
    const float atz = k >= 1 ? phase(k).ATZ : 0.0f;
    if (k >= 1 && std::fabs(atz) <= 0.001f) {
        gui::WDialogPutRadioButton(1205);
        Put_Real(1268, 0.0, "(f8.2)");
        gui::WDialogFieldState(1268, gui::FieldDisabled);
    } else {
        // Showing a typed coefficient leaves the field's state as it is: only choosing
        // "Provided by user" enables it.
        gui::WDialogPutRadioButton(1206);
        Put_Real(1268, atz, "(f8.2)");
    }
}

void show_phase(int k) {
    gui::WDialogTitle("Phase Information: Phase " + std::to_string(k));
    if (k < 1) {
        gui::WDialogPutString(1239, "");
        return;
    }
    Current_Phase = k;
    gui::WDialogPutString(1239, ftext::trim_right(phase(k).Phase_Name));
    shown_phase.kind_entry = entry_of(Kinds, phase(k).Jbt);
    if (shown_phase.kind_entry) gui::WDialogPutOption(1270, shown_phase.kind_entry);
    show_coefficient(k);
}

constexpr std::initializer_list<int> phase_controls = {1283, 1232, 1239, 1270};

void mark_single_contribution() {
    if (Run_Flags.Nph == 1 && Run_Flags.NPATT == 1) phase(1).Pattern[0].Contribution = 1;
}

// ---- Contribution tabs

struct Shown_Tab {
    int type = 0, shape = 0, list = 0;  // the selections put, 0 none
};
std::array<Shown_Tab, Max_Editor_Patterns> shown_tabs{};

void cluster_labels(const korvane::Phase_Record& r, bool integrated) {
    if (integrated) {
        gui::WDialogPutString(1317, "Factor for excluding reflections [ < Factor * Sigma(I)]: ");
        gui::WDialogPutString(1318, "Weights are divide by reduced Chi**2 of precedent cycle: ");
    } else if (r.Jvi == 11 && std::abs(r.Jbt) == 2) {
        gui::WDialogPutString(1317, " Reflections on same cluster: Condition I");
        gui::WDialogPutString(1318, " Reflections on same cluster: Condition II");
    }
}

void Put_Contribution_Tab(int k, int p) {
    korvane::Phase_Record& r = phase(k);
    const korvane::Phase_Pattern_Record& pp = r.Pattern[static_cast<std::size_t>(p - 1)];
    Clear_Shown_Reals(215 + p);
    Shown_Tab& s = shown_tabs[static_cast<std::size_t>(p - 1)];
    s = {};
    if (pp.Contribution == 0) {
        states({1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1286, 1288, 1309, 1313, 1314, 1315}, false);
        return;
    }
    gui::WDialogPutCheckBox(1300, true);
    if ((s.type = entry_of(Pattern_Types, pp.Jtyp))) gui::WDialogPutRadioButton(1300 + s.type);
    states({1286, 1288}, false);
    if ((s.shape = entry_of(Shapes, pp.Npr))) gui::WDialogPutOption(1307, s.shape);
    if (pp.Npr == 8) states({1286, 1288}, true);
    // Irf -4 (integrated intensities with structure factors read from the file) is shown on
    // the integrated-intensity entry and kept as it is unless another entry is chosen:
    // storing it back as 4 would drop the structure factors of the run.
    s.list = pp.Irf == -4 ? 6 : entry_of(Reflection_Lists, pp.Irf);
    if (s.list) gui::WDialogPutOption(1308, s.list);
    if (r.More == 0) {
        gui::WDialogPutCheckBox(1568, false);
        states({1309, 1313, 1314, 1315}, false);
        return;
    }
    gui::WDialogPutCheckBox(1568, true);
    Put_Real(1309, pp.Brind, "(f7.3)");
    // -4 stands on the integrated-intensity entry as 4 does, with its weight.
    if (std::abs(pp.Irf) == 4) {
        Put_Real(1313, pp.RMua, "(f7.3)");
    } else {
        gui::WDialogFieldState(1313, gui::FieldDisabled);
        cluster_labels(r, false);
    }
    Put_Real(1314, pp.RMub, "(f7.3)");
    Put_Real(1315, pp.RMuc, "(f7.3)");
}

void Get_Contribution_Tab(int k, int p) {
    korvane::Phase_Record& r = phase(k);
    korvane::Phase_Pattern_Record& pp = r.Pattern[static_cast<std::size_t>(p - 1)];
    const Shown_Tab& s = shown_tabs[static_cast<std::size_t>(p - 1)];
    bool on = false;
    gui::WDialogGetCheckBox(1300, on);
    if (!on) {
        pp.Contribution = 0;
        return;
    }
    pp.Contribution = 1;
    // A value the tables do not show stays unless another entry is chosen.
    for (int i = 1; i <= 6; ++i)
        if (Radio_Selected(1300 + i)) {
            if (i != s.type || s.type == 0) {
                if (!(s.type == 0 && i == 1)) pp.Jtyp = Pattern_Types[static_cast<std::size_t>(i - 1)];
            }
            break;
        }
    const int shape = option(1307);
    if (shape >= 1 && shape <= 14 && shape != s.shape && !(s.shape == 0 && shape == 1))
        pp.Npr = Shapes[static_cast<std::size_t>(shape - 1)];
    const int list = option(1308);
    if (list >= 1 && list <= 6 && list != s.list && !(s.list == 0 && list == 1))
        pp.Irf = Reflection_Lists[static_cast<std::size_t>(list - 1)];
    gui::WDialogGetCheckBox(1568, on);
    if (!on) {
        r.More = 0;
        return;
    }
    r.More = 1;
    Get_Real(1309, pp.Brind);
    if (std::abs(pp.Irf) == 4) Get_Real(1313, pp.RMua);
    Get_Real(1314, pp.RMub);
    Get_Real(1315, pp.RMuc);
}

void contribution_changed(const korvane::Phase_Record& r, int field) {
    bool on = false;
    if (field == 1300) {
        gui::WDialogGetCheckBox(1300, on);
        states({1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1286, 1288, 1309, 1313, 1314, 1315}, on);
        if (!on) return;
        states({1286, 1288}, option(1307) == 5);
    }
    if (field == 1300 || field == 1308) {
        const bool integrated = option(1308) == 6;
        gui::WDialogFieldState(1313, integrated ? gui::FieldEnabled : gui::FieldDisabled);
        cluster_labels(r, integrated);
    } else if (field == 1307) {
        states({1286, 1288}, option(1307) == 5);
    } else if (field == 1568) {
        gui::WDialogGetCheckBox(1568, on);
        if (on) {
            states({1309, 1314, 1315}, true);
            gui::WDialogFieldState(1313, option(1308) == 6 ? gui::FieldEnabled : gui::FieldDisabled);
        } else {
            const int tab_page = gui::WInfoDialog(gui::CurrentDialog);
            odx::Show_Info("Disabling this option could be affect other options. See the manual");
            gui::WDialogSelect(tab_page);
            states({1309, 1313, 1314, 1315}, false);
        }
    }
}

}  // namespace

void Dialog_Phase_Contribution(int k) {
    const int n = std::clamp(Run_Flags.NPATT, 0, Max_Editor_Patterns);  // a pattern count above the tables would read past the phase's pattern records
    gui::WDialogLoad(Contribution_Dialog);
    gui::WDialogTitle("Pattern Contribution Information for Phase " + rt::format("(i3)", k));
    // The tabs of the patterns that the file does not hold are out of reach.
    for (int p = n + 1; p <= Max_Editor_Patterns; ++p) gui::WDialogTabState(Contribution_Tab, 215 + p, gui::FieldDisabled);
    for (int p = n + 1; p <= Max_Editor_Patterns; ++p) {
        gui::WDialogSelect(215 + p);
        for (int f : {1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1286, 1288, 1568, 1309, 1313, 1314, 1315})
            gui::WDialogFieldState(f, gui::FieldDisabled);
    }
    for (int p = 1; p <= n; ++p) {
        gui::WDialogSelect(215 + p);
        Put_Contribution_Tab(k, p);
    }
    gui::WDialogSelect(Contribution_Dialog);
    gui::WDialogShow(gui::Modal);
    const pages::Message_Kind_On tab_changes(gui::TabChanged);
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    int current = 216;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) break;
        if (type == gui::TabChanged) {
            const int left = current - 215, entered = m.value2 - 215;
            if (left >= 1 && left <= n) {
                gui::WDialogSelect(current);
                Get_Contribution_Tab(k, left);
            }
            current = m.value2;
            if (entered >= 1 && entered <= n) {
                gui::WDialogSelect(current);
                Put_Contribution_Tab(k, entered);
            }
            continue;
        }
        if (type == gui::FieldChanged) {
            gui::WDialogSelect(Contribution_Dialog);
            gui::WDialogGetTab(Contribution_Tab, current);
            if (current >= 216 && current <= 215 + n) {
                gui::WDialogSelect(current);
                contribution_changed(phase(k), m.value1);
            }
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 9) Show_Help_Page("dialog_phapatcontrib.htm");
        if (m.value1 == 2) break;
        if (m.value1 == 1) {
            for (int p = 1; p <= n; ++p) {
                gui::WDialogSelect(215 + p);
                Get_Contribution_Tab(k, p);
            }
            break;
        }
    }
    gui::WDialogSelect(Contribution_Dialog);
    gui::WDialogUnload();
    gui::WDialogSelect(Phases_Dialog);
}

void Dialog_Phases() {
    gui::WDialogLoad(Phases_Dialog);
    Clear_Shown_Reals(Phases_Dialog);
    gui::WDialogRangeReal(1268, 0.0, 1.0e15);
    // The captions of the walk's buttons in dark blue.
    for (int b = 1136; b <= 1141; ++b) gui::WDialogColour(b, 0x00008B, -1);
    // The model holds 16 phase records: a larger count would show and store records that do
    // not exist (a read past the last one).
    const int nph = std::clamp(Run_Flags.Nph, 0, korvane::NPHT);
    int k = nph >= 1 ? 1 : 0;
    shown_phase = {};
    if (k == 0) {
        states({1136, 1137, 1139, 1140, 1141}, false);
        states(phase_controls, false);
        show_coefficient(0);
    } else {
        show_phase(1);
        states({1136, 1137}, false);
        if (nph == 1) states({1140, 1141}, false);
    }
    if (Run_Flags.NPATT == 0) gui::WDialogFieldState(1283, gui::FieldDisabled);
    mark_single_contribution();
    gui::WDialogShow(gui::Modal);
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(Phases_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            if (m.value1 == 1205) {
                Put_Real(1268, 0.0, "(f8.2)");
                gui::WDialogFieldState(1268, gui::FieldDisabled);
            } else if (m.value1 == 1206) {
                gui::WDialogFieldState(1268, gui::FieldEnabled);
                Put_Real(1268, k >= 1 ? phase(k).ATZ : 0.0f, "(f8.2)");
            }
            continue;
        }
        if (type != gui::PushButton) continue;
        const int b = m.value1;
        const int n = Run_Flags.Nph;
        // The phase buttons act only on phases that exist. A press that reaches the page while
        // no phase is shown would otherwise show the empty record 1 as a phase (First,
        // Previous) or open the symmetry or contribution page on phase 0, a record before the
        // first one.
        if (b == 1136 && n >= 1) {
            show_phase(k = 1);
            states({1136, 1137}, false);
            states({1139, 1140, 1141}, true);
        } else if (b == 1137 && n >= 1) {
            show_phase(k = std::max(k - 1, 1));
            states({1136, 1137}, k != 1);
            states({1139, 1140, 1141}, true);
        } else if (b == 1140 && n >= 1) {
            show_phase(k = std::min(k + 1, n));
            states({1140, 1141}, k != n);
            states({1136, 1137, 1139}, true);
        } else if (b == 1141 && n >= 1) {
            show_phase(k = n);
            states({1136, 1137, 1139}, true);
            states({1140, 1141}, false);
        } else if (b == 1138) {
            Run_Flags.Nph = std::min(n + 1, korvane::NPHT);  // a phase past NPHT would read past Phase_Records
            k = Run_Flags.Nph;
            show_phase(k);
            // A new phase starts as a structural model; at the limit no phase is added and
            // the last one is shown with its own kind.
            if (n < korvane::NPHT) {
                gui::WDialogPutOption(1270, 1);
                shown_phase.kind_entry = -1;  // the new phase takes the kind chosen
            }
            states({1136, 1137}, k != 1);
            gui::WDialogFieldState(1139, gui::FieldEnabled);
            states({1140, 1141}, false);
            if (n == 0) states(phase_controls, true);
        } else if (b == 1139 && k >= 1) {
            if (k < n) Delete_Phase(k);
            Run_Flags.Nph = std::max(n - 1, 0);
            const int left = Run_Flags.Nph;
            if (k > left) k = left;
            show_phase(k);
            if (left == 0) {
                states({1136, 1137, 1139, 1140, 1141}, false);
                states(phase_controls, false);
            } else if (k == 1 && left == 1) {
                states({1136, 1137, 1140, 1141}, false);
                gui::WDialogFieldState(1139, gui::FieldEnabled);
            } else if (k > 1) {
                states({1136, 1137, 1139}, true);
                states({1140, 1141}, k != left);
            }
        } else if (b == 1232 && k >= 1) {
            const int entry = option(1270);
            const int kind = entry >= 1 && entry <= 13 ? Kinds[static_cast<std::size_t>(entry - 1)]
                             : entry == 14               ? 6
                                                         : phase(k).Jbt;
            Dialog_Phase_Symmetry(k, kind);
        } else if (b == 1283 && k >= 1) {
            Dialog_Phase_Contribution(k);
        } else if (b == 9) {
            Show_Help_Page("dialog_phases.htm");
        } else if (b == 2) {
            break;
        } else if (b == 1) {
            if (k >= 1) {
                korvane::Phase_Record& r = phase(k);
                const std::string name = Field_Text(1239);
                if (name != std::string(ftext::trim_right(r.Phase_Name)))
                    r.Phase_Name = std::string(ftext::trim_right(ftext::fit(name, 164)));
                const int entry = option(1270);
                // An unlisted kind stays unless another entry is chosen.
                if (entry >= 1 && entry <= 13 && entry != shown_phase.kind_entry &&
                    !(shown_phase.kind_entry == 0 && entry == 1))
                    r.Jbt = Kinds[static_cast<std::size_t>(entry - 1)];
                if (Radio_Selected(1205)) {
                    r.ATZ = 0.0f;
                } else {
                    Get_Real(1268, r.ATZ);
                }
            }
            mark_single_contribution();
            break;
        }
        gui::WDialogSelect(Phases_Dialog);
    }
    gui::WDialogUnload();
}

}  // namespace pardit
