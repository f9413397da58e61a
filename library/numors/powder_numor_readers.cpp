/*
 * Turns the lines of one run file into a Powder_Numor_Type, with a reader for each instrument and
 * a dispatcher that picks the reader by name. A reader opens the file, checks its form, locates
 * the blocks and then copies values out block by block. The block calls leave their values in
 * shared state (Block_Real, Block_Integer and their counts), so these must be copied before the
 * next block of the same kind is read. Errors also travel through shared state, not return values,
 * and two readings must not overlap. Numor_Header_Only ends a reading early, at a point that
 * differs between the readers.
 */
#include "numors/powder_numor_readers.h"

#include <array>
#include <string>
#include <vector>

#include "math/comparisons.h"
#include "numors/numor_blocks.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace numor_detail {

// Characters a to b of the text, counted from 1 with both ends included. Positions past the end of
// the text come back as blanks, so fixed columns can be cut from a short line: sub("PWB1", 3, 6)
// gives "B1" and two blanks. An end before the start gives an empty string, which the title
// searches rely on when a label is not found.
std::string sub(const std::string& text, int a, int b) {
    if (a < 1) a = 1;
    if (b < a) return {};
    std::string out(static_cast<std::size_t>(b - a + 1), ' ');
    for (int i = a; i <= b; ++i)
        if (static_cast<std::size_t>(i) <= text.size()) out[static_cast<std::size_t>(i - a)] = text[static_cast<std::size_t>(i) - 1];
    return out;
}

// Position counted from 1, to fit sub; 0 means not found. The search is case-sensitive.
int index_of(const std::string& text, const std::string& what) {
    const auto p = text.find(what);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// Puts three blanks between columns 5-14 and 15-32, so the result is 10 + 3 + 18 = 31 characters
// long whatever the length of the text.
std::string header_text(const std::string& text) { return sub(text, 5, 14) + "   " + sub(text, 15, 32); }

}  // namespace numor_detail

using numor_detail::header_text;
using numor_detail::index_of;
using numor_detail::sub;

