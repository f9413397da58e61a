/*
 * Stores a Density_Map_Record on a stream channel and takes it back block by block in the same
 * order. The stream has no markers between blocks, so the reading steps depend on the channel
 * standing where the step before left it. The header step comes first because it fills Grid and
 * Number_Of_Peaks, which tell the values step how much to read and the peaks step whether a second
 * list follows. A step answers Map_Block::None to let the next one run, or else names the block
 * where reading stopped.
 */
#include "densmap/map_file/density_map_file.h"

#include <algorithm>
#include <cstddef>

#include "atoms/atom_listing.h"
#include "runtime/channels.h"
#include "runtime/unformatted.h"
#include "spacegroups/spacegroup_listing.h"

namespace densmap {

namespace {

// Four names, nine columns, the list option and three distances: 600 + 36 + 4 + 12 = 652 bytes. A
// field added to the writer must be added to the matching size here, or the blocks after it are
// read shifted.
constexpr std::size_t Files_Block = 4 * 150 + 9 * 4 + 4 + 3 * 4;
constexpr std::size_t Variables_Block = 7 * 4;
// Grid, density minimum and maximum, limits, steps: 12 + 8 + 24 + 12 = 56 bytes.
constexpr std::size_t Grid_Block = 3 * 4 + 2 * 4 + 6 * 4 + 3 * 4;
constexpr std::size_t Statistics_Block = 2 * 4;

void put_block(int unit, const rt::RecordWriter& w) { rt::write_stream(unit, w.bytes.data(), w.bytes.size()); }

// One block of fixed size read whole; false when the file ends inside it.
bool get_block(int unit, std::size_t size, rt::RecordReader& r) {
    // One reader serves several blocks, so its position and overrun flag go back to the start;
    // otherwise the next get would continue from the end of the previous block.
    r.bytes.assign(size, 0);
    r.pos = 0;
    r.overrun = false;
    return rt::read_stream(unit, r.bytes.data(), size).ok();
}

}  // namespace

// Statistics gives the same empty text as None, so success must be judged by the block and not by
// an empty message.
std::string Map_Block_Message(Map_Block block) {
    switch (block) {
        case Map_Block::None: return "";
        case Map_Block::Open: return "Error opening the binary file";
        case Map_Block::Title: return "Error reading the binary file...(Title)";
        case Map_Block::Version: return "Version of densmap-gdensmap NOT FOUND in the binary file";
        case Map_Block::Cell: return "Error reading the binary file...(Cell...)";
        case Map_Block::Symmetry: return "Error reading the binary file...(Symmetry...)";
        case Map_Block::Atoms: return "Error reading the binary file...(Number of Atoms ...)";
        case Map_Block::Files: return "Error reading the binary file...(Files...)";
        case Map_Block::Variables: return "Error reading the binary file...(Variables...)";
        case Map_Block::Grid: return "Error reading the binary file...(Grid size of FFT...)";
        case Map_Block::Statistics: return "";
        case Map_Block::Density_Map: return "Error reading the binary file...(Density Map...)";
        case Map_Block::Peaks: return "Error reading the binary file...( Peaks data...)";
    }
    return "";
}

void Write_Density_Map_Blocks(const Density_Map_Record& m, int unit) {
    {
        // The cell, group and atom writers put their bytes on the channel themselves, so the title
        // and version must be flushed before them.
        rt::RecordWriter w;
        w.put_text(m.Title, 80);
        w.put_text(m.Version_Tag, 5);
        put_block(unit, w);
    }
    odx::Write_Cell_Binary(m.Cell, unit);
    odx::Write_SpaceGroup_Binary(m.SpaceGroup, unit);
    odx::Atom_List_Type atoms;
    // The count written is held between zero and the entries present, so count and list agree in
    // the file: N_Atoms 5 with 3 entries writes 3, and -1 writes none.
    atoms.N_Atoms = std::max(0, m.Atoms.N_Atoms);
    atoms.Atoms.assign(m.Atoms.Atoms.begin(),
                       m.Atoms.Atoms.begin() + std::min<std::ptrdiff_t>(atoms.N_Atoms, std::ssize(m.Atoms.Atoms)));
    atoms.N_Atoms = static_cast<int>(atoms.Atoms.size());
    odx::Write_Atom_List_Binary(atoms, unit);

    // One buffer carries 652 + 28 + 56 + 8 = 744 bytes, which the reader takes apart as four
    // blocks. The order of the puts is the file layout.
    rt::RecordWriter w;
    for (const std::string* name : {&m.Input_File, &m.Binary_File, &m.Reflections_File, &m.Atoms_File}) {
        w.put_text(*name, 150);
    }
    w.put(m.Columns);
    w.put(m.List_Option);
    w.put(m.D_Min);
    w.put(m.D_Max);
    w.put(m.D_Max_Angles);
    w.put(m.F000);
    w.put(m.Scale);
    w.put(m.Fourier_Type);
    w.put(m.S_Min);
    w.put(m.S_Max);
    w.put(m.Sigma_Cut);
    w.put(m.Number_Of_Peaks);
    w.put(m.Grid);
    w.put(m.Rho_Min);
    w.put(m.Rho_Max);
    w.put(m.Map_Limits);
    w.put(m.Map_Steps);
    w.put(m.Rho_Mean);
    w.put(m.Rho_Sigma);
    put_block(unit, w);
    // The length comes from Rho itself while the reader derives it from Grid, so the caller must
    // keep Rho.size() equal to the product of the extents.
    rt::write_stream(unit, m.Rho.data(), m.Rho.size() * sizeof(float));

    if (m.Number_Of_Peaks >= 1) odx::Write_Atom_List_Binary(m.Peaks, unit);
}

// A failure leaves the fields of the blocks already read filled in and those of the later blocks
// untouched.
Map_Block Read_Density_Map_Header(int unit, Density_Map_Record& m) {
    rt::RecordReader r;
    if (!get_block(unit, 80, r)) return Map_Block::Title;
    r.get_text(m.Title, 80);
    if (!get_block(unit, 5, r)) return Map_Block::Version;
    r.get_text(m.Version_Tag, 5);
    bool ok = false;
    odx::Read_Cell_Binary(m.Cell, unit, ok);
    if (!ok) return Map_Block::Cell;
    odx::Read_SpaceGroup_Binary(unit, m.SpaceGroup, ok);
    if (!ok) return Map_Block::Symmetry;
    odx::Read_Atom_List_Binary(m.Atoms, unit, ok);
    if (!ok) return Map_Block::Atoms;

    // The whole block is fetched before a field is taken from it, so a file ending inside it
    // changes none of its fields.
    if (!get_block(unit, Files_Block, r)) return Map_Block::Files;
    for (std::string* name : {&m.Input_File, &m.Binary_File, &m.Reflections_File, &m.Atoms_File}) {
        r.get_text(*name, 150);
    }
    r.get(m.Columns);
    r.get(m.List_Option);
    r.get(m.D_Min);
    r.get(m.D_Max);
    r.get(m.D_Max_Angles);
    if (!get_block(unit, Variables_Block, r)) return Map_Block::Variables;
    r.get(m.F000);
    r.get(m.Scale);
    r.get(m.Fourier_Type);
    r.get(m.S_Min);
    r.get(m.S_Max);
    r.get(m.Sigma_Cut);
    r.get(m.Number_Of_Peaks);
    if (!get_block(unit, Grid_Block, r)) return Map_Block::Grid;
    r.get(m.Grid);
    r.get(m.Rho_Min);
    r.get(m.Rho_Max);
    r.get(m.Map_Limits);
    r.get(m.Map_Steps);
    if (!get_block(unit, Statistics_Block, r)) return Map_Block::Statistics;
    r.get(m.Rho_Mean);
    r.get(m.Rho_Sigma);
    return Map_Block::None;
}

Map_Block Read_Density_Map_Values(int unit, Density_Map_Record& m) {
    std::size_t n = 1;
    // A negative extent counts as 0 and makes the product 0; the loop is then skipped and the map
    // is empty without being an error.
    for (int e : m.Grid) n *= static_cast<std::size_t>(std::max(e, 0));
    // Read in pieces, so that a damaged grid claims no more memory than the file holds.
    constexpr std::size_t Piece = std::size_t{1} << 20;
    m.Rho.clear();
    while (m.Rho.size() < n) {
        const std::size_t at = m.Rho.size();
        // The last piece is the remainder: 128 x 128 x 100 = 1638400 points are read as 1048576
        // and then 589824.
        const std::size_t take = std::min(Piece, n - at);
        m.Rho.resize(at + take);
        if (!rt::read_stream(unit, m.Rho.data() + at, take * sizeof(float)).ok()) {
            m.Rho.clear();
            return Map_Block::Density_Map;
        }
    }
    return Map_Block::None;
}

Map_Block Read_Density_Map_Peaks(int unit, Density_Map_Record& m) {
    // This test must mirror the writer's condition, since nothing else in the file marks a peak
    // list. Without peaks the channel is not read and m.Peaks stays as the caller passed it.
    if (m.Number_Of_Peaks <= 0) return Map_Block::None;
    bool ok = false;
    odx::Read_Atom_List_Binary(m.Peaks, unit, ok);
    return ok ? Map_Block::None : Map_Block::Peaks;
}

Map_Block Read_Density_Map_File(const std::string& path, Density_Map_Record& m, int unit) {
    if (rt::is_open(unit)) rt::close(unit);
    if (!rt::open_unformatted_read(unit, path, rt::Access::stream).ok()) return Map_Block::Open;
    // Once the file is open, success and failure alike reach the close below, so the channel is
    // free again on return.
    Map_Block b = Read_Density_Map_Header(unit, m);
    if (b == Map_Block::None) b = Read_Density_Map_Values(unit, m);
    if (b == Map_Block::None) b = Read_Density_Map_Peaks(unit, m);
    rt::close(unit);
    return b;
}

bool Write_Density_Map_File(const std::string& path, const Density_Map_Record& m, int unit) {
    if (rt::is_open(unit)) rt::close(unit);
    if (!rt::open_unformatted_write(unit, path, rt::Access::stream).ok()) return false;
    Write_Density_Map_Blocks(m, unit);
    rt::close(unit);
    return true;
}

}  // namespace densmap
