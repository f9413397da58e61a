/*
 * Finds peaks and background points in a pattern and puts them in the picked tables and the fit
 * set-up. The main search lays a spline over the window, takes smoothed slopes at half the step,
 * picks background where the slope is steady, then peaks where it changes sign or shows a
 * shoulder, and filters these by height and doublet. Its stages share the Background_ and Peak_
 * lists and Search_Error, so they depend on that order and on one search running at a time.
 * Detect_Peaks_In_Zone is a separate method that works on smoothed counts.
 */
#include "zentrel/analysis/peak_search.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "math/cubic_splines.h"
#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"
#include "patterns/diffraction_pattern.h"
#include "patterns/pattern_processing.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {
namespace {

const char* too_few = " The number of determined background points is too low, peak search impossible!";

// Returns void so that a search can leave with "return fail(...)"; callers learn of the failure
// through Search_Error. The message is cut to 120 characters.
void fail(const std::string& text) {
    Search_Error = true;
    Search_Message = text.substr(0, std::min<std::size_t>(120, text.size()));
}

}  // namespace

// Background candidates, one per interval of the window, where the derivative is flat.
bool Search_Background_Points(const std::vector<float>& X, const std::vector<float>& Y, const std::vector<float>& dy,
                              int n, int m) {
    // The square root of the point count, rounded down: 100 points give 10 intervals, each
    // offering its lowest point as candidate.
    const int nb = int(std::sqrt(float(n)));
    float D = 0.0f;
    // D is the largest change of slope between fine points two apart, so the threshold scales with
    // the data. When all slopes are equal, T is 0 and no candidate passes the strict test below.
    for (int k = 1; k <= m - 2; ++k) D = std::max(D, std::fabs(dy[k - 1] - dy[k + 1]));
    const float T = Auto_Search_Parameters.bkg_threshold * D;
    // Both are 1-based, and c stays within 2 to n - 1, so the three-point mean and the three
    // slopes below have neighbours on both sides.
    int i = 2, c = 2;
    for (int o = 1; o <= nb; ++o) {
        const float edge = X[0] + float(o) * (X[n - 1] - X[0]) / float(nb);
        float low = 1.0e30f;
        while (i <= n - 1 && X[i - 1] < edge) {
            if (Y[i - 1] < low) {
                low = Y[i - 1];
                c = i;
            }
            ++i;
        }
        // With even steps point c lies at fine point 2c - 1, as the fine step is half the mean
        // step. For c = 5 the indices 7, 8 and 9 are the slopes just before, at and just after it.
        const float a = dy[2 * c - 3], b = dy[2 * c - 2], e = dy[2 * c - 1];
        const float W = std::max({a, b, e}) - std::min({a, b, e});
        if (T > W) {
            Background_X.push_back(X[c - 1]);
            Background_Y.push_back((Y[c - 1] + Y[c - 2] + Y[c]) / 3.0f);
        }
    }
    return Background_X.size() >= 2;
}

namespace {

bool write_points_file(const char* name, const odx::Diffraction_Pattern& p, const char* header, bool peaks) {
    const int u = odx::Find_Free_Unit();
    if (!rt::open_write(u, name).ok()) return false;
    bool ok = rt::write(u, "(A)", "! Data file: " + odx::ftext::trimmed(p.file_name)).ok() &&
              rt::write(u, "(A)", "! Format:    " + odx::ftext::trimmed(p.instrument_text)).ok() &&
              rt::write(u, "(A)", header).ok();
    if (ok) {
        if (peaks)
            for (std::size_t k = 0; k < Peak_Position.size(); ++k)
                rt::write(u, "(3F15.5)", Peak_Position[k], Peak_Intensity[k], Peak_Background[k]);
        else
            for (std::size_t k = 0; k < Background_X.size(); ++k)
                rt::write(u, "(2F15.5)", Background_X[k], Background_Y[k]);
    }
    rt::close(u);
    return ok;
}

}  // namespace

