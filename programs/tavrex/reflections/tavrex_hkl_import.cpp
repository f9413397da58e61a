// SAINT .raw reflection files: conversion to a SHELX-format file, or a CIF reflection loop
// appended to import.cif.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"

namespace tavrex {

namespace {

// Converts reflection files read on raw_unit into a fixed-column hkl file or into a CIF loop
// appended to import.cif, both written on output_unit. READ_RAW_FILE loads the whole input into
// HKL_arrays, rescales it if needed and then writes; raw_file_start reaches it from a single word.
// READ_SHELX_HKL instead copies record by record, and needs an earlier call with mode "cos", which
// leaves in HKL_arrays.cos_dir_present whether the loop gets direction cosines. A record refused
// during an import removes import.cif before the program stops.
constexpr int raw_unit = 37, output_unit = 38;

// Writes to output_unit, so that channel must already be open on import.cif.
void write_cif_box(const std::string& title) { write_CIF_section_header(title, output_unit); }

// The import stops on reflections it cannot read: import.cif, made anew by this run, is
// not left with a part of them.
[[noreturn]] void abandon_import_cif() {
    // The channel is closed first because some platforms refuse to delete an open file.
    rt::close(output_unit);
    std::error_code ec;
    // With the error code argument a failed removal does not throw, so the stop with status 1 is
    // still reached.
    std::filesystem::remove("import.cif", ec);
    rt::stop_program(1);
}

}  // namespace

// Accepts a name ending in .raw in either case, with or without a leading RAW=: "raw=abc.raw"
// converts abc.raw. True means that the word was taken as a raw file name, not that the conversion
// succeeded, since READ_RAW_FILE returns normally when the file is missing.
bool raw_file_start(const std::string& word) {
    std::string name = word;
    if (odx::Upper_Case(name.substr(0, 4)) == "RAW=") name = name.substr(4);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || odx::Upper_Case(name.substr(dot + 1)) != "RAW") return false;
    READ_RAW_FILE("1", name);
    return true;
}

