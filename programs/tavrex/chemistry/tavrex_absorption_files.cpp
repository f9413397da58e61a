/*
 * Collects absorption and scan data from the listings that lie beside the P4P file, and hands them
 * to the CIF items. Both readers work from the P4P file name, which must be set before, except
 * that the absorption reader prefers a listing name given to it. They gather values in the shared
 * absorption_listing, copy them to CIF_item and print a short summary. They do not depend on each
 * other, but use the same channel one after the other.
 */
#include "tavrex/chemistry/tavrex_absorption_files.h"

#include <algorithm>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

namespace {

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

// One channel serves both readers, so a listing has to be closed before the next one is opened.
constexpr int unit = 63;

// Searching backwards from position 0 can match only at the start, so the rest of the line is not
// scanned.
bool starts(const std::string& s, std::string_view t) { return s.rfind(t, 0) == 0; }
bool holds(const std::string& s, std::string_view t) { return s.find(t) != std::string::npos; }

// The text between the first occurrences of a and b (after a).
std::string between(const std::string& s, std::string_view a, std::string_view b) {
    // An absent marker gives an empty text, which the callers then fail to read as a number. The
    // blanks around the value are kept: "Rint = 0.05 for all" between "Rint =" and "for all" gives
    // " 0.05 ".
    auto p = s.find(a);
    if (p == std::string::npos) return {};
    p += a.size();
    auto q = s.find(b, p);
    return q == std::string::npos ? std::string() : s.substr(p, q - p);
}

// Reads into a local value first, so a text that is not a number leaves v as it was.
template <class T>
bool read_value(const std::string& text, T& v) {
    T x{};
    if (!rt::read_list_from(text, x).ok()) return false;
    v = x;
    return true;
}

}  // namespace