// Works in three passes: sign changes of the slope give the main peaks, halts of the slope on a
// falling or rising flank give the shoulders, and a sort merges them. Background_X must hold at
// least nbg points for the noise level; Peak_Background is left to Background_Under_Peaks.
int Find_Derivative_Peaks(const std::vector<float>& xf, const std::vector<float>& yf, const std::vector<float>& dy,
                          const std::vector<float>& d2y, int m, int nbg) {
    // 1-based views.
    auto DY = [&](int k) { return dy[std::size_t(k - 1)]; };
    auto D2 = [&](int k) { return d2y[std::size_t(k - 1)]; };
    auto XF = [&](int k) { return xf[std::size_t(k - 1)]; };
    auto YF = [&](int k) { return yf[std::size_t(k - 1)]; };
    Peak_Position.clear();
    Peak_Intensity.clear();
    const float pt = Auto_Search_Parameters.peak_threshold;
    // Main peaks: the derivative goes from positive to negative.
    std::vector<int> cross;
    std::vector<float> strength;
    for (int o = 2; o <= m - 2; ++o) {
        // The strict signs also keep the divisor of the interpolation below from being zero.
        if (!(DY(o) > 0.0f && DY(o + 1) < 0.0f)) continue;
        // From the crossing the walks go outward to the steepest rise and the steepest fall:
        // slopes 1, 4, 2, -3, -5, -1 give A = 4, B = -5 and a strength of 9.
        int k = o;
        while (k - 1 >= 2 && DY(k - 1) > DY(k)) --k;
        const float A = DY(k);
        k = o + 1;
        while (k + 1 <= m - 1 && DY(k + 1) < DY(k)) ++k;
        const float B = DY(k);
        cross.push_back(o);
        strength.push_back(A - B);
    }
    float smax = 0.0f;
    for (float s : strength) smax = std::max(smax, s);
    for (std::size_t c = 0; c < cross.size(); ++c) {
        if (!(strength[c] > pt * smax)) continue;
        const int o = cross[c];
        // The zero of the line through the two slopes: 2 and -3 at positions 10.00 and 10.05 give
        // 10.02. The intensity is interpolated between the same two fine points.
        const float p = XF(o) - DY(o) * (XF(o + 1) - XF(o)) / (DY(o + 1) - DY(o));
        Peak_Position.push_back(p);
        Peak_Intensity.push_back(YF(o) + (p - XF(o)) * (YF(o + 1) - YF(o)) / (XF(o + 1) - XF(o)));
    }
    if (m >= 7) {
        // Noise of the derivative at the background points.
        float noise = 0.0f;
        for (int b = 0; b < nbg; ++b) {
            int K = m - 3;
            for (int k = 4; k <= m - 3; ++k)
                if (XF(k) > Background_X[std::size_t(b)]) {
                    K = k;
                    break;
                }
            float lo = DY(K - 3), hi = DY(K - 3);
            for (int k = K - 3; k <= K + 3; ++k) {
                lo = std::min(lo, DY(k));
                hi = std::max(hi, DY(k));
            }
            noise = std::max(noise, hi - lo);
        }
        const float L = Auto_Search_Parameters.shoulder_threshold * noise;
        // Shoulders on a falling flank: a local maximum of a negative derivative.
        for (int j = 4; j <= m - 3; ++j) {
            // Three slopes on each side must fall away steadily from j, so a single noisy slope
            // does not pass for a shoulder. DY(j) is the largest of the seven and negative, hence
            // the curve falls over the whole stretch.
            if (!(DY(j) < 0.0f && DY(j - 3) < DY(j - 2) && DY(j - 2) < DY(j - 1) && DY(j - 1) < DY(j) &&
                  DY(j) > DY(j + 1) && DY(j + 1) > DY(j + 2) && DY(j + 2) > DY(j + 3)))
                continue;
            // k goes on to the next minimum of the slope; the shoulder counts only if the slope
            // drops by more than L on the way.
            int k = j;
            while (k <= m - 3 && !(DY(k + 1) > DY(k))) ++k;
            if (!(std::fabs(DY(k) - DY(j)) > L)) continue;
            // The peak is put where the second derivative reaches its next minimum, a strongest
            // downward bend, because a shoulder has no maximum of its own.
            int l = j;
            while (l <= m - 3 && !(D2(l + 1) > D2(l))) ++l;
            Peak_Position.push_back(XF(l));
            Peak_Intensity.push_back(YF(l));
        }
        // Shoulders on a rising flank: a local minimum of a positive derivative.
        for (int k = 4; k <= m - 3; ++k) {
            // The mirror image: the walks for q and i go left from k, to the previous maximum of
            // the slope and the previous minimum of the second derivative.
            if (!(DY(k) > 0.0f && DY(k - 3) > DY(k - 2) && DY(k - 2) > DY(k - 1) && DY(k - 1) > DY(k) &&
                  DY(k) < DY(k + 1) && DY(k + 1) < DY(k + 2) && DY(k + 2) < DY(k + 3)))
                continue;
            int q = k;
            while (q >= 4 && !(DY(q) > DY(q - 1))) --q;
            if (!(std::fabs(DY(q) - DY(k)) > L)) continue;
            int i = k;
            while (i >= 4 && !(D2(i - 1) > D2(i))) --i;
            Peak_Position.push_back(XF(i));
            Peak_Intensity.push_back(YF(i));
        }
    }
    // Shoulders were appended behind the main peaks, while Remove_Doublet_Peaks compares
    // neighbours and needs rising positions. Peak_Background is filled after this sort, so
    // swapping two lists is enough.
    const int np = int(Peak_Position.size());
    for (int i = 0; i < np - 1; ++i)
        for (int j = i + 1; j < np; ++j)
            if (Peak_Position[i] > Peak_Position[j]) {
                std::swap(Peak_Position[i], Peak_Position[j]);
                std::swap(Peak_Intensity[i], Peak_Intensity[j]);
            }
    return np;
}

