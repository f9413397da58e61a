// The grid of a pattern series and the x range of the loaded patterns.
#include "zentrel/series/series_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/fixed_text.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace {

// Copies a run of store patterns into one rectangular grid over their common x axis, and works out
// the x range that the loaded patterns cover. Build_Pattern_Grid makes its checks first, fills a
// local grid and replaces Series_Grid only at the end, so a refused build does not disturb what
// the views draw. Contour_Data_Range sets the shared x limits, from the x lists or from
// Trimmed_Data_Range. Store patterns are numbered from 1.
std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

// Only records the failure; it cannot end the build, so the caller has to return after it.
bool fail(int& ierr, std::string& message, const char* text) {
    ierr = -1;
    message = padded(text, 500);
    return false;
}

// Monotony of the temperatures of the whole store: strictly up or strictly down.
bool temperatures_ordered() {
    if (nperfiles < 2) return true;
    bool up = true, down = true;
    for (int k = 1; k < nperfiles; ++k) {
        const float a = Store_Pattern[std::size_t(k)].sample_temperature;
        const float b = Store_Pattern[std::size_t(k + 1)].sample_temperature;
        // The negated tests let equal neighbours or a NaN clear both flags: 10, 20, 20 counts as
        // unordered, and the rows are then labelled by pattern number.
        if (!(b > a)) up = false;
        if (!(b < a)) down = false;
    }
    return up || down;
}

}  // namespace

void Build_Pattern_Grid(float xmin, float xmax, int first, int last, int& ierr, std::string& message, bool log) {
    ierr = -1;
    const std::string xspace = odx::ftext::trimmed(Present_XSpace);
    if (xspace != "2theta" && xspace != "TOF" && xspace != "mono" && xspace != "Distance" && xspace != "Lambda") {
        fail(ierr, message, "Graphic type not permitted in present xspace");
        return;
    }
    for (int k = 1; k < nperfiles; ++k)
        if (Store_Pattern[std::size_t(k)].x.size() != Store_Pattern[std::size_t(k + 1)].x.size()) {
            fail(ierr, message, "X Size mismatch data");
            return;
        }
    const auto& x1 = Store_Pattern[1].x;
    // Comparing neighbours is enough, as equality carries along the chain. The size check above
    // makes each list as long as x1, so a[i] and b[i] exist.
    for (int k = 1; k < nperfiles; ++k) {
        const auto& a = Store_Pattern[std::size_t(k)].x;
        const auto& b = Store_Pattern[std::size_t(k + 1)].x;
        for (std::size_t i = 0; i < x1.size(); ++i)
            if (!(a[i] == b[i])) {  // a NaN counts as different
                fail(ierr, message, "X-values of different patterns are not equal ");
                return;
            }
    }
    // Columns c..b (1-based) of pattern 1 strictly inside the limits.
    const int npts = std::min<int>(Store_Pattern[1].npts, static_cast<int>(x1.size()));
    // For x values 1 to 20 and limits 3 and 15, c becomes 4, b becomes 14 and nx is 11. When no
    // point passes one of the tests, the starting values npts and 1 leave nx at 1 or less, which
    // the size test below refuses.
    int c = 0, b = 0;
    if (npts >= 1) {
        c = npts;
        for (int i = 1; i <= npts; ++i)
            if (x1[std::size_t(i - 1)] > xmin) {
                c = i;
                break;
            }
        b = 1;
        for (int i = npts; i >= 1; --i)
            if (x1[std::size_t(i - 1)] < xmax) {
                b = i;
                break;
            }
    }
    const int nx = b - c + 1;
    const int ny = last - first + 1;
    if (ny < 4) {
        fail(ierr, message, "Data points along Y < 4");
        return;
    }
    if (nx < 10) {
        fail(ierr, message, "Data points along X < 10");
        return;
    }
    // Every pattern of the range must hold intensities at the grid's points: a shorter y
    // array would be read past its end.
    for (int p = first; p <= last; ++p)
        if (Store_Pattern[std::size_t(p)].y.size() < static_cast<std::size_t>(b)) {
            fail(ierr, message, "X Size mismatch data");
            return;
        }

    Series_Grid_Type grid;
    grid.x.assign(x1.begin() + (c - 1), x1.begin() + b);
    grid.y.resize(std::size_t(ny));
    // The order is judged over the whole store, not just first..last, so an unordered temperature
    // outside the chosen range also switches the rows to pattern numbers.
    if (temperatures_ordered()) {
        for (int j = 0; j < ny; ++j) grid.y[std::size_t(j)] = Store_Pattern[std::size_t(first + j)].sample_temperature;
        grid.y_title = padded("Temperature", 30);
    } else {
        for (int j = 0; j < ny; ++j) grid.y[std::size_t(j)] = static_cast<float>(first + j);
        grid.y_title = padded("Pattern", 30);
    }
    grid.z.resize(std::size_t(nx) * std::size_t(ny));
    for (int j = 0; j < ny; ++j) {
        const auto& y = Store_Pattern[std::size_t(first + j)].y;
        for (int i = 0; i < nx; ++i) {
            float v = y[std::size_t(c - 1 + i)];
            if (log) v = std::log(std::max(v, 1.0f));  // a count of 0 or below would store -inf or NaN in the map
            grid.z[std::size_t(i) + std::size_t(nx) * std::size_t(j)] = v;
        }
    }
    Series_Grid = std::move(grid);
    ierr = 0;
}

