#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_processing.h"
#include "patterns/pattern_text.h"
#include "text/findfmt.h"
#include "text/string_utilities.h"

namespace odx {

using namespace pattern_text;

namespace {

// Real to an integer power by repeated products (t^0 = 1, also for t = 0).
float integer_power(float t, int k) {
    float r = 1.0f;
    for (int i = 0; i < k; ++i) r *= t;
    return r;
}

}  // namespace

void Set_Background_Polynomial(Diffraction_Pattern& p, float scale, std::span<const float> c, int n) {
    const int np = p.npts > 0 ? p.npts : 0;
    std::vector<float>(static_cast<std::size_t>(np), 0.0f).swap(p.background);
    // Coefficients beyond the caller's array would be read past its end.
    const int terms = n < static_cast<int>(c.size()) ? n : static_cast<int>(c.size());
    for (int i = 0; i < np && i < static_cast<int>(p.x.size()); ++i) {
        const float t = p.x[i] / scale - 1.0f;
        float sum = 0.0f;
        for (int j = 0; j < terms; ++j) sum += c[j] * integer_power(t, j);
        p.background[i] = sum;
    }
}

void Set_Background_Interpolation(Diffraction_Pattern& p, std::span<float> yb, std::span<float> xb, int n) {
    const int np = p.npts < static_cast<int>(p.x.size()) ? p.npts : static_cast<int>(p.x.size());
    // No points, no pattern, or point arrays shorter than n: nothing to interpolate, and
    // the points would be read past the arrays.
    if (n < 1 || np < 1 || static_cast<int>(xb.size()) < n || static_cast<int>(yb.size()) < n) return;
    if (static_cast<int>(p.background.size()) < np) p.background.resize(static_cast<std::size_t>(np), 0.0f);

    int i1 = 1;
    if (xb[0] - p.xmin >= 0.0f) {
        if (p.constant_step && p.step > 0.0f) {
            // A start beyond the integers (a step far too small) has no index; the first
            // background value then covers the whole pattern.
            if (!truncated_int((xb[0] - p.xmin) / p.step + 1.5f, i1)) i1 = np;
        } else {
            i1 = locate(p.x, np, xb[0]);
        }
        if (i1 < 1) i1 = 1;
        for (int i = 0; i < i1 && i < np; ++i) p.background[i] = yb[0];
    }
    int m = n;
    // The end pair is appended only where the arrays have room for it, else it would be
    // written past them.
    if (xb[n - 1] - p.xmax <= 0.0f && static_cast<int>(xb.size()) > n && static_cast<int>(yb.size()) > n) {
        xb[n] = p.xmax;
        yb[n] = yb[n - 1];
        m = n + 1;
    }
    int start = 2;
    for (int i = i1; i <= np; ++i) {
        const float xi = p.x[i - 1];
        for (int j = start; j <= m; ++j) {
            if (xb[j - 1] - xi <= 0.0f) continue;
            const float dx = xb[j - 1] - xb[j - 2];
            const float slope = std::fabs(dx) > 1.0e-4f ? (yb[j - 1] - yb[j - 2]) / dx : 0.0f;
            p.background[i - 1] = yb[j - 2] + (xi - xb[j - 2]) * slope;
            // From pair 1 the next segment would take pair 0, before the arrays.
            start = j - 1 > 2 ? j - 1 : 2;
            break;
        }
    }
}

void Read_Background_File(std::string_view filename, std::string_view mode, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    const std::string name = ftext::trimmed(filename);
    if (!rt::file_exists(name)) {
        Set_Pattern_Error(ftext::cat({" The file ", name, " doesn't exist"}));
        return;
    }
    const int unit = Find_Free_Unit();
    if (unit < 1 || !rt::open_read(unit, name).ok()) {
        Set_Pattern_Error(ftext::cat({" Error opening the file: ", name}));
        return;
    }
    std::string line;
    int n = 0;
    while (read_line(unit, line, 132))
        if (!line.empty() && line.find_first_of("!#") == std::string::npos) ++n;
    rt::rewind(unit);

    std::vector<float> xb, yb;
    try {
        xb.assign(static_cast<std::size_t>(n) + 1, 0.0f);
        yb.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    } catch (const std::bad_alloc&) {
        Set_Pattern_Error(" Allocation error reading background points");
        rt::close(unit);
        return;
    }
    int stored = 0;
    while (stored < n && read_line(unit, line, 132)) {
        // A comment mark counts in the first column only.
        if (line.empty() || line[0] == '!' || line[0] == '#') continue;
        float a = 0.0f, b = 0.0f;
        if (!free_read(line, a, b)) {
            Set_Pattern_Error(" Error reading background file!");
            rt::close(unit);
            return;
        }
        xb[stored] = a;
        yb[stored] = b;
        ++stored;
    }
    const std::string key = Upper_Case(mode).substr(0, 3);
    if (key == "POL") {
        Set_Background_Polynomial(p, 50.0f, xb, stored);
    } else if (key == "INT") {
        Set_Background_Interpolation(p, yb, xb, stored);
    } else {
        Set_Pattern_Error(" Not a valid mode");
        rt::close(unit);
        return;
    }
    if (!rt::close(unit).ok()) Set_Pattern_Error(" Problems closing data file");
}

}  // namespace odx
