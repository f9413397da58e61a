// The "Refinement Information" page: cycles, convergence, relaxation, stop criterion and
// reflection ordering, one tab per pattern (weighting, data reduction) and per phase,
// from which every page of refinable parameters is opened; and the propagation vectors
// of a phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "pardit_pages2_resources.h"
#include "pardit_pages3_resources.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

// Runs the page from which the others are opened, along with the page for a phase's propagation
// vectors. The main loop sorts button events by the dialog they come from: a pattern tab opens
// pages for its pattern, a phase tab opens pages for its phase and, where one is needed, the
// pattern its radio buttons choose, and the remaining buttons close the page or show help. An
// opened page runs its own event loop and returns before this one goes on, after which the
// refinement dialog must be selected again. The two Show functions set the state of one tab from
// the records and end with that dialog selected. The run flags and the pattern fields are written
// back only on button 1.
constexpr int refinement_dialog = 104;
// The place in the array is the pattern number, so tab page 151 belongs to pattern 3.
constexpr std::array<int, 7> pattern_pages{124, 125, 151, 272, 273, 274, 275};
// Ordered by phase and not by dialog number: 263 is phase 1 and 262 is phase 2.
constexpr std::array<int, 8> phase_pages{263, 262, 264, 290, 298, 306, 314, 322};
constexpr const char* factor_format = "(f5.2)";

// Returns the position counted from 1, and 0 for a dialog that is not in the list, so callers can
// use the result as a condition.
int page_index(int dialog, const auto& pages) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == dialog) return static_cast<int>(i) + 1;
    return 0;
}

Pattern_Record& pattern_record(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)]; }
Phase_Record& phase_record(int ph) { return Phase_Records[static_cast<std::size_t>(ph - 1)]; }
int signed_nba(int p) { return pattern_record(p).Nba; }

bool ticked(int field) {
    bool on = false;
    gui::WDialogGetRadioButton(field, on);
    return on;
}
bool checked(int field) {
    bool on = false;
    gui::WDialogGetCheckBox(field, on);
    return on;
}

// The pattern chosen by the radio buttons of a phase page (0 none).
int chosen_pattern(int page) {
    // Buttons 1190 to 1196 stand for patterns 1 to 7. The tab page has to be selected to read
    // them, and the refinement dialog is selected again before returning.
    gui::WDialogSelect(page);
    int chosen = 0;
    for (int j = 1; j <= 7 && !chosen; ++j)
        if (ticked(1189 + j)) chosen = j;
    gui::WDialogSelect(refinement_dialog);
    return chosen;
}

void open_background(int p) {
    // Both the size and the sign of Nba choose the page: 2 and up or -5 and down open the points,
    // and -4, -3, -1, 0 and 1 the polynomial. For -2 nothing opens, and Show_Pattern_Tab disables
    // the button for it.
    const int nba = signed_nba(p);
    if (nba >= 2 || nba <= -5) Dialog_Background_Points(p);
    else if (nba == -4 || nba == -3 || nba == -1 || nba == 0 || nba == 1) Dialog_Background_Polynomial(p);
}

void open_atoms(int ph) {
    // The sign of Jbt plays no part here: 4 and -4 both open the rigid bodies.
    switch (std::abs(phase_record(ph).Jbt)) {
        case 0:
        case 2: Dialog_Phase_Atoms(ph); break;
        case 1: Dialog_Phase_Atoms_Basis_Functions(ph); break;
        case 5: Dialog_Phase_Atoms_Atm4(ph); break;
        case 4: Dialog_Phase_Atoms_Rigid_Bodies(ph); break;
        case 6: Dialog_Atoms_Symmetry_Modes(ph); break;
        case 10: Dialog_Atoms_Nuclear_Magnetic(ph); break;
        case 15: Dialog_Atoms_Modulated(ph); break;
        default: break;  // type 3 has no atoms
    }
}

}  // namespace

void Load_Page_Resources() {
    // The flag is not enough by itself: the test below also looks for the refinement dialog's
    // template, which stands for the whole set.
    static bool loaded = false;
    // A reset of the kit drops the dialogs: define them again then.
    if (loaded && gui::model().dialog_templates.count(refinement_dialog)) return;
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::pardit_pages2(), &faults);
    gui::load_resources(gui::resources::pardit_pages3(), &faults);
    loaded = true;
}