// Mode "cos" examines the first record and returns without touching import.cif; another mode does
// the import, relying on the cosine flag and the HKL_format which that first call may have
// changed.
void READ_SHELX_HKL(std::string_view mode_in) {
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    std::string mode = trim_right(mode_in);
    if (debug.debug_level_2) write_debug_trace(2, "READ_SHELX_HKL (" + mode + ")");
    std::string name = trim_right(saint_import.HKL_file);
    if (name.empty()) {
        const std::string& p4p = saint_import.P4P_file;
        // Searched in upper case but cut from p4p itself: positions agree in both strings, and the
        // name keeps its own case.
        std::string U = odx::Upper_Case(p4p);
        auto b = U.find("_0M.P4P");
        std::string second;
        if (b != std::string::npos) {
            // The hkl file with the same stem is tried first, then the one without or with the _0m
            // suffix. "abc_0m.p4p" gives abc_0m.HKL, then abc.HKL; "abc.p4p" gives abc.HKL, then
            // abc_0M.HKL.
            name = p4p.substr(0, p4p.find('.') + 1) + "HKL";
            second = p4p.substr(0, b) + ".HKL";
        } else {
            auto q = U.find(".P4P");
            if (q == std::string::npos) q = p4p.size();
            name = p4p.substr(0, std::min(q + 1, p4p.size())) + "HKL";
            second = p4p.substr(0, q) + "_0M.HKL";
        }
        if (!rt::file_exists(name)) {
            name = second;
            if (!rt::file_exists(name)) stop_on_missing_file(name);
        }
    } else if (!rt::file_exists(name)) {
        stop_on_missing_file(name);
    }
    if (mode == "cos") {
        write_screen_and_log(" ");
        write_screen_and_log("  . HKL file: " + name);
    }
    rt::close(raw_unit);
    // The result is not tested here: a missing file has already led to stop_on_missing_file above.
    rt::open_read(raw_unit, name);
    if (mode == "cos") {
        a.cos_dir_present = false;
        // Upper-cased: "(3i4,2f8.2)" from tavrex.ini is the same layout, and kept it would leave
        // the six cosine columns of the file unread.
        if (odx::Upper_Case(f.HKL_format).substr(0, 11) == "(3I4,2F8.2)") f.HKL_format = HKL_default_format;
        std::string line;
        int h = 0, k = 0, l = 0, batch = 0;
        float F2 = 0, sig = 0;
        std::array<float, 6> c{};
        if (!rt::read_record(raw_unit, line).ok() ||
            !rt::read_from(line, f.HKL_format, h, k, l, F2, sig, batch, c).ok()) {
            write_screen_and_log(" ");
            write_screen_and_log("  ! Error reading .hkl file. Wrong format " + trim_right(f.HKL_format) + " ?");
            write_screen_and_log(" ");
            rt::close(raw_unit);
            rt::stop_program(1);
        }
        // One component of at least 1.0e-6 is enough to set the flag; six zeros leave it false.
        a.cos_dir_present = std::any_of(c.begin(), c.end(), [](float x) { return !(x < 1.0e-6f); });
        rt::close(raw_unit);
        return;
    }
    rt::close(output_unit);
    // Appending keeps the CIF items already in the file; the loop goes after them.
    if (!rt::open_append(output_unit, "import.cif").ok()) {
        rt::close(raw_unit);
        hkl_message("   >>> Error opening the import.cif file <<<");
        return;
    }
    write_cif_box(a.cos_dir_present ? "HKL DATA from SAINT"
                                    : saint_import.TWINABS ? "HKL DATA from TWINABS" : "HKL DATA from SADABS");
    for (const char* item : {"loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
                             "_refln_F_squared_sigma", "_refln_scale_group_code"})
        rt::write_record(output_unit, item);
    // These six names must stay under the same condition as the cosine values written below. A CIF
    // loop assigns values to names by count, so 7 names with 13 values per reflection would shift
    // all the following rows.
    if (a.cos_dir_present)
        for (const char* item : {"_refln_nonius_incident_cos_astar", "_refln_nonius_incident_cos_bstar",
                                 "_refln_nonius_incident_cos_cstar", "_refln_nonius_diffracted_cos_astar",
                                 "_refln_nonius_diffracted_cos_bstar", "_refln_nonius_diffracted_cos_cstar"})
            rt::write_record(output_unit, item);
    std::string line;
    // Covers h, k, l, F2 and sigma alone, so the cut test does not depend on the batch number or
    // cosine columns, which a plain file may lack.
    const auto ends = hkl_field_ends(f.HKL_format, "iiiff");
    int n = 0;
    while (rt::read_record(raw_unit, line).ok() && !trim_right(line).empty()) {
        ++n;
        int h = 0, k = 0, l = 0, batch = 0;
        float F2 = 0, sig = 0;
        std::array<float, 6> c{};
        // A line that does not match the format, or is cut short, stops the import: the
        // loop would lack reflections or hold wrong ones.
        bool read = rt::read_from(line, f.HKL_format, h, k, l, F2, sig, batch, c).ok();
        // A 0 0 0 record is exempt from the cut test, so a short one does not stop the import.
        if (!read || (!(h == 0 && k == 0 && l == 0) && hkl_record_cut(line, ends))) {
            hkl_line_error(n);
            rt::close(raw_unit);
            // Does not return, and closes output_unit alone; raw_unit therefore has to be closed
            // before it.
            abandon_import_cif();
        }
        rt::write_record(output_unit, trim_right(rt::format("(I4,2I5,2F9.2,I5)", h, k, l, F2, sig, batch)));
        // The cosines go on a second line of the same row; CIF takes line breaks as plain
        // separators.
        if (a.cos_dir_present) rt::write_record(output_unit, trim_right(rt::format("(F8.5,5(1X,F8.5))", c)));
    }
    write_cif_box("END OF CIF FILE");
    rt::close(output_unit);
    rt::close(raw_unit);
}

void stop_on_missing_file(const std::string& name) {
    write_screen_and_log(" ");
    write_screen_and_log("  !! " + trim_right(name) + " does not exist. Program is stopped !!");
    write_screen_and_log(" ");
    rt::stop_program(1);
}

