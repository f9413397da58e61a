/*
 * Prints the conditions of a pattern of integrated intensities: its files, the range, the incident
 * spectrum, the absorption and the detector efficiency. Write_Single_Crystal_Conditions takes
 * these in turn, choosing a layout by the model code of each. Coefficients and their codes come
 * from two parallel arrays of global parameters, in which each correction has its own starting
 * number. The spectrum part also changes state: a fixed histogram is loaded from its file into the
 * shared wavelength and flux arrays, and tabulated spectra set the wavelength limits of the
 * pattern.
 */
#include "report/setup_single_crystal.h"

#include <span>
#include <string>

#include "report/setup_listing.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/run_log.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

// Global parameters of the coefficients (1-based numbers).
constexpr int First_Efficiency = 1, First_Absorption = 13, First_Absorption_Chebychev = 17, First_Flux = 41;

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

// A string of spaces alone gives an empty string; without that test substr would be called with
// npos and throw.
std::string left_adjusted(const std::string& s) {
    const auto k = s.find_first_not_of(' ');
    return k == std::string::npos ? std::string() : s.substr(k);
}

// Values of global parameters first .. first+count-1, then their codes.
void value_code_lines(const Pattern_Record& p, int first, int count, const char* values, const char* codes) {
    // First is a 1-based parameter number, hence the - 1. The spans do not check their length, so
    // first + count - 1 must not exceed the size of either array.
    rt::write(Out_Unit, values, std::span<const float>(p.Global_Parameters.data() + first - 1, static_cast<std::size_t>(count)));
    rt::write(Out_Unit, codes, std::span<const float>(p.Global_Codes.data() + first - 1, static_cast<std::size_t>(count)));
}

// Each of the pairs is a line of six values and a line of their codes. Ten pairs from parameter 41
// therefore cover 41 to 100.
void six_pairs(const Pattern_Record& p, int first, int pairs) {
    for (int k = 0; k < pairs; ++k) value_code_lines(p, first + 6 * k, 6, "(6f12.5)", "(6f12.2)");
}

void fixed_histogram(int n, Pattern_Record& p) {
    const std::string name = Trimmed_Text(p.Flux_Histogram_File);
    const int u = Histogram_Unit;
    const rt::IoResult opened = rt::open_read(u, name);
    // A missing or unreadable file ends the run with the input/output library's reason,
    // as an open without an error branch does; reading on from the unopened channel would
    // give a histogram of no points and a zero spectrum, a wrong result reported as success.
    if (!opened.ok()) {
        Stop_Warning(" => Error opening file: " + name + " (" + opened.message + ")", 1);
        return;
    }
    // All lines are collected first, because their number is the upper bound needed to size the
    // wavelength array before comments are dropped.
    std::vector<std::string> lines;
    for (std::string line; rt::read_record(u, line).ok();) lines.push_back(line);
    rt::close(u);
    // The outer vector is resized before the reference below is taken, since a resize may move its
    // elements and leave the reference dangling.
    if (Histogram_Wavelengths.size() < static_cast<std::size_t>(Max_Patterns)) Histogram_Wavelengths.resize(Max_Patterns);
    std::vector<float>& lambda = Histogram_Wavelengths[static_cast<std::size_t>(n - 1)];
    lambda.assign(lines.size(), 0.0f);
    // Without a flux column for this pattern the wavelengths are still stored and counted; only
    // the fluxes are left out.
    const bool flux_column = BK.allocated && BK.n1 > 0 && n - 1 < BK.columns();
    int k = 0;
    for (const std::string& raw : lines) {
        const std::string line = left_adjusted(raw);
        if (line.rfind("!", 0) == 0 || line.rfind("XY", 0) == 0 || line.rfind("TIT", 0) == 0) continue;
        // Counts points and not lines. For the lines "TITLE", "0.8 100", "! note" and "0.9 120", k
        // ends at 2 and the array is cut from four elements to two.
        ++k;
        float w = 0.0f, flux = 0.0f;
        if (!rt::read_list_from(line, w, flux).ok()) continue;  // keeps its index, values unset
        lambda[static_cast<std::size_t>(k - 1)] = w;
        if (flux_column && k <= BK.n1) BK(k - 1, n - 1) = flux;
    }
    lambda.resize(static_cast<std::size_t>(k));
    p.Spectrum_Point_Count = k;
    // Takes the first and last points as the limits, so the file has to be in order of rising
    // wavelength. Points from 0.8 to 0.9 give a Lambda_norm of 0.85. With no points the earlier
    // limits stay, and front and back are not called on an empty array.
    if (k >= 1) {
        p.Lambda_min = lambda.front();
        p.Lambda_max = lambda.back();
        p.Lambda_norm = 0.5f * (p.Lambda_min + p.Lambda_max);
    }
    out("");
    out(" => Modelling of incident spectrum with FIXED Histogram");
    out("    The histogram is stored in file: " + name);
    rt::write(Out_Unit, "(a,i5,a,f10.5,a,f10.5,a)", "    It contains ", k, " points between Lambda_min =", p.Lambda_min,
              " and lambda_max =", p.Lambda_max, " angstroms");
}

}  // namespace

