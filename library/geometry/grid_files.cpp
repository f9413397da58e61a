/*
 * Writes a three-dimensional grid and its cell to an unformatted stream file for a viewer. Both
 * public overloads go to one template, so the header is the same and only the width of the grid
 * values differs. The template chooses the file name from the grid code, opens the file, collects
 * header and values in a record writer, and sends the bytes out in one call. A failed open is
 * reported through the shared export error state, since the functions return nothing.
 */
#include "geometry/grid_files.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/channels.h"
#include "runtime/unformatted.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace odx {

namespace detail {

void set_export_open_error(std::string_view file_name) {
    std::string msg = "Error opening the file: ";
    msg.append(file_name);
    if (msg.size() > Export_Message_Length) msg.resize(Export_Message_Length);
    while (!msg.empty() && msg.back() == ' ') msg.pop_back();  // back() of an empty text would read before it
    Export_Error_Flag = true;
    Export_Error_Message = msg;
}

std::string trim_file_code(std::string_view file_code) {
    return ftext::trimmed(file_code);
}

}  // namespace detail

namespace {

// With a negative extent taken as 0 the point count is 0 too, and the file holds the header alone.
int clamp_extent(int n) { return n > 0 ? n : 0; }

template <class T>
void write_binary_grid(const Grid3_View<T>& grid, const Cell_Type& cell, std::string_view title,
                       std::string_view file_code, std::string_view grid_code) {
    std::string code(grid_code);
    // back() of an empty code would read before it
    while (!code.empty() && code.back() == ' ') code.pop_back();
    // The code picks both the extension and the flag word in the header, so the two agree. "P "
    // loses its blank and gives ".pgrid"; an empty code gives ".ggrid".
    const bool pgrid = code == "P" || code == "p";
    const std::string file_name = detail::trim_file_code(file_code) + (pgrid ? ".pgrid" : ".ggrid");

    const int unit = Find_Free_Unit();
    // The open comes before any bytes are gathered, so a failure leaves only the error state
    // changed.
    if (unit <= 0 || !rt::open_unformatted_write(unit, file_name, rt::Access::stream, rt::Replace::at_close).ok()) {
        detail::set_export_open_error(file_name);
        return;
    }

    const int na = clamp_extent(grid.na), nb = clamp_extent(grid.nb), nc = clamp_extent(grid.nc);
    // The count is stored in the header after the extents: 2, 3 and 4 give 24.
    const std::int32_t n = na * nb * nc;

    rt::RecordWriter w;
    for (std::int32_t word : {3, 0, 0, 0}) w.put(word);
    // The 79 title characters and the newline byte after them make an 80-byte field, which keeps
    // the following 32-bit words at a multiple of four bytes.
    std::string t(title.substr(0, 79));
    w.put_text(t, 79);
    w.put(static_cast<unsigned char>(0x0A));
    w.put(static_cast<std::int32_t>(pgrid ? 1 : 0));
    for (std::int32_t word : {0, 1, 3}) w.put(word);
    w.put(static_cast<std::int32_t>(na));
    w.put(static_cast<std::int32_t>(nb));
    w.put(static_cast<std::int32_t>(nc));
    w.put(n);
    // The cell is narrowed to float for both overloads; only the values below follow T.
    for (int i = 0; i < 3; ++i) w.put(static_cast<float>(cell.lengths[i]));
    for (int i = 0; i < 3; ++i) w.put(static_cast<float>(cell.angles[i]));
    // The view's layout is already first index fastest; a short buffer writes what it has.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), grid.values.size());
    for (std::size_t m = 0; m < count; ++m) w.put(static_cast<T>(grid.values[m]));
    rt::write_stream(unit, w.bytes.data(), w.bytes.size());
    rt::close(unit);
}

}  // namespace

void Write_Binary_Grid(const Grid3_View<float>& grid, const Cell_Type& cell, std::string_view title,
                       std::string_view file_code, std::string_view grid_code) {
    write_binary_grid(grid, cell, title, file_code, grid_code);
}

void Write_Binary_Grid(const Grid3_View<double>& grid, const Cell_Type& cell, std::string_view title,
                       std::string_view file_code, std::string_view grid_code) {
    write_binary_grid(grid, cell, title, file_code, grid_code);
}

}  // namespace odx
