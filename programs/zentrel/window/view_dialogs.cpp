// The Profiles menu's small dialogs over all loaded profiles or the view: the cascade of
// a series (40141), the normalisation to one monitor count (40026) and typed plot
// limits (40036).
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "runtime/format.h"
#include "zentrel/preferences.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/data_files.h"
#include "zentrel/window/dialogs.h"
#include "zentrel/window/profile_dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// The fallback is loaded into v before the call, so a field read that leaves v untouched returns
// the value in force. The kit reads into a double, while the plot state is held in float.
float read_real(int field, float fallback) {
    double v = fallback;
    gui::WDialogGetReal(field, v);
    return static_cast<float>(v);
}

// The y range (and with x the x range) of a pattern from its points.
void update_ranges(odx::Diffraction_Pattern& p, bool with_x) {
    constexpr float big = std::numeric_limits<float>::max();
    float xl = big, xh = -big, yl = big, yh = -big;
    for (int i = 0; i < p.npts; ++i) {
        xl = std::min(xl, p.x[std::size_t(i)]);
        xh = std::max(xh, p.x[std::size_t(i)]);
        yl = std::min(yl, p.y[std::size_t(i)]);
        yh = std::max(yh, p.y[std::size_t(i)]);
    }
    // A caller that changed only y passes false and leaves xmin and xmax as they were.
    if (with_x) {
        p.xmin = xl;
        p.xmax = xh;
    }
    p.ymin = yl;
    p.ymax = yh;
}

}  // namespace

// Shifts the stored points themselves, so the data in memory change and not just the drawing. ierr
// stays -1 with a message on refusal or cancel, and becomes 0 once the shift is applied. The typed
// values are total steps between neighbouring profiles, not additions to the present step.
void Cascade_Offset_Dialog(int& ierr, std::string& message) {
    ierr = -1;
    if (ProfilePRFloaded) {
        message = "Profile PRF in memory. Operation not permitted";
        return;
    }
    gui::WDialogLoad(143);
    // Each step goes into two fields: 1334 and 1335 are edited and read back, 1336 and 1337 keep
    // showing the step now in force.
    gui::WDialogPutReal(1334, Cascade_Step[0]);
    gui::WDialogPutReal(1336, Cascade_Step[0]);
    gui::WDialogPutReal(1335, Cascade_Step[1]);
    gui::WDialogPutReal(1337, Cascade_Step[1]);
    gui::WDialogFieldState(1336, gui::FieldReadOnly);
    gui::WDialogFieldState(1337, gui::FieldReadOnly);
    if (Run_Modal_Dialog(143, true) != 1) {
        // Unloading acts on the current dialog, so 143 is selected first on this path and on the
        // OK path.
        gui::WDialogSelect(143);
        gui::WDialogUnload();
        message = "Cancelled";
        return;
    }
    gui::WDialogSelect(143);
    const float sx = read_real(1334, Cascade_Step[0]), sy = read_real(1335, Cascade_Step[1]);
    // The points already carry the previous step, so only the difference is applied. With an x
    // step going from 0.1 to 0.3, dx is 0.2 and profile 3 moves by a further 0.4, which makes 0.6
    // in total. Typing 0 takes the cascade back, apart from float rounding.
    const float dx = sx - Cascade_Step[0], dy = sy - Cascade_Step[1];
    for (int k = 1; k <= nperfiles; ++k) {
        odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
        Prf_Profile& f = Store_Profile[std::size_t(k)];
        // Profile 1 has the factor 0 and stays in place as the reference; profile k moves by k - 1
        // steps.
        const float m = static_cast<float>(k - 1);
        for (int i = 0; i < p.npts; ++i) {
            p.x[std::size_t(i)] += m * dx;
            p.y[std::size_t(i)] += m * dy;
        }
        for (int r = 0; r < std::min(f.nexcl, Max_Excluded_Regions); ++r) {  // a region count above the table would read past excl_low/excl_high
            // Excluded regions are intervals in x, so they follow the x shift to keep covering the
            // same points; the y shift does not concern them.
            f.excl_low[std::size_t(r)] += m * dx;
            f.excl_high[std::size_t(r)] += m * dx;
        }
        update_ranges(p, true);
    }
    // Must follow the loop and hold the typed totals, since the next call takes its differences
    // from them.
    Cascade_Step = {sx, sy};
    gui::WDialogUnload();
    ierr = 0;
}