// The background under each peak: the spline through the background points at its
// position, -1 at or before the first background point.
void Background_Under_Peaks() {
    // A point that two intervals accepted counts once: the spline needs increasing positions.
    std::vector<float> bx, by;
    for (std::size_t k = 0; k < Background_X.size(); ++k)
        if (bx.empty() || Background_X[k] > bx.back()) {  // back() of an empty list is undefined
            bx.push_back(Background_X[k]);
            by.push_back(Background_Y[k]);
        }
    std::vector<float> b2(bx.size());
    odx::Spline_Second_Derivatives(bx, by, int(bx.size()), b2);
    // The -1 stays on peaks at or before the first background point, and Filter_Peaks_By_Height
    // drops them for it.
    Peak_Background.assign(Peak_Position.size(), -1.0f);
    for (std::size_t k = 0; k < Peak_Position.size(); ++k)
        if (Peak_Position[k] > Background_X[0])
            odx::Spline_Evaluate(bx, by, b2, int(bx.size()), Peak_Position[k], Peak_Background[k]);
}

// Drops the peaks with a negative background and those whose five fine intensities about
// them do not all exceed (1 + peak_threshold) times their background.
void Filter_Peaks_By_Height(const std::vector<float>& xf, const std::vector<float>& yf, int m) {
    std::vector<float> pp, pi, pb;
    // With a threshold of 0.1 and a background of 200, all five intensities must exceed 220.
    const float f = 1.0f + Auto_Search_Parameters.peak_threshold;
    for (std::size_t k = 0; k < Peak_Position.size(); ++k) {
        const float B = Peak_Background[k];
        if (B < 0.0f) continue;
        // K becomes the first fine point beyond the peak, so away from the window's ends K - 3 to
        // K + 1 is centred on the last point not beyond it. The loop bounds and this default keep
        // all five inside the grid.
        int K = m - 1;
        for (int q = 4; q <= m - 2; ++q)
            if (xf[q - 1] > Peak_Position[k]) {
                K = q;
                break;
            }
        bool high = true;
        for (int q = K - 3; q <= K + 1; ++q) high = high && yf[q - 1] > f * B;
        if (!high) continue;
        pp.push_back(Peak_Position[k]);
        pi.push_back(Peak_Intensity[k]);
        pb.push_back(B);
    }
    Peak_Position.swap(pp);
    Peak_Intensity.swap(pi);
    Peak_Background.swap(pb);
}

