// The reflection list: storage, the store routine with d, sin(theta)/lambda and theta,
// the read statistics and the reader of the seven reflection-file kinds.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/cif_archive/tavrex_cif_import.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

// Reads a reflection file of one of seven kinds into the parallel arrays of HKL_arrays and leaves
// behind a fixed-column copy that other programs can take. READ_DATA_FILE clears the counters and
// flags, then calls the reader for the kind set in hkl_file_state. Each reader passes its
// reflections through check_and_store_HKL, which repairs weak intensities, derives spacing and
// theta when the cell and wavelength are known, and advances n_ref. The copy is opened only after
// the whole list has been read, so a damaged input does not replace an earlier copy. Shared
// helpers find the column ends of a layout and refuse records with blank or missing fields.
constexpr float pi = 3.1415927f;
using Cos6 = std::array<float, 6>;

std::array<float, 6> current_cell() { return cell_state.cell_parameters; }

// Bragg angle of a spacing: 90 when the reflection lies beyond the limiting sphere.
float theta_of(float d) {
    // x is sin(theta), and the arctangent of x/sqrt(1 - x*x) is its arcsine. With wavelength 1.0
    // and d 1.0, x is 0.5 and the angle 30 degrees. The test on x*x must come first, as the root
    // would otherwise be zero or taken of a negative number.
    float x = beam_state.wavelength / (2.0f * d);
    if (x * x >= 1.0f) return 90.0f;
    return std::atan(x / std::sqrt(1.0f - x * x)) * 180.0f / pi;
}

void trace(const std::string& text, int level = 2) {
    if ((level == 2 && debug.debug_level_2) || (level == 3 && debug.debug_level_3)) write_debug_trace(level, text);
}

void line_error(int n) {
    write_screen_and_log("      Error reading line " + std::to_string(n) + " ! Program will stop reading file.");
    // The message above names the line; the run still ends as a failed one.
    note_input_error(HKL_arrays.HKL_file);
}

// The fixed columns of the full copy: three indices, intensity, sigma, code and six direction
// cosines. An F8.2 field has room for 99999.99 at most, which is the limit scaling_power works to.
std::string shelx_record(int h, int k, int l, float F2, float sig, int code, const Cos6& c) {
    return rt::format("(3I4,2F8.2,I4,6F8.5)", h, k, l, F2, sig, code, c);
}

// Scaling exponent that brings the largest intensity under 99999.99.
int scaling_power() {
    auto& a = HKL_arrays;
    if (a.n_ref == 0) return 0;  // max_element of an empty F2 range would be dereferenced past the list
    // The search stops at n_ref because F2 is as long as the capacity of the arrays, not as the
    // list.
    float F2max = *std::max_element(a.F2.begin(), a.F2.begin() + a.n_ref);
    int n = 0;
    // A largest intensity of 2500000 is divided twice, to 250000 and 25000, and returns 2. Only
    // the exponent is worked out here; the list is changed by divide_intensities.
    while (F2max > 99999.99f) {
        F2max /= 10.0f;
        ++n;
    }
    return n;
}
// Intensity and sigma are divided by the same power of ten, so their ratio is unchanged. Only F2
// and sig_F2 are scaled: I_ and HKL_string keep the values they got when the reflection was
// stored.
void divide_intensities(int n) {
    auto& a = HKL_arrays;
    float divisor = std::pow(10.0f, static_cast<float>(n));
    for (int i = 0; i < a.n_ref; ++i) {
        a.F2[i] /= divisor;
        a.sig_F2[i] /= divisor;
    }
}

// The layout "tenth" writes intensity and sigma divided by ten, "short" writes them as they are,
// and another name gives the full record with code and cosines. The division concerns the file
// only; the list in memory keeps its values.
void write_copy_all(const char* layout) {
    auto& a = HKL_arrays;
    bool tenth = std::string_view(layout) == "tenth";
    for (int i = 0; i < a.n_ref; ++i) {
        if (tenth)
            rt::write_record(hkl_copy_unit,
                             trim_right(rt::format("(3I4,2F8.2)", a.h[i], a.k[i], a.l[i], a.F2[i] / 10.0f,
                                                   a.sig_F2[i] / 10.0f)));
        else if (std::string_view(layout) == "short")
            rt::write_record(hkl_copy_unit,
                             trim_right(rt::format("(3I4,2F8.2)", a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i])));
        else
            rt::write_record(hkl_copy_unit, trim_right(shelx_record(a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i],
                                                                    a.code[i], a.cos_dir[i])));
    }
}

// A copy that cannot be created fails the read: the closing lines would otherwise announce
// it as created, and the writers for other programs would take the missing file named in
// HKL_SHELX_file as the list (a failure reported as success).
bool open_copy(const std::string& name) {
    HKL_arrays.HKL_SHELX_file = name;
    rt::close(hkl_copy_unit);
    if (!rt::open_write(hkl_copy_unit, name, rt::Replace::at_close).ok()) {
        hkl_message("   >>> Error opening the " + name + " file <<<");
        return false;
    }
    return true;
}

