/*
 * Loads one pattern file: a mode word is looked up in a table, the matching reader fills the
 * pattern from an open unit, and the descriptive fields are completed from the table row. A word
 * that matches no row goes to the free-format reader. Readers report through the shared pattern
 * error state, which is cleared at the start and tested before the points are checked. The unit
 * must stay open until that check is done, since its message names the line read last.
 */
#include "patterns/pattern_loading.h"

#include <array>
#include <cmath>
#include <string>

#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"
#include "runtime/unit_lines.h"
#include "text/findfmt.h"
#include "text/string_utilities.h"

namespace odx {

using namespace pattern_text;

namespace {

// Each value but fallback appears in the mode table; fallback stands for a word found in no row.
enum class Reader {
    pwb_pwd, nls, pwf, pwa_pwc, old_pwa, dmc_hrpt, uxd, xysigma, gsas, gsas_tof, panalytical, time_variable, fallback
};

// The texts are views, so a row must be built from literals or other storage that lives as long as
// the table.
struct Mode_Row {
    std::array<std::string_view, 4> words;  // empty entries unused
    Reader reader;
    std::string_view kind, variable, x_legend, instrument_code;
};

constexpr std::string_view two_theta_legend = "2theta(degrees)";
constexpr std::string_view intensity_legend = "Intensity (arb. units)";

// Mode words in the order they are tried; the first match wins.
constexpr std::array<Mode_Row, 12> mode_rows = {{
    {{"PWB", "PWD"}, Reader::pwb_pwd, "neutrons_cw", "2theta", two_theta_legend, "  3  - "},
    {{"NLS"}, Reader::nls, "xrays_cw", "2theta", two_theta_legend, "  4  - "},
    {{"PWF"}, Reader::pwf, "neutrons_cw", "2theta", two_theta_legend, "  5  - "},
    {{"PWA", "PWC", "PWE", "PWG"}, Reader::pwa_pwc, "neutrons_cw", "2theta", two_theta_legend, "  6  - "},
    {{"PWAOLD", "PWCOLD", "OLDPWA", "OLDPWC"}, Reader::old_pwa, "neutrons_cw", "2theta", two_theta_legend, "  1  - "},
    {{"DMC", "HRPT"}, Reader::dmc_hrpt, "neutrons_cw", "2theta", two_theta_legend, "  8  - "},
    {{"SOCABIM"}, Reader::uxd, "xrays_cw", "2theta", two_theta_legend, "  9  - "},
    {{"XYSIGMA"}, Reader::xysigma, "unknown", "", "", " 10  - "},
    {{"GSAS"}, Reader::gsas, "constant_wavelength", "2theta", two_theta_legend, " 12  - "},
    {{"GSASTOF"}, Reader::gsas_tof, "neutrons_tof", "TOF", "TOF(micro-seconds)", " 12  - "},
    {{"PANALYTICAL"}, Reader::panalytical, "xrays_cw", "2theta", two_theta_legend, " 13  - "},
    {{"TIMEVARIABLE"}, Reader::time_variable, "xrays_cw", "2theta", two_theta_legend, " 11  - "},
}};

// Compares whole words exactly, so the caller must pass upper case and strip any suffix first. The
// pointer refers to the constant table and stays valid; null means no match.
const Mode_Row* find_row(std::string_view word) {
    for (const Mode_Row& row : mode_rows)
        for (std::string_view w : row.words)
            if (!w.empty() && w == word) return &row;
    return nullptr;
}

// Overwrites kind, variable and both legends, so whether it runs before or after a reader decides
// whose values last. The instrument text joins the row's code and the mode as the caller typed it:
// "pwd" gives "  3  - pwd".
void set_row_fields(Diffraction_Pattern& p, const Mode_Row& row, std::string_view mode) {
    p.kind = row.kind;
    p.scattering_variable = row.variable;
    p.x_legend = row.x_legend;
    p.y_legend = intensity_legend;
    p.instrument_text = ftext::fit(ftext::cat({row.instrument_code, mode}), Pattern_Instrument_Length);
}

void read_panalytical(int unit, Diffraction_Pattern& p, std::string_view filename) {
    const std::size_t dot = filename.find_last_of('.');
    if (dot == std::string_view::npos) return;
    // Upper case makes ".xrdml" and ".XRDML" equal; the length of 6 is that of the longest
    // extension compared here.
    const std::string extension = ftext::fit(Upper_Case(filename.substr(dot)), 6);
    if (extension == ".CSV")
        Read_CSV_Scan_Pattern(unit, p);
    else if (extension == ".UDF")
        Read_UDF_Pattern(unit, p);
    else if (extension == ".JCP")
        Read_JCAMP_Pattern(unit, p);
    else if (extension == ".XRDML")
        Read_XRDML_Pattern(unit, p);
}

}  // namespace

// Works in fixed stages: open the file, choose the reader, read, complete the fields, check the
// points, close, and lastly convert the variances if asked.
void Load_Diffraction_Pattern(std::string_view filename, Diffraction_Pattern& p, std::optional<std::string_view> mode,
                              std::string* header, bool want_sigma) {
    Reset_Pattern_Error();
    const std::string name = ftext::trimmed(filename);
    // Tested apart from opening, so that a missing file and one that cannot be opened give
    // different messages.
    if (!rt::file_exists(name)) {
        Set_Pattern_Error(ftext::cat({" The file ", name, " doesn't exist"}));
        return;
    }
    const int unit = Find_Free_Unit();
    if (unit < 1 || !rt::open_read(unit, name).ok()) {
        Set_Pattern_Error(ftext::cat({" Error opening the file: ", name}));
        return;
    }
    split_file_name(name, p.file_name, p.file_path);

    // This word is in no table row, so a call without a mode reaches the free-format reader.
    std::string word = "DEFAULT";
    std::string bank_text;
    if (mode) {
        word = ftext::fit(Upper_Case(*mode), 12);
        // The character after GSASTOF selects the bank and must be cut off, or the exact lookup
        // would fail. "GSASTOF2" gives the bank text "TOF2" and the word "GSASTOF"; without a
        // suffix the bank text is "TOF ".
        if (word.substr(0, 7) == "GSASTOF") {
            bank_text = word.size() <= 7 ? std::string("TOF ") : ftext::cat({"TOF", word.substr(7, 1)});
            word = "GSASTOF";
        }
    }
    const std::string_view given_mode = mode ? *mode : std::string_view{};
    // The row is null exactly when the reader is fallback, so code that uses *row must stay out of
    // that case.
    const Mode_Row* row = find_row(word);
    const Reader reader = row ? row->reader : Reader::fallback;

    switch (reader) {
        case Reader::pwb_pwd: Read_PWB_PWD_Pattern(unit, p); break;
        case Reader::nls: Read_NLS_Pattern(unit, p); break;
        case Reader::pwf: Read_PWF_Pattern(unit, p); break;
        case Reader::pwa_pwc: Read_PWA_PWC_Pattern(unit, p); break;
        case Reader::old_pwa: Read_Old_PWA_Pattern(unit, p); break;
        case Reader::dmc_hrpt: Read_DMC_HRPT_Pattern(unit, p); break;
        case Reader::uxd: Read_UXD_Pattern(unit, p); break;
        case Reader::gsas: Read_GSAS_Pattern(unit, p); break;
        case Reader::gsas_tof: Read_GSAS_Pattern(unit, p, bank_text); break;
        case Reader::time_variable: Read_Counting_Time_Pattern(unit, p); break;
        case Reader::panalytical:
            // Set before reading here, unlike the other table formats, so whatever the reader
            // finds in the file replaces these defaults.
            set_row_fields(p, *row, given_mode);
            read_panalytical(unit, p, p.file_name);
            break;
        case Reader::xysigma: {
            const std::size_t dot = p.file_name.find_last_of('.');
            const bool gr = dot != std::string::npos && p.file_name.compare(dot, 3, ".gr") == 0;
            Read_XYSigma_Pattern(unit, p, gr, header);
            // For a ".gr" file the kind and instrument text are left as the reader set them.
            if (!gr) {
                p.kind = row->kind;
                p.instrument_text = ftext::fit(ftext::cat({row->instrument_code, given_mode}), Pattern_Instrument_Length);
            }
            // The size tests come first because the last point is read next. An angle cannot
            // exceed 180 degrees here, so a last abscissa of 20000 means TOF and one of 150 means
            // 2theta.
            if (ftext::is_blank(p.scattering_variable) && p.npts >= 1 && static_cast<int>(p.x.size()) >= p.npts)
                p.scattering_variable = p.x[p.npts - 1] > 180.0f ? "TOF" : "2theta";
            break;
        }
        case Reader::fallback: {
            Read_Default_Dat_Pattern(unit, p);
            // Leaves at once on failure, because the code below reads the last point and needs at
            // least one.
            if (Pattern_Error_Flag) {
                rt::close(unit);
                return;
            }
            p.kind = "unknown";
            p.instrument_text = "  0  - Free format";
            // Marking the step as constant also makes Check_Pattern_Points test the step and the
            // order of the abscissae.
            p.constant_step = true;
            if (ftext::is_blank(p.y_legend)) p.y_legend = intensity_legend;
            // A legend taken from the file is kept; only a blank one is chosen from the size of
            // the last abscissa.
            if (ftext::is_blank(p.x_legend)) {
                if (p.x[p.npts - 1] > 180.0f) {
                    p.x_legend = "TOF(micro-seconds)";
                    p.scattering_variable = "TOF";
                } else {
                    p.x_legend = two_theta_legend;
                    p.scattering_variable = "2theta";
                }
            } else if (ftext::is_blank(p.scattering_variable)) {
                p.scattering_variable = "2theta";
            }
            break;
        }
    }
    // Completes the table formats after reading, so the row's values replace what the reader set.
    // The three cases left out have already set their own fields above.
    switch (reader) {
        case Reader::xysigma:
        case Reader::panalytical:
        case Reader::fallback: break;
        default:
            set_row_fields(p, *row, given_mode);
            // The GSAS and counting-time readers keep the constant_step they set themselves; for
            // the other formats it is forced to true, which brings the step checks below into
            // play.
            if (reader != Reader::gsas && reader != Reader::gsas_tof && reader != Reader::time_variable)
                p.constant_step = true;
    }

    // The points as the reader left them; a fault names the file and the line read last.
    // Passed on unchecked, a value that is no number (or whose square overflows) would
    // poison every sum of a refinement, and a constant-step pattern whose step or
    // abscissae do not increase would have its points indexed wrongly, with no error.
    if (!Pattern_Error_Flag)
        if (const Pattern_Data_Fault f = Check_Pattern_Points(p); f != Pattern_Data_Fault::none)
            Set_Pattern_Error(Pattern_Fault_Message(name, rt::line_number(unit), f));
    // Closed only now, because the message above asks the unit for its line number. The result is
    // kept and reported at the very end.
    const bool closed = rt::close(unit).ok();
    // Readers leave variances in sigma: a stored 25 becomes a standard deviation of 5.
    if (want_sigma && !p.sigma.empty())
        for (float& s : p.sigma) s = std::sqrt(s);
    // The flag must change together with the values, or later code would take the standard
    // deviations for variances.
    if (want_sigma && !p.sigma.empty()) p.sigma_is_variance = false;
    if (!closed) Set_Pattern_Error(ftext::cat({" Problems closing the data file: ", name}));
}

}  // namespace odx