// The K-alpha2 companion of a doublet (the peak type's wavelength ratio, about half the
// net height) dropped from the peak lists; nothing for single peaks.
void Remove_Doublet_Peaks() {
    if (Auto_Search_Parameters.Peak_Type == 1 || Peak_Position.size() < 2) return;
    const int t = Auto_Search_Parameters.Peak_Type;
    // By Bragg's law both lines of a reflection share one spacing, so the sines of half the
    // 2-theta positions stand in the wavelength ratio R. For type 2 a peak at 60 degrees has its
    // companion near 60.17. Other types get 0, which matches no pair of rising 2-theta positions.
    const float R = t == 2 ? 1.0025f : t == 3 ? 1.006f : t == 4 ? 1.0022f : 0.0f;
    std::vector<bool> drop(Peak_Position.size(), false);
    for (std::size_t i = 0; i + 1 < Peak_Position.size(); ++i) {
        const float ratio = odx::Sin_Deg_sp(Peak_Position[i + 1] / 2.0f) / odx::Sin_Deg_sp(Peak_Position[i] / 2.0f);
        const float net = (Peak_Intensity[i + 1] - Peak_Background[i + 1]) / (Peak_Intensity[i] - Peak_Background[i]);
        if (std::fabs(ratio - R) < 0.005f && std::fabs(net - 0.5f) < 0.2f) drop[i + 1] = true;
    }
    std::vector<float> pp, pi, pb;
    for (std::size_t k = 0; k < drop.size(); ++k)
        if (!drop[k]) {
            pp.push_back(Peak_Position[k]);
            pi.push_back(Peak_Intensity[k]);
            pb.push_back(Peak_Background[k]);
        }
    Peak_Position.swap(pp);
    Peak_Intensity.swap(pi);
    Peak_Background.swap(pb);
}

// Needs at least two points in increasing position. Five points from 0 to 4 give h = 0.5, nf = 9
// fine points and m = 8 slopes. On return dy is smoothed and has m values, while d2y is still
// unsmoothed and has nf.
void Fine_Grid_Slopes(const std::vector<float>& X, const std::vector<float>& Y, int n, Fine_Grid& grid,
                      std::vector<float>& d2y, std::vector<float>& dy) {
    // The fine grid: spline values at half the mean step.
    std::vector<float> y2(static_cast<std::size_t>(n));
    odx::Spline_Second_Derivatives(X, Y, n, y2);
    const float h = (X[n - 1] - X[0]) / float(n - 1) * 0.5f;
    const int nf = 2 * n - 1, m = 2 * n - 2;
    grid.xf.assign(static_cast<std::size_t>(nf), 0.0f);
    grid.yf.assign(static_cast<std::size_t>(nf), 0.0f);
    std::vector<float>& xf = grid.xf;
    std::vector<float>& yf = grid.yf;
    for (int e = 1; e <= m; ++e) {
        xf[e - 1] = X[0] + float(e - 1) * h;
        odx::Spline_Evaluate(X, Y, y2, n, xf[e - 1], yf[e - 1]);
    }
    xf[nf - 1] = X[n - 1];
    yf[nf - 1] = Y[n - 1];

    d2y.assign(static_cast<std::size_t>(nf), 0.0f);
    dy.assign(static_cast<std::size_t>(nf), 0.0f);
    odx::Spline_Second_Derivatives(xf, yf, nf, d2y);
    // The slope at xf(m) is that of the whole fine spline: its half step beyond xf(m) lies
    // in the last interval, up to the window's last point.
    odx::Spline_Derivative(xf, yf, nf, d2y, dy);
    dy.resize(std::size_t(m));
    odx::Smoothing_Filter(dy, m, Auto_Search_Parameters.Iterations);
}

