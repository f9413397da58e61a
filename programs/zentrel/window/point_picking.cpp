// Points picked by clicks in the calculation mode: peaks for the indexing programs,
// background points, and the range and peaks of the embedded peak fit.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui/kit.h"
#include "math/vector_utilities.h"
#include "patterns/pattern_processing.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/pattern_store.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/mouse_modes.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// Closes the gap at i by moving the later points one place down in x, y and z alike, so the three
// arrays stay parallel and a sorted list stays sorted. With count 4 and i = 1, points 2 and 3 move
// to 1 and 2 and count becomes 3. The caller must pass an index from 0 to count - 1, since the
// count drops whatever i is.
void remove_at(Picked_Points& t, int i) {
    for (int j = i; j + 1 < t.count; ++j) {
        t.x[std::size_t(j)] = t.x[std::size_t(j + 1)];
        t.y[std::size_t(j)] = t.y[std::size_t(j + 1)];
        t.z[std::size_t(j)] = t.z[std::size_t(j + 1)];
    }
    --t.count;
}

}  // namespace

// One click does one step, chosen by the flags in Plot_Fit_Picks: the lower limit first, then the
// upper, then adding or deleting peaks. With tof no width is worked out, so the width fields and
// width_defined are not written.
void Pick_Fitting_Peak(float x, float y, bool tof) {
    Plot_Fit_Picks_Type& s = Plot_Fit_Picks;
    s.handed_over = false;
    if (!s.first_set) {
        s.x1y1 = {x, y};
        s.first_set = true;
        gui::WindowStatusBarString(1, "Select now the upper limit on background points");
        return;
    }
    if (!s.second_set) {
        s.x2y2 = {x, y};
        s.second_set = true;
        // Equal x values are refused too: the background line below divides by xu - xl.
        if (s.x1y1[0] >= s.x2y2[0]) {
            Show_Error_Box("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value");
            // Refused: the next click picks the upper limit again.
            s.second_set = false;
        }
        gui::WindowStatusBarString(1, "From now, you only need add/delete peaks into the range defined previously");
        return;
    }
    if (s.npeaks >= Max_Plot_Points) {  // one peak more would write past the fit's peak list
        Show_Info_Box("The maximum number of peaks to fit was reached!", "Information Message");
        return;
    }
    const float xl = s.x1y1[0], yl = s.x1y1[1], xu = s.x2y2[0], yu = s.x2y2[1];
    if (x < xl || x > xu) return;
    // Background under the click, on the straight line through the two limit points: for limits
    // (10, 100) and (20, 200), x = 14 gives 100 + 4 / 10 * 100 = 140.
    const float b = yl + (x - xl) / (xu - xl) * (yu - yl);
    float fwhm = 0.0f;
    if (!tof) {
        fwhm = odx::Pattern_FWHM(Store_Pattern[1], x, y, b);
        // A negative width ends the click ahead of the search below, so it can neither add nor
        // delete a peak.
        if (fwhm < 0.0f) return;
    }
    // A click this close to a listed peak deletes it instead of adding another: 0.01 either side
    // for limits 10 and 20.
    const float w = 0.001f * (xu - xl);
    for (int k = 0; k < s.npeaks; ++k)
        if (std::fabs(s.peaks[std::size_t(k)].x - x) <= w) {
            s.peaks.erase(s.peaks.begin() + k);
            // The blank entry put at the end restores the length that erase took away, so index
            // npeaks still exists for the next peak.
            s.peaks.emplace_back();
            --s.npeaks;
            gui::WindowStatusBarString(1, "A peak was deleted");
            return;
        }
    Fit_Peak& p = s.peaks[std::size_t(s.npeaks)];
    ++s.npeaks;
    p.x = x;
    p.y = y;
    p.defined = true;
    if (!tof) {
        // The point at half height on the low-x side: x = 14, y = 240, b = 140 and a width of 2
        // give (13, 190).
        p.xw = x - fwhm / 2.0f;
        p.yw = b + (y - b) / 2.0f;
        p.more[0] = fwhm;
        p.width_defined = true;
    }
    gui::WindowStatusBarString(1, "A peak was added");
}