// Expects the refinement dialog to be loaded. Fields are only ever disabled here, never enabled,
// and every way out leaves the refinement dialog selected.
void Show_Pattern_Tab(int& p) {
    if (Run_Flags.NPATT < 1) {
        // The first tab page is shown even without patterns, so its fields are locked here.
        gui::WDialogSelect(pattern_pages[0]);
        for (int f : {1125, 1127, 1126, 1094, 1209, 1210, 1211}) gui::WDialogFieldState(f, gui::FieldDisabled);
        gui::WDialogSelect(refinement_dialog);
        return;
    }
    // Only a pattern with a tab page brings it to the front; the states below go to the
    // current dialog either way. A number outside the pattern table has no data to read.
    if (p >= 1 && p <= 7) {
        const int page = pattern_pages[static_cast<std::size_t>(p - 1)];
        gui::WDialogSelect(refinement_dialog);
        gui::WDialogSetTab(1051, page);
        gui::WDialogSelect(page);
    }
    if (p < 1 || p > Max_Patterns) {  // a pattern outside 1..Max_Patterns would read past Pattern_Records
        gui::WDialogSelect(refinement_dialog);
        return;
    }
    const Pattern_Record& r = pattern_record(p);
    gui::WDialogRangeInteger(1094, 0, 1000);
    gui::WDialogPutInteger(1094, r.Ste);
    // Buttons 1209 to 1211 stand for Iwg 0 to 2; any other value leaves the group as it was.
    if (r.Iwg >= 0 && r.Iwg <= 2) gui::WDialogPutRadioButton(1209 + r.Iwg);
    if (signed_nba(p) == -2) gui::WDialogFieldState(1125, gui::FieldDisabled);
    // With Cry set, none of the pattern's three page buttons can be used.
    if (Run_Flags.Cry != 0)
        for (int f : {1125, 1127, 1126}) gui::WDialogFieldState(f, gui::FieldDisabled);
    // The micro-absorption button stays open only for Job 0 or 2 together with Ilo 0.
    if (!((r.Job == 0 || r.Job == 2) && r.Ilo == 0)) gui::WDialogFieldState(1126, gui::FieldDisabled);
    gui::WDialogSelect(refinement_dialog);
}

// Works like Show_Pattern_Tab, and also picks the pattern that the phase's buttons will act on.
void Show_Phase_Tab(int& ph) {
    if (Run_Flags.Nph < 1) {
        gui::WDialogSelect(phase_pages[0]);
        // Locks the page buttons and all seven pattern radio buttons of the one tab still shown
        // when there are no phases.
        for (int f : {1034, 1273, 1190, 1191, 1192, 1193, 1194, 1195, 1196, 1271, 1346, 1383, 1396})
            gui::WDialogFieldState(f, gui::FieldDisabled);
        gui::WDialogSelect(refinement_dialog);
        return;
    }
    // As for the patterns: only phases 1 to 8 have a tab page; a number outside the phase
    // table has no data to read.
    if (ph >= 1 && ph <= 8) {
        const int page = phase_pages[static_cast<std::size_t>(ph - 1)];
        gui::WDialogSelect(refinement_dialog);
        gui::WDialogSetTab(1093, page);
        gui::WDialogSelect(page);
    }
    if (ph < 1 || ph > NPHT) {  // a phase outside 1..NPHT would read past Phase_Records
        gui::WDialogSelect(refinement_dialog);
        return;
    }
    const Phase_Record& r = phase_record(ph);
    const int n = std::clamp(Run_Flags.NPATT, 0, 7);
    // Closes the radio buttons of patterns that do not exist: with three patterns, 1193 to 1196.
    // The next loop closes those of patterns to which the phase does not contribute.
    for (int j = n + 1; j <= 7; ++j) gui::WDialogFieldState(1189 + j, gui::FieldDisabled);
    for (int j = 1; j <= n; ++j)
        if (r.Pattern[static_cast<std::size_t>(j - 1)].Contribution == 0) gui::WDialogFieldState(1189 + j, gui::FieldDisabled);
    // The first pattern with Contribution 1 is the one ticked when the tab opens.
    int first = 0;
    for (int j = 1; j <= n && !first; ++j)
        if (r.Pattern[static_cast<std::size_t>(j - 1)].Contribution == 1) first = j;
    if (!first) {
        // Without such a pattern, the four pages that need one cannot be opened.
        for (int f : {1271, 1346, 1383, 1396}) gui::WDialogFieldState(f, gui::FieldDisabled);
    } else {
        gui::WDialogPutRadioButton(1189 + first);
        // With Irf 4 or -4 the same button leads to the integrated intensities, so its text is
        // changed to match the choice made in the main loop, and the size and strain button is
        // locked.
        if (std::abs(r.Pattern[static_cast<std::size_t>(first - 1)].Irf) == 4) {
            gui::WDialogPutString(1271, "Intensities");
            gui::WDialogFieldState(1346, gui::FieldDisabled);
        }
    }
    if (std::abs(r.Jbt) == 2 || std::abs(r.Jbt) == 3) gui::WDialogFieldState(1034, gui::FieldDisabled);
    gui::WDialogSelect(refinement_dialog);
}

