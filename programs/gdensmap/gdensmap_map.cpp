/*
 * Fills the shared Density_Map record from a binary map or from an ASCII one and carries its
 * parameters over into Input_Data. A binary read takes header, values and peaks in that order from
 * one open channel, and a raised Error_Flag stops the steps that follow. Once the values are in,
 * Build_Extended_Map derives Rho_Ext, a copy with one more node along each axis. The ASCII route
 * fills the same record from text and finishes by writing a binary file; it does not build
 * Rho_Ext.
 */
#include "gdensmap/gdensmap_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <system_error>
#include <utility>

#include "gdensmap/gdensmap_input.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "maps/density_grid.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace gdensmap {

namespace {

// Absolute tolerance, used alike for fractional coordinates, interpolation weights and cell angles
// in degrees.
constexpr float Tol = 1.0e-4f;

bool near(float a, float b) { return std::fabs(a - b) < Tol; }

// Shows the block's message (none for the silent blocks) and sets the flag.
void failed(densmap::Map_Block block) {
    Report_Error(densmap::Map_Block_Message(block));
}

// The run parameters that the map carries overwrite the job's, block by block: a header
// cut short (failed at block `stop`) leaves the job's values of the blocks not read, so
// that a damaged map does not wipe the reflection file, columns or atoms of the job.
void copy_to_input(densmap::Map_Block stop) {
    using densmap::Map_Block;
    // Relies on the enumerators of Map_Block standing in the order of the blocks in the file; None
    // means that the whole header was read.
    auto read = [stop](Map_Block b) { return stop == Map_Block::None || b < stop; };
    const densmap::Density_Map_Record& m = Density_Map;
    Input_Data_Type& d = Input_Data;
    if (read(Map_Block::Title)) d.Title = m.Title;
    if (read(Map_Block::Cell)) d.Cell = m.Cell;
    if (read(Map_Block::Atoms)) d.Atoms = m.Atoms;
    if (read(Map_Block::Files)) {
        d.Input_File = m.Input_File;
        d.Binary_File = m.Binary_File;
        d.Reflections_File = m.Reflections_File;
        d.Atoms_File = m.Atoms_File;
        d.Columns = m.Columns;
        d.List_Option = m.List_Option;
        d.D_Min = m.D_Min;
        d.D_Max = m.D_Max;
        d.D_Max_Angles = m.D_Max_Angles;
    }
    if (read(Map_Block::Variables)) {
        d.F000 = m.F000;
        d.Scale = m.Scale;
        d.Fourier_Type = m.Fourier_Type;
        d.S_Min = m.S_Min;
        d.S_Max = m.S_Max;
        d.Sigma_Cut = m.Sigma_Cut;
        d.Number_Of_Peaks = m.Number_Of_Peaks;
    }
    if (read(Map_Block::Grid)) d.Grid = m.Grid;
}

// The lower node (from 1) of the cell of the grid of n points that holds x in [0, 1].
int lower_node(float x, int n) {
    if (near(x, 0.0f)) return 1;
    const float h = 1.0f / static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
        // Tested before the interval, so that a point on a node, give or take rounding, starts the
        // next cell. For n = 4, x = 0.5 gives node 3, and x = 0.6 also gives 3, since it lies
        // between 0.5 and 0.75.
        if (near(static_cast<float>(i) * h, x)) return i + 1;
        if (static_cast<float>(i - 1) * h < x && x <= static_cast<float>(i) * h) return i;
    }
    return n + 1;
}

// A node index from 1, taken periodically: n+1 is node 1, n+2 node 2.
std::size_t wrap(int i, int n) { return static_cast<std::size_t>(((i - 1) % n + n) % n); }

float into_cell(float x) {
    if (near(x, 0.0f)) return 0.0f;
    if (near(x, 1.0f)) return 1.0f;
    if (x < 0.0f) return x + 1.0f;
    if (x > 1.0f) return x - 1.0f;
    return x;
}

float weight(float w) { return near(w, 0.0f) ? 0.0f : w; }

}  // namespace

