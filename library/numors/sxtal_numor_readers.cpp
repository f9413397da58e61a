#include "numors/sxtal_numor_readers.h"

#include <map>

#include "numors/numor_blocks.h"
#include "numors/powder_numor_readers.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

using numor_detail::header_text;
using numor_detail::sub;

namespace {

constexpr float milli = 0.001f;

std::string frames_message(int frame, int numor) {
    return "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " + std::to_string(frame) +
           ", Numor:" + rt::format("(i6)", numor);
}

std::string counts_message(int frame) { return "Problem reading Counts in the Frame: " + std::to_string(frame); }

void read_block(int kind, int j, const std::vector<std::string>& lines) {
    if (kind == Block_F)
        Read_Numor_F_Block(lines, Block_First(Block_F, j), Block_Last(Block_F, j));
    else
        Read_Numor_I_Block(lines, Block_First(Block_I, j), Block_Last(Block_I, j));
}

int read_a(const std::vector<std::string>& lines, int j, std::string& t) {
    int n = 0;
    Read_Numor_A_Block(lines, Block_First(Block_A, j), Block_Last(Block_A, j), n, t, 80);
    return n;
}

// Numor, texts and header values from the R, A, I and F blocks of the header.
void decode_header(const std::vector<std::string>& lines, SXTAL_Numor_Type& r, bool blank_scan_is_q) {
    int third = 0;
    Read_Numor_R_Block(lines, Block_First(Block_R, 1), Block_Last(Block_R, 1), r.numor, third);
    std::string t;
    if (read_a(lines, 1, t) >= 1) {
        r.instrument = ftext::fit(sub(t, 1, 4), Numor_Instrument_Width);
        r.header = ftext::fit(header_text(t), Numor_Header_Width);
    }
    if (read_a(lines, 2, t) >= 1) {
        r.title = ftext::fit(sub(t, 1, 32), Numor_Title_Width);
        r.scan_type = ftext::fit(sub(t, 73, 80), Numor_Scan_Type_Width);
        // The block-file readers ask for this default; the SCD reader passes false and keeps a
        // blank scan type as it is.
        if (blank_scan_is_q && r.scan_type.empty()) r.scan_type = "q-scan";
    }
}

void header_integers(SXTAL_Numor_Type& r) {
    r.principal_angle = Block_Integer(4);
    r.nangles = Block_Integer(5);
    r.nframes = Block_Integer(7);
    r.angle_type = Block_Integer(9);
    r.npixels = Block_Integer(24);
    for (int i = 0; i < 7; ++i) {
        r.header_ints[static_cast<std::size_t>(i)] = Block_Integer(25 + i);
        r.extra_values[static_cast<std::size_t>(i)] = static_cast<float>(Block_Integer(25 + i));
    }
}

// Positions in the block count from 1, indices in the record from 0. The matrix ub takes values 9
// to 17 row by row: indices (2, 1) come from 9 + 3 * 2 + 1 = 16.
void header_reals(SXTAL_Numor_Type& r) {
    for (int i = 0; i < 3; ++i) {
        r.hmin[static_cast<std::size_t>(i)] = Block_Real(1 + i);
        r.hmax[static_cast<std::size_t>(i)] = Block_Real(22 + i);
        r.dh[static_cast<std::size_t>(i)] = Block_Real(25 + i);
        r.scan[static_cast<std::size_t>(i)] = Block_Real(36 + i);
        for (int j = 0; j < 3; ++j)
            r.ub[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = Block_Real(9 + 3 * i + j);
    }
    for (int i = 0; i < 5; ++i) r.angles[static_cast<std::size_t>(i)] = Block_Real(4 + i);
    r.wavelength = Block_Real(18);
    r.header_value_30 = Block_Real(30);
    r.preset = Block_Real(39);
    r.coupling_factor = Block_Real(43);
    for (int i = 0; i < 4; ++i) r.conditions[static_cast<std::size_t>(i)] = Block_Real(46 + i);
    r.magnetic_field = Block_Real(50);
}

// Column k (from 1) of frame_values from the frame's F block: time and angles in
// thousandths, monitor and total counts as written; rows beyond the column dropped.
void frame_column(SXTAL_Numor_Type& r, int k) {
    Matrix<float>& fv = r.frame_values;
    // A block shorter than the column leaves the remaining rows at 0. A first value of 60000 is
    // stored as 60, while a second value of 60000 stays 60000.
    for (int v = 1; v <= Block_Real_Count && v <= fv.rows(); ++v) {
        const float x = Block_Real(v);
        fv(v - 1, k - 1) = (v == 2 || v == 3) ? x : x * milli;
    }
}

void count_column(SXTAL_Numor_Type& r, int k) {
    for (int p = 1; p <= r.npixels && p <= r.counts.rows(); ++p) r.counts(p - 1, k - 1) = static_cast<float>(Block_Integer(p));
}

// What sets the block-file formats apart: point_detector_check demands a 2 as second header
// integer, and q_marking lets the frames overwrite the scan type read from the header.
struct Sxtal_Reader {
    const char* code;
    bool point_detector_check;
    bool exact_frames;  // SCA: every frame block holds nangles + 3 values
    bool q_marking;
};

void read_block_numor(const std::string& filename, SXTAL_Numor_Type& r, const Sxtal_Reader& rd) {
    const std::string code = rd.code;
    Init_SXTAL_Numor(r);
    std::vector<std::string> lines;
    if (!Open_Numor_File(filename, code, lines)) return;
    const int nl = static_cast<int>(lines.size());
    Locate_Numor_Blocks(lines, nl);
    std::string t;
    read_a(lines, 1, t);
    // The code may stand anywhere in the first four characters: for SCK, both "SCK1" and "1SCK"
    // pass.
    if (sub(t, 1, 4).find(code) == std::string::npos) {
        Set_Numor_Error("This numor does not correspond with " + code + " Format");
        return;
    }
    decode_header(lines, r, true);
    read_block(Block_I, 1, lines);
    if (Block_Integer_Count >= 1) {
        if (rd.point_detector_check && Block_Integer(2) != 2) {
            Set_Numor_Error("This numor was made using Point detector in the " + code + " Instrument");
            return;
        }
        header_integers(r);
    }
    read_block(Block_F, 1, lines);
    if (Block_Real_Count >= 1) header_reals(r);
    // A header-only read stops before the matrices are sized, so no frame is read or checked.
    if (Numor_Header_Only) return;
    r.counts = Matrix<float>(r.npixels, r.nframes, 0.0f);
    r.frame_values = Matrix<float>(r.nangles + 3, r.nframes, 0.0f);
    bool q_scan = false;
    for (int f = 1; f <= r.nframes; ++f) {
        read_block(Block_F, f + 1, lines);
        const int n = Block_Real_Count;
        // With exact_frames, a run with 2 angles needs exactly 5 values per frame. Otherwise 1 to
        // 3 values are refused, since time, monitor and total counts leave no angle, while an
        // empty block passes and its column stays 0.
        const bool bad = rd.exact_frames ? n != r.nangles + 3 : (n >= 1 && n <= 3);
        if (bad) {
            Set_Numor_Error(frames_message(f, r.numor));
            return;
        }
        // Six values are the three leading ones plus at least three angles; a single such frame
        // marks the whole run.
        if (n >= 6) q_scan = true;
        if (n >= 1) frame_column(r, f);
        read_block(Block_I, f + 1, lines);
        if (Block_Integer_Count != r.npixels) {
            Set_Numor_Error(counts_message(f));
            return;
        }
        count_column(r, f);
    }
    if (rd.q_marking && q_scan) r.scan_type = "q-scan";
}

// ---- SCD file channels: the line each open file stands at ----
std::map<int, int> scd_line;  // unit -> number of lines read since the start

// Names are compared as exact text, so another spelling of the same path counts as not open. Gives
// -1 when no unit matches.
int open_unit_of(const std::string& name) {
    for (int u = rt::min_unit; u <= rt::max_unit; ++u)
        if (rt::is_open(u) && rt::unit_file_name(u) == name) return u;
    return -1;
}

// Moves the channel to just before line `line` (from 1): forward by reading lines,
// backward by stepping back, from the start when the position is not known.
bool move_to(int unit, int line) {
    // A unit without an entry may stand at any line, for instance if it was opened elsewhere, so
    // it is rewound and counted from 0.
    auto it = scd_line.find(unit);
    if (it == scd_line.end() || it->second < 0) {
        rt::rewind(unit);
        it = scd_line.insert_or_assign(unit, 0).first;
    }
    int& at = it->second;
    std::string record;
    // Far back: from the start is shorter than stepping back line by line.
    if (at > line - 1 && line - 1 < at - (line - 1)) {
        rt::rewind(unit);
        at = 0;
    }
    while (at > line - 1) {
        // If stepping back fails, the position is no longer known, so the channel restarts and the
        // last loop reads forward to the target.
        if (!rt::backspace(unit).ok()) {
            rt::rewind(unit);
            at = 0;
            break;
        }
        --at;
    }
    while (at < line - 1) {
        // False means the file ended before the target; the count still matches the lines really
        // read.
        if (!rt::read_record(unit, record).ok()) return false;
        ++at;
    }
    return true;
}

// Reads n lines from the channel's position (80 characters each); fewer at the end.
std::vector<std::string> read_lines(int unit, int n) {
    std::vector<std::string> out;
    std::string record;
    // The count has to advance with each record read, or the next move_to would start from a wrong
    // position.
    int& at = scd_line[unit];
    for (int i = 0; i < n; ++i) {
        if (!rt::read_record(unit, record).ok()) break;
        ++at;
        out.push_back(ftext::fit(record, 80));
    }
    return out;
}

}  // namespace

void Read_Numor_SCK(const std::string& filename, SXTAL_Numor_Type& numor) {
    read_block_numor(filename, numor, {"SCK", false, false, true});
}
void Read_Numor_SCB(const std::string& filename, SXTAL_Numor_Type& numor) {
    read_block_numor(filename, numor, {"SCB", true, false, true});
}
void Read_Numor_SCA(const std::string& filename, SXTAL_Numor_Type& numor) {
    read_block_numor(filename, numor, {"SCA", true, true, false});
}

// The layout measured at the first read stays in header_lines and frame_lines of the record, and
// later calls compute frame positions from it, so callers must not alter these fields or the file
// name in between. The channel is not closed here, even after an error.
void Read_Numor_SCD(const std::string& filename, SXTAL_Numor_Type& numor, const std::vector<int>* frames) {
    Reset_Numor_Error();
    const std::string name = ftext::trimmed(filename);
    if (!rt::file_exists(name)) {
        Set_Numor_Error(" The file " + name + " does not exist.");
        return;
    }
    int unit = open_unit_of(name);
    if (unit < 0) {
        unit = Find_Free_Unit();
        // A file that does not open cannot be read: going on would report its header missing.
        if (unit < 1 || !rt::open_read(unit, name).ok()) {
            Set_Numor_Error(" The file " + name + " does not exist.");
            return;
        }
        // Replaces any count left by an earlier file on the same unit number.
        scd_line[unit] = 0;
    }
    if (ftext::trimmed(numor.filename) != name) {
        Init_SXTAL_Numor(numor);
        numor.filename = ftext::fit(name, Numor_File_Name_Width);
        // Layout: lines before the first frame marker, and lines of the first frame.
        numor.header_lines = 0;
        // Starts at 1 for the marker line itself: a marker followed by 40 lines gives 41. A value
        // still at 1 after the scan means that no marker was found or that no line belongs to it.
        numor.frame_lines = 1;
        move_to(unit, 1);
        std::string record;
        bool marker = false;
        while (rt::read_record(unit, record).ok()) {
            ++scd_line[unit];
            if (Is_Block_Marker(record, Block_S)) {
                marker = true;
                break;
            }
            ++numor.header_lines;
        }
        if (numor.header_lines == 0) {
            Set_Numor_Error(" " + name + " has no header.");
            return;
        }
        if (marker)
            while (rt::read_record(unit, record).ok()) {
                ++scd_line[unit];
                if (Is_Block_Marker(record, Block_S)) break;
                ++numor.frame_lines;
            }
        if (numor.frame_lines == 1) {
            Set_Numor_Error(" " + name + " has no frame.");
            return;
        }
        move_to(unit, 1);
        const std::vector<std::string> head = read_lines(unit, numor.header_lines);
        const int nh = static_cast<int>(head.size());
        Count_Numor_Blocks(head, nh);
        Locate_Numor_Blocks(head, nh);
        std::string t;
        read_a(head, 1, t);
        if (sub(t, 1, 4).find("SCD") == std::string::npos) {
            Set_Numor_Error("This numor does not match with SCD Format");
            return;
        }
        decode_header(head, numor, false);
        read_block(Block_I, 1, head);
        if (Block_Integer_Count >= 1) header_integers(numor);
        read_block(Block_F, 1, head);
        if (Block_Real_Count >= 1) header_reals(numor);
    }
    if (Numor_Header_Only) return;

    numor.selected_frames.clear();
    if (frames) {
        // Numbers outside 1 to nframes are dropped without an error; order and repeats are kept.
        // With 10 frames, {5, 0, 5, 12, 2} becomes {5, 5, 2} and fills three columns.
        for (int t : *frames)
            if (t >= 1 && t <= numor.nframes) numor.selected_frames.push_back(t);
        if (numor.selected_frames.empty()) {
            numor.selected_count = 0;
            Set_Numor_Error(" Invalid frames selection.");
            return;
        }
    } else {
        for (int t = 1; t <= numor.nframes; ++t) numor.selected_frames.push_back(t);
    }
    const int columns = static_cast<int>(numor.selected_frames.size());
    numor.selected_count = columns;
    numor.counts = Matrix<float>(numor.npixels, columns, 0.0f);
    numor.frame_values = Matrix<float>(numor.nangles + 3, columns, 0.0f);
    if (numor.npixels <= 0) numor.counts = Matrix<float>(0, columns);
    if (columns == 0) return;
    for (int k = 1; k <= columns; ++k) {
        const int t = numor.selected_frames[static_cast<std::size_t>(k) - 1];
        move_to(unit, numor.header_lines + (t - 1) * numor.frame_lines + 1);
        const std::vector<std::string> frame = read_lines(unit, numor.frame_lines);
        const int nf = static_cast<int>(frame.size());
        Count_Numor_Blocks(frame, nf);
        Locate_Numor_Blocks(frame, nf);
        read_block(Block_F, 1, frame);
        if (Block_Real_Count != numor.nangles + 3) {
            Set_Numor_Error(frames_message(t, numor.numor));
            return;
        }
        frame_column(numor, k);
        read_block(Block_I, 1, frame);
        if (Block_Integer_Count != numor.npixels) {
            Set_Numor_Error(counts_message(t));
            return;
        }
        count_column(numor, k);
    }
}

void Read_SXTAL_Numor(const std::string& filename, const std::string& instrument, SXTAL_Numor_Type& numor,
                      std::optional<bool> header_only, const std::vector<int>* frames) {
    Reset_Numor_Error();
    if (ftext::is_blank(filename) || ftext::is_blank(instrument)) return;
    // The name is cut to four characters, not three: " sck" gives "SCK", but "SCK01" gives "SCK0"
    // and is refused as not implemented.
    const std::string key = ftext::trimmed(ftext::fit(Upper_Case(ftext::skip_blanks(instrument)), 4));
    const std::string file = ftext::trimmed(filename);
    if (file.find(".Z") != std::string::npos) {
        Set_Numor_Error(" Numor file is compressed. Please uncompress the numor before to use this routine");
        return;
    }
    const bool header = header_only.value_or(false);
    // The readers see this shared flag, so it is set for one call and cleared after the reader
    // returns, also when that ended in an error. Without header_only the flag stays as the caller
    // left it.
    if (header) Numor_Header_Only = true;
    if (key == "SCK")
        Read_Numor_SCK(file, numor);
    else if (key == "SCB")
        Read_Numor_SCB(file, numor);
    else if (key == "SCA")
        Read_Numor_SCA(file, numor);
    else if (key == "SCD")
        Read_Numor_SCD(file, numor, frames);
    else
        Set_Numor_Error(" Not Implemented for the SXTAL Instrument name: " + ftext::trimmed(instrument));
    if (header) Numor_Header_Only = false;
}

}  // namespace odx
