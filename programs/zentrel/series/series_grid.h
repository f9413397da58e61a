#pragma once
// The regular grid of a pattern series (one common x axis, one row per pattern) that the
// contour map and the 3-D views draw, and the overall x range of the loaded patterns.
#include <string>
#include <vector>

namespace zentrel {

struct Series_Grid_Type {
    std::vector<float> x;  // nx common x values, in the plot's x-space
    std::vector<float> y;  // ny: the pattern numbers or their temperatures
    std::vector<float> z;  // nx by ny, z[i + nx * j]: pattern j at grid point i
    std::string y_title;   // "Pattern" or "Temperature", 30 characters blank-padded
    int nx() const { return static_cast<int>(x.size()); }
    int ny() const { return static_cast<int>(y.size()); }
    float at(int i, int j) const { return z[static_cast<std::size_t>(i) + x.size() * static_cast<std::size_t>(j)]; }
};
inline Series_Grid_Type Series_Grid;

// Builds Series_Grid from the store patterns first..last between the strict limits xmin
// and xmax. ierr 0 on success; -1 with the reason in message (500 characters, blank-padded),
// the previous grid left whole. With log, intensities below 1 are taken as 1 and the grid
// holds their natural logarithm.
void Build_Pattern_Grid(float xmin, float xmax, int first, int last, int& ierr, std::string& message,
                        bool log = false);

// The x parts of DataRange and ViewLimits: the range of all loaded patterns, without the
// excluded regions at their ends when the preference says so.
void Contour_Data_Range();

// The range of all loaded patterns from their recorded limits, with the excluded regions
// that touch either end taken off; ierr 0 when xmin < xmax, else -1.
void Trimmed_Data_Range(float& xmin, float& xmax, int& ierr);

}  // namespace zentrel
