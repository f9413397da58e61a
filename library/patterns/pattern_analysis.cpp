/*
 * Four tools for diffraction patterns: the width of a peak at half height, a merge of several
 * patterns on one grid, an iterative background estimate, and the replacement of isolated noisy
 * counts. They don't call one another, but each begins by clearing the shared pattern error state
 * and reports failure through it, so a caller must test that state before it uses a result.
 * Positions found with locate are 1-based, with 0 for an abscissa below the pattern, while the
 * arrays are 0-based. Much of the code therefore shifts by one or clamps an index before reading.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "math/cubic_splines.h"
#include "patterns/pattern_processing.h"
#include "patterns/pattern_text.h"
#include "runtime/format.h"
#include "text/findfmt.h"

namespace odx {

using namespace pattern_text;

// Walks from the point at x to each side until the counts drop below half height, then
// interpolates linearly for the two crossings and returns their distance. A negative result means
// that x was not inside the pattern.
float Pattern_FWHM(const Diffraction_Pattern& p, float x, float height, float background, std::optional<float> window) {
    Reset_Pattern_Error();
    const int np = point_count(p);
    const int i0 = locate(p.x, np, x);
    // A pattern of one point is refused as well: the step x(2) - x(1) and both crossings
    // would read a second point that is not there.
    if (i0 < 1 || i0 > np || np < 2) {
        Set_Pattern_Error("The index for X(i1) <= x < X(i1+1) was zero!");
        return -1.0f;
    }
    // X and Y take the 1-based indices that locate returns, so the index arithmetic below needs no
    // further shift.
    const auto X = [&](int i) { return p.x[i - 1]; };
    const auto Y = [&](int i) { return p.y[i - 1]; };
    // Half height is measured from the background, not from zero: height 110 over background 10
    // gives 60.
    const float h = (height - background) * 0.5f + background;
    const float s = X(2) - X(1);
    int reach = 0;
    // The window is an abscissa distance and is turned into points with the first step: 0.5 at a
    // step of 0.05 searches 10 points to each side. If the quotient gives no usable integer, as
    // with a zero step, the search covers the whole pattern.
    if (!nearest_int(window.value_or(0.5f) / s, reach)) reach = np;

    int i = 0;
    // a reach beyond the first point would read before x and y
    for (int k = i0; k >= std::max(1, i0 - reach); --k)
        if (h > Y(k)) {
            i = k;
            break;
        }
    // No point below h within reach: the pair (i0 - 1, i0) is used, and the line through it gives
    // the crossing even where that lies outside the pair.
    if (i == 0) i = i0 - 1;
    i = std::clamp(i, 1, np - 1);  // the pair (i, i + 1) must lie inside the pattern
    // Here i is the point below h and i + 1 the one nearer the peak. With points (10.0, 40) and
    // (10.1, 80) and h = 60, the crossing is at 10.05.
    const float xl = X(i) + (X(i + 1) - X(i)) * (h - Y(i)) / (Y(i + 1) - Y(i));

    int j = 0;
    // a reach beyond the last point would read past x and y
    for (int k = i0; k <= std::min(np, i0 + reach); ++k)
        if (h > Y(k)) {
            j = k;
            break;
        }
    // On this side j is the point below h and j - 1 the one nearer the peak, so the fallback pair
    // is again (i0 - 1, i0).
    if (j == 0) j = i0;
    j = std::clamp(j, 2, np);  // j outside 2..np would read X(j - 1) or X(j) outside the pattern
    const float xr = X(j - 1) + (X(j) - X(j - 1)) * (h - Y(j - 1)) / (Y(j) - Y(j - 1));
    return xr - xl;
}

// Lays out a grid from the smallest xmin to the largest xmax at the finest step of the active
// patterns, then averages their spline values at each grid point after scaling them to a common
// maximum.
void Merge_Diffraction_Patterns(std::span<const Diffraction_Pattern> patterns, int n, std::span<const bool> active,
                                Diffraction_Pattern& merged, std::optional<float> normalisation) {
    merged = Diffraction_Pattern{};
    Reset_Pattern_Error();
    // an n above the patterns held would read past patterns or active
    const int count = std::min({n, static_cast<int>(patterns.size()), static_cast<int>(active.size())});
    std::vector<int> members;
    for (int k = 0; k < count; ++k)
        if (active[k]) members.push_back(k);
    // With nothing to merge the result is an empty pattern and no error is set.
    if (n < 1 || members.empty()) return;

    float xmin = std::numeric_limits<float>::max(), xmax = -std::numeric_limits<float>::max();
    float s = std::numeric_limits<float>::max(), w = -std::numeric_limits<float>::max();
    int largest = 0;
    for (int k : members) {
        const Diffraction_Pattern& q = patterns[k];
        xmin = std::min(xmin, q.xmin);
        xmax = std::max(xmax, q.xmax);
        largest = std::max(largest, q.npts);
        s = std::min(s, q.step);
        w = std::max(w, q.ymax);
    }
    if (largest < 1) {
        Set_Pattern_Error("Number of Points in the new Pattern was zero! ");
        return;
    }
    // The step divides the range below, so one near zero would ask for a huge or undefined number
    // of points.
    if (std::fabs(s) <= 1.0e-5f) {
        Set_Pattern_Error("Step size in the new Pattern was close to zero! ");
        return;
    }
    // Indexed like patterns, not like members, so second[k] belongs to patterns[k]; entries of
    // inactive patterns stay empty. The derivatives are worked out once here rather than for each
    // grid point.
    std::vector<std::vector<float>> second(patterns.size());
    for (int k : members) {
        const Diffraction_Pattern& q = patterns[k];
        const int nq = point_count(q);
        if (nq < 1) continue;
        second[k].assign(static_cast<std::size_t>(nq), 0.0f);
        Spline_Second_Derivatives(q.x, q.y, nq, second[k]);
    }
    int m_points = 0;
    if (!nearest_int((xmax - xmin) / s, m_points)) m_points = -1;
    // The range is counted in intervals, hence the extra point: 10 to 20 at step 0.05 is 200
    // intervals and 201 points.
    if (!allocate(merged, m_points + 1)) return;
    // Without a given normalisation, w remains the largest ymax among the members.
    if (normalisation) w = *normalisation;

    for (int m = 0; m < merged.npts; ++m) {
        // Computed from m each time, so that rounding errors do not add up along the grid.
        const float xm = static_cast<float>(m) * s + xmin;
        merged.x[m] = xm;
        int c = 0;
        for (int k : members) {
            const Diffraction_Pattern& q = patterns[k];
            const int nq = point_count(q);
            const int j = locate(q.x, nq, xm);
            if (j == 0) continue;
            ++c;
            float v = 0.0f;
            Spline_Evaluate(q.x, q.y, second[k], nq, xm, v);
            // With w = 1000, a pattern whose maximum is 500 is doubled.
            const float scale = q.ymax != 0.0f ? w / q.ymax : 1.0f;  // a flat zero pattern is not rescaled
            merged.y[m] += scale * v;
            merged.sigma[m] += q.sigma[j - 1];
        }
        if (c >= 1) {
            merged.y[m] /= static_cast<float>(c);
            // This is the variance of a mean, the summed variances over c squared: two
            // contributions of 4 give 8 / 4 = 2.
            merged.sigma[m] = std::fabs(merged.sigma[m]) / static_cast<float>(c * c);
            merged.contributions[m] = c;
        } else {
            merged.y[m] = 0.0f;
            merged.sigma[m] = 1.0f;
            merged.contributions[m] = 0;
        }
    }
    merged.monitor = w;
    merged.xmin = xmin;
    merged.xmax = xmax;
    merged.step = s;
    y_range(merged);
}

// Repeatedly replaces each point by the mean of its neighbours, capped by the observed count, so
// that peaks sink while the slowly varying part remains. Only the range x_low to x_high is
// treated.
void Estimate_Background(Diffraction_Pattern& p, int iterations, int half_window, std::optional<float> x_low,
                         std::optional<float> x_high) {
    Reset_Pattern_Error();
    const int np = point_count(p);
    if (np < 1) {
        Set_Pattern_Error("No Pattern points are defined");
        return;
    }
    const float a = x_low.value_or(p.xmin);
    const float b = x_high.value_or(p.xmax);
    int c = 0;
    for (int i = 0; i < np; ++i)
        if (a <= p.x[i] && p.x[i] <= b) ++c;
    if (c < 1) {
        Set_Pattern_Error("No background points was determined into the range");
        return;
    }
    // locate gives 0 below the pattern, which would read before x
    const int lower = std::fabs(a - p.xmin) <= 1.0e-4f ? 1 : std::clamp(locate(p.x, np, a), 1, np);
    const int upper = std::fabs(b - p.xmax) <= 1.0e-4f ? np : std::clamp(locate(p.x, np, b), 1, np);
    if (lower == upper) {
        Set_Pattern_Error("Lower and Upper index for Xmin and Xmax are the same");
        return;
    }
    const int lo = std::min(lower, upper), hi = std::max(lower, upper);
    // The working array is sized by c but filled from lo, so both counts must agree. For x = 1, 2,
    // 3, 4 and a lower limit of 1.5, locate gives point 1 and four indices stand against three
    // points in range, which is refused.
    if (hi - lo + 1 != c) {
        Set_Pattern_Error("Error in total numbers of points into the defined range");
        return;
    }
    const int N = half_window > 0 ? half_window : 0;
    const auto size = static_cast<std::size_t>(c + 2 * N);
    std::vector<float> A(size), B(size);
    // N copies of the end values pad each side, so that the first and last points also have 2N
    // neighbours.
    for (int i = 0; i < N; ++i) {
        A[i] = p.y[lo - 1];
        A[N + c + i] = p.y[hi - 1];
    }
    float sum = 0.0f, low = std::numeric_limits<float>::max();
    for (int i = 0; i < c; ++i) {
        A[N + i] = p.y[lo - 1 + i];
        sum += A[N + i];
        low = std::min(low, A[N + i]);
    }
    const float mean = sum / static_cast<float>(c);
    // Strong peaks are cut before smoothing: mean 100 and minimum 80 give a ceiling of 140.
    const float clip = mean + 2.0f * (mean - low);
    for (float& v : A) v = std::min(v, clip);

    // Without neighbours (half-window below 1) there is nothing to smooth.
    for (int it = 0; it < iterations && N >= 1; ++it) {
        std::fill(B.begin(), B.end(), 0.0f);
        for (int i = 0; i < c; ++i) {
            float s = 0.0f;
            for (int k = -N; k <= N; ++k)
                if (k != 0) s += A[N + i + k];
            // The cap is the observed value, not the previous pass, so the background cannot rise
            // above the data. With N = 1, neighbours 10 and 14 and an observed 50 give 12.
            B[N + i] = std::min(s / static_cast<float>(2 * N), p.y[lo - 1 + i]);
        }
        // The padding must follow the new end values, or the next pass would average with old
        // ones.
        for (int i = 0; i < N; ++i) {
            B[i] = B[N];
            B[N + c + i] = B[N + c - 1];
        }
        A.swap(B);
    }
    p.background.assign(static_cast<std::size_t>(np), 0.0f);
    for (int i = 0; i < c; ++i) p.background[lo - 1 + i] = A[N + i];
}

// Tests each point against two neighbours on each side and replaces an outlier by the mean of the
// nearest two. The report file is optional, and unit 0 stands for none.
void Correct_Noisy_Points(Diffraction_Pattern& p, int& n_noisy, bool report) {
    Reset_Pattern_Error();
    n_noisy = 0;
    const int np = p.npts < static_cast<int>(p.y.size()) ? p.npts : static_cast<int>(p.y.size());
    if (np < 1) {
        Set_Pattern_Error("No Pattern points are defined");
        return;
    }
    int unit = 0;
    if (report) {
        unit = Find_Free_Unit();
        if (unit < 1 || !rt::open_write(unit, "NoisyPoints.inf").ok()) {
            Set_Pattern_Error(" Error opening the file: NoisyPoints.inf for writing!");
            unit = 0;  // the points are still corrected
        }
    }
    if (unit) {
        rt::write(unit, "(A)", ftext::cat({" => Analysis of Noisy points of Pattern ", ftext::trim_right(p.title)}));
        for (std::string_view text : {"", "", " => A Noisy point means the following:", "",
                                      "        NoMono .and. Iosci = .true. ", "", " where:", "",
                                      "     ci2 : counts at          left-left position",
                                      "     ci1 : counts at               left position",
                                      "     cc  : counts at            current position",
                                      "     cd1 : counts at              right position",
                                      "     cd2 : counts at              right position",
                                      "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)", "     dif1: cc -2.0*ci1+ci2",
                                      "     dif2: cc -2.0*cd1+cd2", "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
                                      "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2", "  cc(new): 0.5*(ci1+cd1)", ""})
            rt::write(unit, "(A)", text);
    }
    std::vector<float> w(p.y.begin(), p.y.begin() + np);
    const auto nint = [](float v) {
        int k = 0;
        return nearest_int(v, k) ? k : (v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min());
    };
    // Two neighbours are needed on both sides, so the first two and last two points never change,
    // and fewer than five points leave the pattern as it was.
    for (int j = 2; j + 2 < np; ++j) {
        const float ci2 = w[j - 2], ci1 = w[j - 1], cc = w[j], cd1 = w[j + 1], cd2 = w[j + 2];
        if (ci2 <= 0.0f || ci1 <= 0.0f || cc <= 0.0f || cd1 <= 0.0f || cd2 <= 0.0f) continue;
        const bool increasing = ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2;
        const bool decreasing = ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2;
        // A steady rise or fall across five points is taken for the flank of a peak and left
        // alone.
        if (increasing || decreasing) continue;
        const float sc = 8.0f * std::sqrt((ci1 + ci2 + cd1 + cd2) / 4.0f);
        const float dif1 = cc - 2.0f * ci1 + ci2;
        const float dif2 = cc - 2.0f * cd1 + cd2;
        // With all four neighbours at 100, sc is 80 and both differences are cc - 100. A count of
        // 200 is replaced by 100, while 170 stays.
        if (!(dif1 > sc && dif2 > sc)) continue;
        const float replaced = 0.5f * (ci1 + cd1);
        if (unit)
            rt::write(unit, "(A,2I6,A,I6,A,I6,A,A,2I6)", "   Counts-left: ", nint(ci2), nint(ci1), " Counts: ", nint(cc),
                      " (", nint(replaced), ")", " Counts-right: ", nint(cd1), nint(cd2));
        // Written into the working copy, so the tests of the next two points already see the
        // corrected value.
        w[j] = replaced;
        ++n_noisy;
    }
    if (unit) {
        rt::write(unit, "(A)", "");
        if (n_noisy == 0)
            rt::write(unit, "(A)", " => No noisy points were found for this Pattern!");
        else if (n_noisy == 1)
            rt::write(unit, "(A)", " => Only one noisy point was found for this Pattern!");
        else
            rt::write(unit, "(A,I3,A)", " => A ", n_noisy, " noisy points were found for this Pattern!");
        rt::close(unit);
    }
    std::copy(w.begin(), w.end(), p.y.begin());
}

}  // namespace odx