// Starts a new error state, which the two later steps do not reset. The blocks that were read are
// copied to the job even when the header fails further on.
void Read_Map_Header() {
    Error_Flag = false;
    Error_Message.clear();
    const densmap::Map_Block b = densmap::Read_Density_Map_Header(Map_Unit, Density_Map);
    copy_to_input(b);
    if (b != densmap::Map_Block::None) failed(b);
}

// Needs the header first, because the extended map is built from its grid, limits and steps. On
// failure Rho_Ext is not rebuilt.
void Read_Map_Values() {
    const densmap::Map_Block b = densmap::Read_Density_Map_Values(Map_Unit, Density_Map);
    if (b != densmap::Map_Block::None) return failed(b);
    Build_Extended_Map();
}

void Read_Map_Peaks() {
    const densmap::Map_Block b = densmap::Read_Density_Map_Peaks(Map_Unit, Density_Map);
    if (b != densmap::Map_Block::None) return failed(b);
    // One atom list: after a file with peaks it holds the peaks, the atoms of the file's
    // fifth block gone.
    if (Density_Map.Number_Of_Peaks > 0) {
        Density_Map.Atoms = Density_Map.Peaks;
        // The job gets the same list, so Write_Input_Lines would write the peaks as its atom lines
        // when no atoms file is named.
        Input_Data.Atoms = Density_Map.Peaks;
    }
}

void Read_Map_File(const std::string& path) {
    Error_Flag = false;
    Error_Message.clear();
    if (rt::is_open(Map_Unit)) rt::close(Map_Unit);
    if (!rt::open_unformatted_read(Map_Unit, path, rt::Access::stream).ok()) return failed(densmap::Map_Block::Open);
    Read_Map_Header();
    // Silent failures stop the sequence as well, since they raise the flag without a message. The
    // close below is reached in either case.
    if (!Error_Flag) Read_Map_Values();
    if (!Error_Flag) Read_Map_Peaks();
    rt::close(Map_Unit);
}