// Finds the listing, reads it line by line and copies the findings to the CIF items. The TWINABS
// and HKLF4 flags of absorption_listing are input: they decide which wordings are looked for, so
// they must be set before the call.
void READ_SADABS_FILE() {
    trace("READ_SADABS_FILE");
    auto& a = absorption_listing;
    // The question mark stands for a value that the listing did not give; the test on the ratio
    // line near the end relies on it.
    a.transmission_ratio_line = a.transmission_line = a.mu = a.point_group = "?";
    std::string base, candidate;
    const std::string& p4p = experiment_state.P4P_file_name;
    // A listing name that is already set takes precedence. Otherwise the name is cut before
    // "_0M.P4P", matched in upper case: "AB_0M.P4P" gives the base "AB", and ABm.abs, AB.abs and
    // AB_0m.abs are tried in this order. A P4P name without that ending leaves quietly.
    if (trim_right(a.listing_name).empty()) {
        auto p = p4p.find("_0M.P4P");
        if (p == std::string::npos) return;
        base = p4p.substr(0, p);
        candidate = base + "m.abs";
    } else {
        candidate = trim_right(a.listing_name);
    }
    std::string line;
    if (rt::file_exists(candidate)) {
        a.listing_name = candidate;
        if (rt::open_read(unit, candidate).ok()) {
            // This pass stops at the ratio line. The file is closed afterwards, so the main loop
            // below can read it again from the top.
            while (rt::read_record(unit, line).ok()) {
                std::string l = adjust_left(line);
                if (starts(l, "Ratio of minimum to maximum apparent transmission:")) {
                    a.transmission_ratio_line = l;
                    break;
                }
            }
            rt::close(unit);
        }
    } else if (rt::file_exists(base + ".abs")) {
        a.listing_name = base + ".abs";
    } else if (rt::file_exists(base + "_0m.abs")) {
        a.listing_name = base + "_0m.abs";
    } else {
        write_screen_and_log("");
        write_screen_and_log(" >>> " + base + "_0m.abs does not exist !");
        write_screen_and_log("");
        return;
    }
    // If the listing cannot be opened, the CIF items keep their former values.
    if (!rt::open_read(unit, a.listing_name).ok()) return;
    bool twin = a.TWINABS, hklf4 = a.HKLF4;
    while (rt::read_record(unit, line).ok()) {
        std::string l = adjust_left(line);
        if (!twin && starts(l, "SADABS-")) {
            // The version lies between the seven characters "SADABS-" and the last hyphen:
            // "SADABS-A1 - text" gives "A1". With no second hyphen, the last one is at position 6
            // and the version is left alone.
            auto last = l.rfind('-');
            if (last > 7) a.version = trim_right(l.substr(7, last - 7)).substr(0, 16);
        }
        // Here the version follows the last hyphen instead, and it is also limited to 16
        // characters.
        if (twin && starts(l, "TWINABS") && holds(l, "-")) a.version = adjust_left(l.substr(l.rfind('-') + 1)).substr(0, 16);
        if (!twin && starts(l, "Linear absorption coefficient set to") && holds(l, "mm-1"))
            a.mu = between(l, "Linear absorption coefficient set to", "mm-1");
        if (!twin && starts(l, "Equivalent reflections defined by point group") && holds(l, "for scaling"))
            a.point_group = between(l, "Equivalent reflections defined by point group", "for scaling");
        if (twin && starts(l, "Equivalent reflections defined according to point group"))
            a.point_group = l.substr(std::string("Equivalent reflections defined according to point group").size());
        // The line must hold the three phrases that frame the two numbers: "Rint = 0.05 for all
        // 1234 observations and" gives 0.05 and 1234.
        if (hklf4 && holds(l, "observations and") && holds(l, "Rint =") && holds(l, "for all")) {
            read_value(between(l, "Rint =", "for all"), a.Rint);
            read_value(between(l, "for all", "observations and"), a.observations);
        }
        if (hklf4 && holds(l, "observations with I > 3sigma(I)") && holds(l, "Rint =") && holds(l, "for all")) {
            read_value(between(l, "Rint =", "for all"), a.Rint_3s);
            read_value(between(l, "for all", "observations with"), a.observations_3s);
        }
        // The count stands before the phrase. With HKLF4, only the line naming a "_4.hkl" file
        // counts, so that the number for another reflection file is not taken; among several
        // matching lines the last one wins.
        if (holds(l, "Corrected reflections written to file") && (!hklf4 || holds(l, "_4.hkl")))
            read_value(l.substr(0, l.find("Corrected reflections written to file")), a.corrected_reflections);
        if (!twin && starts(l, "Estimated minimum and maximum transmission:")) a.transmission_line = l;
        if (twin && starts(l, "Minimum and maximum apparent transmission:")) a.transmission_line = l;
    }
    rt::close(unit);
    // What the listing gave goes to the absorption and merging sections of the import CIF.
    auto& r = CIF_item;
    r.absorption_program = twin ? "TWINABS" : "SADABS";
    r.absorption_program_version = trim_right(a.version);
    if (twin)
        r.SADABS_apparent_transmission_line = a.transmission_line;
    else
        r.SADABS_estimated_transmission_line = a.transmission_line;
    // The ratio line goes to the apparent transmission item, which the estimated line of a SADABS
    // listing does not use. For TWINABS that item already holds its own line, hence the test on
    // twin.
    if (!twin && a.transmission_ratio_line != "?") r.SADABS_apparent_transmission_line = a.transmission_ratio_line;
    r.merging_point_group = a.point_group;
    r.corrected_reflections = a.corrected_reflections;
    if (hklf4) {
        r.Rint_all = a.Rint, r.Rint_all_count = a.observations;
        r.Rint_3sigma = a.Rint_3s, r.Rint_3sigma_count = a.observations_3s;
    }
    write_screen_and_log("");
    write_screen_and_log((twin ? "  . TWINABS output file: " : "  . SADABS output file: ") + trim_right(a.listing_name));
    write_screen_and_log("     . Point group                   : " + trim_right(a.point_group));
    write_screen_and_log("     . Number of reflections         : " + rt::format("(I8)", a.corrected_reflections));
    if (hklf4) {
        write_screen_and_log("     . Number of observations        : " + rt::format("(I8)", a.observations));
        write_screen_and_log("     . Number of observations (> 3s) : " + rt::format("(I8)", a.observations_3s));
        write_screen_and_log("     . Rint                          : " + rt::format("(F7.3)", a.Rint));
        write_screen_and_log("     . Rint (for I_obs > 3s)         : " + rt::format("(F7.3)", a.Rint_3s));
    }
}