// Scales each profile by c / monitor, where c is the typed count or, by default, the average
// monitor. With monitors 1000 and 3000 the average is 2000: 500 counts become 1000 in the first
// profile and about 333.3 in the second.
void Normalize_Monitor_Dialog(int& ierr, std::string& message) {
    ierr = -1;
    if (ProfilePRFloaded) {
        message = "Profile PRF in memory. Operation not permitted";
        return;
    }
    if (!Uniform_Series) {
        message = "Normalization impossible: non-uniform profiles";
        return;
    }
    float sum = 0.0f;
    for (int k = 1; k <= nperfiles; ++k) {
        const float m = Store_Pattern[std::size_t(k)].monitor;
        // All monitors are checked before the dialog opens, so a refusal leaves no profile scaled,
        // and the later division never meets a monitor below 1.
        if (m < 1.0f) {
            message = "Normalization impossible: some profile has no valid monitor";
            return;
        }
        sum += m;
    }
    const float average = std::max(nperfiles > 0 ? sum / static_cast<float>(nperfiles) : 0.0f, 1.0f);  // no patterns would divide the sum by zero
    gui::WDialogLoad(146);
    gui::WDialogPutReal(1345, average);
    gui::WDialogPutReal(1346, average);
    if (Run_Modal_Dialog(146, true) != 1) {
        gui::WDialogSelect(146);
        gui::WDialogUnload();
        message = "Cancelled";
        return;
    }
    gui::WDialogSelect(146);
    float c = read_real(1346, average);
    // A typed count below 1 is replaced by the average without a message.
    if (c < 1.0f) c = average;
    for (int k = 1; k <= nperfiles; ++k) {
        odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
        for (int i = 0; i < p.npts; ++i) p.y[std::size_t(i)] = p.y[std::size_t(i)] * c / p.monitor;
        update_ranges(p, false);
    }
    gui::WDialogUnload();
    ierr = 0;
}

// Changes the view limits and no pattern, which is why it also works with a PRF profile loaded.
// ViewLimits holds x low, x high, y low, y high in that order.
void Plot_Limits_Dialog(int& ierr, std::string& message) {
    gui::WDialogLoad(193);
    gui::WDialogPutReal(1716, ViewLimits[0]);
    gui::WDialogPutReal(1714, ViewLimits[2]);
    gui::WDialogPutReal(1717, ViewLimits[1]);
    gui::WDialogPutReal(1715, ViewLimits[3]);
    const bool ok = Run_Modal_Dialog(193, true) == 1;
    gui::WDialogSelect(193);
    if (ok) {
        ViewLimits[0] = read_real(1716, ViewLimits[0]);
        ViewLimits[2] = read_real(1714, ViewLimits[2]);
        ViewLimits[1] = read_real(1717, ViewLimits[1]);
        ViewLimits[3] = read_real(1715, ViewLimits[3]);
        ierr = 0;
    } else {
        message = "Cancelled";
        ierr = -1;
    }
    gui::WDialogUnload();
}

// ---- Playing a series (dialog 147) -------------------------------------------------------

