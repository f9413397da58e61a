// Single-crystal and Laue file block of a pattern: reflection files, incident spectrum,
// absorption model and detector efficiency.
#include <algorithm>
#include <array>

#include "control_file/global_parameter_records.h"
#include "control_file/pcr_lines.h"
#include "control_file/pcr_sections.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/record_access.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

namespace ftext = odx::ftext;

constexpr int Name_Length = 80;
constexpr int First_Flux_Parameter = 41;
constexpr int First_Absorption_Parameter = 13;
constexpr int First_Chebychev_Parameter = 17;
constexpr int Chebychev_Per_Variable = 12;

bool is_comment(const std::string& s) { return !s.empty() && (s[0] == '!' || s[0] == '#'); }  // an empty line has no s[0] to read

// Reads six-value records into consecutive global parameters (values only).
bool read_values(int i, int first, int records) {
    for (int r = 0; r < records; ++r) {
        std::array<float, 6> v{};
        if (!Read_Pcr_Record("ffffff", v)) return false;
        for (int k = 0; k < 6; ++k) Global_Value(i, first + 6 * r + k) = v[static_cast<std::size_t>(k)];
    }
    return true;
}

bool read_reflection_file_names(int i) {
    Pattern_Record& p = pattern_of(i);
    p.SX_File_Names.assign(static_cast<std::size_t>(std::max(p.SXtal_Sets, 0)), std::string());
    int counted = 0;
    for (auto& name : p.SX_File_Names) {
        std::string rec;
        for (;;) {
            if (!Read_Pcr_Direct(rec, Name_Length)) {
                odx::Add_To_Line_Counter(counted);
                Set_Pcr_Error({rt::format_whole("(a,i3)", " Error reading the names of Laue reflections files of pattern ", i)});
                return false;
            }
            ++counted;
            rec = ftext::adjustl(rec);
            if (!is_comment(rec)) break;  // a blank record is a (missing) name
        }
        name = rec;
        Echo_Pcr(name);
        if (!rt::file_exists(name)) {
            odx::Add_To_Line_Counter(counted);
            Set_Pcr_Error({rt::format_whole("(a,a,a,i3)", " The LAUE reflection file: ", name, " does not exist! -> Pattern#", i)});
            return false;
        }
    }
    odx::Add_To_Line_Counter(counted);
    return true;
}

bool read_histogram_file_name(int i) {
    Pattern_Record& p = pattern_of(i);
    int counted = 0;
    std::string rec;
    std::size_t at = std::string::npos;
    for (;;) {
        if (!Read_Pcr_Direct(rec, Name_Length)) {
            odx::Add_To_Line_Counter(counted);
            Set_Pcr_Error({rt::format(
                "(a,i3)", " Error reading the name of Flux vs. wavelength histogram file of pattern ", i)});
            return false;
        }
        ++counted;
        rec = ftext::adjustl(rec);
        Echo_Pcr(rec);
        if (is_comment(rec)) continue;
        at = rec.find("W_HISTOGRAM");
        if (at != std::string::npos) break;
    }
    odx::Add_To_Line_Counter(counted);
    p.Flux_Histogram_File = ftext::adjustl(std::string_view(rec).substr(at + 11));
    if (!rt::file_exists(p.Flux_Histogram_File)) {
        Set_Pcr_Error({rt::format_whole("(a,a,a,i3)", " The F(L) histogram file: ", p.Flux_Histogram_File,
                                  " does not exist! -> Pattern#", i)});
        return false;
    }
    return true;
}

