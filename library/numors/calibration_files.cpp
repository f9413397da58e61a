/*
 * Reads the calibration files of four instruments into one record of detector positions, cell
 * efficiencies and active flags. Read_Calibration_File picks the reader by instrument code; the
 * readers can also be called directly, since they reset the record and the error state themselves.
 * They size the arrays through set_up, then fill positions before efficiencies. Nothing is
 * returned, so the caller has to look at the numor error state after a call. After a format error
 * LQA and PWC empty their arrays, while PWA and PWD keep what was filled so far. PWD also rewrites
 * the shared Cell_Order.
 */
#include "numors/calibration_files.h"

#include <optional>

#include "math/index_sort.h"
#include "numors/numor_records.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

void reset(Detector_Calibration_Type& c) { c = Detector_Calibration_Type{}; }

// Matrices are indexed (cell, detector), both from 0. Efficiencies start at 1, so a cell that the
// file does not mention keeps a neutral factor. The active argument is the state of cells that no
// later step touches: PWC starts with false because its zones switch cells on, the others with
// true.
void set_up(Detector_Calibration_Type& c, const char* instrument, int detectors, int cells, bool active) {
    c.Instrument = instrument;
    c.N_Detectors = detectors;
    c.N_Cells = cells;
    c.Positions.assign(static_cast<std::size_t>(detectors), 0.0f);
    c.Efficiencies = Matrix<float>(cells, detectors, 1.0f);
    c.Active = Matrix<bool>(cells, detectors, active);
}

// Instrument, N_Detectors and N_Cells keep their values, so after a failure the counts no longer
// match the arrays and must not be used to index them.
void free_arrays(Detector_Calibration_Type& c) {
    c.Positions.clear();
    c.Efficiencies = {};
    c.Active = {};
}

// A negative efficiency switches its cell off; the value stays as read.
void negative_efficiencies_inactive(Detector_Calibration_Type& c) {
    for (int d = 0; d < c.N_Detectors; ++d)
        for (int k = 0; k < c.N_Cells; ++k)
            if (c.Efficiencies(k, d) < 0.0f) c.Active(k, d) = false;
}

// The file as 512-character lines; false for a missing or empty file.
bool read_lines(const std::string& file, std::vector<std::string>& lines) {
    int n = 0;
    Count_File_Lines(file, n);
    if (n < 1) return false;
    Read_File_Lines(file, n, lines, 512);
    return true;
}

// Line number (from 0) of the first line holding the keyword, or none.
std::optional<std::size_t> keyword_line(const std::vector<std::string>& lines, const char* keyword) {
    // The search is case-sensitive, starts at the top of the file and accepts the keyword anywhere
    // in a line, so a comment line containing the word would be taken as the section start.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(keyword) != std::string::npos) return i;
    return std::nullopt;
}

// One line of numbers as GETNUM reports it. Both vectors are indexed by position in the line: the
// LQA reader takes ints[0], ints[1] and reals[2] from the same three numbers. Check count before
// indexing.
struct Numbers {
    std::vector<float> reals;
    std::vector<int> ints;
    int count = 0;
};

Numbers numbers_of(const std::string& line) {
    Numbers n;
    GETNUM(line, n.reals, n.ints, n.count);
    return n;
}

}  // namespace

void Read_Calibration_File(const std::string& file, const std::string& instrument,
                           Detector_Calibration_Type& calibration) {
    // The readers repeat both resets; here they matter for an unknown instrument, which leaves an
    // empty record and the error set at the end.
    reset(calibration);
    Reset_Numor_Error();
    // Blanks around the code and its case do not matter, so " pwa " selects PWA.
    const std::string code = Upper_Case(ftext::trimmed(instrument));
    if (code == "PWA")
        Read_PWA_Calibration(file, calibration);
    else if (code == "PWC")
        Read_PWC_Calibration(file, calibration);
    else if (code == "LQA")
        Read_LQA_Calibration(file, calibration);
    else if (code == "PWD")
        Read_PWD_Calibration(file, calibration);
    else
        Set_Numor_Error(" Problems reading Calibration File for " + ftext::trimmed(instrument) + " Instrument");
}