void Write_Single_Crystal_Conditions(int n) {
    Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    rt::write(Out_Unit, "(/,a,i4)", " => Number of Integrated intensity files to be read: ", p.SXtal_Sets);
    // The loop stops at the number of names stored, even when SXtal_Sets is larger, so it cannot
    // index past the list.
    for (int i = 1; i <= std::min<int>(p.SXtal_Sets, static_cast<int>(p.SX_File_Names.size())); ++i)
        rt::write(Out_Unit, "(a,i4,a,a)", "      -> File #", i, ":", Trimmed_Text(p.SX_File_Names[static_cast<std::size_t>(i - 1)]));
    rt::write(Out_Unit, "(/,a,2f9.5,a)", " => Calculated intensities to be generated in the sinTheta/Lambda range: ", p.Thmin,
              p.Thmax, " reciprocal angstroms");
    rt::write(Out_Unit, "(a,f9.5,a)", " => The width for indexing is Delta(sinTheta/Lambda): ", p.Delta_SinT_Lamb,
              " reciprocal angstroms");

    const int spectrum = p.Inc_Spect;
    if (spectrum == 0) {
        out("");
        out(" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
    } else if (spectrum == 1) {
        out("");
        out(" => Modelling of incident spectrum with exponential of Chebychev polynomials");
        out("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
        rt::write(Out_Unit, "(3f20.5)", p.Lambda_min, p.Lambda_max, p.Lambda_norm);
        out(" -> Chebychev coefficients and refinement codes:  ");
        six_pairs(p, First_Flux, 10);
    } else if (spectrum == 2) {
        fixed_histogram(n, p);
    } else if (spectrum >= 3) {
        // From 3 up the code is itself the number of points, limited here to the size of the
        // table.
        const int m = std::min(spectrum, Max_Spectrum_Points);
        out("");
        out("=> Histogram coefficients for interpolating the incident spectrum ");
        out("    Wavelength       Flux             Code ");
        for (int i = 1; i <= m; ++i)
            rt::write(Out_Unit, "(2f15.5,f15.2)", p.Spectrum_Wavelength[static_cast<std::size_t>(i - 1)],
                      p.Global_Parameters[static_cast<std::size_t>(First_Flux - 2 + i)],
                      p.Global_Codes[static_cast<std::size_t>(First_Flux - 2 + i)]);
        // The limits are derived from the table and replace those in the record, whereas the
        // Chebychev model above prints the limits it was given.
        p.Lambda_min = p.Spectrum_Wavelength[0];
        p.Lambda_max = p.Spectrum_Wavelength[static_cast<std::size_t>(m - 1)];
        p.Lambda_norm = 0.5f * (p.Lambda_min + p.Lambda_max);
    }

    if (p.Abs_Model == 0) {
        out("");
        out(" => No absorption correction (Transmission factor A=1)");
    } else if (p.Abs_Model == 1) {
        out("!");
        out(" => Coefficients for modelling the absorption correction");
        out(" -> A, B, C, D coefficients (exponential) and codes");
        value_code_lines(p, First_Absorption, 4, "(4f12.5)", "(4f12.2)");
        out(" -> Absorption Chebychev coefficients for horizontal variable ");
        // Two pairs cover parameters 17 to 28 for the horizontal variable; the vertical one
        // follows 12 further on, at 29 to 40, just before the flux coefficients at 41.
        six_pairs(p, First_Absorption_Chebychev, 2);
        out(" -> Absorption Chebychev coefficients for vertical variable ");
        six_pairs(p, First_Absorption_Chebychev + 12, 2);
        out(" ");
    } else if (p.Abs_Model == 2) {
        out("");
        out(" =>  Absorption Coefficients for pseudo-spherical correction ");
        // Uses parameters 13 to 18, which overlap the Chebychev range starting at 17. This works
        // because a pattern has one absorption model at a time.
        six_pairs(p, First_Absorption, 1);
    }

    if (p.Det_Eff == 0) {
        out("");
        out(" => No Efficiency correction (just use 1/cos(Nu))");
    } else if (p.Det_Eff == 1) {
        out("");
        out(" => Detector Efficiency correction coefficients and codes");
        // For the X-ray jobs 0 and 2 parameter 1 has another meaning, so the reader is told before
        // the twelve values are printed.
        if (p.Job == 0 || p.Job == 2) out(" -> The First coefficient is the synchrotron polarisation: rho ");
        six_pairs(p, First_Efficiency, 2);
    }
}

}  // namespace korvane