bool read_incident_spectrum(int i) {
    Pattern_Record& p = pattern_of(i);
    p.Lambda_min = p.Lambda_max = 0.0f;
    if (p.Inc_Spect == 1) {
        if (!Read_Pcr_Record("fff", p.Lambda_min, p.Lambda_max, p.Lambda_norm)) return false;
        return read_values(i, First_Flux_Parameter, 10);
    }
    if (p.Inc_Spect == 2) return read_histogram_file_name(i);
    if (p.Inc_Spect >= 3) {
        // Kept as an error: the wavelengths of more than 260 points would be written past the end of
        // Spectrum_Wavelength, and their values (global parameters 40+j) past the 300 global slots.
        if (p.Inc_Spect > Max_Spectrum_Points) {
            Set_Pcr_Error({rt::format_whole("(a,i5,a,i4,a,i3)", " Number of incident-spectrum points:", p.Inc_Spect,
                                      " (maximum", Max_Spectrum_Points, ") -> Pattern#", i)});
            return false;
        }
        for (int j = 1; j <= p.Inc_Spect; ++j) {
            if (!Read_Pcr_Record("fff", p.Spectrum_Wavelength[static_cast<std::size_t>(j - 1)],
                                 Global_Value(i, 40 + j), Global_Code(i, 40 + j)))
                return false;
        }
        p.Spectrum_Point_Count = p.Inc_Spect;
        p.Lambda_min = p.Spectrum_Wavelength[0];
        p.Lambda_max = p.Spectrum_Wavelength[static_cast<std::size_t>(p.Inc_Spect - 1)];
    }
    // A negative model reads no points and leaves the band at zero.
    return true;
}

bool read_absorption_and_efficiency(int i) {
    Pattern_Record& p = pattern_of(i);
    if (p.Abs_Model == 1) {
        if (!Read_Global_Values_Then_Codes<4>(i, First_Absorption_Parameter, "ffff")) return false;
        if (!read_values(i, First_Chebychev_Parameter, 4)) return false;
    } else if (p.Abs_Model == 2) {
        if (!Read_Global_Values_Then_Codes<6>(i, First_Absorption_Parameter, "ffffff")) return false;
    }
    if (p.Det_Eff == 1 && !read_values(i, 1, 2)) return false;
    return true;
}

void apply_directives(int i) {
    Pattern_Record& p = pattern_of(i);
    int n = 0;
    if (Vary_Number(i, "eff_", n))
        for (int k = 1; k <= std::min(n, 11); ++k) Refine_Code(Global_Code(i, k));
    if (Vary_Number(i, "flux_", n))
        for (int k = 1; k <= std::min(n, Max_Spectrum_Points); ++k) Refine_Code(Global_Code(i, 40 + k));  // a count past Max_Spectrum_Points would reach past the spectrum codes
    if (Vary_Number(i, "abs_", n)) {
        // Each set has 12 coefficients: past them lie the other set and the spectrum.
        n = std::min(n, Chebychev_Per_Variable);
        for (int k = 1; k <= n; ++k) {
            Refine_Code(Global_Code(i, 16 + k));
            Refine_Code(Global_Code(i, 28 + k));
        }
    }
    if (Vary_Has(i, "multiphase")) p.Multiphase = true;
    if (Fix_Number(i, "flux_", n))
        // Fluxes n to 260 (codes 40 + n on); a number below 1 fixes them all but never reaches
        // code 40 and below, the Chebychev absorption coefficients the file may refine.
        for (int k = std::max(40 + n, First_Flux_Parameter); k <= Max_Global_Parameters; ++k) Global_Code(i, k) = 0.0f;
    if (Fix_Number(i, "abs_", n)) {
        // Coefficients n to 12 of both sets; below the first lie the other absorption terms.
        n = std::max(n, 1);
        for (int k = 16 + n; k <= 28; ++k) Global_Code(i, k) = 0.0f;
        for (int k = 28 + n; k <= 40; ++k) Global_Code(i, k) = 0.0f;
    }
}

}  // namespace

void Read_SX_File_Names(int pattern) {
    Pattern_Record& p = pattern_of(pattern);
    if (!Read_Pcr_Record("iiiifff", p.SXtal_Sets, p.Inc_Spect, p.Abs_Model, p.Det_Eff, p.Thmin, p.Thmax,
                         p.Delta_SinT_Lamb))
        return;
    if (p.Delta_SinT_Lamb <= 1.0e-6f) p.Delta_SinT_Lamb = 0.01f;
    if (!read_reflection_file_names(pattern)) return;
    Read_Vary_Line(pattern);
    if (!read_incident_spectrum(pattern)) return;
    if (!read_absorption_and_efficiency(pattern)) return;
    apply_directives(pattern);
}

}  // namespace korvane