namespace {

// The path ends at the last "/", the separator of this platform: split at a backslash, a
// Linux path would keep its directories in the name and the file would not be found.
constexpr char path_separator = '/';
// Factor for values stored in thousandths: a stored 60000 becomes 60.
constexpr float milli = 0.001f;

bool counts_are(const std::array<int, 7>& expected) {
    return Vectors_Equal_I(Numor_Block_Counts, expected, 7);
}

// The first block of the numor that could not be read: each block's reading clears the
// error of the one before, so that a bad field would otherwise pass unseen.
std::string First_Block_Error;

// Must run straight after a block is read, before the next reading clears the flag. The first
// message is kept and later ones are dropped; an error without Block_Field_Unreadable is not
// recorded here.
void note_block_error() {
    if (Numor_Error_Flag && Block_Field_Unreadable && First_Block_Error.empty()) First_Block_Error = Numor_Error_Message;
}

// One reading of a numor: on leaving, an unreadable field met on the way is the error of
// the numor unless a later error replaced it.
struct Unreadable_Field_Scope {
    // Clearing at the start keeps a message from an earlier numor out of this one.
    Unreadable_Field_Scope() { First_Block_Error.clear(); }
    // Runs on every way out of a reader, early returns included. An error that is still set wins,
    // such as a wrong cell count; otherwise the recorded message is put back, though later blocks
    // were read without trouble.
    ~Unreadable_Field_Scope() {
        if (!Numor_Error_Flag && !First_Block_Error.empty()) Set_Numor_Error(First_Block_Error);
        First_Block_Error.clear();
    }
    // A copy would report and clear the shared message a second time, when it goes out of scope
    // itself.
    Unreadable_Field_Scope(const Unreadable_Field_Scope&) = delete;
    Unreadable_Field_Scope& operator=(const Unreadable_Field_Scope&) = delete;
};

// The block yields a second number, which is dropped here.
void read_r(const std::vector<std::string>& lines, int j, int& numor) {
    int third = 0;
    Read_Numor_R_Block(lines, Block_First(Block_R, j), Block_Last(Block_R, j), numor, third);
    note_block_error();
}

// Returns the count reported for block j and leaves its text in t. Callers test for at least 1
// before they use the text, so a missing block leaves the numor's fields as they were.
int read_a(const std::vector<std::string>& lines, int j, std::string& t, std::size_t length = 80) {
    int n = 0;
    Read_Numor_A_Block(lines, Block_First(Block_A, j), Block_Last(Block_A, j), n, t, length);
    note_block_error();
    return n;
}

void read_f(const std::vector<std::string>& lines, int j) {
    Read_Numor_F_Block(lines, Block_First(Block_F, j), Block_Last(Block_F, j));
    note_block_error();
}

void read_i(const std::vector<std::string>& lines, int j) {
    Read_Numor_I_Block(lines, Block_First(Block_I, j), Block_Last(Block_I, j));
    note_block_error();
}

void set_text(std::string& field, const std::string& value, std::size_t width) { field = ftext::fit(value, width); }

// Instrument name and header from the first A block.
void take_identity(Powder_Numor_Type& numor, const std::string& t) {
    set_text(numor.instrument, sub(t, 1, 4), Numor_Instrument_Width);
    // Columns 1-4 of the same text are the instrument name, which is why the header starts at
    // column 5.
    set_text(numor.header, header_text(t), Numor_Header_Width);
}

// The sizes come from numbers read in the file, so a negative one is turned into an empty matrix
// here.
Matrix<float> zeros(int rows, int cols) { return Matrix<float>(rows > 0 ? rows : 0, cols > 0 ? cols : 0, 0.0f); }

// Frame f of a frame F block: row 1 time (x 0.001), row 2 monitor, row 3 total counts,
// rows 4.. the angles (x 0.001); values beyond the column's rows are dropped.
void fill_frame_column(Matrix<float>& fv, int f) {
    // The count of values in the block, not the rows of the matrix, sets how many angles are
    // copied: 5 values fill rows 4 and 5 with angles. Rows the block does not reach keep their
    // zeros.
    const int c = Block_Real_Count;
    const int rows = fv.rows();
    if (f < 1 || f > fv.cols()) return;
    auto put = [&](int row, float v) {
        if (row >= 1 && row <= rows) fv(row - 1, f - 1) = v;
    };
    put(1, Block_Real(1) * milli);
    put(2, Block_Real(2));
    put(3, Block_Real(3));
    for (int j = 1; j <= c - 3; ++j) put(3 + j, Block_Real(3 + j) * milli);
}

// Copies three values in a row into conditions 0 to 2; the fourth condition is left to the caller,
// since not every format has it.
void set_sum_conditions(Powder_Numor_Type& numor, int first_value) {
    for (int i = 0; i < 3; ++i) numor.conditions[static_cast<std::size_t>(i)] = Block_Real(first_value + i);
}

}  // namespace

// ---------------------------------------------------------------- dispatcher

void Read_Powder_Numor(const std::string& filename, const std::string& instrument, Powder_Numor_Type& numor,
                       std::optional<bool> header_only) {
    // Both resets come before the test for blank arguments, so a blank file or instrument name
    // gives an initialised numor and no error. A caller that must tell this from a successful
    // reading has to check the names itself.
    Init_Powder_Numor(numor);
    Reset_Numor_Error();
    if (ftext::is_blank(filename) || ftext::is_blank(instrument)) return;
    // Lower case and leading blanks are accepted, so " pwb" selects PWB.
    const std::string key = ftext::trimmed(Upper_Case(ftext::fit(ftext::skip_blanks(instrument), 4)));
    const std::string file = ftext::trimmed(filename);
    // "data/run/012345" splits into "data/run/" and "012345"; a name without a separator has an
    // empty path and is opened as it stands.
    const auto cut = file.rfind(path_separator);
    const std::string path = cut == std::string::npos ? std::string() : ftext::fit(file.substr(0, cut + 1), 512);
    const std::string name = ftext::fit(cut == std::string::npos ? file : file.substr(cut + 1), 80);
    // Looks for ".Z" anywhere in the file name, but not in the directories, which were cut off
    // above.
    if (name.find(".Z") != std::string::npos) {
        Set_Numor_Error(" Numor file is compressed. Please uncompress the numor before to use this routine");
        return;
    }
    const bool header = header_only.value_or(false);
    // The readers take this switch from shared state, not as an argument. It is set for this call
    // and set back to false below, even if the caller had switched it on before; without
    // header_only, a value set earlier stays in force.
    if (header) Numor_Header_Only = true;
    const std::string full = ftext::trimmed(path) + ftext::trimmed(name);
    if (key == "PWA") {
        Read_Numor_PWA(full, numor);
    } else if (key == "PWB") {
        Read_Numor_PWB(full, numor);
    } else if (key == "PWC") {
        Read_Numor_PWC(full, numor);
    } else if (key == "LQA") {
        Read_Numor_LQA(full, numor);
    } else if (key == "PWD") {
        Read_Numor_PWD(full, numor);
    } else {
        Set_Numor_Error(" Not Implemented for the Powder Instrument name: " + ftext::trimmed(instrument));
    }
    if (header) Numor_Header_Only = false;
}