void Read_PWA_Calibration(const std::string& file, Detector_Calibration_Type& c) {
    reset(c);
    Reset_Numor_Error();
    std::vector<std::string> lines;
    if (!read_lines(file, lines)) {
        Set_Numor_Error(" Problems reading Calibration File for PWA Instrument");
        return;
    }
    constexpr int detectors = 25;
    set_up(c, "PWA", detectors, 1, true);
    // The second and third lines are read without a search. Padding a shorter file with empty
    // lines keeps the indexing in range and turns the missing data into a wrong count, reported
    // below.
    lines.resize(std::max<std::size_t>(lines.size(), 3));
    const Numbers pos = numbers_of(lines[1]);
    if (pos.count != detectors) {
        Set_Numor_Error(" Problems reading Positions of Detectors for PWA Instrument");
        return;
    }
    for (int d = 0; d < detectors; ++d) c.Positions[static_cast<std::size_t>(d)] = pos.reals[static_cast<std::size_t>(d)];
    const Numbers eff = numbers_of(lines[2]);
    if (eff.count != detectors) {
        Set_Numor_Error(" Problems reading Efficiency values for Detectors of PWA Instrument");
        return;
    }
    for (int d = 0; d < detectors; ++d) c.Efficiencies(0, d) = eff.reals[static_cast<std::size_t>(d)];
    negative_efficiencies_inactive(c);
}

void Read_LQA_Calibration(const std::string& file, Detector_Calibration_Type& c) {
    reset(c);
    Reset_Numor_Error();
    std::vector<std::string> lines;
    if (!read_lines(file, lines)) {
        Set_Numor_Error(" Problems reading Calibration File for LQA Instrument");
        return;
    }
    constexpr int banks = 9, cells = 64;
    set_up(c, "LQA", banks, cells, true);
    auto fail = [&](const char* message) {
        Set_Numor_Error(message);
        free_arrays(c);
    };
    // Data lines left-adjusted and cut to 80 characters; blank and "#" lines skipped.
    auto data_line = [&](std::size_t i, std::string& out) {
        out = ftext::fit(ftext::skip_blanks(lines[i]), 80);
        return !(out.empty() || out[0] == '#');
    };
    const char* angles_error = " Problems reading Angles positions for Detectors in LQA Instrument";
    const auto a = keyword_line(lines, "angles");
    // Nothing before the keyword is read, so headers need no particular form.
    if (!a) return fail(angles_error);
    int stored = 0;
    std::string text;
    for (std::size_t i = *a + 1; i < lines.size() && stored < banks; ++i) {
        if (!data_line(i, text)) continue;
        const Numbers n = numbers_of(text);
        // A data line holds two numbers and only the second is stored. Detectors are filled in the
        // order of the lines, so the first number does not choose the place.
        if (n.count != 2) return fail(angles_error);
        c.Positions[static_cast<std::size_t>(stored++)] = n.reals[1];
    }
    const char* effic_error = " Problems reading Efficiencies values for Detectors in LQA Instrument";
    const auto e = keyword_line(lines, "effic");
    if (!e) return fail(effic_error);
    // Unlike the angles loop this one has no target count and runs to the end of the file, so any
    // further line that is neither blank nor a "#" line must hold three numbers. Cells may come in
    // any order, and for a repeated cell the last value wins.
    for (std::size_t i = *e + 1; i < lines.size(); ++i) {
        if (!data_line(i, text)) continue;
        const Numbers n = numbers_of(text);
        if (n.count != 3) return fail(effic_error);
        const int d = n.ints[0], k = n.ints[1];
        // Detector and cell numbers count from 1 in the file; the check protects the matrix access
        // below, which subtracts 1 from both.
        if (d < 1 || d > banks || k < 1 || k > cells) return fail(effic_error);
        c.Efficiencies(k - 1, d - 1) = n.reals[2];
    }
    negative_efficiencies_inactive(c);
}

