// The Profiles menu's small dialogs over all loaded profiles or the view: the cascade of
// a series (40141), the normalisation to one monitor count (40026) and typed plot
// limits (40036).
#include <algorithm>
#include <limits>
#include <string>

#include "gui/kit.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/data_files.h"
#include "zentrel/window/profile_dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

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
    if (with_x) {
        p.xmin = xl;
        p.xmax = xh;
    }
    p.ymin = yl;
    p.ymax = yh;
}

}  // namespace

void Cascade_Offset_Dialog(int& ierr, std::string& message) {
    ierr = -1;
    if (ProfilePRFloaded) {
        message = "Profile PRF in memory. Operation not permitted";
        return;
    }
    gui::WDialogLoad(143);
    gui::WDialogPutReal(1334, Cascade_Step[0]);
    gui::WDialogPutReal(1336, Cascade_Step[0]);
    gui::WDialogPutReal(1335, Cascade_Step[1]);
    gui::WDialogPutReal(1337, Cascade_Step[1]);
    gui::WDialogFieldState(1336, gui::FieldReadOnly);
    gui::WDialogFieldState(1337, gui::FieldReadOnly);
    if (Run_Modal_Dialog(143) != 1) {
        gui::WDialogSelect(143);
        gui::WDialogUnload();
        message = "Cancelled";
        return;
    }
    gui::WDialogSelect(143);
    const float sx = read_real(1334, Cascade_Step[0]), sy = read_real(1335, Cascade_Step[1]);
    const float dx = sx - Cascade_Step[0], dy = sy - Cascade_Step[1];
    for (int k = 1; k <= nperfiles; ++k) {
        odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
        Prf_Profile& f = Store_Profile[std::size_t(k)];
        const float m = static_cast<float>(k - 1);
        for (int i = 0; i < p.npts; ++i) {
            p.x[std::size_t(i)] += m * dx;
            p.y[std::size_t(i)] += m * dy;
        }
        for (int r = 0; r < std::min(f.nexcl, Max_Excluded_Regions); ++r) {
            f.excl_low[std::size_t(r)] += m * dx;
            f.excl_high[std::size_t(r)] += m * dx;
        }
        update_ranges(p, true);
    }
    Cascade_Step = {sx, sy};
    gui::WDialogUnload();
    ierr = 0;
}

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
        if (m < 1.0f) {
            message = "Normalization impossible: some profile has no valid monitor";
            return;
        }
        sum += m;
    }
    const float average = std::max(nperfiles > 0 ? sum / static_cast<float>(nperfiles) : 0.0f, 1.0f);
    gui::WDialogLoad(146);
    gui::WDialogPutReal(1345, average);
    gui::WDialogPutReal(1346, average);
    if (Run_Modal_Dialog(146) != 1) {
        gui::WDialogSelect(146);
        gui::WDialogUnload();
        message = "Cancelled";
        return;
    }
    gui::WDialogSelect(146);
    float c = read_real(1346, average);
    if (c < 1.0f) c = average;
    for (int k = 1; k <= nperfiles; ++k) {
        odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
        for (int i = 0; i < p.npts; ++i) p.y[std::size_t(i)] = p.y[std::size_t(i)] * c / p.monitor;
        update_ranges(p, false);
    }
    gui::WDialogUnload();
    ierr = 0;
}

void Plot_Limits_Dialog(int& ierr, std::string& message) {
    gui::WDialogLoad(193);
    gui::WDialogPutReal(1716, ViewLimits[0]);
    gui::WDialogPutReal(1714, ViewLimits[2]);
    gui::WDialogPutReal(1717, ViewLimits[1]);
    gui::WDialogPutReal(1715, ViewLimits[3]);
    const bool ok = Run_Modal_Dialog(193) == 1;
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

bool View_Dialog_Command(int id) {
    int ierr = 0;
    std::string message;
    switch (id) {
        case 40141: Cascade_Offset_Dialog(ierr, message); break;
        case 40026: Normalize_Monitor_Dialog(ierr, message); break;
        case 40036: Plot_Limits_Dialog(ierr, message); break;
        default: return false;
    }
    if (ierr != 0) {
        if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
        return true;
    }
    if (id == 40036) Plot_Redraw();
    else Plot_ReMake();
    return true;
}

}  // namespace zentrel