// ---------------------------------------------------------------- PWA

void Read_Numor_PWA(const std::string& filename, Powder_Numor_Type& numor) {
    Init_Powder_Numor(numor);
    const Unreadable_Field_Scope unreadable_fields;
    std::vector<std::string> lines;
    if (!Open_Numor_File(filename, "PWA", lines)) return;
    const int nl = static_cast<int>(lines.size());
    // Tested before the blocks are located, so a file of another form is refused before a value is
    // taken from it.
    if (!counts_are({1, 2, 1, 1, 2, 0, 0})) {
        Set_Numor_Error("This numor does not correspond with PWA Format");
        return;
    }
    Locate_Numor_Blocks(lines, nl);
    read_r(lines, 1, numor.numor);
    std::string t;
    if (read_a(lines, 1, t) >= 1) take_identity(numor, t);
    // The block counts alone do not settle the instrument: one of the PWB layouts has the same
    // seven numbers. The name in the first A block decides.
    if (Upper_Case(numor.instrument).find("PWA") == std::string::npos) {
        Set_Numor_Error("This numor does not correspond with PWA Format");
        return;
    }
    if (read_a(lines, 2, t) >= 1) set_text(numor.title, ftext::trimmed(t), Numor_Title_Width);
    read_i(lines, 1);
    // An empty block skips the assignments, and the fields keep their initial values.
    if (Block_Integer_Count >= 1) {
        numor.principal_angle = Block_Integer(4);
        numor.nangles = Block_Integer(5);
        numor.nframes = Block_Integer(7);
        numor.ncells = Block_Integer(24);
    }
    read_f(lines, 1);
    if (Block_Real_Count >= 1) {
        numor.scan_type = "2theta";
        numor.wavelength = Block_Real(18);
        for (int i = 0; i < 4; ++i) numor.conditions[static_cast<std::size_t>(i)] = Block_Real(46 + i);
        numor.magnetic_field = Block_Real(50);
    }
    // The time and monitor come from the data block of this format, so a header-only reading ends
    // without them and without allocating the matrices.
    if (Numor_Header_Only) return;
    numor.counts = zeros(numor.ncells, numor.nframes);
    numor.frame_values = zeros(numor.nangles + 2, numor.nframes);
    read_i(lines, 2);
    if (Block_Integer_Count >= 1) {
        const int group = numor.ncells + numor.nangles + 2;
        if (Block_Integer_Count != numor.nframes * group) {
            Set_Numor_Error("Counts problems in Numor format for PWA Instrument");
            return;
        }
        Matrix<float>& fv = numor.frame_values;
        for (int f = 1; f <= numor.nframes; ++f) {
            const int base = (f - 1) * group;
            // Reads value k of this frame, counted from 1, and gives 0 past the group's end, so
            // that nothing is taken from the next frame.
            auto v = [&](int k) { return k <= group ? Block_Integer(base + k) : 0; };
            // The block has the monitor first and the time second; the rows hold them the other
            // way round, as in the other readers. A stored time of 60000 becomes 60.
            if (fv.rows() > 0) fv(0, f - 1) = milli * static_cast<float>(v(2));
            if (fv.rows() > 1) fv(1, f - 1) = static_cast<float>(v(1));
            if (fv.rows() > 2) fv(2, f - 1) = milli * static_cast<float>(v(3));
            for (int c = 1; c <= numor.ncells; ++c) numor.counts(c - 1, f - 1) = static_cast<float>(v(4 + c));
        }
        float time = 0.0f, monitor = 0.0f;
        for (int f = 0; f < numor.nframes && fv.rows() > 0; ++f) {
            time += fv(0, f);
            if (fv.rows() > 1) monitor += fv(1, f);
        }
        numor.time = time;
        // The time is the sum over the frames, the monitor their mean. nframes cannot be 0 here:
        // the block holds at least one integer and its count equals nframes times the group
        // length.
        numor.monitor = monitor / static_cast<float>(numor.nframes);
    }
}