// The plot is redrawn at the end even when the click was refused. In submodes 2 and 3 the first
// edit flag alone adds and the second alone removes; both or neither leave the list as it is.
void Calculation_Click(float x, float y) {
    switch (Calculation_Submode) {
        case 1: {
            std::string v = ftext::trimmed(Store_Pattern[1].scattering_variable);
            for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (v == "2theta") Pick_Fitting_Peak(x, y, false);
            else if (v == "tof") Pick_Fitting_Peak(x, y, true);
            break;
        }
        case 2: {
            Picked_Points& t = Plot_Peaks;
            if (Peak_Edit_Action[0] && !Peak_Edit_Action[1]) {
                if (t.count >= Max_Plot_Points) {  // one point more would write past Plot_Peaks
                    Show_Error_Box("The limit number of peaks has been attained!");
                    break;
                }
                const int n = t.count;
                float background = 0.0f;
                if (n >= 1) {
                    const int k = odx::Locate_In_Sorted(t.x, n, x) + 1;
                    // Mean of the two neighbours' backgrounds, or the last one's once k reaches n:
                    // with n = 3, k = 1 averages z[0] and z[1], and k = 3 takes z[2].
                    background = k >= n ? t.z[std::size_t(n - 1)] : 0.5f * (t.z[std::size_t(k - 1)] + t.z[std::size_t(k)]);
                }
                t.x[std::size_t(n)] = x;
                t.y[std::size_t(n)] = y;
                t.z[std::size_t(n)] = background;
                t.count = n + 1;
                // z is sorted along, so each background stays with its peak and the next search
                // finds t.x in order.
                Sort_Points_By_X(t.x, t.y, t.count, t.z);
            } else if (Peak_Edit_Action[1] && !Peak_Edit_Action[0]) {
                // One percent of the visible x range, so zooming in narrows the catch. The first
                // match in the list is removed, not the nearest.
                const float w = 0.01f * (ViewLimits[1] - ViewLimits[0]);
                int found = -1;
                for (int i = 0; i < t.count && found < 0; ++i)
                    if (x - w < t.x[std::size_t(i)] && t.x[std::size_t(i)] < x + w) found = i;
                if (found < 0) Show_Error_Box("No peaks found in this position for removing");
                else remove_at(t, found);
            }
            break;
        }
        case 3: {
            Picked_Points& t = Background_Points;
            if (Background_Edit_Action[0] && !Background_Edit_Action[1]) {
                if (t.count >= Max_Plot_Points) {  // one point more would write past Background_Points
                    Show_Error_Box("The limit number of background points has been attained!");
                    break;
                }
                t.x[std::size_t(t.count)] = x;
                t.y[std::size_t(t.count)] = y;
                ++t.count;
                Sort_Points_By_X(t.x, t.y, t.count);
            } else if (Background_Edit_Action[1] && !Background_Edit_Action[0]) {
                // Unlike a peak, a background point must be hit in y as well as in x.
                const float w = 0.01f * (ViewLimits[1] - ViewLimits[0]), h = 0.01f * (ViewLimits[3] - ViewLimits[2]);
                int found = -1;
                for (int i = 0; i < t.count && found < 0; ++i)
                    if (x - w < t.x[std::size_t(i)] && t.x[std::size_t(i)] < x + w && y - h < t.y[std::size_t(i)] &&
                        t.y[std::size_t(i)] < y + h)
                        found = i;
                if (found < 0) Show_Error_Box("No background point found in this position for removing");
                else remove_at(t, found);
            }
            break;
        }
        default: break;
    }
    Plot_Redraw();
}

}  // namespace zentrel