namespace {

// Identifies the timer in the calls that start and stop it; it is separate from the dialog number,
// though equal to it.
constexpr int Play_Timer = 147;

// State of the player while dialog 147 is open. current counts from 1 like Store_Pattern and must
// stay within 1 to nperfiles. With keep set, curves already shown stay on the plot as the series
// goes on.
struct Player {
    int current = 1;
    int interval = 1000;
    bool playing = false, repeat = true, reverse = false, keep = false;
};

void show_current(const Player& p, bool first) {
    const odx::Diffraction_Pattern& d = Store_Pattern[std::size_t(p.current)];
    gui::WDialogPutProgressBar(1221, p.current);
    gui::WDialogPutString(1315, ftext::trimmed(Store_Profile[std::size_t(p.current)].file_name));
    gui::WDialogPutString(1352, ftext::trimmed(d.title));
    const float t = d.sample_temperature;
    // A temperature at or below 0.0001 is not written. 300 K is shown together with 26.84 C.
    if (t > 0.0001f)
        gui::WDialogPutString(1735, rt::format("(F8.2)", t) + (first ? " K   " : " K    ") + rt::format("(F8.2)", t - 273.16f) + " C");
}

void select_only(int k) {
    std::fill(ProfileShown.begin(), ProfileShown.end(), 0);
    ProfileShown[std::size_t(k)] = 1;
}

// Moves one profile on or back and redraws; tick tells a timer step from a press of the step
// button. At the end of the series it wraps with repeat set. Without repeat, a timer step stops
// the playing and enables the two buttons again, while a button press just shows the end profile
// once more.
void advance(Player& p, bool tick) {
    if (p.reverse) {
        if (p.current > 1) --p.current;
        else if (p.repeat) {
            p.current = nperfiles;
            // A wrap clears the kept curves too. With three profiles and keep set, the plot builds
            // up 1, 2, 3 and then starts again with 1 alone.
            std::fill(ProfileShown.begin(), ProfileShown.end(), 0);
        } else if (tick) {
            p.playing = false;
            gui::WDialogFieldState(1348, gui::FieldEnabled);
            gui::WDialogFieldState(1354, gui::FieldEnabled);
            gui::WMessageTimer(0, Play_Timer);
        }
    } else {
        if (p.current < nperfiles) ++p.current;
        else if (p.repeat) {
            p.current = 1;
            std::fill(ProfileShown.begin(), ProfileShown.end(), 0);
        } else if (tick) {
            p.playing = false;
            gui::WDialogFieldState(1348, gui::FieldEnabled);
            gui::WDialogFieldState(1354, gui::FieldEnabled);
            gui::WMessageTimer(0, Play_Timer);
        }
    }
    if (!p.keep) std::fill(ProfileShown.begin(), ProfileShown.end(), 0);
    ProfileShown[std::size_t(p.current)] = 1;
    show_current(p, false);
    Plot_Redraw();
    gui::WDialogSelect(147);
}

}  // namespace