// Each reader returns false when the read failed (status stays false).
bool read_hkl_kind(int& power) {
    auto& f = hkl_file_state;
    auto& a = HKL_arrays;
    std::string line;
    if (!rt::read_record(hkl_file_unit, line).ok()) {
        hkl_message(" > Problem reading HKL file in free format !");
        note_input_error(a.HKL_file);
        return false;
    }
    // The first record alone decides how the whole file is read: 5 fields are indices, intensity
    // and sigma, 6 add the code, and other numbers are read with the cosines too. The file is
    // rewound below so that this record is also stored.
    int n_fields = get_number_of_fields(line);
    if (f.HKL_free_format && n_fields < 5) {
        hkl_message(" > Problem reading HKL file in free format : at least 5 columns have to be present !");
        note_input_error(a.HKL_file);
        return false;
    }
    // Only the plain five-item format is adapted to the columns found; a format of the user's own
    // is left as given. The change stays in hkl_file_state after this read.
    if (odx::Upper_Case(f.HKL_format).substr(0, 11) == "(3I4,2F8.2)") {
        if (n_fields == 6) f.HKL_format = "(3I4,2F8.4,I4)";
        if (n_fields == 12) f.HKL_format = HKL_default_format;
    }
    rt::rewind(hkl_file_unit);
    if (f.HKL_free_format) trace("READ (in free format) and CHECK HKL", 3);
    bool first = true;
    // Has to follow the adaptation of HKL_format, as the column ends depend on it. Only the first
    // five items are tested, so a missing code or cosine is not refused.
    const auto ends = hkl_field_ends(f.HKL_format, "iiiff");
    for (;;) {
        int h = 0, k = 0, l = 0, code = 0;
        float F2 = 0, sig = 0;
        Cos6 c{};
        rt::IoResult r;
        std::string rec;
        if (f.HKL_free_format) {
            r = rt::read_list(hkl_file_unit, h, k, l, F2, sig);
        } else {
            r = rt::read_record(hkl_file_unit, rec);
            if (r.ok()) {
                if (n_fields == 5)
                    r = rt::read_from(rec, f.HKL_format, h, k, l, F2, sig);
                else if (n_fields == 6)
                    r = rt::read_from(rec, f.HKL_format, h, k, l, F2, sig, code);
                else
                    r = rt::read_from(rec, f.HKL_format, h, k, l, F2, sig, code, c);
            }
        }
        // The end of the file is the normal end of a list without a closing 0 0 0 record, so it is
        // separated from read errors before those are tested.
        if (r.end_of_file()) break;
        // An intensity or sigma that is no number is a damaged line, as one that cannot be read.
        if (!r.ok() || !std::isfinite(F2) || !std::isfinite(sig)) {
            line_error(a.n_ref + 1);
            return false;
        }
        // The reflection 0 0 0 closes the list and is not stored. It is tested before the check
        // for cut fields, so a closing record with blank intensity columns is accepted.
        if (h == 0 && k == 0 && l == 0) break;
        // A field left blank or a record cut short (a file broken off inside a line) would
        // read as zeros, the reflection stored with a made-up intensity or sigma: refused.
        if (!f.HKL_free_format && hkl_record_cut(rec, ends)) {
            line_error(a.n_ref + 1);
            return false;
        }
        check_and_store_HKL(h, k, l, F2, sig, code, c);
        // The first reflection stands for the whole file. In free format the cosines are never
        // read and remain zero, so the flag becomes false.
        if (first) {
            a.cos_dir_present = std::any_of(c.begin(), c.end(), [](float x) { return x >= 1.0e-6f; });
            first = false;
        }
    }
    a.HKL_already_read = true;
    power = scaling_power();
    if (power == 0) {
        // Intensities that fit the columns need no copy, and the file read serves as the
        // fixed-column list itself.
        a.HKL_SHELX_file = a.HKL_file;
    } else {
        std::string base = hkl_base_name(a.HKL_file);
        // The copy is opened before the division, so a failure here leaves the intensities in
        // memory unscaled.
        if (!open_copy(base + "_SX.hkl")) return false;
        divide_intensities(power);
        write_copy_all("full");
    }
    return true;
}