// Reads the numbered scan listings in sequence and fills the scan count, the frames per scan and
// the shutterless flag. The totals are cleared first, so an early return leaves an empty table and
// not that of an earlier run.
void READ_LS_FILES() {
    trace("READ_LS_FILES");
    auto& a = absorption_listing;
    a.scans = 0;
    a.frames.fill(0);
    a.shutterless = false;
    // The scan table starts empty: count, frames, times and widths (the frame files fill
    // the times and widths later), also when no scan file can be named.
    auto& r = CIF_item;
    r.scan_count = 0;
    r.scan_frames.fill(0);
    r.scan_time.fill(0.0f);
    r.scan_width.fill(0.0f);
    r.shutterless_mode = false;
    const std::string& p4p = experiment_state.P4P_file_name;
    // The upper-case copy serves only to find the ending in any case; the base is cut from the
    // original name and keeps its spelling. The longer ending is tried first, so that "ab_0m.p4p"
    // gives "ab" and not "ab_0m".
    std::string upper = odx::Upper_Case(p4p);
    auto p = upper.find("_0M.P4P");
    if (p == std::string::npos) p = upper.find(".P4P");
    if (p == std::string::npos) return;
    std::string base = p4p.substr(0, p);
    // The numbers have two digits, as in "_09" and "_10", and the first one missing ends the
    // search: with 01, 02 and 04 present, two scans are counted.
    for (int n = 1; n <= 99; ++n) {
        std::string name = base + (n <= 9 ? "_0" + std::to_string(n) : "_" + std::to_string(n)) + "._ls";
        if (!rt::file_exists(name) || !rt::open_read(unit, name).ok()) break;
        std::string line;
        while (rt::read_record(unit, line).ok()) {
            std::string l = adjust_left(line);
            // The frame counts are taken from the first listing only, either as a quoted list for
            // the scans or as a single number.
            if (n == 1) {
                if (holds(l, "/NFRAMES=\"")) {
                    // The list runs from the first to the last quote of the line. Commas become
                    // blanks, so "100,200" is split into two words that fill the first two
                    // entries; at most 50 are read.
                    auto q1 = l.find('"'), q2 = l.rfind('"');
                    std::string list = q2 > q1 ? l.substr(q1 + 1, q2 - q1 - 1) : std::string();
                    std::replace(list.begin(), list.end(), ',', ' ');
                    int i = 0;
                    for (std::size_t pos = 0; i < 50;) {
                        auto s = list.find_first_not_of(' ', pos);
                        if (s == std::string::npos) break;
                        auto e = list.find(' ', s);
                        // The index moves on even if a word cannot be read; that entry stays 0 and
                        // the later counts keep their scan positions.
                        read_value(list.substr(s, e == std::string::npos ? std::string::npos : e - s), a.frames[i++]);
                        pos = e == std::string::npos ? list.size() : e;
                    }
                } else if (holds(l, "/NFRAMES")) {
                    std::string cut = l.substr(l.find("/NFRAMES") + 1);
                    auto eq = cut.find('=');
                    auto sl = eq == std::string::npos ? std::string::npos : cut.find('/', eq);
                    // The single number ends at the next slash, where another qualifier begins, or
                    // at the end of the line.
                    if (eq != std::string::npos) read_value(cut.substr(eq + 1, sl == std::string::npos ? std::string::npos : sl - eq - 1), a.frames[n - 1]);
                }
            }
            // One listing with this line marks the whole data set as shutterless.
            if (starts(l, "Shutterless data:")) a.shutterless = true;
        }
        rt::close(unit);
        // Set after the file has been read and closed, so it holds the last number of the unbroken
        // sequence.
        a.scans = n;
    }
    r.scan_count = a.scans;
    for (int i = 0; i < max_scans; ++i) r.scan_frames[i] = a.frames[i];
    r.shutterless_mode = a.shutterless;
    write_screen_and_log("");
    if (a.scans == 0) return;
    write_screen_and_log("  . Number of scans: " + rt::format("(I2)", a.scans) + (a.shutterless ? " (Shutterless data)" : ""));
}

}  // namespace tavrex