// ---------------------------------------------------------------- PWB

void Read_Numor_PWB(const std::string& filename, Powder_Numor_Type& numor) {
    Init_Powder_Numor(numor);
    const Unreadable_Field_Scope unreadable_fields;
    std::vector<std::string> lines;
    if (!Open_Numor_File(filename, "PWB", lines)) return;
    const int nl = static_cast<int>(lines.size());
    int layout = 0;
    if (counts_are({1, 2, 1, 2, 2, 0, 0}))
        layout = 1;
    else if (counts_are({1, 2, 1, 1, 2, 0, 0}))
        layout = 2;
    else if (counts_are({1, 2, 1, 2, 1, 0, 0}))
        layout = 3;
    if (layout == 0) {
        Set_Numor_Error("This numor does not correspond with PWB Format");
        return;
    }
    Locate_Numor_Blocks(lines, nl);
    Init_Powder_Numor(numor);
    numor.scan_type = "2theta";
    numor.nframes = 1;
    read_r(lines, 1, numor.numor);
    // The step is not taken from the file but chosen by the run number, so the R block must be
    // read first: run 102576 gets 0.2, run 102577 gets 0.1.
    numor.scan[1] = numor.numor < 102577 ? 0.2f : 0.1f;
    std::string t;
    if (read_a(lines, 1, t) >= 1) take_identity(numor, t);
    if (read_a(lines, 2, t) >= 1) set_text(numor.title, sub(t, 1, 32), Numor_Title_Width);
    read_i(lines, 1);
    if (Block_Integer_Count >= 1) {
        if (layout == 1) {
            numor.principal_angle = Block_Integer(4);
            numor.nangles = Block_Integer(5);
            numor.angle_type = Block_Integer(9);
            numor.ncells = Block_Integer(24);
            for (int i = 0; i < 7; ++i) numor.header_ints[static_cast<std::size_t>(i)] = Block_Integer(25 + i);
        } else {
            // Here ncells is not taken from the header; layouts 2 and 3 derive it from the length
            // of the block that holds the counts.
            numor.header_ints[0] = Block_Integer(8);
        }
    }
    read_f(lines, 1);
    if (Block_Real_Count >= 1) {
        numor.wavelength = Block_Real(18);
        if (layout == 1) {
            numor.scan[0] = Block_Real(7);
            set_sum_conditions(numor, 46);
            numor.conditions[3] = Block_Real(49);
            numor.magnetic_field = Block_Real(50);
        } else if (layout == 2) {
            set_sum_conditions(numor, 46);
        } else {
            // In layout 3 the monitor, time and scan start open the header block itself, and the
            // three conditions start at value 15 instead of 46.
            numor.monitor = Block_Real(1);
            numor.time = Block_Real(2);
            numor.scan[0] = Block_Real(3);
            set_sum_conditions(numor, 15);
        }
    }
    if (layout == 1) {
        // Allocated before the header-only return, so such a reading leaves ncells zeros in
        // counts, whereas layouts 2 and 3 leave the matrix empty.
        numor.counts = zeros(numor.ncells, numor.nframes);
        numor.frame_values = zeros(numor.nangles + 4, numor.nframes);
        numor.monitor = 0.0f;
        numor.time = 0.0f;
        read_f(lines, 2);
        if (Block_Real_Count < 1) {
            Set_Numor_Error("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" +
                            Numor_Six_Digits(numor.numor));
            return;
        }
        fill_frame_column(numor.frame_values, 1);
        const Matrix<float>& fv = numor.frame_values;
        numor.time = fv.rows() > 0 ? fv(0, 0) : 0.0f;
        numor.monitor = fv.rows() > 1 ? fv(1, 0) : 0.0f;
        // Placed after the frame values, because in this layout they supply the time and monitor
        // that a header-only reading also returns.
        if (Numor_Header_Only) return;
        read_i(lines, 2);
        if (Block_Integer_Count != numor.ncells) {
            Set_Numor_Error("Problem reading Counts in Numor:" + Numor_Six_Digits(numor.numor));
            return;
        }
        for (int k = 1; k <= numor.ncells; ++k) numor.counts(k - 1, 0) = static_cast<float>(Block_Integer(k));
    } else if (layout == 2) {
        numor.counts = {};
        read_i(lines, 2);
        if (Block_Integer_Count < 1) return;
        // The first three integers are the monitor, the time and the scan start, the last two in
        // thousandths; the rest are counts. A block of 403 integers therefore gives 400 cells, and
        // cell k is integer 3 + k.
        numor.ncells = Block_Integer_Count - 3;
        numor.monitor = static_cast<float>(Block_Integer(1));
        numor.time = static_cast<float>(Block_Integer(2)) * milli;
        numor.scan[0] = static_cast<float>(Block_Integer(3)) * milli;
        if (Numor_Header_Only || numor.ncells < 1) return;
        numor.counts = zeros(numor.ncells, 1);
        for (int k = 1; k <= numor.ncells; ++k) numor.counts(k - 1, 0) = static_cast<float>(Block_Integer(3 + k));
    } else {
        numor.counts = {};
        // The counts of this layout are real numbers in the second F block. Its length gives
        // ncells, which is set in a header-only reading too.
        read_f(lines, 2);
        if (Block_Real_Count >= 1) {
            numor.ncells = Block_Real_Count;
            if (!Numor_Header_Only) {
                numor.counts = zeros(numor.ncells, 1);
                for (int k = 1; k <= numor.ncells; ++k) numor.counts(k - 1, 0) = Block_Real(k);
            }
        }
    }
}