bool read_cif_kind() {
    auto& a = HKL_arrays;
    // The import CIF's items, in the order its getters expect.
    GET_WAVELENGTH_FROM_CIF_FILE(hkl_file_unit, beam_state.wavelength);
    beam_state.keyword_WAVE = true;
    GET_CELL_PARAMETERS_FROM_CIF_FILE(hkl_file_unit, cell_state.cell_parameters, cell_state.cell_esd);
    GET_UB_MATRIX_FROM_CIF_FILE(hkl_file_unit, CIF_item.diffrn_orient_matrix_UB);
    // Comes after the cell parameters have been read, as the volume depends on them. keyword_CELL
    // is set before the reflections are read too, so that check_and_store_HKL can derive spacings
    // and theta at once.
    volume_calculation("no_out");
    GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(hkl_file_unit, cell_state.crystal_system);
    cell_state.keyword_CELL = true;
    GET_CIF_PARAMETERS_FROM_CIF_FILE(hkl_file_unit);
    // The symbol goes to a field of its own, not to the current symbol: there, without its
    // group, it would name operators the calculator does not hold (listings of the absences
    // and R_int naming one group for the operators of another), and an import CIF without
    // the item would replace the symbol given with SPGR by "?", so that group would be lost.
    std::string symbol;
    GET_H_M_FROM_CIF_FILE(hkl_file_unit, symbol);
    space_group_state.import_CIF_symbol = symbol.substr(0, std::min<std::size_t>(32, symbol.size()));
    bool cosines = false;
    READ_LINES_BEFORE_HKL(hkl_file_unit, cosines);
    a.cos_dir_present = cosines;
    // The copy is made once the loop has been read.
    std::vector<std::string> copy_lines;
    trace(cosines ? "READ (with dir. cos.) and CHECK HKL" : "READ (without dir. cos.) and CHECK HKL", 3);
    std::string line;
    while (rt::read_record(hkl_file_unit, line).ok()) {
        int h = 0, k = 0, l = 0, code = 0;
        float F2 = 0, sig = 0;
        Cos6 c{};
        // A record that does not fit the layout ends the list without an error message, since
        // other CIF text may follow the reflections.
        if (!rt::read_from(line, "(I4,2I5,2F9.2,I5)", h, k, l, F2, sig, code).ok()) break;
        if (cosines) {
            std::string second;
            // With cosines a reflection takes two records. If the second is missing or unreadable
            // the loop ends before storing, so no reflection enters the list with only half its
            // data.
            if (!rt::read_record(hkl_file_unit, second).ok()) break;
            if (!rt::read_from(second, "(F8.5,5F9.5)", c).ok()) break;
        }
        if (h == 0 && k == 0 && l == 0) break;
        // The copy line is made before the store because check_and_store_HKL changes F2 and sig
        // through references. An intensity of -3.2 is thus copied as -3.20, even when the list
        // receives 0.0001.
        if (cosines)
            copy_lines.push_back(trim_right(shelx_record(h, k, l, F2, sig, code, c)));
        else
            copy_lines.push_back(trim_right(rt::format("(3I4,2F8.2,I4)", h, k, l, F2, sig, code)));
        check_and_store_HKL(h, k, l, F2, sig, code, c);
    }
    a.HKL_already_read = true;
    if (!open_copy(cosines ? "import_cos.hkl" : "import.hkl")) return false;
    for (const auto& copy_line : copy_lines) rt::write_record(hkl_copy_unit, copy_line);
    return true;
}

bool read_raw_kind(int& power) {
    auto& a = HKL_arrays;
    // The copy is made once the file has been read whole.
    const std::string copy = hkl_base_name(a.HKL_file) + "_raw.hkl";
    trace("READ .RAW file (with dir. cos.) and CHECK HKL", 3);
    std::string line;
    while (rt::read_record(hkl_file_unit, line).ok()) {
        if (trim_right(line).empty()) continue;
        int h = 0, k = 0, l = 0, code = 0;
        float F2 = 0, sig = 0;
        Cos6 c{};
        std::string tail = line.size() > 12 ? line.substr(12) : std::string();
        std::string from29 = line.size() > 28 ? line.substr(28) : std::string();
        // The record is read in three pieces: indices in columns 1 to 12, intensity and sigma as
        // free numbers from column 13, code and cosines in fixed columns from 29. The last test
        // refuses blanks, which the fixed-column reads would take as zeros.
        if (!rt::read_from(line, "(3I4)", h, k, l).ok() || !rt::read_list_from(tail, F2, sig).ok() ||
            !rt::read_from(from29, "(I4,6F8.5)", code, c).ok() || hkl_raw_record_cut(line)) {
            line_error(a.n_ref + 1);
            return false;
        }
        check_and_store_HKL(h, k, l, F2, sig, code, c);
    }
    a.HKL_already_read = true;
    if (!open_copy(copy)) return false;
    if (a.n_ref > 0) {
        // The exponent also goes back to READ_DATA_FILE, which reports the divisor. The scaling is
        // done before the copy is written so that the numbers fit its columns.
        power = scaling_power();
        if (power > 0) divide_intensities(power);
        write_copy_all("full");
    }
    return true;
}

bool read_m91_kind() {
    auto& a = HKL_arrays;
    // The copy is made once the file has been read whole.
    const std::string copy = hkl_base_name(a.HKL_file) + "_m91.hkl";
    trace("READ .M91 and CHECK HKL", 3);
    const auto ends = hkl_field_ends("(3I4,2F9.1)", "iiiff");
    std::string line;
    while (rt::read_record(hkl_file_unit, line).ok()) {
        int h = 0, k = 0, l = 0;
        float F2 = 0, sig = 0;
        if (!rt::read_from(line, "(3I4,2F9.1)", h, k, l, F2, sig).ok()) {
            line_error(a.n_ref + 1);
            return false;
        }
        // An h of 999 closes the list. It is tested before the check for cut fields, so the
        // closing record may leave its other columns blank.
        if (h == 999) break;
        if (hkl_record_cut(line, ends)) {
            line_error(a.n_ref + 1);
            return false;
        }
        check_and_store_HKL(h, k, l, F2, sig, 0, Cos6{});
        // The store has already advanced n_ref, so the new reflection is at n_ref - 1. The text
        // after the 30 columns of the layout is kept with it, or an empty string for a shorter
        // record.
        a.HKL_line[a.n_ref - 1] = line.size() > 30 ? trim_right(line.substr(30)) : std::string();
    }
    a.HKL_already_read = true;
    if (!open_copy(copy)) return false;
    write_copy_all("tenth");
    return true;
}

