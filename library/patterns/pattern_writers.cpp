/*
 * Turns a pattern, or the stretch of it between two abscissa limits, into a text file in one of
 * three layouts. Each writer follows the same path: open a unit, convert the limits to an index
 * range, deal with excluded points, write the header and then the data, and close the unit. Two of
 * the layouts carry no x column, so an excluded point must keep its place and gets an interpolated
 * y, which changes the caller's pattern. The third writes x on each data line and can simply leave
 * such points out. Failures are reported through the shared pattern error state, not through a
 * return value.
 */
#include "patterns/pattern_writers.h"

#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_text.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/string_utilities.h"

namespace odx {

using namespace pattern_text;

namespace {

// Opens the file for writing on a free unit; 0 (error state set) when that fails.
int open_output(std::string_view filename) {
    // Cleared first, so that an error found after a writer returns comes from that call and not
    // from an earlier one.
    Reset_Pattern_Error();
    const std::string name = ftext::trimmed(filename);
    const int unit = Find_Free_Unit();
    if (unit < 1 || !rt::open_write(unit, name, rt::Replace::at_close).ok()) {
        Set_Pattern_Error(ftext::cat({" Error opening the file: ", name, " for writing!"}));
        return 0;
    }
    // Units start at 1, which leaves 0 free as the failure value that the writers test before
    // doing anything else.
    return unit;
}

// A point beyond the end of a short mask counts as kept, as does every point when no mask is
// given.
bool masked(const std::optional<std::span<const bool>>& mask, int i) {
    return mask && static_cast<std::size_t>(i) < mask->size() && (*mask)[static_cast<std::size_t>(i)];
}

// 0-based first and last points within the limits.
void point_range(const Diffraction_Pattern& p, std::optional<float> xmin, std::optional<float> xmax, int& i1,
                 int& i2) {
    // The count is held to the shortest of x, y and sigma, so indices in the range are valid for
    // all three. Both scans take x as ascending: with x = 10, 11, 12, 13, 14 and limits 11.5 and
    // 13.2 they give i1 = 2 and i2 = 3.
    const int np = point_count(p);
    i1 = 0;
    if (xmin)
        for (int i = 0; i < np; ++i)
            if (p.x[i] >= *xmin) {
                i1 = i;
                break;
            }
    // An empty pattern gives i1 = 0 and i2 = -1, hence a count of 0 in the callers.
    i2 = np - 1;
    if (xmax)
        for (int i = np - 1; i >= 0; --i)
            if (p.x[i] <= *xmax) {
                i2 = i;
                break;
            }
}

// Excluded points strictly inside the range take the mean of their nearest kept
// neighbours; when a side has none, the neighbour found for the previous excluded point
// is used (the range end on that side when there was none yet).
void fill_excluded(Diffraction_Pattern& p, const std::optional<std::span<const bool>>& mask, int i1, int i2) {
    if (!mask) return;
    int left = i1, right = i2;
    // The two ends of the range are never replaced, even when masked. Filled points stay masked,
    // so they never serve as neighbours: a run of excluded points between 10 and 20 becomes 15
    // throughout, not a ramp.
    for (int l = i1 + 1; l <= i2 - 1; ++l) {
        if (!masked(mask, l)) continue;
        for (int j = l - 1; j >= 0; --j)
            if (!masked(mask, j)) {
                left = j;
                break;
            }
        for (int j = l + 1; j <= i2; ++j)
            if (!masked(mask, j)) {
                right = j;
                break;
            }
        p.y[l] = (p.y[left] + p.y[right]) * 0.5f;
    }
}

// The abscissa of a range end: limits that cross (xmin beyond xmax) still name their
// points; a pattern without points has none (0).
float end_abscissa(const Diffraction_Pattern& p, int i) {
    return i >= 0 && i < point_count(p) ? p.x[static_cast<std::size_t>(i)] : 0.0f;
}

// The writers put out standard deviations, while sigma may hold variances, as it does after the
// readers; the flag decides whether the root is taken.
float deviation(const Diffraction_Pattern& p, int i) {
    return p.sigma_is_variance ? std::sqrt(p.sigma[i]) : p.sigma[i];
}

}  // namespace

void Write_Pattern_Free_Format(std::string_view filename, Diffraction_Pattern& p,
                               std::optional<std::span<const bool>> mask, std::optional<float> xmin,
                               std::optional<float> xmax) {
    const int unit = open_output(filename);
    if (!unit) return;
    int i1 = 0, i2 = 0;
    point_range(p, xmin, xmax, i1, i2);
    fill_excluded(p, mask, i1, i2);
    // Crossed limits can make this zero or negative (i1 = 3, i2 = 1 gives -1). The header is still
    // written, but the test below must come before n is used as a size.
    const int n = i2 - i1 + 1;
    const float first = end_abscissa(p, i1);
    const float last = end_abscissa(p, i2);
    rt::write(unit, "(1X,F14.6,1X,F14.6,1X,F14.6,2X,A)", first, p.step, last, ftext::trim_right(p.title));
    if (n > 0) {
        std::vector<int> counts(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float v = std::round(p.y[i1 + i]);
            // Converting a float outside the int range, or a NaN, is undefined, so such values get
            // a fixed number in place of the cast. Halves were rounded away from zero: 2.5 gives
            // 3.
            counts[i] = std::fabs(v) < 2.1e9f ? static_cast<int>(v) : (v > 0 ? 2147483647 : -2147483647);
        }
        rt::write(unit, "(10I8)", counts);
    }
    rt::close(unit);
}

void Write_Pattern_Instrument_Format(std::string_view filename, Diffraction_Pattern& p,
                                     std::optional<std::span<const bool>> mask, std::optional<float> xmin,
                                     std::optional<float> xmax, bool with_sigma) {
    const int unit = open_output(filename);
    if (!unit) return;
    int i1 = 0, i2 = 0;
    point_range(p, xmin, xmax, i1, i2);
    fill_excluded(p, mask, i1, i2);
    const int n = i2 - i1 + 1;
    rt::write(unit, "(A)", ftext::trim_right(p.title));
    rt::write(unit, "(A,F10.5)",
              ftext::cat({ftext::trim_right(p.kind), " ", ftext::trim_right(p.scattering_variable),
                          ", Wavelength (angstroms): "}),
              p.wavelengths[0]);
    rt::write(unit, "(A)", "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
    // The test uses the stored ymax of the whole pattern, not the maximum of the range being
    // written. Writing goes on afterwards, so the caller can find the error state set and a
    // complete file as well.
    if (p.ymax > 1.0e9f) {
        rt::write(unit, "(A,F16.1)", "!  Warning! Maximum number of counts above the allowed format ", p.ymax);
        Set_Pattern_Error(ftext::cat(
            {" Too high counts ... format error in the file: ", ftext::trim_right(filename), " at writing!"}));
    }
    rt::write(unit, "(I6,1X,2F10.3,I5,2F18.1)", n, p.sample_temperature, p.setting_temperature, with_sigma ? 1 : 0,
              p.norm_monitor, p.monitor);
    rt::write(unit, "(3F12.5)", end_abscissa(p, i1), p.step, end_abscissa(p, i2));
    if (n > 0) {
        rt::write(unit, "(8F14.2)", std::span<const float>(p.y.data() + i1, static_cast<std::size_t>(n)));
        // This second block goes with the 1 written in the header's Variance column, yet its
        // values are standard deviations.
        if (with_sigma) {
            std::vector<float> s(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) s[i] = deviation(p, i1 + i);
            rt::write(unit, "(8F14.2)", s);
        }
    }
    rt::close(unit);
}

// The pattern is const here: excluded points are skipped, not filled, and the caller's y values
// stay as they were.
void Write_Pattern_XYSigma(std::string_view filename, const Diffraction_Pattern& p,
                           std::optional<std::span<const bool>> mask, std::optional<float> xmin,
                           std::optional<float> xmax) {
    const int unit = open_output(filename);
    if (!unit) return;
    int i1 = 0, i2 = 0;
    point_range(p, xmin, xmax, i1, i2);
    int n = i2 - i1 + 1;
    std::string excluded;
    if (mask) {
        for (std::size_t i = 0; i < mask->size(); ++i) {
            if (!(*mask)[i]) continue;
            --n;
            // Numbers are listed from 1, six characters each, so 256 characters hold 42 whole
            // numbers. The cut shortens only this header text; the mask itself decides which
            // points are skipped below.
            excluded = ftext::fit(ftext::cat({excluded, rt::format("(I6)", static_cast<int>(i) + 1)}), 256);
        }
    }
    const std::string name = ftext::trimmed(filename);
    rt::write(unit, "(A)", "XYDATA");
    rt::write(unit, "(A)", ftext::cat({"TITLE ", ftext::trim_right(p.title)}));
    rt::write(unit, "(A)",
              ftext::cat({"COND: ", ftext::trim_right(p.kind), "-", ftext::trim_right(p.scattering_variable), "-",
                          ftext::trim_right(p.instrument_text)}));
    // Upper case lets spellings such as "2theta" and "2Theta" both match "THET". For time of
    // flight the first two wavelength slots are written as Dtt1 and Dtt2.
    const std::string variable = Upper_Case(p.scattering_variable);
    if (variable.find("THET") != std::string::npos)
        rt::write(unit, "(A,3F9.5)", ftext::cat({"FILE: ", name, "   Wavelengths: "}), p.wavelengths);
    else if (variable.find("TOF") != std::string::npos)
        rt::write(unit, "(A,2F9.5)", ftext::cat({"FILE: ", name, "   TOF Dtt1, Dtt2: "}), p.wavelengths[0],
                  p.wavelengths[1]);
    else
        rt::write(unit, "(A)", ftext::cat({"FILE: ", name}));
    rt::write(unit, "(A,2F10.3)", "TEMP", p.sample_temperature, p.setting_temperature);
    constexpr std::string_view inter_text = " <- internal multipliers for X, Y-Sigma, Interpol, StepIn";
    // The multipliers are 1 because x, y and sigma are written unscaled. Only a constant-step
    // pattern states its step, with the code 2; otherwise both are 0.
    if (p.constant_step)
        rt::write(unit, "(A,2F8.4,I3,F8.5,A)", "INTER ", 1.0f, 1.0f, 2, p.step, inter_text);
    else
        rt::write(unit, "(A,2F8.4,I3,F8.5,A)", "INTER ", 1.0f, 1.0f, 0, 0.0f, inter_text);
    rt::write(unit, "(A,F12.2,I8)", "! MONITOR & N POINTS ", p.monitor, n);
    rt::write(unit, "(A)", "! Scatt. Var., Profile Intensity, Standard Deviation ");
    if (mask) rt::write(unit, "(A)", ftext::cat({"! Excluded points (absent in the file):", excluded}));
    rt::write(unit, "(A,A10,A)", "!     ", ftext::pad(p.scattering_variable, Pattern_Variable_Length), "        Y          Sigma ");
    // With an empty pattern or crossed limits i1 exceeds i2, and the file ends after its header.
    for (int i = i1; i <= i2; ++i) {
        if (masked(mask, i)) continue;
        rt::write(unit, "(3F14.5)", p.x[i], p.y[i], deviation(p, i));
    }
    rt::close(unit);
}

}  // namespace odx