// ---------------------------------------------------------------- PWC

void Read_Numor_PWC(const std::string& filename, Powder_Numor_Type& numor) {
    Init_Powder_Numor(numor);
    const Unreadable_Field_Scope unreadable_fields;
    std::vector<std::string> lines;
    if (!Open_Numor_File(filename, "PWC", lines)) return;
    const int nl = static_cast<int>(lines.size());
    Locate_Numor_Blocks(lines, nl);
    std::string t;
    read_a(lines, 1, t);
    // The number of blocks grows with the number of frames, so this format has no fixed set of
    // counts to compare; the instrument name is the test.
    if (Upper_Case(sub(t, 1, 4)).find("PWC") == std::string::npos) {
        Set_Numor_Error("This numor does not correspond to PWC Format");
        return;
    }
    read_r(lines, 1, numor.numor);
    if (read_a(lines, 1, t) >= 1) take_identity(numor, t);
    if (read_a(lines, 2, t) >= 1) {
        set_text(numor.title, sub(t, 1, 32), Numor_Title_Width);
        set_text(numor.scan_type, sub(t, 73, 80), Numor_Scan_Type_Width);
    }
    read_i(lines, 1);
    if (Block_Integer_Count >= 1) {
        numor.principal_angle = Block_Integer(4);
        numor.nangles = Block_Integer(5);
        numor.nframes = Block_Integer(7);
        numor.angle_type = Block_Integer(9);
        numor.ncells = Block_Integer(24);
        for (int i = 0; i < 7; ++i) numor.header_ints[static_cast<std::size_t>(i)] = Block_Integer(25 + i);
    }
    read_f(lines, 1);
    if (Block_Real_Count >= 1) {
        numor.wavelength = Block_Real(18);
        for (int i = 0; i < 3; ++i) numor.scan[static_cast<std::size_t>(i)] = Block_Real(36 + i);
        for (int i = 0; i < 4; ++i) numor.conditions[static_cast<std::size_t>(i)] = Block_Real(46 + i);
        numor.magnetic_field = Block_Real(50);
    }
    // One row per cell and one column per frame. Both matrices are allocated before the frame
    // loop, which fills them column by column.
    numor.counts = zeros(numor.ncells, numor.nframes);
    numor.frame_values = zeros(numor.nangles + 3, numor.nframes);
    numor.time = 0.0f;
    numor.monitor = 0.0f;
    for (int f = 1; f <= numor.nframes; ++f) {
        read_f(lines, f + 1);
        // The count must equal the rows of frame_values: one angle means 4 values. As it is also
        // at least 1, the time row surely exists below, while the monitor row still needs its
        // test.
        if (Block_Real_Count < 1 || Block_Real_Count != numor.nangles + 3) {
            Set_Numor_Error("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " + std::to_string(f) +
                            " Numor:" + Numor_Six_Digits(numor.numor));
            return;
        }
        fill_frame_column(numor.frame_values, f);
        numor.time += numor.frame_values(0, f - 1);
        if (numor.frame_values.rows() > 1) numor.monitor += numor.frame_values(1, f - 1);
        // A header-only reading stops within the first frame, so time and monitor are those of
        // frame 1 and the mean below is not taken.
        if (Numor_Header_Only) return;
        read_i(lines, f + 1);
        if (Block_Integer_Count != numor.ncells) {
            Set_Numor_Error("Problem reading Counts in Frame: " + std::to_string(f));
            return;
        }
        for (int k = 1; k <= numor.ncells; ++k) numor.counts(k - 1, f - 1) = static_cast<float>(Block_Integer(k));
    }
    // Mean monitor per frame; a run without frames keeps its zero sum.
    if (numor.nframes > 0) numor.monitor /= static_cast<float>(numor.nframes);
}