bool read_m95_kind() {
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    // The copy is made once the file has been read whole.
    const std::string copy = hkl_base_name(a.HKL_file) + "_m95.hkl";
    std::string line;
    if (!rt::read_record(hkl_file_unit, line).ok()) return false;
    f.import_report_lines.clear();
    // The report is optional. If the first record is its marker, up to eight following lines are
    // kept; if not, the file is stepped back one record so that the first reflection is not lost.
    if (trim_right(line) == "import_report_begin") {
        for (int i = 0; i < 8; ++i) {
            std::string r;
            if (!rt::read_record(hkl_file_unit, r).ok()) break;
            f.import_report_lines.push_back(trim_right(r));
        }
    } else {
        rt::backspace(hkl_file_unit);
    }
    trace("READ .M95 and CHECK HKL", 3);
    constexpr const char* m95_layout = "(I6,3I4,4F7.2,2F15.0,F10.3,2I2)";
    // Ten items are tested, up to the sigma. The value after it and the two flags may be blank.
    const auto ends = hkl_field_ends(m95_layout, "iiiiffffff");
    for (;;) {
        std::string first, second;
        if (!rt::read_record(hkl_file_unit, first).ok()) break;
        // Each reflection takes two records, and a first record without its second ends the list
        // unstored.
        if (!rt::read_record(hkl_file_unit, second).ok()) break;
        int lead = 0, h = 0, k = 0, l = 0, f1 = 0, f2 = 0;
        std::array<float, 4> c4{};
        float F2 = 0, sig = 0, extra = 0;
        if (!rt::read_from(first, m95_layout, lead, h, k, l, c4, F2, sig, extra, f1, f2).ok() ||
            hkl_record_cut(first, ends)) {
            line_error(a.n_ref + 1);
            return false;
        }
        check_and_store_HKL(h, k, l, F2, sig, 0, Cos6{});
        int i = a.n_ref - 1;
        a.HKL_line[i] = trim_right(second);
        // These fields are filled after the store, which has just written zeros into cos_dir at
        // this index. The first five places take the four reals and the one after the sigma, and
        // the sixth stays zero.
        a.cos_dir[i] = {c4[0], c4[1], c4[2], c4[3], extra, 0.0f};
        a.HKL_flag[i] = {lead, f1, f2};
    }
    a.HKL_already_read = true;
    if (!open_copy(copy)) return false;
    write_copy_all("tenth");
    return true;
}

bool read_int_kind() {
    auto& a = HKL_arrays;
    // The copy is made once the file has been read whole.
    const std::string copy = hkl_base_name(a.HKL_file) + "_int.hkl";
    std::string title, format, wave_line;
    if (!rt::read_record(hkl_file_unit, title).ok() || !rt::read_record(hkl_file_unit, format).ok() ||
        !rt::read_record(hkl_file_unit, wave_line).ok()) {
        hkl_message(" > Problem reading the header lines of the INT file !");
        return false;
    }
    format = trim_right(adjust_left(format));
    float wave = 0;
    // The format comes from the file itself, so it is checked once here before it is used on each
    // record. The wavelength is assigned only when both header values are good, which leaves the
    // current one in place on failure.
    if (!rt::read_list_from(wave_line, wave).ok() || !rt::check_format(format).ok()) {
        hkl_message(" > Problem reading the header lines of the INT file !");
        return false;
    }
    beam_state.wavelength = wave;
    const auto ends = hkl_field_ends(format, "iiiff");
    trace("READ and CHECK HKL", 3);
    std::string line;
    while (rt::read_record(hkl_file_unit, line).ok()) {
        if (trim_right(line).empty()) continue;
        int h = 0, k = 0, l = 0, code = 0;
        float F2 = 0, sig = 0;
        // The four reals after the code are not kept; a format of five items has no code.
        if (!rt::read_from(line, format, h, k, l, F2, sig, code).ok()) {
            // The failed attempt may already have put something into code, so it is set back to 0
            // before the record is read again as five items.
            code = 0;
            if (!rt::read_from(line, format, h, k, l, F2, sig).ok()) {
                line_error(a.n_ref + 1);
                return false;
            }
        }
        if (hkl_record_cut(line, ends)) {
            line_error(a.n_ref + 1);
            return false;
        }
        check_and_store_HKL(h, k, l, F2, sig, code, Cos6{});
    }
    a.HKL_already_read = true;
    if (!open_copy(copy)) return false;
    write_copy_all("short");
    return true;
}

bool read_col_kind() {
    auto& a = HKL_arrays;
    // The copy is made once the file has been read whole.
    const std::string copy = hkl_base_name(a.HKL_file) + "_col.hkl";
    trace("READ .COL and CHECK HKL", 3);
    const auto ends = hkl_field_ends("(I6,3I4,2F10.2)", "iiiiff");
    std::string line;
    while (rt::read_record(hkl_file_unit, line).ok()) {
        if (trim_right(line).empty()) continue;
        int lead = 0, h = 0, k = 0, l = 0;
        float F2 = 0, sig = 0;
        // The leading integer only has to be readable; it is not stored. It is included in the
        // tested fields, hence four integers before the two reals.
        if (!rt::read_from(line, "(I6,3I4,2F10.2)", lead, h, k, l, F2, sig).ok() || hkl_record_cut(line, ends)) {
            line_error(a.n_ref + 1);
            return false;
        }
        check_and_store_HKL(h, k, l, F2, sig, 0, Cos6{});
    }
    a.HKL_already_read = true;
    if (!open_copy(copy)) return false;
    write_copy_all("short");
    return true;
}

}  // namespace

