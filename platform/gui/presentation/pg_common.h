#pragma once
// Helpers shared by the presentation-graphics files.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"

namespace gui::pg {

Surface* surface_for(detail::Call& c);
std::uint32_t colour_value(int colour);
std::uint32_t set_colour(const Surface& s, int set);
double tick_step(double lo, double hi);
// The ticks the program gave axis 1, 2 or 3 (IPgAxisTicks) that lie on lo..hi, in their
// order, and the step their numbers are written with (a power of ten as fine as their
// decimals); false when it gave none.
bool user_ticks(const Surface& s, int axis, double lo, double hi, std::vector<double>& out, double& step);
// A tick number of an axis of the given step; `reach`, the largest magnitude of the axis's
// numbers, makes every number of one axis take the same form (negative: the number's own).
std::string number(double v, double step, double reach = -1.0);
void label(Surface& s, double px, double py, std::string_view t, int justify);

// A temporary colour, line type and width (and the fill pattern kept) for one piece of drawing.
class Pen {
public:
    Pen(Surface& s, std::uint32_t colour, int line_type, double width);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

private:
    Surface& s_;
    std::uint32_t colour_;
    int type_, fill_;
    double width_;
};

}  // namespace gui::pg

namespace gui {
// Fills the bands of a grid at the levels, mapping grid coordinates to pixels.
void fill_bands(Surface& s, std::span<const float> z, int nx, int ny, std::span<const float> levels,
                const std::function<void(double, double, double&, double&)>& map);
}  // namespace gui