// ---------------------------------------------------------------- LQA

void Read_Numor_LQA(const std::string& filename, Powder_Numor_Type& numor) {
    Init_Powder_Numor(numor);
    const Unreadable_Field_Scope unreadable_fields;
    std::vector<std::string> lines;
    if (!Open_Numor_File(filename, "LQA", lines)) return;
    const int nl = static_cast<int>(lines.size());
    Locate_Numor_Blocks(lines, nl);
    std::string t;
    read_a(lines, 1, t);
    if (Upper_Case(sub(t, 1, 4)).find("LQA") == std::string::npos) {
        Set_Numor_Error("This numor does not correspond with LQA Format");
        return;
    }
    // The sizes are fixed here and not read from the file. The nine banks take the place of
    // frames: counts has a column of 64 cells for each bank.
    constexpr int cells = 64, banks = 9;
    numor.nframes = banks;
    numor.ncells = cells;
    numor.counts = zeros(cells, banks);
    numor.frame_values = zeros(9, banks);
    read_r(lines, 1, numor.numor);
    if (read_a(lines, 1, t) >= 1) {
        set_text(numor.instrument, Upper_Case(sub(t, 1, 4)), Numor_Instrument_Width);
        set_text(numor.header, header_text(t), Numor_Header_Width);
    }
    if (read_a(lines, 2, t) >= 1) {
        const std::string text = sub(t, 1, 80);
        // The capital T keeps this search from matching inside "Subtitle". In "Title : Iron
        // Subtitle" the labels are at 1 and 14, the text between them is cut at its colon, and
        // "Iron" is left. Without "Subtitle" the end lies before the start, the cut is empty and
        // the title stays unset.
        const int pt = index_of(text, "Title");
        const int ps = index_of(text, "Subtitle");
        if (pt > 0) {
            const std::string kept = ftext::fit(ftext::skip_blanks(sub(text, pt + 5, ps - 1)), 80);
            const int c = index_of(kept, ":");
            if (c > 0) set_text(numor.title, ftext::trimmed(sub(kept, c + 1, 80)), Numor_Title_Width);
        }
        numor.scan_type = "2Theta";
    }
    read_f(lines, 1);
    if (Block_Real_Count >= 1) {
        numor.monitor = Block_Real(1);
        numor.time = Block_Real(2);
        numor.wavelength = Block_Real(5);
        numor.scan[0] = Block_Real(12);
        Matrix<float>& fv = numor.frame_values;
        // The time, monitor and angles go into the first column alone; the columns of the other
        // eight banks stay zero. Rows 4 to 9 come from values 31 to 36.
        fv(0, 0) = Block_Real(2);
        fv(1, 0) = Block_Real(1);
        fv(2, 0) = Block_Real(11);
        for (int r = 4; r <= 9; ++r) fv(r - 1, 0) = Block_Real(27 + r);
    }
    read_f(lines, 2);
    if (Block_Real_Count >= 1) {
        // This block has the three conditions in the reverse of the order in which they are
        // stored.
        numor.conditions[2] = Block_Real(1);
        numor.conditions[1] = Block_Real(2);
        numor.conditions[0] = Block_Real(3);
    }
    if (Numor_Header_Only || numor.nframes <= 0) return;
    for (int k = 1; k <= numor.nframes; ++k) {
        read_i(lines, k);
        if (Block_Integer_Count != numor.ncells) {
            Set_Numor_Error("Problem reading Counts for Detector " + std::to_string(k) + " for LQA Instrument");
            return;
        }
        for (int c = 1; c <= cells; ++c) numor.counts(c - 1, k - 1) = static_cast<float>(Block_Integer(c));
    }
}