// Cuts at the first dot, not the last: "run1.v2.hkl" gives "run1". The names of the copies and of
// the merged file are built on this, so two inputs that differ only after the first dot share
// their output names.
std::string hkl_base_name(const std::string& name) {
    std::string t = trim_right(name);
    auto p = t.find('.');
    return p == std::string::npos ? t : t.substr(0, p);
}

void hkl_message(const std::string& text) {
    write_screen_and_log("");
    write_screen_and_log(text);
    write_screen_and_log("");
}

// Finds the column ends by writing instead of parsing the format: one item is added at a time and
// the length of the text is noted. The layout (3I4,2F8.2) with kinds "iiiff" gives 4, 8, 12, 20
// and 28. Only the kind of an item matters, as the field widths are fixed.
std::vector<std::size_t> hkl_field_ends(std::string_view layout, std::string_view kinds) {
    std::vector<rt::OutItem> items;
    std::vector<std::size_t> ends;
    for (char kind : kinds) {
        rt::OutItem item;
        item.kind = kind == 'i' ? rt::OutItem::Kind::integer : rt::OutItem::Kind::real4;
        items.push_back(item);
        std::string text;
        // A layout that cannot be written has no columns to test.
        if (!rt::format_text(layout, items, text).ok()) return {};
        ends.push_back(text.size());
    }
    return ends;
}

// True if a field starts beyond the end of the record or holds nothing but blanks. With ends 4, 8,
// 12, 20, 28 a record of 20 characters is refused, while one of 25 with a digit in its last field
// passes. An empty list of ends tests nothing and returns false.
bool hkl_record_cut(std::string_view record, const std::vector<std::size_t>& ends) {
    std::size_t start = 0;
    for (std::size_t end : ends) {
        if (record.size() <= start) return true;
        std::string_view field = record.substr(start, end - start);
        if (field.find_first_not_of(' ') == std::string_view::npos) return true;
        start = end;
    }
    return false;
}

void hkl_line_error(int n) { line_error(n); }

bool hkl_raw_record_cut(const std::string& line) {
    // The column ends of these fixed layouts do not change, so they are worked out on the first
    // call and kept. Columns 13 to 28 are not tested here because the intensity and sigma in them
    // are read as free numbers.
    static const auto indices = hkl_field_ends("(3I4)", "iii");
    static const auto batch_and_cosines = hkl_field_ends("(I4,6F8.5)", "iffffff");
    return hkl_record_cut(line, indices) || hkl_record_cut(line.size() > 28 ? line.substr(28) : "", batch_and_cosines);
}

void allocate_HKL_arrays() {
    trace("allocate_HKL_arrays");
    auto& a = HKL_arrays;
    // The arrays are sized to the capacity Max_ref, not to the number of reflections, and a
    // capacity below 1 gives empty ones. Code that scans them must therefore stop at n_ref, as the
    // rest is filler.
    std::size_t n = a.Max_ref < 1 ? 0 : static_cast<std::size_t>(a.Max_ref);
    // An array that cannot be had is named in the stop message.
    auto allocate = [n](auto& v, const char* name, auto value) {
        try {
            v.assign(n, value);
        } catch (const std::bad_alloc&) {
            write_alloc_error(name);
        }
    };
    allocate(a.h, "h", 0), allocate(a.k, "k", 0), allocate(a.l, "l", 0), allocate(a.code, "code", 0);
    allocate(a.F2, "F2", 0.0f), allocate(a.F2c, "F2c", 0.0f), allocate(a.sig_F2, "sig_F2", 0.0f);
    allocate(a.sinTheta_lambda, "sinTheta_lambda", 0.0f), allocate(a.d_hkl, "d_hkl", 0.0f);
    allocate(a.Theta_hkl, "Theta_hkl", 0.0f), allocate(a.HKL_string, "HKL_string", std::string());
    allocate(a.HKL_line, "HKL_line", std::string()), allocate(a.HKL_flag, "HKL_flag", std::array<int, 3>{});
    allocate(a.HKL_good, "HKL_good", 0), allocate(a.cos_dir, "cos_dir", Cos6{});
    allocate(a.I_sigma, "I_sigma", 0.0f), allocate(a.I_, "I_", 0.0f), allocate(a.HKL_search_ok, "HKL_search_ok", 0);
    // Set last, once the arrays are there, since READ_DATA_FILE takes this flag as proof that it
    // can store.
    a.allocated = true;
}

void deallocate_HKL_arrays() {
    trace("deallocate_HKL_arrays");
    auto& a = HKL_arrays;
    // Swapping with an empty temporary gives the memory back at once, while clear() would keep the
    // capacity reserved.
    auto release = [](auto& v) { std::decay_t<decltype(v)>().swap(v); };
    release(a.h), release(a.k), release(a.l), release(a.code), release(a.F2), release(a.F2c), release(a.sig_F2);
    release(a.sinTheta_lambda), release(a.d_hkl), release(a.Theta_hkl), release(a.HKL_string), release(a.HKL_line);
    release(a.HKL_flag), release(a.HKL_good), release(a.cos_dir), release(a.I_sigma), release(a.I_);
    release(a.HKL_search_ok);
    a.allocated = false;
}