// A mode other than the two named ones runs a plain peak search. Callers must test Search_Error
// before they use result, since a failure can leave it with old or incomplete content.
void Peak_Background_Search(const odx::Diffraction_Pattern& p, float xmin, float xmax, const std::string& mode,
                            Search_Result& result) {
    Search_Error = false;
    Search_Message.clear();
    Background_X.clear();
    Background_Y.clear();
    Peak_Position.clear();
    Peak_Intensity.clear();
    Peak_Background.clear();
    const bool background_mode = mode == "background", satellites = mode == "satellites";

    // The window.
    int d = 0;
    while (d < p.npts && !(p.x[d] >= xmin)) ++d;
    if (d >= p.npts) d = 0;
    std::vector<float> X, Y;
    for (int i = d; i < p.npts && p.x[i] <= xmax; ++i) {
        X.push_back(p.x[i]);
        float v = p.y[i];
        if (satellites) {
            const float yc = i < int(p.ycalc.size()) ? p.ycalc[i] : 0.0f;
            const float bg = i < int(p.background.size()) ? p.background[i] : 0.0f;
            // What the calculated curve leaves over, put back on the background level: 150
            // observed, 120 calculated and 100 background give 130. A missing array counts as 0.
            v = std::max(0.0f, p.y[i] - yc + bg);
        }
        Y.push_back(v);
    }
    const int n = int(X.size());
    if (n < 4) return fail(too_few);

    const int m = 2 * n - 2;
    Fine_Grid grid;
    std::vector<float> d2y, dy;
    Fine_Grid_Slopes(X, Y, n, grid, d2y, dy);
    const std::vector<float>& xf = grid.xf;
    const std::vector<float>& yf = grid.yf;

    if (!Search_Background_Points(X, Y, dy, n, m)) return fail(too_few);
    if (background_mode) {
        if (!write_points_file("background.xy", p, "! position      background_value", false)) {
            const int u = odx::Find_Free_Unit();
            const bool opens = rt::open_write(u, "background.xy").ok();
            rt::close(u);
            return fail(opens ? " Problem writing in the 'background.xy' file: please check file properties ! "
                              : " Problem opening the 'background.xy' file");
        }
        result.count = int(Background_X.size());
        result.x = Background_X;
        result.y = Background_Y;
        result.bkg.clear();
        return;
    }

    // Smoothed only now, because the slopes had to come from the raw second derivatives and the
    // background mode does not need these values.
    odx::Smoothing_Filter(d2y, m, Auto_Search_Parameters.Iterations);
    const int npk = Find_Derivative_Peaks(xf, yf, dy, d2y, m, int(Background_X.size()));
    if (npk == 0) return fail(" ! No peak detected ! ");

    // The order matters: the height filter compares with the backgrounds, and the doublet test
    // works on net heights, so peaks without a background must be gone by then.
    Background_Under_Peaks();
    Filter_Peaks_By_Height(xf, yf, m);
    Remove_Doublet_Peaks();
    result.count = int(Peak_Position.size());
    result.x.clear();
    result.y.clear();
    result.bkg.clear();
    // Peaks that were found but all filtered out are no error: the result is empty, Search_Error
    // stays false and peak.aps is not written.
    if (result.count == 0) return;
    const int u = odx::Find_Free_Unit();
    if (!rt::open_write(u, "peak.aps").ok())
        return fail(" Problem opening the 'peak.aps' file: please check the file properties. ");
    rt::close(u);
    if (!write_points_file("peak.aps", p, "! peak_position   peak_intensity   background", true))
        return fail(" Problem writing in the 'peak.aps' file. Please check the file properties ! ");
    result.x = Peak_Position;
    result.y = Peak_Intensity;
    result.bkg = Peak_Background;
}

// The types match those of Remove_Doublet_Peaks, whose R is lambda2 / lambda1 of these pairs:
// 1.54439 / 1.540599 is 1.0025. A change here has to be made there too. Any other type takes the
// pattern's first wavelength twice.
void Set_Fit_Wavelengths_From_Peak_Type() {
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    switch (Auto_Search_Parameters.Peak_Type) {
        case 2: s.lambda1 = 1.540599f; s.lambda2 = 1.54439f; s.ka2_ratio = 0.5f; break;
        case 3: s.lambda1 = 0.70926f; s.lambda2 = 0.71354f; s.ka2_ratio = 0.5f; break;
        case 4: s.lambda1 = 1.78892f; s.lambda2 = 1.79285f; s.ka2_ratio = 0.5f; break;
        default:
            s.lambda1 = s.lambda2 = Store_Pattern[1].wavelengths[0];
            s.ka2_ratio = 1.0f;
    }
}

namespace {

// ierr stays -1 until the table is filled, and a failed search leaves the earlier picks untouched.
// The mode must not be "background", whose result has no bkg values to copy.
void search_into_picked_peaks(float xmin, float xmax, const char* mode, int& ierr, std::string& message) {
    ierr = -1;
    message.clear();
    Search_Result r;
    Peak_Background_Search(Store_Pattern[1], xmin, xmax, mode, r);
    if (Search_Error) return void(message = Search_Message);
    if (r.count > Max_Picked_Points) return void(message = "Maximum number of peaks reached!");  // more peaks than the table would write past Picked_Peaks
    Picked_Peaks.count = r.count;
    for (int i = 0; i < r.count; ++i) Picked_Peaks.records[i] = {r.x[i], r.y[i], r.bkg[i]};
    ierr = 0;
}

}  // namespace

void Auto_Search_Peaks(float xmin, float xmax, int& ierr, std::string& message) {
    Set_Fit_Wavelengths_From_Peak_Type();
    search_into_picked_peaks(xmin, xmax, " ", ierr, message);
}

