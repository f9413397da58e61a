/*
 * Turns a reference keyword into a block of text taken from CIF_item, which is only read here and
 * so must be filled beforehand. reference_code maps the keyword to a short code, request_reference
 * raises the flag of that code, and write_requested_references later hands raised codes to
 * write_ref, which can also be called directly. write_ref picks the data and a block helper. The
 * helpers print to screen and log first and only then ask CIF_part_on whether the block also goes
 * to the CIF channel; SIR and SPF have no file part. The channel is left open between blocks, so
 * later ones follow on in the same file.
 */
#include "tavrex/cif_archive/tavrex_cif_references.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "runtime/channels.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

namespace {

using field = std::string CIF_device_texts::*;
using item = std::pair<const char*, field>;

// Each item ties a data name to a pointer to member, so one list can be applied to any entry of
// the device catalogue. The lists further down copy these constants while the program starts, so
// the items must stay defined above them.
const item device_type{"_diffrn_measurement_device_type", &CIF_device_texts::diffrn_measurement_device_type};
const item method{"_diffrn_measurement_method", &CIF_device_texts::diffrn_measurement_method};
const item wavelength{"_diffrn_radiation_wavelength", &CIF_device_texts::diffrn_radiation_wavelength};
const item radiation_type{"_diffrn_radiation_type", &CIF_device_texts::diffrn_radiation_type};
const item radiation_source{"_diffrn_radiation_source", &CIF_device_texts::diffrn_radiation_source};
const item monochromator{"_diffrn_radiation_monochromator", &CIF_device_texts::diffrn_radiation_monochromator};
const item probe{"_diffrn_radiation_probe", &CIF_device_texts::diffrn_radiation_probe};
const item detector{"_diffrn_detector", &CIF_device_texts::diffrn_detector};
const item resolution{"_diffrn_detector_area_resol_mean", &CIF_device_texts::diffrn_detector_area_resol_mean};
const item source{"_diffrn_source", &CIF_device_texts::diffrn_source};
const item measurement_device{"_diffrn_measurement_device", &CIF_device_texts::diffrn_measurement_device};

// The order of a list is the order in which its lines are written.
const std::vector<item> items_A{device_type, method, wavelength, radiation_type, radiation_source,
                                monochromator, probe, detector, resolution};
const std::vector<item> items_A_short{device_type, method,        wavelength, radiation_type,
                                      radiation_source, monochromator, probe,  detector};
const std::vector<item> items_B{device_type, method, wavelength, radiation_source, monochromator, probe, detector,
                                resolution};
// Used for the SUPERNOVA screen part only; its file part goes by items_B, which holds no radiation
// type and names each item once, as a CIF data block requires.
const std::vector<item> items_C{device_type,   method, wavelength,       radiation_type, radiation_source,
                                monochromator, probe,  radiation_source, detector,       resolution};
const std::vector<item> items_D{source, wavelength, radiation_type, radiation_source, monochromator, probe,
                                detector, resolution, measurement_device, device_type, method};
// Holds the same eleven items as items_D, with the probe moved ahead of the radiation source and
// monochromator: KCCD uses items_D on the screen and items_E in the file.
const std::vector<item> items_E{source,   wavelength, radiation_type,     probe,       radiation_source, monochromator,
                                detector, resolution, measurement_device, device_type, method};

// Fills up but never cuts, and adds no blank when the text already reaches the width. A width must
// therefore exceed the longest data name: _diffrn_detector_area_resol_mean has 32 characters, so a
// width of 34 leaves two blanks before the value.
std::string pad(std::string s, std::size_t w) {
    if (s.size() < w) s.resize(w, ' ');
    return s;
}

const std::string dashes = "#----------------------------------------------------------------------------#";

void screen_box(const char* title) {
    write_screen_and_log("");
    write_screen_and_log(dashes);
    write_screen_and_log(title);
    write_screen_and_log(dashes);
    write_screen_and_log("");
}

// Either switch is enough. The second holds the result of the latest test_CIF_argument call, so
// the answer can change between two blocks.
bool CIF_part_on() { return keyword_ACTA || keyword_CIF_switch; }

// tavrex.cif on the CIF channel, added to at its end. Open here, the channel holds tavrex.cif
// already (the writers that connect it to another file close it or give it back).
void open_results_CIF() {
    if (rt::is_open(CIF_output_unit)) return;
    if (rt::file_exists("tavrex.cif"))
        rt::open_append(CIF_output_unit, "tavrex.cif");
    else
        rt::open_write(CIF_output_unit, "tavrex.cif", rt::Replace::at_close);
}

// Needs the channel open, so each block calls open_results_CIF before its first line.
void cif_line(const std::string& text) { write_line_to_unit(CIF_output_unit, text); }

// The device number indexes the catalogue without a check; write_ref passes 0 to 6. Screen and
// file have their own list and column width because some devices order or select their items
// differently in the two.
void device_block(int device, const std::vector<item>& screen, std::size_t screen_width,
                  const std::vector<item>& cif, std::size_t cif_width) {
    const auto& d = CIF_item.device_catalogue[device];
    screen_box("#                   DATA COLLECTION                                          #");
    for (auto [name, f] : screen) write_screen_and_log(pad(name, screen_width) + trim_right(d.*f));
    if (!CIF_part_on()) return;
    open_results_CIF();
    write_CIF_section_header("DATA COLLECTION");
    // An empty value is written as unknown: a data name alone would leave the file unreadable.
    for (auto [name, f] : cif) {
        // Trimming comes before the test, so a value of blanks alone also counts as empty. With a
        // width of 35, an empty detector gives _diffrn_detector (16 characters), 19 blanks and
        // then the question mark.
        std::string value = trim_right(d.*f);
        cif_line(pad(name, cif_width) + (value.empty() ? std::string("?") : value));
    }
    cif_line("");
}

// Texts are matched to names by position alone: 0 is data collection, 1 cell refinement, 2 data
// reduction. The arrays in CIF_item must keep that order, or a program is credited with the wrong
// step.
void programs_block(const std::array<std::string, 3>& texts) {
    static const char* const names[3] = {"_computing_data_collection", "_computing_cell_refinement",
                                         "_computing_data_reduction"};
    screen_box("#                   COMPUTER PROGRAMS USED                                   #");
    for (int i = 0; i < 3; ++i) write_screen_and_log(pad(names[i], 32) + trim_right(texts[i]));
    write_screen_and_log("");
    if (!CIF_part_on()) return;
    open_results_CIF();
    write_CIF_section_header("COMPUTER PROGRAMS USED");
    for (int i = 0; i < 3; ++i) cif_line(pad(names[i], 31) + trim_right(texts[i]));
    cif_line("");
}

// N is deduced from the array, while count says how many lines to write from the start; count must
// not exceed N, as nothing checks it. The screen gets the lines trimmed, the file gets them as
// stored and without a section header.
template <std::size_t N>
void lines_block(const char* title, const std::array<std::string, N>& lines, int count) {
    screen_box(title);
    for (int i = 0; i < count; ++i) write_screen_and_log(trim_right(lines[i]));
    if (!CIF_part_on()) return;
    open_results_CIF();
    for (int i = 0; i < count; ++i) cif_line(lines[i]);
    cif_line("");
}

}  // namespace