// Puts the reflection part of the program back to its starting values. The arrays stay unallocated
// afterwards, and the next READ_DATA_FILE allocates them again.
void reset_hkl_state() {
    deallocate_HKL_arrays();
    deallocate_ZGF_data();
    HKL_arrays = HKL_arrays_type{};
    hkl_file_state = hkl_file_state_type{};
    hkl_sort_requests = hkl_sort_requests_type{};
    hkl_tools = hkl_tools_state_type{};
    hkl_keyword_flags = hkl_keyword_flags_type{};
}

// Returns 1/d^2 from the cell lengths and the angles in degrees, by way of the reciprocal cell. A
// cubic cell of 10 has a volume of 1000 and reciprocal edges of 100/1000 = 0.1, so (1 0 0) gives
// 0.01 and d = 10. The indices are reals, so fractional ones can be used too. The volume must not
// be zero.
float calcul_inv_d2(float h, float k, float l, const std::array<float, 6>& cell) {
    float a = cell[0], b = cell[1], c = cell[2];
    float al = cell[3] * pi / 180.0f, be = cell[4] * pi / 180.0f, ga = cell[5] * pi / 180.0f;
    float ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga);
    float sa = std::sin(al), sb = std::sin(be), sg = std::sin(ga);
    float V = a * b * c * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
    float as = b * c * sa / V, bs = c * a * sb / V, cs = a * b * sg / V;
    float cas = (cb * cg - ca) / (sb * sg), cbs = (cg * ca - cb) / (sg * sa), cgs = (ca * cb - cg) / (sa * sb);
    return h * h * as * as + k * k * bs * bs + l * l * cs * cs +
           2.0f * (h * k * as * bs * cgs + h * l * as * cs * cbs + k * l * bs * cs * cas);
}

void stop_on_full_HKL_arrays(bool with_author) {
    write_screen_and_log("");
    write_screen_and_log("  >> Number of reflections larger than arrays dimensions.");
    write_screen_and_log("     Change the hkl array in the tavrex.ini setting file");
    write_screen_and_log("     if lower than 500000 or contact the author of TAVREX");
    if (with_author) {
        write_screen_and_log("     (" + trim_right(program.author) + ")");
        write_screen_and_log("     " + trim_right(program.mail));
    }
    write_screen_and_log("     Program will be stopped.");
    write_screen_and_log("");
    // check_and_store_HKL relies on the run ending here: it goes on to write at index n_ref with
    // no further test. The status 1 marks the run as failed.
    rt::stop_program(1);
}

// Appends one reflection. F2 and sig are references, and the repairs made to weak values are seen
// by the caller, so a reader that needs the values as read must use them before this call.
void check_and_store_HKL(int h, int k, int l, float& F2, float& sig, int code, const std::array<float, 6>& cos) {
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    // Arrays smaller than the capacity (not allocated after a reset) stop the same way: a
    // store past their end would write outside them.
    if (a.n_ref + 1 > a.Max_ref || a.n_ref + 1 > static_cast<int>(a.h.size())) stop_on_full_HKL_arrays(true);
    // The index is the old count, and n_ref is already one higher for the rest of the method, as
    // in the echo at the end. The readers also find the new reflection at n_ref - 1.
    int i = a.n_ref++;
    if (F2 < 1.0e-5f) {
        if (f.HKL_keep_negative) {
            ++a.n_I_neg;
        } else {
            // An intensity of -2 becomes 0.0001, and a missing sigma becomes its root, 0.01, which
            // just meets the lowest sigma accepted below. These replaced intensities are not added
            // to n_I_neg.
            F2 = std::max(F2, 0.0001f);
            if (sig < 1.0e-5f) sig = std::sqrt(std::fabs(F2));
        }
    }
    if (3.0f * sig <= F2) ++a.n_I_3sig;
    if (2.0f * sig <= F2) ++a.n_I_2sig;
    // Without a cell nothing is derived here, and calcul_theta can do it later from the stored
    // indices. theta_computed is set only when both the cell and the wavelength are known.
    if (cell_state.keyword_CELL) {
        float Q = calcul_inv_d2(static_cast<float>(h), static_cast<float>(k), static_cast<float>(l), current_cell());
        // Since sin(theta)/lambda is 1/(2d), it is half the root of 1/d^2: a Q of 0.01 gives 0.05,
        // and from that d = 10.
        a.sinTheta_lambda[i] = std::sqrt(Q) / 2.0f;
        a.d_hkl[i] = 1.0f / (2.0f * a.sinTheta_lambda[i]);
        if (beam_state.keyword_WAVE) {
            a.Theta_hkl[i] = theta_of(a.d_hkl[i]);
            a.theta_computed = true;
        }
    }
    a.h[i] = h, a.k[i] = k, a.l[i] = l;
    a.F2[i] = F2;
    // Later calculations divide by sigma or its square, so sig_F2 never receives less than 0.01.
    // The message shows the value found in the file.
    if (sig >= 0.01f) {
        a.sig_F2[i] = sig;
    } else {
        write_screen_and_log(rt::format("(A,3I4,A,F10.2,A)", "     !! (", h, k, l, ") : strange sigma (", sig,
                                        " fixed to 0.01) !!"));
        a.sig_F2[i] = 0.01f;
    }
    a.I_[i] = F2;
    a.I_sigma[i] = F2 / sig;
    a.code[i] = code;
    a.cos_dir[i] = cos;
    a.HKL_string[i] = rt::format("(A,3I4,A,F15.5)", "(", h, k, l, ")   F2= ", F2);
    // OUT_0 echoes every reflection: a step of 0 would divide by zero in the multiple test.
    if (f.out && test_multiple(a.n_ref, std::max(1, hkl_tools.out_step))) {
        if (f.HKL_free_format)
            write_screen_and_log(rt::format("(I8,2X,3I4,2F15.2)", a.n_ref, h, k, l, F2, sig));
        else
            write_screen_and_log(rt::format("(I8,2X,3I4,2F15.5,I4)", a.n_ref, h, k, l, F2, sig, code));
    }
}