void Trimmed_Data_Range(float& xmin, float& xmax, int& ierr) {
    // The inverted start lets the first pattern set both limits. With no patterns loaded it stays
    // inverted, and the final test gives -1.
    xmin = std::numeric_limits<float>::infinity();
    xmax = -std::numeric_limits<float>::infinity();
    for (int k = 1; k <= nperfiles; ++k) {
        const auto& pattern = Store_Pattern[std::size_t(k)];
        const auto& profile = Store_Profile[std::size_t(k)];
        const int n = std::clamp(profile.nexcl, 0, static_cast<int>(profile.excl_low.size()));  // a region count above the table would read past excl_low/excl_high
        float start = pattern.xmin, end = pattern.xmax;
        // A region moves the start when its low limit is 0 or less, or not above the start reached
        // so far. From a start of 5, the regions 0..10 and then 8..12 move it to 10 and on to 12.
        for (int r = 0; r < n; ++r)
            if (profile.excl_low[std::size_t(r)] <= 0.0f || !(profile.excl_low[std::size_t(r)] > start))
                start = std::max(start, profile.excl_high[std::size_t(r)]);
        // A region moves the end only if it reaches it: with an end of 100, the region 90..110
        // brings it down to 90, while 80..95 leaves it alone.
        for (int r = 0; r < n; ++r)
            if (!(profile.excl_high[std::size_t(r)] < end)) end = std::min(end, profile.excl_low[std::size_t(r)]);
        xmin = std::min(xmin, start);
        xmax = std::max(xmax, end);
    }
    ierr = xmin < xmax ? 0 : -1;
}

void Contour_Data_Range() {
    float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
    for (int k = 1; k <= nperfiles; ++k) {
        const auto& pattern = Store_Pattern[std::size_t(k)];
        const int n = std::min<int>(pattern.npts, static_cast<int>(pattern.x.size()));
        if (n < 1) continue;  // an empty pattern has no x[0] to read
        // The first and last points stand for the smallest and largest x, which relies on
        // ascending x values.
        lo = std::min(lo, pattern.x[0]);
        hi = std::max(hi, pattern.x[std::size_t(n - 1)]);
    }
    if (Display_Preferences.ignore_excluded_at_sides) {
        float tlo = 0, thi = 0;
        int ierr = 0;
        Trimmed_Data_Range(tlo, thi, ierr);
        // Both limits are replaced together, and only by a range that is not empty; otherwise
        // those from the x lists stay.
        if (thi > tlo) lo = tlo, hi = thi;
    }
    DataRange[Lim_Xmin] = lo, DataRange[Lim_Xmax] = hi;
    // Setting the view limits as well drops any zoom in x; the y limits are left as they are.
    ViewLimits[Lim_Xmin] = lo, ViewLimits[Lim_Xmax] = hi;
}

}  // namespace zentrel