// Mode "1" writes a new <base>_raw.HKL, while the import mode "2" appends to import.cif. Both
// replace the reflection list in HKL_arrays, and the rescaling below changes the stored F2 and
// sigma too.
void READ_RAW_FILE(std::string_view mode_in, const std::string& raw_name) {
    auto& a = HKL_arrays;
    std::string mode = trim_right(mode_in);
    if (debug.debug_level_2) write_debug_trace(2, "READ_RAW_FILE (" + mode + ")");
    std::string name = trim_right(raw_name);
    bool exists = false;
    test_file_exist(name, exists, "out");
    if (!exists) {
        // The run that was to convert it has failed.
        failed_input_file = name;
        return;
    }
    if (!a.allocated) allocate_HKL_arrays();
    rt::close(raw_unit);
    rt::open_read(raw_unit, name);
    a.n_ref = 0;
    std::string line;
    while (rt::read_record(raw_unit, line).ok()) {
        // Blank lines are passed over here, whereas READ_SHELX_HKL takes the first one as the end
        // of the data.
        if (trim_right(line).empty()) continue;
        // Tested before a slot is taken, against both the set limit and the real array size, so
        // the index i below stays inside the arrays.
        if (a.n_ref >= a.Max_ref || a.n_ref >= static_cast<int>(a.h.size())) stop_on_full_HKL_arrays(false);
        int h = 0, k = 0, l = 0, batch = 0;
        float F2 = 0, sig = 0;
        std::array<float, 6> c{};
        // F2 and sigma are read as free values from column 13, so their decimals need not fit
        // F8.2. The batch number is at fixed columns 29-32 and the six cosines at 33-80; a shorter
        // line gives empty pieces instead of an out-of-range substr.
        std::string tail = line.size() > 12 ? line.substr(12) : std::string();
        std::string from29 = line.size() > 28 ? line.substr(28) : std::string();
        // A line that does not read, or is cut short, stops the conversion before anything
        // is written.
        if (!rt::read_from(line, "(3I4)", h, k, l).ok() || !rt::read_list_from(tail, F2, sig).ok() ||
            !rt::read_from(from29, "(I4,6F8.5)", batch, c).ok() || hkl_raw_record_cut(line)) {
            hkl_line_error(a.n_ref + 1);
            rt::close(raw_unit);
            // import.cif has not been opened by this function yet: what gets removed is the
            // content written before the call.
            if (mode == "2") abandon_import_cif();
            rt::stop_program(1);
        }
        // The count rises after the tests, so a refused line takes no slot.
        int i = a.n_ref++;
        a.h[i] = h, a.k[i] = k, a.l[i] = l;
        a.F2[i] = F2, a.sig_F2[i] = sig, a.code[i] = batch, a.cos_dir[i] = c;
    }
    rt::close(raw_unit);
    std::string output = hkl_base_name(name) + "_raw.HKL";
    rt::close(output_unit);
    bool opened = mode == "1" ? rt::open_write(output_unit, output, rt::Replace::at_close).ok()
                              : rt::open_append(output_unit, "import.cif").ok();
    if (!opened) {
        hkl_message("   >>> Error opening the " + (mode == "1" ? output : std::string("import.cif")) + " file <<<");
        return;
    }
    int divisions = 0;
    if (a.n_ref > 0) {  // max_element of an empty F2 range would be dereferenced past the list
        // The range ends at n_ref because the array can be longer than the list, and elements past
        // it do not belong to this file.
        float F2max = *std::max_element(a.F2.begin(), a.F2.begin() + a.n_ref);
        // F8.2 holds at most 99999.99. A greatest F2 of 2500000 becomes 250000, then 25000, so
        // divisions is 2 and the message reports 10**2. Sigma is divided along with F2, which
        // keeps F2/sigma unchanged.
        while (F2max > 99999.99f) {
            F2max /= 10.0f;
            for (int i = 0; i < a.n_ref; ++i) a.F2[i] /= 10.0f, a.sig_F2[i] /= 10.0f;
            ++divisions;
        }
    }
    if (mode == "1") {
        for (int i = 0; i < a.n_ref; ++i)
            rt::write_record(output_unit, trim_right(rt::format("(3I4,2F8.2,I4,6F8.5)", a.h[i], a.k[i], a.l[i], a.F2[i],
                                                                a.sig_F2[i], a.code[i], a.cos_dir[i])));
        rt::close(output_unit);
        write_screen_and_log(" ");
        write_screen_and_log(" >> " + output + " file (SHELX format) has been created.");
        if (divisions > 0) write_screen_and_log(rt::format("(A,I2)", " >> F2 and sigmas have been divided by 10**", divisions));
        write_screen_and_log(" ");
        return;
    }
    rt::write_record(output_unit, "");
    rt::write_record(output_unit, "#----------------------------------------------------------------------------#");
    rt::write_record(output_unit, "#                   HKL DATA from SAINT                                      #");
    rt::write_record(output_unit, "#----------------------------------------------------------------------------#");
    rt::write_record(output_unit, "");
    // The cosine names are unconditional here, as each raw record accepted above had its cosine
    // fields read; 13 names match the 7 + 6 values written per reflection.
    for (const char* item : {"loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
                             "_refln_F_squared_sigma", "_refln_scale_group_code", "_refln_nonius_incident_cos_astar",
                             "_refln_nonius_incident_cos_bstar", "_refln_nonius_incident_cos_cstar",
                             "_refln_nonius_diffracted_cos_astar", "_refln_nonius_diffracted_cos_bstar",
                             "_refln_nonius_diffracted_cos_cstar"})
        rt::write_record(output_unit, item);
    for (int i = 0; i < a.n_ref; ++i) {
        rt::write_record(output_unit, trim_right(rt::format("(I4,2I5,2F9.2,I5)", a.h[i], a.k[i], a.l[i], a.F2[i],
                                                            a.sig_F2[i], a.code[i])));
        rt::write_record(output_unit, trim_right(rt::format("(F8.5,5(1X,F8.5))", a.cos_dir[i])));
    }
    write_cif_box("END OF CIF FILE");
    rt::close(output_unit);
}

}  // namespace tavrex