// Fills in spacing and theta for a list stored before the cell and wavelength were known, or whose
// theta values are out of date. If either keyword is missing it returns with theta_computed
// unchanged, so callers test the keywords first. The order of the list is not touched.
void calcul_theta() {
    auto& a = HKL_arrays;
    trace("calcul_theta");
    if (!cell_state.keyword_CELL) {
        hkl_message("  !! CELL keyword mandatory for the Rint calculation procedure !!");
        return;
    }
    if (!beam_state.keyword_WAVE) {
        hkl_message("  !! WAVE keyword mandatory for the Rint calculation procedure !!");
        return;
    }
    trace("CALCUL_Q for all reflections", 3);
    auto cell = current_cell();
    for (int i = 0; i < a.n_ref; ++i) {
        float Q = calcul_inv_d2(static_cast<float>(a.h[i]), static_cast<float>(a.k[i]), static_cast<float>(a.l[i]), cell);
        a.sinTheta_lambda[i] = std::sqrt(Q) / 2.0f;
        a.d_hkl[i] = 1.0f / (2.0f * a.sinTheta_lambda[i]);
        // A spacing close to zero would be a divisor in theta_of, so such a reflection keeps the
        // theta it had.
        if (a.d_hkl[i] > 1.0e-6f) a.Theta_hkl[i] = theta_of(a.d_hkl[i]);
    }
    a.theta_computed = true;
}

// Reports on the first n_ref entries of the arrays. The counts above 2 and 3 sigma were collected
// while storing, whereas the extremes and means are taken from the arrays now, after any scaling.
void write_read_statistics() {
    auto& a = HKL_arrays;
    int n = a.n_ref;
    if (n == 0) return;  // no reflection: the percentages would divide by zero and print NaN
    auto pct = [&](int c) { return 100.0f * static_cast<float>(c) / static_cast<float>(n); };
    write_screen_and_log(rt::format("(A,I8,A,F6.2,A)", "  >> Number of reflections with I > 2sig.: ", a.n_I_2sig,
                                    "  (", pct(a.n_I_2sig), "%)"));
    write_screen_and_log(rt::format("(A,I8,A,F6.2,A)", "  >> Number of reflections with I > 3sig.: ", a.n_I_3sig,
                                    "  (", pct(a.n_I_3sig), "%)"));
    write_screen_and_log(rt::format("(A,I8,A,F6.2,A)", "  >> Number of reflections with I < 0.   : ", a.n_I_neg,
                                    "  (", pct(a.n_I_neg), "%)"));
    write_screen_and_log("");
    auto range = [&](const std::vector<int>& v, const char* label) {
        auto [lo, hi] = std::minmax_element(v.begin(), v.begin() + n);
        write_screen_and_log(rt::format("(A,I4,2X,I4)", label, *lo, *hi));
    };
    range(a.h, "                           . h_min, h_max: ");
    range(a.k, "                           . k_min, k_max: ");
    range(a.l, "                           . l_min, l_max: ");
    write_screen_and_log("");
    int max_code = *std::max_element(a.code.begin(), a.code.begin() + n);
    // The largest code is printed as the number of scans; files without a code column store 0, and
    // the line is left out.
    if (max_code != 0) {
        write_screen_and_log(rt::format("(A,I3)", "                           . number of scans: ", max_code));
        write_screen_and_log("");
    }
    float F2max = -std::numeric_limits<float>::max(), F2min = std::numeric_limits<float>::max();
    float sF2 = 0, ssig = 0, sratio = 0;
    for (int i = 0; i < n; ++i) {
        F2max = std::max(F2max, a.F2[i]);
        F2min = std::min(F2min, a.F2[i]);
        sF2 += a.F2[i];
        ssig += a.sig_F2[i];
        // The mean of the ratios is not the ratio of the means printed below it. For 100 with
        // sigma 2 and 10 with sigma 5 the first is (50 + 2)/2 = 26 and the second 55/3.5 = 15.71.
        sratio += a.F2[i] / a.sig_F2[i];
    }
    float fn = static_cast<float>(n);
    write_screen_and_log(rt::format("(A,F15.2)", "                           . Max. of intensity: ", F2max));
    write_screen_and_log(rt::format("(A,F15.2)", "                           . Min. of intensity: ", F2min));
    write_screen_and_log(rt::format("(A,F15.2)", "                           . <F2>             : ", sF2 / fn));
    write_screen_and_log(rt::format("(A,F15.2)", "                           . <sig>            : ", ssig / fn));
    write_screen_and_log(rt::format("(A,F15.2)", "                           . <F2/sig>         : ", sratio / fn));
    write_screen_and_log(rt::format("(A,F15.2)", "                           . <F2>/<sig>       : ", sF2 / ssig));
    write_screen_and_log("");
    if (cell_state.keyword_CELL) {
        auto frange = [&](const std::vector<float>& v, const char* label, const char* layout) {
            auto [lo, hi] = std::minmax_element(v.begin(), v.begin() + n);
            write_screen_and_log(rt::format(layout, label, *lo, *hi));
        };
        frange(a.sinTheta_lambda, "                           . STL_min, STL_max (A-1)     :  ", "(A,F6.3,2X,F6.3)");
        frange(a.d_hkl, "                           . d_min, d_max (A)           :  ", "(A,F6.3,2X,F6.3)");
        if (beam_state.keyword_WAVE) {
            frange(a.Theta_hkl, "                           . theta_min, theta_max (deg.):  ", "(A,F6.2,2X,F6.2)");
            write_screen_and_log("");
        }
    }
}

