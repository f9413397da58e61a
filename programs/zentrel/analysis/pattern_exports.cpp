/*
 * Writes stored patterns and the picked background points as text files. The writers read the
 * shared stores without changing them and report a file that cannot be opened through message. Two
 * take a slot, which must be a valid index of Store_Pattern; the background writer names slot 1 in
 * its header. Export_File_Name stands apart and only completes a file name.
 */
#include "zentrel/analysis/pattern_exports.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/cubic_splines.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {
namespace {

}  // namespace

// A dot anywhere counts, in a directory too: "run.2" stays as it is, while "run2" with ".dat"
// becomes "run2.dat".
std::string Export_File_Name(const std::string& chosen, const std::string& extension) {
    std::string name = odx::ftext::trimmed(chosen);
    if (name.find('.') == std::string::npos) name += extension;
    return name;
}

bool Write_Dat_Export(int slot, const std::string& path, std::string& message) {
    const odx::Diffraction_Pattern& p = Store_Pattern[slot];
    const int n = p.npts;
    if (n < 2) {
        message = "Number of Points to Save was Wrong!";
        return false;
    }
    // The division needs at least two points, hence the check above. For 101 points from 10 to 20
    // the step is 0.1, and the spline supplies the intensity at each even position even where the
    // measured ones are uneven.
    const float step = (p.xmax - p.xmin) / float(n - 1);
    std::vector<float> y2(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    odx::Spline_Second_Derivatives(p.x, p.y, n, y2);
    float top = -3.4e38f;
    for (int j = 0; j < n; ++j) {
        odx::Spline_Evaluate(p.x, p.y, y2, n, p.xmin + float(j) * step, y[j]);
        top = std::max(top, y[j]);
    }
    // The largest resampled value picks the decimals that still fit eight columns: 1234.6 rounds
    // to 1235 and takes F8.2, giving 1234.60 with one blank left to part it from its neighbour. A
    // negative top falls through to F8.1.
    const long m = std::lround(top);
    const char* fmt = m >= 0 && m <= 99 ? "(10F8.4)" : m >= 100 && m <= 999 ? "(10F8.3)"
                                                     : m >= 1000 && m <= 9999 ? "(10F8.2)" : "(10F8.1)";
    const int u = odx::Find_Free_Unit();
    if (!rt::open_write(u, path).ok()) {
        message = "Unable to write Free Format Pattern File!";
        return false;
    }
    rt::write(u, "(3(1X,F14.6),2X,A)", p.xmin, step, p.xmax, odx::ftext::trimmed(p.title));
    rt::write(u, fmt, y);
    rt::close(u);
    return true;
}

bool Write_Xys_Export(int slot, const std::string& path, float xmin, float xmax, float a, float b,
                      std::string& message) {
    const odx::Diffraction_Pattern& p = Store_Pattern[slot];
    const int u = odx::Find_Free_Unit();
    if (!rt::open_write(u, path).ok()) {
        message = "Unable to write XY Pattern File!";
        return false;
    }
    const std::string variable = odx::ftext::trimmed(p.scattering_variable);
    rt::write(u, "(A)", "XYDATA");
    rt::write(u, "(A)", "TITLE: " + odx::ftext::trimmed(p.title));
    rt::write(u, "(A)", "! File saved from Zentrel-2006");
    rt::write(u, "(A)", "! File name: " + path);
    rt::write(u, "(A)", "! Scattering variable: " + variable);
    rt::write(u, "(A)", "! " + variable + "     Intensity");
    const bool with_sigma = p.has_sigma && int(p.sigma.size()) >= p.npts;
    for (int i = 0; i < p.npts; ++i) {
        const float x = p.x[i];
        if (x < xmin || x > xmax) continue;
        // Without variances the counting error of the intensity stands in for them.
        float v = with_sigma ? p.sigma[i] : std::fabs(p.y[i]);
        // From here v is a variance, since the root is taken on writing: a stored deviation of 3
        // becomes 9 and is written as 3, and an intensity of 400 without a stored deviation gives
        // 20. The subtracted line does not enter the deviation.
        if (with_sigma && !p.sigma_is_variance) v = v * v;
        rt::write(u, "(F14.4,2X,2F16.4)", x, p.y[i] - (a * x + b), std::sqrt(v));
    }
    rt::close(u);
    return true;
}

void Write_Background_Points(const std::string& path, bool& error, std::string& message) {
    // Set before the checks, so that each early return reports failure; it is cleared only after
    // the points are written.
    error = true;
    if (Picked_Background.count <= 0) {
        message = "No background points has been selected";
        return;
    }
    const int u = odx::Find_Free_Unit();
    if (!rt::open_write(u, path).ok()) {
        message = "Unable to write background points data file!";
        return;
    }
    const Prf_Profile& pr = Store_Profile[1];
    rt::write(u, "(A)",
              "! Data file : " + odx::ftext::trimmed(pr.directory) + Path_Sep + odx::ftext::trimmed(pr.file_name));
    rt::write(u, "(A)", "! Format    : " + odx::ftext::trimmed(Store_Pattern[1].instrument_text));
    rt::write(u, "(A)", "! Position      Background_value");
    for (int j = 0; j < Picked_Background.count; ++j)
        rt::write(u, "(2F15.5)", Picked_Background.x[j], Picked_Background.y[j]);
    rt::close(u);
    error = false;
    message = odx::ftext::trimmed(path);
}

}  // namespace zentrel
