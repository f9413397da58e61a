/*
 * Loads a density map from a text file into Run.Rho in place of a Fourier synthesis. The header
 * gives the point counts, limits and directions of three file axes, from which the code finds the
 * matching cell axes and the size of the full grid. The values are then read in file order, copied
 * to cell order and, if the file covers part of the cell, spread over the rest by the space group.
 * Run.Space_Group must be set beforehand. Grid, limits, steps and statistics are left in Run for
 * the listing, and an error ends the import with Run_Failed set.
 */
#include "densmap/densmap_mem.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "densmap/synthesis_run.h"
#include "maps/density_grid.h"
#include "math/vector_utilities.h"
#include "messages/messages.h"
#include "patterns/pattern_data_checks.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/orbits.h"

namespace densmap {

namespace {

// Told in the listing, as every error of the run.
void fail(std::string_view message) {
    odx::Show_Error(message, Listing_Unit);
    Run.Run_Failed = true;
    rt::close(MEM_Unit);
}

// A value of the file that is not a number, infinite or beyond any density: the file and its line.
void fail_value(int line) {
    fail(odx::Pattern_Fault_Message(Run.MEM_Density_File, line, odx::Pattern_Data_Fault::value));
}

}  // namespace

// The header checks come before the first change to the map fields of Run, so a bad header leaves
// the earlier map, limits and steps as they were.
void Import_MEM_Density() {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    if (!rt::open_read(MEM_Unit, r.MEM_Density_File).ok()) {
        return fail("File with Maximum Entropy Density doesn't exist!");
    }
    std::string title;
    std::array<int, 3> counts{};
    std::array<std::array<float, 2>, 3> range{};  // start and end of each file axis
    std::array<std::array<float, 3>, 3> dir{};    // direction of each file axis along a, b, c
    // The first failed read makes ok false and stops the reads after it.
    bool ok = rt::read_record(MEM_Unit, title).ok() && rt::read(MEM_Unit, "(3I4)", counts).ok();
    for (std::size_t a = 0; ok && a < 3; ++a) {
        ok = rt::read(MEM_Unit, "(2F6.3,2X,3F6.3)", range[a][0], range[a][1], dir[a]).ok();
    }
    if (!ok) return fail("Reading the header of the Maximum Entropy Density file");
    // Checked before use, because a NaN compares false with everything and would slip through the
    // limit tests below.
    for (std::size_t a = 0; a < 3; ++a) {
        // The title, the counts, then one line per axis.
        if (odx::Check_Pattern_Values(range[a]) != odx::Pattern_Data_Fault::none ||
            odx::Check_Pattern_Values(dir[a]) != odx::Pattern_Data_Fault::none)
            return fail_value(static_cast<int>(a) + 3);
    }
    for (int n : counts) {
        if (n <= 0) return fail("Wrong number of points in the Maximum Entropy Density file");
    }

    // Selector K: the cell axis of each file axis.
    std::array<std::array<int, 3>, 3> sel{};
    float total = 0.0f;
    for (const auto& d : dir)
        for (float v : d) total += std::fabs(v);
    std::array<int, 3> cell_axis{0, 1, 2};  // cell axis of file axis r
    // Three unit directions add up to 3. A header without directions adds up to 0, and the file
    // axes then keep the order a, b, c.
    if (total > 1.5f) {
        for (std::size_t a = 0; a < 3; ++a) {
            int nonzero = 0;
            for (std::size_t c = 0; c < 3; ++c) nonzero += dir[a][c] != 0.0f;
            cell_axis[a] = odx::Index_Of_Max(std::span<const float>(dir[a]));  // from 0
            // A direction such as (1,1,0) has two non-zero components and lies along no cell axis,
            // so it is refused.
            if (nonzero != 1 || cell_axis[a] < 0) return fail("The axes of the Maximum Entropy Density file are not the cell axes");
        }
        // Two file axes on one cell axis would leave another cell axis without points or limits.
        if (cell_axis[0] == cell_axis[1] || cell_axis[0] == cell_axis[2] || cell_axis[1] == cell_axis[2]) {
            return fail("The axes of the Maximum Entropy Density file are not the cell axes");
        }
    }
    for (std::size_t a = 0; a < 3; ++a) sel[a][static_cast<std::size_t>(cell_axis[a])] = 1;

    std::array<int, 3> ncell{};  // points along the cell axes as the file gives them
    std::array<float, 2> lim[3];
    // Reorders counts and limits from file axes to cell axes. With cell_axis {2,0,1}, counts
    // {32,64,16} become ncell {64,16,32}.
    for (std::size_t a = 0; a < 3; ++a) {
        const std::size_t c = static_cast<std::size_t>(cell_axis[a]);
        lim[c] = range[a];
        ncell[c] = counts[a];
    }
    std::array<int, 3> factor{1, 1, 1};
    if (lim[0][1] < 1.0f || lim[1][1] < 1.0f || lim[2][1] < 1.0f) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (lim[c][1] <= 0.0f) return fail("Wrong axis limits in the Maximum Entropy Density file");
            // The number of times the file's range fits in the cell: an end at 0.5 gives 2.
            // Rounding is needed because limits are written with few decimals: 0.333 gives 3.003,
            // hence 3. An end well above 1 rounds to 0 and is raised to 1.
            factor[c] = static_cast<int>(std::lround(1.0f / lim[c][1]));
            if (factor[c] < 1) factor[c] = 1;
            lim[c][1] = 1.0f;
        }
    }
    for (std::size_t c = 0; c < 3; ++c) {
        r.Map_Limits[2 * c] = lim[c][0];
        r.Map_Limits[2 * c + 1] = lim[c][1];
    }
    // With 32 points up to 0.5 the full axis has 64 points and a step of 1/64. Point i lies at
    // (i-1)/64, so the point at 1, which repeats the one at 0, is not stored.
    const std::array<int, 3> grid{factor[0] * ncell[0], factor[1] * ncell[1], factor[2] * ncell[2]};
    for (std::size_t c = 0; c < 3; ++c) r.Map_Steps[c] = 1.0f / static_cast<float>(grid[c]);

    // The old map is dropped first, so that it does not take up memory beside the new one.
    r.Rho = odx::Density_Grid{};
    r.Rho_Allocated = false;
    std::vector<float> file_grid;
    std::vector<std::uint8_t> filled;
    try {
        // The factors are widened before they are multiplied: 1300 points along three axes already
        // exceed a 32-bit int.
        file_grid.assign(static_cast<std::size_t>(counts[0]) * static_cast<std::size_t>(counts[1]) *
                             static_cast<std::size_t>(counts[2]),
                         0.0f);
    } catch (const std::bad_alloc&) {
        return fail("Allocating memory for RHOr array");
    }
    try {
        r.Rho = odx::Density_Grid(grid[0], grid[1], grid[2], 0.0f);
        r.Rho_Allocated = true;
        filled.assign(r.Rho.Rho.size(), 0);
    } catch (const std::bad_alloc&) {
        return fail("Allocating memory for RHO array");
    }

    std::string comment;
    // One text line stands between the axis lines and the values; it is read to step over it.
    if (!rt::read_record(MEM_Unit, comment).ok() || !rt::read(MEM_Unit, "(8F10.3)", file_grid).ok()) {
        return fail("Reading the density values of the Maximum Entropy Density file");
    }
    for (std::size_t n = 0; n < file_grid.size(); ++n) {
        // Eight values a line after the six lines of the header.
        if (odx::Check_Pattern_Value(file_grid[n]) != odx::Pattern_Data_Fault::none)
            return fail_value(static_cast<int>(7 + n / 8));
    }

    // Copy: file index along file axis a is the index along its cell axis.
    const auto file_at = [&](const std::array<int, 3>& idx) {
        // Gives f[a] = idx[cell_axis[a]]: with cell_axis {2,0,1}, cell point (5,6,7) is file point
        // (7,5,6).
        std::array<int, 3> f{};
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t c = 0; c < 3; ++c) f[a] += sel[a][c] * idx[c];
        // Indices count from 1 and the first file axis runs fastest. With counts {32,64,16}, point
        // (7,5,6) is at 6 + 32 * (4 + 64 * 5) = 10374.
        return file_grid[static_cast<std::size_t>(f[0] - 1) +
                         static_cast<std::size_t>(counts[0]) *
                             (static_cast<std::size_t>(f[1] - 1) +
                              static_cast<std::size_t>(counts[1]) * static_cast<std::size_t>(f[2] - 1))];
    };
    const auto flat = [&](int i, int j, int k) {
        // The offset serves both filled and Rho.Rho, so it must follow the storage order of Rho(i,
        // j, k), first index fastest.
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(grid[0]) *
                   (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(grid[1]) * static_cast<std::size_t>(k - 1));
    };
    // Fills the block from the origin up to ncell; in a partial cell the other points are still 0
    // and not marked.
    for (int k = 1; k <= ncell[2]; ++k)
        for (int j = 1; j <= ncell[1]; ++j)
            for (int i = 1; i <= ncell[0]; ++i) {
                r.Rho(i, j, k) = file_at({i, j, k});
                filled[flat(i, j, k)] = 1;
            }

    // A partial cell is completed from the orbit images of the copied points; the
    // first value written to a point stays.
    if (factor[0] * factor[1] * factor[2] > 1) {
        std::vector<odx::Vec3> orbit;
        int mult = 0;
        const auto& d = r.Map_Steps;
        for (int i = 1; i <= ncell[0]; ++i)
            for (int j = 1; j <= ncell[1]; ++j)
                for (int k = 1; k <= ncell[2]; ++k) {
                    const odx::Vec3 x{static_cast<float>(i - 1) * d[0], static_cast<float>(j - 1) * d[1],
                                      static_cast<float>(k - 1) * d[2]};
                    odx::Orbit_Of_Point(x, r.Space_Group, mult, orbit);
                    const float value = r.Rho(i, j, k);
                    for (int m = 1; m < mult; ++m) {
                        std::array<int, 3> g{};
                        for (std::size_t c = 0; c < 3; ++c) {
                            // Rounds to the nearest grid point, which absorbs the rounding error
                            // of the coordinates.
                            const int n = static_cast<int>(std::lround(orbit[static_cast<std::size_t>(m)][c] / d[c]));
                            // Brings the index into 1 to grid[c], also for negative coordinates:
                            // -0.25 on 64 points gives -16, then 48, then 49. A coordinate of 1
                            // gives 64 and wraps to 1.
                            g[c] = ((n % grid[c]) + grid[c]) % grid[c] + 1;
                        }
                        const std::size_t p = flat(g[0], g[1], g[2]);
                        // Copied points are marked already, so an image cannot overwrite a value
                        // from the file. A point that no image reaches keeps its 0.
                        if (filled[p]) continue;
                        filled[p] = 1;
                        r.Rho.Rho[p] = value;
                    }
                }
    }

    // Set after the map is complete, so a failed import leaves the earlier grid sizes.
    r.Grid = grid;
    auto& st = r.Map_Statistics;
    odx::Density_Map_Statistics(r.Rho, st[0], st[1], st[2], st[3]);
    rt::close(MEM_Unit);
}

}  // namespace densmap