void test_CIF_argument(int argument_count) {
    if (debug.debug_level_2) write_debug_trace(2, "test_CIF_argument");
    // Cleared first, so a match from an earlier keyword does not carry over; a call with a count
    // of zero therefore turns the switch off. At most 20 arguments are looked at.
    keyword_CIF_switch = false;
    for (int i = 0; i < argument_count && i < 20; ++i) {
        const std::string w = trim_right(keyword_input.argument[i]);
        // A prefix test that heeds case: CIF and ACTA_1 raise the switch, while cif and ACT do
        // not.
        if ((w.size() >= 3 && w.rfind("CIF", 0) == 0) || (w.size() >= 4 && w.rfind("ACTA", 0) == 0)) {
            keyword_CIF_switch = true;
            return;
        }
    }
}

// Names must match in full and in case. Short forms exist for some codes only: KCCD gives KCCD,
// but SUPERNOVA without REF_ gives an empty string. A new code also needs a branch in
// request_reference and in write_ref, and a place in write_requested_references if a batch run is
// to write it.
std::string reference_code(const std::string& k) {
    struct entry {
        std::initializer_list<const char*> names;
        const char* code;
    };
    static const entry table[] = {
        {{"REF_APEX", "REF_APEXII", "WRITE_APEX", "WRITE_APEXII", "APEX", "APEXII"}, "APEX"},
        {{"REF_KCCD", "KCCD"}, "KCCD"},
        {{"REF_SUPERNOVA"}, "SUPERNOVA"},
        {{"REF_X2S", "REF_SMART_X2S"}, "X2S"},
        {{"REF_XCALIBUR"}, "XCALIBUR"},
        {{"REF_D8V_CU"}, "D8V_CU"},
        {{"REF_D8V_MO"}, "D8V_MO"},
        {{"REF_EVAL", "REF_EVALCCD", "WRITE_EVAL", "WRITE_EVALCCD", "EVAL", "EVALCCD"}, "EVAL"},
        {{"REF_DENZO", "WRITE_DENZO", "DENZO"}, "DENZO"},
        {{"REF_SADABS", "REF_SAD", "SADABS"}, "SADABS"},
        {{"REF_ABS_CRYSALIS"}, "ABS_CRYSALIS"},
        {{"REF_SHELX"}, "SHELX"},
        {{"REF_SIR"}, "SIR"},
        {{"REF_SPF", "REF_SUPERFLIP", "SPF", "SUPERFLIP"}, "SPF"},
    };
    for (const auto& [names, code] : table)
        for (const char* n : names)
            if (k == n) return code;
    return std::string();
}