void Animate_Patterns_Dialog() {
    // The player starts on profile 1 and indexes the stores with it, so it needs at least one
    // loaded.
    if (nperfiles < 1) return;
    // Copies of the selection and the curve styles, both overwritten during playing and put back
    // at the end.
    const std::vector<char> shown = ProfileShown;
    const auto styles = Display_Preferences.curve_style;
    // Gives all curves the style at index 0, so the look does not change from one profile to the
    // next.
    for (std::size_t k = 1; k < Display_Preferences.curve_style.size(); ++k)
        Display_Preferences.curve_style[k] = Display_Preferences.curve_style[0];
    const int before = gui::WInfoDialog(gui::CurrentDialog);
    gui::WDialogLoad(147);
    gui::WDialogRangeInteger(1221, 1, std::max(nperfiles, 1));
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    Player p;
    {
        // The speed and the three check boxes report themselves by field changes, until
        // the dialog is left.
        const Messages_Until_Closed field_changes(gui::FieldChanged);
        gui::WDialogPutTrackbar(1347, 10);
        select_only(1);
        gui::WDialogPutCheckBox(1353, true);
        gui::WDialogPutCheckBox(1355, false);
        gui::WDialogPutCheckBox(1734, false);
        show_current(p, true);
        Plot_Redraw();
        gui::WDialogSelect(147);
        for (;;) {
            int type = 0;
            gui::Win_Message m;
            gui::WMessage(type, m);
            // A close request for the root window ends just the player here; it is consumed in
            // this loop and does not reach the main one.
            if (type == gui::CloseRequest && (m.win == 147 || m.win == gui::root_window)) break;
            // This loop takes the messages in place of the main loop, so it has to repaint the
            // plot itself when a window is uncovered.
            if (type == gui::Expose && m.win != 147) {
                Plot_Repaint();
                continue;
            }
            if (type == gui::TimeExpired) {
                gui::WDialogSelect(147);
                advance(p, true);
                continue;
            }
            if (m.win != 147) continue;
            gui::WDialogSelect(147);
            if (type == gui::FieldChanged) {
                if (m.value1 == 1347) {
                    int v = 10;
                    gui::WDialogGetTrackbar(1347, v);
                    // A higher setting gives a shorter interval: 10 gives 1000, the player's
                    // starting value, and 20 gives 500.
                    p.interval = 10000 / std::max(v, 1);  // a trackbar at 0 would divide by zero
                    // The running timer is set again for the new interval to take effect. When
                    // stopped, the interval is just stored, as setting the timer would start the
                    // playing.
                    if (p.playing) gui::WMessageTimer(p.interval, Play_Timer, true);
                } else if (m.value1 == 1353) {
                    gui::WDialogGetCheckBox(1353, p.repeat);
                } else if (m.value1 == 1355) {
                    gui::WDialogGetCheckBox(1355, p.reverse);
                } else if (m.value1 == 1734) {
                    gui::WDialogGetCheckBox(1734, p.keep);
                }
                continue;
            }
            if (type != gui::PushButton) continue;
            if (m.value1 == 1351 || m.value1 == 2) break;
            switch (m.value1) {
                case 1348:
                    p.playing = true;
                    // Start and single step are disabled while the timer runs, so manual steps do
                    // not mix with timed ones.
                    gui::WDialogFieldState(1348, gui::FieldDisabled);
                    gui::WDialogFieldState(1354, gui::FieldDisabled);
                    gui::WMessageTimer(p.interval, Play_Timer, true);
                    break;
                case 1349:
                    p.playing = false;
                    gui::WDialogFieldState(1348, gui::FieldEnabled);
                    gui::WDialogFieldState(1354, gui::FieldEnabled);
                    gui::WMessageTimer(0, Play_Timer);
                    break;
                // Stops and goes back to profile 1; with keep set, the curves shown so far remain.
                case 1350:
                    gui::WDialogFieldState(1348, gui::FieldEnabled);
                    gui::WDialogFieldState(1354, gui::FieldEnabled);
                    gui::WMessageTimer(0, Play_Timer);
                    p.current = 1;
                    if (!p.keep) std::fill(ProfileShown.begin(), ProfileShown.end(), 0);
                    ProfileShown[1] = 1;
                    show_current(p, false);
                    Plot_Redraw();
                    gui::WDialogSelect(147);
                    p.playing = false;
                    break;
                case 1354: advance(p, false); break;
                default: break;
            }
        }
    }
    // Leaving while playing would otherwise let the timer go on sending messages after the dialog
    // is gone.
    gui::WMessageTimer(0, Play_Timer);
    // Unloading takes the current dialog: the player is unloaded first, and the dialog that
    // was current before is selected again after it (selected first, it would be unloaded).
    gui::WDialogSelect(147);
    gui::WDialogUnload();
    if (before > 0 && before != 147) gui::WDialogSelect(before);
    ProfileShown = shown;
    Display_Preferences.curve_style = styles;
}

// Returns false for a command that is not its own, so the caller can offer it to the next handler.
// A cancelled or refused dialog still counts as handled.
bool View_Dialog_Command(int id) {
    if (id == ids::cmd_playing) {
        Animate_Patterns_Dialog();
        // The player leaves field changes off; live generator sliders need them.
        HKLGen_Hear_Sliders();
        Plot_Redraw();
        return true;
    }
    int ierr = 0;
    std::string message;
    switch (id) {
        case ids::cmd_shift: Cascade_Offset_Dialog(ierr, message); break;
        case ids::cmd_normalize_monitor: Normalize_Monitor_Dialog(ierr, message); break;
        case ids::cmd_focus_profile: Plot_Limits_Dialog(ierr, message); break;
        default: return false;
    }
    if (ierr != 0) {
        // The text "Cancelled" serves as the mark of a user's cancel, which passes without an
        // error box; changing it in a dialog would make the box appear.
        if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
        return true;
    }
    // New limits need just a redraw of the same data, whereas the cascade and the normalisation
    // changed the points, so the plot is made anew.
    if (id == ids::cmd_focus_profile) Plot_Redraw();
    else Plot_ReMake();
    return true;
}

}  // namespace zentrel