void Read_PWD_Calibration(const std::string& file, Detector_Calibration_Type& c) {
    reset(c);
    Reset_Numor_Error();
    const std::string name = ftext::trimmed(file);
    const int lun = Find_Free_Unit();
    if (lun < 1 || !rt::file_exists(name) || !rt::open_read(lun, name).ok()) {
        Set_Numor_Error(" Problems reading Calibration File: " + name + ", for PWD Instrument");
        return;
    }
    // Declared after the open has succeeded, so the unit is released on each return below,
    // including the error returns.
    struct Closer {
        int unit;
        ~Closer() { rt::close(unit); }
    } closer{lun};
    std::string first;
    const rt::IoResult r = rt::read_record(lun, first);
    // Parentheses beyond the first 160 characters are not seen.
    if (first.size() > 160) first.resize(160);
    // The number of points stands in the first pair of parentheses: for "(400)" open is 0 and
    // close is 4, so the three characters from position 1 are read. An empty pair fails the test
    // close <= open + 1.
    const auto open = first.find('(');
    const auto close = first.find(')');
    int n = 0;
    // A negative count would size the arrays with a negative length (a crash).
    if (!r.ok() || open == std::string::npos || close == std::string::npos || close <= open + 1 ||
        !rt::read_list_from(first.substr(open + 1, close - open - 1), n).ok() || n < 0) {
        Set_Numor_Error(" Problem reading the number of points of the PWD detector in calibration file: " + name);
        return;
    }
    set_up(c, "PWD", n, 1, true);
    Cell_Order.assign(static_cast<std::size_t>(n), 0);
    // The values read before a failure stay in place, the rest at their start values.
    std::vector<float> values(static_cast<std::size_t>(n), 0.0f);
    const bool positions_read = rt::read_list(lun, values).ok();
    c.Positions = values;
    if (!positions_read) {
        Set_Numor_Error(" Problem reading cell positions of PWD detector in calibration file: " + name);
        return;
    }
    values.assign(static_cast<std::size_t>(n), 1.0f);
    const bool efficiencies_read = rt::read_list(lun, values).ok();
    for (int d = 0; d < n; ++d) c.Efficiencies(0, d) = values[static_cast<std::size_t>(d)];
    // Leaving here also skips the sort and the inversion, so the efficiencies that were read stay
    // as they stand in the file.
    if (!efficiencies_read) {
        Set_Numor_Error(" Problem reading efficiencies of PWD detector in calibration file: " + name);
        return;
    }
    // Efficiencies and Active are not rearranged with the positions: column d still belongs to the
    // d-th value of the file.
    SORT_Real(c.Positions, n, Cell_Order);
    for (int& k : Cell_Order) ++k;  // cell numbers from 1
    for (int d = 0; d < n; ++d) {
        float& e = c.Efficiencies(0, d);
        // PWD values are stored as their reciprocal, so 2 in the file becomes 0.5. Zero cannot be
        // inverted and switches the cell off like a negative value, whereas
        // negative_efficiencies_inactive, used by the other readers, leaves a zero active.
        if (e <= 0.0f)
            c.Active(0, d) = false;
        else
            e = 1.0f / e;
    }
}