// Flags are only raised here, never lowered, so asking twice for one reference still gives one
// block. An empty or unknown code changes nothing, which lets the result of reference_code be
// passed on untested.
void request_reference(const std::string& code) {
    auto& q = reference_requests;
    if (code == "APEX") q.APEX = true;
    else if (code == "X2S") q.X2S = true;
    else if (code == "D8V_CU") q.D8V_CU = true;
    else if (code == "D8V_MO") q.D8V_MO = true;
    else if (code == "KCCD") q.KCCD = true;
    else if (code == "SUPERNOVA") q.SUPERNOVA = true;
    else if (code == "XCALIBUR") q.XCALIBUR = true;
    else if (code == "EVAL") q.EVAL = true;
    else if (code == "DENZO") q.DENZO = true;
    else if (code == "SHELX") q.SHELX = true;
    else if (code == "SIR") q.SIR = true;
    else if (code == "SPF") q.SPF = true;
    else if (code == "SADABS") q.SADABS = true;
    else if (code == "ABS_CRYSALIS") q.ABS_CRYSALIS = true;
}

// The fixed table sets the order, not the order of the requests: KCCD asked before APEX is still
// written after it. The flags stay up afterwards, so a second call writes the same blocks again.
void write_requested_references() {
    const auto& q = reference_requests;
    const std::pair<bool, const char*> order[] = {{q.APEX, "APEX"}, {q.X2S, "X2S"},   {q.D8V_CU, "D8V_CU"},
                                                  {q.D8V_MO, "D8V_MO"}, {q.KCCD, "KCCD"}, {q.EVAL, "EVAL"},
                                                  {q.DENZO, "DENZO"}, {q.SADABS, "SADABS"}};
    for (const auto& [on, code] : order)
        if (on) write_ref(code);
}

// Takes codes, not keywords: REF_APEX matches no branch, while APEX does. The numbers given to
// device_block are fixed positions in the device catalogue, so reordering the catalogue means
// changing them here.
void write_ref(std::string_view code_in) {
    const std::string code = trim_right(code_in);
    if (debug.debug_level_2) write_debug_trace(2, "write_ref (" + code + ")");
    const auto& r = CIF_item;
    if (code == "APEX") {
        device_block(0, items_A, 34, items_A, 35);
    } else if (code == "X2S") {
        device_block(3, items_A, 34, items_A, 35);
    } else if (code == "D8V_CU") {
        // The short list differs from items_A only in leaving out the detector resolution.
        device_block(5, items_A_short, 34, items_A_short, 35);
    } else if (code == "D8V_MO") {
        device_block(6, items_A_short, 34, items_A_short, 35);
    } else if (code == "XCALIBUR") {
        device_block(4, items_B, 34, items_B, 34);
    } else if (code == "SUPERNOVA") {
        device_block(2, items_C, 34, items_B, 34);
    } else if (code == "KCCD") {
        device_block(1, items_D, 40, items_E, 39);
    } else if (code == "DENZO") {
        programs_block(r.DENZO_computing_references);
    } else if (code == "EVAL") {
        programs_block(r.EVAL_computing_references);
    } else if (code == "SADABS") {
        lines_block("#                   ABSORPTION CORRECTION                                    #",
                    r.SADABS_absorption_lines, 5);
    } else if (code == "ABS_CRYSALIS") {
        lines_block("#                   ABSORPTION CORRECTION                                    #",
                    r.CrysAlis_absorption_lines, 7);
    } else if (code == "SHELX") {
        screen_box("#                   COMPUTER PROGRAMS USED                                   #");
        const auto& x = r.SHELX_reference_lines;
        for (int i = 0; i < 6; ++i) write_screen_and_log(trim_right(x[i]));
        // Three further groups of four lines, 9 to 12, 13 to 16 and 17 to 20, are shown on request
        // only; the file part gets just the first six lines either way.
        if (details_on_screen)
            for (int first : {9, 13, 17}) {
                write_screen_and_log("");
                for (int i = first; i < first + 4; ++i) write_screen_and_log(trim_right(x[i]));
            }
        if (CIF_part_on()) {
            open_results_CIF();
            for (int i = 0; i < 6; ++i) cif_line(x[i]);
            cif_line("");
        }
    } else if (code == "SIR") {
        screen_box("#                        SIR TEAM PROGRAMS                                   #");
        const auto& s = r.SIR_reference_lines;
        // The lines come in three groups of four. Without details only the first line of each
        // group is shown, at 0, 4 and 8.
        if (details_on_screen) {
            for (int first : {0, 4, 8}) {
                write_screen_and_log("");
                for (int i = first; i < first + 4; ++i) write_screen_and_log(trim_right(s[i]));
            }
        } else {
            write_screen_and_log("");
            for (int i : {0, 4, 8}) write_screen_and_log(trim_right(s[i]));
        }
    } else if (code == "SPF") {
        screen_box("#                        SUPERFLIP PROGRAM                                   #");
        const auto& s = r.SUPERFLIP_reference_lines;
        // As for SIR but with a single group: all four lines, or just the first.
        if (details_on_screen) {
            write_screen_and_log("");
            for (int i = 0; i < 4; ++i) write_screen_and_log(trim_right(s[i]));
        } else {
            write_screen_and_log(trim_right(s[0]));
        }
    }
}

}  // namespace tavrex
