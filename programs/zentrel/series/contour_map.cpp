// Levels, bands, key and lines of the contour map of a pattern series.
#include "zentrel/series/contour_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/drawing/draw_contour.h"

namespace zentrel {

// Derives the levels, band limits and key texts of a contour map from a value range, and turns the
// contour crossings of a grid into line segments in data units. The functions share no state; each
// works from its arguments alone. Series_Contour_Lines gets its crossings as fractional grid
// indices and passes each coordinate through Axis_Value, x and y against their own axis.
std::array<float, 2> Value_Range(const std::vector<float>& values) {
    std::array<float, 2> r{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (float v : values) r[0] = std::min(r[0], v), r[1] = std::max(r[1], v);
    return r;
}

void Clamp_Custom_Contour_Settings(int& levels, int& granularity) {
    levels = std::clamp(levels, 3, 50);
    // The integer division drops the remainder, so a request of 11 gives 11 / 4 * 4 = 8. Clamping
    // first keeps the result from falling to 0.
    granularity = std::clamp(granularity, 4, 20) / 4 * 4;
}

std::vector<float> Custom_Band_Limits(float zmin, float zmax, int g) {
    std::vector<float> limits;
    for (int i = 1; i <= g; ++i)
        limits.push_back(i == g ? zmax : static_cast<float>(zmin + (double(zmax) - zmin) * i / g));
    return limits;
}

std::vector<std::string> Custom_Key_Labels(int g) {
    std::vector<std::string> labels;
    for (int i = 1; i <= g; ++i) {
        std::string s = std::to_string(i);
        if (i == 1) s += " Min";
        else if (i == g) s += " Max";
        s.resize(8, ' ');
        labels.push_back(s);
    }
    return labels;
}

std::vector<double> Line_Levels(float zmin, float zmax, int n) {
    std::vector<double> levels;
    for (int k = 1; k <= n; ++k) levels.push_back(zmin + (double(zmax) - zmin) * k / (n + 1));
    return levels;
}

std::vector<float> Fill_Levels(float zmin, float zmax) {
    return {static_cast<float>(zmin + (double(zmax) - zmin) / 2.0), zmax};
}

double Axis_Value(const std::vector<float>& axis, double index) {
    if (axis.empty()) return 0.0;  // axis[0] of an empty axis is out of bounds
    const int last = static_cast<int>(axis.size()) - 1;
    const int k = std::clamp(static_cast<int>(std::floor(index)), 0, std::max(last - 1, 0));  // an index past the last interval would read past the axis
    if (last == 0) return axis[0];  // one value has no axis[k + 1] to interpolate to
    // Beyond the axis t leaves 0..1 and the end interval is carried on in a straight line. On the
    // axis 10, 20, 40 an index of 1.5 gives k = 1, t = 0.5 and 30; an index of 3 gives t = 2 and
    // 60.
    const double t = index - k;
    return axis[std::size_t(k)] + t * (double(axis[std::size_t(k + 1)]) - axis[std::size_t(k)]);
}

std::vector<Data_Segment> Series_Contour_Lines(const Series_Grid_Type& grid, double level) {
    std::vector<Data_Segment> out;
    for (const auto& s : gui::draw::contour_segments(grid.z, grid.nx(), grid.ny(), level))
        out.push_back({Axis_Value(grid.x, s[0]), Axis_Value(grid.y, s[1]), Axis_Value(grid.x, s[2]),
                       Axis_Value(grid.y, s[3])});
    return out;
}

}  // namespace zentrel
