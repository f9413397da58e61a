/*
 * Writes a density grid as a VTK structured-grid file: an XML heading followed by raw binary
 * blocks for point positions and densities. The whole file is assembled in memory and then written
 * to a stream unit in one go. The heading states byte offsets before the data exist, so the sizes
 * given there and the bytes put later must agree.
 */
#include "geometry/vtk_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unformatted.h"
#include "text/findfmt.h"

namespace odx {

namespace {

void put_line(rt::RecordWriter& w, const std::string& s) {
    for (char ch : s) w.put(ch);
    w.put('\n');
}

std::string decimal(long long n) { return rt::format("(I0)", n); }

}  // namespace

void Write_Density_Map_VTS(const Grid3_View<float>& grid, const Cell_Type& cell, float x1, float x2, float y1,
                           float y2, float z1, float z2, std::string_view file_code) {
    const std::string file_name = detail::trim_file_code(file_code) + ".vts";
    const int unit = Find_Free_Unit();
    // The unit number is tested first, so no open is tried without a free unit. Either failure is
    // reported through the same export error.
    if (unit <= 0 || !rt::open_unformatted_write(unit, file_name, rt::Access::stream, rt::Replace::at_close).ok()) {
        detail::set_export_open_error(file_name);
        return;
    }

    // Negative dimensions count as zero, so the loops do not run and n cannot turn negative
    // through them.
    const int na = std::max(grid.na, 0), nb = std::max(grid.nb, 0), nc = std::max(grid.nc, 0);
    const std::int32_t n = na * nb * nc;
    // Extents are inclusive index ranges: 10 points along an axis are written as "0 9".
    const std::string extent = "0 " + decimal(na - 1) + " 0 " + decimal(nb - 1) + " 0 " + decimal(nc - 1);
    const std::string q = "\"";

    rt::RecordWriter w;
    put_line(w, "<?xml version=\"1.0\"?>");
    put_line(w, "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">");
    put_line(w, "<StructuredGrid WholeExtent=" + q + extent + q + ">");
    put_line(w, "<Piece Extent=" + q + extent + q + ">");
    put_line(w, "<Points>");
    put_line(w, "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" format=\"appended\"/>");
    put_line(w, "</Points>");
    put_line(w, "<PointData scalars=\"density\">");
    // Offsets count from the byte after the underscore. The point block is a 4-byte length plus 12
    // bytes per point, so 1000 points put the densities at 12004.
    put_line(w, "<DataArray NumberOfComponents=\"1\" offset=" + q + decimal(12LL * n + 4) + q +
                    " type=\"Float32\" Name=\"density\" format=\"appended\"/>");
    put_line(w, "</PointData>");
    put_line(w, "</Piece>");
    put_line(w, "</StructuredGrid>");
    put_line(w, "<AppendedData encoding=\"raw\">");

    // The underscore marks the start of the raw data, so nothing may be put between it and the
    // first length.
    w.put('_');
    w.put(static_cast<std::int32_t>(12 * n));
    // The step divides by the number of points, not by the number of intervals, so the upper limit
    // itself is left out: 4 points from 0 to 1 lie at 0, 0.25, 0.5 and 0.75.
    const float dx = na > 0 ? (x2 - x1) / static_cast<float>(na) : 0.0f;
    const float dy = nb > 0 ? (y2 - y1) / static_cast<float>(nb) : 0.0f;
    const float dz = nc > 0 ? (z2 - z1) / static_cast<float>(nc) : 0.0f;
    const Mat3& m = cell.Cr_Orth_cel;
    // The first index runs fastest, as VTK expects. The densities are copied in stored order
    // further down, so grid.values has to follow the same sequence to match the points.
    for (int k = 0; k < nc; ++k) {
        const float z = z1 + static_cast<float>(k) * dz;
        for (int j = 0; j < nb; ++j) {
            const float y = y1 + static_cast<float>(j) * dy;
            for (int i = 0; i < na; ++i) {
                const float x = x1 + static_cast<float>(i) * dx;
                for (int r = 0; r < 3; ++r) w.put(m[r][0] * x + m[r][1] * y + m[r][2] * z);
            }
        }
    }
    w.put(static_cast<std::int32_t>(4 * n));
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), grid.values.size());
    for (std::size_t v = 0; v < count; ++v) w.put(grid.values[v]);
    w.put('\n');
    put_line(w, "</AppendedData>");
    put_line(w, "</VTKFile>");
    rt::write_stream(unit, w.bytes.data(), w.bytes.size());
    rt::close(unit);
}

}  // namespace odx