// Fills the page from the run flags and records, shows it, and stays in the loop until button 1 or
// 2. The current pattern and phase numbers follow the tabs and the buttons pressed.
void Dialog_Refinement_Info() {
    const Message_Kind_On field_changes(gui::FieldChanged);
    const Message_Kind_On tab_changes(gui::TabChanged);
    Load_Page_Resources();
    gui::WDialogLoad(refinement_dialog);
    // There are seven pattern tabs, so further patterns are left out here. Phases are limited by
    // the phase table instead, although only eight have a tab.
    const int npatt = std::clamp(Run_Flags.NPATT, 0, 7);
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);
    int pattern = npatt >= 1 ? 1 : 0;
    int phase = nph >= 1 ? 1 : 0;
    // With one pattern and one phase, the phase must contribute, or its tab would have no pattern
    // ticked and the pages that need one could not be opened. This is written at the opening, not
    // on OK.
    if (npatt == 1 && nph == 1) Phase_Records[0].Pattern[0].Contribution = 1;
    // At least one tab stays visible on each side; with no pattern or phase behind it, its fields
    // are locked by the Show functions.
    gui::WDialogTabPagesShown(1051, std::max(1, npatt));
    gui::WDialogTabPagesShown(1093, std::clamp(nph, 1, 8));

    gui::WDialogPutInteger(1045, Run_Flags.NCY);
    gui::WDialogPutReal(1049, Run_Flags.Eps, factor_format);
    gui::WDialogPutReal(1052, Run_Flags.R_at, factor_format);
    gui::WDialogPutReal(1054, Run_Flags.R_an, factor_format);
    gui::WDialogPutReal(1053, Run_Flags.R_pr, factor_format);
    gui::WDialogPutReal(1055, Run_Flags.R_gl, factor_format);
    const int dum = Run_Flags.Dum;
    // Dum 0 to 2 are places 1 to 3 of the option list. Dum 3 is the check box, which locks the
    // list while it is ticked.
    if (dum >= 0 && dum <= 2) {
        gui::WDialogPutOption(1041, dum + 1);
    } else if (dum == 3) {
        gui::WDialogPutCheckBox(1059, true);
        gui::WDialogFieldState(1041, gui::FieldDisabled);
    }
    if (Run_Flags.Ias == 0) gui::WDialogPutRadioButton(1212);
    else if (Run_Flags.Ias == 1) gui::WDialogPutRadioButton(1213);
    // The pattern tabs keep what they show for the patterns not yet selected.
    for (int p = npatt; p >= 1; --p) Show_Pattern_Tab(p);
    // Counts down so that each visible tab is filled and the first one is the last to be brought
    // to the front.
    for (int ph = std::min(nph, 8); ph >= 1; --ph) Show_Phase_Tab(ph);
    // Needed also when there are no patterns or phases: the loops above do nothing then, and the
    // number 0 passed here still locks the first tab.
    Show_Pattern_Tab(pattern);
    Show_Phase_Tab(phase);
    gui::WDialogSelect(refinement_dialog);
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        // A copy, because the pages opened below run their own loops on the same global event.
        const Dialog_Event_Record e = Dialog_Event;
        if (e.kind == gui::TabChanged) {
            // No dialog number is in both lists, so a tab change matches at most one of them.
            if (const int k = page_index(e.second, phase_pages)) {
                phase = k;
                Show_Phase_Tab(phase);
            } else if (const int q = page_index(e.second, pattern_pages)) {
                pattern = q;
                Show_Pattern_Tab(pattern);
            }
            continue;
        }
        if (e.kind == gui::FieldChanged) {
            if (e.dialog == refinement_dialog && e.first == 1059) {
                gui::WDialogSelect(refinement_dialog);
                gui::WDialogFieldState(1041, checked(1059) ? gui::FieldDisabled : gui::FieldEnabled);
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        // The number of the tab page decides which pattern is meant. A button that belongs to no
        // pattern or phase tab falls through to the help, Cancel and OK tests below.
        if (const int q = page_index(e.dialog, pattern_pages); q && q <= npatt) {
            pattern = q;
            if (e.first == 1125) open_background(pattern);
            else if (e.first == 1127) Dialog_Instrumental_Parameters(pattern);
            else if (e.first == 1126) Dialog_Micro_Absorption(pattern);
            gui::WDialogSelect(refinement_dialog);
            continue;
        }
        if (const int k = page_index(e.dialog, phase_pages); k && k <= nph) {
            phase = k;
            // The atoms and the propagation vectors belong to the phase as a whole. The other
            // buttons need a pattern, and with no radio button ticked chosen_pattern gives 0 and
            // nothing opens.
            if (e.first == 1034) open_atoms(phase);
            else if (e.first == 1273) Dialog_Propagation_Vectors(phase);
            else if (const int p = chosen_pattern(phase_pages[static_cast<std::size_t>(k - 1)]); p && p <= npatt) {
                const int irf = phase_record(phase).Pattern[static_cast<std::size_t>(p - 1)].Irf;
                if (e.first == 1271 && std::abs(irf) == 4) Dialog_Integrated_Intensities(phase, p);
                else if (e.first == 1271) Dialog_Profile_Parameters(phase, p);
                else if (e.first == 1396) Dialog_Further_Parameters(phase, p);
                else if (e.first == 1383) Dialog_HKL_Shifts(phase, p);
                else if (e.first == 1346) Dialog_Size_Strain(phase, p);
            }
            // The opened page has unloaded its dialog, and the calls that follow need this one
            // selected.
            gui::WDialogSelect(refinement_dialog);
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refinement.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        gui::WDialogSelect(refinement_dialog);
        Get_Field_Integer(1045, Run_Flags.NCY);
        Get_Field_Real(1049, Run_Flags.Eps, factor_format);
        Get_Field_Real(1052, Run_Flags.R_at, factor_format);
        Get_Field_Real(1054, Run_Flags.R_an, factor_format);
        Get_Field_Real(1053, Run_Flags.R_pr, factor_format);
        Get_Field_Real(1055, Run_Flags.R_gl, factor_format);
        // The ticked button's place in its group less one (no button ticked: -1).
        Run_Flags.Ias = ticked(1212) ? 0 : ticked(1213) ? 1 : -1;
        int option = 1;
        gui::WDialogGetOption(1041, option);
        // The check box wins over the list. Without it the list place is lowered by one, so place
        // 3 gives Dum 2.
        Run_Flags.Dum = checked(1059) ? 3 : option - 1;
        for (int p = 1; p <= npatt; ++p) {
            // Every pattern tab uses the same field numbers, so its page must be selected before
            // its fields are read.
            gui::WDialogSelect(pattern_pages[static_cast<std::size_t>(p - 1)]);
            Pattern_Record& r = pattern_record(p);
            Get_Field_Integer(1094, r.Ste);
            int iwg = -1;
            for (int k = 0; k < 3; ++k)
                if (ticked(1209 + k)) iwg = k;
            // Weights given on WGHT lines (Iwg 3) have no button; with none ticked they
            // stay, or the saved file would lose the pattern's WGHT lines.
            if (iwg >= 0 || r.Iwg != 3) r.Iwg = iwg;
        }
        break;
    }
    Unload_Page(refinement_dialog);
}

// Shows only the vectors the user enters. When -k is asked for, the opposite ones are not listed
// but are kept after them in the same array.
void Dialog_Propagation_Vectors(int ph) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    constexpr int dialog = 170, grid = 1349;
    constexpr const char* format = "(f12.5)";
    Load_Page_Resources();
    Phase_Record& r = phase_record(ph);
    gui::WDialogLoad(dialog);
    gui::WDialogColour(1347, -1, 0xFFFF00);
    gui::WDialogRangeInteger(1347, 0, 50);
    std::string title;
    (void)rt::format_to(title, "(a,i2)", "Propagation vectors: Phase ", ph);
    gui::WDialogTitle(title);
    auto label_rows = [&](int n) {
        gui::WGridRows(grid, n);
        for (int k = 1; k <= n; ++k) gui::WGridLabelRow(grid, k, Row_Label("Vec #", k));
    };
    // With the flag set, Nvk counts both halves: Nvk 6 means that three vectors are shown.
    const bool paired = r.Minus_K_Flag == "Y";
    // Keeps the number of vectors shown at the opening; on OK it tells whether the count has
    // changed.
    int n = 0;
    if (r.Nvk == 0) {
        gui::WDialogFieldState(grid, gui::FieldDisabled);
        gui::WDialogFieldState(1348, gui::FieldDisabled);
    } else {
        n = paired ? r.Nvk / 2 : r.Nvk;
        n = std::min({n, 50, static_cast<int>(r.Propagation_Vectors.size())});  // more vectors than the phase holds would read past Propagation_Vectors
        gui::WDialogPutCheckBox(1348, paired);
        gui::WDialogPutInteger(1347, n);
        label_rows(n);
        for (int k = 1; k <= n; ++k)
            for (int j = 1; j <= 3; ++j) {
                const Propagation_Vector& v = r.Propagation_Vectors[static_cast<std::size_t>(k - 1)];
                // Component j has its value in column 2j - 1 and its box in 2j, so the third uses
                // columns 5 and 6.
                Put_Grid_Code_Cell(grid, 2 * j - 1, k, v.Value[j - 1], Code_State_Text(v.Code[j - 1]), format);
            }
    }
    gui::WDialogShow(gui::SemiModeless);
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind == gui::FieldChanged) {
            if (e.first == grid) Update_Grid_Code_Cell(2, format);
            // Not an else branch: this looks at the second field of the event, and one event can
            // name the grid first and the spinner second.
            if (e.second == 1347) {
                int m = 0;
                gui::WDialogGetInteger(1347, m);
                if (m <= 0) {
                    gui::WDialogFieldState(grid, gui::FieldDisabled);
                    gui::WDialogFieldState(1348, gui::FieldDisabled);
                } else {
                    gui::WDialogFieldState(grid, gui::FieldEnabled);
                    gui::WDialogFieldState(1348, gui::FieldEnabled);
                    label_rows(m);
                }
            }
            continue;
        }
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1342 || e.first == 1343) {
            int m = 0;
            gui::WDialogGetInteger(1347, m);
            for (int k = 1; k <= m; ++k)
                for (int c : {1, 3, 5}) Bulk_Grid_Code_Cell(grid, c, k, e.first == 1342 ? "refin" : "fixed", format);
            continue;
        }
        if (e.first == 9) {
            Show_Help("dialog_refphapropvec.htm");
            continue;
        }
        if (e.first == 2) break;
        if (e.first != 1) continue;
        int m = 0;
        gui::WDialogGetInteger(1347, m);
        // Brings the count into 0..50 before it is used to size the vector array.
        m = std::clamp(m, 0, 50);
        // Forgets any failure of an earlier OK before the cells are read again.
        Clear_Read_Error();
        // The vectors shown are the first m; the opposite ones follow them when -k is added.
        if (r.Propagation_Vectors.size() < static_cast<std::size_t>(m)) r.Propagation_Vectors.resize(static_cast<std::size_t>(m));
        for (int k = 1; k <= m; ++k)
            for (int j = 1; j <= 3; ++j) {
                Propagation_Vector& v = r.Propagation_Vectors[static_cast<std::size_t>(k - 1)];
                Get_Cell_Real(grid, 2 * j - 1, k, v.Value[j - 1], format);
                Get_Grid_Code_Checkbox(grid, 2 * j, k, v.Code[j - 1]);
            }
        const bool minus_k = checked(1348);
        if (m != n || minus_k != paired) {
            // A new count: the opposite vectors are made again by the numbering of the save.
            r.Propagation_Vectors.resize(static_cast<std::size_t>(m));
            if (minus_k) {
                r.Propagation_Vectors.resize(static_cast<std::size_t>(2 * m));
                // With m = 2, the third vector becomes the first with its signs turned and the
                // fourth the second. The codes are negated along with the values.
                for (int k = 0; k < m; ++k)
                    for (int j = 0; j < 3; ++j) {
                        r.Propagation_Vectors[static_cast<std::size_t>(m + k)].Value[j] = -r.Propagation_Vectors[static_cast<std::size_t>(k)].Value[j];
                        r.Propagation_Vectors[static_cast<std::size_t>(m + k)].Code[j] = -r.Propagation_Vectors[static_cast<std::size_t>(k)].Code[j];
                    }
            }
        }
        // Counts the opposite vectors too, so three shown vectors with -k give 6; the opening
        // halves this number again.
        r.Nvk = minus_k ? 2 * m : m;
        r.Minus_K_Flag = minus_k ? "Y" : "N";
        // A cell that could not be read keeps the page open for another try.
        if (Fields_Read()) break;
    }
    Unload_Page(dialog);
}

}  // namespace pardit