void Build_Extended_Map() {
    densmap::Density_Map_Record& m = Density_Map;
    // Negative sizes are raised to 0 before the casts, where they would turn into huge unsigned
    // values.
    const int nx = std::max(m.Grid[0], 0), ny = std::max(m.Grid[1], 0), nz = std::max(m.Grid[2], 0);
    const std::size_t ex = static_cast<std::size_t>(nx) + 1, ey = static_cast<std::size_t>(ny) + 1,
                      ez = static_cast<std::size_t>(nz) + 1;
    // Rho must hold exactly nx * ny * nz values, otherwise the indexing below could leave the
    // vector.
    const bool usable = nx > 0 && ny > 0 && nz > 0 &&
                        m.Rho.size() == static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    if (Rho_Ext.size() != ex * ey * ez) Rho_Ext.assign(usable ? ex * ey * ez : 0, 0.0f);
    // An unusable map leaves Rho_Ext empty, so the values of an earlier map do not remain.
    if (!usable) Rho_Ext.clear();
    // x runs fastest: with nx = 4 and ny = 5, node (1, 2, 3) is at 1 + 4 * (2 + 5 * 3) = 69.
    auto rho = [&](std::size_t i, std::size_t j, std::size_t k) {  // from 0
        return m.Rho[i + static_cast<std::size_t>(nx) * (j + static_cast<std::size_t>(ny) * k)];
    };
    const auto& lim = m.Map_Limits;
    // For limits of exactly one cell the nodes coincide with those of Rho, so they are copied, and
    // the modulo makes the extra last node repeat the first.
    const bool whole = near(lim[0], 0.0f) && near(lim[2], 0.0f) && near(lim[4], 0.0f) && near(lim[1], 1.0f) &&
                       near(lim[3], 1.0f) && near(lim[5], 1.0f);
    if (usable) {
        for (std::size_t k = 0; k < ez; ++k) {
            for (std::size_t j = 0; j < ey; ++j) {
                for (std::size_t i = 0; i < ex; ++i) {
                    float value = 0.0f;
                    if (whole) {
                        value = rho(i % static_cast<std::size_t>(nx), j % static_cast<std::size_t>(ny), k % static_cast<std::size_t>(nz));
                    } else {
                        // For other limits each node is placed by limit and step, folded back into
                        // the cell and interpolated. Rho is taken here as a periodic grid over the
                        // full cell, starting at 0.
                        const float x = into_cell(lim[0] + static_cast<float>(i) * m.Map_Steps[0]);
                        const float y = into_cell(lim[2] + static_cast<float>(j) * m.Map_Steps[1]);
                        const float z = into_cell(lim[4] + static_cast<float>(k) * m.Map_Steps[2]);
                        const int I = lower_node(x, nx), J = lower_node(y, ny), K = lower_node(z, nz);
                        const float h = 1.0f / static_cast<float>(nx);
                        const float L = weight((x - static_cast<float>(I - 1) * h) / h);
                        const float N = weight((y - static_cast<float>(J - 1) / static_cast<float>(ny)) * static_cast<float>(ny));
                        const float M = weight((z - static_cast<float>(K - 1) / static_cast<float>(nz)) * static_cast<float>(nz));
                        // The wrap matters at the upper edge: I = nx takes its neighbour from node
                        // 0, and x = 1 gives I = nx + 1, which is node 0 itself.
                        const std::size_t i0 = wrap(I, nx), i1 = wrap(I + 1, nx);
                        const std::size_t j0 = wrap(J, ny), j1 = wrap(J + 1, ny);
                        const std::size_t k0 = wrap(K, nz), k1 = wrap(K + 1, nz);
                        // Trilinear interpolation over the eight surrounding nodes; L, N and M are
                        // the shares of the upper node along x, y and z, and the eight weights add
                        // up to 1.
                        value = (1 - L) * ((1 - N) * ((1 - M) * rho(i0, j0, k0) + M * rho(i0, j0, k1)) +
                                           N * ((1 - M) * rho(i0, j1, k0) + M * rho(i0, j1, k1))) +
                                L * ((1 - N) * ((1 - M) * rho(i1, j0, k0) + M * rho(i1, j0, k1)) +
                                     N * ((1 - M) * rho(i1, j1, k0) + M * rho(i1, j1, k1)));
                    }
                    Rho_Ext[i + ex * (j + ey * k)] = value;
                }
            }
        }
    }
    // Starting from the opposite ends of the float range lets the first value replace both. The
    // extremes describe the extended map, and with an empty one they stay at these start values.
    m.Rho_Min = 3.4028235e38f;
    m.Rho_Max = -3.4028235e38f;
    for (float v : Rho_Ext) {
        m.Rho_Min = std::min(m.Rho_Min, v);
        m.Rho_Max = std::max(m.Rho_Max, v);
    }
    if (!near(m.Cell.angles[2], 90.0f)) Oblique_View[0] = true;
    if (!near(m.Cell.angles[0], 90.0f)) Oblique_View[1] = true;
    if (!near(m.Cell.angles[1], 90.0f)) Oblique_View[2] = true;
}

// Opens the channel for Read_Input_File. Check Error_Flag between the two calls, since the reader
// clears it on entry.
void Open_Input_Unit() {
    if (rt::is_open(Input_Unit)) rt::close(Input_Unit);
    if (!rt::open_read(Input_Unit, odx::ftext::trimmed(Input_Data.Input_File)).ok()) Report_Error("Opening the Ascii File");
}