// status becomes true only after a reader has succeeded, so an early return leaves it false. A
// mode of six characters, as "no_out", skips the total and the statistics, but not the notes on a
// created file.
void READ_DATA_FILE(bool& status, std::string_view mode) {
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    trace("READ_DATA_FILE");
    if (details_on_screen) {
        write_screen_and_log("");
        write_screen_and_log(f.HKL_keep_negative
                                 ? "  ... Reading data (All negative intensities reflections will be treated as they are) ..."
                                 : "  ... Reading data (All negative intensities reflections will be replaced by 0.0001) ...");
        write_screen_and_log("");
    }
    status = false;
    // After RESET the arrays are freed: storing into them would write past their end (a
    // crash), so a read that finds them freed allocates them first.
    if (!a.allocated) allocate_HKL_arrays();
    // Setting n_ref to 0 is enough to drop the old list, as the new reflections overwrite the
    // entries one after another. The flags have to fall with it, or the next calculation would
    // trust the order and the angles of the old list.
    std::fill(a.code.begin(), a.code.end(), 0);
    a.n_ref = 0;
    a.n_I_2sig = a.n_I_3sig = a.n_I_neg = 0;
    a.HKL_SHELX_file.clear();
    a.HKL_already_read = false;
    a.sorted_by_theta = false;
    // Theta values of an earlier list do not belong to this one.
    a.theta_computed = false;
    // Only the readers that scale their list receive this variable; for the others it stays 0 and
    // no divisor is reported.
    int power = 0;
    bool ok = false;
    // The flags are tested in this order and the first one set decides. The reader's result tells
    // whether the list and its copy are complete.
    if (f.kind_HKL) ok = read_hkl_kind(power);
    else if (f.kind_CIF) ok = read_cif_kind();
    else if (f.kind_RAW) ok = read_raw_kind(power);
    else if (f.kind_M91) ok = read_m91_kind();
    else if (f.kind_M95) ok = read_m95_kind();
    else if (f.kind_INT) ok = read_int_kind();
    else if (f.kind_COL) ok = read_col_kind();
    else {
        hkl_message("  >>>> Unknown extension for data file <<<<");
        rt::close(hkl_file_unit);
        rt::close(hkl_copy_unit);
        return;
    }
    if (!ok) {
        rt::close(hkl_copy_unit);
        return;
    }
    status = true;
    rt::close(hkl_file_unit);
    rt::close(hkl_copy_unit);
    bool no_out = trim_right(mode).size() == 6;
    if (!no_out) {
        if (details_on_screen) {
            write_screen_and_log("");
            write_screen_and_log(rt::format("(A,I8)", "  >> Total number of reflections:          ", a.n_ref));
        }
        if (a.n_ref == 0) {
            status = false;
            return;
        }
        if (details_on_screen) write_read_statistics();
    }
    // A file of the HKL kind gets a copy only when its intensities had to be scaled, while a
    // successful read of another kind has always created one.
    if (!f.kind_HKL || power > 0) {
        write_screen_and_log("");
        write_screen_and_log("   ==> " + trim_right(a.HKL_SHELX_file) + " FILE has been created (SHELX format)");
        write_screen_and_log("");
    }
    if (power > 0) {
        // The divisor is rebuilt from the exponent for the message: a power of 2 is reported as
        // 100.
        int divisor = 1;
        for (int i = 0; i < power; ++i) divisor *= 10;
        write_screen_and_log("   >> F2 and sigmas have been divided by " + adjust_left(rt::format("(I6)", divisor)) +
                             ".");
    }
    write_screen_and_log("");
    // Done last, so that the CIF sections take the list after any scaling, and only if the output
    // file has already been opened.
    if (structure_requests.keyword_create_CIF && rt::is_open(CIF_output_unit)) {
        // The two sections write reflections 1 to n_ref of the reflection arrays.
        write_CIF_file("DATA_LIMITS");
        write_CIF_file("HKL_DATA");
    }
}

}  // namespace tavrex