void Read_PWC_Calibration(const std::string& file, Detector_Calibration_Type& c) {
    reset(c);
    Reset_Numor_Error();
    std::vector<std::string> lines;
    if (!read_lines(file, lines)) {
        Set_Numor_Error(" Problems reading Calibration File for PWC Instrument");
        return;
    }
    constexpr int detectors = 128, cells = 128;
    set_up(c, "PWC", detectors, cells, false);
    auto fail = [&](const char* message) {
        Set_Numor_Error(message);
        free_arrays(c);
    };

    // Positions: lines of numbers up to 128 in all.
    const char* angles_error = " Problems reading Angles positions for Detectors in PWC Instrument";
    const auto a = keyword_line(lines, "angles");
    if (!a) return fail(angles_error);
    int stored = 0;
    for (std::size_t i = *a + 1; i < lines.size() && stored < detectors; ++i) {
        const Numbers n = numbers_of(lines[i]);
        // A line without numbers is an error here, blank lines included, and so is one that would
        // run past 128 values. Too few lines before the end of the file are not reported; the
        // remaining positions stay 0.
        if (n.count < 1 || stored + n.count > detectors) return fail(angles_error);
        for (int k = 0; k < n.count; ++k) c.Positions[static_cast<std::size_t>(stored++)] = n.reals[static_cast<std::size_t>(k)];
    }

    // Zones: line z names cells a..b of detector 2z-1 and c..d of the 256-cell strip,
    // whose second half is detector 2z counted backwards.
    const char* zones_missing = " Problems reading Zones values for Detectors in PWC Instrument";
    const char* zones_error = " Problems reading active zones for Detectors in PWC Instrument";
    const auto z = keyword_line(lines, "zones");
    if (!z) return fail(zones_missing);
    int pair = 0;
    for (std::size_t i = *z + 1; i < lines.size() && pair < detectors / 2; ++i) {
        const Numbers n = numbers_of(lines[i]);
        if (n.count != 4) return fail(zones_error);
        const int za = n.ints[0], zb = n.ints[1], zc = n.ints[2], zd = n.ints[3];
        // The limits keep both loops inside cells 1 to 128. A range given backwards passes and
        // switches nothing on.
        if (za < 1 || zb > 128 || zc < 129 || zd > 256) return fail(zones_error);
        ++pair;
        for (int k = za; k <= zb; ++k) c.Active(k - 1, 2 * pair - 2) = true;
        // Strip cell s is cell 257 - s of the even detector, which also swaps the ends of the
        // range: 129 to 200 becomes cells 57 to 128.
        for (int k = 257 - zd; k <= 257 - zc; ++k) c.Active(k - 1, 2 * pair - 1) = true;
    }

    // Efficiencies: blocks of lines of six closed by a line of two, one per detector.
    const char* effic_error = " Problems reading Efficiencies values for Detectors in PWC Instrument";
    const auto e = keyword_line(lines, "efficiencies");
    if (!e) return fail(effic_error);
    std::vector<float> buffer(cells, 1.0f);
    int held = 0, detector = 0;
    for (std::size_t i = *e + 1; i < lines.size() && detector < detectors; ++i) {
        const Numbers n = numbers_of(lines[i]);
        // A full block is 21 lines of six and one of two, 128 values in all. A shorter block is
        // accepted and its remaining places keep 1; a further line of six after 126 values would
        // overrun the buffer and fails.
        if ((n.count != 6 && n.count != 2) || held + n.count > cells) return fail(effic_error);
        for (int k = 0; k < n.count; ++k) buffer[static_cast<std::size_t>(held++)] = n.reals[static_cast<std::size_t>(k)];
        if (n.count == 2) {
            ++detector;
            // Even detectors are stored in reverse, as in the zones: cell 1 of detector 2 takes
            // the last buffer value, buffer[127].
            for (int m = 1; m <= cells; ++m)
                c.Efficiencies(m - 1, detector - 1) =
                    buffer[static_cast<std::size_t>(detector % 2 == 1 ? m - 1 : cells - m)];
            buffer.assign(cells, 1.0f);
            held = 0;
        }
    }
    // Runs after the zones, so a negative efficiency switches off a cell that its zone had
    // switched on.
    negative_efficiencies_inactive(c);
}

}  // namespace odx