void Convert_Ascii_Map() {
    namespace ftext = odx::ftext;
    densmap::Density_Map_Record& m = Density_Map;
    Input_Data_Type& d = Input_Data;
    // Every failing exit below goes through here, so the channel is not left open. Fields of
    // Density_Map already filled by then are not restored.
    auto fail = [](std::string_view text) {
        Report_Error(text);
        if (rt::is_open(Input_Unit)) rt::close(Input_Unit);
    };
    Error_Flag = false;
    Error_Message.clear();
    odx::Structure_From_Lines(Ascii_Map_File, m.Cell, m.SpaceGroup, m.Atoms, "CFL");
    if (odx::File_Input_Error_Flag) return fail(odx::File_Input_Error_Message);

    if (rt::is_open(Input_Unit)) rt::close(Input_Unit);
    if (!rt::open_read(Input_Unit, Ascii_Map_File).ok()) return fail("Opening the Ascii File");
    std::string text;
    // Both reads use the same string, so the second record is the one that becomes the title.
    if (!rt::read_record(Input_Unit, text).ok() || !rt::read_record(Input_Unit, text).ok())
        return fail("Opening the Ascii File in MAP format (GRID line not found)");
    m.Title = ftext::fit(text, 80);
    std::string grid;
    for (;;) {
        if (!rt::read_record(Input_Unit, text).ok()) return fail("Opening the Ascii File in MAP format (GRID line not found)");
        grid = ftext::adjustl(text);
        // Case matters: after leading blanks the line has to start with upper-case "GRID".
        if (grid.compare(0, 4, "GRID") == 0) break;
    }
    m.Fourier_Type = 1;
    m.F000 = 0.0f;
    m.Scale = 1.0f;
    std::vector<float> v;
    std::vector<int> iv;
    int count = 0;
    odx::GETNUM(grid.size() > 4 ? std::string_view(grid).substr(4, 76) : std::string_view(), v, iv, count);
    // Nine numbers are required, though only the first three, the dimensions, are used; the test
    // also guards the access to iv below.
    if (count < 9) return fail("Opening the Ascii File in MAP format (GRID line)");
    // A negative extent is refused with the zero one.
    if (iv[0] <= 0 || iv[1] <= 0 || iv[2] <= 0) return fail("Opening the Ascii File in MAP format (Grid Dimensions)");
    m.Grid = {iv[0], iv[1], iv[2]};
    // Has to be the very next record, with the keyword in its first column.
    if (!rt::read_record(Input_Unit, text).ok() || text.compare(0, 11, "DENSITY_MAP") != 0)
        return fail("Keyword DENSITY_MAP not provided!");

    // Every value takes at least one character and a separator: a grid that the file
    // cannot hold is refused before it claims memory.
    std::error_code ec;
    const auto size = std::filesystem::file_size(Ascii_Map_File, ec);
    // Multiplied as double because the int product could overflow: 2000 * 2000 * 2000 is 8e9.
    const double n = static_cast<double>(iv[0]) * iv[1] * iv[2];
    if (ec || n > static_cast<double>(size)) return fail("Error reading the Ascii File in MAP format (data)");
    // The values go into a separate grid, so a failed read leaves the previous Rho in place; it is
    // moved into the record further down.
    odx::Density_Grid work(iv[0], iv[1], iv[2], 0.0f);
    if (!rt::read_list(Input_Unit, work.Rho).ok()) return fail("Error reading the Ascii File in MAP format (data)");
    odx::Density_Map_Statistics(work, m.Rho_Max, m.Rho_Min, m.Rho_Mean, m.Rho_Sigma);
    // One full cell, which sends Build_Extended_Map through its plain copy.
    m.Map_Limits = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    m.Map_Steps = {1.0f / static_cast<float>(iv[0]), 1.0f / static_cast<float>(iv[1]), 1.0f / static_cast<float>(iv[2])};
    rt::close(Input_Unit);

    // The record takes over the job's settings before it is written, because copy_to_input puts a
    // map's parameters back into the job when that map is read.
    m.Version_Tag = Program_Version;
    m.Input_File.clear();
    m.Binary_File = d.Binary_File;
    m.Reflections_File.clear();
    m.Atoms_File = d.Atoms_File;
    m.Columns = d.Columns;
    m.List_Option = d.List_Option;
    m.D_Min = d.D_Min;
    m.D_Max = d.D_Max;
    m.D_Max_Angles = d.D_Max_Angles;
    m.S_Min = d.S_Min;
    m.S_Max = d.S_Max;
    m.Sigma_Cut = d.Sigma_Cut;
    m.Number_Of_Peaks = 0;
    m.Rho = std::move(work.Rho);
    d.Title = m.Title;
    d.Fourier_Type = m.Fourier_Type;
    d.F000 = m.F000;
    d.Scale = m.Scale;
    // Written last, when the record is complete.
    if (!densmap::Write_Density_Map_File(d.Binary_File, m, Map_Unit)) return fail("Opening the Binary File");
}

}  // namespace gdensmap