void Auto_Search_Satellites(float xmin, float xmax, int& ierr, std::string& message) {
    search_into_picked_peaks(xmin, xmax, "satellites", ierr, message);
}

void Auto_Search_Background(float xmin, float xmax, int& ierr, std::string& message) {
    ierr = -1;
    message.clear();
    Search_Result r;
    Peak_Background_Search(Store_Pattern[1], xmin, xmax, "background", r);
    if (Search_Error) return void(message = Search_Message);
    if (r.count > Max_Picked_Points) return void(message = "Max num. points for background");  // more points than the table would write past Picked_Background
    Picked_Background.count = r.count;
    for (int i = 0; i < r.count; ++i) {
        Picked_Background.x[i] = r.x[i];
        Picked_Background.y[i] = r.y[i];
    }
    ierr = 0;
}

// Prepares Peak_Fit_Setup and Fit_Peaks in three steps: the range from the background points, the
// peaks from the picks or a new search, then starting widths. Points and peaks already picked are
// used without a new search. ask_conditions runs only before a new search, and an empty one means
// no question.
void Auto_Search_Fit_Peaks(float xmin, float xmax, const std::function<bool()>& ask_conditions) {
    const odx::Diffraction_Pattern& p = Store_Pattern[1];
    Peak_Fit_Setup_Type& s = Peak_Fit_Setup;
    if (Picked_Background.count == 0) {
        // The intensity of the point at or just below x (the bisection gives the point
        // below when x falls exactly on one).
        auto at = [&](float x) {
            int j = std::clamp(odx::Locate_In_Sorted(p.x, p.npts, x), 0, std::max(p.npts - 1, 0));  // a position outside the pattern would read past p.y
            if (j + 1 < p.npts && p.x[std::size_t(j + 1)] <= x) ++j;
            return p.npts > 0 ? p.y[std::size_t(j)] : 0.0f;
        };
        s.x_init = xmin;
        s.x_fin = xmax;
        s.y_init = at(xmin);
        s.y_fin = at(xmax);
        Picked_Background.count = 2;
        Picked_Background.x[0] = s.x_init;
        Picked_Background.y[0] = s.y_init;
        Picked_Background.x[1] = s.x_fin;
        Picked_Background.y[1] = s.y_fin;
    } else {
        // The range runs from the first to the last stored point, so these have to be in rising
        // position; xmin and xmax then bound only a new peak search.
        const int last = Picked_Background.count - 1;
        s.x_init = Picked_Background.x[0];
        s.y_init = Picked_Background.y[0];
        s.x_fin = Picked_Background.x[last];
        s.y_fin = Picked_Background.y[last];
    }
    // Both ends of the fit range marked, as the plot draws them.
    Plot_Fit_Picks.x1y1 = {s.x_init, s.y_init};
    Plot_Fit_Picks.x2y2 = {s.x_fin, s.y_fin};
    Plot_Fit_Picks.first_set = true;
    Plot_Fit_Picks.second_set = true;
    if (Picked_Peaks.count == 0) {
        if (ask_conditions && !ask_conditions()) return;
        int ierr = 0;
        std::string message;
        Auto_Search_Peaks(xmin, xmax, ierr, message);
        if (ierr != 0) {
            if (message != "Cancelled") Show_Zentrel_Error(message);
            return;
        }
    }
    if (Picked_Peaks.count > Max_Fit_Peaks) {  // more peaks than Fit_Peaks holds would be written past it
        Show_Zentrel_Information("The maximum number of peaks to fit was reached!");
        Picked_Peaks.count = Max_Fit_Peaks;
    }
    const float w = 10.0f * (p.step > 0.0f ? p.step : (p.npts > 1 ? p.x[1] - p.x[0] : 0.0f));  // a single point has no x[1] to read
    std::string variable = p.scattering_variable;
    while (!variable.empty() && variable.back() == ' ') variable.pop_back();  // back() of an empty name is undefined
    while (!variable.empty() && variable.front() == ' ') variable.erase(variable.begin());  // front() of an empty name is undefined
    for (char& c : variable) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < Picked_Peaks.count; ++i) {
        const Picked_Peak_Record& r = Picked_Peaks.records[i];
        // The record is reused, not reset: eta_shift, use and flags keep their earlier values.
        Fit_Peak_Record& f = Fit_Peaks[i];
        f.position = r.position;
        f.intensity = r.intensity;
        f.marker1 = true;
        if (variable == "2theta" || variable == "tof") {
            const float F = odx::Pattern_FWHM(p, r.position, r.intensity, r.background, w);
            // For 2theta the shift fields hold the half-height geometry here: position 30, FWHM
            // 0.2, intensity 1100 and background 100 give 29.9 for the left half-height position
            // and 600 for its level.
            f.width_shift = F;
            f.alpha_shift = variable == "2theta" ? r.position - F / 2.0f : 0.0f;
            f.beta_shift = variable == "2theta" ? (r.intensity - r.background) / 2.0f + r.background : 0.0f;
            f.marker2 = true;
        }
    }
    s.Npeak = Picked_Peaks.count;
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < s.Npeak; ++i)
        if (Fit_Peaks[i].width_shift > 0.0f) {
            sum += Fit_Peaks[i].width_shift;
            ++count;
        }
    const float mean = sum / float(std::max(count, 1));  // no widths would divide by zero and store NaN as the mean width shift
    for (int i = 0; i < s.Npeak; ++i)
        if (Fit_Peaks[i].width_shift <= 0.0f) Fit_Peaks[i].width_shift = mean;
    Auto_Search_Done = true;
}