// ---------------------------------------------------------------- PWD

void Read_Numor_PWD(const std::string& filename, Powder_Numor_Type& numor) {
    Init_Powder_Numor(numor);
    const Unreadable_Field_Scope unreadable_fields;
    std::vector<std::string> lines;
    if (!Open_Numor_File(filename, "PWD", lines, "numor")) return;
    const int nl = static_cast<int>(lines.size());
    if (!counts_are({1, 2, 1, 6, 0, 1, 0})) {
        Set_Numor_Error("This numor: " + ftext::trimmed(filename) + " does not correspond with PWD Format");
        return;
    }
    Locate_Numor_Blocks(lines, nl);
    Init_Powder_Numor(numor);
    numor.scan_type = "2theta";
    numor.nframes = 1;
    read_r(lines, 1, numor.numor);
    std::string t;
    // The A blocks are read with a length of 1024 instead of the default 80, as the labels
    // searched below may lie far into the text.
    if (read_a(lines, 1, t, 1024) >= 1) take_identity(numor, t);
    if (read_a(lines, 2, t, 1024) >= 1) {
        const int pt = index_of(t, "Title :");
        const int pl = index_of(t, "Local");
        // Starts after the seven characters of the label and ends two before "Local", which drops
        // the character in front of it: "Title :Iron Local" gives "Iron". If "Local" is missing,
        // the title becomes blank.
        if (pt > 0) set_text(numor.title, sub(t, pt + 7, pl - 2), Numor_Title_Width);
        const int ps = index_of(t, "SAMPLE             :");
        const int pe = index_of(t, "Experimentalist");
        if (ps > 0)
            set_text(numor.title, ftext::trimmed(sub(t, ps + 20, pe - 2)) + "--" + ftext::trimmed(numor.title),
                     Numor_Title_Width);
    }
    read_f(lines, 1);
    if (Block_Real_Count >= 1) numor.wavelength = Block_Real(4);
    // Of the six F blocks, the first, fifth and sixth are used: wavelength, then monitor and time,
    // then conditions and scan start.
    read_f(lines, 5);
    if (Block_Real_Count >= 1) {
        numor.monitor = Block_Real(51);
        numor.time = Block_Real(52);
    }
    read_f(lines, 6);
    if (Block_Real_Count >= 1) {
        set_sum_conditions(numor, 2);
        numor.scan[0] = Block_Real(5);
    }
    // ncells and the step scan[1] are derived from the data block, so a header-only reading leaves
    // both at their initial values.
    if (Numor_Header_Only) return;
    // Read directly, without note_block_error: no block follows that could clear its error, which
    // is still set when the scope closes.
    Read_Numor_J_Block(lines, Block_First(Block_J, 1), Block_Last(Block_J, 1));
    const int c = Block_Integer_Count;
    numor.ncells = c;
    // 1600 cells over 160 degrees. An empty block stores a step of 0, not 160/0: an infinite
    // step would make every 2theta built from it infinite or NaN.
    numor.scan[1] = c > 0 ? 160.0f / static_cast<float>(c) : 0.0f;
    if (c < 1) return;
    numor.counts = zeros(c, 1);
    for (int k = 1; k <= c; ++k) numor.counts(k - 1, 0) = static_cast<float>(Block_Integer(k));
}

}  // namespace odx