// Appends to Picked_Peaks instead of replacing it, and peaks found before the table is full stay
// there even though ierr is -1. Positions are those of measured points, not interpolated ones.
void Detect_Peaks_In_Zone(const odx::Diffraction_Pattern& p, float x_min, float x_max, int& ierr,
                          std::string& message) {
    ierr = -1;
    const int n = p.npts;
    if (n < 1 || x_min > p.x[n - 1] || x_max < p.x[0]) return void(message = "Zone of peak detection out of range");  // an empty pattern has no x[0] or x[n - 1] to read
    int b = 1, c = n;
    while (b <= n && p.x[b - 1] < x_min) ++b;
    while (c >= 1 && p.x[c - 1] > x_max) --c;
    // The zone holds c - b + 1 points, so nine are refused and ten accepted.
    if (c - b <= 8) return void(message = "Number of points < 10");
    // The whole pattern is smoothed, so points at the zone's edges can use neighbours outside it.
    // Each pass is a five-point quadratic smoothing that reads only the values before that pass;
    // the first and last two points stay raw.
    std::vector<float> s(p.y.begin(), p.y.begin() + n);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> t = s;
        for (int i = 3; i <= n - 2; ++i)
            t[i - 1] = (-3.0f * s[i - 3] + 12.0f * s[i - 2] + 17.0f * s[i - 1] + 12.0f * s[i] - 3.0f * s[i + 1]) / 35.0f;
        s.swap(t);
    }
    auto S = [&](int k) { return s[std::size_t(k - 1)]; };
    auto deriv = [&](int k) { return (S(k - 2) - 8.0f * S(k - 1) + 8.0f * S(k + 1) - S(k + 2)) / 12.0f; };
    for (int k = b + 3; k <= c - 2; ++k) {
        if (k + 3 > n) break;  // d(k + 1) reads s(k + 3): a zone that ends at the last point would read past s
        if (!(deriv(k) > 0.0f && deriv(k + 1) <= 0.0f)) continue;
        const float h = S(k - 2) + S(k - 1) + S(k) + S(k + 1) + S(k + 2);
        // The mean of the two outer values taken five times is the base under the peak, and the
        // rest must exceed the counting error sqrt(h). For 100, 150, 200, 150, 100 the sum is 700
        // and the base 500, and 200 exceeds 26.5. A negative sum gives NaN and is refused.
        if (!(h - 2.5f * (S(k - 2) + S(k + 2)) > std::sqrt(h))) continue;
        if (Picked_Peaks.count >= Max_Picked_Points) return void(message = "Max num. peaks");  // one peak more would write past Picked_Peaks
        // The slope changes sign between points k and k + 1; the later one is taken only when it
        // is a maximum of the raw counts.
        const bool next = p.y[k - 1] < p.y[k] && p.y[k] > p.y[k + 1];
        Picked_Peak_Record& r = Picked_Peaks.records[Picked_Peaks.count++];
        r.position = next ? p.x[k] : p.x[k - 1];
        r.intensity = next ? p.y[k] : p.y[k - 1];
    }
    ierr = 0;
}

}  // namespace zentrel
